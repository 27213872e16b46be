// The Bluetooth headset manager on the stack stand-in: start-up, the stack's
// events, scanning, switching off, the device list and its file, and the
// Bluetooth_* requests.
#include <cstring>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "BlueToothManager.h"
#include "BluetoothRecords.h"
#include "bluetooth_support.h"
#include "common_units_test_support.h"
#include "config/config_parser.h"

using namespace cutest;
using host::testkit::CountSeen;
using host::testkit::Seen;

namespace {

// Drives the headset manager through its public requests and through events of a simulated
// Bluetooth stack, then checks the list, the device file and the log of what was done. A test
// prepares the stack, the store or the file first, because starting the manager reads them. It
// then takes a mark, makes a request or fires an event, drains the message queue and moves the
// clock forward by milliseconds. Seen and CountSeen search the log from that mark, so a mark taken
// too late misses the lines and one taken too early also matches older ones.
const char* const kFile = "/config/data//bluetoothconfig.xml";
const char* const kA = "00:11:22:33:44:55";
const char* const kB = "66:77:88:99:AA:BB";
const char* const kC = "CC:DD:EE:FF:00:11";
// The trailing star accepts either outcome, so this pattern counts refreshes while Refresh below
// pins the exact result.
const char* const kRefresh = "notify * BLUETOOTH_UI_REFRESH *";
// The result goes into w and the success flag into l: Refresh(1, 1) is a scan that ran to its end,
// Refresh(3, 0) one refused for want of an adapter.
std::string Refresh(int result, int success) {
    return "notify * BLUETOOTH_UI_REFRESH * w=" + std::to_string(result) + " l=" + std::to_string(success);
}

class BluetoothTest : public CommonUnitsTest {
protected:
    static bool HasStatus(int id) {
        for (int s : TopStatusIds())
            if (s == id) return true;
        return false;
    }
    static std::string Name(const char* mac) {
        DeviceInfo d;
        return Bluetooth_GetBluetoothInfoByMac(mac, d) ? d.m_strName : "<none>";
    }
    // The lookup's result is ignored here: for a MAC that is not listed this returns the state a
    // new DeviceInfo starts with, so use it for listed devices.
    static BT_STATE State(const char* mac) {
        DeviceInfo d;
        Bluetooth_GetBluetoothInfoByMac(mac, d);
        return d.m_eState;
    }
    // Instance 0 makes the event come from the manager's own adapter; another number makes it
    // foreign. The queue is drained before returning, so callers can check effects at once. A
    // failed assertion leaves only this helper, and the calling test goes on.
    static void Fire(uint32_t event, const std::string& mac = "", BT_INSTANCE instance = 0) {
        ASSERT_TRUE(host::bt::FireEvent(event, mac, 0, instance));
        host::RunUntilIdle();
    }
    // A scan that finds `mac` and runs out.
    static void ScanFinding(const char* mac) {
        // The queue must be drained before the found event is fired, so that the scan is already
        // running when the device turns up.
        Bluetooth_StartScanDevice();
        host::RunUntilIdle();
        Fire(BT_FOUND_DEV, mac);
        host::Advance(5000);
    }
};

struct StartRow {
    // The conditions of the start: the stored switch, whether the stack knows two paired headsets,
    // and whether the stack's init call fails.
    bool on, paired, initFails;
    // What must follow: the status entry is shown, the adapter is powered and named, and automatic
    // connection runs within five seconds.
    bool status, adapter, autoConnect;
};

class BluetoothStartTest : public BluetoothTest, public testing::WithParamInterface<StartRow> {};

// Each row starts a manager of its own on a reset platform.
TEST_P(BluetoothStartTest, FollowsTheSwitchTheStackAndItsInit) {
    const StartRow& r = GetParam();
    hostcfg::Set("BluetoothAdapterName", "Desk");
    // Has to be set before StartBluetooth, since the init call it affects happens during the
    // start.
    if (r.initFails) host::bt::SetResult("bt_init", -1);
    uint64_t mark = host::Mark();
    StartBluetooth(r.on, r.paired ? std::vector<host::bt::Device>{Headset(kA), Headset(kC)}
                                  : std::vector<host::bt::Device>{});
    EXPECT_EQ(r.status, HasStatus(23));
    EXPECT_EQ(r.adapter, Seen("device bt_power bt=1 on=1 ret=0", mark));
    EXPECT_EQ(r.adapter, Seen("device bt_set_name bt=1 name=\"Desk\" ret=1", mark));
    // With the switch off at start the adapter is still powered and named, so the state is 1 there
    // too. It is 0 only in the row whose init fails. Switching off later is different and gives 2.
    EXPECT_EQ(r.adapter ? 1 : 0, Bluetooth_GetDeviceState());
    // The paired devices are listed even with the switch off: row two expects 2 records, while the
    // failed init in the last row leaves 0 although the stack has both.
    EXPECT_EQ(r.paired && r.adapter ? 2u : 0u, DeviceMacs().size());
    mark = host::Mark();
    host::Advance(5000);
    // Automatic connection needs all three: switch on, a paired device and an adapter. Of the five
    // rows only the fourth has them.
    EXPECT_EQ(r.autoConnect, Seen("log 22 6 \"auto connect enable\"", mark));
    if (r.initFails) {
        EXPECT_FALSE(Seen("device bt_create_singleton *"));
        mark = host::Mark();
        // Without an adapter a scan request is still answered, with an immediate failure refresh,
        // so the user interface is not left waiting for a scan that cannot end.
        Bluetooth_StartScanDevice();
        host::RunUntilIdle();
        EXPECT_TRUE(Seen(Refresh(3, 0), mark)) << host::testkit::Transcript(mark);
        EXPECT_FALSE(Seen("device bt_scan_device *", mark));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BluetoothStartTest,
                         testing::Values(StartRow{false, false, false, false, true, false},
                                         StartRow{false, true, false, false, true, false},
                                         StartRow{true, false, false, true, true, false},
                                         StartRow{true, true, false, true, true, true},
                                         StartRow{true, true, true, false, false, false}));


// A started manager with Bluetooth on, an adapter and the given stack.
class BluetoothOnTest : public BluetoothTest {
protected:
    // Called by each test rather than from a fixture set-up, so that a test can write the device
    // file or set its mark before the manager starts.
    void Start(const std::vector<host::bt::Device>& devices = {Headset(kA)}) { StartBluetooth(true, devices); }
};

TEST_F(BluetoothOnTest, EventsOfAnotherInstanceShortOrUnknownAreDropped) {
    Start();
    ASSERT_EQ("HS 00", Name(kA));
    host::bt::Device renamed = Headset(kA, true, "Renamed");
    // Changing the stack's device does not touch the manager's list. The new name can only arrive
    // with an event that is accepted, which makes the name a probe for whether an event was
    // dropped.
    host::bt::SetDevice(renamed);
    uint64_t mark = host::Mark();
    Fire(BT_DEV_PROPERTY_CHANGED, kA, 99);
    EXPECT_EQ("HS 00", Name(kA));
    EXPECT_TRUE(Seen("log 22 3 \"ProcessCallBackEvent: pMsg->bt_instance != m_BTDongleInstance\"", mark));
    // 459 bytes: one short of an event.
    std::vector<unsigned char> shortEvent(459, 0);
    BT_MSG msg;
    memset(&msg, 0, sizeof msg);
    msg.bt_instance = host::bt::Adapter();
    msg.event = BT_DEV_PROPERTY_CHANGED;
    // The instance and event fields are valid and lie within the copied part, so the length is the
    // only reason left to drop the message.
    memcpy(shortEvent.data(), &msg, shortEvent.size());
    // Posted straight to the thread because Fire has no way to send a record of a chosen length.
    host::Post("bluetooththread", BLUETOOTH_MSG_STACK_EVENT, 0, 0, shortEvent.data(), (int)shortEvent.size());
    host::RunUntilIdle();
    EXPECT_TRUE(Seen("log 22 3 \"ProcessCallBackEvent: short event of 459 bytes\"", mark));
    mark = host::Mark();
    Fire(0x77777, kA);
    EXPECT_TRUE(Seen("log 22 4 \"BlutTooth CallBack Event: 0x77777\"", mark));
    // The same event from the adapter is taken.
    Fire(BT_DEV_PROPERTY_CHANGED, kA);
    EXPECT_TRUE(Seen("log 22 6 \"BlutTooth CallBack Event: BT_DEV_PROPERTY_CHANGED\"", mark));
    EXPECT_EQ("Renamed", Name(kA));
}

TEST_F(BluetoothOnTest, TextsOfAnEventAreReadWithinTheirFields) {
    Start();
    // A name filling its 66 bytes and an alias filling its 64, neither ended.
    BT_MSG msg;
    // Filling the whole record leaves the name without a terminating zero. It also overwrites the
    // instance and event, which is why both are set afterwards.
    memset(&msg, 'N', sizeof msg);
    msg.bt_instance = host::bt::Adapter();
    msg.event = BT_DEV_PROPERTY_CHANGED;
    // The address is cleared first so that the 17 copied characters end in a zero and still match
    // the listed device.
    memset(msg.payload.property.address, 0, sizeof msg.payload.property.address);
    memcpy(msg.payload.property.address, kA, strlen(kA));
    memset(msg.payload.property.alias, 0, sizeof msg.payload.property.alias);
    ASSERT_TRUE(host::bt::FireRecord(msg));
    host::RunUntilIdle();
    // The alias is empty in this first record, so the name is used, cut at its 66 bytes.
    EXPECT_EQ(std::string(66, 'N'), Name(kA));
    memset(msg.payload.property.alias, 'A', sizeof msg.payload.property.alias);
    ASSERT_TRUE(host::bt::FireRecord(msg));
    host::RunUntilIdle();
    // Once the alias has text it wins over the name, which is still in the record, and it stops at
    // its own 64 bytes.
    EXPECT_EQ(std::string(64, 'A'), Name(kA));
}

TEST_F(BluetoothOnTest, AdapterEventsComeFromAnyInstanceAndAuthorisationIsRefused) {
    Start();
    uint64_t mark = host::Mark();
    // 42 is not the adapter's instance, yet adapter events must pass: before an adapter exists
    // there is no instance of its own to compare with.
    Fire(BT_ADAPTER_ADDED, "", 42);
    EXPECT_FALSE(Seen("device bt_create_singleton *", mark)) << "an adapter exists";
    Fire(BT_AUTHORIZE, kA);
    EXPECT_TRUE(Seen("device bt_answer_authorize bt=1 accept=0 ret=0", mark));
    Fire(BT_ADAPTER_REMOVED, "", 42);
    EXPECT_TRUE(Seen("device bt_destroy bt=1 ret=0", mark));
    EXPECT_EQ(0, Bluetooth_GetDeviceState());
    mark = host::Mark();
    Fire(BT_ADAPTER_ADDED, "", 42);
    // The new adapter gets handle 2, so anything still holding handle 1 from before the removal
    // would be stale.
    EXPECT_TRUE(Seen("device bt_create_singleton flags=0 ret=2", mark));
    EXPECT_EQ(1, Bluetooth_GetDeviceState());
    // The file and the stack read again: one record per MAC.
    EXPECT_EQ(std::vector<std::string>{kA}, DeviceMacs());
}

TEST_F(BluetoothOnTest, AScanRunsFiveSecondsAndRefreshesOnceAtItsEnd) {
    Start();
    // Added to the stack after the start, so the manager's list does not have it until the scan
    // reports it.
    host::bt::SetDevice(Headset(kB, false));
    uint64_t mark = host::Mark();
    Bluetooth_StartScanDevice();
    host::RunUntilIdle();
    EXPECT_EQ(3, Bluetooth_GetDeviceState());
    // Neither this second request nor the move may disturb the running scan: one bt_scan_device
    // call is expected, and the move's refresh is folded into the one at the end.
    Bluetooth_StartScanDevice();
    Bluetooth_AdjustDevicePos(kA, true);
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen("device bt_scan_device *", mark));
    Fire(BT_FOUND_DEV, kB);
    // 4999 and then 1 more millisecond pin the end of the scan to exactly 5000.
    host::Advance(4999);
    EXPECT_EQ(0, CountSeen(kRefresh, mark)) << "refreshes wait for the scan's end";
    host::Advance(1);
    EXPECT_EQ(1, CountSeen(kRefresh, mark));
    EXPECT_TRUE(Seen(Refresh(1, 1), mark));
    EXPECT_EQ(1, Bluetooth_GetDeviceState());
    std::list<DeviceInfo> scanned;
    Bluetooth_GetScanedDeviceList(scanned);
    ASSERT_EQ(1u, scanned.size());
    EXPECT_STREQ(kB, scanned.front().m_szMac);
    EXPECT_EQ("HS 66", scanned.front().m_strName);
    EXPECT_EQ(BT_STATE_INIT, scanned.front().m_eState);
    // The found device is in both lists: alone in the scanned one, and behind the paired headset
    // in the main one.
    EXPECT_EQ((std::vector<std::string>{kA, kB}), DeviceMacs());
}

TEST_F(BluetoothOnTest, AnAdapterRemovedDuringAScanLetsAutomaticReconnectionRunAgain) {
    Start();
    Bluetooth_StartScanDevice();
    host::RunUntilIdle();
    host::Advance(2000);
    Fire(BT_ADAPTER_REMOVED, kA);
    EXPECT_EQ(BT_STATE_DISCONNECT, State(kA));
    // Goes past the moment the interrupted scan would have ended, so the next five seconds show
    // whether it still holds back automatic connection.
    host::Advance(5000);
    uint64_t mark = host::Mark();
    host::Advance(5000);
    EXPECT_TRUE(Seen("log 22 6 \"auto connect enable\"", mark)) << host::testkit::Transcript(mark);
}

TEST_F(BluetoothOnTest, SwitchingOffSavesReleasesAndEmptiesAndOnReadsTheFileAgain) {
    Start({Headset(kA), Headset(kC)});
    host::bt::SetDevice(Headset(kB, false));
    ScanFinding(kB);
    ASSERT_EQ(3u, DeviceMacs().size());
    uint64_t mark = host::Mark();
    // The log is checked before the queue is drained, so the power-off, the release and the save
    // must all have happened inside this call.
    EXPECT_EQ(1, Bluetooth_SetEnable(false));
    EXPECT_TRUE(host::testkit::SeenInOrder({"device bt_power bt=1 on=0 ret=0", "device bt_destroy bt=1 ret=0",
                                            "file * /config/data//bluetoothconfig.xml*"},
                                           mark))
        << host::testkit::Transcript(mark);
    EXPECT_TRUE(Seen("notify * BLUETOOTH_HS_STATUS_CHANGED * w=0 l=0", mark));
    host::RunUntilIdle();
    EXPECT_FALSE(HasStatus(23));
    EXPECT_EQ(2, Bluetooth_GetDeviceState());
    EXPECT_EQ(0, configParser_GetConfigInt("BluetoothSwitch"));
    EXPECT_FALSE(Bluetooth_IsEnable());
    EXPECT_TRUE(DeviceMacs().empty());
    std::string file = ReadFile(kFile);
    EXPECT_NE(std::string::npos, file.find(kA));
    EXPECT_NE(std::string::npos, file.find(kC));
    EXPECT_EQ(std::string::npos, file.find(kB)) << "an unpaired device is not remembered";
    EXPECT_EQ(1, Bluetooth_SetEnable(true));
    host::RunUntilIdle();
    EXPECT_TRUE(HasStatus(23));
    // A and C come back from the file in their saved order; B was not saved and is appended
    // because the stack still knows it.
    EXPECT_EQ((std::vector<std::string>{kA, kC, kB}), DeviceMacs());
}

TEST_F(BluetoothOnTest, MovesSkipUnpairedEntriesAndAreSavedAfterFiveSeconds) {
    // B is known to the stack but not paired.
    Start({Headset(kA), Headset(kB, false), Headset(kC)});
    ASSERT_EQ((std::vector<std::string>{kA, kB, kC}), DeviceMacs());
    // Lets the save that follows the start run out, so the later file comparison sees only the
    // effect of the moves.
    host::Advance(5000);
    Bluetooth_AdjustDevicePos(kA, true);
    Bluetooth_AdjustDevicePos(kC, false);
    host::RunUntilIdle();
    EXPECT_EQ((std::vector<std::string>{kA, kB, kC}), DeviceMacs()) << "A is first and C last of the paired";
    Bluetooth_AdjustDevicePos(kA, false);
    host::RunUntilIdle();
    // A passes C, the next paired entry, and the unpaired B drops to the end. Simply swapping A
    // and C in place would have given C, B, A.
    EXPECT_EQ((std::vector<std::string>{kC, kA, kB}), DeviceMacs());
    host::Advance(4999);
    // Read one millisecond before the save is due, so this is still the old order.
    std::string before = ReadFile(kFile);
    host::Advance(1);
    std::string file = ReadFile(kFile);
    EXPECT_NE(before, file);
    EXPECT_LT(file.find(kC), file.find(kA));
    Bluetooth_AdjustDevicePos(kC, false);
    host::RunUntilIdle();
    EXPECT_EQ((std::vector<std::string>{kA, kC, kB}), DeviceMacs());
    Bluetooth_AdjustDevicePos(kC, true);
    host::RunUntilIdle();
    EXPECT_EQ((std::vector<std::string>{kC, kA, kB}), DeviceMacs());
}

TEST_F(BluetoothOnTest, TheStackDecidesWhichRecordsOfTheFileStay) {
    // Covers the ways file and stack can differ: C is only in the file and is dropped, A is in
    // both, and the 12:34 device is only in the stack and is added with automatic connection on.
    WriteFile(kFile,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<bluetooth>\n"
              "\t<device mac=\"" + std::string(kC) + "\" name=\"File only\" autoconnect=\"1\" />\n"
              "\t<device mac=\"" + std::string(kA) + "\" name=\"Old\" autoconnect=\"0\" />\n</bluetooth>\n");
    host::bt::Device other = Headset(kB);
    // A device of type 0 is not merely left out of the list; the manager also removes it from the
    // stack.
    other.type = 0;
    uint64_t mark = host::Mark();
    Start({Headset(kA, true, "Fresh"), other, Headset("12:34:56:78:9A:BC")});
    EXPECT_TRUE(Seen("device bt_remove_device bt=1 mac=\"66:77:88:99:AA:BB\" ret=0", mark));
    std::list<DeviceInfo> list;
    Bluetooth_GetDeviceList(list);
    ASSERT_EQ(2u, list.size()) << host::testkit::Transcript(mark);
    EXPECT_STREQ(kA, list.front().m_szMac);
    EXPECT_EQ("Fresh", list.front().m_strName);
    EXPECT_FALSE(list.front().m_bAutoConnect) << "the file's flag stays";
    EXPECT_EQ(BT_STATE_PAIRED, list.front().m_eState);
    EXPECT_STREQ("12:34:56:78:9A:BC", list.back().m_szMac);
    EXPECT_TRUE(list.back().m_bAutoConnect);
}

TEST_F(BluetoothOnTest, DeletingEveryDeviceLeavesAFileWithOnlyItsRoot) {
    Start({Headset(kA), Headset(kC)});
    host::Advance(5000);
    ASSERT_NE(std::string::npos, ReadFile(kFile).find(kA));
    uint64_t mark = host::Mark();
    Bluetooth_DeleteDevice(kA);
    host::RunUntilIdle();
    EXPECT_EQ(std::vector<std::string>{kC}, DeviceMacs());
    EXPECT_TRUE(Seen("device bt_remove_device bt=1 mac=\"00:11:22:33:44:55\" ret=0", mark));
    // A null MAC means every device, unlike in the connect request, where null is refused.
    Bluetooth_DeleteDevice(nullptr);
    host::RunUntilIdle();
    EXPECT_TRUE(DeviceMacs().empty());
    host::Advance(5000);
    std::string file = ReadFile(kFile);
    // The tag is left open in the search so that both a self-closed root and one with an end tag
    // match.
    EXPECT_NE(std::string::npos, file.find("<bluetooth"));
    EXPECT_EQ(std::string::npos, file.find("<device"));
    EXPECT_TRUE(host::bt::Devices().empty());
}

// Calls the reader and writer directly, with no manager started. Entries with an empty or absent
// MAC are skipped, and a longer MAC is cut to 17 characters. An absent autoconnect counts as true,
// while "0" and "yes" both count as false. An empty root is a valid file with no devices.
TEST(BluetoothFile, ReadsEachDeviceWithinItsLimits) {
    struct Row {
        const char* body;
        std::vector<std::string> macs;
        std::vector<bool> autoConnect;
    } rows[] = {
        {"<device mac=\"A1\" name=\"x\"/><device mac=\"\"/><device name=\"no mac\"/><device mac=\"C3\" autoconnect=\"0\"/>",
         {"A1", "C3"},
         {true, false}},
        {"<device mac=\"00:11:22:33:44:55:66:77\" autoconnect=\"yes\"/>", {"00:11:22:33:44:55"}, {false}},
        {"", {}, {}},
    };
    for (const Row& r : rows) {
        std::string file = std::string("<?xml version=\"1.0\"?><bluetooth>") + r.body + "</bluetooth>";
        std::vector<btrec::FileDevice> out;
        ASSERT_TRUE(btrec::ReadDeviceFile(file.data(), file.size(), out)) << r.body;
        ASSERT_EQ(r.macs.size(), out.size()) << r.body;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(r.macs[i], out[i].mac);
            EXPECT_EQ(r.autoConnect[i], out[i].autoConnect) << r.body;
        }
    }
    std::vector<btrec::FileDevice> out;
    // Text that breaks off, a foreign root and empty input all fail, and the check after the loop
    // makes sure that no half-read device is left in the output.
    for (const char* bad : {"<bluetooth><device mac=\"A1\"", "<other><device mac=\"A1\"/></other>", ""})
        EXPECT_FALSE(btrec::ReadDeviceFile(bad, strlen(bad), out)) << bad;
    EXPECT_TRUE(out.empty());
    std::string written = btrec::WriteDeviceFile({{"A1", "Desk \"HS\"", true}, {"B2", "", false}});
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<bluetooth>\n"
              "\t<device mac=\"A1\" name=\"Desk &quot;HS&quot;\" autoconnect=\"1\" />\n"
              "\t<device mac=\"B2\" name=\"\" autoconnect=\"0\" />\n</bluetooth>\n",
              written);
}

TEST_F(BluetoothTest, RequestsPostTheirMessageWithTheirTexts) {
    StartBluetooth(false);
    struct Row {
        const char* what;
        // Kept as a callable so that the request runs only after its row's mark has been taken.
        std::function<int()> call;
        // The message name, parameters and text as the log prints them. The escaped \0 at the end
        // shows that the terminating zero is sent too, and a PIN request joins MAC and PIN with
        // "&", so an empty PIN leaves the "&" last.
        const char* line;  // nullptr: nothing posted
        int result;
    } rows[] = {
        {"scan", [] { return Bluetooth_StartScanDevice(); }, "BLUETOOTH_MSG_SCAN w=1 l=0", 1},
        {"stop", [] { return Bluetooth_StopScanDevice(); }, "BLUETOOTH_MSG_SCAN w=0 l=0", 1},
        {"connect", [] { return Bluetooth_ConnectDevice(kA); },
         "BLUETOOTH_MSG_CONNECT w=1 l=0 text=\"00:11:22:33:44:55\\0\"", 1},
        {"connect null", [] { return Bluetooth_ConnectDevice(nullptr); }, nullptr, 0},
        {"disconnect", [] { return Bluetooth_DisconnectDevice(kA); },
         "BLUETOOTH_MSG_CONNECT w=0 l=0 text=\"00:11:22:33:44:55\\0\"", 1},
        {"delete all", [] { return Bluetooth_DeleteDevice(nullptr); }, "BLUETOOTH_MSG_DELETE w=0 l=0", 1},
        {"name", [] { return Bluetooth_SetDeviceName("Desk"); }, "BLUETOOTH_MSG_SET_NAME w=0 l=0 text=\"Desk\\0\"", 1},
        {"name null", [] { return Bluetooth_SetDeviceName(nullptr); }, nullptr, 0},
        {"move", [] { return Bluetooth_AdjustDevicePos(kA, true); },
         "BLUETOOTH_MSG_MOVE w=1 l=0 text=\"00:11:22:33:44:55\\0\"", 1},
        {"auto", [] { return Bluetooth_SetAutoConnect(kA, false); },
         "BLUETOOTH_MSG_AUTO_CONNECT w=0 l=0 text=\"00:11:22:33:44:55\\0\"", 1},
        {"pin", [] { return Bluetooth_AnswerPin(kA, ""); },
         "BLUETOOTH_MSG_ANSWER_PIN w=0 l=0 text=\"00:11:22:33:44:55&\\0\"", 1},
        {"pin null", [] { return Bluetooth_AnswerPin(kA, nullptr); }, nullptr, 0},
        {"ring", [] { return Bluetooth_HSPlayRing(); }, "BLUETOOTH_MSG_HS_RING w=1 l=0", 1},
        {"stop ring", [] { return Bluetooth_HSStopRing(); }, "BLUETOOTH_MSG_HS_RING w=0 l=0", 1},
        {"call in", [] { return Bluetooth_CallIn("bob"); }, "BLUETOOTH_MSG_CALL_IN w=0 l=0 text=\"bob\\0\"", 1},
        {"call out", [] { return Bluetooth_Callout("200"); }, "BLUETOOTH_MSG_CALL_OUT w=0 l=0 text=\"200\\0\"", 1},
        {"answer", [] { return Bluetooth_AnswerCall(); }, "BLUETOOTH_MSG_ANSWER_CALL w=0 l=0", 1},
        {"end", [] { return Bluetooth_EndCall(); }, "BLUETOOTH_MSG_END_CALL w=0 l=0", 1},
    };
    for (const Row& r : rows) {
        uint64_t mark = host::Mark();
        EXPECT_EQ(r.result, r.call()) << r.what;
        if (r.line)
            EXPECT_TRUE(Seen(std::string("post app_Dalmor->bluetooththread * ") + r.line, mark))
                << r.what << "\n" << host::testkit::Transcript(mark);
        else
            EXPECT_FALSE(Seen("post * *", mark)) << r.what;
        // Drains what this row caused, so that later posts from it do not land after the next
        // row's mark and break the rows that expect none.
        host::RunUntilIdle();
    }
}

TEST_F(BluetoothTest, NothingIsPostedBeforeTheThreadRuns) {
    uint64_t mark = host::Mark();
    EXPECT_EQ(0, Bluetooth_HSPlayRing());
    // Ending a call reports 1 even though nothing was posted, while the ring request reports 0, so
    // the return value alone does not prove that a message went out.
    EXPECT_EQ(1, Bluetooth_EndCall());
    EXPECT_FALSE(Seen("post * *", mark));
}

TEST_F(BluetoothOnTest, IdleIsAnsweredWith500) {
    Start();
    msgObject idle(TM_IDLE, 0, 0);
    // The message is handed to the manager directly instead of being posted, because the answer is
    // read back from the same object.
    EXPECT_EQ(1, CBlueToothManager::GetInstance()->TryThreadMessage(idle));
    EXPECT_EQ(500, idle.lResult);
}

}  // namespace
