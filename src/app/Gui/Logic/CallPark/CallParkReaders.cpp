/*
 * Turns XML into plain values with pugixml. The two readers of "Calls" answers go through Load and
 * return false when the document or its root is missing, while ReadParkNotify parses directly and
 * reports through flags in its result. No state is kept between calls, and the strings are copied
 * out before their document is destroyed.
 */
#include "CallParkReaders.h"

#include <pugixml.hpp>

#include <algorithm>

namespace callpark {

namespace {

// pugixml's defaults: a DOCTYPE is skipped, its entities never expanded.
// An answer that declares entities is refused as a whole.
bool Load(pugi::xml_document& doc, const char* data, size_t size) {
    if (!data) return false;
    static const char kEntity[] = "<!ENTITY";
    if (std::search(data, data + size, kEntity, kEntity + sizeof kEntity - 1) != data + size) return false;
    return bool(doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto));
}

}  // namespace

ParkNotice ReadParkNotify(const char* data, size_t size) {
    ParkNotice out;
    pugi::xml_document doc;
    if (data) doc.load_buffer(data, size);
    // pugixml gives a null node for a missing child, so the chain needs no checks between its
    // steps; a failed parse ends in the same test below.
    pugi::xml_node identity = doc.first_child().child("callpark").child("parked").child("identity");
    if (!identity) return out;
    out.found = true;
    out.display = identity.attribute("display").value();
    std::string text = identity.text().get();
    const size_t sip = text.find("sip:");
    if (sip != std::string::npos) {
        // For "sip:4021@pbx", sip is 0 and at is 8, so substr(4, 4) gives "4021". Without an '@'
        // the text stays whole, prefix included.
        const size_t at = text.find('@', sip + 4);
        if (at != std::string::npos) text = text.substr(sip + 4, at - sip - 4);
    }
    out.number = text;
    out.parked = !text.empty();
    return out;
}

// Ids are appended: callIds is not emptied first. An answer with "Calls" but no call in it still
// returns true.
bool ReadCallsSummary(const char* data, size_t size, std::vector<std::string>& callIds) {
    pugi::xml_document doc;
    if (!Load(doc, data, size)) return false;
    pugi::xml_node calls = doc.child("Calls");
    if (!calls) return false;
    for (pugi::xml_node call = calls.child("call"); call; call = call.next_sibling("call")) {
        std::string id = call.child("callId").text().get();
        if (!id.empty()) callIds.push_back(id);
    }
    return true;
}

bool ReadCallDetail(const char* data, size_t size, std::string& callId, std::string& userDN, bool& hasRemote) {
    pugi::xml_document doc;
    if (!Load(doc, data, size)) return false;
    pugi::xml_node calls = doc.child("Calls");
    if (!calls) return false;
    callId = calls.child("callId").text().get();
    pugi::xml_node remote = calls.child("remoteParty");
    hasRemote = bool(remote);
    userDN = remote.child("userDN").text().get();
    return true;
}

}  // namespace callpark
