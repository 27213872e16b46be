// The forward manager: whether forward exists, which store is in force,
// which kinds the server controls, the international-number block, the
// forward key and what follows a change.
#pragma once

#include <string>

#include "FWD.h"
#include "FeatureGate.h"
#include "fwd_dnd_log.h"
#include "rir/rir_msg.h"

// Server-controlled flags of one account: always, busy, no answer.
struct FWDSyncStat {
    int CFA = 0, CFB = 0, CFNA = 0;
};

class CFWDMng : public CFeatureGate {
public:
    static CFWDMng* GetInstance();
    int Init();

    int IsForwardActive() const { return IsActive(); }
    int IsForwardOn(int line, ForwardType kind);
    int IsForwardOn();
    int IsMultiFWDOn() { return 0; }
    int IsForwardSync(int line, ForwardType kind);
    int SetSyncStatus(int line, int kinds, int value);
    FWDElem* GetFWDElemData(int line, ForwardType kind);
    int BeAllowFwdTo(const char* target);
    int GetCallForwardTarget(int line, ForwardType kind, std::string& target);
    int ForwardIncomingCall(int line, int callId, ForwardType kind);
    int ProcessFWDKeyPress(int fromDssKey, int keyIndex, const char* value);
    // A state from the server; fromServer false (the remote settings text)
    // applies it without marking the kind server-controlled.
    int SyncForwardData(int line, ForwardType kind, int on, const std::string& target, int delay,
                        bool fromServer = true);
    int Off(int line, int save);
    void DisabledFWD(int);
    void EnabledFWD();
    int UpdateMultiFWD(int index, const char* target);
    int ReloadConfig();
    int ReloadAdvConfig();
    int ReloadFeatureConfig() override;
    int SendSyncStatus(int types, int line, int force);
    int OnFWDDataChanged(int stateChanged, int modeChanged, int types, int updateKeys);
    void SetUiSatus(int on);
    static int OnConfigChange(msgObject& msg);
    static int OnAccountChange(msgObject& msg);

    CBaseFWD* GetFWDObject() { return m_iMode == 1 ? (CBaseFWD*)&m_accountFWD : (CBaseFWD*)&m_globalFWD; }

private:
    CFWDMng() : CFeatureGate("ForwardForbidden") {}
    int SwitchAllOff() override { return Off(FD_ALL_LINES, 0); }
    int HandleConfigChange(msgObject& msg);
    int HandleAccountChange(msgObject& msg);

    FWDSyncStat m_sync[FD_ACCOUNT_NUM];
    std::string m_strInternationalPrefix;
    int m_iInternationalAllowed = 0;
    CAccountFWD m_accountFWD;
    CGlobalFWD m_globalFWD;
    CMultiFWD m_multiFWD;
};
