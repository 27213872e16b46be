/*
 * Runs task actions either on the caller's thread or on a pool of message-driven workers.
 * ExecAction executes a synchronous action in place; an asynchronous one goes to the worker chosen
 * by request type, which records it in its pending list, posts it to its own queue and later runs
 * it in TryThreadMessage. The pending list decides who drops the queue's reference: whoever
 * removes an action from it releases it. The manager is created on first use and lives until
 * RemoveInstance, which stops the workers before it deletes them.
 */
#include "TaskActionThread.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "host/host.h"
#include "msghandler/rir_msg_handler.h"
#include "plat/plat_time.h"
#include "rir/rir_misc.h"
#include "rir/rir_timer.h"

namespace NS_TA {

namespace {

const UINT kConfigChange = 0x10007;
const WPARAM kDistinctiveRing = 57;
const int kIdleAnswer = 50;
const int kGeneralWorkers = 5;

// The answer is 1 whether or not the message matched. GetInstance creates the pool if there is
// none yet.
int OnConfigChange(RIR_MsgQueueHelper::msgObject& msg) {
    if (msg.message == kConfigChange && msg.wParam == kDistinctiveRing)
        CTaskActionThreadManager::GetInstance()->reload_distinct_ring();
    return 1;
}

std::atomic<bool> g_noWorkerForTest{false};

// Allocated once and never deleted, so the lock stays usable while static objects are being
// destroyed at exit.
std::mutex& CreationLock() {
    static std::mutex* m = new std::mutex();
    return *m;
}

}  // namespace

// ---------------------------------------------------------------------------
// Worker

CTaskActionThread::CTaskActionThread() { SetThreadName(GenerateThreadName(THREAD_NAME_GETHOSTBYNAME).c_str()); }

CTaskActionThread::~CTaskActionThread() { ReleasePending(); }

// The longest tick text has 11 characters and the suffix 14, so the name with its ending zero fits
// the 32 bytes.
std::string CTaskActionThread::GenerateThreadName(ThreadNameGeneratedWay way) const {
    if (way != THREAD_NAME_GETHOSTBYNAME) return "";
    char buf[32];
    snprintf(buf, sizeof buf, "%d_gethostbyname", rirGetTickCount());
    return buf;
}

RIR_MsgQueueHelper::msgObject* CTaskActionThread::FilterContactSearchMsg(RIR_MsgQueueHelper::msgObject& msg) {
    return &msg;
}

// False means the action was not queued and no reference was kept; the caller's own reference is
// untouched either way.
bool CTaskActionThread::PostAction(CTaskAction* action) {
    if (!action || action->IsSync()) return false;
    m_bIdle.store(false);
    action->AddRef();  // the queue's reference
    {
        // The action is listed before it is posted, because the worker may receive the message at
        // once and refuses an action it can't find in the list.
        std::lock_guard<std::mutex> lk(m_lock);
        m_pending.push_back(action);
    }
    if (PostThreadMsg(TM_TASK_ACTION, 0, reinterpret_cast<LPARAM>(action))) return true;
    // The reference is dropped only if the action is still listed; otherwise ReleasePending has
    // already taken it, and a second release would be one too many.
    if (TakePending(action)) action->Release();
    return false;
}

// Compares addresses only and never dereferences the pointer, so a stale or foreign one is
// harmless here. One entry is removed per call, so an action posted twice is matched by two
// messages.
bool CTaskActionThread::TakePending(CTaskAction* action) {
    std::lock_guard<std::mutex> lk(m_lock);
    auto it = std::find(m_pending.begin(), m_pending.end(), action);
    if (it == m_pending.end()) return false;
    m_pending.erase(it);
    return true;
}

void CTaskActionThread::ReleasePending() {
    std::vector<CTaskAction*> left;
    {
        // The list is emptied under the lock but released outside it, so the lock is not held
        // while an action may be destroyed.
        std::lock_guard<std::mutex> lk(m_lock);
        left.swap(m_pending);
    }
    for (CTaskAction* a : left) a->Release();
}

// Returns 1 for an idle query or an action that succeeded, and 0 for a foreign message, a refused
// action or a failed one.
int CTaskActionThread::TryThreadMessage(RIR_MsgQueueHelper::msgObject& msg) {
    if (msg.message == TM_IDLE) {
        msg.lResult = kIdleAnswer;
        return 1;
    }
    if (msg.message != TM_TASK_ACTION) return 0;
    CTaskAction* action = reinterpret_cast<CTaskAction*>(msg.lParam);
    app_log(TA_LOG_MODULE, 6, "TaskAction: TryThreadMessage taskaction is %p\n", (void*)action);
    // Only actions this worker queued itself are run: a stray message carries no reference.
    if (!action || !TakePending(action)) return 0;
    // The action has already left the pending list, so its reference must be dropped here;
    // ReleasePending no longer sees it.
    if (m_bStopping.load()) {
        action->Release();
        return 0;
    }
    app_log(TA_LOG_MODULE, 6, "TaskAction: Exec.\n");
    bool ok = action->Exec();
    // A zero token means nobody waits for the result. The hand-over comes before the release,
    // while the queue's reference still keeps the action alive, and happens for failed actions
    // too.
    if (uint64_t token = action->GetCallbackToken()) {
        app_log(TA_LOG_MODULE, 6, "TaskAction: Send message to call back base.\n");
        CTaskActionCallbackBase::HandOver(token, action);
    }
    action->Release();
    m_bIdle.store(true);
    return ok ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Manager

std::atomic<CTaskActionThreadManager*> CTaskActionThreadManager::m_pTaskActionThreadManager{nullptr};

CTaskActionThreadManager::CTaskActionThreadManager() {
    RirMsgHandler_RegisterMsgHandle(kConfigChange, kConfigChange, OnConfigChange);
}

CTaskActionThreadManager::~CTaskActionThreadManager() {
    RirMsgHandler_UnregisterMsgHandle(kConfigChange, kConfigChange, OnConfigChange);
}

// The first load avoids the lock once the pool exists; the second, under the lock, keeps two first
// callers from each building one.
CTaskActionThreadManager* CTaskActionThreadManager::GetInstance() {
    CTaskActionThreadManager* m = m_pTaskActionThreadManager.load();
    if (m) return m;
    std::lock_guard<std::mutex> lk(CreationLock());
    m = m_pTaskActionThreadManager.load();
    if (m) return m;
    m = new CTaskActionThreadManager();
    // The special workers must be added first: GetIdleTaskThread finds them by their positions 0
    // and 1.
    m->CreateSpecialThread();
    m->InitThreadList(kGeneralWorkers);
    m->InitDownloadLib("/config/certs/", "/config/certs/server/WebServer.pem");
    // Published last, so a caller on the fast path never gets a pool without its workers or
    // download set-up.
    m_pTaskActionThreadManager.store(m);
    return m;
}

// The lock is held through the whole teardown, so a GetInstance that finds no pool waits and then
// builds a fresh one.
void CTaskActionThreadManager::RemoveInstance() {
    std::lock_guard<std::mutex> lk(CreationLock());
    CTaskActionThreadManager* m = m_pTaskActionThreadManager.exchange(nullptr);
    if (!m) return;
    m->ClearThreadList();
    delete m;
}

// The worker stays in the list even if its launch fails, which keeps the positions fixed and
// leaves the deletion to ClearThreadList.
bool CTaskActionThreadManager::AddThread(const std::string& label) {
    auto* t = new CTaskActionThread();
    t->SetThreadName(label.c_str());
    m_threads.push_back(t);
    return rirGetProcessLocal()->LaunchLocalThread(t);
}

bool CTaskActionThreadManager::CreateSpecialThread() {
    AddThread("ThreadPostLDAP");
    AddThread("ThreadLocalContactSearch");
    return true;
}

bool CTaskActionThreadManager::InitThreadList(int count) {
    bool ok = true;
    for (int i = 1; i <= count; ++i)
        if (!AddThread("RandThread_" + std::to_string(i))) ok = false;
    return ok;
}

bool CTaskActionThreadManager::ClearThreadList() {
    // Workers stop running what is still queued; the platform may drop those
    // messages, so the actions are released from the workers' own lists.
    for (CTaskActionThread* t : m_threads) t->SetStopping();
    // All workers are flagged before the first shutdown, and all are shut down before any is
    // deleted.
    for (CTaskActionThread* t : m_threads) rirGetProcessLocal()->ShutdownLocalThread(t);
    for (CTaskActionThread* t : m_threads) {
        t->ReleasePending();
        delete t;
    }
    m_threads.clear();
    return true;
}

// Type 3 goes to worker 0, types 5 and 6 to worker 1, and the rest of 1 to 12 to the first idle
// worker from position 2 on. If none is idle, a busy one is drawn and the action waits in its
// queue.
CTaskActionThread* CTaskActionThreadManager::GetIdleTaskThread(int requestType) {
    if (requestType < 1 || requestType > 12) return nullptr;
    const size_t count = m_threads.size();
    if (requestType == 3) return count >= 1 ? m_threads[0] : nullptr;
    if (requestType == 5 || requestType == 6) return count >= 2 ? m_threads[1] : nullptr;
    for (size_t i = 2; i < count; ++i)
        if (m_threads[i]->IsIdle()) return m_threads[i];
    if (count < 3) return nullptr;
    if (count == 3) return m_threads[2];
    // Seeded with the seconds before every draw: draws within one second pick the same worker.
    std::minstd_rand draw((std::minstd_rand::result_type)plat_time::Time(nullptr));
    // With 2 special and 5 general workers, a draw of 13 gives 2 + 13 % 5 = 5, the fourth general
    // worker.
    return m_threads[2 + draw() % (count - 2)];
}

bool CTaskActionThreadManager::ExecAction(CTaskAction* action) {
    if (!action) return false;
    if (action->IsSync()) {
        // The extra reference keeps the action alive until Exec returns, even if other holders
        // release it meanwhile.
        action->AddRef();
        bool ok = action->Exec();
        action->Release();
        return ok;
    }
    CTaskActionThread* worker = g_noWorkerForTest.load() ? nullptr : GetIdleTaskThread(action->GetRequestType());
    if (!worker) {
        rirErrorMessage(0, "TaskActionThreadManager", __LINE__, "pTaskActionThread != 0");
        return false;
    }
    return worker->PostAction(action);
}

void CTaskActionThreadManager::SetNoWorkerForTest(bool none) {
    // The static initialiser registers the reset hook on the first call only; the comma expression
    // just supplies its value.
    static const bool hooked = (host::AddResetHook([] { g_noWorkerForTest.store(false); }), true);
    (void)hooked;
    g_noWorkerForTest.store(none);
}

}  // namespace NS_TA
