// The network conference routine.
#include "NetworkConfRoutine.h"

#include "Account/Account.h"
#include "BaseSession.h"
#include "msgdefs/msgdefs.h"

void* CNetworkConfRoutine::GetDataToUI() { return FillTalkData(4, false); }

bool CNetworkConfRoutine::AddToConf(CSingleSession* session) {
    CBaseRoutine* routine = session ? session->GetRoutine() : nullptr;
    CCallInfo* added = session ? session->GetCallInfo() : nullptr;
    if (!routine || routine->GetRoutineState() != ROUTINE_TALKING || !added) return false;
    added->m_bAddToNetworkConf = true;
    if (m_pCallInfo && m_pCallInfo->m_pSipAccount)
        m_pCallInfo->m_pSipAccount->PostSIPClientThreadMsg(SIP_MSG_ADD_TO_CONF, (unsigned)m_pCallInfo->m_iCallId,
                                                            added->m_iCallId);
    return true;
}
