// Logging of the DSS keys: module 27 of the GUI application's log.
#pragma once

#include "rir/rir_misc.h"

#define DSSKEY_LOG_MODULE 27
#define DSSKEY_ERR(...) app_log(DSSKEY_LOG_MODULE, 3, __VA_ARGS__)
#define DSSKEY_WARN(...) app_log(DSSKEY_LOG_MODULE, 4, __VA_ARGS__)
#define DSSKEY_INFO(...) app_log(DSSKEY_LOG_MODULE, 6, __VA_ARGS__)
