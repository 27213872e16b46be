// The network conference routine.
#include "NetworkConfRoutine.h"

#include "Account/Account.h"
#include "BaseSession.h"
#include "SessionManager.h"
#include "msgdefs/msgdefs.h"
#include "talk_log.h"

void* CNetworkConfRoutine::GetDataToUI() { return FillTalkData(4, false); }

bool CNetworkConfRoutine::AddToConf(CSingleSession* session) {
    CBaseRoutine* routine = session ? session->GetRoutine() : nullptr;
    CCallInfo* added = session ? session->GetCallInfo() : nullptr;
    if (!routine || routine->GetRoutineState() != ROUTINE_TALKING || !added) return false;
    added->m_bAddToNetworkConf = true;
    if (m_pCallInfo && m_pCallInfo->m_pSipAccount)
        m_pCallInfo->m_pSipAccount->PostSIPClientThreadMsg(
            SIP_MSG_ADD_TO_CONF, (unsigned)m_pCallInfo->m_iCallId, added->m_iCallId);
    return true;
}

void CNetworkConfConnectRoutine::AfterRoutineCreate(void*) {
    if (m_pCallInfo) m_pCallInfo->m_bWriteCallLog = false;
}

void CNetworkConfConnectRoutine::OnFocusEvent(bool focused) {
    TALK_INFO("[CNetworkConfConnectRoutine::OnFocusEvent] bFocused=%d\n", focused ? 1 : 0);
}

bool CNetworkConfConnectRoutine::OnSIPMsg(msgObject& msg, bool& update) {
    CCallInfo* call = m_pCallInfo;
    if (!call) return false;
    switch (msg.message) {
        case PHONE_MSG_CALL_RINGBACK:
            update = false;
            return true;
        case PHONE_MSG_CALL_ESTABLISHED:
        case PHONE_MSG_CALL_SESSION_PROGRESS:
            ProcessBeforeEnterTalk();
            StartTalkBySIPMsgParam(msg, call);
            if (call->GetConfType() == 2)
                m_pCallSession->EnterRoutine(ROUTINE_NETWORKCONF, call, nullptr, true);
            return true;
        case PHONE_MSG_CALL_FAIL: {
            // The routine may be gone after the failure: only the manager and locals are used then.
            // Without a failure screen the conference session ends at once, while the calls are still
            // hidden, so none has the focus: the call before the conference is taken then.
            int previousId = m_pCallSession ? m_pCallSession->GetLastSessionID() : -1;
            if (!CConnectingRoutine::OnSIPMsg(msg, update)) return false;
            CSessionManager* sm = CSessionManager::GetInstance();
            sm->ShowSessionAddToConf();
            CBaseSession* focused = sm->GetFocusedSession();
            auto* last = dynamic_cast<CSingleSession*>(sm->GetSession(focused ? focused->GetLastSessionID() : previousId));
            if (last && !focused) sm->SetFocusSession(last);
            if (last && last->GetRoutine()) last->GetRoutine()->StartTalk(last->GetCallInfo());
            return true;
        }
        default:
            return CConnectingRoutine::OnSIPMsg(msg, update);
    }
}
