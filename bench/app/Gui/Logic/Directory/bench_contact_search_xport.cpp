// Search as you type over 10,000 contacts ("5", "52", "527", "5272" through
// the model's Search) beside a linear scan of the same strings with the same
// match for every key; the first keystroke alone (a full search); and the
// import's three file readers (the contact-import fuzz target's functions)
// over 1000 contacts, figures only.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CommonUnits/common_units_api.h"
#include "Directory/ContactGeneralModel.h"
#include "Directory/ContactXportFile.h"
#include "Directory/LocalDirectoryFile.h"
#include "Directory/LocalDirectoryLoad.h"
#include "bench_platform.h"
#include "gui/common_api.h"
#include "plat/plat_fs.h"

namespace {

// Times the contact search as keys are typed, and three import readers. SearchContact() supplies
// the same contacts to the model and to the linear scan, so both search equal data. SearchModel()
// goes through the real path: it writes the contact and group files, then has the singleton model
// load them. The benchmarks that use the model release it when done. The import benchmarks each
// build one text and pass it with a reader function to ReadBench().
const int kContacts = 10000;
// Each key lengthens the previous one. Contact 5272 has the mobile number 205272, so even the
// longest key finds something.
const char* const kKeys[] = {"5", "52", "527", "5272"};

// Builds contact i the same way on each call. The multiplier shares no factor with 900000, so
// office numbers do not repeat within the 10,000 contacts; contact 200 gets 783800. One contact in
// five, those with i % 5 equal to 1, goes into group 2 and the others into group 0.
NS_DIRECTORY::LocalItemData SearchContact(int i) {
    NS_DIRECTORY::LocalItemData r;
    r.m_strDisplayName = "Contact " + std::to_string(i);
    r.m_strOfficeNumber = std::to_string(100000 + (i * 7919) % 900000);
    r.m_strMobileNumber = std::to_string(200000 + i);
    r.m_nGroupId = i % 5 == 1 ? 2 : 0;
    return r;
}

NS_DIRECTORY::CContactGeneralModel* SearchModel() {
    bench::FreshPlatform();
    std::vector<NS_DIRECTORY::LocalItemData> items;
    for (int i = 0; i < kContacts; ++i) items.push_back(SearchContact(i));
    // Both files have to exist before ReloadContactXml below reads the contacts from them.
    plat_fs::WriteFileAtomic("/config/data/contact_list.xml", NS_DIRECTORY::RenderContactFile(items));
    plat_fs::WriteFileAtomic("/config/data/contact_group_list.xml",
                             NS_DIRECTORY::RenderGroupFile(NS_DIRECTORY::DefaultGroups()));
    NS_DIRECTORY::CContactGeneralModel* m = NS_DIRECTORY::CContactGeneralModel::GetInstance();
    // The limit is set before the reload, so that it already applies while the 10,000 contacts are
    // loaded.
    m->SetMaxContactCount(kContacts);
    m->ReloadContactXml();
    return m;
}

// One page of ten, as the GUI asks.
bool Type(NS_DIRECTORY::CContactGeneralModel* m, const char* key, int* total) {
    // A new request for each call, so no results or counts are left over from the previous key.
    ContactGeneralSearchItemListData r;
    r.m_nIndexFrom = 0;
    r.m_nCountToGet = 10;
    const bool ok = m->Search(&r, "local_contact_0", key);
    *total = r.m_nTotalCount;
    return ok;
}

void BM_SearchAsYouType(benchmark::State& state) {
    NS_DIRECTORY::CContactGeneralModel* m = SearchModel();
    // There is no return here. The skipped loop does not run, and control still reaches
    // ReleaseInstance.
    if (m->GetCurrentContactCount() != kContacts) state.SkipWithError("not every contact was loaded");
    int total = 0;
    for (auto _ : state)
        for (const char* key : kKeys) benchmark::DoNotOptimize(Type(m, key, &total));
    // Rate and invert together give seconds per keystroke, with four keystrokes to a pass. For
    // example, 1000 passes in 2 seconds are 4000 keystrokes, or 0.5 ms each.
    state.counters["per_keystroke"] =
        benchmark::Counter(4.0 * (double)state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Holds the match count of the last key typed, 5272.
    state.counters["last_total"] = total;
    NS_DIRECTORY::CContactGeneralModel::ReleaseInstance();
}
BENCHMARK(BM_SearchAsYouType)->Unit(benchmark::kMillisecond);

// The slowest keystroke: a first key is tested against every contact.
void BM_SearchFirstKey(benchmark::State& state) {
    NS_DIRECTORY::CContactGeneralModel* m = SearchModel();
    int total = 0;
    bool odd = false;
    for (auto _ : state) {
        // Alternates between 5 and 6. Neither key extends the other, so no search can narrow down
        // the one before it.
        odd = !odd;
        benchmark::DoNotOptimize(Type(m, odd ? "5" : "6", &total));
    }
    NS_DIRECTORY::CContactGeneralModel::ReleaseInstance();
}
BENCHMARK(BM_SearchFirstKey)->Unit(benchmark::kMillisecond);

// Every key tested against all contacts' four strings with the same match.
void BM_BareLinearSearchScan(benchmark::State& state) {
    bench::FreshPlatform();
    struct Strings {
        std::string office, mobile, other, key;
        int group;
    };
    std::vector<Strings> all;
    for (int i = 0; i < kContacts; ++i) {
        NS_DIRECTORY::LocalItemData r = SearchContact(i);
        // The keypad form of the name is worked out once here, so the timed loop does nothing but
        // match strings.
        all.push_back({r.m_strOfficeNumber, r.m_strMobileNumber, r.m_strOtherNumber,
                       CommonUnits_ToKeyString(r.m_strDisplayName), r.m_nGroupId});
    }
    for (auto _ : state) {
        for (const char* k : kKeys) {
            const std::string key = k;
            // Counts matches without collecting them, over 40,000 contact tests per pass. A
            // contact counts once, because the first matching string ends its test.
            int hits = 0;
            for (const Strings& s : all)
                if (CommonAPI_StringMatch(s.office, key, false, STRING_MATCH_CONTAIN) ||
                    CommonAPI_StringMatch(s.mobile, key, false, STRING_MATCH_CONTAIN) ||
                    CommonAPI_StringMatch(s.other, key, false, STRING_MATCH_CONTAIN) ||
                    CommonAPI_StringMatch(s.key, key, false, STRING_MATCH_CONTAIN))
                    ++hits;
            benchmark::DoNotOptimize(hits);
        }
    }
}
BENCHMARK(BM_BareLinearSearchScan)->Unit(benchmark::kMillisecond);
const bench::Beside kSearch("BM_SearchAsYouType", "BM_BareLinearSearchScan");

// The three readers, 1000 contacts in 10 groups each.
std::string ManyContacts(const char* head, const char* group, const char* contact, const char* tail) {
    // Writes 10 groups of 100 contacts, with the attribute names for group and contact supplied by
    // the caller. The number g * 100 + i runs from 0 to 999 without gaps: contact 5 of group 3 is
    // Contact 305, with office number 1305 and mobile 2305.
    std::string text = head;
    for (int g = 0; g < 10; ++g) {
        text += "<group " + std::string(group) + "=\"Group " + std::to_string(g) + "\">";
        for (int i = 0; i < 100; ++i) {
            const std::string n = std::to_string(g * 100 + i);
            text += "<contact " + std::string(contact) + "=\"Contact " + n + "\" sOfficeNumber=\"1" + n +
                    "\" sMobilNumber=\"2" + n + "\" sRing=\"Config:Ring1.wav\" sRingFile=\"Config:Ring1.wav\"/>";
        }
        text += "</group>";
    }
    return text + tail;
}

void ReadBench(benchmark::State& state, const std::string& text,
               bool (*read)(const char*, size_t, NS_DIRECTORY::XportFile&)) {
    NS_DIRECTORY::XportFile out;
    for (auto _ : state) {
        read(text.data(), text.size(), out);
        benchmark::DoNotOptimize(out.m_contacts.data());
    }
    // The reader's return value is not looked at in the loop, so this count is what reveals a text
    // that was not understood. The bound is a tenth of the 1000 contacts written.
    if (out.m_contacts.size() < 100) state.SkipWithError("the file gave too few contacts");
}

void BM_ReadXportV50(benchmark::State& state) {
    NS_DIRECTORY::XportFile file;
    for (int i = 0; i < 1000; ++i) {
        NS_DIRECTORY::XportContact c;
        c.m_item = SearchContact(i);
        // SearchContact sets no ring, so one is added here to give the file a ring path to carry.
        c.m_item.m_strRing = "/phone/resource/sysdata/sound/Ring1.wav";
        c.m_strGroupName = "Group " + std::to_string(i % 10);
        file.m_contacts.push_back(c);
    }
    // The names must equal those given to the contacts above, where i % 10 also yields Group 0 to
    // Group 9.
    for (int g = 0; g < 10; ++g) file.m_groups.push_back({"Group " + std::to_string(g), ""});
    // The text comes from the program's own writer instead of being spelled out by hand, so it
    // follows any change to the format. Rendering happens once, before the timed loop.
    ReadBench(state, NS_DIRECTORY::RenderXportV50(file), NS_DIRECTORY::ReadXportV50);
}
BENCHMARK(BM_ReadXportV50)->Unit(benchmark::kMicrosecond);

void BM_ReadXportV40(benchmark::State& state) {
    ReadBench(state, ManyContacts("<contactData>", "sGroupName", "sLocalRename", "</contactData>"),
              NS_DIRECTORY::ReadXportV40);
}
BENCHMARK(BM_ReadXportV40)->Unit(benchmark::kMicrosecond);

// K5S reads the first list only: all contacts sit in one.
void BM_ReadXportK5S(benchmark::State& state) {
    // The group Kin is declared in groupinfo, and each contact refers to it through its group
    // attribute. The contacts then follow in a second, unnamed group element.
    std::string text = "<contactData><groupinfo><group name=\"Kin\" Ring=\"\"/></groupinfo><group>";
    for (int i = 0; i < 1000; ++i) {
        const std::string n = std::to_string(i);
        text += "<contact sDisplayName=\"Contact " + n + "\" sOfficeNumber=\"1" + n + "\" sMobilNumber=\"2" + n +
                "\" sRing=\"Config:Ring1.wav\" photoSelect=\"1\" group=\"Kin\"/>";
    }
    ReadBench(state, text + "</group></contactData>", NS_DIRECTORY::ReadXportK5S);
}
BENCHMARK(BM_ReadXportK5S)->Unit(benchmark::kMicrosecond);

}  // namespace
