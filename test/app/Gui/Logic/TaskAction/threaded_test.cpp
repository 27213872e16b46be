// The pool on real OS threads: the test's thread stays "app_Dalmor" and runs
// its queue in host::WaitIdle.
#include <set>

#include "RingFileAction.h"
#include "rir/rir_registry.h"
#include "taskaction_test_support.h"

using namespace tatest;
using NS_TA::CTaskActionThreadManager;

namespace {

// The base TearDown removes the pool while stats_ still exists; the probes need that, as their
// destructor counts into it.
class ThreadedPoolTest : public TaskActionTest {
protected:
    void SetUp() override {
        TaskActionTest::SetUp();
        // The mode is switched before the manager is created, so that its workers start as real
        // threads; the wait then lets the start-up work finish before a test counts anything.
        host::SetMode(host::Mode::Threaded);
        CTaskActionThreadManager::GetInstance();
        ASSERT_TRUE(host::WaitIdle(10000));
    }
    ProbeStats stats_;
};

TEST_F(ThreadedPoolTest, ManyActionsOverAllWorkersComeBackOnTheGuiThreadAndBalance) {
    Receiver r;
    std::set<std::string> callbackThreads;
    // Release gives back the reference NewProbe took, so the deleted count reaches the total when
    // the pool has dropped its own references too. The set needs no lock, as the call-backs run on
    // the test's thread inside WaitIdle.
    r.onCallback = [&](NS_TA::CTaskAction* a) {
        callbackThreads.insert(host::CurrentThreadName());
        a->Release();
    };
    const int types[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const int rounds = 20;
    for (int i = 0; i < rounds; ++i)
        for (int type : types) ASSERT_TRUE(TaskAction_ExecAction(NewProbe(type, &stats_, &r)));
    // 20 rounds of 12 types make 240 actions.
    const int total = rounds * (int)(sizeof types / sizeof types[0]);
    ASSERT_TRUE(host::WaitIdle(20000));
    EXPECT_EQ(total, r.calls);
    EXPECT_EQ(total, stats_.execs.load());
    EXPECT_EQ(total, stats_.deleted.load());
    EXPECT_EQ(std::set<std::string>{"app_Dalmor"}, callbackThreads);
    // ranOn is read without its mutex because WaitIdle has returned and the workers have no probe
    // left to run.
    std::set<std::string> workers(stats_.ranOn.begin(), stats_.ranOn.end());
    EXPECT_TRUE(workers.count("ThreadPostLDAP"));
    EXPECT_TRUE(workers.count("ThreadLocalContactSearch"));
    EXPECT_TRUE(workers.count("RandThread_1"));
    // rfind with position 0 is a prefix test, so a numbered RandThread_ worker passes whatever its
    // number.
    for (const std::string& w : workers)
        EXPECT_TRUE(w == "ThreadPostLDAP" || w == "ThreadLocalContactSearch" || w.rfind("RandThread_", 0) == 0) << w;
}

TEST_F(ThreadedPoolTest, AReceiverGoneOrClearedWhileItsActionRunsGetsNothing) {
    // Destroyed while the worker is inside Exec, or its call-back cleared then.
    for (bool destroy : {true, false}) {
        ProbeStats stats;
        Latch latch;
        auto* r = new Receiver();
        ProbeAction* a = NewProbe(1, &stats, r, &latch);
        ASSERT_TRUE(TaskAction_ExecAction(a));
        // Without this wait the receiver could go before the worker took the action, and the case
        // of a running Exec would not be tested.
        latch.WaitEntered();
        if (destroy) {
            delete r;
            r = nullptr;
        } else {
            a->SetCallback(nullptr);
        }
        // The worker is blocked in Exec until the latch opens, so this has to come before
        // WaitIdle.
        latch.Open();
        ASSERT_TRUE(host::WaitIdle(10000));
        EXPECT_EQ(1, stats.execs.load());
        if (r) {
            EXPECT_EQ(0, r->calls);  // a destroyed one would be a use after free
        }
        // No call-back ran to release the action, so the requester's reference from NewProbe is
        // the one left, and the Release below deletes the action.
        EXPECT_EQ(1, a->GetReferCount()) << "destroy " << destroy;
        EXPECT_EQ(0, stats.deleted.load());
        a->Release();
        EXPECT_EQ(1, stats.deleted.load());
        delete r;
    }
}

TEST_F(ThreadedPoolTest, TwoWritesOfOnePathLeaveOneWholeContentAndNoTemporaryFile) {
    Receiver r;
    r.onCallback = [](NS_TA::CTaskAction* a) {
        EXPECT_EQ(NS_TA::TA_OK, a->GetTaskActionErrorType());
        a->Release();
    };
    // Each content is a single repeated letter of 512 KiB, so a mixed or shortened file equals
    // neither.
    const std::string contents[] = {std::string(512 * 1024, 'a'), std::string(512 * 1024, 'b')};
    for (int round = 0; round < 5; ++round) {
        // Both writes are handed over before the wait, which lets them overlap on the one path.
        for (const std::string& c : contents) {
            NS_TA::CLocalFileAction* a = TaskAction_CreateLocalFileAction("/config/data/book.xml");
            a->SetRead(false);
            a->SetSync(false);
            a->SetFileContent(c);
            a->SetCallback(&r);
            ASSERT_TRUE(TaskAction_ExecAction(a));
        }
        ASSERT_TRUE(host::WaitIdle(20000));
        std::string now = ReadFile("/config/data/book.xml");
        EXPECT_TRUE(now == contents[0] || now == contents[1]) << "round " << round << ": " << now.size() << " bytes";
        std::vector<std::string> names;
        ASSERT_TRUE(plat_fs::ListDir("/config/data", names));
        // rfind gives 0 for a name that starts with "book.xml.", such as a leftover with a suffix;
        // "book.xml" itself lacks the last dot and passes.
        for (const std::string& n : names) EXPECT_NE(0u, n.rfind("book.xml.", 0)) << "left behind: " << n;
    }
    EXPECT_EQ(10, r.calls);
}

TEST_F(ThreadedPoolTest, TheRingTableReloadsOnTheGuiThreadWhileWorkersMatchAgainstIt) {
    const char* ini = "/config/user/user.ini";
    rirSetRegistryString(ini, "AlertInfo0", "Text", "Family");
    // This reload puts "Family" in the table before the first action; no Ringer is written yet,
    // which is where the ring 1 accepted at the end comes from.
    CTaskActionThreadManager::GetInstance()->reload_distinct_ring();
    Receiver r;
    std::vector<int> rings;
    r.onCallback = [&](NS_TA::CTaskAction* a) {
        rings.push_back(static_cast<NS_TA::CRingFileAction*>(a)->GetRingIndex());
        a->Release();
    };
    const int count = 40;
    for (int i = 0; i < count; ++i) {
        // With an empty URL there is nothing to fetch, so the ring has to come from a match in the
        // table.
        NS_TA::CRingFileAction* a = TaskAction_CreateRingFileAction("");
        a->SetExtraInfo("Family");
        a->SetSync(false);
        a->SetCallback(&r);
        ASSERT_TRUE(TaskAction_ExecAction(a));
        // The distinctive-ring change as the settings pages announce it, on this thread.
        rirSetRegistryInt(ini, "AlertInfo0", "Ringer", 3 + i % 2);
        CTaskActionThreadManager::GetInstance()->reload_distinct_ring();
    }
    ASSERT_TRUE(host::WaitIdle(20000));
    ASSERT_EQ((size_t)count, rings.size());
    // Which reload a worker sees depends on timing, so any of the written values will do: 1 from
    // the start, then 3 and 4 in turn from 3 + i % 2. A -1 would mean the match missed the row
    // during a reload.
    for (int ring : rings) EXPECT_TRUE(ring == 1 || ring == 3 || ring == 4) << "ring " << ring;
}

}  // namespace
