// The time-zone table's reader over a table of a hundred zones; the IP
// camera list's reader over fifty cameras.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "IpCameraFile.h"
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

void BM_ReadIPCameraFile(benchmark::State& state) {
    std::vector<IPCameraData> cameras(50);
    std::vector<const IPCameraData*> refs;
    for (size_t i = 0; i < cameras.size(); ++i) {
        cameras[i].m_strIdName = "IPCamera" + std::to_string(i);
        cameras[i].m_strDisplayName = "Camera " + std::to_string(i);
        cameras[i].m_strPhoneNumber = std::to_string(5000 + i);
        refs.push_back(&cameras[i]);
    }
    const std::string text = NS_SETTING::RenderIPCameraFile(refs);
    for (auto _ : state) {
        std::vector<IPCameraData> out;
        benchmark::DoNotOptimize(NS_SETTING::ReadIPCameraFile(text.data(), text.size(), out));
    }
}
BENCHMARK(BM_ReadIPCameraFile);

}  // namespace
