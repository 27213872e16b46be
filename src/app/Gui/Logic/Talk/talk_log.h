// Logging of call control: module 3 of the GUI application's log.
#pragma once

#include "rir/rir_misc.h"

#define TALK_LOG_MODULE 3
#define TALK_LOG_WARNING 4
#define TALK_LOG_INFO 6
#define TALK_INFO(...) app_log(TALK_LOG_MODULE, TALK_LOG_INFO, __VA_ARGS__)
#define TALK_WARNING(...) app_log(TALK_LOG_MODULE, TALK_LOG_WARNING, __VA_ARGS__)
