/*
 * Runs the registered benchmarks and then prints chosen ones next to their baselines.
 * FreshPlatform gives a benchmark a clean directory and a reset platform, and Beside objects add
 * name pairs to a shared list. During the run Reporter passes results on to the console and keeps
 * nanoseconds by benchmark name; main prints the pairs afterwards and turns a benchmark error into
 * exit code 1. The current directory is held in g_root, which has to be dropped before a new one
 * replaces it.
 */
#include "bench_platform.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "host/host.h"
#include "host/recorder.h"
#include "plat/plat_fs.h"

namespace bench {

namespace {

std::string g_root;

// The error code overload keeps a failed removal from throwing. Clearing g_root makes a second
// call do nothing.
void DropRoot() {
    if (g_root.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
    g_root.clear();
}

// A function-local static is built on first use, so a Beside constructed during static
// initialisation of another source file still finds a live vector.
std::vector<std::pair<std::string, std::string>>& Pairs() {
    static std::vector<std::pair<std::string, std::string>> pairs;
    return pairs;
}

// The console table as usual, and each benchmark's time per iteration kept
// for the summary.
class Reporter : public benchmark::ConsoleReporter {
public:
    Reporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // A run with an error has no usable time, so it leaves no figure and a pair naming it
            // may be missing from the summary.
            if (r.error_occurred) {
                failed_ = true;
                continue;
            }
            // With repetitions the median stands for the benchmark; otherwise its one run.
            bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Aggregate && !median) continue;
            const std::string name = r.run_name.str();
            // Once a median is stored for a name, a later single run must not overwrite it. Before
            // that, a later run replaces an earlier one.
            if (!median && medians_.count(name)) continue;
            if (median) medians_.insert(name);
            // The adjusted time is already scaled to the run's unit, so dividing by the multiplier
            // returns seconds: 2.5 in microseconds gives 2.5 * 1e9 / 1e6 = 2500 ns.
            ns_[name] = r.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            cpu_[name] = r.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintSummary() const {
        // Nine is the length of the heading "benchmark", the narrowest the name columns may get.
        int width = 9;
        for (const auto& p : Pairs()) width = std::max(width, (int)std::max(p.first.size(), p.second.size()));
        bool header = false;
        for (const auto& p : Pairs()) {
            auto a = ns_.find(p.first), b = ns_.find(p.second);
            if (a == ns_.end() || b == ns_.end()) continue;  // filtered out
            if (!header) {
                printf("\n%-*s %10s   %-*s %10s %8s %12s\n", width, "benchmark", "ns", width, "baseline",
                       "ns", "ratio", "cpu ratio");
                header = true;
            }
            // ReportRuns fills both maps together, so a name found in ns_ is also in cpu_ and at()
            // does not throw.
            const double cpuA = cpu_.at(p.first), cpuB = cpu_.at(p.second);
            printf("%-*s %10.1f   %-*s %10.1f %7.2fx %11.2fx\n", width, p.first.c_str(), a->second, width,
                   p.second.c_str(), b->second, b->second > 0 ? a->second / b->second : 0.0,
                   cpuB > 0 ? cpuA / cpuB : 0.0);
        }
    }

    bool Failed() const { return failed_; }

private:
    bool failed_ = false;
    std::map<std::string, double> ns_, cpu_;
    std::set<std::string> medians_;
};

}  // namespace

void FreshPlatform(bool recording) {
    DropRoot();
    g_root = hostfs::MakeRoot(LOGIC_BENCH_ROOTS, LOGIC_SEED_DIR);
    if (g_root.empty()) {
        fprintf(stderr, "bench: cannot make a root under %s\n", LOGIC_BENCH_ROOTS);
        exit(1);
    }
    hostfs::SetRoot(g_root);
    host::ResetPlatform();
    host::SetRecording(recording);
}

std::unordered_map<std::string, std::string> BareStore(
    std::initializer_list<std::pair<const std::string, std::string>> values) {
    std::unordered_map<std::string, std::string> m(values);
    // emplace leaves an existing key alone, so a given value named like "Key7" wins over the
    // filler.
    for (int i = 0; i < 200; ++i) m.emplace("Key" + std::to_string(i), std::to_string(i));
    return m;
}

Beside::Beside(const char* name, const char* baseline) { Pairs().emplace_back(name, baseline); }

}  // namespace bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The platform is reset while its root directory still exists.
    host::ResetPlatform();
    bench::DropRoot();
    reporter.PrintSummary();
    // A benchmark that no longer measures what it says fails the run.
    return reporter.Failed() ? 1 : 0;
}
