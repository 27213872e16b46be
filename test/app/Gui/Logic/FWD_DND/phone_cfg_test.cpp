// The action URI's forward settings text and the forward report.
#include <functional>
#include <string>

#include "FwdPhoneCfg.h"
#include "fwd_dnd_test_support.h"

namespace fwdtest {
namespace {

// Feeds key=value text to the running forward manager and checks what was stored, which URLs went
// out and what the report prints. The table runs on one phone without a restart, so a row starts
// from what earlier rows left and their order matters. A text is applied as a whole or refused
// with 0, and a refusal must leave no trace in the settings. The last test calls the text reader
// alone, without the phone fixture.
class PhoneCfgTest : public FwdDndTest {};

// Dereferences the lookup directly, so it needs a line and kind that have an element.
FWDElem& Elem(int line, int kind) { return *fwd_GetFWDElemData(line, (ForwardType)kind); }

TEST_F(PhoneCfgTest, TheTextAppliesWhatItGivesOverModeAndAccount) {
    // One character too long for a value; the row that uses it expects the whole text to be
    // refused.
    const std::string longTarget(128, '7');
    struct Row {
        const char* what;
        int mode;
        std::string text;
        int result;
        std::function<void(uint64_t mark)> check;
    } rows[] = {
        {"per account: busy of account 2 to 300", 1, "account=2&Forward_busy_enable=1&Forward_busy_target=300", 1,
         [](uint64_t mark) {
             EXPECT_EQ(1, Ini("Account2", "BF_Enable"));
             EXPECT_EQ(1, CountSeen("ini * section=Account2 key=BF_Target value=\"300\" *", mark)) << Transcript(mark);
             // Just the kind named in the text is written; the always keys of the same account
             // stay out of the file.
             EXPECT_EQ(0, CountSeen("ini * section=Account2 key=AF_*", mark));
             EXPECT_EQ(1, autest::Sent("http GET url=\"http://au.test/e22?*\" *",
                                    mark));
             EXPECT_FALSE(fwd_IsForwardSync(2, FWD_TYPE_BUSY));
             std::string target;
             EXPECT_TRUE(fwd_GetCallForwardTarget(2, 2, target));
             EXPECT_EQ("300", target);
             EXPECT_FALSE(fwd_IsForwardOn(2, 1) || fwd_IsForwardOn(2, 4) || fwd_IsForwardOn(1, 2));
         }},
        {"per account: account 6", 1, "account=6&Forward_busy_enable=0", 0, nullptr},
        {"per account: no account", 1, "Forward_busy_enable=0&Forward_busy_target=", 0, nullptr},
        {"phone-wide: 20 s of ringing", 0, "Forward_noanswer_ringtimes=20", 1,
         [](uint64_t) {
             // 20 seconds become a delay of 4. The report prints 30 for a delay of 5, six seconds
             // a step, and 20 / 6 is rounded up. The rows with 121 and 0 keep their number as
             // given.
             EXPECT_EQ(4, Elem(0, 4).delay);
             EXPECT_EQ(0, Elem(0, 4).enabled);
             EXPECT_EQ(4, hostcfg::GetInt("NoAnswerForwardDelayTime"));
         }},
        {"phone-wide: 121 rings", 0, "Forward_noanswer_ringtimes=121", 1, [](uint64_t) { EXPECT_EQ(121, Elem(0, 4).delay); }},
        {"phone-wide: 0 rings", 0, "Forward_noanswer_ringtimes=0", 1, [](uint64_t) { EXPECT_EQ(0, Elem(0, 4).delay); }},
        {"phone-wide: negative rings", 0, "Forward_noanswer_ringtimes=-3", 0, nullptr},
        {"phone-wide: always to 2000", 0, "Forward_always_enable=1&Forward_always_target=2000", 1,
         [](uint64_t mark) {
             EXPECT_EQ(1, CountSeen("config AlwaysForwardSwitch=\"1\" changed=1", mark));
             // Phone-wide forward covers six accounts, so the URL goes out six times. The server
             // gets no synchronisation, although account 0 is subscribed.
             EXPECT_EQ(6, autest::Sent("http GET url=\"http://au.test/e20?*\" *", mark)) << Transcript(mark);
             EXPECT_EQ(0, Syncs(mark));
             EXPECT_FALSE(fwd_IsForwardSync(0, FWD_TYPE_ALWAYS));
         }},
        {"phone-wide: a 128-character target", 0, "Forward_always_target=" + longTarget, 0, nullptr},
        {"phone-wide: a key inside a value", 0, "Forward_always_target=2001Forward_busy_enable=1", 1,
         [](uint64_t) {
             // A value runs up to the next &, so a key name inside it is plain text and busy stays
             // off.
             EXPECT_EQ("2001Forward_busy_enable=1", Elem(0, 1).target);
             EXPECT_EQ(0, Elem(0, 2).enabled);
         }},
        {"phone-wide: busy on without a target", 0, "Forward_busy_enable=1", 0,
         [](uint64_t mark) {
             EXPECT_EQ(0, Elem(0, 2).enabled);
             EXPECT_EQ(1, CountSeen("log 29 6 \"Warning! Try to enable no target forward !*\"", mark));
         }},
        {"phone-wide: always target cleared and off", 0, "Forward_always_target=&Forward_always_enable=0", 1,
         [](uint64_t) {
             // Always is still on from the rows before. Clearing its target alone would be
             // refused, but the text also switches it off and both are applied together.
             EXPECT_EQ(0, Elem(0, 1).enabled);
             EXPECT_EQ("", Elem(0, 1).target);
         }},
        {"phone-wide: nothing to change", 0, "Forward_always_enable=0", 1, nullptr},
    };
    int mode = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Announced just when the mode differs from the last row, which happens twice here: to 1
        // for the first row and back to 0 for the fourth.
        if (r.mode != mode) {
            mode = r.mode;
            hostcfg::Set("ForwardMode", mode);
            ConfigChange(1);
        }
        uint64_t mark = host::Mark();
        EXPECT_EQ(r.result, fwd_SetPhoneCfg(r.text.c_str())) << Transcript(mark);
        if (r.check) {
            r.check(mark);
        } else if (!r.result) {
            // A refused text without a check of its own must not have touched a setting or sent a
            // logic message.
            EXPECT_EQ(0, CountSeen("config *", mark) + CountSeen("ini *", mark) + CountSeen("logic *", mark))
                << Transcript(mark);
        }
    }
    EXPECT_EQ(0, fwd_SetPhoneCfg(nullptr));
}

TEST_F(PhoneCfgTest, TheReportHasTenLines) {
    ASSERT_EQ(1, fwd_SetPhoneCfg("Forward_busy_enable=1&Forward_busy_target=300&Forward_noanswer_target=400"));
    RIR_StringHelper::chReferenceStringT<char> text("head\n");
    EXPECT_EQ(1, fwd_GetFwdInfo(text, 0));
    // The report is appended after "head". No delay was set, so the default of 5 shows as 30.
    EXPECT_EQ(std::string("head\n[Forward_always]\nState=Off\nTarget=\n[Forward_busy]\nState=On\nTarget=300\n"
                          "[Forward_noanswer]\nRingtimes=30\nState=Off\nTarget=400\n"),
              (const char*)text);
    RIR_StringHelper::chReferenceStringT<char> untouched("keep");
    EXPECT_EQ(0, fwd_GetFwdInfo(untouched, 6));
    EXPECT_EQ(std::string("keep"), (const char*)untouched);
}

TEST_F(PhoneCfgTest, AStoredTargetLongerThanATextValueIsKeptWhole) {
    // 4 + 200 + 9 = 213 characters, well over what a text value may have. The limit applies to the
    // incoming text and must not cut a target that is already stored.
    const std::string target = "sip:" + std::string(200, '5') + "@pbx.test";
    hostcfg::Set("AlwaysForwardTarget", target);
    ConfigChange(1);
    EXPECT_EQ(1, fwd_SetPhoneCfg("Forward_always_enable=1"));
    std::string forwarded;
    EXPECT_TRUE(fwd_GetCallForwardTarget(0, 1, forwarded));
    EXPECT_EQ(target, forwarded);
}

TEST(FwdPhoneCfgReaderTest, ValuesComeFromPairsOnly) {
    std::string text = "Forward_busy_target=x&account=3&Forward_always_enable=1&account=4&Forward_noanswer_ringtimes=abc";
    FwdPhoneCfg cfg = ReadFwdPhoneCfg(text.data(), text.size());
    EXPECT_TRUE(cfg.error.empty());
    EXPECT_TRUE(cfg.accountGiven);
    // The first account wins; the later account=4 is ignored.
    EXPECT_EQ(3, cfg.account);
    EXPECT_TRUE(cfg.always.enableGiven && cfg.always.enable == 1);
    EXPECT_FALSE(cfg.always.targetGiven);
    EXPECT_TRUE(cfg.busy.targetGiven);
    EXPECT_EQ("x", cfg.busy.target);
    // Letters count as a value not given and raise no error, whereas a number too large to hold,
    // as below, does.
    EXPECT_FALSE(cfg.ringTimesGiven);
    std::string big = "Forward_noanswer_ringtimes=99999999999";
    EXPECT_FALSE(ReadFwdPhoneCfg(big.data(), big.size()).error.empty());
    std::string edge = "&account=&Forward_busy_target";
    FwdPhoneCfg e = ReadFwdPhoneCfg(edge.data(), edge.size());
    // An empty account counts as not given, unlike an empty target, which clears the stored one. A
    // key without = is skipped.
    EXPECT_FALSE(e.accountGiven);
    EXPECT_FALSE(e.busy.targetGiven);
}

}  // namespace
}  // namespace fwdtest
