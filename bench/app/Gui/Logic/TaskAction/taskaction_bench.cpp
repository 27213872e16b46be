// The cost of one background job's hand-over, and of reading a phonebook-sized
// file through a local-file action beside the plain wrapper.
#include <benchmark/benchmark.h>

#include <string>

#include "FileAction.h"
#include "TaskActionThread.h"
#include "host/host.h"
#include "host/recorder.h"
#include "plat/plat_fs.h"
#include "taskaction_api.h"

namespace {

const char* const kBook = "/config/data/bench_book.xml";

// A fresh root and platform, with a 1 MiB file, for every benchmark.
void Prepare() {
    static std::string root = hostfs::MakeRoot("/tmp/taskaction-bench", "");
    hostfs::SetRoot(root);
    host::ResetPlatform();
    plat_fs::MakeDirs("/config/data");
    std::string book(1024 * 1024, 'x');
    plat_fs::WriteFile(kBook, book.data(), book.size());
}

// Every release logs; the recorder keeps the lines, so it is emptied now and then.
void TrimRecorder(benchmark::State& state, long i) {
    if ((i & 1023) != 0) return;
    state.PauseTiming();
    host::ClearEvents();
    state.ResumeTiming();
}

class Releaser : public NS_TA::CTaskActionCallbackBase {
public:
    void OnTaskActionCallback(NS_TA::CTaskAction* action) override {
        ++calls;
        action->Release();
    }
    long calls = 0;
};

void BM_AsyncLocalReadCreateToRelease(benchmark::State& state) {
    Prepare();
    plat_fs::WriteFile("/config/data/small.xml", "<book/>", 7);
    Releaser receiver;
    host::RunUntilIdle();
    long i = 0;
    for (auto _ : state) {
        NS_TA::CLocalFileAction* a = TaskAction_CreateLocalFileAction("/config/data/small.xml");
        a->SetSync(false);
        a->SetCallback(&receiver);
        TaskAction_ExecAction(a);
        host::RunUntilIdle();
        TrimRecorder(state, ++i);
    }
    if (receiver.calls != i) state.SkipWithError("a call-back went missing");
    NS_TA::CTaskActionThreadManager::RemoveInstance();
}
BENCHMARK(BM_AsyncLocalReadCreateToRelease);

void BM_LocalFileActionRead1MiB(benchmark::State& state) {
    Prepare();
    long i = 0;
    for (auto _ : state) {
        NS_TA::CLocalFileAction* a = TaskAction_CreateLocalFileAction(kBook);
        TaskAction_ExecAction(a);
        benchmark::DoNotOptimize(a->GetFileContent().size());
        TaskAction_DestroyLocalFileAction(a);
        TrimRecorder(state, ++i);
    }
    state.SetBytesProcessed(state.iterations() * 1024 * 1024);
    NS_TA::CTaskActionThreadManager::RemoveInstance();
}
BENCHMARK(BM_LocalFileActionRead1MiB);

void BM_PlatFsReadFile1MiB(benchmark::State& state) {
    Prepare();
    std::string out;
    for (auto _ : state) {
        plat_fs::ReadFile(kBook, out);
        benchmark::DoNotOptimize(out.size());
    }
    state.SetBytesProcessed(state.iterations() * 1024 * 1024);
}
BENCHMARK(BM_PlatFsReadFile1MiB);

}  // namespace

BENCHMARK_MAIN();
