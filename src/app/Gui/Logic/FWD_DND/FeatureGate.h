// What the DND and forward managers share: whether the feature exists at
// all (not forbidden by the administrator's key, not disabled), and the
// start-up during which no feature code is dialled.
#pragma once

#include "config/config_parser.h"
#include "fwd_dnd_log.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"

class CFeatureGate {
public:
    int IsActive() const { return m_iNotForbidden && m_iEnabled; }

protected:
    explicit CFeatureGate(const char* forbiddenKey) : m_pForbiddenKey(forbiddenKey) {}
    virtual ~CFeatureGate() = default;
    // The store in force loads and the change is told; 0 while inactive.
    virtual int ReloadFeatureConfig() = 0;
    // Every line off, not saved.
    virtual int SwitchAllOff() = 0;

    // Reads the lock again: 0 when activity did not change; on becoming
    // active the feature reloads, on becoming inactive everything goes off.
    int ReloadLock() {
        int before = IsActive();
        m_iNotForbidden = configParser_GetConfigInt(m_pForbiddenKey) == 0;
        int now = IsActive();
        if (now == before) return 0;
        if (now) ReloadFeatureConfig();
        else SwitchAllOff();
        return 1;
    }
    void Enable() {
        if (m_iEnabled) return;
        m_iEnabled = 1;
        if (IsActive()) ReloadFeatureConfig();
    }
    void Disable() {
        if (!m_iEnabled) return;
        bool wasActive = IsActive();
        m_iEnabled = 0;
        if (wasActive) SwitchAllOff();
    }
    // The end of the start-up: the account and configuration handlers are
    // registered, and from now on feature codes may be dialled.
    int StartUp(RirMsgHandleFunc onAccountChange, RirMsgHandleFunc onConfigChange) {
        RirMsgHandler_RegisterMsgHandle(ACCOUNT_STATUS_CHANGED, ACCOUNT_STATUS_CHANGED, onAccountChange);
        RirMsgHandler_RegisterMsgHandle(ACCOUNT_DEFAULT_CHANGED, ACCOUNT_DEFAULT_CHANGED, onAccountChange);
        RirMsgHandler_RegisterMsgHandle(BROAD_MSG_CONFIG_CHANGE, BROAD_MSG_CONFIG_CHANGE, onConfigChange);
        m_iInitFlag = 0;
        return 1;
    }
    // Codes loaded at start-up are not dialled by the start-up's own sends.
    int SendableTypes(int types) const { return m_iInitFlag ? types & ~SYNC_FEATURE_CODE : types; }

    const char* m_pForbiddenKey;
    int m_iNotForbidden = 1;
    int m_iEnabled = 1;
    int m_iMode = -1;
    int m_iInitFlag = 1;
};
