// The readers of call park, beside a bare pugixml parse of the same bytes.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "CallParkReaders.h"
#include "bench_platform.h"

namespace {

// Times the three call park readers: the notify text, the summary that lists call ids, and the
// detail of one call. Inputs are constants or are built before the loop, and outputs are created
// anew on each pass. The parse-only baseline covers the summary document.
const std::string kNotify =
    "<dialog><callpark><parked><identity display=\"Bob\">sip:4001@pbx.test</identity></parked></callpark></dialog>";

// Builds a summary of five calls with the ids c0 to c4.
std::string Summary() {
    std::string calls;
    for (int i = 0; i < 5; ++i) calls += "<call><callId>c" + std::to_string(i) + "</callId></call>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Calls xmlns=\"http://schema.broadsoft.com/xsi\">" + calls +
           "</Calls>\n";
}

const std::string kDetail =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Calls xmlns=\"http://schema.broadsoft.com/xsi\"><callId>c1</callId>"
    "<remoteParty><userDN>tel:+5551234</userDN></remoteParty></Calls>\n";

void BM_ReadParkNotify(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(callpark::ReadParkNotify(kNotify.data(), kNotify.size()));
}
BENCHMARK(BM_ReadParkNotify);

void BM_ReadCallsSummary(benchmark::State& state) {
    const std::string text = Summary();
    for (auto _ : state) {
        // Starts empty on each pass, so ids cannot pile up over the run and growing the vector is
        // part of the cost.
        std::vector<std::string> ids;
        benchmark::DoNotOptimize(callpark::ReadCallsSummary(text.data(), text.size(), ids));
    }
}
BENCHMARK(BM_ReadCallsSummary);

void BM_ReadCallDetail(benchmark::State& state) {
    for (auto _ : state) {
        std::string id, dn;
        bool remote = false;
        benchmark::DoNotOptimize(callpark::ReadCallDetail(kDetail.data(), kDetail.size(), id, dn, remote));
    }
}
BENCHMARK(BM_ReadCallDetail);

// Baseline: the parse alone.
void BM_PugixmlParseSummary(benchmark::State& state) {
    // The same text as in BM_ReadCallsSummary, so the difference between the two times is the work
    // done beyond the parse.
    const std::string text = Summary();
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()));
    }
}
BENCHMARK(BM_PugixmlParseSummary);

}  // namespace
