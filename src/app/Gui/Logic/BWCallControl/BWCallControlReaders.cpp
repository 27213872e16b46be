/*
 * Converts between the XML of the BroadWorks services and the plain state structs, working in
 * memory only. A reader loads the bytes and checks the root name before it looks at a child. The
 * anonymous, remote office and simultaneous ring readers can still refuse after that, so the
 * latter two build a local value and assign it at the end; the mobility and night-forwarding
 * readers cannot, and write into the caller's state directly. The writers build the body in a
 * document the caller owns and saves.
 */
#include "BWCallControlReaders.h"

#include <cstring>

#include "XsiXml.h"

namespace bwcc {

namespace {

// The same constant is written and compared on reading, so a changed letter would break both
// directions.
constexpr const char* kDoNotRing = "Do not Ring if on a Call";
constexpr const char* kRingAll = "Ring for all Incoming Calls";
// The position is the value of nPhonesToRing. Reordering the entries would change the meaning of
// stored indexes, and a new length also needs the loop and the range check below changed.
const char* const kPhonesToRing[] = {"Fixed", "Mobile", "Both"};

using xsixml::AppendBool;
using xsixml::AppendText;
using xsixml::IsTrue;
using xsixml::LoadAnswer;
using xsixml::ReadBool;

}  // namespace

bool ReadAnonymousAnswer(const char* data, size_t size, const std::string& service, bool& active) {
    pugi::xml_document doc;
    // The service name doubles as the expected root element, so an empty one is refused before the
    // load.
    if (service.empty() || !LoadAnswer(doc, data, size, service.c_str())) return false;
    return ReadBool(doc.document_element().child("active"), active);
}

bool ReadRemoteOfficeAnswer(const char* data, size_t size, SRemoteOffice& out) {
    pugi::xml_document doc;
    if (!LoadAnswer(doc, data, size, "RemoteOffice")) return false;
    pugi::xml_node root = doc.document_element();
    SRemoteOffice value;
    if (!ReadBool(root.child("active"), value.bActive)) return false;
    pugi::xml_node number = root.child("remoteOfficeNumber");
    // A nil number means none is set and stays an empty string, which WriteRemoteOfficeBody turns
    // back into nil.
    if (!xsixml::IsNil(number)) value.strRemoteOfficeNumber = number.text().get();
    out = value;
    return true;
}

bool ReadSimRingAnswer(const char* data, size_t size, SSimultaneousRing& out) {
    pugi::xml_document doc;
    if (!LoadAnswer(doc, data, size, "SimultaneousRingPersonal")) return false;
    pugi::xml_node root = doc.document_element();
    // Starts from the caller's ring so that locations survive an answer without a list.
    SSimultaneousRing value = out;
    if (!ReadBool(root.child("active"), value.bActive)) return false;
    pugi::xml_node incoming = root.child("incomingCalls");
    if (!incoming) return false;
    // "incomingCalls" must be present, but a text other than the exact phrase reads as ringing for
    // all calls.
    value.bDoNotRingIfOnCall = strcmp(incoming.text().get(), kDoNotRing) == 0;
    if (pugi::xml_node list = root.child("simRingLocations")) {
        // A list element without children, such as the nil one WriteSimRingBody sends, empties the
        // locations.
        value.vecLocations.clear();
        for (pugi::xml_node loc : list.children("simRingLocation")) {
            SSimRingLocation l;
            l.strAddress = loc.child("address").text().get();
            l.bAnswerConfirmationRequired = IsTrue(loc.child("answerConfirmationRequired"));
            value.vecLocations.push_back(l);
        }
    }
    out = value;
    return true;
}

bool ReadMobilityAnswer(const char* data, size_t size, SMobility& out) {
    pugi::xml_document doc;
    if (!LoadAnswer(doc, data, size, "BroadWorksMobility")) return false;
    pugi::xml_node root = doc.document_element();
    // Changes the field only if the child exists, so a partial answer updates just what it names.
    auto flag = [&root](const char* name, bool& field) {
        if (pugi::xml_node node = root.child(name)) field = IsTrue(node);
    };
    flag("active", out.bActive);
    if (pugi::xml_node node = root.child("phonesToRing")) {
        // The index is reset first, so an unknown text reads as "Fixed": "Both" gives 2, "Other"
        // gives 0.
        out.nPhonesToRing = 0;
        for (int i = 0; i < 3; ++i)
            if (!strcmp(node.text().get(), kPhonesToRing[i])) out.nPhonesToRing = i;
    }
    if (pugi::xml_node node = root.child("mobilePhoneNumber")) out.strMobilePhoneNumber = node.text().get();
    flag("alertClickToDialCalls", out.bAlertClickToDialCalls);
    flag("alertGroupPagingCalls", out.bAlertGroupPagingCalls);
    flag("enableDiversionInhibitor", out.bEnableDiversionInhibitor);
    flag("requireAnswerConfirmation", out.bRequireAnswerConfirmation);
    flag("broadworksCallControl", out.bBroadworksCallControl);
    return true;
}

bool ReadGroupNightForwardAnswer(const char* data, size_t size, SGroupNightForward& out) {
    pugi::xml_document doc;
    if (!LoadAnswer(doc, data, size, "GroupNightForwarding")) return false;
    pugi::xml_node root = doc.document_element();
    if (pugi::xml_node node = root.child("userNightForwardingMode")) out.strUserNightForwardingMode = node.text().get();
    // When the schedule is present both fields are replaced; a missing "level" then becomes empty
    // and does not keep its old text.
    if (pugi::xml_node node = root.child("holidaySchedule")) {
        out.strHolidayScheduleName = node.child("name").text().get();
        out.strHolidayScheduleLevel = node.child("level").text().get();
    }
    if (pugi::xml_node node = root.child("businessHours")) {
        out.strBusinessHoursName = node.child("name").text().get();
        out.strBusinessHoursLevel = node.child("level").text().get();
    }
    return true;
}

void WriteAnonymousBody(pugi::xml_document& doc, const char* charset, const std::string& service, bool active) {
    AppendBool(xsixml::NewBody(doc, charset, service.c_str()), "active", active);
}

void WriteRemoteOfficeBody(pugi::xml_document& doc, const char* charset, const SRemoteOffice& value) {
    pugi::xml_node root = xsixml::NewBody(doc, charset, "RemoteOffice");
    AppendBool(root, "active", value.bActive);
    if (value.strRemoteOfficeNumber.empty())
        xsixml::AppendNil(root, "remoteOfficeNumber");
    else
        AppendText(root, "remoteOfficeNumber", value.strRemoteOfficeNumber);
}

SSimultaneousRing WriteSimRingBody(pugi::xml_document& doc, const char* charset, const SSimultaneousRing& ring) {
    SSimultaneousRing sent;
    sent.bDoNotRingIfOnCall = ring.bDoNotRingIfOnCall;
    // Filtering has to come before "active" is worked out. An active ring with the addresses ""
    // and "200" is sent active with "200" alone; with only "" it is sent inactive with a nil list.
    for (const SSimRingLocation& loc : ring.vecLocations)
        if (!loc.strAddress.empty()) sent.vecLocations.push_back(loc);
    sent.bActive = ring.bActive && !sent.vecLocations.empty();
    pugi::xml_node root = xsixml::NewBody(doc, charset, "SimultaneousRingPersonal");
    AppendBool(root, "active", sent.bActive);
    AppendText(root, "incomingCalls", sent.bDoNotRingIfOnCall ? kDoNotRing : kRingAll);
    if (sent.vecLocations.empty()) {
        xsixml::AppendNil(root, "simRingLocations");
        return sent;
    }
    pugi::xml_node list = root.append_child("simRingLocations");
    for (const SSimRingLocation& loc : sent.vecLocations) {
        pugi::xml_node node = list.append_child("simRingLocation");
        AppendText(node, "address", loc.strAddress);
        AppendBool(node, "answerConfirmationRequired", loc.bAnswerConfirmationRequired);
    }
    return sent;
}

bool WriteMobilityBody(pugi::xml_document& doc, const char* charset, const SMobility& value) {
    // Checked before the body is begun: the index goes straight into a table of three, and a
    // refusal leaves the document untouched.
    if (value.nPhonesToRing < 0 || value.nPhonesToRing > 2) return false;
    pugi::xml_node root = xsixml::NewBody(doc, charset, "BroadWorksMobility");
    AppendBool(root, "active", value.bActive);
    AppendText(root, "phonesToRing", kPhonesToRing[value.nPhonesToRing]);
    AppendText(root, "mobilePhoneNumber", value.strMobilePhoneNumber);
    AppendBool(root, "alertClickToDialCalls", value.bAlertClickToDialCalls);
    AppendBool(root, "alertGroupPagingCalls", value.bAlertGroupPagingCalls);
    AppendBool(root, "enableDiversionInhibitor", value.bEnableDiversionInhibitor);
    AppendBool(root, "requireAnswerConfirmation", value.bRequireAnswerConfirmation);
    AppendBool(root, "broadworksCallControl", value.bBroadworksCallControl);
    return true;
}

}  // namespace bwcc
