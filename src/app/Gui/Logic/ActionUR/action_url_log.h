// Logging of the action URL and URI: module 12 of the GUI application's log.
#pragma once

#include "rir/rir_misc.h"

#define AU_LOG_MODULE 12
#define AU_INFO(...) app_log(AU_LOG_MODULE, 6, __VA_ARGS__)
#define AU_WARN(...) app_log(AU_LOG_MODULE, 4, __VA_ARGS__)
