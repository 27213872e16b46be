#include <atomic>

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

}  // namespace
