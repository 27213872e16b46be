// Reads of the configuration store, beside a bare hash-map look-up of the
// same key (the least any store keyed by name can cost).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench_platform.h"
#include "config/config_parser.h"
#include "config/hostcfg.h"

namespace {

const char* const kIntKey = "AutoAnswerDelay";
const char* const kStringKey = "GPickupCode";

// False (and the run marked failed) when the store does not read back what was set.
bool StoreValues(benchmark::State& state) {
    bench::FreshPlatform();
    hostcfg::Set(kIntKey, 5);
    hostcfg::Set(kStringKey, "*8");
    if (configParser_GetConfigInt(kIntKey) == 5 && configParser_GetConfigString(kStringKey) == "*8") return true;
    state.SkipWithError("the store did not read back what was set");
    return false;
}

void BM_ConfigGetInt(benchmark::State& state) {
    if (!StoreValues(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(configParser_GetConfigInt(kIntKey));
}
BENCHMARK(BM_ConfigGetInt);

void BM_ConfigGetString(benchmark::State& state) {
    if (!StoreValues(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(configParser_GetConfigString(kStringKey));
}
BENCHMARK(BM_ConfigGetString);

// The store answers an int parsed from its text and a string by value: the
// baselines do the same after the look-up.
void BM_MapGetInt(benchmark::State& state) {
    const auto m = bench::BareStore({{kIntKey, "5"}, {kStringKey, "*8"}});
    const std::string key = kIntKey;
    for (auto _ : state) benchmark::DoNotOptimize(atoi(m.find(key)->second.c_str()));
}
BENCHMARK(BM_MapGetInt);

void BM_MapGetString(benchmark::State& state) {
    const auto m = bench::BareStore({{kIntKey, "5"}, {kStringKey, "*8"}});
    const std::string key = kStringKey;
    for (auto _ : state) benchmark::DoNotOptimize(std::string(m.find(key)->second));
}
BENCHMARK(BM_MapGetString);

bench::Beside int_read("BM_ConfigGetInt", "BM_MapGetInt");
bench::Beside string_read("BM_ConfigGetString", "BM_MapGetString");

}  // namespace
