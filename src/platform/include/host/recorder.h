// The recorder: every outbound effect of the logic as one typed, time-stamped
// event, in one process-wide, thread-safe list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rir/rir_types.h"

namespace host {

enum class EvKind {
    Post,       // message queued to a thread (from, to, id, w, l, extra)
    Broadcast,  // message queued to every thread (from, id, w, l)
    Send,       // synchronous send (from, to, id, w, l, extra, value = first reply)
    Notify,     // notification to the GUI (flag, id, w, l, extra)
    Reply,      // ReplyMessage (id, value, later = not the first)
    Gui,        // call of a GUI function (name, args)
    Device,     // device library or device seam (name, args)
    Config,     // configuration write (name = key, text = value, value = 1 when it changed)
    Ini,        // INI write (name = file, args section/key, text = value)
    File,       // file written, removed or renamed through the wrappers
    Sleep,      // blocking sleep (value = ms)
    Spawn,      // program start (text = argv joined)
    System,     // system() command (text)
    Log,        // log line (name = module, value = level, text)
    Stimulus,   // something injected from outside (text)
    Logic,      // call into another logic library's stand-in (name, args)
    Query,      // GUI or device call that only asks (to = "gui" or "device", name, args with ret)
    Http,       // download library call (name = call or "option", args; credentials masked)
    Ldap,       // LDAP client call (name = call, args; bind password redacted)
};

struct Event {
    uint64_t seq = 0;
    int64_t t = 0;           // virtual ms
    std::string thread;      // current thread when recorded
    EvKind kind = EvKind::Log;
    std::string from, to;
    std::string name;
    UINT id = 0;
    WPARAM w = 0;
    LPARAM l = 0;
    int flag = 0;
    int value = 0;
    bool hasValue = false;   // Send: whether anybody answered
    bool later = false;      // Reply: not the first answer
    bool secret = false;     // value must never be rendered
    std::vector<unsigned char> extra;
    std::vector<std::pair<std::string, std::string>> args;
    std::string text;

    // One transcript line without the time prefix.
    std::string Render() const;
    // "[t=N] " + Render().
    std::string Line() const;
    // Value of a named argument, "" when absent.
    std::string Arg(const std::string& key) const;
};

// Records an event (seq, t and thread are filled in) and returns its sequence number.
uint64_t Record(Event e);
// Shorthand for GUI and device calls.
uint64_t RecordCall(EvKind kind, const char* name, std::vector<std::pair<std::string, std::string>> args);
// A GUI (of = Gui) or device (of = Device) call that changes nothing: an EvKind::Query event.
uint64_t RecordQuery(EvKind of, const char* name, std::vector<std::pair<std::string, std::string>> args);

std::vector<Event> Events();
std::vector<Event> EventsSince(uint64_t mark);
// Sequence number of the last recorded event (0 when none).
uint64_t Mark();
void ClearEvents();

// Off (for benchmarks): events are dropped, the listener is not called, and a
// query of events fails. ResetPlatform turns recording back on.
void SetRecording(bool on);
// Whether events are kept: a caller may skip building what would be dropped.
bool RecordingOn();

// Called for every recorded event as it is recorded (the host program's echo).
void SetEventListener(std::function<void(const Event&)> fn);

// Queries are always recorded, but Events(), EventsSince() and the listener
// leave them out unless shown; a reset hides them again.
void ShowQueries(bool show);
bool QueriesShown();

// Secrets: values that no rendered line may show. Rendering masks the raw
// values in texts, extra data and argument values before anything is escaped;
// a secret under 4 characters (a PIN) only where it stands as a word, and
// bare numbers of a line (w=, l=, ids, counts) never.
void AddSecret(const std::string& value);
void RemoveSecret(const std::string& value);
void ClearSecrets();
// A raw text with every secret replaced by "***".
std::string Scrub(const std::string& text);
// Text already in transcript form (a pattern, a failure message): secrets
// masked raw and escaped; short ones only inside quoted texts.
std::string ScrubRendered(const std::string& text);

// Name of a message id as seen by a thread ("" when unknown).
const char* MessageName(const std::string& thread, UINT id);
// The id of a message name ("VPM_MSG_RING"); false when no message has it.
bool MessageId(const std::string& name, UINT& id);

// Tokens of a script line or a rendered line: blanks separate; a double-quoted
// part (backslash escapes inside) keeps its blanks, and its quotes stay in the
// token. False when a quote is left open (the last token runs to the end).
bool SplitTokens(std::string_view line, std::vector<std::string_view>& out);

// Pattern match of a rendered line, by the tokens of SplitTokens: a lone "*"
// matches any run of tokens, "*" inside a token any characters within it.
// Never backtracks over a "*", so long lines and many stars stay cheap. A
// pattern with an open quote matches nothing.
bool LineMatches(const std::string& pattern, const std::string& line);

// Text helpers shared by renderers.
std::string Quote(const std::string& s);
std::string Hex(unsigned v);
// Extra data as "text=..." or "size=N hex=...", secrets masked.
std::string ExtraText(const std::vector<unsigned char>& bytes);

}  // namespace host
