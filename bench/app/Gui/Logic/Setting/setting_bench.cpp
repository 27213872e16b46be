// The time-zone table's reader over a table of a hundred zones.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "TimeZoneTable.h"

namespace {

std::string Table() {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DSTData>\n";
    for (int i = 0; i < 100; ++i)
        text += "<DST szTime=\"+" + std::to_string(i % 13) + ":30\" szZone=\"Zone(" + std::to_string(i) +
                ", City)\" iType=\"1\" szStart=\"3/2/7/2\" szEnd=\"11/1/7/2\" szOffset=\"60\"/>\n";
    return text + "</DSTData>\n";
}

void BM_ReadTimeZoneTable(benchmark::State& state) {
    const std::string text = Table();
    for (auto _ : state) {
        std::vector<NS_SETTING::TimeZoneData> zones;
        benchmark::DoNotOptimize(NS_SETTING::ReadTimeZoneTable(text.data(), text.size(), zones));
    }
}
BENCHMARK(BM_ReadTimeZoneTable);

}  // namespace
