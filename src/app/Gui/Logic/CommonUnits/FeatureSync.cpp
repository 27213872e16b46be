/*
 * Moves DND, call forwarding and agent states between the phone and the server as CSTA XML. An
 * incoming body reaches OnSipMessage through the handler registered by MyInit, is parsed into
 * events, and each event is applied by a short-lived processor chosen by element name. A request
 * goes the other way: CommonUnits_SyncToServer has a processor chosen by number build its element
 * from the phone's present state, and the text is posted to the account. Both directions stop
 * unless BroadsoftFeatureKeySync is 1, and requests also need the subscription result that
 * OnSipMessage stored earlier on the account.
 */
#include "FeatureSync.h"

#include <cstdio>

#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "CommonUnits/common_units_api.h"
#include "FWD_DND/fwd_dnd_api.h"
#include "common_units_log.h"
#include "config/config_parser.h"
#include "gui/callcenter.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"

namespace NS_CU {

namespace {
const char kCstaNamespace[] = "http://www.ecma-international.org/standards/ecma-323/csta/ed3";
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";

// Asked again at each message and request; a value other than 1 counts as off.
bool FeatureSyncOn() { return configParser_GetConfigInt("BroadsoftFeatureKeySync") == 1; }

// The element name an event was read from.
const char* EventName(const FeatureSyncEvent& e) {
    switch (e.kind) {
        case FeatureSyncEvent::kDnd:
            return "DoNotDisturbEvent";
        case FeatureSyncEvent::kForward:
            return "ForwardingEvent";
        default:
            return "AgentLoggedOnEvent";  // every agent event has the same processor
    }
}

// pugixml may hand over its output in several pieces, so each call must append to the text and not
// replace it.
struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append((const char*)data, size); }
};

// Registration takes a plain function, so this one looks up the manager for each message.
int SipMessageHandler(msgObject& msg) { return CFeatureSyncManager::GetInstance()->OnSipMessage(msg); }
}  // namespace

// Folds 0, 3 and other unknown values into 1, so that the casts to ForwardType below get 1, 2 or 4
// and nothing else.
int TransForwardType(unsigned type) { return type == 2 ? 2 : type == 4 ? 4 : 1; }

// The account is stored first because AddSyncDataToXml takes no account and reads m_iAccountId,
// which starts as -1.
std::string CSyncProcessBase::GetXmlSyncData(int account) {
    m_iAccountId = account;
    pugi::xml_document doc;
    if (!AddSyncDataToXml(doc)) return std::string();
    // Printed into a string that grows with the document.
    StringWriter writer;
    // print on a document writes no XML declaration, unlike save, so kDeclaration is put in front
    // by hand. With format_indent and an empty indent string the elements are not indented but
    // still end in line feeds, which the loop below drops.
    doc.print(writer, "", pugi::format_indent, pugi::encoding_auto, 0);
    std::string body = kDeclaration + writer.text;
    std::string line;
    line.reserve(body.size());
    for (char c : body)
        if (c != '\n') line += c;
    return line;
}

// True means the event was handed on to the DND unit; each refusal leaves the DND state as it was.
bool CSyncDndProcess::ProcessSyncEvent(const FeatureSyncEvent& e, int account) {
    if (!dnd_IsDNDActive()) {
        CU_INFO("[DNDSync] Ignore dnd sync when forbidden!\n");
        return false;
    }
    // A doNotDisturbOn that is neither true nor false leaves e.on false, so without this check it
    // would switch DND off.
    if (e.fault != FeatureSyncEvent::kNone) return false;
    dnd_SyncDNDData(account, e.on ? 1 : 0);
    return true;
}

// The request carries the state that dnd_IsDNDOn reports now, so a caller must change DND before
// asking for the sync.
bool CSyncDndProcess::AddSyncDataToXml(pugi::xml_document& doc) const {
    pugi::xml_node root = doc.prepend_child("SetDoNotDisturb");
    if (!root) return false;
    root.append_attribute("xmlns") = kCstaNamespace;
    root.prepend_child("doNotDisturbOn").text() = dnd_IsDNDOn(m_iAccountId) ? "true" : "false";
    return true;
}

bool CSyncForwardProcess::ProcessSyncEvent(const FeatureSyncEvent& e, int account) {
    if (!fwd_IsForwadActive()) {
        CU_INFO("[ForwardSync] Ignore forward sync when forbidden!\n");
        return false;
    }
    // The parser stops at the first fault and leaves later fields at their defaults. After
    // kBadStatus forwardKind is still 0, which TransForwardType would turn into 1, so a faulty
    // event must not get past this switch.
    switch (e.fault) {
        case FeatureSyncEvent::kBadStatus:
            CU_WARN("[ForwardSync] Failed to get forward status.\n");
            return false;
        case FeatureSyncEvent::kBadType:
            CU_WARN("[ForwardSync] Failed to get forward type.\n");
            return false;
        case FeatureSyncEvent::kEmptyTarget:
            CU_WARN("[ForwardSync] Unexpected empty number.\n");
            return false;
        default:
            break;
    }
    // The factory built this object with type 1; the kind read from the event replaces it here.
    // For forwardNoAns with ringCount 3 the call below gets type 4 and 3 rings, while the other
    // kinds pass the default of 5.
    SetForwardType((unsigned)e.forwardKind);
    fwd_SyncForwardData(account, (ForwardType)TransForwardType(GetForwardType()), e.on ? 1 : 0, e.target, e.rings);
    return true;
}

bool CSyncForwardProcess::AddSyncDataToXml(pugi::xml_document& doc) const {
    pugi::xml_node root = doc.prepend_child("SetForwarding");
    if (!root) return false;
    root.append_attribute("xmlns") = kCstaNamespace;
    // A null element ends the build with false, and GetXmlSyncData then returns an empty string
    // instead of a half-built request.
    FWDElem* elem = fwd_GetFWDElemData(m_iAccountId, (ForwardType)TransForwardType(m_uForwardType));
    if (!elem) {
        CU_WARN("FeatureSync: Error! Can't get FWD Data !\n");
        return false;
    }
    // Each child goes first: the document order is the reverse of this one.
    if (m_uForwardType == 4) {
        // For type 4 with a delay of 3 the finished order is forwardingType, activateForward,
        // forwardDN, ringCount, the last holding 3. The other types have no ringCount.
        char rings[16];
        std::snprintf(rings, sizeof rings, "%d", elem->delay);
        root.prepend_child("ringCount").text() = rings;
    }
    // The element is added even without a target, and then stays empty.
    pugi::xml_node dn = root.prepend_child("forwardDN");
    if (!elem->target.empty()) dn.text() = elem->target.c_str();
    root.prepend_child("activateForward").text() = elem->enabled ? "true" : "false";
    const char* type = m_uForwardType == 1   ? "forwardImmediate"
                       : m_uForwardType == 2 ? "forwardBusy"
                       : m_uForwardType == 4 ? "forwardNoAns"
                                             : "";
    root.prepend_child("forwardingType").text() = type;
    return true;
}

// A log-on runs the ACD login step; the other agent events are passed on as a message with the
// state and reason.
bool CSyncAcdProcess::ProcessSyncEvent(const FeatureSyncEvent& e, int account) {
    if (e.kind == FeatureSyncEvent::kAgentLoggedOn) return ACD_ProcessAfterLogin();
    // The length counts the closing NUL: "Wrap Up" is sent as 8 bytes and an empty reason as 1.
    return RirMsgHandler_NotifyAppEx(false, ACD_MSG_AGENT_STATE, (WPARAM)account, e.agentState,
                                     (int)e.reason.size() + 1, e.reason.c_str());
}

// The caller owns the object and gives it back through Destruct; an unknown name gives null.
CSyncProcessBase* CSyncProcessFactory::ConstructByString(const std::string& name) {
    if (name.empty()) return nullptr;
    if (name == "DoNotDisturbEvent") return new CSyncDndProcess;
    if (name == "ForwardingEvent") return new CSyncForwardProcess(1);
    if (name == "AgentLoggedOnEvent" || name == "AgentReadyEvent" || name == "AgentNotReadyEvent" ||
        name == "AgentLoggedOffEvent" || name == "AgentWorkingAfterCallEvent")
        return new CSyncAcdProcess;
    return nullptr;
}

// The numbers are those the constructors pass to SetSyncType. For 5, data must be null or point to
// an unsigned; for 1 it is not read.
CSyncProcessBase* CSyncProcessFactory::ConstructByEume(int type, void* data) {
    if (type == 1) return new CSyncDndProcess;
    if (type == 5) return new CSyncForwardProcess(data ? *(const unsigned*)data : 1u);
    return nullptr;
}

void CSyncProcessFactory::Destruct(CSyncProcessBase* process) { delete process; }

CFeatureSyncManager* CFeatureSyncManager::m_pInst = nullptr;

// The first call also registers the SIP handler, so feature-key messages arrive here only once
// something has asked for the manager.
CFeatureSyncManager* CFeatureSyncManager::GetInstance() {
    if (!m_pInst) {
        m_pInst = new CFeatureSyncManager;
        m_pInst->MyInit();
    }
    return m_pInst;
}

// The handler is unregistered before the object goes; a later GetInstance builds and registers
// anew.
void CFeatureSyncManager::ReleaseInstance() {
    if (!m_pInst) return;
    m_pInst->MyFinal();
    delete m_pInst;
    m_pInst = nullptr;
}

void CFeatureSyncManager::MyInit() {
    RirMsgHandler_RegisterMsgHandle(PHONE_MSG_FEATURE_KEY_SUBSCRIBE_RESULT, PHONE_MSG_FEATURE_KEY_STATUS_UPDATE,
                                    SipMessageHandler);
}

void CFeatureSyncManager::MyFinal() {
    RirMsgHandler_UnregisterMsgHandle(PHONE_MSG_FEATURE_KEY_SUBSCRIBE_RESULT, PHONE_MSG_FEATURE_KEY_STATUS_UPDATE,
                                      SipMessageHandler);
}

// Returns 1 once the request is posted, which says nothing about the server's answer, and 0 when
// nothing was sent.
int CFeatureSyncManager::PostSyncMessageToServer(int type, int account, void* data) {
    if (!FeatureSyncOn()) {
        CU_INFO("Not allow to feature sync.\n");
        return 0;
    }
    CAccountManager* accounts = CAccountManager::GetInstance();
    CAccount* acc = account == -1 ? accounts->GetDefaultAccount() : accounts->GetAccountByAccountId(account);
    if (!acc || !acc->GetSyncSubscribeResult()) {
        CU_INFO("Account not exist or not receive subscribe result.\n");
        return 0;
    }
    CSyncProcessBase* process = CSyncProcessFactory::ConstructByEume(type, data);
    if (!process) {
        CU_WARN("Construct process object failed.\n");
        return 0;
    }
    // The id is taken from the account found, since the parameter may be -1 for the default
    // account.
    std::string body = process->GetXmlSyncData(acc->GetAccountId());
    acc->PostSIPClientThreadMsgEx(SIP_MSG_CSTA_SYNC, (unsigned)acc->GetAccountId(), (int)body.size(),
                                  (int)body.size(), body.data());
    CSyncProcessFactory::Destruct(process);
    return 1;
}

// Acts only when the setting has become 0, and answers 0 on each path.
int CFeatureSyncManager::OnConfigChange(msgObject& msg) {
    if ((int)msg.wParam != 37) return 0;
    if (configParser_GetConfigInt("BroadsoftFeatureKeySync") != 0) return 0;
    CAccountManager* accounts = CAccountManager::GetInstance();
    int count = accounts->GetAccountNum(true);
    for (int id = 0; id < count; ++id) {
        CAccount* acc = accounts->GetAccountByAccountId(id);
        if (!acc) continue;
        // With the result cleared, PostSyncMessageToServer refuses this account until a new
        // subscription succeeds, even if the setting is turned on again before that.
        acc->SetSyncSubscribeResult(false);
        dnd_ResetSyncStatus(id);
        fwd_ResetSyncStatus(id);
    }
    return 0;
}

// wParam is the account id. An account that is missing, disabled or not usable has both kinds of
// message ignored.
int CFeatureSyncManager::OnSipMessage(msgObject& msg) {
    int id = (int)msg.wParam;
    CAccount* acc = CAccountManager::GetInstance()->GetAccountByAccountId(id);
    if (!acc || !FeatureSyncOn() || !acc->IsAccountEnable() || !acc->IsAccountUsable()) return 0;
    if (msg.message == PHONE_MSG_FEATURE_KEY_SUBSCRIBE_RESULT) {
        // An lParam other than 1 also withdraws an earlier success.
        acc->SetSyncSubscribeResult(msg.lParam == 1);
        return 0;
    }
    if (msg.message != PHONE_MSG_FEATURE_KEY_STATUS_UPDATE) return 0;
    const char* data = (const char*)msg.GetExtraData();
    int size = msg.GetExtraSize();
    if (!data || size <= 0 || !data[0]) {
        CU_WARN("[ForwardSync] Ignore empty sync data.\n");
        return 0;
    }
    // Read within its size: the text need not end in a NUL.
    std::string text(data, size);
    // Cuts the text at its first NUL: 100 bytes with a NUL at offset 40 leave 40 characters.
    text = text.c_str();
    CU_INFO("[ForwardSync] Parse Sync XML Data: [%s]\n", text.c_str());
    std::vector<FeatureSyncEvent> events;
    // Parsed whole first: a body that is not well-formed applies nothing.
    if (!ParseFeatureSyncEvents(text.data(), text.size(), events)) {
        CU_WARN("[ForwardSync] Sync XML Data is not well-formed, ignored.\n");
        return 0;
    }
    // Events with a fault are in this list too. The processor refuses them, and as its result is
    // not looked at, the events after them are still applied.
    for (const FeatureSyncEvent& e : events) {
        CSyncProcessBase* process = CSyncProcessFactory::ConstructByString(EventName(e));
        if (!process) continue;
        process->ProcessSyncEvent(e, id);
        CSyncProcessFactory::Destruct(process);
    }
    return 0;
}

}  // namespace NS_CU

int CommonUnits_SyncToServer(int type, int account, void* data) {
    NS_CU::CFeatureSyncManager* manager = NS_CU::CFeatureSyncManager::GetInstance();
    return manager ? manager->PostSyncMessageToServer(type, account, data) : 0;
}

// Short form for the default account; without data, type 5 means forward type 1.
int CommonUnits_SyncToServer(int type) { return CommonUnits_SyncToServer(type, -1, nullptr); }
