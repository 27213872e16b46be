// The local conference session.
#include "LocalConfSession.h"

#include <cassert>

#include "Account/Account.h"
#include "DsskeyBindManager.h"
#include "MulticastPage.h"
#include "SessionManager.h"
#include "TalkFeatures.h"
#include "TalklogicManager.h"
#include "VoiceChannel/voice_api.h"
#include "config/config_parser.h"
#include "rir/rir_timer.h"
#include "talk_log.h"
#include "talk_utility.h"

namespace {
CSessionManager* SM() { return CSessionManager::GetInstance(); }
CTalklogicManager* TM() { return CTalklogicManager::GetInstance(); }
CDsskeyBindManager* Binder() { return CDsskeyBindManager::GetInstance(); }
}  // namespace

// The conference stores no list of its parties: a party is a session in the manager's list whose
// host is this object. Setting or clearing a session's host is therefore what makes it join or
// leave, and the manager's order decides which party is first.
CLocalConfSession::CLocalConfSession() {
    m_iSessionState = SESSION_LOCALCONF;
    m_strDlgName = "CDlgConferenceUI";
}

CLocalConfSession::~CLocalConfSession() { CancelTimer(m_iResumeGuardTimer); }

// Returns a copy, for loops whose calls may change the manager's session list. The plain scans
// below walk that list directly because they just read.
std::list<CBaseSession*> CLocalConfSession::Parties() const {
    std::list<CBaseSession*> out;
    for (CBaseSession* s : SM()->GetSessionList())
        if (s->GetHostSession() == this) out.push_back(s);
    return out;
}

CBaseSession* CLocalConfSession::GetFirstSub() const {
    for (CBaseSession* s : SM()->GetSessionList())
        if (s->GetHostSession() == this) return s;
    return nullptr;
}

// Counts parties only, so index 0 is the first party wherever it stands in the manager's list.
// Null means either no such party or a party without a call record.
CCallInfo* CLocalConfSession::GetCallInfo(int index) const {
    int i = 0;
    for (CBaseSession* s : SM()->GetSessionList()) {
        if (s->GetHostSession() != this) continue;
        if (i++ == index) return s->GetCallInfoAsSub();
    }
    return nullptr;
}

int CLocalConfSession::GetCountOfConfParty() const {
    int n = 0;
    for (CBaseSession* s : SM()->GetSessionList())
        if (s->GetHostSession() == this) ++n;
    return n;
}

// Has an answer only for exactly two parties: of A and B, passing A gives B. The party still has
// to be attached to the conference when this is called.
CBaseSession* CLocalConfSession::GetAnother(CBaseSession* party) const {
    std::list<CBaseSession*> parties = Parties();
    if (parties.size() != 2) return nullptr;
    return parties.front() == party ? parties.back() : parties.front();
}

// Asks each party whether the call is its own or lies within it, so a party may itself contain
// further sessions.
CBaseSession* CLocalConfSession::PartyByCallID(int callId) const {
    for (CBaseSession* s : SM()->GetSessionList())
        if (s->GetHostSession() == this && s->GetSessionByCallID(callId)) return s;
    return nullptr;
}

CBaseSession* CLocalConfSession::GetSessionByCallID(int id) { return PartyByCallID(id); }

bool CLocalConfSession::IsInTalking() {
    CCallInfo* call = GetCallInfo(0);
    return call && call->m_bTalkStart;
}
// The first party stands for the whole conference, which works because HoldSession holds and
// resumes the parties together. An empty conference is not on hold.
bool CLocalConfSession::IsInHold() {
    CCallInfo* call = GetCallInfo(0);
    return call && call->m_bLocalHold;
}
bool CLocalConfSession::IsInHeld() {
    CCallInfo* call = GetCallInfo(0);
    return call && call->m_bHeld;
}

bool CLocalConfSession::IsOneSessionTalkingAtLeast() const {
    for (CBaseSession* s : SM()->GetSessionList()) {
        CCallInfo* call = s->GetHostSession() == this ? s->GetCallInfoAsSub() : nullptr;
        if (call && call->m_iTalkState == 0) return true;
    }
    return false;
}

// True when no party breaks the rule: one party that is not held, or has no call record, makes it
// false, and an empty conference gives true.
bool CLocalConfSession::GetHeldStatus() const {
    for (CBaseSession* s : SM()->GetSessionList()) {
        if (s->GetHostSession() != this) continue;
        CCallInfo* call = s->GetCallInfoAsSub();
        if (!call || !call->m_bHeld) return false;
    }
    return true;
}

// Rebuilt on each call into the same member, so an earlier result changes with it. Parties without
// a call id are left out and do not count against the secure flag, which one unencrypted call is
// enough to clear.
void* CLocalConfSession::GetDataToUI() {
    m_dataConf.m_iKind = 0;
    m_dataConf.m_listCallInfo.clear();
    m_dataConf.m_bAllSecure = true;
    for (CBaseSession* s : SM()->GetSessionList()) {
        CCallInfo* call = s->GetHostSession() == this ? s->GetCallInfoAsSub() : nullptr;
        if (!call || call->m_iCallId == -1) continue;
        m_dataConf.m_listCallInfo.push_back(call);
        m_dataConf.m_bAllSecure = m_dataConf.m_bAllSecure && call->IsSRTPEncrypt();
    }
    return &m_dataConf;
}

void CLocalConfSession::ChangeConfState(bool start) {
    int ids[2];
    int count = 0;
    for (CBaseSession* s : SM()->GetSessionList()) {
        if (s->GetHostSession() != this) continue;
        CCallInfo* call = s->GetCallInfoAsSub();
        // The voice engine needs a real call id for each party. One missing id gives up before
        // anything is started or stopped.
        if (!call || call->m_iCallId == -1) return;
        // The session manager lets a local conference have two parties at most.
        assert(count < 2);
        // Guards the two-element array in builds where assert is compiled out.
        if (count == 2) break;
        ids[count++] = call->m_iCallId;
    }
    TALK_INFO("CLocalConfSession::ChangeConfState--bStart=%d Conf size=%d\n", start ? 1 : 0, count);
    if (start)
        voice_StartConf(count, ids, -1, false);
    else
        voice_StopConf(count, ids, -1);
}

void CLocalConfSession::HoldSession(bool hold, HOLD_TYPE type, bool) {
    if (!hold) {
        // A resume while the guard timer runs is ignored, so two quick presses within 300 ms
        // resume once. Holding is not limited this way.
        if (m_iResumeGuardTimer != -1) return;
        m_iResumeGuardTimer = 300;
        SetTimer(m_iResumeGuardTimer);
    }
    // The mixing follows the new state before the parties do. When resuming, the other sessions go
    // on hold before the parties come back, so two conversations are not live together.
    ChangeConfState(!hold);
    if (!hold) SM()->HoldAllSession(this);
    for (CBaseSession* party : Parties()) party->HoldSession(hold, type, true);
    Binder()->ProcessAfterBind(this);
}

void CLocalConfSession::ReStartConf(CBaseSession* except) {
    // On hold the mixing has already been stopped, and the resume will start it with the parties
    // of that moment.
    if (IsInHold()) return;
    ChangeConfState(false);
    ChangeConfState(true);
    for (CBaseSession* party : Parties()) {
        // Restarts the talk of single calls that have a routine; other kinds of party are passed
        // over, as is the exception given by the caller.
        auto* single = party != except ? dynamic_cast<CSingleSession*>(party) : nullptr;
        CBaseRoutine* routine = single ? single->GetRoutine() : nullptr;
        if (!routine) continue;
        routine->StopTalk(single->GetCallInfo(), false, false);
        routine->StartTalk(single->GetCallInfo());
    }
}

void CLocalConfSession::OnSubSessionChanged(CBaseSession* sub) {
    if (sub) ReStartConf(nullptr);
}

// Looks for a free line key of the party's own account. If none is found, the queued refresh finds
// no binding and does nothing.
void CLocalConfSession::ReBindDsskeyForSession(CBaseSession* party) {
    CCallInfo* call = party ? party->GetCallInfoAsSub() : nullptr;
    if (!call) return;
    Binder()->AddBinder(party, call->m_pSipAccount);
    Binder()->ProcessAfterBind(party);
}

void CLocalConfSession::OnSubSessionExit(CBaseSession* party) {
    if (!party || party->GetHostSession() != this) return;
    // The leaving party is still attached and still counted, so 3 means two stay and the
    // conference goes on, while 2 means one stays and it ends.
    if (GetCountOfConfParty() > 2) {
        ReStartConf(party);
        return;
    }
    if (!IsInHold()) ChangeConfState(false);
    CBaseSession* remaining = GetAnother(party);
    if (remaining) {
        // Far mute is a conference setting; without the reset the remaining call would carry it
        // into an ordinary talk.
        if (CCallInfo* call = remaining->GetCallInfoAsSub()) call->m_bFarMute = false;
        if (remaining->IsInTalking()) remaining->ReStartTalk();
        // Focus passes on only if this conference had it and is not itself a party of another
        // session.
        if (!m_pHostSession && IsFocusedSession()) SM()->SetFocusSession(remaining);
    }
    CCallInfo* leaving = party->GetCallInfoAsSub();
    CCallInfo* staying = remaining ? remaining->GetCallInfoAsSub() : nullptr;
    if (leaving && staying) {
        // The conference's keys came from the party remembered in m_iBindDsskeySessionID. If the
        // other one leaves, the remaining party gets its own keys back. If that party leaves, its
        // line key still suits the remaining one on the same account; on another account a key of
        // that account is looked up. With the keys from session 5 on account A, the exit of 5
        // makes session 6 on account B look for a new key.
        if (party->GetSessionID() != m_iBindDsskeySessionID ||
            leaving->m_pSipAccount == staying->m_pSipAccount)
            Binder()->ModifySession(this, remaining);
        else
            ReBindDsskeyForSession(remaining);
    }
    ExitSession(false, true);
}

void CLocalConfSession::SplitConf() {
    CBaseSession* first = GetFirstSub();
    if (!first) return;
    // Each call must be on hold by itself before the conference goes, as the split leaves several
    // separate calls.
    HoldSession(true, 0, false);
    // Both the focus and the first party are noted now: after the exit the parties have no host
    // and this object may not be read.
    bool focused = IsFocusedSession();
    for (CBaseSession* party : Parties()) {
        if (CCallInfo* call = party->GetCallInfoAsSub()) call->m_bFarMute = false;
        if (party->GetSessionID() == m_iBindDsskeySessionID) {
            // The party that brought the keys takes them back, and the others need a free line key
            // each.
            Binder()->ModifySession(this, party);
            Binder()->ProcessAfterBind(party);
        } else {
            ReBindDsskeyForSession(party);
        }
    }
    ExitSession(false, true);
    // This conference is gone.
    if (focused) SM()->SetFocusSession(first);
}

// Ends the conference but not its calls. The hosts are cleared first so that no party keeps a
// pointer to the deleted object. Callers must not touch members afterwards.
void CLocalConfSession::ExitSession(bool, bool switchIdle) {
    for (CBaseSession* party : Parties()) party->SetHostSession(nullptr);
    SM()->DeleteSession(this, switchIdle);
}

// Needs the setting switched on and exactly two parties, both plain single calls; a missing party
// fails the casts.
bool CLocalConfSession::IsAllowTranOthersAfterExit() const {
    if (configParser_GetConfigInt("TranAfterConfExitSwitch") == 0) return false;
    CBaseSession* first = GetFirstSub();
    CBaseSession* other = first ? GetAnother(first) : nullptr;
    return dynamic_cast<CSingleSession*>(first) && dynamic_cast<CSingleSession*>(other);
}

// Connects the two remote sides with each other by transferring the first call to the second. Both
// calls must use the same account, since one account has to send the request for both; the
// comparison also rules out a second call without an account. It blocks the caller for 1000 ms, or
// 1100 ms when both calls are on hold.
bool CLocalConfSession::TranAfterConfExit() {
    if (GetCountOfConfParty() != 2) return false;
    CCallInfo* c0 = GetCallInfo(0);
    CCallInfo* c1 = GetCallInfo(1);
    if (!c0 || !c1 || !c0->m_pSipAccount || c0->m_pSipAccount != c1->m_pSipAccount) return false;
    if (c0->m_bLocalHold && c1->m_bLocalHold) rirSleep(100);
    // The number really dialled is preferred, and the remote name serves when that is empty.
    const std::string& number =
        c1->m_strRealNumber.empty() ? c1->m_tRemoteInfo.m_strName : c1->m_strRealNumber;
    std::string target = FormatSIPNumber(number, c1->m_tRemoteInfo.m_strServer);
    c0->m_pSipAccount->RequestTransfer(c0->m_iCallId, c1->m_iCallId, target.c_str());
    rirSleep(1000);
    c0->m_pSipAccount->CallHangUp(c0->m_iCallId);
    c0->SendActionURL(26, nullptr);
    c0->SendActionURL(28, nullptr);
    return true;
}

void CLocalConfSession::ExitSessionAndSub() {
    // Comes first because the transfer needs both parties still attached.
    bool transferred = IsAllowTranOthersAfterExit() && TranAfterConfExit();
    ChangeConfState(false);
    for (;;) {
        CBaseSession* party = nullptr;
        // The search starts again after each exit, since that can change the session list. Testing
        // the topmost host also finds sessions nested inside a party.
        for (CBaseSession* s : SM()->GetSessionList())
            if (s->GetTopestHostSession() == this) {
                party = s;
                break;
            }
        if (!party) break;
        party->ResetRecordStatus();
        // Detaching takes the session out of the next search, which is what ends the loop, and
        // makes OnSubSessionExit ignore it should its exit be reported here.
        party->SetHostSession(nullptr);
        // After a transfer the first argument is false, because the calls have already been dealt
        // with there.
        party->ExitSession(!transferred, true);
    }
    ExitSession(false, true);
}

bool CLocalConfSession::RemoveConfParty(int callId) {
    CBaseSession* party = PartyByCallID(callId);
    if (!party) return false;
    party->ExitSession(true, false);
    return true;
}

// Uses the first party's account for the new call. If the session cannot be opened, the calls stay
// on hold and the result is false.
bool CLocalConfSession::EstablishNewDial() {
    SM()->HoldAllSession(nullptr);
    CCallInfo* first = GetCallInfo(0);
    CSingleSession* session = OpenCallSession(NewCallRecord(first ? first->m_pSipAccount : nullptr),
                                              ROUTINE_DIALING, nullptr, SPONSOR_CONF, nullptr);
    if (!session) return false;
    SM()->SetFocusSession(session);
    return true;
}

// Being transferred is tested first, since such a session counts by its current talk and not by
// its routine. A kind that is neither that nor a single call counts as talking.
bool CLocalConfSession::IsSessionInTalking(CBaseSession* session) const {
    if (!session) return false;
    if (IsBeTransferredSession(session)) {
        if (BeTransferredIsCurrentTalk(session)) return true;
        TALK_INFO("the session is in ringback\n");
        return false;
    }
    if (auto* single = dynamic_cast<CSingleSession*>(session)) {
        if (IsTalkRoutine(single->GetRoutine())) return true;
        TALK_INFO("the session is not talkroutine\n");
        return false;
    }
    return true;
}

// False unless there are exactly two parties, as GetAnother finds no partner otherwise.
bool CLocalConfSession::IsNeedNegotiationParamCodec() const {
    CBaseSession* first = GetFirstSub();
    CBaseSession* other = first ? GetAnother(first) : nullptr;
    bool need = other && IsSessionInTalking(first) && IsSessionInTalking(other);
    if (need) TALK_INFO("the two session need negotiation\n");
    return need;
}

// The first party alone hears of the focus, in line with its standing for the conference
// elsewhere.
void CLocalConfSession::OnFocusEvent(bool focused) {
    m_bFocused = focused;
    if (CBaseSession* first = GetFirstSub()) first->OnFocusEvent(focused);
}

bool CLocalConfSession::OnTimer(UINT_PTR id, bool& update) {
    // The end of the resume guard changes nothing on the screen, so no redraw is asked for. Other
    // timers are offered to the parties until one takes them.
    if (id == TimerId(m_iResumeGuardTimer)) {
        CancelTimer(m_iResumeGuardTimer);
        update = false;
        return true;
    }
    for (CBaseSession* party : Parties())
        if (party->OnTimer(id, update)) return true;
    return false;
}

bool CLocalConfSession::OnSIPMsg(msgObject& msg, bool& update) {
    // The message carries the call id in wParam; an id that belongs to no party leaves the message
    // unhandled.
    CBaseSession* party = PartyByCallID((int)msg.wParam);
    return party && party->OnSIPMsg(msg, update);
}

bool CLocalConfSession::ProcessURLRecord(int id, bool ok, const char* text) {
    CBaseSession* party = PartyByCallID(id);
    return party && party->ProcessURLRecord(id, ok, text);
}

bool CLocalConfSession::FarMute(int id, bool mute) {
    CBaseSession* party = PartyByCallID(id);
    return party && party->FarMute(id, mute);
}

void CLocalConfSession::SetRecord(int keyIndex, DssKey_Type type) {
    CBaseSession* first = GetFirstSub();
    if (keyIndex < 0 || !first) return;
    // Recording runs on the first party for the whole conference.
    first->SetRecord(keyIndex, type);
    TM()->UpdateWnd(UPDATE_DEFAULT);
}

bool CLocalConfSession::ControlSessionVideo(bool flag) {
    bool any = false;
    // The call stands before the "or" on purpose: the other way round, the first success would
    // keep the remaining parties from being switched.
    for (CBaseSession* party : Parties()) any = party->ControlSessionVideo(flag) || any;
    return any;
}

bool CLocalConfSession::ReseizeVideo(const std::list<chRect>& rects, chRect local) {
    bool any = false;
    auto rect = rects.begin();
    for (CBaseSession* party : Parties()) {
        // Rectangles are dealt out in party order. With one rectangle and two parties the second
        // keeps its size, and surplus rectangles are ignored.
        if (rect == rects.end()) break;
        any = party->ReseizeVideo(*rect++, local) || any;
    }
    return any;
}

bool CLocalConfSession::SetMute(int mute, bool force) {
    // Without force, mute is refused while the conference is on hold, while every party holds it,
    // or when the setting forbids it.
    if (!force && (IsInHold() || GetHeldStatus() || configParser_GetConfigInt("AllowMute") != 1))
        return false;
    return ChangeMute(mute, 1, GetCallInfo(0), this);
}

// The conference goes on hold before the outgoing call starts, and the call is not refused.
bool CLocalConfSession::ProcessBeforeCallOut(const std::string&, CAccount*) {
    HoldSession(true, 0, false);
    return true;
}

bool CLocalConfSession::ProcessFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) {
    if (!key || !IsThisOrTopestHostSesssionFocused()) return false;
    int type = key->GetDsskeyType();
    if (type == DT_LINE) {
        HoldSession(!IsInHold(), 0, false);
        // The state is read again after the switch: going from talk to hold opens the dial screen
        // on the key's account, while a completed resume does not.
        if (IsInHold())
            if (auto* line = dynamic_cast<CDssKeyLine*>(key))
                TM()->EnterDialUI(std::string(), line->GetRealBindAccount(), 0);
        return true;
    }
    if (IsCallKindKey(type)) {
        // Deletes this conference, so the return must follow directly.
        ExitSessionAndSub();
        return true;
    }
    update = false;
    return false;
}

bool CLocalConfSession::ProcessUnFocusSessionInDsskey(CDssKeyBindSession* key, bool&) {
    return FocusByCallKindKey(this, key);
}

bool CLocalConfSession::ProcessNoBindDsskey(CDssKey* key, bool& update) {
    return DispatchNoBindDsskey(key, update, NoBindKeyRules());
}

bool CLocalConfSession::ProcessChannelKey(int key, bool& update) {
    // The key is reported as handled without doing anything, which keeps others from acting on it.
    if (configParser_GetConfigInt("HeadSetKeyInTalkSwitch") == 0 && voice_GetHeadsetStatus()) return true;
    // On hold such a key does not end the conference and is passed to the first party instead.
    if (IsChannelKeyToExit(key) && !IsInHold()) {
        ExitSessionAndSub();
        return true;
    }
    CBaseSession* first = GetFirstSub();
    if (!first) {
        update = false;
        return false;
    }
    return first->ProcessChannelKey(key, update);
}

bool CLocalConfSession::ProcessFuncKey(int key, const std::string& text, bool& update, bool& keyNotTaken) {
    CBaseSession* first = GetFirstSub();
    return first && first->ProcessFuncKey(key, text, update, keyNotTaken);
}

// Actions that redraw through UpdateWnd themselves, or need no redraw, clear update so that the
// caller does not do it again. After an action that ends the conference nothing here may use a
// member.
bool CLocalConfSession::OnActionEvent(DataUI2Logic* action, bool& update) {
    if (!action) return false;
    CTalklogicManager* tm = TM();
    switch ((int)action->eAction) {
        case TALK_ACTION_CANCEL:
            // This variant of cancel is turned down on hold, so it cannot end a held conference.
            if (action->wActionParam == 2 && IsInHold()) return false;
            ExitSessionAndSub();
            return true;
        case TALK_ACTION_NEWCALL:
            return EstablishNewDial();
        case TALK_ACTION_ANSWER:
            // Cleared before the call is answered, since the answer may change which session is in
            // front.
            update = false;
            return ProcessIncomingCall(true);
        case TALK_ACTION_REFUSE:
            return ProcessIncomingCall(false);
        case TALK_ACTION_HOLD:
        case TALK_ACTION_RESUME:
            HoldSession(action->eAction == TALK_ACTION_HOLD, 0, false);
            update = false;
            tm->UpdateWnd(UPDATE_HOLD);
            return true;
        case TALK_ACTION_MUTE: {
            bool result = SetMute(-1, false);
            update = false;
            tm->UpdateWnd(UPDATE_MUTE);
            return result;
        }
        case TALK_ACTION_CONFERENCE:
            ChangeUI("CDlgConferenceUI");
            return SM()->EstablishLocalConf(this);
        case TALK_ACTION_SPLIT:
            SplitConf();
            return true;
        case TALK_ACTION_VIDEO_RECT: {
            update = false;
            auto* data = static_cast<const DataConfVideo*>(action->pData);
            return data && ReseizeVideo(data->listRemote, data->rcLocal);
        }
        case TALK_ACTION_VIDEO_ON:
        case TALK_ACTION_VIDEO_OFF: {
            bool result = ControlSessionVideo(action->eAction == TALK_ACTION_VIDEO_ON);
            update = false;
            tm->UpdateWnd(UPDATE_VIDEO);
            return result;
        }
        case TALK_ACTION_GROUP_LISTEN:
            // There is no conversation to put on the speaker while on hold, so the channel stays
            // as it is.
            if (IsInHold()) {
                update = false;
                return false;
            }
            voice_SwitchChannel(CHANNEL_GROUP);
            return true;
        case TALK_ACTION_PUBLIC_HOLD:
        case TALK_ACTION_PRIVATE_HOLD:
        case TALK_ACTION_KEY_HOLD:
            // The three hold keys share one toggle, unlike the hold and resume actions above,
            // which each ask for a fixed state.
            HoldSession(!IsInHold(), 0, false);
            update = false;
            tm->UpdateWnd(UPDATE_HOLD);
            return true;
        case TALK_ACTION_REMOVE_PARTY:
            // The parameter is the call id of the party, not its position in the list.
            return RemoveConfParty((int)action->wActionParam);
        case TALK_ACTION_FAR_MUTE:
            update = false;
            // A value of 1 mutes the party and any other value lifts the mute.
            return FarMute((int)action->wActionParam, action->lActionParam == 1);
        case TALK_ACTION_CONF_MANAGER:
            ChangeUI("CDlgConfManagerUI");
            tm->UpdateWnd(UPDATE_DEFAULT);
            return true;
        case TALK_ACTION_CONF_RETURN:
            ChangeUI("CDlgConferenceUI");
            tm->UpdateWnd(UPDATE_DEFAULT);
            return true;
        default:
            return false;
    }
}
