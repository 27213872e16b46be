// The URL key against a scripted loopback HTTP server: the answer on the
// lamp for 5 s, the alternation of an unknown answer, presses while it shows,
// and a key rebuilt while its request is on its way.
#include <gtest/gtest.h>

#include "DssKey/UrlKey.h"
#include "TaskAction/FileAction.h"
#include "TaskAction/taskaction_api.h"
#include "dsskey_test_support.h"
#include "host/clock.h"
#include "host/device_state.h"
#include "http_server.h"

using dsskeytest::StartedDsskeyTest;
using host::peers::HttpServer;
using host::testkit::CountSeen;
using host::testkit::Transcript;

namespace {

// Each test gets its own server, started after the base set-up and stopped before the base is torn
// down, so no request can reach it once the phone's side is going away.
class UrlKeyTest : public StartedDsskeyTest {
protected:
    void SetUp() override {
        StartedDsskeyTest::SetUp();
        ASSERT_TRUE(server_.Start());
    }
    void TearDown() override {
        server_.Stop();
        StartedDsskeyTest::TearDown();
    }
    static std::string Ok200(const std::string& body) {
        return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    // The full event text for key 4 on the phone itself, module -1. Colour 0 is red and 1 is
    // green; comparing whole strings also pins the flash and mode values.
    static std::string On(int colour) {
        return "gui dsskeyUI_TurnOnLight key=4 colour=" + std::to_string(colour) + " flash=2 mode=2 module=-1";
    }
    static const char* Off() { return "gui dsskeyUI_TurnOffLight key=4 module=-1"; }
    // Pressed, and the answer taken on this thread.
    void PressAndWait() {
        ASSERT_TRUE(Press(4));
        ASSERT_TRUE(host::WaitIdle());
    }
    HttpServer server_;
};

TEST_F(UrlKeyTest, OKIsGreenAndNOKRedForFiveSecondsWhilePressesAreRefused) {
    struct Row {
        const char* body;
        int colour;
    } rows[] = {{"OK", 1}, {"NOK", 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.body);
        // Setting the key anew for each row drops the state of the row before, and the answer is
        // queued before the press so that the server has it ready when the request comes.
        SetKey(4, DT_URL, server_.Url("/check"));
        server_.Push(Ok200(r.body));
        uint64_t mark = host::Mark();
        PressAndWait();
        EXPECT_EQ(On(r.colour), LastLamp(mark)) << Transcript(mark);
        // 4990 ms is just short of the 5 s, so the press is refused; 20 ms more makes 5010 and the
        // lamp must be off.
        host::Advance(4990);
        EXPECT_FALSE(Press(4)) << "showing";
        host::Advance(20);
        EXPECT_EQ(Off(), LastLamp(mark));
        // The server's count runs on over the rows, so the row's index is taken off: 1 - 0 for the
        // first and 2 - 1 for the second. The refused press would show here as an extra
        // connection.
        EXPECT_EQ(1, server_.Connections() - (&r - rows)) << "one request each";
    }
}

TEST_F(UrlKeyTest, AnUnknownOrMissingAnswerAlternatesRedAndGreenUntilTheEnd) {
    // The key is set once for both rows, so the second row also shows that the key can be pressed
    // again after an alternation has ended.
    SetKey(4, DT_URL, server_.Url("/check"));
    struct Row {
        const char* name;
        const char* answer;  // nullptr: the connection is closed unanswered
    } rows[] = {{"404", "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n"}, {"no answer", nullptr}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.answer) server_.Push(r.answer);
        uint64_t mark = host::Mark();
        PressAndWait();
        EXPECT_EQ(On(0), LastLamp(mark)) << Transcript(mark);
        host::Advance(300);
        EXPECT_EQ(On(1), LastLamp(mark));
        host::Advance(300);
        EXPECT_EQ(On(0), LastLamp(mark));
        // 300 + 300 + 4400 makes 5000 ms, the end of the display, where the lamp goes off
        // whichever colour was showing.
        host::Advance(4400);
        EXPECT_EQ(Off(), LastLamp(mark)) << Transcript(mark);
        uint64_t after = host::Mark();
        // Two more seconds would hold several 300 ms changes if the timer were still running.
        host::Advance(2000);
        EXPECT_EQ("", LastLamp(after)) << "the alternation stopped";
    }
}

TEST_F(UrlKeyTest, AnHttpsKeyShowsTheCheckRefusingIt) {
    // The scheme is in capitals, so this also checks that it is recognised whatever its case. The
    // lamp starts red as for a failed request, yet the server sees no connection.
    SetKey(4, DT_URL, "HTTPS://127.0.0.1:" + std::to_string(server_.Port()) + "/check");
    uint64_t mark = host::Mark();
    PressAndWait();
    EXPECT_EQ(On(0), LastLamp(mark)) << Transcript(mark);
    EXPECT_EQ(0, server_.Connections());
}

TEST_F(UrlKeyTest, AKeyRebuiltWhileItsRequestIsOnItsWayGetsNoAnswer) {
    SetKey(4, DT_URL, server_.Url("/slow"));
    HttpServer::Answer slow;
    // The answer is held back by 300 ms, which leaves time to replace the key while the request is
    // still open.
    slow.pieces.push_back({300, Ok200("OK")});
    server_.Push(slow);
    ASSERT_TRUE(Press(4));
    // The mark comes before the key is replaced, so a lamp lit at any point from then on would be
    // counted. The 6000 ms outlast both the delayed answer and a full 5 s display.
    uint64_t mark = host::Mark();
    SetKey(4, DT_NA);
    ASSERT_TRUE(host::WaitIdle());
    host::Advance(6000);
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_TurnOnLight key=4 *", mark)) << Transcript(mark);
}

TEST_F(UrlKeyTest, AnotherFailureLeavesTheLampAndTheNextPressRequestsAtOnce) {
    auto* key = dynamic_cast<CDssKeyURL*>(SetKey(4, DT_URL, server_.Url("/check")));
    ASSERT_TRUE(key);
    // The action is made by hand and handed straight to the callback, which gives a failure type
    // that the scripted server does not produce. The test destroys it afterwards, so the callback
    // must not keep or free it.
    NS_TA::CNetworkFileAction* failed = TaskAction_CreateNetworkFileAction("/tmp/DsskeyURL.txt", "http://x/");
    failed->SetTaskActionErrorType(NS_TA::TA_FAILED);
    uint64_t mark = host::Mark();
    key->OnTaskActionCallback(failed);
    TaskAction_DestroyNetworkFileAction(failed);
    EXPECT_EQ("", LastLamp(mark));
    server_.Push(Ok200("OK"));
    PressAndWait();
    // This is the first connection the server has seen: the handmade action sent nothing, and the
    // failure did not leave the key in its refusing state.
    EXPECT_EQ(1, server_.Connections());
    EXPECT_EQ(On(1), LastLamp(mark)) << Transcript(mark);
}

// A URL key on the second of two modules answers on its own module's lamp.
class UrlKeyModuleTest : public dsskeytest::DsskeyTest {
protected:
    void SetUp() override {
        DsskeyTest::SetUp();
        ASSERT_TRUE(server_.Start());
    }
    void TearDown() override {
        server_.Stop();
        DsskeyTest::TearDown();
    }
    HttpServer server_;
};

TEST_F(UrlKeyModuleTest, AKeyOnAModuleLightsThatModule) {
    // The key file must exist before dsskey_Init reads it. The two empty items put the URL key at
    // index 2, and file number 1 belongs to the second module, which matches the click on key 2,
    // module 1.
    WriteFile("/config/data/ravokey1.xml",
              dsskeytest::KeyFileText({Item(DT_NA), Item(DT_NA), Item(DT_URL, server_.Url("/check"))}));
    host::device::AttachRavo({5, 5});
    dsskey_Init();
    host::RunUntilIdle();
    server_.Push("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nOK");
    uint64_t mark = host::Mark();
    ASSERT_TRUE(dsskey_OnDssKeyClick(DSSKEYINFO(DMT_RAVO40_MODULE, 2, 1)));
    ASSERT_TRUE(host::WaitIdle());
    EXPECT_EQ(1, server_.Connections());
    EXPECT_EQ("gui dsskeyUI_TurnOnLight key=2 colour=1 flash=2 mode=2 module=1", LastLamp(mark)) << Transcript(mark);
    host::Advance(5010);
    EXPECT_EQ("gui dsskeyUI_TurnOffLight key=2 module=1", LastLamp(mark));
    // The pattern stops after "TurnO", so it catches lamps turned on as well as off.
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_TurnO* module=-1", mark)) << "the phone's own keys stay as they were";
}

TEST(UrlKeyScheme, HttpIsPutInFrontOnlyWithoutASchemeAtTheStart) {
    struct Row {
        const char* value;
        const char* url;
    } rows[] = {
        {"pbx.test/key", "http://pbx.test/key"},
        {"http://pbx.test/key", "http://pbx.test/key"},
        {"HTTPS://pbx.test/key", "HTTPS://pbx.test/key"},
        {"pbx.test/key?next=http://x", "http://pbx.test/key?next=http://x"},
    };
    for (const Row& r : rows) EXPECT_EQ(r.url, CDssKeyURL::RequestUrl(r.value)) << r.value;
}

}  // namespace
