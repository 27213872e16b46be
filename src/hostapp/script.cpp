#include "script.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <istream>
#include <ostream>

#include "host/clock.h"
#include "host/host.h"
#include "host/recorder.h"
#include "msghandler/rir_msg_handler.h"
#include "plat/plat_fs.h"
#include "rir/rir_timer.h"

namespace hostapp {

std::string Args::Field(const std::string& k, const std::string& def) const {
    auto it = fields.find(k);
    return it == fields.end() ? def : it->second;
}

std::vector<std::string> SplitLine(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0, n = line.size();
    while (i < n) {
        while (i < n && isspace((unsigned char)line[i])) ++i;
        if (i >= n) break;
        std::string tok;
        bool quoted = false;
        while (i < n && (quoted || !isspace((unsigned char)line[i]))) {
            if (quoted && line[i] == '\\' && i + 1 < n) {
                tok += line[i];
                tok += line[i + 1];
                i += 2;
                continue;
            }
            if (line[i] == '"') quoted = !quoted;
            tok += line[i++];
        }
        out.push_back(tok);
    }
    return out;
}

std::string Unescape(const std::string& q) {
    std::string s = q;
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        switch (c) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case '0': out += '\0'; break;
            case 'x':
                if (i + 2 < s.size()) {
                    std::string hex = s.substr(i + 1, 2);
                    out += (char)strtol(hex.c_str(), nullptr, 16);
                    i += 2;
                }
                break;
            default: out += c;
        }
    }
    return out;
}

bool ParseNumber(const std::string& s, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = strtoll(s.c_str(), &end, 0);
    return end && *end == 0;
}

bool ParsePayload(const Args& a, std::string& bytes, std::string& error) {
    bytes.clear();
    if (a.Has("text")) {
        bytes = a.Field("text");
    } else if (a.Has("hex")) {
        std::string h = a.Field("hex");
        if (h.size() % 2) {
            error = "hex= needs pairs of digits";
            return false;
        }
        for (size_t i = 0; i < h.size(); i += 2) {
            if (!isxdigit((unsigned char)h[i]) || !isxdigit((unsigned char)h[i + 1])) {
                error = "hex= holds a non-hex digit";
                return false;
            }
            bytes += (char)strtol(h.substr(i, 2).c_str(), nullptr, 16);
        }
    }
    return true;
}

Script::Script(std::ostream& out) : out_(out) { DefinePlatformCommands(*this); }

void Script::Define(const std::string& name, Command fn) { commands_[name] = std::move(fn); }

void Script::Check(bool ok, const std::string& what) {
    if (ok) {
        ++passed_;
        if (!quiet_) out_ << "  ok: " << what << "\n";
    } else {
        ++failed_;
        out_ << "FAILED (" << source_ << ":" << line_ << "): " << what << "\n";
    }
}

bool Script::Expect(const std::string& pattern, std::string& error) {
    for (const host::Event& e : host::EventsSince(cursor_))
        if (host::LineMatches(pattern, e.Render())) {
            cursor_ = e.seq;
            return true;
        }
    error = "no event matches \"" + pattern + "\" after the previous match";
    return false;
}

bool Script::ExpectNone(const std::string& pattern, std::string& error) {
    for (const host::Event& e : host::EventsSince(stimulus_))
        if (host::LineMatches(pattern, e.Render())) {
            error = "unexpected: " + e.Line();
            return false;
        }
    return true;
}

bool Script::Execute(const std::string& line, const LineSource& next, std::string& error) {
    std::vector<std::string> toks = SplitLine(line);
    if (toks.empty()) return true;
    std::string cmd = toks[0];
    size_t start = line.find(cmd) + cmd.size();
    std::string rest = line.substr(start);
    while (!rest.empty() && isspace((unsigned char)rest.front())) rest.erase(rest.begin());

    // Checks first: their argument is a pattern, not fields.
    if (cmd == "expect") {
        bool ok = Expect(rest, error);
        Check(ok, "expect " + rest + (ok ? "" : "  -- " + error));
        return true;
    }
    if (cmd == "expect-none") {
        bool ok = ExpectNone(rest, error);
        Check(ok, "expect-none " + rest + (ok ? "" : "  -- " + error));
        return true;
    }
    if (cmd == "mark") {
        cursor_ = host::Mark();
        return true;
    }
    if (cmd == "quiet") {
        quiet_ = true;
        return true;
    }
    if (cmd == "verbose") {
        quiet_ = false;
        return true;
    }

    Args a;
    a.raw = rest;
    for (size_t i = 1; i < toks.size(); ++i) {
        const std::string& t = toks[i];
        size_t eq = t.find('=');
        if (t.size() > 2 && t.compare(0, 2, "<<") == 0) {
            std::string endWord = t.substr(2), body, l;
            bool closed = false;
            while (next(l)) {
                ++line_;
                if (l == endWord) {
                    closed = true;
                    break;
                }
                body += l + "\n";
            }
            if (!closed) {
                error = "here-document without " + endWord;
                return false;
            }
            a.heredoc = body;
        } else if (eq != std::string::npos && eq > 0 && t[0] != '"') {
            a.fields[t.substr(0, eq)] = Unescape(t.substr(eq + 1));
        } else {
            a.words.push_back(Unescape(t));
        }
    }
    auto it = commands_.find(cmd);
    if (it == commands_.end()) {
        error = "unknown command \"" + cmd + "\"";
        return false;
    }
    stimulus_ = host::Mark();
    bool ok = it->second(a, error);
    host::RunUntilIdle();
    return ok;
}

int Script::Run(std::istream& in, const std::string& sourceName) {
    return Run([&in](std::string& l) { return (bool)std::getline(in, l); }, sourceName);
}

int Script::Run(const LineSource& next, const std::string& sourceName) {
    source_ = sourceName;
    std::string l;
    while (next(l)) {
        ++line_;
        size_t p = l.find_first_not_of(" \t");
        if (p == std::string::npos || l[p] == '#') continue;
        if (!l.empty() && l.back() == '\r') l.pop_back();
        std::string error;
        if (l.compare(p, std::string::npos, "shutdown") == 0) break;
        if (!Execute(l, next, error)) Check(false, l + "  -- " + error);
    }
    return failed_;
}

namespace {

bool Num(const Args& a, const std::string& field, long long& v, std::string& error, long long def = 0) {
    if (!a.Has(field)) {
        v = def;
        return true;
    }
    if (!ParseNumber(a.Field(field), v)) {
        error = field + "= is not a number";
        return false;
    }
    return true;
}

bool Word(const Args& a, size_t i, long long& v, std::string& error) {
    if (i >= a.words.size() || !ParseNumber(a.words[i], v)) {
        error = "argument " + std::to_string(i + 1) + " must be a number";
        return false;
    }
    return true;
}

int DemoTimer(msgObject& m) {
    if (m.message == TM_TIMER && m.wParam >= 0x100000 && m.wParam < 0x100100) {
        Note("timer " + host::Hex((unsigned)m.wParam) + " fired");
    }
    return 0;
}

}  // namespace

void Note(const std::string& text) {
    host::Event e;
    e.kind = host::EvKind::Stimulus;
    e.text = text;
    host::Record(e);
}

void DefinePlatformCommands(Script& s) {
    s.Define("advance", [](Args& a, std::string& error) {
        long long ms;
        if (!Word(a, 0, ms, error)) return false;
        host::Advance(ms);
        return true;
    });
    s.Define("time", [](Args& a, std::string& error) {
        struct tm tm = {};
        if (a.words.empty() || !strptime(a.words[0].c_str(), "%Y-%m-%dT%H:%M:%S", &tm)) {
            error = "time wants YYYY-MM-DDTHH:MM:SS";
            return false;
        }
        host::SetWallTime(timegm(&tm));
        return true;
    });
    s.Define("file", [](Args& a, std::string& error) {
        if (a.words.empty()) {
            error = "file wants a path";
            return false;
        }
        std::string path = a.words[0];
        std::string dir = path.substr(0, path.rfind('/'));
        if (!dir.empty()) plat_fs::MakeDirs(dir.c_str());
        if (!plat_fs::WriteFile(path.c_str(), a.heredoc.data(), a.heredoc.size())) {
            error = "cannot write " + path;
            return false;
        }
        return true;
    });
    auto postOrSend = [&s](bool send) {
        return [&s, send](Args& a, std::string& error) {
            long long id, w, l;
            if (a.words.empty() || !Word(a, 1, id, error) || !Num(a, "w", w, error) || !Num(a, "l", l, error)) {
                if (error.empty()) error = "wants THREAD ID [w=] [l=] [text=|hex=]";
                return false;
            }
            std::string bytes;
            if (!ParsePayload(a, bytes, error)) return false;
            std::string from = a.Field("from", "outside");
            if (!host::HasThread(a.words[0])) {
                Note("no thread " + a.words[0] + ": nothing " + (send ? "sent" : "posted"));
                return true;
            }
            if (!send) {
                host::Post(a.words[0], (UINT)id, (WPARAM)(intptr_t)w, (LPARAM)l, bytes.data(), (int)bytes.size(),
                           from);
                return true;
            }
            host::SendResult r = host::Send(a.words[0], (UINT)id, (WPARAM)(intptr_t)w, (LPARAM)l, bytes.data(),
                                            (int)bytes.size(), from);
            s.SetLastReply(r.answered, r.value);
            return true;
        };
    };
    s.Define("post", postOrSend(false));
    s.Define("send", postOrSend(true));
    s.Define("expect-reply", [&s](Args& a, std::string&) {
        bool ok;
        std::string want = a.words.empty() ? "" : a.words[0];
        if (want == "none")
            ok = s.lastReplyValid_ && !s.lastAnswered_;
        else
            ok = s.lastReplyValid_ && s.lastAnswered_ && std::to_string(s.lastReply_) == want;
        std::string got = !s.lastReplyValid_ ? "no send" : s.lastAnswered_ ? std::to_string(s.lastReply_) : "none";
        s.Check(ok, "expect-reply " + want + (ok ? "" : "  -- got " + got));
        return true;
    });
    s.Define("broadcast", [](Args& a, std::string& error) {
        long long id, w, l;
        if (!Word(a, 0, id, error) || !Num(a, "w", w, error) || !Num(a, "l", l, error)) return false;
        host::Broadcast((UINT)id, (WPARAM)(intptr_t)w, (LPARAM)l, a.Field("from", "outside"));
        return true;
    });
    s.Define("peer", [](Args& a, std::string& error) {
        if (a.words.size() != 2 || (a.words[0] != "add" && a.words[0] != "remove")) {
            error = "peer add|remove NAME";
            return false;
        }
        if (a.words[0] == "add")
            host::AddPeer(a.words[1]);
        else
            host::RemovePeer(a.words[1]);
        return true;
    });
    // A thread timer of "app_Dalmor", to watch the virtual clock (ids 0x100000..0x1000FF).
    s.Define("timer", [](Args& a, std::string& error) {
        static bool registered = false;
        if (!registered) {
            RirMsgHandler_RegisterMsgHandle(TM_TIMER, TM_TIMER, DemoTimer);
            registered = true;
        }
        long long id, ms = 0;
        if (a.words.size() < 2 || !ParseNumber(a.words[1], id) || id < 0 || id > 0xFF ||
            (a.words[0] == "set" && !Word(a, 2, ms, error))) {
            error = "timer set N MS | timer kill N (N 0..255)";
            return false;
        }
        UINT_PTR tid = 0x100000 + (UINT_PTR)id;
        if (a.words[0] == "set") return timerSetThreadTimer(tid, (int)ms);
        if (a.words[0] == "kill") return timerKillThreadTimer(tid);
        error = "timer set|kill";
        return false;
    });
    s.Define("note", [](Args& a, std::string&) {
        Note(a.raw);
        return true;
    });
    s.Define("expect-file", [&s](Args& a, std::string&) {
        // expect-file PATH contains "TEXT" | expect-file PATH missing
        std::string data, what = "expect-file " + a.raw;
        bool ok;
        if (a.words.size() >= 2 && a.words[1] == "missing")
            ok = !plat_fs::Exists(a.words[0].c_str());
        else
            ok = a.words.size() >= 3 && a.words[1] == "contains" && plat_fs::ReadFile(a.words[0].c_str(), data) &&
                 data.find(a.words[2]) != std::string::npos;
        s.Check(ok, what);
        return true;
    });
}

}  // namespace hostapp
