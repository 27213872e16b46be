// Incoming calls: screening, ringing, one final response, answer and talk.
#include <cstring>
#include <functional>
#include <string>

#include "RingingRoutine.h"
#include "TalkRoutine.h"
#include "DsskeyBindManager.h"
#include "config/config_parser.h"
#include "event_match.h"
#include "gui/app_hooks.h"
#include "host/device_state.h"
#include "host/gui_state.h"
#include "records.h"
#include "talk_test_support.h"

using host::testkit::CountSeen;
using host::testkit::EventMatch;
using host::testkit::Find;
using host::testkit::FoundInOrder;
using host::testkit::Transcript;
using talktest::TalkTest;

namespace {
// Fixture for calls offered by the SIP stack. Income delivers message 0xA000D, and the helpers
// below look at what was recorded after a mark: the replies to that message and the commands
// posted to the SIP client. Take the mark before the step under test, or its events are missed.
class IncomingCallTest : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        // Account 0 keeps missed calls in the call log.
        WriteFile(AccountFile(0), "[account]\nEnable=1\nUserName=alice\nRegisterName=alice\nMissCallLog=1\n"
                                  "[sipserver1]\nserver=pbx.example\n");
    }
    // A negative size sends the complete caller record. A smaller explicit size sends a truncated
    // one, as the 200-byte case does.
    void Income(int callId, int account, const host::testkit::SipParty& party, int size = -1) {
        sipua_ext_user_info_t rec = host::testkit::ExtUserInfo(party);
        SipMessage(0xA000D, callId, account, &rec, size < 0 ? (int)sizeof rec : size);
    }
    // The default caller. Its user 1001 is the number that the blacklist, emergency, contact, BLF
    // and door phone cases set up, so changing it here stops them from matching.
    static host::testkit::SipParty Bob() {
        host::testkit::SipParty p;
        p.display = "Bob";
        p.user = "1001";
        p.server = "pbx.test";
        return p;
    }
    static int Replies(uint64_t mark) { return (int)Find(EventMatch::Replied(0xA000D), mark).size(); }
    // True if any reply since the mark carries the value. It does not ask for the last or the sole
    // reply, since more than one may be recorded for a call.
    static bool RepliedWith(int value, uint64_t mark) {
        return !Find(EventMatch::Replied(0xA000D).Value(value), mark).empty();
    }
    // Counts commands to the SIP client. The ids used in these tests are 0x40004 hang up, 0x40005
    // digit, 0x40006 hold or resume, 0x40007 answer, 0x40008 refuse, 0x40009 forward and 0x40021
    // SIP INFO.
    static int Posts(UINT id, uint64_t mark) {
        return (int)Find(EventMatch::PostedTo("app_sipClient0", id), mark).size();
    }
    // Null when no session has the focus and also when the focused session runs another routine,
    // so asserting on it checks both that the call exists and that it is ringing.
    static CRingingRoutine* Ringing() {
        CSingleSession* s = Focused();
        return s ? dynamic_cast<CRingingRoutine*>(s->GetRoutine()) : nullptr;
    }
};

// One screening case: what is configured, what the caller asks for, and the full set of visible
// results. A case lists the results that must stay at zero as well, so a call that is both refused
// and forwarded fails.
struct ScreenRow {
    const char* name;
    void (*setup)();
    const char* autoAnswer;
    bool noForward;
    // 1 means the call was accepted and rings, a SIP status means it was turned away, and 0 goes
    // with a busy forward taking the call.
    int reply;
    int forwards;    // 0x40009 posts
    int callLogs;    // CallLog_AddLog entries
    int sessions;
    int actionUrl;   // the one of events 7 (incoming), 9 (forwarded) and 35 (missed) sent, 0 none
};

// The rows fix the precedence. A blacklisted caller gets 486 even with forward always on, and
// nothing is forwarded or logged. DND alone gives 480 and a missed call, but with a busy forward
// the same call counts as forwarded, event 9 and not 35. Forward or DND state that the server
// controls does not stop the phone from ringing.
const ScreenRow kScreenRows[] = {
    {"blacklisted, even with forward always", [] {
         dirtest::SeedBlackContact("1001");
         talktest::SetForward(1, "2000");
     }, "", false, 486, 0, 0, 0, 0},
    {"forward always", [] { talktest::SetForward(1, "2000"); }, "", false, 302, 1, 1, 0, 9},
    {"forward always skipped by the no-forward byte", [] { talktest::SetForward(1, "2000"); }, "", true, 1, 0,
     0, 1, 7},
    {"refused intercom, no busy forward", [] { configParser_SetConfigInt("IntercomAllowance", 0); }, "0", false, 486,
     0, 0, 0, 0},
    {"refused intercom, busy forward", [] {
         configParser_SetConfigInt("IntercomAllowance", 0);
         talktest::SetForward(2, "3000");
     }, "0", false, 0, 1, 1, 0, 9},
    {"DND", [] { talktest::SetDND(true); }, "", false, 480, 0, 1, 0, 35},
    {"DND with a busy forward", [] {
         talktest::SetDND(true);
         talktest::SetForward(2, "3000");
     }, "", false, 0, 1, 1, 0, 9},
    {"DND, emergency caller", [] {
         talktest::SetDND(true);
         configParser_SetConfigInt("DNDEmergencySwitch", 1);
         configParser_SetConfigString("DNDEmergencyNumberList", "1001");
     }, "", false, 1, 0, 0, 1, 7},
    {"forward always controlled by the server", [] { fwd_SyncForwardData(0, FWD_TYPE_ALWAYS, 1, "2000", 0); }, "",
     false, 1, 0, 0, 1, 7},
    {"DND controlled by the server", [] { dnd_SyncDNDData(0, 1); }, "", false, 1, 0, 0, 1, 7},
    {"a plain call rings", [] {}, "", false, 1, 0, 0, 1, 7},
};
}  // namespace

TEST_F(IncomingCallTest, ScreeningDecidesTheReplyForwardAndCallLog) {
    for (const ScreenRow& row : kScreenRows) {
        SCOPED_TRACE(row.name);
        // The flag is true for the first row alone, found by comparing addresses; the loop
        // variable must therefore stay a reference, since a copy would never equal the table's
        // start. The other table loops here use the same test.
        Fresh(&row == kScreenRows);
        // These two values are the common ground and have to be set before the row's setup runs.
        // The intercom rows set IntercomAllowance back to 0; in the reverse order their calls
        // would be allowed.
        configParser_SetConfigInt("SaveCallLogSwitch", 1);
        configParser_SetConfigInt("IntercomAllowance", 1);
        row.setup();
        // Marked after the setup so that nothing it triggers is counted as a result of the call.
        uint64_t mark = host::Mark();
        host::testkit::SipParty p = Bob();
        p.autoAnswer = row.autoAnswer;
        p.noForward = row.noForward;
        Income(5, 0, p);
        EXPECT_TRUE(RepliedWith(row.reply, mark)) << Transcript(mark);
        EXPECT_EQ(row.forwards, Posts(0x40009, mark)) << Transcript(mark);
        EXPECT_EQ(row.callLogs, CountSeen("gui CallLog_AddLog *", mark)) << Transcript(mark);
        EXPECT_EQ(row.sessions, Sessions());
        // All three events are checked for each row, so sending the wrong one fails just as
        // sending none does.
        for (int event : {7, 9, 35})
            EXPECT_EQ(event == row.actionUrl ? 1 : 0,
                      autest::Sent("http GET url=\"http://au.test/e" + std::to_string(event) + "?*\" *", mark))
                << "event " << event << Transcript(mark);
    }
}

// Two offers that fail before a session exists: account 7 is not known and gets 404, a record cut
// to 200 bytes gets -1. As neither leaves a session behind, call id 5 can be used again for the
// next offer.
TEST_F(IncomingCallTest, UnknownAccountShortRecordAndCallWaitingOff) {
    uint64_t mark = host::Mark();
    Income(5, 7, Bob());
    EXPECT_TRUE(RepliedWith(404, mark)) << Transcript(mark);
    mark = host::Mark();
    Income(5, 0, Bob(), 200);
    EXPECT_TRUE(RepliedWith(-1, mark)) << Transcript(mark);
    EXPECT_EQ(0, Sessions());

    // Call waiting off: a second call is refused while the first rings.
    configParser_SetConfigInt("CallWaitingSwitch", 0);
    configParser_SetConfigInt("SaveCallLogSwitch", 1);
    Income(5, 0, Bob());
    ASSERT_EQ(1, Sessions());
    // The new mark leaves out the replies to the first call, which was accepted. The second gets
    // 486 and one call log entry, and the first keeps its session.
    mark = host::Mark();
    Income(6, 0, Bob());
    EXPECT_TRUE(RepliedWith(486, mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("gui CallLog_AddLog *", mark)) << Transcript(mark);
    EXPECT_EQ(1, Sessions());
}

// A configured refuse code of 1 is outside the accepted range and gives way to the default of its
// kind, 486 for a normal refusal and 302 for a forward. 603 is accepted and sent as configured.
// The blacklist provokes the normal refusal, forward always the other one.
TEST_F(IncomingCallTest, ConfiguredRefuseCodesOutsideTheRangeFallBack) {
    struct {
        const char* key;
        int value, code;
        bool forwardAlways;
    } rows[] = {{"NormalRefuseCode", 1, 486, false}, {"FWDRefuseCode", 1, 302, true}, {"NormalRefuseCode", 603, 603, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.key) + "=" + std::to_string(row.value));
        Fresh(&row == rows);
        configParser_SetConfigInt(row.key, row.value);
        if (row.forwardAlways)
            talktest::SetForward(1, "2000");
        else
            dirtest::SeedBlackContact("1001");
        uint64_t mark = host::Mark();
        Income(5, 0, Bob());
        EXPECT_TRUE(RepliedWith(row.code, mark)) << Transcript(mark);
    }
}

// Follows one accepted call through all its outward signs: the reply, the ringing routine, the
// session state, the ring file, a single draw of the ringing screen and one incoming-call action
// URL.
TEST_F(IncomingCallTest, AnAcceptedCallRingsOnItsScreen) {
    uint64_t mark = host::Mark();
    Income(5, 0, Bob());
    // The first reply 1 reaches the stack; the dispatcher's second is recorded too.
    EXPECT_GE(Replies(mark), 1);
    EXPECT_TRUE(RepliedWith(1, mark)) << Transcript(mark);
    ASSERT_TRUE(Ringing());
    EXPECT_EQ(SESSION_RINGING, talkLogic_GetSessionStateBySessionID(talkLogic_GetFocusedSessionID()));
    EXPECT_TRUE(talkLogic_IsSessionCallIncoming());
    EXPECT_TRUE(talkLogic_IsSessionPlayingRing());
    EXPECT_EQ("/phone/resource/sysdata/sound/Ring1.wav", Ringing()->GetRingPath());
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd session=1 dialog=\"CDlgRingingUI\" *", mark)) << Transcript(mark);
    EXPECT_EQ(1, autest::Sent("http GET url=\"http://au.test/e7?*\" *", mark)) << Transcript(mark);
}

// Action 10 silences the ring, action 24 passes a new volume and action 25 asks for a replay. The
// ring starts at volume 3, so the first step to 4 is a real change.
TEST_F(IncomingCallTest, RingVolumeChangesAndReplayOfASilencedRing) {
    voice_SetVolume(3, (VOLUME_TYPE)1, true);
    Income(5, 0, Bob());
    int session = talkLogic_GetFocusedSessionID();
    const char* ring = "post * VPM_MSG_RING w=1 *";
    const char* redraw = "gui talkUI_UpdateWnd *";
    // Silenced, a volume change brings the ring back; later ones redraw only
    // when the silence mark changes (between 0 and 1).
    Action(session, 10);
    // Traced from a silenced ring: 4 brings it back and redraws once, 5 and 1 change nothing
    // visible, 0 redraws to show the silence mark, 1 redraws to remove it, and 2 is quiet again.
    // The rows depend on each other and cannot be reordered.
    struct {
        int volume;
        int rings, redraws;
    } steps[] = {{4, 1, 1}, {5, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE("volume " + std::to_string(step.volume));
        uint64_t mark = host::Mark();
        Action(session, 24, step.volume);
        // The counts are taken after 60 ms, so a ring or redraw that is delayed by less than that
        // is included.
        host::Advance(60);
        EXPECT_EQ(step.rings, CountSeen(ring, mark)) << Transcript(mark);
        EXPECT_EQ(step.redraws, CountSeen(redraw, mark)) << Transcript(mark);
    }

    // Action 25 replays a silenced ring once, and not at volume 0.
    Action(session, 10);
    uint64_t mark = host::Mark();
    Action(session, 25);
    Action(session, 25);
    EXPECT_EQ(1, CountSeen(ring, mark)) << Transcript(mark);
    Action(session, 10);
    voice_SetVolume(0, (VOLUME_TYPE)1, true);
    mark = host::Mark();
    Action(session, 25);
    EXPECT_EQ(0, CountSeen(ring, mark)) << Transcript(mark);
}

TEST_F(IncomingCallTest, ABlfKeyPicksUpItsOwnCallerAndForwardsTheRest) {
    struct {
        const char* name;
        int line;
        const char* value;
        bool forbidForward;
        bool handled;
        const char* forwardedTo;  // null: answered, or nothing when not handled
    } rows[] = {
        {"the monitored caller on the call's line", 0, "sip:1001@pbx.test", false, true, nullptr},
        {"the caller on another line", 1, "sip:1001@pbx.test", false, true, "sip:1001@pbx.test"},
        {"another party", 0, "sip:3000@pbx.test", false, true, "sip:3000@pbx.test"},
        {"a bare number", 0, "3000", false, true, "3000"},
        {"forwarding forbidden", 0, "3000", true, false, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(&row == rows);
        configParser_SetConfigInt("ForbidBLFFWDIncoming", row.forbidForward ? 1 : 0);
        auto* blf = static_cast<CDssKeyBLFBase*>(BindKey(4, DT_BLF, row.value, row.line));
        Income(5, 0, Bob());
        ASSERT_TRUE(Ringing());
        CSingleSession* session = Focused();
        uint64_t mark = host::Mark();
        EXPECT_EQ(row.handled, Ringing()->ProcessBLF(blf));
        host::RunUntilIdle();
        // A handled key without a forward target is the answering case. The three checks below
        // derive from it: one answer command, the key bound to the session, and no forward. In the
        // other rows the key must stay unbound.
        bool answered = row.handled && !row.forwardedTo;
        EXPECT_EQ(answered ? 1 : 0, Posts(0x40007, mark)) << Transcript(mark);
        EXPECT_EQ(answered ? session : nullptr, CDsskeyBindManager::GetInstance()->GetSessionByDsskey(blf));
        EXPECT_EQ(row.forwardedTo ? 1 : 0, Posts(0x40009, mark)) << Transcript(mark);
        if (row.forwardedTo) {
            // Checks call id and target together. The key's value is passed on exactly as
            // configured, so a full address keeps its sip: prefix and a bare number does not gain
            // one.
            EXPECT_EQ(1, (int)Find(EventMatch::PostedTo("app_sipClient0", 0x40009).W(5).ExtraText(row.forwardedTo), mark)
                             .size())
                << Transcript(mark);
        }
    }
}

// Each part ends a call in a different way and counts 0x40008 (refuse) and, where it matters,
// 0x40004 (hang up). A call that was not answered needs exactly one refusal, whichever path ends
// it; an answered one needs a hang-up and no refusal.
TEST_F(IncomingCallTest, OneFinalResponsePerCall) {
    // Refused from the screen before the answer: one refuse and no second.
    uint64_t mark = host::Mark();
    Income(5, 0, Bob());
    Action(talkLogic_GetFocusedSessionID(), TALK_ACTION_CANCEL);
    EXPECT_EQ(0, Sessions());
    EXPECT_EQ(1, Posts(0x40008, mark)) << Transcript(mark);
    EXPECT_EQ(0, Posts(0x40004, mark)) << Transcript(mark);

    // The auto-refuse timeout refuses once.
    configParser_SetConfigInt("AutoRefuseTime", 10);
    mark = host::Mark();
    Income(6, 0, Bob());
    // AutoRefuseTime is in seconds: 10 gives 10000 ms, and one more millisecond gets past the
    // deadline.
    host::Advance(10001);
    host::RunUntilIdle();
    EXPECT_EQ(0, Sessions());
    EXPECT_EQ(1, Posts(0x40008, mark)) << Transcript(mark);

    // Ended any other way (all sessions exit): one refuse from the end of the call.
    configParser_SetConfigInt("AutoRefuseTime", 0);
    mark = host::Mark();
    Income(7, 0, Bob());
    host::Advance(50);
    EXPECT_EQ(1, Sessions());
    SM()->ExitAllSession(nullptr);
    host::RunUntilIdle();
    EXPECT_EQ(1, Posts(0x40008, mark)) << Transcript(mark);

    // After the answer, on-hook hangs up only.
    mark = host::Mark();
    Income(8, 0, Bob());
    EXPECT_TRUE(talkLogic_AnswerCall(8));
    // The first answer settled the call, so a repeat is turned down and must not send a second
    // command.
    EXPECT_FALSE(talkLogic_AnswerCall(8));
    int session = talkLogic_GetFocusedSessionID();
    Action(session, TALK_ACTION_KEYPRESS, VOICE_KEY_ONHOOK);
    host::RunUntilIdle();
    EXPECT_EQ(0, Posts(0x40008, mark)) << Transcript(mark);
    EXPECT_EQ(1, Posts(0x40004, mark)) << Transcript(mark);
}

// Carries one call from ringing to its end. Lifting the handset twice sends one answer command,
// the 500 ms fallback starts the talk, and the far end's hang-up shows the finished screen, which
// stays for BusytoneDelay, 3 seconds here, before the session goes.
TEST_F(IncomingCallTest, AnswerThenTalkThenTheFarEndHangsUp) {
    configParser_SetConfigInt("BusytoneDelay", 3);
    Income(5, 0, Bob());
    int session = talkLogic_GetFocusedSessionID();
    uint64_t mark = host::Mark();
    std::string offhook;
    Action(session, TALK_ACTION_KEYPRESS, VOICE_KEY_OFFHOOK, 0, &offhook);
    Action(session, TALK_ACTION_KEYPRESS, VOICE_KEY_OFFHOOK, 0, &offhook);
    EXPECT_EQ(1, Posts(0x40007, mark)) << Transcript(mark);
    // Without the stack's confirmation the call talks after 500 ms.
    host::Advance(501);
    host::RunUntilIdle();
    CSingleSession* s = Focused();
    ASSERT_TRUE(s);
    EXPECT_TRUE(IsTalkRoutine(s->GetRoutine()));
    EXPECT_EQ(SESSION_TALKING, talkLogic_GetSessionStateBySessionID(session));

    host::gui::state().talkTime[session] = "00:00:07";
    mark = host::Mark();
    SipMessage(0xA000E, 5, 0);
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgFinishedUI\" *", mark)) << Transcript(mark);
    host::Advance(3001);
    host::RunUntilIdle();
    EXPECT_EQ(0, Sessions());
}

// LineKey takes the key index and then the account. Key 0 comes first but belongs to account 1, so
// the call on account 0 has to skip it and bind key 1.
TEST_F(IncomingCallTest, AnIncomingCallBindsAndFlashesItsAccountsFreeLineKey) {
    LineKey(0, 1);  // another account's key is not taken
    CDssKeyLine* line = LineKey(1, 0);
    uint64_t mark = host::Mark();
    Income(5, 0, Bob());
    host::Advance(1);
    ASSERT_TRUE(Focused());
    EXPECT_EQ(line, CDsskeyBindManager::GetInstance()->GetDsskeyBySession(Focused(), true));
    // Green, fast, with the page key flashing.
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_TurnOnLight key=1 colour=1 flash=3 mode=0 module=-1", mark))
        << Transcript(mark);
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_TurnOnPageBtnLight *", mark)) << Transcript(mark);
    // An assertion and not a mere expectation, because the next line reads the first element and
    // must not run on an empty container.
    ASSERT_EQ(1, line->GetLineStatuses().size());
    EXPECT_EQ(DS_SESSION_CALL_IN, line->GetLineStatuses().begin()->value);
    // The other account's key must be neither lit nor redrawn as ringing.
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_TurnOnLight key=0 *", mark)) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_RefreshDsskey * key=0 * status=3", mark)) << Transcript(mark);
}

// Call 5 is answered and talking before call 6 arrives, so key 0 is already in use and call 6
// binds key 1. Call waiting must be on, or the second offer would be refused.
TEST_F(IncomingCallTest, ALineKeyAnswersHoldsTheOtherCallAndTalksWithTheNegotiatedMedia) {
    LineKey(0, 0);
    CDssKeyLine* second = LineKey(1, 0);
    configParser_SetConfigInt("CallWaitingSwitch", 1);
    Income(5, 0, Bob());
    talkLogic_AnswerCall(5);
    VOICE_PARAM first = host::testkit::MediaBlock();
    SipMessage(0xA0006, 5, 0, &first, (int)sizeof first);
    host::Advance(50);
    Income(6, 0, Bob());
    host::Advance(1);
    auto* ringing = dynamic_cast<CSingleSession*>(SM()->GetSessionByCallID(6));
    ASSERT_TRUE(ringing);
    ASSERT_EQ(second, CDsskeyBindManager::GetInstance()->GetDsskeyBySession(ringing, true));

    // One press must do two things: answer call 6 and put call 5 on hold. The second press is
    // reported as taken but must not add another answer command, hence the exact counts.
    uint64_t mark = host::Mark();
    bool update = false;
    EXPECT_TRUE(ringing->ProcessFocusSessionInDsskey(second, update));
    EXPECT_TRUE(update);
    EXPECT_TRUE(ringing->ProcessFocusSessionInDsskey(second, update)) << "a second press is taken";
    host::RunUntilIdle();
    EXPECT_EQ(1, (int)Find(EventMatch::PostedTo("app_sipClient0", 0x40007).W(6), mark).size()) << Transcript(mark);
    EXPECT_EQ(1, (int)Find(EventMatch::PostedTo("app_sipClient0", 0x40006).W(5), mark).size()) << Transcript(mark);
    auto* other = dynamic_cast<CSingleSession*>(SM()->GetSessionByCallID(5));
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->GetCallInfo()->m_bLocalHold);

    // The stack's negotiated block, not a default one, starts the talk.
    host::testkit::Media m;
    m.remoteIp = "10.0.0.77";
    m.remotePort = 40002;
    m.codec = "G722";
    m.payload = 9;
    VOICE_PARAM negotiated = host::testkit::MediaBlock(m);
    mark = host::Mark();
    SipMessage(0xA0006, 6, 0, &negotiated, (int)sizeof negotiated);
    host::Advance(50);
    EXPECT_EQ(1, (int)Find(EventMatch::PostedTo("vaServer", 0x70001).W(6).Extra(&negotiated, sizeof negotiated), mark)
                     .size())
        << Transcript(mark);
    EXPECT_EQ(SESSION_TALKING, talkLogic_GetSessionStateBySessionID(ringing->GetSessionID()));
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgTalkingUI\" *", mark)) << Transcript(mark);
}

// The grace period is 5000 ms from the announced cable loss. At 4999 ms the call still rings, one
// millisecond later it is gone. The call was not answered, so it ends with one refusal and no
// hang-up.
TEST_F(IncomingCallTest, CableLossRefusesARingingCallOnce) {
    Income(5, 0, Bob());
    uint64_t mark = host::Mark();
    host::device::Announce(0x2004);
    host::RunUntilIdle();
    host::Advance(4999);
    EXPECT_EQ(1, Sessions()) << "the phone waits for the cable to come back";
    host::Advance(1);
    host::RunUntilIdle();
    EXPECT_EQ(0, Sessions());
    EXPECT_EQ(1, (int)Find(EventMatch::PostedTo("app_sipClient0", 0x40008).W(5), mark).size()) << Transcript(mark);
    EXPECT_EQ(0, Posts(0x40004, mark)) << Transcript(mark);
    host::device::Announce(0x2003);
    host::RunUntilIdle();
}

namespace {
// The setup receives the base fixture, because RingChoiceTest is declared only below. The rows
// cast it back to reach Write and AccountRing, which is valid as they run only from a
// RingChoiceTest.
struct RingRow {
    const char* name;
    void (*setup)(IncomingCallTest*);
    const char* alertInfo;
    const char* expected;
};
}  // namespace

class RingChoiceTest : public IncomingCallTest {
public:
    // Public because the rows call it through a RingChoiceTest pointer. C++ does not let a test
    // class derived from this one reach a protected member that way. The content is a bare RIFF
    // tag, enough for a file that only has to exist.
    void Write(const std::string& path) { WriteFile(path, "RIFF"); }
    // Replaces the whole account file, including the MissCallLog entry written in SetUp, so a row
    // that also needed missed calls logged would have to add it here.
    void AccountRing(const std::string& ring) {
        WriteFile(AccountFile(0), "[account]\nEnable=1\nUserName=alice\nRegisterName=alice\nRingFile=" + ring +
                                      "\n[sipserver1]\nserver=pbx.example\n");
    }
};

// The sources are tried in this order: the contact's ring, the Alert-Info of the call, the
// account's ring, the phone's ring and the built-in Ring1.wav. A source whose ring cannot be used
// passes the choice on to the next one. Each row sets up its winner and, where it matters, a
// competitor that must lose.
TEST_F(RingChoiceTest, TheFirstExistingRingWins) {
    static const RingRow rows[] = {
        {"contact ring first", [](IncomingCallTest* t) {
             static_cast<RingChoiceTest*>(t)->Write("/data/userdata/sound/Bob.wav");
             dirtest::SeedContact({"Bob", "1001", "", "", "/data/userdata/sound/Bob.wav", "", 0});
             // Gives ringtone-2 a second sound to pick, so the contact's ring wins over a usable
             // competitor and not merely because nothing else was there.
             static_cast<RingChoiceTest*>(t)->Write("/phone/resource/sysdata/sound/B.wav");
         }, "ringtone-2", "/data/userdata/sound/Bob.wav"},
        {"a contact ring of DeFault is skipped", [](IncomingCallTest*) {
             // The directory answers a group's ring without checking a file.
             dirtest::SeedGroup(7, "Odd", "DeFault");
             dirtest::SeedContact({"Bob", "1001", "", "", "", "", 7});
         }, "", "/phone/resource/sysdata/sound/Ring1.wav"},
        {"ringtone-N takes the Nth sorted sound", [](IncomingCallTest* t) {
             // C is written before B on purpose. With the built-in ring the sorted folder reads
             // B.wav, C.wav, Ring1.wav, so number 2 is C.wav; taking files in the order of
             // creation would give another result.
             static_cast<RingChoiceTest*>(t)->Write("/phone/resource/sysdata/sound/C.wav");
             static_cast<RingChoiceTest*>(t)->Write("/phone/resource/sysdata/sound/B.wav");
         }, "ringtone-2", "/phone/resource/sysdata/sound/C.wav"},
        {"ringtone past the list falls to the account ring", [](IncomingCallTest* t) {
             static_cast<RingChoiceTest*>(t)->Write("/data/userdata/sound/Mine.wav");
             static_cast<RingChoiceTest*>(t)->AccountRing("/data/userdata/sound/Mine.wav");
         }, "ringtone-9", "/data/userdata/sound/Mine.wav"},
        {"Bellcore-dr2 with AlertInfo on takes the system ring folder", [](IncomingCallTest* t) {
             configParser_SetConfigInt("AlertInfo", 1);
             static_cast<RingChoiceTest*>(t)->Write("/phone/resource/sysdata/ring/R1.wav");
             static_cast<RingChoiceTest*>(t)->Write("/phone/resource/sysdata/ring/R2.wav");
         }, "Bellcore-dr2", "/phone/resource/sysdata/ring/R2.wav"},
        {"Bellcore-dr2 with AlertInfo off takes the sound folder", [](IncomingCallTest* t) {
             static_cast<RingChoiceTest*>(t)->Write("/phone/resource/sysdata/ring/R1.wav");
             static_cast<RingChoiceTest*>(t)->Write("/phone/resource/sysdata/ring/R2.wav");
             // With the system ring folder out of play, the sorted sound folder holds B.wav and
             // Ring1.wav. The second of them is Ring1.wav, although R2.wav exists in the other
             // folder.
             static_cast<RingChoiceTest*>(t)->Write("/phone/resource/sysdata/sound/B.wav");
         }, "Bellcore-dr2", "/phone/resource/sysdata/sound/Ring1.wav"},
        {"a bare account ring is a resource", [](IncomingCallTest* t) {
             static_cast<RingChoiceTest*>(t)->Write("/phone/resource/sysdata/sound/MyRing.wav");
             static_cast<RingChoiceTest*>(t)->AccountRing("MyRing.wav");
         }, "", "/phone/resource/sysdata/sound/MyRing.wav"},
        {"the phone's ring", [](IncomingCallTest* t) {
             static_cast<RingChoiceTest*>(t)->Write("/data/userdata/sound/Phone.wav");
             configParser_SetConfigString("CurrentRing", "/data/userdata/sound/Phone.wav");
         }, "", "/data/userdata/sound/Phone.wav"},
        {"the built-in default", [](IncomingCallTest*) {
             // The configured path does not exist, which makes the choice fall through to the
             // built-in ring.
             configParser_SetConfigString("CurrentRing", "/nowhere/x.wav");
         }, "", "/phone/resource/sysdata/sound/Ring1.wav"},
    };
    for (const RingRow& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(&row == rows);
        row.setup(this);
        host::testkit::SipParty p = Bob();
        p.alertInfo = row.alertInfo;
        uint64_t mark = host::Mark();
        Income(5, 0, p);
        ASSERT_TRUE(Ringing());
        EXPECT_EQ(row.expected, Ringing()->GetRingPath());
        // The path handed to the media side must equal the one the routine reports, and its
        // terminating zero is part of the posted text.
        EXPECT_EQ(1, CountSeen(std::string("post * VPM_MSG_RING * text=\"") + row.expected + "\\0\"", mark))
            << Transcript(mark);
    }
}

namespace {
struct AutoAnswerRow {
    const char* instruction;
    int sessions;           // visible sessions with this call
    int answerAfterMs;      // -1: no answer
    bool refused;           // refused after 100 ms
};
// The instruction is a mode word or a delay in seconds. "normal" and "silent" answer a sole call,
// after 300 and 100 ms; "urgent" also answers beside one other. A third session gets "normal" and
// "urgent" refused. A plain "5" answers after 5000 ms only when alone, while force, given bare or
// as true, answers regardless of the others and force=false acts as if absent.
const AutoAnswerRow kAutoAnswerRows[] = {
    {"normal", 1, 300, false},   {"normal", 2, -1, false},   {"normal", 3, -1, true},
    {"urgent", 2, 300, false},   {"urgent", 3, -1, true},    {"silent", 1, 100, false},
    {"silent", 2, -1, false},    {"5", 1, 5000, false},      {"5", 2, -1, false},
    {"5;force", 3, 5000, false}, {"2;device=speaker;force=true", 2, 2000, false},
    {"2;device=speaker;force=false", 2, -1, false},
};
}  // namespace

TEST_F(IncomingCallTest, TheCallersAutoAnswerInstruction) {
    for (const AutoAnswerRow& row : kAutoAnswerRows) {
        SCOPED_TRACE(std::string(row.instruction) + " with " + std::to_string(row.sessions) + " sessions");
        Fresh(&row == kAutoAnswerRows);
        configParser_SetConfigInt("CallWaitingSwitch", 1);
        // Brings up the other calls first, one fewer than the row's count because the call under
        // test is included. With 3 sessions these are the ids 11 and 12.
        for (int i = 1; i < row.sessions; ++i) Income(10 + i, 0, Bob());
        host::testkit::SipParty p = Bob();
        p.autoAnswer = row.instruction;
        uint64_t mark = host::Mark();
        Income(5, 0, p);
        if (row.answerAfterMs > 0) {
            // Stops one millisecond short to show that the answer is not early, then steps onto
            // the exact moment.
            host::Advance(row.answerAfterMs - 1);
            EXPECT_EQ(0, (int)Find(EventMatch::PostedTo("app_sipClient0", 0x40007).W(5), mark).size());
            host::Advance(1);
            host::RunUntilIdle();
            EXPECT_EQ(1, (int)Find(EventMatch::PostedTo("app_sipClient0", 0x40007).W(5), mark).size())
                << Transcript(mark);
        } else {
            // Longer than the longest delay in the table, 5000 ms, so a late answer would still be
            // caught.
            host::Advance(6000);
            host::RunUntilIdle();
            EXPECT_EQ(0, (int)Find(EventMatch::PostedTo("app_sipClient0", 0x40007).W(5), mark).size())
                << Transcript(mark);
            EXPECT_EQ(row.refused ? 1 : 0,
                      (int)Find(EventMatch::PostedTo("app_sipClient0", 0x40008).W(5), mark).size())
                << Transcript(mark);
        }
    }
}

// "imperious" with two other calls ends them and answers; the session that
// had the focus (a talking call, a park notice) is gone by then.
TEST_F(IncomingCallTest, AnImperiousCallEndsTheOtherCallsAndIsAnsweredAfter300ms) {
    struct Row {
        const char* name;
        // A std::function and not a plain pointer, because the setups capture the fixture to call
        // its helpers.
        std::function<void()> before;
    } rows[] = {
        {"a talking and a held call", [this] { Talking(11); Talking(12, "1003"); }},
        {"a focused park notice beside a talking call",
         [this] {
             Talking(11);
             ParkNotice(0, 1, "8001", "Parked");
             for (CBaseSession* s : SM()->GetSessionList())
                 if (s->GetSessionState() == SESSION_PARK_NOTIFY) talkLogic_SetFocusSessionByID(s->GetSessionID());
             host::RunUntilIdle();
             // The row is about a park notice that has the focus when the call arrives. Without
             // that focus it would only repeat the ordinary case with two sessions.
             ASSERT_EQ(SESSION_PARK_NOTIFY, SM()->GetFocusedSession()->GetSessionState());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(&row == rows);
        configParser_SetConfigInt("CallWaitingSwitch", 1);
        row.before();
        // Both setups must leave exactly two visible sessions, otherwise the drop to one after the
        // offer would prove nothing.
        ASSERT_EQ(2, SM()->GetSessionListSize(true));
        host::testkit::SipParty p = Bob();
        p.autoAnswer = "imperious";
        uint64_t mark = host::Mark();
        Income(5, 0, p);
        // The others are gone as soon as the offer has been handled, before the 300 ms to the
        // answer have started to run down.
        EXPECT_EQ(1, Sessions()) << Transcript(mark);
        host::Advance(299);
        EXPECT_EQ(0, (int)Find(EventMatch::PostedTo("app_sipClient0", 0x40007).W(5), mark).size());
        host::Advance(1);
        host::RunUntilIdle();
        EXPECT_EQ(1, (int)Find(EventMatch::PostedTo("app_sipClient0", 0x40007).W(5), mark).size())
            << Transcript(mark);
    }
}

TEST_F(IncomingCallTest, AnOfferWithTheIdOfALiveCallIsRefusedAndTheLiveCallGoesOn) {
    int session = Talking(5);
    // Forward always would normally take a new call. With it on, the busy refusal and the absence
    // of any forward show that the duplicate id is caught before screening.
    talktest::SetForward(1, "3000");
    host::testkit::SipParty other = Bob();
    other.user = "1077";
    sipua_ext_user_info_t rec = host::testkit::ExtUserInfo(other);
    uint64_t mark = host::Mark();
    // Sent directly and not through Income, because the value returned to the sender is what
    // counts: the refusal has to travel in this answer.
    host::SendResult r = host::Send("app_Dalmor", PHONE_MSG_CALL_INCOME, 5, 0, &rec, (int)sizeof rec, "sip");
    host::RunUntilIdle();
    EXPECT_TRUE(r.answered);
    EXPECT_EQ(486, r.value) << "a busy refusal";
    EXPECT_EQ(1, Sessions());
    EXPECT_EQ(1, CountSeen("log 3 4 \"[TALK] incoming call id 5 belongs to a live call: refused\"", mark))
        << Transcript(mark);
    // A command sent for this id would reach the live call, since both share the number 5. So
    // nothing may be posted for it, not even a refusal.
    EXPECT_EQ(0, CountSeen("post app_Dalmor->app_sipClient0 * w=5 *", mark)) << Transcript(mark);
    EXPECT_EQ(0, (int)Find(EventMatch::GuiCalled("CallLog_AddLog"), mark).size());
    // The live call still takes its own events.
    EXPECT_EQ(SESSION_TALKING, talkLogic_GetSessionStateBySessionID(session));
    // The live call must still name its own caller, 1001, and not the 1077 of the refused offer.
    // The hang-up after it shows that events for the id are still delivered to the live call.
    EXPECT_EQ("1001", Call()->m_tRemoteInfo.m_strName);
    SipMessage(PHONE_MSG_CALL_FINISHED, 5, 0);
    host::Advance(2);
    EXPECT_NE(SESSION_TALKING, talkLogic_GetSessionStateBySessionID(session));
}

// The busy forward is set while the call already rings, so it comes into play at the user's
// refusal. That refusal then sends one forward in place of the refuse command, and the log entry
// names the target 3000.
TEST_F(IncomingCallTest, RefusingWithABusyForwardForwardsOnceAndLogsTheTarget) {
    configParser_SetConfigInt("SaveCallLogSwitch", 1);
    Income(5, 0, Bob());
    talktest::SetForward(2, "3000");
    uint64_t mark = host::Mark();
    Action(talkLogic_GetFocusedSessionID(), TALK_ACTION_CANCEL);
    EXPECT_EQ(0, Sessions());
    EXPECT_EQ(1, Posts(0x40009, mark)) << Transcript(mark);
    EXPECT_EQ(0, Posts(0x40008, mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("gui CallLog_AddLog type=4 * fwdnumber=\"3000\" *", mark)) << Transcript(mark);
}

// The wait is not simply proportional to the ring count: 2 rings give 12000 ms, or 6000 each, but
// 25 give 116000 and not 150000. Counts of zero and below forward after 1 ms. The forward takes
// the place of a refusal, so 0x40008 must stay at zero.
TEST_F(IncomingCallTest, NoAnswerForwardByRingCount) {
    struct {
        int rings;
        int firesAfterMs;
    } rows[] = {{25, 116000}, {2, 12000}, {0, 1}, {-1, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rings);
        Fresh(&row == rows);
        talktest::SetForward(4, "4000", row.rings);
        uint64_t mark = host::Mark();
        Income(5, 0, Bob());
        // The check just before the deadline is made only for real waits. At 1 ms there is no
        // earlier moment to look at.
        if (row.firesAfterMs > 1) {
            host::Advance(row.firesAfterMs - 1);
            EXPECT_EQ(1, Sessions());
        }
        host::Advance(1);
        host::RunUntilIdle();
        EXPECT_EQ(0, Sessions());
        EXPECT_EQ(1, (int)Find(EventMatch::PostedTo("app_sipClient0", 0x40009).W(5).ExtraText("4000"), mark).size())
            << Transcript(mark);
        EXPECT_EQ(0, Posts(0x40008, mark)) << Transcript(mark);
    }
}

// The key press returns 1 in both situations, so the return value does not tell whether anything
// changed. The forward state has to be read back after each press.
TEST_F(IncomingCallTest, TheForwardKeyChangesNothingOutsideACallWhenSetSo) {
    hostcfg::Set("EnableAlwaysSetFWD", 1);
    talktest::SetForward(2, "3000");
    EXPECT_EQ(1, fwd_OnDssKeyPress(0, nullptr));
    EXPECT_TRUE(fwd_IsForwardOn(0, 2));
    // While a call rings the key switches forward off as usual.
    Income(5, 0, Bob());
    ASSERT_EQ(1, Sessions());
    EXPECT_EQ(1, fwd_OnDssKeyPress(0, nullptr));
    EXPECT_FALSE(fwd_IsForwardOn(0, 2));
}

// Cancel means something different here: on the forward screen it goes back to ringing and keeps
// the call, while on the ringing screen it would refuse it. The second visit types a number and
// sends it, which ends the session with a forward and no refusal.
TEST_F(IncomingCallTest, PreForwardScreenBackAndForward) {
    Income(5, 0, Bob());
    int session = talkLogic_GetFocusedSessionID();
    uint64_t mark = host::Mark();
    Action(session, 11);
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgDialingUI\" * mode=2 number=\"\" key=255 tls=0", mark))
        << Transcript(mark);
    Action(session, TALK_ACTION_CANCEL);
    EXPECT_EQ(1, Sessions());
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgRingingUI\" *", mark)) << Transcript(mark);
    Action(session, 11);
    std::string text = "2002";
    Action(session, TALK_ACTION_TEXT_CHANGE, 0, 0, &text);
    // Carries no number of its own, so the text typed just before is the only target given.
    DataActionNumber none;
    Action(session, 3, 0, 0, &none);
    EXPECT_EQ(0, Sessions());
    EXPECT_EQ(1, Posts(0x40009, mark)) << Transcript(mark);
    EXPECT_EQ(0, Posts(0x40008, mark)) << Transcript(mark);
}

TEST_F(IncomingCallTest, CallCentreInformationFillsItsScreen) {
    host::gui::state().callInfoOn = true;
    Income(5, 0, Bob());
    // The queue length is deliberately not a number and must come out as 0 without spoiling the
    // other fields. The elements are also in another order than the dialog's arguments, so they
    // have to be found by name.
    std::string xml =
        "<info><waitTime>12</waitTime><ccUserId>agent7</ccUserId><callCenterName>Sales</callCenterName>"
        "<numCallsInQueue>x</numCallsInQueue><longestWaitingTime>40</longestWaitingTime></info>";
    uint64_t mark = host::Mark();
    SipMessage(0xA0046, 5, 2, xml.data(), (int)xml.size());
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgACDCallInfo\" * user=\"agent7\" centre=\"Sales\" "
                           "queue=0 wait=12 longest=40",
                           mark))
        << Transcript(mark);
}

// The forward screen (action 11) and the call-centre screen (action 47 or a
// call-information update) over a ringing call: the one opened last shows,
// closing it (action 6, or the focus leaving the forward screen) shows the
// other, and every redraw hands the dialog its own record.
TEST_F(IncomingCallTest, TheForwardAndCallCentreScreensEachDrawWithTheirOwnRecord) {
    // A step is an action code in text form, or one of the words "update" and "unfocus". For 47,
    // 11, 6 the forward screen opens over the call-centre screen and is closed again, so the
    // call-centre screen is drawn last; one more 6 leads back to the ringing screen.
    struct Row {
        std::vector<std::string> steps;
        const char* shown;  // the dialog of the last redraw
    } rows[] = {
        {{"11", "47"}, "CDlgACDCallInfo"},
        {{"47", "11", "6"}, "CDlgACDCallInfo"},
        {{"47", "11", "6", "6"}, "CDlgRingingUI"},
        {{"11", "update"}, "CDlgACDCallInfo"},
        {{"11", "update", "6"}, "CDlgDialingUI"},
        {{"47", "11", "unfocus"}, "CDlgACDCallInfo"},
    };
    std::string xml = "<info><ccUserId>agent7</ccUserId><callCenterName>Sales</callCenterName></info>";
    for (const Row& row : rows) {
        std::string name;
        for (const std::string& step : row.steps) name += step + " ";
        SCOPED_TRACE(name);
        Fresh(&row == rows);
        host::gui::state().callInfoOn = true;
        Income(5, 0, Bob());
        int session = talkLogic_GetFocusedSessionID();
        uint64_t mark = host::Mark();
        for (const std::string& step : row.steps) {
            if (step == "update") {
                SipMessage(PHONE_MSG_CALL_INFORMATION_UPDATE, 5, 2, xml.data(), (int)xml.size());
            } else if (step == "unfocus") {
                // A second call takes the focus and gives it back.
                configParser_SetConfigInt("CallWaitingSwitch", 1);
                Income(6, 0, Bob());
                talkLogic_SetFocusSessionByID(SessionOf(6));
                host::RunUntilIdle();
                talkLogic_SetFocusSessionByID(session);
                host::RunUntilIdle();
            } else {
                Action(session, std::stoi(step));
            }
        }
        // Limited to the first session, because in the unfocus row the second call draws a window
        // of its own.
        std::vector<host::Event> draws =
            Find(EventMatch::GuiCalled("talkUI_UpdateWnd").Arg("session", session), mark);
        // Must stop the test here: calling back() on an empty vector is undefined.
        ASSERT_FALSE(draws.empty()) << Transcript(mark);
        EXPECT_EQ(std::string("\"") + row.shown + "\"", draws.back().Arg("dialog")) << Transcript(mark);
    }
}

namespace {
// Fixture for calls that are already established. It inherits the incoming-call setup and adds
// access to the talk routine and to the commands posted to the media server.
class TalkingTest : public IncomingCallTest {
protected:
    // A call from Bob on account 0, answered and established with the default media.
    int Talking(int callId, int dtmfType = 0, bool video = false) {
        WriteFile(AccountFile(0), "[account]\nEnable=1\nUserName=alice\nRegisterName=alice\nDTMFType=" +
                                      std::to_string(dtmfType) + "\n[sipserver1]\nserver=pbx.example\n");
        Income(callId, 0, Bob());
        talkLogic_AnswerCall(callId);
        host::testkit::Media m;
        m.video = video;
        VOICE_PARAM media = host::testkit::MediaBlock(m);
        SipMessage(0xA0006, callId, 0, &media, (int)sizeof media);
        host::Advance(50);
        return talkLogic_GetFocusedSessionID();
    }
    // Null without a focused session or when that session is not in its talk routine.
    static CTalkRoutine* Talk() {
        CSingleSession* s = Focused();
        return s ? dynamic_cast<CTalkRoutine*>(s->GetRoutine()) : nullptr;
    }
    static int VoicePosts(UINT id, uint64_t mark) { return (int)Find(EventMatch::PostedTo("vaServer", id), mark).size(); }
};
}  // namespace

// Hold and resume share command 0x40006, so each step gets its own mark to tell them apart. A
// local hold sets talk state 1. On a resume the phone also restarts the media itself, which the
// single VPM_MSG_TALK shows.
TEST_F(TalkingTest, HoldAndResumeSendTheirCommandsAndASecondResumeWithin300msActsOnce) {
    Talking(5);
    ASSERT_TRUE(Talk());
    uint64_t mark = host::Mark();
    EXPECT_TRUE(talkLogic_HoldSession(5));
    host::RunUntilIdle();
    EXPECT_EQ(1, Posts(0x40006, mark)) << Transcript(mark);
    EXPECT_TRUE(Focused()->GetCallInfo()->m_bLocalHold);
    EXPECT_EQ(1, Focused()->GetCallInfo()->m_iTalkState);

    mark = host::Mark();
    talkLogic_UnHoldSession(5);
    host::RunUntilIdle();
    EXPECT_EQ(1, Posts(0x40006, mark)) << Transcript(mark);
    EXPECT_FALSE(Focused()->GetCallInfo()->m_bLocalHold);
    EXPECT_EQ(1, CountSeen("post * VPM_MSG_TALK w=5 l=1 *", mark)) << Transcript(mark);

    // Held again and resumed twice inside the guard: the second resume does nothing.
    host::Advance(301);
    talkLogic_HoldSession(5);
    host::Advance(301);
    mark = host::Mark();
    talkLogic_UnHoldSession(5);
    talkLogic_HoldSession(5);
    talkLogic_UnHoldSession(5);
    host::RunUntilIdle();
    EXPECT_EQ(2, Posts(0x40006, mark)) << "resume and hold only: " << Transcript(mark);
}

TEST_F(TalkingTest, ResumingAnSrtpCallLeavesTheMediaToTheFarEnd) {
    Talking(5);
    CCallInfo* call = Focused()->GetCallInfo();
    // Writing a suite name into the call's stored media block is what marks it as encrypted here.
    // The resume command is still sent, but the phone does not restart the media on its own.
    std::strcpy(call->m_tVPMParam.szAudioSrtpEncode, "AES_CM_128_HMAC_SHA1_80");
    talkLogic_HoldSession(5);
    host::Advance(301);
    uint64_t mark = host::Mark();
    talkLogic_UnHoldSession(5);
    host::RunUntilIdle();
    EXPECT_EQ(1, Posts(0x40006, mark)) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("post * VPM_MSG_TALK w=5 l=1 *", mark)) << Transcript(mark);
}

// Message 0xA0008 with 1 is a hold by the far end and with 0 its release. Talk state goes to 2 and
// back to 0, distinct from the 1 of a local hold.
TEST_F(TalkingTest, ARemoteHoldWithoutMediaRestartsTheStoredBlockMarkedHeld) {
    Talking(5);
    uint64_t mark = host::Mark();
    SipMessage(0xA0008, 5, 1);
    // The running media take the new block as network parameters.
    auto talks = Find(EventMatch::PostedTo("vaServer", 0x70016).W(5), mark);
    ASSERT_EQ(1u, talks.size()) << Transcript(mark);
    // The word read next lies at offset 716 and takes four bytes, so at least 720 must be there.
    // Copying it out avoids a misaligned read. If the layout of the media block changes, this
    // offset has to follow.
    ASSERT_GE(talks[0].extra.size(), 720u);
    int32_t word;
    std::memcpy(&word, talks[0].extra.data() + 716, sizeof word);
    EXPECT_EQ(2, word);
    EXPECT_EQ(2, Focused()->GetCallInfo()->m_iTalkState);
    SipMessage(0xA0008, 5, 0);
    EXPECT_EQ(0, Focused()->GetCallInfo()->m_iTalkState);
}

// Type 2 sends the digit through the SIP client only, type 3 through both paths and type 0 through
// the media server only. The two media ids are added up because a digit may go out as a remote
// digit or sound as a local key tone.
TEST_F(TalkingTest, DigitsGoOutByTheAccountsDtmfType) {
    struct {
        int type;
        bool held;
        int sipDtmf;     // 0x40005 posts
        int voiceDtmf;   // VPM_MSG_REMOTE_DTMF or key tone posts
    } rows[] = {{2, false, 1, 0}, {3, false, 1, 1}, {0, false, 0, 1}, {0, true, 0, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE("type " + std::to_string(row.type) + (row.held ? " held" : ""));
        Fresh(&row == rows);
        configParser_SetConfigInt("VolumeButtonSoundOn", 1);  // key tones sound
        int session = Talking(5, row.type);
        if (row.held) talkLogic_HoldSession(5);
        uint64_t mark = host::Mark();
        std::string text;
        Action(session, TALK_ACTION_KEYPRESS, '5', 0, &text);
        EXPECT_EQ(row.sipDtmf, Posts(0x40005, mark)) << Transcript(mark);
        EXPECT_EQ(row.voiceDtmf, VoicePosts(0x70005, mark) + VoicePosts(0x70006, mark)) << Transcript(mark);
        // On hold the sum above is still 1, but it must come from the local tone: nothing may be
        // sent to the far end.
        if (row.held) {
            EXPECT_EQ(0, VoicePosts(0x70005, mark)) << "a held call plays the digit here only";
        }
    }
}

// With a delay of 3 the session stays to show the finished screen with the talk time and to play a
// tone. With 0 it ends at once, so there is no screen or tone to check.
TEST_F(TalkingTest, TheFarEndHangingUpShowsTheDurationOrEndsAtOnce) {
    struct {
        int busyDelay;
        int sessionsAfter;
    } rows[] = {{3, 1}, {0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.busyDelay);
        Fresh(&row == rows);
        configParser_SetConfigInt("BusytoneDelay", row.busyDelay);
        int session = Talking(5);
        host::gui::state().talkTime[session] = "00:01:02";
        uint64_t mark = host::Mark();
        SipMessage(0xA000E, 5, 0);
        EXPECT_EQ(row.sessionsAfter, Sessions());
        if (row.sessionsAfter) {
            EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgFinishedUI\" * text=\"00:01:02\" *", mark))
                << Transcript(mark);
            EXPECT_EQ(1, CountSeen("post * VPM_MSG_TONE w=20 l=1", mark)) << Transcript(mark);
        }
    }
}

// 0xA4B is switched on once, for the established call, and the second call ringing must not switch
// it off. 0xA4A may be switched on more than once, as both calls ring. When all sessions end both
// go off, 0xA4B first.
TEST_F(TalkingTest, TheLampsFollowTalkingAndRinging) {
    uint64_t mark = host::Mark();
    Talking(5);
    configParser_SetConfigInt("CallWaitingSwitch", 1);
    Income(6, 0, Bob());
    EXPECT_EQ(1, CountSeen("notify 0xA4B * w=1 *", mark)) << Transcript(mark);
    EXPECT_GE(CountSeen("notify 0xA4A * w=1 *", mark), 1) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("notify 0xA4B * w=0 *", mark)) << Transcript(mark);
    mark = host::Mark();
    SM()->ExitAllSession(nullptr);
    host::RunUntilIdle();
    EXPECT_TRUE(FoundInOrder({EventMatch::Notified(0xA4B).W(0), EventMatch::Notified(0xA4A).W(0)}, mark))
        << Transcript(mark);
}

TEST_F(TalkingTest, TheHoldAlertSoundsOnTheFocusedHeldCallUntilItIsResumed) {
    struct {
        int on, delay;
        int interval;  // 0: no alert at all
    } rows[] = {{1, 0, 30000}, {1, 2, 2001}, {0, 2, 0}};
    const std::string alert = "log * \"CVPMMSGHandlerSIP::PlayTone(12)\"";
    for (const auto& row : rows) {
        SCOPED_TRACE("switch " + std::to_string(row.on) + " delay " + std::to_string(row.delay));
        Fresh(&row == rows);
        configParser_SetConfigInt("PlayHoldToneSwitch", row.on);
        configParser_SetConfigInt("PlayHoldToneDelay", row.delay);
        configParser_SetConfigInt("CallWaitingSwitch", 1);
        Talking(5);
        talkLogic_HoldSession(5);
        host::RunUntilIdle();
        uint64_t mark = host::Mark();
        // For the silent row the step outlasts the 30000 ms default, so an alert wrongly using the
        // default would be noticed.
        const int step = row.interval ? row.interval : 30001;
        // One millisecond short of the interval there is no alert. Completing it gives the first
        // and a further full step the second, which shows that the alert repeats.
        host::Advance(step - 1);
        EXPECT_EQ(0, CountSeen(alert, mark)) << Transcript(mark);
        host::Advance(1);
        host::Advance(step);
        EXPECT_EQ(row.interval ? 2 : 0, CountSeen(alert, mark)) << Transcript(mark);
        if (!row.interval) continue;

        // A second call takes the focus from the held one: the alert keeps still.
        Income(6, 0, Bob());
        // Confirms that the new call really has the focus; otherwise the silence below would have
        // another cause.
        ASSERT_EQ(6, Focused()->GetCallInfo()->m_iCallId);
        mark = host::Mark();
        host::Advance(step);
        EXPECT_EQ(0, CountSeen(alert, mark)) << Transcript(mark);
        // Ending call 6 gives the focus back to the held call, and the alert returns within one
        // interval. The mark is still the one set while call 6 had the focus, so the count of 1
        // covers both phases.
        talkLogic_ExitSession(6);
        host::Advance(2);
        ASSERT_EQ(5, Focused()->GetCallInfo()->m_iCallId);
        host::Advance(step);
        EXPECT_EQ(1, CountSeen(alert, mark)) << Transcript(mark);

        // Resumed: no alert any more.
        host::Advance(301);
        talkLogic_UnHoldSession(5);
        mark = host::Mark();
        host::Advance(2 * step);
        EXPECT_EQ(0, CountSeen(alert, mark)) << Transcript(mark);
    }
}

// True stops the local video and false starts it. Repeating the current state returns false and
// sends nothing, so each log line appears once. The session passes the request to its routine, and
// a ringing session refuses it.
TEST_F(TalkingTest, TheSessionSwitchesTheLocalVideoThroughItsTalkRoutine) {
    configParser_SetConfigInt("CallWaitingSwitch", 1);
    Talking(5, 0, true);
    CSingleSession* talking = Focused();
    CCallInfo* call = talking->GetCallInfo();
    const std::string stop = "log * \"SetMuteVideo iCallID=5 bMute=1\"";
    const std::string start = "log * \"SetMuteVideo iCallID=5 bMute=0\"";
    uint64_t mark = host::Mark();
    EXPECT_TRUE(talking->ControlSessionVideo(true));
    EXPECT_FALSE(call->m_bLocalVideo);
    EXPECT_FALSE(talking->ControlSessionVideo(true)) << "already stopped";
    EXPECT_EQ(1, CountSeen(stop, mark)) << Transcript(mark);
    EXPECT_TRUE(talking->ControlSessionVideo(false));
    EXPECT_TRUE(call->m_bLocalVideo);
    EXPECT_EQ(1, CountSeen(start, mark)) << Transcript(mark);

    // A ringing session has no video to switch.
    Income(6, 0, Bob());
    auto* ringing = dynamic_cast<CSingleSession*>(SM()->GetSessionByCallID(6));
    ASSERT_TRUE(ringing);
    mark = host::Mark();
    EXPECT_FALSE(ringing->ControlSessionVideo(true));
    EXPECT_EQ(0, CountSeen("log * \"SetMuteVideo *", mark)) << Transcript(mark);
}

TEST_F(TalkingTest, ADoorPhonesArrowKeysGoAsSipInfoAndItsUnlockCodeAsDigits) {
    struct {
        const char* name;
        bool listed;
        int infos, digits;
    } rows[] = {{"a listed door phone", true, 1, 4}, {"a plain call", false, 0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(&row == rows);
        if (row.listed) {
            DoorPhoneInfo door;
            door.number = "1001";
            // The x is no key and is skipped, which leaves four digits: # as 11, then 1 and 2,
            // then * as 10.
            door.unlockCode = "#1x2*";
            host::gui::state().doorPhones.push_back(door);
        }
        int session = Talking(5, 0);
        // The call record learns from the list that it talks to a door phone.
        EXPECT_EQ(row.listed, Focused()->GetCallInfo()->SetVideoPhoneContact());
        uint64_t mark = host::Mark();
        Action(session, 27, 1);
        Action(session, 27, 5);  // no such arrow
        // The expected record is 512 bytes, filled with zeros, with the content type at 0 and the
        // body at 64. Each replacement is exactly as long as the part it covers, so the total size
        // does not change.
        std::string record(512, '\0');
        record.replace(0, 24, "application/gs-key-event");
        record.replace(64, 12, "Signal=RIGHT");
        EXPECT_EQ(row.infos,
                  (int)Find(EventMatch::PostedTo("app_sipClient0", 0x40021).W(5).Extra(record), mark).size())
            << Transcript(mark);
        // The check before it looks for the right content, this one counts them all. Together they
        // show that the unknown arrow 5 sent nothing.
        EXPECT_EQ(row.infos, Posts(0x40021, mark)) << Transcript(mark);

        mark = host::Mark();
        Action(session, 28);
        EXPECT_EQ(row.digits, Posts(0x40005, mark)) << Transcript(mark);
        if (row.digits) {
            auto dtmf = [](int code) { return EventMatch::PostedTo("app_sipClient0", 0x40005).W(5).L(code); };
            EXPECT_TRUE(FoundInOrder({dtmf(11), dtmf(1), dtmf(2), dtmf(10)}, mark)) << Transcript(mark);
        }
    }
}

TEST_F(TalkingTest, TheTransferDigitsSkipWhatIsNoKey) {
    configParser_SetConfigString("TransferDTMF", "9*E#");
    // DTMF type 2 sends digits through the SIP client, where they can be counted. Of "9*E#" the E
    // is no key, so three go out: 9, then * as 10 and # as 11.
    Talking(5, 2);
    ASSERT_TRUE(Talk());
    uint64_t mark = host::Mark();
    Talk()->SendTranDTMF();
    EXPECT_EQ(3, Posts(0x40005, mark)) << Transcript(mark);
    auto dtmf = [](int code) { return EventMatch::PostedTo("app_sipClient0", 0x40005).W(5).L(code); };
    EXPECT_TRUE(FoundInOrder({dtmf(9), dtmf(10), dtmf(11)}, mark)) << Transcript(mark);
}

TEST_F(TalkingTest, NewVideoRectanglesReachTheMediaOnlyOnAVideoCallAndOnlyWhenTheyChange) {
    for (bool video : {true, false}) {
        SCOPED_TRACE(video ? "video call" : "audio call");
        // Video comes first in the list, so the flag also marks the first round.
        Fresh(video);
        int session = Talking(5, 0, video);
        CCallInfo* call = Focused()->GetCallInfo();
        // Edges, not sizes: the local picture runs from 640 to 800, so its width in the media
        // block below is 160. The array order matters, remote before local.
        const chRect rects[2] = {{0, 0, 640, 480}, {640, 0, 800, 120}};  // remote, local
        const std::string resized = "log 38 6 \"ResizeVideoRect iCallId=5\"";
        uint64_t mark = host::Mark();
        Action(session, 19, 0, 0, const_cast<chRect*>(rects));
        Action(session, 19, 0, 0, const_cast<chRect*>(rects));  // unchanged: nothing to do
        EXPECT_EQ(video ? 1 : 0, CountSeen(resized, mark)) << Transcript(mark);
        // On an audio call the rectangles passed in are ignored, and the call keeps its earlier
        // values 480 and 202.
        EXPECT_EQ(video ? 640 : 480, call->m_rcRemoteVideo.right);
        EXPECT_EQ(video ? 120 : 202, call->m_rcLocalVideo.bottom);
        if (video) {
            EXPECT_EQ(640, call->m_tVPMParam.rcVideoRemote.width);
            EXPECT_EQ(160, call->m_tVPMParam.rcVideoLocal.width);
        }
    }
}

// Selector 10003 is answered with 1 although no session results, so the reply says that the
// request was taken and not that a call exists. When the key guard takes the request there is no
// reply at all.
TEST_F(IncomingCallTest, MakeCallRequestsAreAnswered1UnlessTheKeyGuardTakesThem) {
    struct {
        const char* text;
        unsigned selector;
        bool keyGuard;
        int replies;
        int sessions;
    } rows[] = {
        // Account 1 ("bob") is not registered: no account is chosen, nothing read through null.
        {"1001@bob", 0xFFFFFFFFu, false, 1, 1},
        {"sip:1001@pbx.example&specify_number=alice", 0xFFFFFFFFu, false, 1, 1},
        {"1001", 10003, false, 1, 0},
        {"1001", 105, true, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        Fresh(&row == rows);
        host::gui::state().keyGuardTakesMakeCall = row.keyGuard;
        configParser_SetConfigInt("AURIShowMsgBoxEnable", 0);  // no question before remote requests
        uint64_t mark = host::Mark();
        SipMessage(0xA0002, row.selector, 0, row.text, (int)strlen(row.text) + 1);
        // The first reply is the stack's answer; later ones are only recorded.
        auto replies = Find(EventMatch::Replied(0xA0002), mark);
        EXPECT_EQ(row.replies, replies.empty() ? 0 : 1) << Transcript(mark);
        // Compares all replies with those of value 1, so a single reply with any other value
        // fails, however many were recorded.
        EXPECT_EQ(replies.size(), Find(EventMatch::Replied(0xA0002).Value(1), mark).size()) << Transcript(mark);
        EXPECT_EQ(row.sessions, Sessions());
    }
}
