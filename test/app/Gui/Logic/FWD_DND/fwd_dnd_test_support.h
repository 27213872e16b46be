// Fixture of the forward and DND tests: the common units' fixture (accounts
// 0 and 1 on "pbx.test", 0 registered), feature-key synchronisation on, the
// settings a test gives before the start, then the common units' start,
// which starts forward and DND, and account 0's subscription accepted.
#pragma once

#include <string>
#include <vector>

#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "DssKey/DssKeyManager.h"
#include "common_units_test_support.h"
#include "dsskey_files.h"
#include "dsskey_snapshot.h"
#include "FWD_DND/fwd_dnd_api.h"
#include "config/config_parser.h"
#include "config/hostcfg.h"
#include "FeatureSync.h"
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
        hostcfg::Set("BroadsoftFeatureKeySync", 1);
        BeforeInit();
        CommonUnits_Init();
        host::RunUntilIdle();
        Subscribe(0);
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

    // The server accepted the account's feature-key subscription (a line
    // state change clears it).
    static void Subscribe(int id) {
        host::Post("app_Dalmor", PHONE_MSG_FEATURE_KEY_SUBSCRIBE_RESULT, RIR_WPARAM_OF(id), 1, nullptr, 0, "sip");
        host::RunUntilIdle();
    }
    // What one server synchronisation of a line leaves: the CSTA request to
    // its SIP client when the server accepted its subscription (DND, or the
    // forward kind 1, 2 or 4), else the refusal of a line without one.
    static std::string Sync(int line, int kind = 0) {
        if (!Subscribed(line)) return "log 22 6 \"Account not exist or not receive subscribe result.\"";
        std::string l = std::to_string(line);
        const char* what = kind == 1   ? "<forwardingType>forwardImmediate<"
                           : kind == 2 ? "<forwardingType>forwardBusy<"
                           : kind == 4 ? "<forwardingType>forwardNoAns<"
                                       : "<SetDoNotDisturb ";
        return "post app_Dalmor->app_sipClient" + l + " 0x4001C SIP_MSG_CSTA_SYNC w=" + l + " * text=\"*" + what + "*\"";
    }
    // Server synchronisations since the mark, of lines with and without a subscription.
    static int Syncs(uint64_t mark) {
        return CountSeen("post * 0x4001C SIP_MSG_CSTA_SYNC *", mark) +
               CountSeen("log 22 6 \"Account not exist or not receive subscribe result.\"", mark);
    }
    static bool Subscribed(int line) {
        CAccount* a = CAccountManager::GetInstance()->GetAccountByAccountId(line);
        return a && a->GetSyncSubscribeResult();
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
