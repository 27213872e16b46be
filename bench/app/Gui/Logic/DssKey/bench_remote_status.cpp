// The SIP stack's remote-status array over thirty BLF line keys and six
// expansion modules of forty BLF keys: one 270-byte array posted, its debounce
// run out and every key's lamp redrawn; against the same number of bare lamp
// calls.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Account/AccountManager.h"
#include "DssKey/dsskey_api.h"
#include "bench_platform.h"
#include "gui/dsskey_ui.h"
#include "host/clock.h"
#include "host/device_state.h"
#include "host/host.h"
#include "host/recorder.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_fs.h"

namespace {

constexpr int kLineKeys = 30;
constexpr int kModules = 6;
constexpr int kModuleKeys = 40;
constexpr int kKeys = kLineKeys + kModules * kModuleKeys;  // the whole array

std::string BLFKeys(int count, int first) {
    std::string text = "<?xml version=\"1.0\"?>\n<dsskey>\n";
    for (int i = 0; i < count; ++i)
        text += "\t<item type=\"16\">\n\t\t<itemdata value=\"" + std::to_string(first + i) +
                "\" line=\"0\" label=\"\" extension=\"\" />\n\t</item>\n";
    return text + "</dsskey>\n";
}

// A registered account, thirty BLF line keys and six modules of BLF keys
// through the key manager's start, recording off.
void StartKeys() {
    bench::FreshPlatform(false);
    plat_fs::WriteFileAtomic("/config/user/voip/sipAccount0.cfg",
                             "[account]\nEnable=1\nUserName=u0\nRegisterName=u0\n[sipserver1]\nserver=pbx.test\n");
    CAccountManager::GetInstance()->InitializeObject();
    host::RunUntilIdle();
    host::Post("app_Dalmor", BROAD_MSG_LINE_STATE, 0, 2, nullptr, 0, "sip");
    plat_fs::WriteFileAtomic("/config/data/linekey.xml", BLFKeys(kLineKeys, 2000));
    for (int m = 0; m < kModules; ++m)
        plat_fs::WriteFileAtomic(("/config/data/ravokey" + std::to_string(m) + ".xml").c_str(),
                                 BLFKeys(kModuleKeys, 3000 + 100 * m));
    host::device::AttachRavo(std::vector<int>(kModules, 5));
    dsskey_Init();
    host::RunUntilIdle();
    host::SetRecording(false);
}

void BM_RemoteStatusArray(benchmark::State& state) {
    StartKeys();
    // Ringing and talking in turn, so that every key changes each time.
    std::string arrays[2] = {std::string(270, '\0'), std::string(270, '\0')};
    for (int k = 0; k < kKeys; ++k) {
        arrays[0][k] = 0x01;
        arrays[1][k] = 0x02;
    }
    int turn = 0;
    for (auto _ : state) {
        const std::string& a = arrays[turn ^= 1];
        host::Post("app_Dalmor", PHONE_MSG_BLF_STATUS_UPDATE, 0, 0, a.data(), (int)a.size(), "sip");
        host::RunUntilIdle();
        host::Advance(300);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_RemoteStatusArray);

// The floor: each key's lamp turned off and lit, nothing looked up.
void BM_BareLampCalls(benchmark::State& state) {
    StartKeys();
    int turn = 0;
    for (auto _ : state) {
        DSS_KEY_FLUSH_TYPE flash = (turn ^= 1) ? DSS_KEY_FLUSH_RATE4 : DSS_KEY_FLUSH_NONE;
        for (int k = 0; k < kKeys; ++k) {
            int module = k < kLineKeys ? -1 : (k - kLineKeys) / kModuleKeys;
            int key = k < kLineKeys ? k : (k - kLineKeys) % kModuleKeys;
            dsskeyUI_TurnOffLight(key, module);
            dsskeyUI_TurnOnLight(key, DSS_KEY_COLOR_RED, flash, 0, module);
        }
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_BareLampCalls);

bench::Beside lamps("BM_RemoteStatusArray", "BM_BareLampCalls");

}  // namespace
