/*
 * Builds the paths and XML bodies of the Anywhere requests and turns GET answers back into
 * location data. One command carries the whole list; add and modify share one location and one
 * body writer, but differ in the number their path is made of. The request queue asks a command
 * for its path, has a body written for POST and PUT, and later has a GET command read its answer
 * file. The parsed data stays in the command until the model copies it out.
 */
#include "AnywhereCmdParser.h"

#include <cstring>

#include "AnywhereReaders.h"

#include "LoadUrl.h"
#include "XsiXml.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"

namespace {

constexpr int kLogModule = 14;
const std::string kLocationPath = "services/BroadWorksAnywhere/Location/";

bool ReadAnswerFile(const std::string& path, std::string& content) {
    return RIR_MiscHelper::pathFileExist(path.c_str()) && plat_fs::ReadFile(path.c_str(), content);
}

// Empty: an element in the nil form on a modify, none otherwise.
void AppendOptional(pugi::xml_node root, const char* name, const std::string& value, bool modify) {
    if (!value.empty())
        xsixml::AppendText(root, name, value);
    else if (modify)
        xsixml::AppendNil(root, name);
}

}  // namespace


IAnywhereCmdParser::~IAnywhereCmdParser() = default;

// Null text returns false and leaves the list as it was, while the file variant below clears the
// list when its file cannot be read.
bool CAnywhereLocationsCmdParser::ParseGetResponseCmd(const char* text) {
    const bool ok = text && anywhere::ReadLocationListAnswer(text, strlen(text), m_arry);
    app_log(kLogModule, 6, "m_arry.m_locatArr Size[%d]\n", static_cast<int>(m_arry.size()));
    return ok;
}

bool CAnywhereLocationsCmdParser::ParseGetResponseCmdFile(const std::string& path) {
    std::string content;
    if (!ReadAnswerFile(path, content)) {
        m_arry.clear();
        return false;
    }
    const bool ok = anywhere::ReadLocationListAnswer(content.data(), content.size(), m_arry);
    app_log(kLogModule, 6, "m_arry.m_locatArr Size[%d]\n", static_cast<int>(m_arry.size()));
    return ok;
}

// Methods other than GET return false without touching the file; the queue takes false as an error
// for a GET alone.
bool CAnywhereLocationsCmdParser::ParseReponseCmd(const std::string& path) {
    return m_eActionMethod == ACTION_METHOD_GET && ParseGetResponseCmdFile(path);
}

// The list-wide flag goes first, then one location element per entry; an empty list still gives an
// empty locations element.
void CAnywhereLocationsCmdParser::genXmImpl(pugi::xml_document& doc) const {
    pugi::xml_node root = xsixml::NewBody(doc, m_strCharset, "BroadWorksAnywhere");
    xsixml::AppendBool(root, "alertAllLocationsForClickToDialCalls", m_arry.bAlertAllLocationsForClickToDialCalls);
    pugi::xml_node list = root.append_child("locations");
    for (const SAYWLocation& loc : m_arry) {
        pugi::xml_node node = list.append_child("location");
        pugi::xml_node number = node.append_child("phoneNumber");
        number.append_attribute("countryCode") = loc.strCountryCode.c_str();
        number.text() = loc.strPhoneNumber.c_str();
        xsixml::AppendBool(node, "active", loc.bActive);
        xsixml::AppendText(node, "description", loc.strDescription);
        node.append_child("criteriaActivations");
    }
}

// Methods other than GET and PUT are refused before anything is built, so no file is written for
// them.
bool CAnywhereLocationsCmdParser::SaveRequestCmdToFile(const std::string& path) {
    if (m_eActionMethod != ACTION_METHOD_GET && m_eActionMethod != ACTION_METHOD_PUT) return false;
    pugi::xml_document doc;
    genXmImpl(doc);
    return xsixml::SaveBody(doc, path, m_strCharset);
}

std::string CAnywhereAddLocationCmdParser::GetURISuffix() const {
    return kLocationPath + NS_TA::UrlEncodePathSegment(m_location.strPhoneNumber);
}

void CAnywhereAddLocationCmdParser::genXmImpl(pugi::xml_document& doc) const {
    // Must equal kTypeModify in AnywhereModel.cpp, and the type has to be set before the body is
    // written. With type 4 an empty description goes out as a nil element; with type 5, an add,
    // the element is left out.
    const bool modify = m_nActionType == 4;
    pugi::xml_node root = xsixml::NewBody(doc, m_strCharset, "BroadWorksAnywhereLocation");
    xsixml::AppendText(root, "phoneNumber", m_location.strPhoneNumber);
    AppendOptional(root, "description", m_location.strDescription, modify);
    xsixml::AppendBool(root, "active", m_location.bActive);
    AppendOptional(root, "outboundAlternateNumber", m_location.strOutboundAlternateNumber, modify);
    xsixml::AppendBool(root, "broadworksCallControl", m_location.bBroadworksCallControl);
    xsixml::AppendBool(root, "useDiversionInhibitor", m_location.bUseDiversionInhibitor);
    xsixml::AppendBool(root, "answerConfirmationRequired", m_location.bAnswerConfirmationRequired);
}

bool CAnywhereAddLocationCmdParser::parseXmlImpl(const char* data, size_t size) {
    return anywhere::ReadLocationAnswer(data, size, m_location);
}

bool CAnywhereAddLocationCmdParser::SaveRequestCmdToFile(const std::string& path) {
    pugi::xml_document doc;
    genXmImpl(doc);
    return xsixml::SaveBody(doc, path, m_strCharset);
}

// The key number addresses the location, not the number in the body. Renumbering 100 to 200 sends
// a PUT to the path ending in 100, with 200 as phoneNumber.
std::string CAnywhereModifyLoactionCmdParser::GetURISuffix() const {
    return kLocationPath + NS_TA::UrlEncodePathSegment(m_strKeyNumber);
}

bool CAnywhereModifyLoactionCmdParser::SaveRequestCmdToFile(const std::string& path) {
    return m_eActionMethod == ACTION_METHOD_PUT && CAnywhereAddLocationCmdParser::SaveRequestCmdToFile(path);
}

// Only a GET reads the file. After a PUT the location still holds the values that were sent, and
// the model relies on that when it updates its cache.
bool CAnywhereModifyLoactionCmdParser::ParseReponseCmd(const std::string& path) {
    std::string content;
    if (m_eActionMethod != ACTION_METHOD_GET || !ReadAnswerFile(path, content)) return false;
    const bool ok = parseXmlImpl(content.data(), content.size());
    m_strKeyNumber = m_location.strPhoneNumber;
    return ok;
}
