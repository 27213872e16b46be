// Calls put straight into call control's session list, for the tests of the
// subsystems that ask call control about its calls: no SIP stack message, no
// account and no media on the way in.
#pragma once

#include "BaseRoutine.h"
#include "BaseSession.h"
#include "CallInfo.h"
#include "SessionManager.h"

namespace talktest {

// A focused session on call `callId` in the given routine (talking, ringing
// with the phone's ring, an empty dial screen, or the finished screen); null
// when the list is full.
inline CSingleSession* PutCall(int callId, ROUTINE_STATE routine = ROUTINE_TALKING) {
    auto* call = new CCallInfo;
    call->m_iCallId = callId;
    auto* session = new CSingleSession;
    CSessionManager* sm = CSessionManager::GetInstance();
    if (!sm->AddSession(session, nullptr)) {
        delete call;
        return nullptr;
    }
    session->EnterRoutine(routine, call, nullptr, false);
    sm->SetFocusSession(session);
    return session;
}

// Every session ended and its routines deleted at once: without the talk
// manager no timer runs the deferred deletion.
inline void EndAllCalls() {
    CSessionManager::GetInstance()->ExitAllSession(nullptr);
    CDeleteManager::DeleteTraget();
}

}  // namespace talktest
