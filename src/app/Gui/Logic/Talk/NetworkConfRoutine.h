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

#include "ConnectingRoutine.h"

// The server's conference call, placed and not yet answered.
class CNetworkConfConnectRoutine : public CConnectingRoutine {
public:
    CNetworkConfConnectRoutine() : CConnectingRoutine(ROUTINE_NETWORKCONF_CONNECT) {}

    void AfterRoutineCreate(void*) override;
    void OnFocusEvent(bool focused) override;
    bool OnSIPMsg(msgObject& msg, bool& update) override;
    int GetHostSessionState() override { return SESSION_NETCONF_CONNECT; }
};
