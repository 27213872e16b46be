// Outgoing calls: the call out to the invite, its failure screens, the
// connecting and ringback routines, shared-line call out and auto redial.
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
const UINT kInvite = 0x40003;

class OutgoingCallTest : public TalkTest {
public:
    void Unregister(int id) {
        host::Post("app_Dalmor", BROAD_MSG_LINE_STATE, RIR_WPARAM_OF(id), LS_REGISTER_FAILED, nullptr, 0, "sip");
        host::RunUntilIdle();
    }
    void BlockOut(const std::string& rule) {
        WriteFile("/config/data/DialBlock.xml", "<dialblock><data rule=\"" + rule + "\"/></dialblock>");
        GetControllerInstance()->LoadDialRule(DIAL_RULE_BLOCKOUT);
    }

protected:
    void Fresh(bool first) {
        if (first) return;
        TearDown();
        SetUp();
    }
    // Account 2 as the direct-IP account, reloaded as provisioning would.
    void AddDirectIPAccount() {
        configParser_SetConfigInt("EnableDirectIPCall", 1);
        WriteFile(AccountFile(2), "[account]\nEnable=1\nDirectIP=1\nUserName=ip\nRegisterName=ip\n");
        host::Broadcast(BROAD_MSG_CONFIG_CHANGE, ST_ACCOUNT, 2);
        host::RunUntilIdle();
    }
    static std::vector<host::Event> Invites(uint64_t mark, const std::string& thread = "app_sipClient0") {
        return Find(EventMatch::PostedTo(thread, kInvite), mark);
    }
    static std::string Target(const host::Event& e) {
        return std::string(e.extra.begin(), e.extra.end()).c_str();
    }
    static CCallInfo* Call() { return Focused() ? Focused()->GetCallInfo() : nullptr; }
    static ROUTINE_STATE State() {
        CSingleSession* s = Focused();
        return s && s->GetRoutine() ? s->GetRoutine()->GetRoutineState() : ROUTINE_UNKNOWN;
    }
    static const DataCallFinished* FinishedData() {
        auto* f = Focused() ? dynamic_cast<CFinishedRoutine*>(Focused()->GetRoutine()) : nullptr;
        return f ? &f->GetData() : nullptr;
    }
    // A SIP stack event for the focused call.
    void ForCall(UINT id, LPARAM l, const void* data = nullptr, int size = 0) {
        SipMessage(id, (WPARAM)Call()->m_iCallId, l, data, size);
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
        {"user@host keeps its host", "1001@other.example", 0, false, "app_sipClient0", "sip:1001@other.example",
         "1001@other.example"},
        {"user@host of the account's server", "sip:1001@pbx.example", 0, false, "app_sipClient0",
         "sip:1001@pbx.example", "1001"},
        {"an address typed with stars", "192*168*1*20", 0, true, "app_sipClient2",
         "sip:192.168.1.20@192.168.1.20:5060", "192.168.1.20"},
        {"no account registered: direct IP with the chosen account's server", "1001", -1, true, "app_sipClient2",
         "sip:1001@pbx.example", "1001"},
        {"the direct-IP account has no server", "1001", 2, true, "app_sipClient2", "sip:1001@", "1001"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(&row == rows);
        if (row.directIP) AddDirectIPAccount();
        if (row.account == -1) Unregister(0);
        uint64_t mark = host::Mark();
        EXPECT_EQ(1, talkLogic_CallOut(row.number, "", row.account));
        host::RunUntilIdle();
        auto invites = Invites(mark, row.thread);
        ASSERT_EQ(1u, invites.size()) << Transcript(mark);
        EXPECT_EQ(row.target, Target(invites[0]));
        EXPECT_EQ((WPARAM)Call()->m_iCallId, invites[0].w);
        EXPECT_EQ(ROUTINE_CONNECTING, State());
        EXPECT_EQ(row.remote, Call()->m_tRemoteInfo.m_strName);
        EXPECT_EQ(CT_OUTGOING, Call()->m_eCallType);
        EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgConnectUI\" * tranleg=0 tls=0 state=6", mark))
            << Transcript(mark);
    }
}

TEST_F(OutgoingCallTest, SuffixesAndInviteFlagsOfTheParameters) {
    struct Row {
        const char* name;
        int blfIndex;
        unsigned char flags;
        const char* local;
        const char* code;
        const char* target;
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
    SetUp();
    mark = host::Mark();
    talkLogic_CallOut("sip:" + number + "@far.example", "", -1);
    host::RunUntilIdle();
    invites = Invites(mark);
    ASSERT_EQ(1u, invites.size()) << Transcript(mark);
    EXPECT_EQ("sip:" + number + "@far.example", Target(invites[0]));
}

TEST_F(OutgoingCallTest, FailuresShowTheirScreenAndSendNoInvite) {
    struct Row {
        const char* name;
        void (*setup)(OutgoingCallTest*);
        const char* text;
    } rows[] = {
        {"no network", [](OutgoingCallTest*) { host::device::SetNetworkReady(false); }, "Network Unavailable"},
        {"no usable account and no direct IP",
         [](OutgoingCallTest* t) { t->Unregister(0); },
         "Invalid account"},
        {"a block-out rule",
         [](OutgoingCallTest* t) { t->BlockOut("1001"); },
         "Forbidden Number"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(&row == rows);
        row.setup(this);
        uint64_t mark = host::Mark();
        EXPECT_EQ(1, talkLogic_CallOut("1001", "", -1));
        host::RunUntilIdle();
        EXPECT_TRUE(Find(EventMatch::PostedTo("app_sipClient0", kInvite), mark).empty()) << Transcript(mark);
        EXPECT_EQ(ROUTINE_FINISHED, State());
        ASSERT_TRUE(FinishedData());
        EXPECT_EQ(row.text, FinishedData()->strText);
        EXPECT_EQ(1, CountSeen(std::string("gui talkUI_UpdateWnd * dialog=\"CDlgFinishedUI\" * failed=1 text=\"") +
                                   row.text + "\" *",
                               mark))
            << Transcript(mark);
    }
}

TEST_F(OutgoingCallTest, AnEmergencyNumberGoesOutDespiteABlockOutRuleWithoutCallCompletion) {
    BlockOut("1xx");
    doubles::SetEmergencyNumber("112");
    uint64_t mark = host::Mark();
    talkLogic_CallOut("112", "", 0);
    host::RunUntilIdle();
    auto invites = Invites(mark);
    ASSERT_EQ(1u, invites.size()) << Transcript(mark);
    EXPECT_EQ("sip:112@pbx.example", Target(invites[0]));
    EXPECT_EQ(0, CountSeen("gui CallCompletion_Subscibe *", mark)) << Transcript(mark);

    // No second call while this one connects; once it is cancelled a plain number subscribes.
    mark = host::Mark();
    talkLogic_CallOut("2000", "", 0);
    host::RunUntilIdle();
    EXPECT_TRUE(Invites(mark).empty()) << Transcript(mark);
    EXPECT_EQ(1, Sessions());
    Action(talkLogic_GetFocusedSessionID(), TALK_ACTION_CANCEL);
    ASSERT_EQ(0, Sessions());
    mark = host::Mark();
    talkLogic_CallOut("2000", "", 0);
    host::RunUntilIdle();
    EXPECT_EQ(1u, Invites(mark).size()) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("gui CallCompletion_Subscibe *", mark)) << Transcript(mark);
}

TEST_F(OutgoingCallTest, AnEmptyNumberPlacesNothing) {
    uint64_t mark = host::Mark();
    EXPECT_EQ(0, talkLogic_CallOut("", "", 0));
    EXPECT_EQ(0, Sessions());
    EXPECT_TRUE(Invites(mark).empty());
}

namespace {
const char* const kRingbackTone = "post * VPM_MSG_TONE w=32 *";
const char* const kSecondRingbackTone = "post * VPM_MSG_TONE w=46 *";
const char* const kToneStop = "post * VPM_MSG_TONE w=0 l=0";
const char* const kTalkStart = "post * VPM_MSG_TALK * l=1 *";
const char* const kTalkStop = "post * VPM_MSG_TALK * l=0";

class ConnectingTest : public OutgoingCallTest {
protected:
    void SetUp() override {
        OutgoingCallTest::SetUp();
        talkLogic_CallOut("1001", "", 0);
        host::RunUntilIdle();
    }
    void Ringback(LPARAM kind, const VOICE_PARAM* media = nullptr) {
        ForCall(0xA0005, kind, media, media ? (int)sizeof *media : 0);
    }
    void Answer(const VOICE_PARAM& media) { ForCall(0xA0006, 0, &media, (int)sizeof media); }
};
}  // namespace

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
        EXPECT_EQ(row.tone ? 1 : 0, CountSeen(kRingbackTone, mark) + CountSeen(kSecondRingbackTone, mark))
            << Transcript(mark);
        if (row.tone) {
            EXPECT_EQ(1, CountSeen(row.tone, mark)) << Transcript(mark);
        }
        EXPECT_EQ(row.tone ? 0 : 1, CountSeen(kTalkStart, mark)) << Transcript(mark);
        EXPECT_EQ(row.kind == 1, Call()->m_bEarlyMedia);
        EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgConnectUI\" * state=7", mark)) << Transcript(mark);
    }
}

TEST_F(ConnectingTest, EarlyMediaIsStartedOnceAndKeptByTheAnswer) {
    VOICE_PARAM media = host::testkit::MediaBlock();
    Ringback(1, &media);
    // Again in the ringback routine, and a ringback without media: nothing restarts or plays.
    uint64_t mark = host::Mark();
    Ringback(1, &media);
    Ringback(0);
    EXPECT_EQ(0, CountSeen(kTalkStart, mark) + CountSeen(kRingbackTone, mark)) << Transcript(mark);
    EXPECT_TRUE(Call()->m_bEarlyMedia);

    mark = host::Mark();
    Answer(media);
    EXPECT_EQ(ROUTINE_TALKING, State());
    EXPECT_EQ(0, CountSeen(kTalkStart, mark) + CountSeen(kTalkStop, mark)) << Transcript(mark);
    EXPECT_FALSE(Call()->m_bEarlyMedia);
    EXPECT_EQ(1, CountSeen("logic ActionUR_SendUrlAndData event=16 *", mark)) << Transcript(mark);
}

TEST_F(ConnectingTest, ARingbackAfterEarlyMediaStopsItWhenConfigured) {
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
    other.remotePort = 12000;
    VOICE_PARAM answered = host::testkit::MediaBlock(other);
    mark = host::Mark();
    Answer(answered);
    EXPECT_EQ(ROUTINE_TALKING, State());
    EXPECT_EQ(1, CountSeen(kToneStop, mark)) << Transcript(mark);
    auto talks = Find(EventMatch::PostedTo("vaServer", 0x70001).L(1).Extra(&answered, sizeof answered), mark);
    EXPECT_EQ(1u, talks.size()) << Transcript(mark);
}

TEST_F(ConnectingTest, LosingAndRegainingTheFocusStopsAndRestartsTheTone) {
    configParser_SetConfigInt("CallWaitingSwitch", 1);
    Ringback(0);
    host::testkit::SipParty bob;
    bob.user = "2002";
    bob.server = "pbx.test";
    sipua_ext_user_info_t rec = host::testkit::ExtUserInfo(bob);
    SipMessage(0xA000D, 77, 0, &rec, (int)sizeof rec);
    ASSERT_EQ(2, Sessions());
    ASSERT_EQ(ROUTINE_RINGBACK, State());
    uint64_t mark = host::Mark();
    talkLogic_SwitchFocusSession(true);
    host::RunUntilIdle();
    ASSERT_NE(ROUTINE_RINGBACK, State());
    EXPECT_EQ(1, CountSeen(kToneStop, mark)) << Transcript(mark);
    mark = host::Mark();
    talkLogic_SwitchFocusSession(true);
    host::RunUntilIdle();
    ASSERT_EQ(ROUTINE_RINGBACK, State());
    EXPECT_EQ(1, CountSeen(kRingbackTone, mark)) << Transcript(mark);
}

TEST_F(ConnectingTest, TheAnswerOrAFarEndHoldEntersTalking) {
    VOICE_PARAM media = host::testkit::MediaBlock();
    uint64_t mark = host::Mark();
    Answer(media);
    EXPECT_EQ(ROUTINE_TALKING, State());
    EXPECT_EQ(1u, Find(EventMatch::PostedTo("vaServer", 0x70001).L(1).Extra(&media, sizeof media), mark).size())
        << Transcript(mark);

    Fresh(false);
    Ringback(0);
    mark = host::Mark();
    ForCall(0xA0008, 1);
    EXPECT_EQ(ROUTINE_TALKING, State());
    EXPECT_TRUE(Call()->m_bHeld);
    EXPECT_EQ(2, Call()->m_iTalkState);
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgTalkingUI\" *", mark)) << Transcript(mark);
}

TEST_F(ConnectingTest, AFailureGivesItsEndScreenAfterTheBusyEvent) {
    // The failure forces the busy tone: the end screen shows although "BusytoneDelay" is 0.
    configParser_SetConfigInt("ForceToPlayBusytone", 1);
    const char text[] = "Busy Here";
    uint64_t mark = host::Mark();
    ForCall(0xA0009, 486, text, (int)sizeof text);
    EXPECT_EQ(ROUTINE_FINISHED, State());
    ASSERT_TRUE(FinishedData());
    EXPECT_EQ("Busy Here", FinishedData()->strText);
    EXPECT_TRUE(host::testkit::SeenInOrder({"logic ActionUR_SendUrlAndData event=15 *",
                                            "gui talkUI_UpdateWnd * dialog=\"CDlgFinishedUI\" *"},
                                           mark))
        << Transcript(mark);
    // The call is over on the SIP side: no hang-up of our own.
    EXPECT_TRUE(Find(EventMatch::PostedTo("app_sipClient0", 0x40004), mark).empty()) << Transcript(mark);
}

TEST_F(ConnectingTest, CancellingHangsUpAndWithdrawsCallCompletion) {
    int callId = Call()->m_iCallId;
    Ringback(0);
    uint64_t mark = host::Mark();
    EXPECT_EQ(0, Action(talkLogic_GetFocusedSessionID(), TALK_ACTION_CANCEL));
    EXPECT_EQ(0, Sessions());
    EXPECT_TRUE(host::testkit::SeenInOrder({"logic ActionUR_SendUrlAndData event=14 *",
                                            "gui CallCompletion_UnsubscribeByCallId call=" + std::to_string(callId),
                                            "post app_Dalmor->app_sipClient0 0x40004 * w=" + std::to_string(callId) + " *"},
                                           mark))
        << Transcript(mark);
    EXPECT_EQ(1, CountSeen(kToneStop, mark)) << Transcript(mark);
}

TEST_F(ConnectingTest, ARepeatedCalleeIdentityIsIgnoredWithoutARedraw) {
    sipua_user_info_t callee = MakeSipUserInfo("\"Carol\t\"", "1001", "pbx.example");
    uint64_t mark = host::Mark();
    ForCall(0xA0015, 0, &callee, (int)sizeof callee);
    EXPECT_EQ("Carol", Call()->m_tRemoteInfo.m_strDisplayName);
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd *", mark)) << Transcript(mark);
    mark = host::Mark();
    ForCall(0xA0015, 0, &callee, (int)sizeof callee);
    EXPECT_EQ(1, CountSeen("log 39 6 \"PHONE_MSG_CALLEE_ID Same Sip Info\"", mark)) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("gui talkUI_UpdateWnd *", mark)) << Transcript(mark);
}
