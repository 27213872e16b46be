// The status list as the GUI and the network, account and headset events
// use it: one add that replaces an entry, one remove and one copy of the
// list for the GUI, on a list holding every status group, beside the same
// insert, erase and copy on a bare std::map; and the reader of
// feature-key synchronisation's CSTA event bodies.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "CommonUnits/common_units_api.h"
#include "FeatureSyncParser.h"
#include "bench_platform.h"

namespace {

// One status of every group.
const int kEveryGroup[] = {2, 3, 4, 5, 6, 7, 8, 10, 12, 13, 14, 15, 17, 18, 24};

void BM_StatusList(benchmark::State& state) {
    bench::FreshPlatform();
    // Off: the list changes without queueing a notification per change.
    CommonUnits_TurnOffStatusMgr();
    for (int id : kEveryGroup) CommonUnits_AddStatus(id, "");
    TopPhoneStateList list;
    for (auto _ : state) {
        CommonUnits_AddStatus(13, "3 new");  // replaces the listed 13
        CommonUnits_RemoveStatus(4);
        list.Reset();
        list.m_iCount = TopPhoneStateList::kMaxEntries;
        benchmark::DoNotOptimize(CommonUnits_GetTopStateList(&list));
        CommonUnits_AddStatus(4, "");  // back to every group
    }
}
BENCHMARK(BM_StatusList);

void BM_MapStatusList(benchmark::State& state) {
    std::map<int, std::string> m;
    for (int id : kEveryGroup) m[id] = "";
    std::map<int, std::string> copy;
    for (auto _ : state) {
        m[13] = "3 new";
        m.erase(4);
        copy = m;
        benchmark::DoNotOptimize(copy);
        m[4] = "";
    }
}
BENCHMARK(BM_MapStatusList);

bench::Beside status_list("BM_StatusList", "BM_MapStatusList");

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
