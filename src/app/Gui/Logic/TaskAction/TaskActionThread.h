// The worker pool of task actions and its manager.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "TaskAction.h"
#include "rir/rir_msg.h"

namespace NS_TA {

enum ThreadNameGeneratedWay { THREAD_NAME_NONE = 0, THREAD_NAME_GETHOSTBYNAME = 1 };

class CTaskActionThread : public RIR_MsgQueueHelper::chThreadLocal {
public:
    CTaskActionThread();
    int TryThreadMessage(RIR_MsgQueueHelper::msgObject& msg) override;
    ~CTaskActionThread() override;
    // Nothing calls it; it hands back the message it is given.
    virtual RIR_MsgQueueHelper::msgObject* FilterContactSearchMsg(RIR_MsgQueueHelper::msgObject& msg);

    std::string GenerateThreadName(ThreadNameGeneratedWay way) const;
    // Queues an asynchronous action with the queue's reference.
    bool PostAction(CTaskAction* action);
    bool IsIdle() const { return m_bIdle.load(); }

    // Shutdown: actions still queued are released without running.
    void SetStopping() { m_bStopping.store(true); }
    // Releases the actions posted but never taken; their messages are gone.
    void ReleasePending();

private:
    bool TakePending(CTaskAction* action);

    std::atomic<bool> m_bIdle{true};
    std::atomic<bool> m_bStopping{false};
    std::mutex m_lock;
    std::vector<CTaskAction*> m_pending;  // posted, not yet taken by the worker
};

class CTaskActionThreadManager {
public:
    static CTaskActionThreadManager* GetInstance();
    static void RemoveInstance();

    bool ExecAction(CTaskAction* action);
    CTaskActionThread* GetIdleTaskThread(int requestType);
    bool CreateSpecialThread();
    bool InitThreadList(int count);
    bool ClearThreadList();
    // Set-up of the download library (once per pool) and the distinctive-ring table.
    void InitDownloadLib(const std::string& caPath, const std::string& serverCertFile);
    void SetDownloadLibUserAgent();
    void reload_distinct_ring();

    const std::vector<CTaskActionThread*>& Threads() const { return m_threads; }

    // Tests: the pool answers as if no worker could take an asynchronous
    // action (a full or missing queue on the phone); host::ResetPlatform clears it.
    static void SetNoWorkerForTest(bool none);

private:
    CTaskActionThreadManager();
    ~CTaskActionThreadManager();
    bool AddThread(const std::string& label);

    static std::atomic<CTaskActionThreadManager*> m_pTaskActionThreadManager;
    std::vector<CTaskActionThread*> m_threads;
};

}  // namespace NS_TA
