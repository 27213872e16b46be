// Outgoing-call screens over rows the other suites leave out: the end
// screen's texts and delay, the ringback's keys, a replaced call and the
// conference call that waits for its answer.
#include <functional>
#include <string>

#include "AutoRedialManager.h"
#include "ConnectingRoutine.h"
#include "FinishedRoutine.h"
#include "config/config_parser.h"
#include "event_match.h"
#include "host/device_state.h"
#include "host/gui_state.h"
#include "records.h"
#include "talk_test_support.h"

using host::testkit::CountSeen;
using host::testkit::Transcript;
using talktest::TalkTest;

namespace {
// Drives outgoing, joined and transferred calls by posting SIP messages, key actions and clock
// steps into the talk logic, then checks session states and the host's event transcript. The
// fixtures build on one another: a call out still connecting, answered calls joined in a
// conference or pair, and a pre-transfer screen or a free key on top of those. A mark taken just
// before the step under test keeps earlier posts out of the counts. Configuration goes in before
// the message or action it is meant to affect, and table tests rebuild the phone between rows.
const char* const kRingbackTone = "post * VPM_MSG_TONE w=32 *";
// The l=1 field tells a voice start from the l=0 message, which the switch to 180 expects before
// its tone.
const char* const kTalkStart = "post * VPM_MSG_TALK * l=1 *";

class AuditOutgoingTest : public TalkTest {
protected:
    // The base set-up comes first, because the call out needs the platform it prepares. Running
    // until idle lets the posted work finish, so a test starts with one session in
    // ROUTINE_CONNECTING.
    void SetUp() override {
        TalkTest::SetUp();
        talkLogic_CallOut("1001", "", 0);
        host::RunUntilIdle();
    }
    // The focused call's session shows the end screen with text.
    static void Finish(const char* text) {
        // EnterRoutine gets a writable char pointer, so the literal is copied into a string that
        // lives until the call returns. &copy[0] stays valid for an empty text too, as it then
        // points at the terminator.
        std::string copy = text;
        Focused()->EnterRoutine(ROUTINE_FINISHED, Call(), &copy[0], true);
        host::RunUntilIdle();
    }
};
}  // namespace

TEST_F(AuditOutgoingTest, TheEndScreenReadsItsTextAndLeavesAfterItsDelay) {
    struct Row {
        const char* name;
        const char* text;
        int busytoneDelay;
        bool failed;
        // A text shaped like a talk time also sets the call's duration: " 0: 1: 5" is 0 * 3600 + 1
        // * 60 + 5 = 65 seconds, and such an end does not count as failed. Rows with -1 skip the
        // check.
        int duration;  // -1: not set
        int staysMs;
    } rows[] = {
        {"a reason, delay 0 reads 3 s", "Busy Here", 0, true, -1, 3000},
        {"a duration, delay 5", " 0: 1: 5", 5, false, 65, 5000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The argument is true just for the first row, where SetUp has already made a fresh call;
        // later rows must get rid of the session the row before has ended.
        Fresh(&row == rows);
        // Has to be in place before Finish opens the end screen whose stay it decides.
        configParser_SetConfigInt("BusytoneDelay", row.busytoneDelay);
        ASSERT_EQ(ROUTINE_CONNECTING, State());
        Finish(row.text);
        ASSERT_TRUE(FinishedData());
        EXPECT_EQ(row.failed, FinishedData()->bFailed);
        EXPECT_EQ(row.text, FinishedData()->strText);
        if (row.duration >= 0) {
            EXPECT_EQ(row.duration, Call()->m_iDuration);
        }
        // Pins the delay to the millisecond: with delay 0 the session is still there after 2999 ms
        // and gone at 3000. This needs Finish to leave the clock where the screen's timer started.
        host::Advance(row.staysMs - 1);
        EXPECT_EQ(1, Sessions());
        host::Advance(1);
        EXPECT_EQ(0, Sessions());
    }
}

TEST_F(AuditOutgoingTest, AnEndScreenOnAnInvalidAccountOrWhileACallRingsOffersNoNewCall) {
    Finish("Invalid account");
    ASSERT_TRUE(FinishedData());
    EXPECT_TRUE(FinishedData()->bInvalidAccount);
    uint64_t mark = host::Mark();
    // The refused action returns 0 and leaves the end screen's session as it is, so the count
    // stays at 1.
    EXPECT_EQ(0, Action(talkLogic_GetFocusedSessionID(), TALK_ACTION_NEWCALL));
    EXPECT_EQ(1, Sessions()) << Transcript(mark);

    // Passing false forces a rebuild in the middle of the test: the second half needs a connecting
    // call again, not the end screen left by the first.
    Fresh(false);
    // Call waiting must be on before the second call arrives, or that call would get no session
    // beside the first.
    configParser_SetConfigInt("CallWaitingSwitch", 1);
    host::testkit::SipParty p;
    p.user = "2002";
    p.server = "pbx.test";
    sipua_ext_user_info_t rec = host::testkit::ExtUserInfo(p);
    // Kept before the incoming call is posted, because that call may take the focus. Finish works
    // on the focused session, so the focus is handed back to this id first.
    int session = talkLogic_GetFocusedSessionID();
    SipMessage(0xA000D, 77, 0, &rec, (int)sizeof rec);
    ASSERT_EQ(2, Sessions());
    talkLogic_SetFocusSessionByID(session);
    Finish("Busy Here");
    ASSERT_TRUE(FinishedData());
    // The text is an ordinary failure here, so the ringing call 77 alone is what rules out a new
    // call.
    EXPECT_FALSE(FinishedData()->bAllowNewCall);
}

TEST_F(AuditOutgoingTest, RingbackKeysSendDtmfOnlyOverEarlyMedia) {
    VOICE_PARAM media = host::testkit::MediaBlock();
    struct Row {
        const char* name;
        // Kind 1 comes with a media block and stands for early media; kind 0 carries no data and
        // leaves the phone to play its own tone.
        LPARAM kind;
        int dtmf;
    } rows[] = {{"ringback tone", 0, 0}, {"early media", 1, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(&row == rows);
        ForCall(0xA0005, row.kind, row.kind == 1 ? &media : nullptr, row.kind == 1 ? (int)sizeof media : 0);
        ASSERT_EQ(ROUTINE_RINGBACK, State());
        uint64_t mark = host::Mark();
        std::string label;
        Action(talkLogic_GetFocusedSessionID(), TALK_ACTION_KEYPRESS, (unsigned)'5', 0, &label);
        // The two posts a digit may cause are added up: early media must give exactly one of them,
        // and the plain ringback tone neither.
        EXPECT_EQ(row.dtmf,
                  CountSeen("post * 0x4000A *", mark) + CountSeen("post * VPM_MSG_REMOTE_DTMF *", mark))
            << Transcript(mark);
        EXPECT_EQ(ROUTINE_RINGBACK, State());
    }
}

TEST_F(AuditOutgoingTest, AReplacedCallTakesItsNewIdAndPartyAndTalksAgain) {
    // Read first, because the message overwrites m_iCallId in the same record.
    int oldId = Call()->m_iCallId;
    host::testkit::SipParty p;
    p.user = "3003";
    p.server = "pbx.test";
    p.display = "Third";
    // This message carries the plain party record, so just that part of the extended one is taken.
    sipua_user_info_t party = host::testkit::ExtUserInfo(p).party;
    uint64_t mark = host::Mark();
    // The new id travels beside the new party: a call with id 3 would become 1003. The record is
    // kept and updated, and the voice is started again for the new far end.
    ForCall(0xA000C, oldId + 1000, &party, (int)sizeof party);
    ASSERT_TRUE(Call());
    EXPECT_EQ(oldId + 1000, Call()->m_iCallId);
    EXPECT_EQ("3003", Call()->m_tRemoteInfo.m_strName);
    EXPECT_EQ("Third", Call()->m_tRemoteInfo.m_strDisplayName);
    EXPECT_EQ(1, CountSeen(kTalkStart, mark)) << Transcript(mark);
}

TEST_F(AuditOutgoingTest, APreviewMediaBlockStartsTheVoiceUnlessItIsEncrypted) {
    struct Row {
        const char* name;
        bool srtp;
        bool handled;
    } rows[] = {{"plain media", false, true}, {"both SRTP texts set", true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(&row == rows);
        // Built inside the loop, so SRTP texts written for one row cannot reach another.
        VOICE_PARAM media = host::testkit::MediaBlock();
        if (row.srtp) {
            snprintf(media.szAudioSrtpEncode, sizeof media.szAudioSrtpEncode, "key-a");
            snprintf(media.szAudioSrtpDecode, sizeof media.szAudioSrtpDecode, "key-b");
        }
        uint64_t mark = host::Mark();
        ForCall(0xA0003, 0, &media, (int)sizeof media);
        // The flag and the voice start go together: a block with both SRTP texts is passed over
        // entirely, leaving the flag false and posting no start.
        EXPECT_EQ(row.handled, Call()->m_bPreviewMedia);
        EXPECT_EQ(row.handled ? 1 : 0, CountSeen(kTalkStart, mark)) << Transcript(mark);
        // Preview media is not an answer and not a ringback, so in both rows the call stays on the
        // connecting screen and no local tone is posted.
        EXPECT_EQ(ROUTINE_CONNECTING, State());
        EXPECT_EQ(0, CountSeen(kRingbackTone, mark));
    }
}

// ---- a local conference and a be-transferred pair

namespace {
// Works with incoming calls that are answered, so a test starts without a session and picks its
// own call ids. A second call needs CallWaitingSwitch set beforehand.
class AuditPairsTest : public TalkTest {
protected:
    // Takes a call from ringing to talking: 0xA000D creates it, the answer accepts it, and 0xA0006
    // brings the media. The order is fixed, as the later steps find the call by its id. The result
    // is the id of whichever session has the focus at the end; it is not looked up by callId.
    int Talking(int callId, const std::string& user) {
        host::testkit::SipParty p;
        p.user = user;
        p.server = "pbx.test";
        sipua_ext_user_info_t rec = host::testkit::ExtUserInfo(p);
        SipMessage(0xA000D, callId, 0, &rec, (int)sizeof rec);
        talkLogic_AnswerCall(callId);
        VOICE_PARAM media = host::testkit::MediaBlock();
        SipMessage(0xA0006, callId, 0, &media, (int)sizeof media);
        host::Advance(50);
        return talkLogic_GetFocusedSessionID();
    }
    // Calls 5 and 6 joined in a local conference, which has the focus.
    CBaseSession* Conference() {
        configParser_SetConfigInt("CallWaitingSwitch", 1);
        LineKey(0, 0);
        LineKey(1, 0);
        Talking(5, "1001");
        Talking(6, "1003");
        // Joining starts from call 6's own session, so the focus is put there explicitly. If the
        // call was not created the focus stays put, and the caller's check of the session state
        // catches it.
        CBaseRoutine* second = SM()->FindRoutineByCallID(6);
        if (second) talkLogic_SetFocusSessionByID(second->GetSession()->GetSessionID());
        host::Advance(301);
        // Action 17 joins the focused call with the other one. The session returned is simply the
        // focused one afterwards, so callers must check for SESSION_LOCALCONF before relying on
        // it.
        Action(talkLogic_GetFocusedSessionID(), 17);
        host::Advance(400);
        return SM()->GetFocusedSession();
    }
    // Call 5 transferred by its far end to call 9: the pair has the focus.
    CBaseSession* Pair() {
        Talking(5, "1001");
        host::testkit::SipParty target;
        target.user = "1009";
        target.server = "pbx.test";
        sipua_user_info_t party = host::testkit::ExtUserInfo(target).party;
        // Names the present call 5 first and the new call 9 second, with the transfer target as
        // the party. The short advance lets this be handled before call 9 is reported established.
        SipMessage(PHONE_MSG_CALL_BE_TRANSFERED, 5, 9, &party, (int)sizeof party);
        host::Advance(2);
        VOICE_PARAM media = host::testkit::MediaBlock();
        SipMessage(PHONE_MSG_CALL_ESTABLISHED, 9, 0, &media, (int)sizeof media);
        host::Advance(400);
        return SM()->GetFocusedSession();
    }
};
}  // namespace

TEST_F(AuditPairsTest, EndingAHeldConferenceOrPairFromTheScreenNeedsMoreThanWparam2) {
    for (bool conference : {true, false}) {
        SCOPED_TRACE(conference ? "local conference" : "be-transferred pair");
        // The framework runs SetUp before the first pass and TearDown after the last, so one extra
        // pair in between keeps the two balanced and gives the second pass a clean phone.
        if (!conference) {
            TearDown();
            SetUp();
        }
        CBaseSession* top = conference ? Conference() : Pair();
        ASSERT_TRUE(top);
        ASSERT_EQ(conference ? SESSION_LOCALCONF : SESSION_BETRANSFERRED, top->GetSessionState());
        int id = top->GetSessionID();
        // Three sessions in both cases, the joint one and its two calls. Ending the joint one must
        // bring this to 0, not to 2.
        int all = Sessions();
        // Action 12 puts the joint session on hold, which the refusal below depends on.
        Action(id, 12);
        host::Advance(2);
        ASSERT_TRUE(top->IsInHold());
        // The same action is sent with 2 and then with 0. The first must leave the sessions alone,
        // so that the second still finds the id and ends them all.
        Action(id, TALK_ACTION_CANCEL, 2);
        host::Advance(2);
        EXPECT_EQ(all, Sessions()) << "held: the end from the screen's second kind is refused";
        Action(id, TALK_ACTION_CANCEL, 0);
        host::Advance(2);
        EXPECT_EQ(0, Sessions());
    }
}

// ---- the pre-transfer screen and calls that exist already

namespace {
class AuditPreTranTest : public AuditPairsTest {
protected:
    // Call 5 talking; its transfer key opens the pre-transfer screen.
    CSingleSession* OpenPreTran() {
        // Call 5 must have been brought to talking before. Null comes back when it does not exist
        // or when action 16 did not put a SESSION_PRETRAN session in focus, so callers assert on
        // the result.
        CBaseRoutine* r = SM()->FindRoutineByCallID(5);
        if (!r) return nullptr;
        Action(r->GetSession()->GetSessionID(), 16);
        CSingleSession* s = Focused();
        return s && s->GetSessionState() == SESSION_PRETRAN ? s : nullptr;
    }
};
}  // namespace

TEST_F(AuditPreTranTest, PickingAnotherCallOnThePreTransferScreenTransfersToIt) {
    configParser_SetConfigInt("CallWaitingSwitch", 1);
    Talking(6, "1003");
    // Call 5 comes last so that it is the current call when its transfer key is pressed, with call
    // 6 left as the one to pick.
    Talking(5, "1001");
    CSingleSession* pre = OpenPreTran();
    ASSERT_TRUE(pre);
    // The id is kept because the session goes away with the screen; afterwards it can be looked up
    // by id but the pointer must not be used.
    int preId = pre->GetSessionID();
    uint64_t mark = host::Mark();
    // On this screen action 16 takes the id of another call. It returns as l=6 beside w=5, the
    // call being transferred, so the two existing calls are joined without dialling anything.
    Action(preId, 16, 6);
    host::Advance(2);
    EXPECT_FALSE(SM()->GetSession(preId)) << "the screen is left";
    EXPECT_EQ(1, CountSeen("post app_Dalmor->app_sipClient0 0x4000A SIP_MSG_TRANSFER w=5 l=6 *", mark))
        << Transcript(mark);
}

TEST_F(AuditPreTranTest, ACallOutElsewhereWhileThePreTransferScreenIsUpCallsTheTarget) {
    Talking(5, "1001");
    CSingleSession* pre = OpenPreTran();
    ASSERT_TRUE(pre);
    int preId = pre->GetSessionID();
    // Counted with the pre-transfer screen already open. An equal count afterwards shows that the
    // call out took over that session.
    int before = Sessions();
    uint64_t mark = host::Mark();
    talkLogic_CallOut("1003", "", 0);
    host::RunUntilIdle();
    auto invites = host::testkit::Find(host::testkit::EventMatch::PostedTo("app_sipClient0", 0x40003), mark);
    ASSERT_EQ(1u, invites.size()) << Transcript(mark);
    // The payload is raw bytes with a terminator. Going through c_str() cuts it at the first zero
    // byte, so the comparison sees just the address.
    EXPECT_EQ("sip:1003@pbx.example",
              std::string(std::string(invites[0].extra.begin(), invites[0].extra.end()).c_str()));
    EXPECT_EQ(before, Sessions()) << "no session of its own";
    ASSERT_TRUE(SM()->GetSession(preId));
    auto* consult = dynamic_cast<CSingleSession*>(SM()->GetSession(preId));
    ASSERT_TRUE(consult);
    // The same id has moved from SESSION_PRETRAN to SESSION_CONNECTING_TRAN: the number dialled
    // elsewhere became the transfer's consultation call.
    EXPECT_EQ(SESSION_CONNECTING_TRAN, consult->GetSessionState());
}

TEST_F(AuditOutgoingTest, TheCalleesOwnDisplayNameLosesItsQuotesAndTabs) {
    host::testkit::SipParty p;
    p.user = "1001";
    p.server = "other.example";
    // The tabs sit inside the quotes, so stripping tabs before quotes would leave them behind.
    // Both kinds must be trimmed as one set, or the quotes first.
    p.display = "\"\tBob\t\"";
    sipua_user_info_t party = host::testkit::ExtUserInfo(p).party;
    // The number is the one dialled but the server differs, and the record must still take over
    // both the new server and the cleaned name.
    ForCall(0xA0015, 0, &party, (int)sizeof party);
    EXPECT_EQ("Bob", Call()->m_tRemoteInfo.m_strDisplayName);
    EXPECT_EQ("other.example", Call()->m_tRemoteInfo.m_strServer);
}

TEST_F(AuditOutgoingTest, TheRingbackToneAfterPreviewMediaTakesTheConfiguredStrategy) {
    struct Row {
        const char* name;
        bool preview;
        // Takes effect only after preview media: 3 is then passed on as l=3, while 4 is out of
        // range and falls back to l=1. Without a preview even a valid 3 gives l=1.
        int strategy;  // configured
        const char* tone;
    } rows[] = {
        {"no preview: strategy 1", false, 3, "post * VPM_MSG_TONE w=32 l=1 *"},
        {"preview: the configured one", true, 3, "post * VPM_MSG_TONE w=32 l=3 *"},
        {"preview, out of range: 1", true, 4, "post * VPM_MSG_TONE w=32 l=1 *"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(&row == rows);
        configParser_SetConfigInt("ToneStrategy", row.strategy);
        if (row.preview) {
            VOICE_PARAM media = host::testkit::MediaBlock();
            ForCall(0xA0003, 0, &media, (int)sizeof media);
        }
        // Taken after the preview message, so what is counted comes from the ringback alone.
        uint64_t mark = host::Mark();
        ForCall(0xA0005, 0);
        EXPECT_EQ(1, CountSeen(row.tone, mark)) << Transcript(mark);
    }
}

TEST_F(AuditOutgoingTest, ARingbackOverEarlyMediaPlaysTheToneWhenSwitchedTo180) {
    VOICE_PARAM media = host::testkit::MediaBlock();
    ForCall(0xA0005, 1, &media, (int)sizeof media);
    ASSERT_TRUE(Call()->m_bEarlyMedia);
    // Set between two identical early-media messages, so the switch alone accounts for the
    // different outcome of the second.
    configParser_SetConfigInt("BeChangeSec183to180", 1);
    uint64_t mark = host::Mark();
    ForCall(0xA0005, 1, &media, (int)sizeof media);
    EXPECT_FALSE(Call()->m_bEarlyMedia);
    // The order is part of the check: the early-media voice has to be stopped with l=0 before the
    // local tone is started.
    EXPECT_TRUE(host::testkit::SeenInOrder({"post * VPM_MSG_TALK * l=0*", kRingbackTone}, mark))
        << Transcript(mark);
    EXPECT_EQ(ROUTINE_RINGBACK, State());
}

TEST_F(AuditPreTranTest, HangingUpARingingConsultationTransfersOnlyWithTheSwitch) {
    // The switch value doubles as the expected number of transfer posts: one when on, none when
    // off.
    for (int sw : {1, 0}) {
        SCOPED_TRACE(sw);
        if (!sw) {
            TearDown();
            SetUp();
        }
        configParser_SetConfigInt("OnhookAttendTranSwitch", sw);
        // The handset is lifted first, so that the on-hook further down is a real hang-up.
        voice_OnChannelKeyPress(VOICE_KEY_OFFHOOK);
        Talking(5, "1001");
        CSingleSession* pre = OpenPreTran();
        ASSERT_TRUE(pre);
        int consultId = pre->GetSessionID();
        std::string text = "1002";
        // The number is placed in the GUI's input as well as in the text change, so both agree
        // when action 3 dials it.
        host::gui::state().input = text;
        Action(consultId, TALK_ACTION_TEXT_CHANGE, 0, 0, &text);
        Action(consultId, 3);
        host::RunUntilIdle();
        auto* consult = dynamic_cast<CSingleSession*>(SM()->GetSession(consultId));
        ASSERT_TRUE(consult && consult->GetCallInfo());
        // Saved while the session still exists; the hang-up is matched by this id after the
        // consultation may be gone.
        int callId = consult->GetCallInfo()->m_iCallId;
        SipMessage(0xA0005, callId, 0);
        ASSERT_EQ(SESSION_RINGBACK_TRAN, consult->GetSessionState());
        uint64_t mark = host::Mark();
        // The hook change is reported to the voice side first and then delivered to the session as
        // a key press, which is what ends the consultation.
        voice_OnChannelKeyPress(VOICE_KEY_ONHOOK);
        std::string none;
        Action(consultId, TALK_ACTION_KEYPRESS, (unsigned)VOICE_KEY_ONHOOK, 0, &none);
        host::Advance(2);
        // A consultation still ringing is given up and the held call goes to its target.
        EXPECT_EQ(sw, CountSeen("post app_Dalmor->app_sipClient0 0x4000A SIP_MSG_TRANSFER w=5 l=-1 "
                                "text=\"sip:1002@pbx.example\\0\"",
                                mark))
            << Transcript(mark);
        EXPECT_EQ(1, CountSeen("post app_Dalmor->app_sipClient0 0x40004 * w=" + std::to_string(callId) + " *",
                               mark))
            << "the consultation is hung up either way" << Transcript(mark);
    }
}

// ---- DSS keys bound to no call on the end, auto-redial, conference, pair, talk and retrieve-park screens

namespace {
class AuditFreeKeysTest : public AuditPairsTest {
protected:
    void TearDown() override {
        // The manager outlives the test's platform.
        GetAutoRedialManagerInstance()->StopAutoRedial(true);
        AuditPairsTest::TearDown();
    }
    // A call out without a network: the end screen.
    void Finished() {
        // The network is down just while the call is placed, which is enough to lead to the end
        // screen. It is back up before the key is pressed, since a speed dial from that screen
        // must be able to send its call.
        host::device::SetNetworkReady(false);
        talkLogic_CallOut("1001", "", 0);
        host::device::SetNetworkReady(true);
        host::RunUntilIdle();
    }
    // Call 1001 busy with auto redial on: its prompt.
    void Busy() {
        // The redial settings must be in place before the call fails with 486, since that failure
        // is what opens the prompt.
        configParser_SetConfigInt("AutoRedialSwitch", 1);
        configParser_SetConfigInt("AutoRedialTimes", 2);
        configParser_SetConfigInt("AutoRedialInterval", 10);
        talkLogic_CallOut("1001", "", 0);
        host::RunUntilIdle();
        const char text[] = "Busy Here";
        ForCall(0xA0009, 486, text, (int)sizeof text);
        host::RunUntilIdle();
    }
};
}  // namespace

TEST_F(AuditFreeKeysTest, EachScreenActsOnAFreeKeyByItsKind) {
    struct Screen {
        const char* name;
        int state;  // session state of the focused screen
        // Brings the phone to the screen under test and leaves that screen in focus; the loop
        // checks this against state before pressing a key.
        std::function<void()> open;
    } screens[] = {
        {"finished", SESSION_FINISHED, [this] { Finished(); }},
        {"auto redial", SESSION_AUTO_REDIAL, [this] { Busy(); }},
        {"local conference", SESSION_LOCALCONF, [this] { Conference(); }},
        {"be-transferred pair", SESSION_BETRANSFERRED, [this] { Pair(); }},
        {"talking", SESSION_TALKING, [this] { Talking(5, "1001"); }},
        {"retrieve park", SESSION_RETRIEVE_PARK, [] { talkLogic_EnterRetrieveParkUI("", 0); }},
    };
    struct Key {
        const char* name;
        DssKey_Type type;
        // Unused for the line key, which is made by LineKey without a value.
        const char* value;
    } keys[] = {
        {"speed dial", DT_SPEEDDIAL, "2000"},
        {"pickup", DT_PICKUP, "2000"},
        {"line", DT_LINE, ""},
        {"prefix", DT_PREFIX, "2000"},
        {"meet-me", DT_MEET_ME, "2000"},
        {"DTMF", (DssKey_Type)11, "2000"},
    };
    // Per screen and key: the answer, the update flag, calls to 2000, the screen still there, sessions.
    const char* const expected[6][6] = {
        {"taken update calls=1 stays sessions=1", "taken update calls=1 stays sessions=1",
         "taken update calls=0 stays sessions=1", "left keep calls=0 stays sessions=1",
         "left keep calls=0 stays sessions=1", "left keep calls=0 stays sessions=1"},
        {"taken update calls=1 gone sessions=1", "taken update calls=1 gone sessions=1",
         "taken update calls=0 gone sessions=1", "left keep calls=0 stays sessions=1",
         "left keep calls=0 stays sessions=1", "left keep calls=0 stays sessions=1"},
        {"taken update calls=1 stays sessions=4", "taken update calls=1 stays sessions=4",
         "taken update calls=0 stays sessions=4", "left keep calls=0 stays sessions=3",
         "left keep calls=0 stays sessions=3", "left keep calls=0 stays sessions=3"},
        {"taken update calls=1 stays sessions=4", "taken update calls=1 stays sessions=4",
         "taken update calls=0 stays sessions=4", "taken update calls=0 stays sessions=4",
         "left keep calls=0 stays sessions=3", "left keep calls=0 stays sessions=3"},
        {"taken update calls=1 stays sessions=2", "taken update calls=1 stays sessions=2",
         "taken update calls=0 stays sessions=2", "taken update calls=0 stays sessions=2",
         "taken update calls=1 stays sessions=2", "left keep calls=0 stays sessions=1"},
        {"taken update calls=0 stays sessions=1", "taken update calls=0 stays sessions=1",
         "taken update calls=0 stays sessions=1", "taken update calls=0 stays sessions=1",
         "left keep calls=0 stays sessions=1", "left keep calls=0 stays sessions=1"},
    };
    // Shared by both loops, because just the very first of the 36 combinations follows directly on
    // SetUp.
    bool first = true;
    // s and k index expected in the order of screens and keys, so adding or moving an entry means
    // changing the table and the bounds along with it.
    for (int s = 0; s < 6; ++s)
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(std::string(screens[s].name) + ", " + keys[k].name);
            Fresh(first);
            first = false;
            screens[s].open();
            CBaseSession* screen = SM()->GetFocusedSession();
            ASSERT_TRUE(screen);
            ASSERT_EQ(screens[s].state, screen->GetSessionState());
            int id = screen->GetSessionID();
            // Slot 7 keeps clear of the line keys that Conference places in slots 0 and 1.
            CDssKey* key = keys[k].type == DT_LINE ? (CDssKey*)LineKey(7, 0) : SetKey(7, keys[k].type, keys[k].value, 0);
            uint64_t mark = host::Mark();
            // Starts as true, so "keep" in the table proves that the session itself cleared the
            // flag for a key it did not take.
            bool update = true;
            bool answer = screen->ProcessNoBindDsskey(key, update);
            host::Advance(2);
            int calls = CountSeen("post * SIP_MSG_INVITE * text=\"sip:2000@pbx.example\\0\"", mark);
            // Folds the outcome into one string. A speed dial on the redial prompt is taken, sends
            // one call, closes the prompt and leaves the new call's session: "taken update calls=1
            // gone sessions=1". The screen is looked up by id because its pointer may be dead by
            // then.
            std::string seen = std::string(answer ? "taken" : "left") + (update ? " update" : " keep") +
                               " calls=" + std::to_string(calls) +
                               (SM()->GetSession(id) ? " stays" : " gone") +
                               " sessions=" + std::to_string(Sessions());
            EXPECT_EQ(expected[s][k], seen) << Transcript(mark);
        }
}
