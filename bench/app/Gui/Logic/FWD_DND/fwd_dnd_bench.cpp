// The reader of the action URI's forward settings text.
#include <benchmark/benchmark.h>

#include <string>

#include "FwdPhoneCfg.h"
#include "bench_platform.h"

namespace {

// Times ReadFwdPhoneCfg on one fixed text for account 2, busy and no-answer forwarding on and
// always-forward off; the text is built before the loop, outside the timing.
void BM_ReadFwdPhoneCfg(benchmark::State& state) {
    const std::string text =
        "account=2&Forward_always_enable=0&Forward_busy_enable=1&Forward_busy_target=300&"
        "Forward_noanswer_enable=1&Forward_noanswer_target=sip:400@pbx.test&Forward_noanswer_ringtimes=20";
    for (auto _ : state) benchmark::DoNotOptimize(ReadFwdPhoneCfg(text.data(), text.size()));
}
BENCHMARK(BM_ReadFwdPhoneCfg);

}  // namespace
