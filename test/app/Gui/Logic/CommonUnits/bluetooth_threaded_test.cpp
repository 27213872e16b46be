// The Bluetooth headset manager on its own OS thread: the GUI thread waits
// for a switch, copies the lists and reads the store while the manager's
// thread changes them.
#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "SessionManager.h"
#include "TalklogicManager.h"
#include "bluetooth_support.h"
#include "common_units_test_support.h"
#include "config/config_parser.h"
#include "voice_api.h"

using namespace cutest;
using host::testkit::CountSeen;
using host::testkit::Seen;
using host::testkit::Transcript;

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

// Call control and the voice channel run on "app_Dalmor" while the manager
// connects a headset, takes its button and ticks: every question to them is
// a post and is answered there.
TEST_F(BluetoothThreadTest, CallControlAndTheVoiceChannelAreAskedOnTheGuiThread) {
    host::SetMode(host::Mode::Threaded);
    voice_Init();
    CTalklogicManager::GetInstance()->Init();
    Start(true);
    uint64_t mark = host::Mark();
    ASSERT_EQ(1, Bluetooth_ConnectDevice(kA));
    ASSERT_TRUE(host::WaitIdle());
    ASSERT_TRUE(host::bt::FireEvent(BT_PF_HS_CONNECTED, kA));
    ASSERT_TRUE(host::WaitIdle());
    EXPECT_TRUE(Bluetooth_IsConnected()) << Transcript(mark);
    // A call rings on the headset; its button is decided on "app_Dalmor".
    PostIncomingCall(7);
    ASSERT_TRUE(host::WaitIdle());
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(host::bt::FireEvent(BT_PF_HS_ANSWER_REQUEST));
    ASSERT_TRUE(host::WaitIdle());
    EXPECT_EQ(20, CountSeen("post app_Dalmor->app_Dalmor 0xA8006 PHONE_MSG_RAVO_KEY w=33554564 l=0", mark))
        << Transcript(mark);
    EXPECT_TRUE(Seen("device bt_pf_hs_ring on=1 ret=0", mark));
    // With the headset gone and the call there, the ticks ask and wait.
    ASSERT_TRUE(host::bt::FireEvent(BT_PF_HS_DISCONNECTED, kA));
    ASSERT_TRUE(host::WaitIdle());
    mark = host::Mark();
    for (int i = 0; i < 3; ++i) {
        host::Advance(5000);
        ASSERT_TRUE(host::WaitIdle());
    }
    EXPECT_EQ(3, CountSeen("post app_Dalmor->bluetooththread 0xA68 BLUETOOTH_MSG_SESSION_ANSWER w=1 l=0", mark))
        << Transcript(mark);
    EXPECT_FALSE(Seen("device bt_pf_hs_connect *", mark));
    CSessionManager::GetInstance()->ExitAllSession(nullptr);
    host::Advance(2);
    ASSERT_TRUE(host::WaitIdle());
    mark = host::Mark();
    host::Advance(5000);
    ASSERT_TRUE(host::WaitIdle());
    EXPECT_TRUE(Seen("device bt_pf_hs_connect ret=0", mark)) << Transcript(mark);
}

}  // namespace
