// The date-and-time page with its time-zone table, and the display page.
#include <climits>

#include "DateAndTimeController.h"
#include "DisplayController.h"
#include "TimeZoneTable.h"
#include "plat/plat_fs.h"
#include "config/config_parser.h"
#include "msgdefs/msgdefs.h"
#include "setting_test_support.h"

using namespace NS_SETTING;
using host::testkit::CountSeen;
using host::testkit::Transcript;

namespace {

// Drives the controllers of the two pages and compares what they report with what really reached
// the configuration, the time-zone files and the transcript. A setter writes configuration keys;
// the display page also sends notices for some of them, while the date-and-time page sends none.
// Stored values are read here directly from the configuration, so a getter that hides a wrong
// value can't hide it from the tests. Both controllers are single shared instances that load their
// data when made, so each fixture releases its page after a test, and files must be in place
// before the page is first used.
std::string Stored(const char* key) { return configParser_GetConfigString(key); }

const char* const kConfigTable = "/config/data/AutoDST.xml";
const char* const kFactoryTable = "/phone/factory/data/AutoDST.xml";
// The warning belongs to the first table and the error to the factory copy, which is tried next.
// Both patterns repeat the paths above in full, so a changed path must be changed in both places.
const char* const kWarnLine = "log 8 3 \"Warning! Can't load timezone from [/config/data/AutoDST.xml] !\"";
const char* const kErrorLine =
    "log 8 3 \"Error !! Can't load timezone from factory config [/phone/factory/data/AutoDST.xml] !\"";

// Entries a table reader must keep as they stand.
const char* const kAwkwardTable =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<DSTData>\n"
    "  <DST szTime=\"-3:30\" szZone=\"Canada(Newfoundland, St.Johns)\" iType=\"0\" szStart=\"3/2/7/2\" "
    "szEnd=\"11/1/7/2\" szOffset=\"60\"/>\n"
    "  <DST szTime=\"+5:45\" szZone=\"Nepal(Kathmandu)\"/>\n"
    "  <DST szTime=\"+12:45\" szZone=\"New Zealand(Chatham Islands)\" iType=\"abc\"/>\n"
    "  <DST szTime=\"-4\" szZone=\"Chile(Santiago)\" iType=\"1\" szStart=\"9/1/7/24\" szEnd=\"4/1/7/24\" "
    "szOffset=\"60\"/>\n"
    "  <DST szTime=\"+1\" szZone=\"\"/>\n"
    "  <DST szZone=\"Nowhere\"/>\n"
    "  <Zone szTime=\"+2\" szZone=\"Finland(Helsinki)\"/>\n"
    "  <DST szTime=\"+8\" szZone=\"China(Beijing)\"/>\n"
    "  <DST szTime=\"+8\" szZone=\"China(Beijing)\"/>\n"
    "  <DST szTime=\"+3\" szZone=\"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\"/>\n"
    "</DSTData>\n";

// Eight of the ten entries are left: the one with an empty zone and the one without a time are
// skipped. Repeated entries both stay, and so does the element named Zone, because it isn't the
// first child. Each text is the time, one blank and the zone.
const std::list<std::string> kAwkwardList = {
    "-3:30 Canada(Newfoundland, St.Johns)",
    "+5:45 Nepal(Kathmandu)",
    "+12:45 New Zealand(Chatham Islands)",
    "-4 Chile(Santiago)",
    "+2 Finland(Helsinki)",
    "+8 China(Beijing)",
    "+8 China(Beijing)",
    "+3 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
};

std::string Table(const std::string& entries) { return "<DSTData>" + entries + "</DSTData>"; }
// The values go into the XML without escaping, so pass plain text with no quotes, ampersands or
// angle brackets.
std::string Entry(const std::string& time, const std::string& zone) {
    return "<DST szTime=\"" + time + "\" szZone=\"" + zone + "\"/>";
}

class DateAndTimeTest : public settest::SettingTest {
protected:
    void TearDown() override {
        // The page goes before the base class cleans up. Otherwise the next test would get this
        // instance with the table it already loaded.
        CDateAndTimeController::ReleaseInstance();
        settest::SettingTest::TearDown();
    }
    CDateAndTimeController* Page() { return CDateAndTimeController::GetInstance(); }
    std::list<std::string> Zones() {
        TimeZoneListData list;
        // An empty table is still a success, so the call must return true even where a test
        // expects no zones.
        EXPECT_TRUE(Page()->GetTimeZoneList(&list));
        return list.m_listTimeZone;
    }
    // The page made anew over the table files given ("" leaves one out).
    void Reopen(const std::string& config, const std::string& factory) {
        // The page is dropped but not made again here; the next call to Page does that and loads
        // the table then. Tests can therefore set a mark after this and still catch the log lines
        // of the load. Removing both files first is what makes an empty argument mean a missing
        // file.
        CDateAndTimeController::ReleaseInstance();
        plat_fs::Remove(kConfigTable);
        plat_fs::Remove(kFactoryTable);
        if (!config.empty()) WriteFile(kConfigTable, config);
        if (!factory.empty()) WriteFile(kFactoryTable, factory);
    }
};

TEST_F(DateAndTimeTest, AwkwardTableKeptAsStoredAndEveryZoneSetsBack) {
    std::vector<TimeZoneData> zones;
    ASSERT_EQ(TIME_ZONE_READ, ReadTimeZoneTable(kAwkwardTable, strlen(kAwkwardTable), zones));
    ASSERT_EQ(8u, zones.size());
    EXPECT_EQ(0, zones[0].m_nType);
    EXPECT_EQ("3/2/7/2", zones[0].m_strStart);
    EXPECT_EQ("60", zones[0].m_strOffset);
    // A missing type reads as -1, while the text "abc" in the next entry reads as 0, the same as a
    // real 0. Only the missing one can be told apart afterwards.
    EXPECT_EQ(-1, zones[1].m_nType);
    EXPECT_EQ("", zones[1].m_strStart);
    EXPECT_EQ(0, zones[2].m_nType);
    // Southern hemisphere: the start after the end, both kept as given.
    EXPECT_EQ("9/1/7/24", zones[3].m_strStart);
    EXPECT_EQ("4/1/7/24", zones[3].m_strEnd);
    EXPECT_EQ(1, zones[3].m_nType);

    Reopen(kAwkwardTable, "");
    EXPECT_EQ(kAwkwardList, Zones());
    for (const std::string& text : kAwkwardList) {
        // Each text offered by the list must survive being split into two keys and joined again,
        // including zones with blanks and commas of their own. The last one set has the time "+3",
        // which the final check looks for.
        Page()->SetCurrentTimeZone(text);
        EXPECT_EQ(text, Page()->GetCurrentTimeZone());
    }
    EXPECT_EQ("+3", Stored("CurrentTimeZoneTime"));
}

TEST_F(DateAndTimeTest, TimeZoneTextSplitsAtTheFirstBlank) {
    struct Row {
        const char* text;
        const char* time;
        const char* zone;
        const char* back;
    };
    // Reading back joins the two keys with one blank, whatever they hold. So "+8" comes back as
    // "+8 " and an empty text as a single blank. With two blanks, the first separates and the
    // second stays at the start of the zone.
    const Row rows[] = {
        {"+8 China(Beijing)", "+8", "China(Beijing)", "+8 China(Beijing)"},
        {"+8", "+8", "", "+8 "},
        {"", "", "", " "},
        {" +8", "", "+8", " +8"},
        {"+5:45  Nepal", "+5:45", " Nepal", "+5:45  Nepal"},
    };
    for (const Row& r : rows) {
        uint64_t mark = host::Mark();
        Page()->SetCurrentTimeZone(r.text);
        EXPECT_EQ(r.time, Stored("CurrentTimeZoneTime")) << r.text;
        EXPECT_EQ(r.zone, Stored("CurrentTimeZoneZone")) << r.text;
        EXPECT_EQ(r.back, Page()->GetCurrentTimeZone()) << r.text;
        // Both keys written every time, nothing told.
        EXPECT_EQ(2, CountSeen("config CurrentTimeZone* *", mark)) << Transcript(mark);
        EXPECT_EQ(0, CountSeen("notify *", mark));
    }
}

TEST_F(DateAndTimeTest, LoadingFallsBackToTheFactoryCopy) {
    const std::string one = Table(Entry("+1", "Factory(One)"));
    struct Row {
        const char* name;
        std::string config, factory;
        std::list<std::string> zones;
        int warn, error;
    };
    // The factory copy is used when the first file is missing or doesn't parse. A file that parses
    // but has another root, or a first child that isn't DST, counts as loaded: the list is empty,
    // nothing is logged and the factory copy is left alone, even though a usable entry follows in
    // the second case.
    const Row rows[] = {
        {"config missing", "", one, {"+1 Factory(One)"}, 1, 0},
        {"config unparsable", "<DSTData><DST", one, {"+1 Factory(One)"}, 1, 0},
        {"both missing", "", "", {}, 1, 1},
        {"another root", "<Other>" + Entry("+2", "X") + "</Other>", one, {}, 0, 0},
        {"first child not DST", Table("<Zone szTime=\"+2\" szZone=\"X\"/>" + Entry("+3", "Y")), one, {}, 0, 0},
        {"config read", Table(Entry("+4", "Config(Four)")), one, {"+4 Config(Four)"}, 0, 0},
    };
    for (const Row& r : rows) {
        Reopen(r.config, r.factory);
        uint64_t mark = host::Mark();
        EXPECT_EQ(r.zones, Zones()) << r.name;
        EXPECT_EQ(r.warn, CountSeen(kWarnLine, mark)) << r.name << Transcript(mark);
        EXPECT_EQ(r.error, CountSeen(kErrorLine, mark)) << r.name << Transcript(mark);
    }
}

TEST_F(DateAndTimeTest, TimeZoneUpdateReloadsTheChangedTableOnce) {
    Reopen(Table(Entry("+1", "Old")), "");
    // This call makes the page with the old table, so the new entries can appear later only
    // through the update message.
    EXPECT_EQ(std::list<std::string>{"+1 Old"}, Zones());
    WriteFile(kConfigTable, Table(Entry("+2", "New") + Entry("+3", "Newer")));
    // The message is sent twice because a reload that added to the list instead of replacing it
    // would give four zones rather than two.
    for (int i = 0; i < 2; ++i) {
        host::Post("app_Dalmor", BROAD_MSG_TIMEZONE_UPDATE, 0, 0, nullptr, 0, "time");
        host::RunUntilIdle();
    }
    EXPECT_EQ((std::list<std::string>{"+2 New", "+3 Newer"}), Zones());
    EXPECT_FALSE(Page()->GetTimeZoneList(nullptr));
}

TEST_F(DateAndTimeTest, FormatEntriesReadThroughThePage) {
    // 2009-03-01, a Sunday, far older than a week.
    const long old = 1235865600L;
    struct Row {
        int stored;
        const char* date;
    };
    // The types -1 and 7 have no format and give an empty text, but the getter still returns the
    // stored number unchanged. The range is therefore handled where the date is formatted, and
    // other users of the getter must expect such values.
    const Row rows[] = {{-1, ""}, {0, "Sun Mar 01"}, {4, "03/01/09"}, {7, ""}};
    for (const Row& r : rows) {
        configParser_SetConfigInt("LocalTimeDateFormatType", r.stored);
        EXPECT_EQ(r.stored, Setting_GetCurDateFormatType());
        EXPECT_EQ(r.date, Setting_CallLogTime2String(old, "")) << r.stored;
    }
    configParser_SetConfigInt("LocalTimeTimeFormatType", 0);
    EXPECT_EQ(0, Setting_GetCurTimeFormatType());
}

TEST_F(DateAndTimeTest, SettersWriteEveryTimeAndTellNothing) {
    // A stored 2 must read as off. The field is set to true beforehand, so a getter that left it
    // untouched would be noticed.
    configParser_SetConfigInt("LocalTimeDhcpTimeSwitch", 2);
    DateTimeDHCPData dhcp;
    dhcp.m_bDHCPTimeOn = true;
    ASSERT_TRUE(Page()->GetDHCPData(&dhcp));
    EXPECT_FALSE(dhcp.m_bDHCPTimeOn);

    DateAndTimeFormatData format;
    format.m_nDateFormatType = 2;
    format.m_nTimeFormatType = 1;
    DateTimeGeneralData general;
    general.m_nTimeType = 3;
    general.m_strTimeZone = "+1 Europe(Berlin)";
    general.m_strNtpServer1 = "ntp1.test";
    general.m_strNtpServer2 = "ntp2.test";
    general.m_nDaylightSaving = 5;
    dhcp.m_bDHCPTimeOn = true;
    // The second round writes the same values again. Each key must still be written exactly once,
    // now marked changed=0, which shows that the setters don't compare with the stored value
    // first.
    for (int round = 0; round < 2; ++round) {
        uint64_t mark = host::Mark();
        Page()->SetDHCPData(dhcp);
        Page()->SetDateAndTimeFormat(format);
        Page()->SetGeneralData(general);
        const char* changed = round == 0 ? "1" : "0";
        // The one time-zone text of the general data appears here as two keys, split at its blank,
        // so three setter calls lead to nine writes.
        for (const char* line : {"LocalTimeDhcpTimeSwitch=\"1\"", "LocalTimeDateFormatType=\"2\"",
                                 "LocalTimeTimeFormatType=\"1\"", "LocalTimeType=\"3\"", "CurrentTimeZoneTime=\"+1\"",
                                 "CurrentTimeZoneZone=\"Europe(Berlin)\"", "LocalTimeServer1=\"ntp1.test\"",
                                 "LocalTimeServer2=\"ntp2.test\"", "LocalTimeDaylightSaving=\"5\""})
            EXPECT_EQ(1, CountSeen(std::string("config ") + line + " changed=" + changed, mark))
                << line << Transcript(mark);
        EXPECT_EQ(0, CountSeen("notify *", mark));
    }
    DateTimeGeneralData back;
    ASSERT_TRUE(Page()->GetGeneralData(&back));
    EXPECT_EQ(general.m_strTimeZone, back.m_strTimeZone);
    EXPECT_EQ(5, back.m_nDaylightSaving);
    ASSERT_TRUE(Page()->GetDHCPData(&dhcp));
    EXPECT_TRUE(dhcp.m_bDHCPTimeOn);

    tm when = {};
    // The tm fields are passed to the device as they stand: the year counts from 1900 and the
    // month from 0, so 126 and 0 mean January 2026. Converting them on the way would shift the
    // date.
    when.tm_year = 126;
    when.tm_mon = 0;
    when.tm_mday = 5;
    when.tm_hour = 9;
    when.tm_min = 7;
    when.tm_sec = 3;
    uint64_t mark = host::Mark();
    EXPECT_TRUE(Page()->SetLocalTime(when));
    EXPECT_EQ(1, CountSeen("device netSetLocalTime year=126 month=0 mday=5 hour=9 min=7 sec=3", mark))
        << Transcript(mark);
}

class DisplayTest : public settest::SettingTest {
protected:
    void TearDown() override {
        // Released before the base cleanup, so that the next test's page reads the settings and
        // the video folder afresh.
        CDisplayController::ReleaseInstance();
        settest::SettingTest::TearDown();
    }
    CDisplayController* Page() { return CDisplayController::GetInstance(); }
};

TEST_F(DisplayTest, TimesClampedAndToldOnEveryCall) {
    struct Row {
        int value;
        int stored;
    };
    // Values are limited to the range 0 to 1800. The rows take both edges, the first value above
    // the upper one, and the lowest int there is.
    const Row rows[] = {{-5, 0}, {0, 0}, {1800, 1800}, {1801, 1800}, {4000, 1800}, {INT_MIN, 0}};
    for (const Row& r : rows) {
        DisplayGeneralData general;
        general.m_nBacklightTime = r.value;
        ScreenSaverData saver;
        saver.m_nType = 1;
        saver.m_nInterval = r.value;
        uint64_t mark = host::Mark();
        // Saving twice shows that an unchanged value is announced again. Each round sends three
        // notices, for the backlight time, the saver time and the saver type, which makes the
        // total of 6 checked below; anything more would be a notice for a field that should stay
        // silent.
        for (int i = 0; i < 2; ++i) {
            Page()->SetGeneralData(general);
            Page()->SetScreenSaverData(saver);
        }
        std::string l = " l=" + std::to_string(r.stored);
        EXPECT_EQ(2, CountSeen("notify 0x523 SETTING_BACKLIGHT_TIME_CHANGED flag=0 w=0" + l, mark)) << r.value
                                                                                                    << Transcript(mark);
        EXPECT_EQ(2, CountSeen("notify 0x525 SETTING_SCREENSAVER_TIME_CHANGED flag=0 w=0" + l, mark)) << r.value;
        EXPECT_EQ(2, CountSeen("notify 0x524 SETTING_SCREENSAVER_TYPE_CHANGED flag=0 w=0 l=1", mark)) << r.value;
        EXPECT_EQ(6, CountSeen("notify *", mark)) << r.value;
        // The limited value is what gets stored, so -5 leaves "0" and 4000 leaves "1800", in line
        // with the number in the notice.
        EXPECT_EQ(std::to_string(r.stored), Stored("BacklightTime"));
        EXPECT_EQ(std::to_string(r.stored), Stored("ScreenSaverTime"));
    }
}

TEST_F(DisplayTest, ScreenSaverTypeOnlyOneOrTwo) {
    // A valid type is stored first, so the check after each refusal can show that the old value
    // stays.
    configParser_SetConfigInt("ScreenSaverType", 2);
    ScreenSaverData saver;
    for (int type : {0, 3, -1}) {
        uint64_t mark = host::Mark();
        // The other fields are filled from the stored settings, so the type is the one thing that
        // differs in the save.
        Page()->GetScreenSaverData(&saver);
        saver.m_nType = type;
        Page()->SetScreenSaverData(saver);
        EXPECT_EQ(0, CountSeen("config ScreenSaverType=*", mark)) << type;
        // Only the type's own notice is ruled out: a refused type doesn't stop the rest of the
        // saver data from being saved and announced.
        EXPECT_EQ(0, CountSeen("notify 0x524 *", mark)) << type;
        EXPECT_EQ(1, CountSeen("log 8 4 \"SetScreenSaverType: type " + std::to_string(type) + " refused\"", mark))
            << type << Transcript(mark);
        EXPECT_EQ("2", Stored("ScreenSaverType"));
    }
    // The repeated 2 shows that an accepted type is written and announced even when it is already
    // the stored one.
    for (int type : {1, 2, 2}) {
        uint64_t mark = host::Mark();
        saver.m_nType = type;
        Page()->SetScreenSaverData(saver);
        EXPECT_EQ(1, CountSeen("config ScreenSaverType=\"" + std::to_string(type) + "\" *", mark)) << type;
        EXPECT_EQ(1, CountSeen("notify 0x524 * l=" + std::to_string(type), mark)) << type;
    }
}

TEST_F(DisplayTest, LevelsTimeoutAndShortcutsWrittenAlwaysToldNever) {
    DisplayGeneralData general;
    general.m_nActiveLevel = 6;
    general.m_nInactiveLevel = 2;
    ScreenSaverData saver;
    saver.m_nType = 1;
    saver.m_nTimeout = 30;
    // The loop value is the expected changed flag: the first save alters the keys and the second
    // repeats it with equal values, but both must write.
    for (const char* changed : {"1", "0"}) {
        uint64_t mark = host::Mark();
        Page()->SetGeneralData(general);
        Page()->SetScreenSaverData(saver);
        Page()->SetIdleShortcutSwitchValue(1);
        for (const char* line : {"ActiveLevel=\"6\"", "InactiveLevel=\"2\"", "ScreenSaverTimeout=\"30\"",
                                 "EnableIdleShortCuts=\"1\""})
            EXPECT_EQ(1, CountSeen(std::string("config ") + line + " changed=" + changed, mark)) << line;
        // The same setters do announce the times and the saver type, so the total can't be
        // required to be zero. Instead this looks for notices carrying 6 or 30, the values given
        // to the active level and the timeout.
        EXPECT_EQ(0, CountSeen("notify 0x5* * l=6", mark) + CountSeen("notify * l=30", mark));
    }
    EXPECT_EQ(1, Page()->GetIdleShortcutSwitchValue());
    // The current backlight level follows the active level, 6, and not the inactive one, 2.
    EXPECT_EQ(6, Setting_GetCurrentBacklightLevel());
    ScreenSaverData back;
    ASSERT_TRUE(Page()->GetScreenSaverData(&back));
    EXPECT_EQ(30, back.m_nTimeout);
    EXPECT_FALSE(Page()->GetGeneralData(nullptr));
}

TEST_F(DisplayTest, ThemeOnChangeWallpaperInAliasForm) {
    uint64_t mark = host::Mark();
    // Unlike the times on this page, an unchanged theme is not announced again, so two equal calls
    // give one notice. It carries the theme name as text.
    Page()->SetCurrentTheme("dark");
    Page()->SetCurrentTheme("dark");
    EXPECT_EQ(1, CountSeen("notify 0x529 SETTING_THEME_CHANGED flag=0 w=0 l=0 text=\"dark\\0\"", mark))
        << Transcript(mark);
    EXPECT_EQ(1, CountSeen("notify *", mark));
    EXPECT_EQ("dark", Setting_GetCurrentTheme());

    WriteFile("/data/userdata/wallpaper/b.jpg", "JPEG");
    mark = host::Mark();
    Page()->SetCurrentWallpaper("/data/userdata/wallpaper/b.jpg");
    Page()->SetCurrentWallpaper("/data/userdata/wallpaper/b.jpg");
    // The configuration holds a short form in which "Config:" stands for the user's wallpaper
    // folder. The notice and both getters give the full path, so code that reads the key directly
    // has to translate it first.
    EXPECT_EQ("Config:b.jpg", Stored("CurrentWallpaper"));
    EXPECT_EQ(1, CountSeen("notify 0x527 * text=\"/data/userdata/wallpaper/b.jpg\\0\"", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("notify *", mark));
    EXPECT_EQ("/data/userdata/wallpaper/b.jpg", Page()->GetCurrentWallpaper());
    EXPECT_EQ("/data/userdata/wallpaper/b.jpg", Setting_GetCurrentWallpaper());
}

TEST_F(DisplayTest, VideoFolderReadOnceAndRemovedFromTheListOnly) {
    WriteFile("/phone/resource/sysdata/AD/a.mp4", "video");
    WriteFile("/phone/resource/sysdata/AD/b.mp4", "video");
    // Making the page is what reads the folder. The call has to stand between the writes, so that
    // a.mp4 and b.mp4 are in the list and c.mp4, added afterwards, is not.
    Page();
    WriteFile("/phone/resource/sysdata/AD/c.mp4", "video");
    VideoListData list;
    EXPECT_FALSE(Page()->GetVideoListData(&list));
    uint64_t mark = host::Mark();
    // A file that exists but came too late gets the same answer, 2, as a name that doesn't exist
    // at all, because the list is searched and not the folder.
    EXPECT_EQ(2, Page()->RemoveVideo("c.mp4"));
    EXPECT_EQ(2, Page()->RemoveVideo("x.mp4"));
    EXPECT_EQ(0, CountSeen("notify *", mark));
    EXPECT_EQ(0, Page()->RemoveVideo("a.mp4"));
    EXPECT_EQ(1, CountSeen("notify 0x52B SETTING_VIDEO_LIST_CHANGED flag=0 w=0 l=0", mark)) << Transcript(mark);
    // The first removal took the entry out of the list, so the same name is now unknown. The file
    // itself is still on disk, as the last check shows.
    EXPECT_EQ(2, Page()->RemoveVideo("a.mp4"));
    EXPECT_TRUE(plat_fs::Exists("/phone/resource/sysdata/AD/a.mp4"));
}

}  // namespace
