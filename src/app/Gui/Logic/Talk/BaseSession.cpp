// Sessions.
#include "BaseSession.h"

#include <cstdio>

#include "Account/Account.h"
#include "CommonUnits/common_units_api.h"
#include "DsskeyBindManager.h"
#include "LocalConfSession.h"
#include "RingingRoutine.h"
#include "SessionManager.h"
#include "TalkFeatures.h"
#include "TalkRoutine.h"
#include "TalklogicManager.h"
#include "VoiceChannel/voice_api.h"
#include "config/config_parser.h"
#include "gui/calllog.h"
#include "gui/talk_ui.h"
#include "plat/plat_fs.h"
#include "plat/plat_xml.h"
#include "rir/rir_misc.h"
#include "talk_log.h"
#include "talklogic_api.h"

// Keeps the common state of a call session (id, host, hidden flag, dialog name) and lets a single
// session drive one call through a replaceable routine. Timers, SIP messages, screen actions and
// DSS keys reach the session and are passed to its current routine; with no routine they are
// refused. EnterRoutine swaps the routine while the session stays. ExitSession ends the call,
// unlinks the session and has the manager delete it, which leads through BeforeDelSession to the
// destructor. Transfers and conferences being set up link two sessions by a sponsor pointer held
// in the follower.
int CBaseSession::m_iIncreasedID = 0;

// The counter is shared by all sessions and runs from 0 to 300. It is raised before use, so the
// first session gets 1, and after 300 come 0 and then 1 again. An id can therefore come back once
// its session has left the manager's list.
int CBaseSession::MyGetSessionID() {
    // Ids live sessions hold are skipped (after the wrap at 300).
    CSessionManager* sm = CSessionManager::GetInstance();
    for (int tries = 0; tries <= 301; ++tries) {
        m_iIncreasedID = m_iIncreasedID == 300 ? 0 : m_iIncreasedID + 1;
        if (!sm->GetSession(m_iIncreasedID)) break;
    }
    return m_iIncreasedID;
}

CBaseSession::CBaseSession() : m_iSessionID(MyGetSessionID()) {}

// Runs after the derived destructor, so the key bindings still exist while a single session takes
// down its routine.
CBaseSession::~CBaseSession() { CDsskeyBindManager::GetInstance()->DeleteBindBySession(this); }

void CBaseSession::OnFocusEvent(bool) {}
void CBaseSession::RefreshSession() {}
// Climbs the chain of hosts until an override handles the change; without a host it ends here.
void CBaseSession::OnSubSessionChanged(CBaseSession* sub) {
    if (m_pHostSession) m_pHostSession->OnSubSessionChanged(sub);
}
bool CBaseSession::CanBeSetAsNoFocused() { return true; }
bool CBaseSession::DialByCurrentSession(const std::string&, const std::string&, int) { return false; }
bool CBaseSession::BeAllowTransferTo() { return false; }
void CBaseSession::ReStartTalk() {}
void CBaseSession::ResetRecordStatus() {}
int CBaseSession::GetSessionState() { return m_iSessionState; }
bool CBaseSession::ReseizeVideo(chRect, chRect) { return false; }
bool CBaseSession::IsAllowSubsessionEstablishTalk() { return true; }

// The host is told while this session is still intact, then the UI kept under the session id is
// destroyed. Overrides call this last, since the talk time is read from that UI.
void CBaseSession::BeforeDelSession() {
    if (m_pHostSession) m_pHostSession->OnSubSessionExit(this);
    talkUI_DestroyUI(m_iSessionID);
}

void CBaseSession::SetLastSessionID(CBaseSession* previous) {
    if (previous) m_iLastSessionID = previous->GetSessionID();
}

// A session inside a host is hidden, and taking the host away with null shows it again.
void CBaseSession::SetHostSession(CBaseSession* host) {
    m_pHostSession = host;
    SetHide(host != nullptr);
}

void CBaseSession::SetHide(bool hide) {
    // An unchanged flag returns early, so the bound keys are processed again just on a real
    // change, and after the flag holds its new value.
    if (hide == m_bHide) return;
    m_bHide = hide;
    CDsskeyBindManager::GetInstance()->ProcessAfterBind(this);
}

// Returns null, not this session, when there is no host. With A hosted by B and B by C, A gets C
// and C gets null.
CBaseSession* CBaseSession::GetTopestHostSession() const {
    CBaseSession* host = m_pHostSession;
    while (host && host->GetHostSession()) host = host->GetHostSession();
    return host;
}

bool CBaseSession::IsFocusedSession() const { return CSessionManager::GetInstance()->GetFocusedSession() == this; }

bool CBaseSession::IsTopestHostSessionFocused() const {
    CBaseSession* focused = CSessionManager::GetInstance()->GetFocusedSession();
    CBaseSession* top = GetTopestHostSession();
    // A session without a host counts as focused here while no session has the focus. Once another
    // session holds it, the null host makes the answer false.
    if (!top && !focused) return true;
    return top && top == focused;
}

bool CBaseSession::IsThisOrTopestHostSesssionFocused() const {
    return IsFocusedSession() || IsTopestHostSessionFocused();
}

namespace {
// Sessions that are not single ones have no routine, so the kind tests below receive null for
// them.
const CBaseRoutine* RoutineOf(const CBaseSession* s) {
    auto* single = dynamic_cast<const CSingleSession*>(s);
    return single ? single->GetRoutine() : nullptr;
}
}  // namespace

bool CBaseSession::IsDialSession() const { return IsDialRoutine(RoutineOf(this)); }
bool CBaseSession::IsConnectSession() const { return IsConnectingRoutine(RoutineOf(this)); }
bool CBaseSession::IsRingingSession() const { return IsRingingRoutine(RoutineOf(this)); }

// Answers just when the list holds exactly two sessions; with one or three there is no single
// other one, and the result is null.
CBaseSession* CBaseSession::GetAnotherSession() const {
    const std::list<CBaseSession*>& list = CSessionManager::GetInstance()->GetSessionList();
    if (list.size() != 2) return nullptr;
    return list.front() == this ? list.back() : list.front();
}

void CBaseSession::ChangeUI(const char* dialog) {
    if (!dialog || m_strDlgName == dialog) return;
    // The first dialog is merely recorded, as there is no earlier one to change from. EnterRoutine
    // writes the name directly and does not pass through here.
    if (!m_strDlgName.empty()) talkUI_ChangeUI(m_iSessionID);
    m_strDlgName = dialog;
}

std::string CBaseSession::GetTalkDuration() const {
    std::string t = talkUI_GetTalkTimeBySessionId(m_iSessionID);
    return t.empty() ? "00:00:00" : t;
}

// Turns the text of the UI clock into seconds: "01:02:03" gives 3600 + 120 + 3 = 3723. Fields that
// cannot be read stay 0, and an empty clock has already become "00:00:00".
int CBaseSession::GetTalkDurationSec() const {
    int h = 0, m = 0, s = 0;
    sscanf(GetTalkDuration().c_str(), "%2d:%2d:%2d", &h, &m, &s);
    return h * 3600 + m * 60 + s;
}

int CBaseSession::SetDataLogicToUI(DataLogic2UI& out) {
    out.iSessionID = m_iSessionID;
    out.strSessionUIName = m_strDlgName;
    out.pData = GetDataToUI();
    out.bRingInVideoConf = CSessionManager::GetInstance()->IsExistRingSessionInVideoConf();
    return 1;
}

// Acts on the manager's first incoming call, whichever session this is called on. False means no
// call was ringing, so nothing was done.
bool CBaseSession::ProcessIncomingCall(bool answer) {
    CSessionManager* sm = CSessionManager::GetInstance();
    CSingleSession* s = sm->GetFirstIncomingCallSession();
    auto* ringing = s ? dynamic_cast<CRingingRoutine*>(s->GetRoutine()) : nullptr;
    if (!ringing) return false;
    if (answer) {
        ringing->AnswerIncomingCall(false, -1);
        sm->SetFocusSession(s);
    } else {
        ringing->RefuseIncomingCall(true);
    }
    return true;
}

bool CBaseSession::OnURLRecrdMsg(msgObject& msg) {
    std::string text;
    const char* path = "/tmp/XmlURLRecordFile.xml";
    // The file is read just when wParam reports success. If it is missing or does not parse, the
    // text stays empty and the result is still handed to ProcessURLRecord.
    if (msg.wParam != 0 && plat_fs::Exists(path)) {
        pugi::xml_document doc;
        if (plat_fs::LoadXml(doc, path)) {
            for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
                // Skips comments and other nodes that are not elements. The name is matched by
                // substring, so a prefix before IPPhoneText is accepted. The first match ends the
                // search even if it has no Text child.
                if (n.type() != pugi::node_element || !strstr(n.name(), "IPPhoneText")) continue;
                if (pugi::xml_node t = n.child("Text")) text = t.child_value();
                break;
            }
        }
    }
    bool handled = ProcessURLRecord((int)msg.lParam, msg.wParam != 0, text.c_str());
    if (handled) CTalklogicManager::GetInstance()->UpdateWnd(UPDATE_DEFAULT);
    return handled;
}

// ---- single session

CSingleSession::~CSingleSession() {
    CSessionManager* sm = CSessionManager::GetInstance();
    // Must come before the routine is dropped, because SetMute needs both routine and call. It is
    // forced so that a held call or the AllowMute setting cannot keep the phone muted after the
    // call is gone.
    if (CTalklogicManager::GetInstance()->GetMuteStatus() && !sm->IsSessionExist(IsTalkRoutine, this, false))
        SetMute(0, true);
    if (m_pRoutine) {
        m_pRoutine->BeforeRoutineDestroy(false);
        // The call info is destroyed just here, at the end of the session. EnterRoutine leaves
        // this step out when it replaces a routine, because the same call can go on in the next
        // one.
        m_pRoutine->DestroyCallInfo();
        m_pRoutine->Delete();
        m_pRoutine = nullptr;
    }
}

// Moves the session to a new state. The old routine is told it is being replaced and queued for
// deletion, not deleted at once, since this may run from inside one of its own handlers. Key
// binding is done for the first routine alone, as later ones inherit the session's binding.
bool CSingleSession::EnterRoutine(ROUTINE_STATE state, CCallInfo* call, void* data, bool bindKey) {
    bool replacing = m_pRoutine != nullptr;
    if (replacing) {
        m_pRoutine->BeforeRoutineDestroy(true);
        m_pRoutine->Delete();
        m_pRoutine = nullptr;
    } else if (bindKey && call) {
        CDsskeyBindManager::GetInstance()->AddBinder(this, call->m_pSipAccount);
    }
    m_pRoutine = GetRoutineByState(state);
    // The old routine is already gone at this point, so a failure leaves the session without one.
    // That is why the other methods test m_pRoutine.
    if (!m_pRoutine) {
        rirErrorMessage(0, "SingleSession", 106, "false");
        return false;
    }
    m_strDlgName = GetDlgNameByRoutineState(state);
    // Session and call are set before AfterRoutineCreate, so that hook can already use them.
    m_pRoutine->SetSession(this);
    m_pRoutine->SetCallInfo(call);
    TALK_INFO(" before CSingleSession EnterRoutine [%s]\n", GetRoutineName(state));
    m_pRoutine->AfterRoutineCreate(data);
    TALK_INFO("after CSingleSession EnterRoutine [%s]\n", GetRoutineName(state));
    CDsskeyBindManager::GetInstance()->ProcessAfterBind(this);
    // A replacement missed the focus event its predecessor got, so the last known focus is passed
    // on to it. A session's first routine gets no such event here.
    if (replacing && m_pRoutine) m_pRoutine->OnFocusEvent(m_bFocused);
    CSessionManager::SendSessionStatusChangeURL(GetCallInfo());
    CTalklogicManager::GetInstance()->SetLight(nullptr);
    return true;
}

void CSingleSession::OnFocusEvent(bool focused) {
    m_bFocused = focused;
    if (m_pRoutine) m_pRoutine->OnFocusEvent(focused);
    CSessionManager* sm = CSessionManager::GetInstance();
    CBaseSession* really = sm->GetFocusedSession();
    // When the manager's focus lies with another session, that one is told again, so the focused
    // session reacts last. This stops there, because for that session "really" equals "this".
    // Hosted sessions leave it out.
    if (!m_pHostSession && really != this && really) really->OnFocusEvent(true);
}

bool CSingleSession::OnActionEvent(DataUI2Logic* action, bool& update) {
    return action && m_pRoutine && m_pRoutine->OnActionEvent(action, update);
}
void* CSingleSession::GetDataToUI() { return m_pRoutine ? m_pRoutine->GetDataToUI() : nullptr; }

// Ends the session; the caller must not use it afterwards. With endCall the routine hangs up
// first. Without it the call counts as terminated just when the routine is already in the finished
// state, for example after the far end hung up.
void CSingleSession::ExitSession(bool endCall, bool switchIdle) {
    ResetRecordStatus();
    if (m_pRoutine) m_pRoutine->BeforeExit();
    bool terminated = false;
    if (endCall && m_pRoutine) {
        m_pRoutine->EndCall();
        terminated = true;
    } else if (!endCall) {
        terminated = m_pRoutine && m_pRoutine->GetRoutineState() == ROUTINE_FINISHED;
    }
    // Sent before DeleteSession, while the session and its call info can still be passed along.
    if (terminated && GetCallInfo()) GetCallInfo()->SendActionURL(17, this);
    bool resume = configParser_GetConfigInt("ResumeAfterTran") != 0;
    // Sponsors are remembered by id, not by pointer, because deleting this session may end them
    // too. With ResumeAfterTran at 0 both ids stay -1 and nobody is resumed.
    int tranSponsor = resume && m_pTranSponsor ? m_pTranSponsor->GetSessionID() : -1;
    int confSponsor = resume && m_pConfSponsor ? m_pConfSponsor->GetSessionID() : -1;
    // Clears the followers' pointers to this session before it is deleted, so they are not left
    // dangling.
    CancelSponsor(SPONSOR_BOTH);
    CSessionManager* sm = CSessionManager::GetInstance();
    sm->DeleteSession(this, switchIdle);
    // This session is gone; the sponsors are resumed only when still listed.
    for (int id : {tranSponsor, confSponsor})
        if (id != -1)
            if (CBaseSession* s = sm->GetSession(id)) s->HoldSession(false, 0, false);
}

void CSingleSession::RefreshSession() {
    if (m_pRoutine) m_pRoutine->RefreshRoutine();
}
bool CSingleSession::OnTimer(UINT_PTR id, bool& update) { return m_pRoutine && m_pRoutine->OnTimer(id, update); }
bool CSingleSession::OnSIPMsg(msgObject& msg, bool& update) { return m_pRoutine && m_pRoutine->OnSIPMsg(msg, update); }
CBaseSession* CSingleSession::GetSessionByCallID(int id) {
    CCallInfo* call = GetCallInfo();
    return call && call->m_iCallId == id ? this : nullptr;
}
bool CSingleSession::CanBeSetAsNoFocused() { return m_pRoutine && m_pRoutine->CanBeSetAsNoFocused(); }

// The order matters: the duration comes from the UI, which the base call at the end destroys, so
// the log is written first. Then the media is stopped. Bluetooth is told of the end unless the
// session was still dialing.
void CSingleSession::BeforeDelSession() {
    CCallInfo* call = GetCallInfo();
    if (call && call->m_bWriteCallLog) {
        call->SetCallDuration(GetTalkDurationSec());
        SaveCallLog(call, "", "");
    }
    if (m_pRoutine) {
        m_pRoutine->StopTalkBeforeDelete();
        if (m_pRoutine->GetRoutineState() != ROUTINE_DIALING) Bluetooth_EndCall();
    }
    CBaseSession::BeforeDelSession();
}

void CSingleSession::HoldSession(bool hold, HOLD_TYPE type, bool confMember) {
    // The cast gives null for a missing routine as well as for another kind, so holding a call
    // that is not in talk does nothing.
    if (auto* talk = dynamic_cast<CTalkRoutine*>(m_pRoutine)) talk->HoldRoutine(hold, type, confMember, false);
}

namespace {
// A hosted or hidden session refuses DSS keys, leaving them to the session in front. The routine
// is tested here too, so the three callers may use it without a check.
bool MayHandleKey(const CSingleSession* s) { return s->GetRoutine() && !s->GetHostSession() && !s->IsHide(); }
}  // namespace

bool CSingleSession::ProcessNoBindDsskey(CDssKey* key, bool& update) {
    return MayHandleKey(this) && m_pRoutine->ProcessNoBindDsskey(key, update);
}
bool CSingleSession::ProcessFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) {
    return MayHandleKey(this) && m_pRoutine->ProcessFocusSessionInDsskey(key, update);
}
bool CSingleSession::ProcessUnFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) {
    return MayHandleKey(this) && m_pRoutine->ProcessUnFocusSessionInDsskey(key, update);
}
bool CSingleSession::DialByCurrentSession(const std::string& number, const std::string& name, int account) {
    return m_pRoutine && m_pRoutine->DialByCurrentRoutine(number, name, account);
}
bool CSingleSession::ProcessBeforeCallOut(const std::string& number, CAccount* account) {
    return m_pRoutine && m_pRoutine->ProcessBeforeCallOut(number, account);
}
bool CSingleSession::BeAllowTransferTo() { return m_pRoutine && m_pRoutine->BeAllowTransferTo(); }
bool CSingleSession::IsTalkSession() { return IsTalkRoutine(m_pRoutine); }
bool CSingleSession::IsInTalking() { return IsTalkSession() && GetCallInfo() && GetCallInfo()->m_bTalkStart; }
bool CSingleSession::IsInHold() { return GetCallInfo() && GetCallInfo()->m_bLocalHold; }
bool CSingleSession::IsInHeld() { return GetCallInfo() && GetCallInfo()->m_bHeld; }
void CSingleSession::SetRecord(int keyIndex, DssKey_Type type) {
    auto* talk = dynamic_cast<CTalkRoutine*>(m_pRoutine);
    if (!talk) return;
    talk->SetRecord(keyIndex, (int)type);
    CTalklogicManager::GetInstance()->UpdateWnd(UPDATE_DEFAULT);
}
bool CSingleSession::ProcessURLRecord(int, bool ok, const char* text) {
    auto* talk = dynamic_cast<CTalkRoutine*>(m_pRoutine);
    return talk && talk->ProcessURLRecord(ok, text, true);
}

bool CSingleSession::SetMute(int mute, bool force) {
    CCallInfo* call = GetCallInfo();
    if (!m_pRoutine || !call) return false;
    // An unforced change is refused while the call is held from either flag or when AllowMute is
    // not 1. A forced one passes these tests but still needs a routine and a call.
    if (!force && (call->m_bLocalHold || call->m_bHeld || configParser_GetConfigInt("AllowMute") != 1)) return false;
    return ChangeMute(mute, call->m_iCallId, call, this);
}

// Restarts the media with the parameters already stored in the call. It goes straight to the voice
// calls, so neither the routine nor m_bTalkStart notices.
void CSingleSession::ReStartTalk() {
    CCallInfo* call = GetCallInfo();
    if (!call) return;
    voice_StopTalk(call->m_iCallId);
    voice_StartTalk(call->m_iCallId, &call->m_tVPMParam, false, 0);
}

void CSingleSession::ResetRecordStatus() {
    auto* talk = dynamic_cast<CTalkRoutine*>(m_pRoutine);
    // A call in the background leaves the record lamps to the one in front.
    if (talk && (IsThisOrTopestHostSesssionFocused() || !CSessionManager::GetInstance()->GetFocusedSession()))
        talk->UpdateRecordStatus(false);
}
int CSingleSession::GetSessionState() { return m_pRoutine ? m_pRoutine->GetHostSessionState() : m_iSessionState; }
bool CSingleSession::ReseizeVideo(chRect remote, chRect local) {
    auto* talk = IsTalkRoutine(m_pRoutine) ? static_cast<CTalkRoutine*>(m_pRoutine) : nullptr;
    return talk && talk->ReseizeVideo(remote, local);
}
bool CSingleSession::ControlSessionVideo(bool flag) {
    auto* talk = dynamic_cast<CTalkRoutine*>(m_pRoutine);
    return talk && talk->ControlLocalVideo(flag);
}
bool CSingleSession::ProcessChannelKey(int key, bool& update) {
    return m_pRoutine && m_pRoutine->ProcessChannelKey(key, update);
}
bool CSingleSession::ProcessFuncKey(int key, const std::string& text, bool& update, bool& keyNotTaken) {
    return m_pRoutine && m_pRoutine->ProcessFuncKey(key, text, update, keyNotTaken);
}
bool CSingleSession::IsAllowPlayRingTone() {
    bool allow = IsRingingRoutine(m_pRoutine) || IsTalkRoutine(m_pRoutine);
    TALK_INFO(allow ? "IsAllowPlayRingTone = true\n" : "IsAllowPlayRingTone = false\n");
    return allow;
}
bool CSingleSession::IsAllowAddToConf() {
    auto* talk = dynamic_cast<CTalkRoutine*>(m_pRoutine);
    return talk && talk->IsAllowAddToConf();
}

bool CSingleSession::FarMute(int, bool mute) {
    CCallInfo* call = GetCallInfo();
    if (!IsTalkRoutine(m_pRoutine) || !call || call->m_bFarMute == mute) return false;
    call->m_bFarMute = mute;
    // Before the talk has started there is no media to change, so the wish is just recorded in the
    // call. Asking for the state it already has returns false.
    if (call->m_bTalkStart) voice_SetFarMute(call->m_iCallId, &call->m_tVPMParam, mute);
    return true;
}

CSingleSession* CSingleSession::GetSponsorSession(SPONSOR_TYPE type) const {
    return type == SPONSOR_TRAN ? m_pTranSponsor : type == SPONSOR_CONF ? m_pConfSponsor : nullptr;
}
// A link is stored in one direction: the follower points to its sponsor. The way back is found by
// GetFollowSession, which searches the session list. SPONSOR_BOTH names no single link and is
// ignored here.
void CSingleSession::SetSponsorSession(SPONSOR_TYPE type, CSingleSession* s) {
    if (type == SPONSOR_TRAN) m_pTranSponsor = s;
    else if (type == SPONSOR_CONF) m_pConfSponsor = s;
}
void CSingleSession::SetFollowSession(SPONSOR_TYPE type, CSingleSession* s) {
    if (s) s->SetSponsorSession(type, this);
}
// Puts s between this session and its sponsor. If A sponsors this one, then afterwards A sponsors
// s and s sponsors this one. The order is needed: the second call overwrites this session's
// sponsor, and done first it would make s its own sponsor.
void CSingleSession::FwdSponsorOrFollow(SPONSOR_TYPE type, CSingleSession* s) {
    if (!s) return;
    s->SetSponsorSession(type, GetSponsorSession(type));
    s->SetFollowSession(type, this);
}
CSingleSession* CSingleSession::GetFollowSession(SPONSOR_TYPE type) const {
    for (CBaseSession* b : CSessionManager::GetInstance()->GetSessionList()) {
        auto* s = dynamic_cast<CSingleSession*>(b);
        if (s && s->GetSponsorSession(type) == this) return s;
    }
    return nullptr;
}
bool CSingleSession::InTransfer() const { return m_pTranSponsor || GetFollowSession(SPONSOR_TRAN); }
bool CSingleSession::InPreConf() const { return m_pConfSponsor || GetFollowSession(SPONSOR_CONF); }
// Releases the session that follows this one and refreshes it to show the change. The pointer to
// this session's own sponsor is left as it is.
void CSingleSession::CancelSponsor(SPONSOR_TYPE type) {
    if (type == SPONSOR_BOTH) {
        CancelSponsor(SPONSOR_TRAN);
        CancelSponsor(SPONSOR_CONF);
        return;
    }
    if (CSingleSession* follow = GetFollowSession(type)) {
        follow->SetSponsorSession(type, nullptr);
        follow->RefreshSession();
    }
}
bool CSingleSession::InLocalConf() const { return IsLocalConfSession(m_pHostSession); }
bool CSingleSession::IsFirstSubInConf() const {
    auto* conf = dynamic_cast<const CLocalConfSession*>(m_pHostSession);
    return conf && conf->GetFirstSub() == this;
}
bool CSingleSession::BeMulticastPage() const { return GetCallInfo() && GetCallInfo()->m_eCallType == CT_MULTICAST; }
// For a multicast page the call id is no SIP call: 0 marks a page sent out, and other values are
// what GetMulticastPriority returns as the priority. That result means nothing for other call
// types.
bool CSingleSession::BePageOut() const { return BeMulticastPage() && GetCallInfo()->m_iCallId == 0; }
int CSingleSession::GetMulticastPriority() const { return GetCallInfo() ? GetCallInfo()->m_iCallId : 0; }
void CSingleSession::StopHoldButUnstopSession() {
    CCallInfo* call = GetCallInfo();
    if (call && call->m_bVoiceHold && m_pRoutine) m_pRoutine->StopTalk(call, false, false);
}
// Works from both ends of the link. If A sponsors B, calling it on A or on B gives from = A and to
// = B. A must be in a talk routine. If B is talking too the transfer is attended, otherwise
// semi-attended.
void CSingleSession::TranCurrentSession() {
    if (!InTransfer()) return;
    CSingleSession* from = m_pTranSponsor ? m_pTranSponsor : this;
    CSingleSession* to = m_pTranSponsor ? this : GetFollowSession(SPONSOR_TRAN);
    auto* talk = from && to ? dynamic_cast<CTalkRoutine*>(from->GetRoutine()) : nullptr;
    if (!talk) return;
    if (to->GetRoutine() && to->GetRoutine()->GetRoutineState() == ROUTINE_TALKING)
        talk->AttendedTransfer(to);
    else
        talk->SemiAttendedTransfer(to);
}

void CSingleSession::SaveCallLog(CCallInfo* call, std::string forwardName, std::string forwardNumber) {
    if (!call || !call->m_bWriteCallLog || !call->m_pSipAccount || call->m_eCallType == CT_UNKNOWN) return;
    // Sent before the pickup tests and the log switch, so neither of them can suppress it.
    if (call->m_eCallType == CT_MISSCALL) call->SendActionURL(35, nullptr);
    CallLogAddItemData entry;
    entry.m_eCallType = call->m_eCallType;
    entry.m_tStartTime = call->m_tStartTime;
    entry.m_iDuration = call->m_iDuration;
    TALK_INFO("Callout Type [%d]\n", (int)call->m_eTalkCallOutType);
    if (call->m_eTalkCallOutType == TCT_PICKUP) {
        if (call->m_bPickupFailed) {
            TALK_INFO("Pickup Call Failed! Skip to save call log !!\n");
            return;
        }
        // A pickup whose remote party is still the original one is logged as received. From here
        // on it counts as incoming, so it also sets the call return values below and leaves the
        // redial ones alone.
        if (call->m_eCallType == CT_OUTGOING && call->m_tRemoteInfo == call->m_tOriginalRemoteInfo &&
            !call->m_tRemoteInfo.m_strName.empty()) {
            TALK_INFO("Change Pickup [DialLog]->[ReceiveLog]\n");
            entry.m_eCallType = CT_INCOMING;
        }
    }
    CAccount* local = call->m_pAskedAccount ? call->m_pAskedAccount : call->m_pSipAccount;
    entry.m_strLocalUser = local->GetUserName();
    entry.m_strLocalServer = local->GetServerName();
    // The original party is logged when the current one has no display name and the call is no
    // pickup. With original 200 and current 300 without a display name, 200 is logged; once 300
    // has a display name, 300 is.
    const SipUserInfo& remote = !call->m_tOriginalRemoteInfo.m_strName.empty() &&
                                        call->m_tRemoteInfo.m_strDisplayName.empty() &&
                                        call->m_eTalkCallOutType != TCT_PICKUP
                                    ? call->m_tOriginalRemoteInfo
                                    : call->m_tRemoteInfo;
    entry.m_strRemoteNumber = remote.m_strName;
    entry.m_strRemoteServer = remote.m_strServer;
    entry.m_strRemoteDisplayName = remote.m_strDisplayName;
    if (entry.m_eCallType == CT_FORWARDCALL) {
        entry.m_strForwardNumber = forwardNumber;
        entry.m_strForwardDisplayName = forwardName;
        // The forward server is that of the SIP account, even when the local user and server above
        // came from the asked account.
        entry.m_strForwardServer = call->m_pSipAccount->GetServerName();
    }
    if (entry.m_eCallType == CT_OUTGOING) {
        configParser_SetConfigString("RedialName", entry.m_strRemoteDisplayName.c_str());
        // A password-dial number is kept nowhere in the clear, and its masked form would dial another party.
        bool hidden = !call->m_strRealNumber.empty() && call->m_strRealNumber != entry.m_strRemoteNumber;
        configParser_SetConfigString("RedialNumber", hidden ? "" : entry.m_strRemoteNumber.c_str());
        configParser_SetConfigString("RedialServer", entry.m_strRemoteServer.c_str());
    } else {
        // Every type but outgoing lands here, so missed and forwarded calls can be returned too.
        configParser_SetConfigString("CallReturnUser", entry.m_strLocalUser.c_str());
        configParser_SetConfigString("CallReturnNumber", entry.m_strRemoteNumber.c_str());
        configParser_SetConfigString("CallReturnServer", entry.m_strRemoteServer.c_str());
    }
    // The switch governs the log entry alone; redial and call return were stored above and work
    // with the log turned off.
    if (configParser_GetConfigInt("SaveCallLogSwitch") == 1) CallLog_AddLog(&entry);
}
