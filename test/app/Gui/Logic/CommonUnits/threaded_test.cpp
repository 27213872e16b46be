// Calls from other threads: a second RIR thread changes the status list
// while "app_Dalmor" reads and changes it, and the watchdog thread reads the
// store from its own OS thread.
#include <algorithm>
#include <string>
#include <vector>

#include "WatchDog.h"
#include "common_units_test_support.h"
#include "config/config_parser.h"

using namespace cutest;
using host::testkit::EventMatch;
using host::testkit::Find;

namespace {

constexpr UINT kToggle = 0x5001;  // the test thread's own message

// Stands in for "bluetooththread": each message adds 23 or 24, or removes one.
class BluetoothLike : public RIR_MsgQueueHelper::chThreadLocal {
public:
    BluetoothLike() : chThreadLocal("bluetooththread") {}
    int TryThreadMessage(msgObject& msg) override {
        if (msg.message != kToggle) return 0;
        switch (msg.wParam % 3) {
            case 0:
                CommonUnits_AddStatus(23, "on");
                break;
            case 1:
                CommonUnits_AddStatus(24, "connected");
                break;
            default:
                CommonUnits_RemoveStatus(23);
                break;
        }
        CommonUnits_SetPopupStatus(24, 2);
        CommonUnits_ClearPopupFlag(23);
        CommonUnits_RefreshStatus(24, "again");
        return 1;
    }
};

class StatusThreadTest : public CommonUnitsTest {
protected:
    void TearDown() override {
        if (bt_) {
            rirGetProcessLocal()->ShutdownLocalThread(bt_);
            delete bt_;
        }
        CommonUnitsTest::TearDown();
    }
    BluetoothLike* Launch() {
        bt_ = new BluetoothLike();
        rirGetProcessLocal()->LaunchLocalThread(bt_);
        return bt_;
    }
    BluetoothLike* bt_ = nullptr;
};

TEST_F(StatusThreadTest, AnotherThreadsChangeAppearsOnlyAfterTheGuiThreadPumpedIt) {
    CommonUnits_Init();
    BluetoothLike* bt = Launch();
    host::RunUntilIdle();
    bt->PostThreadMsg(kToggle, 0, 0);
    ASSERT_TRUE(host::PumpOne());  // the thread's message: it posts its request
    EXPECT_TRUE(TopStatusIds().empty());
    EXPECT_EVENT(EventMatch::PostedTo("app_Dalmor", COMMONUNITS_MSG_STATUS_REQUEST).From("bluetooththread"));
    host::RunUntilIdle();
    EXPECT_EQ(std::vector<int>{23}, TopStatusIds());
    EXPECT_EQ("on", StatusText(23));
}

TEST_F(StatusThreadTest, ChangesFromASecondThreadRaceTheGuiThreadCleanly) {
    host::SetMode(host::Mode::Threaded);
    CommonUnits_Init();
    CommonUnits_TurnOnStatusMgr();
    BluetoothLike* bt = Launch();
    ASSERT_TRUE(host::WaitIdle());
    uint64_t mark = host::Mark();
    for (int i = 0; i < 300; ++i) {
        bt->PostThreadMsg(kToggle, (WPARAM)i, 0);
        CommonUnits_AddStatus(i % 2 ? 2 : 4, "");
        (void)TopStatusIds();
        (void)CommonUnits_GetPopupStatus(24);
        CommonUnits_RemoveStatus(i % 2 ? 4 : 2);
        host::PumpOne();
    }
    ASSERT_TRUE(host::WaitIdle(10000));
    // In the order posted: the thread's last message (i = 300) adds 23 and
    // its last text stays; the GUI thread's last add (4) keeps its group.
    bt->PostThreadMsg(kToggle, 300, 0);
    ASSERT_TRUE(host::WaitIdle(10000));
    std::vector<int> ids = TopStatusIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ((std::vector<int>{2, 23}), ids);
    EXPECT_EQ("on", StatusText(23));
    EXPECT_EQ(3, CommonUnits_GetPopupStatus(23));
    std::vector<host::Event> notes = Find(EventMatch::Notified(PHONESTATE_TOP_LIST_CHANGED), mark);
    EXPECT_GT(notes.size(), 300u);
    for (const host::Event& e : notes) EXPECT_EQ("app_Dalmor", e.thread) << e.Render();
}

TEST_F(CommonUnitsTest, TheWatchdogReadsTheStoreFromItsOwnThread) {
    host::SetMode(host::Mode::Threaded);
    hostcfg::Set("EnableWatchDog", 1);
    hostcfg::Set("WatchDogTime", 2);
    CommonUnits_Init();
    ASSERT_TRUE(host::WaitIdle());
    for (int i = 0; i < 20; ++i) {
        configParser_SetConfigInt("WatchDogTime", 2 + i % 3);
        (void)configParser_GetConfigInt("EnableWatchDog");
        host::Advance(100);
    }
    ASSERT_TRUE(host::WaitIdle());
    uint64_t mark = host::Mark();
    host::Advance(2000);
    ASSERT_TRUE(host::WaitIdle());
    // The last time written is 2 + 19 % 3 = 3: a feed every 300 ms.
    int feeds = host::testkit::CountSeen("device feed_watch_dog *", mark);
    EXPECT_GE(feeds, 6);
    EXPECT_LE(feeds, 7);
    EXPECT_EQ(feeds, host::testkit::CountSeen("device feed_watch_dog time=3", mark))
        << host::testkit::Transcript(mark);
}

}  // namespace
