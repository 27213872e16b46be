// The end screen of a call: why it failed or how long it lasted.
#pragma once

#include <string>

#include "BaseRoutine.h"
#include "talklogic_api.h"

// Declares the end screen of a call and the data it hands to the user interface, which reads it
// through the pointer from GetDataToUI. The routine fills that data once on creation, and a
// derived routine can build on it under a state of its own.
struct AUTOREDIAL_DATA {
    int iRemainTimes = 0;
    int iInterval = 0;
    int iStatus = 0;
    std::string strText;
};

struct DataCallFinished {
    bool bFailed = false;
    bool bInvalidAccount = false;
    // Either the duration as hours, minutes and seconds or the reason for the failure; bFailed
    // tells which.
    std::string strText;
    CCallInfo* pCallInfo = nullptr;
    bool bAllowNewCall = true;
    bool bAutoRedial = false;
    AUTOREDIAL_DATA tRedial;
};

class CFinishedRoutine : public CBaseRoutine {
public:
    CFinishedRoutine() : CBaseRoutine(ROUTINE_FINISHED) {}
    ~CFinishedRoutine() override;

    void AfterRoutineCreate(void* data) override;
    void BeforeRoutineDestroy(bool replaced) override;
    void OnFocusEvent(bool focused) override;
    bool OnTimer(UINT_PTR id, bool& update) override;
    bool OnSIPMsg(msgObject&, bool&) override { return false; }
    bool OnActionEvent(DataUI2Logic* action, bool& update) override;
    bool ProcessBeforeCallOut(const std::string&, CAccount*) override { return true; }
    // Points into this object, so the receiver must not keep it beyond the routine's life.
    void* GetDataToUI() override { return &m_tData; }
    bool CanBeSetAsNoFocused() override { return false; }
    int GetHostSessionState() override { return SESSION_FINISHED; }
    bool ProcessNoBindDsskey(CDssKey* key, bool& update) override;
    bool ProcessFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) override;
    bool ProcessUnFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) override;

    const DataCallFinished& GetData() const { return m_tData; }

protected:
    // For derived screens that report another state. CreateNewDial closes the session only in
    // ROUTINE_FINISHED, so such a screen survives a new call.
    explicit CFinishedRoutine(ROUTINE_STATE state) : CBaseRoutine(state) {}
    bool CreateNewDial();

    // Holds the delay in milliseconds once armed, and also identifies the timer through TimerId.
    int m_iDelayTimer = -1;
    DataCallFinished m_tData;
};
