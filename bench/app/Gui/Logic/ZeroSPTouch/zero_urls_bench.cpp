// The provisioning driver's URL functions over a redirect location with
// encoded credentials.
#include <benchmark/benchmark.h>

#include <string>

#include "ZeroUrls.h"

namespace {

const char* const kLocation = "ftp://prov-user:p%40ss%3Aw%2Frd@provisioning.example.com:2121/phones/d/";

void BM_IsSupportedLocation(benchmark::State& state) {
    const std::string location = kLocation;
    for (auto _ : state) benchmark::DoNotOptimize(zero::IsSupportedLocation(location));
}
BENCHMARK(BM_IsSupportedLocation);

void BM_ParseUserName(benchmark::State& state) {
    for (auto _ : state) {
        zero::UrlState s;
        benchmark::DoNotOptimize(zero::ParseUserName(s, kLocation));
        benchmark::DoNotOptimize(s.strPassword.data());
    }
}
BENCHMARK(BM_ParseUserName);

void BM_PacketCfg(benchmark::State& state) {
    zero::UrlState s;
    s.bFileAppended = true;
    for (auto _ : state) {
        std::string url = "ftp://provisioning.example.com:2121/phones/d/020000000001.cfg";
        zero::PacketCfg(s, url, "common.cfg");
        benchmark::DoNotOptimize(url.data());
    }
}
BENCHMARK(BM_PacketCfg);

void BM_PacketRedirectURL(benchmark::State& state) {
    zero::UrlState s;
    zero::ParseUserName(s, kLocation);
    for (auto _ : state) benchmark::DoNotOptimize(zero::PacketRedirectURL(s));
}
BENCHMARK(BM_PacketRedirectURL);

}  // namespace
