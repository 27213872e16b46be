// The multicast paging library on the host. No socket is opened: tests and
// scripts fire the page events, and every call is one "device" event that
// carries a copy of the record it was given.
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "host/paging_state.h"
#include "host/recorder.h"
#include "host/stimulus.h"
#include "paging/paging.h"
#include "rir/rir_msg.h"

namespace {

// `mu` guards both preset results and both callbacks, because setters, library calls and FireEvent
// may come from different threads. The recorder is called with `mu` released.
struct State {
    std::mutex mu;
    int startResult = 0;
    int stopResult = 0;
    PAGING_EVENT_CALLBACK onStart = nullptr;
    PAGING_EVENT_CALLBACK onEnd = nullptr;
};

// Declared ahead because St() registers it as a hook, while its body needs St().
void Reset();

State& St() {
    // Lives to process end: the logic's paging singleton calls paging_exit then.
    static State* s = [] {
        // The static initialiser runs once, so the reset hook is registered a single time, on
        // first use.
        auto* st = new State();
        host::AddResetHook(Reset);
        return st;
    }();
    return *s;
}

// Clears the fields but keeps the object, so references handed out by St() stay valid across a
// reset.
void Reset() {
    State& s = St();
    std::lock_guard<std::mutex> lk(s.mu);
    s.startResult = s.stopResult = 0;
    s.onStart = s.onEnd = nullptr;
}

// A field of the record up to its NUL or its end.
template <size_t N>
std::string Text(const char (&field)[N]) {
    // A field filled to its last byte has no NUL; strnlen then stops at N instead of reading into
    // the next field.
    return std::string(field, strnlen(field, N));
}

// Plain words stay as they are; anything else is quoted.
std::string Word(const std::string& s) {
    // The loop variable is unsigned because isalnum is undefined for negative char values.
    for (unsigned char c : s)
        if (!(isalnum(c) || c == '.' || c == ':' || c == '_' || c == '-')) return host::Quote(s);
    // An empty word is quoted too, so the argument still shows in the event.
    return s.empty() ? host::Quote(s) : s;
}

std::string Address(const char* ip, size_t n, int port) {
    return Word(std::string(ip, strnlen(ip, n)) + ":" + std::to_string(port));
}

// Returns `result` unchanged, so a caller can record and return in one statement. With `full` the
// arguments run dir, codec, payload, local, mcast, sender, then `more`, then ret; without it, just
// dir and mcast come before `more`. A null record gives record=null and no extra bytes.
int Record(const char* name, const PAGING_PARAM_T* p, bool full, std::vector<std::pair<std::string, std::string>> more,
           int result) {
    host::Event e;
    e.kind = host::EvKind::Device;
    e.name = name;
    if (p) {
        e.args.push_back({"dir", std::to_string(p->direction)});
        if (full) {
            e.args.push_back({"codec", Word(Text(p->codec))});
            e.args.push_back({"payload", std::to_string(p->payload)});
            e.args.push_back({"local", Address(p->localIP, sizeof p->localIP, p->localPort)});
        }
        e.args.push_back({"mcast", Address(p->multicastIP, sizeof p->multicastIP, p->multicastPort)});
        if (full) e.args.push_back({"sender", Word(Text(p->senderIP))});
        // The whole struct goes into the extra data byte for byte, so a test can also check fields
        // that the short form leaves out.
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(p);
        e.extra.assign(bytes, bytes + sizeof *p);
    } else {
        e.args.push_back({"record", "null"});
    }
    for (auto& m : more) e.args.push_back(std::move(m));
    e.args.push_back({"ret", std::to_string(result)});
    host::Record(std::move(e));
    return result;
}

}  // namespace

namespace host {
namespace paging {

// Holds for every later paging_start with a non-null record, until it is set again or Reset runs.
void SetStartResult(int result) {
    std::lock_guard<std::mutex> lk(St().mu);
    St().startResult = result;
}

void SetStopResult(int result) {
    std::lock_guard<std::mutex> lk(St().mu);
    St().stopResult = result;
}

// Returns false when no callback is set for the event or the event code is neither start nor end.
bool FireEvent(int event, const PAGING_PARAM_T& page) {
    PAGING_EVENT_CALLBACK fn = nullptr;
    {
        // The pointer is copied under the lock and called after its release. A callback that calls
        // paging_stop would otherwise lock the same non-recursive mutex again and hang.
        std::lock_guard<std::mutex> lk(St().mu);
        fn = event == PAGING_EVENT_START ? St().onStart : event == PAGING_EVENT_END ? St().onEnd : nullptr;
    }
    if (!fn) return false;
    // Noted only once a callback is known, so an event without a listener does not count as a
    // stimulus.
    NoteStimulus();
    // The callback gets the library's own copy, as from its thread.
    PAGING_PARAM_T copy = page;
    // The lambda refers to locals of this call, so it must not be kept beyond it.
    return RunOnLibraryThread([&] { fn(&copy); });
}

}  // namespace paging
}  // namespace host

int paging_init() {
    host::RecordCall(host::EvKind::Device, "paging_init", {{"ret", "0"}});
    return 0;
}

int paging_set_debug_level(int level) {
    host::RecordCall(host::EvKind::Device, "paging_set_debug_level", {{"level", std::to_string(level)}});
    return 0;
}

// A null callback unregisters and is recorded as set=0. An unknown event code changes neither
// callback and returns -1, but the call is still recorded.
int paging_set_event_callback(int event, PAGING_EVENT_CALLBACK callback) {
    int result = 0;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        if (event == PAGING_EVENT_START) St().onStart = callback;
        else if (event == PAGING_EVENT_END) St().onEnd = callback;
        else result = -1;
    }
    host::RecordCall(host::EvKind::Device, "paging_set_event_callback",
                     {{"event", std::to_string(event)}, {"set", callback ? "1" : "0"}, {"ret", std::to_string(result)}});
    return result;
}

// No list of listeners is kept: adding the same address twice gives two events and 0 both times.
int paging_add_listen(const PAGING_PARAM_T* listen) {
    return Record("paging_add_listen", listen, false, {}, listen ? 0 : -1);
}

int paging_remove_listen(const PAGING_PARAM_T* listen) {
    return Record("paging_remove_listen", listen, false, {}, listen ? 0 : -1);
}

int paging_start(const PAGING_PARAM_T* page) {
    int result;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        // A null record gives -1 whatever result was preset.
        result = page ? St().startResult : -1;
    }
    return Record("paging_start", page, true, {}, result);
}

int paging_stop(const PAGING_PARAM_T* page, STOPPAGE kind) {
    int result;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        result = page ? St().stopResult : -1;
    }
    return Record("paging_stop", page, true, {{"kind", std::to_string((int)kind)}}, result);
}

// Drops both callbacks, so FireEvent returns false until they are set again. The preset results
// stay.
int paging_exit() {
    {
        std::lock_guard<std::mutex> lk(St().mu);
        St().onStart = St().onEnd = nullptr;
    }
    host::RecordCall(host::EvKind::Device, "paging_exit", {{"ret", "0"}});
    return 0;
}
