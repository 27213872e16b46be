// One sink for logs, traces and error reports: standard error with a level
// filter, and the recorder. Secret values are scrubbed from every line.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/log.h"
#include "host/recorder.h"
#include "internal.h"
#include "rir/rir_misc.h"

namespace host {

namespace {
// Read from the environment once, on first use (a thread-safe static).
std::atomic<int>& StderrLevelRef() {
    static std::atomic<int> level([] {
        const char* env = getenv("LOGIC_LOG_LEVEL");
        // Unset means 3. Text that is not a number makes atoi return 0, so lines of level 0 and
        // below are still printed.
        return env ? atoi(env) : 3;
    }());
    return level;
}

int StderrLevel() { return StderrLevelRef().load(std::memory_order_relaxed); }

// Formats in two passes: the first only measures, the second writes into a string of exactly that
// size.
std::string VFormat(const char* fmt, va_list args) {
    va_list copy;
    // The measuring pass consumes its argument list, so it gets a copy and args stays usable for
    // the second pass.
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // A formatting error yields the bare format string, so the line is not lost.
    if (n < 0) return fmt;
    std::string out((size_t)n, '\0');
    // The extra byte is for the terminator, which lands on the one the string already keeps past
    // its n characters.
    vsnprintf(&out[0], (size_t)n + 1, fmt, args);
    return out;
}
}  // namespace

void SetStderrLogLevel(int level) { StderrLevelRef().store(level, std::memory_order_relaxed); }

// The level limits only what goes to standard error; Record gets the event whatever its level.
void LogLine(const std::string& module, int level, const std::string& text) {
    std::string clean = text;
    while (!clean.empty() && (clean.back() == '\n' || clean.back() == '\r')) clean.pop_back();
    Event e;
    e.kind = EvKind::Log;
    e.name = module;
    e.value = level;
    e.text = clean;
    Record(e);
    if (level <= StderrLevel()) fprintf(stderr, "[%s:%d] %s\n", module.c_str(), level, Scrub(clean).c_str());
}

}  // namespace host

void app_log(int module, int level, const char* fmt, ...) {
    // Formatting is skipped only when nobody would take the line. While recording is on, a line
    // above the printed level is still formatted and passed on.
    if (!fmt || (!host::RecordingOn() && level > host::StderrLevel())) return;
    va_list args;
    va_start(args, fmt);
    std::string text = host::VFormat(fmt, args);
    va_end(args);
    host::LogLine(std::to_string(module), level, text);
}

void rirTrace(int level, const char* fmt, ...) {
    if (!fmt || (!host::RecordingOn() && level > host::StderrLevel())) return;
    va_list args;
    va_start(args, fmt);
    std::string text = host::VFormat(fmt, args);
    va_end(args);
    host::LogLine("trace", level, text);
}

// Only the pointer is kept, so the name must outlive this object: the destructor prints it again.
chTraceStack::chTraceStack(const char* name) : m_pName(name ? name : "") { rirTrace(7, "%s enter", m_pName); }

chTraceStack::~chTraceStack() { rirTrace(7, "%s leave", m_pName); }

static void Report(int cond, const char* kind, int level, const char* file, int line, const char* text) {
    if (cond) return;
    char pos[64];
    snprintf(pos, sizeof pos, ":%d", line);
    host::LogLine(kind, level, std::string(file ? file : "?") + pos + " " + (text ? text : ""));
}

void rirErrorMessage(int cond, const char* file, int line, const char* text) { Report(cond, "error", 3, file, line, text); }

// Level 4 lies above the default limit of 3, so warnings, unlike errors, reach standard error only
// when the limit is raised.
void rirWarningMessage(int cond, const char* file, int line, const char* text) {
    Report(cond, "warning", 4, file, line, text);
}
