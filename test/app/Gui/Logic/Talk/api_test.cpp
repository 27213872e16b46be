// Call control's flat entry points as the GUI and the other libraries see
// them: the queries over the session list, answering,
// the keys seen outside the talk screen, the dial screen from a SIP URI and
// call return.
#include <string>
#include <vector>

#include "DialRoutine.h"
#include "RingingRoutine.h"
#include "TalkHelpers.h"
#include "VoiceManager.h"
#include "config/config_parser.h"
#include "event_match.h"
#include "host/gui_state.h"
#include "records.h"
#include "talk_sessions.h"
#include "talk_test_support.h"

using host::testkit::CountSeen;
using host::testkit::EventMatch;
using host::testkit::Find;
using host::testkit::Lines;
using host::testkit::Transcript;
using talktest::PutCall;
using talktest::TalkTest;

namespace {

// Calls the flat talk functions and checks their results against the session list, the focused
// session and the host transcript. Sessions come from PutCall, which puts a call straight into a
// routine state and leaves the last one focused, or from Income, which sends the SIP message of a
// ringing call. Table tests call Fresh before each row and tell it which row is the first, so
// calls of one row do not count in the next. Work posted by an entry point runs in
// host::RunUntilIdle or host::Advance, which is why those stand before checks on later effects.
class ApiTest : public TalkTest {
protected:
    void Income(int callId) {
        host::testkit::SipParty bob;
        bob.display = "Bob";
        bob.user = "1001";
        bob.server = "pbx.example";
        sipua_ext_user_info_t rec = host::testkit::ExtUserInfo(bob);
        // The record is passed with its size, and callId is the number that talkLogic_AnswerCall
        // takes later.
        SipMessage(0xA000D, callId, 0, &rec, (int)sizeof rec);
    }
    // Null both when nothing is focused and when the focused session runs another routine, so
    // ASSERT_TRUE(Dial()) checks the two at once.
    static CDialRoutine* Dial() {
        CSingleSession* s = Focused();
        return s ? dynamic_cast<CDialRoutine*>(s->GetRoutine()) : nullptr;
    }
    static int Redraws(uint64_t mark) { return CountSeen("gui talkUI_UpdateWnd *", mark); }
};

}  // namespace

TEST_F(ApiTest, QueriesOverTheSessionList) {
    struct Row {
        const char* name;
        std::vector<ROUTINE_STATE> calls;  // put in this order, the last focused
        // SessionExist(true) leaves out auto-redial prompts, while SessionExist(false) counts
        // them. IsSessionInTalking looks at the focused session and IsInTalk at the whole list: a
        // talk behind a focused ring gives false for the first and true for the second.
        bool exist, existBeyondRedial, inTalking, inTalk;
    } rows[] = {
        {"no call", {}, false, false, false, false},
        {"an auto-redial prompt alone", {ROUTINE_AUTOREDIAL}, true, false, false, false},
        {"two auto-redial prompts", {ROUTINE_AUTOREDIAL, ROUTINE_AUTOREDIAL}, true, false, false, false},
        {"a talk, a redial prompt focused", {ROUTINE_TALKING, ROUTINE_AUTOREDIAL}, true, true, false, true},
        {"a talk focused", {ROUTINE_TALKING}, true, true, true, true},
        {"a ring focused beside a talk", {ROUTINE_TALKING, ROUTINE_RINGING}, true, true, false, true},
        {"a ring alone", {ROUTINE_RINGING}, true, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(&row == rows);
        int id = 1;
        // Ids rise from 1 in the order of the list, so the last state of a row is the focused
        // call.
        for (ROUTINE_STATE r : row.calls) ASSERT_TRUE(PutCall(id++, r));
        EXPECT_EQ(row.exist, talkLogic_SessionExist(false));
        EXPECT_EQ(row.existBeyondRedial, talkLogic_SessionExist(true));
        EXPECT_EQ(row.inTalking, talkLogic_IsSessionInTalking());
        EXPECT_EQ(row.inTalk, talkLogic_IsInTalk());
    }
}

TEST_F(ApiTest, TalkAndRingbackStatusKeepWhatNoRuleNames) {
    struct Row {
        const char* name;
        std::vector<ROUTINE_STATE> calls;  // the last focused
        bool earlyMedia;                   // of the focused call
        // The flags are both input and output, so each row gives their values before and after. A
        // talk anywhere sets talking; early media on a focused talk or ringback sets colour.
        // Whatever no rule sets keeps the caller's value: a ring alone returns false and true when
        // given those, and true and false likewise.
        bool talkingIn, colourIn, talkingOut, colourOut;
    } rows[] = {
        {"a talk", {ROUTINE_TALKING}, false, false, true, true, true},
        {"a talk with early media", {ROUTINE_TALKING}, true, false, false, true, true},
        {"a ring beside a talk", {ROUTINE_TALKING, ROUTINE_RINGING}, false, false, false, true, false},
        {"a ring alone", {ROUTINE_RINGING}, false, false, true, false, true},
        {"a ring alone, caller's talking kept", {ROUTINE_RINGING}, false, true, false, true, false},
        {"ringback with early media", {ROUTINE_RINGBACK}, true, false, false, false, true},
        {"ringback without", {ROUTINE_RINGBACK}, false, true, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(&row == rows);
        int id = 1;
        CSingleSession* last = nullptr;
        // The assignment inside the assertion is meant: it checks each call and leaves last on the
        // focused one, whose early media is set next.
        for (ROUTINE_STATE r : row.calls) ASSERT_TRUE(last = PutCall(id++, r));
        last->GetCallInfo()->m_bEarlyMedia = row.earlyMedia;
        // Copies, because the function writes through its references while the row stays the
        // expectation.
        bool talking = row.talkingIn, colour = row.colourIn;
        talkLogic_GetTalkAndColorRingbackStatus(talking, colour);
        EXPECT_EQ(row.talkingOut, talking);
        EXPECT_EQ(row.colourOut, colour);
    }
}

TEST_F(ApiTest, AnsweringTakesOnlyARingingCallAndLeavesTheRedrawToTheTalk) {
    Income(5);
    ASSERT_TRUE(talkLogic_IsSessionCallIncoming());
    uint64_t mark = host::Mark();
    EXPECT_TRUE(talkLogic_AnswerCall(5));
    EXPECT_EQ(1u, Find(EventMatch::PostedTo("app_sipClient0", 0x40007), mark).size()) << Transcript(mark);
    // Answering only posts the request to the SIP client; the screen is left alone until the talk
    // starts.
    EXPECT_EQ(0, Redraws(mark)) << Transcript(mark);
    // With no confirmation from the far side, 501 ms are enough for the call to become a talk. The
    // mark still dates from before the answer, so the single redraw counted below covers the whole
    // change.
    host::Advance(501);  // no confirmation: the call talks
    CSingleSession* s = Focused();
    ASSERT_TRUE(s);
    ASSERT_TRUE(IsTalkRoutine(s->GetRoutine()));
    EXPECT_EQ(1, Redraws(mark)) << "the talk screen";

    const CBaseRoutine* talk = s->GetRoutine();
    mark = host::Mark();
    // The call is no longer ringing, so both ways of answering refuse. The empty transcript and
    // the unchanged routine and focus show that the refusal has no side effects.
    EXPECT_FALSE(talkLogic_AnswerCall(5));
    EXPECT_FALSE(talkLogic_AcceptIncomingCall());
    host::RunUntilIdle();
    EXPECT_TRUE(Lines(mark).empty()) << Transcript(mark);
    EXPECT_EQ(talk, s->GetRoutine());
    EXPECT_EQ(s, Focused());

    // The focused ring answered from the GUI: no redraw either.
    Fresh(false);
    Income(6);
    ASSERT_TRUE(talkLogic_IsSessionCallIncoming());
    mark = host::Mark();
    EXPECT_TRUE(talkLogic_AcceptIncomingCall());
    // Matching W against 6 shows that the focused call was found without its id being passed in.
    EXPECT_EQ(1u, Find(EventMatch::PostedTo("app_sipClient0", 0x40007).W(6), mark).size())
        << Transcript(mark);
    EXPECT_EQ(0, Redraws(mark)) << Transcript(mark);
}

TEST_F(ApiTest, KeysSeenOutsideTheTalkScreen) {
    using host::gui::Window;
    // What is switched on before the key: nothing, the handset through an off-hook key, or
    // hands-free through the voice manager.
    enum Audio { kNone, kHandset, kHandsFree };
    const Window kIdle = Window::Idle, kMenu = Window::Menu;
    const int kFree = VOICE_KEY_HANDFREE, kOn = VOICE_KEY_ONHOOK, kOff = VOICE_KEY_OFFHOOK,
              kEHS = VOICE_KEY_EHS_OPEN;
    // Without a call, off hook opens the dial screen with the handset lifted, and the hands-free
    // key does so only if hands-free is on, while the EHS key needs nothing on. Call-centre mode
    // drops the two hook keys and keeps the other two. With a call no dial screen opens; hook and
    // hands-free keys pressed in a menu bring the GUI back to idle, and on the talk screen nothing
    // happens.
    struct Row {
        const char* name;
        bool call, callCentre;
        Audio audio;
        Window top;
        int key;
        bool opens;         // an empty dial screen, and the result true
        int returnsToIdle;  // the GUI brought back from another screen
    } rows[] = {
        {"off hook, handset lifted", false, false, kHandset, kIdle, kOff, true, 0},
        {"on hook, hands-free on", false, false, kHandsFree, kIdle, kOn, true, 0},
        {"hands-free key, hands-free on", false, false, kHandsFree, kIdle, kFree, true, 0},
        {"hands-free key, nothing on", false, false, kNone, kIdle, kFree, false, 0},
        {"EHS key, nothing on", false, false, kNone, kIdle, kEHS, true, 0},
        {"a digit, handset lifted", false, false, kHandset, kIdle, '5', false, 0},
        {"headset key, handset lifted", false, false, kHandset, kIdle, VOICE_KEY_HEADSET, false, 0},
        {"call centre: off hook ignored", false, true, kHandset, kIdle, kOff, false, 0},
        {"call centre: on hook ignored", false, true, kHandsFree, kIdle, kOn, false, 0},
        {"call centre: hands-free key", false, true, kHandsFree, kIdle, kFree, true, 0},
        {"call centre: EHS key", false, true, kNone, kIdle, kEHS, true, 0},
        {"a call, in a menu: hands-free", true, false, kNone, kMenu, kFree, false, 1},
        {"a call, in a menu: on hook", true, false, kNone, kMenu, kOn, false, 1},
        {"a call, in a menu: off hook", true, false, kHandset, kMenu, kOff, false, 1},
        {"a call, in a menu: EHS key", true, false, kNone, kMenu, kEHS, false, 0},
        {"a call, in a menu: a digit", true, false, kNone, kMenu, '5', false, 0},
        {"a call, on the talk screen", true, false, kNone, Window::Talk, kOff, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(&row == rows);
        // Audio, switch and call are set up before the mark, so GUI lines they cause do not count
        // for the key.
        if (row.audio == kHandset) voice_OnChannelKeyPress(VOICE_KEY_OFFHOOK);
        if (row.audio == kHandsFree) CVoiceManager::GetInstance()->SetHandfreeStatus(true);
        configParser_SetConfigInt("HeadsetTrainingSwitch", row.callCentre);
        if (row.call) {
            ASSERT_TRUE(PutCall(1, ROUTINE_TALKING));
        }
        host::RunUntilIdle();
        // Set after the queue has drained, so that a screen change caused by the new call cannot
        // replace the window the row asks for.
        host::gui::state().top = row.top;
        int before = Sessions();
        uint64_t mark = host::Mark();
        EXPECT_EQ(row.opens, talkLogic_OnKeyPress(row.key));
        host::RunUntilIdle();
        EXPECT_EQ(row.returnsToIdle, CountSeen("gui UIManager_ReturnToIdle *", mark)) << Transcript(mark);
        if (row.opens) {
            ASSERT_TRUE(Dial());
            EXPECT_EQ("", Dial()->GetDialedNumber());
            EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgDialingUI\" *", mark))
                << Transcript(mark);
        } else {
            // A key that opens nothing must not add or drop a session, with or without a call.
            EXPECT_EQ(before, Sessions());
        }
    }
}

TEST_F(ApiTest, ADialScreenFromASipUriKeepsItsUserPart) {
    // The user part is taken only if the text starts with "sip:", has something before the first
    // "@" and something other than blanks after it. In "sip:1002@far@example" the first "@" ends
    // the user, giving 1002. Other text, "sips:" included, reaches the dial screen unchanged.
    struct Row {
        const char* number;
        const char* typed;
    } rows[] = {
        {"sip:1002@far.example", "1002"},
        {"sip:1002@ far.example", "1002"},       // blanks before the server are skipped
        {"sip:1002@far@example", "1002"},        // up to the first "@"
        {"sip:1002@", "sip:1002@"},              // no server: kept whole
        {"sip:1002@ \t", "sip:1002@ \t"},        // only blanks after the "@"
        {"sip:@far.example", "sip:@far.example"},  // no user
        {"1002@far.example", "1002@far.example"},
        {"sips:1002@far.example", "sips:1002@far.example"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        Fresh(&row == rows);
        uint64_t mark = host::Mark();
        talkLogic_EnterDialUI(row.number, -1, TCT_NORMAL);
        host::RunUntilIdle();
        ASSERT_TRUE(Dial());
        EXPECT_EQ(row.typed, Dial()->GetDialedNumber());
        EXPECT_EQ(1, Sessions());
        // One redraw for the whole entry: the number is in place before the screen is drawn, not
        // added by a second update.
        EXPECT_EQ(1, Redraws(mark)) << Transcript(mark);
    }
}

TEST_F(ApiTest, CallReturnUsesTheMatchingAccountElseLetsTheManagerChoose) {
    struct Row {
        const char* user;
        const char* server;
        // The posting target tells which account was chosen, since the number in the thread name
        // is that of the account.
        const char* thread;
    } rows[] = {
        {"alice", "pbx.example", "app_sipClient0"},    // account 0, though 1 is the default
        {"nobody", "pbx.example", "app_sipClient1"},   // -1: the default account
        {"alice", "other.example", "app_sipClient1"},  // the server must match too
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.user) + "@" + row.server);
        Fresh(&row == rows);
        Register(1);
        CAccountManager* am = CAccountManager::GetInstance();
        // Account 1 is the default so that a call from account 0 can only come from a match of
        // user and server; with account 0 as default the rows would look alike.
        ASSERT_TRUE(am->SetDefaultAccount(am->GetAccountByAccountId(1)));
        configParser_SetConfigString("CallReturnNumber", "3003");
        configParser_SetConfigString("CallReturnUser", row.user);
        configParser_SetConfigString("CallReturnServer", row.server);
        uint64_t mark = host::Mark();
        talkLogic_CallReturn();
        host::RunUntilIdle();
        EXPECT_EQ(1, CountSeen("log * \"call return number = 3003\"", mark)) << Transcript(mark);
        EXPECT_EQ(1u, Find(EventMatch::PostedTo(row.thread, 0x40003), mark).size()) << Transcript(mark);
    }
    // No number: nothing.
    Fresh(false);
    // Fresh has cleared the earlier calls, so a session count of zero shows that an empty number
    // starts no call.
    configParser_SetConfigString("CallReturnNumber", "");
    talkLogic_CallReturn();
    host::RunUntilIdle();
    EXPECT_EQ(0, Sessions());
}
