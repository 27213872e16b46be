// The recorder: typed events, their one-line rendering and line patterns.
#include "host/recorder.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>

#include "host/clock.h"
#include "internal.h"

namespace host {

namespace {

// A secret as searched for: its bytes, raw or escaped as Quote writes them.
struct Needle {
    std::string bytes;
    bool isShort;  // a PIN: masked only where it stands as a word
};

// The values are the source, and SetSecrets derives both lists from them, so the three must change
// together. An empty raw list means that there are no secrets, which Masker::none relies on.
struct SecretSet {
    std::set<std::string> values;
    std::vector<Needle> raw;      // longest first, so a secret inside another is not half-replaced
    std::vector<Needle> escaped;  // the same, where escaping changes them
};

// Lengths below this are short: "123" is treated as a PIN, "1234" is not.
const size_t kShortSecret = 4;

// Everything here is read and changed under mu. The sequence number is not set back by ClearEvents
// or ResetRecorder, so a mark taken earlier never points past newer events.
struct Store {
    std::mutex mu;
    std::vector<Event> events;
    uint64_t seq = 0;
    std::function<void(const Event&)> listener;
    // Replaced whole on every change, so a render reads it without the lock.
    std::shared_ptr<const SecretSet> secrets = std::make_shared<const SecretSet>();
    bool showQueries = false;
};

// Allocated once and never destroyed, so a thread still recording while the process exits finds a
// live mutex.
Store& R() {
    static Store* s = new Store();
    return *s;
}

// The returned pointer keeps its set alive for a whole render, even if another thread installs a
// new set meanwhile.
std::shared_ptr<const SecretSet> SecretsNow() {
    std::lock_guard<std::mutex> lk(R().mu);
    return R().secrets;
}

// Called with the lock held.
void SetSecrets(std::set<std::string> values) {
    auto set = std::make_shared<SecretSet>();
    for (const std::string& v : values) {
        bool isShort = v.size() < kShortSecret;
        set->raw.push_back({v, isShort});
        std::string q = Quote(v);
        // Strips the outer quotes that Quote adds. The secret a"bc becomes a\"bc, which differs
        // and is listed as escaped; abcd stays the same and needs no second entry.
        q = q.substr(1, q.size() - 2);
        if (q != v) set->escaped.push_back({q, isShort});
    }
    auto longest = [](const Needle& a, const Needle& b) { return a.bytes.size() > b.bytes.size(); };
    std::stable_sort(set->raw.begin(), set->raw.end(), longest);
    std::stable_sort(set->escaped.begin(), set->escaped.end(), longest);
    set->values = std::move(values);
    R().secrets = std::move(set);
}

// Hidden queries are still stored and numbered. Turning them on later makes the earlier ones
// appear in Events too.
bool Visible(const Event& e, bool showQueries) { return showQueries || e.kind != EvKind::Query; }

// Read before the lock: a benchmark with recording off pays no lock per event.
std::atomic<bool> g_recording{true};

// Fails aloud, because an empty list would otherwise look like proof that nothing happened.
bool QueryAllowed() {
    if (g_recording.load(std::memory_order_relaxed)) return true;
    Fail("events queried while recording is off");
    return false;
}

std::string Dec(long long v) { return std::to_string(v); }

// Bytes from 0x80 up count as parts of a word, so a PIN touching a UTF-8 letter does not stand
// alone. The cast is needed because isalnum must not get a negative value.
bool IsWordByte(char c) {
    unsigned char u = (unsigned char)c;
    return isalnum(u) || u == '_' || u >= 0x80;
}

// Replaces every occurrence of the needles in s, by "***" or, to keep the
// layout of binary data, by as many '*'. Short needles only where no word
// byte touches them ("pin 42" but not "w=142"), and only when asked for.
void Mask(std::string& s, const std::vector<Needle>& needles, bool shortOnes, bool keepLength) {
    for (const Needle& n : needles) {
        if (n.isShort && !shortOnes) continue;
        size_t pos = 0;
        while ((pos = s.find(n.bytes, pos)) != std::string::npos) {
            size_t end = pos + n.bytes.size();
            if (n.isShort && ((pos > 0 && IsWordByte(s[pos - 1])) || (end < s.size() && IsWordByte(s[end])))) {
                // Moves one byte, not the whole needle, since an overlapping match may qualify.
                // With the secret "1 1", "x1 1 1" is rejected at position 1 but masked at position
                // 3.
                ++pos;
                continue;
            }
            size_t len = keepLength ? n.bytes.size() : 3;
            s.replace(pos, n.bytes.size(), len, '*');
            // Goes on behind the stars. A secret "*" would otherwise match its own mask and the
            // loop would not end.
            pos += len;
        }
    }
}

// A bare number of a line (decimal or 0x): never masked.
bool IsNumber(const std::string& s) {
    // A sign may precede either form, so "-12" and "-0x1F" are numbers. A lone "-", a bare "0x"
    // and an empty text have no digits and are not.
    size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    bool hex = s.compare(i, 2, "0x") == 0;
    if (hex) i += 2;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i)
        if (!(hex ? isxdigit((unsigned char)s[i]) : isdigit((unsigned char)s[i]))) return false;
    return true;
}

// The inverse of Quote; false when q is not one of its results.
bool Unquote(const std::string& q, std::string& out) {
    if (q.size() < 2 || q.front() != '"' || q.back() != '"') return false;
    out.clear();
    for (size_t i = 1; i + 1 < q.size(); ++i) {
        char c = q[i];
        if (c == '"') return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        // An escape needs a character before the closing quote. In "a\" the backslash is the last
        // inner byte, and going on would take the closing quote for an escaped one.
        if (i + 2 >= q.size()) return false;
        char e = q[++i];
        switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case '0': out += '\0'; break;
            case 'x': {
                // At the x, both digits must lie before the closing quote: in "\x41" the x is at
                // 2, the digits at 3 and 4, and the quote at 5.
                if (i + 3 >= q.size() || !isxdigit((unsigned char)q[i + 1]) || !isxdigit((unsigned char)q[i + 2]))
                    return false;
                out += (char)std::stoi(q.substr(i + 1, 2), nullptr, 16);
                i += 2;
                break;
            }
            default: return false;
        }
    }
    return true;
}

// Masking of the parts of one line by what they hold.
struct Masker {
    // Just a reference: whoever builds a Masker must hold the pointer from SecretsNow for as long
    // as the Masker is used.
    const SecretSet& sec;
    bool none() const { return sec.raw.empty(); }
    // A text, an extra payload, a command: every secret.
    std::string Value(std::string s) const {
        Mask(s, sec.raw, true, false);
        return s;
    }
    // Masks before quoting, so secrets are looked for in their raw form and the escaped list is
    // not needed.
    std::string QuotedValue(const std::string& s) const { return Quote(none() ? s : Value(s)); }
    // Names and paths: only secrets too long to be mistaken for a PIN; numbers never.
    std::string Name(std::string s) const {
        if (!none() && !IsNumber(s)) Mask(s, sec.raw, false, false);
        return s;
    }
    // An argument as the recorder got it: quoted texts are unwrapped first.
    std::string Arg(const std::string& v) const {
        if (none() || IsNumber(v)) return v;
        std::string raw;
        // Unwrapping matters for short secrets. A line break followed by the PIN 42 is quoted as
        // \n42, where the letter n would touch the PIN and keep it from being masked.
        if (Unquote(v, raw)) return Quote(Value(raw));
        // Not written by Quote: masked as it stands, escaped forms too.
        std::string s = Value(v);
        Mask(s, sec.escaped, true, false);
        return s;
    }
    std::string Extra(const std::vector<unsigned char>& bytes) const;
    std::string Rendered(const std::string& in) const;
};

// Accepts printable ASCII, line breaks and tabs with at most one zero at the end. "ab" plus one
// zero is a text; with two zeros, with a zero in the middle or with nothing printable it is shown
// as hex.
bool LooksText(const std::string& b) {
    size_t printable = 0;
    for (unsigned char c : b)
        if ((c >= 0x20 && c < 0x7F) || c == '\n' || c == '\r' || c == '\t') ++printable;
    size_t nuls = 0;
    for (size_t i = b.size(); i > 0 && b[i - 1] == 0; --i) ++nuls;
    return printable + nuls == b.size() && printable > 0 && nuls <= 1;
}

std::string Masker::Extra(const std::vector<unsigned char>& bytes) const {
    std::string raw(bytes.begin(), bytes.end());
    std::string text = none() ? raw : Value(raw);
    // A secret that held the only odd bytes still leaves a text.
    if (LooksText(text)) return "text=" + Quote(text);
    // Starts again from the unmasked bytes and keeps the length, so the size is the real one and
    // the bytes after a secret keep their offsets. Masked bytes show up as 2a.
    if (!none()) Mask(raw, sec.raw, true, true);
    std::string out = "size=" + std::to_string(raw.size()) + " hex=";
    char buf[4];
    // At most 48 bytes, so 96 hex digits, are printed; the size still tells the full length.
    size_t shown = std::min<size_t>(raw.size(), 48);
    for (size_t i = 0; i < shown; ++i) {
        snprintf(buf, sizeof buf, "%02x", (unsigned char)raw[i]);
        out += buf;
    }
    if (shown < raw.size()) out += "...";
    return out;
}

std::string Masker::Rendered(const std::string& text) const {
    if (none()) return text;
    // Long secrets first over the whole text: one holding a quote would
    // otherwise be cut in two by the walk over the quoted parts.
    std::string in = text;
    Mask(in, sec.raw, false, false);
    Mask(in, sec.escaped, false, false);
    std::string out;
    size_t i = 0;
    while (i < in.size()) {
        // Without a further quote the rest of the line counts as outside, and the loop ends after
        // it.
        size_t q = std::min(in.find('"', i), in.size());
        std::string outside = in.substr(i, q - i);
        // Outside quotes short secrets are left alone, so with the PIN 42 a field such as w=42
        // stays readable. Inside quotes they are masked as well.
        Mask(outside, sec.raw, false, false);
        Mask(outside, sec.escaped, false, false);
        out += outside;
        if (q == in.size()) break;
        size_t j = q + 1;
        while (j < in.size() && in[j] != '"') j += in[j] == '\\' ? 2 : 1;
        // A backslash as the last byte moves j one past the end, so it is clamped before the cut.
        j = std::min(j, in.size());
        std::string inside = in.substr(q + 1, j - q - 1);
        // The text between quotes is still in its escaped form, so the escaped needles go first;
        // the raw ones then catch secrets that escaping leaves unchanged.
        Mask(inside, sec.escaped, true, false);
        Mask(inside, sec.raw, true, false);
        out += '"' + inside;
        // An unclosed quote stays unclosed, so masking does not alter the shape of the line.
        if (j < in.size()) out += '"';
        i = j + 1;
    }
    return out;
}

// The same id can have different names on different threads, so the receiver is part of the
// lookup. An id without a name is printed as hex alone.
std::string MsgHead(const Event& e, const std::string& thread) {
    std::string s = Hex(e.id);
    const char* n = MessageName(thread, e.id);
    if (n && *n) s += std::string(" ") + n;
    return s;
}

// What became of a post or send that did not arrive ("dropped").
std::string Note(const Event& e) { return e.text.empty() ? std::string() : " (" + e.text + ")"; }

std::string Params(const Event& e, const Masker& m) {
    std::string s = " w=" + Dec((long long)(intptr_t)e.w) + " l=" + Dec((long long)e.l);
    if (!e.extra.empty()) s += " " + m.Extra(e.extra);
    return s;
}

using Tokens = std::vector<std::string_view>;

// A "*" inside a token. The pieces between its stars are looked for leftmost,
// in turn: for this kind of pattern the leftmost choice never loses a match.
bool GlobToken(std::string_view p, std::string_view t) {
    size_t first = p.find('*');
    if (first == std::string_view::npos) return p == t;
    size_t last = p.rfind('*');
    std::string_view head = p.substr(0, first), tail = p.substr(last + 1);
    // The length test keeps head and tail from sharing bytes: "ab*ba" must not match "aba",
    // although that begins with "ab" and ends with "ba".
    if (t.size() < head.size() + tail.size() || t.substr(0, head.size()) != head ||
        t.substr(t.size() - tail.size()) != tail)
        return false;
    // The tail is cut off before the middle pieces are searched. Otherwise "a*b*b" would match
    // "ab" by using its one b twice.
    std::string_view within = t.substr(0, t.size() - tail.size());
    size_t pos = head.size();
    // Each piece ends at a star no later than the last one, so the find always succeeds.
    // Neighbouring stars give an empty piece, which asks for nothing.
    for (size_t i = first + 1; i < last;) {
        size_t star = p.find('*', i);
        std::string_view piece = p.substr(i, star - i);
        if (!piece.empty()) {
            size_t at = within.find(piece, pos);
            if (at == std::string_view::npos) return false;
            pos = at + piece.size();
        }
        i = star + 1;
    }
    return true;
}

// The caller must make sure that n tokens exist on both sides; nothing is checked here.
bool RunMatches(const std::string_view* p, size_t n, const std::string_view* t) {
    for (size_t i = 0; i < n; ++i)
        if (!GlobToken(p[i], t[i])) return false;
    return true;
}

// The same at the level of tokens, with a lone "*" for any run of them.
bool TokensMatch(const Tokens& p, const Tokens& t) {
    size_t first = 0;
    while (first < p.size() && p[first] != "*") ++first;
    if (first == p.size()) return p.size() == t.size() && RunMatches(p.data(), p.size(), t.data());
    size_t last = p.size() - 1;
    while (p[last] != "*") --last;
    size_t tailN = p.size() - last - 1;
    // Fixed tokens before the first star and after the last are compared in place. "post * w=1"
    // needs at least two tokens, and whatever lies between them may be empty.
    if (t.size() < first + tailN || !RunMatches(p.data(), first, t.data()) ||
        !RunMatches(p.data() + last + 1, tailN, t.data() + t.size() - tailN))
        return false;
    size_t pos = first, end = t.size() - tailN;
    for (size_t i = first + 1; i < last;) {
        size_t j = i;
        while (p[j] != "*") ++j;
        // The tokens between two stars must match as one unbroken run. The leftmost place is
        // taken, and the next run is searched for behind it.
        size_t n = j - i;
        if (n) {
            size_t k = pos;
            while (k + n <= end && !RunMatches(p.data() + i, n, t.data() + k)) ++k;
            if (k + n > end) return false;
            pos = k + n;
        }
        i = j + 1;
    }
    return true;
}

}  // namespace

std::string Hex(unsigned v) {
    // As "0x%X"; by hand, since every key-screen call formats a key address.
    char buf[2 + 2 * sizeof v];
    char* end = buf + sizeof buf;
    char* p = end;
    // Runs at least once, so 0 becomes "0x0". Digits are written from the end backwards, and no
    // zero byte is needed because the string is built from a range.
    do {
        *--p = "0123456789ABCDEF"[v & 0xF];
        v >>= 4;
    } while (v);
    *--p = 'x';
    *--p = '0';
    return std::string(p, end);
}

std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case 0: out += "\\0"; break;
            default:
                if (c < 0x20 || c >= 0x7F) {
                    char buf[8];
                    // Exactly two digits, so a digit that follows is not taken in: byte 1 and then
                    // "2" become \x012, which Unquote reads back as the same two bytes.
                    snprintf(buf, sizeof buf, "\\x%02x", c);
                    out += buf;
                } else {
                    out += (char)c;
                }
        }
    }
    return out + "\"";
}

std::string ExtraText(const std::vector<unsigned char>& bytes) {
    auto secrets = SecretsNow();
    return Masker{*secrets}.Extra(bytes);
}

// The first of several equal keys wins. A missing key and an empty value both give "", and the
// value comes back unmasked.
std::string Event::Arg(const std::string& key) const {
    for (const auto& a : args)
        if (a.first == key) return a.second;
    return "";
}

// Events are stored unmasked, and the secrets known at the time of rendering apply. A secret added
// later is therefore masked in older events as well, and one removed becomes readable again.
std::string Event::Render() const {
    auto secrets = SecretsNow();
    const Masker m{*secrets};
    auto args = [&](bool names) {
        std::string out;
        for (const auto& a : this->args) out += " " + a.first + "=" + (names ? m.Name(a.second) : m.Arg(a.second));
        return out;
    };
    const std::string src = m.Name(from), dst = m.Name(to);
    switch (kind) {
        case EvKind::Post: return "post " + src + "->" + dst + " " + MsgHead(*this, to) + Params(*this, m) + Note(*this);
        case EvKind::Send: return "send " + src + "->" + dst + " " + MsgHead(*this, to) + Params(*this, m) + Note(*this);
        case EvKind::Broadcast: return "broadcast " + src + " " + MsgHead(*this, "*") + Params(*this, m);
        case EvKind::Notify:
            return "notify " + MsgHead(*this, "app_Dalmor") + " flag=" + Dec(flag) + Params(*this, m);
        case EvKind::Reply: {
            // A reply without a receiver is named as one of app_Dalmor. The answer is printed only
            // with hasValue set, so a real 0 differs from "no answer".
            std::string s = "reply " + MsgHead(*this, to.empty() ? "app_Dalmor" : to) + " -> " +
                            (hasValue ? Dec(value) : std::string("no answer"));
            if (later) s += " later";
            if (!text.empty()) s += " (" + m.Name(text) + ")";
            return s;
        }
        case EvKind::Gui: return "gui " + m.Name(name) + args(false);
        case EvKind::Device: return "device " + m.Name(name) + args(false);
        case EvKind::Logic: return "logic " + m.Name(name) + args(false);
        // RecordQuery keeps the kind of the call in the receiver field, so a query reads like the
        // gui or device call it stands for.
        case EvKind::Query: return (to == "device" ? "device " : "gui ") + m.Name(name) + args(false);
        case EvKind::Http: return "http " + m.Name(name) + args(false);
        case EvKind::Ldap: return "ldap " + m.Name(name) + args(false);
        case EvKind::Config:
            // The flag hides the whole value, even one that was never added as a secret. Without
            // it just the known secrets inside the text are masked.
            return "config " + m.Name(name) + "=" + (secret ? std::string("***") : m.QuotedValue(text)) +
                   " changed=" + Dec(value);
        case EvKind::Ini:
            return "ini " + m.Name(name) + args(false) + " value=" +
                   (secret ? std::string("***") : m.QuotedValue(text));
        case EvKind::File: return "file " + text + " " + m.Name(name) + args(true);
        case EvKind::Sleep: return "sleep " + Dec(value);
        case EvKind::Spawn: return "spawn " + m.QuotedValue(text) + args(false);
        case EvKind::System: return "system " + m.QuotedValue(text);
        case EvKind::Log: return "log " + m.Name(name) + " " + Dec(value) + " " + m.QuotedValue(text);
        // Notes of the script are already in transcript form.
        case EvKind::Stimulus: return "stimulus " + m.Rendered(text);
    }
    return "";
}

std::string Event::Line() const { return "[t=" + std::to_string(t) + "] " + Render(); }

uint64_t Record(Event e) {
    // 0 is never the number of a stored event, as counting starts at 1. Used as a mark it selects
    // everything.
    if (!g_recording.load(std::memory_order_relaxed)) return 0;
    e.t = Now();
    if (e.thread.empty()) e.thread = CurrentThreadName();
    std::function<void(const Event&)> listener;
    {
        std::lock_guard<std::mutex> lk(R().mu);
        e.seq = ++R().seq;
        R().events.push_back(e);
        if (Visible(e, R().showQueries)) listener = R().listener;
    }
    // Called without the lock, so the listener may use Events, Mark or Record itself. With several
    // threads, events can therefore reach it out of sequence order.
    if (listener) listener(e);
    return e.seq;
}

uint64_t RecordCall(EvKind kind, const char* name, std::vector<std::pair<std::string, std::string>> args) {
    // Checked here as well as in Record, so that no event is built while recording is off.
    if (!RecordingOn()) return 0;
    Event e;
    e.kind = kind;
    e.name = name ? name : "";
    e.args = std::move(args);
    return Record(std::move(e));
}

uint64_t RecordQuery(EvKind of, const char* name, std::vector<std::pair<std::string, std::string>> args) {
    if (!RecordingOn()) return 0;
    Event e;
    e.kind = EvKind::Query;
    // Any kind other than Device is filed as a gui query.
    e.to = of == EvKind::Device ? "device" : "gui";
    e.name = name ? name : "";
    e.args = std::move(args);
    return Record(std::move(e));
}

std::vector<Event> Events() { return EventsSince(0); }

std::vector<Event> EventsSince(uint64_t mark) {
    if (!QueryAllowed()) return {};
    std::lock_guard<std::mutex> lk(R().mu);
    std::vector<Event> out;
    for (const Event& e : R().events)
        if (e.seq > mark && Visible(e, R().showQueries)) out.push_back(e);
    return out;
}

// The last number given out, with hidden queries counted. EventsSince returns what is numbered
// above it, so an event recorded before the mark is left out.
uint64_t Mark() {
    std::lock_guard<std::mutex> lk(R().mu);
    return R().seq;
}

void ClearEvents() {
    std::lock_guard<std::mutex> lk(R().mu);
    R().events.clear();
}

// Also turns recording back on, but keeps the installed listener and the running sequence number.
void ResetRecorder() {
    g_recording = true;
    std::lock_guard<std::mutex> lk(R().mu);
    R().events.clear();
    SetSecrets({});
    R().showQueries = false;
}

void SetRecording(bool on) { g_recording = on; }
bool RecordingOn() { return g_recording.load(std::memory_order_relaxed); }

void SetEventListener(std::function<void(const Event&)> fn) {
    std::lock_guard<std::mutex> lk(R().mu);
    R().listener = std::move(fn);
}

void ShowQueries(bool show) {
    std::lock_guard<std::mutex> lk(R().mu);
    R().showQueries = show;
}

bool QueriesShown() {
    std::lock_guard<std::mutex> lk(R().mu);
    return R().showQueries;
}

void AddSecret(const std::string& value) {
    // An empty needle is found at every position, so Mask could go on inserting stars without end.
    if (value.empty()) return;
    std::lock_guard<std::mutex> lk(R().mu);
    if (R().secrets->values.count(value)) return;
    // Edits a copy, because a render on another thread may be reading the current set without the
    // lock.
    std::set<std::string> values = R().secrets->values;
    values.insert(value);
    SetSecrets(std::move(values));
}

void RemoveSecret(const std::string& value) {
    std::lock_guard<std::mutex> lk(R().mu);
    if (!R().secrets->values.count(value)) return;
    std::set<std::string> values = R().secrets->values;
    values.erase(value);
    SetSecrets(std::move(values));
}

void ClearSecrets() {
    std::lock_guard<std::mutex> lk(R().mu);
    SetSecrets({});
}

// For raw text, short secrets included. Text that already holds quoted parts belongs in
// ScrubRendered, which knows the escaped forms.
std::string Scrub(const std::string& text) {
    auto secrets = SecretsNow();
    return Masker{*secrets}.Value(text);
}

std::string ScrubRendered(const std::string& text) {
    auto secrets = SecretsNow();
    return Masker{*secrets}.Rendered(text);
}

// Blanks inside quotes do not split: text="a b" w=1 gives two tokens. The views point into s,
// which must outlive them.
bool SplitTokens(std::string_view s, std::vector<std::string_view>& out) {
    out.clear();
    size_t i = 0, n = s.size();
    bool quoted = false;
    while (i < n) {
        while (i < n && isspace((unsigned char)s[i])) ++i;
        if (i >= n) break;
        size_t start = i;
        while (i < n && (quoted || !isspace((unsigned char)s[i]))) {
            if (quoted && s[i] == '\\')
                i += 2;
            else if (s[i++] == '"')
                quoted = !quoted;
        }
        // An escape at the very end can carry i past n, hence the clamp; the result is then false.
        out.push_back(s.substr(start, std::min(i, n) - start));
    }
    return !quoted && i <= n;
}

bool LineMatches(const std::string& pattern, const std::string& line) {
    // A pattern with an open quote matches nothing.
    Tokens p, t;
    if (!SplitTokens(pattern, p)) return false;
    // The result is ignored on purpose of the comparison: a line with an open quote is still
    // matched by the tokens it yields.
    SplitTokens(line, t);
    return TokensMatch(p, t);
}

}  // namespace host
