// The DND manager: whether DND exists, which store is in force, which
// accounts the server controls, and what follows a change.
#pragma once

#include "DND.h"
#include "FeatureGate.h"
#include "fwd_dnd_log.h"
#include "rir/rir_msg.h"

class CDNDMng : public CFeatureGate {
public:
    static CDNDMng* GetInstance();
    int Init();

    int IsDNDActive() const { return IsActive(); }
    int IsDNDOn(int line);
    int IsDNDOn();
    int IsDNDSync(int line);
    int SetSyncStatus(int line, int value);
    int ProcessDNDKeyPress(int fromDssKey, int keyIndex);
    int SyncDNDData(int line, int on);
    int On(int line);
    int Off(int line, int save);
    int OnAll() { return On(FD_ALL_LINES); }
    int OffAll(int save) { return Off(FD_ALL_LINES, save); }
    void EnabledDND();
    void DisabledDND();
    int ReloadConfig();
    int ReloadAdvConfig();
    int ReloadFeatureConfig() override;
    int SendSyncStatus(int types, int line, int force);
    int OnDNDDataChanged(int stateChanged, int modeChanged, int types, int line);
    void SetUiSatus(int on);
    static int OnConfigChange(msgObject& msg);
    static int OnAccountChange(msgObject& msg);

    CBaseDND* GetDNDObject() { return m_iMode == 1 ? (CBaseDND*)&m_accountDND : (CBaseDND*)&m_globalDND; }

private:
    CDNDMng() : CFeatureGate("DndForbidden") {}
    int SwitchAllOff() override { return Off(FD_ALL_LINES, 0); }
    int HandleConfigChange(msgObject& msg);
    int HandleAccountChange(msgObject& msg);

    int m_iSync[6] = {};
    CAccountDND m_accountDND;
    CGlobalDND m_globalDND;
};
