// Transfer, recall, conference, swap and park of talking calls.
#include <string>

#include "DsskeyBindManager.h"
#include "LocalConfSession.h"
#include "RecallRoutine.h"
#include "TalkRoutine.h"
#include "config/config_parser.h"
#include "event_match.h"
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
class TransferTest : public TalkTest {
protected:
    // A call from the party on account 0, answered and established.
    int Talking(int callId, const std::string& user = "1001") {
        host::testkit::SipParty p;
        p.display = "Bob";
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
    // C1 (call 5) held and C2 (call 6) talking, both on account 0.
    void TwoCalls() {
        configParser_SetConfigInt("CallWaitingSwitch", 1);
        Talking(5);
        Talking(6, "1003");
        host::Advance(301);
    }
    static CSingleSession* ByCall(int callId) {
        CBaseRoutine* r = SM()->FindRoutineByCallID(callId);
        return r ? r->GetSession() : nullptr;
    }
    static CTalkRoutine* TalkOf(int callId) { return dynamic_cast<CTalkRoutine*>(SM()->FindRoutineByCallID(callId)); }
    static int Sip(UINT id, uint64_t mark) { return (int)Find(EventMatch::PostedTo("app_sipClient0", id), mark).size(); }
    static int SipW(UINT id, int w, uint64_t mark) {
        return (int)Find(EventMatch::PostedTo("app_sipClient0", id).W(w), mark).size();
    }
};
}  // namespace

TEST_F(TransferTest, BlindTransferHoldsWaitsSendsTheTargetAndHidesTheCall) {
    CDssKeyLine* line = doubles::AddLineKey(0, 0);
    int session = Talking(5);
    ASSERT_EQ(line, CDsskeyBindManager::GetInstance()->GetDsskeyBySession(SM()->GetSession(session), true));
    uint64_t mark = host::Mark();
    talkLogic_BlindTransfer("");
    host::RunUntilIdle();
    EXPECT_EQ(0, Sip(SIP_MSG_HOLD, mark)) << "an empty number does nothing";

    talkLogic_BlindTransfer("1002");
    host::RunUntilIdle();
    EXPECT_SEEN_IN_ORDER("post app_Dalmor->app_sipClient0 0x40006 SIP_MSG_HOLD w=5 l=1", "sleep 1000",
                         "post app_Dalmor->app_sipClient0 0x4000A SIP_MSG_TRANSFER w=5 l=-1 "
                         "text=\"sip:1002@pbx.example\\0\"");
    CBaseSession* s = SM()->GetSession(session);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->IsHide());
    EXPECT_EQ(SESSION_TALKING_TRAN, s->GetSessionState());
    EXPECT_EQ(nullptr, CDsskeyBindManager::GetInstance()->GetDsskeyBySession(s, true));
    EXPECT_EQ(0, SM()->GetSessionListSize(true));
}

TEST_F(TransferTest, ABlindTransferEndsOnSuccessOrAfter120sWithoutAResult) {
    struct {
        int hangUpAfterSuccess;
        bool answered;  // a success result, else no result at all
        int hangUps;
    } rows[] = {{0, true, 0}, {1, true, 1}, {0, false, 1}};
    for (const auto& row : rows) {
        configParser_SetConfigInt("HangUpAfterSuccessTrans", row.hangUpAfterSuccess);
        Talking(5);
        talkLogic_BlindTransfer("1002");
        host::RunUntilIdle();
        uint64_t mark = host::Mark();
        if (row.answered) {
            SipMessage(PHONE_MSG_TRANSFER_RESULT, 5, 0);
        } else {
            host::Advance(119990);
            EXPECT_EQ(1, Sessions()) << "still waiting";
            host::Advance(20);
        }
        host::Advance(2);
        EXPECT_EQ(0, Sessions()) << row.hangUpAfterSuccess << row.answered;
        EXPECT_EQ(row.hangUps, Sip(SIP_MSG_HANGUP, mark)) << row.hangUpAfterSuccess << row.answered << Transcript(mark);
    }
}

TEST_F(TransferTest, AFailedBlindTransferRecallsTheCallOnALineKeyAndAnsweringResumesIt) {
    CDssKeyLine* line = doubles::AddLineKey(0, 0);
    configParser_SetConfigInt("AutoRefuseTime", 5);
    int session = Talking(5);
    talkLogic_BlindTransfer("1002");
    host::RunUntilIdle();
    uint64_t mark = host::Mark();
    SipMessage(PHONE_MSG_TRANSFER_RESULT, 5, 1);
    host::Advance(2);
    CSingleSession* s = Focused();
    ASSERT_TRUE(s);
    EXPECT_EQ(session, s->GetSessionID());
    EXPECT_FALSE(s->IsHide());
    EXPECT_EQ(SESSION_RECALL, s->GetSessionState());
    EXPECT_EQ(line, CDsskeyBindManager::GetInstance()->GetDsskeyBySession(s, true));
    EXPECT_EQ(1, CountSeen("post * VPM_MSG_RING *", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgRingingUI\" * recall=1 *", mark)) << Transcript(mark);

    // The forward key does nothing; no automatic refuse comes.
    CDssKeyBindSession* fwd = doubles::AddBindKey(3, (DssKey_Type)2, "1009", 0);
    mark = host::Mark();
    bool update = true;
    s->ProcessNoBindDsskey(fwd, update);
    host::Advance(6000);
    EXPECT_EQ(0, CountSeen("post app_Dalmor->app_sipClient0 *", mark)) << Transcript(mark);
    ASSERT_EQ(s, Focused());

    mark = host::Mark();
    EXPECT_TRUE(talkLogic_AnswerCall(5));
    host::Advance(2);
    EXPECT_EQ(1, (int)Find(EventMatch::PostedTo("app_sipClient0", SIP_MSG_HOLD).W(5).L(0), mark).size())
        << Transcript(mark);
    EXPECT_EQ(0, Sip(SIP_MSG_ACCEPT, mark)) << "the call exists: no accept";
    EXPECT_EQ(SESSION_TALKING, talkLogic_GetSessionStateBySessionID(session));
    EXPECT_FALSE(Focused()->GetCallInfo()->m_bLocalHold);
}
