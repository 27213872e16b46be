// The theme list: the default theme first, read once.
#include <cstdio>
#include <list>
#include <string>

#include "CommonUnits/common_units_api.h"
#include "ThemeManager.h"
#include "host_test.h"
#include "plat/plat_fs.h"

namespace {

// Checks the theme list through the CommonUnits calls against theme directories written into the
// test's own file system. The first call reads the directory listing and later calls reuse it, so
// a test prepares its directories before asking. TearDown releases the manager ahead of the
// platform, and the next test starts with a fresh listing.
class ThemeTest : public host::testkit::HostTest {
protected:
    void TearDown() override {
        NS_CU::CThemeManager::ReleaseInstance();
        HostTest::TearDown();
    }
    std::list<std::string> Themes() {
        ThemeListData list;
        EXPECT_EQ(1, CommonUnits_GetThemeList(&list));
        return list.m_listTheme;
    }
};

const std::string kRoot = "/phone/resource/theme/";

TEST_F(ThemeTest, DefaultFirstThenTheListingOrder) {
    for (const char* theme : {"red", "blue", "Zebra"}) WriteFile(kRoot + theme + "/theme.ini", "");
    WriteFile(kRoot + "readme.txt", "");
    // The themes after the default come in byte order, so a capital "Z" sorts before "b" and "r".
    // The plain file readme.txt is no theme. With four entries the valid indexes are 0 to 3; 4 and
    // -1 give "".
    const std::list<std::string> expected = {kRoot + "default", kRoot + "Zebra", kRoot + "blue", kRoot + "red"};
    EXPECT_EQ(expected, Themes());
    EXPECT_EQ(kRoot + "default", CommonUnits_GetThemePathByIndex(0));
    EXPECT_EQ(kRoot + "red", CommonUnits_GetThemePathByIndex(3));
    EXPECT_EQ("", CommonUnits_GetThemePathByIndex(4));
    EXPECT_EQ("", CommonUnits_GetThemePathByIndex(-1));
    EXPECT_EQ(kRoot + "default", CommonUnits_GetDefThemePath());

    // Appended, not replaced; a theme added later is not seen.
    WriteFile(kRoot + "green/theme.ini", "");
    ThemeListData twice;
    CommonUnits_GetThemeList(&twice);
    CommonUnits_GetThemeList(&twice);
    // Two calls append the same four themes each, 2 * 4 = 8; had "green" been picked up, there
    // would be more.
    EXPECT_EQ(8u, twice.m_listTheme.size());
    EXPECT_EQ(0, CommonUnits_GetThemeList(nullptr));
}

TEST_F(ThemeTest, WithoutADefaultOrAThemeRoot) {
    // The directory can only be removed once it is empty, so its one file goes first.
    ASSERT_EQ(0, plat_fs::Remove((kRoot + "default/.keep").c_str()));
    ASSERT_EQ(0, plat_fs::Remove((kRoot + "default").c_str()));
    WriteFile(kRoot + "b/theme.ini", "");
    WriteFile(kRoot + "a/theme.ini", "");
    EXPECT_EQ((std::list<std::string>{kRoot + "a", kRoot + "b"}), Themes());
    EXPECT_EQ(kRoot + "default", CommonUnits_GetDefThemePath());

    // A root that cannot be listed: no themes, the default path all the same.
    NS_CU::CThemeManager::ReleaseInstance();
    std::string host = HostPath("/phone/resource/theme");
    ASSERT_EQ(0, rename(host.c_str(), (host + ".gone").c_str()));
    EXPECT_TRUE(Themes().empty());
    EXPECT_EQ("", CommonUnits_GetThemePathByIndex(0));
    EXPECT_EQ(kRoot + "default", CommonUnits_GetDefThemePath());
}

}  // namespace
