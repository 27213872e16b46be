// An incoming call that alerts: ring choice, automatic refuse and forward,
// answer and refuse.
#pragma once

#include <string>

#include "BaseRoutine.h"
#include "msgdefs/sip_records.h"

class CRingingRoutine : public CBaseRoutine {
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
    bool ProcessBeforeCallOut(const std::string&, CAccount*) override { return true; }
    int GetHostSessionState() override { return 10; }
    bool ProcessNoBindDsskey(CDssKey*, bool&) override { return false; }
    bool ProcessFocusSessionInDsskey(CDssKeyBindSession*, bool&) override { return false; }
    bool ProcessUnFocusSessionInDsskey(CDssKeyBindSession*, bool&) override { return false; }
    bool ProcessChannelKey(int key, bool& update) override;

    virtual void RefuseIncomingCall(bool useRefuseCode);
    virtual bool AnswerIncomingCall(bool focus, int callMode);

    void PlayRing();
    void StopRing();
    bool IsNeedToPlayRing();
    bool IsPlayingRing() const { return m_bRingPlaying; }
    bool IsInFWD() const { return m_bInPreForward; }
    bool IsIgnored() const { return false; }
    bool BeTimerCallWaitingTone() const { return false; }
    bool IsAnswering() const { return m_bAnswering; }
    const std::string& GetRingPath() const { return m_strRingPath; }
    const sipua_ext_user_info_t& GetRecord() const { return m_tRecord; }

protected:
    void GetFWDDisplay();
    void GetIncomingCallRing(bool haveRecord);
    bool ProcessAutoAnswer();
    void SetAutoAnswerTimer(int ms, bool tone);
    void CancelAutoAnswerTimer();
    void EnterTalk(msgObject* established);

    std::string m_strForwardText;
    bool m_bInPreForward = false;
    std::string m_strRingPath;
    bool m_bRingDownloading = false;
    bool m_bSilenced = false;
    bool m_bAnswering = false;
    // Sent the one final response of the call (refuse or forward).
    bool m_bFinalSent = false;
    int m_iAutoAnswerTimer = -1;
    int m_iRefuseTimer = -1;
    int m_iAutoRefuseTimer = -1;
    int m_iForwardTimer = -1;
    int m_iAnswerFallbackTimer = -1;
    bool m_bRingPlaying = false;
    bool m_bRemoteAnswerAllowed = true;
    bool m_bHaveRecord = false;
    std::string m_strFwdDisplay, m_strFwdNumber;
    sipua_ext_user_info_t m_tRecord;
};
