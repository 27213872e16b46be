// An established call: hold and resume, DTMF, the far end's events, keys and
// the talk screen.
#pragma once

#include <string>

#include "BaseRoutine.h"
#include "RIRLib.h"
#include "talklogic_api.h"

// Declares the routine that drives one established call inside its session. Timers, SIP messages,
// screen actions and keys come in through the overridden handlers; the return value says whether
// the event was taken, and update says whether the screen needs a redraw. The transfer methods
// share m_bTransferPending and two timers, while the park methods share m_bInPrePark and the
// number typed so far. The permission methods are asked before a transfer, conference or swap
// starts.
typedef int HOLD_TYPE;
class CSingleSession;

// Conference routines derive from this class, pass their own state to the protected constructor
// and can override the virtual permission methods.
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
    // The pending flag alone switches the reported state, and BeAllowTransferTo follows it, so a
    // call that is itself being transferred is no valid transfer target.
    int GetHostSessionState() override { return m_bTransferPending ? SESSION_TALKING_TRAN : SESSION_TALKING; }
    bool BeAllowTransferTo() override { return GetHostSessionState() == SESSION_TALKING; }
    bool ProcessNoBindDsskey(CDssKey* key, bool& update) override;
    bool ProcessFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) override;
    bool ProcessUnFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) override;
    bool ProcessChannelKey(int key, bool& update) override;
    bool ProcessFuncKey(int key, const std::string& text, bool& update, bool& keyNotTaken) override;
    virtual bool IsAllowAddToConf();
    virtual bool ControlLocalVideo(bool mute);
    bool ReseizeVideo(const chRect& remote, const chRect& local);
    virtual bool IsAllowConf();
    virtual bool IsAllowTran();
    bool IsAllowSwap();

    // Transfer, conference, swap and park.
    bool BlindTransfer(const std::string& number);
    bool EstablishAttendedSession(const std::string& number);
    bool AttendedTransfer(CSingleSession* other);
    bool SemiAttendedTransfer(CSingleSession* other);
    bool TransferToSession(int sessionId);
    bool TransferViaDSSkey(CDssKey* key);
    bool EstablishTran();
    bool EnterPreTran();
    bool EstablishNewDial(bool asConference);
    bool EstablishConf();
    bool EstablishNetworkConf(CSingleSession* other);
    bool SwapToAnother();
    void AlertForTransFailed(bool quick);
    void ExitTransFailedAlert();
    void EnterRecall();
    void EstablishPark();
    void ExitPrePark();
    void ParkFailed(const RIR_StringHelper::chReferenceStringT<char>& text);
    void ExitParkFailed();
    bool IsTransferPending() const { return m_bTransferPending; }
    bool IsInPrePark() const { return m_bInPrePark; }

    bool HoldRoutine(bool hold, HOLD_TYPE type, bool confMember, bool stopMedia);
    bool HoldPagingTalk(bool hold);
    bool ReStartTalk(const void* block);
    void SetTalkState();
    bool IsPlayHoldAlert();
    // The timer field doubles as the alert's flag: -1 means no alert, another value is the running
    // period.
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
    explicit CTalkRoutine(ROUTINE_STATE state) : CBaseRoutine(state) {}
    void* FillTalkData(unsigned kind, bool allowTransfer);
    void SetHoldAlertTimer();
    bool IsFocusedHere();
    void SetRecordLight(int keyIndex, bool on);
    void RecordTip(int code);
    void CancelHoldAlertTimer();
    void SendDTMFString(const std::string& text, unsigned pauseUs);
    bool OnTransferResult(msgObject& msg, bool& update);
    bool OnTransferTimer(UINT_PTR id, bool& update);
    // The transfer and park actions; false when the action is none of them.
    bool OnTransferAction(DataUI2Logic* action, bool& update, bool& handled);
    bool OnParkTextChange(const std::string* text);
    void Park(const std::string& target);
    // The session or its topmost host is focused.
    bool IsSessionOrHostFocused() const;
    void SendTransfer(CSingleSession* other, bool holdDelay);

    int m_iRecordTipTimer = -1;
    int m_iHoldAlertTimer = -1;
    DataTalking2UI m_dataTalking;
    int m_iHoldGuardTimer = -1;
    // Set once a transfer is requested and cleared when the failure alert ends or cannot be given.
    // While it is set, IsAllowTran and IsAllowConf refuse.
    bool m_bTransferPending = false;
    // Holds 3000 for a quick alert, 5000 for the tone or 60000 for the ring, in milliseconds.
    int m_iTranFailedTimer = -1;
    // Limits how long a hidden session waits for the result of a blind transfer.
    int m_iBlindTranTimer = -1;
    int m_iPreDTMFTimer = 200;
    bool m_bInPrePark = false;
    DataDial m_dataPrePark;
    // Text typed during pre-park, used when the park action brings no number; ExitPrePark empties
    // it.
    RIR_StringHelper::chReferenceStringT<char> m_strParkNumber;
    // Makes the first expiry end a tone alert instead of the 12th.
    bool m_bQuickAlert = false;
    // Expiries of the running transfer-failed alert.
    int m_iTranFailedCount = 0;
};
