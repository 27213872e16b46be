#include "FWDMng.h"

#include <cstring>
#include <new>

#include "CommonUnits/common_units_api.h"
#include "DssKey/dsskey_api.h"
#include "Talk/talklogic_api.h"
#include "Account/account_api.h"
#include "config/config_parser.h"
#include "host/host.h"
#include "modFWD_DND.h"
#include "msghandler/rir_msg_handler.h"
#include "msgdefs/msgdefs.h"

CFWDMng* CFWDMng::GetInstance() {
    static CFWDMng inst;
    // A platform reset stands for a new start: the manager is built again in
    // place, its start-up still ahead (no codes dialled by the first sends).
    static const bool hooked = (host::AddResetHook([] {
                                    inst.~CFWDMng();
                                    new (&inst) CFWDMng();
                                }),
                                true);
    (void)hooked;
    return &inst;
}

int CFWDMng::Init() {
    ReloadConfig();
    return StartUp(OnAccountChange, OnConfigChange);
}

int CFWDMng::IsForwardOn(int line, ForwardType kind) {
    if (!IsForwardActive()) return 0;
    int mask = GetFWDObject()->GetForwardType(line);
    return kind == FWD_TYPE_ANY ? mask != 0 : (mask & kind) != 0;
}

int CFWDMng::IsForwardOn() { return IsForwardOn(NS_FD_EI::DefaultAccountID(), FWD_TYPE_ANY); }

int CFWDMng::IsForwardSync(int line, ForwardType kind) {
    if (!IsAccountLine(line)) return 0;
    switch (kind) {
    case FWD_TYPE_ALWAYS: return m_sync[line].CFA;
    case FWD_TYPE_BUSY: return m_sync[line].CFB;
    case FWD_TYPE_NO_ANSWER: return m_sync[line].CFNA;
    default: return 0;
    }
}

int CFWDMng::SetSyncStatus(int line, int kinds, int value) {
    if (!IsAccountLine(line)) return 0;
    FWDSyncStat& s = m_sync[line];
    if (kinds & FWD_TYPE_ALWAYS) s.CFA = value;
    if (kinds & FWD_TYPE_BUSY) s.CFB = value;
    if (kinds & FWD_TYPE_NO_ANSWER) s.CFNA = value;
    FD_INFO("FWD: Sync Status-- account:%d CFA:%d CFB:%d CFNA:%d\n", line, s.CFA, s.CFB, s.CFNA);
    return 1;
}

FWDElem* CFWDMng::GetFWDElemData(int line, ForwardType kind) { return GetFWDObject()->GetFWDELemData(line, kind); }

int CFWDMng::BeAllowFwdTo(const char* target) {
    if (!target || m_strInternationalPrefix.empty()) return 1;
    if (!m_iInternationalAllowed &&
        strncmp(target, m_strInternationalPrefix.c_str(), m_strInternationalPrefix.size()) == 0) {
        FD_INFO("no allow fwd to:%s\n", target);
        return 0;
    }
    return 1;
}

int CFWDMng::GetCallForwardTarget(int line, ForwardType kind, std::string& target) {
    target.clear();
    // A server-controlled kind is forwarded by the server, not the phone.
    if (!IsForwardOn(line, kind) || IsForwardSync(line, kind)) return 0;
    const char* t = GetFWDObject()->GetForwardTarget(line, kind);
    if (!t || !BeAllowFwdTo(t)) return 0;
    target = t;
    return target.empty() ? 0 : 1;
}

int CFWDMng::ForwardIncomingCall(int line, int callId, ForwardType kind) {
    std::string target;
    if (!GetCallForwardTarget(line, kind, target)) return 0;
    // Nothing forwards through the hooks, so nothing claims a forward.
    int result = NS_FD_EI::RequestForward(line, callId, target.c_str());
    NS_FD_EI::SetFwdTarget(target.c_str());
    NS_FD_EI::SetStatus(15, 1);
    return result;
}

int CFWDMng::SendSyncStatus(int types, int line, int force) {
    if (types == 0) return 0;
    return GetFWDObject()->SendSyncStatus(SendableTypes(types), line, force);
}

void CFWDMng::SetUiSatus(int on) {
    if (on) CommonUnits_AddStatus(4, "");
    else CommonUnits_RemoveStatus(4);
}

int CFWDMng::OnFWDDataChanged(int stateChanged, int modeChanged, int types, int updateKeys) {
    FD_INFO("CFWDMng::OnFWDDataChanged([%d],[%d],[%d],[%d])\n", stateChanged, modeChanged, types, updateKeys);
    if (stateChanged) SetUiSatus(IsForwardOn());
    if (updateKeys) {
        NS_FD_EI::UpdateDSSKeyStatusByFWDChanged();
        NS_FD_EI::UpDateDSSKeyCustomFWDLight();
    }
    SendSyncStatus(types, FD_ALL_LINES, modeChanged);
    return 1;
}

int CFWDMng::ProcessFWDKeyPress(int, int, const char*) {
    if (!IsForwardActive()) {
        FD_INFO("FWD: FWD is disabled !\n");
        return 0;
    }
    if (configParser_GetConfigInt("EnableAlwaysSetFWD") && !talkLogic_SessionExist(false)) return 1;
    int before = IsForwardOn();
    int result;
    if (before) {
        GetFWDObject()->ProcessFWDKeyPress();
        result = 1;
    } else {
        result = GetFWDObject()->ProcessFWDKeyPress();
    }
    FD_INFO("FWD: Key Process Return: %d\n", result);
    if (result == 1) OnFWDDataChanged(before != IsForwardOn(), 0, SYNC_ALL, 0);
    return result;
}

int CFWDMng::SyncForwardData(int line, ForwardType kind, int on, const std::string& target, int delay,
                             bool fromServer) {
    if (!IsForwardActive()) {
        FD_INFO("FWD: Sync Forward Data [TYPE=%d, ON=%d] On FWD Disabled !\n", (int)kind, on);
        if (fromServer && on) SendSyncStatus(SYNC_SERVER, line, 1);
        return 0;
    }
    if (fromServer) SetSyncStatus(line, kind, on);
    int before = IsForwardOn();
    if (!GetFWDObject()->SyncForwardData(line, kind, on, target, delay)) return 0;
    // Only the action URL now; the other sends stay due.
    OnFWDDataChanged(before != IsForwardOn(), 0, SYNC_ACTION_URL, 1);
    return 1;
}

int CFWDMng::Off(int line, int save) {
    // Compared in the store: when forward has just been disabled or forbidden
    // the switch-off must still take the icon away.
    int account = NS_FD_EI::DefaultAccountID();
    int before = GetFWDObject()->GetForwardType(account) != 0;
    if (!GetFWDObject()->Off(line, save)) return 0;
    OnFWDDataChanged(before != (GetFWDObject()->GetForwardType(account) != 0), 0, SYNC_ALL, 1);
    return 1;
}

void CFWDMng::DisabledFWD(int) { Disable(); }
void CFWDMng::EnabledFWD() { Enable(); }

int CFWDMng::UpdateMultiFWD(int index, const char* target) { return m_multiFWD.Update(index, target); }

int CFWDMng::ReloadAdvConfig() { return ReloadLock(); }

int CFWDMng::ReloadFeatureConfig() {
    if (!IsForwardActive()) {
        FD_INFO("FWD: Forward is not active !\n");
        return 0;
    }
    int before = IsForwardOn();
    m_strInternationalPrefix = configParser_GetConfigString("ForwardInternationalNumber");
    m_iInternationalAllowed = configParser_GetConfigInt("ForwardInternationalEnable") != 0;
    m_multiFWD.Off();
    int oldMode = m_iMode;
    int mode = configParser_GetConfigInt("ForwardMode");
    if (mode != oldMode) {
        // The old store goes off in memory only, and says so.
        GetFWDObject()->Off(FD_ALL_LINES, 0);
        SendSyncStatus(SYNC_ALL, FD_ALL_LINES, 0);
        m_iMode = mode;
    }
    GetFWDObject()->ReloadConfig();
    OnFWDDataChanged(IsForwardOn() != before, m_iMode != oldMode, SYNC_ALL, 1);
    return 1;
}

int CFWDMng::ReloadConfig() {
    if (!ReloadAdvConfig()) ReloadFeatureConfig();
    return 1;
}

int CFWDMng::OnConfigChange(msgObject& msg) { return GetInstance()->HandleConfigChange(msg); }
int CFWDMng::OnAccountChange(msgObject& msg) { return GetInstance()->HandleAccountChange(msg); }

int CFWDMng::HandleConfigChange(msgObject& msg) {
    FD_INFO("CFWDMng::OnConfigChange(Msg[%x] wparam[%d] lparam[%d]\n", msg.message, (int)msg.wParam, (int)msg.lParam);
    switch ((int)msg.wParam) {
    case 1:
        if (!IsForwardActive()) return -1;
        ReloadFeatureConfig();
        dsskey_UpdateFWDLight();
        return 1;
    case 43:
        if (!IsForwardActive()) return -1;
        if (!msg.GetExtraData()) {
            FD_INFO("Error! Multi FWD Target is NULL !\n");
            return -1;
        }
        return m_multiFWD.Update((int)msg.lParam, (const char*)msg.GetExtraData());
    case 28:
        ReloadAdvConfig();
        return 1;
    default:
        return -1;
    }
}

int CFWDMng::HandleAccountChange(msgObject& msg) {
    if (msg.message == ACCOUNT_DEFAULT_CHANGED) {
        FD_INFO("FWD: change current account to [%d]\n", NS_FD_EI::DefaultAccountID());
        OnFWDDataChanged(1, 0, 0, 1);
        return 1;
    }
    if (msg.message != ACCOUNT_STATUS_CHANGED) return -1;
    int id = (int)msg.wParam;
    if (id == 16) return -1;
    // Only a real change of registration (gained or lost) dials.
    if (!RegistrationChanged(id, (long)msg.lParam)) return -1;
    if (CFeatureCode::GetInstance()->IsSkipCodeSend(1, id) == 1)
        FD_INFO("Skip FWD code sending on init. LineId[%d]\n", id);
    else
        SendSyncStatus(SYNC_FEATURE_CODE, id, 1);
    return 1;
}
