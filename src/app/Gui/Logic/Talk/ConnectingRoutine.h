// An outgoing call between its invite and its answer: waiting for the far
// end, then its ringback or early media.
#pragma once

#include <string>

#include "BaseRoutine.h"
#include "msgdefs/sip_records.h"

// The connect screen's record.
struct DataConnect {
    bool bTranLeg = false;  // the consultation leg of an attended transfer
    CCallInfo* pCallInfo = nullptr;
    bool bTLS = false;
    int iSessionState = 0;
};

class CConnectingRoutine : public CBaseRoutine {
public:
    CConnectingRoutine() : CConnectingRoutine(ROUTINE_CONNECTING) {}
    ~CConnectingRoutine() override;

    void AfterRoutineCreate(void* data) override;
    void OnFocusEvent(bool) override {}
    bool OnTimer(UINT_PTR, bool&) override { return false; }
    bool OnSIPMsg(msgObject& msg, bool& update) override;
    bool OnActionEvent(DataUI2Logic* action, bool& update) override;
    // No new call while this one is being placed.
    bool ProcessBeforeCallOut(const std::string&, CAccount*) override { return false; }
    void* GetDataToUI() override;
    bool CanBeSetAsNoFocused() override { return false; }
    void DestroyCallInfo() override;
    int GetHostSessionState() override;
    bool ProcessNoBindDsskey(CDssKey* key, bool& update) override;
    bool ProcessFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) override;
    bool ProcessUnFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) override;
    bool ProcessChannelKey(int key, bool& update) override;
    virtual void ProcessBeforeEnterTalk() {}

protected:
    explicit CConnectingRoutine(ROUTINE_STATE state);
    bool HasTransferSponsor() const;
    // Leaves the session with the call ended; the channel follows the calls left.
    void ExitWithCall();

    DataConnect m_tData;
    sipua_user_info_t m_tLastCallee;

private:
    bool OnAnswer(msgObject& msg);
    bool OnCalleeId(msgObject& msg, bool& update);
};

class CRingbackRoutine : public CConnectingRoutine {
public:
    CRingbackRoutine() : CConnectingRoutine(ROUTINE_RINGBACK) {}

    void AfterRoutineCreate(void*) override {}
    void BeforeRoutineDestroy(bool replaced) override;
    void BeforeExit() override;
    void OnFocusEvent(bool focused) override;
    bool OnSIPMsg(msgObject& msg, bool& update) override;
    bool OnActionEvent(DataUI2Logic* action, bool& update) override;
    bool CanBeSetAsNoFocused() override;
    int GetHostSessionState() override;
    bool ProcessChannelKey(int key, bool& update) override;
    bool ProcessFuncKey(int key, const std::string& text, bool& update, bool& keyNotTaken) override;
    void ProcessBeforeEnterTalk() override { StopRingbackTone(); }

    void PlayRingbackTone();
    void StopRingbackTone();
};
