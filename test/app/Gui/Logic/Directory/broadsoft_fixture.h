// The BroadSoft phonebook tests' fixture: account 0's XSI keys, the model and
// the models it reaches released before the platform.
#pragma once

#include <string>

#include "Directory/ContactBroadSoftModel.h"
#include "config/config_parser.h"
#include "directory_fixture.h"

namespace dirtest {

// Sets up account 0 for the BroadSoft phonebook tests and gives them the shared model. The model
// reads the configuration when it is created, so the keys are written before the first call of
// Model(), or the instance is released after a change. TearDown releases it while the platform
// still runs.
class BroadSoftTest : public DirectoryTest {
protected:
    void TearDown() override {
        NS_DIRECTORY::CContactBroadSoftModel::ReleaseInstance();
        DirectoryTest::TearDown();
    }
    // Also switches the feature on, so a test of the inactive state must clear BSFTActive after
    // this call.
    static void SetXsi(const std::string& scheme, const std::string& host, const std::string& port,
                       const std::string& user, const std::string& password) {
        Account("AccountBroadsoftXSIServerType", scheme);
        Account("AccountBroadsoftXSIHostAddr", host);
        Account("AccountBroadsoftXSIPort", port);
        Account("AccountBroadsoftXSIUserID", user);
        Account("AccountBroadsoftXSIPassword", password);
        configParser_SetConfigInt("BSFTActive", 1);
    }
    static void Account(const char* key, const std::string& value) {
        configParser_SetConfigString(configParser_GetAccountConfigName(key, 0).c_str(), value.c_str());
    }
    static NS_DIRECTORY::CContactBroadSoftModel* Model() { return NS_DIRECTORY::CContactBroadSoftModel::GetInstance(); }
};

}  // namespace dirtest
