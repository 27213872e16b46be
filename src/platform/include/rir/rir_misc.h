// Error reports, tracing and logging of the RIR base library.
#pragma once

// A broken condition (cond == 0) is reported with the source position; the caller goes on.
void rirErrorMessage(int cond, const char* file, int line, const char* text);
void rirWarningMessage(int cond, const char* file, int line, const char* text);
void rirTrace(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// A trace scope: its entry and its exit are traced at the debug level (7)
// under its name.
class chTraceStack {
public:
    explicit chTraceStack(const char* name);
    ~chTraceStack();
    chTraceStack(const chTraceStack&) = delete;
    chTraceStack& operator=(const chTraceStack&) = delete;

private:
    const char* m_pName;
};

// Log of the GUI application: numeric module id per library, levels 3 error,
// 4 warning, 6 information, 7 debug.
void app_log(int module, int level, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

namespace RIR_MiscHelper {
bool pathFileExist(const char* path);
}

bool rirCopyFile(const char* dst, const char* src);
bool rirWriteBinFile(const char* path, const void* data, int size);
