// The CSTA event bodies of feature-key synchronisation, read into a list of
// events before anything is applied.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace NS_CU {

struct FeatureSyncEvent {
    enum Kind {
        kDnd,            // DoNotDisturbEvent
        kForward,        // ForwardingEvent
        kAgentLoggedOn,  // AgentLoggedOnEvent
        kAgentState,     // the other agent events
    };
    // Why an event is refused; it then changes nothing.
    enum Fault {
        kNone,
        kBadDndValue,     // doNotDisturbOn neither true nor false
        kBadStatus,       // forwardStatus neither true nor false
        kBadType,         // forwardingType not one of the three names
        kEmptyTarget,     // on without a forwardTo
    };
    Kind kind = kDnd;
    Fault fault = kNone;
    bool on = false;          // DND or forward status
    int forwardKind = 0;      // 1 always, 2 busy, 4 no answer
    std::string target;       // forwardTo
    int rings = 5;            // ringCount, no answer only
    int agentState = 0;       // 0 logged off, 1 ready, 2 not ready, 3 wrap-up
    std::string reason;       // agent reason
};

// Reads the body (at most size bytes, ending at a NUL inside them) as XML
// with pugixml's default options; every top-level element of a known name
// gives one event, in document order. False, with no events, when the body
// is not well-formed XML.
bool ParseFeatureSyncEvents(const void* data, size_t size, std::vector<FeatureSyncEvent>& events);

}  // namespace NS_CU
