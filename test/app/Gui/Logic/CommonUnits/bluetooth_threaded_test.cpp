// The Bluetooth headset manager on its own OS thread: the GUI thread waits
// for a switch, copies the lists and reads the store while the manager's
// thread changes them.
#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "bluetooth_support.h"
#include "common_units_test_support.h"
#include "config/config_parser.h"

using namespace cutest;

namespace {

const char* const kA = "00:11:22:33:44:55";
const char* const kC = "CC:DD:EE:FF:00:11";

class BluetoothThreadTest : public CommonUnitsTest {
protected:
    void Start(bool on) {
        host::SetMode(host::Mode::Threaded);
        hostcfg::Set("BluetoothSwitch", on ? 1 : 0);
        host::bt::SetAdapterPresent(true);
        host::bt::SetDevice(Headset(kA));
        host::bt::SetDevice(Headset(kC));
        CommonUnits_Init();
        CommonUnits_TurnOnStatusMgr();
        ASSERT_TRUE(Bluetooth_Init());
        ASSERT_TRUE(host::WaitIdle());
        host::Advance(5000);
        ASSERT_TRUE(host::WaitIdle());
    }
    static bool Listed(int id) {
        std::vector<int> ids = TopStatusIds();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
};

TEST_F(BluetoothThreadTest, SwitchingWaitsForTheThreadAndItsStatusArrivesByPost) {
    Start(false);
    ASSERT_FALSE(Listed(23));
    for (int i = 0; i < 4; ++i) {
        bool on = i % 2 == 0;
        EXPECT_EQ(1, Bluetooth_SetEnable(on));
        // The switch ran before the call returned.
        EXPECT_EQ(on, Bluetooth_IsEnable());
        EXPECT_EQ(on ? 1 : 2, Bluetooth_GetDeviceState());
        EXPECT_EQ(on ? 1 : 0, configParser_GetConfigInt("BluetoothSwitch"));
        ASSERT_TRUE(host::WaitIdle());
        EXPECT_EQ(on, Listed(23));
        std::list<DeviceInfo> list;
        Bluetooth_GetDeviceList(list);
        EXPECT_EQ(on ? 2u : 0u, list.size());
    }
}

TEST_F(BluetoothThreadTest, TheGuiCopiesTheListsWhileStackEventsChangeThem) {
    Start(true);
    for (int i = 0; i < 150; ++i) {
        host::bt::SetDevice(Headset(kA, true, "Name " + std::to_string(i)));
        ASSERT_TRUE(host::bt::FireEvent(BT_DEV_PROPERTY_CHANGED, kA));
        if (i % 30 == 0) {
            ASSERT_TRUE(host::bt::FireEvent(BT_ADAPTER_REMOVED, kC));
            ASSERT_TRUE(host::bt::FireEvent(BT_ADAPTER_ADDED));
        }
        std::list<DeviceInfo> list, scanned;
        Bluetooth_GetDeviceList(list);
        Bluetooth_GetScanedDeviceList(scanned);
        DeviceInfo one;
        Bluetooth_GetBluetoothInfoByMac(kA, one);
        (void)Bluetooth_IsConnected();
        (void)Bluetooth_GetDeviceState();
        for (const DeviceInfo& d : list) EXPECT_LE(strlen(d.m_szMac), 17u);
    }
    ASSERT_TRUE(host::WaitIdle(10000));
    DeviceInfo a;
    ASSERT_TRUE(Bluetooth_GetBluetoothInfoByMac(kA, a));
    EXPECT_EQ("Name 149", a.m_strName);
    std::list<DeviceInfo> list;
    Bluetooth_GetDeviceList(list);
    EXPECT_EQ(2u, list.size()) << "each MAC once after the adapter came back";
}

}  // namespace
