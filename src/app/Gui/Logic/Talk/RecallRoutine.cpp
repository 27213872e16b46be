// The recall routine.
#include "RecallRoutine.h"

#include "BaseSession.h"
#include "SessionManager.h"
#include "TalklogicManager.h"
#include "VoiceChannel/voice_api.h"
#include "msgdefs/msgdefs.h"

void CRecallRoutine::AfterRoutineCreate(void*) {
    CSessionManager* sm = CSessionManager::GetInstance();
    m_bHaveRecord = false;
    if (sm->IsAllSessionRinging()) {
        voice_StopTone(TONE_NONE);
        voice_SwitchChannel(CHANNEL_RING);
    }
    GetIncomingCallRing();
    GetCallWaitingToneType();
    if (sm->IsNeedPlayCallWaitingTone()) PlayCallWaitingTone();
}

bool CRecallRoutine::AnswerIncomingCall(bool switchChannel, int) {
    CSessionManager* sm = CSessionManager::GetInstance();
    voice_StopRing();
    if (switchChannel && sm->IsAllSessionRinging()) voice_SwitchChannel((CHANNEL_MODE)m_eAnswerChannel);
    CSingleSession* session = m_pCallSession;
    CTalklogicManager::GetInstance()->ProcessBeforeAnswerCall(session);
    // This routine is gone after the switch: only the session is used from here.
    session->EnterRoutine(ROUTINE_TALKING, m_pCallInfo, nullptr, true);
    session->HoldSession(false, 0, false);
    return true;
}

void CRecallRoutine::RefuseIncomingCall(bool) { m_pCallSession->ExitSession(true, true); }

bool CRecallRoutine::OnSIPMsg(msgObject& msg, bool&) {
    if (msg.message != PHONE_MSG_CALL_FINISHED) return false;
    m_pCallSession->ExitSession(false, true);
    return true;
}

bool CRecallRoutine::OnActionEvent(DataUI2Logic* action, bool& update) {
    if (action && action->eAction == TALK_ACTION_CANCEL) {
        m_pCallSession->ExitSession(true, true);
        return true;
    }
    return CRingingRoutine::OnActionEvent(action, update);
}
