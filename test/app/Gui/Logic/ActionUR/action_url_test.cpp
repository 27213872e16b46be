// The action URL service: event GETs as a server receives them, the remote
// controller's paths, the phone-information report.
#include <curl/curl.h>

#include <string>
#include <vector>

#include "ActionUR/action_url_api.h"
#include "action_url_test_support.h"
#include "config/config_parser.h"
#include "gui/app_hooks.h"
#include "host/device_state.h"
#include "http_server.h"
#include "msgdefs/msgdefs.h"
#include "talk_test_support.h"

using host::testkit::CountSeen;
using host::testkit::Transcript;

namespace {

class ActionUrlTest : public talktest::TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        // Blanks the URL keys of events 1 to 40, so a GET comes from a URL the test has set
        // itself. The checks for zero GETs depend on this.
        autest::ClearEvents();
        ASSERT_TRUE(server_.Start());
        host::download::Reply ok;
        host::download::Route("http://au.test/", ok);
    }
    void TearDown() override {
        server_.Stop();
        TalkTest::TearDown();
    }
    // The request lines the server received, decoded by libcurl.
    std::vector<std::string> Lines() {
        // GETs run on workers after the send has returned. Without this run the newest request
        // could still be missing from the list.
        host::RunUntilIdle();
        std::vector<std::string> out;
        for (const std::string& raw : server_.Requests()) {
            std::string line = raw.substr(0, raw.find("\r\n"));
            int n = 0;
            // The length is passed both ways, so the result doesn't depend on a terminating zero,
            // and the buffer belongs to libcurl until curl_free. This decoder leaves '+' alone: a
            // space sent as '+' would come out as "John+Smith" and fail the row that expects "John
            // Smith".
            char* d = curl_easy_unescape(nullptr, line.c_str(), (int)line.size(), &n);
            out.emplace_back(d, (size_t)n);
            curl_free(d);
        }
        return out;
    }
    void OkAnswers(int n) {
        // Content-Length: 0 lets the client finish at the end of the headers instead of waiting
        // for a body or for the connection to close.
        for (int i = 0; i < n; ++i) server_.Push("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    }
    host::peers::HttpServer server_;
};

TEST_F(ActionUrlTest, EventUrlArrivesWithEachValueAsItself) {
    struct Row {
        const char* name;
        std::string url;      // what "AUEstablished" holds
        std::string display;  // the remote display name
        std::string number;
        std::string line;  // the request line as the server decodes it
    };
    host::device::SetWanIP("10.1.2.3");
    host::device::SetMAC("00:15:65:aa:bb:cc");
    const std::string hostPort = "127.0.0.1:" + std::to_string(server_.Port());
    const std::vector<Row> rows = {
        {"scheme added", hostPort + "/e?n=$callNumber", "Bob", "200", "GET /e?n=200 HTTP/1.1"},
        {"trimmed, own scheme", "  http://" + hostPort + "/e?ip=$ip&mac=$mac  ", "", "", "GET /e?ip=10.1.2.3&mac=00-15-65-aa-bb-cc HTTP/1.1"},
        {"empty call data", hostPort + "/e?n=$callNumber&d=$display_remote", "", "", "GET /e?n=&d= HTTP/1.1"},
        {"ampersand and hash", hostPort + "/e?d=$display_remote&n=$callNumber", "John Smith & Co #A", "7",
         "GET /e?d=John Smith & Co #A&n=7 HTTP/1.1"},
        {"non-ASCII", hostPort + "/e?d=$display_remote", "M\xc3\xbcller", "", "GET /e?d=M\xc3\xbcller HTTP/1.1"},
        {"a variable's name as a value", hostPort + "/e?d=$display_remote&n=$callNumber", "$callNumber", "9",
         "GET /e?d=$callNumber&n=9 HTTP/1.1"},
        {"unknown variable kept", hostPort + "/e?x=$nothing", "", "", "GET /e?x=$nothing HTTP/1.1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The server keeps its requests across rows, so each row is checked as exactly one more
        // than before, and back() is then that row's own line.
        size_t before = server_.Requests().size();
        OkAnswers(1);
        configParser_SetConfigString("AUEstablished", r.url.c_str());
        ActionUrlData d;
        d.m_strDisplayRemote = r.display;
        d.m_strCallNumber = r.number;
        // Event 16 is the one that reads "AUEstablished". The send returns 1 when the event has a
        // URL of its own; the remote controller test below shows 0 when it has none.
        EXPECT_EQ(1, ActionUR_SendUrlAndData(16, d));
        std::vector<std::string> lines = Lines();
        ASSERT_EQ(before + 1, lines.size()) << Transcript();
        EXPECT_EQ(r.line, lines.back());
    }
    // Every variable of the call data, in the order of the record.
    OkAnswers(1);
    configParser_SetConfigString("AUEstablished", (hostPort + "/e?" + autest::kVars).c_str());
    // The fields left unset until now are filled here, so each of the eleven variables in kVars
    // has text to carry. The expected line also fixes their order, because the query is the
    // configured template with the values put in place.
    ActionUrlData d;
    d.m_strActiveUrl = "sip:alice@pbx.example";
    d.m_strActiveUser = "alice";
    d.m_strActiveHost = "pbx.example";
    d.m_strLocal = "sip:alice@pbx.example";
    d.m_strDisplayLocal = "Alice";
    d.m_strRemote = "sip:200@pbx.example";
    d.m_strDisplayRemote = "Bob";
    d.m_strCallId = "5";
    d.m_strDuration = "12";
    d.m_strCallDirection = "in";
    d.m_strCallNumber = "200";
    ActionUR_SendUrlAndData(16, d);
    EXPECT_EQ("GET /e?active_url=sip:alice@pbx.example&active_user=alice&active_host=pbx.example"
              "&local=sip:alice@pbx.example&display_local=Alice&remote=sip:200@pbx.example&display_remote=Bob"
              "&call_id=5&duration=12&callDirection=in&callNumber=200 HTTP/1.1",
              Lines().back());
}

// The index into paths is the event number: slot 0 is a filler, 5 is "offHook.do", 16 is
// "established.do" with its two variables, and nullptr means that no GET may go out. The names are
// matched letter by letter, so their spelling is part of what the controller is expected to
// receive.
TEST_F(ActionUrlTest, RemoteControllerGetsItsPathsOnly) {
    // The 23 events with a path, the others never.
    const char* const paths[41] = {
        nullptr, nullptr, nullptr, nullptr, nullptr, "offHook.do", "onHook.do",
        "incomingCall.do?callNumber=200&display_remote=Bob", "rejectIncomingCall.do", "forwardIncomingCall.do",
        "callRemoteCanceled.do", "answerNewInCall.do?callNumber=200&display_remote=Bob", "rejectNewInCall.do",
        "callOut.do?callNumber=200&display_remote=Bob", "cancelCallOut.do", "remoteBusy.do",
        "established.do?callNumber=200&display_remote=Bob", "terminated.do?callNumber=200&display_remote=Bob",
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        "transferCall.do?callNumber=200&display_remote=Bob", "blindTransfer.do?callNumber=200&display_remote=Bob",
        "attendedTranfer.do?callNumber=200&display_remote=Bob", "transferFineshed.do", "transferFailed.do",
        "hold.do?callNumber=200&display_remote=Bob", "unHold.do?callNumber=200&display_remote=Bob",
        "mute.do?callNumber=200&display_remote=Bob", "unMute.do?callNumber=200&display_remote=Bob", nullptr,
        nullptr, nullptr, nullptr, "remoteTransfer.do?callNumber=200&display_remote=Bob", nullptr};
    configParser_SetConfigString("AURemoteIP", "http://au.test/rc/");
    ActionUrlData d;
    d.m_strCallNumber = "200";
    d.m_strDisplayRemote = "Bob";
    int withPath = 0;
    for (int e = 1; e <= 40; ++e) {
        // A fresh mark for each event keeps the GETs of earlier events out of this one's count.
        uint64_t mark = host::Mark();
        // No event URL is set: only the controller hears of it, and the send says 0.
        EXPECT_EQ(0, ActionUR_SendUrlAndData(e, d)) << e;
        host::RunUntilIdle();
        if (paths[e]) {
            ++withPath;
            // The closing quote comes straight after the path, so a path listed without variables
            // must also be sent without a query.
            EXPECT_EQ(1, CountSeen(std::string("http GET url=\"http://au.test/rc/") + paths[e] + "\" *", mark))
                << e << Transcript(mark);
        } else {
            EXPECT_EQ(0, CountSeen("http GET *", mark)) << e << Transcript(mark);
        }
    }
    // Guards the table itself: events 5 to 17 give 13 paths, 26 to 34 give 9, and 39 gives one.
    EXPECT_EQ(23, withPath);
}

TEST_F(ActionUrlTest, NothingIsSentBeforeTheGuiIsReadyOrForAnUnknownEvent) {
    configParser_SetConfigString("AURemoteIP", "http://au.test/rc/");
    // 0 and 41 lie just outside the range 1 to 40, and -1 is below zero. Both the controller
    // address and a URL for event 16 are set, so silence can't come from having nowhere to send.
    for (int e : {0, 41, -1}) {
        configParser_SetConfigString("AUEstablished", "http://au.test/e");
        uint64_t mark = host::Mark();
        EXPECT_EQ(0, ActionUR_SendUrl(e)) << e;
        host::RunUntilIdle();
        EXPECT_EQ(0, CountSeen("http GET *", mark)) << e;
    }
    // Event 16 still has its URL from the loop, so the flag alone accounts for the 0 and for the
    // absent GET.
    g_bAfterInit = 0;
    uint64_t mark = host::Mark();
    EXPECT_EQ(0, ActionUR_SendUrl(16));
    host::RunUntilIdle();
    EXPECT_EQ(0, CountSeen("http GET *", mark)) << Transcript(mark);
    // The flag is a global outside the fixture, so the test puts it back itself.
    g_bAfterInit = 1;
}

TEST_F(ActionUrlTest, SetupCompletedWaitsForTheGuiThenGoesOnce) {
    configParser_SetConfigString("AUSetupCompleted", "http://au.test/setup");
    configParser_SetConfigString("AUUCServer", "http://au.test/uc");
    // The running service is ended and its instance released first, so that ActionUr_Init goes
    // through a real start with the two URLs just configured and with the GUI flag still 0.
    ActionUr_Final();
    NS_AU::CActionUrl::ReleaseInstance();
    g_bAfterInit = 0;
    uint64_t mark = host::Mark();
    ASSERT_TRUE(ActionUr_Init());
    host::Advance(20000);
    EXPECT_EQ(0, CountSeen("http GET *", mark)) << Transcript(mark);
    // Setting the flag sends nothing by itself; the GETs are expected while the clock moves on.
    // The further 30000 below shows that the start doesn't repeat: the total stays at two, one
    // setup event and one phone report.
    g_bAfterInit = 1;
    host::Advance(10000);
    EXPECT_EQ(1, CountSeen("http GET url=\"http://au.test/setup\" *", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("http GET url=\"http://au.test/uc/TavrionIPPhoneMate.do?*\" *", mark));
    host::Advance(30000);
    EXPECT_EQ(2, CountSeen("http GET *", mark)) << Transcript(mark);
}

TEST_F(ActionUrlTest, PhoneInformationListsTheUsableAccounts) {
    host::device::SetWanIP("10.1.2.3");
    configParser_SetConfigString("AUUCServer", "http://au.test/uc");
    // Account 1 disabled, 2 without a register name, 3 without a server.
    WriteFile(AccountFile(1), "[account]\nEnable=0\nUserName=bob\nRegisterName=bob\n[sipserver1]\nserver=pbx.example\n");
    WriteFile(AccountFile(2), "[account]\nEnable=1\nUserName=carol\nRegisterName=\n[sipserver1]\nserver=pbx.example\n");
    WriteFile(AccountFile(3), "[account]\nEnable=1\nUserName=dave\nRegisterName=dave\n[sipserver1]\nserver=\n");
    WriteFile(AccountFile(4), "[account]\nEnable=1\nUserName=erin\nRegisterName=erin\n[sipserver1]\nserver=pbx2.example\n");
    CAccountManager::GetInstance()->InitializeObject();
    // Lets the work started by the account reload finish before the mark is taken, so the count
    // below covers the explicit report alone.
    host::RunUntilIdle();
    uint64_t mark = host::Mark();
    ActionUR_SendPhoneInfo();
    host::RunUntilIdle();
    // Accounts 1, 2 and 3 each miss one condition and are left out. Account 4 meets them and
    // follows alice, who comes from the fixture, separated by a comma.
    EXPECT_EQ(1, CountSeen("http GET url=\"http://au.test/uc/TavrionIPPhoneMate.do?phoneIP=10.1.2.3&phoneType=K83"
                           "&account=sip:alice@pbx.example,sip:erin@pbx2.example\" *",
                           mark))
        << Transcript(mark);

    // An account change always reports; an address change only when the address differs from the last report.
    const char kReport[] = "http GET url=\"http://au.test/uc/*\" *";
    mark = host::Mark();
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, ST_ACCOUNT, 0);
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen(kReport, mark));
    mark = host::Mark();
    host::Broadcast(BROAD_MSG_IP_CHANGED, 0, 0);
    host::RunUntilIdle();
    EXPECT_EQ(0, CountSeen(kReport, mark)) << Transcript(mark);
    host::device::SetWanIP("10.1.2.4");
    configParser_SetConfigString("AUEstablished", "http://au.test/e?ip=$ip");
    // Expanding $ip here already reads 10.1.2.4. That must not count as having reported the
    // address, or the broadcast that follows would find no difference and send nothing.
    ActionUR_SendUrl(16);  // an event in between sees the new address too
    host::Broadcast(BROAD_MSG_IP_CHANGED, 0, 0);
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen("http GET url=\"http://au.test/uc/TavrionIPPhoneMate.do?phoneIP=10.1.2.4&*\" *", mark))
        << Transcript(mark);
}

TEST_F(ActionUrlTest, RealCallersReportTheirEvents) {
    // Replaces the blank URLs from SetUp with one per event, such as /e7 and /e16, so the address
    // shows which event was sent.
    autest::RouteEvents();
    uint64_t mark = host::Mark();
    Register(1);
    EXPECT_EQ(1, CountSeen(autest::Event(2, "active_url=sip:bob@pbx.example&active_user=bob&active_host=pbx.example&*"),
                           mark))
        << Transcript(mark);
    mark = host::Mark();
    Talking(3, "200");
    host::RunUntilIdle();
    // The leading "*" skips the other variables; callNumber can close the pattern because it is
    // the last one in kVars. Event 7 must be seen before event 16.
    EXPECT_TRUE(host::testkit::SeenInOrder({autest::Event(7, "*&callNumber=200"), autest::Event(16, "*&callNumber=200")},
                                           mark))
        << Transcript(mark);
}

}  // namespace
