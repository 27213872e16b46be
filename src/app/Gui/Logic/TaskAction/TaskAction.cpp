/*
 * Brings finished actions to the thread of their receiver and keeps them alive on the way by
 * counting references. A receiver enters itself in a process-wide table under a fresh token.
 * HandOver() looks the token up, takes a reference and queues a message to the receiver's thread.
 * There the dispatcher looks the token up again and either calls the receiver or drops the action,
 * and the reference is given back in both cases. One lock guards the table and the receivers'
 * thread pointers.
 */
#include "TaskAction.h"

#include <mutex>
#include <unordered_map>

#include "TaskActionThread.h"
#include "rir/rir_misc.h"

namespace NS_TA {

namespace {

// Every living receiver by its token. A finished action names its receiver by
// token only, so a receiver destroyed with a hand-over pending is never touched.
struct Receiver {
    CTaskActionCallbackBase* object;
    RIR_MsgQueueHelper::chThreadLocal* thread;
};

struct ReceiverTable {
    std::mutex lock;
    std::unordered_map<uint64_t, Receiver> byToken;
    uint64_t lastToken = 0;
};

ReceiverTable& Table() {
    static ReceiverTable* table = new ReceiverTable();  // hand-overs may run until the process ends
    return *table;
}

RIR_MsgQueueHelper::chThreadLocal* CurrentLocalThread() {
    return rirGetProcessLocal()->GetLocalThreadByTaskID(rirGetCurrentTaskId());
}

uint64_t Register(CTaskActionCallbackBase* object, RIR_MsgQueueHelper::chThreadLocal* thread) {
    ReceiverTable& t = Table();
    std::lock_guard<std::mutex> lk(t.lock);
    // Raised before use, so the first token is 1 and 0 stays free to mean "no receiver".
    uint64_t token = ++t.lastToken;
    t.byToken[token] = Receiver{object, thread};
    return token;
}

// Runs on the calling thread for every hand-over; it outlives every receiver,
// so the platform never calls into a destroyed one.
class Dispatcher : public RIR_MsgQueueHelper::chMsgProcesser {
public:
    int TryThreadMessage(RIR_MsgQueueHelper::msgObject& msg) override {
        if (msg.message != TM_TASK_ACTION || msg.lParam == 0) return 0;
        CTaskAction* action = reinterpret_cast<CTaskAction*>(msg.lParam);
        RIR_MsgQueueHelper::chThreadLocal* here = CurrentLocalThread();
        CTaskActionCallbackBase* receiver = nullptr;
        {
            // The block ends the lock before the receiver is called: a callback that uses
            // GetCallback() or destroys a receiver takes the same non-recursive mutex and would
            // otherwise deadlock.
            ReceiverTable& t = Table();
            std::lock_guard<std::mutex> lk(t.lock);
            auto it = t.byToken.find(action->GetCallbackToken());
            // The thread must match too: after SetCallBackThread() moved the receiver, a message
            // still queued on the former thread is dropped instead of delivered there.
            if (it != t.byToken.end() && it->second.thread && it->second.thread == here) receiver = it->second.object;
        }
        // Receivers die on the thread that built them, which is this one.
        if (receiver) return receiver->TryThreadMessage(msg);
        app_log(TA_LOG_MODULE, 6, "TaskAction: call back %p is gone, drop the action\n", (void*)action);
        action->Release();
        return 1;
    }
};

Dispatcher& TheDispatcher() {
    static Dispatcher* d = new Dispatcher();
    return *d;
}

}  // namespace

chObject::~chObject() { rirErrorMessage(m_nReferCount.load() == 0, "ChObject", __LINE__, "m_nReferCount == 0"); }

int chObject::AddRef() { return ++m_nReferCount; }

int chObject::Release() {
    // The decrement's own result is tested, so of two threads releasing at once just one sees 0.
    // An object from CreateObject() starts at 1, a hand-over makes it 2, and the second release
    // deletes it. Without the create flag the object outlives 0 and stays with its owner.
    int count = --m_nReferCount;
    if (count != 0 || !m_bCreate.load()) {
        app_log(TA_LOG_MODULE, 6, "chObject, try to release %p, refer count is %d\n", (void*)this, count);
        return count;
    }
    app_log(TA_LOG_MODULE, 6, "chObject, delete object %p\n", (void*)this);
    delete this;
    return 0;
}

CTaskAction::~CTaskAction() = default;

CTaskActionCallbackBase* CTaskAction::GetCallback() const {
    uint64_t token = m_nCallbackToken.load();
    if (token == 0) return nullptr;
    ReceiverTable& t = Table();
    std::lock_guard<std::mutex> lk(t.lock);
    auto it = t.byToken.find(token);
    return it == t.byToken.end() ? nullptr : it->second.object;
}

void CTaskAction::SetCallback(CTaskActionCallbackBase* callback) {
    m_nCallbackToken.store(callback ? callback->GetToken() : 0);
}

CTaskActionCallbackBase::CTaskActionCallbackBase() {
    CTaskActionThreadManager::GetInstance();
    m_pCallingThread = CurrentLocalThread();
    // A null thread is registered as well, but HandOver() then returns false until
    // SetCallBackThread() supplies one.
    m_nToken = Register(this, m_pCallingThread);
}

CTaskActionCallbackBase::~CTaskActionCallbackBase() {
    ReceiverTable& t = Table();
    std::lock_guard<std::mutex> lk(t.lock);
    t.byToken.erase(m_nToken);
    m_pCallingThread = nullptr;
}

int CTaskActionCallbackBase::TryThreadMessage(RIR_MsgQueueHelper::msgObject& msg) {
    if (msg.message != TM_TASK_ACTION || msg.lParam == 0) return 0;
    CTaskAction* action = reinterpret_cast<CTaskAction*>(msg.lParam);
    app_log(TA_LOG_MODULE, 6, "TaskAction: Begin to Call back!\n");
    OnTaskActionCallback(action);
    // This may delete the action; a callback that wants to keep it must take its own reference.
    action->Release();
    return 1;
}

void CTaskActionCallbackBase::SendMessageToCallingThread(CTaskAction* action) { HandOver(m_nToken, action); }

void CTaskActionCallbackBase::SetCallBackThread(void* thread) {
    ReceiverTable& t = Table();
    std::lock_guard<std::mutex> lk(t.lock);
    m_pCallingThread = static_cast<RIR_MsgQueueHelper::chThreadLocal*>(thread);
    auto it = t.byToken.find(m_nToken);
    if (it != t.byToken.end()) it->second.thread = m_pCallingThread;
}

void* CTaskActionCallbackBase::GetCallBackThread() const {
    ReceiverTable& t = Table();
    std::lock_guard<std::mutex> lk(t.lock);
    return m_pCallingThread;
}

bool CTaskActionCallbackBase::HandOver(uint64_t token, CTaskAction* action) {
    if (!action || token == 0) return false;
    RIR_MsgQueueHelper::chThreadLocal* target = nullptr;
    {
        ReceiverTable& t = Table();
        std::lock_guard<std::mutex> lk(t.lock);
        auto it = t.byToken.find(token);
        if (it == t.byToken.end() || !it->second.thread) return false;
        target = it->second.thread;
        // Taken before sending, because the other thread may handle the message and release the
        // action before SendProxyMessage() returns.
        action->AddRef();  // the hand-over's reference
    }
    app_log(TA_LOG_MODULE, 6, "TaskAction: Send message to calling thread.\n");
    if (target->SendProxyMessage(target, TM_TASK_ACTION, 0, reinterpret_cast<LPARAM>(action), &TheDispatcher()))
        return true;
    // Nothing was queued, so no dispatcher will give this reference back.
    action->Release();
    return false;
}

}  // namespace NS_TA
