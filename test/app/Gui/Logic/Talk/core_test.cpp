// Routines, sessions, the session manager, key binding and the talk manager.
#include <string>
#include <vector>

#include "DialRuleController.h"
#include "DsskeyBindManager.h"
#include "FinishedRoutine.h"
#include "ParkNotifyRoutine.h"
#include "config/config_parser.h"
#include "talk_test_support.h"
#include "talk_utility.h"
#include "host/gui_state.h"

using host::testkit::CountSeen;
using host::testkit::Transcript;
using talktest::TalkTest;

namespace {
class TalkCoreTest : public TalkTest {
protected:
    // A session in the finished or park-notice routine on an account, built
    // the way the talk manager builds one.
    CSingleSession* NewSession(ROUTINE_STATE state, int account, const char* text = "Busy Here", int callId = -1) {
        CSingleSession* s = new CSingleSession;
        // A refused session has already been deleted by the manager, so s must be neither used nor
        // freed on this path.
        if (!SM()->AddSession(s, nullptr)) return nullptr;
        CCallInfo* call = new CCallInfo;
        call->m_pSipAccount = CAccountManager::GetInstance()->GetAccountByAccountId(account);
        call->m_iCallId = callId;
        DataParkNotify notice;
        if (state == ROUTINE_PARK_NOTIFY) {
            call->m_eCallType = CT_PARK_NOTIFY;
            // A park notice stores its account id where a call stores its call id, so the callId
            // argument has no effect in this state. CallIdLookUpsSkipParkNotices relies on the
            // clash this makes possible.
            call->m_iCallId = account;
            notice.strNumber = "1001";
        } else {
            call->m_eCallType = CT_OUTGOING;
        }
        // Static, so the text is still there after this method returns. The next call overwrites
        // it, and a text of more than 63 characters is cut.
        static char buffer[64];
        snprintf(buffer, sizeof buffer, "%s", text);
        // The data goes in as a void pointer, so its real type has to fit the state: a
        // DataParkNotify for a notice, a character buffer for a finished screen. EXPECT is used
        // because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(s->EnterRoutine(state, call, state == ROUTINE_PARK_NOTIFY ? (void*)&notice : (void*)buffer, true));
        return s;
    }
    // Null when the session is in another routine, so call it on a session that was just built
    // with ROUTINE_FINISHED.
    static CFinishedRoutine* Finished(CSingleSession* s) { return dynamic_cast<CFinishedRoutine*>(s->GetRoutine()); }
};
}  // namespace

TEST_F(TalkCoreTest, RoutineTable) {
    // The state is a plain int so that rows can hold values such as -1 and 19. The three answers
    // are independent: state 0 has a name but no dialog and no routine, and state 18 has a dialog
    // but neither a name nor a routine.
    struct Row {
        int state;
        const char* name;
        const char* dialog;
        bool built;
    } rows[] = {
        {0, "Unknown", "", false},         {1, "Predial", "CDlgDialingUI", true},
        {2, "Dialing", "CDlgDialingUI", true},    {15, "RetrievePark", "CDlgDialingUI", true},
        {4, "Connecting", "CDlgConnectUI", true}, {5, "Ringback", "CDlgConnectUI", true},
        {8, "Finished", "CDlgFinishedUI", true},   {12, "BLAConnect", "CDlgConnectUI", true},
        {9, "Connect-Conf", "", false},    {11, "ATSConf", "CDlgTalkingUI", true},
        {13, "AutoRedial", "CDlgFinishedUI", true}, {16, "ParkNotify", "CDlgParkNotifyUI", true},
        {17, "", "", false},               {18, "", "CDlgDialingUI", false},
        {-1, "", "", false},               {19, "", "", false},
    };
    for (const Row& r : rows) {
        EXPECT_STREQ(r.name, GetRoutineName((ROUTINE_STATE)r.state)) << r.state;
        EXPECT_STREQ(r.dialog, GetDlgNameByRoutineState((ROUTINE_STATE)r.state)) << r.state;
        CBaseRoutine* routine = GetRoutineByState((ROUTINE_STATE)r.state);
        EXPECT_EQ(r.built, routine != nullptr) << r.state;
        // No session takes over the routine built here, so the loop has to delete it itself.
        if (routine) {
            EXPECT_EQ(r.state, routine->GetRoutineState());
            delete routine;
        }
    }
}

TEST_F(TalkCoreTest, DeferredDeletionDeletesOnceOnTheTimer) {
    CBaseRoutine* a = GetRoutineByState(ROUTINE_FINISHED);
    CBaseRoutine* b = GetRoutineByState(ROUTINE_PARK_NOTIFY);
    uint64_t mark = host::Mark();
    // Delete puts the object in a queue and leaves it alive until the timer runs. That is why the
    // second call on the same object is still valid, and why it can be reported as a duplicate.
    a->Delete();
    a->Delete();
    b->Delete();
    // A null target is accepted quietly: the one error counted below belongs to the repeated
    // Delete of a.
    CDeleteManager::deleteLater(nullptr);
    EXPECT_EQ(1, CountSeen("log 3 4 \"[deleteLater:Error] target already exist!!!\"", mark)) << Transcript(mark);
    // Both go on one expiry (ASan reports a double delete or a leak otherwise).
    host::Advance(1);
}

TEST_F(TalkCoreTest, SessionIdsWrapAndSkipLiveIds) {
    CSingleSession* first = NewSession(ROUTINE_FINISHED, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(1, first->GetSessionID());
    // Walk the counter up to 300 while session 1 lives.
    for (int i = 2; i <= 300; ++i) CBaseSession::MyGetSessionID();
    CSingleSession* s0 = NewSession(ROUTINE_FINISHED, 0);
    EXPECT_EQ(0, s0->GetSessionID());
    // The counter has reached 1, which the first session still holds. It is passed over and 2 is
    // given out.
    CSingleSession* next = NewSession(ROUTINE_FINISHED, 0);
    EXPECT_EQ(2, next->GetSessionID()) << "1 is live";
    // With every session gone the counter starts again. Had it merely gone on, the next id would
    // be 3 and not 1.
    SM()->ExitAllSession(nullptr);
    host::Advance(1);
    EXPECT_EQ(1, NewSession(ROUTINE_FINISHED, 0)->GetSessionID()) << "reset once the list is empty";
}

TEST_F(TalkCoreTest, SixVisibleSessionsAndNoMore) {
    // The clock must stand still in this test, because a finished screen ends by its own timer and
    // would free a place in the list.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(NewSession(ROUTINE_FINISHED, 0)) << i;
    uint64_t mark = host::Mark();
    // Built by hand rather than through NewSession, which would hide the difference between a
    // refusal and a failed entry. The pointer is dead once AddSession has answered false.
    CSingleSession* refused = new CSingleSession;
    EXPECT_FALSE(SM()->AddSession(refused, nullptr));  // deleted by the manager
    EXPECT_EQ(6, Sessions());
    EXPECT_EQ(1, CountSeen("log warning 4 \"*Current Sessionlist is more than MAX_SESSION_NUM!\"", mark)) << Transcript(mark);
}

TEST_F(TalkCoreTest, FocusReturnsToThePreviousSessionAndBusyIdleAreAnnouncedOnce) {
    uint64_t mark = host::Mark();
    CSingleSession* a = NewSession(ROUTINE_PARK_NOTIFY, 0);
    CSingleSession* b = NewSession(ROUTINE_PARK_NOTIFY, 0);
    CSingleSession* c = NewSession(ROUTINE_PARK_NOTIFY, 0);
    // Three sessions arrived since the mark but a single e37 request went out, so it marks the
    // change from idle to busy and not each new session.
    EXPECT_EQ(1, autest::Sent("http GET url=\"http://au.test/e37?*\" *", mark)) << Transcript(mark);
    // The ids are copied while the sessions live. After an exit a session may be deleted, but its
    // id can still be looked up or compared.
    int ida = a->GetSessionID(), idb = b->GetSessionID();
    // The order matters: b is focused before c, so ending c has to lead back to b, although a is
    // the older session.
    ASSERT_TRUE(SM()->SetFocusSession(b));
    ASSERT_TRUE(SM()->SetFocusSession(c));
    c->ExitSession(false, true);
    EXPECT_EQ(idb, talkLogic_GetFocusedSessionID()) << "back to the one before";
    EXPECT_TRUE(talkLogic_SetFocusSessionByID(ida));
    // Here b ends without having the focus, which a was just given, so the focus has to stay where
    // it is.
    SM()->GetSession(idb)->ExitSession(false, true);
    EXPECT_EQ(ida, talkLogic_GetFocusedSessionID());
    EXPECT_FALSE(talkLogic_SetFocusSessionByID(ida)) << "one session: nothing to switch";
    // The mark lies before the first session. Two of the three have ended by now, and the e36
    // request still waits for the last one.
    EXPECT_EQ(0, autest::Sent("http GET url=\"http://au.test/e36?*\" *", mark));
    talkLogic_ExitFocusSession();
    EXPECT_EQ(1, autest::Sent("http GET url=\"http://au.test/e36?*\" *", mark)) << Transcript(mark);
    EXPECT_EQ(-1, talkLogic_GetFocusedSessionID());
}

TEST_F(TalkCoreTest, CallIdLookUpsSkipParkNotices) {
    // The notice's call id is copied from its account, so account 2 has to exist and the change
    // has to be handled before the notice is built.
    WriteAccount(2, "carol", "pbx.example");
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, 3, 2);
    host::RunUntilIdle();
    CSingleSession* notice = NewSession(ROUTINE_PARK_NOTIFY, 2);
    ASSERT_TRUE(notice);
    EXPECT_EQ(2, notice->GetCallInfo()->m_iCallId);
    EXPECT_EQ(nullptr, SM()->GetSessionByCallID(2));
    EXPECT_EQ(nullptr, SM()->FindRoutineByCallID(2));
    EXPECT_FALSE(talkLogic_ExitSession(2));
    // Both sessions now hold 2 as their call id. The look-up has to return this one, and the
    // notice must not hide it.
    CSingleSession* call = NewSession(ROUTINE_FINISHED, 0, "Busy", 2);
    EXPECT_EQ(call, SM()->GetSessionByCallID(2));
    EXPECT_TRUE(IsCallIdInUse(2));
}

TEST_F(TalkCoreTest, FinishedScreenTimesAndTexts) {
    // A delay of 0 falls back to 3000 ms, while 5 gives 5000 ms. A text in the form of a duration
    // marks a call that ended normally: "00:01:05" gives 1 * 60 + 5 = 65 seconds and no failure.
    struct Row {
        int delay;
        const char* text;
        int stays;  // ms
        bool failed;
        int duration;
    } rows[] = {{0, "Busy Here", 3000, true, 0}, {5, "Busy Here", 5000, true, 0}, {0, "00:01:05", 3000, false, 65}};
    for (const Row& r : rows) {
        // Set before the session is built, since the finished routine starts its timer when it is
        // entered.
        configParser_SetConfigInt("BusytoneDelay", r.delay);
        CSingleSession* s = NewSession(ROUTINE_FINISHED, 0, r.text);
        ASSERT_TRUE(s);
        EXPECT_EQ(r.failed, Finished(s)->GetData().bFailed) << r.text;
        EXPECT_EQ(r.duration, s->GetCallInfo()->m_iDuration) << r.text;
        EXPECT_EQ(SESSION_FINISHED, s->GetSessionState());
        // One millisecond short and then the last one, so a screen that closes too early fails as
        // surely as one that closes too late.
        host::Advance(r.stays - 1);
        EXPECT_EQ(1, Sessions()) << r.delay;
        host::Advance(1);
        EXPECT_EQ(0, Sessions()) << r.delay;
    }
}

TEST_F(TalkCoreTest, FinishedScreenOffersNoNewCallOnAnInvalidAccountAndBeepsOnlyFocused) {
    CSingleSession* s = NewSession(ROUTINE_FINISHED, 0, "Invalid account");
    EXPECT_TRUE(Finished(s)->GetData().bInvalidAccount);
    EXPECT_EQ(0, Action(s->GetSessionID(), TALK_ACTION_NEWCALL));
    EXPECT_EQ(1, Sessions());

    const char* busy = "post app_Dalmor->vaServer 0x70007 VPM_MSG_TONE w=20 *";
    uint64_t mark = host::Mark();
    // NewSession does not focus the finished screen it builds, so the tone counted next comes from
    // gaining the focus.
    ASSERT_TRUE(SM()->SetFocusSession(s));
    EXPECT_EQ(1, CountSeen(busy, mark)) << Transcript(mark);
    CSingleSession* other = NewSession(ROUTINE_FINISHED, 0);
    // A new mark, so the one tone counted here is for the second screen and the first does not
    // sound again on losing the focus.
    mark = host::Mark();
    ASSERT_TRUE(SM()->SetFocusSession(other));
    EXPECT_EQ(1, CountSeen(busy, mark)) << "the new focus beeps" << Transcript(mark);
    // The user's switch ends a finished screen, which may not lose the focus.
    EXPECT_EQ(2, Sessions());
    // The focus is on other, so other is the screen that ends. The switch moves to s, which stays
    // although it is a finished screen too.
    talkLogic_SwitchFocusSession(true);
    EXPECT_EQ(1, Sessions());
    EXPECT_EQ(s->GetSessionID(), talkLogic_GetFocusedSessionID());
}

TEST_F(TalkCoreTest, UIActionsReachTheirSession) {
    CSingleSession* a = NewSession(ROUTINE_PARK_NOTIFY, 0);
    CSingleSession* b = NewSession(ROUTINE_FINISHED, 0);
    ASSERT_TRUE(SM()->SetFocusSession(a));
    uint64_t mark = host::Mark();
    // The two sessions here have small ids, so 99 belongs to none.
    EXPECT_EQ(0, Action(99, TALK_ACTION_CANCEL));
    EXPECT_EQ(0, CountSeen("gui talkUI_UpdateWnd *", mark)) << "an unknown id draws nothing";
    // The action is addressed to a, while the session that is to get the focus travels as a number
    // in the unsigned argument.
    EXPECT_EQ(0, Action(a->GetSessionID(), TALK_ACTION_FOCUS_CHANGE, (unsigned)b->GetSessionID()));
    EXPECT_EQ(b->GetSessionID(), talkLogic_GetFocusedSessionID());
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd *", mark));
    // Copied now because the cancel below ends b, after which the pointer must not be used.
    int idb = b->GetSessionID();
    // Action 6 ends the finished screen; a non-key action answers 0.
    EXPECT_EQ(2, Sessions());
    EXPECT_EQ(0, Action(idb, TALK_ACTION_CANCEL));
    EXPECT_EQ(1, Sessions());
    // An id whose session is gone answers 0 and is not an error.
    EXPECT_EQ(0, talkLogic_GetSessionStateBySessionID(idb));
}

TEST_F(TalkCoreTest, KeyBindingFollowsTheSession) {
    CDssKeyLine* line = LineKey(0, 0);
    // A second line key on the same account: the session has a choice, and the checks below expect
    // it to take key 0.
    LineKey(1, 0);
    uint64_t mark = host::Mark();
    CSingleSession* s = NewSession(ROUTINE_PARK_NOTIFY, 0);
    CDsskeyBindManager* binder = CDsskeyBindManager::GetInstance();
    // The flag names the place: true asks for the first key, which is the line key, and false for
    // the second, which a feature key can take.
    EXPECT_EQ(line, binder->GetDsskeyBySession(s, true));
    EXPECT_EQ(s, binder->GetSessionByDsskey(line));
    EXPECT_EQ(0, line->GetLineStatuses().size()) << "lamps follow after 1 ms";
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_TurnOnLight *", mark));
    // Binding has already asked for one refresh, and these two calls add two more before the timer
    // runs. They are not merged, hence the three redraws, but the key still ends with one status
    // and not three.
    binder->ProcessAfterBind(s);
    binder->ProcessAfterBind(s);
    host::Advance(1);
    ASSERT_EQ(1, line->GetLineStatuses().size()) << "one talk status";
    EXPECT_EQ(DS_SESSION_NORMAL_USING, line->GetLineStatuses().begin()->value);
    EXPECT_EQ(3, CountSeen("gui dsskeyUI_TurnOnLight key=0 colour=1 flash=0 mode=0 module=-1", mark))
        << Transcript(mark);
    EXPECT_EQ(3, CountSeen("gui dsskeyUI_RefreshDsskey type=15 key=0 module=-1 * status=3", mark));

    // A second line key is refused; a feature key takes the second place.
    EXPECT_FALSE(binder->AddBinder(s, LineKey(2, 0), true));
    CDssKeyBindSession* blf = BindKey(5, DT_SPEEDDIAL, "1001", 0);
    EXPECT_TRUE(binder->AddBinder(s, blf, false));
    // Dropping the feature key leaves the line key bound and lit.
    mark = host::Mark();
    EXPECT_TRUE(binder->DeleteBindByDsskey(blf));
    host::Advance(1);
    EXPECT_EQ(line, binder->GetDsskeyBySession(s, true));
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_TurnOnLight key=0 colour=1 flash=0 mode=0 module=-1", mark))
        << Transcript(mark);
    EXPECT_EQ(0, CountSeen("logic *::ProcessUnbindDsskey *", mark));
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_RefreshDsskey type=15 key=0 * status=2", mark)) << "still bound";

    // A deleted session is skipped by a pending refresh; its end unbinds the line key.
    binder->ProcessAfterBind(s);
    mark = host::Mark();
    // The refresh asked for just before is still waiting when the session ends. The timer must
    // find the session gone, which shows below as no redraw with status=3.
    s->ExitSession(true, true);
    host::Advance(1);
    // Unbound: the key shows its registered account again, without a talk status.
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey type=15 key=0 module=-1 * status=2", mark))
        << Transcript(mark);
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_RefreshDsskey * status=3", mark));
    EXPECT_EQ(0, line->GetLineStatuses().size());
    EXPECT_EQ(nullptr, binder->GetSessionByDsskey(line));
}

TEST_F(TalkCoreTest, FreedLineKeyIsLentToAnotherCallOfItsAccount) {
    LineKey(0, 0);
    CSingleSession* a = NewSession(ROUTINE_FINISHED, 0);
    CSingleSession* b = NewSession(ROUTINE_FINISHED, 0);
    CDsskeyBindManager* binder = CDsskeyBindManager::GetInstance();
    // Session a was built first and so holds the account's single line key, which leaves none for
    // b.
    CDssKey* key = binder->GetDsskeyBySession(a, true);
    ASSERT_TRUE(key);
    EXPECT_EQ(nullptr, binder->GetDsskeyBySession(b, true)) << "one line key for two calls";
    // The key passes on during the exit itself: b has it without the clock moving.
    a->ExitSession(false, true);
    EXPECT_EQ(key, binder->GetDsskeyBySession(b, true));
}

TEST_F(TalkCoreTest, WorkStatusCableAndConfigurationChanges) {
    // The answer is 1 while no visible session exists and 0 as soon as there is one. Hiding the
    // session brings back the 1, though it is still in the list.
    host::SendResult r = host::Send("app_Dalmor", PHONE_MSG_GET_WORK_STATUS, 0, 0);
    EXPECT_EQ(1, r.value);
    CSingleSession* s = NewSession(ROUTINE_PARK_NOTIFY, 0);
    r = host::Send("app_Dalmor", PHONE_MSG_GET_WORK_STATUS, 0, 0);
    EXPECT_EQ(0, r.value);
    s->SetHide(true);
    r = host::Send("app_Dalmor", PHONE_MSG_GET_WORK_STATUS, 0, 0);
    EXPECT_EQ(1, r.value) << "only hidden sessions";
    s->SetHide(false);

    // Cable back within 5 s: nothing ends; out for 5 s: everything ends.
    host::device::Announce(BROAD_MSG_CABLE_DISCONNECTED);
    host::Advance(4000);
    host::device::Announce(BROAD_MSG_CABLE_CONNECTED);
    host::Advance(5000);
    EXPECT_EQ(1, Sessions());
    host::device::Announce(BROAD_MSG_CABLE_DISCONNECTED);
    host::Advance(4999);
    EXPECT_EQ(1, Sessions());
    host::Advance(1);
    EXPECT_EQ(0, Sessions());

    // Passed straight to the handler so that its answer can be read. The rows with 0 include 3, 5
    // and 20, the neighbours of accepted types, which would catch a range test in place of single
    // values.
    struct Row {
        int type, result;
    } rows[] = {{4, 1}, {6, 1}, {18, 1}, {19, 1}, {5, 0}, {20, 0}, {3, 0}};
    for (const Row& row : rows) {
        msgObject msg(BROAD_MSG_CONFIG_CHANGE, (WPARAM)row.type, 0);
        EXPECT_EQ(row.result, talk_ConfigChangeMSG(msg)) << row.type;
    }
}

TEST_F(TalkCoreTest, TimerDispatch) {
    // A timer is known by the address of its id variable, so the address of a local matches none
    // of the manager's own.
    int foreign = -1;
    msgObject msg(TM_TIMER, (WPARAM)&foreign, 0);
    uint64_t mark = host::Mark();
    EXPECT_EQ(0, talk_ProcessTimer(msg));
    EXPECT_EQ(0, CountSeen("gui talkUI_UpdateWnd *", mark));
    // A delayed redraw: updates meanwhile re-arm it; one redraw 50 ms after the last.
    CTalklogicManager* tm = CTalklogicManager::GetInstance();
    // Within these 200 ms an update does not draw at once. The update at 0 plans a redraw for 50,
    // the one at 30 moves it to 80, so there is nothing at 79 and one redraw at 80.
    tm->DelayUpdateUI(200);
    tm->UpdateWnd(UPDATE_DEFAULT);
    host::Advance(30);
    tm->UpdateWnd(UPDATE_MUTE);
    host::Advance(49);
    EXPECT_EQ(0, CountSeen("gui talkUI_UpdateWnd *", mark));
    host::Advance(1);
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd *", mark)) << Transcript(mark);
    // This runs well past the end of the 200 ms period, which must not add a redraw of its own.
    host::Advance(500);
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd *", mark));
}

TEST_F(TalkCoreTest, MuteAndTalkDuration) {
    configParser_SetConfigInt("AllowMute", 1);
    CSingleSession* s = NewSession(ROUTINE_PARK_NOTIFY, 0);
    uint64_t mark = host::Mark();
    EXPECT_TRUE(s->SetMute(1, false));
    EXPECT_TRUE(CTalklogicManager::GetInstance()->GetMuteStatus());
    // A mute that changes nothing answers false and sends no second request, which the count of 1
    // below confirms.
    EXPECT_FALSE(s->SetMute(1, false)) << "already muted";
    EXPECT_EQ(1, autest::Sent("http GET url=\"http://au.test/e33?*\" *", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("device ledlamp_PostEvent lamp=3 on=1", mark));
    // On a held call the change is refused while the second argument is false. With true it goes
    // through, and the phone is unmuted in spite of the hold.
    s->GetCallInfo()->m_bLocalHold = true;
    EXPECT_FALSE(s->SetMute(-1, false)) << "a held call keeps the mute state";
    EXPECT_TRUE(s->SetMute(-1, true));
    EXPECT_FALSE(CTalklogicManager::GetInstance()->GetMuteStatus());
    EXPECT_EQ(1, autest::Sent("http GET url=\"http://au.test/e34?*\" *", mark));

    // Ending the last session unmutes the phone.
    s->GetCallInfo()->m_bLocalHold = false;
    ASSERT_TRUE(s->SetMute(1, false));
    s->ExitSession(false, true);
    // The mute state is kept by the manager and not by the session, so it would outlive the call
    // if the last exit did not clear it.
    EXPECT_FALSE(CTalklogicManager::GetInstance()->GetMuteStatus());

    struct Row {
        const char* shown;
        int seconds;
    } rows[] = {{"01:02:03", 3723}, {"", 0}, {"00:01:05", 65}, {"xx", 0}};
    CSingleSession* t = NewSession(ROUTINE_PARK_NOTIFY, 0);
    for (const Row& r : rows) {
        // The duration is read back from the text on the screen: "01:02:03" gives 3600 + 2 * 60 +
        // 3 = 3723 seconds. A missing or unreadable text counts as 0.
        host::gui::state().talkTime[t->GetSessionID()] = r.shown;
        EXPECT_EQ(r.seconds, t->GetTalkDurationSec()) << r.shown;
    }
}

TEST_F(TalkCoreTest, PhoneRequestsAndTheProvisioningRelay) {
    uint64_t mark = host::Mark();
    // The two values are chosen to differ, so the relay is seen to pass both on unchanged and in
    // the same order.
    host::Broadcast(BROAD_MSG_UPDATE, 5, 7);
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen("post app_Dalmor->autoServer 0xB0001 * w=5 l=7", mark)) << Transcript(mark);

    // 0x30011 is action 6 on the focused session; 0x3002B ends the focused session.
    CSingleSession* finished = NewSession(ROUTINE_FINISHED, 0);
    // Neither message names a session, so the focus has to be set first for it to reach one.
    ASSERT_TRUE(SM()->SetFocusSession(finished));
    host::Post("app_Dalmor", PHONE_MSG_FOCUS_SESSION_ACTION, 0, 0);
    host::RunUntilIdle();
    EXPECT_EQ(0, Sessions());
    CSingleSession* notice = NewSession(ROUTINE_PARK_NOTIFY, 0);
    ASSERT_TRUE(SM()->SetFocusSession(notice));
    host::Post("app_Dalmor", PHONE_MSG_BT_HS_TERMINATED, 0, 0);
    host::RunUntilIdle();
    EXPECT_EQ(0, Sessions());
    mark = host::Mark();
    host::Post("app_Dalmor", 0x30020, 1, 2);
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen("log 3 6 \"[Talk] Receive phone message[0x30020] wparam[1] lparam[2]\"", mark));
}

TEST_F(TalkCoreTest, EachDialRuleChangeReloadsItsKindOnly) {
    WriteFile("/config/data/DialNow.xml", "<dialnow><Data DialNowRule=\"1xx\"/></dialnow>");
    WriteFile("/config/data/DialBlock.xml", "<dialblock><data rule=\"9xx\"/></dialblock>");
    // Both kinds are loaded before the real check, so that a rule which later stops matching is
    // known to have worked. The x stands for a digit: "1xx" matches "123" and "9xx" matches "912".
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, 6, 0);
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, 19, 0);
    host::RunUntilIdle();
    CDialRuleController* rules = GetControllerInstance();
    ASSERT_TRUE(rules->IsDialNowNumber("123", 0));
    ASSERT_TRUE(rules->IsBlockOutNumber("912", 0));
    // Both files change; only the block-out change is announced.
    WriteFile("/config/data/DialNow.xml", "<dialnow/>");
    WriteFile("/config/data/DialBlock.xml", "<dialblock/>");
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, 19, 0);
    host::RunUntilIdle();
    // The dial-now file is empty by now, yet the old rule still matches, which shows that
    // announcing type 19 did not read that file again.
    EXPECT_TRUE(rules->IsDialNowNumber("123", 0));
    EXPECT_FALSE(rules->IsBlockOutNumber("912", 0));
}

TEST_F(TalkCoreTest, KeyBinderTimerRedrawsNothing) {
    LineKey(0, 0);
    CSingleSession* s = NewSession(ROUTINE_PARK_NOTIFY, 0);
    // Lets the refresh caused by the binding itself run before the mark. Without it the count
    // below would be 2.
    host::Advance(1);
    uint64_t mark = host::Mark();
    CDsskeyBindManager::GetInstance()->ProcessAfterBind(s);
    host::Advance(1);
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey type=15 key=0 module=-1 * status=3", mark));
    EXPECT_EQ(0, CountSeen("gui talkUI_UpdateWnd *", mark)) << Transcript(mark);
}

TEST_F(TalkCoreTest, OnlyAKeyActionAnswersOne) {
    CSingleSession* s = NewSession(ROUTINE_PARK_NOTIFY, 0);
    int id = s->GetSessionID();
    std::string text;
    // The off-hook key appears with the switch on and off because its answer depends on it. The
    // digit shows that the switch alone does not turn every key into a handled one.
    struct Row {
        int callCentre;
        int key;
        int result;
    } rows[] = {{1, VOICE_KEY_ONHOOK, 1}, {1, VOICE_KEY_OFFHOOK, 1}, {0, VOICE_KEY_OFFHOOK, 0}, {1, '5', 0}};
    for (const Row& r : rows) {
        configParser_SetConfigInt("HeadsetTrainingSwitch", r.callCentre);
        uint64_t mark = host::Mark();
        EXPECT_EQ(r.result, Action(id, TALK_ACTION_KEYPRESS, (unsigned)r.key, 0, &text)) << std::hex << r.key;
        // A result of 1 means the key was dealt with and nothing needs drawing. The rows with 0
        // make no claim about redraws.
        if (r.result == 1) {
            EXPECT_EQ(0, CountSeen("gui talkUI_UpdateWnd *", mark)) << "no redraw";
        }
        EXPECT_TRUE(SM()->GetSession(id)) << "the notice stays";
    }
    EXPECT_EQ(0, Action(id, TALK_ACTION_NEWCALL)) << "any other action answers 0";
}

TEST_F(TalkCoreTest, TheVoiceChannelsQueriesFollowTheSessions) {
    configParser_SetConfigInt("AllowMute", 1);
    // Both start as true, so a query that left them alone would be noticed.
    bool talking = true, colour = true;
    EXPECT_FALSE(talkLogic_SessionExist(false));
    EXPECT_FALSE(talkLogic_IsSessionInTalking());
    talkLogic_GetTalkAndColorRingbackStatus(talking, colour);
    EXPECT_FALSE(talking);
    EXPECT_FALSE(colour) << "no focused session: both false";

    CSingleSession* s = NewSession(ROUTINE_FINISHED, 0);
    ASSERT_TRUE(s);
    EXPECT_TRUE(talkLogic_IsSessionInTalking()) << "no focused session counts as talking";
    SM()->SetFocusSessionByID(s->GetSessionID());
    ASSERT_EQ(s, Focused());
    EXPECT_TRUE(talkLogic_SessionExist(false));
    EXPECT_TRUE(talkLogic_SessionExist(true)) << "no auto-redial session";
    EXPECT_FALSE(talkLogic_IsSessionInTalking()) << "a finished screen is no talk";
    EXPECT_FALSE(talkLogic_IsAllSessionRinging());
    EXPECT_FALSE(talkLogic_IsPlayKeyDTMF('1')) << "not a dial screen";

    // A routine that is no talk, ringing or early media leaves the caller's values.
    talking = true;
    colour = false;
    talkLogic_GetTalkAndColorRingbackStatus(talking, colour);
    EXPECT_TRUE(talking);
    EXPECT_FALSE(colour);
    // Early media is read from the call and not from the routine, so it counts even on a finished
    // screen.
    s->GetCallInfo()->m_bEarlyMedia = true;
    talkLogic_GetTalkAndColorRingbackStatus(talking, colour);
    EXPECT_TRUE(colour) << "the focused call's early media";

    EXPECT_FALSE(talkLogic_GetMuteStatus());
    ASSERT_TRUE(s->SetMute(1, false));
    EXPECT_TRUE(talkLogic_GetMuteStatus());
}
