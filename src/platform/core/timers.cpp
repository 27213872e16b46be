// Thread timers on the virtual clock, sleeps and time wrappers.
#include <chrono>
#include <thread>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <string>

#include "host/clock.h"
#include "host/recorder.h"
#include "internal.h"
#include "plat/plat_time.h"
#include "rir/rir_timer.h"

namespace host {

namespace {

// Keeps a virtual millisecond clock and the thread timers that fall due on it. Advance and
// SleepClock move time forward through StepTo, which steps the clock to each due time, queues a
// message and rearms the timer. Advance runs the message loops after each step, while SleepClock
// queues without dispatching anything. Wall time is derived from the same clock. All of this sits
// in one Clock reached through C() and is touched under CoreLock, and Fail is called only after
// that lock is released.
struct Timer {
    ThreadCore* owner = nullptr;
    UINT_PTR id = 0;
    // At least 1, because SetTimerOn raises smaller values; StepTo divides by it.
    int64_t period = 1;
    // Absolute virtual time; INT64_MAX means the timer will not fall due again, and StepTo skips
    // it.
    int64_t due = 0;
    // Breaks ties between timers due at the same time: the one set earlier goes first.
    uint64_t order = 0;
    // True while an expiry waits in the owner's queue; StepTo adds no second message until it is
    // cleared.
    bool queued = false;
    LPARAM arg = 0;
    std::function<int(msgObject&)> callback;  // chThreadTimer
};

// More timer expiries than this in one advance or sleep is a storm.
const size_t kStormGuard = 100000;

struct Clock {
    int64_t now = 0;
    // The wall clock read wallSet when the virtual clock stood at wallAt.
    time_t wallSet = 1704067200;  // 2024-01-01T00:00:00Z
    int64_t wallAt = 0;
    long tzOffset = 0;
    uint64_t order = 0;
    std::vector<Timer> timers;
};

Clock& C() {
    static Clock* c = new Clock();
    return *c;
}

// a + b, false when it leaves the clock's range.
bool AddTime(int64_t a, int64_t b, int64_t* out) { return !__builtin_add_overflow(a, b, out); }

std::string TooLate(int64_t now, int64_t ms) {
    return std::to_string(ms) + " ms after " + std::to_string(now) + " ms overflows the virtual clock";
}

Timer* FindTimer(const CoreLock&, ThreadCore* owner, UINT_PTR id) {
    for (Timer& t : C().timers)
        if (t.owner == owner && t.id == id) return &t;
    return nullptr;
}

// Setting an id that already exists for this thread replaces the timer in place: period, argument
// and callback change, and a fresh order number puts it behind others due at the same moment.
bool SetTimerOn(ThreadCore* owner, UINT_PTR id, int64_t ms, LPARAM arg, std::function<int(msgObject&)> cb) {
    if (!owner) return false;
    if (ms < 1) ms = 1;
    std::string refused;
    {
        CoreLock lk;
        int64_t due;
        if (!AddTime(C().now, ms, &due)) {
            refused = "timer interval " + TooLate(C().now, ms);
        } else {
            Timer* t = FindTimer(lk, owner, id);
            if (!t) {
                C().timers.push_back(Timer());
                t = &C().timers.back();
                t->owner = owner;
                t->id = id;
            } else if (t->queued) {
                // An expiry queued under the old setting must not be delivered as one of the new
                // setting.
                RemoveQueuedExpiry(lk, owner, id);
            }
            t->period = ms;
            t->due = due;
            t->order = ++C().order;
            t->queued = false;
            t->arg = arg;
            t->callback = std::move(cb);
            return true;
        }
    }
    // Reached only on overflow, with the lock released and no timer changed.
    Fail(refused);
    return false;
}

bool KillTimerOn(const CoreLock& lk, ThreadCore* owner, UINT_PTR id) {
    auto& v = C().timers;
    auto it = std::find_if(v.begin(), v.end(), [&](const Timer& t) { return t.owner == owner && t.id == id; });
    if (it == v.end()) return false;
    // The waiting message goes before the timer is erased; otherwise it would be delivered for a
    // timer that no longer exists.
    if (it->queued) RemoveQueuedExpiry(lk, owner, id);
    v.erase(it);
    return true;
}

void QueueExpiry(const CoreLock& lk, Timer& t) {
    msgObject m(TM_TIMER, t.id, t.arg);
    m.m_delivery = msgObject::Delivery::Timer;
    m.m_from = t.owner->name;
    // The flag follows Enqueue's result, so a message that was not accepted does not block the
    // next expiry.
    t.queued = Enqueue(lk, t.owner, std::move(m));
}

// The local thread whose idle wake-up falls due first, at or before limit.
ThreadCore* NextIdle(const CoreLock& lk, int64_t limit, int64_t* due) {
    ThreadCore* best = nullptr;
    // A negative idleDue means no wake-up is pending. The strict comparison lets the first thread
    // in Cores order win a tie, and *due is written only when a thread is found.
    for (ThreadCore* c : Cores(lk))
        if (c->kind == ThreadCore::Local && c->idleDue >= 0 && c->idleDue <= limit && (!best || c->idleDue < *due)) {
            best = c;
            *due = c->idleDue;
        }
    return best;
}

// The timer's next expiry after the one at t.due. One that would fall beyond
// the clock's range never comes.
void Rearm(Timer& t) {
    // Normally the next expiry is due plus period, so 300 with period 100 gives 400 and the rhythm
    // does not drift. If that is still not past the clock, say at 1000, the period counts from the
    // clock instead and gives 1100.
    if (!AddTime(t.due, t.period, &t.due) || (t.due <= C().now && !AddTime(C().now, t.period, &t.due)))
        t.due = INT64_MAX;
}

enum class Step { None, Queued, Storm };

// Queues what falls due up to `limit` without dispatching (Advance pumps
// after each with onlyOne). A sleep queues at most one expiry per timer, so
// the periods it passes are skipped in one step.
Step StepTo(const CoreLock& lk, int64_t limit, bool onlyOne, size_t* walked, std::string* storm) {
    Step any = Step::None;
    for (;;) {
        Timer* t = nullptr;
        int64_t due = INT64_MAX, idleDue = INT64_MAX;
        for (Timer& x : C().timers)
            if (x.due <= limit && x.due < INT64_MAX &&
                (!t || x.due < t->due || (x.due == t->due && x.order < t->order)))
                t = &x;
        if (t) due = t->due;
        ThreadCore* idle = NextIdle(lk, limit, &idleDue);
        if (!t && !idle) return any;
        // The count belongs to the caller, so an Advance adds up its steps across many calls
        // instead of starting again at each one.
        if (++*walked > kStormGuard) {
            *storm = "timer storm: more than " + std::to_string(kStormGuard) + " expiries in one step of the clock, at " +
                     std::to_string(C().now) + " ms;" +
                     (t && (!idle || due <= idleDue) ? " " + t->owner->name + " timer " + Hex((unsigned)t->id)
                                                     : " " + idle->name + " idle");
            return Step::Storm;
        }
        // On a tie the timer goes first; the idle wake-up is taken in a later round.
        if (idle && idleDue < due) {
            // A due time may already lie behind the clock, which must not run backwards.
            if (idleDue > C().now) C().now = idleDue;
            // The wake-up is used up here; left in place, it would be found again in the next
            // round.
            idle->idleDue = -1;
            msgObject m(TM_IDLE, 0, 0);
            m.m_delivery = msgObject::Delivery::Idle;
            Enqueue(lk, idle, std::move(m));
        } else {
            if (due > C().now) C().now = due;
            // A timer whose last expiry is still waiting is only rearmed.
            if (!t->queued) QueueExpiry(lk, *t);
            Rearm(*t);
            if (!onlyOne && t->queued && t->due <= limit) {
                // Blocked: the expiries up to limit fold into the queued one.
                int64_t skip = (limit - t->due) / t->period + 1;
                int64_t ahead;
                if (__builtin_mul_overflow(skip, t->period, &ahead) || !AddTime(t->due, ahead, &t->due))
                    t->due = INT64_MAX;
            }
        }
        any = Step::Queued;
        if (onlyOne) return any;
    }
}

// The clock's target after ms, or false (reported) when it leaves the range.
bool Target(const char* what, int64_t ms, int64_t* target) {
    std::string refused;
    {
        CoreLock lk;
        // A negative ms counts as 0, so the target never lies behind the clock.
        if (AddTime(C().now, ms > 0 ? ms : 0, target)) return true;
        refused = std::string(what) + " of " + TooLate(C().now, ms);
    }
    Fail(refused);
    return false;
}

}  // namespace

int64_t Now(const CoreLock&) { return C().now; }

void RemoveQueuedExpiry(const CoreLock& lk, ThreadCore* owner, UINT_PTR id) {
    owner->queue.RemoveExpiry(id);
    // The flag must fall together with the message, or StepTo would take the expiry as still
    // waiting and queue no more.
    if (Timer* t = FindTimer(lk, owner, id)) t->queued = false;
}

void DropTimersOf(const CoreLock&, ThreadCore* owner) {
    auto& v = C().timers;
    // Only the timers go; messages already in the owner's queue are not touched here.
    v.erase(std::remove_if(v.begin(), v.end(), [&](const Timer& t) { return t.owner == owner; }), v.end());
}

void ResetTimers() {
    CoreLock lk;
    // Drops every timer and puts the virtual clock, wall clock and zone offset back to their
    // defaults.
    C() = Clock();
}

void ExpiryDelivered(const CoreLock& lk, ThreadCore* owner, UINT_PTR id, std::function<int(msgObject&)>* callbackOut) {
    Timer* t = FindTimer(lk, owner, id);
    if (!t) return;
    t->queued = false;
    // The callback is copied out, so it stays usable if the timer is later killed or set again.
    // With no such timer, callbackOut is left as it was.
    if (callbackOut) *callbackOut = t->callback;
}

size_t LiveTimerCount() {
    CoreLock lk;
    return C().timers.size();
}

int64_t Now() {
    CoreLock lk;
    return C().now;
}

void Advance(int64_t ms) {
    int64_t target;
    if (!Target("advance", ms, &target)) return;
    // Waiting work runs before time moves, so a timer it sets can still fall due within this
    // advance.
    RunUntilIdle();
    size_t walked = 0;
    std::string storm;
    for (;;) {
        Step s;
        {
            CoreLock lk;
            s = StepTo(lk, target, true, &walked, &storm);
        }
        if (s == Step::Storm) {
            Fail(storm);
            return;  // the clock stays where the storm began
        }
        if (s == Step::None) break;
        NoteStimulus();
        RunUntilIdle();
    }
    CoreLock lk;
    // A handler may itself have slept past the target, so the clock is only ever moved forward
    // here.
    if (C().now < target) C().now = target;
}

// The sleeping thread dispatches nothing, so a 100 ms timer leaves one waiting message after a
// 1000 ms sleep, not ten.
void SleepClock(int64_t ms) {
    int64_t target;
    if (!Target("sleep", ms, &target)) return;
    size_t walked = 0;
    std::string storm;
    {
        CoreLock lk;
        if (StepTo(lk, target, false, &walked, &storm) != Step::Storm) {
            if (C().now < target) C().now = target;
            return;
        }
    }
    Fail(storm);
}

void SetWallTime(time_t epoch) {
    CoreLock lk;
    C().wallSet = epoch;
    // Both values are set together: wall time is wallSet plus the virtual time passed since
    // wallAt.
    C().wallAt = C().now;
}

namespace {
// Milliseconds since the wall clock was set.
int64_t WallElapsed(const CoreLock&) { return C().now - C().wallAt; }
}  // namespace

time_t WallTime() {
    CoreLock lk;
    return C().wallSet + (time_t)(WallElapsed(lk) / 1000);
}

void SetTimeZoneOffset(long seconds) {
    CoreLock lk;
    C().tzOffset = seconds;
}

long TimeZoneOffset() {
    CoreLock lk;
    return C().tzOffset;
}

// The zone's name as a numeric abbreviation ("+01", "-0330", "UTC"); each
// name is kept for the process's life, since struct tm points at it.
const char* ZoneName(long offset) {
    static std::map<long, std::string>* names = new std::map<long, std::string>();
    CoreLock lk;
    // Map nodes do not move when others are added, so the pointers handed out earlier stay valid.
    auto it = names->find(offset);
    if (it != names->end()) return it->second.c_str();
    std::string n = "UTC";
    if (offset != 0) {
        // The sign is printed separately. An offset of 19800 gives 5 hours and 30 minutes, so
        // "+0530"; seconds appear only when they are not zero, as in 3661, "+010101".
        long a = offset < 0 ? -offset : offset;
        char buf[64];
        if (a % 60)
            snprintf(buf, sizeof buf, "%c%02ld%02ld%02ld", offset < 0 ? '-' : '+', a / 3600, a / 60 % 60, a % 60);
        else if (a % 3600)
            snprintf(buf, sizeof buf, "%c%02ld%02ld", offset < 0 ? '-' : '+', a / 3600, a / 60 % 60);
        else
            snprintf(buf, sizeof buf, "%c%02ld", offset < 0 ? '-' : '+', a / 3600);
        n = buf;
    }
    return names->emplace(offset, n).first->second.c_str();
}

}  // namespace host

bool timerSetThreadTimer(UINT_PTR id, int ms) { return host::SetTimerOn(host::CurrentCore(), id, ms, 0, nullptr); }

bool timerKillThreadTimer(UINT_PTR id) {
    host::CoreLock lk;
    return host::KillTimerOn(lk, host::CurrentCore(lk), id);
}

// Keeps the low 31 bits, so the count is never negative and wraps to 0 after 2147483647.
int rirGetTickCount() { return (int)(host::Now() & INT_MAX); }

void rirSleep(int ms) {
    host::Event e;
    e.kind = host::EvKind::Sleep;
    e.value = ms;
    // Recorded before the clock moves, so the sleep comes ahead of anything its time passing
    // causes.
    host::Record(e);
    host::SleepClock(ms);
}

namespace RIR_MsgQueueHelper {

chThreadTimer::~chThreadTimer() { KillTimer(); }

bool chThreadTimer::SetTimerFn(int64_t ms, void* arg, std::function<int(msgObject&)> fn) {
    // The object's own address is the timer id, so the object must stay where it is while the
    // timer runs.
    m_running = host::SetTimerOn(host::CurrentCore(), (UINT_PTR)this, ms, (LPARAM)arg, std::move(fn));
    return m_running;
}

void chThreadTimer::KillTimer() {
    if (!m_running) return;
    m_running = false;
    host::CoreLock lk;
    // The owner is whichever thread set it.
    for (host::Timer& t : host::C().timers)
        if (t.id == (UINT_PTR)this) {
            // The kill erases from the vector being walked, so the loop has to stop right after
            // it.
            host::KillTimerOn(lk, t.owner, t.id);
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
    host::CoreLock lk;
    // Seconds and microseconds come from one reading under one lock. An elapsed 2500 ms adds 2
    // seconds and gives 500000 microseconds.
    int64_t elapsed = host::WallElapsed(lk);
    tv->tv_sec = host::C().wallSet + (time_t)(elapsed / 1000);
    tv->tv_usec = (suseconds_t)((elapsed % 1000) * 1000);
    return 0;
}

struct tm* LocalTime(const time_t* t, struct tm* out) {
    if (!t || !out) return nullptr;
    long offset = host::TimeZoneOffset();
    // The offset is added first and the sum split as UTC: time 0 with offset 3600 reads 01:00.
    // gmtime_r fills in UTC's zone fields, so they are overwritten afterwards.
    time_t shifted = *t + offset;
    if (!gmtime_r(&shifted, out)) return nullptr;
    out->tm_gmtoff = offset;
    out->tm_zone = host::ZoneName(offset);
    return out;
}

// Blocks the calling thread in real time; the virtual clock does not move.
void RealTimeWait(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int USleep(unsigned usec) {
    // Rounds up to whole milliseconds: 1 and 1000 both sleep 1 ms, 1500 sleeps 2.
    rirSleep((int)((usec + 999) / 1000));
    return 0;
}

}  // namespace plat_time
