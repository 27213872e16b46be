// Fixture, receivers and probe actions of the task-action tests.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "FileAction.h"
#include "TaskAction.h"
#include "TaskActionThread.h"
#include "host_test.h"
#include "taskaction_api.h"

namespace tatest {

// Every test ends with the pool torn down, before the platform is reset.
class TaskActionTest : public host::testkit::HostTest {
protected:
    void TearDown() override {
        NS_TA::CTaskActionThreadManager::RemoveInstance();
        HostTest::TearDown();
    }
};

// A receiver that records each call-back (they all run on the test's thread).
class Receiver : public NS_TA::CTaskActionCallbackBase {
public:
    void OnTaskActionCallback(NS_TA::CTaskAction* action) override {
        ++calls;
        threads.push_back(host::CurrentThreadName());
        last = action;
        if (onCallback) onCallback(action);
    }
    int calls = 0;
    std::vector<std::string> threads;
    NS_TA::CTaskAction* last = nullptr;
    std::function<void(NS_TA::CTaskAction*)> onCallback;
};

// A gate a worker waits at until the test opens it.
class Latch {
public:
    void Enter() {
        std::unique_lock<std::mutex> lk(mu_);
        entered_ = true;
        cv_.notify_all();
        cv_.wait(lk, [this] { return open_; });
    }
    void WaitEntered() {
        std::unique_lock<std::mutex> lk(mu_);
        cv_.wait(lk, [this] { return entered_; });
    }
    void Open() {
        std::lock_guard<std::mutex> lk(mu_);
        open_ = true;
        cv_.notify_all();
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool entered_ = false, open_ = false;
};

struct ProbeStats {
    std::atomic<int> execs{0};
    std::atomic<int> deleted{0};
    std::mutex mu;
    std::vector<std::string> ranOn;
};

// An action of any request type that records where it ran and when it dies.
class ProbeAction : public NS_TA::CTaskAction {
public:
    ProbeAction(int type, ProbeStats* stats, Latch* latch = nullptr) : stats_(stats), latch_(latch) {
        m_nRequestType = type;
    }
    ~ProbeAction() override { ++stats_->deleted; }
    bool Exec() override {
        {
            std::lock_guard<std::mutex> lk(stats_->mu);
            stats_->ranOn.push_back(host::CurrentThreadName());
        }
        if (latch_) latch_->Enter();
        ++stats_->execs;
        SetTaskActionErrorType(NS_TA::TA_OK);
        return true;
    }

private:
    ProbeStats* stats_;
    Latch* latch_;
};

// An asynchronous probe held by its requester as the flat API hands out actions.
inline ProbeAction* NewProbe(int type, ProbeStats* stats, NS_TA::CTaskActionCallbackBase* callback = nullptr,
                             Latch* latch = nullptr) {
    auto* a = new ProbeAction(type, stats, latch);
    a->AddRef();
    a->SetCreatFlag(true);
    a->SetSync(false);
    a->SetCallback(callback);
    return a;
}

}  // namespace tatest
