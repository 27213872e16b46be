// The Bluetooth manager's readers: one stack event decoded from its extra
// data, a device file of four headsets read into records, and a PIN answer
// split into its MAC and PIN.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "BluetoothRecords.h"

namespace {

void BM_BluetoothEvent(benchmark::State& state) {
    BT_MSG msg;
    memset(&msg, 0, sizeof msg);
    msg.bt_instance = 1;
    msg.event = BT_DEV_PROPERTY_CHANGED;
    strcpy(msg.payload.property.address, "00:11:22:33:44:55");
    strcpy(msg.payload.property.name, "Desk headset");
    btrec::Event e;
    for (auto _ : state) benchmark::DoNotOptimize(btrec::DecodeEvent(&msg, sizeof msg, e));
}
BENCHMARK(BM_BluetoothEvent);

void BM_BluetoothDeviceFile(benchmark::State& state) {
    std::string file = btrec::WriteDeviceFile({{"00:11:22:33:44:55", "Desk", true},
                                               {"66:77:88:99:AA:BB", "Car", false},
                                               {"CC:DD:EE:FF:00:11", "Spare", true},
                                               {"12:34:56:78:9A:BC", "Old", true}});
    std::vector<btrec::FileDevice> out;
    for (auto _ : state) {
        out.clear();
        benchmark::DoNotOptimize(btrec::ReadDeviceFile(file.data(), file.size(), out));
    }
}
BENCHMARK(BM_BluetoothDeviceFile);

void BM_BluetoothPinAnswer(benchmark::State& state) {
    const char answer[] = "00:11:22:33:44:55&1234";
    std::string mac, pin;
    for (auto _ : state) benchmark::DoNotOptimize(btrec::ReadPinAnswer(answer, sizeof answer, mac, pin));
}
BENCHMARK(BM_BluetoothPinAnswer);

}  // namespace
