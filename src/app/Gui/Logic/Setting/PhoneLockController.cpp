#include "PhoneLockController.h"

#include "PageKeys.h"
#include "host/recorder.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "password/file_password.h"
#include "setting_log.h"

namespace NS_SETTING {

namespace {
const char* const kLockKey = "PhoneLock";
const std::string kPasswordFile = std::string("/config/") + "data/" + "htpasswd";
}  // namespace

bool CPhoneLockModel::SetPhoneLockType(PhoneLockType type) {
    // Every reader maps an unknown type to 0 while the GUI applies what is
    // stored, so an unknown one never reaches the store.
    if (type < 0 || type > 4) {
        SETTING_WARN("phone lock type %d refused\n", type);
        return false;
    }
    WriteInt(kLockKey, type);
    RirMsgHandler_NotifyApp(false, SETTING_PHONE_LOCK_CHANGED, 0, type);
    return true;
}

PhoneLockType CPhoneLockModel::GetPhoneLockType() const {
    int stored = KeyInt(kLockKey);
    return stored >= 1 && stored <= 4 ? stored : 0;
}

void CPhoneLockController::SetPhoneLockData(const PhoneLockData& data) {
    if (m_pModel == nullptr) return;
    m_pModel->SetPhoneLockType(data.m_eLockType);
}

bool CPhoneLockController::GetPhoneLockData(PhoneLockData* data) {
    if (data == nullptr || m_pModel == nullptr) return false;
    data->m_eLockType = m_pModel->GetPhoneLockType();
    return true;
}

bool CSetPasswordController::SetPassword(std::string user, const PasswordData& data) const {
    // Registered before the file class sees them, so no later line shows them.
    if (!data.m_strOldPassword.empty()) host::AddSecret(data.m_strOldPassword);
    if (!data.m_strNewPassword.empty()) host::AddSecret(data.m_strNewPassword);
    filePassword file(kPasswordFile.c_str());
    if (!file.IsRightUserPassword(user.c_str(), data.m_strOldPassword.c_str())) return false;
    if (!file.SetUserPassword(user.c_str(), data.m_strNewPassword.c_str())) return false;
    if (!file.SaveToFile(kPasswordFile.c_str())) {
        SETTING_ERROR("password file not saved\n");
        return false;
    }
    return true;
}

}  // namespace NS_SETTING
