// Sessions: what the talk screen shows as one entry of the call list.
#pragma once

#include <string>

#include "BaseRoutine.h"
#include "CallInfo.h"
#include "DssKey/dsskey_api.h"
#include "rir/rir_msg.h"
#include "rir/rir_types.h"

// Declares the interface through which screen actions, keys, timers and SIP messages reach a
// session, and the session class for a single call. Handlers return whether they took the event
// and use update to say whether the screen needs a refresh. Sessions are nested through host
// pointers: one with a host cannot take the focus itself, while one without stands alone. A single
// session reaches its call data through its current routine, so its call lookups give null or
// false while there is no routine.
class CAccount;
class CDssKey;
class CDssKeyBindSession;
struct DataUI2Logic;
struct DataLogic2UI;

// These are plain selectors, not bit flags: SPONSOR_TRAN is 0, so joining it to SPONSOR_CONF with
// OR gives 1, not SPONSOR_BOTH.
enum SPONSOR_TYPE { SPONSOR_TRAN = 0, SPONSOR_CONF = 1, SPONSOR_BOTH = 2 };
typedef int HOLD_TYPE;

class CBaseSession {
public:
    CBaseSession();
    virtual ~CBaseSession();
    // A copy would carry the same session id and host pointer, so two objects would answer to one
    // identity. Derived sessions cannot be copied either because of this.
    CBaseSession(const CBaseSession&) = delete;
    CBaseSession& operator=(const CBaseSession&) = delete;

    virtual void OnFocusEvent(bool focused);
    virtual bool OnActionEvent(DataUI2Logic* action, bool& update) = 0;
    // Returned untyped, so the caller must know which structure the session fills. The
    // be-transferred session returns the address of its own member, which lives no longer than the
    // session.
    virtual void* GetDataToUI() = 0;
    // An override may ignore endCall: the be-transferred session only dissolves the pair here and
    // leaves its calls running.
    virtual void ExitSession(bool endCall, bool switchIdle) = 0;
    virtual void RefreshSession();
    virtual bool OnTimer(UINT_PTR id, bool& update) = 0;
    virtual bool OnSIPMsg(msgObject& msg, bool& update) = 0;
    // Null means the id belongs to no call of this session, which is how a handler tells foreign
    // messages from its own. The be-transferred session returns the sub that owns the call, not
    // itself.
    virtual CBaseSession* GetSessionByCallID(int id) = 0;
    // The host lets go of sub here. The be-transferred session also passes its key binding and
    // focus to the call that is left.
    virtual void OnSubSessionExit(CBaseSession* sub) = 0;
    virtual void OnSubSessionChanged(CBaseSession* sub);
    virtual CCallInfo* GetCallInfoAsSub() = 0;
    virtual bool CanBeSetAsNoFocused();
    virtual void BeforeDelSession();
    virtual void HoldSession(bool hold, HOLD_TYPE type, bool flag) = 0;
    virtual bool ProcessNoBindDsskey(CDssKey* key, bool& update) = 0;
    virtual bool ProcessFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) = 0;
    virtual bool ProcessUnFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) = 0;
    virtual bool DialByCurrentSession(const std::string& number, const std::string& name, int account);
    virtual bool ProcessBeforeCallOut(const std::string& number, CAccount* account) = 0;
    virtual bool BeAllowTransferTo();
    virtual bool IsTalkSession() = 0;
    virtual bool IsInTalking() = 0;
    // IsInHold is the hold set on this phone, IsInHeld the one set by the far end; they are
    // tracked separately and can both be true.
    virtual bool IsInHold() = 0;
    virtual bool IsInHeld() = 0;
    virtual void SetRecord(int keyIndex, DssKey_Type type) = 0;
    virtual bool ProcessURLRecord(int id, bool ok, const char* text) = 0;
    virtual bool SetMute(int mute, bool force) = 0;
    virtual void ReStartTalk();
    virtual void ResetRecordStatus();
    virtual int GetSessionState();
    virtual bool ReseizeVideo(chRect remote, chRect local);
    virtual bool ControlSessionVideo(bool flag) = 0;
    virtual bool ProcessChannelKey(int key, bool& update) = 0;
    virtual bool ProcessFuncKey(int key, const std::string& text, bool& update, bool& keyNotTaken) = 0;
    virtual bool IsAllowPlayRingTone() = 0;
    virtual bool IsAllowSubsessionEstablishTalk();
    virtual bool IsAllowAddToConf() = 0;
    virtual bool FarMute(int id, bool mute) = 0;

    int GetSessionID() const { return m_iSessionID; }
    int GetLastSessionID() const { return m_iLastSessionID; }
    bool IsHide() const { return m_bHide; }
    CBaseSession* GetHostSession() const { return m_pHostSession; }
    const std::string& GetDialogName() const { return m_strDlgName; }
    void SetLastSessionID(CBaseSession* previous);
    void SetHostSession(CBaseSession* host);
    void SetHide(bool hide);
    CBaseSession* GetTopestHostSession() const;
    // A sub of a pair has a host, so the pair takes the focus in its place. Once its host is set
    // to null, the sub qualifies again unless it is hidden.
    bool IsAllowToSetAsFocused() const { return !m_bHide && !m_pHostSession; }
    bool IsFocusedSession() const;
    bool IsTopestHostSessionFocused() const;
    bool IsThisOrTopestHostSesssionFocused() const;
    bool IsDialSession() const;
    bool IsConnectSession() const;
    bool IsRingingSession() const;
    CBaseSession* GetAnotherSession() const;
    void ChangeUI(const char* dialog);
    std::string GetTalkDuration() const;
    int GetTalkDurationSec() const;
    int SetDataLogicToUI(DataLogic2UI& out);
    bool ProcessIncomingCall(bool answer);
    bool OnURLRecrdMsg(msgObject& msg);

    static int MyGetSessionID();
    // Restarts the counter shared by all sessions; existing sessions keep the id already stored in
    // m_iSessionID.
    static void MyResetSessionID() { m_iIncreasedID = 0; }

protected:
    int m_iSessionID;
    std::string m_strDlgName;
    bool m_bFocused = false;
    bool m_bHide = false;
    // Null for a session that stands alone. The be-transferred session accepts a sub only while
    // this points to the pair, so it must change whenever a sub is handed over or released.
    CBaseSession* m_pHostSession = nullptr;
    int m_iLastSessionID = -1;
    int m_iSessionState = 0;

private:
    static int m_iIncreasedID;
};

class CSingleSession : public CBaseSession {
public:
    CSingleSession() = default;
    ~CSingleSession() override;

    void OnFocusEvent(bool focused) override;
    bool OnActionEvent(DataUI2Logic* action, bool& update) override;
    void* GetDataToUI() override;
    void ExitSession(bool endCall, bool switchIdle) override;
    void RefreshSession() override;
    bool OnTimer(UINT_PTR id, bool& update) override;
    bool OnSIPMsg(msgObject& msg, bool& update) override;
    CBaseSession* GetSessionByCallID(int id) override;
    // A single call has no subs, so there is nothing to let go of.
    void OnSubSessionExit(CBaseSession*) override {}
    CCallInfo* GetCallInfoAsSub() override { return GetCallInfo(); }
    bool CanBeSetAsNoFocused() override;
    void BeforeDelSession() override;
    void HoldSession(bool hold, HOLD_TYPE type, bool flag) override;
    bool ProcessNoBindDsskey(CDssKey* key, bool& update) override;
    bool ProcessFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) override;
    bool ProcessUnFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) override;
    bool DialByCurrentSession(const std::string& number, const std::string& name, int account) override;
    bool ProcessBeforeCallOut(const std::string& number, CAccount* account) override;
    bool BeAllowTransferTo() override;
    bool IsTalkSession() override;
    bool IsInTalking() override;
    bool IsInHold() override;
    bool IsInHeld() override;
    void SetRecord(int keyIndex, DssKey_Type type) override;
    bool ProcessURLRecord(int id, bool ok, const char* text) override;
    bool SetMute(int mute, bool force) override;
    void ReStartTalk() override;
    void ResetRecordStatus() override;
    int GetSessionState() override;
    bool ReseizeVideo(chRect remote, chRect local) override;
    bool ControlSessionVideo(bool flag) override;
    bool ProcessChannelKey(int key, bool& update) override;
    bool ProcessFuncKey(int key, const std::string& text, bool& update, bool& keyNotTaken) override;
    bool IsAllowPlayRingTone() override;
    bool IsAllowAddToConf() override;
    bool FarMute(int id, bool mute) override;

    virtual bool EnterRoutine(ROUTINE_STATE state, CCallInfo* call, void* data, bool bindKey);

    CBaseRoutine* GetRoutine() const { return m_pRoutine; }
    // The result follows the current routine, so fetch it again after an event that may have
    // changed the routine instead of keeping the pointer.
    CCallInfo* GetCallInfo() const { return m_pRoutine ? m_pRoutine->GetCallInfo() : nullptr; }
    bool BeHaveThisCallID(int id) const { return m_pRoutine && m_pRoutine->BeHaveThisCallID(id); }
    CSingleSession* GetSponsorSession(SPONSOR_TYPE type) const;
    void SetSponsorSession(SPONSOR_TYPE type, CSingleSession* s);
    void SetFollowSession(SPONSOR_TYPE type, CSingleSession* s);
    void FwdSponsorOrFollow(SPONSOR_TYPE type, CSingleSession* s);
    CSingleSession* GetFollowSession(SPONSOR_TYPE type) const;
    bool InTransfer() const;
    bool InPreConf() const;
    void CancelSponsor(SPONSOR_TYPE type);
    bool InLocalConf() const;
    bool IsFirstSubInConf() const;
    bool BeMulticastPage() const;
    bool BePageOut() const;
    int GetMulticastPriority() const;
    void StopHoldButUnstopSession();
    void TranCurrentSession();
    void SaveCallLog(CCallInfo* call, std::string forwardName, std::string forwardNumber);
    void SetAutoRedialCallOut(bool on) { m_bAutoRedialCallOut = on; }

private:
    CBaseRoutine* m_pRoutine = nullptr;
    CSingleSession* m_pTranSponsor = nullptr;
    CSingleSession* m_pConfSponsor = nullptr;
    bool m_bAutoRedialCallOut = false;
};
