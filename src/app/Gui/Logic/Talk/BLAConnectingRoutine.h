// An outgoing call on a shared line: first an appearance of the line, then
// the invite.
#pragma once

#include "ConnectingRoutine.h"
#include "talklogic_api.h"

class CBLAConnectingRoutine : public CConnectingRoutine {
public:
    CBLAConnectingRoutine() : CConnectingRoutine(ROUTINE_BLACONNECTING) {}
    ~CBLAConnectingRoutine() override;

    void AfterRoutineCreate(void* data) override;
    bool OnTimer(UINT_PTR id, bool& update) override;
    bool OnSIPMsg(msgObject& msg, bool& update) override;
    virtual bool CheckBLA();

    bool BeNeedSeizeLine();
    void CallOut(const std::string& number, const std::string& name, CallOut_Param* param);
    void SetRemoteInfo();

private:
    BLAConnect_Param m_tParam;
};
