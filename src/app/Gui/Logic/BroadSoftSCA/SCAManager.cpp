/*
 * Keeps one status manager per account and routes shared-line messages, seize requests and menu
 * updates to it. Init creates the managers and registers the message handlers, so it has to run
 * first; until then lookups find no manager and the entry points fall back to default results.
 * Incoming status text goes from OnStatusInfo to the account's manager, and the bsSCA_ functions
 * at the end are thin wrappers around the singleton. The manager map and the data of the one menu
 * are the shared state.
 */
#include "SCAManager.h"

#include <cstring>
#include <string>

#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "Talk/CallInfo.h"
#include "config/config_parser.h"
#include "gui/talk_ui.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "rir/rir_misc.h"
#include "sca_api.h"

namespace sca {

namespace {

constexpr int kLogModule = 53;
// Init tries the account ids 0 to 5 and creates managers only for those that exist.
constexpr int kAccounts = 6;

CAccount* AccountOf(int id) { return CAccountManager::GetInstance()->GetAccountByAccountId(id); }

bool Shares(BLF_STATUS_CODE status) {
    // Relies on the enum order: a status inserted between these two values would count as shared
    // as well.
    return status >= CN_BLA_STATUS_ACTIVE && status <= CN_BLA_STATUS_BRIDGE_HELD;
}

}  // namespace

CSCAManager* CSCAManager::GetInstance() {
    static CSCAManager manager;
    return &manager;
}

CSCAManager::~CSCAManager() { ClearManagers(); }

// The map owns its managers through raw pointers. Clearing it right after the deletes keeps
// lookups from returning a dead pointer.
void CSCAManager::ClearManagers() {
    for (auto& entry : m_mapManager) delete entry.second;
    m_mapManager.clear();
}

void CSCAManager::ClearMenu() {
    m_tMenuData.list.clear();
    // A null account marks that no menu is being tracked; FlashShowMenu then returns at once.
    m_tMenuData.account = nullptr;
}

void CSCAManager::Init() {
    // An open menu shows the appearances of the managers about to go.
    int menuAccount = -1;
    // The menu remembers an account pointer, but the refresh below needs an id. If no account
    // matches the pointer, menuAccount stays -1 and the menu data is cleared.
    for (int id = 0; id < kAccounts && m_tMenuData.account; ++id)
        if (AccountOf(id) == m_tMenuData.account) menuAccount = id;
    ClearManagers();
    for (int id = 0; id < kAccounts; ++id) {
        if (!AccountOf(id)) continue;
        CSCAStatusManager* manager = new CSCAStatusManager;
        manager->InitBSSCAManager(id);
        m_mapManager[id] = manager;
    }
    // Init may run again in one process: each handler is registered once.
    struct Registration {
        UINT id;
        RirMsgHandleFunc handler;
    } const registrations[] = {{ACCOUNT_STATUS_CHANGED, OnAccountChange},
                               {PHONE_MSG_SCA_CALLSTATUS_INFO, OnStatusInfo},
                               {CALLPARK_MSG_NOTIFY, OnStatusInfo}};
    // Unregistering first removes the entry of an earlier run, so a repeated Init does not deliver
    // a message twice.
    for (const Registration& r : registrations) {
        RirMsgHandler_UnregisterMsgHandle(r.id, r.id, r.handler);
        RirMsgHandler_RegisterMsgHandle(r.id, r.id, r.handler);
    }
    // Done last because the refresh reads its list from the managers just created.
    if (menuAccount >= 0)
        FlashShowMenu(menuAccount);
    else
        ClearMenu();
}

// Returns null for an account without a manager, for example one that did not exist during Init,
// so every caller has to check.
CSCAStatusManager* CSCAManager::GetManagerByAccount(int account) {
    auto it = m_mapManager.find(account);
    if (it != m_mapManager.end()) return it->second;
    app_log(kLogModule, 4, "[SCA] Can't get SCA Manager By Account[%d]\n", account);
    return nullptr;
}

int CSCAManager::OnAccountChange(msgObject& msg) {
    int account = (int)msg.wParam;
    // wParam comes from a message, so its range is checked before it is used as an account id.
    if (account < 0 || account >= CAccountManager::GetInstance()->GetAccountNum(true)) return -1;
    CAccount* object = AccountOf(account);
    // A usable account needs nothing here. Only one that has stopped being usable goes on to have
    // its manager initialised again.
    if (!object || object->IsAccountUsable()) return 0;
    app_log(kLogModule, 6, "[SCA] Init BS SCA Manager[%d].\n", account);
    CSCAManager* self = GetInstance();
    CSCAStatusManager* manager = self->GetManagerByAccount(account);
    if (!manager) return -1;
    // The manager is initialised before the menu refresh, which would otherwise show the old list.
    manager->InitBSSCAManager(account);
    self->FlashShowMenu(account);
    return 1;
}

int CSCAManager::OnStatusInfo(msgObject& msg) {
    CSCAManager* self = GetInstance();
    int account = (int)msg.wParam;
    // Two messages share this handler. Call park brings only a flag in lParam and is finished
    // here, before any text is looked at.
    if (msg.message == CALLPARK_MSG_NOTIFY) {
        if (CSCAStatusManager* manager = self->GetManagerByAccount(account))
            manager->ProcessCallParkNotif(msg.lParam != 0);
        return -1;
    }
    const char* text = static_cast<const char*>(msg.GetExtraData());
    // A missing text gets size 0, so the next check returns before the pointer is dereferenced.
    size_t size = text ? (size_t)msg.GetExtraSize() : 0;
    if (!size || !*text) return 0;
    // The text need not end in a NUL: it is read within its size.
    app_log(kLogModule, 6, "PHONE_MSG_SCA_CALLSTATUS_INFO=%s\n",
            std::string(text, strnlen(text, size)).c_str());
    if (CSCAStatusManager* manager = self->GetManagerByAccount(account)) manager->ParseSCANotify(text, size);
    return 0;
}

void CSCAManager::SeizeLine(void* callInfo, bool seize) {
    CCallInfo* call = static_cast<CCallInfo*>(callInfo);
    // A call already in the requested state is left alone, so repeating a seize or a release sends
    // nothing.
    if (!call || !call->m_bUseSharedLine || call->m_bLineSeized == seize || !call->m_pSipAccount) return;
    CAccount* account = call->m_pSipAccount;
    int type = account->GetBLAType();
    std::string content;
    // Type 1 names the appearance by index; type 2 sends empty content but needs a BLA number.
    // Anything else returns with the seized flag unchanged.
    if (type == 1 && call->m_iBLAIndex != 0) {
        content = "appearance-index=" + std::to_string(call->m_iBLAIndex);
    } else if (!(type == 2 && !account->GetBLANumber().empty())) {
        return;
    }
    app_log(kLogModule, 6, "SeizeLine [seize:%d][type:%d][content:%s]\n", seize ? 1 : 0, type,
            content.c_str());
    // The size includes the closing NUL: "appearance-index=3" has 18 characters and is sent with
    // size 19.
    account->PostSIPClientThreadMsgEx(SIP_MSG_SCA_SEIZE, (unsigned)call->m_iCallId, seize ? 1 : 0,
                                      (int)content.size() + 1, content.c_str());
    // On release the index goes back to the account's manager. Type 2 sends no index and therefore
    // has none to return.
    if (!seize && type == 1)
        if (CSCAStatusManager* manager = GetManagerByAccount(account->GetAccountId()))
            manager->SetFreeIndex(call->m_iBLAIndex);
    // Set only after the request was posted, since the check at the top relies on this flag to
    // recognise repeats.
    call->m_bLineSeized = seize;
}

BLF_STATUS_CODE CSCAManager::GetCurrentSCAStatus(int account) {
    CSCAStatusManager* manager = GetManagerByAccount(account);
    return manager ? manager->CurrentStatus() : CN_BLA_STATUS_UNKOWN;
}

BLF_STATUS_CODE CSCAManager::GetStatusByIndex(int index, int account) {
    CSCAStatusManager* manager = GetManagerByAccount(account);
    return manager ? manager->GetStatusByIndex(index) : CN_BLA_STATUS_UNKOWN;
}

CSingleSession* CSCAManager::GetSessionBySCAStatus(BLF_STATUS_CODE status, int account) {
    CSCAStatusManager* manager = GetManagerByAccount(account);
    return manager ? manager->GetSessionBySCAStatus(status) : nullptr;
}

// Fills the menu data and opens the menu. When it returns false the previous menu data is
// untouched, which lets FlashShowMenu decide whether to close the menu.
bool CSCAManager::ShowSCAStatus(int account) {
    app_log(kLogModule, 6, "[SCA] Try to show SCA MenuUI. AccountID[%d]\n", account);
    CAccount* object = AccountOf(account);
    if (!object || object->GetBLAType() != 1) return false;
    CSCAStatusManager* manager = GetManagerByAccount(account);
    if (!manager || !manager->BeShowSharedCalls()) return false;
    m_tMenuData.list.clear();
    // Entries are copied by value, so the list does not depend on the manager's own records, which
    // Init may delete.
    for (const SCA_Info* info : manager->Listed()) m_tMenuData.list.push_back(*info);
    m_tMenuData.account = object;
    // The configured value is multiplied by 1000, so 5 becomes 5000.
    m_tMenuData.showTime =
        configParser_GetConfigInt(configParser_GetAccountConfigName("AccountSCAShowTime", account).c_str()) *
        1000;
    // The menu receives the address of a member of this singleton, so the data outlives this call.
    talkUI_EnterSCAMenu(&m_tMenuData);
    app_log(kLogModule, 6, "[SCA] Enter SCA MenuUI Done.\n");
    return true;
}

void CSCAManager::FlashShowMenu(int account) {
    // Acts only if the open menu belongs to this account. The null test comes first, because a
    // missing account would otherwise compare equal to an empty menu.
    if (!m_tMenuData.account || m_tMenuData.account != AccountOf(account) || !talkUI_IsExistSCAMenu()) return;
    if (ShowSCAStatus(account)) {
        app_log(kLogModule, 6, "Flash SCA Status MenuUI !\n");
        return;
    }
    app_log(kLogModule, 6, "Exit SCA Status MenuUI !\n");
    // The menu can no longer be shown for this account, so it is closed and its data dropped.
    talkUI_ExitSCAMenu();
    ClearMenu();
}

}  // namespace sca

// ---- entry points

using sca::CSCAManager;

void bsSCA_Init() { CSCAManager::GetInstance()->Init(); }

void bsSCA_SeizeLine(void* call, bool seize) { CSCAManager::GetInstance()->SeizeLine(call, seize); }

bool bsSCA_GetLineIndexCallInfo(int accountId, int index, RIR_StringHelper::chReferenceStringT<char>& display,
                                RIR_StringHelper::chReferenceStringT<char>& uri) {
    sca::CSCAStatusManager* manager = CSCAManager::GetInstance()->GetManagerByAccount(accountId);
    const sca::SCA_Info* info = manager ? manager->GetScaInfoByIndex(index) : nullptr;
    // On false neither output is written, so the caller's values remain.
    if (!info) return false;
    display = info->display;
    uri = info->uri;
    // Caller data recorded for this index takes precedence over the values from the status entry
    // written just above.
    if (const sca::SCA_CallIn_Info* in = manager->GetCallInInfoByIndex(index, false)) {
        display = in->display;
        uri = in->uri;
    }
    return true;
}

int bsSCA_GetFirstFreeIndex(int accountId) {
    sca::CSCAStatusManager* manager = CSCAManager::GetInstance()->GetManagerByAccount(accountId);
    // The 0 returned without a manager cannot be mistaken for an appearance, as the call-info
    // reader accepts indexes from 1 upwards.
    return manager ? manager->GetFirstFreeIndex() : 0;
}

void bsSCA_UpdateLightInfo(int accountId) {
    if (sca::CSCAStatusManager* manager = CSCAManager::GetInstance()->GetManagerByAccount(accountId))
        manager->UpDateLightInfo();
}

int bsSCA_GetFirstIndexByStatus(BLF_STATUS_CODE status, int accountId) {
    sca::CSCAStatusManager* manager = CSCAManager::GetInstance()->GetManagerByAccount(accountId);
    const sca::SCA_Info* info = manager ? manager->GetFirstInfoByStatus(status) : nullptr;
    // Here too 0 means that nothing was found, either because no entry has the status or because
    // the account has no manager.
    return info ? info->index : 0;
}

bool bsSCA_BeNeedToSeizeLine(int accountId, int index) {
    BLF_STATUS_CODE status = CSCAManager::GetInstance()->GetStatusByIndex(index, accountId);
    // Statuses from active to bridge-held, as tested by Shares, need no seizing; every other
    // status does.
    bool need = !sca::Shares(status);
    app_log(53, 6, "SCA eStatus (%d) Need Seize Line [%d] !\n", status, need ? 1 : 0);
    return need;
}

sca::SCA_CallIn_Info* bsSCA_GetCallInData(int accountId, int index) {
    sca::CSCAStatusManager* manager = CSCAManager::GetInstance()->GetManagerByAccount(accountId);
    // The pointer comes from a manager that Init deletes, so it must not be kept across another
    // Init.
    return manager ? manager->GetCallInInfoByIndex(index, false) : nullptr;
}

bool bsSCA_ShowSCAStatus(int accountId) { return CSCAManager::GetInstance()->ShowSCAStatus(accountId); }

// Creates nothing: the account passed in is handed straight back, null included.
CAccount* bsSCA_NewBSSCACall(CAccount* account) { return account; }
