#include "host_test.h"
#include "msghandler/rir_msg_handler.h"
#include "plat/plat_time.h"
#include "rir/rir_timer.h"

using host::testkit::HostTest;

namespace {

struct Fired {
    UINT_PTR id;
    int64_t t;
};
std::vector<Fired> g_fired;
int g_member = 100;  // an interval member; its address is the id
UINT_PTR MemberId() { return (UINT_PTR)&g_member; }
int g_killInsideAfter = -1;

int OnTimer(msgObject& m) {
    if (m.message != TM_TIMER) return 0;
    g_fired.push_back({m.wParam, host::Now()});
    if (g_killInsideAfter > 0 && (int)g_fired.size() >= g_killInsideAfter) timerKillThreadTimer(m.wParam);
    return 1;
}

class TimersTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        g_fired.clear();
        g_killInsideAfter = -1;
        RirMsgHandler_RegisterMsgHandle(TM_TIMER, TM_TIMER, OnTimer);
    }
    std::vector<int64_t> Times() {
        std::vector<int64_t> v;
        for (auto& f : g_fired) v.push_back(f.t);
        return v;
    }
};

TEST_F(TimersTest, PeriodicTimerFiresAtItsTimesUntilKilled) {
    ASSERT_TRUE(timerSetThreadTimer(MemberId(), 100));
    host::Advance(350);
    EXPECT_EQ((std::vector<int64_t>{100, 200, 300}), Times());
    EXPECT_EQ(MemberId(), g_fired[0].id);
    EXPECT_TRUE(timerKillThreadTimer(MemberId()));
    host::Advance(1000);
    EXPECT_EQ(3u, g_fired.size());
    EXPECT_FALSE(timerKillThreadTimer(MemberId()));
}

TEST_F(TimersTest, SettingARunningTimerRestartsIt) {
    timerSetThreadTimer(MemberId(), 100);
    host::Advance(80);
    timerSetThreadTimer(MemberId(), 100);  // restart at 80: next at 180
    host::Advance(150);
    EXPECT_EQ((std::vector<int64_t>{180}), Times());
}

TEST_F(TimersTest, KilledInsideItsOwnHandler) {
    g_killInsideAfter = 2;
    timerSetThreadTimer(MemberId(), 10);
    host::Advance(100);
    EXPECT_EQ((std::vector<int64_t>{10, 20}), Times());
}

TEST_F(TimersTest, IntervalsBelowOneCountAsOneAndTiesKeepSettingOrder) {
    int a = 0, b = 0;
    timerSetThreadTimer((UINT_PTR)&b, 5);
    timerSetThreadTimer((UINT_PTR)&a, 5);
    timerSetThreadTimer(0x144EB, 0);
    host::Advance(5);
    // 0x144EB at 1..4; at 5 all three in the order they were set.
    ASSERT_EQ(7u, g_fired.size());
    EXPECT_EQ((UINT_PTR)0x144EB, g_fired[0].id);
    EXPECT_EQ(1, g_fired[0].t);
    EXPECT_EQ((UINT_PTR)&b, g_fired[4].id);
    EXPECT_EQ((UINT_PTR)&a, g_fired[5].id);
    EXPECT_EQ((UINT_PTR)0x144EB, g_fired[6].id);
    EXPECT_EQ(5, g_fired[6].t);
}

int g_sleepInHandler = 0;
int SleepyHandler(msgObject& m) {
    if (m.message == 0x600) rirSleep(g_sleepInHandler);
    return 1;
}

TEST_F(TimersTest, ASleepQueuesDueExpiriesOnceAndDispatchesNothing) {
    RirMsgHandler_RegisterMsgHandle(0x600, 0x600, SleepyHandler);
    g_sleepInHandler = 1000;
    timerSetThreadTimer(MemberId(), 100);
    host::Post("app_Dalmor", 0x600, 0, 0);
    host::RunUntilIdle();
    // Ten periods passed while blocked: one expiry queued, delivered after the sleep.
    ASSERT_EQ(1u, g_fired.size());
    EXPECT_EQ(1000, g_fired[0].t);
    EXPECT_EQ(1000, host::Now());
    EXPECT_SEEN("sleep 1000");
    host::Advance(100);
    EXPECT_EQ(2u, g_fired.size());
}

TEST_F(TimersTest, KillingRemovesAQueuedExpiry) {
    timerSetThreadTimer(MemberId(), 100);
    rirSleep(150);  // expiry queued, not delivered
    timerKillThreadTimer(MemberId());
    host::RunUntilIdle();
    EXPECT_TRUE(g_fired.empty());
}

class Owner {
public:
    int OnTick(msgObject& m) {
        ticks.push_back(host::Now());
        arg = (void*)m.lParam;
        return 1;
    }
    std::vector<int64_t> ticks;
    void* arg = nullptr;
};

TEST_F(TimersTest, MemberCallbackTimer) {
    Owner o;
    int token = 0;
    RIR_MsgQueueHelper::chThreadTimer timer(0);
    ASSERT_TRUE(timer.SetTimer(250, &token, &o, &Owner::OnTick));
    EXPECT_TRUE(timer.IsTimerRuning());
    host::Advance(600);
    EXPECT_EQ((std::vector<int64_t>{250, 500}), o.ticks);
    EXPECT_EQ(&token, o.arg);
    EXPECT_TRUE(g_fired.empty()) << "a member timer does not reach the thread's handlers";
    timer.KillTimer();
    EXPECT_FALSE(timer.IsTimerRuning());
    host::Advance(600);
    EXPECT_EQ(2u, o.ticks.size());
}

TEST_F(TimersTest, ClocksFollowTheVirtualTime) {
    host::SetWallTime(1714550400);  // 2024-05-01T08:00:00Z
    host::SetTimeZoneOffset(3600);
    host::Advance(61500);
    EXPECT_EQ(61500, rirGetTickCount());
    time_t now = plat_time::Time(nullptr);
    EXPECT_EQ(1714550461, now);
    struct tm tm;
    ASSERT_NE(nullptr, plat_time::LocalTime(&now, &tm));
    EXPECT_EQ(9, tm.tm_hour);
    EXPECT_EQ(1, tm.tm_min);
    struct timeval tv;
    plat_time::GetTimeOfDay(&tv);
    EXPECT_EQ(500000, tv.tv_usec);
    plat_time::USleep(2500);
    EXPECT_EQ(61503, host::Now());
}

}  // namespace
