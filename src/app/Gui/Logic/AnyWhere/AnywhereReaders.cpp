/*
 * Turns the XML answers about Anywhere locations into the GUI's plain structs. Both readers clear
 * the result, have xsixml load the bytes and check the root name, then copy child texts and flags.
 * A refused answer therefore leaves an empty result, while a child that is missing from an
 * accepted one only leaves its own field empty.
 */
#include "AnywhereReaders.h"

#include "XsiXml.h"

namespace anywhere {

bool ReadLocationAnswer(const char* data, size_t size, SAYWLocation& out) {
    out.clear();
    pugi::xml_document doc;
    if (!xsixml::LoadAnswer(doc, data, size, "BroadWorksAnywhereLocation")) return false;
    const pugi::xml_node root = doc.document_element();
    out.strPhoneNumber = root.child("phoneNumber").text().get();
    out.strDescription = root.child("description").text().get();
    out.strOutboundAlternateNumber = root.child("outboundAlternateNumber").text().get();
    // Flags go through IsTrue and cannot make the reader fail; the root check is the one ground
    // for refusal here.
    out.bActive = xsixml::IsTrue(root.child("active"));
    out.bBroadworksCallControl = xsixml::IsTrue(root.child("broadworksCallControl"));
    out.bUseDiversionInhibitor = xsixml::IsTrue(root.child("useDiversionInhibitor"));
    out.bAnswerConfirmationRequired = xsixml::IsTrue(root.child("answerConfirmationRequired"));
    return true;
}

bool ReadLocationListAnswer(const char* data, size_t size, SAYWLocationArray& out) {
    out.clear();
    pugi::xml_document doc;
    if (!xsixml::LoadAnswer(doc, data, size, "BroadWorksAnywhere")) return false;
    const pugi::xml_node root = doc.document_element();
    if (pugi::xml_node alert = root.child("alertAllLocationsForClickToDialCalls"))
        out.bAlertAllLocationsForClickToDialCalls = xsixml::IsTrue(alert);
    const pugi::xml_node locations = root.child("locations");
    // From the first "location" on, every following element is one.
    for (pugi::xml_node node = locations.child("location"); node; node = node.next_sibling()) {
        // next_sibling() without a name also steps onto nodes that are not elements, and those
        // must not become empty locations.
        if (node.type() != pugi::node_element) continue;
        // A fresh struct per element keeps one location's values out of the next. The diversion,
        // confirmation and call-control flags stay false here, as only ReadLocationAnswer reads
        // them.
        SAYWLocation loc;
        loc.strLocationUri = node.child("locationUri").text().get();
        loc.strPhoneNumber = node.child("phoneNumber").text().get();
        loc.strDescription = node.child("description").text().get();
        loc.bActive = xsixml::IsTrue(node.child("active"));
        out.m_locatArr.push_back(loc);
    }
    return true;
}

}  // namespace anywhere
