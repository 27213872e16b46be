/*
 * Sends HTTP GET requests when phone events occur, and reports the phone's address and accounts to
 * a server. An event number goes through MySend, which looks up its configuration key, has
 * MyReplaceVar fill in the variables and hands the URL to Get. Get starts a background request,
 * whose end arrives in OnTaskActionCallback. The report goes out from a timer once the GUI is
 * ready, and again when the address or the accounts change. Events raised before g_bAfterInit is
 * set are dropped, except the setup event, which the timer sends later.
 */
#include "ActionUrl.h"

#include <list>

#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "Setting/StatusController.h"
#include "TaskAction/FileAction.h"
#include "TaskAction/LoadUrl.h"
#include "TaskAction/taskaction_api.h"
#include "action_url_log.h"
#include "config/config_parser.h"
#include "device/device.h"
#include "gui/app_hooks.h"
#include "gui/common_api.h"
#include "host/host.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "plat/plat_fs.h"

namespace NS_AU {

namespace {

struct EventRow {
    int event;
    const char* key;
    const char* path;  // at the remote controller; null: none
};

// Joined to the path literal before it at compile time; the "$" names stay in the text until
// MyReplaceVar fills them. With call number 12, "hold.do" becomes
// "hold.do?callNumber=12&display_remote=" and the encoded display text.
#define AU_CALL "?callNumber=$callNumber&display_remote=$display_remote"
const EventRow kEvents[] = {
    {1, "AUSetupCompleted", nullptr},
    {2, "AULogOn", nullptr},
    {3, "AULogOff", nullptr},
    {4, "AURegisterFailed", nullptr},
    {5, "AUOffHook", "offHook.do"},
    {6, "AUOnHook", "onHook.do"},
    {7, "AUIncomingCall", "incomingCall.do" AU_CALL},
    {8, "AURejectIncomingCall", "rejectIncomingCall.do"},
    {9, "AUForwardIncomingCall", "forwardIncomingCall.do"},
    {10, "AUCallRemoteCanceled", "callRemoteCanceled.do"},
    {11, "AUAnswerNewInCall", "answerNewInCall.do" AU_CALL},
    {12, "AURejectNewInCall", "rejectNewInCall.do"},
    {13, "AUCallOut", "callOut.do" AU_CALL},
    {14, "AUCancelCallOut", "cancelCallOut.do"},
    {15, "AURemoteBusy", "remoteBusy.do"},
    {16, "AUEstablished", "established.do" AU_CALL},
    {17, "AUTerminated", "terminated.do" AU_CALL},
    {18, "AUOpenDnd", nullptr},
    {19, "AUCloseDnd", nullptr},
    {20, "AUOpenAlwaysForward", nullptr},
    {21, "AUCloseAlwaysForward", nullptr},
    {22, "AUOpenBusyForward", nullptr},
    {23, "AUCloseBusyForward", nullptr},
    {24, "AUOpenNoAnswerForward", nullptr},
    {25, "AUCloseNoAnswerForward", nullptr},
    {26, "AUTransferCall", "transferCall.do" AU_CALL},
    {27, "AUBlindTransfer", "blindTransfer.do" AU_CALL},
    {28, "AUAttendedTransfer", "attendedTranfer.do" AU_CALL},
    {29, "AUTransferFinished", "transferFineshed.do"},
    {30, "AUTransferFailed", "transferFailed.do"},
    {31, "AUHold", "hold.do" AU_CALL},
    {32, "AUUnHold", "unHold.do" AU_CALL},
    {33, "AUMute", "mute.do" AU_CALL},
    {34, "AUUnMute", "unMute.do" AU_CALL},
    {35, "AUMissedCall", nullptr},
    {36, "AUBusyToIdle", nullptr},
    {37, "AUIdleToBusy", nullptr},
    {38, "AUIpChanged", nullptr},
    {39, "AURemoteForward", "remoteTransfer.do" AU_CALL},
    {40, "AUAutopFinish", nullptr},
};
#undef AU_CALL

// Indexes the table directly, so the rows must stay in event order without gaps: event 7 reads
// kEvents[6], the incoming call. A row added at the end also needs the upper bound raised.
const EventRow* FindEvent(int event) {
    if (event < 1 || event > 40) return nullptr;
    return &kEvents[event - 1];
}

std::string WanIp() {
    char buf[64] = {0};
    if (!netGetWanIP(buf, sizeof(buf))) return "";
    // Forces an end to the string even if the call filled the whole buffer.
    buf[sizeof(buf) - 1] = 0;
    return buf;
}

// An address broadcast leads to a report only if the address differs from the last one reported,
// so repeated broadcasts for the same address send nothing. An account change is reported without
// that check.
int OnConfigChangeMsg(msgObject& msg) {
    AU_INFO("OnConfigChangeMsg objMsg.message[%d],objMsg.wParam[%d]\n", (int)msg.message, (int)msg.wParam);
    CActionUrl* url = CActionUrl::GetInstance();
    if (msg.message == BROAD_MSG_IP_CHANGED) {
        if (url->IsIPChange()) url->SendPhoneInfo();
    } else if (msg.message == BROAD_MSG_CONFIG_CHANGE && msg.wParam == ST_ACCOUNT) {
        url->SendPhoneInfo();
    }
    return 1;
}

}  // namespace

CActionUrl* CActionUrl::m_pInst = nullptr;

CActionUrl* CActionUrl::GetInstance() {
    if (!m_pInst) {
        // A platform reset clears the registrations and timers; the next call builds again.
        static const bool hooked = (host::AddResetHook([] {
                                        delete m_pInst;
                                        m_pInst = nullptr;
                                    }),
                                    true);
        (void)hooked;
        // The pointer is set before MyInit runs, so that a GetInstance call made during the setup
        // finds this object instead of building another.
        m_pInst = new CActionUrl();
        m_pInst->MyInit();
    }
    return m_pInst;
}

void CActionUrl::ReleaseInstance() {
    if (!m_pInst) return;
    // The handlers go first: OnConfigChangeMsg calls GetInstance, so one left registered would
    // build the service again at the next broadcast.
    m_pInst->MyFinal();
    delete m_pInst;
    m_pInst = nullptr;
}

CActionUrl::CActionUrl() { m_timer.SetTimer(10000, nullptr, this, &CActionUrl::OnTimeOut); }

// The timer holds a pointer to this object and must not fire after it is gone.
CActionUrl::~CActionUrl() { m_timer.KillTimer(); }

bool CActionUrl::MyInit() {
    // Must come before the MySend below, which finds no key in an empty map.
    for (const EventRow& row : kEvents) m_mapEvent[row.event] = row.key;
    // MySend refuses event 1 while g_bAfterInit is unset; the flag makes OnTimeOut send it once
    // instead.
    if (!g_bAfterInit) m_bSetupPending = true;
    MySend(1, ActionUrlData());
    RirMsgHandler_RegisterMsgHandle(BROAD_MSG_IP_CHANGED, BROAD_MSG_IP_CHANGED, OnConfigChangeMsg);
    RirMsgHandler_RegisterMsgHandle(BROAD_MSG_CONFIG_CHANGE, BROAD_MSG_CONFIG_CHANGE, OnConfigChangeMsg);
    return true;
}

bool CActionUrl::MyFinal() {
    RirMsgHandler_UnregisterMsgHandle(BROAD_MSG_IP_CHANGED, BROAD_MSG_IP_CHANGED, OnConfigChangeMsg);
    RirMsgHandler_UnregisterMsgHandle(BROAD_MSG_CONFIG_CHANGE, BROAD_MSG_CONFIG_CHANGE, OnConfigChangeMsg);
    return true;
}

const char* CActionUrl::GetOperationString(int event) {
    const EventRow* row = FindEvent(event);
    return row ? row->path : nullptr;
}

const char* CActionUrl::GetEventKey(int event) {
    const EventRow* row = FindEvent(event);
    return row ? row->key : nullptr;
}

// Can start two requests: one at the remote controller, if the event has a path there, and one to
// the configured URL. The result tells only of the second, so it is false when no URL is
// configured, even if the first was started.
bool CActionUrl::MySend(int event, const ActionUrlData& data) {
    if (!g_bAfterInit) return false;
    auto it = m_mapEvent.find(event);
    if (it == m_mapEvent.end()) return false;
    std::string url = configParser_GetConfigString(it->second.c_str());
    std::string remote = configParser_GetConfigString("AURemoteIP");
    const char* path = GetOperationString(event);
    // The setting and the path are joined as they stand, so the setting has to bring its own
    // closing slash.
    if (!remote.empty() && path) Get(MyReplaceVar(remote + path, data));
    url = CommonAPI_TrimString(url, " ", TRIM_BOTH);
    if (url.empty()) return false;
    url = MyReplaceVar(url, data);
    if (url.find("://") == std::string::npos) url = "http://" + url;
    return Get(url);
}

std::string CActionUrl::MyReplaceVar(const std::string& text, const ActionUrlData& data) {
    m_strLastWanIp = WanIp();
    PhoneStatusData status;
    // On failure the status is reset, so that no partly filled values reach the URL.
    if (!NS_SETTING::CStatusController::GetInstance()->GetPhoneStatusData(&status)) status.Reset();
    const std::pair<const char*, const std::string*> vars[] = {
        {"$ip", &m_strLastWanIp},
        {"$mac", &status.m_strMac},
        {"$model", &status.m_strModel},
        {"$firmware", &status.m_strFirmware},
        {"$active_url", &data.m_strActiveUrl},
        {"$active_user", &data.m_strActiveUser},
        {"$active_host", &data.m_strActiveHost},
        {"$local", &data.m_strLocal},
        {"$remote", &data.m_strRemote},
        {"$display_local", &data.m_strDisplayLocal},
        {"$display_remote", &data.m_strDisplayRemote},
        {"$call_id", &data.m_strCallId},
        {"$duration", &data.m_strDuration},
        {"$callDirection", &data.m_strCallDirection},
        {"$callNumber", &data.m_strCallNumber},
    };
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '$') {
            out += text[i++];
            continue;
        }
        // The longest name that stands here.
        size_t best = 0;
        const std::string* value = nullptr;
        for (const auto& v : vars) {
            size_t n = std::char_traits<char>::length(v.first);
            if (n > best && text.compare(i, n, v.first) == 0) {
                best = n;
                value = v.second;
            }
        }
        // A "$" that starts no known name is copied as plain text. A name needs no delimiter after
        // it: "$ipx" gives the address followed by "x".
        if (!value) {
            out += text[i++];
            continue;
        }
        out += NS_TA::UrlEncodeQueryValue(*value);
        i += best;
    }
    return out;
}

void CActionUrl::SendIpOk() {
    std::string remote = configParser_GetConfigString("AURemoteIP");
    if (!remote.empty()) Get(remote + "OK.do");
}

// Appends to out the enabled accounts that are not direct IP accounts and have both a name and a
// server. Each entry is encoded by itself, so the commas between entries stay plain; the last
// comma is removed.
void CActionUrl::GetAccountList(std::string& out) {
    std::list<CAccount> list;
    CAccountManager::GetInstance()->GetAccountList(list, true);
    std::string text;
    for (const CAccount& acc : list) {
        if (!acc.IsAccountEnable() || acc.IsDirectIPAccount()) continue;
        std::string name = acc.GetRegisterName();
        std::string server = acc.GetServerName();
        if (name.empty() || server.empty()) continue;
        text += NS_TA::UrlEncodeQueryValue("sip:" + name + "@" + server) + ",";
    }
    if (!text.empty()) text.pop_back();
    out += text;
}

void CActionUrl::SendPhoneInfo() {
    std::string url = configParser_GetConfigString("AUUCServer");
    if (url.empty()) return;
    if (url.back() != '/') url += '/';
    std::string accounts;
    GetAccountList(accounts);
    m_strLastWanIp = WanIp();
    // Noted when the report is built, not when it is answered; IsIPChange compares against this
    // value. Without a configured server the function has already returned and the old value
    // stays.
    m_strReportedIp = m_strLastWanIp;
    // Values go in once each, so that an account name is never scanned for "$ip".
    url += "TavrionIPPhoneMate.do?phoneIP=" + NS_TA::UrlEncodeQueryValue(m_strLastWanIp) +
           "&phoneType=K83&account=" + accounts;
    Get(url);
}

bool CActionUrl::IsIPChange() const { return WanIp() != m_strReportedIp; }

int CActionUrl::OnTimeOut(RIR_MsgQueueHelper::msgObject&) {
    AU_INFO("CActionUrl::OnTimeOut\n");
    // Until g_bAfterInit is set the timer is left running, so that a later tick can do the work;
    // after that it is stopped and the startup report goes out once.
    if (m_timer.IsTimerRuning() && g_bAfterInit) {
        m_timer.KillTimer();
        if (m_bSetupPending) {
            m_bSetupPending = false;
            MySend(1, ActionUrlData());
        }
        SendPhoneInfo();
    }
    return 1;
}

// True means only that the request was started. From then on the action belongs to the running
// request and is destroyed in OnTaskActionCallback.
bool CActionUrl::Get(const std::string& url) {
    // A file of its own for each answer: several may be in flight at once.
    std::string file = "/tmp/action_url_temp" + std::to_string(++m_nFile) + ".xml";
    NS_TA::CNetworkFileAction* action = TaskAction_CreateNetworkFileAction(file.c_str(), url.c_str());
    if (!action) return false;
    action->SetSync(false);
    action->SetRead(true);
    action->SetCallback(this);
    if (!TaskAction_ExecAction(action)) {
        // No callback is expected for an action that did not start, so it is destroyed here.
        TaskAction_DestroyNetworkFileAction(action);
        return false;
    }
    return true;
}

void CActionUrl::OnTaskActionCallback(NS_TA::CTaskAction* action) {
    // The type check guards the cast below: only type 2 is treated as a network file action.
    if (!action || action->GetRequestType() != 2) return;
    NS_TA::CNetworkFileAction* file = static_cast<NS_TA::CNetworkFileAction*>(action);
    // The answer is not read: its file goes with the action.
    if (plat_fs::Exists(file->GetFilePath().c_str())) plat_fs::Remove(file->GetFilePath().c_str());
    TaskAction_DestroyNetworkFileAction(file);
}

}  // namespace NS_AU

// Builds the service on first use, as do the two functions below.
int ActionUR_SendUrlAndData(int event, const ActionUrlData& data) {
    return NS_AU::CActionUrl::GetInstance()->Send(event, data) ? 1 : 0;
}

int ActionUR_SendUrl(int event) { return NS_AU::CActionUrl::GetInstance()->Send(event) ? 1 : 0; }

void ActionUR_SendPhoneInfo() { NS_AU::CActionUrl::GetInstance()->SendPhoneInfo(); }
