// A conference mixed by the server, talking.
#pragma once

#include "TalkRoutine.h"

class CNetworkConfRoutine : public CTalkRoutine {
public:
    CNetworkConfRoutine() : CTalkRoutine(ROUTINE_NETWORKCONF) {}

    void AfterRoutineCreate(void*) override { SetTalkState(); }
    // No media stop and no alert end: the conference call's media are the server's.
    void BeforeRoutineDestroy(bool replaced) override { CBaseRoutine::BeforeRoutineDestroy(replaced); }
    void OnFocusEvent(bool) override {}
    void* GetDataToUI() override;
    int GetHostSessionState() override { return SESSION_NETCONF; }
    bool IsAllowTran() override { return false; }

    // Joins a talking call to this conference.
    bool AddToConf(CSingleSession* session);
};
