// Session manager queries over several calls, and the record lamps when a
// call in the background ends.
#include <string>

#include "BeTransferredSession.h"
#include "RingingRoutine.h"
#include "TalkRoutine.h"
#include "config/config_parser.h"
#include "event_match.h"
#include "records.h"
#include "talk_test_support.h"

using host::testkit::CountSeen;
using host::testkit::Transcript;
using talktest::TalkTest;

namespace {
// Builds calls from the SIP messages a real one would bring and checks what the session manager
// answers about them: which rings, which record a session shows, where the focus stands and
// whether a new call may start. Calls are named by call id and turned into sessions through the
// routine that owns the id. A second fixture further down starts from a park notice and checks
// what key presses do to it. Both compare state directly and count recorded events from a mark
// taken just before the step.
class AuditSessionsTest : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        // Call waiting is on for the whole fixture, since several tests keep two calls at once.
        configParser_SetConfigInt("CallWaitingSwitch", 1);
    }
    // An incoming call on account 0, left ringing.
    void Ringing(int callId, const std::string& user) {
        host::testkit::SipParty p;
        p.user = user;
        p.server = "pbx.test";
        sipua_ext_user_info_t rec = host::testkit::ExtUserInfo(p);
        SipMessage(0xA000D, callId, 0, &rec, (int)sizeof rec);
    }
    // The same call answered and established.
    void Talking(int callId, const std::string& user) {
        Ringing(callId, user);
        // The order matters: the call has to exist before it can be answered, and the media
        // message then establishes the answered call.
        talkLogic_AnswerCall(callId);
        VOICE_PARAM media = host::testkit::MediaBlock();
        SipMessage(0xA0006, callId, 0, &media, (int)sizeof media);
        host::Advance(50);
    }
    // The far end transfers a call to a new party, which this phone calls.
    void FarEndTransfers(int callId, int newCallId, const std::string& user) {
        host::testkit::SipParty target;
        target.user = user;
        target.server = "pbx.test";
        // The transfer message carries the plain user record, so the party part is taken out of
        // the extended one. Its wParam is the old call and its lParam the new one.
        sipua_user_info_t party = host::testkit::ExtUserInfo(target).party;
        SipMessage(PHONE_MSG_CALL_BE_TRANSFERED, callId, newCallId, &party, (int)sizeof party);
        host::Advance(2);
    }
    static CSingleSession* ByCall(int callId) {
        // No routine for the id gives null. Tests assert on that before using the session, and
        // also use it to show that a call is gone.
        CBaseRoutine* r = SM()->FindRoutineByCallID(callId);
        return r ? r->GetSession() : nullptr;
    }
};
}  // namespace

TEST_F(AuditSessionsTest, ARingingCallOtherThanTheOneAskedAboutCountsAsUnignored) {
    EXPECT_FALSE(SM()->IsUnignoredRingSessionExist(nullptr)) << "nothing rings";
    Ringing(5, "1001");
    ASSERT_TRUE(ByCall(5));
    EXPECT_TRUE(SM()->IsUnignoredRingSessionExist(nullptr));
    EXPECT_FALSE(SM()->IsUnignoredRingSessionExist(ByCall(5))) << "the only ringing call is the one left out";
    Ringing(6, "1002");
    ASSERT_TRUE(ByCall(6));
    // With calls 5 and 6 both ringing, leaving out either one still finds the other, so both
    // questions give true.
    EXPECT_TRUE(SM()->IsUnignoredRingSessionExist(ByCall(5)));
    EXPECT_TRUE(SM()->IsUnignoredRingSessionExist(ByCall(6)));

    // A talking call is no ringing call.
    talkLogic_AnswerCall(6);
    VOICE_PARAM media = host::testkit::MediaBlock();
    SipMessage(0xA0006, 6, 0, &media, (int)sizeof media);
    host::Advance(50);
    ASSERT_TRUE(dynamic_cast<CTalkRoutine*>(ByCall(6)->GetRoutine()));
    // Call 5 alone still rings now. Leaving it out finds nothing, while leaving out the talking
    // call 6 still finds call 5.
    EXPECT_FALSE(SM()->IsUnignoredRingSessionExist(ByCall(5)));
    EXPECT_TRUE(SM()->IsUnignoredRingSessionExist(ByCall(6)));
}

TEST_F(AuditSessionsTest, ABeTransferredPairGivesTheRecordOfTheCallItShows) {
    Talking(5, "1001");
    FarEndTransfers(5, 9, "1009");
    // The transfer puts a pair session in front that stands for both calls; the cast fails if the
    // focus stayed on a single call.
    auto* pair = dynamic_cast<CBeTransferredSession*>(SM()->GetFocusedSession());
    ASSERT_TRUE(pair);
    ASSERT_TRUE(ByCall(5) && ByCall(9));

    // The call to the target shows first, then the old call once it is resumed.
    ASSERT_FALSE(pair->IsCurrentTalk());
    // Pointers are compared, so the pair must hand out the very record of the shown call and not
    // an equal copy.
    EXPECT_EQ(ByCall(9)->GetCallInfo(), SM()->GetBaseSessionCallInfo(pair));
    // A remote hold followed by its release is what resumes call 5 and turns the pair over to it.
    SipMessage(PHONE_MSG_CALL_REMOTE_HOLD, 5, 1);
    SipMessage(PHONE_MSG_CALL_REMOTE_HOLD, 5, 0);
    ASSERT_TRUE(pair->IsCurrentTalk());
    EXPECT_EQ(ByCall(5)->GetCallInfo(), SM()->GetBaseSessionCallInfo(pair));
    // The parties still give their own records.
    EXPECT_EQ(ByCall(9)->GetCallInfo(), SM()->GetBaseSessionCallInfo(ByCall(9)));
    EXPECT_EQ(nullptr, SM()->GetBaseSessionCallInfo(nullptr));
}

TEST_F(AuditSessionsTest, ARecordingCallThatEndsInTheBackgroundLeavesTheRecordLampAlone) {
    const int key = 3;
    SetKey(key, 25, "", 0);
    Talking(5, "1001");
    CSingleSession* first = ByCall(5);
    ASSERT_TRUE(first);
    // SetRecord toggles, so one call on a session that is not recording starts the recording.
    first->SetRecord(key, (DssKey_Type)25);
    Talking(6, "1002");
    CSingleSession* second = ByCall(6);
    ASSERT_TRUE(second);
    // The result is not checked, because setting the focus also returns false when the second call
    // is in front already. The assertion below settles the matter.
    talkLogic_SetFocusSessionByID(second->GetSessionID());
    host::Advance(301);
    ASSERT_EQ(second, SM()->GetFocusedSession());
    second->SetRecord(key, (DssKey_Type)25);
    host::RunUntilIdle();

    // Taken after both recordings have started, so the lamp events of starting them are not
    // counted.
    uint64_t mark = host::Mark();
    first->ExitSession(true, true);
    host::Advance(2);
    // The call must really have ended, or the zero counts below would prove nothing.
    ASSERT_EQ(nullptr, ByCall(5));
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_RefreshDsskey type=25 key=3 * status=0", mark)) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("* dsskeyUI_TurnOffLight key=3 *", mark)) << Transcript(mark);

    // The call in front switches its lamp off when it ends.
    mark = host::Mark();
    second->ExitSession(true, true);
    host::Advance(2);
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey type=25 key=3 * status=0", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("* dsskeyUI_TurnOffLight key=3 *", mark)) << Transcript(mark);
}

TEST_F(AuditSessionsTest, ANewCallWaitsForAConnectingOneUnlessTheScreenInFrontDialsOrForwards) {
    EXPECT_TRUE(SM()->IsAllowCreateNewCall()) << "no call at all";
    talkLogic_CallOut("2000", "", 0);
    host::RunUntilIdle();
    CBaseSession* connecting = SM()->GetFocusedSession();
    // The refusal that follows depends on this state, so the test stops if the call is not
    // connecting.
    ASSERT_TRUE(connecting && connecting->IsConnectSession());
    EXPECT_FALSE(SM()->IsAllowCreateNewCall());

    Ringing(7, "1001");
    CSingleSession* ringing = ByCall(7);
    ASSERT_TRUE(ringing);
    // Moves the connecting call out of the front. It still blocks a new call from the background,
    // as the next check on the ringing screen shows.
    ASSERT_TRUE(SM()->SetFocusSession(ringing));
    ASSERT_EQ(2, Sessions());
    auto* routine = dynamic_cast<CRingingRoutine*>(ringing->GetRoutine());
    ASSERT_TRUE(routine);
    EXPECT_FALSE(SM()->IsAllowCreateNewCall()) << "a ringing screen alone makes no new call";
    routine->EnterPreFWD();
    EXPECT_TRUE(SM()->IsAllowCreateNewCall()) << "the forward screen dials the target";
    // Leaving the forward screen brings the refusal back, so the answer follows the screen's
    // present state and not the fact that it was once opened.
    routine->ExitPreFWD();
    EXPECT_FALSE(SM()->IsAllowCreateNewCall());
}

namespace {
// Starts from a park notice in the focus and checks what programmable and channel keys do to it.
class AuditParkKeysTest : public TalkTest {
protected:
    CSingleSession* Notice() {
        ParkNotice(0, 1, "7001", "Parked");
        CSingleSession* s = Focused();
        // Gives null unless the focused session is really a park notice, so a failed set-up stops
        // the test at its first assertion.
        return s && s->GetRoutine() && s->GetRoutine()->GetRoutineState() == ROUTINE_PARK_NOTIFY ? s : nullptr;
    }
    static int Invites(uint64_t mark, const std::string& target) {
        // The pattern runs up to the terminating zero of the text, so a longer target that merely
        // begins with this one does not match.
        return CountSeen("post app_Dalmor->app_sipClient0 0x40003 SIP_MSG_INVITE * text=\"" + target + "\\0\"", mark);
    }
};
}  // namespace

TEST_F(AuditParkKeysTest, AFreeKeyOnTheNoticeCallsOutOpensADialScreenRetrievesOrIsLeft) {
    struct Row {
        const char* name;
        DssKey_Type type;
        const char* value;
        bool handled;
        int invites;      // to sip:VALUE@pbx.example
        // A value of -1 leaves the count unchecked, as in the speed-dial row.
        int sessions;     // after the key
        bool retrieves;
    } rows[] = {
        {"speed dial calls out", DT_SPEEDDIAL, "2000", true, 1, -1, false},
        {"a DTMF key is not the notice's", (DssKey_Type)11, "2000", false, 0, 1, false},
        {"a prefix opens a dial screen", DT_PREFIX, "00", true, 0, 2, false},
        {"the retrieve key retrieves", DT_RETRIEVE_PARK, "", true, 0, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Comparing addresses gives true for the first row alone, which works because the loop
        // variable is a reference into the array.
        Fresh(&row == rows);
        ArmXsi();
        CSingleSession* notice = Notice();
        ASSERT_TRUE(notice);
        CDssKey* key = SetKey(5, row.type, row.value, 0);
        uint64_t mark = host::Mark();
        // Starts as true, so a key the notice does not handle has to clear it actively; a handled
        // key leaves it set.
        bool update = true;
        EXPECT_EQ(row.handled, notice->ProcessNoBindDsskey(key, update));
        EXPECT_EQ(row.handled, update);
        host::Advance(2);
        EXPECT_EQ(row.invites, Invites(mark, std::string("sip:") + row.value + "@pbx.example")) << Transcript(mark);
        if (row.sessions >= 0) {
            EXPECT_EQ(row.sessions, Sessions());
        }
        EXPECT_EQ(row.retrieves ? 1 : 0, RetrievesOf("*", mark)) << Transcript(mark);
    }
}

TEST_F(AuditParkKeysTest, ABoundCallKeyEndsTheFocusedNoticeAndFocusesAnotherOne) {
    CSingleSession* notice = Notice();
    ASSERT_TRUE(notice);
    CDssKeyBindSession* speed = BindKey(5, DT_SPEEDDIAL, "2000", 0);
    // Every bindable key of a key file is of the call kind or a meet-me key;
    // the notice's refusal of any other kind is checked on a key made here.
    struct OtherKindKey : CDssKeyBindSession {
        OtherKindKey() { m_eType = 11; }
        bool OnKeyPress() override { return false; }
        void GetDataForUI(DssKeyLogicData*) override {}
        // A number is supplied so that the lack of one cannot be the cause of the refusal.
        std::string GetCallOutNumber() override { return "1"; }
    } other_kind;
    CDssKeyBindSession* otherKind = &other_kind;
    bool update = true;
    // The refusal returns false and also clears the update flag, which was true going in.
    EXPECT_FALSE(notice->ProcessFocusSessionInDsskey(otherKind, update));
    EXPECT_FALSE(update);
    ParkNotice(1, 1, "7002", "Other");
    ASSERT_EQ(2, Sessions());
    // The second notice may or may not have taken the focus. Either way the code below ends with
    // it in front and the first notice behind.
    CSingleSession* other = Focused() == notice ? nullptr : Focused();
    if (!other) {
        for (CBaseSession* s : SM()->GetSessionList())
            if (s != notice) other = dynamic_cast<CSingleSession*>(s);
        ASSERT_TRUE(other);
        ASSERT_TRUE(SM()->SetFocusSession(other));
    }
    update = true;
    EXPECT_FALSE(notice->ProcessUnFocusSessionInDsskey(otherKind, update));
    // The first press on a notice in the background brings it to the front and ends nothing. The
    // second press, now on the focused notice, ends it, so two sessions become one and the focus
    // passes to the other notice.
    EXPECT_TRUE(notice->ProcessUnFocusSessionInDsskey(speed, update));
    EXPECT_EQ(notice, SM()->GetFocusedSession());
    EXPECT_TRUE(notice->ProcessFocusSessionInDsskey(speed, update));
    host::Advance(2);
    EXPECT_EQ(1, Sessions());
    EXPECT_EQ(other, SM()->GetFocusedSession());
}

TEST_F(AuditSessionsTest, AHiddenFocusedSessionStandsBehindEveryVisibleOne) {
    // Without a session there is no index, and the result is -1.
    EXPECT_EQ(-1, SM()->GetFocusedIndexOfUnhideSession());
    Talking(5, "1001");
    EXPECT_EQ(0, SM()->GetFocusedIndexOfUnhideSession());
    FarEndTransfers(5, 9, "1009");
    // The old call and the call to the target, both hidden, then their pair.
    ASSERT_EQ(3, Sessions());
    ASSERT_EQ(1, SM()->GetSessionListSize(true));
    ASSERT_TRUE(ByCall(9) && ByCall(9)->IsHide());
    EXPECT_EQ(0, SM()->GetFocusedIndexOfUnhideSession());
    ASSERT_TRUE(SM()->SetFocusSession(ByCall(9)));
    // The pair is the one visible session and has index 0. A hidden session in focus gets the
    // number of visible ones, here 1, which is one past the last valid index.
    EXPECT_EQ(1, SM()->GetFocusedIndexOfUnhideSession());
}

TEST_F(AuditSessionsTest, TheRecordKeyOnATalkingCallRedrawsTheScreen) {
    Talking(5, "1001");
    CSingleSession* call = ByCall(5);
    ASSERT_TRUE(call);
    // Both passes use the same call, so the order matters: the first toggle starts the recording
    // and the second stops it.
    for (bool recording : {true, false}) {
        SCOPED_TRACE(recording ? "start" : "stop");
        uint64_t mark = host::Mark();
        call->SetRecord(3, (DssKey_Type)25);
        EXPECT_EQ(recording, call->GetCallInfo()->m_bRecording);
        EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd session=* *", mark)) << Transcript(mark);
    }
}
TEST_F(AuditParkKeysTest, AChannelKeyOnTheNoticeShowsADialScreenAndTheNoticeStays) {
    for (int key : {VOICE_KEY_OFFHOOK, VOICE_KEY_HANDFREE}) {
        SCOPED_TRACE(key);
        Fresh(key == VOICE_KEY_OFFHOOK);
        CSingleSession* notice = Notice();
        ASSERT_TRUE(notice);
        // The id is kept so that the notice can be looked up afresh after the key, without relying
        // on the old pointer.
        int id = notice->GetSessionID();
        voice_OnChannelKeyPress(key);
        host::RunUntilIdle();
        // Taken after the channel key itself has been processed, so the redraw counted below comes
        // from the key event sent to the notice.
        uint64_t mark = host::Mark();
        std::string label;
        talkLogic_UIEvent(id, TALK_ACTION_KEYPRESS, (unsigned)key, 0, &label);
        host::RunUntilIdle();
        EXPECT_EQ(2, Sessions());
        EXPECT_TRUE(SM()->GetSession(id)) << "the notice stays";
        // The dial screen takes the focus, and together with the notice behind it makes up the two
        // sessions.
        ASSERT_TRUE(Focused() && Focused()->IsDialSession());
        EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgDialingUI\" *", mark)) << Transcript(mark);
    }
}
