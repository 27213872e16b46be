/*
 * Runs XSI requests as asynchronous network file actions. DoAction reads the account's settings,
 * builds the URL, lets the command write its temporary file, starts the action and keeps a record
 * in m_listAction until OnTaskActionCallback finds it again by its action pointer. The record owns
 * both the command and the action, so deleting it frees the two together. A cancel or a network
 * loss deletes just the command: the record stays listed as dropped until the late completion
 * removes its file and releases the name. The free functions at the end forward to the single
 * instance.
 */
#include "XSIActionHelper.h"

#include <cstdio>
#include <mutex>

#include "config/config_parser.h"
#include "device/device.h"
#include "host/host.h"
#include "msghandler/rir_msg_handler.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"
#include "taskaction_api.h"
#include "XsiRequestForms.h"

namespace {

constexpr int kLogModule = 41;
constexpr UINT kNetworkException = 0x1000C;

CXSIActionHelper* g_instance = nullptr;

std::string AccountString(const char* key, int lineId) {
    return configParser_GetConfigString(configParser_GetAccountConfigName(key, lineId).c_str());
}

}  // namespace

CXSIActionCmdBase::~CXSIActionCmdBase() = default;

// Treats the error as an HTTP status, so values outside the listed ones, among them the layer's
// own codes such as TA_FAILED, depend on their number and otherwise read "Unknown".
void CXSIActionCmdBase::GetFailCodeString(std::string& out, NS_TA::TaskActionErrorType error) {
    switch (static_cast<int>(error)) {
        case 400: out = "Bad Request"; break;
        case 401: out = "auth error"; break;
        case 403: out = "Forbidden"; break;
        case 408: out = "Time out"; break;
        case 500: out = "server error"; break;
        default: out = "Unknown"; break;
    }
}

// The record is the sole owner of both pointers. m_pCmd may already be null here, because dropping
// a request deletes its command early.
CXSIActionHelper::SActionMeta::~SActionMeta() {
    delete m_pCmd;
    if (m_pAction) TaskAction_DestroyNetworkFileAction(m_pAction);
}

CXSIActionHelper& CXSIActionHelper::GetInstance() {
    // The static's initializer runs once per process, so rebuilding the instance after a reset
    // does not add a second hook.
    if (!g_instance) {
        // A reset of the platform clears the handler registrations; the next
        // call builds the layer again (recording nothing on the way out).
        static const bool hooked = (host::AddResetHook([] {
                                        delete g_instance;
                                        g_instance = nullptr;
                                    }),
                                    true);
        (void)hooked;
        g_instance = new CXSIActionHelper();
    }
    return *g_instance;
}

CXSIActionHelper::CXSIActionHelper() {
    RirMsgHandler_RegisterMsgHandle(kNetworkException, kNetworkException, &CXSIActionHelper::OnProcessNetworkMsg);
}

// Pending requests are discarded without a call to their commands. The unregistration repeats the
// arguments of the constructor's registration.
CXSIActionHelper::~CXSIActionHelper() {
    RirMsgHandler_UnregisterMsgHandle(kNetworkException, kNetworkException, &CXSIActionHelper::OnProcessNetworkMsg);
    for (SActionMeta* meta : m_listAction) delete meta;
    m_listAction.clear();
}

void CXSIActionHelper::SetUserId(const std::string& user) {
    m_strUserId = user;
    UpdateCmdURLPrefix();
}

void CXSIActionHelper::SetHost(const std::string& host) {
    m_strHost = host;
    UpdateCmdURLPrefix();
}

void CXSIActionHelper::SetPort(unsigned port) {
    m_nPort = port;
    UpdateCmdURLPrefix();
}

// Must follow each change of host, port or user, since GetFullURL uses the cached prefix.
// UrlPrefix takes the host by reference and also cuts one trailing slash from m_strHost itself.
void CXSIActionHelper::UpdateCmdURLPrefix() { m_strURLPrefix = xsiforms::UrlPrefix(m_strHost, m_nPort, m_strUserId); }

// Replaces whatever the setters stored, and DoAction calls it for each request, so a changed
// account setting takes effect with the next request.
void CXSIActionHelper::GetUserInfo(int lineId) {
    app_log(kLogModule, 6, "CXSIActionHelper::GetUserInfo(int nLineID = %d)\n", lineId);
    m_strUserId = AccountString("AccountBroadsoftXSIUserID", lineId);
    m_strPassword = AccountString("AccountBroadsoftXSIPassword", lineId);
    const std::string type = AccountString("AccountBroadsoftXSIServerType", lineId);
    m_strHost = type + "://" + AccountString("AccountBroadsoftXSIHostAddr", lineId);
    const int port = configParser_GetConfigInt(configParser_GetAccountConfigName("AccountBroadsoftXSIPort", lineId).c_str());
    // A port outside 1 to 65535 falls back to the scheme's: with 0 configured, type "https" gives
    // 443 and any other type gives 80.
    m_nPort = xsiforms::PortOf(port, type);
    UpdateCmdURLPrefix();
}

// The prefix already ends in '/', and the suffix is appended by its length as it stands, so a
// suffix with its own leading '/' would produce a double slash.
std::string CXSIActionHelper::GetFullURL(CXSIActionCmdBase* cmd) {
    std::string url = m_strURLPrefix;
    xsiforms::CheckAddEndSlash(url);
    const RIR_StringHelper::chReferenceStringT<char> suffix = cmd->GetURISuffix();
    url.append(static_cast<const char*>(suffix), static_cast<size_t>(suffix.GetLength()));
    return url;
}

int CXSIActionHelper::GetUniqueTmpFileName() { return m_names.Reserve(m_nFileCounter); }

// Ends a request on the paths where its record is not, or no longer, in m_listAction. A DELETE
// request keeps file number -1, so its placeholder path "null" is neither removed nor released.
// The name is released after the removal, so a new request cannot reserve it while the old file
// still exists.
void CXSIActionHelper::Finish(SActionMeta* meta, bool removeFile) {
    if (removeFile && meta->m_nFileNumber >= 0) plat_fs::Remove(meta->m_strLocalFile.c_str());
    if (meta->m_nFileNumber >= 0) m_names.Release(meta->m_nFileNumber);
    delete meta;
}

// Takes ownership of cmd. Returns 1 when the request is pending, 2 when it is refused (null
// command, negative line, unknown method) and 3 when it could not be started. On each failure
// except a null command, OnRequestError runs before this returns and the command is then deleted,
// so the caller must not use cmd afterwards. The id is set even for those failures, but stays
// untouched for a null command.
int CXSIActionHelper::DoAction(CXSIActionCmdBase* cmd, const RIR_StringHelper::chReferenceStringT<char>& group,
                               int& id, int lineId) {
    if (!cmd) return 2;
    SActionMeta* meta = new SActionMeta(cmd, nullptr);
    meta->m_strGroupName.assign(static_cast<const char*>(group), static_cast<size_t>(group.GetLength()));
    meta->m_nRequestId = m_nNextRequestId++;
    if (m_nNextRequestId <= 0) m_nNextRequestId = 1;
    id = meta->m_nRequestId;
    if (lineId < 0) {
        cmd->OnRequestError(NS_TA::TA_FAILED);
        delete meta;
        return 2;
    }
    GetUserInfo(lineId);
    const std::string url = GetFullURL(cmd);
    const EActionMethod method = cmd->GetActionMethod();
    app_log(kLogModule, 6, "CXSIActionHelper::DoAction: uri(%s), method(%d)\n", url.c_str(), static_cast<int>(method));
    switch (method) {
        case XSI_METHOD_POST:
        case XSI_METHOD_GET:
        case XSI_METHOD_PUT: {
            // The reserved number keeps requests in flight from sharing a file. Numbers 0 to 20
            // rotate, and 21 is the first one used when all of those are taken.
            meta->m_nFileNumber = GetUniqueTmpFileName();
            meta->m_strLocalFile = m_strTmpDir + "xsiaction_cmd" + std::to_string(meta->m_nFileNumber);
            if (!cmd->SaveRequestCmdToFile(meta->m_strLocalFile.c_str())) {
                app_log(kLogModule, 6, "CXSIActionHelper(SaveRequestCmdToFile) failed(%s).\n",
                        meta->m_strLocalFile.c_str());
                cmd->OnRequestError(NS_TA::TA_FAILED);
                Finish(meta, true);
                return 3;
            }
            break;
        }
        case XSI_METHOD_DELETE:
            // DELETE has no body and no answer file, but the action still takes a path argument.
            meta->m_strLocalFile = "null";
            break;
        default:
            cmd->OnRequestError(NS_TA::TA_FAILED);
            Finish(meta, false);
            return 2;
    }
    NS_TA::CNetworkFileAction* action = TaskAction_CreateNetworkFileAction(meta->m_strLocalFile.c_str(), url.c_str());
    if (!action) {
        cmd->OnRequestError(NS_TA::TA_FAILED);
        Finish(meta, true);
        return 3;
    }
    // From here the record owns the action, so the later failure paths destroy it through Finish.
    meta->m_pAction = action;
    action->SetSync(false);
    action->SetUsername(m_strUserId);
    action->SetPassword(m_strPassword);
    action->SetCharset(cmd->GetCharset());
    action->SetCallback(this);
    xsiforms::SetMethodFlags(action, method);
    if (!netIsNetworkReady()) {
        cmd->OnRequestError(NS_TA::TA_NETWORK_UNAVAILABLE);
        Finish(meta, true);
        return 3;
    }
    if (TaskAction_ExecAction(action)) {
        app_log(kLogModule, 6, "XSIActionHelper:TaskAction_ExecAction\n");
        m_listAction.push_back(meta);
        return 1;
    }
    app_log(kLogModule, 6, "XSIActionHelper:TaskAction_ExecAction failed.\n");
    const NS_TA::TaskActionErrorType error = action->GetTaskActionErrorType();
    // A start that failed without an error code is reported as TA_FAILED, so the command never
    // gets TA_OK as an error.
    cmd->OnRequestError(error == NS_TA::TA_OK ? NS_TA::TA_FAILED : error);
    Finish(meta, true);
    return 3;
}

std::list<CXSIActionHelper::SActionMeta*>::iterator CXSIActionHelper::FindAction(NS_TA::CTaskAction* action) {
    if (!action) return m_listAction.end();
    for (auto it = m_listAction.begin(); it != m_listAction.end(); ++it)
        if ((*it)->m_pAction == action) return it;
    return m_listAction.end();
}

// Deletes the command but leaves the action running. The record must stay listed, because the
// completion still needs it to free the file and its number.
void CXSIActionHelper::Drop(SActionMeta* meta) {
    delete meta->m_pCmd;
    meta->m_pCmd = nullptr;
    meta->m_bDropped = true;
}

void CXSIActionHelper::OnTaskActionCallback(NS_TA::CTaskAction* action) {
    static std::mutex completion;
    std::lock_guard<std::mutex> lock(completion);
    auto it = FindAction(action);
    if (it == m_listAction.end()) {
        app_log(kLogModule, 6, "CXSIActionHelper::OnTaskActionCallback: no pending request\n");
        return;
    }
    SActionMeta* meta = *it;
    // Unlisted before the command is called, so a cancel made from inside that call cannot find
    // this record and delete the running command.
    m_listAction.erase(it);
    if (meta->m_bDropped) {
        app_log(kLogModule, 6, "CXSIActionHelper::OnTaskActionCallback: request %d was dropped\n", meta->m_nRequestId);
    } else if (action->GetTaskActionErrorType() != NS_TA::TA_OK) {
        meta->m_pCmd->OnRequestError(action->GetTaskActionErrorType());
    } else if (action->GetRequestType() == 2) {
        meta->m_pCmd->OnXSIActionResponse(meta->m_strLocalFile.c_str());
    }
    // Destroys the action as well, so everything read from it has to come before this line.
    Finish(meta, true);
}

// Only a pending request with this id is dropped, and its command gets no call. An unknown or
// already dropped id does nothing.
void CXSIActionHelper::CancelSpecificRequest(int id) {
    for (SActionMeta* meta : m_listAction) {
        if (!meta->m_bDropped && meta->m_nRequestId == id) {
            Drop(meta);
            return;
        }
    }
}

// The whole name must match. An empty group matches the requests that were started with an empty
// group, not all requests.
void CXSIActionHelper::CancelGroupRequest(const RIR_StringHelper::chReferenceStringT<char>& group) {
    const std::string name(static_cast<const char*>(group), static_cast<size_t>(group.GetLength()));
    for (SActionMeta* meta : m_listAction)
        if (!meta->m_bDropped && meta->m_strGroupName == name) Drop(meta);
}

void CXSIActionHelper::CancelAllRequest() {
    for (SActionMeta* meta : m_listAction)
        if (!meta->m_bDropped) Drop(meta);
}

bool CXSIActionHelper::OnNetworkException() {
    // The commands learn it now; each file and its name go with the late completion.
    for (SActionMeta* meta : m_listAction) {
        if (meta->m_bDropped) continue;
        CXSIActionCmdBase* cmd = meta->m_pCmd;
        // Detached and marked before the call, so a cancel made from OnRequestError skips this
        // record and the command is deleted just once, below.
        meta->m_pCmd = nullptr;
        meta->m_bDropped = true;
        cmd->OnRequestError(NS_TA::TA_NETWORK_UNAVAILABLE);
        delete cmd;
    }
    return true;
}

// Only a wParam of 0 fails the pending requests; other values are logged and ignored.
int CXSIActionHelper::OnProcessNetworkMsg(msgObject& msg) {
    app_log(kLogModule, 6, "[%s]: OnProcessNetworkMsg(msgObject& msg(wParam = %d) \n", "XSIActionHelper",
            static_cast<int>(msg.wParam));
    if (msg.wParam == 0) GetInstance().OnNetworkException();
    return 1;
}

int XSIActionHelper_DoAction(CXSIActionCmdBase* cmd, const RIR_StringHelper::chReferenceStringT<char>& group, int& id,
                             int lineId) {
    return CXSIActionHelper::GetInstance().DoAction(cmd, group, id, lineId);
}

void XSIActionHelper_CancelSpecificRequest(int id) { CXSIActionHelper::GetInstance().CancelSpecificRequest(id); }

// A null group counts as the empty group name.
void XSIActionHelper_CancelGroupRequest(const char* group) {
    CXSIActionHelper::GetInstance().CancelGroupRequest(group ? group : "");
}

void XSIActionHelper_CancelAllRequest() { CXSIActionHelper::GetInstance().CancelAllRequest(); }

// Null strings become empty ones. These values last until the next DoAction, which loads the
// account's settings over them.
void XSIActionHelper_SetUserInfo(const char* user, const char* password, const char* host, unsigned port) {
    CXSIActionHelper& helper = CXSIActionHelper::GetInstance();
    helper.SetUserId(user ? user : "");
    helper.SetPassword(password ? password : "");
    helper.SetHost(host ? host : "");
    helper.SetPort(port);
}
