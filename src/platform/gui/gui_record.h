// Recording of GUI calls (internal to plat_gui).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/recorder.h"

namespace host {
namespace gui {

using Args = std::vector<std::pair<std::string, std::string>>;

inline void Call(const char* name, Args args = {}) { RecordCall(EvKind::Gui, name, std::move(args)); }

inline std::string Int(long v) { return std::to_string(v); }
inline std::string Bool(bool v) { return v ? "1" : "0"; }
inline std::string Text(const std::string& s) { return Quote(s); }
inline std::string Text(const char* s) { return s ? Quote(s) : std::string("null"); }

// The fields a snapshot installed for `function` takes from `record` (none
// without one).
std::vector<std::pair<std::string, std::string>> SnapshotFields(const char* function, const void* record);

// A call that only asks: the call and its answer in one query event.
template <class T>
T Answer(const char* name, Args args, T value, const std::string& shown) {
    args.emplace_back("ret", shown);
    RecordQuery(EvKind::Gui, name, std::move(args));
    return value;
}

// A call that acts and answers how it went: a GUI event with its answer.
template <class T>
T Outcome(const char* name, Args args, T value, const std::string& shown) {
    args.emplace_back("ret", shown);
    Call(name, std::move(args));
    return value;
}

}  // namespace gui
}  // namespace host
