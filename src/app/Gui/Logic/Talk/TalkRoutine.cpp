// The talk routine.
#include "TalkRoutine.h"

#include "Account/Account.h"
#include "BaseSession.h"
#include "SessionManager.h"
#include "TalklogicManager.h"
#include "gui/talk_ui.h"
#include "talk_log.h"
#include "talk_utility.h"

void CTalkRoutine::AfterRoutineCreate(void*) {
    if (m_pCallInfo) m_pCallInfo->m_eStateOfRoutine = ROUTINE_TALKING;
}

bool CTalkRoutine::HoldRoutine(bool hold) {
    CAccount* account = GetBindAccount();
    if (!m_pCallInfo || m_pCallInfo->m_bLocalHold == hold) return false;
    m_pCallInfo->m_bLocalHold = hold;
    if (account) account->SetHold(m_pCallInfo->m_iCallId, hold, false);
    if (hold)
        StopTalk(m_pCallInfo, true, false);
    else
        StartTalk(m_pCallInfo);
    return true;
}

bool CTalkRoutine::OnSIPMsg(msgObject& msg, bool& update) {
    switch (msg.message) {
        case 0xA0006:
            // A re-negotiation: the new media replace the old.
            StartTalkBySIPMsgParam(msg, m_pCallInfo);
            return true;
        case 0xA000E: {
            std::string text = talkUI_GetTalkTimeBySessionId(m_pCallSession->GetSessionID());
            ProcessAfterCallFinished((void*)text.c_str(), true, true, false);
            return true;
        }
        case 0xA0009: {
            std::string text = GetCodeShowInfo(msg);
            ProcessAfterCallFinished((void*)text.c_str(), true, false, false);
            return true;
        }
        default:
            update = false;
            return false;
    }
}

bool CTalkRoutine::OnActionEvent(DataUI2Logic* action, bool& update) {
    if (!action) return false;
    if (action->eAction == TALK_ACTION_CANCEL) {
        m_pCallSession->ExitSession(true, true);
        return true;
    }
    update = false;
    return false;
}

bool CTalkRoutine::ProcessBeforeCallOut(const std::string&, CAccount*) {
    if (m_pCallInfo && !m_pCallInfo->m_bLocalHold) HoldRoutine(true);
    return true;
}
