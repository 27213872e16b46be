// Shared objects, worker routing and the hand-over, in deterministic mode.
#include <future>
#include <new>

#include "rir/rir_msg.h"
#include "taskaction_test_support.h"

using namespace tatest;
using NS_TA::CTaskActionThreadManager;

namespace {

// Follows a task action from its reference count through its routing to a worker and on to the
// call-back on the GUI thread. TaskAction_ExecAction only queues an asynchronous action, and the
// test pumps the messages with host::RunUntilIdle or host::PumpOne, so counts can be read between
// two steps. Probe actions record their runs, threads and deletions in a ProbeStats, which must
// outlive them. Requester, queue and hand-over hold references of their own, so the count tells
// who still keeps an action alive.
class ObjectTest : public TaskActionTest {};

// An action is deleted only when a release brings its count to 0 while the create flag is set. The
// two blocks with heap objects differ in who sets that flag and when.
TEST_F(ObjectTest, CountsAndTheCreateFlagDecideDeletion) {
    ProbeStats stats;
    {
        // Created as the flat API does: one release deletes it.
        auto* a = NewProbe(1, &stats);
        EXPECT_EQ(1, a->GetReferCount());
        EXPECT_EQ(0, a->Release());
        EXPECT_EQ(1, stats.deleted.load());
    }
    {
        // Created by new with the flag clear: it outlives count 0 until the flag is set.
        ProbeAction* a = new ProbeAction(1, &stats);
        EXPECT_EQ(0, a->GetReferCount());
        EXPECT_EQ(1, a->AddRef());
        EXPECT_EQ(0, a->Release());
        // Still 1 from the probe in the block above; this object has reached 0 without being
        // deleted.
        EXPECT_EQ(1, stats.deleted.load());
        EXPECT_EQ(-1, a->Release());  // below zero: logged, nothing deleted
        EXPECT_EQ(1, stats.deleted.load());
        EXPECT_EQ(0, a->AddRef());
        // Setting the flag deletes nothing by itself, even at count 0. The count has to go up to 1
        // and come back to 0 for the deletion.
        a->SetCreatFlag(true);
        EXPECT_EQ(1, a->AddRef());
        EXPECT_EQ(0, a->Release());
        EXPECT_EQ(2, stats.deleted.load());
    }
    {
        // An object on the stack must keep the flag clear, or the last handle to go would delete
        // it. The handles are destroyed before it, so its count is back at 0 when it ends.
        ProbeAction a(1, &stats);
        NS_TA::chReferObject held(&a);
        NS_TA::chReferObject copy(held);
        EXPECT_EQ(2, a.GetReferCount());
        EXPECT_EQ(&a, copy.data());
    }
    EXPECT_NOT_SEEN("log error * m_nReferCount == 0\"");
    // Null arguments are answered with 0, null or false, and a network action needs both its path
    // and its address.
    EXPECT_EQ(0, TaskAction_DestroyLocalFileAction(nullptr));
    EXPECT_EQ(nullptr, TaskAction_CreateLocalFileAction(nullptr));
    EXPECT_EQ(nullptr, TaskAction_CreateNetworkFileAction("/tmp/x", nullptr));
    EXPECT_EQ(nullptr, TaskAction_CreateNetworkFileAction(nullptr, "http://h/"));
    EXPECT_FALSE(TaskAction_ExecAction(nullptr));
}

class RoutingTest : public TaskActionTest {
protected:
    // The pool is built and its start-up messages are drained first, so the workers are idle when
    // a test queues its first action.
    void SetUp() override {
        TaskActionTest::SetUp();
        CTaskActionThreadManager::GetInstance();
        host::RunUntilIdle();  // the workers' start-up messages
    }
    // Queues an action and returns it, busy until pumped.
    ProbeAction* Queue(int type) {
        ProbeAction* a = NewProbe(type, &stats_);
        EXPECT_TRUE(TaskAction_ExecAction(a)) << "type " << type;
        // Kept so that TearDown can drop the requester's reference after the test has finished
        // with the action.
        held_.push_back(a);
        return a;
    }
    void TearDown() override {
        // Released while stats_ still exists, because a probe reports its deletion there.
        for (ProbeAction* a : held_) a->Release();
        TaskActionTest::TearDown();
    }
    ProbeStats stats_;
    std::vector<ProbeAction*> held_;
};

// The queue is pumped dry after each row, so the general workers are idle again. That is why type
// 12 lands on RandThread_1 just as type 1 does.
TEST_F(RoutingTest, RequestTypesGoToTheirWorkers) {
    struct {
        int type;
        const char* worker;
    } rows[] = {{1, "RandThread_1"}, {3, "ThreadPostLDAP"}, {5, "ThreadLocalContactSearch"},
                {6, "ThreadLocalContactSearch"}, {12, "RandThread_1"}};
    for (auto& r : rows) {
        Queue(r.type);
        host::RunUntilIdle();
        std::lock_guard<std::mutex> lk(stats_.mu);
        EXPECT_EQ(r.worker, stats_.ranOn.back()) << "type " << r.type;
    }
}

// Five actions of type 1 occupy the five general workers in order. Both actions of type 3 still go
// to ThreadPostLDAP, the second waiting behind the first, as a reserved type does not move to
// another worker.
TEST_F(RoutingTest, IdleGeneralWorkersArePreferredAndReservedOnesServeEvenWhenBusy) {
    for (int i = 0; i < 5; ++i) Queue(1);
    Queue(3);
    Queue(3);  // behind the first on its own worker, general workers still busy
    Queue(5);
    host::RunUntilIdle();
    std::lock_guard<std::mutex> lk(stats_.mu);
    std::vector<std::string> expect = {"RandThread_1", "RandThread_2",   "RandThread_3",   "RandThread_4",
                                       "RandThread_5", "ThreadPostLDAP", "ThreadPostLDAP", "ThreadLocalContactSearch"};
    // ranOn lists the workers in the order the actions ran, which here is the order of queuing.
    EXPECT_EQ(expect, stats_.ranOn);
}

// With no general worker idle the choice is a draw, so the test cannot name the worker. It only
// compares the targets of two draws made in quick succession.
TEST_F(RoutingTest, WithAllGeneralWorkersBusyDrawsInOneSecondPickTheSameWorker) {
    for (int i = 0; i < 5; ++i) Queue(2);
    // Taken after the first five posts, so that only the two drawn ones are looked at.
    uint64_t mark = host::Mark();
    Queue(9);
    Queue(11);
    auto posts = host::testkit::Lines(mark);
    std::vector<std::string> targets;
    // A line is cut at the first space after "post ", which is five characters long. "post
    // app_Dalmor->RandThread_3 ..." becomes "post app_Dalmor->RandThread_3", so equal strings mean
    // the same worker.
    for (const std::string& l : posts)
        if (l.rfind("post app_Dalmor->RandThread_", 0) == 0) targets.push_back(l.substr(0, l.find(' ', 5)));
    ASSERT_EQ(2u, targets.size()) << host::testkit::Transcript(mark);
    EXPECT_EQ(targets[0], targets[1]);
    host::RunUntilIdle();
    EXPECT_EQ(7, stats_.execs.load());
}

// 0 and 13 lie just outside the types that are served, 1 and 12 being accepted above. A refused
// action must not keep a reference for a queue it never entered, so the count stays 1.
TEST_F(RoutingTest, AnInvalidTypeIsRefusedAndKeepsOnlyTheRequestersReference) {
    for (int type : {0, 13, -1}) {
        ProbeAction* a = NewProbe(type, &stats_);
        EXPECT_FALSE(TaskAction_ExecAction(a)) << type;
        EXPECT_EQ(1, a->GetReferCount());
        held_.push_back(a);
    }
    EXPECT_EQ(3, host::testkit::CountSeen("log error 3 \"TaskActionThreadManager:* pTaskActionThread != 0\""));
    host::RunUntilIdle();
    EXPECT_EQ(0, stats_.execs.load());
}

TEST_F(RoutingTest, APoolWithoutAWorkerForATestRefusesUntilThePlatformIsReset) {
    CTaskActionThreadManager::SetNoWorkerForTest(true);
    ProbeAction* a = NewProbe(1, &stats_);
    held_.push_back(a);
    EXPECT_FALSE(TaskAction_ExecAction(a));
    EXPECT_EQ(1, a->GetReferCount());
    a->SetSync(true);
    EXPECT_TRUE(TaskAction_ExecAction(a)) << "a synchronous action needs no worker";
    // Back to asynchronous, or the next call would succeed without a worker and prove nothing
    // about the new pool.
    a->SetSync(false);

    CTaskActionThreadManager::RemoveInstance();
    host::ResetPlatform();
    CTaskActionThreadManager::GetInstance();
    EXPECT_TRUE(TaskAction_ExecAction(a));
    host::RunUntilIdle();
    // One synchronous run without a worker and one on the rebuilt pool.
    EXPECT_EQ(2, stats_.execs.load());
}

// The message carries a bare pointer, so a worker may only act on one that was queued through the
// pool. The count of 1 shows that the stray message did not release the action either.
TEST_F(RoutingTest, AStrayTaskMessageFromOutsideRunsNothing) {
    ProbeStats other;
    ProbeAction* a = NewProbe(1, &other);
    // Another process names an address it never queued.
    host::Post("RandThread_1", TM_TASK_ACTION, 0, reinterpret_cast<LPARAM>(a));
    // A null pointer in the message must be ignored as well.
    host::Post("RandThread_2", TM_TASK_ACTION, 0, 0);
    host::RunUntilIdle();
    EXPECT_EQ(0, other.execs.load());
    EXPECT_EQ(1, a->GetReferCount());
    a->Release();
}

// While the pool lives, the broadcast leaves the same instance in place. After RemoveInstance the
// test looks for threads by name, because GetInstance would itself build a new pool.
TEST_F(RoutingTest, TheDistinctiveRingHandlerLivesExactlyAsLongAsThePool) {
    auto* pool = CTaskActionThreadManager::GetInstance();
    host::Broadcast(0x10007, 57, 0);
    host::RunUntilIdle();
    EXPECT_EQ(pool, CTaskActionThreadManager::GetInstance());
    CTaskActionThreadManager::RemoveInstance();
    // A change after shut-down must not build the pool again.
    host::Broadcast(0x10007, 57, 0);
    host::RunUntilIdle();
    EXPECT_FALSE(host::HasThread("RandThread_1"));
    EXPECT_FALSE(host::HasThread("ThreadPostLDAP"));
}

class HandOverTest : public TaskActionTest {
protected:
    ProbeStats stats_;
};

TEST_F(HandOverTest, TheCallBackRunsOnceOnTheGuiThreadAndTheActionDiesAfterIt) {
    // Flat-API style: the requester releases inside the call-back.
    // Own style: created with the flag clear, which the requester sets before its release.
    for (bool ownStyle : {false, true}) {
        ProbeStats stats;
        Receiver r;
        // Starts at -1, so a call-back that never came cannot pass for one that saw no deletion.
        int deletedInCallback = -1;
        r.onCallback = [&](NS_TA::CTaskAction* a) {
            if (ownStyle) a->SetCreatFlag(true);
            // This drops the requester's reference only. The hand-over still holds one, so the
            // action stays valid until the call-back returns and is deleted afterwards.
            a->Release();
            deletedInCallback = stats.deleted.load();
        };
        ProbeAction* a;
        if (ownStyle) {
            a = new ProbeAction(1, &stats);
            a->AddRef();
            a->SetSync(false);
            a->SetCallback(&r);
        } else {
            a = NewProbe(1, &stats, &r);
        }
        ASSERT_TRUE(TaskAction_ExecAction(a));
        host::RunUntilIdle();
        EXPECT_EQ(1, r.calls) << "own style " << ownStyle;
        EXPECT_EQ(std::vector<std::string>{"app_Dalmor"}, r.threads);
        // Only the address is compared; the action is already deleted here.
        EXPECT_EQ(a, r.last);
        EXPECT_EQ(0, deletedInCallback);
        EXPECT_EQ(1, stats.deleted.load());
        std::lock_guard<std::mutex> lk(stats.mu);
        EXPECT_EQ(std::vector<std::string>{"RandThread_1"}, stats.ranOn);
    }
    EXPECT_SEEN("post RandThread_1->app_Dalmor 0x8000 TM_TASK_ACTION w=0 l=*");
}

// A synchronous action runs inside TaskAction_ExecAction on the caller's thread. It takes no
// lasting reference, so the requester's release deletes it.
TEST_F(HandOverTest, ASynchronousActionRunsAtOnceAndCallsNothingBack) {
    Receiver r;
    ProbeAction* a = NewProbe(1, &stats_, &r);
    a->SetSync(true);
    EXPECT_TRUE(TaskAction_ExecAction(a));
    EXPECT_EQ(1, stats_.execs.load());
    EXPECT_EQ("app_Dalmor", stats_.ranOn.at(0));
    host::RunUntilIdle();
    EXPECT_EQ(0, r.calls);
    EXPECT_EQ(1, a->GetReferCount());
    a->Release();
    EXPECT_EQ(1, stats_.deleted.load());
}

// A receiver takes its call-back thread from where it is built, and a plain thread gives it none.
// The action still runs, but its hand-over is dropped along with the reference it held.
TEST_F(HandOverTest, AReceiverBuiltOnAPlainThreadNeverReceives) {
    CTaskActionThreadManager::GetInstance();
    std::promise<Receiver*> built;
    struct Arg {
        std::promise<Receiver*>* p;
    } arg{&built};
    chCreateThread(
        [](void* v) -> void* {
            static_cast<Arg*>(v)->p->set_value(new Receiver());
            return nullptr;
        },
        &arg, 0);
    // Waits until the thread has built the receiver, which also keeps arg alive for as long as the
    // thread reads it.
    Receiver* r = built.get_future().get();
    EXPECT_EQ(nullptr, r->GetCallBackThread());
    ProbeAction* a = NewProbe(1, &stats_, r);
    ASSERT_TRUE(TaskAction_ExecAction(a));
    host::RunUntilIdle();
    EXPECT_EQ(1, stats_.execs.load());
    EXPECT_EQ(0, r->calls);
    EXPECT_EQ(1, a->GetReferCount());  // only the requester's
    a->Release();
    EXPECT_EQ(1, stats_.deleted.load());
    delete r;
}

// Placement new puts the second receiver exactly where the first one was. Comparing addresses
// alone would therefore deliver the queued hand-over to the wrong object.
TEST_F(HandOverTest, AReceiverDestroyedWithTheHandOverQueuedGetsNothingNotEvenAnObjectAtItsAddress) {
    CTaskActionThreadManager::GetInstance();
    // Drains the start-up messages, so that the single PumpOne below handles the action's own
    // message.
    host::RunUntilIdle();
    alignas(Receiver) unsigned char storage[sizeof(Receiver)];
    Receiver* first = new (storage) Receiver();
    ProbeAction* a = NewProbe(1, &stats_, first);
    ASSERT_TRUE(TaskAction_ExecAction(a));
    ASSERT_TRUE(host::PumpOne());  // the worker runs it and queues the hand-over
    ASSERT_EQ(1, stats_.execs.load());
    ASSERT_EQ(2, a->GetReferCount());  // the requester's and the hand-over's
    first->~Receiver();
    Receiver* second = new (storage) Receiver();  // same address, a different receiver
    host::RunUntilIdle();
    EXPECT_EQ(0, second->calls);
    EXPECT_EQ(1, a->GetReferCount());
    EXPECT_EQ(0, stats_.deleted.load());
    a->Release();
    EXPECT_EQ(1, stats_.deleted.load());
    // The object lives in a local buffer, so its destructor has to be called by hand.
    second->~Receiver();
}

// The call-back is looked up when the hand-over is delivered, not when the action is queued. In
// the third row the replacement set after the run is therefore the one that gets the call.
TEST_F(HandOverTest, ACallBackClearedOrChangedAfterQueuingIsNotCalled) {
    Receiver first, second;
    // Cleared before the worker runs, and cleared or changed with the hand-over queued.
    struct {
        bool afterRun;
        Receiver* replacement;
        int secondCalls;
    } rows[] = {{false, nullptr, 0}, {true, nullptr, 0}, {true, &second, 1}};
    host::RunUntilIdle();
    for (auto& row : rows) {
        // Reset because each row counts its own calls. The count of first has to stay 0 over all
        // the rows.
        second.calls = 0;
        ProbeAction* a = NewProbe(1, &stats_, &first);
        ASSERT_TRUE(TaskAction_ExecAction(a));
        if (row.afterRun) {
            ASSERT_TRUE(host::PumpOne());
        }
        a->SetCallback(row.replacement);
        EXPECT_EQ(row.replacement, a->GetCallback());
        host::RunUntilIdle();
        EXPECT_EQ(0, first.calls);
        EXPECT_EQ(row.secondCalls, second.calls);
        EXPECT_EQ(1, a->GetReferCount());
        a->Release();
    }
}

// The kept action still has its requester's reference and survives with count 1. The other three,
// one for each kind of worker, are held by the queue alone, so removing the pool deletes them.
TEST_F(HandOverTest, RemoveInstanceReleasesQueuedActionsWithoutRunningOrCallingThem) {
    Receiver r;
    host::RunUntilIdle();
    ProbeAction* kept = NewProbe(1, &stats_, &r);
    ASSERT_TRUE(TaskAction_ExecAction(kept));
    for (int type : {1, 3, 5}) {
        ProbeAction* a = NewProbe(type, &stats_, &r);
        ASSERT_TRUE(TaskAction_ExecAction(a));
        a->Release();  // only the queue holds it
    }
    CTaskActionThreadManager::RemoveInstance();
    host::RunUntilIdle();
    EXPECT_EQ(0, stats_.execs.load());
    EXPECT_EQ(0, r.calls);
    EXPECT_EQ(3, stats_.deleted.load());
    EXPECT_EQ(1, kept->GetReferCount());
    kept->Release();
    EXPECT_FALSE(host::HasThread("RandThread_1"));

    // The next user builds a fresh pool of seven.
    Receiver again;
    for (const char* name : {"ThreadPostLDAP", "ThreadLocalContactSearch", "RandThread_1", "RandThread_2",
                             "RandThread_3", "RandThread_4", "RandThread_5"})
        EXPECT_TRUE(host::HasThread(name)) << name;
    // Two reserved workers and five general ones. Building the receiver was enough to bring them
    // back.
    EXPECT_EQ(7u, CTaskActionThreadManager::GetInstance()->Threads().size());
}

}  // namespace
