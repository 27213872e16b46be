// Fixture of the forward and DND tests: accounts 0 and 1 with their files
// (0 registered), feature-key synchronisation on with account 0's
// subscription accepted, the settings a test gives before the start, then
// fwd_dnd_Init as the common units run it.
#pragma once

#include <string>
#include <vector>

#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "FWD_DND/fwd_dnd_api.h"
#include "config/config_parser.h"
#include "config/hostcfg.h"
#include "FeatureSync.h"
#include "event_match.h"
#include "host_test.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_fs.h"
#include "rir/rir_registry.h"
#include "status_list.h"

namespace fwdtest {

using host::testkit::CountSeen;
using host::testkit::Transcript;

inline const char* const kUserIni = "/config/user/user.ini";

class FwdDndTest : public host::testkit::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        std::vector<std::string> names;
        plat_fs::ListDir("/config/user/voip", names);
        for (const std::string& n : names) plat_fs::Remove(("/config/user/voip/" + n).c_str());
        WriteAccount(0, "alice");
        WriteAccount(1, "bob");
        CAccountManager::GetInstance()->InitializeObject();
        host::RunUntilIdle();
        hostcfg::Set("BroadsoftFeatureKeySync", 1);
        NS_CU::CFeatureSyncManager::GetInstance();
        BeforeInit();
        fwd_dnd_Init();
        host::RunUntilIdle();
        Register(0);
        Subscribe(0);
    }
    void TearDown() override {
        NS_CU::CFeatureSyncManager::ReleaseInstance();
        HostTest::TearDown();
    }
    // Settings and files the managers read at their start.
    virtual void BeforeInit() {}

    void WriteAccount(int id, const std::string& user) {
        WriteFile("/config/user/voip/sipAccount" + std::to_string(id) + ".cfg",
                  "[account]\nEnable=1\nUserName=" + user + "\nRegisterName=" + user +
                      "\n[sipserver1]\nserver=pbx.test\n");
    }
    static void LineState(int id, int state) {
        host::Post("app_Dalmor", BROAD_MSG_LINE_STATE, RIR_WPARAM_OF(id), state, nullptr, 0, "sip");
        host::RunUntilIdle();
    }
    static void Register(int id) { LineState(id, 2); }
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
    static void ConfigChanged(int area) {
        host::Broadcast(BROAD_MSG_CONFIG_CHANGE, area, 0);
        host::RunUntilIdle();
    }
    // Code calls dialled to an account's SIP client since the mark.
    static int Dialled(const std::string& uri, uint64_t mark, int account = 0) {
        return (int)host::testkit::Find(
                   host::testkit::EventMatch::PostedTo("app_sipClient" + std::to_string(account), 0x40003).ExtraText(uri),
                   mark)
            .size();
    }
    static int AllDials(uint64_t mark) { return CountSeen("post * SIP_MSG_INVITE *", mark); }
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
