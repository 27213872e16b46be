/*
 * Drives a host build of the logic from text lines: Run reads a line, drops blank and "#" lines,
 * puts in the variables and hands the result to Execute, which splits it, parses the arguments and
 * calls the handler found in commands_. After a handler the host runs until idle, so the next line
 * sees the events it caused. Two positions in the event record tie lines together: cursor_, moved
 * by expect and mark, and stimulus_, moved by notes and by commands that run. Checks count their
 * own result, while a line that cannot be run returns an error that Run counts as a failure.
 */
#include "script.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <istream>
#include <map>
#include <memory>
#include <ostream>

#include "host/clock.h"
#include "host/host.h"
#include "host/recorder.h"
#include "msghandler/rir_msg_handler.h"
#include "plat/plat_fs.h"
#include "rir/rir_timer.h"

namespace hostapp {

// The default stands in only for an absent field. A field given with nothing after "=" yields an
// empty text, so "from=" does not become "outside".
std::string Args::Field(const std::string& k, const std::string& def) const {
    auto it = fields.find(k);
    return it == fields.end() ? def : it->second;
}

// Strips one pair of outer quotes when both ends have one, then decodes the escapes in a single
// pass. An unquoted word is decoded as well, so a plain backslash has to be doubled in either
// form.
std::string Unescape(const std::string& q) {
    std::string s = q;
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is kept as it is.
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        switch (c) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            // One zero byte, not an octal escape: "\012" gives a zero byte followed by "12". The
            // std::string keeps it, so callers have to go by size() and not by a terminator.
            case '0': out += '\0'; break;
            case 'x':
                // Takes exactly two digits, unlike C, where the escape runs on: "\x41B" is "A" and
                // then "B".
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

// Builds the magnitude as an unsigned value, applies the sign at the end and tests the range last.
// out is written on success alone, so a caller's earlier value survives a bad word.
bool ParseNumber(const std::string& s, long long& out, long long lo, long long hi) {
    size_t i = 0;
    bool negative = !s.empty() && s[0] == '-';
    if (negative) ++i;
    unsigned base = 10;
    if (s.compare(i, 2, "0x") == 0 || s.compare(i, 2, "0X") == 0) {
        base = 16;
        i += 2;
    }
    // Refuses a word with no digits after its sign and prefix: an empty one, "-", "0x" and "-0x".
    if (i >= s.size()) return false;
    // The largest magnitude allowed. It is one higher for a negative number, 2^63 against 2^63-1,
    // so that LLONG_MIN itself can be written.
    const unsigned long long limit = negative ? 0ull - (unsigned long long)LLONG_MIN : (unsigned long long)LLONG_MAX;
    unsigned long long v = 0;
    for (; i < s.size(); ++i) {
        unsigned char c = (unsigned char)s[i];
        // A character that is no digit maps to base, which the next test refuses. Letters a to f
        // become 10 to 15, so they fail in a decimal number and pass after "0x".
        unsigned d = isdigit(c) ? c - '0' : isxdigit(c) ? (unsigned)(tolower(c) - 'a' + 10) : base;
        // Tests for overflow before multiplying. With v = 922337203685477580 in base 10, a next
        // digit 7 gives (limit - 7) / 10 = v and passes; 8 gives a quotient one lower, so the
        // number is refused.
        if (d >= base || v > (limit - d) / base) return false;
        v = v * base + d;
    }
    // Negated while still unsigned, because the magnitude 2^63 has no positive long long to
    // negate.
    long long n = negative ? (long long)(0ull - v) : (long long)v;
    if (n < lo || n > hi) return false;
    out = n;
    return true;
}

// A number is tried first. A word that is no number, or one outside 32 bits, goes on to the name
// lookup, which then decides the result.
bool ParseMessageId(const std::string& word, UINT& id) {
    long long n;
    if (ParseNumber(word, n, 0, UINT32_MAX)) {
        id = (UINT)n;
        return true;
    }
    return host::MessageId(word, id);
}

// text= wins when both fields are given, and with neither the payload is empty and the call
// succeeds. The text was already unescaped by ParseArgs, so it is copied as it stands.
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
        // Both digits of a pair are checked before strtol, which would otherwise stop quietly at a
        // bad one. "0aFF" becomes the two bytes 0x0A and 0xFF.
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

// The platform commands go in first, so a later Define of the same name replaces one of them. The
// stream is held by reference and has to outlive the Script.
Script::Script(std::ostream& out) : out_(out) { DefinePlatformCommands(*this); }

// With an empty field list, ParseArgs refuses a name= token, while SIZE_MAX leaves the number of
// words open.
void Script::Define(const std::string& name, Command fn) { commands_[name] = Entry{std::move(fn), SIZE_MAX, {}}; }

void Script::Define(const std::string& name, size_t maxWords, std::vector<std::string> fields, Command fn) {
    commands_[name] = Entry{std::move(fn), maxWords, std::move(fields)};
}

// Uses the last line read. After a here-document that is the line of its end word, not the line of
// the command.
void Script::Check(bool ok, const std::string& what) { CheckAt(line_, ok, what); }

// quiet_ hides passed checks but still counts them; a failure is printed in either mode.
void Script::CheckAt(int line, bool ok, const std::string& what) {
    if (ok) {
        ++passed_;
        if (!quiet_) out_ << "  ok: " << host::Scrub(what) << "\n";
    } else {
        ++failed_;
        out_ << "FAILED (" << source_ << ":" << line << "): " << host::Scrub(what) << "\n";
    }
}

// A match moves cursor_ onto the matched event, so a run of expects checks order and skips what
// lies between. With events A, B, C, "expect B" then "expect C" passes, but "expect B" then
// "expect A" fails. A failed search leaves cursor_ in place for the next one.
bool Script::Expect(const std::string& pattern, std::string& error) {
    for (const host::Event& e : host::EventsSince(cursor_))
        if (host::LineMatches(pattern, e.Render())) {
            cursor_ = e.seq;
            return true;
        }
    error = "no event matches \"" + pattern + "\" after the previous match";
    return false;
}

// Searches from stimulus_ rather than cursor_, so an event that an expect has already matched
// still counts here. Neither position moves.
bool Script::ExpectNone(const std::string& pattern, std::string& error) {
    for (const host::Event& e : host::EventsSince(stimulus_))
        if (host::LineMatches(pattern, e.Render())) {
            error = "unexpected: " + e.Line();
            return false;
        }
    return true;
}

namespace {

bool IsFieldName(std::string_view n) {
    if (n.empty() || isdigit((unsigned char)n[0])) return false;
    for (char c : n)
        if (!isalnum((unsigned char)c) && c != '_') return false;
    return true;
}

}  // namespace

bool Script::ParseArgs(const Entry& cmd, const std::vector<std::string_view>& toks, const LineSource& next, Args& a,
                       std::string& error) {
    // Starts at 1 because token 0 is the command word.
    for (size_t i = 1; i < toks.size(); ++i) {
        std::string t(toks[i]);
        size_t eq = t.find('=');
        // A bare "<<" has no end word and is taken as an ordinary word.
        if (t.size() > 2 && t.compare(0, 2, "<<") == 0) {
            std::string endWord = t.substr(2), l;
            bool closed = false;
            while (next(l)) {
                // Body lines are counted here because they bypass the loop in Run; without this,
                // later failures would be reported at too low a line.
                ++line_;
                // The end word has to fill the whole line; an indented one is taken as body text.
                if (l == endWord) {
                    closed = true;
                    break;
                }
                a.heredoc += l + "\n";
            }
            if (!closed) {
                error = "here-document without " + endWord;
                return false;
            }
        } else if (eq != std::string::npos && IsFieldName(std::string_view(t).substr(0, eq))) {
            // Splits at the first "=", so "text=a=b" gives the value "a=b". A field given twice
            // keeps the later value.
            a.fields[t.substr(0, eq)] = Unescape(t.substr(eq + 1));
            // A password given on a line is masked wherever the line shows.
            if (t.compare(0, eq, "password") == 0) host::AddSecret(a.fields["password"]);
        } else {
            a.words.push_back(Unescape(t));
        }
    }
    // Checked after the here-document, so that its body is never run as commands.
    for (const auto& f : a.fields) {
        bool known = false;
        for (const std::string& k : cmd.fields) known = known || k == f.first;
        if (!known) {
            error = "unknown field " + f.first + "= (";
            for (const std::string& k : cmd.fields) error += k + "= ";
            error += cmd.fields.empty() ? "takes none; quote a value that holds \"=\")" : "are known)";
            return false;
        }
    }
    // Words are numbered from 0, so words[maxWords] is the first one too many: with a limit of 1,
    // "a b" names "b".
    if (a.words.size() > cmd.maxWords) {
        error = "too many words from \"" + a.words[cmd.maxWords] + "\" on (at most " + std::to_string(cmd.maxWords) + ")";
        return false;
    }
    return true;
}

// False means that the line could not be run, with the reason in error. A failed check returns
// true, because Check has already counted it and Run would count it again.
bool Script::Execute(const std::string& line, const LineSource& next, std::string& error) {
    std::vector<std::string_view> toks;
    if (!host::SplitTokens(line, toks)) {
        error = "a quote is not closed";
        return false;
    }
    if (toks.empty()) return true;
    std::string cmd(toks[0]);
    // The tokens are views into line, so the distance between the pointers gives the offset of the
    // first one. rest is cut from the line itself and keeps its quotes and inner blanks.
    size_t start = (size_t)(toks[0].data() - line.data()) + toks[0].size();
    std::string rest = line.substr(start);
    while (!rest.empty() && isspace((unsigned char)rest.front())) rest.erase(rest.begin());

    // Checks and notes first: their argument is a pattern or a text, not fields.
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
    if (cmd == "note") {
        // Opens a new window for expect-none; cursor_ stays, so a later expect can still match
        // events from before the note.
        stimulus_ = host::Mark();
        Note(rest);
        return true;
    }
    if (cmd == "mark" || cmd == "quiet" || cmd == "verbose") {
        if (toks.size() > 1) {
            error = cmd + " takes no words";
            return false;
        }
        // Moves the start of the next expect to the present, so events recorded earlier can no
        // longer satisfy it.
        if (cmd == "mark")
            cursor_ = host::Mark();
        else
            quiet_ = cmd == "quiet";
        return true;
    }

    auto it = commands_.find(cmd);
    Args a;
    a.raw = rest;
    // An unknown command is parsed too, with an empty Entry, so that its here-document is read
    // past and not run line by line. Whatever error that leaves is replaced just below.
    bool parsed = ParseArgs(it == commands_.end() ? Entry{} : it->second, toks, next, a, error);
    if (it == commands_.end()) {
        error = "unknown command \"" + cmd + "\"";
        return false;
    }
    if (!parsed) return false;
    // Taken after parsing, so a refused line keeps the previous expect-none window. Commands that
    // check, such as expect-reply and expect-file, open a new window too.
    stimulus_ = host::Mark();
    bool ok = it->second.fn(a, error);
    // Also runs when the handler failed, so that work it had already queued is done before the
    // next line.
    host::RunUntilIdle();
    return ok;
}

int Script::Run(std::istream& in, const std::string& sourceName) {
    // getline also delivers a last line that has no line end, so such a script still runs in full.
    return Run([&in](std::string& l) { return (bool)std::getline(in, l); }, sourceName);
}

int Script::Run(const LineSource& source, const std::string& sourceName) {
    source_ = sourceName;
    // CRLF line ends, here-documents included.
    LineSource next = [&source](std::string& l) {
        if (!source(l)) return false;
        if (!l.empty() && l.back() == '\r') l.pop_back();
        return true;
    };
    std::string l;
    while (next(l)) {
        // Kept apart from line_, which moves on through a here-document, so that an error points
        // at the command's own line.
        int at = ++line_;
        size_t p = l.find_first_not_of(" \t");
        if (p == std::string::npos || l[p] == '#') continue;
        // Ends the run without reading further. The word has to be the rest of the line, and
        // failures so far are still returned.
        if (l.compare(p, std::string::npos, "shutdown") == 0) break;
        std::string error, expanded;
        // Done before the line is split, so a value that holds blanks becomes several words unless
        // the script quotes the variable.
        if (!ExpandVariables(l, expanded, error)) {
            CheckAt(at, false, l + "  -- " + error);
            continue;
        }
        // Here-document lines name the variables too; one naming an unknown
        // variable stays as it is (its text may be a script of its own).
        LineSource body = [&next](std::string& h) {
            if (!next(h)) return false;
            // Expands into a copy, because a failed expansion leaves out only partly filled; h is
            // replaced on success alone.
            std::string out, ignored;
            if (ExpandVariables(h, out, ignored)) h.swap(out);
            return true;
        };
        if (!Execute(expanded, body, error)) CheckAt(at, false, l + "  -- " + error);
    }
    // The total for this Script object, so a second Run returns the failures of the first as well.
    return failed_;
}

namespace {

std::string Range(long long lo, long long hi) {
    return " must be a number from " + std::to_string(lo) + " to " + std::to_string(hi);
}

// A name= field within [lo, hi] (a parameter: the pointer range); 0 when absent.
bool Num(const Args& a, const std::string& field, long long& v, std::string& error, long long lo = INTPTR_MIN,
         long long hi = INTPTR_MAX) {
    // Set before the test, so a caller can use v even when the field was not given.
    v = 0;
    if (!a.Has(field) || ParseNumber(a.Field(field), v, lo, hi)) return true;
    error = field + "=" + Range(lo, hi);
    return false;
}

// A missing word and a malformed one get the same message, so handlers need no separate test of
// the word count.
bool Word(const Args& a, size_t i, const char* what, long long& v, std::string& error, long long lo, long long hi) {
    if (i < a.words.size() && ParseNumber(a.words[i], v, lo, hi)) return true;
    error = std::string(what) + Range(lo, hi);
    return false;
}

bool IdWord(const Args& a, size_t i, UINT& id, std::string& error) {
    if (i < a.words.size() && ParseMessageId(a.words[i], id)) return true;
    error = "ID must be a message name or a number from 0 to 0xFFFFFFFF";
    return false;
}

// Acts on the ids the "timer" command hands out and ignores other timers. The note lands in the
// event record, where an expect can find it.
int DemoTimer(msgObject& m) {
    if (m.message == TM_TIMER && m.wParam >= 0x100000 && m.wParam < 0x100100) {
        Note("timer " + host::Hex((unsigned)m.wParam) + " fired");
    }
    return 0;
}

}  // namespace

namespace {
std::map<std::string, std::string>& Variables() {
    // Created at first use, so it is ready whenever SetVariable is first called. All Script
    // objects in the process share it.
    static std::map<std::string, std::string> v;
    return v;
}
}  // namespace

void SetVariable(const std::string& name, const std::string& value) { Variables()[name] = value; }

// Copies the text between variables and the values in one pass; a value is not searched again, so
// a "${" inside it stays as text. With X set to 5, "a${X}b" has at = 1 and end = 4, gives "a5" and
// goes on at position 5 with "b".
bool ExpandVariables(const std::string& line, std::string& out, std::string& error) {
    out.clear();
    size_t pos = 0;
    for (;;) {
        size_t at = line.find("${", pos);
        if (at == std::string::npos) break;
        size_t end = line.find('}', at + 2);
        // A "${" that is never closed is ordinary text and is copied with the tail.
        if (end == std::string::npos) break;
        const std::string name = line.substr(at + 2, end - at - 2);
        auto it = Variables().find(name);
        if (it == Variables().end()) {
            error = "unknown variable ${" + name + "}";
            return false;
        }
        out += line.substr(pos, at - pos) + it->second;
        pos = end + 1;
    }
    out += line.substr(pos);
    return true;
}

void Note(const std::string& text) {
    host::Event e;
    e.kind = host::EvKind::Stimulus;
    e.text = text;
    host::Record(e);
}

// Several handlers hold s by reference while stored in the table of s itself, so the Script has to
// stay at one address for as long as they can run.
void DefinePlatformCommands(Script& s) {
    s.Define("advance", 1, {}, [](Args& a, std::string& error) {
        long long ms;
        if (!Word(a, 0, "MS", ms, error, 0, INT64_MAX)) return false;
        host::Advance(ms);
        return true;
    });
    s.Define("time", 1, {}, [](Args& a, std::string& error) {
        struct tm tm = {};
        // strptime returns the place where it stopped. Anything but the end of the word there is
        // refused, so trailing text fails instead of being dropped.
        const char* end = a.words.empty() ? nullptr : strptime(a.words[0].c_str(), "%Y-%m-%dT%H:%M:%S", &tm);
        if (!end || *end) {
            error = "time wants YYYY-MM-DDTHH:MM:SS";
            return false;
        }
        // timegm reads the fields as UTC, so the time zone of the machine running the script does
        // not shift the result.
        host::SetWallTime(timegm(&tm));
        return true;
    });
    s.Define("file", 1, {}, [](Args& a, std::string& error) {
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
    // Makes the handlers of both "post" and "send", which share parsing and differ in the last
    // step. send is captured by value because the parameter is gone by the time a handler runs.
    auto postOrSend = [&s](bool send) {
        return [&s, send](Args& a, std::string& error) {
            UINT id;
            long long w, l;
            if (a.words.size() < 2) {
                error = "wants THREAD ID [w=] [l=] [text=|hex=] [from=]";
                return false;
            }
            if (!IdWord(a, 1, id, error) || !Num(a, "w", w, error) || !Num(a, "l", l, error)) return false;
            std::string bytes;
            if (!ParsePayload(a, bytes, error)) return false;
            std::string from = a.Field("from", "outside");
            // A thread that does not exist is noted but is no error, and the last reply stays as
            // it was.
            if (!host::HasThread(a.words[0])) {
                Note("no thread " + a.words[0] + ": nothing " + (send ? "sent" : "posted"));
                return true;
            }
            if (!send) {
                host::Post(a.words[0], id, (WPARAM)(intptr_t)w, (LPARAM)l, bytes.data(), (int)bytes.size(), from);
                return true;
            }
            host::SendResult r =
                host::Send(a.words[0], id, (WPARAM)(intptr_t)w, (LPARAM)l, bytes.data(), (int)bytes.size(), from);
            // Keeps "answered" apart from the value, so that an answer of 0 is not confused with
            // no answer.
            s.SetLastReply(r.answered, r.value);
            return true;
        };
    };
    s.Define("post", 2, {"w", "l", "text", "hex", "from"}, postOrSend(false));
    s.Define("send", 2, {"w", "l", "text", "hex", "from"}, postOrSend(true));
    s.Define("expect-reply", 1, {}, [&s](Args& a, std::string& error) {
        long long n = 0;
        bool none = a.words.size() == 1 && a.words[0] == "none";
        if (!none && !Word(a, 0, "expect-reply none|N: N", n, error, INT_MIN, INT_MAX)) return false;
        // Needs an earlier send in both forms: "none" then passes when it went unanswered, and N
        // when the answer equals it. The reply is not cleared, so it can be checked again.
        bool ok = s.lastReplyValid_ && (none ? !s.lastAnswered_ : s.lastAnswered_ && s.lastReply_ == n);
        std::string got = !s.lastReplyValid_ ? "no send" : s.lastAnswered_ ? std::to_string(s.lastReply_) : "none";
        s.Check(ok, "expect-reply " + a.words[0] + (ok ? "" : "  -- got " + got));
        return true;
    });
    s.Define("broadcast", 1, {"w", "l", "from"}, [](Args& a, std::string& error) {
        UINT id;
        long long w, l;
        if (!IdWord(a, 0, id, error) || !Num(a, "w", w, error) || !Num(a, "l", l, error)) return false;
        host::Broadcast(id, (WPARAM)(intptr_t)w, (LPARAM)l, a.Field("from", "outside"));
        return true;
    });
    s.Define("peer", 2, {}, [](Args& a, std::string& error) {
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
    s.Define("timer", 3, {}, [](Args& a, std::string& error) {
        // Registers the handler once for the process, at the first "timer" line, even when several
        // Script objects use the command.
        static bool registered = false;
        if (!registered) {
            RirMsgHandler_RegisterMsgHandle(TM_TIMER, TM_TIMER, DemoTimer);
            registered = true;
        }
        long long id, ms = 0;
        bool set = !a.words.empty() && a.words[0] == "set", kill = !a.words.empty() && a.words[0] == "kill";
        if (!(set && a.words.size() == 3) && !(kill && a.words.size() == 2)) {
            error = "timer set N MS | timer kill N";
            return false;
        }
        // MS is held to INT_MAX because it is cast to int below. It is parsed for "set" alone;
        // "kill" has no third word.
        if (!Word(a, 1, "N", id, error, 0, 0xFF) || (set && !Word(a, 2, "MS", ms, error, 0, INT_MAX))) return false;
        // Moves N into the range DemoTimer watches: 5 becomes 0x100005.
        UINT_PTR tid = 0x100000 + (UINT_PTR)id;
        return set ? timerSetThreadTimer(tid, (int)ms) : timerKillThreadTimer(tid);
    });
    // Shared, because the handler outlives this function and a std::function may be copied; all
    // copies then see the same kept files.
    auto kept = std::make_shared<std::map<std::string, std::string>>();
    s.Define("expect-file", 3, {}, [&s, kept](Args& a, std::string& error) {
        // expect-file PATH contains "TEXT" | missing | keep | unchanged
        std::string data, what = "expect-file " + a.raw;
        bool missing = a.words.size() == 2 && a.words[1] == "missing";
        if (a.words.size() == 2 && (a.words[1] == "keep" || a.words[1] == "unchanged")) {
            // The bytes now, and a later check that they are the same.
            bool read = plat_fs::ReadFile(a.words[0].c_str(), data);
            if (a.words[1] == "keep") {
                s.Check(read, what);
                (*kept)[a.words[0]] = data;
            } else {
                auto it = kept->find(a.words[0]);
                // Fails when the file cannot be read or no "keep" came before. The kept bytes
                // stay, so later checks compare with the same state.
                s.Check(read && it != kept->end() && it->second == data, what);
            }
            return true;
        }
        if (!missing && !(a.words.size() == 3 && a.words[1] == "contains")) {
            error = "expect-file PATH contains \"TEXT\" | expect-file PATH missing|keep|unchanged";
            return false;
        }
        // An unreadable file fails "contains" before the search is tried. The text is looked for
        // as plain bytes, not as a pattern.
        bool ok = missing ? !plat_fs::Exists(a.words[0].c_str())
                          : plat_fs::ReadFile(a.words[0].c_str(), data) && data.find(a.words[2]) != std::string::npos;
        s.Check(ok, what);
        return true;
    });
}

}  // namespace hostapp
