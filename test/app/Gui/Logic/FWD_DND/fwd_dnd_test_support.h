// Fixture of the forward and DND tests: the common units' fixture (accounts
// 0 and 1 on "pbx.test", 0 registered), the settings a test gives before the
// start, then the common units' start, which starts forward and DND.
#pragma once

#include <string>
#include <vector>

#include "Account/AccountManager.h"
#include "DssKey/DssKeyManager.h"
#include "common_units_test_support.h"
#include "dsskey_files.h"
#include "dsskey_snapshot.h"
#include "FWD_DND/fwd_dnd_api.h"
#include "config/config_parser.h"
#include "config/hostcfg.h"
#include "host_test.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_fs.h"
#include "rir/rir_registry.h"
#include "status_list.h"

namespace fwdtest {

using host::testkit::CountSeen;
using host::testkit::Transcript;

inline const char* const kUserIni = "/config/user/user.ini";

class FwdDndTest : public cutest::CommonUnitsTest {
protected:
    void SetUp() override {
        CommonUnitsTest::SetUp();
        BeforeInit();
        CommonUnits_Init();
        host::RunUntilIdle();
    }
    // Settings and files the managers read at their start.
    virtual void BeforeInit() {}
    // The line-key file written and loaded: DND key 0, then a line key of
    // each of the accounts 0 to 2 (2 written here), whose lamps and redraws show the
    // features' state.
    void LoadFeatureKeys() {
        std::vector<dsskeytest::KeyItem> items(4);
        items[0].type = 5;
        for (int account = 0; account < 3; ++account) {
            items[account + 1].type = 15;
            items[account + 1].line = account;
        }
        WriteAccount(2, "carol");
        CAccountManager::GetInstance()->InitializeObject();
        host::RunUntilIdle();
        Register(0);
        dsskeytest::InstallDsskeySnapshot();
        WriteFile("/config/data/linekey.xml", dsskeytest::KeyFileText(items));
        GetDsskeyManagerInstance()->RefeshDssKeyCache(DMT_LINEKEY_MODULE, -1);
        host::RunUntilIdle();
    }

    // Code calls dialled to an account's SIP client since the mark.
    static int Dialled(const std::string& code, uint64_t mark, int account = 0) {
        return CountSeen(cutest::Invite(code, "app_sipClient" + std::to_string(account)), mark);
    }
    static int AllDials(uint64_t mark) { return CountSeen(cutest::kAnyInvite, mark); }
    // The status icon is on the list the GUI reads (2 DND, 4 forward).
    static bool Listed(int status) {
        for (int id : cutest::TopStatusIds())
            if (id == status) return true;
        return false;
    }
    static int Ini(const std::string& section, const std::string& key) {
        return rirGetRegistryInt(kUserIni, section.c_str(), key.c_str(), -100);
    }
};

}  // namespace fwdtest
