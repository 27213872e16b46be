/*
 * Keeps the current user level in one shared object and answers from it which menus and settings
 * are shown and which are read-only. Every answer is worked out anew from the configuration, so a
 * changed rule counts at the next question. While "AdvancedVarEnabled" is 0, everything is shown
 * and nothing is read-only.
 */
#include "UserModeController.h"

#include <cstdio>
#include <mutex>

#include "config/config_parser.h"
#include "host/host.h"
#include "rir/rir_registry.h"
#include "setting_log.h"

namespace NS_SETTING {

namespace {
const char* const kLevelFile = "/config/user/WebItemsLevel.cfg";

bool RulesOff() { return configParser_GetConfigInt("AdvancedVarEnabled") == 0; }

// One digit of "%1d%1d": 0 when missing or not a digit, capped at 2.
void ItemLevel(const std::string& text, int* shown, int* span) {
    int s = 0, r = 0;
    sscanf(text.c_str(), "%1d%1d", &s, &r);
    *shown = s > 2 ? 2 : s < 0 ? 0 : s;
    *span = r > 2 ? 2 : r < 0 ? 0 : r;
}
}  // namespace

CUserModeController* CUserModeController::m_pUserMode = nullptr;

CUserModeController* CUserModeController::GetInstance() {
    static std::mutex mu;
    std::lock_guard<std::mutex> lock(mu);
    if (m_pUserMode == nullptr) {
        // The start level is read at the first use after loading; a platform
        // reset stands for a new start, so the next use reads it again.
        static const bool hooked = (host::AddResetHook([] {
                                        // The hook takes the same mutex as GetInstance, so
                                        // deletion cannot overlap creation. A pointer kept across
                                        // a reset is no longer valid.
                                        std::lock_guard<std::mutex> again(mu);
                                        delete m_pUserMode;
                                        m_pUserMode = nullptr;
                                    }),
                                    true);
        (void)hooked;
        m_pUserMode = new CUserModeController();
    }
    return m_pUserMode;
}

// Only the value 1 starts at the user level; 0 and all others start as administrator.
CUserModeController::CUserModeController()
    : m_nUserMode(configParser_GetConfigInt("AdvancedVarEnabled") == 1 ? USER_MODE_USER : USER_MODE_ADMIN) {}

void CUserModeController::SetUserMode(UserMode mode) {
    m_nUserMode = mode;
    SETTING_INFO("CUserModeController::SetUserMode [%d], this = %p\n", (int)mode, (void*)this);
}

// Unlike the item checks, this has no shortcut for the administrator, and the digit is not capped
// at 2.
bool CUserModeController::ShouldMenuShow(std::string menu) const {
    if (menu.empty() || RulesOff()) return true;
    std::string value = RIR_SubClass::rirGetRegistryString(kLevelFile, "GUI", menu.c_str(), "0");
    if (value.empty()) return true;
    int digit = 0;
    sscanf(value.c_str(), "%1d", &digit);
    return m_nUserMode >= digit;
}

bool CUserModeController::ShouldConfigItemShow(std::string item) const {
    if (item.empty() || RulesOff() || m_nUserMode == USER_MODE_ADMIN) return true;
    std::string text = configParser_GetConfigString(item.c_str());
    if (text.empty()) return true;
    int s, r;
    ItemLevel(text, &s, &r);
    return m_nUserMode >= s;
}

bool CUserModeController::ISConfigReadOnly(std::string item) const {
    if (item.empty() || RulesOff() || m_nUserMode == USER_MODE_ADMIN) return false;
    std::string text = configParser_GetConfigString(item.c_str());
    int s, r;
    // With "12", s is 1 and r is 2: level 0 is below s, and levels 1 and 2 fall in the span, so
    // all three are read-only unless one is the administrator's. With "10" only level 0 is.
    ItemLevel(text, &s, &r);
    if (m_nUserMode < s) return true;
    if (r == 2) return m_nUserMode == s || m_nUserMode == s + 1;
    if (r == 1) return m_nUserMode == s;
    return false;
}

}  // namespace NS_SETTING
