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
    };
    for (const Row& r : rows) EXPECT_EQ(r.match, host::LineMatches(r.pattern, r.line)) << r.pattern;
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

TEST_F(RecorderTest, RecordingOffDropsEventsAndRefusesQueries) {
    std::vector<std::string> failures;
    host::SetFailureHandler([&](const std::string& what) { failures.push_back(what); });
    int heard = 0;
    host::SetEventListener([&](const host::Event&) { ++heard; });

    app_log(11, 6, "before");
    host::SetRecording(false);
    app_log(11, 6, "while off");
    EXPECT_TRUE(failures.empty());
    // Reading an empty list while off would pass a check that nothing happened.
    EXPECT_TRUE(host::Events().empty());
    EXPECT_TRUE(host::EventsSince(0).empty());
    EXPECT_EQ(2u, failures.size());

    host::SetRecording(true);
    app_log(11, 6, "after");
    EXPECT_EQ(2, heard);
    EXPECT_EQ((std::vector<std::string>{"log 11 6 \"before\"", "log 11 6 \"after\""}), host::testkit::Lines());

    host::SetRecording(false);
    host::ResetPlatform();  // a fresh start records again
    app_log(11, 6, "reset");
    EXPECT_SEEN("log 11 6 \"reset\"");
    EXPECT_EQ(2u, failures.size());
    host::SetEventListener(nullptr);
    host::SetFailureHandler([](const std::string& what) { ADD_FAILURE() << "platform: " << what; });
}

}  // namespace
