// Set-up and floor shared by the key benchmarks: a registered account and key
// files through the key manager's start, and the bare lamp calls of the keys.
#pragma once

#include <string>
#include <vector>

#include "Account/AccountManager.h"
#include "DssKey/dsskey_api.h"
#include "bench_platform.h"
#include "gui/dsskey_ui.h"
#include "host/device_state.h"
#include "host/host.h"
#include "host/recorder.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_fs.h"

namespace bench {

// Account 0 registered, the line-key file and one file per expansion module
// (kind 5), the keys started, recording off.
inline void StartKeys(const std::string& lineKeys, const std::vector<std::string>& modules) {
    FreshPlatform(false);
    plat_fs::WriteFileAtomic("/config/user/voip/sipAccount0.cfg",
                             "[account]\nEnable=1\nUserName=u0\nRegisterName=u0\n[sipserver1]\nserver=pbx.test\n");
    CAccountManager::GetInstance()->InitializeObject();
    host::RunUntilIdle();
    host::Post("app_Dalmor", BROAD_MSG_LINE_STATE, 0, 2, nullptr, 0, "sip");
    plat_fs::WriteFileAtomic("/config/data/linekey.xml", lineKeys);
    for (size_t m = 0; m < modules.size(); ++m)
        plat_fs::WriteFileAtomic(("/config/data/ravokey" + std::to_string(m) + ".xml").c_str(), modules[m]);
    host::device::AttachRavo(std::vector<int>(modules.size(), 5));
    dsskey_Init();
    host::RunUntilIdle();
    host::SetRecording(false);
}

// Each key's lamp turned off and lit: the line keys, then the modules' keys.
inline void BareLamps(int lineKeys, int moduleKeys, int keys, DSS_KEY_COLOR_TYPE colour, DSS_KEY_FLUSH_TYPE flash) {
    for (int k = 0; k < keys; ++k) {
        int module = k < lineKeys ? -1 : (k - lineKeys) / moduleKeys;
        int key = k < lineKeys ? k : (k - lineKeys) % moduleKeys;
        dsskeyUI_TurnOffLight(key, module);
        dsskeyUI_TurnOnLight(key, colour, flash, 0, module);
    }
}

}  // namespace bench
