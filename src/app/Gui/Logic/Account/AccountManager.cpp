/*
 * Owns the list of phone accounts and keeps one usable account marked as the default. Messages
 * arrive at a single callback, which hands them to the singleton; the handlers reload accounts,
 * apply registration reports, react to network changes and answer state queries. A registration
 * report updates its account first and then chooses the default again, preferring the id saved in
 * the user file. The default pointer refers to an element of the list, so it must be cleared
 * before that element is erased or refilled. The usable count is cached, with -1 meaning unknown,
 * and has to be reset whenever a state or the list changes.
 */
#include "AccountManager.h"

#include "AccountSipRecords.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "RIRLib.h"
#include "config/config_parser.h"
#include "device/device.h"
#include "msgdefs/msgdefs.h"
#include "msgdefs/sip_records.h"
#include "msghandler/rir_msg_handler.h"
#include "rir/rir_findfile.h"
#include "rir/rir_misc.h"
#include "rir/rir_msg.h"
#include "rir/rir_registry.h"

namespace {

const int kLogModule = 11;
const int kLogInfo = 6;
const char* const kUserIni = "/config/user/user.ini";
const char* const kAccountFolder = "/config/user/voip/";
const char* const kAccountFilePrefix = "/config/user/voip/sipAccount";
const char* const kStateFile = "/tmp/tmpAllAccountState";

// LoadLineAccountById builds its path here while LoadAllLineAccount searches by pattern, so
// folder, name and extension must agree between the two.
std::string AccountFilePath(int id) {
    char path[300];
    snprintf(path, sizeof path, "%s%d.cfg", kAccountFilePrefix, id);
    return path;
}

std::string AccountKey(const char* key, int id) { return configParser_GetAccountConfigName(key, id); }

// Read from the file at each use, with 0 when there is no entry. This keeps the saved choice apart
// from m_iDefaultAccountId, which follows the account currently standing in.
int ConfiguredDefaultId() { return rirGetRegistryInt(kUserIni, "Account", "nDefaultAccount", 0); }

// Message parameters are pointer-sized: a value that does not fit an int
// names no account (and must not wrap onto one).
bool FitsInt(intptr_t v) { return v >= INT_MIN && v <= INT_MAX; }
// The cast to a signed type lets -2 through as itself. On a 64-bit build 4294967297 would narrow
// to 1 and reach account 1; here it is refused and out is left untouched.
bool ParamToInt(WPARAM w, int& out) {
    intptr_t v = (intptr_t)w;
    if (!FitsInt(v)) return false;
    out = (int)v;
    return true;
}
bool ParamToInt(LPARAM l, int& out) {
    if (!FitsInt(l)) return false;
    out = (int)l;
    return true;
}

// RegisterMsg subscribes by ranges of message numbers, so a number inside a range without a case
// here ends in the default branch and returns 0.
int AccountMessageCallback(msgObject& msg) {
    CAccountManager* m = CAccountManager::GetInstance();
    switch (msg.message) {
        case BROAD_MSG_NETWORK_CHANGED:
        case BROAD_MSG_IP_CHANGED:
        case BROAD_MSG_CABLE_CONNECTED:
        case BROAD_MSG_CABLE_DISCONNECTED:
            return m->OnNetworkStateChange(msg);
        case BROAD_MSG_LINE_STATE:
            return m->OnLineStateChange(msg);
        case BROAD_MSG_CONFIG_CHANGE:
            return m->OnLineConfigChange(msg);
        case PHONE_MSG_WRITE_ACCOUNT_STATE:
            return m->OnWriteAccountState(msg);
        case PHONE_MSG_GET_ACCOUNT_STATE:
            return m->OnGetAccountState(msg);
        case PHONE_MSG_NEW_VOICE_MESSAGE:
            return m->OnNewVoiceMessage(msg);
        case PHONE_MSG_SIP_SERVER_CHANGE:
            return m->OnServerChange(msg);
        default:
            return 0;
    }
}

}  // namespace

// A maximum of 7 allows the ids 0 to 6. The count starts at -1 so that the first query computes
// it.
CAccountManager::CAccountManager()
    : m_pDefaultAccount(nullptr),
      m_iDefaultAccountId(0),
      m_iMaxAccountNum(7),
      m_iLastVMailAccountId(-1),
      m_iUsableAccountCount(-1) {}

CAccountManager* CAccountManager::GetInstance() {
    static CAccountManager s_instance;
    return &s_instance;
}

// ---- start-up --------------------------------------------------------------

int CAccountManager::InitializeObject() {
    // The handlers are registered before the refresh below, so the reports it sets off find a
    // receiver.
    RegisterMsg();
    m_iDefaultAccountId = ConfiguredDefaultId();
    app_log(kLogModule, kLogInfo, "Default Account(%d), Max Account Count(%d)\n", m_iDefaultAccountId,
            m_iMaxAccountNum);
    // Must run before loading, so that account 0 is read with the generated user name already in
    // place.
    AutoSetAccount();
    LoadAllLineAccount();
    RefreshAllLineState();
    // The first registration report chooses the default.
    return 1;
}

void CAccountManager::UninitializeObject() {}

void CAccountManager::SwitchDefaultAccount(bool) {}

// &= evaluates its right side even after a failure, so one failed registration does not stop the
// others; the result is true when all four succeed.
bool CAccountManager::RegisterMsg() {
    bool ok = RirMsgHandler_RegisterMsgHandle(BROAD_MSG_LINE_STATE, BROAD_MSG_CONFIG_CHANGE, AccountMessageCallback);
    ok &= RirMsgHandler_RegisterMsgHandle(PHONE_MSG_NEW_VOICE_MESSAGE, PHONE_MSG_NEW_VOICE_MESSAGE,
                                          AccountMessageCallback);
    ok &= RirMsgHandler_RegisterMsgHandle(PHONE_MSG_WRITE_ACCOUNT_STATE, PHONE_MSG_GET_ACCOUNT_STATE,
                                          AccountMessageCallback);
    ok &= RirMsgHandler_RegisterMsgHandle(BROAD_MSG_NETWORK_CHANGED, BROAD_MSG_CABLE_DISCONNECTED,
                                          AccountMessageCallback);
    ok &= RirMsgHandler_RegisterMsgHandle(PHONE_MSG_SIP_SERVER_CHANGE, PHONE_MSG_SIP_SERVER_CHANGE,
                                          AccountMessageCallback);
    return ok;
}

bool CAccountManager::AutoSetAccount() {
    if (configParser_GetConfigInt("EnableAutoSetAccount") == 0) return false;
    std::string prefix = configParser_GetConfigString("AutoConfigAccountPrefix");
    // Caps the configured prefix; the MAC text is added after the cut and is therefore kept whole.
    if (prefix.size() > 256) prefix.resize(256);
    std::string name = prefix + netGetMACText(0, 0);
    configParser_SetConfigString(AccountKey("AccountUserName", 0).c_str(), name.c_str());
    configParser_SetConfigString(AccountKey("AccountRegisterName", 0).c_str(), name.c_str());
    // Sent after both names are written, so a reload caused by the message sees the pair complete.
    msgBroadpostThreadMsg(BROAD_MSG_CONFIG_CHANGE, ST_ACCOUNT, 0);
    app_log(kLogModule, kLogInfo, "Account Name:%s\n", name.c_str());
    // Once only.
    configParser_SetConfigInt("EnableAutoSetAccount", 0);
    return true;
}

// ---- the list --------------------------------------------------------------

CAccount* CAccountManager::FindById(int id) {
    // Finds an account even when direct IP calls are switched off, unlike GetAccountByAccountId.
    // Loading needs this to notice an id already in the list.
    for (CAccount& a : m_listAccount)
        if (a.GetAccountId() == id) return &a;
    return nullptr;
}

void CAccountManager::EraseElement(std::list<CAccount>::iterator it) {
    // The default id stays: the next registration report applies the rule again.
    if (m_pDefaultAccount == &*it) m_pDefaultAccount = nullptr;
    // The default pointer was compared and cleared above, because erasing frees the element it may
    // point to.
    m_listAccount.erase(it);
    m_iUsableAccountCount = -1;
}

// Destroys the elements, so pointers obtained from earlier look-ups must not be used afterwards.
void CAccountManager::ClearList() {
    m_pDefaultAccount = nullptr;
    m_listAccount.clear();
    m_iUsableAccountCount = -1;
}

// State changes made by the manager go through here so that the cached count is dropped with them.
void CAccountManager::SetState(CAccount& account, LINE_STATE state) {
    account.SetAccountState(state);
    m_iUsableAccountCount = -1;
}

bool CAccountManager::LoadAllLineAccount() {
    app_log(kLogModule, kLogInfo, "CAccountManager::LoadAllLineAccount\n");
    // The old list goes before the search, so a search that finds nothing leaves the manager
    // without accounts.
    ClearList();

    RIR_ListHelper::chObjList_dynamic<RIR_StringHelper::chReferenceStringT<char>, 16> files;
    if (!rirFindFile(kAccountFolder, "sipAccount*.cfg", files) || files.empty()) {
        rirWarningMessage(0, __FILE__, __LINE__, "Can't find any account file, please check it!");
        return false;
    }

    // Counts loaded accounts, not files, so skipped files do not use up the limit.
    int taken = 0;
    for (auto it = files.begin(); it != files.end() && taken < m_iMaxAccountNum; ++it) {
        const char* path = static_cast<const char*>(*it);
        if (!path || !*path) continue;
        // Decided before loading: loading writes settings and starts the call-centre synchronisation.
        int id;
        if (!CAccount::IdFromFileName(path, id)) continue;
        // With a maximum of 7, id 6 is accepted and id 7 is ignored. An id already in the list is
        // ignored too, so the first file found for it wins.
        if ((unsigned)id >= (unsigned)m_iMaxAccountNum || FindById(id)) {
            app_log(kLogModule, kLogInfo, "[Account] Ignore the account. Id[%d]\n", id);
            continue;
        }
        if (!IsAllowIPCall() && configParser_GetConfigInt(AccountKey("AccountDirectIP", id).c_str()) != 0)
            continue;
        // The element is created in the list and filled there; a failed load takes it off again.
        m_listAccount.emplace_back();
        CAccount& account = m_listAccount.back();
        if (!account.LoadAccountFromConfig(path, id)) {
            m_listAccount.pop_back();
            continue;
        }
        ++taken;
        // Loading stores the state silently, so it is announced here. The current state is passed
        // as the previous one as well.
        account.NotifyAccountStatusChanged(account.GetAccountState());
    }

    // Sorted by id because the order in which files are found is not relied upon. Look-ups that
    // take the first match therefore prefer the lowest id.
    m_listAccount.sort();
    m_iUsableAccountCount = -1;
    app_log(kLogModule, kLogInfo, "Account List Size(%d)\n", (int)m_listAccount.size());
    PrintAllAccountInfo();
    ProcessAccountDeviceTip();
    return true;
}

// Reloads one account or adds it if it is missing. The state starts over from the configuration,
// and server name, failure details and voice-mail counts are reset with it.
bool CAccountManager::LoadLineAccountById(int id) {
    app_log(kLogModule, kLogInfo, "LoadLineAccountById(%d)\n", id);
    // The reload fills the element in place: call records and keys keep their pointers.
    auto it = m_listAccount.begin();
    while (it != m_listAccount.end() && it->GetAccountId() != id) ++it;
    if (it == m_listAccount.end()) {
        it = m_listAccount.emplace(it);
    } else {
        // It comes back in its loaded state, which no default has.
        if (m_pDefaultAccount == &*it) m_pDefaultAccount = nullptr;
        *it = CAccount();
    }
    // The reference stays valid through the sort below, since a list keeps its elements in place.
    CAccount& loaded = *it;
    if (!loaded.LoadAccountFromConfig(AccountFilePath(id).c_str(), id)) {
        // Also removes an account that was loaded before, so a failed reload leaves no half-filled
        // element behind.
        EraseElement(it);
        return false;
    }
    m_listAccount.sort();  // relinks nodes, moves no element
    m_iUsableAccountCount = -1;
    loaded.PrintAccoutInfo();
    loaded.NotifyAccountStatusChanged(loaded.GetAccountState());
    return true;
}

// The range check keeps the PSTN line, with id -2, from being erased here.
bool CAccountManager::EraseAccountById(int id) {
    if (id < 0 || id >= m_iMaxAccountNum) return false;
    for (auto it = m_listAccount.begin(); it != m_listAccount.end(); ++it) {
        if (it->GetAccountId() == id) {
            EraseElement(it);
            return true;
        }
    }
    return false;
}

bool CAccountManager::EraseAllAccount() {
    for (int id = 0; id < m_iMaxAccountNum - 1 && !m_listAccount.empty(); ++id) EraseAccountById(id);
    return true;
}

// ---- registration and network ----------------------------------------------

bool CAccountManager::RefreshLineStateById(int id) {
    // A direct IP account counts as missing while direct IP calls are switched off, and the result
    // is then false.
    CAccount* account = GetAccountByAccountId(id);
    return account ? account->RefreshAccountState() : false;
}

bool CAccountManager::RefreshAllLineState() {
    for (CAccount& a : m_listAccount) a.RefreshAccountState();
    return true;
}

// Works from the network's present condition, not from the message that led here, so the four
// network messages share this path.
bool CAccountManager::CheckNetworkStatus() {
    if (netIsNetworkReady()) {
        RefreshAllLineState();
        // Enabled direct IP and PSTN accounts are set to registered here, while the others wait
        // for reports after the refresh.
        for (CAccount& a : m_listAccount)
            if (a.IsSpecialAccount() && a.IsAccountEnable()) SetState(a, LS_REGISTERED);
        // The reports that follow choose the default again.
        return true;
    }
    // Disabled accounts keep their state. SetState is used instead of the account's
    // LineStateChange, so no action URL is sent and the failure details stay as they were.
    for (CAccount& a : m_listAccount)
        if (a.GetAccountState() != LS_DISABLE) SetState(a, LS_REGISTER_FAILED);
    // The literal 0 selects the overload taking an id. Account 0 is now failed, disabled or
    // absent, so the call takes the branch that drops the default.
    SetDefaultAccount(0);  // nothing is usable now: clears the default
    backlight_RegisterEvent(2, true);
    RirMsgHandler_NotifyApp(false, ACCOUNT_VOICE_MAIL_CHANGED, 0, 0);
    return true;
}

// Applies one registration report and settles its consequences. Returns false for an unknown
// account; otherwise true, even if the account is disabled and ignored the state.
bool CAccountManager::LineStateChange(int id, LINE_STATE state, const char* text) {
    // With the network or the cable down, a reported success is turned into a failure.
    bool networkDown = !netIsNetworkReady() || !netIsCableConnected();
    CAccount* account = GetAccountByAccountId(id);
    if (!account) return false;

    account->LineStateChange(networkDown ? LS_REGISTER_FAILED : state, text);
    // The account changes its own state here without passing through SetState, so the cached count
    // has to be dropped by hand.
    m_iUsableAccountCount = -1;

    // The saved choice is tried at each report. If account 2 is saved but down, account 0 may
    // stand in; once 2 registers, it takes over again.
    CAccount* candidate = GetAccountByAccountId(ConfiguredDefaultId());
    // This keeps the present default if it is still usable and otherwise takes the first usable
    // ordinary account.
    if (!candidate || !candidate->IsAccountUsable()) candidate = GetUsableAccount(false);
    SetDefaultAccount(candidate);
    ProcessAccountDeviceTip();

    // Read after the default has been settled, since that step can change the state of the account
    // just reported.
    LINE_STATE now = account->GetAccountState();
    if (now == LS_DISABLE || now == LS_REGISTER_FAILED || now == LS_SIP_STATE_9)
        RirMsgHandler_NotifyApp(false, ACCOUNT_VOICE_MAIL_CHANGED, 0, 0);

    m_iUsableAccountCount = -1;
    // Counting now refills the cache and logs the number.
    GetUsableAccountCount();
    return true;
}

// ---- message handlers ------------------------------------------------------

int CAccountManager::OnNetworkStateChange(msgObject&) {
    CheckNetworkStatus();
    return 1;
}

int CAccountManager::OnLineStateChange(msgObject& msg) {
    int id, state;
    // Both values must fit an int before they are used; otherwise the report is dropped with 0.
    if (!ParamToInt(msg.wParam, id) || !ParamToInt(msg.lParam, state)) return 0;
    app_log(kLogModule, kLogInfo, "OnLineStateChange(ServerId:%d, State:%d)\n", id, state);
    std::string text;
    // Absent text is passed on as null, which tells the account to clear its last failure.
    bool hasText = account_sip::ExtraText(msg.GetExtraData(), msg.GetExtraSize(), text);
    return LineStateChange(id, (LINE_STATE)state, hasText ? text.c_str() : nullptr) ? 1 : 0;
}

int CAccountManager::OnLineConfigChange(msgObject& msg) {
    if (msg.wParam != (WPARAM)ST_ACCOUNT) return 0;
    // Checked on the full parameter: a wide value must not narrow onto an id.
    if (msg.lParam != -2 && (msg.lParam < 0 || msg.lParam >= m_iMaxAccountNum)) return 0;
    // The check above has limited the value to -2 or 0 to 6, so this cast loses nothing.
    int id = (int)msg.lParam;
    LoadLineAccountById(id);
    // The reload has put the account back into its starting state, so a refresh has to follow. If
    // the load failed, the look-up finds nothing and this does nothing.
    RefreshLineStateById(id);
    return 1;
}

int CAccountManager::OnWriteAccountState(msgObject&) {
    int n = GetAccountNum(true);
    std::string text;
    for (int id = 0; id < n; ++id) {
        // The comma is added before the look-up, so a missing account leaves an empty field and
        // later ones keep their position. Accounts 0 and 1 in states 5 and 2 give "5,2".
        if (id > 0) text += ",";
        if (CAccount* a = GetAccountByAccountId(id)) text += std::to_string((int)a->GetAccountState());
    }
    rirSetProfileString(kStateFile, "Account", "strAllState", text.c_str());
    return 1;
}

int CAccountManager::OnGetAccountState(msgObject& msg) {
    int id;
    CAccount* a = ParamToInt(msg.wParam, id) ? GetAccountByAccountId(id) : nullptr;
    // An answer goes out even for an unknown or oversized id, as -1, so the sender can tell it
    // from a real state.
    msg.ReplyMessage(a ? (int)a->GetAccountState() : -1);
    return 0;
}

// Stores the account's new voice-mail counts and tells the application whether unread messages
// remain anywhere and whether the reported account is the one to point at.
int CAccountManager::OnNewVoiceMessage(msgObject& msg) {
    int id;
    CAccount* account = ParamToInt(msg.wParam, id) ? GetAccountByAccountId(id) : nullptr;
    if (!account) return 0;

    unsigned unread = (unsigned)msg.lParam;
    // An account that reports nothing unread does not replace the last one that had messages.
    if (unread != 0) m_iLastVMailAccountId = id;

    account->SetReadedVoiceMailCount(account_sip::VoiceMailReadCount(msg.GetExtraData(), msg.GetExtraSize()));
    // Stored before the scan below, so the account's former count cannot be mistaken for waiting
    // mail.
    account->SetUnReadVoiceMailCount(unread);

    bool anyUnread = false;
    int position = id;
    if (unread != 0) {
        anyUnread = true;
    } else {
        // With nothing unread here, the position starts at the last account and moves to the first
        // with unread mail. With accounts 0 to 2 all empty, a report from 2 sends lParam 1 and one
        // from 1 sends 0.
        position = m_listAccount.empty() ? -1 : m_listAccount.back().GetAccountId();
        for (const CAccount& a : m_listAccount) {
            if (a.GetUnReadVoiceMailCount() != 0) {
                anyUnread = true;
                position = a.GetAccountId();
                break;
            }
        }
    }
    RirMsgHandler_NotifyApp(false, ACCOUNT_VOICE_MAIL_CHANGED, anyUnread ? 1 : 0, position == id ? 1 : 0);
    return 1;
}

int CAccountManager::OnServerChange(msgObject& msg) {
    std::string server;
    int id;
    if (!account_sip::ExtraText(msg.GetExtraData(), msg.GetExtraSize(), server) || !ParamToInt(msg.wParam, id))
        return 0;
    CAccount* account = GetAccountByAccountId(id);
    if (!account) return 0;
    app_log(kLogModule, kLogInfo, "Change Account[%d] SIP Server to %s\n", id, server.c_str());
    // Changes the name in memory; a reload of the account brings back the configured server.
    account->SetServerName(server.c_str());
    return 0;
}

// ---- the default account ---------------------------------------------------

CAccount* CAccountManager::GetDefaultAccount() { return m_pDefaultAccount; }

// Moves the default mark to a usable account, or removes it when given null or an unusable one. If
// account 0 is the default and account 1 takes over, 0 steps down, 1 is marked, the pointer moves
// and the change is announced. Returns whether the given account is now the default.
bool CAccountManager::SetDefaultAccount(CAccount* account) {
    // State 5 belongs to the default alone: a former default that is still
    // registered steps down to 2, also when no account takes over (the user
    // chose one that cannot register yet).
    if (!account || !account->IsAccountUsable()) {
        if (m_pDefaultAccount) {
            if (m_pDefaultAccount->GetAccountState() == LS_DEFAULT_ACCOUNT)
                SetState(*m_pDefaultAccount, LS_REGISTERED);
            m_pDefaultAccount = nullptr;
            NotifyDefaultAccountChanged();
        }
        return false;
    }
    // A registration report has put the standing default back to plain registered. The mark is
    // restored here without announcing a change of default.
    if (account == m_pDefaultAccount) {
        SetState(*account, LS_DEFAULT_ACCOUNT);
        return true;
    }
    // The old default steps down first, so two accounts do not carry the mark at the same time.
    if (m_pDefaultAccount && m_pDefaultAccount->GetAccountState() == LS_DEFAULT_ACCOUNT)
        SetState(*m_pDefaultAccount, LS_REGISTERED);
    SetState(*account, LS_DEFAULT_ACCOUNT);
    // The pointer must be set before the announcement, which derives the id from it.
    m_pDefaultAccount = account;
    NotifyDefaultAccountChanged();
    return true;
}

// An unknown id becomes null and so clears the current default; it is not ignored.
bool CAccountManager::SetDefaultAccount(int id) { return SetDefaultAccount(GetAccountByAccountId(id)); }

// The choice goes to the file first, so later registration reports prefer it even if the account
// cannot take over yet.
bool CAccountManager::SaveDefaultAccount(int id) {
    rirSetRegistryInt(kUserIni, "Account", "nDefaultAccount", id);
    if (id == m_iDefaultAccountId) return true;
    SetDefaultAccount(id);
    // Set after the switch: with an account that is not usable, SetDefaultAccount may have reset
    // the id to 0, and this restores the user's choice.
    m_iDefaultAccountId = id;
    return true;
}

void CAccountManager::NotifyDefaultAccountChanged() {
    m_iDefaultAccountId = m_pDefaultAccount ? m_pDefaultAccount->GetAccountId() : 0;
    app_log(kLogModule, kLogInfo, "Save default account id [%d]\n", m_iDefaultAccountId);
    RirMsgHandler_NotifyApp(false, ACCOUNT_DEFAULT_CHANGED, 0, 0);
}

// ---- look-ups --------------------------------------------------------------

int CAccountManager::GetUsableAccountCount() {
    // Zero is a valid cached result, so the test is for a non-negative value.
    if (m_iUsableAccountCount >= 0) return m_iUsableAccountCount;
    int n = 0;
    for (const CAccount& a : m_listAccount)
        if (a.IsAccountUsable() && !a.IsSpecialAccount()) ++n;
    m_iUsableAccountCount = n;
    app_log(kLogModule, kLogInfo, "Usable Account Number:(%d)\n", n);
    return n;
}

// The current default is returned even if it is a direct IP or PSTN account, whereas the search
// below leaves those out. skipDefault bypasses the shortcut but does not exclude the default from
// the search.
CAccount* CAccountManager::GetUsableAccount(bool skipDefault) {
    if (!skipDefault && m_pDefaultAccount && m_pDefaultAccount->IsAccountUsable()) return m_pDefaultAccount;
    for (CAccount& a : m_listAccount)
        if (a.IsAccountUsable() && !a.IsSpecialAccount()) return &a;
    return nullptr;
}

// The normal look-up for ids from messages: a direct IP account is hidden while its feature is
// off, though it stays in the list.
CAccount* CAccountManager::GetAccountByAccountId(int id) {
    CAccount* a = FindById(id);
    if (a && a->IsDirectIPAccount() && configParser_GetConfigInt("EnableDirectIPCall") == 0) return nullptr;
    return a;
}

// A null server matches on the user name alone; an empty server string matches just accounts
// without a server.
CAccount* CAccountManager::GetAccountBySIPName(const char* user, const char* server) {
    if (!user || !*user) return nullptr;
    for (CAccount& a : m_listAccount)
        if (a.GetUserName() == user && (!server || a.GetServerName() == server)) return &a;
    return nullptr;
}

CAccount* CAccountManager::GetAccountByServerName(const char* server) {
    if (!server) return nullptr;
    for (CAccount& a : m_listAccount)
        if (a.GetServerName() == server) return &a;
    return nullptr;
}

// Compares the whole "user@server" text, so a leading "sip:" would prevent a match.
CAccount* CAccountManager::GetAccountByFullName(const char* fullName) {
    if (!fullName) return nullptr;
    for (CAccount& a : m_listAccount)
        if (a.GetUserName() + "@" + a.GetServerName() == fullName) return &a;
    return nullptr;
}

// User and server must both match the party; there is no fallback to the user alone.
CAccount* CAccountManager::GetAccountByUserInfo(const sipua_user_info_t* info) {
    if (!info) return nullptr;
    std::string user = account_sip::PartyUser(*info);
    std::string server = account_sip::PartyServer(*info);
    for (CAccount& a : m_listAccount)
        if (a.GetUserName() == user && a.GetServerName() == server) return &a;
    return nullptr;
}

CAccount* CAccountManager::GetDirectIPAccount() {
    if (!IsAllowIPCall()) return nullptr;
    for (CAccount& a : m_listAccount)
        if (a.IsDirectIPAccount()) return &a;
    return nullptr;
}

CAccount* CAccountManager::GetNoEmptyServerAccount() {
    for (CAccount& a : m_listAccount)
        if (!a.IsSpecialAccount() && !a.GetServerName().empty()) return &a;
    return nullptr;
}

int CAccountManager::GetHotelingAccountId() {
    for (CAccount& a : m_listAccount)
        if (a.IsAccountUsable() && a.GetHotelingSwitch()) return a.GetAccountId();
    return -1;
}

int CAccountManager::GetACDAccountId() {
    for (CAccount& a : m_listAccount) {
        // Both values are fetched before the test so that the log shows them for accounts that are
        // passed over too.
        bool usable = a.IsAccountUsable(), acd = a.GetACDSwitch();
        app_log(kLogModule, kLogInfo, "accountId = %d,IsAccountUsable : %d, acd:%d\n", a.GetAccountId(), usable ? 1 : 0,
                acd ? 1 : 0);
        if (usable && acd) return a.GetAccountId();
    }
    return -1;
}

// Direct IP accounts are left out, so a phone with nothing else enabled counts as all disabled, as
// does an empty list. An ordinary PSTN entry counts as enabled.
bool CAccountManager::IsAllAccountDisable() {
    for (CAccount& a : m_listAccount)
        if (a.IsAccountEnable() && !a.IsDirectIPAccount()) return false;
    return true;
}

bool CAccountManager::IsAllowIPCall() { return configParser_GetConfigInt("EnableDirectIPCall") != 0; }

// Appends copies to the caller's list without clearing it. Changes to them do not reach the
// manager.
bool CAccountManager::GetAccountList(std::list<CAccount>& out, bool skipSpecial) {
    for (const CAccount& a : m_listAccount)
        if (!skipSpecial || !a.IsSpecialAccount()) out.push_back(a);
    return true;
}

int CAccountManager::GetAccountNum(bool skipSpecial) {
    int n = 0;
    for (const CAccount& a : m_listAccount)
        if (!skipSpecial || !a.IsSpecialAccount()) ++n;
    return n;
}

// The result tests the whole output list, so out has to be empty on entry for true to mean that an
// account was found.
bool CAccountManager::GetValidAccountList(std::list<CAccount>& out) {
    for (const CAccount& a : m_listAccount)
        if (a.IsAccountUsable() && !a.IsSpecialAccount()) out.push_back(a);
    return !out.empty();
}

// ---- hot desking and the rest ----------------------------------------------

bool CAccountManager::EmptyAccountById(int id) {
    if (id < 0 || id >= m_iMaxAccountNum) return false;
    std::string file = AccountFilePath(id);
    // Every write below would create the file, and the next search would find a new account.
    if (!RIR_MiscHelper::pathFileExist(file.c_str())) return false;
    if (id == 0) configParser_SetConfigInt(AccountKey("AccountIsHotDeskAccount", 0).c_str(), 0);

    // The old value must be read before the next line clears it, since it decides whether a
    // message is sent at the end.
    bool wasEnabled = configParser_GetConfigInt(AccountKey("AccountEnable", id).c_str()) == 1;
    configParser_SetConfigInt(AccountKey("AccountEnable", id).c_str(), 0);
    configParser_SetConfigString(AccountKey("AccountLabel", id).c_str(), "");
    configParser_SetConfigString(AccountKey("AccountDisplayName", id).c_str(), "");

    if (configParser_GetConfigInt("HotDeskingSipServer") != 0) {
        // All three places are cleared because InitServerName tries both sections of the file and
        // then the configured host; one left over would bring the old server back.
        configParser_SetConfigString(AccountKey("AccountSIPServerHost", id).c_str(), "");
        rirSetRegistryString(file.c_str(), "sipserver1", "server", "");
        rirSetRegistryString(file.c_str(), "sipserver2", "server", "");
    }
    if (configParser_GetConfigInt("HotDeskingOutbound") != 0) {
        configParser_SetConfigInt(AccountKey("AccountOutboundSwitch", id).c_str(), 0);
        configParser_SetConfigString(AccountKey("AccountOutboundProxy", id).c_str(), "");
        rirSetRegistryString(file.c_str(), "outboundProxy1", "server", "");
    }
    // Either setting clears both names, so user name and register name do not end up from
    // different users.
    if (configParser_GetConfigInt("HotDeskingUserName") != 0 || configParser_GetConfigInt("HotDeskingRegisterName") != 0) {
        configParser_SetConfigString(AccountKey("AccountUserName", id).c_str(), "");
        configParser_SetConfigString(AccountKey("AccountRegisterName", id).c_str(), "");
    }
    if (configParser_GetConfigInt("HotDeskingPassword") != 0)
        configParser_SetConfigString(AccountKey("AccountPassword", id).c_str(), "");

    // The messages follow the last write, so a reload sees the emptied settings. An account that
    // was not enabled is emptied without a message.
    if (wasEnabled) {
        msgPostMsgToThread(msgGetThreadByName("app_Dalmor"), BROAD_MSG_CONFIG_CHANGE, ST_ACCOUNT, id);
        msgBroadpostThreadMsg(BROAD_MSG_CONFIG_CHANGE, ST_ACCOUNT, id);
    }
    return true;
}

bool CAccountManager::EmptyAllAccount() {
    for (int id = 0; id < m_iMaxAccountNum - 1; ++id) EmptyAccountById(id);
    return true;
}

// Event 2 is switched on while there is no usable account and off as soon as there is one; a
// usable default of a special kind counts too.
void CAccountManager::ProcessAccountDeviceTip() { backlight_RegisterEvent(2, GetUsableAccount(false) == nullptr); }

void CAccountManager::PrintAllAccountInfo() {
    for (CAccount& a : m_listAccount) a.PrintAccoutInfo();
}
