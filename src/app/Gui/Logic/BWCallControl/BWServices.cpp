// Anonymous call and its rejection, remote office and simultaneous ring.
#include <pugixml.hpp>

#include "BWCallControl.h"
#include "BWCallControlManagers.h"
#include "BWCallControlReaders.h"
#include "XsiXml.h"
#include "host/host.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"

namespace {

constexpr int kLogModule = 41;

void Notify(UINT id, int w, int l) { RirMsgHandler_NotifyApp(false, id, static_cast<WPARAM>(w), static_cast<LPARAM>(l)); }

}  // namespace

// These names go into the request path, and for the two anonymous-call services they are also the
// root element of body and answer. CAnonymousCall tells its two services apart by them.
const char* const kszBroadsoftACServiceName = "CallingLineIDDeliveryBlocking";
const char* const kszBroadsoftACRServiceName = "AnonymousCallRejection";
const char* const kszBroadsoftROServiceName = "RemoteOffice";
const char* const kszBroadsoftSRPServiceName = "SimultaneousRingPersonal";
const char* const kszBroadsoftMobilityServiceName = "BroadworksMobility";
const char* const kszBroadsoftGNFServiceName = "GroupNightForwarding";

RIR_StringHelper::chReferenceStringT<char> CBWServiceCmd::GetURISuffix() {
    const std::string suffix = "services/" + m_strServiceName;
    return RIR_StringHelper::chReferenceStringT<char>(suffix.c_str());
}

// A null path is refused before the read, so callers may pass on the path they were given
// unchecked.
bool CBWServiceCmd::ReadAnswer(const char* path, std::string& content) {
    return path && plat_fs::ReadFile(path, content);
}

// ---- anonymous call and anonymous call rejection ----

CAnonymousCall::CAnonymousCall() { SetCharset("ISO-8859-1"); }

// Only a PUT has a body. For other methods true means there was nothing to write, not that a file
// exists.
bool CAnonymousCall::SaveRequestCmdToFile(const char* path) {
    if (m_eActionMethod != XSI_METHOD_PUT) return true;
    pugi::xml_document doc;
    bwcc::WriteAnonymousBody(doc, GetCharset(), m_strServiceName, m_bState);
    return xsixml::SaveBody(doc, path, m_strCharset);
}

bool CAnonymousCall::ParseReponseCmdFromFile(const char* path) {
    std::string content;
    // Read into a copy, and m_bState changes only once the whole answer is accepted.
    bool state = m_bState;
    if (!ReadAnswer(path, content) || !bwcc::ReadAnonymousAnswer(content.data(), content.size(), m_strServiceName, state)) {
        app_log(kLogModule, 4, "CLID:ParseReponseCmdFromFile ReponseCmd do not match %s\n", m_strServiceName.c_str());
        return false;
    }
    m_bState = state;
    return true;
}

// Reads the answer of a PUT as well as of a GET, so what is cached is the state the server
// returned. A set request whose answer cannot be read ends as TA_FAILED, and the cache keeps the
// old state.
void CAnonymousCall::OnXSIActionResponse(const char* path) {
    if (!ParseReponseCmdFromFile(path)) {
        OnRequestError(NS_TA::TA_FAILED);
        return;
    }
    // m_strServiceName is a std::string, so this compares the text and not the pointers.
    const bool rejection = m_strServiceName == kszBroadsoftACRServiceName;
    if (rejection) {
        CCLIDManager::GetInstance().SaveAnonymousCallRejectionState(m_bState, m_nLineID);
        app_log(kLogModule, 6, "AnonymousCallRejection: %d\n", m_bState ? 1 : 0);
    } else if (m_strServiceName == kszBroadsoftACServiceName) {
        CCLIDManager::GetInstance().SaveAnonymousCallState(m_bState, m_nLineID);
        app_log(kLogModule, 6, "CallingLineIDDeliveryBlocking: %d\n", m_bState ? 1 : 0);
    } else {
        // A command with another service name ends here: nothing is cached and no message is sent.
        return;
    }
    // The cache is already updated when the message goes out, so a handler can call the Get
    // function at once. A query message carries the state itself; a set message carries 0 there,
    // and the state has to be fetched.
    if (m_eActionMethod == XSI_METHOD_GET)
        Notify(rejection ? XSI_MSG_ACR_QUERY_DONE : XSI_MSG_AC_QUERY_DONE, m_bState ? 1 : 0, m_nLineID);
    else if (m_eActionMethod == XSI_METHOD_PUT)
        Notify(rejection ? XSI_MSG_ACR_SET_DONE : XSI_MSG_AC_SET_DONE, 0, m_nLineID);
}

void CAnonymousCall::OnRequestError(NS_TA::TaskActionErrorType error) {
    app_log(kLogModule, 6, "CAnonymousCall::OnRequestError\n");
    Notify(XSI_MSG_CLID_ERROR, static_cast<int>(error), 0);
}

// The hook is registered once, on the first call; the comma expression only gives the static
// something to hold. The hook assigns a fresh manager into the same object, so references handed
// out earlier stay valid but see empty maps.
CCLIDManager& CCLIDManager::GetInstance() {
    static CCLIDManager instance;
    // The states of the lines are the server's of before a platform reset:
    // the next start knows none.
    static const bool hooked = (host::AddResetHook([] { instance = CCLIDManager(); }), true);
    (void)hooked;
    return instance;
}

// Builds the command, fills it and hands it to the request helper. True means the helper took it;
// the outcome comes later through OnXSIActionResponse or OnRequestError.
bool CCLIDManager::ExecCmd(const std::string& service, EActionMethod method, int line, bool state) {
    app_log(kLogModule, 6, "ExecCmd(strServiceName = %s, eMethod = %d, nLineID = %d)\n", service.c_str(),
            static_cast<int>(method), line);
    if (service.empty() || method == XSI_METHOD_NONE) return false;
    CAnonymousCall* cmd = new CAnonymousCall();
    // Name, method, state and line must be in place before DoAction, as the command is not touched
    // here after the handover.
    cmd->SetServiceName(service.c_str());
    cmd->SetActionMethod(method);
    cmd->SetAnonymousCallState(state);
    cmd->SetLineID(line);
    int id = 0;
    if (XSIActionHelper_DoAction(cmd, m_strGroupName.c_str(), id, line) != 1) return false;
    (service == kszBroadsoftACRServiceName ? m_nACRRequestId : m_nACRequestId) = id;
    return true;
}

// The false passed as state is a filler: a GET writes no body, and the answer replaces it.
bool CCLIDManager::QueryAnonymousCallState(int line) {
    if (ExecCmd(kszBroadsoftACServiceName, XSI_METHOD_GET, line, false)) return true;
    app_log(kLogModule, 6, "QueryAnonymousCallState failed.\n");
    return false;
}

// Leaves the map alone, so GetAnonymousCallState gives the old state until the answer has been
// accepted.
bool CCLIDManager::SetAnonymousCallState(bool on, int line) {
    if (ExecCmd(kszBroadsoftACServiceName, XSI_METHOD_PUT, line, on)) return true;
    app_log(kLogModule, 6, "SetAnonymousCallState failed.\n");
    return false;
}

// operator[] adds a false entry for an unknown line, so false means either off or not yet known.
bool CCLIDManager::GetAnonymousCallState(int line) { return m_mapAnonymousCall[line]; }

bool CCLIDManager::QueryAnonymousCallRejectionState(int line) {
    if (ExecCmd(kszBroadsoftACRServiceName, XSI_METHOD_GET, line, false)) return true;
    app_log(kLogModule, 6, "QueryAnonymousCallRejectionState failed.\n");
    return false;
}

bool CCLIDManager::SetAnonymousCallRejectionState(bool on, int line) {
    if (ExecCmd(kszBroadsoftACRServiceName, XSI_METHOD_PUT, line, on)) return true;
    app_log(kLogModule, 6, "SetAnonymousCallRejectionState failed.\n");
    return false;
}

bool CCLIDManager::GetAnonymousCallRejectionState(int line) { return m_mapAnonymousCallRejection[line]; }

// Cancels by group name, which covers both services. The cached states are kept.
void CCLIDManager::CancelRequest() {
    XSIActionHelper_CancelGroupRequest(m_strGroupName.c_str());
    m_nACRequestId = 0;
    m_nACRRequestId = 0;
}

// ---- remote office ----

CRemoteOfficeParse::CRemoteOfficeParse(EActionMethod method, bool active, const std::string& number, int line)
    : CBWServiceCmd(method), m_bActive(active), m_strRemoteOfficeNumber(number) {
    SetCharset("ISO-8859-1");
    SetServiceName(kszBroadsoftROServiceName);
    SetLineID(line);
}

bool CRemoteOfficeParse::SaveRequestCmdToFile(const char* path) {
    if (m_eActionMethod != XSI_METHOD_PUT) return true;
    pugi::xml_document doc;
    SRemoteOffice value;
    value.bActive = m_bActive;
    value.strRemoteOfficeNumber = m_strRemoteOfficeNumber;
    bwcc::WriteRemoteOfficeBody(doc, GetCharset(), value);
    return xsixml::SaveBody(doc, path, m_strCharset);
}

bool CRemoteOfficeParse::ParseReponseCmdFromFile(const char* path) {
    std::string content;
    SRemoteOffice value;
    // The answer is read into a fresh value, so a refusal leaves the number and flag of the
    // command unchanged.
    if (!ReadAnswer(path, content) || !bwcc::ReadRemoteOfficeAnswer(content.data(), content.size(), value)) {
        app_log(kLogModule, 4, "CRemoteOfficeParse: answer refused\n");
        return false;
    }
    m_bActive = value.bActive;
    m_strRemoteOfficeNumber = value.strRemoteOfficeNumber;
    return true;
}

void CRemoteOfficeParse::OnXSIActionResponse(const char* path) {
    // A PUT's answer is the body sent: the values sent stand.
    if (m_eActionMethod == XSI_METHOD_GET && !ParseReponseCmdFromFile(path)) {
        OnRequestError(NS_TA::TA_FAILED);
        return;
    }
    // Cached before the message is sent, so a handler that calls RO_GetRemoteOfficeInfo sees the
    // new state.
    CRemoteOfficeManager::GetInstance().SaveRemoteOffice(m_bActive, m_strRemoteOfficeNumber, m_nLineID);
    const UINT id = m_eActionMethod == XSI_METHOD_GET   ? XSI_MSG_RO_QUERY_DONE
                    : m_eActionMethod == XSI_METHOD_PUT ? XSI_MSG_RO_SET_DONE
                                                        : XSI_MSG_RO_DONE;
    RirMsgHandler_NotifyAppEx(false, id, m_bActive ? 1 : 0, static_cast<LPARAM>(m_nLineID),
                              static_cast<int>(m_strRemoteOfficeNumber.size()), m_strRemoteOfficeNumber.data());
}

void CRemoteOfficeParse::OnRequestError(NS_TA::TaskActionErrorType error) {
    Notify(XSI_MSG_RO_ERROR, static_cast<int>(error), m_nLineID);
}

CRemoteOfficeManager& CRemoteOfficeManager::GetInstance() {
    static CRemoteOfficeManager instance;
    static const bool hooked = (host::AddResetHook([] { instance = CRemoteOfficeManager(); }), true);
    (void)hooked;
    return instance;
}

// The request id is dropped, because CancelRequest works by group name and does not need it.
bool CRemoteOfficeManager::ExecCmd(EActionMethod method, int line, bool active, const std::string& number) {
    if (method == XSI_METHOD_NONE) return false;
    int id = 0;
    return XSIActionHelper_DoAction(new CRemoteOfficeParse(method, active, number, line), m_strGroupName.c_str(), id,
                                    line) == 1;
}

bool CRemoteOfficeManager::QueryRemoteOffice(int line) {
    // The flag and number are fillers; the answer of the GET overwrites both before anything is
    // cached.
    if (ExecCmd(XSI_METHOD_GET, line, false, "")) return true;
    app_log(kLogModule, 6, "QueryRemoteOffice failed.\n");
    return false;
}

bool CRemoteOfficeManager::SetRemoteOffice(bool active, const char* number, int line) {
    // The null test must come first, since ExecCmd takes a std::string and building one from null
    // is undefined. An empty number passes and is sent as nil.
    if (number && ExecCmd(XSI_METHOD_PUT, line, active, number)) return true;
    app_log(kLogModule, 6, "SetRemoteOffice failed.\n");
    return false;
}

int CRemoteOfficeManager::GetRemoteOfficeInfo(SRemoteOffice& out, int line) {
    // An unknown line gets a default entry here, inactive with an empty number.
    out = m_mapRemoteOffice[line];
    return 1;
}

void CRemoteOfficeManager::SaveRemoteOffice(bool active, const std::string& number, int line) {
    SRemoteOffice& entry = m_mapRemoteOffice[line];
    entry.bActive = active;
    entry.strRemoteOfficeNumber = number;
}

// Stops the requests of this group for all lines; the cached states stay.
void CRemoteOfficeManager::CancelRequest() { XSIActionHelper_CancelGroupRequest(m_strGroupName.c_str()); }

// ---- simultaneous ring ----

CSimultaneousRingParse::CSimultaneousRingParse(EActionMethod method, const SSimultaneousRing& ring, int line)
    : CBWServiceCmd(method), m_sRing(ring) {
    SetCharset("ISO-8859-1");
    SetServiceName(kszBroadsoftSRPServiceName);
    SetLineID(line);
}

bool CSimultaneousRingParse::SaveRequestCmdToFile(const char* path) {
    if (m_eActionMethod != XSI_METHOD_PUT) return true;
    pugi::xml_document doc;
    // The filtered ring goes into the body only, and m_sRing keeps the entries without an address
    // until the answer is read. With "" and "200" given, the body lists "200", and an answer
    // echoing it leaves just that location to cache.
    bwcc::WriteSimRingBody(doc, GetCharset(), m_sRing);
    return xsixml::SaveBody(doc, path, m_strCharset);
}

bool CSimultaneousRingParse::ParseReponseCmdFromFile(const char* path) {
    std::string content;
    // Reads straight into m_sRing without a copy, which works because ReadSimRingAnswer changes it
    // only on success. For a GET it starts as a default ring, so an answer without a list gives no
    // locations.
    if (!ReadAnswer(path, content) || !bwcc::ReadSimRingAnswer(content.data(), content.size(), m_sRing)) {
        app_log(kLogModule, 4, "ParseReponseCmdFromFile ReponseCmd do not match %s\n", kszBroadsoftSRPServiceName);
        return false;
    }
    return true;
}

void CSimultaneousRingParse::OnXSIActionResponse(const char* path) {
    // A PUT's answer is the body sent, so the cache takes what was sent.
    if (!ParseReponseCmdFromFile(path)) {
        OnRequestError(NS_TA::TA_FAILED);
        return;
    }
    CSimultaneousRingManager::GetInstance().SaveSimultaneousRingInfo(m_sRing, m_nLineID);
    // Neither message carries the ring, only the line; a handler fetches the ring from the
    // manager, which is why the save comes first.
    if (m_eActionMethod == XSI_METHOD_GET)
        Notify(XSI_MSG_SIMRING_QUERY_DONE, 0, m_nLineID);
    else if (m_eActionMethod == XSI_METHOD_PUT)
        Notify(XSI_MSG_SIMRING_SET_DONE, 0, m_nLineID);
}

void CSimultaneousRingParse::OnRequestError(NS_TA::TaskActionErrorType error) {
    Notify(XSI_MSG_SIMRING_ERROR, static_cast<int>(error), m_nLineID);
}

CSimultaneousRingManager& CSimultaneousRingManager::GetInstance() {
    static CSimultaneousRingManager instance;
    static const bool hooked = (host::AddResetHook([] { instance = CSimultaneousRingManager(); }), true);
    (void)hooked;
    return instance;
}

// A null ring is allowed for a GET, which then starts from a default ring. A PUT needs one, as it
// is the body.
bool CSimultaneousRingManager::ExecCmd(EActionMethod method, int line, const SSimultaneousRing* ring) {
    if (method == XSI_METHOD_NONE || (method == XSI_METHOD_PUT && !ring)) return false;
    int id = 0;
    return XSIActionHelper_DoAction(new CSimultaneousRingParse(method, ring ? *ring : SSimultaneousRing(), line),
                                    m_strGroupName.c_str(), id, line) == 1;
}

bool CSimultaneousRingManager::QuerySimultaneousRing(int line) {
    // Set before the request is started, so later calls with -1 and CheckNumberExit refer to this
    // line even if the request fails.
    m_nCurrentLineID = line;
    return ExecCmd(XSI_METHOD_GET, line, nullptr);
}

bool CSimultaneousRingManager::SetSimultaneousRing(const SSimultaneousRing& ring, int line) {
    app_log(kLogModule, 6, "simRingInfo.bActive[%d]\n", ring.bActive ? 1 : 0);
    if (line != -1) m_nCurrentLineID = line;
    // Without a current line the request layer refuses it (error 80).
    rirErrorMessage(m_nCurrentLineID != -1, "SimultaneousRingManager", __LINE__, "m_nCurrentLineID != -1");
    // The request goes to the current line and not to the parameter, which may still be -1 here.
    return ExecCmd(XSI_METHOD_PUT, m_nCurrentLineID, &ring);
}

// Reading has a side effect: a line other than -1 becomes the current one for the calls that
// follow. A line that was never queried still returns true, with a default ring.
bool CSimultaneousRingManager::GetSimultaneousRingInfo(SSimultaneousRing& out, int line) {
    if (line != -1) m_nCurrentLineID = line;
    if (m_nCurrentLineID == -1) return false;
    out = m_mapSimRing[m_nCurrentLineID];
    return true;
}

bool CSimultaneousRingManager::CheckNumberExit(const char* number) {
    if (!number || !*number || m_nCurrentLineID == -1) return false;
    // The match is on exact text, so "555-0100" does not find "5550100". A line without a cached
    // ring has no locations and gives false.
    for (const SSimRingLocation& loc : m_mapSimRing[m_nCurrentLineID].vecLocations)
        if (loc.strAddress == number) return true;
    return false;
}

// Leaves the cached rings and the current line as they are, so reads go on working after a cancel.
void CSimultaneousRingManager::CancelRequest() { XSIActionHelper_CancelGroupRequest(m_strGroupName.c_str()); }
