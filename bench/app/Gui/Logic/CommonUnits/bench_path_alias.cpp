// The path aliases both ways (the path-alias fuzz target's functions): a ring
// in the user's folder, a wallpaper alias, and a path no alias matches.
#include <benchmark/benchmark.h>

#include <string>

#include "PathHider.h"

namespace {

const NS_CU::AliasMaps& Maps() {
    static const NS_CU::AliasMaps maps = [] {
        NS_CU::AliasMaps m;
        NS_CU::FillAliasMaps(m);
        return m;
    }();
    return maps;
}

void BM_PathToHide(benchmark::State& state) {
    const std::string path = "/data/userdata/sound/MyRing.wav";
    for (auto _ : state) benchmark::DoNotOptimize(NS_CU::PathToHide(Maps(), path, 3));
}
BENCHMARK(BM_PathToHide);

void BM_PathToReal(benchmark::State& state) {
    const std::string path = "Config:b.jpg";
    for (auto _ : state) benchmark::DoNotOptimize(NS_CU::PathToReal(Maps(), path, 4));
}
BENCHMARK(BM_PathToReal);

void BM_PathToRealUnmatched(benchmark::State& state) {
    const std::string path = "/phone/resource/sysdata/sound/sub/Ring1.wav";
    for (auto _ : state) benchmark::DoNotOptimize(NS_CU::PathToReal(Maps(), path, 3));
}
BENCHMARK(BM_PathToRealUnmatched);

}  // namespace
