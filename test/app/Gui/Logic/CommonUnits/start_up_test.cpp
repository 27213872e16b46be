// The library's frame: start-up and end, the call-waiting code kept in step
// with the configuration and the accounts, the default icons.
#include <string>

#include "common_units_test_support.h"
#include "DssKey/DssKeyManager.h"
#include "config/config_parser.h"

using namespace cutest;
using host::testkit::CountSeen;

namespace {

// Runs the library's start-up and end and checks what they register, create and release, then
// checks which call-waiting codes are dialled. Settings are written first and take effect when a
// configuration message for area 11 arrives or an account becomes usable. The unit remembers the
// switch and codes it last saw, so the same message can dial once and then stay silent. Marks
// limit each count to the invites sent after them.
class StartUpTest : public CommonUnitsTest {};

TEST_F(StartUpTest, InitRegistersTheUnitsAndFinalTakesThemBack) {
    // Forward and DND light their keys through the key manager, which starts
    // the task-action service on first use.
    GetDsskeyManagerInstance();
    size_t before = host::HandlerRegistrationCount();
    CommonUnits_Init();
    host::RunUntilIdle();
    // Feature-key synchronisation, the status list's five ranges, forward and
    // DND (three each), the contact-image list's configuration changes, then
    // configuration and account changes.
    EXPECT_EQ(before + 15, host::HandlerRegistrationCount());
    EXPECT_NE(nullptr, NS_CU::CStatusManager::Existing());
    CommonUnits_Final();
    host::RunUntilIdle();
    // Forward and DND keep theirs for the life of the process.
    EXPECT_EQ(before + 6, host::HandlerRegistrationCount());
    EXPECT_EQ(nullptr, NS_CU::CStatusManager::Existing());
}

TEST_F(StartUpTest, ADefaultIconStoredBeforeInitIsKept) {
    EXPECT_EQ("", CommonUnits_GetDefaultIcon(CU_DEFAULT_ICON_CONTACT));
    CommonUnits_SetDefaultIcon(CU_DEFAULT_ICON_CONTACT, "/phone/resource/contact/mine.png");
    // Init may fill in a default icon only where none is stored; overwriting here would lose an
    // icon set before start-up.
    CommonUnits_Init();
    EXPECT_EQ("/phone/resource/contact/mine.png", CommonUnits_GetDefaultIcon(CU_DEFAULT_ICON_CONTACT));
    CommonUnits_SetDefaultIcon(CU_DEFAULT_ICON_CONTACT, "/phone/resource/contact/other.png");
    EXPECT_EQ("/phone/resource/contact/other.png", CommonUnits_GetDefaultIcon(CU_DEFAULT_ICON_CONTACT));
    // A type outside the known ones must give an empty path and not read beyond the stored icons.
    EXPECT_EQ("", CommonUnits_GetDefaultIcon((ECommonUnitsDefaultIconType)7));
}

class CallWaitingTest : public CommonUnitsTest {
protected:
    void SetUp() override {
        CommonUnitsTest::SetUp();
        CommonUnits_Init();
        // The queues are drained so that start-up work is finished before a test takes its first
        // mark.
        host::RunUntilIdle();
    }
};

TEST_F(CallWaitingTest, SwitchingOnDialsTheOnCodeOnceForTheDefaultAccount) {
    hostcfg::Set("CallWaitingOnCode", "*71");
    hostcfg::Set("CallWaitingOffCode", "*72");
    hostcfg::Set("CallWaitingSwitch", 1);
    uint64_t mark = host::Mark();
    ConfigChange(11);
    EXPECT_EQ(1, CountSeen(kAnyInvite, mark));
    EXPECT_SEEN(Invite("*71"));
    // The new mark leaves out the first invite. It then stays in place for three steps, so the
    // expected 0 covers the repeated message, the new off code and the other area together.
    mark = host::Mark();
    ConfigChange(11);
    EXPECT_EQ(0, CountSeen(kAnyInvite, mark)) << "an identical change dials nothing";
    hostcfg::Set("CallWaitingOffCode", "*73");
    ConfigChange(11);
    EXPECT_EQ(0, CountSeen(kAnyInvite, mark)) << "a new off code while on dials nothing";
    ConfigChange(12);
    EXPECT_EQ(0, CountSeen(kAnyInvite, mark)) << "another area is not ours";
    // Switched off: the off code current now.
    hostcfg::Set("CallWaitingSwitch", 0);
    ConfigChange(11);
    EXPECT_EQ(1, CountSeen(kAnyInvite, mark));
    EXPECT_SEEN(Invite("*73"));
}

// Neither code is set in this test, so both changes of the switch have nothing to dial.
TEST_F(CallWaitingTest, AnEmptyCodeIsNeverDialled) {
    hostcfg::Set("CallWaitingSwitch", 1);
    uint64_t mark = host::Mark();
    ConfigChange(11);
    hostcfg::Set("CallWaitingSwitch", 0);
    ConfigChange(11);
    EXPECT_EQ(0, CountSeen(kAnyInvite, mark));
}

TEST_F(CallWaitingTest, AUsableAccountWithCallWaitingOffDialsTheOffCodeEveryTime) {
    hostcfg::Set("CallWaitingOffCode", "*72");
    ConfigChange(11);
    EXPECT_SEEN(Invite("*72")) << "a new off code goes to the default account";
    uint64_t mark = host::Mark();
    Register(1);
    EXPECT_EQ(1, CountSeen(kAnyInvite, mark));
    EXPECT_SEEN(Invite("*72", "app_sipClient1"));
    Register(1, LS_REGISTER_FAILED);
    EXPECT_EQ(1, CountSeen(kAnyInvite, mark)) << "an account not usable gets nothing";
    // The mark is unchanged, so 2 means that the second registration dialled again: unlike a
    // repeated configuration message, a repeated registration is not suppressed.
    Register(1);
    EXPECT_EQ(2, CountSeen(kAnyInvite, mark));
    // Switched on, a usable account gets the on code.
    hostcfg::Set("CallWaitingOnCode", "*71");
    hostcfg::Set("CallWaitingSwitch", 1);
    ConfigChange(11);
    // The account goes down and comes back so that it becomes usable with the switch already on;
    // the change itself goes to the default account.
    Register(1, LS_REGISTER_FAILED);
    Register(1);
    EXPECT_SEEN(Invite("*71", "app_sipClient1"));
}

TEST_F(CallWaitingTest, AStatusOfAnAccountThatDoesNotExistOnlyLogs) {
    uint64_t mark = host::Mark();
    host::Post("app_Dalmor", ACCOUNT_STATUS_CHANGED, 4, 0, nullptr, 0, "account");
    host::RunUntilIdle();
    EXPECT_TRUE(host::testkit::Seen("log 22 6 \"Forward config sync, but account(4) is error!\"", mark))
        << host::testkit::Transcript(mark);
    EXPECT_EQ(0, CountSeen(kAnyInvite, mark));
}

TEST_F(CallWaitingTest, CodesWrittenThroughTheStoreSurviveARestart) {
    EXPECT_EQ(1, configParser_SetConfigString("CallWaitingOnCode", "*71"));
    EXPECT_EQ(1, configParser_SetConfigString("CallWaitingOffCode", "*72"));
    // The text must be in the file before Final runs, so saving does not depend on an orderly end.
    EXPECT_NE(std::string::npos, ReadFile("/config/user/user.ini").find("CallWaitingOnCode=*71"));
    CommonUnits_Final();
    // The reset drops the values held by the process, so what is read next has to come from the
    // file.
    host::ResetPlatform();
    EXPECT_EQ("*71", configParser_GetConfigString("CallWaitingOnCode"));
    EXPECT_EQ("*72", configParser_GetConfigString("CallWaitingOffCode"));
}

}  // namespace
