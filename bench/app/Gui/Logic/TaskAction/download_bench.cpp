// A 1 MiB phonebook over loopback HTTP: through a synchronous network file
// action (temporary file, rename, read-back) beside a bare libcurl transfer
// of the same answer into memory.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>

#include "FileAction.h"
#include "TaskActionThread.h"
#include "bench_platform.h"
#include "http_server.h"
#include "taskaction_api.h"

namespace {

const std::string& Answer() {
    static const std::string answer = [] {
        std::string body(1024 * 1024, 'x');
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
               body;
    }();
    return answer;
}

size_t Collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

void BM_NetworkFileActionHttp1MiB(benchmark::State& state) {
    bench::FreshPlatform();
    host::peers::HttpServer server;
    if (!server.Start()) return state.SkipWithError("no loopback server");
    const std::string url = server.Url("/book.xml");
    NS_TA::CTaskActionThreadManager::GetInstance();
    for (auto _ : state) {
        server.Push(Answer());
        NS_TA::CNetworkFileAction* a = TaskAction_CreateNetworkFileAction("/tmp/book.xml", url.c_str());
        TaskAction_ExecAction(a);
        if (a->GetFileContent().size() != 1024 * 1024) state.SkipWithError("download failed");
        TaskAction_DestroyNetworkFileAction(a);
    }
    state.SetBytesProcessed(state.iterations() * 1024 * 1024);
    NS_TA::CTaskActionThreadManager::RemoveInstance();
}
BENCHMARK(BM_NetworkFileActionHttp1MiB);

void BM_BareCurlHttp1MiB(benchmark::State& state) {
    host::peers::HttpServer server;
    if (!server.Start()) return state.SkipWithError("no loopback server");
    const std::string url = server.Url("/book.xml");
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::string body;
    for (auto _ : state) {
        server.Push(Answer());
        body.clear();
        CURL* h = curl_easy_init();
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_PROXY, "");
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
        if (curl_easy_perform(h) != CURLE_OK || body.size() != 1024 * 1024) state.SkipWithError("transfer failed");
        curl_easy_cleanup(h);
    }
    state.SetBytesProcessed(state.iterations() * 1024 * 1024);
}
BENCHMARK(BM_BareCurlHttp1MiB);

const bench::Beside kBeside("BM_NetworkFileActionHttp1MiB", "BM_BareCurlHttp1MiB");

}  // namespace
