// A call parked for this phone's user on the server: shown, alerted, retrieved.
#pragma once

#include "BaseRoutine.h"
#include "talklogic_api.h"

// A notice rather than a call: SIP messages are not taken, EndCall and RefreshRoutine do nothing,
// and the user can leave it by cancelling, retrieving or pressing a bound call-kind key.
class CParkNotifyRoutine : public CBaseRoutine {
public:
    CParkNotifyRoutine();
    ~CParkNotifyRoutine() override;

    void AfterRoutineCreate(void* data) override;
    void EndCall() override {}
    void OnFocusEvent(bool focused) override;
    bool OnTimer(UINT_PTR id, bool& update) override;
    bool OnSIPMsg(msgObject&, bool&) override { return false; }
    void RefreshRoutine() override {}
    bool OnActionEvent(DataUI2Logic* action, bool& update) override;
    bool ProcessBeforeCallOut(const std::string&, CAccount*) override { return true; }
    // Hands out the member itself, so the pointer holds only while this routine lives.
    void* GetDataToUI() override { return &m_tData; }
    int GetHostSessionState() override { return SESSION_PARK_NOTIFY; }
    bool BeAllowTransferTo() override { return false; }
    bool ProcessNoBindDsskey(CDssKey* key, bool& update) override;
    bool ProcessFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) override;
    bool ProcessUnFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) override;
    bool ProcessChannelKey(int key, bool& update) override;

    // Ends by leaving this routine, which may then be gone, so callers must not touch members
    // afterwards.
    void RetrievePark();
    void PalyNotifyAlert();
    void SetNotifyAlertTimer();
    void CancelNotifyAlertTimer();

    const DataParkNotify& GetData() const { return m_tData; }

private:
    static bool AlertConfigured();
    // Interval given to SetTimer and the key for TimerId; -1 when no alert was configured at
    // creation.
    int m_iAlertTimer;
    DataParkNotify m_tData;
};
