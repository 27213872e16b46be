/*
 * Runs messages between real OS threads and checks which thread handles them, how waits time out,
 * and that a cycle of sends fails instead of hanging. Workers derive from chThreadLocal and get
 * their work as posted messages; their TryThreadMessage then records, posts on, sleeps or sends. A
 * messaging test launches its workers, queues messages and lets them finish, mostly through
 * host::WaitIdle, before it reads results. Those come back through globals, worker fields and
 * captured counters, and counts of log lines confirm the route.
 */
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "host/log.h"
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
    // Runs on the worker: counts the message, then posts 0x777 with the same wParam to the GUI
    // thread, where OnResult adds it up. The lock is released before the post, so it is not held
    // while the message layer works.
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
    // Worker a carries 1 and b carries 2 in 50 rounds, so OnResult must reach 50 * 1 + 50 * 2 =
    // 150 and the two workers together post 100 messages to the GUI thread.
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

// A worker that notes the OS thread its messages run on.
class WhereThread : public RIR_MsgQueueHelper::chThreadLocal {
public:
    WhereThread() : chThreadLocal("RandThread_early") {}
    int TryThreadMessage(msgObject& m) override {
        if (m.message == 0x779) {
            // ranOn is written under mu and before ran is set, so a test that sees ran as true and
            // then takes mu reads the finished thread id.
            std::lock_guard<std::mutex> lk(mu);
            ranOn = std::this_thread::get_id();
            ran = true;
        }
        return 1;
    }
    std::mutex mu;
    std::thread::id ranOn;
    std::atomic<bool> ran{false};
};

TEST_F(ThreadedTest, AThreadLaunchedBeforeTheSwitchGetsItsOwnOsThread) {
    WhereThread early;
    auto* local = rirGetProcessLocal();
    ASSERT_TRUE(local->LaunchLocalThread(&early));
    ASSERT_TRUE(host::WaitIdle());
    host::SetMode(host::Mode::Threaded);
    early.PostThreadMsg(0x779, 0, 0);
    // Nobody pumps here: only its own thread can run the message.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5) * host::TimeFactor();
    // The deadline turns a message that never runs into a failed assertion instead of an endless
    // loop. It grows with the time factor: at factor 8 the limit is 40 s.
    while (!early.ran.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(early.ran.load());
    {
        std::lock_guard<std::mutex> lk(early.mu);
        EXPECT_NE(std::this_thread::get_id(), early.ranOn);
    }
    EXPECT_TRUE(local->ShutdownLocalThread(&early));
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
    // Copies the value because a later setenv or unsetenv can invalidate the pointer that getenv
    // returned. had_ records whether the variable existed at all, since the destructor must unset
    // it again if it did not.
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
    // A null value stands for an unset variable. Numbers outside 1 to 1000 give 1, and so does a
    // sign, a fraction, a trailing letter, a leading blank or a leading zero. The last case has 20
    // digits and exceeds 64 bits, so it must not wrap round into the valid range.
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

    // The worker sleeps 300 ms, so at factor 1 a wait of 50 ms gives up while the message is still
    // running.
    env.Set("1");
    slow.PostThreadMsg(0x778, 0, 0);
    EXPECT_FALSE(host::WaitIdle(50));
    ASSERT_EQ(1u, failures.size());
    EXPECT_NE(std::string::npos, failures[0].find("after 50 ms")) << failures[0];

    // The first message may still be sleeping here. At worst its 300 ms and the 300 ms of the
    // second add up to about 600 ms, well inside 50 * 40 = 2000 ms.
    env.Set("40");
    failures.clear();
    slow.PostThreadMsg(0x778, 0, 0);
    EXPECT_TRUE(host::WaitIdle(50));  // 2 s now
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(local->ShutdownLocalThread(&slow));
}

// A local thread that hands each of its messages to a function.
class Relay : public RIR_MsgQueueHelper::chThreadLocal {
public:
    Relay(const char* name, std::function<void(msgObject&)> fn) : chThreadLocal(name), fn_(std::move(fn)) {}
    int TryThreadMessage(msgObject& m) override {
        if (m.message >= 0x770 && m.message < 0x780) fn_(m);
        return 1;
    }

private:
    std::function<void(msgObject&)> fn_;
};

// Failures reported from any thread.
class Failures {
public:
    // The handler captures this, so the object must stay alive for as long as failures can be
    // reported. Seen returns a copy made under the lock, so a caller can read it while a worker
    // adds another entry.
    Failures() {
        host::SetFailureHandler([this](const std::string& what) {
            std::lock_guard<std::mutex> lk(mu_);
            seen_.push_back(what);
        });
    }
    std::vector<std::string> Seen() {
        std::lock_guard<std::mutex> lk(mu_);
        return seen_;
    }

private:
    std::mutex mu_;
    std::vector<std::string> seen_;
};

std::thread::id g_testThread;
std::atomic<int> g_offThread{0};

// Checks the OS thread id as well as the host's thread name, since a handler could carry the right
// name while running on the sender's OS thread. The reply offset of 1000 differs from the peer's
// 2000, so an answer from the wrong target is noticed.
int AnswerOnTheGuiThread(msgObject& m) {
    if (std::this_thread::get_id() != g_testThread || host::CurrentThreadName() != "app_Dalmor") ++g_offThread;
    m.ReplyMessage((int)m.wParam + 1000);
    return 1;
}

TEST_F(ThreadedTest, SendsFromWorkersRunOnTheTargetsOwnThread) {
    host::SetMode(host::Mode::Threaded);
    g_testThread = std::this_thread::get_id();
    RirMsgHandler_RegisterMsgHandle(0x778, 0x778, AnswerOnTheGuiThread);
    host::SetPeerReaction("vaServer", [](msgObject& m) {
        if (std::this_thread::get_id() != g_testThread) ++g_offThread;
        m.ReplyMessage((int)m.wParam + 2000);
    });
    // Each worker sends to the GUI thread and to a peer; both are the test thread's.
    std::atomic<int> wrong{0};
    // Both sends block the worker until the reply is back, so the test thread must be serving
    // messages meanwhile; it does that inside WaitIdle.
    auto work = [&](msgObject& m) {
        int w = (int)m.wParam;
        if (msgSendMsgToThread(msgGetThreadByName("app_Dalmor"), 0x778, w, 0) != w + 1000) ++wrong;
        if (msgSendMsgToThread(msgGetThreadByName("vaServer"), 0x779, w, 0) != w + 2000) ++wrong;
    };
    Relay a("RandThread_1", work), b("RandThread_2", work);
    auto* local = rirGetProcessLocal();
    ASSERT_TRUE(local->LaunchLocalThread(&a));
    ASSERT_TRUE(local->LaunchLocalThread(&b));
    // a gets 1 to 20 and b gets 101 to 120, so no two messages share a value. A reply handed to
    // the wrong worker then counts as wrong: 5 expects 1005, 105 expects 1105.
    for (int i = 1; i <= 20; ++i) {
        a.PostThreadMsg(0x770, i, 0);
        b.PostThreadMsg(0x770, 100 + i, 0);
    }
    ASSERT_TRUE(host::WaitIdle());
    EXPECT_EQ(0, g_offThread.load()) << "a target's handlers ran on the sender's OS thread";
    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ(40, host::testkit::CountSeen("send RandThread_*->app_Dalmor 0x778 *"));
    EXPECT_EQ(40, host::testkit::CountSeen("reply 0x778 -> *"));
    EXPECT_EQ(0, host::testkit::CountSeen("reply * -> no answer"));
    EXPECT_TRUE(local->ShutdownLocalThread(&a));
    EXPECT_TRUE(local->ShutdownLocalThread(&b));
}

// Each thread of the ring sends to the next one when it gets 0x771; the last
// closes the ring.
struct Ring {
    const char* label;
    std::vector<std::string> threads;
};
void PrintTo(const Ring& r, std::ostream* os) { *os << r.label; }

class SendCycleTest : public ThreadedTest, public ::testing::WithParamInterface<Ring> {};

std::string g_dalmorNext;

// The GUI thread's link in the ring. A plain function cannot capture its successor, so the test
// stores the name in g_dalmorNext before it registers this handler.
int ForwardFromDalmor(msgObject& m) {
    msgSendMsgToThread(msgGetThreadByName(g_dalmorNext.c_str()), m.message, 0, 0);
    return 1;
}

TEST_P(SendCycleTest, FailsWithTheThreadNamesInsteadOfHanging) {
    const std::vector<std::string>& ring = GetParam().threads;
    Failures failures;
    host::SetMode(host::Mode::Threaded);
    std::vector<std::unique_ptr<Relay>> workers;
    // Links each name to its successor, and the modulo joins the last to the first: with three
    // workers, index 2 sends to (2 + 1) % 3 = 0. app_Dalmor is the test's own thread, so it gets a
    // handler instead of a Relay.
    for (size_t i = 0; i < ring.size(); ++i) {
        std::string next = ring[(i + 1) % ring.size()];
        if (ring[i] == "app_Dalmor") {
            g_dalmorNext = next;
            RirMsgHandler_RegisterMsgHandle(0x771, 0x771, ForwardFromDalmor);
            continue;
        }
        // next is captured by value because it ends with this pass of the loop. The unique_ptr
        // keeps each Relay at one address while the vector grows, since LaunchLocalThread is given
        // the raw pointer.
        workers.push_back(std::make_unique<Relay>(ring[i].c_str(), [next](msgObject& m) {
            msgSendMsgToThread(msgGetThreadByName(next.c_str()), m.message, 0, 0);
        }));
        ASSERT_TRUE(rirGetProcessLocal()->LaunchLocalThread(workers.back().get()));
    }
    ASSERT_TRUE(host::WaitIdle());
    auto start = std::chrono::steady_clock::now();
    host::Post(ring[0], 0x771, 0, 0);
    EXPECT_TRUE(host::WaitIdle());
    // Half the time-out separates a cycle that was detected from one that merely ran into
    // kTimeoutMs.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(host::kTimeoutMs / 2))
        << "the cycle waited for the time-out";
    std::vector<std::string> seen = failures.Seen();
    ASSERT_EQ(1u, seen.size()) << (seen.empty() ? "no failure" : seen[0]);
    EXPECT_NE(std::string::npos, seen[0].find("deadlock")) << seen[0];
    for (const std::string& name : ring) EXPECT_NE(std::string::npos, seen[0].find(name)) << seen[0];
    // The send that closed the ring went nowhere; nobody in the ring answers.
    EXPECT_EQ((int)ring.size(), host::testkit::CountSeen("send *->* 0x771 *"));
    EXPECT_EQ((int)ring.size(), host::testkit::CountSeen("reply 0x771 -> no answer"));
}

INSTANTIATE_TEST_SUITE_P(Rings, SendCycleTest,
                         ::testing::Values(Ring{"GuiAndWorker", {"app_Dalmor", "RandThread_1"}},
                                           Ring{"TwoWorkers", {"RandThread_1", "RandThread_2"}},
                                           Ring{"ThreeWorkers", {"RandThread_1", "RandThread_2", "RandThread_3"}}),
                         [](const ::testing::TestParamInfo<Ring>& p) { return std::string(p.param.label); });

TEST_F(ThreadedTest, TheLogLevelCanBeSetWhileOtherThreadsLog) {
    // Logs at level 9 while the main thread flips the stderr level between 2 and 3. All 200 lines
    // must still be found, so the stderr level does not decide what CountSeen can find.
    std::thread logger([] {
        for (int i = 0; i < 200; ++i) host::LogLine("test", 9, "line");
    });
    for (int i = 0; i < 200; ++i) host::SetStderrLogLevel(i % 2 ? 3 : 2);
    logger.join();
    host::SetStderrLogLevel(3);
    EXPECT_EQ(200, host::testkit::CountSeen("log test 9 \"line\""));
}

}  // namespace
