// Lines as the stores and managers take them: 0 to 5 one account, 4369 all.
#pragma once

#include <cstring>

#include "Account/account_api.h"
#include "fwd_dnd_log.h"
#include "modFWD_DND.h"

inline void LogInvalidLine(int line, const char* file, int at) {
    const char* slash = strrchr(file, '/');
    FD_INFO("Invalid LineId [%d], NUM[%d]! File:[%s] Line:[%d]\n", line, FD_ACCOUNT_NUM, slash ? slash + 1 : file, at);
}

// The accounts a line argument names, for the stores that keep one state
// per line or one for all of them.
class CLineSet {
protected:
    CLineSet() : m_iLineCount(NS_FD_EI::AccountNum()) {}
    // 0 to count - 1 or 4369; another value is logged with the caller's place.
    bool IsValidLine(int line, const char* file = __builtin_FILE(), int at = __builtin_LINE()) const {
        if ((line >= 0 && line < m_iLineCount) || line == FD_ALL_LINES) return true;
        LogInvalidLine(line, file, at);
        return false;
    }
    int FirstLine(int line) const { return line == FD_ALL_LINES ? 0 : line; }
    int LastLine(int line) const { return line == FD_ALL_LINES ? m_iLineCount - 1 : line; }

    int m_iLineCount;
};

// One account id 0 to 5; another value is logged with the caller's place.
inline bool IsAccountLine(int line, const char* file = __builtin_FILE(), int at = __builtin_LINE()) {
    if (line >= 0 && line < FD_ACCOUNT_NUM) return true;
    LogInvalidLine(line, file, at);
    return false;
}

// An account-status change that really changed the registration: exactly
// one of "registered now" and "registered before" holds.
inline bool RegistrationChanged(int id, long previousState) {
    int state = acc_GetState(id);
    bool now = state == 2 || state == 5;
    bool before = previousState == 2 || previousState == 5;
    return now != before;
}
