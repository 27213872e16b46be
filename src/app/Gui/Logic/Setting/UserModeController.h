// The user level of whoever uses the settings and what it may see and change.
#pragma once

#include <string>

#include "setting_api.h"

namespace NS_SETTING {

class CUserModeController {
public:
    // Created on first use, never released (a platform reset aside).
    static CUserModeController* GetInstance();

    UserMode GetUserMode() const { return (UserMode)m_nUserMode; }
    void SetUserMode(UserMode mode);
    bool ShouldMenuShow(std::string menu) const;
    bool ShouldConfigItemShow(std::string item) const;
    bool ISConfigReadOnly(std::string item) const;

private:
    CUserModeController();
    static CUserModeController* m_pUserMode;
    int m_nUserMode;
};

}  // namespace NS_SETTING
