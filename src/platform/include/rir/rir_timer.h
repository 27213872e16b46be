// Thread timers and time of the RIR base library.
#pragma once

#include <cstdint>
#include <functional>

#include "rir/rir_msg.h"

// A periodic timer of the calling thread: each expiry queues TM_TIMER with
// wParam = id to that thread until killed. Setting a running id restarts it.
bool timerSetThreadTimer(UINT_PTR id, int ms);
bool timerKillThreadTimer(UINT_PTR id);

int rirGetTickCount();
void rirSleep(int ms);

namespace RIR_MsgQueueHelper {

// A periodic timer whose expiry calls a member of an object on the owning thread.
class chThreadTimer {
public:
    explicit chThreadTimer(int = 0) {}
    ~chThreadTimer();
    chThreadTimer(const chThreadTimer&) = delete;
    chThreadTimer& operator=(const chThreadTimer&) = delete;

    template <class Obj>
    bool SetTimer(int64_t ms, void* arg, Obj* target, int (Obj::*callback)(msgObject&)) {
        return SetTimerFn(ms, arg, [target, callback](msgObject& m) { return (target->*callback)(m); });
    }
    void KillTimer();
    bool IsTimerRuning() const;

    bool SetTimerFn(int64_t ms, void* arg, std::function<int(msgObject&)> fn);

private:
    bool m_running = false;
};

}  // namespace RIR_MsgQueueHelper
