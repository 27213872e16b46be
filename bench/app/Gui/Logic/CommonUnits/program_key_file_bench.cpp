// The programmable keys' file read into its slots: the four soft keys and
// the ten fixed keys, each with its item data.
#include <benchmark/benchmark.h>

#include <string>

#include "ProgramKeyFile.h"

namespace {

void BM_ProgramKeyFile(benchmark::State& state) {
    std::string file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<programkey>\n";
    const int types[] = {2, 5, 28, 29, 30, 31, 9, 13, 40, 55, 61, 33, 38, 50};
    for (int type : types)
        file += "\t<item type=\"" + std::to_string(type) +
                "\"><itemdata label=\"Key\" line=\"0\" value=\"2000\" extension=\"\"/></item>\n";
    file += "</programkey>\n";
    for (auto _ : state) {
        NS_CU::ProgrammableKey keys[NS_CU::PROGRAMMABLE_KEY_SLOTS];
        benchmark::DoNotOptimize(NS_CU::ReadProgramKeyFile(file.data(), file.size(), keys));
    }
}
BENCHMARK(BM_ProgramKeyFile);

}  // namespace
