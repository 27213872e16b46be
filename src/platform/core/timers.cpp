// Thread timers on the virtual clock, sleeps and time wrappers.
#include <algorithm>
#include <climits>

#include "host/clock.h"
#include "host/recorder.h"
#include "internal.h"
#include "plat/plat_time.h"
#include "rir/rir_timer.h"

namespace host {

namespace {

struct Clock {
    int64_t now = 0;
    time_t epoch = 1704067200;  // 2024-01-01T00:00:00Z
    long tzOffset = 0;
    uint64_t order = 0;
    std::vector<Timer> timers;
};

Clock& C() {
    static Clock* c = new Clock();
    return *c;
}

Timer* FindTimer(ThreadCore* owner, UINT_PTR id) {
    for (Timer& t : C().timers)
        if (t.owner == owner && t.id == id) return &t;
    return nullptr;
}

bool SetTimerOn(ThreadCore* owner, UINT_PTR id, int64_t ms, LPARAM arg, std::function<int(msgObject&)> cb) {
    if (!owner) return false;
    if (ms < 1) ms = 1;
    std::lock_guard<std::recursive_mutex> lk(Mu());
    Timer* t = FindTimer(owner, id);
    if (!t) {
        C().timers.push_back(Timer());
        t = &C().timers.back();
        t->owner = owner;
        t->id = id;
    } else if (t->queued) {
        RemoveQueuedExpiry(owner, id);
    }
    t->period = ms;
    t->due = C().now + ms;
    t->order = ++C().order;
    t->queued = false;
    t->arg = arg;
    t->callback = std::move(cb);
    return true;
}

bool KillTimerOn(ThreadCore* owner, UINT_PTR id) {
    std::lock_guard<std::recursive_mutex> lk(Mu());
    auto& v = C().timers;
    auto it = std::find_if(v.begin(), v.end(), [&](const Timer& t) { return t.owner == owner && t.id == id; });
    if (it == v.end()) return false;
    if (it->queued) RemoveQueuedExpiry(owner, id);
    v.erase(it);
    return true;
}

void QueueExpiry(Timer& t) {
    msgObject m(TM_TIMER, t.id, t.arg);
    m.m_timerExpiry = true;
    m.m_from = t.owner->name;
    t.queued = Enqueue(t.owner, std::move(m));
}

// The local thread whose idle wake-up falls due first, at or before limit.
ThreadCore* NextIdle(int64_t limit, int64_t* due) {
    ThreadCore* best = nullptr;
    for (ThreadCore* c : Cores())
        if (c->kind == ThreadCore::Local && c->idleDue >= 0 && c->idleDue <= limit && (!best || c->idleDue < *due)) {
            best = c;
            *due = c->idleDue;
        }
    return best;
}

// Queues what falls due up to `limit` without dispatching; returns true when
// something was queued (Advance pumps after each).
bool StepTo(int64_t limit, bool onlyOne) {
    bool any = false;
    for (;;) {
        std::lock_guard<std::recursive_mutex> lk(Mu());
        Timer* t = nullptr;
        ThreadCore* idle = nullptr;
        int64_t due = INT64_MAX, idleDue = INT64_MAX;
        for (Timer& x : C().timers)
            if (x.due <= limit && (!t || x.due < t->due || (x.due == t->due && x.order < t->order))) t = &x;
        if (t) due = t->due;
        idle = NextIdle(limit, &idleDue);
        if (!t && !idle) return any;
        if (idle && idleDue < due) {
            if (idleDue > C().now) C().now = idleDue;
            idle->idleDue = -1;
            msgObject m(TM_IDLE, 0, 0);
            m.m_idle = true;
            Enqueue(idle, std::move(m));
        } else {
            if (due > C().now) C().now = due;
            if (!t->queued) QueueExpiry(*t);
            t->due += t->period;
            if (t->due <= C().now) t->due = C().now + t->period;
        }
        any = true;
        if (onlyOne) return true;
    }
}

}  // namespace

int64_t NowLocked() { return C().now; }

void RemoveQueuedExpiry(ThreadCore* owner, UINT_PTR id) {
    auto& q = owner->queue;
    q.erase(std::remove_if(q.begin(), q.end(),
                           [&](const QMsg& m) { return m.msg.m_timerExpiry && m.msg.wParam == id; }),
            q.end());
    if (Timer* t = FindTimer(owner, id)) t->queued = false;
}

void DropTimersOf(ThreadCore* owner) {
    auto& v = C().timers;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const Timer& t) { return t.owner == owner; }), v.end());
}

void ResetTimers() {
    std::lock_guard<std::recursive_mutex> lk(Mu());
    C().timers.clear();
    C().now = 0;
    C().order = 0;
    C().epoch = 1704067200;
    C().tzOffset = 0;
}

void ExpiryDelivered(ThreadCore* owner, UINT_PTR id, std::function<int(msgObject&)>* callbackOut) {
    Timer* t = FindTimer(owner, id);
    if (!t) return;
    t->queued = false;
    if (callbackOut) *callbackOut = t->callback;
}

int64_t Now() {
    std::lock_guard<std::recursive_mutex> lk(Mu());
    return C().now;
}

void Advance(int64_t ms) {
    int64_t target;
    {
        std::lock_guard<std::recursive_mutex> lk(Mu());
        target = C().now + (ms > 0 ? ms : 0);
    }
    RunUntilIdle();
    while (StepTo(target, true)) {
        NoteStimulus();
        RunUntilIdle();
    }
    std::lock_guard<std::recursive_mutex> lk(Mu());
    if (C().now < target) C().now = target;
}

void SleepClock(int64_t ms) {
    int64_t target;
    {
        std::lock_guard<std::recursive_mutex> lk(Mu());
        target = C().now + (ms > 0 ? ms : 0);
    }
    StepTo(target, false);
    std::lock_guard<std::recursive_mutex> lk(Mu());
    if (C().now < target) C().now = target;
}

void SetWallTime(time_t epoch) {
    std::lock_guard<std::recursive_mutex> lk(Mu());
    C().epoch = epoch - (time_t)(C().now / 1000);
}

time_t WallTime() {
    std::lock_guard<std::recursive_mutex> lk(Mu());
    return C().epoch + (time_t)(C().now / 1000);
}

void SetTimeZoneOffset(long seconds) {
    std::lock_guard<std::recursive_mutex> lk(Mu());
    C().tzOffset = seconds;
}

long TimeZoneOffset() {
    std::lock_guard<std::recursive_mutex> lk(Mu());
    return C().tzOffset;
}

}  // namespace host

bool timerSetThreadTimer(UINT_PTR id, int ms) { return host::SetTimerOn(host::CurrentCore(), id, ms, 0, nullptr); }

bool timerKillThreadTimer(UINT_PTR id) { return host::KillTimerOn(host::CurrentCore(), id); }

int rirGetTickCount() { return (int)(host::Now() & INT_MAX); }

void rirSleep(int ms) {
    host::Event e;
    e.kind = host::EvKind::Sleep;
    e.value = ms;
    host::Record(e);
    host::SleepClock(ms);
}

namespace RIR_MsgQueueHelper {

chThreadTimer::~chThreadTimer() { KillTimer(); }

bool chThreadTimer::SetTimerFn(int64_t ms, void* arg, std::function<int(msgObject&)> fn) {
    m_running = host::SetTimerOn(host::CurrentCore(), (UINT_PTR)this, ms, (LPARAM)arg, std::move(fn));
    return m_running;
}

void chThreadTimer::KillTimer() {
    if (!m_running) return;
    m_running = false;
    std::lock_guard<std::recursive_mutex> lk(host::Mu());
    // The owner is whichever thread set it.
    for (host::Timer& t : host::C().timers)
        if (t.id == (UINT_PTR)this) {
            host::KillTimerOn(t.owner, t.id);
            break;
        }
}

bool chThreadTimer::IsTimerRuning() const { return m_running; }

}  // namespace RIR_MsgQueueHelper

namespace plat_time {

time_t Time(time_t* out) {
    time_t t = host::WallTime();
    if (out) *out = t;
    return t;
}

int GetTimeOfDay(struct timeval* tv) {
    if (!tv) return -1;
    int64_t now = host::Now();
    tv->tv_sec = host::WallTime();
    tv->tv_usec = (suseconds_t)((now % 1000) * 1000);
    return 0;
}

struct tm* LocalTime(const time_t* t, struct tm* out) {
    if (!t || !out) return nullptr;
    time_t shifted = *t + host::TimeZoneOffset();
    return gmtime_r(&shifted, out);
}

int USleep(unsigned usec) {
    rirSleep((int)((usec + 999) / 1000));
    return 0;
}

}  // namespace plat_time
