// The local directory's file readers (the local-directory fuzz target's
// functions) over 10,000 contacts and 50 groups, beside a bare pugixml parse of
// the same text with one pass copying every attribute into a std::string; and
// the read with the take-over into a sorted list beside the same baseline.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "Directory/ContactGeneralModel.h"
#include "Directory/LocalDirectoryFile.h"
#include "Directory/LocalDirectoryLoad.h"
#include "Directory/directory_api.h"
#include "bench_platform.h"
#include "plat/plat_fs.h"

namespace {

// The lambda runs once, on the first call, and later calls return the same string. Each benchmark
// takes its reference before its timed loop, so the cost of building 10,000 contacts stays out of
// the figures, and the parsers under test and their baselines read identical bytes.
const std::string& ContactText() {
    static const std::string text = [] {
        std::vector<NS_DIRECTORY::LocalItemData> items(10000);
        for (size_t i = 0; i < items.size(); ++i) {
            NS_DIRECTORY::LocalItemData& r = items[i];
            r.m_strDisplayName = "Contact " + std::to_string(i);
            r.m_strOfficeNumber = std::to_string(100000 + i);
            r.m_strMobileNumber = std::to_string(200000 + i);
            r.m_strRing = "Config:Ring" + std::to_string(i % 7) + ".wav";
            r.m_strPhoto = "Default:contact.png";
            // Group ids cycle through 0 to 4, so contact 7 lands in group 2 and each group holds
            // 2,000 contacts. BM_TakeContacts and the count check in BM_ModelLoad both depend on
            // this spread, so change them together.
            r.m_nGroupId = (int)(i % 5);
            r.m_strNameIndex = "2668228" + std::to_string(i);
        }
        return NS_DIRECTORY::RenderContactFile(items);
    }();
    return text;
}

// Built once, like the contact text. The ids run from 0 to 49 without gaps or duplicates, and
// every group has a ring.
const std::string& GroupText() {
    static const std::string text = [] {
        std::vector<NS_DIRECTORY::LocalGroupData> groups(50);
        for (size_t i = 0; i < groups.size(); ++i) {
            groups[i].m_nGroupId = (int)i;
            groups[i].m_strDisplayName = "Group " + std::to_string(i);
            groups[i].m_strRing = "Config:Ring1.wav";
        }
        return NS_DIRECTORY::RenderGroupFile(groups);
    }();
    return text;
}

void BM_ParseContactFile(benchmark::State& state) {
    const std::string& text = ContactText();
    // The vector lives outside the loop, so its construction and final destruction are not timed.
    // DoNotOptimize below makes the compiler treat the result as used, which keeps the parse from
    // being dropped as dead code.
    std::vector<NS_DIRECTORY::LocalItemData> out;
    for (auto _ : state) {
        NS_DIRECTORY::ParseContactFile(text.data(), text.size(), out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ParseContactFile)->Unit(benchmark::kMillisecond);

// Gives the floor for reading the contact text: build the DOM, then make one string per attribute.
// The document is declared inside the loop, so freeing its nodes is timed as well.
void BM_BareContactWalk(benchmark::State& state) {
    const std::string& text = ContactText();
    std::vector<std::string> values;
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(text.data(), text.size());
        // clear() destroys the strings but keeps the vector's capacity, so after the first round
        // the baseline no longer pays for growing the array.
        values.clear();
        // pugixml returns null handles at the end of a chain, and these end both loops. A root
        // with another name would also give a null handle: the walk would then copy nothing and
        // the baseline would silently shrink to the bare parse.
        for (pugi::xml_node c = doc.child("root_contact").first_child(); c; c = c.next_sibling())
            for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) values.emplace_back(a.value());
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_BareContactWalk)->Unit(benchmark::kMillisecond);
// The measured benchmark comes first and its baseline second. They are tied by string only, so
// renaming a function compiles without complaint while this pair keeps the old name.
const bench::Beside kContacts("BM_ParseContactFile", "BM_BareContactWalk");

// The read and the take-over into a sorted list, limit raised to the file.
void BM_TakeContacts(benchmark::State& state) {
    const std::string& text = ContactText();
    std::vector<NS_DIRECTORY::LocalItemData> read, kept;
    for (auto _ : state) {
        // The text is parsed anew in every round, so TakeContacts starts from a full list whatever
        // it did to the previous one. The parse is therefore part of this figure, as it is part of
        // the baseline's.
        NS_DIRECTORY::ParseContactFile(text.data(), text.size(), read);
        // The predicate accepts ids 0 to 4, exactly those that ContactText hands out, so no
        // contact is turned away for its group. Both limits equal the 10,000 items in the text; if
        // the text grows, they must grow with it.
        NS_DIRECTORY::TakeContacts(read, [](int id) { return id >= 0 && id < 5; }, 10000, 10000, kept);
        benchmark::DoNotOptimize(kept.data());
    }
}
BENCHMARK(BM_TakeContacts)->Unit(benchmark::kMillisecond);
const bench::Beside kTake("BM_TakeContacts", "BM_BareContactWalk");

void BM_ParseGroupFile(benchmark::State& state) {
    const std::string& text = GroupText();
    std::vector<NS_DIRECTORY::LocalGroupData> out;
    for (auto _ : state) {
        NS_DIRECTORY::ParseGroupFile(text.data(), text.size(), out);
        benchmark::DoNotOptimize(out.data());
    }
}
// Runs without a paired baseline and reports in the library's default unit, nanoseconds, as 50
// groups are a far smaller input than the contacts.
BENCHMARK(BM_ParseGroupFile);

// A fresh platform whose root holds the 10,000 contacts and the default groups.
void ContactRoot() {
    // The platform is renewed before the files are written, and callers must run this before they
    // fetch the model or map a path, so that they see these files and not those of an earlier
    // benchmark.
    bench::FreshPlatform();
    plat_fs::WriteFileAtomic("/config/data/contact_list.xml", ContactText());
    std::vector<NS_DIRECTORY::LocalGroupData> groups = NS_DIRECTORY::DefaultGroups();
    plat_fs::WriteFileAtomic("/config/data/contact_group_list.xml", NS_DIRECTORY::RenderGroupFile(groups));
}

// The model reading the file again with its limit raised to the file: read,
// converted, taken over and sorted, as at start-up.
void BM_ModelLoad(benchmark::State& state) {
    ContactRoot();
    NS_DIRECTORY::CContactGeneralModel* m = NS_DIRECTORY::CContactGeneralModel::GetInstance();
    // Set after the instance exists and before the first timed reload, so that every measured load
    // runs with room for all 10,000 contacts.
    m->SetMaxContactCount(10000);
    for (auto _ : state) {
        // Into an empty list, as at start-up.
        state.PauseTiming();
        // Done with the clock stopped, so the cost of dropping the previous round's contacts is
        // not charged to the load.
        m->MyClearContactList();
        state.ResumeTiming();
        benchmark::DoNotOptimize(m->ReloadContactXml());
    }
    // One of the five groups is left out, which takes 2,000 from 10,000 and leaves 8,000. The
    // check turns a load that took too few or too many contacts into an error instead of a
    // misleading time.
    if (m->GetCurrentContactCount() != 8000) state.SkipWithError("not every contact outside the blacklist was taken");
    // Google Benchmark may call this function several times while it settles the iteration count,
    // and other benchmarks use the same singleton. Releasing it lets the next user start from its
    // own files.
    NS_DIRECTORY::CContactGeneralModel::ReleaseInstance();
}
BENCHMARK(BM_ModelLoad)->Unit(benchmark::kMillisecond);

// The least any loader does: pugixml's load_file and one pass copying every attribute.
void BM_BareFileWalk(benchmark::State& state) {
    ContactRoot();
    // pugixml opens the path itself, without going through the platform's file calls, so the
    // device path is mapped first. This happens once, outside the loop.
    const std::string path = hostfs::Map("/config/data/contact_list.xml");
    std::vector<std::string> values;
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_file(path.c_str());
        values.clear();
        for (pugi::xml_node c = doc.child("root_contact").first_child(); c; c = c.next_sibling())
            for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) values.emplace_back(a.value());
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_BareFileWalk)->Unit(benchmark::kMillisecond);
const bench::Beside kModelLoad("BM_ModelLoad", "BM_BareFileWalk");

// Call control's look-up of a caller no contact has, over 1000 contacts.
const int kLookUpContacts = 1000;
void BM_MissingCallerLookUp(benchmark::State& state) {
    bench::FreshPlatform();
    std::vector<NS_DIRECTORY::LocalItemData> items(kLookUpContacts);
    for (int i = 0; i < kLookUpContacts; ++i) {
        items[i].m_strDisplayName = "Contact " + std::to_string(i);
        items[i].m_strOfficeNumber = std::to_string(100000 + i);
        items[i].m_strMobileNumber = std::to_string(200000 + i);
        items[i].m_nGroupId = 0;
    }
    // The file must be in place before the instance is fetched on the next line, since the look-up
    // is meant to run over these 1,000 contacts.
    plat_fs::WriteFileAtomic("/config/data/contact_list.xml", NS_DIRECTORY::RenderContactFile(items));
    // Called for its effect alone, so that any set-up on first use falls outside the timed loop.
    NS_DIRECTORY::CContactGeneralModel::GetInstance();
    // The stored numbers run from 100000 to 100999 and from 200000 to 200999, so this caller
    // matches none of them and no early hit can shorten the look-up.
    for (auto _ : state) benchmark::DoNotOptimize(Directory_GetContactNameByNumber("999999"));
    NS_DIRECTORY::CContactGeneralModel::ReleaseInstance();
}
BENCHMARK(BM_MissingCallerLookUp);

void BM_BareLinearScan(benchmark::State& state) {
    std::vector<std::pair<std::string, std::string>> numbers;
    for (int i = 0; i < kLookUpContacts; ++i)
        numbers.emplace_back(std::to_string(100000 + i), std::to_string(200000 + i));
    const std::string wanted = "999999";
    for (auto _ : state) {
        bool found = false;
        // With no match, both halves of every pair are compared, 2,000 comparisons a round. The
        // wanted number has six digits like the stored ones, so a difference in length can't
        // settle a comparison early.
        for (const auto& n : numbers) found = found || n.first == wanted || n.second == wanted;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BareLinearScan);
const bench::Beside kLookUp("BM_MissingCallerLookUp", "BM_BareLinearScan");

}  // namespace
