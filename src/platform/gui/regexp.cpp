// Regular expressions over PCRE2. Dial-plan patterns come from provisioning
// files: a pattern that backtracks without end is stopped by the limits and
// counts as an error, it never blocks the GUI thread.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "gui/regexp.h"

#include <pcre2.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

// Shared by every thread: a match only reads it.
pcre2_match_context* Limits() {
    static const std::unique_ptr<pcre2_match_context, MatchContextDeleter> ctx([] {
        pcre2_match_context* c = pcre2_match_context_create(nullptr);
        if (c) {
            pcre2_set_match_limit(c, kMatchLimit);
            pcre2_set_depth_limit(c, kDepthLimit);
            pcre2_set_heap_limit(c, kHeapLimitKiB);
        }
        return c;
    }());
    return ctx.get();
}

// A pattern as compiled once: a dial plan asks the same patterns again and
// again (every rule at each typed digit). Kept per thread with its match
// data, so no lock is taken and nothing is shared but the compiled code.
struct Compiled {
    std::string text;
    std::unique_ptr<pcre2_code, CodeDeleter> code;
    uint32_t pairs = 1;        // the whole match and each group
    Compiled* next = nullptr;  // the pattern asked after this one last time
};

// Open addressing: a look-up reads one slot array, not a chain of nodes.
struct Slot {
    uint64_t hash = 0;
    Compiled* entry = nullptr;
};

struct ThreadCache {
    std::vector<std::unique_ptr<Compiled>> kept;
    std::vector<Slot> slots;  // a power of two, at most half full
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> data;
    uint32_t dataPairs = 0;
    Compiled* last = nullptr;  // the pattern asked last
};

// Bounds the memory patterns from provisioning can take; a full cache starts over.
const size_t kKeptPatterns = 4096;

// FNV-1a; also measures the pattern.
uint64_t HashOf(const char* pattern, size_t& length) {
    uint64_t h = 1469598103934665603ULL;
    const char* p = pattern;
    for (; *p; ++p) h = (h ^ (unsigned char)*p) * 1099511628211ULL;
    length = (size_t)(p - pattern);
    return h;
}

void Insert(ThreadCache& cache, uint64_t hash, Compiled* entry) {
    size_t mask = cache.slots.size() - 1;
    size_t i = hash & mask;
    while (cache.slots[i].entry) i = (i + 1) & mask;
    cache.slots[i] = Slot{hash, entry};
}

void Keep(ThreadCache& cache, uint64_t hash, std::unique_ptr<Compiled> c) {
    if (cache.kept.size() >= kKeptPatterns) {
        cache.kept.clear();
        cache.slots.clear();
        cache.last = nullptr;
    }
    if (2 * (cache.kept.size() + 1) > cache.slots.size()) {
        cache.slots.assign(cache.slots.empty() ? 64 : 2 * cache.slots.size(), Slot());
        for (const auto& k : cache.kept) {
            size_t length;
            Insert(cache, HashOf(k->text.c_str(), length), k.get());
        }
    }
    Insert(cache, hash, c.get());
    cache.kept.push_back(std::move(c));
}

// The compiled pattern with this thread's match data, room made for every
// group; a null pattern when it does not compile. Such a pattern is not
// kept, so its error is logged at each use.
struct Prepared {
    const Compiled* compiled = nullptr;
    pcre2_match_data* data = nullptr;
};

// Stops at the first difference, so a shorter pattern is never read past its end.
bool SameText(const Compiled& c, const char* pattern) {
    const char* text = c.text.c_str();
    size_t i = 0;
    for (; text[i]; ++i)
        if (pattern[i] != text[i]) return false;
    return pattern[i] == '\0';
}

Compiled* Lookup(const ThreadCache& cache, const char* pattern, uint64_t hash, size_t length) {
    if (cache.slots.empty()) return nullptr;
    size_t mask = cache.slots.size() - 1;
    for (size_t i = hash & mask; cache.slots[i].entry; i = (i + 1) & mask) {
        Compiled* e = cache.slots[i].entry;
        if (cache.slots[i].hash == hash && e->text.size() == length &&
            std::memcmp(e->text.data(), pattern, length) == 0)
            return e;
    }
    return nullptr;
}

Prepared Prepare(const char* pattern) {
    thread_local ThreadCache cache;
    // A dial plan asks its patterns in the same order each time: the one
    // that followed the last pattern before is tried first, without a hash.
    Compiled* found = cache.last ? cache.last->next : nullptr;
    if (!found || !SameText(*found, pattern)) {
        size_t length;
        uint64_t hash = HashOf(pattern, length);
        found = Lookup(cache, pattern, hash, length);
        if (!found) {
            auto code = Compile(pattern);
            if (!code) return Prepared();
            auto c = std::make_unique<Compiled>();
            c->text.assign(pattern, length);
            uint32_t groups = 0;
            if (pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &groups) == 0) c->pairs = groups + 1;
            c->code = std::move(code);
            found = c.get();
            Keep(cache, hash, std::move(c));  // may start over, forgetting the last pattern
        }
        if (cache.last) cache.last->next = found;
    }
    cache.last = found;
    if (!cache.data || cache.dataPairs < found->pairs) {
        cache.data.reset(pcre2_match_data_create(found->pairs, nullptr));
        cache.dataPairs = cache.data ? found->pairs : 0;
    }
    return Prepared{found, cache.data.get()};
}

}  // namespace

int regExp_IsMatchedExact(const char* pattern, const char* text) {
    if (!pattern || !text) return -1;
    Prepared p = Prepare(pattern);
    pcre2_match_context* ctx = Limits();
    if (!p.compiled || !p.data || !ctx) return -1;
    int rc = pcre2_match(p.compiled->code.get(), reinterpret_cast<PCRE2_SPTR>(text), std::strlen(text), 0, 0,
                         p.data, ctx);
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
    Prepared p = Prepare(pattern);
    pcre2_match_context* ctx = Limits();
    if (!p.compiled || !p.data || !ctx) return -1;
    PCRE2_SIZE outLen = (PCRE2_SIZE)size;
    int rc = pcre2_substitute(p.compiled->code.get(), reinterpret_cast<PCRE2_SPTR>(text), std::strlen(text),
                              0, 0, p.data, ctx, reinterpret_cast<PCRE2_SPTR>(replacement),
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
