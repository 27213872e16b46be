// An account's label, read from the store at every call, beside a bare
// hash-map look-up of the label's key; the readers of SIP stack extra data.
#include <benchmark/benchmark.h>

#include <string>

#include "Account.h"
#include "AccountSipRecords.h"
#include "bench_platform.h"
#include "msgdefs/sip_records.h"
#include "plat/plat_fs.h"

namespace {

// Times the read of an account's label and the small account_sip readers. The label benchmark
// writes a config file, loads it into a CAccount and checks the label before the loop starts,
// while its baseline finds the same text in a bare map. The other benchmarks build their input
// ahead of the loop and hand each result to DoNotOptimize, so the call under test cannot be
// dropped as unused.
const char* const kAccountFile = "/config/user/voip/sipAccount0.cfg";

void BM_AccountGetLabel(benchmark::State& state) {
    bench::FreshPlatform();
    const std::string text = "[account]\nEnable=1\nUserName=2001\nLabel=Front desk\n";
    if (!plat_fs::WriteFile(kAccountFile, text.data(), text.size())) {
        state.SkipWithError("cannot write the account file");
        return;
    }
    CAccount account;
    account.LoadAccountFromConfig(kAccountFile, 0);
    // Without this check a failed load would still give a figure, but for reading some other
    // label.
    if (account.GetLabel() != "Front desk") {
        state.SkipWithError("the label did not read back");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(account.GetLabel());
}
BENCHMARK(BM_AccountGetLabel);

void BM_MapGetLabel(benchmark::State& state) {
    const auto m = bench::BareStore({{"AccountLabel@0", "Front desk"}});
    const std::string key = "AccountLabel@0";
    // The result of find is dereferenced unchecked, which holds because key repeats the one entry
    // put into the map above.
    for (auto _ : state) benchmark::DoNotOptimize(std::string(m.find(key)->second));
}
BENCHMARK(BM_MapGetLabel);

void BM_ExtraText(benchmark::State& state) {
    // The array is 38 bytes long: 10 of text, a zero, 26 stray bytes and the closing zero. Passing
    // sizeof instead of strlen is what lets the stray part reach the reader.
    const char data[] = "Registered\0stray bytes after the text";
    std::string text;
    for (auto _ : state) {
        account_sip::ExtraText(data, (int)sizeof data, text);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ExtraText);

void BM_VoiceMailReadCount(benchmark::State& state) {
    // Taken as little-endian 32-bit words, these bytes are 3 and 7.
    const unsigned char words[8] = {3, 0, 0, 0, 7, 0, 0, 0};
    for (auto _ : state) benchmark::DoNotOptimize(account_sip::VoiceMailReadCount(words, (int)sizeof words));
}
BENCHMARK(BM_VoiceMailReadCount);

void BM_PartyUserAndServer(benchmark::State& state) {
    const sipua_user_info_t party = MakeSipUserInfo("Front desk", "2001", "pbx.example.net");
    for (auto _ : state) {
        benchmark::DoNotOptimize(account_sip::PartyUser(party));
        benchmark::DoNotOptimize(account_sip::PartyServer(party));
    }
}
BENCHMARK(BM_PartyUserAndServer);

void BM_ReadFailInfo(benchmark::State& state) {
    const char text[] = "<info failid=\"403\" failreason=\"Forbidden\"/>";
    int id = 0;
    std::string reason;
    for (auto _ : state) {
        account_sip::ReadFailInfo(text, id, reason);
        benchmark::DoNotOptimize(reason);
    }
}
BENCHMARK(BM_ReadFailInfo);

// The pair is given as strings, so renaming either benchmark function means changing them here
// too.
bench::Beside label_read("BM_AccountGetLabel", "BM_MapGetLabel");

}  // namespace
