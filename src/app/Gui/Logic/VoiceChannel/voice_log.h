// Logging of the voice channel: module 38 of the GUI application's log.
#pragma once

#include "rir/rir_misc.h"

#define VOICE_LOG_MODULE 38
#define VOICE_LOG_WARNING 4
#define VOICE_LOG_INFO 6
#define VOICE_INFO(...) app_log(VOICE_LOG_MODULE, VOICE_LOG_INFO, __VA_ARGS__)
#define VOICE_WARNING_LOG(...) app_log(VOICE_LOG_MODULE, VOICE_LOG_WARNING, __VA_ARGS__)
// A warning of the trace service, with the source position.
#define VOICE_WARN(text) rirWarningMessage(0, __FILE__, __LINE__, text)
