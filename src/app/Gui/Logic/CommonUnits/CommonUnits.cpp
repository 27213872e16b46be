// The library's frame: start-up and end, the configuration and account
// handlers that keep the call-waiting code in step, and the default icons.
#include <map>
#include <string>

#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "Account/account_api.h"
#include "CommonUnits/common_units_api.h"
#include "FWD_DND/fwd_dnd_api.h"
#include "FeatureCode.h"
#include "FeatureSync.h"
#include "ImageFileManager.h"
#include "ProgrammableKeyManager.h"
#include "RingFileManager.h"
#include "WallpaperManager.h"
#include "StatusManager.h"
#include "WatchDog.h"
#include "common_units_log.h"
#include "config/config_parser.h"
#include "host/host.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"

namespace {
constexpr int kCallWaitingChange = 11;  // ST_CALL_WAITING
constexpr int kFeatureSyncChange = 37;  // "BroadsoftFeatureKeySync"
constexpr int kRingListChange = 53;     // ST_RING_LIST
constexpr int kWallpaperChange = 86;    // ST_WALLPAPER

// Created at load and kept across start and end; a platform reset stands
// for a new load.
std::map<int, std::string> g_defaultIcons;
// One set of codes and pending flags serves every account, so a send for one account also clears
// the flag for the others.
CCodeInfo g_callWaitingCodes;
bool g_lastCallWaitingSwitch = false;
// The comma expression registers the hook while the globals are initialised and then yields true;
// the constant exists only to make that call happen.
const bool g_loadStateHooked = (host::AddResetHook([] {
                                    g_defaultIcons.clear();
                                    g_callWaitingCodes = CCodeInfo();
                                    g_lastCallWaitingSwitch = false;
                                }),
                                true);

bool CallWaitingOn() { return configParser_GetConfigInt("CallWaitingSwitch") != 0; }

// Chooses the direction by the switch as it is now. Whether anything goes out is then up to the
// pending flags in g_callWaitingCodes, so a call with nothing pending does nothing.
void SendCallWaitingCode(int account) {
    if (CallWaitingOn())
        CFeatureCode::GetInstance()->SendOnCode(account, g_callWaitingCodes);
    else
        CFeatureCode::GetInstance()->SendOffCode(account, g_callWaitingCodes);
}

void OnCallWaitingChange() {
    bool changed = false;
    bool enabled = CallWaitingOn();
    // Compared with the last value seen, which starts as false, so the first change message with
    // the switch on counts as a change even if only a code was edited.
    if (enabled != g_lastCallWaitingSwitch) {
        g_lastCallWaitingSwitch = enabled;
        // Turning on marks both codes as pending, turning off only the off code.
        g_callWaitingCodes.SetSendFlag(enabled);
        changed = true;
    }
    // The setter stands left of || so that it runs even when changed is already true. With the
    // operands swapped, a switch change would skip it and the new code would never be stored; the
    // same holds for the off code below.
    changed = g_callWaitingCodes.SetOnCode(configParser_GetConfigString("CallWaitingOnCode").c_str()) != 0 ||
              changed;
    changed =
        g_callWaitingCodes.SetOffCode(configParser_GetConfigString("CallWaitingOffCode").c_str()) != 0 ||
        changed;
    CU_INFO("CallWaiting: Changed[%d], bEnabled[%d], NeedSendOnCode[%d], NeedSendOffCode[%d]\n", changed,
            g_lastCallWaitingSwitch, g_callWaitingCodes.NeedSendOn(), g_callWaitingCodes.NeedSendOff());
    // A configuration change is sent for the default account only; other accounts get their code
    // when their status changes.
    if (changed) SendCallWaitingCode(acc_GetDefaultAccountID());
}
}  // namespace

int ProcessConfigChangeMSG(msgObject& msg) {
    switch ((int)msg.wParam) {
        case kCallWaitingChange:
            OnCallWaitingChange();
            return 1;
        case kFeatureSyncChange:
            return NS_CU::CFeatureSyncManager::GetInstance()->OnConfigChange(msg);
        // Asked for first: a change before any use creates and loads the list.
        case kRingListChange:
            NS_CU::CRingFileManager::GetInstance()->OnConfigChange(msg);
            return 0;
        case kWallpaperChange:
            NS_CU::CWallpaperManager::GetInstance()->OnConfigChange(msg);
            return 0;
        default:
            return 0;
    }
}

int ProcessAccountMSG(msgObject& msg) {
    if (msg.message != ACCOUNT_STATUS_CHANGED) return 0;
    int id = (int)msg.wParam;
    CAccount* account = CAccountManager::GetInstance()->GetAccountByAccountId(id);
    // An unknown or special account ends the handling here with 1, before any flag is touched.
    if (!account || account->IsSpecialAccount()) {
        CU_INFO("Forward config sync, but account(%d) is error!\n", id);
        return 1;
    }
    CU_INFO("Handle Account(%d) Status(%d-->%d). Send CallWaiting Code.\n", id, (int)msg.lParam,
            (int)account->GetAccountState());
    if (account->IsAccountUsable()) {
        // Marks the codes as pending again before each send. Without it, the on code sent for
        // account 0 would clear the shared flag, and account 1 would send nothing when it becomes
        // usable.
        g_callWaitingCodes.SetSendFlag(CallWaitingOn());
        SendCallWaitingCode(id);
    }
    return 1;
}

// The message handlers are registered last, when the managers created above already exist.
void CommonUnits_Init() {
    CWatchDog::CreateWatchDogThread();
    NS_CU::CFeatureSyncManager::GetInstance();
    NS_CU::CStatusManager::GetInstance();
    fwd_dnd_Init();
    // Reads the default contact icon now: the GUI stores it before.
    NS_CU::CContactImageManager::GetInstance();
    NS_CU::CProgrammableKeyManager::GetInstance();
    RirMsgHandler_RegisterMsgHandle(BROAD_MSG_CONFIG_CHANGE, BROAD_MSG_CONFIG_CHANGE, ProcessConfigChangeMSG);
    RirMsgHandler_RegisterMsgHandle(ACCOUNT_STATUS_CHANGED, ACCOUNT_STATUS_CHANGED, ProcessAccountMSG);
}

// The handlers go first, so no configuration or account message reaches a manager that has been
// released. The managers follow in the reverse of their creation order, and the watchdog thread,
// started first, ends last.
void CommonUnits_Final() {
    RirMsgHandler_UnregisterMsgHandle(BROAD_MSG_CONFIG_CHANGE, BROAD_MSG_CONFIG_CHANGE,
                                      ProcessConfigChangeMSG);
    RirMsgHandler_UnregisterMsgHandle(ACCOUNT_STATUS_CHANGED, ACCOUNT_STATUS_CHANGED, ProcessAccountMSG);
    NS_CU::CProgrammableKeyManager::ReleaseInstance();
    NS_CU::CContactImageManager::ReleaseInstance();
    NS_CU::CStatusManager::ReleaseInstance();
    NS_CU::CFeatureSyncManager::ReleaseInstance();
    CWatchDog::DestoryWatchDogThread();
}

std::string CommonUnits_GetDefaultIcon(ECommonUnitsDefaultIconType kind) {
    // Uses find and not operator[], so asking for an icon that was never set returns an empty
    // string without adding an entry.
    auto it = g_defaultIcons.find((int)kind);
    return it == g_defaultIcons.end() ? std::string() : it->second;
}

void CommonUnits_SetDefaultIcon(ECommonUnitsDefaultIconType kind, const std::string& path) {
    g_defaultIcons[(int)kind] = path;
}

void CommonUnits_ForbidServerDndFwd() {}
