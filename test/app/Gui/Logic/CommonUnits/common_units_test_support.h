// Fixture of the common-units tests: two accounts on "pbx.test", account 0
// registered, the GUI's routing into the feature-code sender installed.
#pragma once

#include <string>
#include <vector>

#include "Account/AccountManager.h"
#include "CommonUnits/common_units_api.h"
#include "FeatureCode.h"
#include "StatusManager.h"
#include "config/hostcfg.h"
#include "feature_code_hook.h"
#include "host/device_state.h"
#include "host/host.h"
#include "host/recorder.h"
#include "action_url_test_support.h"
#include "host_test.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_fs.h"
#include "sip_client.h"
#include "status_list.h"

namespace cutest {

// Brings up the account environment before each test and takes it down again afterwards. SetUp
// routes the events, installs the feature-code sink and writes both account files before
// InitializeObject() runs; only then is account 0 registered. The message helpers post or
// broadcast and then run the host until it is idle, so a test can check the effects as soon as a
// helper returns.
class CommonUnitsTest : public host::testkit::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        autest::RouteEvents();
        host::gui::InstallFeatureCodeSink();
        std::vector<std::string> names;
        plat_fs::ListDir("/config/user/voip", names);
        // Leftover files are removed first, so the folder holds just the two accounts written
        // below.
        for (const std::string& n : names) plat_fs::Remove(("/config/user/voip/" + n).c_str());
        WriteAccount(0, "alice");
        WriteAccount(1, "bob");
        CAccountManager::GetInstance()->InitializeObject();
        host::RunUntilIdle();
        Register(0);
    }

    void TearDown() override {
        CommonUnits_Final();
        autest::EndEvents();
        HostTest::TearDown();
    }

    void WriteAccount(int id, const std::string& user) {
        // The id picks the file, so id 1 gives sipAccount1.cfg. The server written here is the
        // host that Invite() expects in the dialled address.
        WriteFile("/config/user/voip/sipAccount" + std::to_string(id) + ".cfg",
                  "[account]\nEnable=1\nUserName=" + user + "\nRegisterName=" + user +
                      "\n[sipserver1]\nserver=pbx.test\n");
    }
    void Register(int id, int state = 2) {
        host::Post("app_Dalmor", BROAD_MSG_LINE_STATE, RIR_WPARAM_OF(id), state, nullptr, 0, "sip");
        host::RunUntilIdle();
    }
    void ConfigChange(int type) {
        host::Broadcast(BROAD_MSG_CONFIG_CHANGE, (WPARAM)type, 0, "config");
        host::RunUntilIdle();
    }
    void Broadcast(UINT id, WPARAM w = 0, LPARAM l = 0) {
        host::Broadcast(id, w, l, "device");
        host::RunUntilIdle();
    }
};

// Line patterns of a code call to account 0's client thread.
inline std::string Invite(const std::string& code, const std::string& client = "app_sipClient0") {
    // The pattern ends in a written \0, because the posted address carries its terminating NUL.
    return "post app_Dalmor->" + client + " 0x40003 SIP_MSG_INVITE * text=\"sip:" + code + "@pbx.test\\0\"";
}
inline const char* const kAnyInvite = "post * SIP_MSG_INVITE *";
inline const char* const kAnyHangup = "post * SIP_MSG_HANGUP *";
inline const char* const kListChanged = "notify 0x261 PHONESTATE_TOP_LIST_CHANGED *";

}  // namespace cutest
