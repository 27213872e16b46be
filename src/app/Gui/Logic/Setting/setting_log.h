// Logging of the settings: module 8 of the GUI application's log.
#pragma once

#include "rir/rir_misc.h"

#define SETTING_LOG_MODULE 8
#define SETTING_WARN(...) app_log(SETTING_LOG_MODULE, 4, __VA_ARGS__)
#define SETTING_INFO(...) app_log(SETTING_LOG_MODULE, 6, __VA_ARGS__)
#define SETTING_ERROR(...) app_log(SETTING_LOG_MODULE, 3, __VA_ARGS__)
