// The INI document's parse of an account-sized file, as the file reader
// hands it the text.
#include <benchmark/benchmark.h>

#include <string>

#include "ini_doc.h"

namespace {

std::string AccountFile() {
    std::string text = "; provisioned\n[account]\n";
    for (int i = 0; i < 60; ++i)
        text += "Key" + std::to_string(i) + " = value number " + std::to_string(i) + "\n";
    text += "\n[sipserver1]\r\nserver = \"  pbx.example.net \"\r\nport=5060\r\n";
    return text;
}

void BM_IniDocParse(benchmark::State& state) {
    const std::string text = AccountFile();
    plat_ini::IniDoc doc;
    for (auto _ : state) {
        doc.Parse(text);
        benchmark::DoNotOptimize(doc);
    }
    std::string port;
    if (!doc.Get("sipserver1", "port", port) || port != "5060") state.SkipWithError("the file did not parse");
    state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_IniDocParse);

}  // namespace
