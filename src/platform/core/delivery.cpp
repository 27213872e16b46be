// Delivery of posts, sends, replies, broadcasts and notifications, and their
// events. Each is recorded before it is queued, so a transcript never shows a
// reaction ahead of its cause.
#include <chrono>

#include "host/recorder.h"
#include "internal.h"

using namespace RIR_MsgQueueHelper;

namespace host {

namespace {
// Real time, so stretched under slow emulation like every other real time-out.
long long SendTimeoutMs() { return (long long)kTimeoutMs * TimeFactor(); }
}  // namespace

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

// The target's name and whether it still takes messages.
bool Reachable(ThreadCore* target, std::string* name) {
    CoreLock lk;
    *name = target->name;
    return target->registered;
}

// Records a post or send to target; one to a removed thread is recorded as
// dropped, and false returned.
bool RecordTo(EvKind kind, const std::string& from, ThreadCore* target, std::string* to, UINT id, WPARAM w,
              LPARAM l, const void* data, int size) {
    bool alive = Reachable(target, to);
    AddMessageSecret(*to, id, data, size);
    if (!RecordingOn()) return alive;
    Event e = MsgEvent(kind, from, *to, id, w, l, data, size);
    if (!alive) e.text = "dropped";
    Record(std::move(e));
    return alive;
}

// Threaded mode: the chain of blocked senders from `there` leads back to the
// caller's own OS thread; returns the names along it ("" when no cycle).
std::string SendCycle(const CoreLock& lk, ThreadCore* me, ThreadCore* there, const std::string& to) {
    if (!me) return "";  // nobody can wait on a thread without a queue
    std::string path = CurrentThreadName(lk) + " -> " + to;
    size_t hops = 0;
    for (ThreadCore* h = there; h->waitsOn; h = h->waitsOn) {
        path += " -> " + h->waitsOn->name;
        if (h->waitsOn == me) return path;
        if (++hops > Cores(lk).size()) break;
    }
    return "";
}

}  // namespace

bool PostFrom(const std::string& from, ThreadCore* target, UINT id, WPARAM w, LPARAM l, const void* data,
              int size) {
    std::string to;
    if (!target || !RecordTo(EvKind::Post, from, target, &to, id, w, l, data, size)) return false;
    msgObject m(id, w, l);
    m.SetExtra(data, size);
    m.m_from = from;
    CoreLock lk;
    return Enqueue(lk, target, std::move(m));
}

SendResult SendFrom(const std::string& from, ThreadCore* target, UINT id, WPARAM w, LPARAM l, const void* data,
                    int size) {
    SendResult r;
    std::string to;
    if (!target || !RecordTo(EvKind::Send, from, target, &to, id, w, l, data, size)) return r;

    auto slot = std::make_shared<ReplySlot>();
    slot->id = id;
    msgObject m(id, w, l);
    m.SetExtra(data, size);
    m.m_from = from;
    m.m_delivery = msgObject::Delivery::Send;
    m.m_reply = slot;

    // Deterministic mode, or a target whose queue this OS thread runs: inline.
    // Otherwise the target's own thread runs it while the sender waits.
    bool inlineRun = true, queued = false;
    ThreadCore* me = nullptr;
    std::string cycle;
    {
        CoreLock lk;
        if (ModeOf(lk) == Mode::Threaded) {
            me = HomeOfCaller(lk);
            ThreadCore* there = HomeOf(lk, target);
            if (me != there) {
                inlineRun = false;
                cycle = SendCycle(lk, me, there, to);
                if (cycle.empty()) queued = Enqueue(lk, target, std::move(m));
                if (queued && me) me->waitsOn = there;
            }
        }
    }
    bool timedOut = false;
    if (inlineRun) {
        Deliver(target, m);
    } else if (!cycle.empty()) {
        Fail("synchronous send would deadlock: " + cycle);
    } else if (queued) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SendTimeoutMs());
        CoreLock lk;
        while (!slot->replied && !slot->done) {
            if (std::chrono::steady_clock::now() > deadline) {
                timedOut = true;
                break;
            }
            lk.Wait(slot->cv, 50);
        }
        if (me) me->waitsOn = nullptr;
    }
    {
        CoreLock lk;
        slot->done = true;
        r.answered = slot->answered;
        r.value = slot->value;
    }
    if (timedOut)
        Fail("synchronous send " + from + " -> " + to + " " + Hex(id) + ": no answer within " +
             std::to_string(SendTimeoutMs()) + " ms");
    if (!r.answered) {
        Event none;
        none.kind = EvKind::Reply;
        none.id = id;
        none.to = to;
        none.hasValue = false;
        Record(std::move(none));
    }
    return r;
}

void BroadcastFrom(const std::string& from, UINT id, WPARAM w, LPARAM l) {
    Record(MsgEvent(EvKind::Broadcast, from, "*", id, w, l, nullptr, 0));
    CoreLock lk;
    DalmorCore(lk);
    for (ThreadCore* c : std::vector<ThreadCore*>(Cores(lk))) {
        msgObject m(id, w, l);
        m.m_from = from;
        m.m_delivery = msgObject::Delivery::Broadcast;
        Enqueue(lk, c, std::move(m));
    }
}

bool ProxyFrom(ThreadCore* target, UINT id, WPARAM w, LPARAM l, chMsgProcesser* processor) {
    std::string to, from = CurrentThreadName();
    if (!Reachable(target, &to)) return false;
    Record(MsgEvent(EvKind::Post, from, to, id, w, l, nullptr, 0));
    msgObject m(id, w, l);
    m.m_delivery = msgObject::Delivery::Proxy;
    m.m_proxy = processor;
    m.m_from = from;
    CoreLock lk;
    return Enqueue(lk, target, std::move(m));
}

// Notifications: recorded when made, then queued to "app_Dalmor" for the
// handlers registered for the id and the GUI.
bool NotifyDalmor(bool flag, UINT id, WPARAM w, LPARAM l, int size, const void* data) {
    msgObject m(id, w, l);
    m.SetExtra(data, size);
    m.m_delivery = msgObject::Delivery::Notify;
    m.m_from = CurrentThreadName();
    if (RecordingOn()) {
        Event e = MsgEvent(EvKind::Notify, m.m_from, "app_Dalmor", id, w, l, data, size);
        e.flag = flag ? 1 : 0;
        Record(std::move(e));
    }
    CoreLock lk;
    return Enqueue(lk, DalmorCore(lk), std::move(m));
}

void Deliver(ThreadCore* core, msgObject& msg) {
    chThreadBase* obj;
    bool peer;
    std::function<int(msgObject&)> callback;
    {
        CoreLock lk;
        obj = core->obj;
        peer = core->kind == ThreadCore::Peer;
        if (msg.m_delivery == msgObject::Delivery::Timer) ExpiryDelivered(lk, core, msg.wParam, &callback);
    }
    if (obj) {
        IdentitySwitch id(core);
        if (msg.m_delivery == msgObject::Delivery::Idle) {
            msgObject idle(TM_IDLE, 0, 0);
            ThreadAccess::Deliver(obj, idle);
            CoreLock lk;
            core->idleDue = idle.lResult > 0 ? Now(lk) + idle.lResult : -1;
            return;
        }
        if (msg.m_delivery == msgObject::Delivery::Proxy && msg.m_proxy && !peer)
            msg.m_proxy->TryThreadMessage(msg);
        else if (callback)
            callback(msg);
        else
            ThreadAccess::Deliver(obj, msg);
    }
    if (msg.m_reply) {
        CoreLock lk;
        msg.m_reply->done = true;
        msg.m_reply->cv.notify_all();
    }
}

ThreadCore* Addressee(const std::string& name) {
    CoreLock lk;
    ThreadCore* c = FindCore(lk, name);
    return c ? c : FindRemovedPeer(lk, name);
}

bool Post(const std::string& thread, UINT id, WPARAM w, LPARAM l, const void* data, int size,
          const std::string& from) {
    NoteStimulus();
    return PostFrom(from, Addressee(thread), id, w, l, data, size);
}

SendResult Send(const std::string& thread, UINT id, WPARAM w, LPARAM l, const void* data, int size,
                const std::string& from) {
    NoteStimulus();
    return SendFrom(from, Addressee(thread), id, w, l, data, size);
}

void Broadcast(UINT id, WPARAM w, LPARAM l, const std::string& from) {
    NoteStimulus();
    BroadcastFrom(from, id, w, l);
}

}  // namespace host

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
    bool first = false;
    if (!m_reply) {
        e.text = "posted, dropped";
    } else {
        host::CoreLock lk;
        if (m_reply->answered || m_reply->done) {
            e.later = true;
        } else {
            m_reply->answered = true;
            m_reply->value = value;
            first = true;
        }
    }
    host::Record(std::move(e));
    if (first) {
        // The sender goes on only once its reply is in the transcript.
        host::CoreLock lk;
        m_reply->replied = true;
        m_reply->cv.notify_all();
    }
}

}  // namespace RIR_MsgQueueHelper
