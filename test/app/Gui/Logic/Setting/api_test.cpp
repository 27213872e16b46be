// The entry points, the page helpers, the time texts and the user levels.
#include <ctime>
#include <list>
#include <string>

#include "UserModeController.h"
#include "gui/menu.h"
#include "host/gui_state.h"
#include "rir/rir_registry.h"
#include "rir/rir_xml.h"
#include "setting_common.h"
#include "setting_test_support.h"

using host::testkit::CountSeen;
using namespace NS_SETTING;

namespace {

// Checks the free functions of the settings module: names and icons, weekday and month texts,
// call-log times and page menus. The tests steer them through shared host state, such as the
// configuration store, the wall clock, the time zone and the GUI menu tables, so that state is set
// before the call that reads it. Refused input is checked as well and answers with an empty text,
// null or false.
class SettingApiTest : public settest::SettingTest {};

TEST_F(SettingApiTest, NamesIconsAndDisplayNames) {
    EXPECT_EQ("user", Setting_GetUserNameByUserMode(USER_MODE_USER));
    EXPECT_EQ("admin", Setting_GetUserNameByUserMode(USER_MODE_ADMIN));
    EXPECT_EQ("", Setting_GetUserNameByUserMode((UserMode)3));
    EXPECT_EQ("", Setting_GetUserNameByUserMode((UserMode)-1));
    EXPECT_EQ("", Setting_GetDefaultIcon(SETTING_ICON_DRAFT));
    Setting_SetDefaultIcon(SETTING_ICON_DRAFT, "/a.png");
    Setting_SetDefaultIcon(SETTING_ICON_DRAFT, "/b.png");
    EXPECT_EQ("/b.png", Setting_GetDefaultIcon(SETTING_ICON_DRAFT));
    EXPECT_EQ("admin", Setting_GetUserDisplayName("admin"));
    // A configured name wins over the user name; without one the input comes back as it is. The
    // lookup is case-sensitive: with this key set, admin shows boss while Admin still shows Admin.
    hostcfg::Set("UserNameAdmin", "boss");
    EXPECT_EQ("boss", Setting_GetUserDisplayName("admin"));
    EXPECT_EQ("var", Setting_GetUserDisplayName("var"));
    EXPECT_EQ("Admin", Setting_GetUserDisplayName("Admin"));
}

// Weekdays count from 0 for Sunday to 6 for Saturday, months from 1 to 12. One step outside gives
// an empty string, not a null pointer.
TEST_F(SettingApiTest, WeekMonthAndXmlSiblings) {
    EXPECT_STREQ("Sun", GetWeeday(0));
    EXPECT_STREQ("", GetWeeday(7));
    EXPECT_STREQ("Saturday", GetWeedayFull(6));
    EXPECT_STREQ("", GetWeedayFull(-1));
    EXPECT_STREQ("Dec", GetMonth(12));
    EXPECT_STREQ("", GetMonth(0));
    RIR_FileHelper::xmlBaseNode a, text, b;
    text.nodeType = RIR_FileHelper::XML_NODE_TEXT;
    // The chain is a, text, b: from a the lookup has to step over the text node to reach b. Past b
    // there is no sibling left, so the result is null.
    a.next = &text;
    text.next = &b;
    EXPECT_EQ(&b, xmlGetNextElement(&a));
    EXPECT_EQ(nullptr, xmlGetNextElement(&b));
    EXPECT_EQ(nullptr, xmlGetNextElement(nullptr));
    EXPECT_EQ(2, StrictCheck(5));
    EXPECT_EQ(1, StrictCheck(1));
    EXPECT_EQ(0, StrictCheck(0));
}

// The minute stays 5 to show the zero padding. In 12-hour form hour 0 becomes 12 AM, 12 stays 12
// with PM, and 13 becomes 01 PM. Hour -1 is printed unchanged, without AM or PM.
TEST_F(SettingApiTest, HourMinuteTable) {
    struct Row {
        int hour;
        const char* h12;
        const char* h24;
    };
    const Row rows[] = {{0, "12:05 AM", "00:05"}, {1, "01:05 AM", "01:05"},  {11, "11:05 AM", "11:05"},
                        {12, "12:05 PM", "12:05"}, {13, "01:05 PM", "13:05"}, {23, "11:05 PM", "23:05"},
                        {-1, "-1:05", "-1:05"}};
    for (const Row& r : rows) {
        hostcfg::Set("LocalTimeTimeFormatType", 0);
        EXPECT_EQ(r.h12, GetHourMinute(r.hour, 5)) << r.hour;
        hostcfg::Set("LocalTimeTimeFormatType", 1);
        // Taken after the 12-hour call, so the single log line counted below belongs to the
        // 24-hour call.
        uint64_t mark = host::Mark();
        EXPECT_EQ(r.h24, GetHourMinute(r.hour, 5)) << r.hour;
        EXPECT_EQ(1, CountSeen("log 8 4 \"Setting_CallLogTime2String Invalid format!\"", mark));
    }
}

// Offsets from the local day start under three zones: the day names follow
// local midnight; old entries show the date in each of the seven formats.
TEST_F(SettingApiTest, CallLogTimeTable) {
    // 2026-01-07 (a Wednesday) 10:00 local.
    const long kZones[] = {0, 8 * 3600, -(3 * 3600 + 1800)};
    struct Row {
        long offset;
        const char* text;  // "" = the date
    };
    // Seconds from local midnight, placed on the boundaries: -1 is yesterday 23:59:59, -86401 is
    // Monday 23:59:59. Exactly seven days back, -604800, still shows a weekday name; one second
    // earlier the date takes over, as it does from tomorrow's midnight, 86400.
    const Row rows[] = {{0, "Today 00:00"},           {-1, "Yesterday 23:59"}, {-86400, "Yesterday 00:00"},
                        {-86401, "Monday 23:59"},     {-604800, "Wednesday 00:00"},
                        {-604801, ""},                {86400, ""}};
    const char* const kDates[7] = {"Tue 30 Dec", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    (void)kDates;
    for (long zone : kZones) {
        host::SetTimeZoneOffset(zone);
        // Local 2026-01-07 10:00 in this zone.
        long dayStart = 1767744000L - zone;  // 2026-01-07 00:00 local
        host::SetWallTime(dayStart + 36000);
        hostcfg::Set("LocalTimeTimeFormatType", 1);
        for (const Row& r : rows) {
            // Date rows depend on the date format too, so the loop over the formats below covers
            // them.
            if (!*r.text) continue;
            EXPECT_EQ(r.text, Setting_CallLogTime2String(dayStart + r.offset, "")) << zone << " " << r.offset;
        }
        hostcfg::Set("LocalTimeTimeFormatType", 0);
        EXPECT_EQ("Today 07:30 AM", Setting_CallLogTime2String(dayStart + 27000, "")) << zone;
        // 2025-12-30 23:59:59 local (a Tuesday), and 2026-01-08 00:00 local (a Thursday).
        const char* const old[] = {"Tue Dec 30", "30-Dec-2025", "2025-12-30", "30/12/2025",
                                   "12/30/25",   "30 Dec 2025", "Tue 30 Dec"};
        const char* const later[] = {"Thu Jan 08", "08-Jan-2026", "2026-01-08", "08/01/2026",
                                     "01/08/26",   "08 Jan 2026", "Thu 08 Jan"};
        for (int f = 0; f < 7; ++f) {
            hostcfg::Set("LocalTimeDateFormatType", f);
            EXPECT_EQ(old[f], Setting_CallLogTime2String(dayStart - 604801, "")) << zone << " " << f;
            EXPECT_EQ(later[f], Setting_CallLogTime2String(dayStart + 86400, "")) << zone << " " << f;
        }
        hostcfg::Set("LocalTimeDateFormatType", 7);
        EXPECT_EQ("", Setting_CallLogTime2String(dayStart - 604801, ""));
    }
}

// Format 4 is month, day and two-digit year. 2009 modulo 100 is 9, which has to be padded to 09.
TEST_F(SettingApiTest, YearModuloHundredKeepsTwoDigits) {
    host::SetTimeZoneOffset(0);
    host::SetWallTime(1767780000L);
    hostcfg::Set("LocalTimeDateFormatType", 4);
    EXPECT_EQ("03/01/09", Setting_CallLogTime2String(1235865600L, ""));  // 2009-03-01
}

TEST_F(SettingApiTest, PageMenuListByClickAction) {
    std::list<MenuItemData*> items;
    MenuItemListData menu;
    menu.m_strAction = "OpenPage(status_list.xml)";
    // The record carries a pointer to this local list, so the successful lookup can be proved by
    // comparing addresses.
    menu.m_pMenuItemList = &items;
    host::gui::state().menuLists["OpenPage(status_list.xml)"] = menu;
    host::gui::state().menuTitles["OpenPage(status_list.xml)"] = "Status";
    MenuItemListData out;
    out.m_strAction = "kept";
    // Refused lookups leave the output record untouched, which the text kept proves: an empty
    // action, another action verb and an unregistered page.
    EXPECT_FALSE(GetPageMenuListByClickAction(&out, ""));
    EXPECT_FALSE(GetPageMenuListByClickAction(nullptr, "OpenPage(status_list.xml)"));
    EXPECT_FALSE(GetPageMenuListByClickAction(&out, "OpenDynamic(status_list.xml)"));
    EXPECT_FALSE(GetPageMenuListByClickAction(&out, "OpenPage(other.xml)"));
    EXPECT_EQ("kept", out.m_strAction);
    host::gui::state().menuAvailable = false;
    EXPECT_FALSE(GetPageMenuListByClickAction(&out, "OpenPage(status_list.xml)"));
    EXPECT_EQ("", GetTitleByClickAction("OpenPage(status_list.xml)"));
    host::gui::state().menuAvailable = true;
    EXPECT_EQ("kept", out.m_strAction);
    EXPECT_TRUE(GetPageMenuListByClickAction(&out, "OpenPage(status_list.xml)"));
    EXPECT_EQ(&items, out.m_pMenuItemList);
    EXPECT_EQ("Status", GetTitleByClickAction("OpenPage(status_list.xml)"));
    EXPECT_EQ("", GetTitleByClickAction(""));
}

}  // namespace
