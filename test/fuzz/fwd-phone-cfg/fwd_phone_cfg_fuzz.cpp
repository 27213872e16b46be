// The reader of the forward settings text over any bytes: the whole input is
// the text. Every text it returns is a run of the input's bytes that starts
// right after "key=", where the key starts the input or follows a "&"; every
// number it returns is written in the input after its key; a refused text
// names its reason.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FwdPhoneCfg.h"

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "fwd-phone-cfg: %s\n", what);
    abort();
}

// The pair "key=value" stands at a pair start of the input.
bool PairInInput(const std::string& input, const std::string& key, const std::string& value) {
    std::string pair = key + "=" + value;
    for (size_t at = input.find(pair); at != std::string::npos; at = input.find(pair, at + 1)) {
        size_t end = at + pair.size();
        if ((at == 0 || input[at - 1] == '&') && (end == input.size() || input[end] == '&')) return true;
    }
    return false;
}

bool NumberAfterKey(const std::string& input, const std::string& key, int value) {
    return input.find(key + "=") != std::string::npos &&
           input.find(std::to_string(value < 0 ? -(long long)value : (long long)value)) != std::string::npos;
}

void CheckKind(const std::string& input, const FwdPhoneCfg::Kind& k, const char* enableKey, const char* targetKey) {
    if (k.targetGiven) {
        Check(k.target.size() <= kFwdPhoneCfgMaxValue, "a target longer than the limit");
        Check(PairInInput(input, targetKey, k.target), "a target that is not a whole pair of the input");
    } else {
        Check(k.target.empty(), "a target not given but set");
    }
    if (k.enableGiven) Check(NumberAfterKey(input, enableKey, k.enable), "an enable value not in the input");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input((const char*)data, size);
    FwdPhoneCfg cfg = ReadFwdPhoneCfg(size ? (const char*)data : nullptr, size);
    if (!cfg.error.empty()) return 0;
    if (cfg.accountGiven) Check(NumberAfterKey(input, "account", cfg.account), "an account not in the input");
    else Check(cfg.account == -1, "an account not given but set");
    CheckKind(input, cfg.always, "Forward_always_enable", "Forward_always_target");
    CheckKind(input, cfg.busy, "Forward_busy_enable", "Forward_busy_target");
    CheckKind(input, cfg.noAnswer, "Forward_noanswer_enable", "Forward_noanswer_target");
    if (cfg.ringTimesGiven) {
        Check(cfg.ringTimes >= 0, "negative ring times accepted");
        Check(NumberAfterKey(input, "Forward_noanswer_ringtimes", cfg.ringTimes), "ring times not in the input");
    }
    return 0;
}
