// Logging of forward and DND: module 29 of the GUI application's log.
#pragma once

#include "rir/rir_misc.h"

#define FD_LOG_MODULE 29
#define FD_LOG_WARNING 4
#define FD_LOG_INFO 6
#define FD_INFO(...) app_log(FD_LOG_MODULE, FD_LOG_INFO, __VA_ARGS__)
#define FD_WARNING(...) app_log(FD_LOG_MODULE, FD_LOG_WARNING, __VA_ARGS__)
#define FD_INVALID_LINE(line) \
    FD_INFO("Invalid LineId [%d], NUM[%d]! File:[%s] Line:[%d]\n", (int)(line), FD_ACCOUNT_NUM, __FILE_NAME__, __LINE__)
#define FD_NULL_POINTER() FD_INFO("Unexpected NULL pointer ! File:[%s] Line:[%d]\n", __FILE_NAME__, __LINE__)

// Six SIP accounts; 4369 names all of them at once.
#define FD_ACCOUNT_NUM 6
#define FD_ALL_LINES 4369

// Sync-send types: bits of the pending masks and of every types argument.
enum { SYNC_ACTION_URL = 1, SYNC_FEATURE_CODE = 2, SYNC_SERVER = 4, SYNC_ALL = 255 };
