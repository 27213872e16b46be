// The dial plan: rule files, the pattern syntax, accounts, the area code.
#include <string>

#include "DialRuleController.h"
#include "config/config_parser.h"
#include "host_test.h"
#include "plat/plat_xml.h"

using host::testkit::CountSeen;
using host::testkit::HostTest;

namespace {
// Fixture for the rule controller. DialNow and DialPlan each write a complete rule file and reload
// just that kind, so a later call in the same test replaces the earlier rules of that kind and
// leaves the other kinds loaded. Lookups then run against rules_ directly.
class DialRulesTest : public HostTest {
protected:
    // Releasing all kinds after the base setup makes a test start with no rules in rules_. Each
    // test loads the kinds it looks up.
    void SetUp() override {
        HostTest::SetUp();
        rules_.ReleaseDialRuleByType(DIAL_RULE_ALL);
    }
    void DialNow(const std::string& body) {
        WriteFile("/config/data/DialNow.xml", "<dialnow>" + body + "</dialnow>");
        rules_.LoadDialRule(DIAL_RULE_DIALNOW);
    }
    void DialPlan(const std::string& body) {
        WriteFile("/config/data/DialPlan.xml", "<dialrule>" + body + "</dialrule>");
        rules_.LoadDialRule(DIAL_RULE_REPLACE);
    }
    CDialRuleController rules_;
};
}  // namespace

// A pattern must cover the whole number: 1xxx takes 1234 but neither 123 nor 12345. A lower-case x
// stands for one position, an upper-case X only for itself. A dot takes any tail, even an empty
// one, so 0. matches 0. A star is a literal key and not a repeat, and a bracket range works as in
// a regular expression.
TEST_F(DialRulesTest, PatternSyntax) {
    struct Row {
        const char* rule;
        const char* number;
        bool matches;
    } rows[] = {
        {"1xxx", "1234", true},  {"1xxx", "12345", false}, {"1xxx", "123", false},
        {"0.", "0", true},       {"0.", "0123", true},     {"0.", "10", false},
        {"*72", "*72", true},    {"*72", "72", false},     {"*72", "**72", false},
        {"1XXX", "1XXX", true},  {"1XXX", "1234", false},  {"[2-3]x", "25", true},
    };
    for (const Row& r : rows) {
        DialNow(std::string("<Data DialNowRule=\"") + r.rule + "\"/>");
        EXPECT_EQ(r.matches, rules_.IsDialNowNumber(r.number, 0)) << r.rule << " " << r.number;
    }
    // The star is escaped, the dot becomes .* and x becomes a single dot. The expected text also
    // shows that these steps must not feed each other: escaping stars after the dot was expanded
    // would damage the new .* as well.
    std::string p = "*1.x";
    CDialRuleController::TransformString(p);
    EXPECT_EQ("\\*1.*.", p);
}

// LineID counts accounts from 1 while the lookup counts from 0, so "2,3" applies to accounts 1 and
// 2. An empty list, a list of bare commas and "0" apply to the accounts tried with them. A word
// that is no number is dropped without widening the list: "abc,2" still means account 1 alone.
TEST_F(DialRulesTest, AccountListsAndFirstMatch) {
    struct Row {
        const char* lines;
        int account;
        bool applies;
    } rows[] = {
        {"2,3", 0, false}, {"2,3", 1, true}, {"2,3", 2, true}, {"2,3", 3, false}, {",,", 4, true},
        {"0", 5, true},    {"", 0, true},    {"abc,2", 1, true}, {"abc,2", 0, false}, {"2", -1, false},
    };
    for (const Row& r : rows) {
        DialPlan(std::string("<Data Prefix=\"1xxx\" Replace=\"9$0\" LineID=\"") + r.lines + "\"/>");
        std::string out;
        EXPECT_EQ(r.applies, rules_.GetReplaceNumber("1234", out, true, r.account)) << r.lines << " @" << r.account;
    }

    // Both rules match: the first in file order rewrites.
    DialPlan("<Data Prefix=\"1xxx\" Replace=\"first\"/><Data Prefix=\"12xx\" Replace=\"second\"/>"
             "<Data Prefix=\"5xxx\"/>");
    std::string out;
    EXPECT_TRUE(rules_.GetReplaceNumber("1234", out, true, 0));
    EXPECT_EQ("first", out);
    EXPECT_FALSE(rules_.GetReplaceNumber("5234", out, true, 0)) << "a rule without a replacement is ignored";
    // The output held "first" from the lookup before, so this shows that a lookup without a match
    // also writes the unchanged number.
    EXPECT_EQ("5234", out);

    // Block-out: account -1 is looked up as account 0; the empty number never blocks.
    WriteFile("/config/data/DialBlock.xml",
              "<dialblock><data rule=\"900x\" lines=\"2\"/><data rule=\"666\"/></dialblock>");
    rules_.LoadDialRule(DIAL_RULE_BLOCKOUT);
    EXPECT_TRUE(rules_.IsBlockOutNumber("9001", 1));
    EXPECT_FALSE(rules_.IsBlockOutNumber("9001", -1));
    EXPECT_TRUE(rules_.IsBlockOutNumber("666", -1));
    EXPECT_FALSE(rules_.IsBlockOutNumber("", 0));
}

TEST_F(DialRulesTest, InvalidPatternIsSkippedAndTheNextRuleMatches) {
    DialNow("<Data DialNowRule=\"(1xx\"/><Data DialNowRule=\"1xx\"/>");
    // Marked after the rules are loaded, so the counted log line comes from the lookup. It quotes
    // the pattern in its translated form, (1.. for (1xx.
    uint64_t mark = host::Mark();
    EXPECT_TRUE(rules_.IsDialNowNumber("123", 0));
    EXPECT_EQ(1, CountSeen("log 3 4 \"dial rule [(1..] is invalid, skipped\"", mark)) << host::testkit::Transcript(mark);
    // A replacement the engine cannot apply still counts: the number stays.
    DialPlan("<Data Prefix=\"1xx\" Replace=\"$9\"/>");
    std::string out;
    EXPECT_TRUE(rules_.GetReplaceNumber("123", out, true, 0));
    EXPECT_EQ("123", out);
}

TEST_F(DialRulesTest, AreaCodeBoundsAndReplaceRuleFirst) {
    configParser_SetConfigString("AreaCode", "0571");
    configParser_SetConfigInt("AreaCodeMinLen", 7);
    configParser_SetConfigInt("AreaCodeMaxLen", 8);
    configParser_SetConfigString("AreaCodeAccount", "1");
    // The settings take effect at this load, which is why the length change further down loads
    // again. Both bounds are inclusive: 7 and 8 digits get the prefix, 6 and 9 do not.
    // AreaCodeAccount counts from 1, so "1" means account 0.
    rules_.LoadDialRule(DIAL_RULE_AREACODE);
    struct Row {
        const char* number;
        int account;
        bool put;
        const char* result;
    } rows[] = {
        {"1234567", 0, true, "05711234567"}, {"12345678", 0, true, "057112345678"}, {"123456", 0, false, "123456"},
        {"123456789", 0, false, "123456789"}, {"1234567", 1, false, "1234567"}, {"1234567", -1, false, "untouched"},
        {"", 0, false, "untouched"},
    };
    for (const Row& r : rows) {
        // The preset text tells two kinds of refusal apart. A wrong length or another account
        // copies the number to the output; account -1 and an empty number leave the output as it
        // was.
        std::string out = "untouched";
        EXPECT_EQ(r.put, rules_.GetAreaCodeNumber(r.number, out, r.account)) << r.number;
        EXPECT_EQ(r.result, out) << r.number;
    }
    configParser_SetConfigInt("AreaCodeMaxLen", 0);
    rules_.LoadDialRule(DIAL_RULE_AREACODE);
    std::string out;
    EXPECT_FALSE(rules_.GetAreaCodeNumber("1234567", out, 0)) << "an unset length switches it off";
}

TEST_F(DialRulesTest, MissingFilesAreCreatedUnparsableOnesLeftAlone) {
    for (const char* f : {"/config/data/DialPlan.xml", "/config/data/DialNow.xml", "/config/data/DialBlock.xml"})
        plat_fs::Remove(f);
    uint64_t mark = host::Mark();
    rules_.LoadDialRule(DIAL_RULE_ALL);
    EXPECT_EQ(1, CountSeen("log 3 6 \"create new dialrule xml file\"", mark));
    EXPECT_EQ(1, CountSeen("log 3 6 \"create new dialnow xml file\"", mark));
    EXPECT_EQ(1, CountSeen("log 3 6 \"create new dialblock xml file\"", mark));
    for (auto [file, root] : {std::pair<const char*, const char*>{"/config/data/DialPlan.xml", "dialrule"},
                              {"/config/data/DialNow.xml", "dialnow"},
                              {"/config/data/DialBlock.xml", "dialblock"}}) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(ReadFile(file).c_str())) << file;
        EXPECT_STREQ(root, doc.document_element().name());
        EXPECT_FALSE(doc.document_element().first_child()) << "only the root";
    }

    // The Data element is never closed and the end tag is cut off, so parsing fails. The file must
    // stay byte for byte the same, because creating a new one here would destroy the user's rules.
    const std::string broken = "<dialnow><Data DialNowRule=\"1xx\"></dialnow";
    WriteFile("/config/data/DialNow.xml", broken);
    rules_.LoadDialRule(DIAL_RULE_DIALNOW);
    EXPECT_FALSE(rules_.IsDialNowNumber("123", 0));
    EXPECT_EQ(broken, ReadFile("/config/data/DialNow.xml"));

    // Another root: no rules either.
    WriteFile("/config/data/DialNow.xml", "<dialrule><Data DialNowRule=\"1xx\"/></dialrule>");
    rules_.LoadDialRule(DIAL_RULE_DIALNOW);
    EXPECT_FALSE(rules_.IsDialNowNumber("123", 0));
}

TEST_F(DialRulesTest, ReloadOfOneKindKeepsTheOthers) {
    DialNow("<Data DialNowRule=\"1xx\"/>");
    DialPlan("<Data Prefix=\"2xx\" Replace=\"9\"/>");
    // With its file gone, the reload leaves the dial-now kind empty. The replace rule was loaded
    // before that and must still turn 234 into 9.
    plat_fs::Remove("/config/data/DialNow.xml");
    rules_.LoadDialRule(DIAL_RULE_DIALNOW);
    EXPECT_FALSE(rules_.IsDialNowNumber("123", 0));
    std::string out;
    EXPECT_TRUE(rules_.GetReplaceNumber("234", out, true, 0));
    EXPECT_EQ("9", out);
}
