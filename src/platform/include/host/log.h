// The platform's log sink.
#pragma once

#include <string>

namespace host {
// Lines at or below this level also go to standard error (default 3, or LOGIC_LOG_LEVEL).
void SetStderrLogLevel(int level);
// One log line from a module (a number for app_log, "error"/"warning" for
// reports, "trace" for rirTrace).
void LogLine(const std::string& module, int level, const std::string& text);
}  // namespace host
