// The cost of one background job's hand-over, of reading a phonebook-sized
// file through a local-file action beside the plain wrapper, and of the URL
// functions and the URL check's answer reading.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "FileAction.h"
#include "LoadUrl.h"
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

void BM_GetNetworkFileProtocolType(benchmark::State& state) {
    const std::string url = "TFTP://10.0.0.1/boot/file.cfg";
    for (auto _ : state) benchmark::DoNotOptimize(NS_TA::GetNetworkFileProtocolType(url));
}
BENCHMARK(BM_GetNetworkFileProtocolType);

void BM_ParserURLPath(benchmark::State& state) {
    const std::string url = "ftp://user:secret@ftp.example.net:2121/dir/phonebook.xml";
    std::string user, password, host, path, port;
    for (auto _ : state) {
        NS_TA::ParserURLPath(url, user, password, host, path, port, "21");
        benchmark::DoNotOptimize(path);
    }
}
BENCHMARK(BM_ParserURLPath);

void BM_HttpParseUrl(benchmark::State& state) {
    Prepare();
    host::SetRecording(false);  // it logs
    const std::string url = "http://check.example.net:8080/verdict/url";
    NS_TA::Load_URL client;
    for (auto _ : state) {
        std::string copy = url;  // it cuts the host out of the buffer
        char* path = nullptr;
        benchmark::DoNotOptimize(client.http_parse_url(&copy[0], &path));
        free(path);
    }
}
BENCHMARK(BM_HttpParseUrl);

// A whole answer on a socket pair whose writer has closed, read to its verdict.
void BM_HttpReadVerdict(benchmark::State& state) {
    Prepare();
    host::SetRecording(false);
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nOK";
    NS_TA::Load_URL client;
    for (auto _ : state) {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0 ||
            write(fds[1], answer.data(), answer.size()) != (ssize_t)answer.size()) {
            state.SkipWithError("no socket pair");
            break;
        }
        close(fds[1]);
        int verdict = client.http_read_verdict(fds[0]);
        close(fds[0]);
        if (verdict != 0) {
            state.SkipWithError("the answer did not read as OK");
            break;
        }
    }
}
BENCHMARK(BM_HttpReadVerdict);

}  // namespace

BENCHMARK_MAIN();
