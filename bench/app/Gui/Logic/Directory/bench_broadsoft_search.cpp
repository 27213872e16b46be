// The BroadSoft phonebook's search as you type over a Group directory of
// 20,000 entries: a typed sequence (the first key walks the directory, each
// next one narrows), the same keys each searched in full, and beside both a
// linear scan matching the same strings of every entry for every key. The
// counters give each keystroke's mean time. The look-up of a caller's name by
// number beside a linear scan of the numbers.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "CommonUnits/common_units_api.h"
#include "Directory/ContactBroadSoftModel.h"
#include "bench_platform.h"
#include "config/config_parser.h"
#include "gui/common_api.h"
#include "host/device_state.h"

namespace {

using NS_DIRECTORY::CContactBroadSoftModel;

// Times searches and caller look-ups in a 20,000 entry BroadSoft directory against linear scans of
// plain records. Entry() generates the data for both sides, so they hold the same people. Loaded()
// fills the model directly, without a download, and Keystrokes() drives its Search, with or
// without clearing the previous search before each key. The benchmark argument picks the key
// sequence in the search benchmarks and the number in the look-up ones.
const int kEntries = 20000;
const char* const kUrl = "http://xsi.test/com.broadsoft.xsi-actions/v2.0/user/u0/directories/Group";
const char* const kFirst[] = {"Jan", "Anna", "Karl", "Lea", "Bob", "Maria", "Otto", "Paula", "Quinn", "Rita",
                              "Sven", "Tina", "Uwe", "Vera", "Walt", "Xenia", "Yves", "Zoe", "Dora", "Emil"};
const char* const kLast[] = {"Kowal", "Berg", "Jaspers", "Lindner", "Meyer", "Schulz", "Wagner", "Becker",
                             "Hoffmann", "Koch", "Richter", "Klein", "Wolf", "Neumann", "Braun", "Zimmer"};
// Each key extends the one before it by a character, as typing does. Sequence 0 is digits and
// sequence 1 letters, and BM_LinearScanKeys relies on that order. On a phone keypad 5277 also
// spells the start of Jaspers, and kowa begins Kowal.
const std::vector<std::string> kSequences[] = {{"5", "52", "527", "5277"}, {"k", "ko", "kow", "kowa"}};

ContactBroadSoftListData Page() {
    ContactBroadSoftListData page;
    page.m_nCountToGet = 10;
    return page;
}

// Derives an entry from its index alone, so repeated calls agree. First names repeat after 20
// entries and last names after 320, when the number behind the last name goes up: entry 321 is
// Anna Kowal1. For the indexes used here neither product reaches its modulus, so numbers and
// mobiles stay distinct. The last entry, 19999, is Emil Becker62 with the mobile 01706819909.
NS_DIRECTORY::ContactBroadSoftGroup Entry(int i) {
    NS_DIRECTORY::ContactBroadSoftGroup g;
    g.m_strFirstName = kFirst[i % 20];
    g.m_strLastName = std::string(kLast[(i / 20) % 16]) + std::to_string(i / 320);
    g.m_strNumber = "+4930" + std::to_string(1000000 + i * 37 % 1000000);
    g.m_strExtension = std::to_string(i);
    g.m_strMobile = "0170" + std::to_string(5000000 + i * 91 % 5000000);
    return g;
}

// A fresh platform with the model holding the directory, loaded.
CContactBroadSoftModel* Loaded() {
    bench::FreshPlatform();
    // The network state and the settings are put in place before GetInstance, so the model finds
    // them when it is first used.
    host::device::SetNetworkReady(false);
    configParser_SetConfigInt("BSFTActive", 1);
    configParser_SetConfigInt("BsftGroup", 1);
    // These values match the scheme, host and user parts of kUrl and are stored under the names
    // for account 0.
    const char* keys[][2] = {{"AccountBroadsoftXSIServerType", "http"},
                             {"AccountBroadsoftXSIHostAddr", "xsi.test"},
                             {"AccountBroadsoftXSIUserID", "u0"}};
    for (auto& k : keys) configParser_SetConfigString(configParser_GetAccountConfigName(k[0], 0).c_str(), k[1]);
    CContactBroadSoftModel* m = CContactBroadSoftModel::GetInstance();
    // Prepares the list for kUrl before items are added to it.
    m->MyMakeReadyForDownload(kUrl);
    for (int i = 0; i < kEntries; ++i) m->MyAddGroupItem(kUrl, Entry(i));
    // The items were added by hand, so the status is set by hand too, once the list is complete.
    m->MyFindItemData(kUrl)->m_nStatus = CContactBroadSoftModel::LIST_LOADED;
    return m;
}

void Keystrokes(benchmark::State& state, bool narrow) {
    CContactBroadSoftModel* m = Loaded();
    const std::vector<std::string>& keys = kSequences[state.range(0)];
    std::vector<double> spent(keys.size());
    for (auto _ : state) {
        ContactBroadSoftListData empty = Page();
        // An empty search starts each pass, so that the first key does not follow on from the last
        // key of the previous pass.
        m->Search(&empty, kUrl, "");
        for (size_t k = 0; k < keys.size(); ++k) {
            // Clearing before each key takes away the earlier result to narrow, which makes the
            // key a full search. It runs before t0, so it stays out of the per-key counters but
            // still counts in the benchmark's overall time.
            if (!narrow) m->Search(&empty, kUrl, "");
            ContactBroadSoftListData page = Page();
            const auto t0 = std::chrono::steady_clock::now();
            m->Search(&page, kUrl, keys[k]);
            spent[k] += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            benchmark::DoNotOptimize(page.m_nTotalCount);
        }
    }
    // Turns each key's sum into a mean: 300 microseconds over 100 passes gives 3. The counters are
    // named key0_us to key3_us.
    for (size_t k = 0; k < keys.size(); ++k)
        state.counters["key" + std::to_string(k) + "_us"] = spent[k] / (double)state.iterations();
    state.SetLabel(keys.back());
}

void BM_BsftSearchTyped(benchmark::State& state) { Keystrokes(state, true); }
BENCHMARK(BM_BsftSearchTyped)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

void BM_BsftSearchFull(benchmark::State& state) { Keystrokes(state, false); }
BENCHMARK(BM_BsftSearchFull)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// The same strings in plain records, every entry matched for every key as
// the search matches one entry; only the matches' names are kept.
struct Plain {
    // Rows are filled by position from braces. All four fields are strings, so a changed order
    // would still compile but put values in the wrong places.
    std::string name, number, mobile, extension;
};
// Out of line, so an instruction count can be taken of it alone.
__attribute__((noinline)) void ScanKeys(const std::vector<Plain>& rows, const std::vector<std::string>& keys,
                                        bool keypad) {
    // No result is carried from key to key: four keys over 20,000 rows make 80,000 row tests per
    // pass.
    for (const std::string& key : keys) {
        std::vector<const Plain*> hits;
        for (const Plain& r : rows) {
            // With a digit key the numbers are tried first, and the name is converted to keypad
            // digits only if none of them matches. A letter key is tested against the name alone.
            const bool hit = keypad ? CommonAPI_StringMatch(r.number, key, false, STRING_MATCH_CONTAIN) ||
                                          CommonAPI_StringMatch(r.mobile, key, false, STRING_MATCH_CONTAIN) ||
                                          CommonAPI_StringMatch(r.extension, key, false, STRING_MATCH_CONTAIN) ||
                                          CommonAPI_StringMatch(CommonUnits_ToKeyString(r.name), key, false,
                                                                STRING_MATCH_CONTAIN)
                                    : CommonAPI_StringMatch(r.name, key, false, STRING_MATCH_CONTAIN);
            if (hit) hits.push_back(&r);
        }
        benchmark::DoNotOptimize(hits.data());
    }
}
void BM_LinearScanKeys(benchmark::State& state) {
    bench::FreshPlatform();
    std::vector<Plain> rows;
    for (int i = 0; i < kEntries; ++i) {
        const NS_DIRECTORY::ContactBroadSoftGroup g = Entry(i);
        // substr(1) drops the leading plus, so +49301000000 is stored as 49301000000.
        rows.push_back({g.m_strFirstName + "," + g.m_strLastName, g.m_strNumber.substr(1), g.m_strMobile,
                        g.m_strExtension});
    }
    const std::vector<std::string>& keys = kSequences[state.range(0)];
    // The flag is true for sequence 0, the one made of digits.
    for (auto _ : state) ScanKeys(rows, keys, state.range(0) == 0);
    state.SetLabel(keys.back());
}
BENCHMARK(BM_LinearScanKeys)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// A caller's name: a number of the last entry, and one no entry has.
void BM_BsftNameByNumber(benchmark::State& state) {
    CContactBroadSoftModel* m = Loaded();
    const std::string number = state.range(0) ? "555" : Entry(kEntries - 1).m_strMobile;
    for (auto _ : state) benchmark::DoNotOptimize(m->GetContactNameByNumber(number));
}
BENCHMARK(BM_BsftNameByNumber)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

void BM_LinearScanNumbers(benchmark::State& state) {
    bench::FreshPlatform();
    std::vector<Plain> rows;
    for (int i = 0; i < kEntries; ++i) {
        const NS_DIRECTORY::ContactBroadSoftGroup g = Entry(i);
        rows.push_back({g.m_strFirstName + "," + g.m_strLastName, g.m_strNumber, g.m_strMobile, g.m_strExtension});
    }
    const std::string number = state.range(0) ? "555" : Entry(kEntries - 1).m_strMobile;
    for (auto _ : state) {
        std::string name;
        // The loop does not stop at a match. All rows are visited, and if several match, the last
        // one gives the name.
        for (const Plain& r : rows)
            if (r.extension == number || r.number == number || r.mobile == number) name = r.name;
        benchmark::DoNotOptimize(name);
    }
}
BENCHMARK(BM_LinearScanNumbers)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

const bench::Beside kBeside[] = {
    {"BM_BsftSearchTyped/0", "BM_LinearScanKeys/0"}, {"BM_BsftSearchTyped/1", "BM_LinearScanKeys/1"},
    {"BM_BsftSearchFull/0", "BM_LinearScanKeys/0"},  {"BM_BsftSearchFull/1", "BM_LinearScanKeys/1"},
    {"BM_BsftNameByNumber/0", "BM_LinearScanNumbers/0"}, {"BM_BsftNameByNumber/1", "BM_LinearScanNumbers/1"},
};

}  // namespace
