// The dial plan's questions over rule files of 10, 100 and 1000 rules, a hit
// on the last rule and a miss, and the load of such files; beside a bare
// PCRE2 compile-and-match loop over the same patterns and a bare match loop
// over them compiled once; and the parse functions
// of the fuzz targets: the rule files' parse from bytes, the park notice's and
// SIP stack records' readers.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <benchmark/benchmark.h>
#include <pcre2.h>

#include <cstddef>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "DialRuleController.h"
#include "PagingRecord.h"
#include "SipRecords.h"
#include "talklogic_api.h"
#include "bench_platform.h"
#include "plat/plat_fs.h"

namespace {

// Rule i matches "9" + i + three more characters.
std::string RuleText(int i) { return "9" + std::to_string(i) + "xxx"; }
std::string LastHit(int n) { return "9" + std::to_string(n - 1) + "123"; }
const char kMiss[] = "5551234";

void WriteRules(int n) {
    std::string plan = "<dialrule>", now = "<dialnow>", block = "<dialblock>";
    for (int i = 0; i < n; ++i) {
        plan += "<Data Prefix=\"" + RuleText(i) + "\" Replace=\"0$0\"/>";
        now += "<Data DialNowRule=\"" + RuleText(i) + "\"/>";
        block += "<data rule=\"" + RuleText(i) + "\"/>";
    }
    plat_fs::WriteFileAtomic("/config/data/DialPlan.xml", plan + "</dialrule>");
    plat_fs::WriteFileAtomic("/config/data/DialNow.xml", now + "</dialnow>");
    plat_fs::WriteFileAtomic("/config/data/DialBlock.xml", block + "</dialblock>");
}

CDialRuleController& Loaded(int n) {
    bench::FreshPlatform();
    WriteRules(n);
    static CDialRuleController rules;
    rules.LoadDialRule(DIAL_RULE_ALL);
    return rules;
}

void BM_IsDialNowNumber(benchmark::State& state) {
    int n = (int)state.range(0);
    CDialRuleController& rules = Loaded(n);
    const std::string number = state.range(1) ? LastHit(n) : kMiss;
    for (auto _ : state) benchmark::DoNotOptimize(rules.IsDialNowNumber(number, 0));
}
BENCHMARK(BM_IsDialNowNumber)->ArgsProduct({{10, 100, 1000}, {1, 0}});

void BM_GetReplaceNumber(benchmark::State& state) {
    int n = (int)state.range(0);
    CDialRuleController& rules = Loaded(n);
    const std::string number = state.range(1) ? LastHit(n) : kMiss;
    std::string out;
    for (auto _ : state) benchmark::DoNotOptimize(rules.GetReplaceNumber(number, out, true, 0));
}
BENCHMARK(BM_GetReplaceNumber)->ArgsProduct({{10, 100, 1000}, {1, 0}});

void BM_IsBlockOutNumber(benchmark::State& state) {
    int n = (int)state.range(0);
    CDialRuleController& rules = Loaded(n);
    const std::string number = state.range(1) ? LastHit(n) : kMiss;
    for (auto _ : state) benchmark::DoNotOptimize(rules.IsBlockOutNumber(number, 0));
}
BENCHMARK(BM_IsBlockOutNumber)->ArgsProduct({{10, 100, 1000}, {1, 0}});

void BM_LoadDialRules(benchmark::State& state) {
    int n = (int)state.range(0);
    CDialRuleController& rules = Loaded(n);
    for (auto _ : state) rules.LoadDialRule(DIAL_RULE_ALL);
}
BENCHMARK(BM_LoadDialRules)->Arg(10)->Arg(100)->Arg(1000);

// The baseline: each pattern compiled and matched whole, as the rules do it.
void BM_BarePcre2(benchmark::State& state) {
    int n = (int)state.range(0);
    std::vector<std::string> patterns;
    for (int i = 0; i < n; ++i) {
        std::string p = RuleText(i);
        CDialRuleController::TransformString(p);
        patterns.push_back(p);
    }
    const std::string number = state.range(1) ? LastHit(n) : kMiss;
    pcre2_match_data* md = pcre2_match_data_create(4, nullptr);
    for (auto _ : state) {
        for (const std::string& p : patterns) {
            int err;
            PCRE2_SIZE off;
            pcre2_code* re = pcre2_compile((PCRE2_SPTR)p.c_str(), p.size(), PCRE2_ANCHORED | PCRE2_ENDANCHORED, &err,
                                           &off, nullptr);
            int rc = re ? pcre2_match(re, (PCRE2_SPTR)number.c_str(), number.size(), 0, 0, md, nullptr) : -1;
            pcre2_code_free(re);
            if (rc >= 0) break;
        }
    }
    pcre2_match_data_free(md);
}
BENCHMARK(BM_BarePcre2)->ArgsProduct({{10, 100, 1000}, {1, 0}});

// The same with each pattern compiled once, as the regular-expression
// service keeps them: only the matches are timed.
void BM_BarePcre2Compiled(benchmark::State& state) {
    int n = (int)state.range(0);
    std::vector<pcre2_code*> codes;
    for (int i = 0; i < n; ++i) {
        std::string p = RuleText(i);
        CDialRuleController::TransformString(p);
        int err;
        PCRE2_SIZE off;
        codes.push_back(pcre2_compile((PCRE2_SPTR)p.c_str(), p.size(), PCRE2_ANCHORED | PCRE2_ENDANCHORED, &err,
                                      &off, nullptr));
    }
    const std::string number = state.range(1) ? LastHit(n) : kMiss;
    pcre2_match_data* md = pcre2_match_data_create(4, nullptr);
    for (auto _ : state) {
        for (pcre2_code* re : codes)
            if (re && pcre2_match(re, (PCRE2_SPTR)number.c_str(), number.size(), 0, 0, md, nullptr) >= 0) break;
    }
    pcre2_match_data_free(md);
    for (pcre2_code* re : codes) pcre2_code_free(re);
}
BENCHMARK(BM_BarePcre2Compiled)->ArgsProduct({{10, 100, 1000}, {1, 0}});

bench::Beside dial_now("BM_IsDialNowNumber/1000/1", "BM_BarePcre2/1000/1");
bench::Beside dial_now_miss("BM_IsDialNowNumber/1000/0", "BM_BarePcre2/1000/0");
bench::Beside replace("BM_GetReplaceNumber/1000/1", "BM_BarePcre2/1000/1");
bench::Beside block("BM_IsBlockOutNumber/10/1", "BM_BarePcre2/10/1");
bench::Beside dial_now_compiled("BM_IsDialNowNumber/1000/1", "BM_BarePcre2Compiled/1000/1");
bench::Beside dial_now_miss_compiled("BM_IsDialNowNumber/1000/0", "BM_BarePcre2Compiled/1000/0");
bench::Beside replace_compiled("BM_GetReplaceNumber/1000/1", "BM_BarePcre2Compiled/1000/1");

}  // namespace

namespace {
// The park notice's reader (a fuzz target's parse function).
void BM_DecodeParkNotify(benchmark::State& state) {
    const std::string data = EncodeParkNotify("1001", "Bob Jones");
    DataParkNotify notice;
    for (auto _ : state) benchmark::DoNotOptimize(DecodeParkNotify(data.data(), (int)data.size(), notice));
}
BENCHMARK(BM_DecodeParkNotify);
}  // namespace

namespace {
// The dial-rule parse from bytes (a fuzz target's parse function), 100 rules.
void BM_ParseDialRules(benchmark::State& state) {
    std::string plan = "<dialrule>";
    for (int i = 0; i < 100; ++i) plan += "<Data Prefix=\"" + RuleText(i) + "\" Replace=\"0$0\" LineID=\"1,2\"/>";
    plan += "</dialrule>";
    std::list<CRuleData*> rules;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseDialRules(DIAL_RULE_REPLACE, plan.data(), plan.size(), rules));
        ReleaseDialRules(rules);
    }
}
BENCHMARK(BM_ParseDialRules);

// Call control's readers of SIP stack extra data (the sip-records target's).
std::vector<unsigned char> CallerBytes() {
    sipua_ext_user_info_t rec;
    std::memset(&rec, 0, sizeof rec);
    rec.party = MakeSipUserInfo("Bob Jones", "1002", "pbx.example.com");
    std::strcpy(rec.alert_info, "ringtone-3");
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&rec);
    return std::vector<unsigned char>(p, p + sizeof rec);
}

void BM_ReadCallerRecord(benchmark::State& state) {
    const std::vector<unsigned char> data = CallerBytes();
    sipua_ext_user_info_t rec;
    for (auto _ : state) benchmark::DoNotOptimize(talk_sip::ReadCallerRecord(data.data(), (int)data.size(), rec));
}
BENCHMARK(BM_ReadCallerRecord);

void BM_ReadParty(benchmark::State& state) {
    const std::vector<unsigned char> data = CallerBytes();
    sipua_user_info_t party;
    for (auto _ : state) benchmark::DoNotOptimize(talk_sip::ReadParty(data.data(), (int)data.size(), party));
}
BENCHMARK(BM_ReadParty);

void BM_ReadMediaBlock(benchmark::State& state) {
    // One byte in: the block is not aligned, as extra data need not be.
    std::vector<unsigned char> data(sizeof(VOICE_PARAM) + 1, 0x20);
    VOICE_PARAM block;
    for (auto _ : state)
        benchmark::DoNotOptimize(talk_sip::ReadMediaBlock(data.data() + 1, (int)sizeof(VOICE_PARAM), block));
}
BENCHMARK(BM_ReadMediaBlock);

void BM_ReadMakeCall(benchmark::State& state) {
    const char text[] = "sip:1002@pbx.example.com&local_number=1001";
    talk_sip::MakeCallRequest request;
    for (auto _ : state) {
        talk_sip::ReadMakeCall(text, (int)sizeof text, 2, request);
        benchmark::DoNotOptimize(request);
    }
}
BENCHMARK(BM_ReadMakeCall);

void BM_ExtraText(benchmark::State& state) {
    const char text[] = "Busy Here\0stray bytes";
    for (auto _ : state) benchmark::DoNotOptimize(talk_sip::ExtraText(text, (int)sizeof text));
}
BENCHMARK(BM_ExtraText);
}  // namespace

namespace {
// The paging record's reader (the paging-record target's), one byte in.
void BM_ReadPagingRecord(benchmark::State& state) {
    std::vector<unsigned char> data(sizeof(PAGING_PARAM_T) + 1, 0);
    std::memcpy(data.data() + 1 + offsetof(PAGING_PARAM_T, multicastIP), "224.0.1.10", 10);
    PAGING_PARAM_T page;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadPagingRecord(data.data() + 1, (int)sizeof(PAGING_PARAM_T), page));
}
BENCHMARK(BM_ReadPagingRecord);
}  // namespace
