/*
 * Steers the setup wizard from page to page and decides when provisioning starts. Enter chooses
 * between a redirect run, a start postponed by a reboot and the main page. After that,
 * EnterNextStage handles each softkey: special cases come first, then the page map gives the next
 * page. The network waits and the provisioning itself are left to the shared driver from
 * GetAutopController. The launched flag must be set before Enter, as zero_Enter does, because the
 * driver's redirect check depends on it.
 */
#include "ZeroController.h"

#include "AutopControl.h"
#include "config/config_parser.h"
#include "device/device.h"
#include "gui/base_ui.h"
#include "gui/zero_ui.h"
#include "rir/rir_registry.h"
#include "zero_api.h"
#include "zero_log.h"

CZeroController* CZeroController::m_pZeroController = nullptr;

namespace {
// These strings are both keys of the page map and names passed to the GUI, so the page name that
// comes back with a softkey has to match exactly.
const char* const kMain = "zero_main";
const char* const kNetworkPage = "OpenPage(zero_network_list.xml)";
const char* const kStatusPage = "OpenPage(zero_status_list.xml)";
const char* const kSubPage = "OpenSubPage(auto_provision)";
const int kRebootDelayMs = 5000;
}  // namespace

CZeroController* CZeroController::GetInstance() {
    if (m_pZeroController == nullptr) m_pZeroController = new CZeroController();
    return m_pZeroController;
}

void CZeroController::ReleaseInstance() {
    delete m_pZeroController;
    m_pZeroController = nullptr;
}

// The instance pointer is set only after this constructor returns, so nothing called from Init may
// use GetInstance; it would build another controller.
CZeroController::CZeroController() { Init(); }

CZeroController::~CZeroController() { UnInit(); }

void CZeroController::Init() {
    m_bLaunched = false;
    InitAction();
}

// Maps page and softkey to the next page: "next" leads from the main page to the network page and
// on to the sub page. The sub page has no "next" entry because DoSpecialCheck deals with that key.
void CZeroController::InitAction() {
    UnitAction();
    m_mapPageAction[kMain] = {{"next", kNetworkPage}, {"status", kStatusPage}};
    m_mapPageAction[kNetworkPage] = {{"next", kSubPage}, {"back", kMain}};
    m_mapPageAction[kStatusPage] = {{"back", kMain}};
    m_mapPageAction[kSubPage] = {{"back", kNetworkPage}};
}

void CZeroController::UnInit() { UnitAction(); }

void CZeroController::UnitAction() {
    for (auto& page : m_mapPageAction) page.second.clear();
    m_mapPageAction.clear();
}

bool CZeroController::IsZeroEnable() const { return configParser_GetConfigInt("ForbidZeroSwitch") == 0; }

void CZeroController::Enter() {
    ZERO_INFO("Zero enter\n");
    if (ProcessRedirect()) return;
    CAutopControl* driver = GetAutopController();
    // Set by ProcessReboot before the restart, so provisioning goes on here without the user
    // pressing "next" again.
    if (rirGetRegistryInt("/config/user/user.ini", "Zero", "bAutopNow", 0) == 1) {
        // Cleared before the wait: a failing start must not reboot into it again.
        driver->SetAutopNow(0);
        EnterPage("zero_network_check");
        if (driver->WaitingForNetwork()) {
            driver->LaunchAutoP();
        } else {
            ZeroSPTouch_OpenDlg("zero_networkfail", true);
            ZERO_INFO("NETWORKING IS NOT AVAIBLELY\n");
        }
        return;
    }
    // The forbidding switch counts only for a launched wizard; otherwise the main page still
    // opens.
    if (m_bLaunched && !IsZeroEnable()) {
        ZERO_INFO("zero is forbided\n");
        ZeroSPTouch_Destroy();
        return;
    }
    EnterPage(kMain);
}

// Returns 1 whenever redirect is enabled, even if the network failed, so that Enter does not open
// a second page on top.
int CZeroController::ProcessRedirect() {
    CAutopControl* driver = GetAutopController();
    if (!driver->IsRedirectEnable()) return 0;
    EnterPage("zero_network_check");
    if (driver->WaitingForNetwork()) {
        // Resets the retry and redirect counts and reads the stored credentials again before the
        // first probe.
        driver->Init();
        driver->ReadyRedirect();
    } else {
        ZeroSPTouch_OpenDlg("zero_networkfail", true);
    }
    return 1;
}

void CZeroController::EnterNextStage(const std::string& page, const std::string& action) {
    if (DoSpecialCheck(page, action)) return;
    ZERO_INFO("[Zero]::EnterPage[ current page = %s, softkey action = %s ]\n", page.c_str(), action.c_str());
    EnterPage(GetNextPage(page, action));
}

// An unknown page or action gives an empty name, which EnterPage turns into the main page.
std::string CZeroController::GetNextPage(const std::string& page, const std::string& action) const {
    auto p = m_mapPageAction.find(page);
    if (p == m_mapPageAction.end()) return "";
    auto a = p->second.find(action);
    return a == p->second.end() ? "" : a->second;
}

void CZeroController::EnterPage(const std::string& page) {
    ZERO_INFO("[Zero]::EnterPage[ next page is = %s ]\n", page.c_str());
    if (page.empty()) {
        ZeroSPTouch_OpenDlg(kMain, false);
    } else if (page == kSubPage) {
        BaseUI_CreateSubPage(SubMenuData(page, PAGE_MODE_ZERO));
    } else {
        ZeroSPTouch_OpenDlg(page, page == "zero_rebooting" || page == "zero_network_check");
    }
}

// Returns 1 when the softkey has been dealt with and the page map must not be consulted. The
// redirect rules are tried before the ordinary ones.
int CZeroController::DoSpecialCheck(const std::string& page, const std::string& action) {
    if (ProcessRedirectAction(page, action)) return 1;
    if (page != kSubPage || action != "next") return 0;
    ZERO_INFO("special check, current page = %s, softkey action = %s\n", page.c_str(), action.c_str());
    // Changed network settings need a reboot first; Enter then picks up the provisioning from the
    // stored flag.
    if (GetNetworkChangeObjectInstance()->GetNetworkChangeFlag()) {
        ZERO_INFO("network is changed, need reboot\n");
        ProcessReboot();
        return 1;
    }
    CAutopControl* driver = GetAutopController();
    EnterPage("zero_network_check");
    if (driver->WaitingForNetwork()) driver->LaunchAutoP();
    else EnterPage("zero_networkfail");
    return 1;
}

int CZeroController::ProcessRedirectAction(const std::string& page, const std::string& action) {
    CAutopControl* driver = GetAutopController();
    if (!driver->IsRedirectEnable()) return 0;
    ZERO_INFO("CRedirectController special check, current page = %s, softkey action = %s\n", page.c_str(),
              action.c_str());
    // The credentials must have been passed through SetRedirectData by now; the driver then tries
    // its current URL again.
    if (page == "zero_redirector_config" && action == "next") {
        driver->ReadyRedirect();
        return 1;
    }
    // While redirect is enabled, "next" on the network page starts the redirect run and skips the
    // sub page.
    if (page == kNetworkPage && action == "next") {
        if (GetNetworkChangeObjectInstance()->GetNetworkChangeFlag()) {
            ProcessReboot();
        } else {
            EnterPage("zero_network_check");
            if (driver->WaitingForNetwork()) driver->ReadyRedirect();
            else EnterPage("zero_networkfail");
        }
        return 1;
    }
    // Here "back" closes the wizard, whereas the page map would return to the main page.
    if (page == kNetworkPage && action == "back") {
        ZeroSPTouch_Destroy();
        return 1;
    }
    return 0;
}

// The flag is stored first, since nothing after sysreboot can be relied on to run. The five
// seconds leave the reboot page on screen.
void CZeroController::ProcessReboot() {
    GetAutopController()->SetAutopNow(1);
    EnterPage("zero_rebooting");
    zero::Sleep(kRebootDelayMs);
    sysreboot(1);
}

void CZeroController::SetRedirectData(std::string user, std::string password) {
    CAutopControl* driver = GetAutopController();
    driver->SetUserName(user.c_str());
    driver->SetPassword(password.c_str());
}

// Ends the driver's run but keeps the driver object, which the next GetAutopController call
// returns again.
void CZeroController::Exit() { GetAutopController()->Exit(); }

void zero_Enter(bool launched) {
    CZeroController* wizard = CZeroController::GetInstance();
    wizard->SetZeroLaunched(launched);
    wizard->Enter();
}

void zero_EnterNextStage(const std::string& page, const std::string& action) {
    CZeroController::GetInstance()->EnterNextStage(page, action);
}

void zero_SetRedirectData(std::string user, std::string password) {
    CZeroController::GetInstance()->SetRedirectData(std::move(user), std::move(password));
}

// The order matters: the driver's Exit still updates the existing wizard, so the wizard is
// released last.
void zero_Exit() {
    CZeroController::GetInstance()->Exit();
    CZeroController::ReleaseInstance();
}
