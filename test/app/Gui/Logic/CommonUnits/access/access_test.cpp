// The gate before remote requests, driven by call control's make-call
// request (0xA0002) as the SIP stack sends it.
#include <string>

#include "CommonUnits/common_units_api.h"
#include "config/config_parser.h"
#include "event_match.h"
#include "host/gui_state.h"
#include "talk_test_support.h"

using host::testkit::CountSeen;
using host::testkit::EventMatch;
using host::testkit::Find;
using host::testkit::Transcript;

namespace {

const char kAllow[] = "log 22 6 \"CAccessManager: Allow to Remote Control !*\"";
const char kIgnore[] = "log 22 6 \"CAccessManager: Ignore Request On Waiting Authorization !*\"";
const char kPopup[] = "gui IdleScreenUI_PopupRemoteControlMessage";

// The tests send requests through the phone's own message queue and judge the gate by what leaves
// it: an invite to the SIP client, a repost to call control, a popup, or nothing. Tests share the
// gate's state within the process, so a loop over rows calls Restart for each.
class AccessGateTest : public talktest::TalkTest {
protected:
    // A fresh phone; the gate lives as long as the process, so it is emptied
    // by a refusal and its flag cleared.
    void Restart(bool first) {
        Fresh(first);
        accessCtr_SetPermissions(false);
        accessCtr_ClearDelayNotifyFlag();
        // The events are cleared last, so that whatever the refusal and the restart recorded is
        // not counted by the test.
        host::ClearEvents();
    }
    // A make-call request of the SIP stack with these bytes of extra data.
    void MakeCall(WPARAM w, const std::string& bytes) {
        // The size is exactly that of the string, so the caller decides whether a NUL is sent:
        // std::string("2001", 5) includes it, a plain "2001" does not.
        SipMessage(PHONE_MSG_MAKE_CALL, w, 0, bytes.data(), (int)bytes.size());
    }
    static int Invites(uint64_t mark) {
        return (int)Find(EventMatch::PostedTo("app_sipClient0", SIP_MSG_INVITE), mark).size();
    }
    // The sender tells a repost from the original: both go to "app_Dalmor" with the same message,
    // but the gate's own comes from "app_Dalmor" itself.
    static int Reposts(uint64_t mark) {
        return (int)Find(EventMatch::PostedTo("app_Dalmor", PHONE_MSG_MAKE_CALL).From("app_Dalmor"), mark).size();
    }
    // The repost and the invite that follows it are queued messages, so the queue has to run
    // before a test can count them.
    static void Answer(bool allow) {
        accessCtr_SetPermissions(allow);
        host::RunUntilIdle();
    }
    static void ExpectSettings(int ask, const std::string& limit) {
        EXPECT_EQ(ask, configParser_GetConfigInt("AURIShowMsgBoxEnable"));
        EXPECT_EQ(limit, configParser_GetConfigString("AURILimitIP"));
    }
};

TEST_F(AccessGateTest, RequestsPassHeldOrDroppedByTheStateOfThePhone) {
    // With asking off the request goes straight through. With asking on, an existing call drops it
    // and leaves no request pending, an idle phone shows the popup, and a phone showing another
    // window is sent back to idle without a popup while accessCtr_NeedRequest becomes true.
    struct Row {
        const char* name;
        int ask;               // "AURIShowMsgBoxEnable"
        bool talking;          // a call exists
        bool idle;             // the idle screen is shown
        bool placed;           // the call goes out at once
        int popups;
        int returnsToIdle;     // -1: not counted (call control's own)
        bool needRequest;      // accessCtr_NeedRequest afterwards
        const char* log;
    } rows[] = {
        {"asking off", 0, false, true, true, 0, -1, false, kAllow},
        {"idle with no call", 1, false, true, false, 1, 0, true, nullptr},
        {"a call exists", 1, true, true, false, 0, 0, false, kIgnore},
        {"not idle", 1, false, false, false, 0, 1, true, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The argument is true for the first row only, found by comparing the row's address with
        // the start of the array.
        Restart(&row == rows);
        configParser_SetConfigInt("AURIShowMsgBoxEnable", row.ask);
        // The call and the window are set up before the mark, so the events they cause do not
        // count as the gate's.
        if (row.talking) Talking(7);
        if (!row.idle) host::gui::state().top = host::gui::Window::Menu;
        uint64_t mark = host::Mark();
        MakeCall(0, std::string("2001", 5));
        EXPECT_EQ(row.placed ? 1 : 0, Invites(mark)) << Transcript(mark);
        EXPECT_EQ(row.popups, CountSeen(kPopup, mark));
        if (row.returnsToIdle >= 0) {
            EXPECT_EQ(row.returnsToIdle, CountSeen("gui UIManager_ReturnToIdle flag=0", mark));
        }
        EXPECT_EQ(row.needRequest, accessCtr_NeedRequest());
        if (row.log) {
            EXPECT_EQ(1, CountSeen(row.log, mark)) << Transcript(mark);
        }
        // The sender gets the reply 1 in all four rows, so the reply does not tell whether the
        // request was placed, held or dropped.
        EXPECT_FALSE(Find(EventMatch::Replied(PHONE_MSG_MAKE_CALL).Value(1), mark).empty());
        // An answer while nobody is asked changes nothing.
        if (row.popups == 0) {
            // This covers the "not idle" row too: accessCtr_NeedRequest is true there, yet an
            // allow reposts nothing and leaves both settings as they were.
            mark = host::Mark();
            Answer(true);
            EXPECT_EQ(0, Reposts(mark));
            ExpectSettings(row.ask, "");
        }
    }
}

TEST_F(AccessGateTest, OneAllowRepostsTheHeldRequestAndOpensTheGate) {
    uint64_t mark = host::Mark();
    const std::string bytes("2001", 5);
    MakeCall(0, bytes);
    EXPECT_EQ(1, CountSeen(kPopup, mark));
    // Asked already: a second request is dropped.
    MakeCall(0, std::string("2002", 5));
    EXPECT_EQ(1, CountSeen(kIgnore, mark));
    EXPECT_EQ(1, CountSeen(kPopup, mark));
    EXPECT_EQ(0, Invites(mark));

    mark = host::Mark();
    Answer(true);
    // The repost has to carry the same parameters and the same five bytes, closing NUL included,
    // as the request that was held. The dropped 2002 must not appear, hence exactly one.
    auto reposts = Find(EventMatch::PostedTo("app_Dalmor", PHONE_MSG_MAKE_CALL).From("app_Dalmor").W(0).L(0).Extra(bytes),
                        mark);
    EXPECT_EQ(1u, reposts.size()) << Transcript(mark);
    auto invites = Find(EventMatch::PostedTo("app_sipClient0", SIP_MSG_INVITE), mark);
    ASSERT_EQ(1u, invites.size()) << Transcript(mark);
    // The extra data may go on after the text, so going through c_str() compares only up to the
    // first NUL.
    EXPECT_EQ("sip:2001@pbx.example",
              std::string(std::string(invites[0].extra.begin(), invites[0].extra.end()).c_str()));
    // Allowing turns the asking off and, as no limit was set, writes "any" as the limit.
    ExpectSettings(0, "any");
    EXPECT_TRUE(accessCtr_NeedRequest()) << "the delay-notify flag stays for the GUI";
    accessCtr_ClearDelayNotifyFlag();
    EXPECT_FALSE(accessCtr_NeedRequest());

    // The gate stays open: the next request passes at once.
    SM()->ExitAllSession(nullptr);
    host::Advance(2);
    mark = host::Mark();
    MakeCall(0, std::string("2003", 5));
    EXPECT_EQ(1, Invites(mark));
    EXPECT_EQ(0, CountSeen(kPopup, mark));
}

TEST_F(AccessGateTest, ARefusalDropsTheRequestAndAGivenLimitStays) {
    configParser_SetConfigString("AURILimitIP", "10.0.0.1");
    MakeCall(0, std::string("2001", 5));
    // The mark comes after the first request, so its popup is not counted. The single popup
    // expected below belongs to the second request and shows that a refusal does not stop the
    // phone from asking again.
    uint64_t mark = host::Mark();
    Answer(false);
    EXPECT_EQ(0, Reposts(mark));
    EXPECT_EQ(0, Invites(mark));
    ExpectSettings(1, "10.0.0.1");
    // Asking again after the refusal; this time allowed.
    MakeCall(0, std::string("2001", 5));
    EXPECT_EQ(1, CountSeen(kPopup, mark));
    Answer(true);
    EXPECT_EQ(1, Invites(mark));
    // The allow turns the asking off as before, but a limit that was already given is kept and not
    // replaced by "any".
    ExpectSettings(0, "10.0.0.1");
}

TEST_F(AccessGateTest, TheCallerNameOfAHeldRemoteCallIsRestoredBeforeTheRepost) {
    // The rows sit on the edges of two ranges. Forms 91 to 999 and 1001 to 1999 get back the name
    // that was set when the request was held; 90, 1000 and 2000 lie just outside and keep the
    // later one.
    struct Row {
        WPARAM form;
        const char* after;  // "DisplayNameValue" when the answer comes
    } rows[] = {{91, "Front desk"}, {150, "Front desk"}, {999, "Front desk"}, {1001, "Front desk"},
                {1999, "Front desk"}, {90, "Changed"}, {1000, "Changed"}, {2000, "Changed"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.form);
        Restart(&row == rows);
        configParser_SetConfigString("DisplayNameValue", "Front desk");
        MakeCall(row.form, std::string("2001", 5));
        ASSERT_TRUE(accessCtr_NeedRequest());
        // The name changes while the request waits, so the value read after the answer shows
        // whether the gate kept its own copy.
        configParser_SetConfigString("DisplayNameValue", "Changed");
        uint64_t mark = host::Mark();
        Answer(true);
        EXPECT_EQ(row.after, configParser_GetConfigString("DisplayNameValue"));
        // The form decides only about the name: the request is reposted once in every row.
        EXPECT_EQ(1, Reposts(mark));
    }
}

TEST_F(AccessGateTest, ExtraDataWithoutItsNulIsReadWithinItsSize) {
    // No NUL: the held text ends with the data, and the repost adds one.
    uint64_t mark = host::Mark();
    MakeCall(0, "2001");
    Answer(true);
    EXPECT_EQ(1u, Find(EventMatch::PostedTo("app_Dalmor", PHONE_MSG_MAKE_CALL).From("app_Dalmor").ExtraText("2001"),
                       mark)
                      .size())
        << Transcript(mark);
}

TEST_F(AccessGateTest, OtherMessagesAndNullPassOrFailWithoutALog) {
    msgObject other(PHONE_MSG_WRITE_ACCOUNT_STATE, 0, 0);
    uint64_t mark = host::Mark();
    // A message that the gate does not screen passes without a question, while a null message is
    // refused; neither writes a log line.
    EXPECT_TRUE(accessCtr_Process(&other));
    EXPECT_FALSE(accessCtr_Process(nullptr));
    EXPECT_EQ(0, CountSeen("log 22 *", mark));
    // The action-URI commands and the XML browser's pushes are screened too.
    for (UINT id : {PHONE_MSG_ACTION_URI, PHONE_MSG_ACTION_URI_2, PHONE_MSG_ACTION_URI_3, PHONE_MSG_XML_PUSH,
                    PHONE_MSG_XML_SIP_NOTIFY}) {
        // Each id needs an empty gate. A request still pending from the id before would make the
        // refusal come from that one, and not from this id being screened.
        Restart(false);
        msgObject uri(id, 0, 0);
        EXPECT_FALSE(accessCtr_Process(&uri)) << id;
        EXPECT_TRUE(accessCtr_NeedRequest());
        // The last id has no Restart after it, so the refusal here keeps its request from staying
        // in the gate.
        accessCtr_SetPermissions(false);
    }
}

}  // namespace
