// Shared state of the platform core (not for the logic).
#pragma once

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
#include "rir/rir_msg.h"

namespace host {

struct ReplySlot {
    bool answered = false;
    int value = 0;
    bool done = false;
    UINT id = 0;
    std::condition_variable_any cv;
};

struct QMsg {
    uint64_t seq = 0;
    msgObject msg;
};

class ThreadCore {
public:
    enum Kind { Dalmor, Local, Peer };
    std::string name;
    RIR_MsgQueueHelper::chThreadBase* obj = nullptr;
    Kind kind = Peer;
    unsigned long taskId = 0;
    std::deque<QMsg> queue;
    bool busy = false;        // a handler runs on it (threaded mode)
    int64_t idleDue = -1;     // virtual time of the next idle wake-up
    std::function<void(msgObject&)> reaction;  // peers
    // Threaded mode.
    std::thread os;
    std::condition_variable_any cv;
    bool stop = false;
    bool osRunning = false;
};

struct Timer {
    ThreadCore* owner = nullptr;
    UINT_PTR id = 0;
    int64_t period = 1;
    int64_t due = 0;
    uint64_t order = 0;
    bool queued = false;
    LPARAM arg = 0;
    std::function<int(msgObject&)> callback;  // chThreadTimer
};

// One lock guards threads, queues, timers and the clock.
std::recursive_mutex& Mu();
std::condition_variable_any& IdleCv();

// The thread the caller runs on: its RIR thread, "app_Dalmor" outside any
// handler, null on a plain thread.
ThreadCore* CurrentCore();
ThreadCore* DalmorCore();
ThreadCore* FindCore(const std::string& name);  // locked by the caller
std::vector<ThreadCore*>& Cores();              // locked by the caller

// Queues a message (the lock is taken inside). False when the thread is gone.
bool Enqueue(ThreadCore* target, msgObject msg);
// Runs one message on its thread with the identity switched.
void Deliver(ThreadCore* core, msgObject& msg);

// Timers (timers.cpp); called with the lock held.
void RemoveQueuedExpiry(ThreadCore* owner, UINT_PTR id);
void DropTimersOf(ThreadCore* owner);
void ResetTimers();
int64_t NowLocked();
// After delivering an expiry: it may be queued again.
void ExpiryDelivered(ThreadCore* owner, UINT_PTR id, std::function<int(msgObject&)>* callbackOut);

// A notification to the GUI: recorded, then queued to "app_Dalmor".
bool NotifyDalmor(bool flag, UINT id, WPARAM w, LPARAM l, int size, const void* data);

// Reads a whole stream and closes it; false for a null stream or a read error.
bool ReadStream(FILE* f, std::string& out);

void ResetThreads();
void ResetRecorder();
void ResetFs();
void ResetProc();
void ResetMsgHandlers();
// Dispatch of a message on "app_Dalmor" to the registered handlers.
void DispatchToHandlers(msgObject& msg);
void DispatchToGuiSink(msgObject& msg);

}  // namespace host
