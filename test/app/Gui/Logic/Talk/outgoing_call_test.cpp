// Outgoing calls: the call out to the invite, its failure screens, the
// connecting and ringback routines, shared-line call out and auto redial.
#include <functional>
#include <cstring>
#include <string>

#include "AutoRedialManager.h"
#include "ConnectingRoutine.h"
#include "DialRuleController.h"
#include "DsskeyBindManager.h"
#include "FinishedRoutine.h"
#include "config/config_parser.h"
#include "event_match.h"
#include "host/device_state.h"
#include "host/gui_state.h"
#include "msgdefs/sip_records.h"
#include "records.h"
#include "talk_test_support.h"

using host::testkit::CountSeen;
using host::testkit::EventMatch;
using host::testkit::Find;
using host::testkit::Transcript;
using talktest::TalkTest;

namespace {
// Message number that the invite searches match on. An invite is posted to the client thread of
// the account it leaves on, with the call id in w, the flags in l and the target as its extra
// bytes.
const UINT kInvite = 0x40003;

// The first helpers are public because the row tables below hold captureless lambdas that get the
// fixture as an OutgoingCallTest pointer. Through such a base pointer a derived test class could
// not reach protected members.
class OutgoingCallTest : public TalkTest {
public:
    void Unregister(int id) {
        // A failed registration is posted to the application thread as a line state change. It has
        // taken effect only once the loop has run idle, so the helper waits before it returns.
        host::Post("app_Dalmor", BROAD_MSG_LINE_STATE, RIR_WPARAM_OF(id), LS_REGISTER_FAILED, nullptr, 0,
                   "sip");
        host::RunUntilIdle();
    }
    void Incoming(const sipua_ext_user_info_t* rec) { SipMessage(0xA000D, 77, 0, rec, (int)sizeof *rec); }
    void Park() { ParkNotice(0, 1, "*85", "Parked"); }
    // Writes a block-out file with a single rule and loads it. The reload is needed because the
    // file alone tells the controller nothing. The rule goes into an XML attribute unescaped, so
    // pass plain digits and patterns such as 1xx.
    void BlockOut(const std::string& rule) {
        WriteFile("/config/data/DialBlock.xml", "<dialblock><data rule=\"" + rule + "\"/></dialblock>");
        GetControllerInstance()->LoadDialRule(DIAL_RULE_BLOCKOUT);
    }

protected:
    // Account 2 as the direct-IP account, reloaded as provisioning would.
    void AddDirectIPAccount() {
        // The switch and the account file have to be in place before the broadcast, since the
        // broadcast is what makes the application read account 2 again.
        configParser_SetConfigInt("EnableDirectIPCall", 1);
        WriteFile(AccountFile(2), "[account]\nEnable=1\nDirectIP=1\nUserName=ip\nRegisterName=ip\n");
        host::Broadcast(BROAD_MSG_CONFIG_CHANGE, ST_ACCOUNT, 2);
        host::RunUntilIdle();
    }
    // Looks at one client thread, by default that of account 0. A call expected on another account
    // needs that account's thread name, or the result is empty even though an invite went out.
    static std::vector<host::Event> Invites(uint64_t mark, const std::string& thread = "app_sipClient0") {
        return Find(EventMatch::PostedTo(thread, kInvite), mark);
    }
    static std::string Target(const host::Event& e) {
        // Building the string from all bytes and then going through c_str() cuts it at the first
        // NUL. Without that, a terminator in the payload would become part of the string and the
        // comparison with a literal would fail.
        return std::string(e.extra.begin(), e.extra.end()).c_str();
    }
};
}  // namespace

TEST_F(OutgoingCallTest, TheTargetOfEachKindOfNumber) {
    struct Row {
        const char* name;
        const char* number;
        int account;
        bool directIP;
        const char* thread;
        const char* target;
        const char* remote;
    } rows[] = {
        {"a plain number", "1001", 0, false, "app_sipClient0", "sip:1001@pbx.example", "1001"},
        {"user@host keeps its host", "1001@other.example", 0, false, "app_sipClient0",
         "sip:1001@other.example", "1001@other.example"},
        {"user@host of the account's server", "sip:1001@pbx.example", 0, false, "app_sipClient0",
         "sip:1001@pbx.example", "1001"},
        {"an address typed with stars", "192*168*1*20", 0, true, "app_sipClient2",
         "sip:192.168.1.20@192.168.1.20:5060", "192.168.1.20"},
        {"no account registered: direct IP with the chosen account's server", "1001", -1, true,
         "app_sipClient2", "sip:1001@pbx.example", "1001"},
        {"the direct-IP account has no server", "1001", 2, true, "app_sipClient2", "sip:1001@", "1001"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The argument is true for the first row alone, which still has the fixture SetUp has just
        // built. Later rows start over, so no call or setting of one row reaches the next.
        Fresh(&row == rows);
        if (row.directIP) AddDirectIPAccount();
        // An account of -1 does double duty: it takes account 0 out of service here and is passed
        // to the call out as "choose one". With account 2 added, the call then leaves on
        // app_sipClient2 but keeps pbx.example as its host.
        if (row.account == -1) Unregister(0);
        // The mark comes after the set-up steps, so events from adding or unregistering accounts
        // are not counted as part of the call.
        uint64_t mark = host::Mark();
        EXPECT_EQ(1, talkLogic_CallOut(row.number, "", row.account));
        host::RunUntilIdle();
        auto invites = Invites(mark, row.thread);
        // This is an ASSERT because the next lines read invites[0], which does not exist when the
        // search came back empty.
        ASSERT_EQ(1u, invites.size()) << Transcript(mark);
        EXPECT_EQ(row.target, Target(invites[0]));
        // The call id in w ties the invite to the call record; the later messages of the client
        // refer to the call by it.
        EXPECT_EQ((WPARAM)Call()->m_iCallId, invites[0].w);
        EXPECT_EQ(ROUTINE_CONNECTING, State());
        EXPECT_EQ(row.remote, Call()->m_tRemoteInfo.m_strName);
        EXPECT_EQ(CT_OUTGOING, Call()->m_eCallType);
        EXPECT_EQ(
            1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgConnectUI\" * tranleg=0 tls=0 state=6", mark))
            << Transcript(mark);
    }
}

// Shows how the optional parameters end up in the URI and in l. Each one adds a suffix in a fixed
// order, and the flag bits add up independently of the suffix text.
TEST_F(OutgoingCallTest, SuffixesAndInviteFlagsOfTheParameters) {
    struct Row {
        const char* name;
        int blfIndex;
        unsigned char flags;
        const char* local;
        const char* code;
        const char* target;
        // In the second row the BLF index gives 0x20, the local number 0x80 and uFlags 1 gives 4,
        // so l is 164. In the third row uFlags 2 gives 8 and the code adds nothing, so l is 8.
        int lParam;  // call mode 0 + flags
    } rows[] = {
        {"none", -1, 0, "", "", "sip:1001@pbx.example", 0},
        {"BLF index, flags and local number in order", 3, 1, "200", "",
         "sip:1001@pbx.example;BLF-Index=3;local_number=200", 0x20 + 0x80 + 4},
        {"a code adds no flag", -1, 2, "", "77", "sip:1001@pbx.example;code=77", 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(&row == rows);
        CallOut_Param param;
        param.iBLFIndex = row.blfIndex;
        param.uFlags = row.flags;
        param.strLocalNumber = row.local;
        param.strCode = row.code;
        uint64_t mark = host::Mark();
        talkLogic_CallOut("1001", "", 0, &param);
        host::RunUntilIdle();
        auto invites = Invites(mark);
        ASSERT_EQ(1u, invites.size()) << Transcript(mark);
        EXPECT_EQ(row.target, Target(invites[0]));
        EXPECT_EQ(row.lParam, (int)invites[0].l);
    }
}

TEST_F(OutgoingCallTest, ALongNumberIsPlacedWhole) {
    // 300 digits make a URI of 316 characters: 4 for "sip:", 300 for the number and 12 for
    // "@pbx.example". A shorter fixed buffer anywhere on the way would cut it and fail the
    // comparison.
    std::string number(300, '7');
    uint64_t mark = host::Mark();
    talkLogic_CallOut(number, "", 0);
    host::RunUntilIdle();
    auto invites = Invites(mark);
    ASSERT_EQ(1u, invites.size()) << Transcript(mark);
    EXPECT_EQ("sip:" + number + "@pbx.example", Target(invites[0]));
    EXPECT_EQ(number, Call()->m_tRemoteInfo.m_strName);

    // The same on the "@" form and with an account to choose.
    TearDown();
    // Tearing down and setting up by hand gives the second call a new platform. The pair stays
    // balanced, because the test framework runs TearDown once more at the end for this SetUp.
    SetUp();
    mark = host::Mark();
    // Account -1 leaves the choice to the call out. The invite is still looked for on account 0's
    // thread, so that is the account it has to pick.
    talkLogic_CallOut("sip:" + number + "@far.example", "", -1);
    host::RunUntilIdle();
    invites = Invites(mark);
    ASSERT_EQ(1u, invites.size()) << Transcript(mark);
    EXPECT_EQ("sip:" + number + "@far.example", Target(invites[0]));
}

// A call that cannot be placed still gets a session, which goes straight to the finished routine
// and shows the reason. The three rows cover the network, the account and the dial rules.
TEST_F(OutgoingCallTest, FailuresShowTheirScreenAndSendNoInvite) {
    struct Row {
        const char* name;
        // A plain function pointer, so the lambdas can capture nothing and get the fixture as
        // their argument.
        void (*setup)(OutgoingCallTest*);
        const char* text;
    } rows[] = {
        {"no network", [](OutgoingCallTest*) { host::device::SetNetworkReady(false); },
         "Network Unavailable"},
        {"no usable account and no direct IP", [](OutgoingCallTest* t) { t->Unregister(0); },
         "Invalid account"},
        {"a block-out rule", [](OutgoingCallTest* t) { t->BlockOut("1001"); }, "Forbidden Number"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(&row == rows);
        // The obstacle is set up after Fresh, which would otherwise wipe it out, and before the
        // mark.
        row.setup(this);
        uint64_t mark = host::Mark();
        // The result is 1 although no invite goes out: it says that a session was created, not
        // that the number was dialled. Only the empty number, tested further down, returns 0.
        EXPECT_EQ(1, talkLogic_CallOut("1001", "", -1));
        host::RunUntilIdle();
        EXPECT_TRUE(Find(EventMatch::PostedTo("app_sipClient0", kInvite), mark).empty()) << Transcript(mark);
        EXPECT_EQ(ROUTINE_FINISHED, State());
        // FinishedData() has to be checked before its text is read, because it can be null when no
        // finished screen is in front.
        ASSERT_TRUE(FinishedData());
        EXPECT_EQ(row.text, FinishedData()->strText);
        EXPECT_EQ(
            1, CountSeen(std::string("gui talkUI_UpdateWnd * dialog=\"CDlgFinishedUI\" * failed=1 text=\"") +
                             row.text + "\" *",
                         mark))
            << Transcript(mark);
    }
}

TEST_F(OutgoingCallTest, AnEmergencyNumberGoesOutDespiteABlockOutRuleWithoutCallCompletion) {
    // The pattern 1xx covers 112, so without the emergency list the call would end on the
    // "Forbidden Number" screen. The list has to win over the block-out rule.
    BlockOut("1xx");
    configParser_SetConfigString("EmergencyNumberList", "112");
    uint64_t mark = host::Mark();
    talkLogic_CallOut("112", "", 0);
    host::RunUntilIdle();
    auto invites = Invites(mark);
    ASSERT_EQ(1u, invites.size()) << Transcript(mark);
    EXPECT_EQ("sip:112@pbx.example", Target(invites[0]));
    EXPECT_EQ(0, CountSeen("gui CallCompletion_Subscibe *", mark)) << Transcript(mark);

    // No second call while this one connects; once it is cancelled a plain number subscribes.
    mark = host::Mark();
    // A call that is still connecting blocks a further call out: the request leaves no invite and
    // no second session. Tests that need two calls therefore answer the first one beforehand.
    talkLogic_CallOut("2000", "", 0);
    host::RunUntilIdle();
    EXPECT_TRUE(Invites(mark).empty()) << Transcript(mark);
    EXPECT_EQ(1, Sessions());
    Action(talkLogic_GetFocusedSessionID(), TALK_ACTION_CANCEL);
    // The cancelled session must be gone before the next call out, or that call would be dropped
    // like the one above.
    ASSERT_EQ(0, Sessions());
    mark = host::Mark();
    talkLogic_CallOut("2000", "", 0);
    host::RunUntilIdle();
    EXPECT_EQ(1u, Invites(mark).size()) << Transcript(mark);
    // 2000 is neither an emergency number nor covered by 1xx, so this ordinary call subscribes to
    // call completion exactly once, in contrast to the call to 112.
    EXPECT_EQ(1, CountSeen("gui CallCompletion_Subscibe *", mark)) << Transcript(mark);
}

// An empty number is refused before a session exists, so there is no failure screen either and the
// result is 0.
TEST_F(OutgoingCallTest, AnEmptyNumberPlacesNothing) {
    uint64_t mark = host::Mark();
    EXPECT_EQ(0, talkLogic_CallOut("", "", 0));
    EXPECT_EQ(0, Sessions());
    EXPECT_TRUE(Invites(mark).empty());
}

namespace {
// Patterns for the event transcript, where a star stands for any text. The tone is told by w: 32
// and 46 are the two ringback tones and 0 stops the tone. For the talk message l tells start (1)
// from stop (0).
const char* const kRingbackTone = "post * VPM_MSG_TONE w=32 *";
const char* const kSecondRingbackTone = "post * VPM_MSG_TONE w=46 *";
const char* const kToneStop = "post * VPM_MSG_TONE w=0 l=0";
const char* const kTalkStart = "post * VPM_MSG_TALK * l=1 *";
const char* const kTalkStop = "post * VPM_MSG_TALK * l=0";

// Starts every test with an unanswered call to 1001 on account 0, in the connecting routine. Tests
// then feed in the messages of the SIP side through ForCall, which addresses them to that call.
class ConnectingTest : public OutgoingCallTest {
protected:
    void SetUp() override {
        // The base has to come first, since the call needs the platform and the account it sets
        // up.
        OutgoingCallTest::SetUp();
        talkLogic_CallOut("1001", "", 0);
        host::RunUntilIdle();
    }
    // The kind decides what is heard: 0 plays the ringback tone, 2 the second ringback tone and 1
    // starts early media from the block. Without a block the message is sent with a length of 0.
    void Ringback(LPARAM kind, const VOICE_PARAM* media = nullptr) {
        ForCall(0xA0005, kind, media, media ? (int)sizeof *media : 0);
    }
    void Answer(const VOICE_PARAM& media) { ForCall(0xA0006, 0, &media, (int)sizeof media); }
};
}  // namespace

// A ringback in the connecting routine moves the call to the ringback routine and makes exactly
// one sound, either a tone or the far end's media.
TEST_F(ConnectingTest, RingbackPlaysItsToneOnFocusOrTheEarlyMedia) {
    VOICE_PARAM media = host::testkit::MediaBlock();
    struct Row {
        const char* name;
        LPARAM kind;
        const char* tone;  // the tone played, or null for the early media
    } rows[] = {
        {"ringback", 0, kRingbackTone},
        {"second ringback", 2, kSecondRingbackTone},
        {"early media", 1, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(&row == rows);
        uint64_t mark = host::Mark();
        Ringback(row.kind, row.kind == 1 ? &media : nullptr);
        EXPECT_EQ(ROUTINE_RINGBACK, State());
        EXPECT_EQ(SESSION_RINGBACK, talkLogic_GetSessionStateBySessionID(talkLogic_GetFocusedSessionID()));
        // Adding the counts of both tones catches a wrong or additional tone; the check after it
        // then says which one was played. For the early media row the sum has to be 0 and one talk
        // start takes its place.
        EXPECT_EQ(row.tone ? 1 : 0, CountSeen(kRingbackTone, mark) + CountSeen(kSecondRingbackTone, mark))
            << Transcript(mark);
        if (row.tone) {
            EXPECT_EQ(1, CountSeen(row.tone, mark)) << Transcript(mark);
        }
        EXPECT_EQ(row.tone ? 0 : 1, CountSeen(kTalkStart, mark)) << Transcript(mark);
        EXPECT_EQ(row.kind == 1, Call()->m_bEarlyMedia);
        EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgConnectUI\" * state=7", mark))
            << Transcript(mark);
    }
}

// Media that already runs must not be restarted by a repeated message or by the answer, since a
// restart would interrupt the sound.
TEST_F(ConnectingTest, EarlyMediaIsStartedOnceAndKeptByTheAnswer) {
    VOICE_PARAM media = host::testkit::MediaBlock();
    Ringback(1, &media);
    // Again in the ringback routine, and a ringback without media: nothing restarts or plays.
    uint64_t mark = host::Mark();
    Ringback(1, &media);
    // By default a ringback without media leaves running early media alone. The next test switches
    // on the setting that reverses this.
    Ringback(0);
    EXPECT_EQ(0, CountSeen(kTalkStart, mark) + CountSeen(kRingbackTone, mark)) << Transcript(mark);
    EXPECT_TRUE(Call()->m_bEarlyMedia);

    mark = host::Mark();
    Answer(media);
    EXPECT_EQ(ROUTINE_TALKING, State());
    // The answer brings the same block that early media was started with, so the stream simply
    // continues: the call changes to talking without a stop or a start.
    EXPECT_EQ(0, CountSeen(kTalkStart, mark) + CountSeen(kTalkStop, mark)) << Transcript(mark);
    // From the answer on the stream belongs to the talk, so the early media flag has to go
    // although the media itself was not touched.
    EXPECT_FALSE(Call()->m_bEarlyMedia);
    EXPECT_EQ(1, autest::Sent("http GET url=\"http://au.test/e16?*\" *", mark)) << Transcript(mark);
}

TEST_F(ConnectingTest, ARingbackAfterEarlyMediaStopsItWhenConfigured) {
    // With this setting a ringback without media, coming after early media, ends the stream and
    // goes back to the local tone.
    configParser_SetConfigInt("Deal180After183", 1);
    VOICE_PARAM media = host::testkit::MediaBlock();
    Ringback(1, &media);
    uint64_t mark = host::Mark();
    Ringback(0);
    EXPECT_EQ(1, CountSeen(kTalkStop, mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen(kRingbackTone, mark)) << Transcript(mark);
    EXPECT_FALSE(Call()->m_bEarlyMedia);

    // A different block at the answer starts the talk with it.
    host::testkit::Media other;
    // Changing only the remote port is enough to make the block differ from the one used for early
    // media, so the answer cannot be taken for a continuation of it.
    other.remotePort = 12000;
    VOICE_PARAM answered = host::testkit::MediaBlock(other);
    mark = host::Mark();
    Answer(answered);
    EXPECT_EQ(ROUTINE_TALKING, State());
    // The ringback tone is playing at this point and has to be stopped by the answer, or it would
    // sound on into the talk.
    EXPECT_EQ(1, CountSeen(kToneStop, mark)) << Transcript(mark);
    // Matches the payload byte for byte with the answer's block, which proves that the talk was
    // not started with the earlier early media block.
    auto talks = Find(EventMatch::PostedTo("vaServer", 0x70001).L(1).Extra(&answered, sizeof answered), mark);
    EXPECT_EQ(1u, talks.size()) << Transcript(mark);
}

TEST_F(ConnectingTest, LosingAndRegainingTheFocusStopsAndRestartsTheTone) {
    // Call waiting is switched on first so that the second call is let in beside the one that is
    // ringing out.
    configParser_SetConfigInt("CallWaitingSwitch", 1);
    Ringback(0);
    host::testkit::SipParty bob;
    bob.user = "2002";
    bob.server = "pbx.test";
    sipua_ext_user_info_t rec = host::testkit::ExtUserInfo(bob);
    SipMessage(0xA000D, 77, 0, &rec, (int)sizeof rec);
    ASSERT_EQ(2, Sessions());
    // The incoming call must not take the focus by itself. The test needs the ringback call in
    // front, so that the switch below is what takes the focus away.
    ASSERT_EQ(ROUTINE_RINGBACK, State());
    uint64_t mark = host::Mark();
    // With two sessions the first switch goes to the incoming call and the second comes back to
    // the ringback call.
    talkLogic_SwitchFocusSession(true);
    host::RunUntilIdle();
    ASSERT_NE(ROUTINE_RINGBACK, State());
    EXPECT_EQ(1, CountSeen(kToneStop, mark)) << Transcript(mark);
    mark = host::Mark();
    talkLogic_SwitchFocusSession(true);
    host::RunUntilIdle();
    ASSERT_EQ(ROUTINE_RINGBACK, State());
    // The tone is started again by the focus alone; no new ringback message arrives in between.
    EXPECT_EQ(1, CountSeen(kRingbackTone, mark)) << Transcript(mark);
}

// Two ways lead from an unanswered call to talking: the answer with its media, and a hold from the
// far end that arrives before any answer.
TEST_F(ConnectingTest, TheAnswerOrAFarEndHoldEntersTalking) {
    VOICE_PARAM media = host::testkit::MediaBlock();
    uint64_t mark = host::Mark();
    Answer(media);
    EXPECT_EQ(ROUTINE_TALKING, State());
    EXPECT_EQ(1u,
              Find(EventMatch::PostedTo("vaServer", 0x70001).L(1).Extra(&media, sizeof media), mark).size())
        << Transcript(mark);

    // The first part has left the call talking, so the second needs a new one. Starting over runs
    // this class's SetUp too, and the ringback below relies on the call it places.
    Fresh(false);
    Ringback(0);
    mark = host::Mark();
    ForCall(0xA0008, 1);
    EXPECT_EQ(ROUTINE_TALKING, State());
    // The call enters talking as a held one: the flag and the talk state have to be set together
    // with the change of routine, since the talk screen is drawn once.
    EXPECT_TRUE(Call()->m_bHeld);
    EXPECT_EQ(2, Call()->m_iTalkState);
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgTalkingUI\" *", mark)) << Transcript(mark);
}

TEST_F(ConnectingTest, AFailureGivesItsEndScreenAfterTheBusyEvent) {
    // The failure forces the busy tone: the end screen shows although "BusytoneDelay" is 0.
    configParser_SetConfigInt("ForceToPlayBusytone", 1);
    const char text[] = "Busy Here";
    uint64_t mark = host::Mark();
    // The size includes the terminating NUL, so the text arrives as a complete C string and
    // appears unchanged on the end screen.
    ForCall(0xA0009, 486, text, (int)sizeof text);
    EXPECT_EQ(ROUTINE_FINISHED, State());
    ASSERT_TRUE(FinishedData());
    EXPECT_EQ("Busy Here", FinishedData()->strText);
    // The action URL for the failed call has to be started before the screen is drawn. Both are
    // looked for in one search because separate counts would not show their order.
    EXPECT_TRUE(host::testkit::SeenInOrder({autest::kStarted, "gui talkUI_UpdateWnd * dialog=\"CDlgFinishedUI\" *"}, mark))
        << Transcript(mark);
    EXPECT_EQ(1, autest::Sent("http GET url=\"http://au.test/e15?*\" *", mark)) << Transcript(mark);
    // The call is over on the SIP side: no hang-up of our own.
    EXPECT_TRUE(Find(EventMatch::PostedTo("app_sipClient0", 0x40004), mark).empty()) << Transcript(mark);
}

TEST_F(ConnectingTest, CancellingHangsUpAndWithdrawsCallCompletion) {
    // Read before the cancel, which ends the session; afterwards there is no call record left to
    // ask.
    int callId = Call()->m_iCallId;
    Ringback(0);
    uint64_t mark = host::Mark();
    EXPECT_EQ(0, Action(talkLogic_GetFocusedSessionID(), TALK_ACTION_CANCEL));
    EXPECT_EQ(0, Sessions());
    EXPECT_EQ(1, autest::Sent("http GET url=\"http://au.test/e14?*\" *", mark)) << Transcript(mark);
    // The order matters: first the action URL, then the end of the call completion subscription
    // for this call id, and last the hang-up to the client thread, which carries the same id.
    EXPECT_TRUE(host::testkit::SeenInOrder(
        {autest::kStarted,
         "gui CallCompletion_UnsubscribeByCallId call=" + std::to_string(callId),
         "post app_Dalmor->app_sipClient0 0x40004 * w=" + std::to_string(callId) + " *"},
        mark))
        << Transcript(mark);
    // The ringback tone started above has to end with the call; exactly one stop is expected.
    EXPECT_EQ(1, CountSeen(kToneStop, mark)) << Transcript(mark);
}

TEST_F(ConnectingTest, ARepeatedCalleeIdentityIsIgnoredWithoutARedraw) {
    // The raw display name comes with quotes and a tab. Both are removed before it is stored,
    // which leaves Carol.
    sipua_user_info_t callee = MakeSipUserInfo("\"Carol\t\"", "1001", "pbx.example");
    uint64_t mark = host::Mark();
    ForCall(0xA0015, 0, &callee, (int)sizeof callee);
    EXPECT_EQ("Carol", Call()->m_tRemoteInfo.m_strDisplayName);
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd *", mark)) << Transcript(mark);
    // A new mark keeps the redraw of the first message out of the count. The second, identical
    // message may only leave its log line.
    mark = host::Mark();
    ForCall(0xA0015, 0, &callee, (int)sizeof callee);
    EXPECT_EQ(1, CountSeen("log 3 6 \"PHONE_MSG_CALLEE_ID Same Sip Info\"", mark)) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("gui talkUI_UpdateWnd *", mark)) << Transcript(mark);
}

namespace {
// Makes account 0 a shared line. An ordinary call out then waits in ROUTINE_BLACONNECTING until an
// appearance has been seized, and only after that is the invite sent.
class SharedLineTest : public OutgoingCallTest {
protected:
    void SetUp() override {
        OutgoingCallTest::SetUp();
        configParser_SetConfigInt("AccountBLAType@0", 1);
    }
    // The BLF index is there to be recognised later: if the request's parameters survive the wait
    // for the seize, it shows up in the target and in the flags.
    void CallWithParameters() {
        CallOut_Param param;
        param.iBLFIndex = 3;
        talkLogic_CallOut("1001", "", 0, &param);
        host::RunUntilIdle();
    }
    // Counts the requests that seize a line of account 0. The same base helper with 0 as its
    // second argument counts the releases.
    static int SeizeRequests(uint64_t mark) { return Seizes(0, 1, mark); }
};
}  // namespace

TEST_F(SharedLineTest, AGrantedSeizePlacesTheInviteWithTheRequestsParameters) {
    // Appearance 1 is in use by another phone, so the first free one is 2. That number has to
    // appear in the seize request and in the target, and be free again at the end.
    Appearances(0, 1, 1);
    uint64_t mark = host::Mark();
    CallWithParameters();
    EXPECT_EQ(ROUTINE_BLACONNECTING, State());
    EXPECT_EQ(1, SeizeRequests(mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("post * SIP_MSG_SCA_SEIZE * text=\"appearance-index=2\\0\"", mark));
    // The flag is already set while the request is still unanswered, so it must not be read as a
    // granted seize.
    EXPECT_TRUE(Call()->m_bLineSeized);
    EXPECT_TRUE(Invites(mark).empty()) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgConnectUI\" * state=6", mark))
        << Transcript(mark);

    // The last argument is the answer: 1 grants the seize and 0, used in a later test, refuses it.
    // The mark is still the one from before the call, so the count below covers the whole wait.
    SipMessage(0xA001C, 0, 1);
    auto invites = Invites(mark);
    ASSERT_EQ(1u, invites.size()) << Transcript(mark);
    EXPECT_EQ("sip:1001@pbx.example;appearance-index=2;BLF-Index=3", Target(invites[0]));
    // 16 stands with the appearance and 0x20 with the BLF index, so l is 48. The next test places
    // a call with an appearance alone and gets 16.
    EXPECT_EQ(16 + 0x20, (int)invites[0].l);
    EXPECT_EQ(ROUTINE_CONNECTING, State());

    // Ending the call gives the appearance back.
    mark = host::Mark();
    Action(talkLogic_GetFocusedSessionID(), TALK_ACTION_CANCEL);
    // The release has to be sent exactly once when the call ends; otherwise the appearance would
    // stay taken for the other phones.
    EXPECT_EQ(1, Seizes(0, 0, mark)) << Transcript(mark);
    EXPECT_EQ(2, bsSCA_GetFirstFreeIndex(0)) << "the released appearance is free again";
}

TEST_F(SharedLineTest, AnAppearanceWithoutSeizeGoesOutAtOnceWithoutTheParameters) {
    // Another phone's active appearance needs no seize: the call takes it over at once.
    Appearances(0, 1, 1);
    uint64_t mark = host::Mark();
    // No number is given here: the target is built from the account's own name, alice, together
    // with the index of the appearance.
    EXPECT_TRUE(talkLogic_CallOutBySCALine(0, 1));
    host::RunUntilIdle();
    EXPECT_EQ(0, SeizeRequests(mark)) << Transcript(mark);
    auto invites = Invites(mark);
    ASSERT_EQ(1u, invites.size()) << Transcript(mark);
    EXPECT_EQ("sip:alice@pbx.example;appearance-index=1", Target(invites[0]));
    EXPECT_EQ(16, (int)invites[0].l);
    EXPECT_EQ(ROUTINE_CONNECTING, State());
}

TEST_F(SharedLineTest, NoFreeAppearanceOrARefusedSeizeEndsOnShareLineUnavailable) {
    // No free appearance: nothing is asked; a seize answer now is none of this call's.
    uint64_t mark = host::Mark();
    CallWithParameters();
    EXPECT_EQ(0, SeizeRequests(mark)) << Transcript(mark);
    // The lack of an appearance is not reported at once. The call first enters the waiting routine
    // and a timer ends it, which is why the clock has to move on by 1 ms below.
    EXPECT_EQ(ROUTINE_BLACONNECTING, State());
    // Taking this grant as the call's own would send an invite without an appearance index, so the
    // state must not change.
    SipMessage(0xA001C, 0, 1);
    EXPECT_EQ(ROUTINE_BLACONNECTING, State());
    host::Advance(1);
    EXPECT_EQ(ROUTINE_FINISHED, State());
    ASSERT_TRUE(FinishedData());
    EXPECT_EQ("Share line unavailable", FinishedData()->strText);
    EXPECT_FALSE(FinishedData()->bAllowNewCall);
    EXPECT_TRUE(Invites(mark).empty()) << Transcript(mark);

    // A refused seize.
    Fresh(false);
    Appearances(0, 1, 1);
    mark = host::Mark();
    CallWithParameters();
    // A refusal needs no timer: the call is already on its finished screen when the message has
    // been handled.
    SipMessage(0xA001C, 0, 0);
    EXPECT_EQ(ROUTINE_FINISHED, State());
    ASSERT_TRUE(FinishedData());
    EXPECT_EQ("Share line unavailable", FinishedData()->strText);
    EXPECT_TRUE(Invites(mark).empty()) << Transcript(mark);
}

// A line key is bound to a session by the account that really carries the call, which can differ
// from the account asked for.
TEST_F(OutgoingCallTest, TheLineKeyFollowsTheAccountTheCallGoesOutOn) {
    AddDirectIPAccount();
    CDssKeyLine* line0 = LineKey(0, 0);
    CDssKeyLine* line2 = LineKey(2, 2);
    CDsskeyBindManager* binder = CDsskeyBindManager::GetInstance();
    talkLogic_CallOut("1001", "", 0);
    host::RunUntilIdle();
    VOICE_PARAM media = host::testkit::MediaBlock();
    // The first call is answered so that a second one is allowed; while it was still connecting
    // the call out below would be dropped.
    ForCall(0xA0006, 0, &media, (int)sizeof media);
    CSingleSession* first = Focused();
    ASSERT_EQ(first, binder->GetSessionByDsskey(line0));

    // Asked on account 0, the address goes out on the direct-IP account: the new
    // call takes that account's line key, the held call keeps its own.
    uint64_t mark = host::Mark();
    talkLogic_CallOut("192*168*1*20", "", 0);
    host::RunUntilIdle();
    ASSERT_EQ(2, Sessions());
    // Makes sure that the focus has moved to the new call, because the checks below tell the two
    // calls apart by the focused session.
    ASSERT_NE(first, Focused());
    EXPECT_EQ(1u, Invites(mark, "app_sipClient2").size()) << Transcript(mark);
    EXPECT_EQ(first, binder->GetSessionByDsskey(line0));
    EXPECT_EQ(Focused(), binder->GetSessionByDsskey(line2));
}

TEST_F(OutgoingCallTest, PasswordDiallingShowsAndLogsOnlyTheMaskedNumber) {
    // With prefix 9 and length 4 the four digits after the prefix are hidden: 912345678 becomes 9,
    // four stars and 5678. The invite still needs the real digits, so the call keeps both forms.
    configParser_SetConfigInt("EnablePSWDial", 1);
    configParser_SetConfigString("PSWDialPrefix", "9");
    configParser_SetConfigInt("PSWDialLength", 4);
    configParser_SetConfigInt("SaveCallLogSwitch", 1);
    uint64_t mark = host::Mark();
    talkLogic_CallOut("912345678", "", 0);
    host::RunUntilIdle();
    auto invites = Invites(mark);
    ASSERT_EQ(1u, invites.size()) << Transcript(mark);
    EXPECT_EQ("sip:912345678@pbx.example", Target(invites[0]));
    EXPECT_EQ("912345678", Call()->m_strRealNumber);
    EXPECT_EQ("9****5678", Call()->m_tRemoteInfo.m_strName);
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * remote=\"9****5678\" *", mark)) << Transcript(mark);
    Action(talkLogic_GetFocusedSessionID(), TALK_ACTION_CANCEL);
    EXPECT_EQ(1, CountSeen("gui CallLog_AddLog type=1 * number=\"9****5678\" *", mark)) << Transcript(mark);
    // The number is not stored for redial at all, neither masked nor in full. The plain number
    // further down shows that the storing itself works.
    EXPECT_EQ("", configParser_GetConfigString("RedialNumber"));
    // The mark dates from before the call out, so the log lines of placing and of cancelling the
    // call are both searched for the hidden digits 1234.
    for (const host::Event& e : host::EventsSince(mark))
        if (e.kind == host::EvKind::Log) {
            EXPECT_EQ(std::string::npos, e.text.find("1234")) << e.Render();
        }

    // A plain number is still kept for redial.
    mark = host::Mark();
    talkLogic_CallOut("2000", "", 0);
    host::RunUntilIdle();
    Action(talkLogic_GetFocusedSessionID(), TALK_ACTION_CANCEL);
    EXPECT_EQ("2000", configParser_GetConfigString("RedialNumber"));
}

// Requests from outside the talk code arrive as messages. The text carries the number and the
// selector the account; where the selector leaves it open, the part after the @ decides, first as
// a user name and then as a server.
TEST_F(OutgoingCallTest, TheMakeCallRequestPlacesTheCall) {
    configParser_SetConfigInt("AURIShowMsgBoxEnable", 0);  // no question before remote requests
    WriteAccount(5, "eve", "pbx.five");
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, ST_ACCOUNT, 5);
    // The new account has to be loaded before it can be registered, and registered before the rows
    // can call out on it.
    host::RunUntilIdle();
    Register(5);
    configParser_SetConfigString("DisplayNameValue", "Front desk");
    struct Row {
        const char* name;
        const char* text;
        // 105 stands for account 5 and 0 goes out on account 0, while 0xFFFFFFFF names no account
        // and leaves the choice to the text.
        unsigned selector;
        // Kind 2 goes with a text that has a local number attached. "1001&local_number=200" is
        // split into number and parameter, and the flags come to 0x80 + 4, which is 132.
        LPARAM kind;
        const char* thread;
        const char* target;
        int lParam;
    } rows[] = {
        {"105: account 5 with the display name", "1001", 105, 0, "app_sipClient5", "sip:1001@pbx.five", 0},
        {"user@host picks the account of that user name", "1001@eve", 0xFFFFFFFFu, 0, "app_sipClient5",
         "sip:1001@eve", 0},
        {"user@host without that user name: a usable account of that server", "1001@pbx.example", 0xFFFFFFFFu,
         0, "app_sipClient0", "sip:1001@pbx.example", 0},
        {"a local number", "1001&local_number=200", 0, 2, "app_sipClient0",
         "sip:1001@pbx.example;local_number=200", 0x80 + 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        uint64_t mark = host::Mark();
        // The extra 1 sends the terminating NUL along with the text.
        SipMessage(0xA0002, row.selector, row.kind, row.text, (int)strlen(row.text) + 1);
        auto invites = Find(EventMatch::PostedTo(row.thread, kInvite), mark);
        ASSERT_EQ(1u, invites.size()) << Transcript(mark);
        EXPECT_EQ(row.target, Target(invites[0]));
        EXPECT_EQ(row.lParam, (int)invites[0].l);
        // The sender waits for an answer to this request, so a placed call has to be replied to
        // with 1.
        EXPECT_FALSE(Find(EventMatch::Replied(0xA0002).Value(1), mark).empty()) << Transcript(mark);
        if (row.selector == 105) {
            EXPECT_EQ("Front desk", Call()->m_tRemoteInfo.m_strDisplayName);
        }
        // The rows share one platform in order to keep account 5 registered. Each must end its own
        // call, because a call that is still connecting would block the next one.
        SM()->ExitAllSession(nullptr);
        host::RunUntilIdle();
    }

    // The remote call out only with lParam 1.
    const char number[] = "3003";
    uint64_t mark = host::Mark();
    SipMessage(0xA0040, 0, 0, number, (int)sizeof number);
    EXPECT_TRUE(Invites(mark).empty()) << Transcript(mark);
    SipMessage(0xA0040, 0, 1, number, (int)sizeof number);
    auto invites = Invites(mark);
    ASSERT_EQ(1u, invites.size()) << Transcript(mark);
    EXPECT_EQ("sip:3003@pbx.example", Target(invites[0]));
    // The remote call out shows the number itself as the name, although "Front desk" is still
    // configured as the display name.
    EXPECT_EQ("3003", Call()->m_tRemoteInfo.m_strDisplayName);
}

// A speed dial key must work from screens that are not dialling screens. Each row puts one of them
// in front and hands the key to that session.
TEST_F(OutgoingCallTest, ASpeedDialKeyCallsOutFromTheRingingFinishedAndParkNoticeScreens) {
    configParser_SetConfigInt("CallWaitingSwitch", 1);
    CDssKeyBindSession* speed = BindKey(3, DT_SPEEDDIAL, "2000", 0);
    struct Row {
        const char* name;
        void (*screen)(OutgoingCallTest*);
        // The ringing call and the park notice stay beside the new call, which makes 2. The
        // finished screen gives way to it, which leaves 1.
        int sessions;  // after the call out
    } rows[] = {
        {"ringing",
         [](OutgoingCallTest* t) {
             host::testkit::SipParty caller;
             caller.user = "1001";
             sipua_ext_user_info_t rec = host::testkit::ExtUserInfo(caller);
             t->Incoming(&rec);
         },
         2},
        {"finished",
         [](OutgoingCallTest*) {
             // The network is down only for this call, so that it ends on the finished screen. It
             // has to be back before the key is used, or the key's call would fail the same way.
             host::device::SetNetworkReady(false);
             talkLogic_CallOut("1001", "", 0);
             host::device::SetNetworkReady(true);
         },
         1},
        {"park notice", [](OutgoingCallTest* t) { t->Park(); }, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(&row == rows);
        // Starting over also does away with the key, so it is bound again. The first row still has
        // the one bound above the loop.
        if (&row != rows) speed = BindKey(3, DT_SPEEDDIAL, "2000", 0);
        row.screen(this);
        host::RunUntilIdle();
        ASSERT_EQ(1, Sessions());
        uint64_t mark = host::Mark();
        bool update = true;
        EXPECT_TRUE(Focused()->ProcessNoBindDsskey(speed, update));
        host::RunUntilIdle();
        auto invites = Invites(mark);
        ASSERT_EQ(1u, invites.size()) << Transcript(mark);
        EXPECT_EQ("sip:2000@pbx.example", Target(invites[0]));
        EXPECT_EQ(row.sessions, Sessions());
        EXPECT_EQ(ROUTINE_CONNECTING, State());
        // The key must be bound to the new call and not to the screen it was pressed on, so that
        // it follows the call from here on.
        EXPECT_EQ(Focused(), CDsskeyBindManager::GetInstance()->GetSessionByDsskey(speed));
    }
}

// A running talk is needed here because placing another call would put it on hold. The empty
// number has to be noticed before that, or the user would be left with a held talk and no new
// call.
TEST_F(OutgoingCallTest, AKeyWithoutANumberPlacesAndHoldsNothing) {
    talkLogic_CallOut("1001", "", 0);
    host::RunUntilIdle();
    VOICE_PARAM media = host::testkit::MediaBlock();
    ForCall(0xA0006, 0, &media, (int)sizeof media);
    ASSERT_EQ(ROUTINE_TALKING, State());
    CDssKeyBindSession* empty = BindKey(3, DT_SPEEDDIAL, "", 0);
    uint64_t mark = host::Mark();
    EXPECT_FALSE(CTalklogicManager::GetInstance()->CallOutByDsskey(empty, false, ""));
    host::RunUntilIdle();
    EXPECT_FALSE(Call()->m_bLocalHold);
    EXPECT_EQ(0, CountSeen("post * 0x40006 *", mark)) << Transcript(mark);
    EXPECT_EQ(1, Sessions());
}

namespace {
const char* const kBusyTone = "post * VPM_MSG_TONE w=20 *";

// Auto redial with two attempts at intervals of 10 seconds. A failed call leads to a prompt; once
// accepted it counts down and dials again. In these tests action 3 accepts, 36 dials at once and
// 34 takes the focus away or gives it back.
class AutoRedialTest : public OutgoingCallTest {
protected:
    void SetUp() override {
        OutgoingCallTest::SetUp();
        configParser_SetConfigInt("AutoRedialSwitch", 1);
        configParser_SetConfigInt("AutoRedialTimes", 2);
        configParser_SetConfigInt("AutoRedialInterval", 10);
    }
    void TearDown() override {
        // The manager outlives the test's platform.
        GetAutoRedialManagerInstance()->StopAutoRedial(true);
        OutgoingCallTest::TearDown();
    }
    void Busy() {
        const char text[] = "Busy Here";
        ForCall(0xA0009, 486, text, (int)sizeof text);
    }
    // Looks up the focused session on every call, since the session in front changes as calls fail
    // and are redialled.
    int Act(int action, unsigned w = 0) { return Action(talkLogic_GetFocusedSessionID(), action, w); }
    static AUTOREDIAL_STATUS Status() { return GetAutoRedialManagerInstance()->GetStatus(); }
};
}  // namespace

TEST_F(AutoRedialTest, PromptAcceptAndRedialUntilTheAttemptsAreUsed) {
    talkLogic_CallOut("1001", "", 0);
    host::RunUntilIdle();
    // Kept to compare with later: a redial has to go on with the same call record and not create
    // another.
    CCallInfo* call = Call();
    uint64_t mark = host::Mark();
    Busy();
    ASSERT_EQ(ROUTINE_AUTOREDIAL, State());
    EXPECT_EQ(SESSION_AUTO_REDIAL, talkLogic_GetSessionStateBySessionID(talkLogic_GetFocusedSessionID()));
    EXPECT_EQ(AUTOREDIAL_PROMPT, Status());
    EXPECT_EQ(
        1, CountSeen(
               "gui talkUI_UpdateWnd * dialog=\"CDlgFinishedUI\" * redial=1 remaining=2 interval=10 status=1",
               mark))
        << Transcript(mark);
    EXPECT_EQ(1, CountSeen(kBusyTone, mark)) << Transcript(mark);
    // The prompt has a session, but that session must not count as an existing call here.
    EXPECT_FALSE(talkLogic_SessionExist(true));

    // Accepted: the talk screen counts the interval down.
    mark = host::Mark();
    Act(3);
    EXPECT_EQ(AUTOREDIAL_COUNTDOWN, Status());
    EXPECT_EQ(1, CountSeen(kToneStop, mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * status=2", mark)) << Transcript(mark);
    // 6 seconds are past the 5 second time-out of the prompt but short of the 10 second interval,
    // so neither the time-out nor an automatic redial may have happened.
    host::Advance(6000);
    ASSERT_EQ(ROUTINE_AUTOREDIAL, State()) << "no prompt time-out once accepted";

    // The remaining count goes from 2 to 1 with the first redial and to 0 with the second. A
    // failure with 1 left returns to the countdown; a failure with 0 left ends the session and
    // auto redial with it.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE("redial " + std::to_string(attempt));
        mark = host::Mark();
        Act(36);
        ASSERT_EQ(ROUTINE_CONNECTING, State());
        EXPECT_EQ(call, Call()) << "the same call record";
        auto invites = Invites(mark);
        ASSERT_EQ(1u, invites.size()) << Transcript(mark);
        EXPECT_EQ("sip:1001@pbx.example", Target(invites[0]));
        EXPECT_EQ(2 - attempt, GetAutoRedialManagerInstance()->GetRemainRedialTimes());
        mark = host::Mark();
        Busy();
        if (attempt == 1) {
            // Back without a prompt: no busy tone, no time-out.
            ASSERT_EQ(ROUTINE_AUTOREDIAL, State());
            EXPECT_EQ(0, CountSeen(kBusyTone, mark)) << Transcript(mark);
            EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * remaining=1 interval=10 status=2", mark))
                << Transcript(mark);
        }
    }
    EXPECT_EQ(0, Sessions());
    EXPECT_EQ(AUTOREDIAL_IDLE, Status());
}

TEST_F(AutoRedialTest, AnUnansweredPromptEndsAfterFiveSecondsFocusPausesIt) {
    talkLogic_CallOut("1001", "", 0);
    host::RunUntilIdle();
    Busy();
    ASSERT_EQ(ROUTINE_AUTOREDIAL, State());
    // Uses up 4 of the 5 seconds, so that a time-out that merely resumed later could be told from
    // one that starts again.
    host::Advance(4000);
    // The screen loses the focus: the tone and the time-out stop.
    uint64_t mark = host::Mark();
    Act(34, 0);
    EXPECT_EQ(1, CountSeen(kToneStop, mark)) << Transcript(mark);
    // Without the focus the prompt outlives the remaining second by far, which shows that the
    // time-out is really stopped.
    host::Advance(6000);
    ASSERT_EQ(1, Sessions());
    // Back in focus: the tone again and a full five seconds.
    mark = host::Mark();
    Act(34, 1);
    EXPECT_EQ(1, CountSeen(kBusyTone, mark)) << Transcript(mark);
    // The two steps pin the limit down: the prompt is still there after 4999 ms and gone 1 ms
    // later. A resumed time-out would have ended it after 1000 ms.
    host::Advance(4999);
    ASSERT_EQ(1, Sessions());
    host::Advance(1);
    EXPECT_EQ(0, Sessions());
    EXPECT_EQ(AUTOREDIAL_IDLE, Status());
}

TEST_F(AutoRedialTest, EndingThePromptStopsAutoRedial) {
    talkLogic_CallOut("1001", "", 0);
    host::RunUntilIdle();
    Busy();
    ASSERT_EQ(AUTOREDIAL_PROMPT, Status());
    Act(TALK_ACTION_CANCEL);
    EXPECT_EQ(0, Sessions());
    EXPECT_EQ(AUTOREDIAL_IDLE, Status());

    // Without the switch a failure shows the plain end screen.
    configParser_SetConfigInt("AutoRedialSwitch", 0);
    // A non-zero delay keeps the end screen up for the busy tone, so the routine can be observed
    // before the session closes.
    configParser_SetConfigInt("BusytoneDelay", 3);
    talkLogic_CallOut("1001", "", 0);
    host::RunUntilIdle();
    Busy();
    EXPECT_EQ(ROUTINE_FINISHED, State());
}

TEST_F(AutoRedialTest, APasswordDialCallIsRedialledWithItsRealNumber) {
    configParser_SetConfigInt("EnablePSWDial", 1);
    configParser_SetConfigString("PSWDialPrefix", "9");
    configParser_SetConfigInt("PSWDialLength", 4);
    talkLogic_CallOut("912345678", "", 0);
    host::RunUntilIdle();
    Busy();
    Act(3);
    uint64_t mark = host::Mark();
    // The redial has to use the stored real number. Dialling the remote name instead would send
    // the stars, as the check of the masked name after it makes clear.
    Act(36);
    auto invites = Invites(mark);
    ASSERT_EQ(1u, invites.size()) << Transcript(mark);
    EXPECT_EQ("sip:912345678@pbx.example", Target(invites[0]));
    EXPECT_EQ("9****5678", Call()->m_tRemoteInfo.m_strName);
}

// With the directory look-up on, a password-dialled call never hands its
// real digits to the LDAP search, however it is placed; a plain number is
// still looked up.
TEST_F(AutoRedialTest, APasswordDialledNumberNeverReachesTheLdapSearch) {
    struct Row {
        const char* name;
        // std::function and not a plain pointer, because the auto redial row captures the fixture
        // to reach Busy() and Act().
        std::function<void(const std::string&)> place;
    } rows[] = {
        {"call out", [](const std::string& n) { talkLogic_CallOut(n, "", 0); }},
        {"dial screen",
         [](const std::string& n) {
             talkLogic_EnterDialUI("", 0, (TALK_CALLOUT_TYPE)0);
             host::RunUntilIdle();
             DataActionNumber number{n, ""};
             // On the dial screen action 3 sends off the number that is handed over, while on the
             // auto redial prompt the same action accepts the prompt.
             Action(talkLogic_GetFocusedSessionID(), 3, 0, 0, &number);
         }},
        {"auto redial",
         [this](const std::string& n) {
             talkLogic_CallOut(n, "", 0);
             host::RunUntilIdle();
             Busy();
             Act(3);
             Act(36);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(&row == rows);
        configParser_SetConfigInt("EnablePSWDial", 1);
        configParser_SetConfigString("PSWDialPrefix", "9");
        configParser_SetConfigInt("PSWDialLength", 4);
        configParser_SetConfigInt("LDAPSwitch", 1);
        uint64_t mark = host::Mark();
        row.place("912345678");
        host::RunUntilIdle();
        EXPECT_FALSE(Invites(mark).empty()) << Transcript(mark);
        // A search is allowed as long as it lacks the hidden digits, so the loop also passes when
        // nothing was looked up. The plain number below proves that the look-up is switched on.
        for (const host::Event& e : Find(EventMatch::GuiCalled("Ldap_SearchAsync"), mark))
            EXPECT_EQ(std::string::npos, e.Arg("text").find("1234")) << e.Render();

        SM()->ExitAllSession(nullptr);
        // The auto redial row leaves the manager active; it has to be stopped so that the second
        // number starts without a pending redial.
        GetAutoRedialManagerInstance()->StopAutoRedial(true);
        host::Advance(2);
        mark = host::Mark();
        row.place("2000");
        host::RunUntilIdle();
        EXPECT_FALSE(Find(EventMatch::GuiCalled("Ldap_SearchAsync").Arg("text", "\"2000\""), mark).empty())
            << Transcript(mark);
    }
}

TEST_F(AutoRedialTest, APagingKeyPagesFromTheDialFinishedAndAutoRedialScreens) {
    struct Row {
        const char* name;
        std::function<void()> screen;
        ROUTINE_STATE state;
        int sessions;  // a dial screen and auto redial give way once the page talks
    } rows[] = {
        {"dial", [] { talkLogic_EnterDialUI("", 0, (TALK_CALLOUT_TYPE)0); }, ROUTINE_DIALING, 1},
        {"finished",
         [] {
             // The fixture switches auto redial on; this row needs the plain finished screen, so
             // it is switched off before the call fails.
             configParser_SetConfigInt("AutoRedialSwitch", 0);
             host::device::SetNetworkReady(false);
             talkLogic_CallOut("1001", "", 0);
             host::device::SetNetworkReady(true);
         },
         ROUTINE_FINISHED, 2},
        {"auto redial",
         [this] {
             talkLogic_CallOut("1001", "", 0);
             host::RunUntilIdle();
             Busy();
         },
         ROUTINE_AUTOREDIAL, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(&row == rows);
        // Bound after Fresh in each row, so the key belongs to the current platform. A page needs
        // no SIP account, hence -1; the key's value holds the multicast group and port.
        CDssKeyBindSession* paging = BindKey(3, DT_PAGING, "224.0.1.20:10020", -1);
        row.screen();
        host::RunUntilIdle();
        ASSERT_EQ(row.state, State());
        // Kept only to compare pointers at the end. The dial and auto redial sessions are gone by
        // then, so it must not be dereferenced after the key was used.
        CSingleSession* screen = Focused();
        uint64_t mark = host::Mark();
        bool update = true;
        EXPECT_TRUE(screen->ProcessNoBindDsskey(paging, update));
        host::RunUntilIdle();
        EXPECT_EQ(1, CountSeen("device paging_start dir=0 * mcast=224.0.1.20:10020 *", mark)) << Transcript(mark);
        ASSERT_EQ(row.sessions, Sessions());
        // The binder returns a more general type, and the cast gives null when the key has no
        // single session bound, which the ASSERT catches before the page is used.
        auto* page = dynamic_cast<CSingleSession*>(CDsskeyBindManager::GetInstance()->GetSessionByDsskey(paging));
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->BePageOut());
        EXPECT_NE(screen, page);
    }
}

TEST_F(AutoRedialTest, ADigitOnThePromptOpensThePredialScreenWithIt) {
    talkLogic_CallOut("1001", "", 0);
    host::RunUntilIdle();
    Busy();
    ASSERT_EQ(ROUTINE_AUTOREDIAL, State());
    uint64_t mark = host::Mark();
    // The digit must not be lost: it leaves the prompt and is at the same time the first character
    // of the new number.
    Action(talkLogic_GetFocusedSessionID(), TALK_ACTION_KEYPRESS, '5');
    host::RunUntilIdle();
    ASSERT_EQ(ROUTINE_PREDIAL, State());
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgDialingUI\" * number=\"5\" *", mark))
        << Transcript(mark);
}

TEST_F(OutgoingCallTest, AKeyASharedLineAppearanceAndCallReturnPlaceCalls) {
    // A DSS key: the call, a pause for the key's own work, the channel chosen by the call.
    CDssKeyBindSession* speed = BindKey(3, DT_SPEEDDIAL, "2000", 0);
    uint64_t mark = host::Mark();
    // A null key is refused and leaves no trace; the count below still finds just the one invite
    // of the real key.
    EXPECT_FALSE(talkLogic_CallOut(nullptr));
    EXPECT_TRUE(talkLogic_CallOut(static_cast<void*>(speed)));
    host::RunUntilIdle();
    ASSERT_EQ(1u, Invites(mark).size()) << Transcript(mark);
    // The invite has to be posted before the 100 ms pause, so the pause does not hold back the
    // call itself.
    EXPECT_TRUE(host::testkit::SeenInOrder({"post * SIP_MSG_INVITE *", "sleep 100"}, mark))
        << Transcript(mark);

    // Another phone's appearance of a shared line: the call goes to the account's own name on it.
    Fresh(false);
    configParser_SetConfigInt("AccountBLAType@0", 1);
    mark = host::Mark();
    EXPECT_TRUE(talkLogic_CallOutBySCALine(0, 2));
    host::RunUntilIdle();
    EXPECT_EQ(ROUTINE_BLACONNECTING, State());
    // Neither a seize nor a release is sent, yet the call still waits for the grant below before
    // its invite goes out.
    EXPECT_EQ(0, Seizes(0, 1, mark) + Seizes(0, 0, mark)) << "the line is seized already";
    SipMessage(0xA001C, 0, 1);
    auto invites = Invites(mark);
    ASSERT_EQ(1u, invites.size()) << Transcript(mark);
    EXPECT_EQ("sip:alice@pbx.example;appearance-index=2", Target(invites[0]));
    EXPECT_FALSE(talkLogic_CallOutBySCALine(7, 1));

    // Call return: the account that took the last call, else one chosen.
    struct {
        const char* user;
        const char* thread;
    } rows[] = {{"bob", "app_sipClient1"}, {"nobody", "app_sipClient0"}};
    // The stored user name picks the account: bob belongs to account 1 and its thread gets the
    // invite. No account is called nobody, so the call falls back to account 0.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.user);
        Fresh(false);
        Register(1);
        configParser_SetConfigString("CallReturnNumber", "3003");
        configParser_SetConfigString("CallReturnUser", row.user);
        configParser_SetConfigString("CallReturnServer", "pbx.example");
        mark = host::Mark();
        talkLogic_CallReturn();
        host::RunUntilIdle();
        invites = Find(EventMatch::PostedTo(row.thread, kInvite), mark);
        ASSERT_EQ(1u, invites.size()) << Transcript(mark);
        EXPECT_EQ("sip:3003@pbx.example", Target(invites[0]));
    }
}

TEST_F(OutgoingCallTest, ASharedLineCallShowsTheDirectoryNameWhileItWaits) {
    configParser_SetConfigInt("AccountBLAType@0", 1);
    // An idle appearance is available, so the call stays in the waiting routine for its seize.
    // Without one it would run into the "Share line unavailable" screen.
    Appearances(0, 1, 1, "idle");
    dirtest::SeedContact({"Carol", "1001", "", "", "", "", 0});
    talkLogic_CallOut("1001", "", 0);
    host::RunUntilIdle();
    ASSERT_EQ(ROUTINE_BLACONNECTING, State());
    // The name is looked up when the call is created and is there before any invite has been sent.
    EXPECT_EQ("Carol", Call()->m_tRemoteInfo.m_strDisplayName);
    EXPECT_EQ("1001", Call()->m_tRemoteInfo.m_strName);
}

TEST_F(OutgoingCallTest, ARingingCallToldOfRingbackWaitsInTheRingbackRoutine) {
    host::testkit::SipParty caller;
    caller.user = "1001";
    sipua_ext_user_info_t rec = host::testkit::ExtUserInfo(caller);
    Incoming(&rec);
    ASSERT_EQ(ROUTINE_RINGING, State());
    // Set by hand so that the ringback has something to clear; it must also play the tone, as no
    // media is running.
    Call()->m_bEarlyMedia = true;
    uint64_t mark = host::Mark();
    ForCall(0xA0005, 0);
    EXPECT_EQ(ROUTINE_RINGBACK, State());
    EXPECT_FALSE(Call()->m_bEarlyMedia);
    EXPECT_EQ(1, CountSeen(kRingbackTone, mark)) << Transcript(mark);
}

// The rule turns 1001 into 5001. Clearing bUseDialPlan sends the number as given, even though the
// rule stays loaded.
TEST_F(OutgoingCallTest, TheDialPlanRewritesUnlessTheParametersSayNo) {
    WriteFile("/config/data/DialPlan.xml", "<dialrule><Data Prefix=\"1001\" Replace=\"5001\"/></dialrule>");
    GetControllerInstance()->LoadDialRule(DIAL_RULE_REPLACE);
    for (bool plan : {true, false}) {
        SCOPED_TRACE(plan ? "dial plan" : "no dial plan");
        CallOut_Param param;
        param.bUseDialPlan = plan;
        uint64_t mark = host::Mark();
        talkLogic_CallOut("1001", "", 0, &param);
        host::RunUntilIdle();
        auto invites = Invites(mark);
        ASSERT_EQ(1u, invites.size()) << Transcript(mark);
        EXPECT_EQ(plan ? "sip:5001@pbx.example" : "sip:1001@pbx.example", Target(invites[0]));
        // Ends the first call so that the second pass is not blocked by a call that is still
        // connecting.
        SM()->ExitAllSession(nullptr);
        host::RunUntilIdle();
    }
}

TEST_F(OutgoingCallTest, ABLFKeyWithAnIndexPicksUpWithoutBindingTheKey) {
    // The watched extension rings with the pickup flag, and the account picks
    // up by dialog: the key's own index goes with the call.
    configParser_SetConfigInt(configParser_GetAccountConfigName("AccountDialogPickup", 0).c_str(), 1);
    CDssKeyBindSession* blf = BindKey(4, DT_BLF, "1001", 0);
    blf->UpdateRemoteStatus((char)0x81);
    uint64_t mark = host::Mark();
    EXPECT_TRUE(CTalklogicManager::GetInstance()->CallOutByDsskey(blf, false, ""));
    host::RunUntilIdle();
    auto invites = Invites(mark);
    ASSERT_EQ(1u, invites.size()) << Transcript(mark);
    EXPECT_EQ("sip:1001@pbx.example;BLF-Index=4", Target(invites[0]));
    // Unlike the speed dial key above, this key stays without a session after its call.
    EXPECT_EQ(nullptr, CDsskeyBindManager::GetInstance()->GetSessionByDsskey(blf));
}

TEST_F(OutgoingCallTest, TheHeadsetsRedialCallsTheLastDialledNumber) {
    // The number and account come from the GUI's record of the last outgoing call, not from the
    // "RedialNumber" setting, which this test leaves alone.
    host::gui::state().lastOutCall = "4004";
    host::gui::state().lastOutCallAccount = 0;
    uint64_t mark = host::Mark();
    host::Post("app_Dalmor", 0x3002A, 0, 0);
    host::RunUntilIdle();
    auto invites = Invites(mark);
    ASSERT_EQ(1u, invites.size()) << Transcript(mark);
    EXPECT_EQ("sip:4004@pbx.example", Target(invites[0]));
}

TEST_F(ConnectingTest, AHangUpKeyEndsTheCallAndAnotherKeyDoesNot) {
    int session = talkLogic_GetFocusedSessionID();
    // The call must start on hands-free, since the second half of the test hangs up by switching
    // it off.
    ASSERT_TRUE(voice_GetHandfreeStatus());
    // The headset key changes the channel only.
    uint64_t mark = host::Mark();
    std::string none;
    Action(session, TALK_ACTION_KEYPRESS, VOICE_KEY_HEADSET, 0, &none);
    EXPECT_EQ(1, Sessions());
    // Hands-free off with the handset down hangs up.
    voice_OnChannelKeyPress(VOICE_KEY_HANDFREE);
    host::RunUntilIdle();
    // The channel has to be off before the key reaches the session. The key press alone does not
    // end the call; what counts is that no channel is left in use.
    ASSERT_FALSE(voice_GetHandfreeStatus());
    Action(session, TALK_ACTION_KEYPRESS, VOICE_KEY_HANDFREE, 0, &none);
    EXPECT_EQ(0, Sessions());
    EXPECT_EQ(1, CountSeen("post app_Dalmor->app_sipClient0 0x40004 *", mark)) << Transcript(mark);
}
