// Ringing, recall, talk and network-conference routines: rows checked one by one.
#include <string>

#include "DsskeyBindManager.h"
#include "RingingRoutine.h"
#include "TalkRoutine.h"
#include "config/config_parser.h"
#include "event_match.h"
#include "host/gui_state.h"
#include "records.h"
#include "sip_client.h"
#include "talk_test_support.h"

using host::testkit::CountSeen;
using host::testkit::Transcript;
using talktest::TalkTest;

namespace {
class AuditCTest : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        configParser_SetConfigInt("CallWaitingSwitch", 1);
    }
    static sipua_ext_user_info_t Record(const std::string& user) {
        host::testkit::SipParty p;
        p.user = user;
        p.server = "pbx.test";
        return host::testkit::ExtUserInfo(p);
    }
    void Ringing(int callId, const std::string& user) {
        sipua_ext_user_info_t rec = Record(user);
        SipMessage(0xA000D, callId, 0, &rec, (int)sizeof rec);
    }
    void Talking(int callId, const std::string& user) {
        Ringing(callId, user);
        talkLogic_AnswerCall(callId);
        VOICE_PARAM media = host::testkit::MediaBlock();
        SipMessage(0xA0006, callId, 0, &media, (int)sizeof media);
        host::Advance(50);
    }
    static CSingleSession* ByCall(int callId) {
        CBaseRoutine* r = SM()->FindRoutineByCallID(callId);
        return r ? r->GetSession() : nullptr;
    }
};
}  // namespace

// The record lamp is the record key's: a press whose index holds no record key
// records all the same but lights no other key's lamp.
TEST_F(AuditCTest, TheRecordLampIsOnlyARecordKeys) {
    struct {
        const char* name;
        int keyType;  // 0: no key at the index
        bool lamp;
    } rows[] = {{"record key", 25, true}, {"URL-record key", 35, true}, {"line key", DT_LINE, false}, {"no key", 0, false}};
    bool first = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(first);
        first = false;
        if (row.keyType == DT_LINE) LineKey(3, 1);
        else if (row.keyType) BindKey(3, (DssKey_Type)row.keyType, "", 0);
        Talking(5, "1001");
        CSingleSession* call = ByCall(5);
        ASSERT_TRUE(call);
        for (bool on : {true, false}) {
            uint64_t mark = host::Mark();
            call->SetRecord(3, (DssKey_Type)25);
            host::RunUntilIdle();
            EXPECT_EQ(on, call->GetCallInfo()->m_bRecording);
            EXPECT_EQ(1, CountSeen("post * 0x4001B * w=5 l=" + std::string(on ? "1" : "0") + "*", mark))
                << Transcript(mark);
            // The key at index 3 redraws with the record state, whatever its type.
            EXPECT_EQ(row.keyType ? 1 : 0,
                      CountSeen("gui dsskeyUI_RefreshDsskey type=" + std::to_string(row.keyType) + " key=3 * status=" +
                                    std::string(on ? "1" : "0"),
                                mark))
                << Transcript(mark);
            EXPECT_EQ(row.lamp ? 1 : 0, CountSeen("gui dsskeyUI_TurnOffLight key=3 *", mark)) << Transcript(mark);
            EXPECT_EQ(row.lamp && on ? 1 : 0,
                      CountSeen("gui dsskeyUI_TurnOnLight key=3 colour=1 flash=2 mode=4 module=-1", mark))
                << Transcript(mark);
        }
    }
}

// An intercom call by the number of calls on the phone: alone it is answered
// after its 300 ms tone, beside one call it sounds the tone and rings, beside
// two it is refused after 100 ms.
TEST_F(AuditCTest, AnIntercomCallIsAnsweredRungOrRefusedByTheCallsBesideIt) {
    struct {
        int others;
        int tones, accepts, refuses;
    } rows[] = {{0, 1, 1, 0}, {1, 1, 0, 0}, {2, 0, 0, 1}};
    bool first = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.others);
        Fresh(first);
        first = false;
        configParser_SetConfigInt("IntercomAllowance", 1);
        configParser_SetConfigInt("IntercomToneSwitch", 1);
        for (int i = 0; i < row.others; ++i) Talking(5 + i, "100" + std::to_string(i));
        uint64_t mark = host::Mark();
        sipua_ext_user_info_t rec = Record("2001");
        std::strcpy(rec.auto_answer, "0");
        SipMessage(0xA000D, 7, 0, &rec, (int)sizeof rec);
        EXPECT_EQ(row.tones, CountSeen("post * VPM_MSG_TONE w=80 l=1", mark)) << Transcript(mark);
        host::Advance(99);
        EXPECT_EQ(0, CountSeen("post * SIP_MSG_REFUSE w=7 *", mark)) << Transcript(mark);
        host::Advance(1);
        EXPECT_EQ(row.refuses, CountSeen("post * SIP_MSG_REFUSE w=7 l=486", mark)) << Transcript(mark);
        host::Advance(199);
        EXPECT_EQ(0, CountSeen("post * SIP_MSG_ACCEPT w=7 *", mark)) << Transcript(mark);
        host::Advance(1);
        EXPECT_EQ(row.accepts, CountSeen("post * SIP_MSG_ACCEPT w=7 *", mark)) << Transcript(mark);
        // The tone stops when its 300 ms are over, whether the call is answered or rings on.
        EXPECT_EQ(row.tones, CountSeen("post * VPM_MSG_TONE w=0 l=0", mark)) << Transcript(mark);
        if (row.others == 1) {
            EXPECT_TRUE(ByCall(7) && ByCall(7)->GetSessionState() == SESSION_RINGING);
        }
        host::Advance(1000);
        EXPECT_EQ(row.accepts, CountSeen("post * SIP_MSG_ACCEPT w=7 *", mark)) << Transcript(mark);
    }
}

// Public and private hold of a shared-line call name its appearance; a plain
// hold, or a call on a line that is not shared, sends the ordinary hold.
TEST_F(AuditCTest, SharedLineHoldsNameTheAppearance) {
    auto bla = [](const char* id, int hold) {
        return std::string("post app_Dalmor->app_sipClient0 ") + id + " w=5 l=" + std::to_string(hold) +
               " text=\"appearance-index=2\\0\"";
    };
    struct {
        int blaType, action;
        std::string holdLine, resumeLine;
    } rows[] = {
        {1, 31, bla("0x40017 SIP_MSG_BLA_PUBLIC_HOLD", 1), bla("0x40017 SIP_MSG_BLA_PUBLIC_HOLD", 0)},
        {1, 32, bla("0x40018 SIP_MSG_BLA_PRIVATE_HOLD", 1), bla("0x40018 SIP_MSG_BLA_PRIVATE_HOLD", 0)},
        {1, 33, "post * SIP_MSG_HOLD w=5 l=1", "post * SIP_MSG_HOLD w=5 l=0"},
        {0, 31, "post * SIP_MSG_HOLD w=5 l=1", "post * SIP_MSG_HOLD w=5 l=0"},
    };
    bool first = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.blaType) + "/" + std::to_string(row.action));
        Fresh(first);
        first = false;
        configParser_SetConfigInt("AccountBLAType@0", row.blaType);
        Talking(5, "1001");
        ASSERT_TRUE(ByCall(5));
        ByCall(5)->GetCallInfo()->m_iBLAIndex = 2;
        int id = ByCall(5)->GetSessionID();
        uint64_t mark = host::Mark();
        Action(id, row.action);
        EXPECT_EQ(1, CountSeen(row.holdLine, mark)) << Transcript(mark);
        EXPECT_TRUE(ByCall(5)->IsInHold());
        host::Advance(301);
        mark = host::Mark();
        Action(id, row.action);
        EXPECT_EQ(1, CountSeen(row.resumeLine, mark)) << Transcript(mark);
        EXPECT_EQ(1, CountSeen("post app_Dalmor->app_sipClient0 *", mark)) << Transcript(mark);
        EXPECT_FALSE(ByCall(5)->IsInHold());
    }
}

// Hanging up a talking consultation completes the attended transfer only with
// "OnhookAttendTranSwitch"; without it the consultation alone ends.
TEST_F(AuditCTest, HangingUpATalkingConsultationTransfersOnlyWithTheSwitch) {
    bool first = true;
    for (int sw : {1, 0}) {
        SCOPED_TRACE(sw);
        Fresh(first);
        first = false;
        configParser_SetConfigInt("OnhookAttendTranSwitch", sw);
        Talking(5, "1001");
        host::testkit::SipAnswer answer;
        answer.ringbackAfterMs = 100;
        answer.establishedAfterMs = 1000;
        host::testkit::AnswerInvites("app_sipClient0", answer);
        talkLogic_AttendedTransfer("1002");
        host::RunUntilIdle();
        host::Advance(1100);
        CSingleSession* consult = Focused();
        ASSERT_TRUE(consult && consult != ByCall(5));
        ASSERT_EQ(SESSION_TALKING, consult->GetSessionState());
        const std::string other = std::to_string(consult->GetCallInfo()->m_iCallId);
        uint64_t mark = host::Mark();
        voice_OnChannelKeyPress(VOICE_KEY_HANDFREE);
        std::string text;
        Action(consult->GetSessionID(), TALK_ACTION_KEYPRESS, VOICE_KEY_HANDFREE, 0, &text);
        host::Advance(2);
        EXPECT_EQ(sw, CountSeen("post * SIP_MSG_TRANSFER w=5 l=" + other + " *", mark)) << Transcript(mark);
        EXPECT_EQ(1 - sw, CountSeen("post * SIP_MSG_HANGUP w=" + other + " *", mark)) << Transcript(mark);
        EXPECT_EQ(0, CountSeen("post * SIP_MSG_HANGUP w=5 *", mark)) << Transcript(mark);
        ASSERT_EQ(1, Sessions());
        EXPECT_TRUE(ByCall(5));
    }
}

// In the park screen every digit still reaches the far end; the configured
// send key then parks the call on what was typed and closes the screen.
TEST_F(AuditCTest, TheParkScreensSendKeyParksAndGoesOutAsADigit) {
    struct {
        int sendSwitch;
        char key;
        bool parks;
    } rows[] = {{1, '#', true}, {2, '*', true}, {2, '#', false}, {1, '5', false}};
    bool first = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(1, row.key) + " with " + std::to_string(row.sendSwitch));
        Fresh(first);
        first = false;
        configParser_SetConfigInt("KeyAsSendSwitch", row.sendSwitch);
        ArmXsi();
        Talking(5, "1001");
        int id = ByCall(5)->GetSessionID();
        Action(id, 3);
        host::gui::state().input = "8001";
        uint64_t mark = host::Mark();
        std::string label(1, row.key);
        Action(id, TALK_ACTION_KEYPRESS, (unsigned)row.key, 0, &label);
        EXPECT_EQ(1, CountSeen("post * VPM_MSG_REMOTE_DTMF w=5 *", mark)) << Transcript(mark);
        EXPECT_EQ(row.parks ? 1 : 0,
                  Parks("8001", mark))
            << Transcript(mark);
        EXPECT_EQ(row.parks ? 1 : 0, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgTalkingUI\" *", mark))
            << Transcript(mark);
    }
}
