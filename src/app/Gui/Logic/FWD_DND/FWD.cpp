#include "FWD.h"

#include "config/config_parser.h"
#include "fwd_dnd_log.h"
#include "gui/menu.h"
#include "modFWD_DND.h"

namespace {
const char* const kUserIni = "/config/user/user.ini";
const ForwardType kKinds[] = {FWD_TYPE_ALWAYS, FWD_TYPE_BUSY, FWD_TYPE_NO_ANSWER};

// Phone-wide keys of one kind.
struct GlobalKeys {
    const char *onOff, *target, *onCode, *offCode;
};
GlobalKeys KeysOf(ForwardType kind) {
    switch (kind) {
    case FWD_TYPE_ALWAYS:
        return {"AlwaysForwardSwitch", "AlwaysForwardTarget", "AlwaysForwardOnCode", "AlwaysForwardOffCode"};
    case FWD_TYPE_BUSY: return {"BusyForwardSwitch", "BusyForwardTarget", "BusyForwardOnCode", "BusyForwardOffCode"};
    default:
        return {"NoAnswerForwardSwitch", "NoAnswerForwardTarget", "NoAnswerForwardOnCode", "NoAnswerForwardOffCode"};
    }
}
const char* const kDelayKey = "NoAnswerForwardDelayTime";
const char* const kLastSavedKey = "ForwardTypeLastSaved";

RIR_RegistryHelper::regSection* OpenSection(int line) {
    std::string name = "Account" + std::to_string(line);
    return registryOpen(kUserIni, name.c_str());
}
}  // namespace

int CBaseFWD::GetForwardType(int line) {
    CFWDData* data = GetFwdData(line);
    return data ? data->GetForwardType() : 0;
}

FWDElem* CBaseFWD::GetFWDELemData(int line, ForwardType kind) {
    CFWDData* data = GetFwdData(line);
    return data ? data->GetForwardElem(kind) : nullptr;
}

const char* CBaseFWD::GetForwardTarget(int line, ForwardType kind) {
    FWDElem* e = GetFWDELemData(line, kind);
    return e ? e->target.c_str() : nullptr;
}

int CBaseFWD::SyncForwardData(int line, ForwardType kind, int on, const std::string& target, int delay) {
    CFWDData* data = GetFwdData(line);
    if (!data) {
        FD_NULL_POINTER();
        return 0;
    }
    if (!data->SetForwardElem(kind, on, target.c_str(), nullptr, &delay)) return 0;
    SaveForwardData(line);
    return 1;
}

int CBaseFWD::SendSyncStatus(int types, int line, int force) {
    if (!IsValidLine(line)) return 0;
    return SendSyncStatusEx(types, FirstLine(line), LastLine(line), force);
}

int CBaseFWD::RemoveSyncStatus(int types, int line) {
    if (!IsValidLine(line)) return 0;
    for (int i = FirstLine(line); i <= LastLine(line); ++i) {
        CFWDData* data = GetFwdData(i);
        if (!data) return 0;
        data->RemoveSyncSendTypes(types);
    }
    return 1;
}

void CGlobalFWD::LoadForwardElem(ForwardType kind, CFWDData& data) {
    GlobalKeys k = KeysOf(kind);
    Code_Info_s codes{configParser_GetConfigString(k.onCode), configParser_GetConfigString(k.offCode)};
    int on = configParser_GetConfigInt(k.onOff) == 1;
    std::string target = configParser_GetConfigString(k.target);
    int delay = kind == FWD_TYPE_NO_ANSWER ? configParser_GetConfigInt(kDelayKey) : 0;
    data.SetForwardElem(kind, on, target.c_str(), &codes, kind == FWD_TYPE_NO_ANSWER ? &delay : nullptr);
}

int CGlobalFWD::ReloadConfig() {
    int before = m_data.GetForwardType();
    m_data.RemainFwdType();
    for (ForwardType kind : kKinds) LoadForwardElem(kind, m_data);
    int last = m_data.GetForwardType() ? m_data.GetForwardType() : before;
    if (last) configParser_SetConfigInt(kLastSavedKey, last);
    return 1;
}

void CGlobalFWD::SaveForwardElem(ForwardType kind, CFWDData& data) {
    if (!(data.GetChangedType() & kind)) return;
    GlobalKeys k = KeysOf(kind);
    FWDElem* e = data.GetForwardElem(kind);
    configParser_SetConfigInt(k.onOff, e->enabled);
    configParser_SetConfigString(k.target, e->target.c_str());
    configParser_SetConfigString(k.onCode, e->codes.GetOnCode().c_str());
    configParser_SetConfigString(k.offCode, e->codes.GetOffCode().c_str());
    if (kind == FWD_TYPE_NO_ANSWER) configParser_SetConfigInt(kDelayKey, e->delay);
}

int CGlobalFWD::SaveForwardData(int) {
    for (ForwardType kind : kKinds) SaveForwardElem(kind, m_data);
    if (m_data.GetForwardType()) configParser_SetConfigInt(kLastSavedKey, m_data.GetForwardType());
    return 1;
}

int CGlobalFWD::Off(int line, int save) {
    m_data.RemainFwdType();
    int changed = 0;
    for (ForwardType kind : kKinds)
        if (m_data.SetForwardElem(kind, 0, nullptr, nullptr, nullptr)) changed = 1;
    if (changed && save) SaveForwardData(line);
    return 1;
}

int CGlobalFWD::On() {
    if (m_data.GetForwardType()) {
        FD_INFO("FWD: Global FWD has been ON !\n");
        return 0;
    }
    int last = configParser_GetConfigInt(kLastSavedKey);
    if (last < 1 || last > 7) last = 1;
    m_data.RemainFwdType();
    int missing = 0, switched = 0;
    for (ForwardType kind : kKinds) {
        if (!(last & kind)) continue;
        if (!m_data.GetForwardElem(kind)->target.empty()) {
            if (m_data.SetForwardElem(kind, 1, nullptr, nullptr, nullptr)) switched = 1;
        } else if (!missing) {
            missing = kind;
        }
    }
    if (switched) SaveForwardData(FD_ALL_LINES);
    if (!missing) {
        FD_INFO("FWD: Restore Success !\n");
        return 1;
    }
    FD_INFO("FWD: FWDType[%d] Need Set Target !\n", missing);
    int sub = missing == FWD_TYPE_ALWAYS ? 0 : missing == FWD_TYPE_BUSY ? 1 : 2;
    if (NS_MENU::CMenuController* menu = NS_MENU::CMenuController::GetInstance()) menu->EnterPageByType(108, sub, true);
    return 1;
}

int CGlobalFWD::ProcessFWDKeyPress() {
    if (GetForwardType(NS_FD_EI::DefaultAccountID())) return Off(FD_ALL_LINES, 1);
    return On();
}

int CGlobalFWD::SendSyncStatusEx(int types, int from, int to, int force) {
    int ok = 1;
    // The codes are shared: a due code goes out on the first usable line.
    for (int line = from; line <= to; ++line)
        if (!m_data.SendSyncStatus(types, line, force, 0)) ok = 0;
    m_data.RemoveSyncSendTypes(types);
    return ok;
}

CAccountFWD::CAccountFWD() : m_pData(new CFWDData[FD_ACCOUNT_NUM]) {}
CAccountFWD::~CAccountFWD() { delete[] m_pData; }

std::string CAccountFWD::GetFWDComKeyName(FWD_KEY_TYPE key) {
    switch (key) {
    case FWD_KEY_ENABLE: return "Enable";
    case FWD_KEY_TARGET: return "Target";
    case FWD_KEY_ON_CODE: return "On_Code";
    case FWD_KEY_OFF_CODE: return "Off_Code";
    case FWD_KEY_TIMEOUT: return "Timeout";
    default: return "";
    }
}

std::string CAccountFWD::GetFWDKeyName(ForwardType kind, FWD_KEY_TYPE key) {
    if (kind == FWD_TYPE_NO_ANSWER && key == FWD_KEY_TIMEOUT) return "Timeout";
    const char* prefix = kind == FWD_TYPE_ALWAYS ? "AF_" : kind == FWD_TYPE_BUSY ? "BF_" : kind == FWD_TYPE_NO_ANSWER ? "TF_" : "";
    return prefix + GetFWDComKeyName(key);
}

void CAccountFWD::LoadForwardElem(ForwardType kind, CFWDData& data, RIR_RegistryHelper::regSection* ini) {
    auto str = [&](FWD_KEY_TYPE key) {
        return RIR_SubClass::registryGetString(ini, GetFWDKeyName(kind, key).c_str(), "");
    };
    Code_Info_s codes;
    codes.offCode = str(FWD_KEY_OFF_CODE);
    codes.onCode = str(FWD_KEY_ON_CODE);
    int delay = 5;
    if (kind == FWD_TYPE_NO_ANSWER) delay = registryGetInt(ini, GetFWDKeyName(kind, FWD_KEY_TIMEOUT).c_str(), 5);
    int on = registryGetInt(ini, GetFWDKeyName(kind, FWD_KEY_ENABLE).c_str(), 0) == 1;
    std::string target = str(FWD_KEY_TARGET);
    data.SetForwardElem(kind, on, target.c_str(), &codes, &delay);
}

int CAccountFWD::ReloadConfig() {
    for (int line = 0; line < m_iLineCount; ++line) {
        RIR_RegistryHelper::regSection* ini = OpenSection(line);
        // A section that does not open keeps what is in memory.
        if (!ini) continue;
        m_pData[line].RemainFwdType();
        for (ForwardType kind : kKinds) LoadForwardElem(kind, m_pData[line], ini);
    }
    return 1;
}

int CAccountFWD::SaveForwardElem(ForwardType kind, CFWDData& data, RIR_RegistryHelper::regSection* ini) {
    if (!ini) {
        FD_NULL_POINTER();
        return 0;
    }
    if (!(data.GetChangedType() & kind)) return 0;
    FWDElem* e = data.GetForwardElem(kind);
    registrySetInt(ini, GetFWDKeyName(kind, FWD_KEY_ENABLE).c_str(), e->enabled);
    registrySetString(ini, GetFWDKeyName(kind, FWD_KEY_TARGET).c_str(), e->target.c_str());
    registrySetString(ini, GetFWDKeyName(kind, FWD_KEY_ON_CODE).c_str(), e->codes.GetOnCode().c_str());
    registrySetString(ini, GetFWDKeyName(kind, FWD_KEY_OFF_CODE).c_str(), e->codes.GetOffCode().c_str());
    if (kind == FWD_TYPE_NO_ANSWER) registrySetInt(ini, GetFWDKeyName(kind, FWD_KEY_TIMEOUT).c_str(), e->delay);
    registryFlush(ini);
    return 1;
}

int CAccountFWD::SaveForwardData(int line) {
    if (!IsValidLine(line)) return 0;
    int ok = 1;
    for (int i = FirstLine(line); i <= LastLine(line); ++i) {
        RIR_RegistryHelper::regSection* ini = OpenSection(i);
        if (!ini) {
            ok = 0;
            continue;
        }
        for (ForwardType kind : kKinds) SaveForwardElem(kind, m_pData[i], ini);
    }
    return ok;
}

int CAccountFWD::Off(int line, int save) {
    if (!IsValidLine(line)) return 0;
    for (int i = FirstLine(line); i <= LastLine(line); ++i)
        for (ForwardType kind : kKinds) m_pData[i].SetForwardElem(kind, 0, nullptr, nullptr, nullptr);
    if (save) SaveForwardData(line);
    return 1;
}

int CAccountFWD::ProcessFWDKeyPress() {
    if (NS_MENU::CMenuController* menu = NS_MENU::CMenuController::GetInstance()) menu->EnterPageByType(109, 0, true);
    return 2;
}

CFWDData* CAccountFWD::GetFwdData(int line) {
    if (line >= 0 && line < m_iLineCount) return &m_pData[line];
    FD_INVALID_LINE(line);
    return nullptr;
}

int CAccountFWD::SendSyncStatusEx(int types, int from, int to, int force) {
    int ok = 1;
    for (int line = from; line <= to; ++line) {
        CFWDData* data = GetFwdData(line);
        if (!data || !data->SendSyncStatus(types, line, force, 1)) ok = 0;
    }
    return ok;
}
