// The local directory's file readers (the local-directory fuzz target's
// functions) over 10,000 contacts and 50 groups, beside a bare pugixml parse of
// the same text with one pass copying every attribute into a std::string; and
// the read with the take-over into a sorted list beside the same baseline.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "Directory/LocalDirectoryFile.h"
#include "Directory/LocalDirectoryLoad.h"
#include "bench_platform.h"

namespace {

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
            r.m_nGroupId = (int)(i % 5);
            r.m_strNameIndex = "2668228" + std::to_string(i);
        }
        return NS_DIRECTORY::RenderContactFile(items);
    }();
    return text;
}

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
    std::vector<NS_DIRECTORY::LocalItemData> out;
    for (auto _ : state) {
        NS_DIRECTORY::ParseContactFile(text.data(), text.size(), out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ParseContactFile)->Unit(benchmark::kMillisecond);

void BM_BareContactWalk(benchmark::State& state) {
    const std::string& text = ContactText();
    std::vector<std::string> values;
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(text.data(), text.size());
        values.clear();
        for (pugi::xml_node c = doc.first_child().next_sibling().first_child(); c; c = c.next_sibling())
            for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) values.emplace_back(a.value());
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_BareContactWalk)->Unit(benchmark::kMillisecond);
const bench::Beside kContacts("BM_ParseContactFile", "BM_BareContactWalk");

// The read and the take-over into a sorted list, limit raised to the file.
void BM_TakeContacts(benchmark::State& state) {
    const std::string& text = ContactText();
    std::vector<NS_DIRECTORY::LocalItemData> read, kept;
    for (auto _ : state) {
        NS_DIRECTORY::ParseContactFile(text.data(), text.size(), read);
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
BENCHMARK(BM_ParseGroupFile);

}  // namespace
