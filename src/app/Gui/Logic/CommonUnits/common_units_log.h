// Logging of the common units: module 22 of the GUI application's log.
#pragma once

#include "rir/rir_misc.h"

#define CU_LOG_MODULE 22
#define CU_LOG_ERROR 3
#define CU_LOG_WARNING 4
#define CU_LOG_INFO 6
#define CU_INFO(...) app_log(CU_LOG_MODULE, CU_LOG_INFO, __VA_ARGS__)
#define CU_WARN(...) app_log(CU_LOG_MODULE, CU_LOG_WARNING, __VA_ARGS__)
