#include "gui/regexp.h"

#include <chrono>
#include <cstring>
#include <string>

#include "host_test.h"

using host::testkit::HostTest;

namespace {

class GuiRegExpTest : public HostTest {};

TEST_F(GuiRegExpTest, MatchesOnlyTheWholeText) {
    struct Case {
        const char* pattern;
        const char* text;
        int expected;
    } cases[] = {
        {"1...", "1234", 0},  {"1...", "12345", 1}, {"1...", "123", 1},  {"0.*", "0", 0},
        {"0.*", "0123", 0},   {"0.*", "10", 1},     {"\\*72", "*72", 0}, {"\\*72", "*720", 1},
        {"\\*72", "1*72", 1}, {"1XXX", "1XXX", 0},  {"1XXX", "1234", 1}, {"", "", 0},
        {"12|123", "123", 0},  // an alternative that matches only a prefix does not count
        {"(", "1", -1},        // does not compile
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, regExp_IsMatchedExact(c.pattern, c.text)) << c.pattern << " / " << c.text;
    EXPECT_EQ(-1, regExp_IsMatchedExact(nullptr, "1"));
    EXPECT_EQ(-1, regExp_IsMatchedExact("1", nullptr));
}

TEST_F(GuiRegExpTest, ReplacesTheWholeMatchIntoTheBuffer) {
    char buf[1024];
    EXPECT_EQ(0, regExp_Replace("0.*", "0123", "+49", buf, sizeof buf));
    EXPECT_STREQ("+49", buf);
    EXPECT_EQ(0, regExp_Replace("1(...)", "1234", "9$1", buf, sizeof buf));
    EXPECT_STREQ("9234", buf);

    std::strcpy(buf, "old");
    EXPECT_EQ(1, regExp_Replace("1...", "12345", "9", buf, sizeof buf));
    EXPECT_STREQ("", buf);
    EXPECT_EQ(-1, regExp_Replace("1...", "1234", "$9", buf, sizeof buf)) << "no group 9";
    EXPECT_STREQ("", buf);
}

TEST_F(GuiRegExpTest, AResultLongerThanTheBufferIsRefusedWithoutOverrun) {
    char buf[16];
    std::memset(buf, 'Z', sizeof buf);
    EXPECT_EQ(0, regExp_Replace("1", "1", "abcd", buf, 5));
    EXPECT_STREQ("abcd", buf);

    std::memset(buf, 'Z', sizeof buf);
    EXPECT_EQ(-1, regExp_Replace("1", "1", "abcde", buf, 5));
    EXPECT_EQ('\0', buf[0]);
    for (size_t i = 5; i < sizeof buf; ++i) EXPECT_EQ('Z', buf[i]) << "byte " << i << " written";
    EXPECT_EQ(-1, regExp_Replace("1", "1", "a", buf, 0));
}

TEST_F(GuiRegExpTest, APathologicalPatternIsStoppedByTheLimits) {
    std::string text(40, 'a');
    text += '!';
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(-1, regExp_IsMatchedExact("(a+)+", text.c_str()));
    char buf[64];
    EXPECT_EQ(-1, regExp_Replace("(a|aa)+", text.c_str(), "x", buf, sizeof buf));
    auto spent = std::chrono::steady_clock::now() - start;
    EXPECT_LT(spent, std::chrono::seconds(2) * host::TimeFactor());
    EXPECT_SEEN("log gui 4 *limit*");
    // The limits leave room for real dial plans.
    EXPECT_EQ(0, regExp_IsMatchedExact("(a+)+", std::string(40, 'a').c_str()));
}

// Patterns are compiled once and kept: more distinct patterns than are kept
// at once, each asked twice, and groups beyond the match data's first size
// still give fresh answers; one that does not compile fails at every use.
TEST_F(GuiRegExpTest, KeptPatternsAnswerAsFreshOnes) {
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 5000; ++i) {
            const std::string pattern = std::to_string(i) + "x?", number = std::to_string(i);
            ASSERT_EQ(0, regExp_IsMatchedExact(pattern.c_str(), number.c_str())) << pattern;
            ASSERT_EQ(1, regExp_IsMatchedExact(pattern.c_str(), (number + "y").c_str())) << pattern;
        }
    char buf[64];
    EXPECT_EQ(0, regExp_Replace("1(.)", "12", "<$1>", buf, sizeof buf));
    EXPECT_STREQ("<2>", buf);
    EXPECT_EQ(0, regExp_Replace("1(.)(.)(.)(.)(.)", "123456", "$5$4$3$2$1", buf, sizeof buf));
    EXPECT_STREQ("65432", buf);
    EXPECT_EQ(0, regExp_Replace("1(.)", "13", "<$1>", buf, sizeof buf));
    EXPECT_STREQ("<3>", buf);
    // The same text from another buffer is the same pattern.
    std::string copy = "1(.)";
    EXPECT_EQ(0, regExp_IsMatchedExact(copy.c_str(), "19"));
    // Each pattern after "1(.)" differs from the one that followed it the
    // time before: it goes on after it, or it is a part of it.
    struct Next {
        const char* pattern;
        const char* text;
        int expected;
    } nexts[] = {{"1(.)(.)(.)(.)", "12345", 0},
                 {"1(.)(.)(.)(.)(.).", "1234567", 0},
                 {"1(.)(.)(.)(.)(.)", "1234567", 1},
                 {"1(.)(.)(.)(.)(.)", "123456", 0}};
    for (const Next& n : nexts) {
        EXPECT_EQ(0, regExp_IsMatchedExact("1(.)", "12"));
        EXPECT_EQ(n.expected, regExp_IsMatchedExact(n.pattern, n.text)) << n.pattern << " / " << n.text;
    }

    host::ClearEvents();
    EXPECT_EQ(-1, regExp_IsMatchedExact("(", "1"));
    EXPECT_EQ(-1, regExp_IsMatchedExact("(", "1"));
    EXPECT_EQ(2, host::testkit::CountSeen("log gui 4 \"regExp: pattern [(] does not compile*\""));
}

}  // namespace
