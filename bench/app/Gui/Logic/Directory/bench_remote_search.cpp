// The remote phonebooks' search over a tree of 5,000 entries: a typed key
// sequence, one full walk and one narrowing, each beside a linear scan of the
// same names and numbers with the same match; the look-up of a caller's name
// beside a linear scan of the same numbers; the paged-list reader beside a
// bare pugixml parse of the same page copying every name and number.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "CommonUnits/common_units_api.h"
#include "Directory/ContactRemoteModel.h"
#include "Directory/ContactRemoteParser.h"
#include "Directory/RemotePageList.h"
#include "bench_platform.h"
#include "config/config_parser.h"
#include "gui/common_api.h"
#include "host/device_state.h"
#include "plat/plat_fs.h"

namespace {

const char* const kBook = "http://pb.test/book.xml";
// The number of entries in the model's tree and in the scans alike; both take their people from
// People(), so the two sides can't drift apart.
const int kEntries = 5000;
// Each key extends the one before it, as when a user types. After "john" the next round starts
// again at "j", which does not extend "john", so a round holds one fresh search followed by three
// narrowings.
const char* const kTyped[] = {"j", "jo", "joh", "john"};

struct Person {
    std::string name;
    std::vector<std::string> numbers;
};

// Made once and then shared by the model's page, the paged text and the bare scans, so a search
// and its baseline match against the same names and numbers.
const std::vector<Person>& People() {
    static const std::vector<Person> people = [] {
        static const char* const first[] = {"John", "Mary", "Peter", "Anna", "Lukas", "Sofia", "Jonas", "Elena",
                                            "Paul", "Nina", "Oskar", "Greta", "Felix", "Ida", "Hugo", "Lena"};
        static const char* const last[] = {"Smith", "Miller", "Becker", "Novak", "Horvat", "Kowalski", "Dubois",
                                           "Rossi", "Jansen", "Berg", "Larsen", "Moreau", "Weber", "Silva",
                                           "Costa", "Fischer", "Wagner", "Keller", "Brown", "Nagy"};
        std::vector<Person> out;
        // The first name changes with every entry and the last name every 16 entries, so the 320
        // pairs repeat; the index at the end keeps names unique. Entry 100 takes first[4] and
        // last[6], with the numbers 4000100 and 7000100. The first of the first names occurs in
        // 313 entries, which gives all four typed keys something to hit.
        for (int i = 0; i < kEntries; ++i)
            out.push_back({std::string(first[i % 16]) + " " + last[(i / 16) % 20] + " " + std::to_string(i),
                           {std::to_string(4000000 + i), std::to_string(7000000 + i)}});
        return out;
    }();
    return people;
}

// Names and numbers are pasted in without XML escaping, which works because People() uses just
// letters, digits and spaces. With pageKeys set, a previous-page item goes before the entries and
// a next-page item after them, as a page from the middle of a longer list.
std::string PageOf(const std::vector<Person>& people, bool pageKeys) {
    std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TestIPPhoneDirectory>";
    if (pageKeys) body += "<MenuItem><Item>previous-page</Item><URL>http://pb.test/p1.xml</URL></MenuItem>";
    for (const Person& p : people) {
        body += "<DirectoryEntry><Name>" + p.name + "</Name>";
        for (const std::string& n : p.numbers) body += "<Telephone>" + n + "</Telephone>";
        body += "</DirectoryEntry>";
    }
    if (pageKeys) body += "<MenuItem><Item>next-page</Item><URL>http://pb.test/p3.xml</URL></MenuItem>";
    return body + "</TestIPPhoneDirectory>";
}

// The remote model with one phonebook of 5,000 entries, offline.
NS_DIRECTORY::CContactRemoteModel* LoadedModel() {
    // Order matters here: a new platform first, then the network down and the phonebook list
    // written, and only then the instance, so that the model starts offline and with the one
    // phonebook the page belongs to.
    bench::FreshPlatform();
    host::device::SetNetworkReady(false);
    plat_fs::WriteFileAtomic("/config/data/remote_phonebook_list.xml",
                             std::string("<root_remote_phonebook><item name=\"B\" url=\"") + kBook +
                                 "\"/></root_remote_phonebook>");
    NS_DIRECTORY::CContactRemoteModel* model = NS_DIRECTORY::CContactRemoteModel::GetInstance();
    const std::string text = PageOf(People(), false);
    pugi::xml_document doc;
    doc.load_buffer(text.data(), text.size());
    NS_DIRECTORY::CContactRemoteParserDelegator delegator;
    delegator.ToUnitParser();
    delegator.Parse("/tmp/page.xml", kBook, doc.document_element());
    // The page was parsed from memory and not fetched by a download, so the phonebook's status is
    // set by hand.
    model->MySetStatusByUrl(kBook, NS_DIRECTORY::CContactRemoteModel::FDS_LOADED);
    // The model is a singleton, so each caller ends with ReleaseInstance; otherwise the next
    // benchmark would find this tree still in place.
    return model;
}

// Asks for the first ten hits from index 0, the same page size that Scan copies. The request
// object is new in each call, so its construction and the copied hits belong to the measured time.
bool Search(NS_DIRECTORY::CContactRemoteModel* model, const char* key) {
    NS_DIRECTORY::RemoteSearchListData list;
    list.m_strKey = key;
    list.m_nCountToGet = 10;
    const bool found = model->Search(&list, 0, false);
    benchmark::DoNotOptimize(list.m_nTotalCount);
    return found;
}

// What the search does without its tree and cache: every entry matched by
// name (or keypad name and numbers for a keypad key), the first ten hits
// copied, every hit counted.
int Scan(const char* key) {
    const bool keypad = CommonAPI_IsSearchByT9(key);
    std::vector<NS_DIRECTORY::RemoteSearchItemData> page;
    int hits = 0;
    for (const Person& p : People()) {
        // For a keypad key the name is converted to its key string at every entry, since the scan
        // keeps nothing between calls. Other keys are matched against the name as it stands.
        bool hit = keypad ? CommonAPI_StringMatch(CommonUnits_ToKeyString(p.name), key, false, 1)
                          : CommonAPI_StringMatch(p.name, key, false, 1);
        // Numbers are tried for keypad keys only, and only while nothing has matched, so an entry
        // counts once even if its name and both numbers match.
        for (size_t i = 0; keypad && !hit && i < p.numbers.size(); ++i)
            hit = CommonAPI_StringMatch(p.numbers[i], key, false, 1);
        if (!hit) continue;
        // The post-increment lets hits 0 to 9 be copied; from the eleventh on they are only
        // counted. The total stays complete while the copying is bounded by one page.
        if (hits++ < 10) page.push_back({p.name, 2, p.numbers});
    }
    benchmark::DoNotOptimize(page.data());
    return hits;
}

void BM_RemoteSearchTyped(benchmark::State& state) {
    // The tree is built before the loop, so loading 5,000 entries is not part of the search time.
    NS_DIRECTORY::CContactRemoteModel* model = LoadedModel();
    for (auto _ : state)
        for (const char* key : kTyped)
            if (!Search(model, key)) state.SkipWithError("no hits");
    NS_DIRECTORY::CContactRemoteModel::ReleaseInstance();
}
BENCHMARK(BM_RemoteSearchTyped)->Unit(benchmark::kMicrosecond);

void BM_BareScanTyped(benchmark::State& state) {
    // Four complete scans a round, 20,000 entries looked at, since the scan can't make use of one
    // key extending another.
    for (auto _ : state)
        for (const char* key : kTyped) benchmark::DoNotOptimize(Scan(key));
}
BENCHMARK(BM_BareScanTyped)->Unit(benchmark::kMicrosecond);
const bench::Beside kTypedBeside("BM_RemoteSearchTyped", "BM_BareScanTyped");

// A full walk each time: the keys alternate, neither extends the other.
void BM_RemoteSearchFullWalk(benchmark::State& state) {
    NS_DIRECTORY::CContactRemoteModel* model = LoadedModel();
    bool odd = false;
    for (auto _ : state) {
        // Both keys occur in the generated names, so an empty result means the search or the
        // loaded tree is broken, and the run is reported as an error.
        if (!Search(model, odd ? "er" : "an")) state.SkipWithError("no hits");
        odd = !odd;
    }
    NS_DIRECTORY::CContactRemoteModel::ReleaseInstance();
}
BENCHMARK(BM_RemoteSearchFullWalk)->Unit(benchmark::kMicrosecond);

void BM_BareScanOneKey(benchmark::State& state) {
    bool odd = false;
    for (auto _ : state) {
        // Alternates the same two keys in the same order as the full walk, so both sides average
        // over the same pair of hit counts.
        benchmark::DoNotOptimize(Scan(odd ? "er" : "an"));
        odd = !odd;
    }
}
BENCHMARK(BM_BareScanOneKey)->Unit(benchmark::kMicrosecond);
const bench::Beside kFullBeside("BM_RemoteSearchFullWalk", "BM_BareScanOneKey");

// One more character after "jo": only the cached hits are matched again.
void BM_RemoteSearchNarrowing(benchmark::State& state) {
    NS_DIRECTORY::CContactRemoteModel* model = LoadedModel();
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the cached hits back to those of "jo" with the clock stopped. Without it, every
        // round after the first would follow "joh" with "joh" and measure a repeated key instead
        // of a narrowing.
        Search(model, "jo");
        state.ResumeTiming();
        if (!Search(model, "joh")) state.SkipWithError("no hits");
    }
    NS_DIRECTORY::CContactRemoteModel::ReleaseInstance();
}
BENCHMARK(BM_RemoteSearchNarrowing)->Unit(benchmark::kMicrosecond);
// The baseline is one whole scan for a two-letter key, so the gap shows what matching only the
// cached hits saves.
const bench::Beside kNarrowBeside("BM_RemoteSearchNarrowing", "BM_BareScanOneKey");

// A caller that is in no phonebook: every entry is looked at.
void BM_RemoteNameByNumber(benchmark::State& state) {
    NS_DIRECTORY::CContactRemoteModel* model = LoadedModel();
    // Set after LoadedModel, because that call renews the platform and the setting has to hold for
    // the platform the look-up runs on.
    configParser_SetConfigInt("SearchNameFromRemoteSwitch", 1);
    for (auto _ : state) benchmark::DoNotOptimize(model->GetContactNameByNumber("999"));
    NS_DIRECTORY::CContactRemoteModel::ReleaseInstance();
}
BENCHMARK(BM_RemoteNameByNumber)->Unit(benchmark::kMicrosecond);

void BM_BareNumberScan(benchmark::State& state) {
    const std::string number = "999";
    for (auto _ : state) {
        const std::string* found = nullptr;
        // The loop has no early exit, so all 10,000 numbers are compared. They have seven digits
        // each, so "999" equals none of them and found stays null.
        for (const Person& p : People())
            for (const std::string& n : p.numbers)
                if (n == number) found = &p.name;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BareNumberScan)->Unit(benchmark::kMicrosecond);
const bench::Beside kNumberBeside("BM_RemoteNameByNumber", "BM_BareNumberScan");

// Takes the first 500 people with both page keys, so the root has 502 children.
const std::string& PagedText() {
    static const std::string text =
        PageOf(std::vector<Person>(People().begin(), People().begin() + 500), true);
    return text;
}

void BM_RemotePageListRead(benchmark::State& state) {
    const std::string& text = PagedText();
    for (auto _ : state) {
        // A new list in each round keeps earlier items from adding up, and puts building and
        // freeing it within the timing.
        NS_DIRECTORY::RemotePageList list;
        if (!NS_DIRECTORY::ReadRemotePageList(text.data(), text.size(), list)) state.SkipWithError("not read");
        benchmark::DoNotOptimize(list.items.data());
    }
}
BENCHMARK(BM_RemotePageListRead)->Unit(benchmark::kMicrosecond);

void BM_BarePagedParse(benchmark::State& state) {
    const std::string& text = PagedText();
    std::vector<std::string> values;
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(text.data(), text.size());
        values.clear();
        // Walks all children of the root and so takes in the two page keys: 500 entries with three
        // strings and two menu items with two make 1,504 strings a round.
        for (pugi::xml_node e = doc.document_element().first_child(); e; e = e.next_sibling())
            for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) values.emplace_back(c.text().get());
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_BarePagedParse)->Unit(benchmark::kMicrosecond);
const bench::Beside kPagedBeside("BM_RemotePageListRead", "BM_BarePagedParse");

}  // namespace
