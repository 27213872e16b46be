// The phone lock page and the web user's password page.
#pragma once

#include <string>

#include "PageController.h"

// 0 to 4; what the GUI applies for each belongs to the GUI.
typedef int PhoneLockType;

struct PhoneLockData {
    PhoneLockType m_eLockType = 0;
};

struct PasswordData {
    std::string m_strOldPassword;
    std::string m_strNewPassword;
};

namespace NS_SETTING {

class CPhoneLockModel {
public:
    // Writes "PhoneLock" and tells the GUI every time; a type outside 0 to 4
    // is refused (nothing written, nothing told). True when written.
    bool SetPhoneLockType(PhoneLockType type);
    // The stored type when it is 1 to 4, else 0.
    PhoneLockType GetPhoneLockType() const;
};

class CPhoneLockController : public CPageController<CPhoneLockController, CPhoneLockModel> {
public:
    void SetPhoneLockData(const PhoneLockData& data);
    bool GetPhoneLockData(PhoneLockData* data);
};

class CSetPasswordController : public CPageController<CSetPasswordController, NoModel> {
public:
    // Replaces the user's password when the current one is right; false for
    // a wrong current password or unknown user (the file untouched) and when
    // the file could not be saved.
    bool SetPassword(std::string user, const PasswordData& data) const;
};

}  // namespace NS_SETTING
