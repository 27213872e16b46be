// The finished screen.
#include "FinishedRoutine.h"

#include <cstdio>

#include "BaseSession.h"
#include "DssKey/dsskey_api.h"
#include "MulticastPage.h"
#include "SessionManager.h"
#include "TalklogicManager.h"
#include "VoiceChannel/voice_api.h"
#include "config/config_parser.h"
#include "rir/rir_timer.h"
#include "talk_utility.h"

// Runs the screen shown after a call ends: it sorts the end text into a duration or a failure,
// plays the busy tone while focused and leaves by itself after a delay. AfterRoutineCreate fills
// the data for the screen, arms the timer and stops the call's talk. From then on the timer, a
// cancel action or a call key ends the session, while the new-call action first opens another
// session and then gives up this one. Ending the session may destroy this object, so the code that
// does it reads no member afterwards.
CFinishedRoutine::~CFinishedRoutine() { CancelTimer(m_iDelayTimer); }

void CFinishedRoutine::AfterRoutineCreate(void* data) {
    CSessionManager* sm = CSessionManager::GetInstance();
    if (data) {
        m_tData.strText = static_cast<const char*>(data);
        int h = 0, m = 0, s = 0;
        // Three numbers in this form mean the call took place: "01:02:03" gives 3723 seconds.
        // Other text is taken as the reason for a failure. Null data skips the test and leaves the
        // text empty and the failure flag false.
        if (sscanf(m_tData.strText.c_str(), "%2d:%2d:%2d", &h, &m, &s) == 3) {
            if (m_pCallInfo) m_pCallInfo->SetCallDuration(h * 3600 + m * 60 + s);
            m_tData.bFailed = false;
        } else {
            m_tData.bFailed = true;
            if (m_pCallInfo) m_pCallInfo->m_bPickupFailed = true;
        }
    }
    m_tData.pCallInfo = m_pCallInfo;
    if (m_tData.strText == "Invalid account") m_tData.bInvalidAccount = true;
    // A call that is still connecting or ringing, or a shared line that is taken, withdraws the
    // offer of a new call.
    if (sm->IsSessionExist(IsConnectingRoutine, nullptr, false) || sm->IsSessionExist(IsRingingRoutine, nullptr, false) ||
        m_tData.strText == "Share line unavailable")
        m_tData.bAllowNewCall = false;
    int delay = configParser_GetConfigInt("BusytoneDelay");
    // The setting is in seconds, and 0 selects 3000 ms instead of closing at once.
    m_iDelayTimer = delay == 0 ? 3000 : SecondsToTimerMs(delay, 0);
    SetTimer(m_iDelayTimer);
    // Skipped while some session is in its talk screen, so the mute state of that conversation is
    // not disturbed by this one ending.
    if (CTalklogicManager::GetInstance()->GetMuteStatus() && !sm->IsSessionExist(IsTalkRoutine, nullptr, false))
        m_pCallSession->SetMute(0, true);
    StopTalk(m_pCallInfo, false, false);
    if (m_pCallInfo) m_pCallInfo->m_bSecondRingback = false;
}

void CFinishedRoutine::BeforeRoutineDestroy(bool) { voice_StopTone(TONE_BUSY); }

void CFinishedRoutine::OnFocusEvent(bool focused) {
    if (focused) {
        // Another call in conversation must not hear the busy tone, so focus alone is not enough
        // to start it.
        if (!CSessionManager::GetInstance()->IsTalkingSessionExist()) voice_PlayTone(TONE_BUSY, 0, CHANNEL_AUTO, 1);
    } else {
        voice_StopTone(TONE_BUSY);
    }
}

// Other timers are turned down so that their owners can take them. The timer is cancelled before
// the exit, because the object may not outlive it.
bool CFinishedRoutine::OnTimer(UINT_PTR id, bool&) {
    if (id != TimerId(m_iDelayTimer)) return false;
    CancelTimer(m_iDelayTimer);
    m_pCallSession->ExitSession(false, true);
    return true;
}

bool CFinishedRoutine::CreateNewDial() {
    if (m_tData.bInvalidAccount) return false;
    CSessionManager* sm = CSessionManager::GetInstance();
    // Other calls go on hold before the new session exists, and they stay on hold if a later step
    // fails.
    sm->HoldAllSession(nullptr);
    CSingleSession* session = new CSingleSession;
    if (!sm->AddSession(session, nullptr)) return false;
    CCallInfo* call = new CCallInfo;
    // The new call starts from the account of the ended one, or from none when there is no call
    // record.
    call->m_pSipAccount = m_pCallInfo ? m_pCallInfo->m_pSipAccount : nullptr;
    static char noNetwork[] = "Network Unavailable";
    // Without a network the new session goes straight to its own finished screen with this text,
    // which is no duration and so counts as a failure.
    bool entered = CTalklogicManager::GetInstance()->IsNetworkAvailable()
                       ? session->EnterRoutine(ROUTINE_DIALING, call, nullptr, true)
                       : session->EnterRoutine(ROUTINE_FINISHED, call, noNetwork, true);
    if (!entered) {
        // A session that was not entered has not taken over the call record, so it is freed here.
        delete call;
        session->ExitSession(false, true);
        return false;
    }
    // The auto-redial screen stays behind the new call.
    if (GetRoutineState() == ROUTINE_FINISHED) m_pCallSession->ExitSession(false, true);
    sm->SetFocusSession(session);
    return true;
}

bool CFinishedRoutine::OnActionEvent(DataUI2Logic* action, bool&) {
    switch (action->eAction) {
        case TALK_ACTION_CANCEL:
            m_pCallSession->ExitSession(false, true);
            return true;
        case TALK_ACTION_NEWCALL:
            return CreateNewDial();
        default:
            return false;
    }
}

bool CFinishedRoutine::ProcessFocusSessionInDsskey(CDssKeyBindSession* key, bool&) {
    if (!key || !IsCallKindKey(key->GetDsskeyType())) return false;
    m_pCallSession->ExitSession(false, true);
    return true;
}

// With the screen in the background a call key brings it to the front; the same key ends it once
// it has focus.
bool CFinishedRoutine::ProcessUnFocusSessionInDsskey(CDssKeyBindSession* key, bool&) {
    if (!key || !IsCallKindKey(key->GetDsskeyType())) return false;
    return CSessionManager::GetInstance()->SetFocusSession(m_pCallSession);
}

bool CFinishedRoutine::ProcessNoBindDsskey(CDssKey* key, bool& update) {
    // Naming this session as the one to leave lets the key's action replace the finished screen.
    NoBindKeyRules rules;
    rules.leave = m_pCallSession;
    return DispatchNoBindDsskey(key, update, rules);
}
