// The remote phonebooks' parsers: a directory page of 500 entries read into
// the tree by the page parser, and by the buffer-in page reader (the
// remote-pages fuzz target's function), each beside a bare pugixml parse of
// the same page with one pass copying every name and number; the phonebook
// list's reader beside the same bare parse of the list.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "Directory/ContactRemoteModel.h"
#include "Directory/ContactRemoteParser.h"
#include "Directory/RemotePageReader.h"
#include "bench_platform.h"
#include "host/device_state.h"
#include "plat/plat_fs.h"

namespace {

// The same address goes into the phonebook list, into the parser call and into the status and
// release calls. They must agree, as the address is what ties the parsed page to its phonebook.
const char* const kBook = "http://pb.test/book.xml";

// Built once and shared by both page readers and their baseline. Each entry has a name and two
// numbers: entry 3 is "Contact 3" with 100003 and 200003.
const std::string& PageText() {
    static const std::string text = [] {
        std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TestIPPhoneDirectory><Title>Company</Title>";
        for (int i = 0; i < 500; ++i)
            body += "<DirectoryEntry><Name>Contact " + std::to_string(i) + "</Name><Telephone>" +
                    std::to_string(100000 + i) + "</Telephone><Telephone>" + std::to_string(200000 + i) +
                    "</Telephone></DirectoryEntry>";
        return body + "</TestIPPhoneDirectory>";
    }();
    return text;
}

// Holds five items: one plain menu, one search address with placeholders and three books. The
// ampersand in the search address is escaped because it sits in an attribute, so readers have to
// turn it back into a plain one.
const std::string& ListText() {
    static const std::string text = [] {
        std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root_remote_phonebook display_name=\"Remote\">";
        body += "<item name=\"Company\" url=\"http://pb.test/menu.xml\"/>";
        body += "<item name=\"Search\" url=\"http://pb.test/search.php?k=#SEARCH&amp;m=#MAC\"/>";
        for (int i = 0; i < 3; ++i) body += "<item name=\"Book " + std::to_string(i) + "\" url=\"http://pb.test/b.xml\"/>";
        return body + "</root_remote_phonebook>";
    }();
    return text;
}

// The page parser into the tree, as a worker does after a download; the
// entries are released between runs, outside the timing.
void BM_RemotePageParse(benchmark::State& state) {
    bench::FreshPlatform();
    // The network is set as down before the model exists, so the benchmark measures parsing and
    // not downloads.
    host::device::SetNetworkReady(false);
    // The list names one phonebook under kBook and is written before the instance is fetched, so
    // that the model knows the address the page is later parsed under.
    plat_fs::WriteFileAtomic("/config/data/remote_phonebook_list.xml",
                             std::string("<root_remote_phonebook><item name=\"B\" url=\"") + kBook +
                                 "\"/></root_remote_phonebook>");
    NS_DIRECTORY::CContactRemoteModel* model = NS_DIRECTORY::CContactRemoteModel::GetInstance();
    const std::string& text = PageText();
    for (auto _ : state) {
        pugi::xml_document doc;
        // The DOM is built within the timing because the baseline builds it too; what remains
        // between the two is the cost of filling the tree.
        doc.load_buffer(text.data(), text.size());
        NS_DIRECTORY::CContactRemoteParserDelegator delegator;
        delegator.ToUnitParser();
        // The page comes from memory as an already parsed root element. The path is only an
        // argument here, and this benchmark writes no file under it.
        benchmark::DoNotOptimize(delegator.Parse("/tmp/page.xml", kBook, doc.document_element()));
        state.PauseTiming();
        // An exact count checks two things: that this parse added all its entries, and that the
        // previous round's release emptied the tree. Left-over entries would show as 1,000 in the
        // second round.
        if (model->GetEntryCount() != 500) state.SkipWithError("not every entry was added");
        model->MySetStatusByUrl(kBook, NS_DIRECTORY::CContactRemoteModel::FDS_LOADED);
        // Without this release the tree would grow by 500 entries a round, and later rounds would
        // measure insertion into an ever larger tree.
        model->MyReleaseTree(kBook);
        state.ResumeTiming();
    }
    NS_DIRECTORY::CContactRemoteModel::ReleaseInstance();
}
BENCHMARK(BM_RemotePageParse)->Unit(benchmark::kMicrosecond);

// Needs neither platform nor model, since the reader goes from a buffer to a plain page object.
// That object is new in each round, so building and freeing it are timed.
void BM_RemotePageRead(benchmark::State& state) {
    const std::string& text = PageText();
    for (auto _ : state) {
        NS_DIRECTORY::RemotePage page;
        benchmark::DoNotOptimize(NS_DIRECTORY::ReadRemotePage(text.data(), text.size(), page));
    }
}
BENCHMARK(BM_RemotePageRead)->Unit(benchmark::kMicrosecond);

void BM_BareRemotePage(benchmark::State& state) {
    const std::string& text = PageText();
    std::vector<std::string> values;
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(text.data(), text.size());
        values.clear();
        // Walking by element name skips the Title, and the inner loop takes each entry's name and
        // two numbers, which makes 1,500 strings a round.
        for (pugi::xml_node e = doc.document_element().child("DirectoryEntry"); e;
             e = e.next_sibling("DirectoryEntry"))
            for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) values.emplace_back(c.text().get());
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_BareRemotePage)->Unit(benchmark::kMicrosecond);
const bench::Beside kPageParse("BM_RemotePageParse", "BM_BareRemotePage");
// Both page readers are set against the same baseline, so their figures can also be compared with
// each other.
const bench::Beside kPageRead("BM_RemotePageRead", "BM_BareRemotePage");

// The display name and the item vector are kept across rounds, so storage they still hold can be
// used again.
void BM_RemoteConfigRead(benchmark::State& state) {
    const std::string& text = ListText();
    std::string display;
    std::vector<NS_DIRECTORY::RemoteConfigItem> items;
    for (auto _ : state) {
        benchmark::DoNotOptimize(NS_DIRECTORY::ReadRemoteConfig(text.data(), text.size(), display, items));
        benchmark::DoNotOptimize(items.data());
    }
}
BENCHMARK(BM_RemoteConfigRead);

void BM_BareRemoteConfig(benchmark::State& state) {
    const std::string& text = ListText();
    std::vector<std::string> values;
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(text.data(), text.size());
        values.clear();
        // Copies two attributes from each of the five items, ten strings a round. The root's
        // display_name is not among them.
        for (pugi::xml_node n = doc.child("root_remote_phonebook").child("item"); n; n = n.next_sibling("item"))
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) values.emplace_back(a.value());
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_BareRemoteConfig);
const bench::Beside kConfig("BM_RemoteConfigRead", "BM_BareRemoteConfig");

}  // namespace
