// The dial-rule files' parse over any bytes, then the rules matched against
// numbers from the input. Input: a kind byte, a line byte, the file's bytes
// up to the first NUL, then up to four numbers, one a line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>

#include "DialRuleController.h"
#include "host/log.h"
#include "host/recorder.h"

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "dial-rules: %s\n", what);
    abort();
}

struct Rules {
    std::list<CRuleData*> list;
    ~Rules() { ReleaseDialRules(list); }
};

const DIAL_RULE kKinds[] = {DIAL_RULE_REPLACE, DIAL_RULE_DIALNOW, DIAL_RULE_BLOCKOUT};
const size_t kMaxNumbers = 4;
const size_t kMaxNumber = 32;
// Each match compiles its pattern: the first rules only go against the numbers.
const size_t kMaxMatched = 16;

// A pattern made by the transform: no "x" left, every "*" escaped or after a ".".
void CheckPattern(const std::string& p) {
    Check(!p.empty() && p.find('x') == std::string::npos, "an empty or untransformed pattern");
    for (size_t i = 0; i < p.size(); ++i)
        if (p[i] == '*') Check(i > 0 && (p[i - 1] == '\\' || p[i - 1] == '.'), "a bare * in a pattern");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (host::SetStderrLogLevel(-1), true);
    (void)quiet;
    if (size < 2) return 0;
    DIAL_RULE kind = kKinds[data[0] % 3];
    int line = data[1] % 8;
    const char* file = reinterpret_cast<const char*>(data + 2);
    size_t rest = size - 2;
    const void* nul = memchr(file, 0, rest);
    size_t fileSize = nul ? (size_t)(static_cast<const char*>(nul) - file) : rest;

    Rules rules;
    bool parsed = ParseDialRules(kind, file, fileSize, rules.list);
    Check(parsed || rules.list.empty(), "rules from bytes that do not parse");
    // Each rule stands for one element of at least four bytes ("<a/>").
    Check(rules.list.size() <= fileSize / 4, "more rules than the bytes hold");
    for (const CRuleData* r : rules.list) {
        CheckPattern(r->m_strPattern);
        Check(r->m_strReplace.empty() == (kind != DIAL_RULE_REPLACE), "a replacement outside a replace rule");
        for (int id : r->m_listLineId) Check(id != 0, "a line id 0");
    }

    std::list<CRuleData*> matched;
    for (CRuleData* r : rules.list) {
        if (matched.size() == kMaxMatched) break;
        matched.push_back(r);
    }
    const char* p = nul ? static_cast<const char*>(nul) + 1 : file + rest;
    const char* end = file + rest;
    for (size_t n = 0; n < kMaxNumbers && p < end; ++n) {
        const char* eol = static_cast<const char*>(memchr(p, '\n', (size_t)(end - p)));
        if (!eol) eol = end;
        std::string number(p, std::min((size_t)(eol - p), kMaxNumber));
        p = eol + 1;
        // A number is a C string to the matcher.
        number.resize(strnlen(number.c_str(), number.size()));
        const CRuleData* hit = FirstDialRuleMatch(matched, number, line);
        if (!hit) continue;
        Check(hit->IsValidLineId(line), "a rule of another line matched");
        if (kind == DIAL_RULE_REPLACE) {
            std::string result = ReplaceByDialRule(*hit, number);
            Check(result.size() < 1024, "a replaced number past its buffer");
        }
    }
    host::ClearEvents();
    return 0;
}
