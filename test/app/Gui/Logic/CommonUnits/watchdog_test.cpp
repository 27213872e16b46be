// The hardware watchdog on "app_WatchDog": the feed period and value from the
// configuration, closing, and its INI section followed at run time.
#include "WatchDog.h"

#include <string>

#include "common_units_test_support.h"
#include "config/config_parser.h"
#include "rir/rir_registry.h"

using namespace cutest;
using host::testkit::CountSeen;

namespace {

// Checks the watchdog thread by the device lines it leaves in the event record, on virtual time. A
// test writes the configuration first, because CommonUnits_Init starts the thread with it, then
// marks the record, advances the clock and counts the lines since the mark. The feed tests cover
// the start-up settings, closing, and restarts caused by a changed section. The last test leaves
// the watchdog out and registers a thread of its own with the section monitor that reports such
// changes.
const char* const kFeed = "device feed_watch_dog *";
const char* const kClose = "device close_watch_dog";

class WatchDogTest : public CommonUnitsTest {
protected:
    // Hands the idle message straight to the watchdog object on the calling thread instead of
    // posting it, and returns the answer left in the message. CommonUnits_Init must have run, or
    // there is no object to ask.
    static int IdleAnswer() {
        msgObject idle(TM_IDLE, 0, 0);
        EXPECT_EQ(1, CWatchDog::GetExisting()->TryThreadMessage(idle));
        return idle.lResult;
    }
    // Feeds in the next ms of virtual time.
    static int FeedsIn(int ms) {
        // The mark has to come before the advance, so that earlier feeds are not counted.
        uint64_t mark = host::Mark();
        host::Advance(ms);
        return CountSeen(kFeed, mark);
    }
};

// The first two numbers are the configuration written, the other three what must follow. While
// feeding, the period is 100 ms for each unit of the value fed and the idle answer is two and a
// half periods: 3 gives 300 ms and 750. Closed, the idle answer is 1000.
struct DogRow {
    const char* name;
    int enable, time;
    int periodMs;  // 0: closed
    int fed;
    int idle;
};

// A time of 20 is held to 15, hence 1500 ms and 3750. Zero and negative times close the watchdog
// even though it is enabled, just as the switch at 0 does with a valid time of 7.
const DogRow kDogRows[] = {
    {"Disabled", 0, 7, 0, 0, 1000},         {"LongestIs15", 1, 20, 1500, 15, 3750},
    {"BelowZeroCloses", 1, -4, 0, 0, 1000}, {"ZeroCloses", 1, 0, 0, 0, 1000},
    {"Three", 1, 3, 300, 3, 750},
};

class WatchDogTableTest : public WatchDogTest, public ::testing::WithParamInterface<DogRow> {};

TEST_P(WatchDogTableTest, PeriodValueCloseAndIdleAnswer) {
    const DogRow& r = GetParam();
    hostcfg::Set("EnableWatchDog", r.enable);
    hostcfg::Set("WatchDogTime", r.time);
    uint64_t mark = host::Mark();
    CommonUnits_Init();
    host::RunUntilIdle();
    ASSERT_TRUE(host::HasThread("app_WatchDog"));
    // A closed setting sends exactly one close at start-up; a feeding one sends none.
    EXPECT_EQ(r.periodMs ? 0 : 1, CountSeen(kClose, mark));
    EXPECT_EQ(r.idle, IdleAnswer());
    if (r.periodMs == 0) {
        EXPECT_EQ(0, FeedsIn(5000));
        return;
    }
    // The first feed comes after one whole period, not at the start: for 1500 ms nothing happens
    // up to 1499, and the next millisecond brings it.
    EXPECT_EQ(0, FeedsIn(r.periodMs - 1));
    mark = host::Mark();
    host::Advance(1);
    EXPECT_TRUE(host::testkit::Seen("device feed_watch_dog time=" + std::to_string(r.fed), mark))
        << host::testkit::Transcript(mark);
    EXPECT_EQ(3, FeedsIn(3 * r.periodMs));
}

INSTANTIATE_TEST_SUITE_P(Settings, WatchDogTableTest, ::testing::ValuesIn(kDogRows),
                         [](const ::testing::TestParamInfo<DogRow>& i) { return std::string(i.param.name); });

TEST_F(WatchDogTest, ACloseStopsFeedingUntilTheSectionChangesAgain) {
    hostcfg::Set("EnableWatchDog", 1);
    hostcfg::Set("WatchDogTime", 5);
    CommonUnits_Init();
    // A time of 5 means a feed every 500 ms, so two in 1000 ms.
    EXPECT_EQ(2, FeedsIn(1000));
    uint64_t mark = host::Mark();
    Broadcast(BROAD_MSG_CLOSE_WATCHDOG);
    EXPECT_EQ(1, CountSeen(kClose, mark));
    EXPECT_EQ(0, FeedsIn(5000));
    // The same value again is no change.
    configParser_SetConfigInt("WatchDogTime", 5);
    EXPECT_EQ(0, FeedsIn(5000));
    // A store write into the section.
    configParser_SetConfigInt("WatchDogTime", 4);
    // The changed value reopens the feeding with its own period: 4 is 400 ms, and 2000 / 400 = 5.
    EXPECT_EQ(5, FeedsIn(2000));
    Broadcast(BROAD_MSG_CLOSE_WATCHDOG);
    EXPECT_EQ(0, FeedsIn(2000));
    // An INI write through the layer.
    rirSetRegistryInt("/config/system/system.ini", "WatchDog", "WatchDogTime", 2);
    // Now 2, so every 200 ms: ten feeds in 2000 ms.
    EXPECT_EQ(10, FeedsIn(2000));
    // A change of another section is none of the watchdog's.
    Broadcast(BROAD_MSG_CLOSE_WATCHDOG);
    rirSetRegistryInt("/config/system/system.ini", "Debug", "TraceLevel", 3);
    EXPECT_EQ(0, FeedsIn(2000));
    // The file changed by someone else, seen at the next stimulus.
    std::string text = ReadFile("/config/system/system.ini");
    // The added section text leaves the time at 2. Feeding starts again at the 200 ms period
    // merely because the section's content differs, which gives ten feeds once more.
    WriteFile("/config/system/system.ini", text + "\n[WatchDog]\nunrelated=1\n");
    EXPECT_EQ(10, FeedsIn(2000));
}

TEST_F(WatchDogTest, DestroyingStopsFeedingAndLeavesTheWatchdogOpen) {
    hostcfg::Set("EnableWatchDog", 1);
    hostcfg::Set("WatchDogTime", 5);
    CommonUnits_Init();
    EXPECT_EQ(2, FeedsIn(1000));
    uint64_t mark = host::Mark();
    CommonUnits_Final();
    EXPECT_FALSE(host::HasThread("app_WatchDog"));
    EXPECT_EQ(0, FeedsIn(5000));
    // Ending the thread stops the feeds without sending a close, unlike the broadcast.
    EXPECT_EQ(0, CountSeen(kClose, mark));
    // The section monitor ended with the thread.
    configParser_SetConfigInt("WatchDogTime", 4);
    EXPECT_EQ(0, FeedsIn(2000));
    EXPECT_EQ(nullptr, CWatchDog::GetExisting());
}

// The section monitor on its own: a thread of the test registers.
class MonitorThread : public RIR_MsgQueueHelper::chThreadLocal, public RIR_RegistryHelper::chRegistryMonitor {
public:
    MonitorThread() : chThreadLocal("monitor_test") {}
    // Registration happens on the launched thread itself, since changes are delivered to the
    // thread that registered.
    void AfterThreadLaunched() override {
        registered = RegisterMonitor("/config/user/user.ini", "CallFeature", this, &MonitorThread::OnChange);
    }
    int OnChange() {
        ++changes;
        // Keeps the name of the thread the call arrives on, so the test can tell where the change
        // was delivered.
        thread = host::CurrentThreadName();
        return 1;
    }
    bool registered = false;
    int changes = 0;
    std::string thread;
};

TEST_F(WatchDogTest, TheSectionMonitorDeliversOnTheRegisteringThreadOnlyOnRealChanges) {
    auto* t = new MonitorThread();
    rirGetProcessLocal()->LaunchLocalThread(t);
    host::RunUntilIdle();
    ASSERT_TRUE(t->registered);
    configParser_SetConfigString("CallWaitingOnCode", "*71");
    host::RunUntilIdle();
    EXPECT_EQ(1, t->changes);
    EXPECT_EQ("monitor_test", t->thread);
    configParser_SetConfigString("CallWaitingOnCode", "*71");
    // The file's bytes change here but the section's keys and values do not, so the count must
    // stay at 1.
    WriteFile("/config/user/user.ini", ReadFile("/config/user/user.ini") + "; a comment\n");
    host::RunUntilIdle();
    EXPECT_EQ(1, t->changes) << "unchanged content delivers nothing";
    rirSetProfileString("/config/user/user.ini", "CallFeature", "Other", "1");
    host::RunUntilIdle();
    EXPECT_EQ(2, t->changes);
    // The thread is shut down before it is deleted. The write after that would reach a deleted
    // object if the registration outlived the thread.
    rirGetProcessLocal()->ShutdownLocalThread(t);
    delete t;
    rirSetProfileString("/config/user/user.ini", "CallFeature", "Other", "2");
    host::RunUntilIdle();  // nothing left to deliver to
}

}  // namespace
