// An incoming call that alerts: ring choice and download, automatic answer,
// refuse and forward, and what the user and the keys do to it.
#pragma once

#include <string>

#include "BaseRoutine.h"
#include "TaskAction.h"
#include "msgdefs/sip_records.h"
#include "talklogic_api.h"

class CDssKeyBLFBase;

class CRingingRoutine : public CBaseRoutine, public NS_TA::CTaskActionCallbackBase {
public:
    CRingingRoutine();
    ~CRingingRoutine() override;

    void AfterRoutineCreate(void* data) override;
    void BeforeRoutineDestroy(bool replaced) override;
    void EndCall() override;
    void OnFocusEvent(bool focused) override;
    bool OnTimer(UINT_PTR id, bool& update) override;
    bool OnSIPMsg(msgObject& msg, bool& update) override;
    void RefreshRoutine() override { PlayRing(); }
    bool OnActionEvent(DataUI2Logic* action, bool& update) override;
    bool ProcessBeforeCallOut(const std::string& number, CAccount* account) override;
    void* GetDataToUI() override;
    bool DialByCurrentRoutine(const std::string& number, const std::string& name, int account) override;
    int GetHostSessionState() override { return SESSION_RINGING; }
    bool ProcessNoBindDsskey(CDssKey* key, bool& update) override;
    bool ProcessFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) override;
    bool ProcessUnFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) override;
    bool ProcessChannelKey(int key, bool& update) override;
    bool ProcessFuncKey(int key, const std::string& text, bool& update, bool& keyNotTaken) override;

    virtual void RefuseIncomingCall(bool byUser);
    virtual bool AnswerIncomingCall(bool switchChannel, int callMode);
    void OnTaskActionCallback(NS_TA::CTaskAction* action) override;
    virtual bool OnTextChange(const char* text);

    bool ForwardIncomingCall(const char* target);
    bool ProcessBLF(CDssKeyBLFBase* key);
    void IgnoreCurrentSession();
    void EnterPreFWD();
    void ExitPreFWD();
    void EnterCallInfo();
    void ExitrCallInfo();
    bool BeShowSilence() const;
    bool OnKeyPress(int key);
    bool SetCallCenterInfo(std::string& xml);
    void SetShowCallInfo(bool show) { m_dataRing.m_bShowCallInfo = show; }
    bool OnVolumeChange(int volume);

    void PlayRing();
    void StopRing();
    bool IsNeedToPlayRing();
    void PlayCallWaitingTone();
    void StopCallWaitingTone();
    bool IsPlayingRing() const { return m_bRingPlaying; }
    bool IsInFWD() const { return m_bInPreForward; }
    bool IsIgnored() const { return false; }
    bool BeTimerCallWaitingTone() const { return false; }
    bool IsAnswering() const { return m_bAnswering; }
    const std::string& GetRingPath() const { return m_strRingPath; }
    const sipua_ext_user_info_t& GetRecord() const { return m_tRecord; }
    const CallCenterInfo& GetCallCenterInfo() const { return m_callCenterInfo; }
    const DataDial& GetPreForwardData() const { return m_dataPreForward; }
    const DataRing& GetRingData() const { return m_dataRing; }

protected:
    explicit CRingingRoutine(ROUTINE_STATE state);
    void GetFWDDisplay();
    void GetIncomingCallPic();
    void GetIncomingCallRing();
    bool GetRingFromSIPInfo();
    void GetCallWaitingToneType();
    bool ProcessAutoAnswer();
    bool AutoAnswerBySIPInfo(int sessions);
    void SetAutoAnswerTimer(int ms, bool tone);
    void CancelAutoAnswerTimer();
    void SetRefuseTimer();
    void EnterTalk(msgObject* established);
    void ForgetRingAction();
    // The call no longer rings: a running ring download is abandoned and the
    // call's own ring file removed.
    void DropRingDownload();
    // Of the forward and call-information screens the one opened last shows;
    // the dialog and the record always come from the screen shown.
    enum class Screen { Ringing, Forward, CallInfo };
    Screen ShownScreen() const;
    void ShowScreen();

    std::string m_strForwardText;
    bool m_bInPreForward = false;
    std::string m_strRingPath;
    bool m_bRingDownloading = false;
    int m_eAnswerChannel = 0;
    bool m_bSilenced = false;
    bool m_bAnswering = false;
    int m_iAutoAnswerTimer = -1;
    int m_iRefuseTimer = -1;
    int m_iAutoRefuseTimer = -1;
    int m_iForwardTimer = -1;
    int m_iIntercomToneTimer = -1;
    DataDial m_dataPreForward;
    int m_eWaitingToneType = 4;
    DataRing m_dataRing;
    bool m_bRingPlaying = false;
    bool m_bRemoteAnswerAllowed = true;
    int m_iAnswerFallbackTimer = -1;
    NS_TA::CTaskAction* m_pRingAction = nullptr;
    // The call's own file for a fetched Alert-Info ring ("" until one is asked for).
    std::string m_strRingFile;
    bool m_bInCallInfo = false;
    bool m_bCallInfoOpenedLast = false;
    CallCenterInfo m_callCenterInfo;
    int m_iLastRingVolume = 0;
    // The one final response of the call (refuse or forward) was sent, or
    // the far end ended the call.
    bool m_bFinalSent = false;
    bool m_bHaveRecord = false;
    // The routine's own copy of the caller's record.
    sipua_ext_user_info_t m_tRecord;
};
