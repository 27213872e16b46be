// The CSTA event body reader over any bytes: the whole input is the body
// (read up to a NUL inside it). Every text an event carries comes from the
// input: it is never longer than the input, and when the input is plain
// text that the parser copies as it stands (printable ASCII without "&" or
// CR) it is a piece of it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FeatureSyncParser.h"

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "csta: %s\n", what);
    abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<NS_CU::FeatureSyncEvent> events;
    bool ok = NS_CU::ParseFeatureSyncEvents(size ? data : nullptr, size, events);
    Check(ok || events.empty(), "a refused body gave events");

    const void* nul = size ? memchr(data, 0, size) : nullptr;
    std::string body((const char*)data, nul ? (size_t)((const uint8_t*)nul - data) : size);
    bool plain = true;
    for (char c : body) plain = plain && c != '&' && c != '\r' && ((c >= 0x20 && c < 0x7f) || c == '\n' || c == '\t');
    for (const NS_CU::FeatureSyncEvent& e : events) {
        std::vector<std::string> texts{e.target};
        if (!(e.kind == NS_CU::FeatureSyncEvent::kAgentState && e.agentState == 3)) texts.push_back(e.reason);
        for (const std::string& t : texts) {
            Check(t.size() <= body.size(), "a text longer than the body");
            if (plain) Check(body.find(t) != std::string::npos, "a text that is not in the body");
        }
        if (e.kind == NS_CU::FeatureSyncEvent::kForward && e.fault == NS_CU::FeatureSyncEvent::kNone) {
            Check(e.forwardKind == 1 || e.forwardKind == 2 || e.forwardKind == 4, "a forward of no kind");
            Check(e.forwardKind == 4 || e.rings == 5, "rings read for a kind other than no answer");
            Check(!e.on || !e.target.empty(), "an on-forward without a target");
        }
    }
    return 0;
}
