// Regular expressions over PCRE2. Dial-plan patterns come from provisioning
// files: a pattern that backtracks without end is stopped by the limits and
// counts as an error, it never blocks the GUI thread.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "gui/regexp.h"

#include <pcre2.h>

#include <cstring>
#include <memory>
#include <string>

#include "host/log.h"

namespace {

const uint32_t kMatchLimit = 100000;
const uint32_t kDepthLimit = 1000;
const PCRE2_SIZE kHeapLimitKiB = 1024;

struct CodeDeleter {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};
struct MatchContextDeleter {
    void operator()(pcre2_match_context* m) const { pcre2_match_context_free(m); }
};

std::string ErrorText(int code) {
    PCRE2_UCHAR buf[256];
    if (pcre2_get_error_message(code, buf, sizeof buf) < 0) return "error " + std::to_string(code);
    return reinterpret_cast<const char*>(buf);
}

// Compiled for a whole-text match: anchored at both ends.
std::unique_ptr<pcre2_code, CodeDeleter> Compile(const char* pattern) {
    int err = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                                     PCRE2_ANCHORED | PCRE2_ENDANCHORED, &err, &offset, nullptr);
    if (!code)
        host::LogLine("gui", 4,
                      std::string("regExp: pattern [") + pattern + "] does not compile at " +
                          std::to_string(offset) + ": " + ErrorText(err));
    return std::unique_ptr<pcre2_code, CodeDeleter>(code);
}

std::unique_ptr<pcre2_match_context, MatchContextDeleter> Limits() {
    pcre2_match_context* ctx = pcre2_match_context_create(nullptr);
    if (ctx) {
        pcre2_set_match_limit(ctx, kMatchLimit);
        pcre2_set_depth_limit(ctx, kDepthLimit);
        pcre2_set_heap_limit(ctx, kHeapLimitKiB);
    }
    return std::unique_ptr<pcre2_match_context, MatchContextDeleter>(ctx);
}

}  // namespace

int regExp_IsMatchedExact(const char* pattern, const char* text) {
    if (!pattern || !text) return -1;
    auto code = Compile(pattern);
    auto ctx = Limits();
    if (!code || !ctx) return -1;
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> md(
        pcre2_match_data_create_from_pattern(code.get(), nullptr));
    if (!md) return -1;
    int rc = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(text), std::strlen(text), 0, 0, md.get(),
                         ctx.get());
    if (rc >= 0) return 0;
    if (rc == PCRE2_ERROR_NOMATCH) return 1;
    host::LogLine(
        "gui", 4,
        std::string("regExp: matching [") + text + "] against [" + pattern + "] failed: " + ErrorText(rc));
    return -1;
}

int regExp_Replace(const char* pattern, const char* text, const char* replacement, char* buf, int size) {
    if (!buf || size <= 0) return -1;
    buf[0] = '\0';
    if (!pattern || !text || !replacement) return -1;
    auto code = Compile(pattern);
    auto ctx = Limits();
    if (!code || !ctx) return -1;
    PCRE2_SIZE outLen = (PCRE2_SIZE)size;
    int rc = pcre2_substitute(code.get(), reinterpret_cast<PCRE2_SPTR>(text), std::strlen(text), 0, 0,
                              nullptr, ctx.get(), reinterpret_cast<PCRE2_SPTR>(replacement),
                              PCRE2_ZERO_TERMINATED, reinterpret_cast<PCRE2_UCHAR*>(buf), &outLen);
    if (rc > 0) return 0;
    // No match leaves a copy of the text in buf; failures may leave part of a result.
    buf[0] = '\0';
    if (rc == 0 || rc == PCRE2_ERROR_NOMATCH) return 1;
    host::LogLine("gui", 4,
                  std::string("regExp: replacing [") + pattern + "] by [" + replacement + "] in [" + text +
                      "] failed: " + ErrorText(rc));
    return -1;
}
