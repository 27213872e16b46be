/*
 * Copies untyped bytes into whole key_status records, rebuilding each one field by field so that
 * both of its texts end in a NUL.
 */
#include "KeyStatusRecords.h"

#include <cstring>

namespace {
// At most 99 characters and a NUL; true when the text had no NUL of its own.
bool CopyBounded(char (&to)[100], const char* from) {
    size_t n = strnlen(from, sizeof to);
    // 100 bytes without a NUL give n = 100, which is then kept as 99 characters and the NUL.
    bool cut = n == sizeof to;
    if (cut) n = sizeof to - 1;
    memcpy(to, from, n);
    memset(to + n, 0, sizeof to - n);
    return cut;
}
}  // namespace

KeyStatusRead ReadKeyStatusRecords(const void* data, size_t size) {
    KeyStatusRead out;
    if (!data) return out;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    size_t count = size / sizeof(key_status);
    out.trailing = size % sizeof(key_status);
    out.records.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        key_status raw;
        // Copied rather than cast, because the bytes may not be aligned for a key_status.
        memcpy(&raw, p + i * sizeof raw, sizeof raw);
        key_status r;
        r.key = raw.key;
        r.line = raw.line;
        r.status = raw.status;
        out.unterminated += CopyBounded(r.remote, raw.remote) ? 1 : 0;
        out.unterminated += CopyBounded(r.name, raw.name) ? 1 : 0;
        out.records.push_back(r);
    }
    return out;
}
