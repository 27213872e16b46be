#include "host_test.h"
#include "plat/plat_proc.h"
#include "rir/rir_misc.h"

using host::testkit::HostTest;

namespace {

TEST(LineMatches, TokensAndWildcards) {
    struct Row {
        const char* pattern;
        const char* line;
        bool match;
    } rows[] = {
        {"post * 0x70008 *", "post app_Dalmor->vaServer 0x70008 VPM_MSG_RING w=1 l=1", true},
        {"post *->vaServer 0x70008 *", "post app_Dalmor->vaServer 0x70008 VPM_MSG_RING w=1 l=1", true},
        {"post *->vaServer 0x70008 *", "post app_Dalmor->autoServer 0x70008 w=1 l=1", false},
        {"post * w=1", "post a->b 0x1 w=1 l=1", false},  // no trailing "*": the line must end there
        {"gui talkUI_UpdateWnd * dialog=\"CDlg*\"", "gui talkUI_UpdateWnd session=1 dialog=\"CDlgTalkingUI\"", true},
        {"log * \"a b\"", "log 11 6 \"a b\"", true},
        {"log * \"a\"", "log 11 6 \"a b\"", false},  // a quoted text is one token
        {"*", "anything at all", true},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"a * b", "a b", true},            // a lone "*" also matches no token
        {"a * a", "a", false},             // head and tail cannot share a token
        {"* a *", "a", true},
        {"* * x", "x", true},
        {"* a b * a c", "a b a b a c", true},
        {"* a b *", "a a b", true},        // a run is looked for at every start
        {"* a b * c", "a b c a b", false},
        {"a*b*c", "abc", true},
        {"ab*ba", "aba", false},           // head and tail cannot share characters
        {"*ab*abc", "ababc", true},
        {"*x*", "y", false},
        {"\"*\"", "\"two words\"", true},  // a star inside quotes stays within the text
        {"post \"open *", "post \"open door\"", false},
    };
    for (const Row& r : rows) EXPECT_EQ(r.match, host::LineMatches(r.pattern, r.line)) << r.pattern;
}

// Many stars over a long line: a matcher that backtracks over "*" takes
// longer than the test's time-out on these.
TEST(LineMatches, ManyStarsOverALongLineStayCheap) {
    std::string line, word(20000, 'a');
    for (int i = 0; i < 3000; ++i) line += "aa ";
    std::string tokens = "* * * * * * * * * * * * b", inWord = "*a*a*a*a*a*a*a*a*a*a*a*a*b";
    std::string mixed = "* a* * *a * a*a * *a*a* * aa *";
    EXPECT_FALSE(host::LineMatches(tokens, line));
    EXPECT_TRUE(host::LineMatches(tokens, line + "b"));
    EXPECT_FALSE(host::LineMatches(inWord, word));
    EXPECT_TRUE(host::LineMatches(inWord, word + "b"));
    EXPECT_FALSE(host::LineMatches(mixed + " b", line));
    EXPECT_TRUE(host::LineMatches(mixed, line));
}

class RecorderTest : public HostTest {};

TEST_F(RecorderTest, SecretsNeverAppearInRenderedLines) {
    host::AddSecret("s3cr3t-pass");
    host::AddSecret("42");  // short: only as a whole word
    app_log(11, 6, "login with s3cr3t-pass and pin 42 at w=142");
    rirErrorMessage(0, "Account.cpp", 12, "password s3cr3t-pass");
    EXPECT_NOT_SEEN("* *s3cr3t* *");
    EXPECT_EQ(std::string::npos, host::testkit::Transcript().find("s3cr3t-pass"));
    EXPECT_SEEN("log 11 6 \"login with *** and pin *** at w=142\"");
    EXPECT_SEEN("log error 3 \"Account.cpp:12 password ***\"");
}

TEST_F(RecorderTest, CommandsAreRecordedAndNeverRun) {
    std::string seen;
    host::SetSystemReaction([&](const std::string& c) {
        seen = c;
        return 3;
    });
    EXPECT_EQ(3, plat_proc::System("/boot/bin/autoServer.exx &"));
    EXPECT_EQ("/boot/bin/autoServer.exx &", seen);
    EXPECT_EQ(0, plat_proc::Spawn({"/phone/scripts/imageScale.sh", "/tmp/a.png", "1"}));
    EXPECT_SEEN_IN_ORDER("system \"/boot/bin/autoServer.exx &\"", "spawn \"/phone/scripts/imageScale.sh /tmp/a.png 1\"");
}

TEST_F(RecorderTest, ConditionsThatHoldAreNotReported) {
    rirErrorMessage(1, "x.cpp", 1, "fine");
    rirWarningMessage(0, "x.cpp", 2, "[TALK] warned");
    EXPECT_NOT_SEEN("log error *");
    EXPECT_SEEN("log warning 4 \"x.cpp:2 [TALK] warned\"");
}

}  // namespace
