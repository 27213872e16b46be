#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "host_test.h"
#include "msghandler/rir_msg_handler.h"
#include "rir/rir_msg.h"
#include "rir/rir_sync.h"

using host::testkit::HostTest;

namespace {

std::atomic<int> g_atDalmor{0};
std::string g_dalmorThread;

int OnResult(msgObject& m) {
    if (m.message == 0x777) {
        g_dalmorThread = host::CurrentThreadName();
        g_atDalmor += (int)m.wParam;
    }
    return 1;
}

// A worker that posts its results back to the GUI thread.
class PoolThread : public RIR_MsgQueueHelper::chThreadLocal {
public:
    explicit PoolThread(const char* name) : chThreadLocal(name) {}
    int TryThreadMessage(msgObject& m) override {
        if (m.message == 0x776) {
            lock.Lock();
            ++handled;
            lock.Unlock();
            msgPostMsgToThread(msgGetThreadByName("app_Dalmor"), 0x777, m.wParam, 0);
        }
        return 1;
    }
    void AfterThreadLaunched() override { launchedOn = host::CurrentThreadName(); }
    void BeforeThreadShutdown() override { shutdownOn = host::CurrentThreadName(); }
    RIR_BaseHelper::chCriticalSection lock;
    int handled = 0;
    std::string launchedOn, shutdownOn;
};

class ThreadedTest : public HostTest {};

TEST_F(ThreadedTest, PostsFromWorkerThreadsReachTheGuiThread) {
    host::SetMode(host::Mode::Threaded);
    RirMsgHandler_RegisterMsgHandle(0x777, 0x777, OnResult);
    PoolThread a("RandThread_1"), b("RandThread_2");
    auto* local = rirGetProcessLocal();
    ASSERT_TRUE(local->LaunchLocalThread(&a));
    ASSERT_TRUE(local->LaunchLocalThread(&b));
    for (int i = 1; i <= 50; ++i) {
        a.PostThreadMsg(0x776, 1, 0);
        b.PostThreadMsg(0x776, 2, 0);
    }
    ASSERT_TRUE(host::WaitIdle(10000));
    EXPECT_EQ(150, g_atDalmor.load());
    EXPECT_EQ("app_Dalmor", g_dalmorThread);
    EXPECT_EQ(50, a.handled);
    EXPECT_EQ(100, host::testkit::CountSeen("post RandThread_* ->app_Dalmor *") +
                       host::testkit::CountSeen("post RandThread_*->app_Dalmor 0x777 *"));
    EXPECT_TRUE(local->ShutdownLocalThread(&a));
    EXPECT_TRUE(local->ShutdownLocalThread(&b));
    // Start and end run on the thread itself.
    EXPECT_EQ("RandThread_1", a.launchedOn);
    EXPECT_EQ("RandThread_2", b.shutdownOn);
}

// A worker busy for a while in real time (slow emulation looks the same).
class SlowThread : public RIR_MsgQueueHelper::chThreadLocal {
public:
    SlowThread() : chThreadLocal("RandThread_slow") {}
    int TryThreadMessage(msgObject& m) override {
        if (m.message == 0x778) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return 1;
    }
};

// Restores LOGIC_TIME_FACTOR as the stage set it.
class TimeFactorEnv {
public:
    TimeFactorEnv() {
        const char* v = getenv("LOGIC_TIME_FACTOR");
        had_ = v != nullptr;
        if (v) saved_ = v;
    }
    ~TimeFactorEnv() { had_ ? setenv("LOGIC_TIME_FACTOR", saved_.c_str(), 1) : unsetenv("LOGIC_TIME_FACTOR"); }
    void Set(const char* v) { v ? setenv("LOGIC_TIME_FACTOR", v, 1) : unsetenv("LOGIC_TIME_FACTOR"); }

private:
    bool had_ = false;
    std::string saved_;
};

TEST_F(ThreadedTest, TimeFactorIsAWholeNumberFromOneToAThousand) {
    TimeFactorEnv env;
    const struct {
        const char* value;
        int factor;
    } cases[] = {{nullptr, 1}, {"", 1},    {"1", 1},   {"8", 8},     {"1000", 1000}, {"1001", 1},
                 {"0", 1},     {"-3", 1},  {"2.5", 1}, {"4x", 1},    {" 4", 1},      {"04", 1},
                 {"99999999999999999999", 1}};
    for (const auto& c : cases) {
        env.Set(c.value);
        EXPECT_EQ(c.factor, host::TimeFactor()) << (c.value ? c.value : "(unset)");
    }
}

TEST_F(ThreadedTest, WaitIdleStretchesItsTimeOutByTheTimeFactor) {
    TimeFactorEnv env;
    std::vector<std::string> failures;
    host::SetFailureHandler([&](const std::string& what) { failures.push_back(what); });
    host::SetMode(host::Mode::Threaded);
    SlowThread slow;
    auto* local = rirGetProcessLocal();
    ASSERT_TRUE(local->LaunchLocalThread(&slow));

    env.Set("1");
    slow.PostThreadMsg(0x778, 0, 0);
    EXPECT_FALSE(host::WaitIdle(50));
    ASSERT_EQ(1u, failures.size());
    EXPECT_NE(std::string::npos, failures[0].find("after 50 ms")) << failures[0];

    env.Set("40");
    failures.clear();
    slow.PostThreadMsg(0x778, 0, 0);
    EXPECT_TRUE(host::WaitIdle(50));  // 2 s now
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(local->ShutdownLocalThread(&slow));
}

}  // namespace
