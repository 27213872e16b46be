// The call-centre keys against the call-centre stand-in and the virtual
// clock: the ACD lamps and the automatic return to available, the status
// messages, the hoteling key and lamp, trace, disposition and emergency.
#include <gtest/gtest.h>

#include "config/config_parser.h"
#include "dsskey_test_support.h"
#include "gui/callcenter.h"
#include "host/clock.h"
#include "host/gui_state.h"
#include "msgdefs/msgdefs.h"

using dsskeytest::StartedDsskeyTest;
using host::testkit::CountSeen;
using host::testkit::Transcript;

namespace {

// Exercises the call-centre keys from outside: a test writes settings and GUI state, sets keys,
// takes a mark in the event record, then posts a message or presses a key and counts the lines
// recorded since that mark. The started fixture matters, because the lamps and the automatic
// return are driven by messages and timers that must reach the keys. The helpers post an agent
// status, write the auto-available settings and build the exact lamp line to look for. Waiting is
// done by advancing the virtual clock, so time limits are checked to the millisecond.
class CallCentreKeyTest : public StartedDsskeyTest {
protected:
    // The agent's status as the call-centre module posts it (0x9E7).
    static void AcdStatus(int account, ACD_STATUS status) {
        // The GUI state is set before the message is posted, so code that asks for the status
        // while handling it finds the same value the message carries.
        host::gui::state().acdStatus = status;
        host::Post("app_Dalmor", ACD_MSG_STATUS, (WPARAM)account, status);
        host::RunUntilIdle();
    }
    static void AutoAvailable(int seconds, bool broadsoft = false) {
        configParser_SetConfigInt("EnableACDAutoAvailable", 1);
        configParser_SetConfigInt("ACDAutoAvailableTime", seconds);
        configParser_SetConfigInt("EnableACDBroadsoft", broadsoft ? 1 : 0);
    }
    // Counts requests from whichever key sent them, so two ACD keys whose timers both run out give
    // 2.
    static int Requests(uint64_t mark) { return CountSeen("gui ACD_ReqChangeACDStatus action=1 *", mark); }
    // The full line without wildcards, so it serves both as a CountSeen pattern and for an exact
    // comparison with LastLamp.
    static std::string Lamp(int key, int colour, int flash) {
        return "gui dsskeyUI_TurnOnLight key=" + std::to_string(key) + " colour=" + std::to_string(colour) +
               " flash=" + std::to_string(flash) + " mode=2 module=-1";
    }
};

TEST_F(CallCentreKeyTest, UnavailableReturnsToAvailableAfterTheConfiguredTime) {
    AutoAvailable(30);
    SetKey(4, DT_ACD, "", 0);
    SetKey(6, DT_ACD, "", 0);
    uint64_t mark = host::Mark();
    // Posted for account 1 while both keys are set with 0, and both lamps change: this message is
    // not filtered by the key's account.
    AcdStatus(1, AS_UNAVAILABLE);
    EXPECT_EQ(1, CountSeen(Lamp(4, 1, 2), mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen(Lamp(6, 1, 2), mark));
    // Redraws while it runs do not push the return back.
    host::Advance(20000);
    DssKeyLogicData data;
    Key(4)->GetDataForUI(&data);
    Key(6)->GetDataForUI(&data);
    // 20000 + 9999 = 29999 ms, one short of the 30 seconds; the 2 ms that follow pass the limit. A
    // timer restarted by GetDataForUI at 20 s would still be silent then.
    host::Advance(9999);
    EXPECT_EQ(0, Requests(mark));
    host::Advance(2);
    EXPECT_EQ(2, Requests(mark)) << Transcript(mark);
    // Two more full periods; a repeating timer would raise the count above 2.
    host::Advance(60000);
    EXPECT_EQ(2, Requests(mark)) << "once";
}

TEST_F(CallCentreKeyTest, AnotherStatusOrTheBroadSoftACDStopsTheReturn) {
    AutoAvailable(30);
    SetKey(4, DT_ACD, "", 0);
    uint64_t mark = host::Mark();
    AcdStatus(-1, AS_UNAVAILABLE);
    host::Advance(10000);
    AcdStatus(-1, AS_AVAILABLE);
    EXPECT_EQ(Lamp(4, 1, 0), LastLamp(mark));
    // Ends 50 s after the unavailable status, well past the 30 s at which an unstopped timer would
    // have asked.
    host::Advance(40000);
    EXPECT_EQ(0, Requests(mark)) << Transcript(mark);

    // BroadSoft ACD: the same lamp, no timer.
    AutoAvailable(30, true);
    mark = host::Mark();
    AcdStatus(-1, AS_UNAVAILABLE);
    EXPECT_EQ(Lamp(4, 1, 2), LastLamp(mark));
    host::Advance(40000);
    EXPECT_EQ(0, Requests(mark)) << Transcript(mark);

    // Wrap-up is steady red; an unknown status changes nothing.
    AcdStatus(-1, AS_WRAPUP);
    // Marked after the wrap-up lamp, so the empty result below speaks for the unknown status 5
    // alone.
    mark = host::Mark();
    host::Post("app_Dalmor", ACD_MSG_STATUS, 0, 5);
    host::RunUntilIdle();
    EXPECT_EQ("", LastLamp(mark));
}

TEST_F(CallCentreKeyTest, TheSipStacksStatusReachesOnlyTheACDKeyItNames) {
    SetKey(4, DT_ACD, "", 0);
    SetKey(5, DT_SPEEDDIAL, "2000", 0);
    SetKey(6, DT_ACD, "", 0);
    // w names a key by index, not an account: 4 lights key 4, 5 is a speed dial and lights
    // nothing, -5 and 9999 match no key, and -1 addresses both ACD keys.
    struct Row {
        int w;
        int lamps4, lamps6;
    } rows[] = {{4, 1, 0}, {5, 0, 0}, {-5, 0, 0}, {9999, 0, 0}, {-1, 1, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.w);
        uint64_t mark = host::Mark();
        host::Post("app_Dalmor", PHONE_MSG_ACD_STATUS_UPDATE, (WPARAM)(intptr_t)r.w, AS_WRAPUP, nullptr, 0, "sip");
        host::RunUntilIdle();
        EXPECT_EQ(r.lamps4, CountSeen(Lamp(4, 0, 0), mark)) << Transcript(mark);
        EXPECT_EQ(r.lamps6, CountSeen(Lamp(6, 0, 0), mark));
        EXPECT_EQ(0, CountSeen("gui dsskeyUI_TurnOnLight key=5 *", mark));
    }
}

TEST_F(CallCentreKeyTest, TheACDKeyOpensTheLoginOrTheStatusPage) {
    SetKey(4, DT_ACD, "", 0);
    host::gui::State& g = host::gui::state();
    // One mark serves the whole test, since each press is expected to record a different line
    // exactly once.
    uint64_t mark = host::Mark();
    EXPECT_FALSE(Press(4)) << "ACD off";
    g.acdOn = true;
    g.acdType = 1;
    EXPECT_TRUE(Press(4));
    EXPECT_EQ(1, CountSeen("gui BaseUI_CreateSubPage page=\"hoteling_login\" mode=0", mark)) << Transcript(mark);
    g.acdType = 2;
    EXPECT_TRUE(Press(4));
    EXPECT_EQ(1, CountSeen("gui ACD_ReqLogin", mark));
    // The type is still 2, yet no second login is wanted: the agent's status now decides, and the
    // status page opens.
    g.acdStatus = AS_UNAVAILABLE;
    EXPECT_TRUE(Press(4));
    EXPECT_EQ(1, CountSeen("gui BaseUI_CreateSubPage page=\"acd_status_select\" mode=0", mark));
}

TEST_F(CallCentreKeyTest, TheHotelingKeyLogsOutOrOpensTheLoginAndItsLampFollowsTheMessage) {
    SetKey(7, DT_HOTELING);
    host::gui::State& g = host::gui::state();
    g.hotelingOn = true;
    uint64_t mark = host::Mark();
    EXPECT_FALSE(Press(7)) << "BroadSoft features off";
    configParser_SetConfigInt("BSFTActive", 1);
    g.hotelingStatus = 1;
    EXPECT_TRUE(Press(7));
    EXPECT_EQ(1, CountSeen("gui CallCenter_Logout ret=1", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("log 27 6 \"logout!!!\"", mark)) << Transcript(mark);
    g.hotelingStatus = 0;
    // The press answers false although the login page was requested, so the answer alone does not
    // tell whether the key acted.
    EXPECT_FALSE(Press(7));
    EXPECT_EQ(1, CountSeen("gui BaseUI_CreateSubPage page=\"hoteling_login\" mode=0", mark));

    mark = host::Mark();
    // hotelingStatus in the GUI state is still 0 here, so a lit lamp shows that the value comes
    // from the message.
    host::Post("app_Dalmor", HOTELING_MSG_STATUS, 0, 1);
    host::RunUntilIdle();
    EXPECT_EQ("gui dsskeyUI_TurnOnLight key=7 colour=1 flash=0 mode=-1 module=-1", LastLamp(mark));
    host::Post("app_Dalmor", HOTELING_MSG_STATUS, 0, 0);
    host::RunUntilIdle();
    EXPECT_EQ("gui dsskeyUI_TurnOffLight key=7 module=-1", LastLamp(mark));
}

TEST_F(CallCentreKeyTest, TraceDispositionAndEmergencyTakeTheFocusedCallsId) {
    // A ringing call refuses all three key types. Without a call, trace and disposition still go
    // out with call=-1, while emergency needs a talking call.
    struct Row {
        const char* name;
        int type;
        const char* value;
        int call;  // 0 none, 1 ringing with its ring, 2 talking (call id 5)
        const char* reached;
        bool answer;
    } rows[] = {
        {"trace, no call", DT_ACD_TRACE, "", 0, "gui CallCenter_OriginatedTrace call=-1 ret=1", true},
        {"trace, ringing", DT_ACD_TRACE, "", 1, nullptr, false},
        {"trace, talking", DT_ACD_TRACE, "", 2, "gui CallCenter_OriginatedTrace call=5 ret=1", true},
        {"disposition page, no call", DT_DISPCODE, "", 0,
         "gui BaseUI_CreateSubPage page=\"disposition_code\" mode=0 call=-1", true},
        {"disposition code, no call", DT_DISPCODE, "42", 0, "gui CallCenter_SendDispCode code=\"42\" call=-1", true},
        {"disposition, ringing", DT_DISPCODE, "42", 1, nullptr, false},
        {"disposition code, talking", DT_DISPCODE, "42", 2, "gui CallCenter_SendDispCode code=\"42\" call=5", true},
        {"emergency, no call", DT_ESCALATE, "", 0, nullptr, false},
        {"emergency, ringing", DT_ESCALATE, "911", 1, nullptr, false},
        {"emergency page, talking", DT_ESCALATE, "", 2,
         "gui BaseUI_CreateSubPage page=\"emergency_escalation\" mode=0 call=5", true},
        {"emergency number, talking", DT_ESCALATE, "911", 2,
         "gui CallCenter_EmergencyEscalation number=\"911\" call=5 ret=1", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // True for the first row alone. The settings, the GUI flags, the call and the key are then
        // set again for each row, so no row leans on the one before.
        Fresh(&r == rows);
        configParser_SetConfigInt("BSFTActive", 1);
        host::gui::State& g = host::gui::state();
        g.traceOn = g.dispCodeOn = g.emergencyOn = true;
        if (r.call == 1) Income(5);
        if (r.call == 2) Talking(5);
        SetKey(4, r.type, r.value);
        uint64_t mark = host::Mark();
        EXPECT_EQ(r.answer, Press(4)) << Transcript(mark);
        // A null reached means neither a call-centre request nor a page; counts cannot be
        // negative, so a sum of 0 rules out both.
        if (r.reached)
            EXPECT_EQ(1, CountSeen(r.reached, mark)) << Transcript(mark);
        else
            EXPECT_EQ(0, CountSeen("gui CallCenter_* call=*", mark) + CountSeen("gui BaseUI_CreateSubPage *", mark))
                << Transcript(mark);
    }
}

}  // namespace
