#include "FwdPhoneCfg.h"

#include <climits>
#include <cstring>

namespace {

// The value of the first pair "key=value" that starts a pair; false when none.
bool FindValue(const char* data, size_t size, const char* key, const char*& value, size_t& length) {
    size_t keyLen = strlen(key);
    size_t pos = 0;
    while (pos <= size) {
        size_t end = pos;
        while (end < size && data[end] != '&') ++end;
        if (end - pos > keyLen && memcmp(data + pos, key, keyLen) == 0 && data[pos + keyLen] == '=') {
            value = data + pos + keyLen + 1;
            length = end - pos - keyLen - 1;
            return true;
        }
        pos = end + 1;
    }
    return false;
}

// An optional sign and decimal digits, as much as the value holds; blanks
// before are skipped. False when no digit follows or the number overflows.
bool ParseInt(const char* v, size_t n, int& out, bool& overflow) {
    size_t i = 0;
    while (i < n && (v[i] == ' ' || v[i] == '\t')) ++i;
    bool negative = false;
    if (i < n && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
    if (i >= n || v[i] < '0' || v[i] > '9') return false;
    long long value = 0;
    for (; i < n && v[i] >= '0' && v[i] <= '9'; ++i) {
        value = value * 10 + (v[i] - '0');
        if (value > (long long)INT_MAX + 1) {
            overflow = true;
            return false;
        }
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) {
        overflow = true;
        return false;
    }
    out = (int)value;
    return true;
}

struct Reader {
    const char* data;
    size_t size;
    std::string& error;

    bool Value(const char* key, const char*& v, size_t& n) {
        if (!FindValue(data, size, key, v, n)) return false;
        if (n > kFwdPhoneCfgMaxValue && error.empty()) error = std::string("value of ") + key + " too long";
        return true;
    }
    bool Int(const char* key, int& out) {
        const char* v;
        size_t n;
        if (!Value(key, v, n)) return false;
        bool overflow = false;
        if (ParseInt(v, n, out, overflow)) return true;
        if (overflow && error.empty()) error = std::string("value of ") + key + " out of range";
        return false;
    }
    bool Text(const char* key, std::string& out) {
        const char* v;
        size_t n;
        if (!Value(key, v, n)) return false;
        out.assign(v, n);
        return true;
    }
    void Kind(FwdPhoneCfg::Kind& k, const char* enableKey, const char* targetKey) {
        k.enableGiven = Int(enableKey, k.enable);
        k.targetGiven = Text(targetKey, k.target);
    }
};

}  // namespace

FwdPhoneCfg ReadFwdPhoneCfg(const char* data, size_t size) {
    FwdPhoneCfg cfg;
    if (!data) size = 0;
    Reader r{data ? data : "", size, cfg.error};
    cfg.accountGiven = r.Int("account", cfg.account);
    if (!cfg.accountGiven) cfg.account = -1;
    r.Kind(cfg.always, "Forward_always_enable", "Forward_always_target");
    r.Kind(cfg.busy, "Forward_busy_enable", "Forward_busy_target");
    r.Kind(cfg.noAnswer, "Forward_noanswer_enable", "Forward_noanswer_target");
    cfg.ringTimesGiven = r.Int("Forward_noanswer_ringtimes", cfg.ringTimes);
    if (cfg.ringTimesGiven && cfg.ringTimes < 0 && cfg.error.empty()) cfg.error = "negative ring times";
    return cfg;
}
