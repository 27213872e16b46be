// The RIR thread classes and message functions over the host's threads.
#include <sys/syscall.h>
#include <unistd.h>

#include <future>

#include "internal.h"
#include "rir/rir_timer.h"

using host::CoreLock;
using host::ThreadAccess;
using host::ThreadCore;

namespace {

// The link is read under the lock because launching and shutting down change it. The core stays
// valid after the lock is released, since unregistered cores are kept rather than deleted.
ThreadCore* CoreOf(const RIR_MsgQueueHelper::chThreadBase* t) {
    CoreLock lk;
    return ThreadAccess::Core(t);
}

}  // namespace

namespace RIR_MsgQueueHelper {

int chMsgProcesser::TryThreadMessage(msgObject&) { return 0; }
chMsgProcesser::~chMsgProcesser() = default;

chThreadBase::~chThreadBase() { host::ForgetThread(this); }

const char* chThreadBase::GetThreadName() const { return m_core ? m_core->name.c_str() : ""; }

bool chThreadBase::PostThreadMsg(UINT id, WPARAM w, LPARAM l) { return PostThreadMsgEx(id, w, l, 0, nullptr); }

bool chThreadBase::PostThreadMsgEx(UINT id, WPARAM w, LPARAM l, int size, const void* data) {
    std::string from = host::CurrentThreadName();
    return host::PostFrom(from, CoreOf(this), id, w, l, data, size);
}

chThreadLocal::chThreadLocal(const char* name) : m_name(name ? name : "") {}
// For a thread still launched, ForgetLocal stops and joins its OS thread and clears the core link,
// so the base destructor then finds nothing to forget. ForgetLocal does not itself call
// BeforeThreadShutdown.
chThreadLocal::~chThreadLocal() { host::ForgetLocal(this); }

int chThreadLocal::TryThreadMessage(msgObject&) { return 0; }
void chThreadLocal::AfterThreadLaunched() {}
void chThreadLocal::BeforeThreadShutdown() {}
int chThreadLocal::DefaultProcessMessage(msgObject&) { return 0; }

// Before launch only m_name changes, and LaunchLocal copies it into the core. After launch the
// core's name must follow, because FindCore searches by it; the old name then no longer finds this
// thread.
void chThreadLocal::SetThreadName(const char* name) {
    CoreLock lk;
    m_name = name ? name : "";
    if (ThreadCore* c = ThreadAccess::Core(this)) c->name = m_name;
}

// A zero from TryThreadMessage means not handled and passes the message on to
// DefaultProcessMessage; other values end the delivery here.
void chThreadLocal::HostDeliver(msgObject& msg) {
    if (TryThreadMessage(msg) == 0) DefaultProcessMessage(msg);
}

bool chThreadLocal::SendProxyMessage(chThreadBase* target, UINT id, WPARAM w, LPARAM l,
                                     chMsgProcesser* processor, int (chMsgProcesser::*member)(msgObject&)) {
    (void)member;  // the processor's TryThreadMessage receives it
    if (!target || !processor) return false;
    ThreadCore* c = CoreOf(target);
    return c && host::ProxyFrom(c, id, w, l, processor);
}

void chThreadLocal::Dogsleep(int ms) { rirSleep(ms); }

chThreadRemote::chThreadRemote() = default;
chThreadRemote::~chThreadRemote() = default;

// The handle keeps a name, not a core. A failed call also closes a handle that was open before.
bool chThreadRemote::CreateRemoteThread(const char* name) {
    m_open = name && host::HasThread(name);
    m_name = m_open ? name : "";
    return m_open;
}

bool chThreadRemote::PostThreadMsg(UINT id, WPARAM w, LPARAM l) { return PostThreadMsgEx(id, w, l, 0, nullptr); }

bool chThreadRemote::PostThreadMsgEx(UINT id, WPARAM w, LPARAM l, int size, const void* data) {
    if (!m_open) return false;
    std::string from = host::CurrentThreadName();
    // The name is looked up again for each post, so the handle holds no pointer that could go
    // stale when the thread is unregistered.
    return host::PostFrom(from, host::Addressee(m_name), id, w, l, data, size);
}

// Closes just this handle; the thread it names keeps running.
void chThreadRemote::DestroyRemoteThread() {
    m_open = false;
    m_name.clear();
}

bool chProcessLocal::LaunchLocalThread(chThreadLocal* t) { return host::LaunchLocal(t); }
bool chProcessLocal::ShutdownLocalThread(chThreadLocal* t) { return host::ShutdownLocal(t); }
chThreadLocal* chProcessLocal::GetLocalThreadByTaskID(unsigned long taskId) { return host::LocalByTaskId(taskId); }

}  // namespace RIR_MsgQueueHelper

RIR_MsgQueueHelper::chProcessLocal* rirGetProcessLocal() {
    static RIR_MsgQueueHelper::chProcessLocal local;
    return &local;
}

// Task ids count up from 1, and the high bit keeps plain threads apart from them: gettid 1234
// gives 0x800004D2. An OS thread with no core that was never marked plain counts as "app_Dalmor"
// and gets that thread's id.
unsigned long rirGetCurrentTaskId() {
    if (ThreadCore* c = host::CurrentCore()) return c->taskId;
    // A plain thread: an id no RIR thread has.
    return 0x80000000ul | (unsigned long)syscall(SYS_gettid);
}

// Null when no registered thread has the name. If several share it, the one registered first is
// returned.
RIR_MsgQueueHelper::chThreadBase* msgGetThreadByName(const char* name) {
    if (!name) return nullptr;
    CoreLock lk;
    ThreadCore* c = host::FindCore(lk, name);
    return c ? c->obj : nullptr;
}

RIR_MsgQueueHelper::chThreadLocal* msgGetCurrentThreadObject() {
    CoreLock lk;
    ThreadCore* c = host::CurrentCore(lk);
    // A peer's object derives straight from chThreadBase, so the downcast below would be invalid
    // for it.
    if (!c || c->kind == ThreadCore::Peer) return nullptr;
    return static_cast<RIR_MsgQueueHelper::chThreadLocal*>(c->obj);
}

bool msgPostMsgToThread(RIR_MsgQueueHelper::chThreadBase* thread, UINT id, WPARAM w, LPARAM l) {
    return thread && thread->PostThreadMsgEx(id, w, l, 0, nullptr);
}

bool msgPostMsgToThreadEx(RIR_MsgQueueHelper::chThreadBase* thread, UINT id, WPARAM w, LPARAM l, int size,
                          const void* data) {
    return thread && thread->PostThreadMsgEx(id, w, l, size, data);
}

bool msgBroadpostThreadMsg(UINT id, WPARAM w, LPARAM l) {
    host::BroadcastFrom(host::CurrentThreadName(), id, w, l);
    // True says nothing about whether a thread received the message.
    return true;
}

// A null thread also gives 0, so callers cannot tell it from a handler that answered 0.
int msgSendMsgToThread(RIR_MsgQueueHelper::chThreadBase* thread, UINT id, WPARAM w, LPARAM l) {
    if (!thread) return 0;
    std::string from = host::CurrentThreadName();
    return host::SendFrom(from, CoreOf(thread), id, w, l, nullptr, 0).value;
}

// Returns 0 only for a null fn; if the system cannot start a thread, std::thread throws. The third
// argument is ignored, as is fn's result. The id is the native handle, not the value
// rirGetCurrentTaskId gives inside the thread.
unsigned long chCreateThread(chThreadFunc fn, void* arg, int) {
    if (!fn) return 0;
    std::thread t([fn, arg] {
        // Must run before fn, or CurrentCore would take this thread for "app_Dalmor".
        host::MarkPlainThread();
        fn(arg);
    });
    // Read before detach(), after which t no longer refers to the thread.
    unsigned long id = (unsigned long)t.native_handle();
    t.detach();  // runs for the process's life
    return id;
}

namespace host {

// Returns once fn has finished: inline on the caller in deterministic mode, otherwise on a new
// plain thread. An exception from fn reaches the caller only in the inline case; on the new thread
// it ends the process.
bool RunOnLibraryThread(const std::function<void()>& fn) {
    if (GetMode() != Mode::Threaded) {
        fn();
        return true;
    }
    struct Run {
        const std::function<void()>* fn;
        std::promise<void> done;
    } run{&fn, {}};
    std::future<void> done = run.done.get_future();
    unsigned long id = chCreateThread(
        [](void* arg) -> void* {
            Run* r = static_cast<Run*>(arg);
            (*r->fn)();
            r->done.set_value();
            return nullptr;
        },
        &run, 0);
    if (!id) return false;
    // The new thread works on run and fn through pointers into this call, so returning before fn
    // ends would leave them dangling.
    done.wait();
    return true;
}

}  // namespace host
