// The provisioning server, AES key and reset-and-reboot pages.
#pragma once

#include <string>

#include "PageController.h"

// A snapshot of the three stored values; changing it has no effect until SetAutoProvisionData is
// called.
struct AutoProvisionData {
    std::string m_strUrl;
    std::string m_strUserName;
    std::string m_strPassword;
};

// The two texts have separate store keys but are read and saved together.
struct AesKeyData {
    std::string m_strAesKey;
    std::string m_strAesMacKey;
};

struct ResetToFactoryData {
    int m_nOption = 0;
};

namespace NS_SETTING {

// Holds no fields: each call goes to the store, so a value changed elsewhere is seen at the next
// read.
class CAutoProvisionModel {
public:
    void SetUrl(const std::string& url);
    void SetUserName(const std::string& name);
    void SetPassword(const std::string& password);
    std::string GetUrl() const;
    std::string GetPUserName() const;
    std::string GetPassword() const;
};

// Reading and saving need the model that GetInstance creates; BeginAutoProvision does not use it.
class CAutoProvisionController : public CPageController<CAutoProvisionController, CAutoProvisionModel> {
public:
    bool GetAutoProvisionData(AutoProvisionData* data);
    void SetAutoProvisionData(const AutoProvisionData& data);
    // Asks the provisioning service to start; false when it is not there.
    bool BeginAutoProvision();
};

class CSetAesKeyModel {
public:
    void SetAesKey(const std::string& key);
    void SetAesMacKey(const std::string& key);
    std::string GetAesKey() const;
    std::string GetAesMacKey() const;
};

class CSetAesKeyController : public CPageController<CSetAesKeyController, CSetAesKeyModel> {
public:
    bool GetAesKeyData(AesKeyData* data) const;
    void SetAesKeyData(const AesKeyData& data);
};

// Keeps the chosen reset option in the store, apart from the act of resetting.
class CResetAndRebootModel {
public:
    void SetResetOption(int option);
    int GetResetOption() const;
};

// Separates remembering an option, through the model, from acting: RebootNow and ResetNow take
// their value from the caller.
class CResetAndRebootController : public CPageController<CResetAndRebootController, CResetAndRebootModel> {
public:
    bool GetResetData(ResetToFactoryData* data);
    void SetResetData(const ResetToFactoryData& data);
    // Refused (false) while a call is in talk.
    bool RebootNow(int mode);
    // The answer is true whatever the option, so it cannot be used to detect a failed reset.
    bool ResetNow(int option);
};

}  // namespace NS_SETTING
