/*
 * Checks the recorder that turns platform activity into lines of text, and the pattern matching
 * used to search those lines. One group of tests sends registered secrets through many kinds of
 * line and through the kit's own failure messages, and expects *** in their place. Others show
 * that system and spawn commands are recorded and answered by reactions the test sets, not run.
 * The last test switches recording off and on, where reading events while it is off counts as a
 * failure. ResetPlatform brings back the starting state, including recording and the spawn
 * answers.
 */
#include <gtest/gtest-spi.h>

#include <cstring>
#include <functional>
#include <utility>

#include "config/config_parser.h"
#include "gui/app_hooks.h"
#include "gui/keyguard.h"
#include "host_test.h"
#include "plat/plat_proc.h"
#include "rir/rir_misc.h"
#include "rir/rir_registry.h"

using host::testkit::EventMatch;
using host::testkit::HostTest;

namespace {

TEST(Hex, WritesUpperCaseDigitsAfterZeroX) {
    const std::pair<unsigned, const char*> cases[] = {
        {0u, "0x0"}, {9u, "0x9"}, {0xAu, "0xA"}, {0xA0012u, "0xA0012"}, {0x10000u, "0x10000"}, {0xFFFFFFFFu, "0xFFFFFFFF"}};
    for (const auto& c : cases) EXPECT_EQ(c.second, host::Hex(c.first)) << c.first;
}

// Pattern and line are compared token by token, split at blanks, with a quoted text kept as one
// token. A star standing alone covers any number of tokens, none included; a star within a token
// covers any run of characters in it. Both ends are anchored, so a pattern without a closing star
// must reach the end of the line.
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
    // The line has 3000 tokens and the word 20000 characters, neither with a b. The patterns
    // ending in b therefore fail at their very last part, the worst case for trying all ways to
    // share out the stars. With a b added the same patterns must match.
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
    // The short secret 42 is replaced where it stands alone but not within w=142; otherwise short
    // PINs would blot out parts of unrelated numbers.
    EXPECT_SEEN("log 11 6 \"login with *** and pin *** at w=142\"");
    EXPECT_SEEN("log error 3 \"Account.cpp:12 password ***\"");
}

struct Password {
    const char* what;
    std::string value;
    bool looksLikeANumber;  // the transcript shows the same digits as numbers
};

// The first four change or may change when quoted, so a search for the raw text alone could miss
// them. The last two equal numbers that RenderEverywhere passes as ordinary parameters.
const Password kPasswords[] = {
    {"quote", "pa\"ss1234", false},
    {"backslash", "back\\slash9", false},
    {"tab", "tab\tpass", false},
    {"UTF-8", "p\xc3\xa4sswort", false},
    {"one-character PIN", "1", true},
    {"equal to a number shown", "1234", true},
};

// As Quote writes it inside a transcript line.
std::string Escaped(const std::string& s) {
    // Quote puts a quotation mark at both ends; taking them off leaves the escaped text, so
    // pa"ss1234 becomes pa\"ss1234.
    std::string q = host::Quote(s);
    return q.substr(1, q.size() - 2);
}

// Each place the recorder renders a value, the secret standing as a word;
// the numbers around it (1234, 1) are those a PIN or a numeric password matches.
void RenderEverywhere(const std::string& pw) {
    app_log(11, 6, "login %s ok", pw.c_str());
    rirErrorMessage(0, "Account.cpp", 7, ("password " + pw).c_str());
    // The NUL is part of the payload, so the text must show as ***\0 with the terminator kept.
    std::string text = pw + '\0';
    host::Post("vaServer", 0x70008, 1234, 1, text.data(), (int)text.size());
    struct {
        int32_t id;
        // The copy below has no length check, so a password added to the table must not exceed 16
        // bytes. The longest one now has 11.
        char pw[16];
    } rec = {1234, {}};
    std::memcpy(rec.pw, pw.data(), pw.size());
    host::Post("vaServer", 0x70009, 1, 1234, &rec, sizeof rec);
    hotDesking_Enter(pw.c_str(), 1234);
    CallCompletion_Subscibe(1, 1234, pw, "user", "pbx.test");
    keyGuard_IsEmergencyNumber(pw);
    configParser_SetConfigString("AccountPassword@1", pw.c_str());
    configParser_SetConfigString("AccountLabel@1", ("label " + pw).c_str());
    rirSetRegistryString("/config/user/user.ini", "Account", "Password", pw.c_str());
    rirSetRegistryString("/config/user/user.ini", "Account", "Note", ("x " + pw + " y").c_str());
    plat_proc::System(("login --password " + pw + " now").c_str());
    plat_proc::Spawn({"/phone/scripts/login.sh", pw});
}

TEST_F(RecorderTest, NoPasswordIsShownAndTheLinesStillMatch) {
    for (const Password& p : kPasswords) {
        SCOPED_TRACE(p.what);
        host::ResetPlatform();
        ShowQueries();
        host::AddSecret(p.value);
        RenderEverywhere(p.value);

        // The expected dump of the record: 1234 is 0x4D2, stored low byte first as d2040000. Each
        // password byte is shown as 2a, the code of a star, and the rest of the 16 bytes stays 00.
        // For the password "1" that is one 2a followed by fifteen 00, and the whole makes the 20
        // bytes of size=20.
        std::string binary = "d2040000";
        for (size_t i = 0; i < 16; ++i) binary += i < p.value.size() ? "2a" : "00";
        const std::string patterns[] = {
            "log 11 6 \"login *** ok\"",
            "log error 3 \"Account.cpp:7 password ***\"",
            "post outside->vaServer 0x70008 * w=1234 l=1 text=\"***\\0\"",
            "post outside->vaServer 0x70009 * w=1 l=1234 size=20 hex=" + binary,
            "gui hotDesking_Enter text=\"***\" index=1234",
            "gui CallCompletion_Subscibe account=1 call=1234 display=\"***\" user=\"user\" server=\"pbx.test\"",
            "gui keyGuard_IsEmergencyNumber number=\"***\" ret=0",
            "config AccountPassword@1=*** changed=1",
            "config AccountLabel@1=\"label ***\" changed=1",
            "ini /config/user/user.ini section=Account key=Password value=***",
            "ini /config/user/user.ini section=Account key=Note value=\"x *** y\"",
            "system \"login --password *** now\"",
            "spawn \"/phone/scripts/login.sh ***\"",
        };
        for (const std::string& pattern : patterns) EXPECT_SEEN(pattern);
        // For "1" and "1234" the digits rightly remain in fields such as w=1234, so their absence
        // cannot be demanded; the patterns above do the checking for them.
        if (!p.looksLikeANumber) {
            std::string all = host::testkit::Transcript();
            EXPECT_EQ(std::string::npos, all.find(p.value)) << all;
            // The raw search cannot find a password whose quote or backslash was escaped, so the
            // escaped spelling is looked for as well.
            EXPECT_EQ(std::string::npos, all.find(Escaped(p.value))) << all;
        }
    }
}

// The failure messages of the kit's assertions, as GoogleTest would print them.
std::string FailureText(const std::function<void()>& failing) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // While the reporter is in scope, failures raised on this thread go into results and do
        // not count against the running test.
        failing();
    }
    std::string text;
    for (int i = 0; i < results.size(); ++i) text += std::string(results.GetTestPartResult(i).message()) + "\n";
    return text;
}

TEST_F(RecorderTest, FailureMessagesOfTheKitHidePasswords) {
    for (const Password& p : kPasswords) {
        SCOPED_TRACE(p.what);
        host::ResetPlatform();
        host::AddSecret(p.value);
        app_log(11, 6, "login %s ok", p.value.c_str());
        std::string text = FailureText([&] {
            // These events never took place, so the three expectations fail on purpose. Each
            // message carries the password in another form: escaped within a pattern, as extra
            // data and as a quoted argument. The recorded login line must show up masked in the
            // text too.
            EXPECT_SEEN("log 11 6 \"never " + Escaped(p.value) + "\"");
            EXPECT_EVENT(EventMatch::PostedTo("vaServer", 0x70008).W(1).ExtraText(p.value));
            EXPECT_EVENT(EventMatch::GuiCalled("hotDesking_Enter").Arg("text", host::Quote(p.value)));
            host::Fail("cannot log in with \"" + Escaped(p.value) + "\"");
        });
        for (const char* shown : {"\"never ***\"", "text=\"***\\0\"", "text=\"***\"", "\"login *** ok\"",
                                  "cannot log in with \"***\""})
            EXPECT_NE(std::string::npos, text.find(shown)) << shown << "\n" << text;
        if (!p.looksLikeANumber) {
            EXPECT_EQ(std::string::npos, text.find(p.value)) << text;
            EXPECT_EQ(std::string::npos, text.find(Escaped(p.value))) << text;
        }
    }
}

TEST_F(RecorderTest, CommandsAreRecordedAndNeverRun) {
    std::string seen;
    // The reaction receives the full command line, and its return value becomes the result of
    // System.
    host::SetSystemReaction([&](const std::string& c) {
        seen = c;
        return 3;
    });
    EXPECT_EQ(3, plat_proc::System("/boot/bin/autoServer.exx &"));
    EXPECT_EQ("/boot/bin/autoServer.exx &", seen);
    EXPECT_EQ(0, plat_proc::Spawn({"/phone/scripts/imageScale.sh", "/tmp/a.png", "1"}));
    // Spawn takes its arguments as a list, but they are recorded as one text joined by blanks.
    EXPECT_SEEN_IN_ORDER("system \"/boot/bin/autoServer.exx &\"", "spawn \"/phone/scripts/imageScale.sh /tmp/a.png 1\"");
}

TEST_F(RecorderTest, ATimedStartIsRecordedWithItsLimitAndAnswersAsSet) {
    // Without an outcome set: started, the plain reaction's exit code.
    host::SetSpawnReaction([](const std::vector<std::string>&) { return 7; });
    // With a time limit Spawn returns a SpawnResult; without one, as in the test above, it returns
    // the exit code alone.
    plat_proc::SpawnResult r = plat_proc::Spawn({"/phone/scripts/imageScale.sh", "a"}, 30000);
    EXPECT_TRUE(r.started);
    EXPECT_EQ(7, r.exitCode);
    EXPECT_FALSE(r.timedOut);
    EXPECT_SEEN("spawn \"/phone/scripts/imageScale.sh a\" timeout=30000");

    int limit = 0;
    host::SetSpawnOutcome([&](const std::vector<std::string>&, int timeoutMs) {
        limit = timeoutMs;
        // Started, exit code -1, timed out. No time passes in the test: the outcome alone makes
        // the platform log the kill after the 250 given to Spawn.
        return plat_proc::SpawnResult{true, -1, true};
    });
    r = plat_proc::Spawn({"/phone/scripts/imageScale.sh", "b"}, 250);
    EXPECT_EQ(250, limit);
    EXPECT_TRUE(r.timedOut);
    EXPECT_SEEN("log proc 3 \"\\\"/phone/scripts/imageScale.sh\\\" still running after 250 ms, killed\"");
    // A default SpawnResult means that the program did not start.
    host::SetSpawnOutcome([](const std::vector<std::string>&, int) { return plat_proc::SpawnResult{}; });
    EXPECT_FALSE(plat_proc::Spawn({"/nowhere"}, 10).started);
    EXPECT_SEEN("log proc 3 \"cannot start \\\"/nowhere\\\"\"");

    // A reset forgets both answers.
    host::ResetPlatform();
    r = plat_proc::Spawn({"/phone/scripts/imageScale.sh"}, 5);
    EXPECT_TRUE(r.started);
    // 0 and not 7: the plain reaction set at the top of the test is gone as well as the outcome.
    EXPECT_EQ(0, r.exitCode);
}

// The first argument is the condition that should hold: 1 leaves no line, while 0 records the
// message with its file and line number.
TEST_F(RecorderTest, ConditionsThatHoldAreNotReported) {
    rirErrorMessage(1, "x.cpp", 1, "fine");
    rirWarningMessage(0, "x.cpp", 2, "[TALK] warned");
    EXPECT_NOT_SEEN("log error *");
    EXPECT_SEEN("log warning 4 \"x.cpp:2 [TALK] warned\"");
}

TEST_F(RecorderTest, RecordingOffDropsEventsAndRefusesQueries) {
    std::vector<std::string> failures;
    host::SetFailureHandler([&](const std::string& what) { failures.push_back(what); });
    int heard = 0;
    // Counts events as they are recorded, independently of the queries that are refused while
    // recording is off.
    host::SetEventListener([&](const host::Event&) { ++heard; });

    app_log(11, 6, "before");
    host::SetRecording(false);
    app_log(11, 6, "while off");
    EXPECT_TRUE(failures.empty());
    // Reading an empty list while off would pass a check that nothing happened.
    EXPECT_TRUE(host::Events().empty());
    EXPECT_TRUE(host::EventsSince(0).empty());
    // One failure for each of the two queries. The app_log call made while off is dropped silently
    // and adds none.
    EXPECT_EQ(2u, failures.size());

    host::SetRecording(true);
    app_log(11, 6, "after");
    // The listener heard "before" and "after" but not "while off": an event dropped while off is
    // not passed on later.
    EXPECT_EQ(2, heard);
    EXPECT_EQ((std::vector<std::string>{"log 11 6 \"before\"", "log 11 6 \"after\""}), host::testkit::Lines());

    host::SetRecording(false);
    host::ResetPlatform();  // a fresh start records again
    app_log(11, 6, "reset");
    EXPECT_SEEN("log 11 6 \"reset\"");
    EXPECT_EQ(2u, failures.size());
    // The listener and the failure handler refer to local variables of this test, so both are
    // replaced before those go out of scope. From here on a platform failure fails the test again.
    host::SetEventListener(nullptr);
    host::SetFailureHandler([](const std::string& what) { ADD_FAILURE() << "platform: " << what; });
}

}  // namespace
