/*
 * Turns call-info text into a list of shared-line appearances. ReadCallInfo cuts the text at
 * commas, and ReadAppearance cuts each piece at semicolons and collects URI, index and state in
 * whatever order they come. The URI value goes through ReadAppearanceUri, which recognises several
 * quoting styles, and the state through a name table. Parsing works on views into the caller's
 * buffer, which must stay valid during the call; results are copied into strings of limited
 * length.
 */
#include "SCACallInfo.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "rir/rir_misc.h"

namespace sca {

namespace {

constexpr int kLogModule = 53;

struct StateName {
    BLF_STATUS_CODE status;
    const char* name;
};
// Names are compared whole and with case, so "held" cannot match "held-private" and the order of
// the rows does not matter.
constexpr StateName kStates[] = {
    {CN_BLA_STATUS_IDLE, "idle"},
    {CN_BLA_STATUS_SEIZED, "seized"},
    {CN_BLA_STATUS_PROGRESSING, "progressing"},
    {CN_BLA_STATUS_ALERTING, "alerting"},
    {CN_BLA_STATUS_ACTIVE, "active"},
    {CN_BLA_STATUS_HELD, "held"},
    {CN_BLA_STATUS_HELD_PRIVATE, "held-private"},
    {CN_BLA_STATUS_BRIDGE_ACTIVE, "bridge-active"},
    {CN_BLA_STATUS_BRIDGE_HELD, "bridge-held"},
};

// A view into the input; every text read lies within it.
struct Span {
    const char* p;
    size_t n;
    bool StartsWith(const char* prefix) const {
        const size_t k = strlen(prefix);
        // The length test comes first so that memcmp never reads past the end of the view.
        return n >= k && memcmp(p, prefix, k) == 0;
    }
    // An offset at or beyond the end yields an empty view at the end, so callers may skip a
    // separator without checking first.
    Span From(size_t i) const { return i >= n ? Span{p + n, 0} : Span{p + i, n - i}; }
    size_t Find(char c) const {
        const void* at = n ? memchr(p, c, n) : nullptr;
        // Not found is reported as n, the length. Callers compare with n, and cutting at the
        // result then keeps the whole text.
        return at ? (size_t)((const char*)at - p) : n;
    }
    size_t Find(const char* needle) const {
        const size_t k = strlen(needle);
        // The test k <= n must precede n - k: the type is unsigned, so with n = 3 and k = 15 the
        // difference would wrap to a huge value.
        for (size_t i = 0; k <= n && i <= n - k; ++i)
            if (memcmp(p + i, needle, k) == 0) return i;
        return n;
    }
};

std::string Cut(Span s, size_t limit) { return std::string(s.p, s.n < limit ? s.n : limit); }

// The URI field: leading white space skipped, read up to the next white
// space, cut at its first '>'. False when it is empty.
bool ReadUriField(Span s, std::string& uri) {
    size_t i = 0;
    while (i < s.n && isspace((unsigned char)s.p[i])) ++i;
    size_t end = i;
    while (end < s.n && !isspace((unsigned char)s.p[end])) ++end;
    if (end == i) return false;
    Span token{s.p + i, end - i};
    // Without a '>' the token stays whole. For "sip:12@h> x" the token is "sip:12@h>" and the
    // result "sip:12@h".
    token.n = token.Find('>');
    uri = Cut(token, kMaxUri);
    return true;
}

// The display up to the stop character, then the closing text; false when the
// display is empty or the closing text is missing.
bool ReadQuotedStyle(Span s, char stop, const char* closing, std::string& display, std::string& uri) {
    const size_t end = s.Find(stop);
    if (end == 0 || end == s.n) return false;
    Span rest = s.From(end);
    if (!rest.StartsWith(closing)) return false;
    // Read into a local first, so display and uri change only once the whole style has matched.
    std::string u;
    if (!ReadUriField(rest.From(strlen(closing)), u)) return false;
    display = Cut(Span{s.p, end}, kMaxDisplay);
    uri = u;
    return true;
}

// Skips white space, takes an optional sign and stops at the first non-digit: " +7x" gives 7. On
// failure index is left alone.
bool ReadIndex(Span s, int& index) {
    size_t i = 0;
    while (i < s.n && isspace((unsigned char)s.p[i])) ++i;
    bool negative = false;
    if (i < s.n && (s.p[i] == '+' || s.p[i] == '-')) negative = s.p[i++] == '-';
    if (i >= s.n || !isdigit((unsigned char)s.p[i])) return false;
    long long value = 0;
    for (; i < s.n && isdigit((unsigned char)s.p[i]); ++i) {
        value = value * 10 + (s.p[i] - '0');
        // Checked after each digit, so value cannot overflow the long long however many digits
        // follow.
        if (value > INT_MAX) return false;
    }
    index = negative ? -(int)value : (int)value;
    return true;
}

// Appends at most one appearance. Fields that are absent keep their defaults, and if a parameter
// is repeated, the later usable one wins.
void ReadAppearance(Span text, std::vector<CallInfoAppearance>& out) {
    CallInfoAppearance a;
    // fits decides whether the appearance is dropped; number only selects the wording of the log
    // line.
    bool number = true;
    bool fits = true;
    while (true) {
        const size_t end = text.Find(';');
        Span param{text.p, end};
        static const char kUri[] = "appearance-uri=";
        static const char kIndex[] = "appearance-index=";
        static const char kState[] = "appearance-state=";
        size_t at;
        // The key is searched for anywhere in the parameter, so white space in front of it does no
        // harm.
        if ((at = param.Find(kUri)) != param.n) {
            Span value = param.From(at + sizeof kUri - 1);
            if (!ReadAppearanceUri(value.p, value.n, a.display, a.uri))
                app_log(kLogModule, 4, "[SCA] appearance-uri matches no style, kept Unknown\n");
        } else if ((at = param.Find(kIndex)) != param.n) {
            Span value = param.From(at + sizeof kIndex - 1);
            int index = 0;
            if (ReadIndex(value, index)) {
                a.index = index;
                // A usable index clears the mark left by an earlier bad one in the same
                // appearance.
                number = fits = true;
            } else {
                // Not a number, or one that does not fit an int.
                bool digits = false;
                // Tells the two failures apart for the log: "99999999999" contains digits and is
                // reported as out of range, "abc" as no number.
                for (size_t i = 0; i < value.n && !digits; ++i) digits = isdigit((unsigned char)value.p[i]) != 0;
                number = digits;
                fits = false;
                a.index = 0;
            }
        } else if ((at = param.Find(kState)) != param.n) {
            Span value = param.From(at + sizeof kState - 1);
            a.status = StatusOfStateName(value.p, value.n);
            // The appearance is kept with the unknown status. The log gives an explicit length
            // because the value does not end in a NUL.
            if (a.status == CN_BLA_STATUS_UNKOWN)
                app_log(kLogModule, 4, "[SCA] unknown appearance-state [%.*s]\n", (int)(value.n < 32 ? value.n : 32),
                        value.p);
        }
        if (end == text.n) break;
        text = text.From(end + 1);
    }
    if (!fits) {
        app_log(kLogModule, 4, number ? "[SCA] appearance-index out of range, skipped\n"
                                      : "[SCA] appearance-index is no number, skipped\n");
        return;
    }
    // Also catches an appearance with no index parameter at all, since its index is still the
    // default 0.
    if (a.index < 1 || a.index > kMaxAppearanceIndex) {
        app_log(kLogModule, 4, "[SCA] appearance-index %d skipped\n", a.index);
        return;
    }
    out.push_back(std::move(a));
}

}  // namespace

BLF_STATUS_CODE StatusOfStateName(const char* name, size_t length) {
    for (const StateName& s : kStates)
        if (strlen(s.name) == length && memcmp(s.name, name, length) == 0) return s.status;
    return CN_BLA_STATUS_UNKOWN;
}

bool ReadAppearanceUri(const char* value, size_t length, std::string& display, std::string& uri) {
    Span s{value, length};
    // Drops the quote that closes the whole value, so the style checks below deal only with the
    // opening quotes.
    if (s.n && s.p[s.n - 1] == '"') --s.n;
    std::string d, u;
    if (s.StartsWith("\"\"\"<")) {
        // This style has no display name; the offset 4 skips three quotes and the '<'.
        if (!ReadUriField(s.From(4), u)) return false;
    } else if (s.StartsWith("\"\"") && !s.StartsWith("\"\"\"")) {
        // Between the second and the third double quote.
        if (!ReadQuotedStyle(s.From(2), '"', "\"<", d, u)) return false;
    } else if (s.StartsWith("\"\\\"")) {
        // Up to the next backslash, then the escaped closing quote.
        if (!ReadQuotedStyle(s.From(3), '\\', "\\\"<", d, u)) return false;
    } else if (s.StartsWith("\"<")) {
        if (!ReadUriField(s.From(2), u)) return false;
    } else {
        return false;
    }
    // In the styles without a display name d is empty, and that replaces the default "Unknown".
    display = d;
    uri = u;
    return true;
}

std::vector<CallInfoAppearance> ReadCallInfo(const char* data, size_t size) {
    std::vector<CallInfoAppearance> out;
    if (!data) return out;
    Span text{data, size};
    text.n = text.Find('\0');
    while (text.n) {
        const size_t end = text.Find(',');
        ReadAppearance(Span{text.p, end}, out);
        // No further comma means this was the last piece; a comma at the very end leaves an empty
        // view, which ends the loop.
        if (end == text.n) break;
        text = text.From(end + 1);
    }
    return out;
}

}  // namespace sca
