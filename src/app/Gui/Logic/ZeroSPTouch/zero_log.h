// Logging of zero-touch provisioning: module 42 of the GUI application's log.
#pragma once

#include "rir/rir_misc.h"

#define ZERO_LOG_MODULE 42
#define ZERO_WARN(...) app_log(ZERO_LOG_MODULE, 4, __VA_ARGS__)
#define ZERO_INFO(...) app_log(ZERO_LOG_MODULE, 6, __VA_ARGS__)

namespace zero {
// Blocks the calling thread: its own sleep when it runs an RIR thread.
void Sleep(int ms);
}  // namespace zero
