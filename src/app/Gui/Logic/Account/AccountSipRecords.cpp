/*
 * Turns raw SIP stack data into strings and numbers under explicit length limits. ReadFailInfo
 * walks one pointer through its text with Literal and SkipBlanks, and a null from Literal means
 * that the pattern broke there. It needs NUL-terminated text, whereas ExtraText and FieldText
 * accept data without a NUL.
 */
#include "AccountSipRecords.h"

#include <climits>
#include <cstring>

#include "msgdefs/sip_records.h"

namespace account_sip {

namespace {
const size_t kMaxFailInfo = 255;

// Skips blanks like a blank in a scanf format.
const char* SkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
    return p;
}

// Returns the position just past lit, or null on a mismatch. A text shorter than lit is a mismatch
// too, as the comparison stops at its NUL.
const char* Literal(const char* p, const char* lit) {
    size_t n = strlen(lit);
    return strncmp(p, lit, n) == 0 ? p + n : nullptr;
}
}  // namespace

void ReadFailInfo(const char* text, int& id, std::string& reason) {
    reason.clear();
    if (!text) return;
    const char* p = Literal(text, "<info");
    if (p) p = Literal(SkipBlanks(p), "failid=\"");
    if (!p) return;
    p = SkipBlanks(p);
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return;
    long long value = 0;
    // Growth stops beyond INT_MAX + 1, so long digit runs cannot overflow, yet the remaining
    // digits are still consumed to reach the closing quote.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value <= (long long)INT_MAX + 1) value = value * 10 + (*p - '0');
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    // Stored before the quote is checked: a report cut off after the number still yields its id,
    // with an empty reason.
    id = (int)value;

    p = Literal(p, "\"");
    if (p) p = Literal(SkipBlanks(p), "failreason=\"");
    if (!p) return;
    size_t n = 0;
    while (p[n] && p[n] != '"' && n < kMaxFailInfo) ++n;
    reason.assign(p, n);
}

bool ExtraText(const void* data, int size, std::string& out) {
    if (!data || size <= 0) return false;
    const char* text = static_cast<const char*>(data);
    const void* nul = memchr(text, 0, (size_t)size);
    out.assign(text, nul ? (size_t)(static_cast<const char*>(nul) - text) : (size_t)size);
    return true;
}

unsigned VoiceMailReadCount(const void* data, int size) {
    unsigned read = 0;
    // Copied, not cast: the words need not be aligned.
    if (data && size >= 8) memcpy(&read, static_cast<const unsigned char*>(data) + 4, sizeof read);
    return read;
}

std::string FieldText(const char* field, size_t fieldSize) {
    return std::string(field, strnlen(field, fieldSize));
}

std::string PartyUser(const sipua_user_info_t& info) {
    return FieldText(info.user_name, sizeof info.user_name);
}

std::string PartyServer(const sipua_user_info_t& info) { return FieldText(info.server, sizeof info.server); }

}  // namespace account_sip
