// Shared state of the platform core (not for the logic).
#pragma once

#include <sys/stat.h>

#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/stimulus.h"
#include "plat/plat_fs.h"
#include "rir/rir_msg.h"

namespace host {

// Registers the secret part of a message's extra data that the message list
// marks (MSG_SECRET), before the message is recorded.
void AddMessageSecret(const std::string& thread, UINT id, const void* data, int size);

// The core's one lock: threads, queues, timers and the clock. A function that
// needs it held takes a `const CoreLock&`, so the compiler checks the caller
// holds it. The lock is not recursive; nothing under it calls a listener, a
// handler, a reaction, the failure handler or the recorder.
class CoreLock {
public:
    CoreLock();
    ~CoreLock() = default;
    CoreLock(const CoreLock&) = delete;
    CoreLock& operator=(const CoreLock&) = delete;
    // Waits at most ms for cv; the lock is held again when it returns.
    void Wait(std::condition_variable& cv, int ms) const;

private:
    mutable std::unique_lock<std::mutex> lk_;
};

// The sender's side of a synchronous send.
struct ReplySlot {
    bool answered = false;  // the first reply is taken
    bool replied = false;   // ... and recorded: the sender may go on
    bool done = false;      // delivered (or given up): later replies are late
    int value = 0;
    UINT id = 0;
    std::condition_variable cv;
};

struct QMsg {
    uint64_t seq = 0;
    msgObject msg;
};

// A thread's FIFO queue.
class MsgQueue {
public:
    bool Empty() const { return q_.empty(); }
    const QMsg& Front() const { return q_.front(); }
    void Push(QMsg m) { q_.push_back(std::move(m)); }
    msgObject Pop();
    // Takes out the queued expiry of a timer.
    void RemoveExpiry(UINT_PTR id);
    // Empties the queue; a sender waiting on a queued send gets no answer.
    void Clear(const CoreLock&);

private:
    std::deque<QMsg> q_;
};

class ThreadCore {
public:
    enum Kind { Dalmor, Local, Peer };
    std::string name;
    RIR_MsgQueueHelper::chThreadBase* obj = nullptr;
    Kind kind = Peer;
    bool registered = false;  // reachable for posts
    unsigned long taskId = 0;
    MsgQueue queue;
    bool busy = false;        // a handler runs on it (threaded mode)
    int64_t idleDue = -1;     // virtual time of the next idle wake-up
    std::function<void(msgObject&)> reaction;  // peers
    // Threaded mode.
    std::thread os;
    std::condition_variable cv;
    bool stop = false;
    bool osRunning = false;
    // The OS thread that runs this queue is blocked in a send to that thread's
    // queue (threaded mode; kept on the thread that owns the OS thread).
    ThreadCore* waitsOn = nullptr;
};

// The host's side of the RIR thread classes.
class ThreadAccess {
public:
    static ThreadCore* Core(const RIR_MsgQueueHelper::chThreadBase* t) { return t->m_core; }
    static void SetCore(RIR_MsgQueueHelper::chThreadBase* t, ThreadCore* c) { t->m_core = c; }
    static void Deliver(RIR_MsgQueueHelper::chThreadBase* t, msgObject& m) { t->HostDeliver(m); }
    static const std::string& Name(const RIR_MsgQueueHelper::chThreadLocal* t) { return t->m_name; }
    static void SetName(RIR_MsgQueueHelper::chThreadLocal* t, const std::string& n) { t->m_name = n; }
};

// The thread the caller runs on: its RIR thread, "app_Dalmor" outside any
// handler, null on a plain thread.
ThreadCore* CurrentCore();
ThreadCore* CurrentCore(const CoreLock&);
ThreadCore* DalmorCore(const CoreLock&);
ThreadCore* FindCore(const CoreLock&, const std::string& name);
// A peer of that name that was removed (null when there is a live one).
ThreadCore* FindRemovedPeer(const CoreLock&, const std::string& name);
// The live thread of that name, else the removed peer (posts to it are dropped).
ThreadCore* Addressee(const std::string& name);
std::vector<ThreadCore*>& Cores(const CoreLock&);
std::string CurrentThreadName(const CoreLock&);
Mode ModeOf(const CoreLock&);
void MarkPlainThread();

// Runs code as another RIR thread on this OS thread.
class IdentitySwitch {
public:
    explicit IdentitySwitch(ThreadCore* c);
    ~IdentitySwitch();
    IdentitySwitch(const IdentitySwitch&) = delete;
    IdentitySwitch& operator=(const IdentitySwitch&) = delete;

private:
    ThreadCore* saved_;
};

// Queues a message. False when the thread is gone.
bool Enqueue(const CoreLock&, ThreadCore* target, msgObject msg);
// Runs one message on its thread with the identity switched.
void Deliver(ThreadCore* core, msgObject& msg);
// Threaded mode: the queue of c runs on an OS thread of its own.
bool OwnOsThread(const CoreLock&, const ThreadCore* c);
// Threaded mode: the queue that the calling OS thread runs (the worker's own,
// or "app_Dalmor"'s on the thread that set the mode); null for any other.
ThreadCore* HomeOfCaller(const CoreLock&);
ThreadCore* HomeOf(const CoreLock&, ThreadCore* c);

// Messages between threads (delivery.cpp); each is recorded before it is queued.
bool PostFrom(const std::string& from, ThreadCore* target, UINT id, WPARAM w, LPARAM l, const void* data, int size);
SendResult SendFrom(const std::string& from, ThreadCore* target, UINT id, WPARAM w, LPARAM l, const void* data,
                    int size);
void BroadcastFrom(const std::string& from, UINT id, WPARAM w, LPARAM l);
bool ProxyFrom(ThreadCore* target, UINT id, WPARAM w, LPARAM l, RIR_MsgQueueHelper::chMsgProcesser* processor);
// A notification to the GUI: recorded, then queued to "app_Dalmor".
bool NotifyDalmor(bool flag, UINT id, WPARAM w, LPARAM l, int size, const void* data);

// Local threads (threads.cpp).
bool LaunchLocal(RIR_MsgQueueHelper::chThreadLocal* t);
bool ShutdownLocal(RIR_MsgQueueHelper::chThreadLocal* t);
void ForgetThread(RIR_MsgQueueHelper::chThreadBase* t);
void ForgetLocal(RIR_MsgQueueHelper::chThreadLocal* t);
RIR_MsgQueueHelper::chThreadLocal* LocalByTaskId(unsigned long taskId);

// Timers (timers.cpp).
void RemoveQueuedExpiry(const CoreLock&, ThreadCore* owner, UINT_PTR id);
void DropTimersOf(const CoreLock&, ThreadCore* owner);
void ResetTimers();
int64_t Now(const CoreLock&);
// After delivering an expiry: it may be queued again.
void ExpiryDelivered(const CoreLock&, ThreadCore* owner, UINT_PTR id, std::function<int(msgObject&)>* callbackOut);

// Reads a whole stream and closes it; false for a null stream or a read error.
bool ReadStream(FILE* f, std::string& out);

void ResetThreads();
void ResetRecorder();
void ResetFs();
void ResetProc();
void ResetMsgHandlers();
// Dispatch of a message on "app_Dalmor" to the registered handlers.
// The INI-section monitors: changed sections are posted to their threads
// (once per stimulus epoch; called by the pump).
void PollRegistryMonitors();

void DispatchToHandlers(msgObject& msg);
void DispatchToGuiSink(msgObject& msg);

}  // namespace host

namespace hostfs {

// hostfs::Map, also telling what lstat said of the mapped path when that came
// for free: *leafState 1 (in *leaf: it exists and is no link), 0 (it does not
// exist) or -1 (not known). epochDirs: folders already found free of links in
// this stimulus epoch are not looked at again.
std::string MapStat(const std::string& logical, struct stat* leaf, int* leafState, bool epochDirs);

long long TimeNs(const struct timespec& t);
// The stamp of what stat or lstat said: a regular file's, else none.
plat_fs::Stamp StampOfStat(const struct stat& st);

}  // namespace hostfs
