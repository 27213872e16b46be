/*
 * Keeps the do-not-disturb state with its on and off codes, and sends it out as a server sync, a
 * feature code and an action URL. Setting a state only marks those sends as pending; a later
 * SendSyncStatus call performs the ones that are due or forced. The base class checks the line and
 * turns it into a range, while the phone-wide and per-account stores differ in how they load, save
 * and clear pending sends. Callers therefore change the state first and ask for the sends
 * afterwards.
 */
#include "DND.h"

#include <string>

#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "Account/account_api.h"
#include "ActionUR/action_url_api.h"
#include "config/config_parser.h"
#include "gui/menu.h"
#include "fwd_dnd_log.h"
#include "modFWD_DND.h"
#include "rir/rir_registry.h"

namespace {
const char* const kUserIni = "/config/user/user.ini";

RIR_RegistryHelper::regSection* OpenSection(int line) {
    std::string name = "DNDAccount" + std::to_string(line);
    return registryOpen(kUserIni, name.c_str());
}
}  // namespace

// The state is reduced to 0 or 1 first, so a value such as 5 is no change from 1. Pending bits are
// only added here, so an unsent change survives a later call that changes nothing.
int CDNDData::SetDNDData(int on, const char* onCode, const char* offCode) {
    on = on ? 1 : 0;
    m_bChanged = false;
    if (on != m_iOn) {
        m_iOn = on;
        m_codes.SetSendFlag(on);
        m_bChanged = true;
        m_iPending |= SYNC_ALL;
    }
    // Both setters run: a change of either code counts.
    int onChanged = m_codes.SetOnCode(onCode);
    int offChanged = m_codes.SetOffCode(offCode);
    if (onChanged || offChanged) m_bChanged = true;
    // A code edited while the state stays the same makes only the feature code due; a changed
    // state has already marked SYNC_ALL.
    if (m_bChanged) m_iPending |= SYNC_FEATURE_CODE;
    return m_bChanged ? 1 : 0;
}

// A requested type goes out when it is pending or when force is set. A result of 1 means that
// types was not zero, not that something was sent.
int CDNDData::SendSyncStatus(int types, int line, int force, int remove) {
    FD_INFO("CDNDData::SendSyncStatus([%d],[%d],[%d]) [%d]\n", types, line, force, m_iPending);
    if (types == 0) return 0;
    for (int bit : {SYNC_SERVER, SYNC_FEATURE_CODE, SYNC_ACTION_URL}) {
        if (!(types & bit)) continue;
        if ((m_iPending & bit) || force) {
            if (bit == SYNC_SERVER) SendFeatureSync(line);
            else if (bit == SYNC_FEATURE_CODE) SendFeatureCode(line);
            else SendActionURL(line);
        }
        // With remove at 0 the bit stays set, so a caller whose lines share this object must clear
        // it after the last line.
        if (remove) RemoveSyncSendTypes(bit);
    }
    return 1;
}

int CDNDData::SendFeatureSync(int line) {
    NS_FD_EI::SyncToServer(1, line, nullptr);
    return 1;
}

int CDNDData::SendFeatureCode(int line) {
    if (m_iOn) CFeatureCode::GetInstance()->SendOnCode(line, m_codes);
    else CFeatureCode::GetInstance()->SendOffCode(line, m_codes);
    return 1;
}

// The event is 18 for on and 19 for off. A line without an account still sends it, with the user,
// host and URL fields left at their defaults.
int CDNDData::SendActionURL(int line) {
    ActionUrlData data;
    if (CAccount* a = CAccountManager::GetInstance()->GetAccountByAccountId(line)) {
        data.m_strActiveUser = a->GetUserName();
        data.m_strActiveHost = a->GetServerName();
        data.m_strActiveUrl = "sip:" + data.m_strActiveUser + "@" + data.m_strActiveHost;
    }
    ActionUR_SendUrlAndData(m_iOn ? 18 : 19, data);
    return 1;
}

int CBaseDND::SendSyncStatus(int types, int line, int force) {
    if (!IsValidLine(line)) return 0;
    return SendSyncStatusEx(types, FirstLine(line), LastLine(line), force);
}

// Null codes leave the stored codes alone. Nothing is sent from here: the bits that SetDNDData
// marks wait for the caller to send them.
int CBaseDND::SyncDNDData(int line, int on) {
    CDNDData* data = GetDNDData(line);
    if (!data) {
        FD_NULL_POINTER();
        return 0;
    }
    if (!data->SetDNDData(on, nullptr, nullptr)) return 0;
    SaveDNDData(line);
    return 1;
}

int CBaseDND::IsDNDOn(int line) {
    CDNDData* data = GetDNDData(line);
    return data ? data->m_iOn : 0;
}

// Stops at the first line without data; lines before it have already been cleared.
int CBaseDND::RemoveSyncStatus(int types, int line) {
    if (!IsValidLine(line)) return 0;
    for (int i = FirstLine(line); i <= LastLine(line); ++i) {
        CDNDData* data = GetDNDData(i);
        if (!data) return 0;
        data->RemoveSyncSendTypes(types);
    }
    return 1;
}

// The result is 1 only when the loaded values differ from those in memory, and such a difference
// also makes sends due.
int CGlobalDND::ReloadConfig() {
    std::string onCode = configParser_GetConfigString("DndOnCode");
    std::string offCode = configParser_GetConfigString("DndOffCode");
    return m_data.SetDNDData(configParser_GetConfigInt("DndStatus") != 0, onCode.c_str(), offCode.c_str());
}

int CGlobalDND::SaveDNDData(int) {
    configParser_SetConfigInt("DndStatus", m_data.m_iOn);
    configParser_SetConfigString("DndOnCode", m_data.m_codes.GetOnCode().c_str());
    configParser_SetConfigString("DndOffCode", m_data.m_codes.GetOffCode().c_str());
    return 1;
}

int CGlobalDND::Switch(int, int on, int save) {
    if (!m_data.SetDNDData(on, nullptr, nullptr)) return 0;
    if (save) SaveDNDData(FD_ALL_LINES);
    return 1;
}

// The result 1 tells CDNDMng that the state was switched here and that the display and the sends
// must follow.
int CGlobalDND::ProcessDNDKeyPress() {
    int line = NS_FD_EI::DefaultAccountID();
    Switch(line, !IsDNDOn(line), 1);
    return 1;
}

int CGlobalDND::SendSyncStatusEx(int types, int from, int to, int force) {
    int ok = 1;
    // The codes are shared: a due code goes out on the first usable line.
    for (int line = from; line <= to; ++line)
        if (!m_data.SendSyncStatus(types, line, force, 0)) ok = 0;
    // One state serves the whole range, so its bits are cleared after the loop; clearing them
    // earlier would leave later lines with nothing due.
    m_data.RemoveSyncSendTypes(types);
    return ok;
}

CAccountDND::CAccountDND() : m_pData(new CDNDData[FD_ACCOUNT_NUM]) {}
CAccountDND::~CAccountDND() { delete[] m_pData; }

int CAccountDND::ReloadConfig() {
    for (int line = 0; line < m_iLineCount; ++line) {
        RIR_RegistryHelper::regSection* h = OpenSection(line);
        // A section that does not open keeps what is in memory.
        if (!h) continue;
        int on = registryGetInt(h, "DND", 0);
        std::string onCode = RIR_SubClass::registryGetString(h, "DND_On_Code", "");
        std::string offCode = RIR_SubClass::registryGetString(h, "DND_Off_Code", "");
        m_pData[line].SetDNDData(on != 0, onCode.c_str(), offCode.c_str());
    }
    return 1;
}

// A section that does not open turns the result to 0, but the remaining lines are still written.
int CAccountDND::SaveDNDData(int line) {
    if (!IsValidLine(line)) return 0;
    int ok = 1;
    for (int i = FirstLine(line); i <= LastLine(line); ++i) {
        RIR_RegistryHelper::regSection* h = OpenSection(i);
        if (!h) {
            ok = 0;
            continue;
        }
        registrySetInt(h, "DND", m_pData[i].m_iOn);
        registrySetString(h, "DND_On_Code", m_pData[i].m_codes.GetOnCode().c_str());
        registrySetString(h, "DND_Off_Code", m_pData[i].m_codes.GetOffCode().c_str());
        registryFlush(h);
    }
    return ok;
}

int CAccountDND::Switch(int line, int on, int save) {
    if (!IsValidLine(line)) return 0;
    int changed = 0;
    for (int i = FirstLine(line); i <= LastLine(line); ++i)
        if (m_pData[i].SetDNDData(on, nullptr, nullptr)) changed = 1;
    if (changed && save) SaveDNDData(line);
    return changed;
}

// No state changes here, so the result is 2 and CDNDMng skips the follow-up it does for a 1.
int CAccountDND::ProcessDNDKeyPress() {
    if (NS_MENU::CMenuController* menu = NS_MENU::CMenuController::GetInstance()) menu->EnterPageByType(110, 0, true);
    return 2;
}

CDNDData* CAccountDND::GetDNDData(int line) {
    if (line >= 0 && line < m_iLineCount) return &m_pData[line];
    FD_INVALID_LINE(line);
    return nullptr;
}

// Each line owns its pending bits, so they are cleared line by line. A failing line turns the
// result to 0 without stopping the others.
int CAccountDND::SendSyncStatusEx(int types, int from, int to, int force) {
    int ok = 1;
    for (int line = from; line <= to; ++line) {
        CDNDData* data = GetDNDData(line);
        if (!data || !data->SendSyncStatus(types, line, force, 1)) ok = 0;
    }
    return ok;
}
