// The SIP stack's remote-status array over thirty BLF line keys and six
// expansion modules of forty BLF keys: one 270-byte array posted, its debounce
// run out and every key's lamp redrawn; against the same number of bare lamp
// calls.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "DssKey/dsskey_api.h"
#include "bench_keys.h"
#include "bench_platform.h"
#include "gui/dsskey_ui.h"
#include "host/clock.h"
#include "host/host.h"
#include "host/recorder.h"
#include "msgdefs/msgdefs.h"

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

// Thirty BLF line keys and six modules of BLF keys.
void StartKeys() {
    std::vector<std::string> modules;
    for (int m = 0; m < kModules; ++m) modules.push_back(BLFKeys(kModuleKeys, 3000 + 100 * m));
    bench::StartKeys(BLFKeys(kLineKeys, 2000), modules);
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
        bench::BareLamps(kLineKeys, kModuleKeys, kKeys, DSS_KEY_COLOR_RED,
                         (turn ^= 1) ? DSS_KEY_FLUSH_RATE4 : DSS_KEY_FLUSH_NONE);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_BareLampCalls);

bench::Beside lamps("BM_RemoteStatusArray", "BM_BareLampCalls");

}  // namespace
