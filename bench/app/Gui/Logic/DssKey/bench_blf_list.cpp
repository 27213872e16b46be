// BLF lists: (a) the body parser over a full list of 100 members with one
// dialog part each, beside bare pugixml loads of the same resource list and
// dialog documents; (b) that list applied from the hand-back to the lamps,
// the key-status records and the values file over 30 line keys and two
// modules of 40 keys, beside the same keys' bare lamp calls; (c) a partial
// list of 10 members matched by value against those 110 keys, beside bare
// hash-map look-ups.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <string>
#include <unordered_map>
#include <vector>

#include "BLFList.h"
#include "BLFListParse.h"
#include "DssKey/dsskey_api.h"
#include "bench_keys.h"
#include "bench_platform.h"
#include "host/host.h"
#include "msgdefs/msgdefs.h"

namespace {

struct Body {
    std::string text;
    std::vector<std::string> docs;  // the resource list, then each dialog document
};

Body MakeBody(const char* state) {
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
                          "@x\"><dialog id=\"1\" direction=\"recipient\"><state>" + state +
                          "</state><local><identity>sip:" +
                          user + "@x</identity></local><remote><identity display=\"Peer\">sip:5000@x</identity>"
                          "</remote></dialog></dialog-info>";
        b.docs.push_back(doc);
        b.text += "--b\r\nContent-Type: application/dialog-info+xml\r\n\r\n" + doc + "\r\n";
    }
    b.text += "--b--\r\n";
    return b;
}

const Body& FullBody() {
    static const Body body = MakeBody("confirmed");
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

constexpr int kLineKeys = 30;
constexpr int kModules = 2;
constexpr int kModuleKeys = 40;
constexpr int kKeys = kLineKeys + kModules * kModuleKeys;

std::string BlfListKeys(int count) {
    std::string text = "<?xml version=\"1.0\"?>\n<dsskey>\n";
    for (int i = 0; i < count; ++i)
        text += "\t<item type=\"39\">\n\t\t<itemdata value=\"\" line=\"0\" label=\"\" extension=\"\" />\n\t</item>\n";
    return text + "</dsskey>\n";
}

// 30 BLF-list line keys and two modules of BLF-list keys.
void StartKeys() { bench::StartKeys(BlfListKeys(kLineKeys), {BlfListKeys(kModuleKeys), BlfListKeys(kModuleKeys)}); }

// What the hand-back does with one parsed NOTIFY: the keys, the records,
// then writer 1.
void HandBack(CBLFListParse* parser) { GetDsskeyManagerInstance()->ApplyBlfList(0, parser); }

void BM_BlfListApplied(benchmark::State& state) {
    StartKeys();
    // Talking and ringing in turn, so that every placed key changes each time.
    static const Body ringing = MakeBody("early");
    CBLFListParse lists[2];
    if (lists[0].Parse(FullBody().text.data(), FullBody().text.size()) != 1 ||
        lists[1].Parse(ringing.text.data(), ringing.text.size()) != 1)
        state.SkipWithError("the body did not parse");
    int turn = 0;
    for (auto _ : state) HandBack(&lists[turn ^= 1]);
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_BlfListApplied)->Unit(benchmark::kMicrosecond);

// The floor: each key's lamp turned off and lit, nothing looked up.
void BM_BareBlfListLamps(benchmark::State& state) {
    StartKeys();
    int turn = 0;
    for (auto _ : state) {
        bench::BareLamps(kLineKeys, kModuleKeys, kKeys, DSS_KEY_COLOR_GREEN,
                         (turn ^= 1) ? DSS_KEY_FLUSH_RATE4 : DSS_KEY_FLUSH_NONE);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_BareBlfListLamps)->Unit(benchmark::kMicrosecond);

// Ten members spread over the list, as a partial NOTIFY names them.
std::string PartialBody(const char* state) {
    std::string list = "--b\r\nContent-Type: application/rlmi+xml\r\n\r\n<?xml version=\"1.0\"?>\r\n"
                       "<list uri=\"sip:rl@x\" version=\"2\" fullState=\"false\">";
    std::string dialogs;
    for (int i = 0; i < 100; i += 10) {
        std::string user = std::to_string(3000 + i);
        list += "<resource uri=\"sip:" + user + "@x\"><name>Member " + std::to_string(i) + "</name></resource>";
        dialogs += "--b\r\nContent-Type: application/dialog-info+xml\r\n\r\n<?xml version=\"1.0\"?>\r\n"
                   "<dialog-info version=\"2\" state=\"full\" entity=\"sip:" + user +
                   "@x\"><dialog id=\"1\"><state>" + state + "</state></dialog></dialog-info>\r\n";
    }
    return list + "</list>\r\n" + dialogs + "--b--\r\n";
}

void BM_BlfListPartial(benchmark::State& state) {
    StartKeys();
    CBLFListParse full;
    full.Parse(FullBody().text.data(), FullBody().text.size());
    HandBack(&full);
    const std::string bodies[2] = {PartialBody("early"), PartialBody("confirmed")};
    CBLFListParse lists[2];
    for (int i = 0; i < 2; ++i)
        if (lists[i].Parse(bodies[i].data(), bodies[i].size()) != 1 || lists[i].GetCount() != 10)
            state.SkipWithError("the partial body did not parse");
    CDssKeyManager* manager = GetDsskeyManagerInstance();
    int turn = 0;
    for (auto _ : state) manager->UpDateBlfListRemoteStatus(0, &lists[turn ^= 1]);
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_BlfListPartial)->Unit(benchmark::kMicrosecond);

// The floor: the ten users looked up among the 110 keys' values.
void BM_BareValueLookUp(benchmark::State& state) {
    std::unordered_map<std::string, int> keys;
    for (int k = 0; k < kKeys; ++k) keys[std::to_string(3000 + k)] = k;
    std::vector<std::string> users;
    for (int i = 0; i < 100; i += 10) users.push_back(std::to_string(3000 + i));
    for (auto _ : state)
        for (const std::string& u : users) benchmark::DoNotOptimize(keys.find(u));
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_BareValueLookUp);

const bench::Beside kBeside[] = {{"BM_BlfListParse", "BM_BareLoad"},
                                 {"BM_BlfListApplied", "BM_BareBlfListLamps"},
                                 {"BM_BlfListPartial", "BM_BareValueLookUp"}};

}  // namespace
