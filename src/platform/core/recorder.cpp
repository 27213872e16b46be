// The recorder: typed events, their one-line rendering and line patterns.
#include "host/recorder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <set>

#include "host/clock.h"
#include "internal.h"

namespace host {

namespace {

struct Store {
    std::mutex mu;
    std::vector<Event> events;
    uint64_t seq = 0;
    std::function<void(const Event&)> listener;
    std::set<std::string> secrets;
};

Store& R() {
    static Store* s = new Store();
    return *s;
}

std::string Dec(long long v) { return std::to_string(v); }

std::string MsgHead(const Event& e, const std::string& thread) {
    std::string s = Hex(e.id);
    const char* n = MessageName(thread, e.id);
    if (n && *n) s += std::string(" ") + n;
    return s;
}

std::string Params(const Event& e) {
    std::string s = " w=" + Dec((long long)(intptr_t)e.w) + " l=" + Dec((long long)e.l);
    if (!e.extra.empty()) s += " " + ExtraText(e.extra);
    return s;
}

bool IsWordChar(char c) { return isalnum((unsigned char)c) || c == '_'; }

// Replaces occurrences of a secret. Short secrets (under 4 characters) only
// where they stand as a whole word, so that "w=1" survives a PIN of "1".
void ScrubOne(std::string& s, const std::string& secret) {
    if (secret.empty()) return;
    size_t pos = 0;
    while ((pos = s.find(secret, pos)) != std::string::npos) {
        size_t end = pos + secret.size();
        bool whole = (pos == 0 || !IsWordChar(s[pos - 1])) && (end >= s.size() || !IsWordChar(s[end]));
        if (secret.size() >= 4 || whole) {
            s.replace(pos, secret.size(), "***");
            pos += 3;
        } else {
            pos = end;
        }
    }
}

std::vector<std::string> Tokens(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0, n = s.size();
    while (i < n) {
        while (i < n && isspace((unsigned char)s[i])) ++i;
        if (i >= n) break;
        std::string tok;
        bool quoted = false;
        while (i < n && (quoted || !isspace((unsigned char)s[i]))) {
            char c = s[i];
            if (c == '\\' && quoted && i + 1 < n) {
                tok += c;
                tok += s[i + 1];
                i += 2;
                continue;
            }
            if (c == '"') quoted = !quoted;
            tok += c;
            ++i;
        }
        out.push_back(tok);
    }
    return out;
}

bool GlobToken(const char* p, const char* t) {
    // Iterative glob with backtracking over '*'.
    const char* star = nullptr;
    const char* mark = nullptr;
    while (*t) {
        if (*p == '*') {
            star = p++;
            mark = t;
        } else if (*p == *t) {
            ++p;
            ++t;
        } else if (star) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == 0;
}

bool MatchTokens(const std::vector<std::string>& p, size_t pi, const std::vector<std::string>& t, size_t ti) {
    if (pi == p.size()) return ti == t.size();
    if (p[pi] == "*") {
        for (size_t k = ti; k <= t.size(); ++k)
            if (MatchTokens(p, pi + 1, t, k)) return true;
        return false;
    }
    if (ti == t.size()) return false;
    return GlobToken(p[pi].c_str(), t[ti].c_str()) && MatchTokens(p, pi + 1, t, ti + 1);
}

}  // namespace

std::string Hex(unsigned v) {
    char buf[16];
    snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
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
    size_t printable = 0;
    for (unsigned char c : bytes)
        if ((c >= 0x20 && c < 0x7F) || c == '\n' || c == '\r' || c == '\t') ++printable;
    size_t nuls = 0;
    for (size_t i = bytes.size(); i > 0 && bytes[i - 1] == 0; --i) ++nuls;
    if (printable + nuls == bytes.size() && printable > 0 && nuls <= 1)
        return "text=" + Quote(std::string(bytes.begin(), bytes.end()));
    std::string out = "size=" + std::to_string(bytes.size()) + " hex=";
    char buf[4];
    size_t shown = std::min<size_t>(bytes.size(), 48);
    for (size_t i = 0; i < shown; ++i) {
        snprintf(buf, sizeof buf, "%02x", bytes[i]);
        out += buf;
    }
    if (shown < bytes.size()) out += "...";
    return out;
}

std::string Event::Arg(const std::string& key) const {
    for (const auto& a : args)
        if (a.first == key) return a.second;
    return "";
}

std::string Event::Render() const {
    std::string s;
    switch (kind) {
        case EvKind::Post: s = "post " + from + "->" + to + " " + MsgHead(*this, to) + Params(*this); break;
        case EvKind::Send: s = "send " + from + "->" + to + " " + MsgHead(*this, to) + Params(*this); break;
        case EvKind::Broadcast: s = "broadcast " + from + " " + MsgHead(*this, "*") + Params(*this); break;
        case EvKind::Notify:
            s = "notify " + MsgHead(*this, "app_Dalmor") + " flag=" + Dec(flag) + Params(*this);
            break;
        case EvKind::Reply:
            s = "reply " + MsgHead(*this, to.empty() ? "app_Dalmor" : to) + " -> " +
                (hasValue ? Dec(value) : std::string("no answer"));
            if (later) s += " later";
            if (!text.empty()) s += " (" + text + ")";
            break;
        case EvKind::Gui:
        case EvKind::Device:
        case EvKind::Logic:
            s = std::string(kind == EvKind::Gui ? "gui " : kind == EvKind::Device ? "device " : "logic ") + name;
            for (const auto& a : args) s += " " + a.first + "=" + a.second;
            break;
        case EvKind::Config:
            s = "config " + name + "=" + (secret ? std::string("***") : Quote(text)) + " changed=" + Dec(value);
            break;
        case EvKind::Ini:
            s = "ini " + name;
            for (const auto& a : args) s += " " + a.first + "=" + a.second;
            s += " value=" + (secret ? std::string("***") : Quote(text));
            break;
        case EvKind::File:
            s = "file " + text + " " + name;
            for (const auto& a : args) s += " " + a.first + "=" + a.second;
            break;
        case EvKind::Sleep: s = "sleep " + Dec(value); break;
        case EvKind::Spawn: s = "spawn " + Quote(text); break;
        case EvKind::System: s = "system " + Quote(text); break;
        case EvKind::Log: s = "log " + name + " " + Dec(value) + " " + Quote(text); break;
        case EvKind::Stimulus: s = "stimulus " + text; break;
    }
    return Scrub(s);
}

std::string Event::Line() const { return "[t=" + std::to_string(t) + "] " + Render(); }

uint64_t Record(Event e) {
    e.t = Now();
    if (e.thread.empty()) e.thread = CurrentThreadName();
    std::function<void(const Event&)> listener;
    {
        std::lock_guard<std::mutex> lk(R().mu);
        e.seq = ++R().seq;
        R().events.push_back(e);
        listener = R().listener;
    }
    if (listener) listener(e);
    return e.seq;
}

uint64_t RecordCall(EvKind kind, const char* name, std::vector<std::pair<std::string, std::string>> args) {
    Event e;
    e.kind = kind;
    e.name = name ? name : "";
    e.args = std::move(args);
    return Record(std::move(e));
}

std::vector<Event> Events() {
    std::lock_guard<std::mutex> lk(R().mu);
    return R().events;
}

std::vector<Event> EventsSince(uint64_t mark) {
    std::lock_guard<std::mutex> lk(R().mu);
    std::vector<Event> out;
    for (const Event& e : R().events)
        if (e.seq > mark) out.push_back(e);
    return out;
}

uint64_t Mark() {
    std::lock_guard<std::mutex> lk(R().mu);
    return R().seq;
}

void ClearEvents() {
    std::lock_guard<std::mutex> lk(R().mu);
    R().events.clear();
}

void ResetRecorder() {
    std::lock_guard<std::mutex> lk(R().mu);
    R().events.clear();
    R().secrets.clear();
}

void SetEventListener(std::function<void(const Event&)> fn) {
    std::lock_guard<std::mutex> lk(R().mu);
    R().listener = std::move(fn);
}

void AddSecret(const std::string& value) {
    if (value.empty()) return;
    std::lock_guard<std::mutex> lk(R().mu);
    R().secrets.insert(value);
}

void RemoveSecret(const std::string& value) {
    std::lock_guard<std::mutex> lk(R().mu);
    R().secrets.erase(value);
}

void ClearSecrets() {
    std::lock_guard<std::mutex> lk(R().mu);
    R().secrets.clear();
}

std::string Scrub(const std::string& text) {
    std::vector<std::string> secrets;
    {
        std::lock_guard<std::mutex> lk(R().mu);
        secrets.assign(R().secrets.begin(), R().secrets.end());
    }
    // Longest first, so a secret inside another is not half-replaced.
    std::sort(secrets.begin(), secrets.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    std::string out = text;
    for (const auto& s : secrets) ScrubOne(out, s);
    return out;
}

bool LineMatches(const std::string& pattern, const std::string& line) {
    return MatchTokens(Tokens(pattern), 0, Tokens(line), 0);
}

}  // namespace host
