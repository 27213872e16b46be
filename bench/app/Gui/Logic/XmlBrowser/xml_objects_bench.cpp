// The XML object parse (the xml-objects fuzz target's function) and the
// release of its record, each beside a bare pugixml load of the same bytes
// with the same options: first a typical menu, then generated objects at and
// past the sizes a server sends.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <string>

#include "XbUriGrammar.h"
#include "XmlObjectParse.h"
#include "bench_platform.h"

namespace {

std::string Repeat(const std::string& piece, int n) {
    std::string out;
    out.reserve(piece.size() * n);
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

std::string Softkeys(int n) {
    std::string out;
    for (int i = 1; i <= n; ++i)
        out += "<SoftKey index=\"" + std::to_string(i) + "\"><Label>Key " + std::to_string(i) +
               "</Label><URI>SoftKey:Exit</URI></SoftKey>";
    return out;
}

std::string Menu(int items, int softkeys) {
    std::string body;
    for (int i = 0; i < items; ++i)
        body += "<MenuItem><Prompt>Item " + std::to_string(i) + "</Prompt><URI>http://server/menu/" +
                std::to_string(i) + ".xml</URI><Dial>10" + std::to_string(i) + "</Dial></MenuItem>";
    return "<TavrionIPPhoneTextMenu style=\"radio\" Timeout=\"30\"><Title>Main menu</Title>" + body +
           Softkeys(softkeys) + "</TavrionIPPhoneTextMenu>";
}

std::string Directory() {
    std::string body;
    for (int i = 0; i < 30; ++i)
        body += "<MenuItem><Prompt>Contact " + std::to_string(i) + "</Prompt><URI>" + std::to_string(2000 + i) +
                "</URI></MenuItem>";
    return "<TavrionIPPhoneDirectory next=\"http://server/dir?page=2\"><Title>Directory</Title>" + body +
           Softkeys(4) + "</TavrionIPPhoneDirectory>";
}

std::string PathConfig() {
    std::string body;
    for (int i = 1; i <= 1000; ++i)
        body += "<Item>memory" + std::to_string(i % 100) + ".DKtype = BLF</Item>";
    return "<TavrionIPPhoneConfiguration><Path config=\"memkey\">" + body + "</Path></TavrionIPPhoneConfiguration>";
}

std::string FormattedText(int lines, const std::string& text) {
    return "<TavrionIPPhoneFormattedTextScreen><Line Size=\"large\">Head</Line><Scroll>" +
           Repeat("<Line Color=\"blue\" Align=\"left\">" + text + "</Line>", lines) +
           "</Scroll><Line>Foot</Line>" + Softkeys(2) + "</TavrionIPPhoneFormattedTextScreen>";
}

std::string Input() {
    std::string body;
    for (int i = 0; i < 5000; ++i)
        body += "<InputField type=\"number\"><Prompt>Field " + std::to_string(i) + "</Prompt><Parameter>p" +
                std::to_string(i) + "</Parameter><Default>0</Default></InputField>";
    return "<TavrionIPPhoneInputScreen><Title>Form</Title><URL>http://server/submit</URL>" + body + Softkeys(3) +
           "</TavrionIPPhoneInputScreen>";
}

const std::string& Doc(int which) {
    static const std::string docs[] = {
        Menu(10, 4),
        Directory(),
        Menu(30, 6),
        PathConfig(),
        FormattedText(10000, "A line of formatted text"),
        Input(),
        // Close to the 1 MiB a download may bring.
        FormattedText(1048000 / 100, std::string(100 - 43, 'x')),
    };
    return docs[which];
}
const char* const kNames[] = {"TypicalMenu", "Directory30", "TextMenu30", "PathConfig1000",
                              "FormattedText10000", "Input5000", "FormattedText1MiB"};

void BM_ParseXmlObject(benchmark::State& state) {
    bench::FreshPlatform();
    const std::string& doc = Doc((int)state.range(0));
    state.SetLabel(kNames[state.range(0)]);
    for (auto _ : state) {
        int code = -1;
        XMLParseData* data = ParseXmlObject(doc.data(), doc.size(), &code);
        benchmark::DoNotOptimize(data);
        ReleaseParseData(data);
        if (code != 0) state.SkipWithError("the object did not parse");
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)doc.size());
}
BENCHMARK(BM_ParseXmlObject)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

void BM_BareLoad(benchmark::State& state) {
    const std::string& doc = Doc((int)state.range(0));
    state.SetLabel(kNames[state.range(0)]);
    for (auto _ : state) {
        pugi::xml_document d;
        benchmark::DoNotOptimize(d.load_buffer(doc.data(), doc.size(), pugi::parse_default));
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)doc.size());
}
BENCHMARK(BM_BareLoad)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

// The URI grammar (the xb-uri fuzz target's function) over each kind of URI
// an object carries, and one at the length limit. Figures only.
const std::string kUris[] = {
    "http://server/menu/1.xml?page=2", "Dial: 1234", "Led:Ravo-2-5-ORANGE=slowflash", "Key:PHONEBOOK",
    "Command: Reboot", "http://server/" + std::string(1024 - 14, 'a'),
};
const char* const kUriNames[] = {"Http", "Dial", "ModuleLed", "Key", "Command", "Http1024"};

void BM_XbParseUri(benchmark::State& state) {
    const std::string& uri = kUris[state.range(0)];
    state.SetLabel(kUriNames[state.range(0)]);
    for (auto _ : state) {
        XbUri u = XbParseUri(uri.data(), uri.size());
        benchmark::DoNotOptimize(u);
        if (u.kind == XB_URI_NONE) state.SkipWithError("the URI did not parse");
    }
}
BENCHMARK(BM_XbParseUri)->DenseRange(0, 5);

const bench::Beside kBeside[] = {
    {"BM_ParseXmlObject/0", "BM_BareLoad/0"}, {"BM_ParseXmlObject/1", "BM_BareLoad/1"},
    {"BM_ParseXmlObject/2", "BM_BareLoad/2"}, {"BM_ParseXmlObject/3", "BM_BareLoad/3"},
    {"BM_ParseXmlObject/4", "BM_BareLoad/4"}, {"BM_ParseXmlObject/5", "BM_BareLoad/5"},
    {"BM_ParseXmlObject/6", "BM_BareLoad/6"},
};

}  // namespace
