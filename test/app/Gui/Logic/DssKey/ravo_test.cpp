// The expansion-module driver and its drawing thread on the fake "/dev/ravo0":
// start-up over the chain, device events to key presses, insertion, refresh
// and removal, short and long presses, the drawing operations and EHS control.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DssKey/RavoDrawThread.h"
#include "DssKey/RavoHelper.h"
#include "DssKey/RavoRecords.h"
#include "FWD_DND/fwd_dnd_api.h"
#include "VoiceChannel/voice_api.h"
#include "device/ravo_dev.h"
#include "dsskey_test_support.h"
#include "config/config_parser.h"
#include "host/clock.h"
#include "host/device_state.h"
#include "host/gui_state.h"
#include "msgdefs/msgdefs.h"

using dsskeytest::DsskeyTest;
using host::testkit::CountSeen;
using host::testkit::EventMatch;
using host::testkit::Find;
using host::testkit::Transcript;

namespace {

// Looked up on each call, so no test keeps a pointer to the helper across host::ResetPlatform().
CRavoHelper* Ravo() { return GetRavoHelperInstance(); }

// Each test attaches a fake chain, starts the keys, feeds device events or drawing messages, and
// then checks the recorded transcript from a mark onwards. Keys are written as DSSKEYINFO(type,
// key, module).
class RavoTest : public DsskeyTest {
protected:
    // The chain has to be attached before the keys start, because start-up opens the device and
    // walks what it finds there. `kinds` holds driver kinds in chain order, not DMT_ values; an
    // `ehs` of -1 attaches no adapter, as in the tests that only want modules.
    void Start(const std::vector<int>& kinds, int ehs = -1) {
        host::device::AttachRavo(kinds, ehs);
        StartKeys();
    }
    // Separate from Start() so that a test can start the keys with no device attached, or take its
    // mark before attaching one.
    void StartKeys() {
        dsskey_Init();
        host::RunUntilIdle();
    }
    // Runs the event through to the messages it causes, but leaves the clock where it is: work
    // that waits for a delay, such as the refresh after an insertion, still needs host::Advance().
    static void Feed(int module, int event, int row = 0, int column = 0) {
        host::device::FeedRavoEvent(module, event, row, column);
        host::RunUntilIdle();
    }
    // The meaning of lParam depends on the operation: for OP_LCD it is the length of the record,
    // for OP_LED the lamp value. `size` is the number of bytes really sent, so a test can make the
    // two disagree or send a record that is too short.
    static void Draw(int op, long lParam, const void* data, int size) {
        host::Post("ravo_draw_thead", RAVO_MSG_DRAW, (WPARAM)op, (LPARAM)lParam, data, size, "gui");
        host::RunUntilIdle();
    }
    // The device commands since the mark, as "nr:module:..." of the fields asked for.
    static std::vector<host::Event> Commands(uint64_t mark, int nr) {
        return Find(EventMatch::DeviceCalled("ravo_ioctl").Arg("nr", nr), mark);
    }
};

// Driver kinds 0, 1 and 5 become types 38, 39 and 40. In these rows the w of the broadcast is the
// driver kind at which the walk ended: {1, 1, 5} counts two modules of type 39 but broadcasts 5,
// the kind that stopped it. The broadcast after an insertion or removal carries the type instead,
// such as 40.
TEST_F(RavoTest, StartUpWalksTheChain) {
    struct Row {
        const char* what;
        std::vector<int> kinds;  // driver kinds; 2 is an EHS adapter
        int count;
        int type;
        const char* broadcast;  // "" for none
        int ehsInsert;          // port of PHONE_MSG_EHS_INSERT, -1 for none
    } rows[] = {
        {"two modules of kind 5", {5, 5}, 2, DMT_RAVO40_MODULE, "w=5 l=2", -1},
        {"mixed kinds stop the walk", {1, 1, 5}, 2, DMT_RAVO39_MODULE, "w=5 l=2", -1},
        {"an EHS adapter ends the walk, the count stays the driver's", {0, 2, 0}, 3, DMT_RAVO38_MODULE, "w=2 l=3", 1},
        {"no module", {}, 0, DMT_NON, "", -1},
    };
    // Every row starts from a reset platform with the snapshot installed again, so counts and
    // adapters of one row can't show up in the next. The mark comes before the chain is attached
    // so that it covers all start-up messages.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        host::ResetPlatform();
        dsskeytest::InstallDsskeySnapshot();
        uint64_t mark = host::Mark();
        host::device::AttachRavo(r.kinds);
        StartKeys();
        EXPECT_EQ(r.count, Ravo()->GetRavoModuleNum());
        EXPECT_EQ(r.type, (int)CRavoHelper::GetCurrentRavoType());
        EXPECT_EQ(1, CountSeen("post app_Dalmor->app_sipServer 0x40015 SIP_MSG_RAVO_COUNT w=" + std::to_string(r.count) +
                                   " l=0",
                               mark))
            << Transcript(mark);
        if (*r.broadcast)
            EXPECT_EQ(1, CountSeen(std::string("broadcast * 0x10012 BROAD_MSG_RAVO_STATUS ") + r.broadcast, mark));
        else
            EXPECT_EQ(0, CountSeen("broadcast * 0x10012 *", mark));
        EXPECT_EQ(r.ehsInsert >= 0 ? 1 : 0, CountSeen("post *->app_Dalmor 0x40004 PHONE_MSG_EHS_INSERT *", mark));
    }
}

// A failed open leaves the helper usable: the count is 0, the type is DMT_NON, and commands return
// -14 without a ravo_ioctl reaching the device. The open error is logged once, however many
// commands follow.
TEST_F(RavoTest, WithoutTheDeviceNothingRunsAndEveryCommandIsRefused) {
    uint64_t mark = host::Mark();
    StartKeys();
    EXPECT_EQ(0, Ravo()->GetRavoModuleNum());
    EXPECT_EQ(DMT_NON, CRavoHelper::GetCurrentRavoType());
    EXPECT_EQ(-14, dsskey_EHSCtrl(2, 1));
    EXPECT_EQ(-14, Ravo()->ModuleCommand(ravo_dev::CMD_INIT, 0));
    EXPECT_EQ(1, CountSeen("log 27 4 \"*open /dev/ravo0 err\"", mark)) << Transcript(mark);
    EXPECT_EQ(0u, Find(EventMatch::DeviceCalled("ravo_ioctl"), mark).size());
    // PHONE_MSG_ENUM_EXTENSION without modules: 255 x 16.
    EXPECT_EQ(4080, host::Send("app_Dalmor", PHONE_MSG_ENUM_EXTENSION, 0, 0).value);
}

// The address is (type << 24) + module * 64 + row * 2 + column. Type 40, module 1, row 3, column 1
// gives 0x28000000 + 64 + 7 = 0x28000047. A position outside the type's grid, or a type other than
// 38 to 40, gives -1. Column 63 in row 0 is accepted for type 39 but column 2 is refused for type
// 40, so the limits differ by type.
TEST_F(RavoTest, KeyCodesMapToKeyAddresses) {
    struct Row {
        int type, module, row, column, address;
    } rows[] = {
        {DMT_RAVO40_MODULE, 1, 3, 1, 0x28000047},
        {DMT_RAVO40_MODULE, 1, 2, 2, -1},
        {DMT_RAVO38_MODULE, 0, 0, 1, (38 << 24) + 1},
        {DMT_RAVO39_MODULE, 2, 10, 1, (39 << 24) + 128 + 21},
        {DMT_RAVO39_MODULE, 0, 0, 63, (39 << 24) + 63},
        {DMT_RAVO40_MODULE, 0, 11, 0, -1},
        {41, 0, 0, 1, -1},
        {DMT_NON, 0, 0, 1, -1},
    };
    // The key code packs the row above the low byte and the column in it, which is why the row is
    // multiplied by 256.
    for (const Row& r : rows)
        EXPECT_EQ(r.address, CRavoHelper::MapRavoKeyCode((DSSKEY_MODULE_TYPE)r.type, r.module, r.row * 256 + r.column))
            << r.type << " " << r.row << "/" << r.column;
    // Driver kind 2, the EHS adapter, translates to 41, which MapRavoKeyCode refuses above: an
    // adapter has no key addresses. An unknown kind such as 7 becomes DMT_NON.
    EXPECT_EQ(DMT_RAVO38_MODULE, CRavoHelper::Translate(0));
    EXPECT_EQ(41, (int)CRavoHelper::Translate(2));
    EXPECT_EQ(DMT_NON, CRavoHelper::Translate(7));
}

// Goes both ways: device events become key codes sent to the GUI, then the presses the GUI would
// hand back are made directly. The speed dial is the eighth item, key 7, because row 3, column 1
// is 3 * 2 + 1.
TEST_F(RavoTest, KeyEventsReachTheGuiAndComeBackAsPresses) {
    WriteFile("/config/data/ravokey1.xml", dsskeytest::KeyFileText({Item(DT_NA), Item(DT_NA), Item(DT_NA), Item(DT_NA),
                                                                    Item(DT_NA), Item(DT_NA), Item(DT_NA),
                                                                    Item(DT_SPEEDDIAL, "2007", 0)}));
    Start({5, 5});
    uint64_t mark = host::Mark();
    Feed(1, ravo_dev::EV_KEY_DOWN, 3, 1);
    Feed(1, ravo_dev::EV_KEY_UP, 3, 1);
    // 671088711 is 0x28000047 in decimal, the same address the two inputHook_SendKey lines show in
    // hex; l=0 marks the press.
    EXPECT_EQ(1, CountSeen("post *->app_Dalmor 0xA8006 PHONE_MSG_RAVO_KEY w=671088711 l=0", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("gui inputHook_SendKey key=0x28000047 down=1", mark));
    EXPECT_EQ(1, CountSeen("gui inputHook_SendKey key=0x28000047 down=0", mark));

    // A key event of a module not counted, or of an index of 6 and above, posts nothing.
    mark = host::Mark();
    Feed(2, ravo_dev::EV_KEY_DOWN, 3, 1);
    Feed(6, ravo_dev::EV_KEY_DOWN, 3, 1);
    Feed(6, ravo_dev::EV_READY);
    EXPECT_EQ(0, CountSeen("post *->app_Dalmor *", mark)) << Transcript(mark);
    EXPECT_EQ(2, Ravo()->GetRavoModuleNum());

    // The GUI's press and release. Held for 3000 ms: the settings page opens
    // and the release does nothing.
    DSSKEYINFO key(DMT_RAVO40_MODULE, 7, 1);
    mark = host::Mark();
    dsskey_OnRavoKeyPress(key);
    host::Advance(3000);
    EXPECT_FALSE(dsskey_OnRavoKeyRelease(key));
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_EnterDssKeyConfigPage *", mark)) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("post *->app_sipClient0 0x40003 SIP_MSG_INVITE *", mark));

    // Released within 3000 ms: the key runs once.
    mark = host::Mark();
    dsskey_OnRavoKeyPress(key);
    // 2000 ms before the release and 2000 ms after it together pass the 3000 ms limit, so the
    // missing settings page also shows that the release ended the long-press wait.
    host::Advance(2000);
    EXPECT_TRUE(dsskey_OnRavoKeyRelease(key));
    host::Advance(2000);
    EXPECT_EQ(1, CountSeen("post *->app_sipClient0 0x40003 SIP_MSG_INVITE *", mark)) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_EnterDssKeyConfigPage *", mark));

    // Behind the key guard neither press nor release reaches the driver.
    host::gui::state().keyGuardEnabled = true;
    host::gui::state().keyGuardLocked = true;
    mark = host::Mark();
    dsskey_OnRavoKeyPress(key);
    host::Advance(3000);
    EXPECT_FALSE(dsskey_OnRavoKeyRelease(key));
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_EnterDssKeyConfigPage *", mark));
}

// The settings and the light table are set before the start. Contrast level 4 reaches the new
// module as 40, and active level 3 as 77, the value the fake returns for that level.
TEST_F(RavoTest, InsertionRefreshesAfterASecondAndAHalfAndRemovalRereadsTheCount) {
    configParser_SetConfigInt("ContrastLevel", 4);
    configParser_SetConfigInt("ActiveLevel", 3);
    host::device::SetRavoLightValue(3, 77);
    Start({5});
    // The fake's chain is changed before the event is fed, as with a real plug: the event only
    // announces the module.
    host::device::AttachRavo({5, 5});
    uint64_t mark = host::Mark();
    Feed(1, ravo_dev::EV_READY);
    EXPECT_EQ(1, CountSeen("post *->app_Dalmor 0x40002 PHONE_MSG_RAVO_INSERT w=1 l=40", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("device ravo_ioctl nr=36 module=1 * value=40 *", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("device ravo_ioctl nr=34 module=1 * value=77 *", mark));
    EXPECT_EQ(2, Ravo()->GetRavoModuleNum());

    // The count is already 2 when the insertion is handled; only the refresh waits. Advancing 1499
    // ms and then 1 ms pins the delay at exactly 1500 ms. The refresh covers the whole chain, so
    // CMD_INIT and CMD_PAGE are expected twice, once for each module.
    uint64_t refresh = host::Mark();
    host::Advance(1499);
    EXPECT_EQ(0u, Commands(refresh, ravo_dev::CMD_INIT).size());
    host::Advance(1);
    EXPECT_EQ(2u, Commands(refresh, ravo_dev::CMD_INIT).size());
    EXPECT_EQ(2u, Commands(refresh, ravo_dev::CMD_PAGE).size());
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshRavo", refresh));
    EXPECT_EQ(1, CountSeen("post app_Dalmor->app_sipServer 0x40015 SIP_MSG_RAVO_COUNT w=2 l=0", refresh));
    EXPECT_EQ(1, CountSeen("broadcast * 0x10012 BROAD_MSG_RAVO_STATUS w=40 l=2", refresh));
    EXPECT_TRUE(GetDsskeyManagerInstance()->GetDssKeyModule(DMT_RAVO40_MODULE, 1));

    // A second insertion of a counted index changes nothing.
    mark = host::Mark();
    Feed(1, ravo_dev::EV_READY);
    host::Advance(2000);
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_RefreshRavo", mark));
    EXPECT_EQ(0u, Commands(mark, ravo_dev::CMD_CONTRAST).size());

    // Removal: the count read again and broadcast; no count to the SIP stack.
    host::device::AttachRavo({5});
    mark = host::Mark();
    Feed(1, ravo_dev::EV_REMOVED);
    EXPECT_EQ(1, CountSeen("post *->app_Dalmor 0x40003 PHONE_MSG_RAVO_REMOVE w=1 l=40", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("broadcast * 0x10012 BROAD_MSG_RAVO_STATUS w=40 l=1", mark));
    EXPECT_EQ(0, CountSeen("post *->app_sipServer *", mark));
    EXPECT_EQ(1, Ravo()->GetRavoModuleNum());
}

// Test mode is switched on after the start so that it affects only the insertion. The mark lies
// before the event here, so the three CMD_INIT are the one at insertion plus the two of the
// refresh; the page command and the GUI redraw are left out.
TEST_F(RavoTest, TestModeSkipsThePageAndTheRedraw) {
    Start({5});
    host::gui::state().testRunning = true;
    host::device::AttachRavo({5, 5});
    uint64_t mark = host::Mark();
    Feed(1, ravo_dev::EV_READY);
    host::Advance(1500);
    EXPECT_EQ(0u, Commands(mark, ravo_dev::CMD_PAGE).size()) << Transcript(mark);
    EXPECT_EQ(3u, Commands(mark, ravo_dev::CMD_INIT).size());
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_RefreshRavo", mark));
    EXPECT_EQ(1, CountSeen("log 27 6 \"In TestMode skip dsskeyUI_RefreshRavo\"", mark));
}

TEST_F(RavoTest, DrawingOperationsBecomeDeviceCommands) {
    Start({5, 5});
    uint64_t mark = host::Mark();
    // An LCD text: page 3, row 1, half 1, position 1, grade 2, attribute 5.
    unsigned char lcd[4 + 60] = {1, 0, 0xC7, 0x85};
    memset(lcd + 4, 'a', 60);
    // The record is a 4-byte header followed by the text, so lParam 9 means 5 characters. One text
    // produces two device commands: the text itself (nr 24) and an icon command (nr 32) on the
    // same page.
    Draw(ravo::OP_LCD, 9, lcd, 9);
    EXPECT_EQ(1, CountSeen("device ravo_ioctl nr=24 module=1 flags=0x1200 page=3 row=1 col=1 len=5 value=5 ret=0 "
                           "text=\"aaaaa\"",
                           mark))
        << Transcript(mark);
    EXPECT_EQ(1, CountSeen("device ravo_ioctl nr=32 module=1 flags=0x0 page=3 row=9 col=1 len=0 value=16 *", mark));
    // lParam 64: the device gets 46 characters; lParam 3 is no record.
    mark = host::Mark();
    // 64 less the 4-byte header is 60, the length in the log; the device command is then limited
    // to 46.
    Draw(ravo::OP_LCD, 64, lcd, sizeof lcd);
    EXPECT_EQ(1, CountSeen("device ravo_ioctl nr=24 * len=46 *", mark));
    EXPECT_EQ(1, CountSeen("log 27 6 \"EXT_LCD_DISPLAY:*, 60\"", mark)) << Transcript(mark);
    mark = host::Mark();
    // Three refusals checked together: an LCD length shorter than the header, 5 bytes where the
    // contrast record takes two ints, and a lamp on module 2 when only modules 0 and 1 are
    // counted. None may reach the device.
    Draw(ravo::OP_LCD, 3, lcd, 3);
    int shortRecord[2] = {1, 9};
    Draw(ravo::OP_CONTRAST, 0, shortRecord, 5);
    // Row and column share one int as (row << 8) | column, here row 3 and column 1. Changing only
    // the module to 1 makes the same record valid.
    int lamp[2] = {2, (3 << 8) | 1};
    Draw(ravo::OP_LED, 4, lamp, sizeof lamp);
    EXPECT_EQ(0u, Find(EventMatch::DeviceCalled("ravo_ioctl"), mark).size()) << Transcript(mark);
    lamp[0] = 1;
    Draw(ravo::OP_LED, 4, lamp, sizeof lamp);
    EXPECT_EQ(1, CountSeen("device ravo_ioctl nr=22 module=1 * row=3 col=1 len=0 value=4 *", mark));

    // The page switch by kind: 40 the page and icon commands.
    int page[4] = {1, 2, 4, 12};
    mark = host::Mark();
    Draw(ravo::OP_SCREEN_SWITCH, 0, page, sizeof page);
    EXPECT_EQ(1, CountSeen("device ravo_ioctl nr=38 module=1 * page=2 *", mark));
    EXPECT_EQ(1, CountSeen("device ravo_ioctl nr=32 module=1 * page=2 row=4 col=1 len=0 value=12 *", mark));
    int icon[4] = {0, 1, (2 << 8) | 1, 9};
    Draw(ravo::OP_STATE_ICON, 0, icon, sizeof icon);
    EXPECT_EQ(1, CountSeen("device ravo_ioctl nr=32 module=0 * page=1 row=2 col=1 len=0 value=9 *", mark));
}

// Driver kind 1 switches the page with a single raw request and kind 0 sends nothing; neither uses
// the ravo_ioctl commands that type 40 does. Module 1, page 2 gives the value 6.
TEST_F(RavoTest, ThePageSwitchOfTheOtherKindsAndTheIdlePeriod) {
    for (int driverKind : {1, 0}) {
        host::ResetPlatform();
        dsskeytest::InstallDsskeySnapshot();
        Start({driverKind, driverKind});
        int page[4] = {1, 2, 0, 0};
        uint64_t mark = host::Mark();
        Draw(ravo::OP_SCREEN_SWITCH, 0, page, sizeof page);
        EXPECT_EQ(driverKind == 1 ? 1 : 0, CountSeen("device ravo_raw req=46 value=6", mark)) << Transcript(mark);
        EXPECT_EQ(0u, Find(EventMatch::DeviceCalled("ravo_ioctl"), mark).size());
    }
    // The idle period: 100 ms with a module counted, else 1000 ms.
    CRavoDrawThread thread;
    msgObject idle(TM_IDLE, 0, 0);
    EXPECT_EQ(1, thread.TryThreadMessage(idle));
    EXPECT_EQ(100, idle.lResult);
    host::ResetPlatform();
    EXPECT_EQ(1, thread.TryThreadMessage(idle));
    EXPECT_EQ(1000, idle.lResult);
}

TEST_F(RavoTest, EhsControlGoesThroughTheDevice) {
    Start({}, 2);
    uint64_t mark = host::Mark();
    // Only the low 16 bits of the port reach the device: 0x12345 becomes 0x2345, which is 9029. In
    // the request 0x40045A33 the low byte 0x33 is the command number 51, and the 4 above 0x5A is
    // the argument size in the Linux ioctl encoding.
    EXPECT_EQ(0, dsskey_EHSCtrl(0x12345, 7));
    EXPECT_EQ(1, CountSeen("device ravo_ioctl nr=51 module=9029 * value=7 ret=0", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("device devio_ioctl path=\"/dev/ravo0\" req=0x40045A33 *", mark));
    // A device error is handed back to the caller unchanged.
    host::device::SetRavoCommandResult(ravo_dev::CMD_EHS, -5);
    EXPECT_EQ(-5, dsskey_EHSCtrl(2, 1));

    // The adapter's key is handled on "app_Dalmor"; its removal goes to the voice channel.
    host::Post("app_Dalmor", PHONE_MSG_EHS_INSERT, 2, 0);
    host::RunUntilIdle();
    ASSERT_EQ(2, voice_GetEHSIndex());
    mark = host::Mark();
    Feed(2, ravo_dev::EV_EHS_KEY);
    EXPECT_EQ(1, CountSeen("post *->app_Dalmor 0x40007 DSSKEY_MSG_EHS_KEY w=2 l=0", mark)) << Transcript(mark);
    Feed(2, ravo_dev::EV_REMOVED);
    EXPECT_EQ(1, CountSeen("post app_Dalmor->app_Dalmor 0x40005 PHONE_MSG_EHS_REMOVE w=2 l=0", mark));
    EXPECT_EQ(-1, voice_GetEHSIndex());
}

// 1651 is 1024 + 39 * 16 + 3: the adapter, the module type and the number of modules. The ready
// event on port 3 comes first because the adapter has to be known to the voice channel before the
// query.
TEST_F(RavoTest, ExtensionQueryCountsModulesKindAndAdapter) {
    Start({1, 1, 1}, 3);
    Feed(3, ravo_dev::EV_READY);
    ASSERT_EQ(3, voice_GetEHSIndex());
    EXPECT_EQ(1651, host::Send("app_Dalmor", PHONE_MSG_ENUM_EXTENSION, 0, 0).value);
}

// The status array has one byte per absolute key index: 30 for the phone's own keys, then 40 for
// each of six modules, 270 in all. Module 1 starts at 30 + 40 = 70, so its key 5 reads byte 75.
// Keys 40 to 44 of module 0 would compute 70 to 74, which are set as well, and must stay dark.
TEST_F(RavoTest, ModuleSetsTakeTheirSliceOfTheRemoteStatusArray) {
    WriteFile("/config/data/ravokey1.xml",
              dsskeytest::KeyFileText({Item(DT_NA), Item(DT_NA), Item(DT_NA), Item(DT_NA), Item(DT_NA),
                                       Item(DT_BLF, "2002", 0)}));
    // Module 0 with 45 records: its keys 40 to 44 would sit on module 1's bytes.
    std::vector<dsskeytest::KeyItem> first(40, Item(DT_NA));
    for (int k = 0; k < 5; ++k) first.push_back(Item(DT_BLF, std::to_string(3000 + k), 0));
    WriteFile("/config/data/ravokey0.xml", dsskeytest::KeyFileText(first));
    Start({0, 0});
    uint64_t mark = host::Mark();
    std::string a(270, '\0');
    for (int i = 70; i < 76; ++i) a[(size_t)i] = 2;
    host::Post("app_Dalmor", PHONE_MSG_BLF_STATUS_UPDATE, 0, 0, a.data(), (int)a.size(), "sip");
    host::RunUntilIdle();
    host::Advance(300);
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_TurnOnLight key=5 * module=1", mark)) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_TurnOnLight * module=0", mark)) << "no byte of the next module";
}

// The stored index has to identify the module too: key 3 of module 1 is 30 + 40 + 3 = 73. The
// light must go to module 1 and not to module -1, which stands for the phone's own keys.
TEST_F(RavoTest, ADndKeyOnAModuleStoresItsAbsoluteIndexAndLightsOnItsModule) {
    WriteFile("/config/data/ravokey1.xml",
              dsskeytest::KeyFileText({Item(DT_NA), Item(DT_NA), Item(DT_NA), Item(DT_DND)}));
    Start({5, 5});
    uint64_t mark = host::Mark();
    EXPECT_TRUE(dsskey_OnDssKeyClick(DSSKEYINFO(DMT_RAVO40_MODULE, 3, 1)));
    host::RunUntilIdle();
    EXPECT_TRUE(dnd_IsDNDOn(-1));
    EXPECT_EQ(30 + 40 + 3, configParser_GetConfigInt("MemoryLightDND"));
    EXPECT_LE(1, CountSeen("gui dsskeyUI_TurnOnLight key=3 * module=1", mark)) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_TurnOnLight key=3 * module=-1", mark));
}

// Index 75 is 30 + 40 + 5, key 5 of module 1. Index 110 would be the first key of module 2, which
// is not attached, and 270 lies past the last byte of six modules; both give no key, as does -1.
TEST_F(RavoTest, AbsoluteIndicesFromThirtyAddressTheModules) {
    std::vector<dsskeytest::KeyItem> lines(30, Item(DT_NA));
    lines[0] = lines[29] = Item(DT_BLF, "2000", 0);
    WriteFile("/config/data/linekey.xml", dsskeytest::KeyFileText(lines));
    WriteFile("/config/data/ravokey0.xml", dsskeytest::KeyFileText({Item(DT_BLF, "3000", 0)}));
    WriteFile("/config/data/ravokey1.xml",
              dsskeytest::KeyFileText({Item(DT_NA), Item(DT_NA), Item(DT_NA), Item(DT_NA), Item(DT_NA),
                                       Item(DT_BLF, "3105", 0)}));
    Start({5, 5});
    struct Row {
        int index;
        int module;  // -2: no key
        int key;
    } rows[] = {{0, -1, 0}, {29, -1, 29}, {30, 0, 0}, {75, 1, 5}, {110, -2, 0}, {270, -2, 0}, {-1, -2, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        CDssKey* k = Manager()->GetDsskeyInfoByKeyIndex(r.index);
        if (r.module == -2) {
            EXPECT_EQ(nullptr, k);
            continue;
        }
        ASSERT_NE(nullptr, k);
        EXPECT_EQ(r.module, k->GetRavoModuleIndex());
        EXPECT_EQ(r.key, k->GetDsskeyID());
    }
    EXPECT_EQ("3105", Manager()->GetDsskeyInfoByKeyIndex(75)->GetValue());
}

// The first press starts recording in call 5 and the second stops it, so `on` is the expected l
// value and also the number of light-on calls. The call keeps the key's absolute index, 30 + 40 +
// 2 = 72, while recording and -1 afterwards.
TEST_F(RavoTest, ARecordKeyOnAModuleReachesTheCallByItsOwnAddress) {
    WriteFile("/config/data/ravokey1.xml", dsskeytest::KeyFileText({Item(DT_NA), Item(DT_NA), Item(DT_RECORD)}));
    Start({5, 5});
    Talking(5);
    for (int on : {1, 0}) {
        SCOPED_TRACE(on);
        uint64_t mark = host::Mark();
        EXPECT_TRUE(dsskey_OnDssKeyClick(DSSKEYINFO(DMT_RAVO40_MODULE, 2, 1)));
        host::RunUntilIdle();
        EXPECT_EQ(1, CountSeen("post * 0x4001B * w=5 l=" + std::to_string(on) + "*", mark)) << Transcript(mark);
        EXPECT_EQ(on, CountSeen("gui dsskeyUI_TurnOnLight key=2 * module=1", mark)) << Transcript(mark);
        EXPECT_EQ(0, CountSeen("gui dsskeyUI_TurnOnLight key=2 * module=-1", mark));
        EXPECT_EQ(on ? 30 + 40 + 2 : -1, Call()->m_iRecordKey);
    }
}

// Two different kinds of failed read are tried, one before each event. Each is logged and dropped,
// and the event behind it still arrives exactly once: 671088705 is (40 << 24) + 64 + 1, module 1,
// row 0, column 1, with l=0 for down and l=1 for up.
TEST_F(RavoTest, BadReadsAreDroppedAndTheScanGoesOn) {
    Start({5, 5});
    uint64_t mark = host::Mark();
    host::device::FailNextRavoRead(true);
    Feed(1, ravo_dev::EV_KEY_DOWN, 0, 1);
    host::device::FailNextRavoRead(false);
    Feed(1, ravo_dev::EV_KEY_UP, 0, 1);
    EXPECT_EQ(2, CountSeen("log 27 4 \"*bad read*\"", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("post *->app_Dalmor 0xA8006 PHONE_MSG_RAVO_KEY w=671088705 l=0", mark));
    EXPECT_EQ(1, CountSeen("post *->app_Dalmor 0xA8006 PHONE_MSG_RAVO_KEY w=671088705 l=1", mark));
}

}  // namespace
