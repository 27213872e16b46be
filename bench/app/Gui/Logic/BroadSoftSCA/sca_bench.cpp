// The call-info reader over a text of a handful of appearances.
#include <benchmark/benchmark.h>

#include <string>

#include "SCACallInfo.h"

namespace {

// Builds five comma-separated appearances with indexes 1 to 5 and times sca::ReadCallInfo over
// them. The URI of each is a quoted string with escaped quotes inside, such as
// "\"Bob\"<sip:2001@srv>" for the first.
std::string CallInfo() {
    std::string text;
    for (int i = 1; i <= 5; ++i)
        text += (i > 1 ? "," : "") + std::string("<sip:srv>;appearance-index=") + std::to_string(i) +
                ";appearance-state=active;appearance-uri=\"\\\"Bob\\\"<sip:200" + std::to_string(i) + "@srv>\"";
    return text;
}

void BM_ReadCallInfo(benchmark::State& state) {
    const std::string text = CallInfo();
    for (auto _ : state) benchmark::DoNotOptimize(sca::ReadCallInfo(text.data(), text.size()));
}
BENCHMARK(BM_ReadCallInfo);

}  // namespace
