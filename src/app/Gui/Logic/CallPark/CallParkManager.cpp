/*
 * Runs call park, group park and retrieve requests as jobs, and forwards park notifications to the
 * application thread. A park job first lets a resolver find the server's call id for the local
 * call, by listing the calls and, if there are several, asking for their details one after
 * another. It then sends the park command and announces that it is done; the manager deletes it
 * when that message comes back. Retrieval needs no lookup and sends its command directly. The
 * singleton manager owns the jobs, and each park job owns its resolver.
 */
#include "CallParkManager.h"

#include <cctype>
#include <string>

#include "CallParkReaders.h"
#include "Talk/talklogic_api.h"
#include "XSIActionHelper.h"
#include "config/config_parser.h"
#include "host/host.h"
#include "msghandler/rir_msg_handler.h"
#include "rir/rir_misc.h"

namespace {

constexpr int kLogModule = 41;
constexpr UINT kJobDone = 0x9FE;
constexpr UINT kParkNotify = 0xA0044;
constexpr UINT kNotice = 0x9FD;

CCallParkManager* g_manager = nullptr;
// Job ids: distinct among the listed jobs, whatever the clock says.
int g_nextJobId = 1;
// The last NOTIFY's number and display, kept for a NOTIFY without identity.
std::string g_number, g_display;

int callParkProcessMSG(msgObject& msg) {
    CCallParkManager::GetInstance().ProcessCallParkMSG(msg);
    return 1;
}

// Reduces a number to its digits so that formatting does not matter: "+1 555-0100" becomes
// "15550100". Null gives an empty string. The unsigned cast is needed because isdigit is undefined
// for negative char values.
std::string Digits(const char* text) {
    std::string out;
    for (const char* p = text; p && *p; ++p)
        if (isdigit(static_cast<unsigned char>(*p))) out += *p;
    return out;
}

void Send(CXSIActionCmdBase* cmd, int accountId) {
    int id = 0;
    XSIActionHelper_DoAction(cmd, chString(""), id, accountId);
}

}  // namespace

// Ids start at 1 and have to stay positive, because the sign carries meaning: a negative id marks
// a finished job.
CCallParkHelperBase::CCallParkHelperBase() : m_nHelperID(g_nextJobId++) {
    if (g_nextJobId <= 0) g_nextJobId = 1;
}

CCallParkHelperBase::~CCallParkHelperBase() = default;

void CCallParkHelperBase::ProcessCallIDCallBack(const chString&) {}

// Asks for deletion instead of deleting, as callers are still running inside the job or its
// resolver. Call it once per job: without the thread, id 7 becomes -7, and a second call would
// turn it back into 7 and hide it from the sweep.
void CCallParkHelperBase::OnProcessCmdFinish() {
    RIR_MsgQueueHelper::chThreadBase* app = msgGetThreadByName("app_Dalmor");
    if (app) {
        msgPostMsgToThread(app, kJobDone, static_cast<WPARAM>(m_nHelperID), 0);
    } else {
        // Never deleted inside its own call chain: the manager sweeps it later.
        m_nHelperID = -m_nHelperID;
    }
}

// SetLocalCallerId must come first, because the id is copied into the command here and a failure
// is reported under it.
void GetCallIDHelper::GetCallID(CCallParkHelperBase* job, const chString& remoteNumber, int accountId) {
    m_pJob = job;
    m_strRemoteNumber = remoteNumber;
    m_nAccountId = accountId;
    auto* cmd = new CAllCallsSummaryActionCmd();
    cmd->SetCallBack(this);
    cmd->SetLocalCallId(m_nLocalCallId);
    // Set before sending, so an answer that arrives during Send is not overwritten by a late
    // assignment.
    m_bWaiting = true;
    Send(cmd, accountId);
}

void GetCallIDHelper::OnCallsSummaryCallBack(const RIR_ListHelper::chObjList_dynamic<chString, 16>& callIds) {
    m_bWaiting = false;
    for (auto it = callIds.begin(); it != callIds.end(); ++it) m_listCallIds.push_back(*it);
    // No call ends the lookup with an empty id, and a single call is taken without comparing
    // numbers. Details are requested only when there is a choice to make.
    if (m_listCallIds.empty()) return Finish("");
    if (m_listCallIds.size() == 1) {
        // Copied out first, because clearing the list destroys the element that front() refers to.
        chString id = m_listCallIds.front();
        m_listCallIds.clear();
        return Finish(id);
    }
    GetCallsDetial();
}

// Requests the details of one call and removes it from the list, so the list holds what is still
// to be tried and shrinks with each round.
void GetCallIDHelper::GetCallsDetial() {
    if (m_listCallIds.empty()) return;
    auto* cmd = new CCallsDetialActionCmd(XSI_METHOD_GET);
    cmd->SetCallBack(this);
    cmd->SetCallID(m_listCallIds.front());
    cmd->SetLocalCallID(m_nLocalCallId);
    m_listCallIds.erase(m_listCallIds.begin());
    m_bWaiting = true;
    Send(cmd, m_nAccountId);
}

// The dialled digits must occur within the digits of the call's remote number, not the other way
// round: "0100" matches "+1 555-0100". Empty digits are refused explicitly, since find would
// locate an empty string in any number.
bool GetCallIDHelper::IsValidCalls(const CallsDetial& detail) {
    const std::string digits = Digits(m_strRemoteNumber);
    return !digits.empty() && Digits(detail.strRemoteUserDN).find(digits) != std::string::npos;
}

// Each answer either ends the search or starts the next request. With calls A, B and C, a match on
// B stops there without asking for C; if none matches, A is used.
void GetCallIDHelper::OnCallsDetialCallBark(const CallsDetial& detail) {
    m_bWaiting = false;
    // A detail without a call id ends the whole lookup as failed, even if other calls are still
    // listed.
    if (detail.strCallId.IsEmpty()) return Finish("");
    // Remembers the first detail as the fallback for a search without a match.
    if (!m_bHaveFirst) {
        m_tFirst = detail;
        m_bHaveFirst = true;
    }
    if (IsValidCalls(detail)) return Finish(detail.strCallId);
    if (m_listCallIds.empty()) return Finish(m_tFirst.strCallId);
    GetCallsDetial();
}

// Ends the job directly rather than through Finish with an empty id, because the command has
// already reported the failure and the job would add a second message.
void GetCallIDHelper::OnRequestFailed() {
    m_bWaiting = false;
    m_listCallIds.clear();
    if (m_pJob) m_pJob->OnProcessCmdFinish();
}

void GetCallIDHelper::Finish(const chString& callId) {
    if (m_pJob) m_pJob->ProcessCallIDCallBack(callId);
}

CCallParkCmdHelper::~CCallParkCmdHelper() { delete m_pResolver; }

// The values are stored before the lookup starts, since ProcessCallIDCallBack needs them to build
// the park command.
void CCallParkCmdHelper::DoCallPark(int localCallId, const chString& parkTo, const chString& remoteNumber,
                                    int accountId) {
    m_nLocalCallId = localCallId;
    m_strParkTo = parkTo;
    m_nAccountId = accountId;
    m_pResolver = new GetCallIDHelper();
    m_pResolver->SetLocalCallerId(localCallId);
    m_pResolver->GetCallID(this, remoteNumber, accountId);
}

// The job's second half, entered from the resolver. An empty id means that no call was found,
// which is reported here because no command failed.
void CCallParkCmdHelper::ProcessCallIDCallBack(const chString& callId) {
    if (callId.IsEmpty()) {
        callpark_NotifyParkFailedUnknown(m_nLocalCallId);
        OnProcessCmdFinish();
        return;
    }
    auto* cmd = new CCallParkActionCmd(XSI_METHOD_PUT);
    cmd->SetCallID(callId);
    cmd->SetLocalCallID(m_nLocalCallId);
    cmd->SetParkExtension(m_strParkTo);
    Send(cmd, m_nAccountId);
    app_log(kLogModule, 6, "CCallParkCmdHelper Do Call Park CallID=%s, Extension=%s, AccountID=%d\n",
            static_cast<const char*>(callId), static_cast<const char*>(m_strParkTo), m_nAccountId);
    // The job does not wait for the server's answer: the command carries the local call id and
    // reports a failure by itself.
    OnProcessCmdFinish();
}

CGroupCallParkCmdHelper::~CGroupCallParkCmdHelper() { delete m_pResolver; }

void CGroupCallParkCmdHelper::DoGroupCallPark(int localCallId, const chString& remoteNumber, int accountId) {
    m_nAccountId = accountId;
    m_nLocalCallId = localCallId;
    m_pResolver = new GetCallIDHelper();
    m_pResolver->SetLocalCallerId(localCallId);
    m_pResolver->GetCallID(this, remoteNumber, accountId);
}

// Same course as the directed park, except that no target is given to the command.
void CGroupCallParkCmdHelper::ProcessCallIDCallBack(const chString& callId) {
    if (callId.IsEmpty()) {
        callpark_NotifyParkFailedUnknown(m_nLocalCallId);
        OnProcessCmdFinish();
        return;
    }
    auto* cmd = new CGroupCallParkActionCmd(XSI_METHOD_PUT);
    cmd->SetCallID(callId);
    cmd->SetLocalCallID(m_nLocalCallId);
    Send(cmd, m_nAccountId);
    app_log(kLogModule, 6, "CGroupCallParkCmdHelper Do Call Park CallID=%s, AccountID=%d\n",
            static_cast<const char*>(callId), m_nAccountId);
    OnProcessCmdFinish();
}

void CRetrieveParkCmdHelper::DoRetrieveParkPark(const chString& extension, int accountId) {
    auto* cmd = new CRetrieveParkActionCmd(XSI_METHOD_POST);
    cmd->SetParkExtension(extension);
    Send(cmd, accountId);
    app_log(kLogModule, 6, "CRetrieveParkCmdHelper Do Retrieve Park Extension=%s, AccountID=%d\n",
            static_cast<const char*>(extension), accountId);
    OnProcessCmdFinish();
}

// The static initialiser runs once per process, so rebuilding the manager after a reset does not
// add a second hook. The hook also clears the remembered number and display, which would otherwise
// appear in notices after the reset.
CCallParkManager& CCallParkManager::GetInstance() {
    if (!g_manager) {
        // A platform reset clears the registrations; the next call rebuilds.
        static const bool hooked = (host::AddResetHook([] {
                                        delete g_manager;
                                        g_manager = nullptr;
                                        g_number.clear();
                                        g_display.clear();
                                    }),
                                    true);
        (void)hooked;
        g_manager = new CCallParkManager();
    }
    return *g_manager;
}

CCallParkManager::CCallParkManager() {
    RirMsgHandler_RegisterMsgHandle(kJobDone, kJobDone, callParkProcessMSG);
    RirMsgHandler_RegisterMsgHandle(kParkNotify, kParkNotify, callParkProcessMSG);
}

// Unregisters first, then deletes jobs that are still listed, finished or not.
CCallParkManager::~CCallParkManager() {
    RirMsgHandler_UnregisterMsgHandle(kJobDone, kJobDone, callParkProcessMSG);
    RirMsgHandler_UnregisterMsgHandle(kParkNotify, kParkNotify, callParkProcessMSG);
    for (CCallParkHelperBase* job : m_listJobs) delete job;
}

void CCallParkManager::CallPark(int localCallId, const chString& parkTo, const chString& remoteNumber, int accountId) {
    auto* job = new CCallParkCmdHelper();
    // Listed before it starts, so the manager already owns the job when it announces that it is
    // done.
    m_listJobs.push_back(job);
    job->DoCallPark(localCallId, parkTo, remoteNumber, accountId);
}

void CCallParkManager::GroupCallPark(int localCallId, const chString& remoteNumber, int accountId) {
    auto* job = new CGroupCallParkCmdHelper();
    m_listJobs.push_back(job);
    job->DoGroupCallPark(localCallId, remoteNumber, accountId);
}

void CCallParkManager::RetrieveCallPark(const chString& extension, int accountId) {
    auto* job = new CRetrieveParkCmdHelper();
    job->DoRetrieveParkPark(extension, accountId);
    m_listJobs.push_back(job);
}

// An id that is not listed does no harm. Jobs with a negative id have no message of their own, so
// they are removed along with whichever job is reported next.
void CCallParkManager::ClearCmdHelperByID(int id) {
    for (auto it = m_listJobs.begin(); it != m_listJobs.end();) {
        // Negative ids: jobs that finished with no thread to post to.
        if ((*it)->GetHelperID() == id || (*it)->GetHelperID() < 0) {
            delete *it;
            // Deleting frees the job and erase removes its pointer; erase returns the next
            // position, so the iterator is advanced only in the other branch.
            it = m_listJobs.erase(it);
        } else {
            ++it;
        }
    }
}

void CCallParkManager::ProcessCallParkMSG(msgObject& msg) {
    if (msg.message == kJobDone)
        ClearCmdHelperByID(static_cast<int>(msg.wParam));
    else if (msg.message == kParkNotify)
        ProcessParkSIPMsg(msg);
}

// Does nothing unless both settings are non-zero. Otherwise it posts a notice for each message,
// even if the text holds no identity; the number and display are then those of the last one that
// did.
void CCallParkManager::ProcessParkSIPMsg(msgObject& msg) {
    if (!configParser_GetConfigInt("CallParkVisualNotifySwitch") || !configParser_GetConfigInt("BSFTActive")) return;
    const std::string body(static_cast<const char*>(msg.GetExtraData()) ? static_cast<const char*>(msg.GetExtraData())
                                                                        : "",
                           static_cast<size_t>(msg.GetExtraSize()));
    // The log takes at most 4096 bytes of the body; parsing uses all of it.
    app_log(kLogModule, 6, "strTest = %.*s\n", static_cast<int>(body.size() > 4096 ? 4096 : body.size()), body.c_str());
    const callpark::ParkNotice notice = callpark::ReadParkNotify(body.data(), body.size());
    if (notice.found) {
        g_number = notice.number;
        g_display = notice.display;
        app_log(kLogModule, 6, "strNumber = %s\n", g_number.c_str());
    }
    app_log(kLogModule, 6, "msg.wParam = %d,bEnable = %d\n", static_cast<int>(msg.wParam), notice.parked ? 1 : 0);
    // The notice goes by value: a later NOTIFY cannot change it.
    const std::string data = EncodeParkNotify(chString(g_number.c_str(), static_cast<int>(g_number.size())),
                                              chString(g_display.c_str(), static_cast<int>(g_display.size())));
    // The message's wParam is passed on unchanged, and the parked flag comes from this text even
    // when the identity is a remembered one.
    msgPostMsgToThreadEx(msgGetThreadByName("app_Dalmor"), kNotice, msg.wParam, notice.parked ? 1 : 0,
                         static_cast<int>(data.size()), data.data());
}

// Creating the manager registers its message handlers, so this has to run before the first park
// notification is expected.
void callPark_Init() { CCallParkManager::GetInstance(); }

void callPark_CallPark(int localCallId, const chString& target, const chString& remoteNumber, int accountId) {
    CCallParkManager::GetInstance().CallPark(localCallId, target, remoteNumber, accountId);
}

void callPark_GroupCallPark(int localCallId, const chString& remoteNumber, int accountId) {
    CCallParkManager::GetInstance().GroupCallPark(localCallId, remoteNumber, accountId);
}

void callPark_RetrieveCallPark(const chString& extension, int accountId) {
    CCallParkManager::GetInstance().RetrieveCallPark(extension, accountId);
}
