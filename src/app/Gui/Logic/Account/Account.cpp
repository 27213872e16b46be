/*
 * Implements one phone account, either a SIP account backed by a numbered configuration file or
 * the PSTN line with id -2. Loading fixes the id first, because the per-account settings are
 * looked up by key and id, then derives the server name and the starting state. Later registration
 * reports enter through LineStateChange, which sends the action URL, stores the state, notifies
 * the application and records the failure text. The setting getters go to the configuration store
 * on each call, so a changed value shows without a reload, whereas server name and server type are
 * copies taken at load.
 */
#include "Account.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "AccountSipRecords.h"
#include "ActionUR/action_url_api.h"
#include "FWD_DND/fwd_dnd_api.h"
#include "config/config_parser.h"
#include "gui/callcenter.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "rir/rir_misc.h"
#include "rir/rir_msg.h"
#include "rir/rir_registry.h"

namespace {

const int kLogModule = 11;
const int kLogInfo = 6;
const char* const kAccountFilePrefix = "/config/user/voip/sipAccount";

// Id 3 gives "/config/user/voip/sipAccount3.cfg".
std::string AccountFilePath(int id) {
    char path[300];
    snprintf(path, sizeof path, "%s%d.cfg", kAccountFilePrefix, id);
    return path;
}

}  // namespace

// Id -1 marks an object that has not been loaded yet; it differs from -2, which stands for the
// PSTN line.
CAccount::CAccount()
    : m_iAccountId(-1),
      m_eLineState(LS_DISABLE),
      m_iRegisterFailId(0),
      m_bPSTN(false),
      m_uReadedVoiceMail(0),
      m_uUnReadVoiceMail(0),
      m_bSyncSubscribeResult(false),
      m_iServerType(0) {}

CAccount::CAccount(const CAccount& other) = default;
CAccount& CAccount::operator=(const CAccount& other) = default;
CAccount::~CAccount() = default;

// The key is first turned into the name for this account's id, so the result depends on
// m_iAccountId being set already.
int CAccount::ReadInt(const char* key) const {
    return configParser_GetConfigInt(configParser_GetAccountConfigName(key, m_iAccountId).c_str());
}

std::string CAccount::ReadString(const char* key) const {
    return configParser_GetConfigString(configParser_GetAccountConfigName(key, m_iAccountId).c_str());
}

// ---- loading ---------------------------------------------------------------

bool CAccount::IdFromFileName(const char* path, int& id) {
    // Only the part after the last slash is examined; a path without a slash is taken as the bare
    // name.
    const char* slash = strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    static const char kHead[] = "sipAccount";
    static const char kTail[] = ".cfg";
    // sizeof counts the terminating null, hence the minus one: the head is 10 characters and the
    // tail 4.
    const size_t head = sizeof kHead - 1, tail = sizeof kTail - 1;
    size_t len = strlen(name);
    // The length must exceed head plus tail, so "sipAccount.cfg" with its 14 characters fails for
    // want of a digit.
    if (len <= head + tail || strncmp(name, kHead, head) != 0 || strcmp(name + len - tail, kTail) != 0) return false;
    // A leading zero would give one account two file names.
    if (name[head] == '0' && len - tail > head + 1) return false;
    // The range is checked after each digit, so value is at most INT_MAX before the next
    // multiplication and cannot overflow a long long. For "sipAccount12.cfg" it goes 1, then 12.
    // The caller's id is written only on success.
    long long value = 0;
    for (size_t i = head; i < len - tail; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        value = value * 10 + (name[i] - '0');
        if (value > INT_MAX) return false;
    }
    id = (int)value;
    return true;
}

// Id -2 selects the PSTN line and ignores the path. Another negative id is replaced by the one in
// the file name, while a non-negative id is taken as given and not compared with the path.
bool CAccount::LoadAccountFromConfig(const char* path, int id) {
    if (id == -2) return LoadAccountFromPSTN();
    if (!path) return false;
    if (id < 0 && !IdFromFileName(path, id)) return false;

    m_strConfigPath = path;
    // This must precede the reads below: ReadInt, ReadString and InitServerName work from
    // m_iAccountId.
    m_iAccountId = id;
    char thread[256];
    snprintf(thread, sizeof thread, "%s%d", "app_sipClient", id);
    m_strLineThreadName = thread;

    // Stored directly: the manager announces loaded accounts itself.
    m_eLineState = IsDirectIPAccount() ? LS_REGISTERED : LS_REGISTERING;
    InitServerName();
    m_iServerType = ReadInt("AccountSIPServerType");

    // The synchronisation needs server type 2, BSFTActive set to 1 and at least one of the two
    // switches on, so m_iServerType has to be read beforehand.
    if (m_iServerType == 2 && configParser_GetConfigInt("BSFTActive") == 1 && (GetACDSwitch() || GetHotelingSwitch()))
        ACD_Sync_On();

    // This overrides the provisional state set above. In the correcting branch AccountEnable is
    // written as 0 before the broadcast, so a reload caused by that message ends in the first
    // branch and does not correct and broadcast again.
    if (!IsAccountEnable()) {
        m_eLineState = LS_DISABLE;
    } else if (configParser_GetConfigInt("CorrectAccount") != 0 && ReadString("AccountUserName").empty()) {
        // An enabled account without a user name cannot register: switch it off.
        if (configParser_SetConfigInt(configParser_GetAccountConfigName("AccountEnable", id).c_str(), 0))
            msgBroadpostThreadMsg(BROAD_MSG_CONFIG_CHANGE, ST_ACCOUNT, id);
        m_eLineState = LS_DISABLE;
    }
    // A disabled account still counts as loaded, so the manager keeps it in its list.
    return true;
}

// Flag and id are set before the state, because SetAccountState notifies through a check for
// special accounts, and the flag is what makes this one special and silent.
bool CAccount::LoadAccountFromPSTN() {
    m_bPSTN = true;
    m_iAccountId = -2;
    SetAccountState(LS_REGISTERED);
    m_strLineThreadName = "app_PSTN";
    m_strServerName = "PSTN";
    return true;
}

void CAccount::InitServerName() {
    if (IsPSTNAccount()) {
        m_strServerName = "PSTN";
        return;
    }
    // From the file of the id, not the stored path: the SIP stack keeps it there.
    std::string file = AccountFilePath(m_iAccountId);
    for (int n = 1; n <= 2; ++n) {
        char section[32];
        snprintf(section, sizeof section, "sipserver%d", n);
        RIR_RegistryHelper::regSection* h = registryOpen(file.c_str(), section);
        if (!h) continue;
        std::string server = RIR_SubClass::registryGetString(h, "server", "");
        if (!server.empty() && server != "0.0.0.0") {
            m_strServerName = server;
            return;
        }
    }
    m_strServerName = ReadString("AccountSIPServerHost");
}

// Null keeps the current name, while an empty string replaces it. The configuration is not
// written, so the next load derives the name afresh.
void CAccount::SetServerName(const char* server) {
    if (server) m_strServerName = server;
}

// ---- registration ----------------------------------------------------------

void CAccount::ParseFailInfo(const char* text) {
    account_sip::ReadFailInfo(text, m_iRegisterFailId, m_strRegisterFailInfo);
}

// A disabled account keeps its stored state and returns false; a report of LS_DISABLE still sends
// the log-off event. For an enabled account the order is event, sync reset, new state, failure
// details.
bool CAccount::LineStateChange(LINE_STATE state, const char* text) {
    if (!IsAccountEnable()) {
        if (state == LS_DISABLE) SendActionURL(LS_DISABLE);
        return false;
    }
    // The event goes out while the old state is still in place.
    if (state != m_eLineState && state != LS_DISABLE) SendActionURL(state);

    // These resets also happen when the reported state equals the current one.
    m_bSyncSubscribeResult = false;
    dnd_ResetSyncStatus(m_iAccountId);
    fwd_ResetSyncStatus(m_iAccountId);

    // SendActionURL compares against the old state, so storing the new one earlier would make a
    // default account that registers again look like a fresh log-on.
    SetAccountState(state);

    if (text) {
        ParseFailInfo(text);
        app_log(kLogModule, kLogInfo, "Account Id: %d, Fail Id: %d, Fail Info: %s\n", m_iAccountId, m_iRegisterFailId,
                m_strRegisterFailInfo.c_str());
    } else {
        // A report without text wipes the previous failure, so old details do not outlive it.
        m_iRegisterFailId = 0;
        m_strRegisterFailInfo.clear();
    }
    return true;
}

// Setting the same state again is silent. The old value is saved first because the notification
// carries it.
void CAccount::SetAccountState(LINE_STATE state) {
    if (state == m_eLineState) return;
    LINE_STATE previous = m_eLineState;
    m_eLineState = state;
    NotifyAccountStatusChanged(previous);
}

void CAccount::NotifyAccountStatusChanged(LINE_STATE previous) {
    if (IsSpecialAccount()) return;
    app_log(kLogModule, kLogInfo, "RirMsgHandler_NotifyApp ACCOUNT_STATUS_CHANGED(%d, %d, %d)!\n", m_iAccountId,
            (int)previous, (int)m_eLineState);
    // The message holds the id and the previous state but not the new one, which has to be read
    // from the account.
    RirMsgHandler_NotifyApp(true, ACCOUNT_STATUS_CHANGED, RIR_WPARAM_OF(m_iAccountId), (LPARAM)previous);
}

// The URL data is built from the user name and the server in use: user 1001 on server pbx gives
// "sip:1001@pbx".
void CAccount::SendActionURL(LINE_STATE state) {
    ActionUrlData data;
    std::string user = GetUserName();
    data.m_strActiveUrl = "sip:" + user + "@" + m_strServerName;
    data.m_strActiveUser = user;
    data.m_strActiveHost = m_strServerName;
    app_log(kLogModule, kLogInfo, "CAccount::SendActionURL[%d][%d][%d]\n", m_iAccountId, (int)m_eLineState,
            (int)state);
    // Zero means no event. LS_REGISTERING ends here with nothing sent, and so does LS_REGISTERED
    // when the account is the default, since it was logged on already.
    int event = 0;
    if (state == LS_REGISTERED && m_eLineState != LS_DEFAULT_ACCOUNT)
        event = 2;  // log on
    else if (state == LS_REGISTER_FAILED)
        event = 4;  // registration failed
    else if (state == LS_DISABLE)
        event = 3;  // log off
    if (event) ActionUR_SendUrlAndData(event, data);
}

void CAccount::PrintAccoutInfo() {
    app_log(kLogModule, kLogInfo, "$$$$$$$$PrintAccoutInfo$$$$$$$$\n");
    app_log(kLogModule, kLogInfo, "Account ID[%d]\n", m_iAccountId);
    app_log(kLogModule, kLogInfo, "Account State[%d]\n", (int)m_eLineState);
    app_log(kLogModule, kLogInfo, "DTMF Type[%d]\n", GetDTMFType());
    app_log(kLogModule, kLogInfo, "Account Name[%s]\n", GetUserName().c_str());
    app_log(kLogModule, kLogInfo, "Server Name[%s]\n", m_strServerName.c_str());
    app_log(kLogModule, kLogInfo, "Display Name[%s]\n", GetDisplayName().c_str());
    app_log(kLogModule, kLogInfo, "Fail Id[%d], Fail Info[%s]\n", m_iRegisterFailId, m_strRegisterFailInfo.c_str());
    app_log(kLogModule, kLogInfo, "Voice Mail Number[%s], OldCount[%d], NewCount[%d]\n", GetVoiceMailNumber().c_str(),
            (int)m_uReadedVoiceMail, (int)m_uUnReadVoiceMail);
    app_log(kLogModule, kLogInfo, "Direct IP[%d]\n", IsDirectIPAccount() ? 1 : 0);
    app_log(kLogModule, kLogInfo, "Auto Answer[%d], Auto Answer Time[%d]\n", IsAutoAnswerEnable() ? 1 : 0,
            GetAutoAnswerTime());
    app_log(kLogModule, kLogInfo, "Open Local Video[%d]\n", IsOpenLocalVideo() ? 1 : 0);
    app_log(kLogModule, kLogInfo, "Account Ring File[%s]\n", GetRingFile().c_str());
    app_log(kLogModule, kLogInfo, "$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$\n");
}

// ---- predicates ------------------------------------------------------------

bool CAccount::IsPSTNAccount() const { return m_iAccountId == -2 || m_bPSTN; }

bool CAccount::IsDirectIPAccount() const { return ReadInt("AccountDirectIP") != 0; }

bool CAccount::IsSpecialAccount() const { return IsDirectIPAccount() || IsPSTNAccount(); }

// The default account is a registered one in a state of its own, so both states count as usable.
bool CAccount::IsAccountUsable() const {
    return m_eLineState == LS_REGISTERED || m_eLineState == LS_DEFAULT_ACCOUNT;
}

// ---- settings --------------------------------------------------------------

bool CAccount::IsAccountEnable() const { return IsPSTNAccount() || ReadInt("AccountEnable") != 0; }

bool CAccount::GetHotelingSwitch() const { return ReadInt("AccountEnableHoteling") == 1; }

bool CAccount::GetACDSwitch() const { return ReadInt("AccountEnableACD") == 1; }

bool CAccount::IsSaveMissCallLog() const { return IsPSTNAccount() || ReadInt("AccountMissCallLog") == 1; }

bool CAccount::IsTLSEncrypt() const { return !IsPSTNAccount() && ReadInt("AccountTransport") == 2; }

int CAccount::GetConfType() const { return IsPSTNAccount() ? 0 : ReadInt("AccountConfType"); }

int CAccount::GetBLAType() const { return IsPSTNAccount() ? 0 : ReadInt("AccountBLAType"); }

// A stored -1 selects CALL_AV_TYPE_1; other values are cast to the enum as they stand.
CALL_AV_TYPE CAccount::GetDefaultCallMode() const {
    if (IsPSTNAccount()) return CALL_AV_PSTN;
    int mode = ReadInt("AccountCallMode");
    return mode == -1 ? CALL_AV_TYPE_1 : (CALL_AV_TYPE)mode;
}

int CAccount::GetDTMFType() const { return IsPSTNAccount() ? 2 : ReadInt("AccountDTMFType"); }

bool CAccount::IsOpenLocalVideo() const { return !IsPSTNAccount() && ReadInt("AccountActiveCamera") != 0; }

bool CAccount::IsAutoAnswerEnable() const { return !IsPSTNAccount() && ReadInt("AccountAutoAnswerSwitch") != 0; }

// Returns milliseconds from a setting in seconds, or 0 when auto answer is off. The product is
// formed in 64 bits: 3 gives 3000, 0 or a negative value is raised to 100, and 3000000 would give
// 3000000000 and is capped at INT_MAX.
int CAccount::GetAutoAnswerTime() const {
    if (!IsAutoAnswerEnable()) return 0;
    long long ms = (long long)ReadInt("AccountAutoAnswerTimeout") * 1000;
    if (ms > INT_MAX) return INT_MAX;
    return ms < 100 ? 100 : (int)ms;
}

std::string CAccount::GetBLFListURL() const { return ReadString("AccountBLFListURL"); }

std::string CAccount::GetConfURI() const { return IsPSTNAccount() ? std::string() : ReadString("AccountConfURI"); }

// Type 0 reads the G code and type 1 the D code; another type gives an empty string.
std::string CAccount::GetPickupCode(int type) const {
    if (type == 0) return ReadString("AccountGPickupCode");
    if (type == 1) return ReadString("AccountDPickupCode");
    return std::string();
}

std::string CAccount::GetBLFListBargeInCode() const {
    return IsPSTNAccount() ? std::string() : ReadString("AccountBLFListBargeInCode");
}

std::string CAccount::GetBLFListCode() const {
    return IsPSTNAccount() ? std::string() : ReadString("AccountBLFListCode");
}

std::string CAccount::GetBLANumber() const { return IsPSTNAccount() ? std::string() : ReadString("AccountBLANumber"); }

std::string CAccount::GetRingFile() const { return IsPSTNAccount() ? std::string() : ReadString("AccountRingFile"); }

std::string CAccount::GetVoiceMailNumber() const {
    return IsPSTNAccount() ? std::string() : ReadString("AccountVoiceMailNumber");
}

std::string CAccount::GetRegisterName() const {
    return IsPSTNAccount() ? std::string("PSTN") : ReadString("AccountRegisterName");
}

std::string CAccount::GetUserName() const {
    return IsPSTNAccount() ? std::string("PSTN") : ReadString("AccountUserName");
}

// Without a user name the result is empty even if a display name is configured; with one, the user
// name fills in for a missing display name.
std::string CAccount::GetDisplayName() const {
    if (IsPSTNAccount()) return "PSTN";
    std::string user = ReadString("AccountUserName");
    if (user.empty()) return std::string();
    std::string display = ReadString("AccountDisplayName");
    return display.empty() ? user : display;
}

// The order of preference is the hoteling name, the configured label, the display name and finally
// the user name. The hoteling name applies just to the account hoteling runs on, while its status
// is 1, and an empty one falls through.
std::string CAccount::GetLabel() const {
    if (IsPSTNAccount()) return "PSTN";
    if (CallCenter_IsHotelingOn() && Hoteling_GetAccountId() == m_iAccountId && CallCenter_GetHotelingStatus() == 1) {
        std::string name = Hoteling_GetDisplayName();
        if (!name.empty()) return name;
    }
    std::string label = ReadString("AccountLabel");
    return label.empty() ? GetDisplayName() : label;
}
