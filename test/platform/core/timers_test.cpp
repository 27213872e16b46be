/*
 * Checks timers, sleeps and clocks against a virtual clock that moves when a test advances it or
 * code sleeps, so expected times are exact. Thread timers reach OnTimer as TM_TIMER messages, and
 * it appends the id and the current time to g_fired; member timers call their owner's method
 * instead. Advancing delivers expiries as it passes them, while a sleep just queues them until the
 * host runs again. The globals outlive a single test, so the fixture clears them and registers
 * OnTimer before each one.
 */
#include <climits>
#include <cstring>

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
// Number of firings after which OnTimer kills the timer from inside its own handler. Zero or less
// turns this off.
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
    // The clock ends at 80 + 150 = 230. The old schedule would have fired at 100 and 200; the
    // restarted one fires at 180 and is next due at 280.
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
    // The interval 0 counts as 1, which gives five expiries at 1 to 5. With one each from b and a
    // at 5 that makes seven.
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
    // The sleep did not shift the timer's rhythm: the next expiry is due at 1100, and this advance
    // reaches just that.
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

int OtherHandler(msgObject&) { return 0; }

// What a fuzz target checks after its reset: a restarted timer or a repeated
// registration counts once, and the reset leaves nothing behind.
TEST_F(TimersTest, LeftOverCountsFollowTimersAndRegistrations) {
    // Counts are compared with the values at the start, because the fixture has already registered
    // OnTimer. Setting MemberId() twice leaves one timer, and MemberId() + 1 is a different id,
    // hence two more in all.
    size_t timers = host::LiveTimerCount(), regs = host::HandlerRegistrationCount();
    timerSetThreadTimer(MemberId(), 100);
    timerSetThreadTimer(MemberId(), 50);
    timerSetThreadTimer(MemberId() + 1, 100);
    RirMsgHandler_RegisterMsgHandle(0x600, 0x601, OtherHandler);
    RirMsgHandler_RegisterMsgHandle(0x600, 0x601, OtherHandler);
    EXPECT_EQ(timers + 2, host::LiveTimerCount());
    EXPECT_EQ(regs + 1, host::HandlerRegistrationCount());
    rirSleep(150);  // an expiry waits in the queue: still the same timers
    timerKillThreadTimer(MemberId());
    RirMsgHandler_UnregisterMsgHandle(0x600, 0x601, OtherHandler);
    EXPECT_EQ(timers + 1, host::LiveTimerCount());
    EXPECT_EQ(regs, host::HandlerRegistrationCount());
    host::ResetPlatform();
    EXPECT_EQ(0u, host::LiveTimerCount());
    EXPECT_EQ(0u, host::HandlerRegistrationCount());
}

class Owner {
public:
    int OnTick(msgObject& m) {
        ticks.push_back(host::Now());
        // lParam carries the pointer that was passed to SetTimer, so the test can check that it
        // arrives unchanged.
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
    // 61500 ms are 61 s and a half: the wall clock reads 1714550400 + 61 and 500000 microseconds.
    // In local time that is 08:01:01 plus one hour, so hour 9 and minute 1.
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
    // The clock counts whole milliseconds, so 2500 microseconds are rounded up to 3 ms: 61500 + 3
    // = 61503.
    plat_time::USleep(2500);
    EXPECT_EQ(61503, host::Now());
}

// The clock's range: what would leave it is refused with a failure, and the
// clock stays where it was.
struct Overflow {
    const char* label;
    // Runs inside the test body, after the failure handler is in place. Each sequence must cause
    // exactly one failure, so the steps that lead up to the refused one have to stay within the
    // range.
    std::function<void()> steps;
    int64_t clockAfter;
};

class ClockRangeTest : public TimersTest, public ::testing::WithParamInterface<Overflow> {};
void PrintTo(const Overflow& o, std::ostream* os) { *os << o.label; }

TEST_P(ClockRangeTest, RefusesWhatWouldOverflow) {
    std::vector<std::string> failures;
    host::SetFailureHandler([&](const std::string& what) { failures.push_back(what); });
    GetParam().steps();
    ASSERT_EQ(1u, failures.size());
    EXPECT_NE(std::string::npos, failures[0].find("overflows the virtual clock")) << failures[0];
    EXPECT_EQ(GetParam().clockAfter, host::Now());
    EXPECT_TRUE(g_fired.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ClockRangeTest,
    ::testing::Values(Overflow{"AdvancePastTheEnd",
                               [] {
                                   // The first step moves the clock off zero, because INT64_MAX
                                   // alone would still fit; 1 + INT64_MAX does not.
                                   host::Advance(1);
                                   host::Advance(INT64_MAX);
                               },
                               1},
                      Overflow{"TimerSetAtTheEnd",
                               [] {
                                   host::Advance(1);
                                   // 1 + (INT64_MAX - 1) lands exactly on the last valid time, so
                                   // this advance is accepted and the timer set after it is what
                                   // fails.
                                   host::Advance(INT64_MAX - 1);
                                   EXPECT_FALSE(timerSetThreadTimer(MemberId(), 10));
                               },
                               INT64_MAX},
                      Overflow{"MemberTimerBeyondTheEnd",
                               [] {
                                   host::Advance(1);
                                   RIR_MsgQueueHelper::chThreadTimer timer(0);
                                   EXPECT_FALSE(timer.SetTimerFn(INT64_MAX, nullptr, [](msgObject&) { return 1; }));
                                   EXPECT_FALSE(timer.IsTimerRuning());
                               },
                               1},
                      Overflow{"SleepAtTheEnd",
                               [] {
                                   host::Advance(INT64_MAX - 5);
                                   rirSleep(10);
                               },
                               INT64_MAX - 5}),
    [](const ::testing::TestParamInfo<Overflow>& p) { return std::string(p.param.label); });

TEST_F(TimersTest, APeriodThatLeavesTheRangeEndsTheTimerQuietly) {
    std::vector<std::string> failures;
    host::SetFailureHandler([&](const std::string& what) { failures.push_back(what); });
    // Nine periods are 9e18, below INT64_MAX at about 9.22e18, while a tenth would be 1e19. The
    // timer therefore fires nine times and then ends without a failure, unlike a first expiry that
    // is already out of range.
    const int64_t period = 1000000000000000000;  // 1e18 ms
    Owner o;
    RIR_MsgQueueHelper::chThreadTimer timer(0);
    ASSERT_TRUE(timer.SetTimer(period, nullptr, &o, &Owner::OnTick));
    host::Advance(INT64_MAX);
    EXPECT_EQ(9u, o.ticks.size());
    EXPECT_EQ(9 * period, o.ticks.back());
    EXPECT_EQ(INT64_MAX, host::Now());
    EXPECT_TRUE(failures.empty()) << failures[0];
}

TEST_F(TimersTest, AnAdvanceThatWalksTooManyExpiriesFailsAsAStorm) {
    std::vector<std::string> failures;
    host::SetFailureHandler([&](const std::string& what) { failures.push_back(what); });
    timerSetThreadTimer(0x100001, 250);
    // Walking stops after 100000 expiries, which at 250 ms each puts the clock at 25000000 instead
    // of at the requested end.
    host::Advance(INT64_MAX / 2);
    ASSERT_EQ(1u, failures.size());
    EXPECT_NE(std::string::npos, failures[0].find("timer storm")) << failures[0];
    EXPECT_NE(std::string::npos, failures[0].find("app_Dalmor timer 0x100001")) << failures[0];
    // It stopped where the storm began instead of walking on.
    EXPECT_EQ(100000u, g_fired.size());
    EXPECT_EQ(250 * 100000, host::Now());
    // A sleep folds what it passes into one queued expiry: no storm.
    rirSleep(INT_MAX);
    EXPECT_EQ(1u, failures.size());
    host::RunUntilIdle();
    EXPECT_EQ(100001u, g_fired.size());
}

TEST_F(TimersTest, TheWallClockReadsExactlyWhatWasSet) {
    // Starts at an uneven time so that the 999 ms beyond a full second would show if they leaked
    // into the wall time. Setting it must give 0 microseconds; 1 ms later it reads 1000, and after
    // 999 ms more the next second begins.
    host::Advance(1999);
    host::SetWallTime(1714550400);
    struct timeval tv;
    plat_time::GetTimeOfDay(&tv);
    EXPECT_EQ(1714550400, tv.tv_sec);
    EXPECT_EQ(0, tv.tv_usec);
    host::Advance(1);
    plat_time::GetTimeOfDay(&tv);
    EXPECT_EQ(1714550400, tv.tv_sec);
    EXPECT_EQ(1000, tv.tv_usec);
    host::Advance(999);
    EXPECT_EQ(1714550401, plat_time::Time(nullptr));
}

TEST_F(TimersTest, LocalTimeCarriesTheOffsetAndAZoneName) {
    struct Case {
        long offset;
        const char* zone;
        const char* z;  // strftime %z
        int hour, min;
    };
    // The zone name drops the minutes when they are zero, while %z keeps four digits: 3600 gives
    // +01 and +0100. For -12600, which is 3 h 30 min west, 08:00 becomes 04:30; 20700 is 5 h 45
    // min east and gives 13:45.
    const Case cases[] = {
        {0, "UTC", "+0000", 8, 0},
        {3600, "+01", "+0100", 9, 0},
        {-12600, "-0330", "-0330", 4, 30},
        {20700, "+0545", "+0545", 13, 45},
    };
    time_t t = 1714550400;  // 2024-05-01T08:00:00Z
    for (const Case& c : cases) {
        host::SetTimeZoneOffset(c.offset);
        struct tm tm;
        ASSERT_NE(nullptr, plat_time::LocalTime(&t, &tm));
        EXPECT_EQ(c.offset, tm.tm_gmtoff);
        ASSERT_NE(nullptr, tm.tm_zone);
        EXPECT_STREQ(c.zone, tm.tm_zone);
        char buf[32];
        strftime(buf, sizeof buf, "%H:%M %z %Z", &tm);
        char want[32];
        snprintf(want, sizeof want, "%02d:%02d %s %s", c.hour, c.min, c.z, c.zone);
        EXPECT_STREQ(want, buf);
    }
}

}  // namespace
