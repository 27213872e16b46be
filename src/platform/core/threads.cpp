// Message threads, queues and the pump of the host platform.
//
// Deterministic mode: one OS thread pumps every queue, globally oldest message
// first; posts never run a handler inline; a synchronous send runs the target
// inline with the identity switched. Threaded mode: every local RIR thread
// runs its queue on an OS thread of its own; the caller's thread stays
// "app_Dalmor" and pumps its queue in WaitIdle.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "host/clock.h"
#include "host/recorder.h"
#include "internal.h"
#include "msghandler/rir_msg_handler.h"
#include "rir/rir_misc.h"
#include "rir/rir_timer.h"

using namespace RIR_MsgQueueHelper;

namespace host {

namespace {

// The GUI application's message thread.
class DalmorThread : public chThreadLocal {
public:
    DalmorThread() : chThreadLocal("app_Dalmor") {}
    void HostDeliver(msgObject& msg) override {
        if (msg.m_proxy) {
            chThreadLocal::HostDeliver(msg);
            return;
        }
        DispatchToHandlers(msg);
        DispatchToGuiSink(msg);
    }
};

// A thread of another process: it records what it receives (the post itself
// is the record) and may react.
class PeerThread : public chThreadBase {
public:
    void HostDeliver(msgObject& msg) override {
        std::function<void(msgObject&)> fn;
        {
            std::lock_guard<std::recursive_mutex> lk(Mu());
            if (m_core) fn = m_core->reaction;
        }
        if (fn) fn(msg);
    }
};

struct State {
    std::recursive_mutex mu;
    std::condition_variable_any idleCv;
    std::vector<ThreadCore*> cores;  // registered threads, creation order
    // Unregistered threads: the logic may still hold handles to them, so they
    // stay (unreachable for posts) until the process ends.
    std::vector<ThreadCore*> graveyard;
    uint64_t seq = 0;
    unsigned long nextTaskId = 1;
    Mode mode = Mode::Deterministic;
    std::function<void(const std::string&)> failure;
    std::vector<std::function<void()>> resetHooks;
    std::map<std::string, std::function<void(msgObject&)>> reactions;
    DalmorThread* dalmor = nullptr;
    ThreadCore* dalmorCore = nullptr;
    size_t inFlight = 0;  // handlers running on OS threads (threaded mode)
};

State& S() {
    static State* s = new State();  // lives to process end: threads may still post
    return *s;
}

thread_local ThreadCore* t_current = nullptr;
thread_local bool t_plain = false;

void RegisterCore(ThreadCore* c) {
    c->taskId = S().nextTaskId++;
    S().cores.push_back(c);
}

void UnregisterCore(ThreadCore* c) {
    auto& v = S().cores;
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
    DropTimersOf(c);
    if (c->obj) c->obj->m_core = nullptr;
    c->queue.clear();
    S().graveyard.push_back(c);
}

std::string NameOf(ThreadCore* c) { return c ? c->name : std::string("(plain)"); }

struct IdentitySwitch {
    ThreadCore* saved;
    explicit IdentitySwitch(ThreadCore* c) : saved(t_current) { t_current = c; }
    ~IdentitySwitch() { t_current = saved; }
};

void EnsureDalmor() {
    State& s = S();
    if (s.dalmor) return;
    s.dalmor = new DalmorThread();
    auto* c = new ThreadCore();
    c->name = "app_Dalmor";
    c->kind = ThreadCore::Dalmor;
    c->obj = s.dalmor;
    s.dalmor->m_core = c;
    RegisterCore(c);
    s.dalmorCore = c;
}

void AskIdle(ThreadCore* c);

// Threaded mode: the queue loop of a local thread.
void LocalLoop(ThreadCore* c) {
    t_current = c;
    for (;;) {
        msgObject m;
        {
            std::unique_lock<std::recursive_mutex> lk(Mu());
            while (c->queue.empty() && !c->stop) {
                c->busy = false;
                S().idleCv.notify_all();
                c->cv.wait_for(lk, std::chrono::milliseconds(50));
            }
            if (c->queue.empty() && c->stop) {
                c->busy = false;
                S().idleCv.notify_all();
                return;
            }
            m = std::move(c->queue.front().msg);
            c->queue.pop_front();
            c->busy = true;
        }
        Deliver(c, m);
        if (!m.m_idle && !m.m_quit) AskIdle(c);
        if (m.m_quit) {
            if (auto* local = static_cast<RIR_MsgQueueHelper::chThreadLocal*>(c->obj)) local->BeforeThreadShutdown();
            std::lock_guard<std::recursive_mutex> lk(Mu());
            c->busy = false;
            S().idleCv.notify_all();
            return;
        }
    }
}

// A thread whose queue ran dry asks how long it may wait (TM_IDLE); a positive
// answer becomes an idle wake-up on the virtual clock. Runs without the lock:
// the answer is the thread's own code.
void AskIdle(ThreadCore* c) {
    RIR_MsgQueueHelper::chThreadBase* obj;
    {
        std::lock_guard<std::recursive_mutex> lk(Mu());
        if (c->kind != ThreadCore::Local || !c->obj || !c->queue.empty()) return;
        obj = c->obj;
    }
    msgObject idle(TM_IDLE, 0, 0);
    {
        IdentitySwitch id(c);
        obj->HostDeliver(idle);
    }
    std::lock_guard<std::recursive_mutex> lk(Mu());
    c->idleDue = idle.lResult > 0 ? NowLocked() + idle.lResult : -1;
}

}  // namespace

std::recursive_mutex& Mu() { return S().mu; }
std::condition_variable_any& IdleCv() { return S().idleCv; }

ThreadCore* CurrentCore() {
    if (t_current) return t_current;
    if (t_plain) return nullptr;
    std::lock_guard<std::recursive_mutex> lk(Mu());
    EnsureDalmor();
    return S().dalmorCore;
}

ThreadCore* DalmorCore() {
    std::lock_guard<std::recursive_mutex> lk(Mu());
    EnsureDalmor();
    return S().dalmorCore;
}

std::vector<ThreadCore*>& Cores() { return S().cores; }

ThreadCore* FindCore(const std::string& name) {
    EnsureDalmor();
    for (ThreadCore* c : S().cores)
        if (c->name == name) return c;
    return nullptr;
}

bool Enqueue(ThreadCore* target, msgObject msg) {
    std::lock_guard<std::recursive_mutex> lk(Mu());
    auto& v = S().cores;
    if (!target || std::find(v.begin(), v.end(), target) == v.end()) return false;
    QMsg q;
    q.seq = ++S().seq;
    q.msg = std::move(msg);
    target->queue.push_back(std::move(q));
    if (!target->queue.back().msg.m_idle) target->idleDue = -1;
    target->cv.notify_all();
    S().idleCv.notify_all();
    return true;
}

void Deliver(ThreadCore* core, msgObject& msg) {
    chThreadBase* obj;
    std::function<int(msgObject&)> callback;
    {
        std::lock_guard<std::recursive_mutex> lk(Mu());
        obj = core->obj;
        if (msg.m_timerExpiry) ExpiryDelivered(core, msg.wParam, &callback);
    }
    if (!obj) return;
    IdentitySwitch id(core);
    if (msg.m_idle) {
        msgObject idle(TM_IDLE, 0, 0);
        obj->HostDeliver(idle);
        std::lock_guard<std::recursive_mutex> lk(Mu());
        core->idleDue = idle.lResult > 0 ? NowLocked() + idle.lResult : -1;
        return;
    }
    if (callback)
        callback(msg);
    else
        obj->HostDeliver(msg);
    if (msg.m_reply) {
        std::lock_guard<std::recursive_mutex> lk(Mu());
        msg.m_reply->done = true;
        msg.m_reply->cv.notify_all();
    }
}

void ResetThreads() {
    State& s = S();
    std::vector<ThreadCore*> locals;
    {
        std::lock_guard<std::recursive_mutex> lk(Mu());
        EnsureDalmor();
        for (ThreadCore* c : s.cores)
            if (c->kind == ThreadCore::Local && c->osRunning) {
                c->stop = true;
                c->cv.notify_all();
                locals.push_back(c);
            }
    }
    for (ThreadCore* c : locals)
        if (c->os.joinable()) c->os.join();
    std::lock_guard<std::recursive_mutex> lk(Mu());
    for (ThreadCore* c : std::vector<ThreadCore*>(s.cores)) {
        if (c == s.dalmorCore) continue;
        UnregisterCore(c);
        // Peer objects may still be held by the logic as handles: keep them.
        if (c->kind == ThreadCore::Local) c->osRunning = false;
    }
    s.dalmorCore->queue.clear();
    s.dalmorCore->idleDue = -1;
    s.mode = Mode::Deterministic;
    s.reactions.clear();
    s.inFlight = 0;
}

void ResetPlatform() {
    ResetThreads();
    ResetTimers();
    ResetMsgHandlers();
    ResetRecorder();
    ResetProc();
    ResetFs();
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard<std::recursive_mutex> lk(Mu());
        hooks = S().resetHooks;
    }
    for (auto& h : hooks) h();
    SetGuiSink(nullptr);
    InstallStandardPeers();
}

void AddResetHook(std::function<void()> fn) {
    std::lock_guard<std::recursive_mutex> lk(Mu());
    S().resetHooks.push_back(std::move(fn));
}

void Fail(const std::string& what) {
    std::function<void(const std::string&)> fn;
    {
        std::lock_guard<std::recursive_mutex> lk(Mu());
        fn = S().failure;
    }
    if (fn) {
        fn(what);
        return;
    }
    fprintf(stderr, "platform failure: %s\n", what.c_str());
    abort();
}

void SetFailureHandler(std::function<void(const std::string&)> fn) {
    std::lock_guard<std::recursive_mutex> lk(Mu());
    S().failure = std::move(fn);
}

void SetMode(Mode mode) {
    std::lock_guard<std::recursive_mutex> lk(Mu());
    S().mode = mode;
}

Mode GetMode() {
    std::lock_guard<std::recursive_mutex> lk(Mu());
    return S().mode;
}

bool PumpOne() {
    ThreadCore* best = nullptr;
    msgObject m;
    {
        std::lock_guard<std::recursive_mutex> lk(Mu());
        bool threaded = S().mode == Mode::Threaded;
        for (ThreadCore* c : S().cores) {
            if (c->queue.empty()) continue;
            if (threaded && c->kind == ThreadCore::Local) continue;  // its own OS thread runs it
            if (!best || c->queue.front().seq < best->queue.front().seq) best = c;
        }
        if (!best) return false;
        m = std::move(best->queue.front().msg);
        best->queue.pop_front();
    }
    Deliver(best, m);
    if (m.m_quit || m.m_idle) return true;  // an idle wake-up asked again itself
    bool registered;
    {
        std::lock_guard<std::recursive_mutex> lk(Mu());
        auto& v = S().cores;
        registered = std::find(v.begin(), v.end(), best) != v.end();
    }
    if (registered) AskIdle(best);
    return true;
}

size_t RunUntilIdle(size_t guard) {
    if (GetMode() == Mode::Threaded) {
        WaitIdle();
        return 0;
    }
    size_t n = 0;
    while (PumpOne()) {
        if (++n > guard) {
            std::string top;
            {
                std::lock_guard<std::recursive_mutex> lk(Mu());
                for (ThreadCore* c : S().cores) {
                    if (c->queue.empty()) continue;
                    char buf[96];
                    snprintf(buf, sizeof buf, " %s:0x%x", c->name.c_str(), c->queue.front().msg.message);
                    top += buf;
                    c->queue.clear();
                }
            }
            Fail("message storm: more than " + std::to_string(guard) + " messages without idle;" + top);
            return n;
        }
    }
    return n;
}

bool WaitIdle(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        while (PumpOne()) {
        }
        {
            std::unique_lock<std::recursive_mutex> lk(Mu());
            bool idle = true;
            for (ThreadCore* c : S().cores)
                if (!c->queue.empty() || c->busy) idle = false;
            if (idle) return true;
            if (std::chrono::steady_clock::now() > deadline) break;
            S().idleCv.wait_for(lk, std::chrono::milliseconds(2));
        }
    }
    Fail("WaitIdle: threads still busy after " + std::to_string(timeoutMs) + " ms");
    return false;
}

std::string CurrentThreadName() { return NameOf(CurrentCore()); }

void AddPeer(const std::string& name) {
    std::lock_guard<std::recursive_mutex> lk(Mu());
    if (FindCore(name)) return;
    auto* p = new PeerThread();  // a handle the logic may keep: never freed
    auto* c = new ThreadCore();
    c->name = name;
    c->kind = ThreadCore::Peer;
    c->obj = p;
    auto it = S().reactions.find(name);
    if (it != S().reactions.end()) c->reaction = it->second;
    p->m_core = c;
    RegisterCore(c);
}

void RemovePeer(const std::string& name) {
    std::lock_guard<std::recursive_mutex> lk(Mu());
    ThreadCore* c = FindCore(name);
    if (c && c->kind == ThreadCore::Peer) UnregisterCore(c);
}

bool HasThread(const std::string& name) {
    std::lock_guard<std::recursive_mutex> lk(Mu());
    return FindCore(name) != nullptr;
}

void SetPeerReaction(const std::string& name, std::function<void(msgObject&)> fn) {
    std::lock_guard<std::recursive_mutex> lk(Mu());
    S().reactions[name] = fn;
    if (ThreadCore* c = FindCore(name)) c->reaction = fn;
}

void InstallStandardPeers() {
    for (int i = 0; i <= 5; ++i) AddPeer("app_sipClient" + std::to_string(i));
    for (const char* n : {"app_PSTN", "app_sipServer", "vaServer", "autoServer"}) AddPeer(n);
}

namespace {

Event MsgEvent(EvKind kind, const std::string& from, const std::string& to, UINT id, WPARAM w, LPARAM l,
               const void* data, int size) {
    Event e;
    e.kind = kind;
    e.from = from;
    e.to = to;
    e.id = id;
    e.w = w;
    e.l = l;
    if (data && size > 0) e.extra.assign((const unsigned char*)data, (const unsigned char*)data + size);
    return e;
}

bool PostFrom(const std::string& from, ThreadCore* target, UINT id, WPARAM w, LPARAM l, const void* data,
              int size) {
    if (!target) return false;
    msgObject m(id, w, l);
    m.SetExtra(data, size);
    m.m_from = from;
    std::string to;
    {
        std::lock_guard<std::recursive_mutex> lk(Mu());
        to = target->name;
        if (!Enqueue(target, std::move(m))) return false;
        Record(MsgEvent(EvKind::Post, from, to, id, w, l, data, size));
    }
    return true;
}

SendResult SendFrom(const std::string& from, ThreadCore* target, UINT id, WPARAM w, LPARAM l, const void* data,
                    int size) {
    SendResult r;
    if (!target) return r;
    auto slot = std::make_shared<ReplySlot>();
    slot->id = id;
    msgObject m(id, w, l);
    m.SetExtra(data, size);
    m.m_from = from;
    m.m_reply = slot;
    Record(MsgEvent(EvKind::Send, from, target->name, id, w, l, data, size));
    bool inlineRun;
    {
        std::lock_guard<std::recursive_mutex> lk(Mu());
        inlineRun = S().mode == Mode::Deterministic || target == CurrentCore() ||
                    target->kind != ThreadCore::Local;
    }
    if (inlineRun) {
        Deliver(target, m);
    } else {
        if (!Enqueue(target, m)) return r;
        std::unique_lock<std::recursive_mutex> lk(Mu());
        while (!slot->done) slot->cv.wait_for(lk, std::chrono::milliseconds(50));
    }
    std::lock_guard<std::recursive_mutex> lk(Mu());
    slot->done = true;
    r.answered = slot->answered;
    r.value = slot->value;
    if (!r.answered) {
        Event e;
        e.kind = EvKind::Reply;
        e.id = id;
        e.to = target->name;
        e.hasValue = false;
        Record(e);
    }
    return r;
}

}  // namespace

bool Post(const std::string& thread, UINT id, WPARAM w, LPARAM l, const void* data, int size,
          const std::string& from) {
    NoteStimulus();
    ThreadCore* c;
    {
        std::lock_guard<std::recursive_mutex> lk(Mu());
        c = FindCore(thread);
    }
    return PostFrom(from, c, id, w, l, data, size);
}

SendResult Send(const std::string& thread, UINT id, WPARAM w, LPARAM l, const void* data, int size,
                const std::string& from) {
    NoteStimulus();
    ThreadCore* c;
    {
        std::lock_guard<std::recursive_mutex> lk(Mu());
        c = FindCore(thread);
    }
    return SendFrom(from, c, id, w, l, data, size);
}

namespace {
void BroadcastFrom(const std::string& from, UINT id, WPARAM w, LPARAM l) {
    std::lock_guard<std::recursive_mutex> lk(Mu());
    EnsureDalmor();
    Record(MsgEvent(EvKind::Broadcast, from, "*", id, w, l, nullptr, 0));
    for (ThreadCore* c : std::vector<ThreadCore*>(S().cores)) {
        msgObject m(id, w, l);
        m.m_from = from;
        m.m_viaBroadcast = true;
        Enqueue(c, std::move(m));
    }
}
}  // namespace

void Broadcast(UINT id, WPARAM w, LPARAM l, const std::string& from) {
    NoteStimulus();
    BroadcastFrom(from, id, w, l);
}

// Notifications: recorded when made, then queued to "app_Dalmor" for the
// handlers registered for the id and the GUI.
bool NotifyDalmor(bool flag, UINT id, WPARAM w, LPARAM l, int size, const void* data) {
    ThreadCore* d = DalmorCore();
    msgObject m(id, w, l);
    m.SetExtra(data, size);
    m.m_notify = true;
    m.m_from = CurrentThreadName();
    Event e = MsgEvent(EvKind::Notify, m.m_from, "app_Dalmor", id, w, l, data, size);
    e.flag = flag ? 1 : 0;
    std::lock_guard<std::recursive_mutex> lk(Mu());
    Record(e);
    return Enqueue(d, std::move(m));
}

}  // namespace host

// ---------------------------------------------------------------------------
// RIR classes

namespace RIR_MsgQueueHelper {

void msgObject::SetExtra(const void* data, int size) {
    if (data && size > 0)
        m_extra.assign((const unsigned char*)data, (const unsigned char*)data + size);
    else
        m_extra.clear();
}

void msgObject::ReplyMessage(int value) {
    host::Event e;
    e.kind = host::EvKind::Reply;
    e.id = message;
    e.value = value;
    e.hasValue = true;
    std::lock_guard<std::recursive_mutex> lk(host::Mu());
    if (!m_reply) {
        e.text = "posted, dropped";
    } else if (m_reply->answered || m_reply->done) {
        e.later = true;
    } else {
        m_reply->answered = true;
        m_reply->value = value;
    }
    host::Record(e);
}

int chMsgProcesser::TryThreadMessage(msgObject&) { return 0; }
chMsgProcesser::~chMsgProcesser() = default;

chThreadBase::~chThreadBase() {
    std::lock_guard<std::recursive_mutex> lk(host::Mu());
    if (m_core) {
        // A local thread destroyed without shutdown: forget it.
        m_core->obj = nullptr;
        host::ThreadCore* c = m_core;
        m_core = nullptr;
        if (c->kind == host::ThreadCore::Local) {
            c->stop = true;
            host::DropTimersOf(c);
        }
    }
}

const char* chThreadBase::GetThreadName() const { return m_core ? m_core->name.c_str() : ""; }

bool chThreadBase::PostThreadMsg(UINT id, WPARAM w, LPARAM l) { return PostThreadMsgEx(id, w, l, 0, nullptr); }

bool chThreadBase::PostThreadMsgEx(UINT id, WPARAM w, LPARAM l, int size, const void* data) {
    host::ThreadCore* c;
    {
        std::lock_guard<std::recursive_mutex> lk(host::Mu());
        c = m_core;
    }
    return host::PostFrom(host::CurrentThreadName(), c, id, w, l, data, size);
}

chThreadLocal::chThreadLocal(const char* name) : m_name(name ? name : "") {}

chThreadLocal::~chThreadLocal() {
    std::unique_lock<std::recursive_mutex> lk(host::Mu());
    host::ThreadCore* c = m_core;
    if (c && c->kind == host::ThreadCore::Local) {
        // Destroyed while launched: stop its OS thread and unregister it.
        c->stop = true;
        c->cv.notify_all();
        bool join = c->osRunning && c->os.joinable() && c->os.get_id() != std::this_thread::get_id();
        lk.unlock();
        if (join) c->os.join();
        lk.lock();
        c->obj = nullptr;
        host::UnregisterCore(c);
        m_core = nullptr;
    }
}

int chThreadLocal::TryThreadMessage(msgObject&) { return 0; }
void chThreadLocal::AfterThreadLaunched() {}
void chThreadLocal::BeforeThreadShutdown() {}
int chThreadLocal::DefaultProcessMessage(msgObject&) { return 0; }

void chThreadLocal::SetThreadName(const char* name) {
    std::lock_guard<std::recursive_mutex> lk(host::Mu());
    m_name = name ? name : "";
    if (m_core) m_core->name = m_name;
}

void chThreadLocal::HostDeliver(msgObject& msg) {
    if (msg.m_proxy) {
        chMsgProcesser* p = msg.m_proxy;
        p->TryThreadMessage(msg);
        return;
    }
    if (TryThreadMessage(msg) == 0) DefaultProcessMessage(msg);
}

bool chThreadLocal::SendProxyMessage(chThreadBase* target, UINT id, WPARAM w, LPARAM l,
                                     chMsgProcesser* processor, int (chMsgProcesser::*member)(msgObject&)) {
    (void)member;  // the processor's TryThreadMessage receives it
    if (!target || !processor) return false;
    host::ThreadCore* c;
    {
        std::lock_guard<std::recursive_mutex> lk(host::Mu());
        c = target->m_core;
    }
    if (!c) return false;
    msgObject m(id, w, l);
    m.m_proxy = processor;
    m.m_from = host::CurrentThreadName();
    std::lock_guard<std::recursive_mutex> lk(host::Mu());
    if (!host::Enqueue(c, std::move(m))) return false;
    host::Record(host::MsgEvent(host::EvKind::Post, host::CurrentThreadName(), c->name, id, w, l, nullptr, 0));
    return true;
}

void chThreadLocal::Dogsleep(int ms) { rirSleep(ms); }

chThreadRemote::chThreadRemote() = default;
chThreadRemote::~chThreadRemote() = default;

bool chThreadRemote::CreateRemoteThread(const char* name) {
    m_open = name && host::HasThread(name);
    m_name = m_open ? name : "";
    return m_open;
}

bool chThreadRemote::PostThreadMsg(UINT id, WPARAM w, LPARAM l) { return PostThreadMsgEx(id, w, l, 0, nullptr); }

bool chThreadRemote::PostThreadMsgEx(UINT id, WPARAM w, LPARAM l, int size, const void* data) {
    if (!m_open) return false;
    host::ThreadCore* c;
    {
        std::lock_guard<std::recursive_mutex> lk(host::Mu());
        c = host::FindCore(m_name);
    }
    return host::PostFrom(host::CurrentThreadName(), c, id, w, l, data, size);
}

void chThreadRemote::DestroyRemoteThread() {
    m_open = false;
    m_name.clear();
}

bool chProcessLocal::LaunchLocalThread(chThreadLocal* t) {
    if (!t) return false;
    host::ThreadCore* c;
    bool threaded;
    {
        std::lock_guard<std::recursive_mutex> lk(host::Mu());
        if (t->m_core) return false;
        c = new host::ThreadCore();  // owned by the registry until shutdown
        c->name = t->m_name;
        c->kind = host::ThreadCore::Local;
        c->obj = t;
        t->m_core = c;
        host::RegisterCore(c);
        threaded = host::S().mode == host::Mode::Threaded;
        if (threaded) {
            c->osRunning = true;
            c->busy = true;  // until its loop first runs dry
        }
        msgObject init(TM_INIT, 0, 0);
        init.m_from = host::NameOf(host::CurrentCore());
        host::Enqueue(c, std::move(init));
    }
    if (threaded) {
        std::lock_guard<std::recursive_mutex> lk(host::Mu());
        c->os = std::thread([c, t] {
            host::t_current = c;
            t->AfterThreadLaunched();
            host::LocalLoop(c);
        });
    } else {
        host::IdentitySwitch id(c);
        t->AfterThreadLaunched();
    }
    return true;
}

bool chProcessLocal::ShutdownLocalThread(chThreadLocal* t) {
    if (!t) return false;
    host::ThreadCore* c;
    {
        std::lock_guard<std::recursive_mutex> lk(host::Mu());
        c = t->m_core;
        if (!c || c->kind != host::ThreadCore::Local) return false;
    }
    if (c->osRunning) {
        msgObject quit(TM_QUIT, 0, 0);
        quit.m_quit = true;
        host::Enqueue(c, std::move(quit));
        // The thread itself runs TM_QUIT and BeforeThreadShutdown, then ends.
        if (c->os.get_id() != std::this_thread::get_id()) c->os.join();
        std::lock_guard<std::recursive_mutex> lk(host::Mu());
        c->osRunning = false;
    } else {
        host::IdentitySwitch id(c);
        msgObject quit(TM_QUIT, 0, 0);
        t->HostDeliver(quit);
        t->BeforeThreadShutdown();
    }
    std::lock_guard<std::recursive_mutex> lk(host::Mu());
    host::UnregisterCore(c);
    c->obj = nullptr;
    return true;
}

chThreadLocal* chProcessLocal::GetLocalThreadByTaskID(unsigned long taskId) {
    std::lock_guard<std::recursive_mutex> lk(host::Mu());
    host::EnsureDalmor();
    for (host::ThreadCore* c : host::S().cores)
        if (c->taskId == taskId && c->kind != host::ThreadCore::Peer) return static_cast<chThreadLocal*>(c->obj);
    return nullptr;
}

}  // namespace RIR_MsgQueueHelper

// ---------------------------------------------------------------------------
// Flat functions

RIR_MsgQueueHelper::chProcessLocal* rirGetProcessLocal() {
    static RIR_MsgQueueHelper::chProcessLocal local;
    return &local;
}

unsigned long rirGetCurrentTaskId() {
    host::ThreadCore* c = host::CurrentCore();
    if (c) return c->taskId;
    // A plain thread: an id no RIR thread has.
    return 0x80000000ul | (unsigned long)syscall(SYS_gettid);
}

RIR_MsgQueueHelper::chThreadBase* msgGetThreadByName(const char* name) {
    if (!name) return nullptr;
    std::lock_guard<std::recursive_mutex> lk(host::Mu());
    host::ThreadCore* c = host::FindCore(name);
    return c ? c->obj : nullptr;
}

RIR_MsgQueueHelper::chThreadLocal* msgGetCurrentThreadObject() {
    host::ThreadCore* c = host::CurrentCore();
    if (!c || c->kind == host::ThreadCore::Peer) return nullptr;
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
    return true;
}

int msgSendMsgToThread(RIR_MsgQueueHelper::chThreadBase* thread, UINT id, WPARAM w, LPARAM l) {
    if (!thread) return 0;
    host::ThreadCore* c;
    {
        std::lock_guard<std::recursive_mutex> lk(host::Mu());
        c = thread->m_core;
    }
    return host::SendFrom(host::CurrentThreadName(), c, id, w, l, nullptr, 0).value;
}

unsigned long chCreateThread(chThreadFunc fn, void* arg, int) {
    if (!fn) return 0;
    std::thread t([fn, arg] {
        host::t_plain = true;
        fn(arg);
    });
    unsigned long id = (unsigned long)t.native_handle();
    t.detach();  // runs for the process's life
    return id;
}
