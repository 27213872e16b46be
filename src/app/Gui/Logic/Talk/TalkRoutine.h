// An established call: hold and resume, DTMF, the far end's events, keys and
// the talk screen.
#pragma once

#include <string>

#include "BaseRoutine.h"
#include "talklogic_api.h"

typedef int HOLD_TYPE;

class CTalkRoutine : public CBaseRoutine {
public:
    CTalkRoutine() : CBaseRoutine(ROUTINE_TALKING) {}
    ~CTalkRoutine() override;

    void AfterRoutineCreate(void* data) override;
    void BeforeRoutineDestroy(bool replaced) override;
    void OnFocusEvent(bool focused) override;
    bool OnTimer(UINT_PTR id, bool& update) override;
    bool OnSIPMsg(msgObject& msg, bool& update) override;
    bool OnActionEvent(DataUI2Logic* action, bool& update) override;
    bool ProcessBeforeCallOut(const std::string& number, CAccount* account) override;
    void* GetDataToUI() override;
    int GetHostSessionState() override { return m_bTransferPending ? SESSION_TALKING_TRAN : SESSION_TALKING; }
    bool BeAllowTransferTo() override { return GetHostSessionState() == SESSION_TALKING; }
    // Transfer, conference and park come with their own issue.
    bool ProcessNoBindDsskey(CDssKey*, bool& update) override {
        update = false;
        return false;
    }
    bool ProcessFocusSessionInDsskey(CDssKeyBindSession*, bool& update) override {
        update = false;
        return false;
    }
    bool ProcessUnFocusSessionInDsskey(CDssKeyBindSession*, bool& update) override {
        update = false;
        return false;
    }
    bool ProcessChannelKey(int key, bool& update) override;
    bool ProcessFuncKey(int key, const std::string& text, bool& update, bool& keyNotTaken) override;
    virtual bool IsAllowAddToConf() { return false; }
    virtual bool ControlLocalVideo(bool mute);
    bool ReseizeVideo(const chRect& remote, const chRect& local);
    virtual bool IsAllowConf() { return false; }
    virtual bool IsAllowTran() { return false; }
    bool IsAllowSwap() { return false; }

    bool HoldRoutine(bool hold, HOLD_TYPE type, bool confMember, bool stopMedia);
    bool HoldPagingTalk(bool hold);
    bool ReStartTalk(const void* block);
    void SetTalkState();
    bool IsPlayHoldAlert();
    bool IsTranFailed() const { return m_iTranFailedTimer != -1; }
    bool OnKeyPress(int key);
    void SetRecord(int keyIndex, int type);
    bool ProcessURLRecord(bool response, const char* text, bool lamp);
    void UpdateRecordStatus(bool focused);
    void SendAutoDTMF();
    void SendTranDTMF();
    bool SetMobotixControl(int control);
    bool OpenDoor();
    const DataTalking2UI& GetData() const { return m_dataTalking; }

protected:
    void SetHoldAlertTimer();
    bool IsFocusedHere();
    void SetRecordLight(int keyIndex, bool on);
    void RecordTip(int code);
    void CancelHoldAlertTimer();
    void SendDTMFString(const std::string& text, unsigned pauseUs);

    int m_iRecordTipTimer = -1;
    int m_iHoldAlertTimer = -1;
    DataTalking2UI m_dataTalking;
    int m_iHoldGuardTimer = -1;
    bool m_bTransferPending = false;
    int m_iTranFailedTimer = -1;
    int m_iBlindTranTimer = -1;
    int m_iPreDTMFTimer = 200;
    bool m_bInPrePark = false;
    DataDial m_dataPrePark;
    bool m_bQuickAlert = false;
};
