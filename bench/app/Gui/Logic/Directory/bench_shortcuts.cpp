// The directory shortcuts' reader (the directory-shortcuts fuzz target's
// function) over a file of twelve shortcuts, beside a bare pugixml parse of
// the same bytes with one pass copying every attribute.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "Directory/DirectoryShortcutReader.h"
#include "bench_platform.h"

namespace {

// Built on first use and shared by the reader and its baseline, which both fetch it before their
// loops.
const std::string& ShortcutText() {
    static const std::string text = [] {
        const char* const ids[] = {"localdirectory", "remotedirectory", "broadsoftdirectory", "networkcalllog",
                                   "ldap",           "history",         "favorite",           "blacklist"};
        std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root_favorite_set>";
        // The index is appended to the id, so the eight names give twelve distinct ids: item 9
        // becomes "remotedirectory9". Items 0, 5 and 10 are disabled. Priorities run 0, 2, 4, 1, 3
        // and then repeat, so the file is neither in priority order nor free of equal priorities.
        for (int i = 0; i < 12; ++i)
            body += std::string("<item id_name=\"") + ids[i % 8] + std::to_string(i) + "\" display_name=\"Shortcut " +
                    std::to_string(i) + "\" enable=\"" + (i % 5 ? "1" : "0") + "\" priority=\"" +
                    std::to_string((i * 7) % 5) + "\"/>";
        return body + "</root_favorite_set>";
    }();
    return text;
}

void BM_ShortcutRead(benchmark::State& state) {
    const std::string& text = ShortcutText();
    // Kept across rounds, so its construction and final destruction are not timed.
    std::vector<NS_DIRECTORY::ShortcutRecord> out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(NS_DIRECTORY::ReadDirectoryShortcuts(text.data(), text.size(), out));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ShortcutRead);

void BM_BareShortcutParse(benchmark::State& state) {
    const std::string& text = ShortcutText();
    std::vector<std::string> values;
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(text.data(), text.size());
        values.clear();
        // Takes four attributes from each of the twelve items, 48 strings a round, disabled items
        // included. The document is parsed and freed within each round.
        for (pugi::xml_node n = doc.child("root_favorite_set").child("item"); n; n = n.next_sibling("item"))
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) values.emplace_back(a.value());
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_BareShortcutParse);
// Sets the reader against the bare parse by name; the strings must follow if either function is
// renamed.
const bench::Beside kShortcutRead("BM_ShortcutRead", "BM_BareShortcutParse");

}  // namespace
