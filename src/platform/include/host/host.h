// Control of the host platform: reset, mode, pump, failures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "rir/rir_msg.h"

namespace host {

// Everything back to a clean start: queues, timers, handlers, peers, clock,
// recorder, configuration and INI caches. The root stays.
void ResetPlatform();
// Modules above the core (configuration store, GUI stand-in, device library)
// register what ResetPlatform must clear as well.
void AddResetHook(std::function<void()> fn);

// Reports a failure of the platform itself (message storm, time-out). The
// test kit makes it a test failure; by default it prints and aborts.
void Fail(const std::string& what);
void SetFailureHandler(std::function<void(const std::string&)> fn);

// How long a wait for another thread may take: WaitIdle, and a synchronous
// send in threaded mode.
constexpr int kTimeoutMs = 5000;

enum class Mode { Deterministic, Threaded };
void SetMode(Mode mode);
Mode GetMode();

// Deterministic mode: dispatch the globally oldest queued message.
bool PumpOne();
// Pump until every queue is empty; a storm of more than guard messages fails.
size_t RunUntilIdle(size_t guard = 100000);
// Threaded mode: run "app_Dalmor"'s queue until every thread is idle. The
// thread that set the mode is "app_Dalmor": it runs that queue and the peers';
// a synchronous send from any other OS thread waits for that thread to run it.
// The time-out is real time, scaled by TimeFactor().
bool WaitIdle(int timeoutMs = kTimeoutMs);
// Every real (wall-clock) time-out is multiplied by LOGIC_TIME_FACTOR, a whole
// number from 1 to 1000 (anything else counts as 1), so that slow emulation
// does not fail a test that passes natively.
int TimeFactor();

// Left-over state after a reset (a fuzz target's check): the timers set on
// every thread and not killed, and the message-handler registrations.
size_t LiveTimerCount();
size_t HandlerRegistrationCount();

// A library's callback as from the library's own thread: on the caller's
// thread in deterministic mode, on a plain thread of its own in threaded mode
// (waited for). False when that thread could not start.
bool RunOnLibraryThread(const std::function<void()>& fn);

// Name of the RIR thread the caller runs on ("app_Dalmor" outside any handler).
std::string CurrentThreadName();

// The GUI application's own reaction to a message on "app_Dalmor" (after the handlers).
void SetGuiSink(std::function<void(msgObject&)> fn);

// Peer threads of other processes: they record what they receive.
void AddPeer(const std::string& name);
void RemovePeer(const std::string& name);
bool HasThread(const std::string& name);
// A peer's reaction to each message it receives (runs on the peer thread).
void SetPeerReaction(const std::string& name, std::function<void(msgObject&)> fn);
// "app_sipClient0".."5", "app_PSTN", "app_sipServer", "vaServer", "autoServer".
void InstallStandardPeers();

// A message from outside, queued to a thread as if another process posted it.
bool Post(const std::string& thread, UINT id, WPARAM w, LPARAM l, const void* data = nullptr, int size = 0,
          const std::string& from = "outside");
// A synchronous message from outside; the first reply, or no value when nobody answered.
struct SendResult {
    bool answered = false;
    int value = 0;
};
SendResult Send(const std::string& thread, UINT id, WPARAM w, LPARAM l, const void* data = nullptr, int size = 0,
                const std::string& from = "outside");
// A broadcast from outside.
void Broadcast(UINT id, WPARAM w, LPARAM l, const std::string& from = "outside");

}  // namespace host
