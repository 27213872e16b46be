// Feature access codes: the code pair's pending state, dialling a code as a
// SIP call and hanging it up, the one-shot skip flags.
#include <functional>
#include <string>
#include <vector>

#include "common_units_test_support.h"

using host::testkit::EventMatch;
using host::testkit::Find;
using namespace cutest;

namespace {

// Checks the feature access codes at two levels: the on/off code pair by itself, driven by a table
// of operations, and the sender that dials a due code as a SIP call and later hangs it up. The
// pair's flags join the two, since a successful send clears the flag of the code it dialled and a
// failed one leaves it. The sender tests move the host's clock by hand and recognise a call by the
// id in its posted invite, so deadlines are checked to the millisecond.
struct CodeRow {
    const char* name;
    // Runs on a freshly built pair, so a row starts without codes and with nothing due.
    std::function<void(CCodeInfo&)> ops;
    int needOn, needOff;
    // Compared with GetSendOffCode(), which can differ from the off code currently set: one row
    // clears the off code and still expects "*79".
    const char* sendOffCode;
};

const CodeRow kCodeRows[] = {
    {"Empty", [](CCodeInfo&) {}, 0, 0, ""},
    {"NewOnCodeIsDue", [](CCodeInfo& c) { c.SetOnCode("*78"); }, 1, 0, ""},
    {"NewOffCodeIsDue", [](CCodeInfo& c) { c.SetOffCode("*79"); }, 0, 1, "*79"},
    {"SendFlagZeroMakesOnlyTheOffCodeDue",
     [](CCodeInfo& c) {
         c.SetOnCode("*78");
         c.SetOffCode("*79");
         // Setting the codes has just made both due. Clearing that first leaves SetSendFlag(0) as
         // the only cause of the result.
         c.CleanSendFlag();
         c.SetSendFlag(0);
     },
     0, 1, "*79"},
    {"SendFlagZeroLeavesADueOnCodeDue",
     [](CCodeInfo& c) {
         c.SetOnCode("*78");
         c.SetOffCode("*79");
         c.CleanSendFlag();
         c.SetSendFlag(1);
         // The 1 before it made the on code due. This 0 adds the off code without withdrawing the
         // on code, hence 1 and 1.
         c.SetSendFlag(0);
     },
     1, 1, "*79"},
    {"SendFlagWithoutCodesMakesNothingDue", [](CCodeInfo& c) { c.SetSendFlag(1); }, 0, 0, ""},
    {"OnSentMakesTheOffCodeDue",
     [](CCodeInfo& c) {
         c.SetOnCode("*78");
         c.SetOffCode("*79");
         c.CleanSendFlag();
         c.SetSendFlag(1);
         // Reporting the on code as sent moves the pending state across: on goes from 1 to 0, off
         // from 0 to 1.
         c.OnSendOnCode();
     },
     0, 1, "*79"},
    {"KeptOffCodeIsDialledAfterTheOffCodeWasCleared",
     [](CCodeInfo& c) {
         c.SetOnCode("*78");
         c.SetOffCode("*79");
         c.OnSendOnCode();
         // The off code was kept when the on code went out, so clearing the setting now still
         // leaves "*79" to be dialled.
         c.SetOffCode("");
     },
     0, 1, "*79"},
    {"OffSentForgetsTheKeptCode",
     [](CCodeInfo& c) {
         c.SetOnCode("*78");
         c.SetOffCode("*79");
         c.OnSendOnCode();
         c.SetOffCode("");
         c.OnSendOffCode();
     },
     0, 0, ""},
};

class CodeInfoTest : public ::testing::TestWithParam<CodeRow> {};

TEST_P(CodeInfoTest, PendingFlagsAndTheOffCodeToSend) {
    CCodeInfo codes;
    GetParam().ops(codes);
    EXPECT_EQ(GetParam().needOn, codes.NeedSendOn());
    EXPECT_EQ(GetParam().needOff, codes.NeedSendOff());
    EXPECT_EQ(GetParam().sendOffCode, codes.GetSendOffCode());
}

INSTANTIATE_TEST_SUITE_P(Ops, CodeInfoTest, ::testing::ValuesIn(kCodeRows),
                         [](const ::testing::TestParamInfo<CodeRow>& i) {
                             // GoogleTest builds the test's name from this text, so row names must
                             // be unique and made of letters and digits.
                             return std::string(i.param.name);
                         });

TEST(CodeInfoSetTest, OnlyANewTextCountsAsAChange) {
    CCodeInfo codes;
    EXPECT_EQ(1, codes.SetOnCode("*78"));
    EXPECT_EQ(0, codes.SetOnCode("*78"));
    // A null pointer counts as no change and leaves the stored text alone, as the getters at the
    // end confirm.
    EXPECT_EQ(0, codes.SetOnCode(nullptr));
    EXPECT_EQ(1, codes.SetOffCode("*79"));
    EXPECT_EQ(0, codes.SetOffCode("*79"));
    EXPECT_EQ(0, codes.SetOffCode(nullptr));
    EXPECT_EQ("*78", codes.GetOnCode());
    EXPECT_EQ("*79", codes.GetOffCode());
}

class FeatureCodeTest : public CommonUnitsTest {
protected:
    static CFeatureCode* FC() { return CFeatureCode::GetInstance(); }
    // The call id of the last code call posted to the client thread.
    static WPARAM LastInviteCallId(const std::string& client = "app_sipClient0") {
        std::vector<host::Event> e = Find(EventMatch::PostedTo(client, SIP_MSG_INVITE));
        // The newest invite wins, so a test with two calls must read the id after each send. 0
        // means that no call was posted.
        return e.empty() ? 0 : e.back().w;
    }
    static int Hangups(WPARAM callId, uint64_t since = 0) {
        return (int)Find(EventMatch::PostedTo("app_sipClient0", SIP_MSG_HANGUP).W((intptr_t)callId).L(0),
                         since)
            .size();
    }
};

TEST_F(FeatureCodeTest, ACodeIsDialledToTheAccountsServerAndHungUpAfterTheRingback) {
    host::testkit::AnswerInvites("app_sipClient0", {200, -1});
    EXPECT_EQ(1, FC()->SendCodeToServer(0, "*78"));
    host::RunUntilIdle();
    EXPECT_SEEN(Invite("*78"));
    WPARAM id = LastInviteCallId();
    ASSERT_NE(0u, id);
    host::Advance(1699);  // ringback at 200, hang-up 1500 ms later
    EXPECT_EQ(0, Hangups(id));
    // 200 + 1500 = 1700 ms, so the hang-up falls due on exactly this step.
    host::Advance(1);
    EXPECT_EQ(1, Hangups(id));
    // This also runs past the ten-second limit for silent calls, which shows that no second timer
    // is left behind.
    host::Advance(20000);
    EXPECT_EQ(1, Hangups(id)) << "hung up once";
}

TEST_F(FeatureCodeTest, AnotherMessageOfTheCallRearmsTenSecondsAndSilenceHangsUpAfterTenSeconds) {
    EXPECT_EQ(1, FC()->SendCodeToServer(-1, "*78"));  // -1: the default account, 0
    host::RunUntilIdle();
    WPARAM quiet = LastInviteCallId();
    EXPECT_EQ(1, FC()->SendCodeToServer(0, "*79"));
    host::RunUntilIdle();
    WPARAM talked = LastInviteCallId();
    ASSERT_NE(quiet, talked);
    host::Advance(5000);
    // The message arrives at 5000 ms and moves this call's deadline to 15000 ms, while the silent
    // call stays due at 10000 ms.
    host::Post("app_Dalmor", PHONE_MSG_CALL_TRYING, talked, 0, nullptr, 0, "sip");
    host::Advance(5000);
    EXPECT_EQ(1, Hangups(quiet)) << "a code call without any message is hung up after 10 s";
    EXPECT_EQ(0, Hangups(talked));
    host::Advance(4999);
    EXPECT_EQ(0, Hangups(talked));
    host::Advance(1);
    EXPECT_EQ(1, Hangups(talked));
}

TEST_F(FeatureCodeTest, LinesOutOfRangeAccountsNotUsableAndEmptyCodesDialNothing) {
    Register(1, LS_REGISTER_FAILED);
    struct Row {
        int line;
        const char* code;
        int sent;
    } rows[] = {{-2, "*78", 0}, {6, "*78", 0}, {1, "*78", 0}, {2, "*78", 0},
                {0, "", 0},     {5, "*78", 0}, {0, "*78", 1}};
    for (const Row& r : rows) {
        // A new mark for each row keeps the invites of earlier rows out of the count.
        uint64_t mark = host::Mark();
        EXPECT_EQ(r.sent, FC()->SendCodeToServer(r.line, r.code)) << "line " << r.line;
        host::RunUntilIdle();
        EXPECT_EQ(r.sent, host::testkit::CountSeen(kAnyInvite, mark)) << "line " << r.line;
    }
}

TEST_F(FeatureCodeTest, AnAccountRemovedBeforeTheHangUpGetsNothingAndTheRecordGoes) {
    host::Advance(10000);  // the action URL's start timer runs out first
    // With that timer gone the baseline is steady, so one timer more is the code call's own.
    size_t timers = host::LiveTimerCount();
    EXPECT_EQ(1, FC()->SendCodeToServer(0, "*78"));
    host::RunUntilIdle();
    EXPECT_EQ(timers + 1, host::LiveTimerCount());
    // The account disappears while the hang-up timer runs, so at expiry there is no client to post
    // to, yet timer and record must still go.
    CAccountManager::GetInstance()->EraseAccountById(0);
    uint64_t mark = host::Mark();
    host::Advance(10000);
    EXPECT_EQ(0, host::testkit::CountSeen(kAnyHangup, mark));
    EXPECT_EQ(timers, host::LiveTimerCount()) << "the hang-up timer is killed";
    // The record is gone: a late message of that call arms nothing.
    host::Post("app_Dalmor", PHONE_MSG_CALL_RINGBACK, LastInviteCallId(), 0, nullptr, 0, "sip");
    host::RunUntilIdle();
    EXPECT_EQ(timers, host::LiveTimerCount());
}

TEST_F(FeatureCodeTest, SendersDialOnlyDueCodesAndMoveTheFlags) {
    CCodeInfo codes;
    codes.SetOnCode("*72");
    // The target is appended to the code: "*72" with "2001" dials "*722001".
    EXPECT_EQ(1, FC()->SendForwardOnCode(0, codes, "2001"));
    host::RunUntilIdle();
    EXPECT_SEEN(Invite("*722001"));
    EXPECT_EQ(0, FC()->SendForwardOnCode(0, codes, "2001")) << "the on code is no longer due";
    EXPECT_EQ(0, FC()->SendOffCode(0, codes)) << "no off code";
    codes.SetOffCode("*73");
    EXPECT_EQ(1, FC()->SendOffCode(0, codes));
    host::RunUntilIdle();
    EXPECT_SEEN(Invite("*73"));
    EXPECT_EQ(0, codes.NeedSendOff());
    // A failed dial leaves the flags for a later send.
    codes.SetOnCode("*74");
    EXPECT_EQ(0, FC()->SendOnCode(3, codes));
    EXPECT_EQ(1, codes.NeedSendOn());
    EXPECT_EQ(1, FC()->SendOnCode(0, codes));
    EXPECT_EQ(0, codes.NeedSendOn());
}

TEST(FeatureCodeSkipTest, EachTypeAndAccountIsSkippedOnce) {
    CFeatureCode* fc = CFeatureCode::GetInstance();
    struct Row {
        int type, line, answer;
    } rows[] = {
        {2, 1, 1}, {2, 1, 0},  {2, -1, 1}, {2, -1, 0}, {2, 3, 0}, {4, 0, 0},
        {1, 6, 0}, {1, -2, 0}, {1, 5, 1},  {1, 5, 0},  {3, 0, 1}, {3, 0, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.answer, fc->IsSkipCodeSend(r.type, r.line)) << "type " << r.type << " line " << r.line;
    // Type 4 answered 0 in the table. Adding it grants one skip, which the next question consumes.
    fc->AddInitSendType(4);
    EXPECT_EQ(1, fc->IsSkipCodeSend(4, 0));
    EXPECT_EQ(0, fc->IsSkipCodeSend(4, 0));
}

}  // namespace
