// A check below the scrubbing: no raw field of any recorded event carries
// the text (the rendered lines mask secrets anyway).
#pragma once

#include <string>

#include "host/recorder.h"

namespace settest {

inline bool InAnyEvent(const std::string& text) {
    for (const host::Event& e : host::Events()) {
        std::string extra(e.extra.begin(), e.extra.end());
        if (e.text.find(text) != std::string::npos || extra.find(text) != std::string::npos) return true;
        for (const auto& a : e.args)
            if (a.second.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace settest
