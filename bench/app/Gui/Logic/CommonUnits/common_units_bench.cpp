// The reader of feature-key synchronisation's CSTA event bodies.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "FeatureSyncParser.h"
#include "bench_platform.h"

namespace {

void BM_ParseFeatureSyncEvents(benchmark::State& state) {
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
        "<ForwardingEvent xmlns=\"http://www.ecma-international.org/standards/ecma-323/csta/ed3\">"
        "<device>alice</device><forwardingType>forwardNoAns</forwardingType><forwardStatus>true</forwardStatus>"
        "<forwardTo>sip:3000@pbx.test</forwardTo><ringCount>4</ringCount></ForwardingEvent>";
    std::vector<NS_CU::FeatureSyncEvent> events;
    for (auto _ : state) benchmark::DoNotOptimize(NS_CU::ParseFeatureSyncEvents(body.data(), body.size(), events));
}
BENCHMARK(BM_ParseFeatureSyncEvents);

}  // namespace
