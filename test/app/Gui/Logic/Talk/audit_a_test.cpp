// The talk manager's SIP rows, UI routes and dial-screen entries that the
// feature tests do not reach on their own.
#include <cstring>
#include <string>
#include <vector>

#include "RingingRoutine.h"
#include "TalkRoutine.h"
#include "config/config_parser.h"
#include "event_match.h"
#include "records.h"
#include "talk_test_support.h"

using host::testkit::CountSeen;
using host::testkit::EventMatch;
using host::testkit::Find;
using host::testkit::Transcript;
using talktest::TalkTest;

namespace {
// Drives the talk manager with SIP messages, session actions and direct calls, then checks what
// each step leaves behind: the session list, the focus and the session states. What the step sent
// or drew is checked by counting the events recorded since a mark. A mark is therefore taken just
// before the step under test, or the traffic of the set-up would be counted as well. Tests that
// need a second call beside the first set "CallWaitingSwitch" to 1 before that call comes in.
class AuditATest : public TalkTest {
protected:
    // Matches on the receiver and the message id alone, so a count does not tell which call the
    // message named.
    static int Sip(UINT id, uint64_t mark) {
        return (int)Find(EventMatch::PostedTo("app_sipClient0", id), mark).size();
    }
    static int Redraws(uint64_t mark) { return CountSeen("gui talkUI_UpdateWnd *", mark); }
};
}  // namespace

TEST_F(AuditATest, ClickToDialAnswersOrConferencesElseReachesTheCall) {
    configParser_SetConfigInt("CallWaitingSwitch", 1);
    Income(5);
    uint64_t mark = host::Mark();
    // Neither parameter names a call here, yet the ringing call 5 is the one accepted, and the
    // voice channel goes to hands-free.
    SipMessage(0xA0017, 0, 0);
    EXPECT_EQ(1, Sip(SIP_MSG_ACCEPT, mark)) << Transcript(mark);
    EXPECT_EQ(CHANNEL_HANDFREE, voice_GetCurrentChannel());
    host::Advance(600);
    // The cast gives null for any other kind of routine, so this proves that call 5 has left its
    // ringing routine before a second call is added.
    ASSERT_TRUE(dynamic_cast<CTalkRoutine*>(SM()->FindRoutineByCallID(5)));

    // With two visible calls lParam 2 joins them on the session that wParam names.
    Talking(6, "1003");
    ASSERT_EQ(2, SM()->GetSessionListSize(true));
    host::Advance(301);
    mark = host::Mark();
    SipMessage(0xA0017, (WPARAM)SessionOf(6), 2);
    EXPECT_EQ(SESSION_LOCALCONF, talkLogic_GetSessionStateBySessionID(talkLogic_GetFocusedSessionID()))
        << Transcript(mark);
}

TEST_F(AuditATest, ClickToDialWithOneCallJoinsNothingAndOtherKindsReachTheCall) {
    int session = Talking(5);
    uint64_t mark = host::Mark();
    // With lParam 2, wParam is a session id; the last step of this test passes the call id 5
    // instead.
    SipMessage(0xA0017, (WPARAM)session, 2);
    EXPECT_EQ(SESSION_TALKING, talkLogic_GetSessionStateBySessionID(session)) << "one call: no conference";
    EXPECT_EQ(0, Sip(SIP_MSG_HOLD, mark));
    EXPECT_EQ(1, Redraws(mark)) << "taken, so drawn";
    // Any other kind goes to the call whose id is wParam, which holds on it.
    mark = host::Mark();
    SipMessage(0xA0017, 5, 1);
    EXPECT_EQ(1, Sip(SIP_MSG_HOLD, mark)) << Transcript(mark);
}

TEST_F(AuditATest, TheManagersScreenRecordsAreThoseOfTheVisibleSessions) {
    configParser_SetConfigInt("CallWaitingSwitch", 1);
    int talking = Talking(5);
    Income(6, "1003");
    int ringing = SessionOf(6);
    CTalklogicManager* tm = CTalklogicManager::GetInstance();
    std::vector<std::pair<int, std::string>> all;
    // The arguments work as a start index and a count. With two sessions, (0, -1) gives both
    // records, (1, 1) gives the second alone, and (2, 1) starts past the end and gives an empty
    // list.
    for (const DataLogic2UI& d : tm->GetSessionData(0, -1)) all.emplace_back(d.iSessionID, d.strSessionUIName);
    const std::vector<std::pair<int, std::string>> want = {{talking, "CDlgTalkingUI"}, {ringing, "CDlgRingingUI"}};
    EXPECT_EQ(want, all);
    std::list<DataLogic2UI>& second = tm->GetSessionData(1, 1);
    ASSERT_EQ(1u, second.size());
    EXPECT_EQ(ringing, second.front().iSessionID);
    EXPECT_TRUE(tm->GetSessionData(2, 1).empty());
}

TEST_F(AuditATest, ANewCallTakesTheFocusOnlyFromHeldCallsOrAParkNotice) {
    configParser_SetConfigInt("CallWaitingSwitch", 1);
    int talking = Talking(5);
    Income(6, "1003");
    EXPECT_EQ(talking, talkLogic_GetFocusedSessionID()) << "a talking call keeps the focus";
    talkLogic_ExitSession(6);
    // Action 12 is hold. It leaves no talking call to keep the focus when call 7 comes in.
    Action(talking, 12);
    host::Advance(301);
    Income(7, "1004");
    EXPECT_EQ(SessionOf(7), talkLogic_GetFocusedSessionID()) << "every other call on hold";
    talkLogic_ExitSession(7);
    talkLogic_ExitSession(5);
    host::Advance(2);
    // The list has to be empty here, because the final count of 2 stands for the park notice plus
    // call 8.
    ASSERT_EQ(0, Sessions());

    // A park notice on the screen gives way; it stays in the list.
    ParkNotice(0, 1, "1001", "Bob");
    ASSERT_EQ(SESSION_PARK_NOTIFY, talkLogic_GetSessionStateBySessionID(talkLogic_GetFocusedSessionID()));
    Income(8);
    EXPECT_EQ(SessionOf(8), talkLogic_GetFocusedSessionID());
    EXPECT_EQ(2, Sessions());
}

TEST_F(AuditATest, AnsweringClosesDialScreensAndEndsCallsStillConnecting) {
    configParser_SetConfigInt("CallWaitingSwitch", 1);
    talkLogic_CallOut("1002", "", 0, nullptr);
    host::RunUntilIdle();
    ASSERT_EQ(1, Sessions());
    Income(5);
    uint64_t mark = host::Mark();
    // The outgoing call and the ringing one are both in the list at this point. Answering posts
    // one hang-up for the first, so one session is left.
    talkLogic_AnswerCall(5);
    host::RunUntilIdle();
    EXPECT_EQ(1, Sip(SIP_MSG_HANGUP, mark)) << "the outgoing call ends" << Transcript(mark);
    EXPECT_EQ(1, Sessions());

    VOICE_PARAM media = host::testkit::MediaBlock();
    // The media block establishes the answered call, and action 12 then holds it, so the dial
    // screen opens beside a held call.
    SipMessage(0xA0006, 5, 0, &media, (int)sizeof media);
    Action(SessionOf(5), 12);
    host::Advance(301);
    CTalklogicManager::GetInstance()->EnterDialUI(0);
    host::RunUntilIdle();
    ASSERT_EQ(2, Sessions());
    Income(6, "1003");
    mark = host::Mark();
    // The held call, the dial screen and the ringing call make three sessions. Answering removes
    // the dial screen without any SIP message to end it, which leaves two.
    talkLogic_AnswerCall(6);
    host::RunUntilIdle();
    EXPECT_EQ(0, Sip(SIP_MSG_HANGUP, mark)) << "a dial screen places nothing to end";
    EXPECT_EQ(2, Sessions()) << "the dial screen is gone, the held call stays";
    EXPECT_NE(-1, SessionOf(5));
}

TEST_F(AuditATest, SwitchingTheFocusWrapsBothWays) {
    configParser_SetConfigInt("CallWaitingSwitch", 1);
    int a = Talking(5);
    int b = Talking(6, "1003");
    int c = Talking(7, "1004");
    std::vector<int> ids;
    SM()->GetAllSessionID(ids);
    // Switching follows the order of this list, so the order is pinned down before the wrap is
    // tested.
    ASSERT_EQ((std::vector<int>{a, b, c}), ids);
    // Setting the focus returns false for a session that already has it, so a true result also
    // shows that c was not in front before.
    ASSERT_TRUE(talkLogic_SetFocusSessionByID(c));
    // True steps forward and false steps back, so the focus runs from c to a, back to c, and then
    // to b.
    talkLogic_SwitchFocusSession(true);
    EXPECT_EQ(a, talkLogic_GetFocusedSessionID()) << "after the last, the first";
    talkLogic_SwitchFocusSession(false);
    EXPECT_EQ(c, talkLogic_GetFocusedSessionID()) << "before the first, the last";
    talkLogic_SwitchFocusSession(false);
    EXPECT_EQ(b, talkLogic_GetFocusedSessionID());
    EXPECT_FALSE(talkLogic_SetFocusSessionByID(b)) << "already focused";
}

TEST_F(AuditATest, AKeysActionReachesItsSessionAndDrawsOnce) {
    CTalklogicManager* tm = CTalklogicManager::GetInstance();
    // A null session is refused with false instead of being acted on.
    EXPECT_FALSE(tm->ProcessDsskeyAction(nullptr, (TALK_ACTION_TYPE)12, 0, 0, nullptr));
    int session = Talking(5);
    uint64_t mark = host::Mark();
    EXPECT_TRUE(tm->ProcessDsskeyAction(SM()->GetSession(session), (TALK_ACTION_TYPE)12, 0, 0, nullptr));
    // The queue is drained before counting, so a second redraw that was merely posted would be
    // caught too.
    host::RunUntilIdle();
    EXPECT_EQ(1, Sip(SIP_MSG_HOLD, mark));
    EXPECT_EQ(1, Redraws(mark)) << Transcript(mark);
}

// The local-number kind of the make-call request marks its invite whether or
// not the text carries a local number.
TEST_F(AuditATest, TheLocalNumberKindOfAMakeCallAlwaysFlagsItsInvite) {
    configParser_SetConfigInt("AURIShowMsgBoxEnable", 0);  // no question before remote requests
    const struct {
        const char* text;
        const char* target;
        // The value 4 is expected in both rows, while 0x80 is added just where the text carries a
        // local number: 0x80 + 4 is 132 against a plain 4.
        int lParam;
    } rows[] = {
        {"1001&local_number=200", "sip:1001@pbx.example;local_number=200", 0x80 + 4},
        {"1001", "sip:1001@pbx.example", 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        uint64_t mark = host::Mark();
        // The length includes the terminating zero. lParam 2 picks the local-number kind; the next
        // test sends the same message with 0.
        SipMessage(0xA0002, 0, 2, row.text, (int)strlen(row.text) + 1);
        auto invites = Find(EventMatch::PostedTo("app_sipClient0", SIP_MSG_INVITE), mark);
        ASSERT_EQ(1u, invites.size()) << Transcript(mark);
        // Going through c_str() cuts the payload at its first zero byte, so the terminator and
        // anything after it stay out of the comparison.
        EXPECT_EQ(std::string(row.target), std::string(invites[0].extra.begin(), invites[0].extra.end()).c_str());
        EXPECT_EQ(row.lParam, (int)invites[0].l);
        // Ends the call this row placed, so the next row starts without a session.
        SM()->ExitAllSession(nullptr);
        host::RunUntilIdle();
    }
}

TEST_F(AuditATest, AMakeCallTheRemoteControlGateHoldsIsAnsweredAndPlacesNothing) {
    // The gate asks first (its default): the request is held on the idle screen.
    uint64_t mark = host::Mark();
    const char text[] = "1001";
    SipMessage(0xA0002, 0, 0, text, (int)sizeof text);
    EXPECT_EQ(1, CountSeen("gui IdleScreenUI_PopupRemoteControlMessage", mark)) << Transcript(mark);
    // The sender gets its reply of 1 even though the request is still waiting for the user's
    // decision.
    EXPECT_FALSE(Find(EventMatch::Replied(0xA0002).Value(1), mark).empty()) << Transcript(mark);
    EXPECT_EQ(0, Sip(SIP_MSG_INVITE, mark));
    EXPECT_EQ(0, Sessions());
    EXPECT_EQ(0, Redraws(mark));
    EXPECT_EQ(0, CountSeen("gui UIManager_ReturnToIdle *", mark)) << "the screen stays as it was";
}
