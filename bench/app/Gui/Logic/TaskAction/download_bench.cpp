// A 1 MiB phonebook over loopback HTTP: through a synchronous network file
// action (temporary file, fsync, rename, read-back) beside bare libcurl
// transfers of the same answer, into memory and, the fair baseline, into the
// same file through a temporary file with fsync and a rename.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "FileAction.h"
#include "TaskActionThread.h"
#include "bench_platform.h"
#include "http_server.h"
#include "plat/plat_fs.h"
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

size_t WriteOut(char* data, size_t size, size_t n, void* out) {
    return fwrite(data, 1, size * n, static_cast<FILE*>(out));
}

void BM_BareCurlHttp1MiBToFile(benchmark::State& state) {
    bench::FreshPlatform();
    host::peers::HttpServer server;
    if (!server.Start()) return state.SkipWithError("no loopback server");
    const std::string url = server.Url("/book.xml");
    const std::string path = hostfs::Map("/tmp/book.xml");
    const std::string tmp = path + ".part";
    curl_global_init(CURL_GLOBAL_DEFAULT);
    for (auto _ : state) {
        server.Push(Answer());
        FILE* f = fopen(tmp.c_str(), "wb");
        if (!f) return state.SkipWithError("no temporary file");
        CURL* h = curl_easy_init();
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_PROXY, "");
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteOut);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, f);
        bool ok = curl_easy_perform(h) == CURLE_OK;
        curl_easy_cleanup(h);
        ok = fflush(f) == 0 && fsync(fileno(f)) == 0 && ok;
        ok = fclose(f) == 0 && ok;
        ok = ok && rename(tmp.c_str(), path.c_str()) == 0;
        if (!ok) state.SkipWithError("transfer failed");
    }
    state.SetBytesProcessed(state.iterations() * 1024 * 1024);
}
BENCHMARK(BM_BareCurlHttp1MiBToFile);

const bench::Beside kBeside("BM_NetworkFileActionHttp1MiB", "BM_BareCurlHttp1MiB");
const bench::Beside kBesideFile("BM_NetworkFileActionHttp1MiB", "BM_BareCurlHttp1MiBToFile");

}  // namespace
