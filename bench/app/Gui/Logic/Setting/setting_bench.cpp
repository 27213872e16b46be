// The time-zone table's reader over a table of a hundred zones; the IP
// camera list's reader over fifty cameras; the text messages' two readers:
// one incoming message, and a full store file.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "IpCameraFile.h"
#include "TextMessageRecords.h"
#include "TimeZoneTable.h"

namespace {

// Each benchmark prepares its input once before the loop, then times one reader over the same
// bytes. The output object is made inside the loop, so no pass starts with the results of the
// last, and its construction and destruction count in the time. The camera list and the message
// store come from their own render functions, while the zone table and the incoming message are
// put together by hand.
std::string Table() {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DSTData>\n";
    // The hour wraps at 13, so zone 99 gets +8:30; the number in the zone name keeps all entries
    // distinct.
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
    // These pointers stay valid because the camera vector has its full size from the start and
    // never grows.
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
void BM_ReadIncomingMessage(benchmark::State& state) {
    std::string extra = std::string(160, 'x') + std::string(1200, '\0');
    // Each replacement is as long as the bytes it covers, so later offsets do not shift and the
    // zeros after each name end it.
    extra.replace(160, 3, "Bob");
    extra.replace(260, 3, "bob");
    extra.replace(360, 8, "pbx.test");
    for (auto _ : state) {
        NS_SETTING::IncomingTextMessage m;
        benchmark::DoNotOptimize(NS_SETTING::ReadIncomingMessage(extra.data(), extra.size(), 160, m));
    }
}
BENCHMARK(BM_ReadIncomingMessage);

// Four full boxes: the largest file the store writes.
void BM_ReadMessageFile(benchmark::State& state) {
    std::vector<NS_SETTING::TextMessageItem> items(200);
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].m_strFromName = "Bob";
        items[i].m_strFromUserName = "bob";
        items[i].m_strFromServer = "pbx.test";
        items[i].m_strToUserName = "alice";
        items[i].m_strText = "message number " + std::to_string(i) + " & some <text>";
        items[i].m_nTime = (int)(2000 - i);
        // Fifty items per group: 0 to 49 get 1, 150 to 199 get 4.
        items[i].m_nGroupType = (int)(i / 50) + 1;
        items[i].m_nStatusType = 1;
    }
    const std::string file = NS_SETTING::RenderMessageFile(items);
    for (auto _ : state) {
        std::vector<NS_SETTING::TextMessageItem> read;
        benchmark::DoNotOptimize(NS_SETTING::ReadMessageFile(file.data(), file.size(), read));
    }
}
BENCHMARK(BM_ReadMessageFile);

}  // namespace
