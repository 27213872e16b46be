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
class AuditSessionsTest : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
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

TEST_F(AuditSessionsTest, ARingingCallOtherThanTheOneAskedAboutCountsAsUnignored) {
    EXPECT_FALSE(SM()->IsUnignoredRingSessionExist(nullptr)) << "nothing rings";
    Ringing(5, "1001");
    ASSERT_TRUE(ByCall(5));
    EXPECT_TRUE(SM()->IsUnignoredRingSessionExist(nullptr));
    EXPECT_FALSE(SM()->IsUnignoredRingSessionExist(ByCall(5))) << "the only ringing call is the one left out";
    Ringing(6, "1002");
    ASSERT_TRUE(ByCall(6));
    EXPECT_TRUE(SM()->IsUnignoredRingSessionExist(ByCall(5)));
    EXPECT_TRUE(SM()->IsUnignoredRingSessionExist(ByCall(6)));

    // A talking call is no ringing call.
    talkLogic_AnswerCall(6);
    VOICE_PARAM media = host::testkit::MediaBlock();
    SipMessage(0xA0006, 6, 0, &media, (int)sizeof media);
    host::Advance(50);
    ASSERT_TRUE(dynamic_cast<CTalkRoutine*>(ByCall(6)->GetRoutine()));
    EXPECT_FALSE(SM()->IsUnignoredRingSessionExist(ByCall(5)));
    EXPECT_TRUE(SM()->IsUnignoredRingSessionExist(ByCall(6)));
}

TEST_F(AuditSessionsTest, ABeTransferredPairGivesTheRecordOfTheCallItShows) {
    Talking(5, "1001");
    host::testkit::SipParty target;
    target.user = "1009";
    target.server = "pbx.test";
    sipua_user_info_t party = host::testkit::ExtUserInfo(target).party;
    SipMessage(PHONE_MSG_CALL_BE_TRANSFERED, 5, 9, &party, (int)sizeof party);
    host::Advance(2);
    auto* pair = dynamic_cast<CBeTransferredSession*>(SM()->GetFocusedSession());
    ASSERT_TRUE(pair);
    ASSERT_TRUE(ByCall(5) && ByCall(9));

    // The call to the target shows first, then the old call once it is resumed.
    ASSERT_FALSE(pair->IsCurrentTalk());
    EXPECT_EQ(ByCall(9)->GetCallInfo(), SM()->GetBaseSessionCallInfo(pair));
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
    Talking(5, "1001");
    CSingleSession* first = ByCall(5);
    ASSERT_TRUE(first);
    first->SetRecord(key, (DssKey_Type)25);
    Talking(6, "1002");
    CSingleSession* second = ByCall(6);
    ASSERT_TRUE(second);
    talkLogic_SetFocusSessionByID(second->GetSessionID());
    host::Advance(301);
    ASSERT_EQ(second, SM()->GetFocusedSession());
    second->SetRecord(key, (DssKey_Type)25);
    host::RunUntilIdle();

    uint64_t mark = host::Mark();
    first->ExitSession(true, true);
    host::Advance(2);
    ASSERT_EQ(nullptr, ByCall(5));
    EXPECT_EQ(0, CountSeen("* dsskey_UpdateStatus key=* on=0*", mark)) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("* dsskeyUI_TurnOffLight key=3 *", mark)) << Transcript(mark);

    // The call in front switches its lamp off when it ends.
    mark = host::Mark();
    second->ExitSession(true, true);
    host::Advance(2);
    EXPECT_EQ(1, CountSeen("* dsskey_UpdateStatus key=* on=0*", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("* dsskeyUI_TurnOffLight key=3 *", mark)) << Transcript(mark);
}

TEST_F(AuditSessionsTest, ANewCallWaitsForAConnectingOneUnlessTheScreenInFrontDialsOrForwards) {
    EXPECT_TRUE(SM()->IsAllowCreateNewCall()) << "no call at all";
    talkLogic_CallOut("2000", "", 0);
    host::RunUntilIdle();
    CBaseSession* connecting = SM()->GetFocusedSession();
    ASSERT_TRUE(connecting && connecting->IsConnectSession());
    EXPECT_FALSE(SM()->IsAllowCreateNewCall());

    Ringing(7, "1001");
    CSingleSession* ringing = ByCall(7);
    ASSERT_TRUE(ringing);
    ASSERT_TRUE(SM()->SetFocusSession(ringing));
    ASSERT_EQ(2, Sessions());
    auto* routine = dynamic_cast<CRingingRoutine*>(ringing->GetRoutine());
    ASSERT_TRUE(routine);
    EXPECT_FALSE(SM()->IsAllowCreateNewCall()) << "a ringing screen alone makes no new call";
    routine->EnterPreFWD();
    EXPECT_TRUE(SM()->IsAllowCreateNewCall()) << "the forward screen dials the target";
    routine->ExitPreFWD();
    EXPECT_FALSE(SM()->IsAllowCreateNewCall());
}
