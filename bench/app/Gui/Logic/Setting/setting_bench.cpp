// The time-zone table's reader over a table of a hundred zones; the text
// messages' two readers: one incoming message, and a full store file.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "TextMessageRecords.h"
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

void BM_ReadIncomingMessage(benchmark::State& state) {
    std::string extra = std::string(160, 'x') + std::string(1200, '\0');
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
