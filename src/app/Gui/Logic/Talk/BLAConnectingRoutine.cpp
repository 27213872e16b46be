// The shared-line connecting routine.
#include "BLAConnectingRoutine.h"

#include "BaseSession.h"
#include "BroadSoftSCA/sca_api.h"
#include "TalklogicManager.h"
#include "msgdefs/msgdefs.h"
#include "rir/rir_misc.h"
#include "talk_log.h"
#include "talk_utility.h"

CBLAConnectingRoutine::~CBLAConnectingRoutine() { CancelInvalidBLATimer(); }

// The parameters are copied because the number is needed again when the answer to the seize
// request arrives. If no seizing is needed the call goes out at once; otherwise OnSIPMsg continues
// it.
void CBLAConnectingRoutine::AfterRoutineCreate(void* data) {
    if (!data) return;
    m_tParam = *static_cast<const BLAConnect_Param*>(data);
    SetRemoteInfo();
    if (!CheckBLA()) return;
    if (!BeNeedSeizeLine()) {
        CallOut(m_tParam.strNumber, m_tParam.strDisplayName, nullptr);
        return;
    }
    if (!m_pCallInfo->m_bLineSeized) bsSCA_SeizeLine(m_pCallInfo, true);
}

// False means that no appearance is free and the call must not go on. Calls of other types,
// without the shared line or with the line already seized pass unchanged. Type 2 asks for the line
// straight away, while type 1 first picks a free index, where 0 stands for none.
bool CBLAConnectingRoutine::CheckBLA() {
    CCallInfo* call = m_pCallInfo;
    if (!call) return false;
    int type = call->GetBLAType();
    if (type != 1 && type != 2) return true;
    if (!call->m_bUseSharedLine || call->m_bLineSeized) return true;
    if (type == 2) {
        bsSCA_SeizeLine(call, true);
        return true;
    }
    call->m_iBLAIndex = bsSCA_GetFirstFreeIndex(call->GetAccountID());
    TALK_INFO("first free index (%d)\n", call->m_iBLAIndex);
    if (call->m_iBLAIndex != 0) return true;
    // The finished screen comes after this operation has returned.
    SetInvalidBLATimer();
    return false;
}

bool CBLAConnectingRoutine::BeNeedSeizeLine() {
    return m_pCallInfo && bsSCA_BeNeedToSeizeLine(m_pCallInfo->GetAccountID(), m_pCallInfo->m_iBLAIndex);
}

void CBLAConnectingRoutine::SetRemoteInfo() {
    if (!m_pCallInfo) return;
    SipUserInfo& remote = m_pCallInfo->m_tRemoteInfo;
    // Shown while the line is seized: a password-dial number only masked.
    remote.m_strName = HidePSW(m_tParam.strNumber);
    remote.m_strDisplayName = HidePSW(m_tParam.strDisplayName);
    if (remote.m_strDisplayName.empty())
        remote.m_strDisplayName =
            HidePSW(CTalklogicManager::GetNameFromContact(m_tParam.strNumber.c_str(), true));
}

// Success moves the session on to the connecting routine. A failure gives the line back first and
// then shows the error on the finished screen. An empty number does nothing.
void CBLAConnectingRoutine::CallOut(const std::string& number, const std::string& name,
                                    CallOut_Param* param) {
    if (number.empty()) return;
    CCallInfo* call = m_pCallInfo;
    CSingleSession* session = m_pCallSession;
    std::string error;
    if (CTalklogicManager::GetInstance()->CallOut(call, number, name, error, param)) {
        session->EnterRoutine(ROUTINE_CONNECTING, call, nullptr, true);
        return;
    }
    bsSCA_SeizeLine(call, false);
    rirWarningMessage(0, "BLAConnectingRoutine", 0, "[Warning] CBLAConnectingRoutine::CallOut failed!\n");
    session->EnterRoutine(ROUTINE_FINISHED, call, (void*)error.c_str(), true);
}

bool CBLAConnectingRoutine::OnTimer(UINT_PTR id, bool&) {
    // The test for -1 comes first so that no id is compared while the timer is not pending.
    if (m_iInvalidBLATimer == -1 || id != TimerId(m_iInvalidBLATimer)) return false;
    ShowInvalidBLA();
    return true;
}

// The answer to the seize request: a non-zero lParam lets the stored number be dialled, zero shows
// the line as unavailable. An answer for a call that is not marked as seized is left to others.
bool CBLAConnectingRoutine::OnSIPMsg(msgObject& msg, bool&) {
    if (msg.message != PHONE_MSG_BLA_SEIZE_LINE || !m_pCallInfo || !m_pCallInfo->m_bLineSeized) return false;
    if (msg.lParam != 0)
        CallOut(m_tParam.strNumber, m_tParam.strDisplayName, &m_tParam.tParam);
    else
        ShowInvalidBLA();
    return true;
}
