// The be-transferred session.
#include "BeTransferredSession.h"

#include "DsskeyBindManager.h"
#include "MulticastPage.h"
#include "SessionManager.h"
#include "TalkFeatures.h"
#include "TalklogicManager.h"
#include "VoiceChannel/voice_api.h"
#include "config/config_parser.h"
#include "msgdefs/msgdefs.h"
#include "talk_log.h"
#include "talk_utility.h"

namespace {
// Keeps two calls together as one entry during a transfer: the old call in m_pTalkSession and the
// call to the transfer target in m_pRingbackSession. m_bCurrentIsTalk decides which one is shown
// and focused; SIP messages flip it when the far end holds or resumes the old call, or when the
// target call progresses. Both members store session ids and are resolved on use, so they can turn
// null after a call that ends a session. When one call exits, the pair hands binding and focus to
// the other and removes itself; cancelling ends both.
CSessionManager* SM() { return CSessionManager::GetInstance(); }
CTalklogicManager* TM() { return CTalklogicManager::GetInstance(); }
CDsskeyBindManager* Binder() { return CDsskeyBindManager::GetInstance(); }
}  // namespace

CBeTransferredSession::CBeTransferredSession() {
    m_iSessionState = SESSION_BETRANSFERRED;
    m_strDlgName = "CDlgTalkingUI";
}

CBeTransferredSession::Part& CBeTransferredSession::Part::operator=(CSingleSession* s) {
    m_iSessionID = s ? s->GetSessionID() : -1;
    return *this;
}

// A session that has gone, or that no longer has this pair as host, reads as null. Keeping the id
// avoids a dangling pointer, but a sub does not resolve until SetHostSession has named the pair.
CSingleSession* CBeTransferredSession::Part::Get() const {
    if (m_iSessionID == -1) return nullptr;
    CBaseSession* s = SM()->GetSession(m_iSessionID);
    return s && s->GetHostSession() == m_pPair ? dynamic_cast<CSingleSession*>(s) : nullptr;
}

CCallInfo* CBeTransferredSession::CurrentCall() const {
    CSingleSession* s = Current();
    return s ? s->GetCallInfo() : nullptr;
}

CBaseSession* CBeTransferredSession::GetSessionByCallID(int id) {
    if (m_pTalkSession && m_pTalkSession->GetSessionByCallID(id)) return m_pTalkSession;
    if (m_pRingbackSession && m_pRingbackSession->GetSessionByCallID(id)) return m_pRingbackSession;
    return nullptr;
}

CCallInfo* CBeTransferredSession::GetCallInfoAsSub() { return CurrentCall(); }

void* CBeTransferredSession::GetDataToUI() {
    CCallInfo* call = CurrentCall();
    m_dataTalking.m_iKind = 3;
    m_dataTalking.m_bAllowTransfer = false;
    m_dataTalking.m_bAllowConference = false;
    m_dataTalking.m_pCallInfo = call;
    // The old call reports whether its media is encrypted, the target call whether its signalling
    // is.
    m_dataTalking.m_bSRTP = call && (m_bCurrentIsTalk ? call->IsSRTPEncrypt() : call->IsTLSEncrypt());
    return &m_dataTalking;
}

bool CBeTransferredSession::IsInTalking() {
    // A started talk counts only while the old call is shown; with the target shown the pair
    // reports no talk, even if the old call has m_bTalkStart set.
    CCallInfo* call = m_bCurrentIsTalk && m_pTalkSession ? m_pTalkSession->GetCallInfo() : nullptr;
    return call && call->m_bTalkStart;
}
bool CBeTransferredSession::IsInHold() {
    CCallInfo* call = CurrentCall();
    return call && call->m_bLocalHold;
}
bool CBeTransferredSession::IsInHeld() {
    CCallInfo* call = CurrentCall();
    return call && call->m_bHeld;
}

bool CBeTransferredSession::IsAllowPlayRingTone() {
    TALK_INFO("CBeTransferredSession::IsAllowPlayRingTone = %d\n", m_bCurrentIsTalk ? 1 : 0);
    return m_bCurrentIsTalk;
}

void CBeTransferredSession::OnFocusEvent(bool focused) {
    m_bFocused = focused;
    if (CSingleSession* s = Current()) s->OnFocusEvent(focused);
}

bool CBeTransferredSession::OnTimer(UINT_PTR id, bool& update) {
    if (m_pTalkSession && m_pTalkSession->OnTimer(id, update)) return true;
    return m_pRingbackSession && m_pRingbackSession->OnTimer(id, update);
}

bool CBeTransferredSession::SetMute(int mute, bool force) {
    return m_pTalkSession && m_pTalkSession->SetMute(mute, force);
}
bool CBeTransferredSession::ProcessURLRecord(int id, bool ok, const char* text) {
    return m_pTalkSession && m_pTalkSession->ProcessURLRecord(id, ok, text);
}
bool CBeTransferredSession::ControlSessionVideo(bool flag) {
    return m_pTalkSession && m_pTalkSession->ControlSessionVideo(flag);
}
void CBeTransferredSession::ResetRecordStatus() {
    if (m_pTalkSession) m_pTalkSession->ResetRecordStatus();
}
void CBeTransferredSession::SetRecord(int keyIndex, DssKey_Type type) {
    if (keyIndex >= 0 && m_pTalkSession) m_pTalkSession->SetRecord(keyIndex, type);
}
bool CBeTransferredSession::FarMute(int id, bool mute) {
    return m_bCurrentIsTalk && m_pTalkSession && m_pTalkSession->FarMute(id, mute);
}
void CBeTransferredSession::ReStartTalk() {
    if (m_bCurrentIsTalk && m_pTalkSession) m_pTalkSession->ReStartTalk();
}
bool CBeTransferredSession::ProcessFuncKey(int key, const std::string& text, bool& update,
                                           bool& keyNotTaken) {
    CSingleSession* s = Current();
    return s && s->ProcessFuncKey(key, text, update, keyNotTaken);
}
bool CBeTransferredSession::ProcessBeforeCallOut(const std::string&, CAccount*) {
    HoldSession(true, 0, false);
    return true;
}

bool CBeTransferredSession::OnSIPMsg(msgObject& msg, bool& update) {
    CBaseSession* sub = GetSessionByCallID((int)msg.wParam);
    if (!sub) return false;
    if (sub == m_pTalkSession) {
        // Returned as not handled and not forwarded to the old call, so the new transfer is left
        // to the caller.
        if (msg.message == PHONE_MSG_CALL_BE_TRANSFERED) {
            update = false;
            return false;
        }
        // Taken before forwarding and tested first afterwards: for other messages the short
        // circuit keeps the code off the members of a pair that may be gone by then.
        bool remoteHold = msg.message == PHONE_MSG_CALL_REMOTE_HOLD;
        // Other messages may end the old call and this pair with it.
        bool handled = m_pTalkSession->OnSIPMsg(msg, update);
        // When the far end holds, m_bHeld is true and the target is shown; when it resumes,
        // m_bHeld is false and the old call comes back.
        if (remoteHold && handled && m_pTalkSession->GetCallInfo())
            ChangeCurrentSession(!m_pTalkSession->GetCallInfo()->m_bHeld);
        return handled;
    }
    if (msg.message == PHONE_MSG_CALL_ESTABLISHED || msg.message == PHONE_MSG_CALL_SESSION_PROGRESS) {
        if (m_pTalkSession) m_pTalkSession->HoldSession(true, 0, true);
        ChangeCurrentSession(false);
    }
    return m_pRingbackSession->OnSIPMsg(msg, update);
}

void CBeTransferredSession::ChangeCurrentSession(bool talk) {
    if (talk == m_bCurrentIsTalk) return;
    // Set before the branches because IsInTalking reads it: when the far end resumes an unfocused,
    // standalone pair, the new value lets a started talk bring the pair into focus.
    m_bCurrentIsTalk = talk;
    if (IsFocusedSession()) {
        if (m_pTalkSession && m_pRingbackSession) {
            m_pTalkSession->OnFocusEvent(talk);
            m_pRingbackSession->OnFocusEvent(!talk);
        }
    } else if (!m_pHostSession && IsInTalking()) {
        SM()->SetFocusSession(this);
    }
}

void CBeTransferredSession::HoldSession(bool hold, HOLD_TYPE type, bool) {
    if (!hold) SM()->HoldAllSession(this);
    if (m_pTalkSession) m_pTalkSession->HoldSession(hold, type, true);
    if (m_pRingbackSession) {
        if (hold && !m_bCurrentIsTalk && IsFocusedSession()) {
            voice_StopTone(TONE_RINGBACK);
            m_pRingbackSession->OnFocusEvent(true);
        }
        CCallInfo* old = m_pTalkSession ? m_pTalkSession->GetCallInfo() : nullptr;
        CCallInfo* target = m_pRingbackSession->GetCallInfo();
        if (old && target) {
            // IsInHold reads whichever call is shown, so the target mirrors the old call's flag.
            // Without this, a second press of the hold key while the target is shown would still
            // find m_bLocalHold false and hold again instead of resuming.
            target->m_bLocalHold = old->m_bLocalHold;
            target->m_iTalkState = hold ? 1 : 0;
        }
    }
    Binder()->ProcessAfterBind(this);
}

void CBeTransferredSession::SetFocusedAfterExit(CSingleSession* remaining) {
    // A pair inside a host leaves the focus to that host.
    if (!m_pHostSession && IsFocusedSession() && remaining) SM()->SetFocusSession(remaining);
}

void CBeTransferredSession::OnSubSessionExit(CBaseSession* sub) {
    if (!sub || sub->GetHostSession() != this) return;
    CSingleSession* remaining;
    if (sub == m_pTalkSession) {
        // Must run before m_pTalkSession is cleared, since the old session can no longer be
        // reached through it afterwards.
        m_pTalkSession->FwdSponsorOrFollow(SPONSOR_TRAN, m_pRingbackSession);
        remaining = m_pRingbackSession;
        m_pTalkSession = nullptr;
    } else if (sub == m_pRingbackSession) {
        remaining = m_pTalkSession;
        m_pRingbackSession = nullptr;
    } else {
        return;
    }
    // The remaining call shows itself from now on.
    m_bCurrentIsTalk = remaining == m_pTalkSession;
    // Binding and focus move while the pair still exists and can still tell whether it is focused.
    Binder()->ModifySession(this, remaining);
    SetFocusedAfterExit(remaining);
    ExitSession(false, true);
}

void CBeTransferredSession::ExitSession(bool, bool switchIdle) {
    // The calls go on: each moves up to the pair's own host, or stands alone if that is null. From
    // then on the member resolves to null, because Get checks the host.
    if (m_pTalkSession) m_pTalkSession->SetHostSession(m_pHostSession);
    if (m_pRingbackSession) m_pRingbackSession->SetHostSession(m_pHostSession);
    // Keep this last, as no member may be touched once the pair is deleted.
    SM()->DeleteSession(this, switchIdle);
}

void CBeTransferredSession::ExitSessionAndSub() {
    ResetRecordStatus();
    // Ending the first call may end more: the second is looked up afresh.
    int ids[2] = {-1, -1};
    if (CSingleSession* s = m_pTalkSession) ids[0] = s->GetSessionID();
    if (CSingleSession* s = m_pRingbackSession) ids[1] = s->GetSessionID();
    m_pTalkSession = nullptr;
    m_pRingbackSession = nullptr;
    for (int id : ids) {
        CBaseSession* s = id == -1 ? nullptr : SM()->GetSession(id);
        // With ids 4 and 5, if ending 4 also removes 5, GetSession gives null for 5 and the loop
        // skips it. A session that has moved to another host is left alone too.
        if (!s || s->GetHostSession() != this) continue;
        // Detached first, so that OnSubSessionExit would ignore its exit and not dissolve the pair
        // halfway through the loop.
        s->SetHostSession(nullptr);
        s->ExitSession(true, true);
    }
    ExitSession(false, true);
}

// With A as the old call and B as the target, a transfer to C releases A as a standalone session,
// makes B the old call and C the target. A is not ended here. Without a new target or a current
// ringback session nothing changes.
void CBeTransferredSession::TransferredAgain(CSingleSession* target) {
    CSingleSession* first = m_pTalkSession;
    CSingleSession* current = m_pRingbackSession;
    if (!target || !current) return;
    if (first) {
        m_pTalkSession = nullptr;
        first->SetHostSession(nullptr);
        if (CCallInfo* call = first->GetCallInfo()) {
            Binder()->AddBinder(first, call->m_pSipAccount);
            Binder()->ProcessAfterBind(first);
        }
    }
    m_pTalkSession = current;
    m_pRingbackSession = target;
    // Until this line m_pRingbackSession resolves to null, as Get requires the pair to be the
    // host.
    target->SetHostSession(this);
    // The new target call shows, connecting, as in a first transfer.
    m_bCurrentIsTalk = false;
    if (IsFocusedSession()) {
        current->OnFocusEvent(false);
        target->OnFocusEvent(true);
    }
    Binder()->ProcessAfterBind(this);
}

bool CBeTransferredSession::ProcessFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) {
    if (!key || !IsThisOrTopestHostSesssionFocused()) return false;
    int type = key->GetDsskeyType();
    if (type == DT_LINE) {
        // The line key toggles hold. An active pair is held, IsInHold then reads true and the dial
        // screen opens on the same account; a held pair resumes and no dial screen follows.
        HoldSession(!IsInHold(), 0, false);
        CCallInfo* call = CurrentCall();
        if (IsInHold() && call) TM()->EnterDialUI(std::string(), call->GetAccountID(), 0);
        return true;
    }
    if (IsCallKindKey(type)) {
        ExitSessionAndSub();
        return true;
    }
    update = false;
    return false;
}

bool CBeTransferredSession::ProcessUnFocusSessionInDsskey(CDssKeyBindSession* key, bool&) {
    return FocusByCallKindKey(this, key);
}

bool CBeTransferredSession::ProcessNoBindDsskey(CDssKey* key, bool& update) {
    NoBindKeyRules rules;
    rules.pickupCalls = true;
    rules.prefixDials = true;
    return DispatchNoBindDsskey(key, update, rules);
}

bool CBeTransferredSession::ProcessChannelKey(int key, bool& update) {
    // With the switch at 0 and a headset reported, the key is swallowed: it counts as handled but
    // does nothing.
    if (configParser_GetConfigInt("HeadSetKeyInTalkSwitch") == 0 && voice_GetHeadsetStatus()) return true;
    if (IsChannelKeyToExit(key) && !IsInHold()) {
        ExitSessionAndSub();
        return true;
    }
    if (!m_pTalkSession) {
        update = false;
        return false;
    }
    return m_pTalkSession->ProcessChannelKey(key, update);
}

bool CBeTransferredSession::OnActionEvent(DataUI2Logic* action, bool& update) {
    if (!action) return false;
    CTalklogicManager* tm = TM();
    switch ((int)action->eAction) {
        case TALK_ACTION_CANCEL:
            // A cancel with parameter 2 is refused while the pair is on hold, so both calls
            // survive it.
            if (action->wActionParam == 2 && IsInHold()) return false;
            ExitSessionAndSub();
            return true;
        case TALK_ACTION_NEWCALL:
        case TALK_ACTION_VIDEO_RECT:
        case TALK_ACTION_VIDEO_PHONE:
        case TALK_ACTION_DOOR_CAMERA:
        case TALK_ACTION_OPEN_DOOR:
            return !m_pTalkSession || m_pTalkSession->OnActionEvent(action, update);
        case TALK_ACTION_HOLD:
        case TALK_ACTION_RESUME:
            HoldSession(action->eAction == TALK_ACTION_HOLD, 0, false);
            // UpdateWnd already refreshes the hold display, so no further update is asked of the
            // caller.
            update = false;
            tm->UpdateWnd(UPDATE_HOLD);
            return true;
        case TALK_ACTION_MUTE:
            if (m_bCurrentIsTalk && m_pTalkSession) return m_pTalkSession->OnActionEvent(action, update);
            update = false;
            return true;
        case TALK_ACTION_VIDEO_ON:
        case TALK_ACTION_VIDEO_OFF: {
            if (!m_bCurrentIsTalk || !m_pTalkSession) {
                update = false;
                return true;
            }
            bool result = m_pTalkSession->OnActionEvent(action, update);
            // Looked up again because the action may have ended the session. The target then
            // copies the old call's local video flag, so both calls carry the same setting.
            CCallInfo* old = m_pTalkSession ? m_pTalkSession->GetCallInfo() : nullptr;
            CCallInfo* target = m_pRingbackSession ? m_pRingbackSession->GetCallInfo() : nullptr;
            if (old && target) target->m_bLocalVideo = old->m_bLocalVideo;
            return result;
        }
        case TALK_ACTION_KEY_HOLD:
            HoldSession(!IsInHold(), 0, false);
            update = false;
            tm->UpdateWnd(UPDATE_HOLD);
            return true;
        default:
            return false;
    }
}
