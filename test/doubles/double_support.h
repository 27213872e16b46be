// What the doubles share: their state, back to its defaults at every platform
// reset, and the recording of a call with its answer.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "host/recorder.h"

namespace doubles {

template <class T>
T& ResetState() {
    static T* state = [] {
        T* s = new T();
        host::AddResetHook([s] { *s = T(); });
        return s;
    }();
    return *state;
}

inline bool RecordAnswer(const char* name, bool v,
                         std::vector<std::pair<std::string, std::string>> args = {}) {
    args.push_back({"ret", v ? "1" : "0"});
    host::RecordCall(host::EvKind::Logic, name, std::move(args));
    return v;
}

}  // namespace doubles
