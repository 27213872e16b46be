// The XSI commands of call park.
#include <pugixml.hpp>

#include <string>
#include <vector>

#include "CallParkManager.h"
#include "CallParkReaders.h"
#include "LoadUrl.h"
#include "msghandler/rir_msg_handler.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"

namespace {

constexpr int kLogModule = 41;
constexpr UINT kParkFailed = 0xA00;
constexpr UINT kRetrieveFailed = 0xA01;

// Passes the length explicitly, so the copy does not depend on finding a terminator.
std::string Str(const chString& text) {
    return std::string(static_cast<const char*>(text), static_cast<size_t>(text.GetLength()));
}

// The reported text is a fixed prefix followed by the reason the command derives from the error.
// The local call id travels in the message so the receiver can tell which call the failure
// concerns.
void NotifyParkFailed(CXSIActionCmdBase* cmd, NS_TA::TaskActionErrorType error, int localCallId, bool log) {
    std::string reason;
    cmd->GetFailCodeString(reason, error);
    const std::string text = "Park Failed:" + reason;
    if (log) app_log(kLogModule, 6, "strFail = %s\n", text.c_str());
    // The size includes the terminating NUL, which the receiver then gets along with the text.
    RirMsgHandler_NotifyAppEx(false, kParkFailed, static_cast<WPARAM>(localCallId), 0, static_cast<int>(text.size()) + 1,
                              text.c_str());
}

// A null path counts as an unreadable answer, so the response handlers need no check of their own.
bool ReadFile(const char* path, std::string& content) { return path && plat_fs::ReadFile(path, content); }

chString Suffix(const std::string& suffix) {
    app_log(kLogModule, 6, "GetURISuffix %s\n", suffix.c_str());
    return chString(suffix.c_str());
}

}  // namespace

// Used when the lookup ended without a call id, where no command error exists to name a reason.
// The text has 19 characters, so 20 bytes are sent.
void callpark_NotifyParkFailedUnknown(int localCallId) {
    const std::string text = "Park Failed:Unknown";
    RirMsgHandler_NotifyAppEx(false, kParkFailed, static_cast<WPARAM>(localCallId), 0, static_cast<int>(text.size()) + 1,
                              text.c_str());
}

CAllCallsSummaryActionCmd::CAllCallsSummaryActionCmd() : CXSIActionCmdBase(XSI_METHOD_GET) { SetCharset("UTF-8"); }

chString CAllCallsSummaryActionCmd::GetURISuffix() { return Suffix("calls"); }

// The failure is reported first, then the resolver ends the waiting job. The resolver itself
// reports nothing on this path, so the user gets one message.
void CAllCallsSummaryActionCmd::OnRequestError(NS_TA::TaskActionErrorType error) {
    NotifyParkFailed(this, error, m_nLocalCallId, true);
    if (m_pResolver) m_pResolver->OnRequestFailed();
}

void CAllCallsSummaryActionCmd::OnXSIActionResponse(const char* path) {
    std::string content;
    std::vector<std::string> ids;
    if (!ReadFile(path, content) || !callpark::ReadCallsSummary(content.data(), content.size(), ids)) {
        app_log(kLogModule, 6, "CAllCallsSummaryActionCmd: answer not read\n");
        // Drops ids gathered before reading failed, so a partial answer is not mistaken for a full
        // list.
        ids.clear();
    }
    RIR_ListHelper::chObjList_dynamic<chString, 16> list;
    for (const std::string& id : ids) list.push_back(chString(id.c_str(), static_cast<int>(id.size())));
    // Called for an unreadable answer too: the empty list makes the resolver end the job, which
    // would otherwise wait forever.
    if (m_pResolver) m_pResolver->OnCallsSummaryCallBack(list);
}

CCallsDetialActionCmd::CCallsDetialActionCmd(EActionMethod method) : CXSIActionCmdBase(method) { SetCharset("UTF-8"); }

// The id is encoded as a path segment because a slash or question mark in it would otherwise
// change the structure of the request.
chString CCallsDetialActionCmd::GetURISuffix() { return Suffix("calls/" + NS_TA::UrlEncodePathSegment(Str(m_strCallId))); }

void CCallsDetialActionCmd::OnRequestError(NS_TA::TaskActionErrorType error) {
    NotifyParkFailed(this, error, m_nLocalCallId, true);
    if (m_pResolver) m_pResolver->OnRequestFailed();
}

// Detail is filled only if the answer was read and names a remote party. In the other cases its
// call id stays empty, which the resolver takes as the end of the search.
void CCallsDetialActionCmd::OnXSIActionResponse(const char* path) {
    std::string content, callId, userDN;
    bool hasRemote = false;
    CallsDetial detail;
    if (ReadFile(path, content) && callpark::ReadCallDetail(content.data(), content.size(), callId, userDN, hasRemote) &&
        hasRemote) {
        detail.strCallId = chString(callId.c_str(), static_cast<int>(callId.size()));
        detail.strRemoteUserDN = chString(userDN.c_str(), static_cast<int>(userDN.size()));
    } else {
        app_log(kLogModule, 6, "CCallsDetialActionCmd: no call in the answer\n");
    }
    if (m_pResolver) m_pResolver->OnCallsDetialCallBark(detail);
}

// Call id A1 with target 200 gives calls/A1/Park?address=200; without a target the query is left
// out altogether.
chString CCallParkActionCmd::GetURISuffix() {
    std::string suffix = "calls/" + NS_TA::UrlEncodePathSegment(Str(m_strCallId)) + "/Park";
    if (!m_strParkTo.IsEmpty()) suffix += "?address=" + NS_TA::UrlEncodeQueryValue(Str(m_strParkTo));
    return Suffix(suffix);
}

// No resolver is told here, because the job has already finished by the time this command is sent
// off; the command reports its own failure.
void CCallParkActionCmd::OnRequestError(NS_TA::TaskActionErrorType error) {
    NotifyParkFailed(this, error, m_nLocalCallId, false);
}

chString CGroupCallParkActionCmd::GetURISuffix() {
    return Suffix("calls/" + NS_TA::UrlEncodePathSegment(Str(m_strCallId)) + "/GroupCallPark");
}

void CGroupCallParkActionCmd::OnRequestError(NS_TA::TaskActionErrorType error) {
    NotifyParkFailed(this, error, m_nLocalCallId, false);
}

// The extension goes into the query here and again into the request body written by
// SaveRequestCmdToFile.
chString CRetrieveParkActionCmd::GetURISuffix() {
    std::string suffix = "calls/parkretrieve";
    if (!m_strExtension.IsEmpty()) suffix += "?address=" + NS_TA::UrlEncodeQueryValue(Str(m_strExtension));
    return Suffix(suffix);
}

// Builds the request body as XML and writes it to the given path; the result is that of the file
// write. Setting the extension through text() lets pugixml escape characters such as an ampersand.
bool CRetrieveParkActionCmd::SaveRequestCmdToFile(const char* path) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = GetCharset();
    pugi::xml_node root = doc.append_child("CallStartInfo");
    root.append_attribute("xmlns") = XSI_NAMESPACE_URI;
    root.append_child("callid").text() = static_cast<const char*>(m_strExtension);
    root.append_child("externalTrackingId");
    // Collects the output in memory, since plat_fs::WriteFile takes one finished buffer.
    struct Writer : pugi::xml_writer {
        std::string out;
        void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
    } writer;
    doc.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    return plat_fs::WriteFile(path, writer.out.data(), writer.out.size());
}

// A retrieval has no local call yet, so the call id is 0 and the reason is not passed on. The 17
// bytes are the 16 characters plus the NUL.
void CRetrieveParkActionCmd::OnRequestError(NS_TA::TaskActionErrorType) {
    RirMsgHandler_NotifyAppEx(false, kRetrieveFailed, 0, 0, 17, "Retrieve Failed.");
}
