// The recorder: every outbound effect of the logic as one typed, time-stamped
// event, in one process-wide, thread-safe list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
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

std::vector<Event> Events();
std::vector<Event> EventsSince(uint64_t mark);
// Sequence number of the last recorded event (0 when none).
uint64_t Mark();
void ClearEvents();

// Called for every recorded event as it is recorded (the host program's echo).
void SetEventListener(std::function<void(const Event&)> fn);

// Secrets: values that no rendered line may show.
void AddSecret(const std::string& value);
void RemoveSecret(const std::string& value);
void ClearSecrets();
std::string Scrub(const std::string& text);

// Name of a message id as seen by a thread ("" when unknown).
const char* MessageName(const std::string& thread, UINT id);

// Pattern match of a rendered line: tokens split on blanks (quoted texts are
// one token); a lone "*" matches any run of tokens, "*" inside a token any
// characters within it.
bool LineMatches(const std::string& pattern, const std::string& line);

// Text helpers shared by renderers.
std::string Quote(const std::string& s);
std::string Hex(unsigned v);
std::string ExtraText(const std::vector<unsigned char>& bytes);

}  // namespace host
