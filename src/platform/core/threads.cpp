// Message threads of the host platform: the registry, the pump and the modes.
//
// Deterministic mode: one OS thread pumps every queue, globally oldest message
// first; posts never run a handler inline; a synchronous send runs the target
// inline with the identity switched. Threaded mode: every local RIR thread
// runs its queue on an OS thread of its own; the thread that set the mode runs
// "app_Dalmor" and the peers, and pumps their queues in WaitIdle.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "host/clock.h"
#include "host/recorder.h"
#include "internal.h"

using namespace RIR_MsgQueueHelper;

namespace host {

namespace {

// The GUI application's message thread.
class DalmorThread : public chThreadLocal {
public:
    DalmorThread() : chThreadLocal("app_Dalmor") {}

private:
    void HostDeliver(msgObject& msg) override {
        DispatchToHandlers(msg);
        DispatchToGuiSink(msg);
    }
};

// A thread of another process: it records what it receives (the post itself
// is the record) and may react.
class PeerThread : public chThreadBase {
private:
    void HostDeliver(msgObject& msg) override {
        std::function<void(msgObject&)> fn;
        {
            CoreLock lk;
            if (ThreadCore* c = ThreadAccess::Core(this)) fn = c->reaction;
        }
        if (fn) fn(msg);
    }
};

struct State {
    std::mutex mu;
    std::condition_variable idleCv;
    std::vector<ThreadCore*> cores;  // registered threads, creation order
    // Unregistered threads: the logic may still hold handles to them, so they
    // stay (unreachable for posts) until the process ends.
    std::vector<ThreadCore*> graveyard;
    uint64_t seq = 0;
    unsigned long nextTaskId = 1;
    Mode mode = Mode::Deterministic;
    std::thread::id dalmorOwner;  // threaded mode: the OS thread of "app_Dalmor"
    std::function<void(const std::string&)> failure;
    std::vector<std::function<void()>> resetHooks;
    std::map<std::string, std::function<void(msgObject&)>> reactions;
    DalmorThread* dalmor = nullptr;
    ThreadCore* dalmorCore = nullptr;
};

State& S() {
    static State* s = new State();  // lives to process end: threads may still post
    return *s;
}

thread_local ThreadCore* t_current = nullptr;
thread_local bool t_plain = false;

void RegisterCore(const CoreLock&, ThreadCore* c) {
    c->taskId = S().nextTaskId++;
    c->registered = true;
    S().cores.push_back(c);
}

void UnregisterCore(const CoreLock& lk, ThreadCore* c) {
    if (!c->registered) return;
    auto& v = S().cores;
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
    c->registered = false;
    DropTimersOf(lk, c);
    // A peer's handle keeps its core, so posts to it are recorded as dropped;
    // a local thread may be launched again.
    if (c->obj && c->kind == ThreadCore::Local) ThreadAccess::SetCore(c->obj, nullptr);
    c->queue.Clear(lk);
    S().graveyard.push_back(c);
}

ThreadCore* EnsureDalmor(const CoreLock& lk) {
    State& s = S();
    if (s.dalmor) return s.dalmorCore;
    s.dalmor = new DalmorThread();
    auto* c = new ThreadCore();
    c->name = "app_Dalmor";
    c->kind = ThreadCore::Dalmor;
    c->obj = s.dalmor;
    ThreadAccess::SetCore(s.dalmor, c);
    RegisterCore(lk, c);
    s.dalmorCore = c;
    return c;
}

void NoteIdle(const CoreLock& lk, ThreadCore* c, const msgObject& idle) {
    c->idleDue = idle.lResult > 0 ? Now(lk) + idle.lResult : -1;
}

// A thread whose queue ran dry asks how long it may wait (TM_IDLE); a positive
// answer becomes an idle wake-up on the virtual clock. Runs without the lock:
// the answer is the thread's own code.
void AskIdle(ThreadCore* c) {
    chThreadBase* obj;
    {
        CoreLock lk;
        if (c->kind != ThreadCore::Local || !c->registered || !c->obj || !c->queue.Empty()) return;
        obj = c->obj;
    }
    msgObject idle(TM_IDLE, 0, 0);
    {
        IdentitySwitch id(c);
        ThreadAccess::Deliver(obj, idle);
    }
    CoreLock lk;
    NoteIdle(lk, c, idle);
}

// Threaded mode: the queue loop of a local thread.
void LocalLoop(ThreadCore* c) {
    for (;;) {
        msgObject m;
        {
            CoreLock lk;
            while (c->queue.Empty() && !c->stop) {
                c->busy = false;
                S().idleCv.notify_all();
                lk.Wait(c->cv, 50);
            }
            if (c->queue.Empty() && c->stop) {
                c->busy = false;
                S().idleCv.notify_all();
                return;
            }
            m = c->queue.Pop();
            c->busy = true;
        }
        Deliver(c, m);
        bool quit = m.m_delivery == msgObject::Delivery::Quit;
        if (m.m_delivery != msgObject::Delivery::Idle && !quit) AskIdle(c);
        if (quit) {
            chThreadBase* obj;
            {
                CoreLock lk;
                obj = c->obj;
            }
            if (obj) static_cast<chThreadLocal*>(obj)->BeforeThreadShutdown();
            CoreLock lk;
            c->busy = false;
            S().idleCv.notify_all();
            return;
        }
    }
}

std::string Describe(const CoreLock&) {
    std::string top;
    for (ThreadCore* c : S().cores) {
        if (c->queue.Empty()) continue;
        char buf[96];
        snprintf(buf, sizeof buf, " %s:0x%x", c->name.c_str(), c->queue.Front().msg.message);
        top += buf;
    }
    return top;
}

}  // namespace

CoreLock::CoreLock() : lk_(S().mu) {}

void CoreLock::Wait(std::condition_variable& cv, int ms) const { cv.wait_for(lk_, std::chrono::milliseconds(ms)); }

IdentitySwitch::IdentitySwitch(ThreadCore* c) : saved_(t_current) { t_current = c; }
IdentitySwitch::~IdentitySwitch() { t_current = saved_; }

void MarkPlainThread() { t_plain = true; }

ThreadCore* CurrentCore(const CoreLock& lk) {
    if (t_current) return t_current;
    if (t_plain) return nullptr;
    return EnsureDalmor(lk);
}

ThreadCore* CurrentCore() {
    if (t_current) return t_current;
    if (t_plain) return nullptr;
    CoreLock lk;
    return EnsureDalmor(lk);
}

ThreadCore* DalmorCore(const CoreLock& lk) { return EnsureDalmor(lk); }

std::vector<ThreadCore*>& Cores(const CoreLock&) { return S().cores; }

ThreadCore* FindCore(const CoreLock& lk, const std::string& name) {
    EnsureDalmor(lk);
    for (ThreadCore* c : S().cores)
        if (c->name == name) return c;
    return nullptr;
}

ThreadCore* FindRemovedPeer(const CoreLock& lk, const std::string& name) {
    if (FindCore(lk, name)) return nullptr;
    for (ThreadCore* c : S().graveyard)
        if (c->kind == ThreadCore::Peer && c->name == name) return c;
    return nullptr;
}

std::string CurrentThreadName(const CoreLock& lk) {
    ThreadCore* c = CurrentCore(lk);
    return c ? c->name : std::string("(plain)");
}

std::string CurrentThreadName() {
    CoreLock lk;
    return CurrentThreadName(lk);
}

bool OwnOsThread(const CoreLock&, const ThreadCore* c) {
    return S().mode == Mode::Threaded && c->kind == ThreadCore::Local && c->osRunning;
}

ThreadCore* HomeOf(const CoreLock& lk, ThreadCore* c) {
    return OwnOsThread(lk, c) ? c : EnsureDalmor(lk);
}

ThreadCore* HomeOfCaller(const CoreLock& lk) {
    ThreadCore* c = t_current;
    if (c && OwnOsThread(lk, c) && c->os.get_id() == std::this_thread::get_id()) return c;
    if (std::this_thread::get_id() == S().dalmorOwner) return EnsureDalmor(lk);
    return nullptr;
}

bool Enqueue(const CoreLock&, ThreadCore* target, msgObject msg) {
    if (!target || !target->registered) return false;
    if (msg.m_delivery != msgObject::Delivery::Idle) target->idleDue = -1;
    target->queue.Push(QMsg{++S().seq, std::move(msg)});
    target->cv.notify_all();
    S().idleCv.notify_all();
    return true;
}

// Empties a queue; a sender waiting on a send in it gets no answer.
void MsgQueue::Clear(const CoreLock&) {
    for (QMsg& q : q_)
        if (q.msg.m_reply) {
            q.msg.m_reply->done = true;
            q.msg.m_reply->cv.notify_all();
        }
    q_.clear();
}

msgObject MsgQueue::Pop() {
    msgObject m = std::move(q_.front().msg);
    q_.pop_front();
    return m;
}

void MsgQueue::RemoveExpiry(UINT_PTR id) {
    for (auto it = q_.begin(); it != q_.end();)
        if (it->msg.m_delivery == msgObject::Delivery::Timer && it->msg.wParam == id)
            it = q_.erase(it);
        else
            ++it;
}

void ResetThreads() {
    State& s = S();
    std::vector<ThreadCore*> locals;
    {
        CoreLock lk;
        EnsureDalmor(lk);
        for (ThreadCore* c : s.cores)
            if (c->kind == ThreadCore::Local && c->osRunning) {
                c->stop = true;
                c->cv.notify_all();
                locals.push_back(c);
            }
    }
    for (ThreadCore* c : locals)
        if (c->os.joinable()) c->os.join();
    CoreLock lk;
    for (ThreadCore* c : std::vector<ThreadCore*>(s.cores)) {
        if (c == s.dalmorCore) continue;
        UnregisterCore(lk, c);
        if (c->kind == ThreadCore::Local) c->osRunning = false;
    }
    s.dalmorCore->queue.Clear(lk);
    s.dalmorCore->idleDue = -1;
    s.dalmorCore->waitsOn = nullptr;
    s.mode = Mode::Deterministic;
    s.reactions.clear();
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
        CoreLock lk;
        hooks = S().resetHooks;
    }
    for (auto& h : hooks) h();
    SetGuiSink(nullptr);
    InstallStandardPeers();
}

void AddResetHook(std::function<void()> fn) {
    CoreLock lk;
    S().resetHooks.push_back(std::move(fn));
}

void Fail(const std::string& what) {
    std::function<void(const std::string&)> fn;
    {
        CoreLock lk;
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
    CoreLock lk;
    S().failure = std::move(fn);
}

// Gives a pumped local thread its own OS thread running its queue loop.
static void StartOsLoop(const CoreLock&, ThreadCore* c, bool announce) {
    chThreadLocal* t = static_cast<chThreadLocal*>(c->obj);
    c->osRunning = true;
    c->busy = true;  // until its loop first runs dry
    c->os = std::thread([c, t, announce] {
        t_current = c;
        if (announce) t->AfterThreadLaunched();
        LocalLoop(c);
    });
}

void SetMode(Mode mode) {
    CoreLock lk;
    S().mode = mode;
    if (mode != Mode::Threaded) return;
    S().dalmorOwner = std::this_thread::get_id();
    // Local threads launched before the switch (a pool made during set-up)
    // get their OS thread now; otherwise nothing runs them outside WaitIdle.
    // The one whose handler makes the switch stays with its caller.
    for (ThreadCore* c : S().cores)
        if (c->kind == ThreadCore::Local && c->registered && !c->osRunning && c != t_current)
            StartOsLoop(lk, c, false);
}

Mode ModeOf(const CoreLock&) { return S().mode; }

Mode GetMode() {
    CoreLock lk;
    return ModeOf(lk);
}

bool PumpOne() {
    PollRegistryMonitors();
    ThreadCore* best = nullptr;
    msgObject m;
    {
        CoreLock lk;
        for (ThreadCore* c : S().cores) {
            if (c->queue.Empty() || OwnOsThread(lk, c)) continue;  // its own OS thread runs it
            if (!best || c->queue.Front().seq < best->queue.Front().seq) best = c;
        }
        if (!best) return false;
        m = best->queue.Pop();
    }
    Deliver(best, m);
    // An idle wake-up asked again itself.
    if (m.m_delivery == msgObject::Delivery::Quit || m.m_delivery == msgObject::Delivery::Idle) return true;
    AskIdle(best);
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
                CoreLock lk;
                top = Describe(lk);
                for (ThreadCore* c : S().cores) c->queue.Clear(lk);
            }
            Fail("message storm: more than " + std::to_string(guard) + " messages without idle;" + top);
            return n;
        }
    }
    return n;
}

int TimeFactor() {
    // Digits only, no leading zero: the rule ctest applies to the per-test time-out too.
    const char* v = getenv("LOGIC_TIME_FACTOR");
    if (!v || *v < '1' || *v > '9') return 1;
    int f = 0;
    for (; *v; ++v) {
        if (*v < '0' || *v > '9') return 1;
        f = f * 10 + (*v - '0');
        if (f > 1000) return 1;
    }
    return f;
}

bool WaitIdle(int timeoutMs) {
    const long long scaledMs = (long long)timeoutMs * TimeFactor();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(scaledMs);
    std::string top;
    for (;;) {
        while (PumpOne()) {
        }
        CoreLock lk;
        bool idle = true;
        for (ThreadCore* c : S().cores)
            if (!c->queue.Empty() || c->busy) idle = false;
        if (idle) return true;
        if (std::chrono::steady_clock::now() > deadline) {
            top = Describe(lk);
            break;
        }
        lk.Wait(S().idleCv, 2);
    }
    Fail("WaitIdle: threads still busy after " + std::to_string(scaledMs) + " ms;" + top);
    return false;
}

void AddPeer(const std::string& name) {
    CoreLock lk;
    if (FindCore(lk, name)) return;
    auto* p = new PeerThread();  // a handle the logic may keep: never freed
    auto* c = new ThreadCore();
    c->name = name;
    c->kind = ThreadCore::Peer;
    c->obj = p;
    auto it = S().reactions.find(name);
    if (it != S().reactions.end()) c->reaction = it->second;
    ThreadAccess::SetCore(p, c);
    RegisterCore(lk, c);
}

void RemovePeer(const std::string& name) {
    CoreLock lk;
    ThreadCore* c = FindCore(lk, name);
    if (c && c->kind == ThreadCore::Peer) UnregisterCore(lk, c);
}

bool HasThread(const std::string& name) {
    CoreLock lk;
    return FindCore(lk, name) != nullptr;
}

void SetPeerReaction(const std::string& name, std::function<void(msgObject&)> fn) {
    CoreLock lk;
    S().reactions[name] = fn;
    if (ThreadCore* c = FindCore(lk, name)) c->reaction = fn;
}

void InstallStandardPeers() {
    for (int i = 0; i <= 5; ++i) AddPeer("app_sipClient" + std::to_string(i));
    for (const char* n : {"app_PSTN", "app_sipServer", "vaServer", "autoServer"}) AddPeer(n);
}

// ---------------------------------------------------------------------------
// Local threads

bool LaunchLocal(chThreadLocal* t) {
    if (!t) return false;
    ThreadCore* c;
    bool threaded;
    {
        CoreLock lk;
        if (ThreadAccess::Core(t)) return false;
        c = new ThreadCore();  // kept in the registry, then the graveyard
        c->name = ThreadAccess::Name(t);
        c->kind = ThreadCore::Local;
        c->obj = t;
        ThreadAccess::SetCore(t, c);
        RegisterCore(lk, c);
        threaded = S().mode == Mode::Threaded;
        msgObject init(TM_INIT, 0, 0);
        init.m_from = CurrentThreadName(lk);
        Enqueue(lk, c, std::move(init));
        if (threaded) StartOsLoop(lk, c, true);
    }
    if (!threaded) {
        IdentitySwitch id(c);
        t->AfterThreadLaunched();
    }
    return true;
}

bool ShutdownLocal(chThreadLocal* t) {
    if (!t) return false;
    ThreadCore* c;
    bool os;
    {
        CoreLock lk;
        c = ThreadAccess::Core(t);
        if (!c || c->kind != ThreadCore::Local) return false;
        os = c->osRunning;
        if (os) {
            msgObject quit(TM_QUIT, 0, 0);
            quit.m_delivery = msgObject::Delivery::Quit;
            Enqueue(lk, c, std::move(quit));
        }
    }
    if (os) {
        // The thread itself runs TM_QUIT and BeforeThreadShutdown, then ends.
        if (c->os.get_id() != std::this_thread::get_id()) c->os.join();
        CoreLock lk;
        c->osRunning = false;
    } else {
        IdentitySwitch id(c);
        msgObject quit(TM_QUIT, 0, 0);
        quit.m_delivery = msgObject::Delivery::Quit;
        ThreadAccess::Deliver(t, quit);
        t->BeforeThreadShutdown();
    }
    CoreLock lk;
    UnregisterCore(lk, c);
    c->obj = nullptr;
    return true;
}

void ForgetLocal(chThreadLocal* t) {
    ThreadCore* c;
    bool join;
    {
        CoreLock lk;
        c = ThreadAccess::Core(t);
        if (!c || c->kind != ThreadCore::Local) return;
        // Destroyed while launched: stop its OS thread and unregister it.
        c->stop = true;
        c->cv.notify_all();
        join = c->osRunning && c->os.joinable() && c->os.get_id() != std::this_thread::get_id();
    }
    if (join) c->os.join();
    CoreLock lk;
    c->obj = nullptr;
    UnregisterCore(lk, c);
    ThreadAccess::SetCore(t, nullptr);
}

void ForgetThread(chThreadBase* t) {
    CoreLock lk;
    ThreadCore* c = ThreadAccess::Core(t);
    if (!c) return;
    c->obj = nullptr;
    ThreadAccess::SetCore(t, nullptr);
    if (c->kind == ThreadCore::Local) {
        c->stop = true;
        DropTimersOf(lk, c);
    }
}

chThreadLocal* LocalByTaskId(unsigned long taskId) {
    CoreLock lk;
    EnsureDalmor(lk);
    for (ThreadCore* c : S().cores)
        if (c->taskId == taskId && c->kind != ThreadCore::Peer) return static_cast<chThreadLocal*>(c->obj);
    return nullptr;
}

}  // namespace host
