// The BLF-list body parser over a full list of 100 members with one dialog
// part each, beside bare pugixml loads of the same resource list and dialog
// documents.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "BLFListParse.h"
#include "bench_platform.h"

namespace {

struct Body {
    std::string text;
    std::vector<std::string> docs;  // the resource list, then each dialog document
};

const Body& FullBody() {
    static const Body body = [] {
        Body b;
        std::string list = "<?xml version=\"1.0\"?>\r\n<list uri=\"sip:rl@x\" version=\"1\" fullState=\"true\">";
        for (int i = 0; i < 100; ++i)
            list += "<resource uri=\"sip:" + std::to_string(3000 + i) + "@x\"><name>Member " + std::to_string(i) +
                    "</name></resource>";
        list += "</list>";
        b.docs.push_back(list);
        b.text = "--b\r\nContent-Type: application/rlmi+xml\r\n\r\n" + list + "\r\n";
        for (int i = 0; i < 100; ++i) {
            std::string user = std::to_string(3000 + i);
            std::string doc = "<?xml version=\"1.0\"?>\r\n<dialog-info version=\"1\" state=\"full\" entity=\"sip:" + user +
                              "@x\"><dialog id=\"1\" direction=\"recipient\"><state>confirmed</state><local><identity>sip:" +
                              user + "@x</identity></local><remote><identity display=\"Peer\">sip:5000@x</identity>"
                              "</remote></dialog></dialog-info>";
            b.docs.push_back(doc);
            b.text += "--b\r\nContent-Type: application/dialog-info+xml\r\n\r\n" + doc + "\r\n";
        }
        b.text += "--b--\r\n";
        return b;
    }();
    return body;
}

void BM_BlfListParse(benchmark::State& state) {
    bench::FreshPlatform();
    const Body& b = FullBody();
    for (auto _ : state) {
        CBLFListParse parser;
        if (parser.Parse(b.text.data(), b.text.size()) != 1 || parser.GetCount() != 100)
            state.SkipWithError("the body did not parse");
        benchmark::DoNotOptimize(parser.GetInfo(99));
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)b.text.size());
}
BENCHMARK(BM_BlfListParse)->Unit(benchmark::kMicrosecond);

void BM_BareLoad(benchmark::State& state) {
    const Body& b = FullBody();
    for (auto _ : state) {
        pugi::xml_document d;
        for (const std::string& doc : b.docs) {
            d.reset();
            benchmark::DoNotOptimize(d.load_buffer(doc.data(), doc.size(), pugi::parse_default));
        }
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)b.text.size());
}
BENCHMARK(BM_BareLoad)->Unit(benchmark::kMicrosecond);

const bench::Beside kBeside[] = {{"BM_BlfListParse", "BM_BareLoad"}};

}  // namespace
