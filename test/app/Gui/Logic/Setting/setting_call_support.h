// Fixture of the call pages' tests: the common units' fixture (accounts 0 and
// 1 on "pbx.test"), account 2 ("carol") added, all three registered, common
// units (with forward and DND) started, then the settings as the GUI starts
// them.
#pragma once

#include <string>

#include "Account/AccountManager.h"
#include "common_units_test_support.h"
#include "config/config_parser.h"
#include "config/hostcfg.h"
#include "host/recorder.h"
#include "msgdefs/msgdefs.h"
#include "rir/rir_registry.h"
#include "setting_api.h"

namespace settest {

using host::testkit::CountSeen;
using host::testkit::Transcript;

inline const char* const kUserIni = "/config/user/user.ini";
inline const char* const kAccount2File = "/config/user/voip/sipAccount2.cfg";

inline std::string Acct(const char* key, int id = 2) { return configParser_GetAccountConfigName(key, id); }
// Stored text of a key, "" when unset.
inline std::string Stored(const std::string& key) { return configParser_GetConfigString(key.c_str()); }
inline std::string FileText(const char* file, const char* section, const char* key) {
    return RIR_SubClass::rirGetRegistryString(file, section, key, "<none>");
}
inline int ConfigBroadcasts(int area, uint64_t mark, const std::string& l = "*") {
    return CountSeen("broadcast * 0x10007 * w=" + std::to_string(area) + " l=" + l, mark);
}

class CallPagesTest : public cutest::CommonUnitsTest {
protected:
    void SetUp() override {
        CommonUnitsTest::SetUp();
        WriteAccount(2, "carol");
        CAccountManager::GetInstance()->InitializeObject();
        host::RunUntilIdle();
        for (int id = 0; id < 3; ++id) Register(id);
        CommonUnits_Init();
        host::RunUntilIdle();
        Setting_Init();
        Setting_RegisterMessage();
        host::RunUntilIdle();
    }
    void TearDown() override {
        Setting_UnRegisterMessage();
        Setting_Final();
        CommonUnitsTest::TearDown();
    }

};

}  // namespace settest
