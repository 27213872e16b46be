// The dsskey_ services: the GUI application's, call control's and the
// features' way into the key manager and the key objects.
#include "BroadSoftSCA/sca_api.h"
#include "DssKeyModule.h"
#include "AutoBLFList.h"
#include "PickupMenu.h"
#include "RavoHelper.h"
#include "dsskey_api.h"
#include "dsskey_log.h"
#include "gui/dsskey_ui.h"
#include "gui/keyguard.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"

namespace {
CDssKeyManager* Manager() { return GetDsskeyManagerInstance(); }
// Gate for the click, long-press and expansion-key entry points below. The lamp, status and query
// services do not pass through it, so those keep working while key input is locked.
bool KeysAllowed() { return keyGuard_IsEnableModuld(KGM_KEY_INPUT, nullptr); }
constexpr int kLongPressLogModule = 55;
}  // namespace

// The helper comes first because Manager()->Init() loads one key set for each expansion module the
// helper counts. Message handlers are registered last, so the key sets are loaded by the time a
// message can reach them through these handlers.
void dsskey_Init() {
    GetRavoHelperInstance()->InitRavo();
    dsskeyUI_RefreshRavo();
    Manager()->Init();
    CPickupMenu::GetInstance()->Init();
    // Both bounds belong to the range, as the single-id registrations below show, so this one call
    // covers 74 message ids.
    RirMsgHandler_RegisterMsgHandle(PHONE_MSG_FIRST, PHONE_MSG_FIRST + 0x49, dsskey_ProcessSIPMSG);
    RirMsgHandler_RegisterMsgHandle(TM_TIMER, TM_TIMER, dsskey_ProcessTimer);
    const UINT single[] = {BROAD_MSG_CONFIG_CHANGE,      ACCOUNT_STATUS_CHANGED,    PHONE_MSG_BLF_LIST_UPDATE,
                           BROAD_MSG_CABLE_DISCONNECTED, BROAD_MSG_CABLE_CONNECTED, 7,
                           PHONE_MSG_RAVO_KEY};
    for (UINT id : single) RirMsgHandler_RegisterMsgHandle(id, id, dsskey_ManagerMSG);
    RirMsgHandler_RegisterMsgHandle(PHONE_MSG_RAVO_INSERT, PHONE_MSG_RAVO_REMOVE, dsskey_ManagerMSG);
    RirMsgHandler_RegisterMsgHandle(PHONE_MSG_ENUM_EXTENSION, PHONE_MSG_ENUM_EXTENSION, dsskey_ManagerMSG);
    RirMsgHandler_RegisterMsgHandle(DSSKEY_MSG_RAVO_PULLED, DSSKEY_MSG_EHS_KEY, CRavoHelper::OnScanMessage);
}

int dsskey_ProcessSIPMSG(msgObject& msg) { return Manager()->OnSIPMSG(msg); }
// wParam carries the timer id. It is read as UINT_PTR because the manager uses the addresses of
// its own flags as ids, and a narrower type could cut them short.
int dsskey_ProcessTimer(msgObject& msg) { return Manager()->OnTimer((UINT_PTR)msg.wParam) ? 1 : 0; }
int dsskey_ManagerMSG(msgObject& msg) { return Manager()->ProcessMessage(msg); }

// False means the key was not handled: input is locked, the key's set is not loaded, or the set
// itself turned the press down.
bool dsskey_OnDssKeyClick(DSSKEYINFO key) {
    if (!KeysAllowed()) return false;
    return Manager()->OnDsskeyClick(key);
}

// The tests run in order of priority: the keypad lock, then the shared-line status of a line key,
// then a running call, and last the settings page. True means the press led to something on the
// screen.
bool dsskey_OnDssKeyLongClick(DSSKEYINFO key) {
    app_log(kLongPressLogModule, 6, "dsskey_OnDssKeyLongClick: dsskeyId=%d\n", key.KeyIndex());
    // A locked keypad never opens a key's settings.
    if (!KeysAllowed()) return false;
    // The cast gives null both for a missing key and for a key of another class, so one test on
    // the pointer covers both cases.
    auto* line = dynamic_cast<CDssKeyLine*>(Manager()->GetDsskeyAction(key));
    // When the status is shown the press is used up here, even during a call. When it is not
    // shown, the line key falls through to the settings like other keys.
    if (line && line->GetDsskeyType() == DT_LINE && bsSCA_ShowSCAStatus(line->GetRealBindAccount())) return true;
    // With a session open the settings page stays closed and the press is reported as not handled.
    if (talkLogic_SessionExist(false)) return false;
    dsskeyUI_EnterDssKeyConfigPage(key.ModuleType(), key.KeyIndex(), -1);
    return true;
}

void dsskey_OnRavoKeyPress(int key) {
    if (!KeysAllowed()) return;
    GetRavoHelperInstance()->On_RavoKeyPress(key);
}

bool dsskey_OnRavoKeyRelease(DSSKEYINFO key) {
    if (!KeysAllowed()) return false;
    return GetRavoHelperInstance()->On_RavoKeyRelease(key);
}

// Compares with the kind of expansion module in use now, so the answer for the same key can change
// when that kind changes.
bool dsskey_IsRavoKey(int key) { return DSSKEYINFO(key).ModuleType() == (int)CRavoHelper::GetCurrentRavoType(); }

CDssKey* dsskey_GetDsskeyAction(int key) { return Manager()->GetDsskeyAction(DSSKEYINFO(key)); }

// The caller must pass a pointer that was a CDssKey* before it became void*, since static_cast
// checks nothing. A null pointer is accepted and gives false. Whenever the result is false, value
// keeps what the caller had in it.
bool dsskey_GetDsskeyValue(void* key, std::string& value) {
    auto* k = static_cast<CDssKey*>(key);
    if (!k) return false;
    switch (k->GetDsskeyType()) {
        case DT_BLF:
        case DT_BLFLIST:
        case DT_TRAN:
        case DT_SPEEDDIAL:
            value = k->GetValue();
            return true;
        case DT_MEET_ME:
            // A meet-me key gives the number it would call out to instead of its stored value, and
            // that number is reached only through the session-bound class.
            if (auto* meetMe = dynamic_cast<CDssKeyBindSession*>(k)) {
                value = meetMe->GetCallOutNumber();
                return true;
            }
            return false;
        default:
            return false;
    }
}

bool dsskey_GetDataForUI(DSSKEY_MODULE_TYPE type, int keyIndex, DssKeyLogicData& data, int ravoIndex) {
    return Manager()->GetDataForUI(type, keyIndex, data, ravoIndex);
}
bool dsskey_GetDataForUI(DSSKEY_MODULE_TYPE type, int first, int count, std::list<DssKeyLogicData>& data,
                         int ravoIndex) {
    return Manager()->GetDataForUI(type, first, count, data, ravoIndex);
}
// This query and the two after it look at the line-key set only and return -1 while that set is
// not loaded.
int dsskey_QueryDsskeyLocalPage(int keyIndex, int* lockType) {
    return Manager()->QueryDsskeyLocalPage(DMT_LINEKEY_MODULE, keyIndex, lockType);
}
int dsskey_QueryIsFloatDssKey(int keyIndex, int* lockType) {
    return Manager()->QueryIsFloatDssKey(DMT_LINEKEY_MODULE, keyIndex, lockType);
}
int dsskey_QueryLockDssKey(int keyIndex, int* lockType) {
    return Manager()->QueryLockDssKey(DMT_LINEKEY_MODULE, keyIndex, lockType);
}
// Zero stands for a line-key set that is not loaded, here and in dsskey_GetPerPageCount.
int dsskey_GetMaxVaildDsskeyIndex() { return Manager()->GetMaxVaildDsskeyIndex(DMT_LINEKEY_MODULE); }
int dsskey_GetPerPageCount() { return Manager()->GetPerPageCount(DMT_LINEKEY_MODULE); }
void dsskey_SetPerPageCount(DSSKEY_MODULE_TYPE type, int n) { Manager()->SetPerPageCount(type, n); }
DSSKEY_MODULE_TYPE dsskey_GetRavoType() { return CRavoHelper::GetCurrentRavoType(); }
int dsskey_GetRavoNum() { return GetRavoHelperInstance()->GetRavoModuleNum(); }
int GetLineKeyNum() { return 4; }
int GetMemKeyNum() { return 18; }

void dsskey_UpdateStatus(DSSKEYINFO key, int status) {
    CDssKey* k = Manager()->GetDsskeyAction(key);
    if (!k) {
        DSSKEY_INFO("Update ravo [%d] key [%d] failed\n", key.RavoIndex(), key.KeyIndex());
        return;
    }
    k->UpdateStatus(status);
}

void dsskey_LightCtrl(int keyIndex, int light) {
    // The line keys are stored without an expansion-module index, hence the -1.
    CDssKey* k = Manager()->GetDsskeyAction(DSSKEYINFO(DMT_LINEKEY_MODULE, keyIndex, -1));
    if (!k) {
        DSSKEY_INFO("[Dsskey] Null dsskey pointer.\n");
        return;
    }
    k->LightCtrl(light, false);
}

void dsskey_RavoLightCtrl(int ravoIndex, int keyIndex, int light) {
    if (ravoIndex < 0 || ravoIndex > 5 || keyIndex < 0 || keyIndex > 40) {
        DSSKEY_INFO("[Dsskey] Invalid ravo index[%d] or key index[%d]\n", ravoIndex, keyIndex);
        return;
    }
    // The caller gives only the module's position. The kind is taken from the helper, because a
    // set is found by kind and position together.
    CDssKey* k = Manager()->GetDsskeyAction(DSSKEYINFO(CRavoHelper::GetCurrentRavoType(), keyIndex, ravoIndex));
    if (!k) {
        DSSKEY_INFO("[Dsskey] Null dsskey pointer.\n");
        return;
    }
    k->LightCtrl(light, false);
}

void dsskey_UpdateFWDLight() { Manager()->UpdateFWDLight(); }
void dsskey_UpDataCustomFWDLight() { Manager()->UpdateFWDLight(); }
void dsskey_UpdateDNDLight() { Manager()->UpdateDNDLight(); }
// The result is true whatever the account number is, even if no line key has to change.
bool dsskey_UpdateStatusByDNDOrFWDChanged(int account) {
    Manager()->UpdateLinekeyLable(account);
    return true;
}
void dsskey_ProcessCallParkNotif(int account, bool parked) { Manager()->ProcessCallParkNotif(account, parked); }

bool dsskey_IsNeedUpdateBlfList() { return AutoBLFList_IsNeedUpdate(); }
// ResetBlfListByLineId puts off unbinding while a call is up and raises the unbound-later flag.
// This function does the unbinding if the list still asks for it, lowers the flag and only then
// updates the keys, so that new entries do not meet old bindings.
int dsskey_QueryBlfList() {
    CAutoBLFList* list = CAutoBLFList::GetInstance();
    if (list->IsNeedUnbound()) list->UnboundBLFlist(0);
    list->SetUnboundLaterFlag(false);
    list->UpdateBlfListDsskey(0);
    return 1;
}

bool dsskey_GetPickupMenuItem(key_status& item, int index) {
    return CPickupMenu::GetInstance()->GetKeyStatusByIndex(item, index);
}
bool dsskey_CancelPickupMenuShow(int) { return CPickupMenu::GetInstance()->CancelPickupMenuShow(); }
bool dsskey_BeNeedShowPickupMenu() { return CPickupMenu::GetInstance()->BeNeedShowPickupMenu(); }
bool dsskey_GetPickupMenuList(QPList<std::string>& list) { return CPickupMenu::GetInstance()->GetMenuList(list); }
