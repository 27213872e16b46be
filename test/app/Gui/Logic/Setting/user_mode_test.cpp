// User levels: the start level, menus from WebItemsLevel.cfg, items from the store.
#include <string>

#include "UserModeController.h"
#include "rir/rir_registry.h"
#include "setting_test_support.h"

using host::testkit::CountSeen;
using namespace NS_SETTING;

namespace {

// Checks what each user level may see and change, through the flat Setting_ functions. A test
// writes the AdvancedVarEnabled switch, a menu file or an item's level text, then sets the mode
// and asks whether the menu or item is shown and the item read-only. The fixture adds the
// configuration row behind TestItemLevel, so hostcfg::Set can give that item any text. Keep the
// order of writing first and setting the mode afterwards, because the expected answers belong to
// that sequence.
class UserModeTest : public settest::SettingTest {
protected:
    // Item names the GUI passes get rows for this test.
    void SetUp() override {
        settest::SettingTest::SetUp();
        std::string why;
        // The tab-separated fields hold the name, the type, an empty field, then file, section and
        // key. A refused row is fatal here, so the test body does not run without its item.
        ASSERT_TRUE(hostcfg::AddKeyRow("TestItemLevel\tstring\t\t/config/user/user.ini\tWebItems\tTestItemLevel\t0\t0", &why))
            << why;
    }
};

// A null value leaves the switch unset. rulesOn tells whether a level 1 menu is hidden from the
// user mode afterwards, which is separate from the start level.
struct StartRow {
    const char* name;
    const char* value;
    UserMode start;
    bool rulesOn;
};

class StartLevelTest : public UserModeTest, public ::testing::WithParamInterface<StartRow> {};

// The controller keeps the start level of its first use; each test starts
// on a reset platform, so each row reads it anew.
TEST_P(StartLevelTest, StartLevelFollowsAdvancedVarEnabled) {
    const StartRow& r = GetParam();
    if (r.value) {
        rirSetRegistryString("/config/system/system.ini", "Setting", "AdvancedVarEnabled", r.value);
        host::RunUntilIdle();
    }
    // Read before any mode is set, since Setting_SetUserMode below replaces the start level.
    EXPECT_EQ(r.start, Setting_GetUserMode());
    WriteFile("/config/user/WebItemsLevel.cfg", "[GUI]\nmenu=1\n");
    Setting_SetUserMode(USER_MODE_USER);
    // The menu has level 1 and the mode is user, so it is hidden just when the rules are on. Value
    // "2" shows why both checks are needed: it starts at admin like "0", yet hides the menu where
    // "0" shows it.
    EXPECT_EQ(!r.rulesOn, Setting_ShouldMenuShow("menu"));
}

INSTANTIATE_TEST_SUITE_P(Values, StartLevelTest,
                         ::testing::Values(StartRow{"Unset", nullptr, USER_MODE_ADMIN, false},
                                           StartRow{"Zero", "0", USER_MODE_ADMIN, false},
                                           StartRow{"One", "1", USER_MODE_USER, true},
                                           StartRow{"Two", "2", USER_MODE_ADMIN, true},
                                           StartRow{"NotANumber", "x", USER_MODE_ADMIN, false}),
                         [](const ::testing::TestParamInfo<StartRow>& i) { return std::string(i.param.name); });

TEST_F(UserModeTest, MenuTable) {
    hostcfg::Set("AdvancedVarEnabled", 1);
    EXPECT_TRUE(Setting_ShouldMenuShow("a"));  // no file
    WriteFile("/config/user/WebItemsLevel.cfg", "[GUI]\nm0=0\nm1=1\nm2=2\nm3=3\nmx=x\nempty=\n");
    struct Row {
        const char* menu;
        bool user, var, admin;
    };
    // A level hides a menu from the modes below it: m1 from user, m2 from user and var, m3 even
    // from admin. Text that is no number, an empty value, an unlisted menu and an empty name all
    // count as shown.
    const Row rows[] = {{"m0", true, true, true},     {"m1", false, true, true},  {"m2", false, false, true},
                        {"m3", false, false, false},  {"mx", true, true, true},   {"empty", true, true, true},
                        {"missing", true, true, true}, {"", true, true, true}};
    for (const Row& r : rows) {
        Setting_SetUserMode(USER_MODE_USER);
        EXPECT_EQ(r.user, Setting_ShouldMenuShow(r.menu)) << r.menu;
        Setting_SetUserMode(USER_MODE_VAR);
        EXPECT_EQ(r.var, Setting_ShouldMenuShow(r.menu)) << r.menu;
        Setting_SetUserMode(USER_MODE_ADMIN);
        EXPECT_EQ(r.admin, Setting_ShouldMenuShow(r.menu)) << r.menu;
    }
    // Switching the rules off shows everything at once.
    hostcfg::Set("AdvancedVarEnabled", 0);
    // m3 was hidden from all three modes above, so seeing it in the lowest one can only come from
    // the switch.
    Setting_SetUserMode(USER_MODE_USER);
    EXPECT_TRUE(Setting_ShouldMenuShow("m3"));
}

TEST_F(UserModeTest, SetUserModeLogsOnce) {
    uint64_t mark = host::Mark();
    Setting_SetUserMode(USER_MODE_VAR);
    EXPECT_EQ(USER_MODE_VAR, Setting_GetUserMode());
    int lines = 0;
    for (const std::string& line : host::testkit::Lines(mark)) {
        // The line ends in an object address that differs between runs, so only the text before it
        // is compared; [1] is the mode just set.
        if (line.find("log 8 6 \"CUserModeController::SetUserMode [1], this = 0x") != std::string::npos) ++lines;
    }
    EXPECT_EQ(1, lines) << host::testkit::Transcript(mark);
}

// Shown and read-only for user, var and admin, by the item's level text.
TEST_F(UserModeTest, ItemTable) {
    hostcfg::Set("AdvancedVarEnabled", 1);
    struct Row {
        const char* text;
        bool userShown, userRo, varShown, varRo;
    };
    // A hidden item is also read-only in these rows, but a shown one may be either. The second
    // digit cannot be compared with the mode alone: "01" leaves var writing, while "11" makes the
    // item read-only for var.
    const Row rows[] = {{"", true, false, true, false},   {"0", true, false, true, false},
                        {"01", true, true, true, false},  {"02", true, true, true, true},
                        {"1", false, true, true, false},  {"11", false, true, true, true},
                        {"12", false, true, true, true},  {"2", false, true, false, true},
                        {"22", false, true, false, true}, {"9", false, true, false, true},
                        {"ab", true, false, true, false}};
    for (const Row& r : rows) {
        hostcfg::Set("TestItemLevel", r.text);
        Setting_SetUserMode(USER_MODE_USER);
        EXPECT_EQ(r.userShown, Setting_ShouldConfigItemShow("TestItemLevel")) << r.text;
        EXPECT_EQ(r.userRo, Setting_ISConfigReadOnly("TestItemLevel")) << r.text;
        Setting_SetUserMode(USER_MODE_VAR);
        EXPECT_EQ(r.varShown, Setting_ShouldConfigItemShow("TestItemLevel")) << r.text;
        EXPECT_EQ(r.varRo, Setting_ISConfigReadOnly("TestItemLevel")) << r.text;
        Setting_SetUserMode(USER_MODE_ADMIN);
        // Admin sees and writes the item even at "9", unlike menus, where level 3 hides from admin
        // too.
        EXPECT_TRUE(Setting_ShouldConfigItemShow("TestItemLevel")) << r.text;
        EXPECT_FALSE(Setting_ISConfigReadOnly("TestItemLevel")) << r.text;
    }
    // Rules off: writable everywhere.
    hostcfg::Set("TestItemLevel", "22");
    hostcfg::Set("AdvancedVarEnabled", 0);
    Setting_SetUserMode(USER_MODE_USER);
    EXPECT_TRUE(Setting_ShouldConfigItemShow("TestItemLevel"));
    EXPECT_FALSE(Setting_ISConfigReadOnly("TestItemLevel"));
}

TEST_F(UserModeTest, AddedRowsAreRefusedOnAClash) {
    // A clash is a name already taken, a file, section and key already taken under another name,
    // or a name from the built-in table.
    EXPECT_FALSE(hostcfg::AddKeyRow("TestItemLevel\tstring\t\t/config/user/user.ini\tWebItems\tOther\t0\t0"));
    EXPECT_FALSE(hostcfg::AddKeyRow("Other\tstring\t\t/config/user/user.ini\tWebItems\tTestItemLevel\t0\t0"));
    EXPECT_FALSE(hostcfg::AddKeyRow("ProductName\tstring\t\t/config/user/user.ini\tWebItems\tX\t0\t0"));
    // Accepted although the refused rows used Other as key and as name, so a refusal leaves
    // nothing behind.
    EXPECT_TRUE(hostcfg::AddKeyRow("Other\tstring\t\t/config/user/user.ini\tWebItems\tOther\t0\t0"));
}

}  // namespace
