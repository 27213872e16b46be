// Mobility and group night forwarding: complete managers that no entry point
// reaches, and the entries of the services that are not offered.
#include <new>
#include <pugixml.hpp>

#include "BWCallControl.h"
#include "BWCallControlManagers.h"
#include "BWCallControlReaders.h"
#include "XsiXml.h"
#include "host/host.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "rir/rir_misc.h"

namespace {

constexpr int kLogModule = 41;

// In the calls below, l carries the line id and w a flag or error code; no extra data goes along,
// hence the size 0 and the null pointer.
void NotifyEx(UINT id, int w, int l) {
    RirMsgHandler_NotifyAppEx(false, id, static_cast<WPARAM>(w), static_cast<LPARAM>(l), 0, nullptr);
}

}  // namespace

// ---- mobility ----

CMobilityParse::CMobilityParse(EActionMethod method, const SMobility& value, int line)
    : CBWServiceCmd(method), m_sMobility(value) {
    // The copy in m_sMobility serves both directions: a PUT writes its body from it, while a GET
    // starts from a default value and has it filled by the answer.
    SetCharset("UTF-8");
    SetServiceName(kszBroadsoftMobilityServiceName);
    SetLineID(line);
}

bool CMobilityParse::SaveRequestCmdToFile(const char* path) {
    // Only a PUT has a body. For other methods true means that nothing had to be written, and the
    // file is left untouched.
    if (m_eActionMethod != XSI_METHOD_PUT) return true;
    pugi::xml_document doc;
    return bwcc::WriteMobilityBody(doc, GetCharset(), m_sMobility) && xsixml::SaveBody(doc, path, m_strCharset);
}

bool CMobilityParse::ParseReponseCmdFromFile(const char* path) {
    std::string content;
    return ReadAnswer(path, content) && bwcc::ReadMobilityAnswer(content.data(), content.size(), m_sMobility);
}

void CMobilityParse::OnXSIActionResponse(const char* path) {
    // The answer to a PUT is not parsed and the manager's stored state stays as it was; a new
    // query is what refreshes it.
    if (m_eActionMethod == XSI_METHOD_PUT) {
        NotifyEx(XSI_MSG_MOBILITY_SET_DONE, 0, m_nLineID);
        return;
    }
    // An unreadable answer takes the same path as a failed request, so the receiver gets the error
    // message and no query-done message.
    if (!ParseReponseCmdFromFile(path)) {
        OnRequestError(NS_TA::TA_FAILED);
        return;
    }
    // Store first, notify second: a receiver that reacts by calling GetMobilityInfo must find the
    // new state.
    CMobilityManager::GetInstance().SaveMobilityInfo(m_sMobility, m_nLineID);
    NotifyEx(XSI_MSG_MOBILITY_QUERY_DONE, m_sMobility.bActive ? 1 : 0, m_nLineID);
}

void CMobilityParse::OnRequestError(NS_TA::TaskActionErrorType error) {
    app_log(kLogModule, 6, "CMobilityParse::OnRequestError(%x)\n", static_cast<unsigned>(error));
    NotifyEx(XSI_MSG_MOBILITY_ERROR, static_cast<int>(error), m_nLineID);
}

CMobilityManager& CMobilityManager::GetInstance() {
    static CMobilityManager instance;
    // The states of the lines are the server's of before a platform reset:
    // the next start knows none.
    static const bool hooked = (host::AddResetHook([] {
                                    // Rebuilding in place keeps the address, so references handed
                                    // out earlier still name the manager. The static flag makes
                                    // its initializer add the hook once, on the first call.
                                    instance.~CMobilityManager();
                                    new (&instance) CMobilityManager();
                                }),
                                true);
    (void)hooked;
    return instance;
}

bool CMobilityManager::ExecCmd(EActionMethod method, int line, const SMobility& value) {
    // Refused before the command is allocated, so nothing has to be released on this path.
    if (method == XSI_METHOD_NONE) return false;
    int id = 0;
    // The command is not touched here after it is handed over. Only a return of 1 counts as
    // success; the id is dropped because cancelling goes by group name.
    return XSIActionHelper_DoAction(new CMobilityParse(method, value, line), m_strGroupName.c_str(), id, line) == 1;
}

bool CMobilityManager::QueryMobility(int line) {
    // Set before the request and kept even if that fails, so a later GetMobilityInfo with line -1
    // refers to this line.
    m_nCurrentLineID = line;
    if (ExecCmd(XSI_METHOD_GET, line, SMobility())) return true;
    app_log(kLogModule, 6, "QueryMobility failed.\n");
    return false;
}

bool CMobilityManager::SetMobility(const SMobility& value, int line) {
    // Values 0, 1 and 2 pass; -1 or 3 is refused before any request is made, as is line -1.
    if (line == -1 || value.nPhonesToRing < 0 || value.nPhonesToRing > 2) return false;
    if (ExecCmd(XSI_METHOD_PUT, line, value)) return true;
    app_log(kLogModule, 6, "SetMobility failed.\n");
    return false;
}

bool CMobilityManager::GetMobilityInfo(SMobility& out, int line) {
    // Line -1 means the line used last; any other value also becomes the current line for later
    // calls.
    if (line != -1) m_nCurrentLineID = line;
    if (m_nCurrentLineID == -1) return false;
    out = m_mapMobility[m_nCurrentLineID];
    // True says that a line was selected, not that an answer has already been stored for it.
    return true;
}

void CMobilityManager::CancelRequest() { XSIActionHelper_CancelGroupRequest(m_strGroupName.c_str()); }

// ---- group night forwarding ----

CGroupNightForwardParse::CGroupNightForwardParse(EActionMethod method, int line) : CBWServiceCmd(method) {
    SetCharset("UTF-8");
    SetServiceName(kszBroadsoftGNFServiceName);
    SetLineID(line);
}

// The manager below creates only GET commands, which need no body, so success is reported without
// writing a file.
bool CGroupNightForwardParse::SaveRequestCmdToFile(const char*) { return true; }

bool CGroupNightForwardParse::ParseReponseCmdFromFile(const char* path) {
    std::string content;
    return ReadAnswer(path, content) && bwcc::ReadGroupNightForwardAnswer(content.data(), content.size(), m_sGnf);
}

void CGroupNightForwardParse::OnXSIActionResponse(const char* path) {
    if (m_eActionMethod == XSI_METHOD_PUT) {
        NotifyEx(XSI_MSG_GNF_SET_DONE, 0, m_nLineID);
        return;
    }
    // As with mobility, a parse failure is turned into an error message and the stored state is
    // not replaced.
    if (!ParseReponseCmdFromFile(path)) {
        OnRequestError(NS_TA::TA_FAILED);
        return;
    }
    CGroupNightForwardManager::GetInstance().SaveGroupNightForwardInfo(m_sGnf, m_nLineID);
    // The message carries no state beyond the line id; the receiver fetches the values through
    // GetGroupNightForwardInfo, which is why they are saved first.
    NotifyEx(XSI_MSG_GNF_QUERY_DONE, 0, m_nLineID);
}

void CGroupNightForwardParse::OnRequestError(NS_TA::TaskActionErrorType error) {
    app_log(kLogModule, 6, "CGroupNightForwardParse::OnRequestError(%x)\n", static_cast<unsigned>(error));
    NotifyEx(XSI_MSG_GNF_ERROR, static_cast<int>(error), m_nLineID);
}

CGroupNightForwardManager& CGroupNightForwardManager::GetInstance() {
    static CGroupNightForwardManager instance;
    // Same in-place rebuild as in the mobility manager: a reset drops the stored lines and the
    // current line while references stay usable.
    static const bool hooked = (host::AddResetHook([] {
                                    instance.~CGroupNightForwardManager();
                                    new (&instance) CGroupNightForwardManager();
                                }),
                                true);
    (void)hooked;
    return instance;
}

bool CGroupNightForwardManager::QueryGroupNightForward(int line) {
    m_nCurrentLineID = line;
    int id = 0;
    if (XSIActionHelper_DoAction(new CGroupNightForwardParse(XSI_METHOD_GET, line), m_strGroupName.c_str(), id, line) ==
        1)
        return true;
    app_log(kLogModule, 6, "QueryGroupNightForward failed.\n");
    return false;
}

bool CGroupNightForwardManager::SetGroupNightForward(const SGroupNightForward&, int) {
    app_log(kLogModule, 6, "SetGroupNightForward failed.\n");
    return false;
}

bool CGroupNightForwardManager::GetGroupNightForwardInfo(SGroupNightForward& out, int line) {
    // Passing -1 reads the current line, which the last query or an earlier call with a real line
    // has set.
    if (line != -1) m_nCurrentLineID = line;
    if (m_nCurrentLineID == -1) return false;
    out = m_mapGnf[m_nCurrentLineID];
    return true;
}

void CGroupNightForwardManager::CancelRequest() { XSIActionHelper_CancelGroupRequest(m_strGroupName.c_str()); }

// ---- the entries of the services not offered ----

int CFNR_SetForwardNotReachable(bool, const char*, int) { return 0; }
int CFNR_QueryForwardNotReachable(int) { return 0; }
// The getters in this group leave their output argument unchanged, so a caller must initialise it
// beforehand; the set and query entries answer 0.
void CFNR_GetForwardNotReachableInfo(SCallForwardNotReachable&, int) {}
void CFNR_CancelRequest() {}
int MBLT_SetMobility(const SMobility&, int) { return 0; }
int MBLT_QueryMobility(int) { return 0; }
void MBLT_GetMobilityInfo(SMobility&, int) {}
void MBLT_CancelRequest() {}
int GNF_QueryGnf(int) { return 0; }
void GNF_GetGnfInfo(SGroupNightForward&, int) {}
void GNF_CancelRequest() {}
