// Answers of the GUI stand-in: what the GUI application's functions return.
// Tests and the host program set them; ResetPlatform restores the defaults
// (and sets g_bAfterInit to 1: tests start with a ready GUI).
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gui/app_hooks.h"
#include "gui/callcenter.h"
#include "gui/menu.h"

namespace NS_TA {
class CTaskActionCallbackBase;
}

namespace host {
namespace gui {

enum class Window { Idle, Talk, Menu, XmlBrowser, Zero, Other };

// One LDAP search as the logic asked for it.
struct LdapSearch {
    std::string text;
    int sort = 0;
    int exact = 0;
    NS_TA::CTaskActionCallbackBase* callback = nullptr;
    void* data = nullptr;
};

// A bool that other threads may read while "app_Dalmor" sets it; copied by value.
class AtomicFlag {
public:
    AtomicFlag(bool v = false) : m_v(v) {}
    AtomicFlag(const AtomicFlag& o) : m_v(o.m_v.load()) {}
    AtomicFlag& operator=(const AtomicFlag& o) {
        m_v = o.m_v.load();
        return *this;
    }
    AtomicFlag& operator=(bool v) {
        m_v = v;
        return *this;
    }
    operator bool() const { return m_v.load(); }

private:
    std::atomic<bool> m_v;
};

struct State {
    // Window manager. UIManager_ReturnToIdle puts the idle screen on top.
    Window top = Window::Idle;
    // The zero-touch wizard's network-change flag (GetNetworkChangeFlag).
    bool networkChanged = false;

    // Talk UI.
    std::string input;                      // talkUI_GetInputContent
    std::map<int, std::string> inputChars;  // talkUI_GetInputChar by key code; else the key's
                                            // printable ASCII character, else ""
    std::map<int, std::string> talkTime;    // talkUI_GetTalkTimeBySessionId; "" when absent
    bool scaMenuOpen = false;               // talkUI_EnterSCAMenu opens, the user or Exit closes

    // Menu controller.
    bool menuAvailable = true;  // CMenuController and CMenuTitleManager::GetInstance() are null when false
    bool pageOpens = true;      // EnterPageByType for pages not in pageOpensByPage
    std::map<int, bool> pageOpensByPage;
    std::map<int, int> pageIndex;  // GetIndexByPageEnum; 0 when absent
    std::map<std::string, std::string> menuTitles;  // GetTitleByClickAction (CMenuTitleManager::SetTitle sets); "" when absent
    // GetMenuListByClickAction: the list answered for an action (an invalid
    // one when absent); the lists stay owned by the test.
    std::map<std::string, MenuItemListData> menuLists;

    // Idle screen: CIdleScreenController::GetInstance() is null when false.
    bool idleScreenAvailable = true;

    // Key guard.
    bool keyGuardEnabled = false;
    bool keyGuardLocked = false;
    int keyGuardType = 0;
    std::set<std::string> emergencyNumbers;
    bool keyGuardTakesMakeCall = false;  // keyGuard_ProcessMsg

    // Factory test mode (TestMode_TestBegin sets it). Read from the
    // expansion-module threads too, hence atomic.
    AtomicFlag testRunning;

    // Call log.
    std::string lastOutCall;
    int lastOutCallAccount = -1;

    // Call centre, ACD, hoteling.
    bool acdOn = false;
    bool hotelingOn = false;
    bool callInfoOn = false;
    bool queueStatusLightOn = false;
    int hotelingStatus = 0;  // 1 logged in
    ACD_STATUS acdStatus = AS_LOGOUT;
    int acdType = 1;
    int queueStatus = 0;  // 2 queue alert
    int hotelingAccount = -1;
    std::string hotelingDisplayName;
    bool acdAfterLogin = true;  // ACD_ProcessAfterLogin
    bool traceOn = false;
    bool dispCodeOn = false;
    bool emergencyOn = false;
    int acdAccount = 0;             // ACD_GetAccountId
    int callCentreResult = 1;       // Logout, OriginatedTrace, EmergencyEscalation, ReqChangeACDStatus

    // Directory screens (DM_Enter*).
    bool dirOpens = true;

    // LDAP directory. Without a hook a search is refused (false) unless ldapSearchStarts.
    bool ldapOn = false;
    bool ldapSearchStarts = false;
    std::function<bool(const LdapSearch&)> ldapSearch;

    // Door phones.
    std::vector<DoorPhoneInfo> doorPhones;
    std::string doorPhonePhoto;

    // The GUI's reaction to a key injected by inputHook_SendKey, run on the
    // caller's thread after the call is recorded (it may call back into the
    // logic); none by default.
    std::function<void(int key, bool down)> sendKey;

    // Language helper: the installed languages by name, in the helper's
    // order; GetLanguageHelper() is null without it.
    std::vector<std::string> languages;
    bool languageListFails = false;  // GetAllLangInfo answers false
    bool languageHelper = true;

    // The call log's BroadSoft lists by index (CBSCallLogModel): display
    // name, server, port, user name, password, URL. None by default.
    std::map<int, std::array<std::string, 6>> bsCallLogLists;
};

// How often CommonAPI_StringMatch ran since the last reset (any thread).
long StringMatchCalls();

// The state the GUI functions answer from. GUI calls run on "app_Dalmor", which
// is also the test thread, so the state takes no lock.
State& state();

// Fields a GUI call adds to its event, taken from its record during the call
// (talkUI_UpdateWnd, talkUI_UpdateErrorInfo, CallLog_AddLog). The owner of
// the record type installs them; without one the bare call is recorded.
using RecordFields = std::vector<std::pair<std::string, std::string>>;
void SetRecordSnapshot(const std::string& function, std::function<RecordFields(const void*)> fields);
// A check of the record a GUI call is handed, installed by the owner of its
// types: it answers "" when the record is what the call says it is (for
// talkUI_UpdateWnd: the record type of the dialog named), else what is wrong.
// A wrong record fails the test or script and is not read.
void SetRecordCheck(const std::string& function, std::function<std::string(const void*)> check);
// The call's event with the snapshot's fields.
void CallWithSnapshot(const char* function, const void* record);

}  // namespace gui
}  // namespace host
