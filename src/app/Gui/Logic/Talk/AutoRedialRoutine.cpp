// The auto-redial screen.
#include "AutoRedialRoutine.h"

#include "AutoRedialManager.h"
#include "BaseSession.h"
#include "DssKey/dsskey_api.h"
#include "MulticastPage.h"
#include "SessionManager.h"
#include "TalklogicManager.h"
#include "VoiceChannel/voice_api.h"
#include "talk_utility.h"

namespace {
const int kPromptMs = 5000;
}

CAutoRedialRoutine::~CAutoRedialRoutine() { CancelTimer(m_iPromptTimer); }

// Idle status means a first failure: the settings are loaded and the prompt starts. A failed
// redial arrives with the countdown status and keeps the remaining count. With AutoRedialTimes at
// 3, the screen shows 3, then 2, 1 and 0 as redials fail; ProcessAfterCallFinished ends the series
// instead of opening the screen with 0 left.
void CAutoRedialRoutine::AfterRoutineCreate(void*) {
    CAutoRedialManager* manager = GetAutoRedialManagerInstance();
    if (manager->GetStatus() == AUTOREDIAL_IDLE) {
        m_iPromptTimer = kPromptMs;
        SetTimer(m_iPromptTimer);
        manager->Init();
        manager->SetStatus(AUTOREDIAL_PROMPT);
    }
    m_tData.bAutoRedial = true;
    m_tData.bAllowNewCall = false;
    m_tData.tRedial.iRemainTimes = manager->GetRemainRedialTimes();
    m_tData.tRedial.iInterval = manager->GetRedialInterval();
    m_tData.tRedial.iStatus = manager->GetStatus();
    m_tData.pCallInfo = m_pCallInfo;
    CSessionManager* sm = CSessionManager::GetInstance();
    if (CTalklogicManager::GetInstance()->GetMuteStatus() &&
        !sm->IsSessionExist(IsTalkRoutine, nullptr, false))
        m_pCallSession->SetMute(0, true);
}

// The prompt time runs only while the session has the focus: losing it cancels timer and tone, and
// regaining it starts the full 5000 ms again. Outside the prompt, gaining focus just refreshes the
// countdown data for the screen.
void CAutoRedialRoutine::OnFocusEvent(bool focused) {
    CAutoRedialManager* manager = GetAutoRedialManagerInstance();
    bool prompt = manager->GetStatus() == AUTOREDIAL_PROMPT;
    if (focused) {
        if (prompt) {
            m_iPromptTimer = kPromptMs;
            SetTimer(m_iPromptTimer);
            voice_PlayTone(TONE_BUSY, 0, CHANNEL_AUTO, 1);
        } else {
            m_tData.tRedial.iStatus = AUTOREDIAL_COUNTDOWN;
            m_tData.tRedial.iInterval = manager->GetRedialInterval();
        }
    } else if (prompt) {
        CancelTimer(m_iPromptTimer);
        voice_StopTone(TONE_BUSY);
    }
}

// An unanswered prompt counts as a refusal: the status returns to idle and the session ends. Other
// timer ids belong to the base class.
bool CAutoRedialRoutine::OnTimer(UINT_PTR id, bool& update) {
    if (id != TimerId(m_iPromptTimer)) return CFinishedRoutine::OnTimer(id, update);
    CancelTimer(m_iPromptTimer);
    GetAutoRedialManagerInstance()->StopAutoRedial(true);
    m_pCallSession->ExitSession(false, true);
    return true;
}

// Reached only in the countdown status. The session and call are held in locals, so nothing after
// a change of routine reads this object's members.
void CAutoRedialRoutine::Redial() {
    CAutoRedialManager* manager = GetAutoRedialManagerInstance();
    CCallInfo* call = m_pCallInfo;
    CSingleSession* session = m_pCallSession;
    // The attempt is spent before dialling, so one that fails still brings the series closer to
    // its end.
    manager->DescreaseTimers();
    session->SetAutoRedialCallOut(true);
    if (!call) return;
    // A password-dial call is dialled again with its real number.
    std::string number =
        call->m_strRealNumber.empty() ? call->m_tRemoteInfo.m_strName : call->m_strRealNumber;
    std::string error;
    if (CTalklogicManager::GetInstance()->CallOut(call, number, std::string(), error, nullptr)) {
        session->EnterRoutine(ROUTINE_CONNECTING, call, nullptr, true);
        return;
    }
    // The stop must be forced: the status is still countdown, which an unforced stop leaves alone,
    // and the next failed call would then resume this series.
    manager->StopAutoRedial(true);
    session->EnterRoutine(ROUTINE_FINISHED, call, (void*)error.c_str(), true);
}

bool CAutoRedialRoutine::OnActionEvent(DataUI2Logic* action, bool& update) {
    if (!action) return false;
    CAutoRedialManager* manager = GetAutoRedialManagerInstance();
    switch ((int)action->eAction) {
        case TALK_ACTION_SEND:
        case TALK_ACTION_CONFIRM:
            // The same action has two meanings: during the prompt it accepts auto redial and
            // starts the countdown, and during the countdown it dials. This class sets no timer
            // for the interval, so the redial waits for that second action.
            if (manager->GetStatus() == AUTOREDIAL_PROMPT) {
                CancelTimer(m_iPromptTimer);
                voice_StopTone(TONE_BUSY);
                m_tData.tRedial.iStatus = AUTOREDIAL_COUNTDOWN;
                manager->SetStatus(AUTOREDIAL_COUNTDOWN);
            } else if (manager->GetStatus() == AUTOREDIAL_COUNTDOWN) {
                Redial();
            }
            return true;
        case TALK_ACTION_CANCEL:
            manager->StopAutoRedial(true);
            m_pCallSession->ExitSession(false, true);
            return true;
        case TALK_ACTION_NEWCALL:
            return CreateNewDial();
        // The parameter pauses or resumes the prompt as a loss or gain of focus would: zero stops
        // its timer and tone, anything else restarts them. A session without focus has neither
        // running and refuses the action.
        case TALK_ACTION_STOP_TIMERS:
            update = false;
            if (!m_pCallSession->IsFocusedSession()) return false;
            OnFocusEvent(action->wActionParam != 0);
            return true;
        default:
            return false;
    }
}

bool CAutoRedialRoutine::ProcessNoBindDsskey(CDssKey* key, bool& update) {
    return DispatchNoBindDsskey(key, update, NoBindKeyRules());
}

bool CAutoRedialRoutine::ProcessFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) {
    // A line key opens the dial screen on the account of the failed call, or with -1 when there is
    // no call.
    if (key && key->GetDsskeyType() == DT_LINE)
        return CTalklogicManager::GetInstance()->EnterDialUI(
            "", m_pCallInfo ? m_pCallInfo->GetAccountID() : -1, 0);
    update = false;
    return false;
}

bool CAutoRedialRoutine::ProcessChannelKey(int key, bool& update) {
    switch (key) {
        case VOICE_KEY_HANDFREE:
            // The channel is switched before the dial session is made; lifting the handset needs
            // no switch here.
            voice_SwitchChannel(CHANNEL_HANDFREE);
            CreateNewDial();
            return true;
        case VOICE_KEY_OFFHOOK:
            CreateNewDial();
            return true;
        case VOICE_KEY_ONHOOK:
            if (IsChannelKeyToExit(key)) voice_SwitchChannel(CHANNEL_AUTO);
            return true;
        default:
            update = false;
            return false;
    }
}

bool CAutoRedialRoutine::ProcessFuncKey(int key, const std::string&, bool& update, bool&) {
    // A digit starts a new number on the same account. The key is reported as taken, but without
    // an update of this screen.
    if (!IsDigitKey(key)) return false;
    talkLogic_EnterPredialUI(key, m_pCallInfo ? m_pCallInfo->GetAccountID() : -1);
    update = false;
    return true;
}
