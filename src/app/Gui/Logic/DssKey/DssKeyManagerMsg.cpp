// The key manager's start-up, messages, remote status and feature lamps.
#include <cstdio>
#include <cstring>

#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "BLFList.h"
#include "DssKeyManager.h"
#include "DssKeyModule.h"
#include "CallCenterKeys.h"
#include "AutoBLFList.h"
#include "RavoHelper.h"
#include "FWD_DND/fwd_dnd_api.h"
#include "KeyList.h"
#include "VoiceChannel/voice_api.h"
#include "config/config_parser.h"
#include "dsskey_api.h"
#include "dsskey_log.h"
#include "gui/app_hooks.h"
#include "gui/dsskey_ui.h"
#include "msgdefs/msgdefs.h"
#include "rir/rir_timer.h"

namespace {
// The array is 30 line keys followed by six expansion modules of 40 keys: 30 + 6 * 40 = 270. It
// must match the size of m_szRemoteStatus and the two slice sizes below.
constexpr int kRemoteStatusSize = 270;
constexpr int kLineKeySlice = 30;
constexpr int kRavoSlice = 40;
// The quick timer is set again by each status message, the slow one only by the first of a burst.
// The quick one waits for a pause, and the slow one limits how long a steady stream of messages
// can hold back the update.
constexpr int kQuickMs = 300;
constexpr int kSlowMs = 1000;

void PostToSipServer(UINT id) { msgPostMsgToThread(msgGetThreadByName("app_sipServer"), id, 0, 0); }

// The key list as written: 1-based indexes.
std::string ListText(const std::vector<int>& keys) {
    // Keys 0 and 4 give "1 5 ", with the space at the end. The text is used for logging only.
    std::string text;
    for (int k : keys) text += std::to_string(k + 1) + " ";
    return text;
}
}  // namespace

// The sets are loaded first, since the status query, the copies and the list features all work on
// keys that must exist by then.
void CDssKeyManager::Init() {
    // The keys that switched forward and DND on, as stored.
    m_iCurrentFWDKey = configParser_GetConfigInt("MemoryLightFWD");
    // Both indexes are read here as well as in the constructor, because the manager outlives a
    // platform reset and the reset hook leaves these two fields alone.
    m_iCurrentDNDKey = configParser_GetConfigInt("MemoryLightDND");
    InitModuleKeys();
    QueryBLFStatus();
    RegisterAcdMSGHandler();
    // Each set's copy with its own expansion-module index: a module's copy
    // would otherwise stay stale after provisioning.
    for (auto& entry : m_mapModules) {
        if (!entry.second) continue;
        CopyXMLConfigToINI(GetTypeByPrimaryKey(entry.first), entry.second->GetRavoModuleIndex());
    }
    AutoBLFList_Init();
    BLFList_RegisterMSGHandler();
    // OnConfigChange does nothing for ST_DSSKEY with lParam 0 and no key list, so this broadcast
    // does not make the manager load its sets a second time.
    msgBroadpostThreadMsg(BROAD_MSG_CONFIG_CHANGE, ST_DSSKEY, 0);
    msgBroadpostThreadMsg(BROAD_MSG_CONFIG_CHANGE, ST_DSSKEY_ITEM, 0);
    dsskey_SwitchPageTip(configParser_GetConfigInt("EnablePageTips") != 0);
}

void CDssKeyManager::InitModuleKeys() {
    RefeshDssKeyCache(DMT_LINEKEY_MODULE, -1);
    // Must follow the loading, because SetPerPageCount reaches only sets that are already in the
    // map.
    SetPerPageCount(DMT_LINEKEY_MODULE, 10);
    for (int i = 0; i < GetRavoHelperInstance()->GetRavoModuleNum(); ++i) RefeshDssKeyCache(CRavoHelper::GetCurrentRavoType(), i);
}

// The indexes in keys count from 0. Only the listed keys are read again; the rest of the set keeps
// its state, and an unloaded set is not created here.
void CDssKeyManager::UpdateKeysInfo(DSSKEY_MODULE_TYPE type, const std::vector<int>& keys, int ravoIndex) {
    DSSKEY_INFO("CDssKeyManager: UpdateKeysInfo [%s]\n", ListText(keys).c_str());
    CDssKeyModule* module = GetDssKeyModule(type, ravoIndex);
    if (!module) {
        DSSKEY_WARN("Not found DssKeyModule: %d\n", (int)type);
        return;
    }
    for (int k : keys) module->ReloadDssKeyAttrib(k);
}

// Counts places and not loaded keys: two expansion modules give 30 + 40 * 2 = 110, whether or not
// their sets are loaded. The overload below asks one set for its real number.
int CDssKeyManager::GetAllDsskeyNum() { return 30 + 40 * GetRavoHelperInstance()->GetRavoModuleNum(); }

int CDssKeyManager::GetAllDsskeyNum(DSSKEY_MODULE_TYPE type, int ravoIndex) {
    CDssKeyModule* module = GetDssKeyModule(type, ravoIndex);
    return module ? module->GetAllDsskeyNum() : 0;
}

// Null covers both an unloaded set and a set that has no such key, so callers need just one test.
CDssKey* CDssKeyManager::GetDsskeyAction(DSSKEYINFO key) {
    CDssKeyModule* module = GetDssKeyModule((DSSKEY_MODULE_TYPE)key.ModuleType(), key.RavoIndex());
    return module ? module->GetDSSKey(key.KeyIndex(), false) : nullptr;
}

bool CDssKeyManager::OnDsskeyClick(DSSKEYINFO key) {
    CDssKeyModule* module = GetDssKeyModule((DSSKEY_MODULE_TYPE)key.ModuleType(), key.RavoIndex());
    return module ? module->OnKeyPress(key.KeyIndex()) : false;
}

bool CDssKeyManager::GetDssKeyAttrib(DSSKEY_MODULE_TYPE type, int keyIndex, DssKeyLogicData& out, int ravoIndex) {
    CDssKeyModule* module = GetDssKeyModule(type, ravoIndex);
    return module ? module->GetDssKeyAttrib(keyIndex, out) : false;
}

bool CDssKeyManager::GetDataForUI(DSSKEY_MODULE_TYPE type, int keyIndex, DssKeyLogicData& out, int ravoIndex) {
    CDssKeyModule* module = GetDssKeyModule(type, ravoIndex);
    if (!module) return false;
    // The stored record goes in first and the key object then writes over it with its live state;
    // in the other order the stored values would win. When there is no key object the result is
    // false, although out may already hold the record.
    module->GetDssKeyAttrib(keyIndex, out);
    CDssKey* key = module->GetDSSKey(keyIndex, false);
    if (!key) return false;
    key->GetDataForUI(&out);
    out.keyInfo = key->GetKeyInfo();
    return true;
}

// Adds to the list without clearing it. Positions without a key object are left out, so the list
// can grow by fewer than count entries, and the caller should tell them apart by keyInfo and not
// by position. The result is true even when nothing was added.
bool CDssKeyManager::GetDataForUI(DSSKEY_MODULE_TYPE type, int first, int count, std::list<DssKeyLogicData>& out,
                                  int ravoIndex) {
    CDssKeyModule* module = GetDssKeyModule(type, ravoIndex);
    if (!module) return false;
    for (int k = first; k < first + count; ++k) {
        DssKeyLogicData record;
        module->GetDssKeyAttrib(k, record);
        CDssKey* key = module->GetDSSKey(k, false);
        if (!key) continue;
        key->GetDataForUI(&record);
        record.keyInfo = key->GetKeyInfo();
        out.push_back(record);
    }
    return true;
}

// This and the next two queries return -1 for an unloaded set, and lockType is not written in that
// case.
int CDssKeyManager::QueryDsskeyLocalPage(DSSKEY_MODULE_TYPE type, int keyIndex, int* lockType) {
    CDssKeyModule* module = GetDssKeyModule(type, -1);
    return module ? module->QueryDsskeyLocalPage(keyIndex, lockType) : -1;
}
int CDssKeyManager::QueryIsFloatDssKey(DSSKEY_MODULE_TYPE type, int keyIndex, int* lockType) {
    CDssKeyModule* module = GetDssKeyModule(type, -1);
    return module ? module->QueryIsFloatDssKey(keyIndex, lockType) : -1;
}
int CDssKeyManager::QueryLockDssKey(DSSKEY_MODULE_TYPE type, int keyIndex, int* lockType) {
    CDssKeyModule* module = GetDssKeyModule(type, -1);
    return module ? module->QueryLockDssKey(keyIndex, lockType) : -1;
}
int CDssKeyManager::GetMaxVaildDsskeyIndex(DSSKEY_MODULE_TYPE type) {
    CDssKeyModule* module = GetDssKeyModule(type, -1);
    return module ? module->GetMaxVaildDsskeyIndex() : 0;
}
int CDssKeyManager::GetPerPageCount(DSSKEY_MODULE_TYPE type) {
    CDssKeyModule* module = GetDssKeyModule(type, -1);
    return module ? module->GetPerPageCount() : 0;
}
int CDssKeyManager::GetValidDssKeyNum(DSSKEY_MODULE_TYPE type) {
    CDssKeyModule* module = GetDssKeyModule(type, -1);
    return module ? module->GetValidDssKeyNum() : 0;
}
// Applies to every loaded set of the type, so for an expansion type one call changes all its
// modules.
void CDssKeyManager::SetPerPageCount(DSSKEY_MODULE_TYPE type, int n) {
    for (auto& entry : m_mapModules)
        if (entry.second && GetTypeByPrimaryKey(entry.first) == type) entry.second->SetPerPageCount(n);
}

void CDssKeyManager::UpdateDNDLight() {
    for (auto& entry : m_mapModules) {
        if (!entry.second) {
            DSSKEY_ERR("UpdateDNDLight: Module = NULL\n");
            continue;
        }
        entry.second->UpdateDNDLight();
    }
}

// The remembered key is checked before the lamps are redrawn, so the sets do not draw from a key
// that has since become another type or from a forward that is already off. UpdateDNDLight has no
// such check.
void CDssKeyManager::UpdateFWDLight() {
    // With no remembered key the index is -1 and the lookup gives null. The same happens when the
    // key's module has no loaded set, and the stored index is then kept.
    if (CDssKey* key = GetDsskeyInfoByKeyIndex(m_iCurrentFWDKey)) {
        if (key->GetDsskeyType() != DT_FWD || !fwd_IsForwardOn(-1, 0)) SetCurrentFWDKeyIndex(DSSKEYINFO());
    }
    for (auto& entry : m_mapModules) {
        if (!entry.second) {
            DSSKEY_ERR("UpdateFWDLight: Module is null!\n");
            continue;
        }
        entry.second->UpdateFWDLight();
    }
}

// An invalid key clears the memory and the setting. A valid one is written only if it differs from
// the present one, which spares a configuration write on repeated calls. The absolute index is
// stored, so line and expansion keys share one number range.
void CDssKeyManager::SetCurrentFWDKeyIndex(DSSKEYINFO key) {
    if (!key.valid()) {
        m_iCurrentFWDKey = -1;
        configParser_SetConfigInt("MemoryLightFWD", -1);
    } else if (key.GetAbsoluteIndex() != m_iCurrentFWDKey) {
        m_iCurrentFWDKey = key.GetAbsoluteIndex();
        configParser_SetConfigInt("MemoryLightFWD", m_iCurrentFWDKey);
    }
}

void CDssKeyManager::SetCurrentDNDKeyIndex(DSSKEYINFO key) {
    if (!key.valid()) {
        DSSKEY_INFO("SetCurrentDNDKeyIndex->-1\n");
        m_iCurrentDNDKey = -1;
        configParser_SetConfigInt("MemoryLightDND", -1);
    } else if (key.GetAbsoluteIndex() != m_iCurrentDNDKey) {
        // Logs the index that is about to be replaced, since the assignment comes after it.
        DSSKEY_INFO("SetCurrentDNDKeyIndex2->%d\n", m_iCurrentDNDKey);
        m_iCurrentDNDKey = key.GetAbsoluteIndex();
        configParser_SetConfigInt("MemoryLightDND", m_iCurrentDNDKey);
    }
}

CDssKey* CDssKeyManager::GetCurrentDNDKey() { return GetDsskeyInfoByKeyIndex(m_iCurrentDNDKey); }

void CDssKeyManager::TurnLightOff(DssKey_Type type) {
    for (auto& entry : m_mapModules)
        if (entry.second) entry.second->TurnLightOff(type);
}

// Touches the line-key set alone, while UpdateLinekey below goes through all the sets.
void CDssKeyManager::UpdateLinekeyLable(int account) {
    if (CDssKeyModule* lines = GetDssKeyModule(DMT_LINEKEY_MODULE, -1)) lines->UpdateLinekeyLable(account);
}

void CDssKeyManager::UpdateLinekey(int account) {
    for (auto& entry : m_mapModules)
        if (entry.second) entry.second->UpdateLinekey(account);
}

// Line keys can sit in any set, so every set is searched, and all keys of the account are changed,
// not just the first one found.
void CDssKeyManager::ProcessCallParkNotif(int account, bool parked) {
    for (auto& entry : m_mapModules) {
        CDssKeyModule* module = entry.second;
        if (!module) {
            DSSKEY_ERR("Module is null!\n");
            continue;
        }
        for (int k = 0; k < module->GetAllDsskeyNum(); ++k) {
            auto* line = dynamic_cast<CDssKeyLine*>(module->GetDSSKey(k, false));
            if (!line || line->GetRealAccount() != account) continue;
            // The parked state is stored first, because ProcessSCALight then works out the lamp
            // from the states the key holds.
            line->SetLightStatus(CN_BLF_STATUS_PARKED, parked ? 1 : 0);
            line->ProcessSCALight();
        }
    }
}

// Takes one of three ways. With the automatic list on and no call, the keys are unbound, the
// line's entries cleared and the keys filled again at once. During a call the entries are cleared
// but the unbinding is put off. With the feature off, only the keys already bound to this line are
// reset.
void CDssKeyManager::ResetBlfListByLineId(int line) {
    bool enabled = configParser_GetConfigInt("AutoBlfListEnable") != 0;
    bool inCall = talkLogic_SessionExist(false);
    // The flag is written on both ways, so an idle phone also lowers one left over from an earlier
    // call.
    if (enabled) AutoBLFList_SetUpdateLaterFlag(inCall);
    if (enabled && !inCall) {
        AutoBLFList_UnboundBLFlist(0);
        AutoBLFList_Clear(line);
        AutoBLFList_UpdateBlfListDsskey(0);
        return;
    }
    if (enabled) {
        CAutoBLFList::GetInstance()->Clear(line);
        // dsskey_QueryBlfList lowers this flag again once it has dealt with the unbinding.
        CAutoBLFList::GetInstance()->SetUnboundLaterFlag(true);
    }
    for (auto& entry : m_mapModules) {
        CDssKeyModule* module = entry.second;
        // The module test sits in the loop condition, so an empty map entry simply gives no
        // rounds.
        for (int k = 0; module && k < module->GetAllDsskeyNum(); ++k) {
            auto* member = dynamic_cast<CDssKeyBLFList*>(module->GetDSSKey(k, false));
            if (member && member->GetLineID() == line) member->ResetDsskeyInfo();
        }
    }
}

void CDssKeyManager::ReSetRemoteStatus(bool) {
    // The stored array is overwritten as well as the keys. A status timer that is still running
    // will then apply "unknown" and can't bring the old statuses back.
    memset(m_szRemoteStatus, CN_BLF_STATUS_UNKOWN, sizeof m_szRemoteStatus);
    for (auto& entry : m_mapModules) {
        CDssKeyModule* module = entry.second;
        if (!module) continue;
        for (int k = 0; k < module->GetAllDsskeyNum(); ++k) {
            CDssKey* key = module->GetDSSKey(k, false);
            if (!key || !key->IsStatusCtrlByRemote()) continue;
            // List keys get their state from the list and not from the status array, so they are
            // reset as a whole instead of being handed a status.
            if (auto* member = dynamic_cast<CDssKeyBLFList*>(key))
                member->ResetDsskeyInfo();
            else
                key->UpdateRemoteStatus(CN_BLF_STATUS_UNKOWN);
        }
    }
}

// Only stores the array and starts the timers. The keys change later, in UpdateRemoteStatus, so a
// burst of messages costs one pass over the keys and the newest array wins.
void CDssKeyManager::ProcessRemoteStatus(msgObject& msg) {
    if (!msg.GetExtraData()) return;
    // Only the array of its fixed size: another size names no key reliably.
    if (msg.GetExtraSize() != kRemoteStatusSize) {
        DSSKEY_INFO("ProcessRemoteStatus: data size[%d] < [%d]\n", msg.GetExtraSize(), kRemoteStatusSize);
        return;
    }
    memcpy(m_szRemoteStatus, msg.GetExtraData(), kRemoteStatusSize);
    // The address of the flag serves as timer id: it is unique in the process, and OnTimer can
    // compare against it directly.
    timerSetThreadTimer((UINT_PTR)&m_bQuickTimerRunning, kQuickMs);
    m_bQuickTimerRunning = true;
    // The slow timer is left alone while it runs. Setting it again with each message would push it
    // back too, and a steady stream could then delay the update without end.
    if (!m_bSlowTimerRunning) {
        timerSetThreadTimer((UINT_PTR)&m_bSlowTimerRunning, kSlowMs);
        m_bSlowTimerRunning = true;
    }
}

// The flag doubles as the timer id, so the pointer must be one of the two members. OnTimer also
// calls this for the timer that has just fired, so that it stays quiet until the next status
// message.
void CDssKeyManager::StopRemoteStatusTimer(bool* running) {
    *running = false;
    timerKillThreadTimer((UINT_PTR)running);
}

void CDssKeyManager::UpdateRemoteStatus() {
    const char* c = m_szRemoteStatus;
    // Logs the first 16 entries only, all of them line keys.
    DSSKEY_INFO("DSSKEY: RemoteStatus:{%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d}\n", c[0], c[1], c[2], c[3], c[4],
                c[5], c[6], c[7], c[8], c[9], c[10], c[11], c[12], c[13], c[14], c[15]);
    // Each set takes only its own slice: a set with more records than its
    // slice never reads another set's bytes.
    if (CDssKeyModule* lines = GetDssKeyModule(DMT_LINEKEY_MODULE, -1)) {
        int n = lines->GetAllDsskeyNum();
        if (n > kLineKeySlice) n = kLineKeySlice;
        UpdateRemoteStatusByModule(lines, m_szRemoteStatus, n);
    }
    for (int i = 0; i < GetRavoHelperInstance()->GetRavoModuleNum(); ++i) {
        CDssKeyModule* module = GetDssKeyModule(CRavoHelper::GetCurrentRavoType(), i);
        // Modules are taken in order from 0, and the first one without a set ends the pass, so
        // sets after a gap get no status.
        if (!module) break;
        int n = module->GetAllDsskeyNum();
        if (n > kRavoSlice) n = kRavoSlice;
        // Module 0 starts at 30, module 1 at 70 and module 5 at 230, which ends exactly at 270.
        int offset = kLineKeySlice + kRavoSlice * i;
        // Keeps the slice inside the array: a seventh module would start at 270, so n becomes 0
        // and no byte is read for it.
        if (offset + n > kRemoteStatusSize) n = kRemoteStatusSize - offset;
        UpdateRemoteStatusByModule(module, m_szRemoteStatus + offset, n);
    }
}

void CDssKeyManager::UpdateRemoteStatusByModule(CDssKeyModule* module, const char* statuses, int count) {
    if (!module || !statuses) return;
    for (int k = 0; k < count; ++k) {
        // Only keys bound to sessions take a status; the others keep the
        // base's empty UpdateRemoteStatus, so no cast is needed per byte.
        CDssKey* key = module->GetDSSKey(k, true);
        // List keys are left out because their state comes with the list, and a byte from this
        // array would overwrite it.
        if (key && key->GetDsskeyType() != DT_BLFLIST) key->UpdateRemoteStatus(statuses[k]);
    }
}

// Posts the request and returns at once. Statuses come in later as messages, so callers must not
// expect fresh states after this call.
void CDssKeyManager::QueryBLFStatus() { PostToSipServer(SIP_MSG_QUERY_BLF); }

// Returns 1 even for messages it does nothing with, unlike ProcessMessage, which returns 0 for ids
// it does not know.
int CDssKeyManager::OnSIPMSG(msgObject& msg) {
    switch (msg.message) {
        case PHONE_MSG_BLF_STATUS_UPDATE:
            ProcessRemoteStatus(msg);
            return 1;
        case PHONE_MSG_GET_RAVO52SN:
            PostToSipServer(SIP_MSG_RAVO_COUNT);
            return 1;
        case PHONE_MSG_BLF_LIST_UPDATE:
            return OnBlfListNotify(msg);
        default:
            return 1;
    }
}

int CDssKeyManager::ProcessMessage(msgObject& msg) {
    switch (msg.message) {
        case ACCOUNT_STATUS_CHANGED:
            return OnLineStateChange(msg);
        case BROAD_MSG_CONFIG_CHANGE:
            return OnConfigChange(msg);
        case BROAD_MSG_CABLE_CONNECTED:
            // The flag is set before the query. OnLineStateChange reads it too, so that account
            // changes without a cable do not send queries.
            m_bCableConnected = true;
            // The disconnect set the keys to unknown, so their statuses have to be asked for
            // again.
            QueryBLFStatus();
            return 1;
        case BROAD_MSG_CABLE_DISCONNECTED:
            m_bCableConnected = false;
            ReSetRemoteStatus(true);
            return 1;
        case 7:
            return 1;
        case PHONE_MSG_RAVO_INSERT:
            GetRavoHelperInstance()->OnRavoInsert((int)msg.wParam, (DSSKEY_MODULE_TYPE)msg.lParam);
            return 1;
        case PHONE_MSG_RAVO_REMOVE:
            GetRavoHelperInstance()->OnRavoRemove((int)msg.wParam, (DSSKEY_MODULE_TYPE)msg.lParam);
            return 1;
        case PHONE_MSG_RAVO_KEY:
            DSSKEY_INFO("Desktop: PHONE_MSG_RAVO_KEY [0x%x][%d]\n", (unsigned)msg.wParam, (int)msg.lParam);
            inputHook_SendKey((int)msg.wParam, msg.lParam == 0);
            return 1;
        case PHONE_MSG_ENUM_EXTENSION: {
            DSSKEY_INFO("TalkLogic: PHONE_MSG_ENUM_EXTENSION \n");
            // Packs two numbers into one: kind 2 with 3 modules gives 2 * 16 + 3 = 35. The module
            // count has the lower four bits to itself and must stay below 16.
            int answer = (int)CRavoHelper::GetCurrentRavoType() * 16 + GetRavoHelperInstance()->GetRavoModuleNum();
            DSSKEY_INFO("RavoNum:%d, EHS index:%d\n", answer, voice_GetEHSIndex());
            // An index other than -1 adds 1024 as a mark, so the 35 from above becomes 1059. The
            // log line before it shows the number without the mark.
            if (voice_GetEHSIndex() != -1) answer += 1024;
            // An outside query: the asker waits for the answer.
            msg.ReplyMessage(answer);
            return answer;
        }
        default:
            return 0;
    }
}

// wParam names the changed section, and lParam means something different in each: for ST_DSSKEY it
// is -1 for everything or a module type, for ST_RAVO_KEY it is the expansion-module index. The
// result is 0 when the message is unknown or lacks its key list.
int CDssKeyManager::OnConfigChange(msgObject& msg) {
    DSSKEY_INFO("CDssKeyManager::OnConfigChange msg.wParam=%d lParam=%d\n", (int)msg.wParam, (int)msg.lParam);
    switch ((int)msg.wParam) {
        case ST_DSSKEY: {
            int l = (int)msg.lParam;
            if (l == -1) {
                InitModuleKeys();
            } else if (l == 0 || l == 1) {
                if (!msg.GetExtraData()) {
                    DSSKEY_WARN("pKeys == NULL\n");
                    return 0;
                }
                // The values 0 and 1 are used directly as module type, with no expansion-module
                // index. The size is passed along so that the list is read by its length.
                UpdateKeysInfo((DSSKEY_MODULE_TYPE)l, ReadKeyList(msg.GetExtraData(), (size_t)msg.GetExtraSize()), -1);
            } else {
                return 0;
            }
            // The lamps are redrawn after the reload, because a key may have gained or lost the
            // DND or forward type. UpdateFWDLight also drops the remembered key if it is no longer
            // a forward key.
            UpdateDNDLight();
            UpdateFWDLight();
            return 1;
        }
        case ST_RAVO_KEY: {
            if (!msg.GetExtraData()) {
                DSSKEY_WARN("pKeys == NULL\n");
                return 0;
            }
            std::vector<int> keys = ReadKeyList(msg.GetExtraData(), (size_t)msg.GetExtraSize());
            DSSKEY_INFO("pKeys == (%s)\n", ListText(keys).c_str());
            UpdateKeysInfo(CRavoHelper::GetCurrentRavoType(), keys, (int)msg.lParam);
            UpdateFWDLight();
            UpdateDNDLight();
            return 1;
        }
        case ST_ACD:
            SetAutoACDAvailTimer();
            return 1;
        case ST_BLACKLIST_SHOW:
            return 1;
        case ST_PAGE_TIPS:
            dsskey_SwitchPageTip(configParser_GetConfigInt("EnablePageTips") != 0);
            return 1;
        case ST_AUTO_BLF_LIST: {
            bool enabled = configParser_GetConfigInt("AutoBlfListEnable") != 0;
            if (enabled) QueryBLFStatus();
            // With the feature off before and after (a save of the same page)
            // the keys the user configured stay as they are.
            if (CAutoBLFList::GetInstance()->TakeEnableChange(enabled)) AutoBLFList_UnboundBLFlist(1);
            // Runs whether or not the setting changed, and after the unbinding, so the keys are
            // filled from a clean start.
            AutoBLFList_UpdateBlfListDsskey(0);
            return 1;
        }
        default:
            return 0;
    }
}

// wParam holds the account id and lParam the state before the change; the new state is read from
// the account itself. An unknown account ends the work with 0.
int CDssKeyManager::OnLineStateChange(msgObject& msg) {
    DSSKEY_INFO(" msg.wParam=%d msg.lParam=%d\n", (int)msg.wParam, (int)msg.lParam);
    CAccount* account = CAccountManager::GetInstance()->GetAccountByAccountId((int)msg.wParam);
    if (!account) return 0;
    int now = (int)account->GetAccountState();
    int before = (int)msg.lParam;
    // A move between registered and default account, in either direction, is not treated as a
    // change, so lists, statuses and keys stay as they are.
    if ((now == LS_DEFAULT_ACCOUNT && before == LS_REGISTERED) || (before == LS_DEFAULT_ACCOUNT && now == LS_REGISTERED))
        return 0;
    // The account id is used as line id here: an account that can't be used any more loses its
    // list entries, and the other lines keep theirs.
    if (!account->IsAccountUsable()) ResetBlfListByLineId((int)msg.wParam);
    if (m_bCableConnected) QueryBLFStatus();
    // The sets come last, after the lists of an unusable account were reset, so their keys react
    // to the cleaned state.
    for (auto& entry : m_mapModules)
        if (entry.second) entry.second->OnLineStateChange(msg);
    return 1;
}

// Offers the id to the helper first, then compares it with the two status timers, and hands what
// is left to the sets. The result says whether anyone took it.
bool CDssKeyManager::OnTimer(UINT_PTR id) {
    if (GetRavoHelperInstance()->OnTimer(id)) return true;
    bool* mine = id == (UINT_PTR)&m_bQuickTimerRunning  ? &m_bQuickTimerRunning
                 : id == (UINT_PTR)&m_bSlowTimerRunning ? &m_bSlowTimerRunning
                                                        : nullptr;
    if (mine) {
        // Whichever timer fires first applies the array and stops both. With messages at 0 and 200
        // ms the quick timer fires at about 500; with one every 200 ms it keeps being put off, and
        // the slow one fires at about 1000.
        bool* other = mine == &m_bQuickTimerRunning ? &m_bSlowTimerRunning : &m_bQuickTimerRunning;
        StopRemoteStatusTimer(mine);
        UpdateRemoteStatus();
        // Without this the second timer would apply the same array once more.
        if (*other) StopRemoteStatusTimer(other);
        return true;
    }
    // Whether a set took the id.
    bool taken = false;
    // The loop goes on after a set has taken the id, so every loaded set sees it.
    for (auto& entry : m_mapModules)
        if (entry.second && entry.second->OnTimer(id)) taken = true;
    return taken;
}
