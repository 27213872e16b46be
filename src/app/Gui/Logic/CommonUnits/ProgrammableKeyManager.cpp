/*
 * Maps the phone's fixed keys to the functions configured for them and runs the function when a
 * key is pressed. The single manager loads the key file on first use into its slots; a key code is
 * then translated to a slot, whose type selects the branch and whose line, value and extension
 * serve as arguments. The two global functions at the end are thin entries that create the manager
 * when needed, one for a key's texts and one for a press. Both report a code without a slot as 0.
 */
#include "ProgrammableKeyManager.h"

#include "Account/account_api.h"
#include "Directory/directory_api.h"
#include "DssKey/dsskey_api.h"
#include "FWD_DND/fwd_dnd_api.h"
#include "Setting/setting_api.h"
#include "Talk/talklogic_api.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "common_units_api.h"
#include "common_units_log.h"
#include "config/config_parser.h"
#include "gui/app_hooks.h"
#include "gui/idle_screen.h"
#include "gui/keyguard.h"
#include "gui/menu.h"
#include "gui/setting_ui.h"
#include "plat/plat_fs.h"

namespace NS_CU {
namespace {
const char* const kKeyFile = "/config/data/programkey.xml";

// The codes follow no numeric order; what counts is that the slot equals the item's position in
// the key file. Slots 0 to 3 are the ones that may carry a label, so moving a code across that
// border changes how its name is found.
int SlotOf(int keyCode) {
    switch (keyCode) {
        case 0x1000030: return 0;
        case 0x1000031: return 1;
        case 0x1000032: return 2;
        case 0x1000033: return 3;
        case 0x1000013: return 4;
        case 0x1000015: return 5;
        case 0x1000012: return 6;
        case 0x1000014: return 7;
        case 0x1000004: return 8;
        case 0x100003C: return 9;
        case 0x1000044: return 10;
        case 0x1000043: return 11;
        case 0x1000036: return 12;
        case 0x1000037: return 13;
        default: return -1;
    }
}

// Also false when there is no menu controller, so callers can treat that like a page that did not
// open.
bool OpenPage(int page, int index, bool flag) {
    NS_MENU::CMenuController* menu = NS_MENU::CMenuController::GetInstance();
    return menu && menu->EnterPageByType(page, index, flag);
}

// A directory page, else the GUI's own directory: 1 when the page opened.
int OpenPageOrDirectory(int page, int index) {
    // The result tells only whether the page opened: 0 comes back even after the fallback action
    // was started.
    if (OpenPage(page, index, true)) return 1;
    if (NS_MENU::CMenuController* menu = NS_MENU::CMenuController::GetInstance())
        menu->DoAction("OpenDynamic(directory)");
    return 0;
}

NS_IDLESCREEN::CIdleScreenController* Idle() { return NS_IDLESCREEN::CIdleScreenController::GetInstance(); }
}  // namespace

CProgrammableKeyManager* CProgrammableKeyManager::m_pManager = nullptr;

// The result of the load is dropped. If the file cannot be read, the manager still exists, and its
// slots keep type -1, for which a press returns 0.
CProgrammableKeyManager* CProgrammableKeyManager::GetInstance() {
    if (!m_pManager) {
        m_pManager = new CProgrammableKeyManager();
        m_pManager->MyInit();
    }
    return m_pManager;
}

// Slot pointers handed out by GetProgramableKeyInfo end with the manager. The next GetInstance
// reads the file anew.
void CProgrammableKeyManager::ReleaseInstance() {
    if (!m_pManager) return;
    m_pManager->MyFinal();
    delete m_pManager;
    m_pManager = nullptr;
}

bool CProgrammableKeyManager::MyInit() { return LoadProgramablekeysInfo(); }

void CProgrammableKeyManager::MyFinal() {}

// The slots are not reset before reading. On a repeated call, attributes missing from the file
// keep their earlier values, and a failed read leaves the slots as they were.
bool CProgrammableKeyManager::LoadProgramablekeysInfo() {
    std::string data;
    if (!plat_fs::ReadFile(kKeyFile, data)) return false;
    return ReadProgramKeyFile(data.data(), data.size(), m_keys);
}

// The pointer leads into the manager's own array, so changes made through it take effect for later
// presses.
ProgrammableKey* CProgrammableKeyManager::GetProgramableKeyInfo(int keyCode) {
    int slot = SlotOf(keyCode);
    return slot < 0 ? nullptr : &m_keys[slot];
}

bool CProgrammableKeyManager::GetTypeAction(DssKey_Type type, std::string& action) {
    return ProgrammableKeyAction((int)type, action);
}

// The action and defaultName are written as soon as the slot is known, even if the name look-up
// then fails and the result is false.
bool CProgrammableKeyManager::GetSoftkeyInfo(int keyCode, std::string& name, std::string& action, bool& defaultName) {
    ProgrammableKey* key = GetProgramableKeyInfo(keyCode);
    if (!key) return false;
    action = key->m_strAction;
    defaultName = false;
    if (SlotOf(keyCode) < 4) {
        // A label counts only when the key has a function. With type 0 it is ignored and the name
        // becomes the empty text of that type.
        if (!key->m_strLabel.empty() && key->m_nDssKeyType != 0) {
            name = key->m_strLabel;
            return true;
        }
        // Set only for the first four slots. The other keys also get the name of their type but
        // leave defaultName false.
        defaultName = true;
    }
    return ProgrammableKeyName(key->m_nDssKeyType, name);
}

// Runs the key's function and returns 1 when the press counts as handled, 0 for an unknown code or
// type and in the branches that pass on a failure. Several branches return 1 although nothing was
// started, for example a speed dial without a value.
int CProgrammableKeyManager::ProcessProgramableKey(int keyCode) {
    ProgrammableKey* key = GetProgramableKeyInfo(keyCode);
    if (!key) return 0;
    CU_INFO("pKeyInfo->m_nDssKeyType=[%d] label=[%s] LineId[%d]\n", key->m_nDssKeyType, key->m_strLabel.c_str(),
            key->m_iLineId);
    // The line goes on as it is: the callees refuse a bad account themselves.
    const int line = key->m_iLineId;
    const std::string& value = key->m_strValue;
    switch (key->m_nDssKeyType) {
        case DT_FWD:
            fwd_OnProgrammableKeyPress();
            dsskey_UpdateFWDLight();
            return 1;
        case DT_DND:
            dnd_OnProgrammableKeyPress();
            return 1;
        case DT_REDIAL:
            OpenPage(106, 2, true);
            return 1;
        case DT_CALLRETURN:
            talkLogic_CallReturn();
            return 1;
        case DT_SMS:
            // Unread messages lead to page 114 and otherwise page 111 opens; here the result does
            // say whether the page opened.
            if (Setting_GetTotalUnReadMessage() > 0) return OpenPage(114, 0, true) ? 1 : 0;
            return OpenPage(111, 0, false) ? 1 : 0;
        case DT_PICKUP:
            // Without a number the user has to enter one, so the dial screen opens in pickup mode.
            // With one, the line's pickup code is put in front and dialled at once: a code "*8"
            // and the value "1001" would give "*81001".
            if (value.empty()) {
                talkLogic_EnterDialUI("", line, TCT_PICKUP);
            } else {
                CallOut_Param params;
                params.iCallOutType = TCT_PICKUP;
                talkLogic_CallOut(acc_GetPickupCodeByType(line, 1) + value, "", line, &params);
            }
            return 1;
        case DT_SPEEDDIAL:
            if (!value.empty()) talkLogic_CallOut(value, Directory_GetContactNameByNumber(value.c_str()), line, nullptr);
            return 1;
        case DT_INTERCOM:
            if (!value.empty()) {
                // Differs from the speed dial above only in the flag passed with the call.
                CallOut_Param params;
                params.uFlags = 1;
                talkLogic_CallOut(value, Directory_GetContactNameByNumber(value.c_str()), line, &params);
            }
            return 1;
        case DT_XMLGROUP:
            return OpenPageOrDirectory(101, line);
        case DT_GROUPPICKUP: {
            CallOut_Param params;
            params.iCallOutType = TCT_PICKUP;
            // Unlike the pickup above, a configured value replaces the line's code instead of
            // being appended to it.
            talkLogic_CallOut(value.empty() ? acc_GetPickupCodeByType(line, 0) : value, "", line, &params);
            return 1;
        }
        case DT_XMLBROWSER:
            if (!value.empty()) xmlbrowser_Enter(value.c_str(), true);
            return 1;
        case 28:
            if (line == 1 && (configParser_GetConfigInt("BWCallLogandDir") == 1 ||
                              (configParser_GetConfigInt("BSFTActive") == 1 &&
                               configParser_GetConfigInt("NetworkCalllogSwitch") == 1))) {
                OpenPage(107, 0, true);
            } else {
                NS_MENU::CMenuController* menu = NS_MENU::CMenuController::GetInstance();
                if (menu) menu->EnterPageByType(106, menu->GetIndexByPageEnum(116), true);
            }
            return 1;
        case 29:
            return OpenPageOrDirectory(100, 0);
        case 30:
            if (auto* idle = Idle()) idle->EnterMainMenu();
            return 1;
        case 31:
        case 51:
        case 52:
            // Three types share this call: 31 and 52 pass true, and 51 alone passes false.
            if (auto* idle = Idle()) idle->SwitchDefaultAccount(key->m_nDssKeyType != 51);
            return 1;
        case 32:
            return OpenPage(113, 0, true) ? 1 : 0;
        case 33:
            SettingUI_OpenStatus();
            return 1;
        case DT_HOTDESKING:
            // Hot desking starts only while no talk session exists; during one the press does
            // nothing but still returns 1.
            if (!talkLogic_SessionExist(false)) hotDesking_Enter(nullptr, -1);
            return 1;
        case DT_LDAP:
            // Without an LDAP set-up the press returns 0. Once it is set up the result is 1
            // whether or not the page opens.
            if (!Directory_IsLdapContactConfigured()) return 0;
            OpenPage(103, 0, true);
            return 1;
        case DT_PREFIX:
            // The prefix is only filled into the dial screen for the user to complete, with -1 in
            // place of the key's line. An empty one is just logged.
            if (!value.empty())
                talkLogic_EnterDialUI(value, -1, TCT_NORMAL);
            else
                CU_INFO("[ProgrammableKey] Error: Empty prefix value !\n");
            return 1;
        case 43:
            return OpenPageOrDirectory(100, 0);
        case 44:
        case DT_BSGROUP:
            return OpenPageOrDirectory(102, line);
        case DT_LOCALGROUP:
            return OpenPageOrDirectory(100, line);
        case 47:
            return OpenPageOrDirectory(101, 0);
        case DT_KEYGUARD:
            // The key only locks. Pressed while already locked, or with the guard disabled, it
            // changes nothing.
            if (keyGuard_IsEnable() && !keyGuard_IsLock()) keyGuard_Lock(true);
            return 1;
        case 53:
            return OpenPage(107, 0, true) ? 1 : 0;
        case 54:
            return OpenPage(107, line, true) ? 1 : 0;
        case DT_MEET_ME:
            // Needs both a number and the setting switched on; otherwise the press ends quietly
            // with 1. When the call is tried, its outcome decides the result.
            if (!value.empty() && configParser_GetConfigInt("BSFTActive") != 0) {
                CallOut_Param params;
                params.strPreDTMF = key->m_strExtension.c_str();
                return talkLogic_CallOut(value, "", line, &params) ? 1 : 0;
            }
            return 1;
        case DT_FAVORITES:
            OpenPage(121, 0, true);
            return 1;
        default:
            return 0;
    }
}

}  // namespace NS_CU

// The strings and the flag may have been written even when this returns 0, so callers should go by
// the result before using the name.
int CommonUnits_GetProgramablekeyInfo(int keyCode, std::string& name, std::string& action, bool& defaultName) {
    return NS_CU::CProgrammableKeyManager::GetInstance()->GetSoftkeyInfo(keyCode, name, action, defaultName) ? 1 : 0;
}

// The first call of either entry also reads the key file, so a press works without any separate
// start-up step.
int CommonUnits_OnProgramablekeyProcess(int keyCode) {
    return NS_CU::CProgrammableKeyManager::GetInstance()->ProcessProgramableKey(keyCode);
}
