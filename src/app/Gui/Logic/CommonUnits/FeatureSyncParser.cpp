/*
 * Turns the XML body of a feature-key message into FeatureSyncEvent records and changes no phone
 * state itself. ParseFeatureSyncEvents walks the top-level elements and gives each known one to a
 * reader for its family, which fills a fresh event and leaves unset fields at the struct's
 * defaults. An unusable DND or forward value is noted as the event's fault and does not fail the
 * parse, so the other elements of the body still count.
 */
#include "FeatureSyncParser.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include <pugixml.hpp>

namespace NS_CU {

namespace {

// A missing child and an empty one both give an empty string; the readers treat them alike.
std::string ChildText(pugi::xml_node node, const char* name) {
    pugi::xml_node child = node.child(name);
    return child ? child.text().get() : std::string();
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return s;
}

// "true" 1, "false" 0, anything else -1; the case does not count.
int TrueFalse(const std::string& text) {
    // "TRUE" gives 1, while "1", an empty text or " true" with its leading blank gives -1.
    std::string v = Lower(text);
    return v == "true" ? 1 : v == "false" ? 0 : -1;
}

// A decimal integer as strtol reads it, clamped to the int range; 0 without digits.
int Decimal(const std::string& text) {
    // "3 rings" gives 3. strtol itself stops at the limits of long, so the two checks matter where
    // long is wider than int.
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return (int)v;
}

// The match is exact, case included. A name added here also needs a branch in ReadAgent, whose
// last else would otherwise report it as state 3.
bool IsAgentEvent(const char* name) {
    static const char* const kNames[] = {"AgentLoggedOnEvent", "AgentReadyEvent", "AgentNotReadyEvent",
                                         "AgentLoggedOffEvent", "AgentWorkingAfterCallEvent"};
    for (const char* n : kNames)
        if (std::strcmp(n, name) == 0) return true;
    return false;
}

void ReadDnd(pugi::xml_node node, FeatureSyncEvent& e) {
    e.kind = FeatureSyncEvent::kDnd;
    int on = TrueFalse(ChildText(node, "doNotDisturbOn"));
    if (on < 0) e.fault = FeatureSyncEvent::kBadDndValue;
    e.on = on == 1;
}

void ReadForward(pugi::xml_node node, FeatureSyncEvent& e) {
    e.kind = FeatureSyncEvent::kForward;
    // The element names differ by direction: events carry forwardStatus and forwardTo, while the
    // requests carry activateForward and forwardDN.
    int on = TrueFalse(ChildText(node, "forwardStatus"));
    if (on < 0) {
        e.fault = FeatureSyncEvent::kBadStatus;
        return;
    }
    e.on = on == 1;
    std::string type = ChildText(node, "forwardingType");
    // Unlike the status, the type must match in case; 0 stands for a missing or unknown one.
    e.forwardKind = type == "forwardImmediate" ? 1 : type == "forwardBusy" ? 2 : type == "forwardNoAns" ? 4 : 0;
    if (!e.forwardKind) {
        e.fault = FeatureSyncEvent::kBadType;
        return;
    }
    e.target = ChildText(node, "forwardTo");
    // Only switching on needs a target; a switch-off event may come without forwardTo.
    if (e.on && e.target.empty()) {
        e.fault = FeatureSyncEvent::kEmptyTarget;
        return;
    }
    if (e.forwardKind == 4) e.rings = Decimal(ChildText(node, "ringCount"));
}

void ReadAgent(pugi::xml_node node, FeatureSyncEvent& e) {
    std::string name = node.name();
    e.kind = FeatureSyncEvent::kAgentState;
    if (name == "AgentLoggedOnEvent") {
        e.kind = FeatureSyncEvent::kAgentLoggedOn;
    } else if (name == "AgentReadyEvent") {
        e.agentState = 1;
    } else if (name == "AgentNotReadyEvent") {
        e.agentState = 2;
        // In pugixml a child of a null node is null again, so a level missing anywhere on this
        // path just leaves the reason empty. The prefix pri: is compared as plain text, as
        // namespaces are not resolved.
        pugi::xml_node reason =
            node.child("extensions").child("privateData").child("private").child("pri:AgentNotReadyReasonValue");
        if (reason) e.reason = reason.text().get();
    } else if (name == "AgentLoggedOffEvent") {
        e.agentState = 0;
    } else {
        // IsAgentEvent has let only five names through, so this is AgentWorkingAfterCallEvent.
        e.agentState = 3;
        e.reason = "Wrap Up";
    }
}

}  // namespace

bool ParseFeatureSyncEvents(const void* data, size_t size, std::vector<FeatureSyncEvent>& events) {
    // Cleared before the checks, so a failed parse leaves no events of an earlier call.
    events.clear();
    if (!data || !size) return false;
    const void* nul = std::memchr(data, 0, size);
    if (nul) size = (size_t)((const char*)nul - (const char*)data);
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size)) return false;
    // pugixml accepts several elements side by side at the top, so one body can carry, for
    // example, a DND and a forwarding event.
    for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        const char* name = node.name();
        FeatureSyncEvent e;
        if (std::strcmp(name, "DoNotDisturbEvent") == 0)
            ReadDnd(node, e);
        else if (std::strcmp(name, "ForwardingEvent") == 0)
            ReadForward(node, e);
        else if (IsAgentEvent(name))
            ReadAgent(node, e);
        else
            continue;
        events.push_back(e);
    }
    return true;
}

}  // namespace NS_CU
