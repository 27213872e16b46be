// The remote command reader (the action-uri fuzz target's function) over the
// request shapes a controller sends, and the substitution of an event URL
// that uses every variable. Figures only: a few of these run per call.
#include <benchmark/benchmark.h>

#include <list>
#include <string>

#include "ActionUriRequest.h"
#include "ActionUrl.h"
#include "bench_platform.h"

namespace {

// Times two jobs of the action URL code: parsing a remote request into a sender and a list of
// commands, and filling the variables of an event URL. The parse benchmark takes its request from
// this table by the benchmark argument. The substitution benchmark fills an ActionUrlData once,
// then expands the same URL through the CActionUrl singleton on each pass and releases the
// singleton at the end. The last request here is 304 characters long, "key=" and 300 digits.
const std::string kRequests[] = {
    "key=OK",
    "key=1;2;3;4;5;6;7;8;9;0;POUND&RIP=10.0.0.5",
    "key=forward=set&always_on=1&always_target=500&busy_on=1&busy_target=600&noanswer_on=0",
    // Longer than the part that is read.
    "key=" + std::string(300, '1'),
};
// Runs parallel to kRequests, since one argument indexes both. A new request needs a name at the
// same position and a wider DenseRange below.
const char* const kRequestNames[] = {"OneKey", "ElevenKeysWithSender", "ForwardSettings", "Over260"};

void BM_ParseActionUriRequest(benchmark::State& state) {
    bench::FreshPlatform();
    const std::string& text = kRequests[state.range(0)];
    state.SetLabel(kRequestNames[state.range(0)]);
    std::string sender;
    std::list<std::string> commands;
    for (auto _ : state) {
        bool ok = NS_AU::ParseActionUriRequest(text.data(), (int)text.size(), sender, commands);
        benchmark::DoNotOptimize(ok);
        if (!ok) state.SkipWithError("the request did not parse");
    }
}
BENCHMARK(BM_ParseActionUriRequest)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_ReplaceAllVariables(benchmark::State& state) {
    bench::FreshPlatform();
    // The URL names 15 variables. The data below fills 11 of them; ip, mac, model and firmware
    // have no field set here.
    const std::string url =
        "http://server/report?ip=$ip&mac=$mac&model=$model&firmware=$firmware&active_url=$active_url"
        "&active_user=$active_user&active_host=$active_host&local=$local&remote=$remote"
        "&display_local=$display_local&display_remote=$display_remote&call_id=$call_id&duration=$duration"
        "&callDirection=$callDirection&callNumber=$callNumber";
    ActionUrlData data;
    data.m_strActiveUrl = "sip:100@pbx.example.com";
    data.m_strActiveUser = "100";
    data.m_strActiveHost = "pbx.example.com";
    data.m_strLocal = "sip:100@pbx.example.com";
    data.m_strRemote = "sip:200@pbx.example.com";
    data.m_strDisplayLocal = "Desk 100";
    // Holds a space, an ampersand and a hash, none of which can stand raw inside one query value.
    data.m_strDisplayRemote = "John Smith & Co #A";
    data.m_strCallId = "1234567890@10.0.0.1";
    data.m_strDuration = "125";
    data.m_strCallDirection = "1";
    data.m_strCallNumber = "200";
    NS_AU::CActionUrl* au = NS_AU::CActionUrl::GetInstance();
    for (auto _ : state) {
        std::string out = au->MyReplaceVar(url, data);
        benchmark::DoNotOptimize(out);
    }
    // Comes after the loop because au points to the instance being released.
    NS_AU::CActionUrl::ReleaseInstance();
}
BENCHMARK(BM_ReplaceAllVariables)->Unit(benchmark::kMicrosecond);

}  // namespace
