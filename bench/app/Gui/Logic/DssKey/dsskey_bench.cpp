// The parse functions of the key-file fuzz target: a full line-key file read
// into records, as written and with every item needing a correction, and a
// key list; the expansion-module readers of the ravo-records target: a
// device event to a key address, an LCD drawing record with its text; and the
// key-status records of the pickup menu.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "KeyFile.h"
#include "KeyList.h"
#include "KeyStatusRecords.h"
#include "RavoRecords.h"
#include "bench_platform.h"

namespace {

std::string LineKeyFile(int keys, const char* type) {
    std::string text = "<?xml version=\"1.0\"?>\n<dsskey>\n";
    for (int i = 0; i < keys; ++i)
        text += std::string("\t<item type=\"") + type + "\">\n\t\t<itemdata value=\"2\" line=\"" + std::to_string(i % 6) +
                "\" label=\"Key " + std::to_string(i) + "\" extension=\"\" />\n\t</item>\n";
    return text + "</dsskey>\n";
}

void BM_ReadKeyFile(benchmark::State& state) {
    bench::FreshPlatform();
    const std::string text = LineKeyFile((int)state.range(0), state.range(1) ? "21" : "13");
    for (auto _ : state) {
        KeyFileContent out;
        ReadKeyFile(text.data(), text.size(), DMT_LINEKEY_MODULE, -1, false, out);
        benchmark::DoNotOptimize(out.records.data());
    }
}
BENCHMARK(BM_ReadKeyFile)->ArgsProduct({{30, 64}, {0, 1}});

// The key list of a key-set change naming every key of a full set.
void BM_ReadKeyList(benchmark::State& state) {
    bench::FreshPlatform();
    std::string list;
    for (int k = 1; k <= 64; ++k) list += (char)k;
    list += '\0';
    for (auto _ : state) benchmark::DoNotOptimize(ReadKeyList(list.data(), list.size()));
}
BENCHMARK(BM_ReadKeyList);

// A key-down event of module 1 (row 3, column 1), decoded and mapped.
void BM_RavoDeviceEvent(benchmark::State& state) {
    const uint8_t event[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 1, 0, 0, 0, 0};
    for (auto _ : state) {
        ravo::DeviceEvent e;
        benchmark::DoNotOptimize(ravo::DecodeDeviceEvent(event, sizeof event, e));
        benchmark::DoNotOptimize(ravo::MapKeyCode(40, e.module, e.row * 256 + e.column));
    }
}
BENCHMARK(BM_RavoDeviceEvent);

// An LCD record with a text longer than the device takes.
void BM_RavoLcdRecord(benchmark::State& state) {
    std::string record("\x09\x01\x00\xc7", 4);
    record += std::string(60, 'x');
    for (auto _ : state) {
        ravo::DrawRequest r;
        benchmark::DoNotOptimize(
            ravo::DecodeDrawRequest(ravo::OP_LCD, (long)record.size(), record.data(), (long)record.size(), r));
        benchmark::DoNotOptimize(r.deviceLen);
    }
}
BENCHMARK(BM_RavoLcdRecord);

// A key-status array for every absolute key (270 records), texts filled to
// the last byte so each one is cut.
void BM_ReadKeyStatusRecords(benchmark::State& state) {
    bench::FreshPlatform();
    std::vector<char> bytes(270 * sizeof(key_status), 'x');
    for (auto _ : state) {
        KeyStatusRead read = ReadKeyStatusRecords(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(read.records.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(BM_ReadKeyStatusRecords);

}  // namespace
