// The task helpers of call control.
#include "TalkHelpers.h"

#include <cstring>

#include "BaseSession.h"
#include "SessionManager.h"
#include "TalklogicManager.h"
#include "config/config_parser.h"
#include "gui/ldap_dir.h"
#include "plat/plat_fs.h"
#include "rir/rir_msg.h"
#include "taskaction_api.h"
#include "talk_utility.h"
#include "talk_log.h"

namespace {
// Runs the background look-ups of call control and brings their results back to calls that may
// have ended meanwhile. Each helper is a single shared object with a map of pending work: an entry
// is added before the task starts and removed when it is answered or dropped. Callbacks look the
// call up again through the session manager before they change it. This prefix limits which files
// a failed picture download may delete, so it must match the path built in UpdateCallerImage.
const char* const kPicturePrefix = "/tmp/SIPPic";
}

// ---- LDAP name look-up

CHelperLDAPInTalk* CHelperLDAPInTalk::GetInstance() {
    static CHelperLDAPInTalk helper;
    return &helper;
}

CHelperLDAPInTalk::~CHelperLDAPInTalk() {
    for (auto& e : m_mapSearch) delete e.second;
}

// The map owns info from here on. A second search for the same call frees the first one's record,
// so a call has at most one search pending.
void CHelperLDAPInTalk::SetSearchCallInfo(CCallInfo* call, LDAPSearchInfo* info) {
    if (!call || !info) return;
    auto it = m_mapSearch.find(call);
    if (it != m_mapSearch.end()) {
        delete it->second;
        it->second = info;
    } else {
        m_mapSearch[call] = info;
    }
}

// Frees the search record as well, so a pointer to it must not be used after this call.
bool CHelperLDAPInTalk::RemoveCallInfo(CCallInfo* call) {
    if (!call) return false;
    auto it = m_mapSearch.find(call);
    if (it == m_mapSearch.end()) return false;
    delete it->second;
    m_mapSearch.erase(it);
    return true;
}

void CHelperLDAPInTalk::OnTaskActionCallback(NS_TA::CTaskAction* action) {
    TALK_INFO("CHelperLDAPInTalk::OnTaskActionCallback begin\n");
    auto* ldap = dynamic_cast<NS_TA::CLdapAction*>(action);
    if (!ldap || action->GetRequestType() != 3) return;
    std::string text = ldap->GetNumber();
    if (text.empty()) return;
    CSessionManager* sm = CSessionManager::GetInstance();
    CTalklogicManager* tm = CTalklogicManager::GetInstance();
    bool changed = false;
    // Answers are matched by the searched text, not by call. If two calls both wait for "200", the
    // first answer serves and removes both entries, and the second finds nothing.
    for (auto it = m_mapSearch.begin(); it != m_mapSearch.end();) {
        if (it->second->strSearch != text) {
            ++it;
            continue;
        }
        // The call may have ended while the search ran, so its pointer is used only after a
        // routine is found that still has it. The entry goes even when the search failed.
        if (sm->FindRoutineByCallInfo(it->first) && ldap->IsOperationSucceed() &&
            tm->ProcessLdap(it->second, it->first, ldap->GetDataList()))
            changed = true;
        delete it->second;
        it = m_mapSearch.erase(it);
    }
    if (changed) tm->UpdateWnd(UPDATE_DEFAULT);
}

// True says that a search was attempted, not that it began or found a name; a name arrives later
// through the callback.
bool CTalklogicManager::SearchFromLDAP(CSingleSession* session) {
    if (!session) return false;
    CCallInfo* call = session->GetCallInfo();
    if (!call) {
        TALK_WARNING("[TALK] Error, Invalid CCallInfo pointer !\n");
        return false;
    }
    if (configParser_GetConfigInt("LDAPSwitch") != 1) return false;
    // A password-dialled number never leaves the phone in a look-up.
    const std::string& name = call->m_tRemoteInfo.m_strName;
    const std::string& real = call->m_strRealNumber;
    // HidePSW returning a different text is the sign of password dialling. Both the shown name and
    // the real number are tested; incoming calls are exempt, as nothing was dialled.
    if (call->m_eCallType != CT_INCOMING && (HidePSW(name) != name || (!real.empty() && HidePSW(real) != real))) {
        TALK_INFO("[TALK] Password dialling: no ldap search.\n");
        return false;
    }
    TALK_INFO("[TALK] Search remote info from ldap.\n");
    LDAPSearchInfo* info = new LDAPSearchInfo;
    info->iSessionId = session->GetSessionID();
    info->strSearch = call->m_tRemoteInfo.m_strName;
    CHelperLDAPInTalk* helper = CHelperLDAPInTalk::GetInstance();
    // Registered before the search starts, so that an early answer finds its entry. If the start
    // fails, RemoveCallInfo takes it out again and frees info, which must not be touched
    // afterwards.
    helper->SetSearchCallInfo(call, info);
    if (!Ldap_SearchAsync(info->strSearch, 0, 0, helper, nullptr)) helper->RemoveCallInfo(call);
    return true;
}

// Takes the first entry with the searched number and a name other than the one shown. If all
// matches carry the current name it returns false, which spares a redraw.
bool CTalklogicManager::ProcessLdap(LDAPSearchInfo* info, CCallInfo* call, std::list<NS_TA::LDAPITEMINFO>* list) {
    if (!info || !call || !list) return false;
    for (const NS_TA::LDAPITEMINFO& item : *list) {
        if (item.number != info->strSearch) continue;
        if (item.name == call->m_tRemoteInfo.m_strDisplayName) continue;
        call->m_tRemoteInfo.m_strDisplayName = item.name;
        return true;
    }
    return false;
}

// ---- caller picture

CSipPicAction::CSipPicAction(const std::string& localFile, const std::string& url)
    : NS_TA::CNetworkFileAction(localFile, url) {
    m_nRequestType = 11;
}

bool CSipPicAction::Exec() {
    // The base class's return value is not used; success is read from the action's own state and
    // then stored as its error type.
    NS_TA::CNetworkFileAction::Exec();
    bool ok = IsRead() && IsOperationSucceed();
    SetTaskActionErrorType(ok ? NS_TA::TA_OK : (NS_TA::TaskActionErrorType)80);
    return ok;
}

CSipPicAction* talklogic_CreateSipPicAction(const char* localFile, const char* url) {
    CSipPicAction* action = new CSipPicAction(localFile ? localFile : "", url ? url : "");
    // This reference belongs to the creator and is given back by talklogic_DestroySipPicAction,
    // either in the callback or when the start fails.
    action->AddRef();
    action->SetCreatFlag(true);
    return action;
}

void talklogic_DestroySipPicAction(CSipPicAction* action) {
    if (action) action->Release();
}

CHelperImageFromSIP* CHelperImageFromSIP::GetInstance() {
    static CHelperImageFromSIP helper;
    return &helper;
}

void CHelperImageFromSIP::SetCallID(CSipPicAction* action, int callId) {
    // -1 stands for no call, so such an action gets no entry and its picture is attached to
    // nothing.
    if (!action || callId == -1) return;
    m_mapPending[action] = callId;
}

void CHelperImageFromSIP::ForgetCall(int callId) {
    for (auto it = m_mapPending.begin(); it != m_mapPending.end();)
        it = it->second == callId ? m_mapPending.erase(it) : std::next(it);
}

void CHelperImageFromSIP::OnTaskActionCallback(NS_TA::CTaskAction* action) {
    TALK_INFO("CHelperImageFromSIP::OnTaskActionCallback\n");
    auto* pic = dynamic_cast<CSipPicAction*>(action);
    // 11 is the type set in the CSipPicAction constructor; the two must stay equal or finished
    // downloads would be ignored.
    if (!pic || action->GetRequestType() != 11) return;
    auto it = m_mapPending.find(pic);
    const std::string& path = pic->GetFilePath();
    bool ok = pic->IsOperationSucceed();
    // A failed download leaves nothing of its own behind.
    if (!ok && path.compare(0, strlen(kPicturePrefix), kPicturePrefix) == 0 && plat_fs::Exists(path.c_str()))
        plat_fs::Remove(path.c_str());
    if (it != m_mapPending.end()) {
        CSessionManager* sm = CSessionManager::GetInstance();
        CBaseSession* s = sm->GetSessionByCallID(it->second);
        // The session can be gone by now. Then only the entry is dropped, and no photo path is
        // stored.
        CCallInfo* call = s ? sm->GetBaseSessionCallInfo(s) : nullptr;
        if (call && ok) {
            call->m_strRemotePhoto = path;
            TALK_INFO("CHelperImageFromSIP::OnTaskActionCallback pCallInfo->m_strRemotePhoto=%s\n", path.c_str());
            CTalklogicManager::GetInstance()->UpdateWnd(UPDATE_DEFAULT);
        }
        m_mapPending.erase(it);
    }
    // Comes last because path may refer into the action, and the map lookup used its pointer as
    // key.
    talklogic_DestroySipPicAction(pic);
}

// ---- URL record

CHelperURLRecord* CHelperURLRecord::GetInstance() {
    static CHelperURLRecord helper;
    return &helper;
}

void CHelperURLRecord::SetRecordCallID(NS_TA::CNetworkFileAction* action, int callId) {
    if (!action || callId == -1) return;
    m_mapPending[action] = callId;
}

void CHelperURLRecord::ForgetCall(int callId) {
    for (auto it = m_mapPending.begin(); it != m_mapPending.end();)
        it = it->second == callId ? m_mapPending.erase(it) : std::next(it);
}

void CHelperURLRecord::OnTaskActionCallback(NS_TA::CTaskAction* action) {
    TALK_INFO("CHelperURLRecord::OnTaskActionCallback\n");
    auto* net = dynamic_cast<NS_TA::CNetworkFileAction*>(action);
    if (!net || action->GetRequestType() != 2) return;
    auto it = m_mapPending.find(net);
    if (it != m_mapPending.end()) {
        // Copied out before the erase, which invalidates the iterator.
        int callId = it->second;
        m_mapPending.erase(it);
        if (CBaseSession* s = CSessionManager::GetInstance()->GetSessionByCallID(callId)) {
            msgObject msg;
            // The session gets a message made up here: wParam is 1 for success and 0 for failure,
            // and lParam is the call id.
            msg.message = 0;
            msg.wParam = net->IsOperationSucceed() ? 1 : 0;
            msg.lParam = callId;
            s->OnURLRecrdMsg(msg);
        }
    }
    // The action is destroyed even if the call was forgotten or has ended, since ForgetCall
    // removes only the map entry.
    TaskAction_DestroyNetworkFileAction(net);
}
