// The readers of the XSI directory answers (the bsft-answers fuzz target's
// functions): a Group page of 50 entries and one of 1000, a Personal page of
// 1000 and a custom directory list of 100 names, each beside a bare pugixml
// parse of the same bytes. An answer is read once per download.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "Directory/BroadSoftDirectoryReader.h"
#include "bench_platform.h"

namespace {

// Times the directory answer readers against a bare pugixml load of the same documents. Three
// generators produce the pages, Doc() keeps the finished texts, and one benchmark argument selects
// the document, its label and, for the custom list, a different reader. Both benchmarks also
// report bytes per second, which lets pages of different sizes be compared. The
// totalAvailableRecords value stays at 5000 whatever n is, so a page claims to be part of a larger
// directory.
std::string GroupPage(int n) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Group xmlns=\"http://schema.broadsoft.com/xsi\">"
                      "<startIndex>1</startIndex><numberOfRecords>" + std::to_string(n) +
                      "</numberOfRecords><totalAvailableRecords>5000</totalAvailableRecords><groupDirectory>";
    for (int i = 0; i < n; ++i)
        out += "<directoryDetails><userId>user" + std::to_string(i) + "@example.test</userId><firstName>First" +
               std::to_string(i) + "</firstName><lastName>Last" + std::to_string(i) + "</lastName><number>" +
               std::to_string(100000 + i) + "</number><extension>" + std::to_string(i) +
               "</extension><additionalDetails><mobile>" + std::to_string(200000 + i) +
               "</mobile><emailAddress>u" + std::to_string(i) +
               "@example.test</emailAddress><department>Sales</department></additionalDetails></directoryDetails>";
    return out + "</groupDirectory></Group>";
}

// Entry 7 becomes "Contact 7" with the number 300007. An entry has just these two fields, against
// seven in a Group page.
std::string PersonalPage(int n) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Personal xmlns=\"http://schema.broadsoft.com/xsi\">";
    for (int i = 0; i < n; ++i)
        out += "<entry><name>Contact " + std::to_string(i) + "</name><number>" + std::to_string(300000 + i) +
               "</number></entry>";
    return out + "</Personal>";
}

std::string CustomList(int n) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CustomContact xmlns=\"http://schema.broadsoft.com/xsi\">";
    for (int i = 0; i < n; ++i) out += "<directory><name>Directory " + std::to_string(i) + "</name></directory>";
    return out + "</CustomContact>";
}

// All four documents are built on the first call and live until the program ends, so the returned
// reference stays valid. Callers fetch it before their loop, which keeps the building out of the
// timing. The index must lie between 0 and 3.
const std::string& Doc(int which) {
    static const std::string docs[] = {GroupPage(50), GroupPage(1000), PersonalPage(1000), CustomList(100)};
    return docs[which];
}
// In the same order as docs in Doc(), because the same argument indexes both.
const char* const kNames[] = {"Group50", "Group1000", "Personal1000", "CustomList100"};

void BM_ReadBroadSoftAnswer(benchmark::State& state) {
    bench::FreshPlatform();
    const std::string& doc = Doc((int)state.range(0));
    state.SetLabel(kNames[state.range(0)]);
    for (auto _ : state) {
        bool ok;
        // Document 3 is the custom list, which yields bare names and has its own reader. The other
        // three share the reader that yields entries.
        if (state.range(0) == 3) {
            std::vector<std::string> names;
            ok = NS_DIRECTORY::ReadBroadSoftCustomList(doc.data(), doc.size(), names);
            benchmark::DoNotOptimize(names.data());
        } else {
            NS_DIRECTORY::BroadSoftAnswer answer;
            ok = NS_DIRECTORY::ReadBroadSoftAnswer(doc.data(), doc.size(), answer);
            benchmark::DoNotOptimize(answer.entries.data());
        }
        if (!ok) state.SkipWithError("the answer was refused");
    }
    // Widened to 64 bits before multiplying, since iterations times document size can pass the
    // range of an int.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)doc.size());
}
BENCHMARK(BM_ReadBroadSoftAnswer)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_BareAnswerLoad(benchmark::State& state) {
    const std::string& doc = Doc((int)state.range(0));
    state.SetLabel(kNames[state.range(0)]);
    for (auto _ : state) {
        pugi::xml_document d;
        // parse_default drops the XML declaration; the added flag keeps it as a node in the tree.
        benchmark::DoNotOptimize(d.load_buffer(doc.data(), doc.size(), pugi::parse_default | pugi::parse_declaration));
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)doc.size());
}
BENCHMARK(BM_BareAnswerLoad)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The number after the slash is the DenseRange argument, which the library appends to the name.
// Each row must use the same number on both sides, or it would compare different documents.
const bench::Beside kBeside[] = {
    {"BM_ReadBroadSoftAnswer/0", "BM_BareAnswerLoad/0"},
    {"BM_ReadBroadSoftAnswer/1", "BM_BareAnswerLoad/1"},
    {"BM_ReadBroadSoftAnswer/2", "BM_BareAnswerLoad/2"},
    {"BM_ReadBroadSoftAnswer/3", "BM_BareAnswerLoad/3"},
};

}  // namespace
