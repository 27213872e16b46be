// The gate before remote requests (a call placed by the SIP stack, action-URI
// commands): while "AURIShowMsgBoxEnable" is on, a request is held and the
// user is asked on the idle screen; an allowed request is posted again.
#pragma once

#include <string>

#include "rir/rir_msg.h"

struct ActionURIMsg {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::string text;    // the extra data up to its NUL, read within its size
    std::string assist;  // "DisplayNameValue" when the request arrived
};

class CAccessManager {
public:
    static CAccessManager* GetInstance();
    // True: carry the request out now; false: held or dropped.
    bool ProcessMsg(msgObject& msg);
    void SetPermissions(int allow);
    int IsDelayNotify() const { return m_iDelayNotify; }
    void ClearDelayNotifyFlag() { m_iDelayNotify = 0; }

private:
    void CacheAssistData(ActionURIMsg& request);
    void RestoreAssistData(const ActionURIMsg& request);
    void Clear();

    int m_iWaiting = 0;
    int m_iDelayNotify = 0;
    ActionURIMsg m_held;
};
