// A held call that rings again here after its blind transfer failed.
#pragma once

#include "RingingRoutine.h"

class CRecallRoutine : public CRingingRoutine {
public:
    CRecallRoutine() : CRingingRoutine(ROUTINE_RECALL) {}

    void AfterRoutineCreate(void* data) override;
    // The call exists: ending it hangs up, it is never refused.
    void EndCall() override { CBaseRoutine::EndCall(); }
    bool OnSIPMsg(msgObject& msg, bool& update) override;
    bool OnActionEvent(DataUI2Logic* action, bool& update) override;
    int GetHostSessionState() override { return SESSION_RECALL; }
    void RefuseIncomingCall(bool byUser) override;
    bool AnswerIncomingCall(bool switchChannel, int callMode) override;
};
