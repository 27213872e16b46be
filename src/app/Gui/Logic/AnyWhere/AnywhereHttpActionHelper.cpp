/*
 * Runs commands as asynchronous network file actions and tracks each one until its completion.
 * DoAction builds the address, writes the body to a temporary file where the method has one,
 * starts the action and keeps an entry. OnTaskActionCallback finds that entry again, lets the
 * command read the answer and tells the model. Cancelling or losing the network drops the command
 * only, since the entry must stay to free the action, file and name once the completion comes. A
 * queue left by its model lives on until its last completion.
 */
#include "AnywhereHttpActionHelper.h"

#include <algorithm>
#include <cstdio>

#include "AnywhereModel.h"
#include "FileAction.h"
#include "LoadUrl.h"
#include "device/device.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"
#include "XsiRequestForms.h"
#include "taskaction_api.h"

namespace {

constexpr int kLogModule = 14;
unsigned g_fileCounter = 0;
std::vector<CAnywhereHttpActionHelper*> g_abandoned;

}  // namespace

// The command is already null after Drop; the action goes back through the task API instead of a
// plain delete.
CAnywhereHttpActionHelper::SActionMeta::~SActionMeta() {
    delete m_pCmd;
    if (m_pAction) TaskAction_DestroyNetworkFileAction(m_pAction);
}

CAnywhereHttpActionHelper::CAnywhereHttpActionHelper(CAnywhereModel* model) : m_pModel(model) {}

CAnywhereHttpActionHelper::~CAnywhereHttpActionHelper() {
    for (SActionMeta* meta : m_vecActions) delete meta;
    m_vecActions.clear();
}

// The list is swapped out first, so it is empty before a queue is destroyed. Deleting a queue
// frees its pending entries without waiting for their completions.
void CAnywhereHttpActionHelper::DeleteAbandoned() {
    std::vector<CAnywhereHttpActionHelper*> queues;
    queues.swap(g_abandoned);
    for (CAnywhereHttpActionHelper* q : queues) delete q;
}

void CAnywhereHttpActionHelper::SetUserId(const std::string& user) {
    m_strUserId = user;
    updateCmdURIPrefix();
}

void CAnywhereHttpActionHelper::SetHost(const std::string& host) {
    m_strHost = host;
    updateCmdURIPrefix();
}

void CAnywhereHttpActionHelper::SetPort(unsigned port) {
    m_nPort = port;
    updateCmdURIPrefix();
}

// Runs after each change of user, host or port, so the prefix fits all three whatever order they
// are set in.
void CAnywhereHttpActionHelper::updateCmdURIPrefix() {
    m_strURIPrefix = xsiforms::UrlPrefix(m_strHost, m_nPort, m_strUserId);
}

std::string CAnywhereHttpActionHelper::genFullURI(const IAnywhereCmdParser* cmd) const {
    std::string uri = m_strURIPrefix;
    xsiforms::CheckAddEndSlash(uri);
    return uri + cmd->GetURISuffix();
}

int CAnywhereHttpActionHelper::genUniqueTmpFilename() { return m_names.Reserve(g_fileCounter); }

void CAnywhereHttpActionHelper::ReportError(int type, NS_TA::TaskActionErrorType error) {
    if (m_pModel) m_pModel->OnRequestError(type, error);
}

// Last step for an entry, whose pointer is invalid afterwards. A file that is to go is removed
// before its number is released for reuse; number -1 skips both.
void CAnywhereHttpActionHelper::Finish(SActionMeta* meta, bool removeFile) {
    if (removeFile && meta->m_nFileNumber >= 0) plat_fs::Remove(meta->m_strLocalFilePath.c_str());
    if (meta->m_nFileNumber >= 0) m_names.Release(meta->m_nFileNumber);
    delete meta;
}

// Takes over the command on every path. After a failure it is already deleted on return, so the
// caller must not touch it again.
int CAnywhereHttpActionHelper::DoAction(IAnywhereCmdParser* cmd) {
    if (!cmd) {
        ReportError(0, NS_TA::TA_FAILED);
        return 2;
    }
    const int type = cmd->GetActionType();
    const IAnywhereCmdParser::EActionMethod method = cmd->GetActionMethod();
    const std::string uri = genFullURI(cmd);
    app_log(kLogModule, 6, "CAnywhereHttpActionHelper::DoAction: uri(%s), method(%d)\n", uri.c_str(),
            static_cast<int>(method));
    SActionMeta* meta = new SActionMeta(cmd, nullptr, "null");
    meta->m_nActionType = type;
    switch (method) {
        case IAnywhereCmdParser::ACTION_METHOD_POST:
        case IAnywhereCmdParser::ACTION_METHOD_GET:
        case IAnywhereCmdParser::ACTION_METHOD_PUT:
            meta->m_nFileNumber = genUniqueTmpFilename();
            // The directory is joined as it stands and needs its closing slash: /tmp/ and number 7
            // give /tmp/anywhere_cmd7. For POST and PUT the file holds the body; for a GET the
            // answer is read from it.
            meta->m_strLocalFilePath = m_strTmpDir + "anywhere_cmd" + std::to_string(meta->m_nFileNumber);
            break;
        case IAnywhereCmdParser::ACTION_METHOD_DELETE:
            // There is no body and no answer to read, so the number stays -1 and Finish has no
            // file to remove.
            break;
        default:
            ReportError(type, NS_TA::TA_FAILED);
            Finish(meta, false);
            return 2;
    }
    if (method != IAnywhereCmdParser::ACTION_METHOD_GET && method != IAnywhereCmdParser::ACTION_METHOD_DELETE &&
        !cmd->SaveRequestCmdToFile(meta->m_strLocalFilePath)) {
        app_log(kLogModule, 6, "CAnywhereHttpActionHelper(SaveRequestCmdToFile) failed(%s).\n",
                meta->m_strLocalFilePath.c_str());
        ReportError(type, NS_TA::TA_FAILED);
        Finish(meta, true);
        return 3;
    }
    NS_TA::CNetworkFileAction* action =
        TaskAction_CreateNetworkFileAction(meta->m_strLocalFilePath.c_str(), uri.c_str());
    if (!action) {
        ReportError(type, NS_TA::TA_FAILED);
        Finish(meta, true);
        return 3;
    }
    meta->m_pAction = action;
    action->SetSync(false);
    action->SetUsername(m_strUserId);
    action->SetPassword(m_strPassword);
    action->SetCharset(cmd->GetCharset());
    action->SetCallback(this);
    xsiforms::SetMethodFlags(action, method);
    if (!netIsNetworkReady()) {
        ReportError(type, NS_TA::TA_NETWORK_UNAVAILABLE);
        Finish(meta, true);
        return 3;
    }
    if (!TaskAction_ExecAction(action)) {
        app_log(kLogModule, 6, "Anywhere:TaskAction_ExecAction failed.\n");
        const NS_TA::TaskActionErrorType error = action->GetTaskActionErrorType();
        // A failed start that still carries TA_OK is turned into TA_FAILED, so the model is not
        // told of an error with the success code.
        ReportError(type, error == NS_TA::TA_OK ? NS_TA::TA_FAILED : error);
        Finish(meta, true);
        return 3;
    }
    app_log(kLogModule, 6, "Anywhere:TaskAction_ExecAction\n");
    // Entered only after the start has succeeded. Completions are matched against this vector, so
    // one must not be delivered before this line.
    m_vecActions.push_back(meta);
    return 1;
}

std::vector<CAnywhereHttpActionHelper::SActionMeta*>::iterator CAnywhereHttpActionHelper::findAction(
    NS_TA::CTaskAction* action) {
    return std::find_if(m_vecActions.begin(), m_vecActions.end(),
                        [action](const SActionMeta* meta) { return meta->m_pAction == action; });
}

void CAnywhereHttpActionHelper::Drop(SActionMeta* meta) {
    delete meta->m_pCmd;
    meta->m_pCmd = nullptr;
    meta->m_bDropped = true;
}

void CAnywhereHttpActionHelper::OnTaskActionCallback(NS_TA::CTaskAction* action) {
    if (!action || action->GetRequestType() != 2) return;
    auto it = findAction(action);
    if (it == m_vecActions.end()) {
        app_log(kLogModule, 4, "CAnywhereHttpActionHelper::OnTaskActionCallback: taskaction not found.\n");
        return;
    }
    SActionMeta* meta = *it;
    // Taken out before the model is called: a request made from there would add to the vector and
    // could invalidate the iterator.
    m_vecActions.erase(it);
    if (meta->m_bDropped) {
        Finish(meta, true);
    } else if (!action->IsOperationSucceed()) {
        app_log(kLogModule, 4, "CAnywhereHttpActionHelper::OnTaskActionCallback: taskactionerr(%d)\n",
                static_cast<int>(action->GetTaskActionErrorType()));
        ReportError(meta->m_nActionType, action->GetTaskActionErrorType());
        Finish(meta, false);
    } else {
        IAnywhereCmdParser* cmd = meta->m_pCmd;
        // Only a GET has an answer to read; one that is refused is an error.
        const bool answer = cmd->GetActionMethod() == IAnywhereCmdParser::ACTION_METHOD_GET;
        // For POST, PUT and DELETE the parse result is ignored; the success of the action is
        // enough.
        if (!cmd->ParseReponseCmd(meta->m_strLocalFilePath) && answer)
            ReportError(meta->m_nActionType, NS_TA::TA_FAILED);
        else if (m_pModel)
            m_pModel->OnBroadWorksCommandResponse(cmd);
        Finish(meta, true);
    }
    // The model is null once Abandon has run. The queue leaves the list before deleting itself, so
    // DeleteAbandoned cannot delete it again; no member may be used after this.
    if (!m_pModel && m_vecActions.empty()) {
        g_abandoned.erase(std::remove(g_abandoned.begin(), g_abandoned.end(), this), g_abandoned.end());
        delete this;
    }
}

void CAnywhereHttpActionHelper::CancelLatestRequest() {
    // Newest first, skipping entries already dropped, so a second call cancels the request before
    // it. The model gets no message about a cancelled request.
    for (auto it = m_vecActions.rbegin(); it != m_vecActions.rend(); ++it) {
        if (!(*it)->m_bDropped) {
            Drop(*it);
            return;
        }
    }
}

void CAnywhereHttpActionHelper::CancelAllRequest() {
    for (SActionMeta* meta : m_vecActions)
        if (!meta->m_bDropped) Drop(meta);
}

bool CAnywhereHttpActionHelper::OnNetworkException() {
    // The model learns it now; each file and its name go with the completion.
    for (SActionMeta* meta : m_vecActions) {
        if (meta->m_bDropped) continue;
        // Dropped before the report, so the completion that follows only cleans up and does not
        // report again.
        Drop(meta);
        ReportError(meta->m_nActionType, NS_TA::TA_NETWORK_UNAVAILABLE);
    }
    return true;
}

void CAnywhereHttpActionHelper::Abandon() {
    CancelAllRequest();
    m_pModel = nullptr;
    if (m_vecActions.empty())
        delete this;
    else
        g_abandoned.push_back(this);
}
