// The lamp update of every key of a page: the line keys redrawing their
// account state after a forward or DND change, over the ten keys of one page
// and over all thirty; against the same number of bare key-screen calls.
#include <benchmark/benchmark.h>

#include <string>

#include "Account/AccountManager.h"
#include "DssKey/dsskey_api.h"
#include "bench_platform.h"
#include "gui/dsskey_ui.h"
#include "host/host.h"
#include "host/recorder.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_fs.h"

namespace {

std::string LineKeys(int keys) {
    std::string text = "<?xml version=\"1.0\"?>\n<dsskey>\n";
    for (int i = 0; i < keys; ++i)
        text += "\t<item type=\"15\">\n\t\t<itemdata value=\"0\" line=\"" + std::to_string(i % 2) +
                "\" label=\"\" extension=\"\" />\n\t</item>\n";
    return text + "</dsskey>\n";
}

// Two registered accounts and `keys` line keys, recording off.
void StartKeys(int keys) {
    bench::FreshPlatform(false);
    for (int id = 0; id < 2; ++id)
        plat_fs::WriteFileAtomic(("/config/user/voip/sipAccount" + std::to_string(id) + ".cfg").c_str(),
                                 "[account]\nEnable=1\nUserName=u" + std::to_string(id) + "\nRegisterName=u" +
                                     std::to_string(id) + "\n[sipserver1]\nserver=pbx.test\n");
    CAccountManager::GetInstance()->InitializeObject();
    host::RunUntilIdle();
    for (int id = 0; id < 2; ++id) host::Post("app_Dalmor", BROAD_MSG_LINE_STATE, (WPARAM)id, 2, nullptr, 0, "sip");
    host::RunUntilIdle();
    plat_fs::WriteFileAtomic("/config/data/linekey.xml", LineKeys(keys));
    GetDsskeyManagerInstance()->RefeshDssKeyCache(DMT_LINEKEY_MODULE, -1);
    host::RunUntilIdle();
    host::SetRecording(false);
}

void BM_PageLamps(benchmark::State& state) {
    StartKeys((int)state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(dsskey_UpdateStatusByDNDOrFWDChanged(-1));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PageLamps)->Arg(10)->Arg(30);

// The floor: one redraw and one lamp call per key, nothing looked up.
void BM_BareKeyScreenCalls(benchmark::State& state) {
    StartKeys(0);
    DssKeyLogicData record;
    record.type = DT_LINE;
    record.label = "u0";
    for (auto _ : state) {
        for (int k = 0; k < state.range(0); ++k) {
            record.keyInfo = DSSKEYINFO(DMT_LINEKEY_MODULE, k, -1);
            dsskeyUI_RefreshDsskey(record);
            dsskeyUI_TurnOnLight(k, DSS_KEY_COLOR_GREEN, DSS_KEY_FLUSH_NONE, 0, -1);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareKeyScreenCalls)->Arg(10)->Arg(30);

bench::Beside page("BM_PageLamps/10", "BM_BareKeyScreenCalls/10");
bench::Beside all("BM_PageLamps/30", "BM_BareKeyScreenCalls/30");

}  // namespace
