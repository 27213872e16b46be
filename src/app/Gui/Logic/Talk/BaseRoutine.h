// Routines (a call's current state), their deferred deletion and their factory.
#pragma once

#include <functional>
#include <list>
#include <string>

#include "CallInfo.h"
#include "rir/rir_msg.h"

class CAccount;
class CSingleSession;
class CDssKey;
class CDssKeyBindSession;
struct DataUI2Logic;

class CBaseDeleteLater {
public:
    virtual ~CBaseDeleteLater();
    virtual void deleteLater();
};

// Objects queued here are deleted on the next expiry of a 1 ms timer, after
// the message that queued them has been handled.
class CDeleteManager {
public:
    static void deleteLater(CBaseDeleteLater* obj);
    static bool OnTimer(UINT_PTR id);
    static void DeleteTraget();

private:
    static std::list<CBaseDeleteLater*>& Queue();
    static int s_iDeleteInterval;
};

class CBaseRoutine : public CBaseDeleteLater {
public:
    ~CBaseRoutine() override;
    virtual void AfterRoutineCreate(void* data) = 0;
    virtual void BeforeRoutineDestroy(bool replaced);
    virtual void BeforeExit();
    virtual void EndCall();
    virtual void OnFocusEvent(bool focused) = 0;
    virtual bool OnTimer(UINT_PTR id, bool& update) = 0;
    virtual bool OnSIPMsg(msgObject& msg, bool& update) = 0;
    virtual void RefreshRoutine();
    virtual bool OnActionEvent(DataUI2Logic* action, bool& update) = 0;
    virtual bool ProcessBeforeCallOut(const std::string& number, CAccount* account) = 0;
    virtual void* GetDataToUI();
    virtual bool CanBeSetAsNoFocused();
    virtual bool DialByCurrentRoutine(const std::string& number, const std::string& name, int account);
    virtual void DestroyCallInfo();
    virtual int GetHostSessionState() = 0;
    virtual bool BeAllowTransferTo();
    virtual bool ProcessNoBindDsskey(CDssKey* key, bool& update) = 0;
    virtual bool ProcessFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) = 0;
    virtual bool ProcessUnFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) = 0;
    virtual bool ProcessChannelKey(int key, bool& update);
    virtual bool ProcessFuncKey(int key, const std::string& text, bool& update, bool& keyNotTaken);

    void SetSession(CSingleSession* session) { m_pCallSession = session; }
    void SetCallInfo(CCallInfo* call);
    CCallInfo* GetCallInfo() const { return m_pCallInfo; }
    CSingleSession* GetSession() const { return m_pCallSession; }
    ROUTINE_STATE GetRoutineState() const { return m_eRoutineState; }
    CAccount* GetBindAccount() const;
    bool BeHaveThisCallID(int id) const { return m_pCallInfo && m_pCallInfo->m_iCallId == id; }
    void Delete() { CBaseDeleteLater::deleteLater(); }

    void SendDTMF(int key, bool flag);
    void SendDTMF(const std::string& digits, bool flag);
    void StartTalk(CCallInfo* call);
    void StartTalkBySIPMsgParam(msgObject& msg, CCallInfo* call);
    void StopTalk(int callId);
    void StopTalk(CCallInfo* call, bool hold, bool forceStop);
    void StopTalkBeforeDelete();
    void StopPageMedia(int callId);
    void ProcessRingbackSIPMsg(msgObject& msg);
    void ProcessAfterCallFinished(void* data, bool allowRedial, bool busy, bool endCall);
    bool ReplaceRemoteInfo(CCallInfo* call, const sipua_user_info_t* party);
    bool BeTransferred(msgObject& msg);
    void SetInvalidBLATimer();
    void CancelInvalidBLATimer();
    void ShowInvalidBLA();

protected:
    explicit CBaseRoutine(ROUTINE_STATE state) : m_eRoutineState(state) {}

    CSingleSession* m_pCallSession = nullptr;
    CCallInfo* m_pCallInfo = nullptr;
    const ROUTINE_STATE m_eRoutineState;
    int m_iInvalidBLATimer = -1;
};

const char* GetRoutineName(ROUTINE_STATE state);
const char* GetDlgNameByRoutineState(ROUTINE_STATE state);
CBaseRoutine* GetRoutineByState(ROUTINE_STATE state);

// Call-kind keys during a call.
bool IsCallKindKey(int type);

// What a screen changes in the handling of a DSS key bound to no call. By
// default a pickup key dials through its pickup screen, the call kinds (park,
// voice mail, speed dial, intercom, BLF, group pickup, BLF list) call out, a
// line key opens a dial screen, a paging key pages; any other key is not taken.
struct NoBindKeyRules {
    // Asked first with the key's type: true when the screen acts on the key
    // itself, with its answer in result.
    std::function<bool(int type, bool& result)> own;
    bool pickupCalls = false;  // a pickup key calls its number out
    bool pagingCalls = false;  // a paging key calls out instead of paging
    bool meetMeCalls = false;  // a meet-me key calls out
    bool prefixDials = false;  // a prefix key opens a dial screen with its value
    // Exited before a pickup, call-out or line key acts, which then answer true.
    CBaseSession* leave = nullptr;
    bool skipCheck = false;    // the call out skips the checks before a call
    bool takenIsTrue = false;  // every key acted on answers true
    // Digits typed on the screen: a line key's dial screen keeps them, speed
    // dial and BLF keys call them followed by their own number.
    std::string typed;
};
bool DispatchNoBindDsskey(CDssKey* key, bool& update, const NoBindKeyRules& rules);

// Kind tests against the routine and session classes (derived ones included).
bool IsDialRoutine(const CBaseRoutine* r);
bool IsConnectingRoutine(const CBaseRoutine* r);
bool IsRingingRoutine(const CBaseRoutine* r);
bool IsTalkRoutine(const CBaseRoutine* r);
bool IsNetworkConfRoutine(const CBaseRoutine* r);
bool IsAutoRedialRoutine(const CBaseRoutine* r);
bool IsFinishedRoutine(const CBaseRoutine* r);
class CBaseSession;
bool IsLocalConfSession(const CBaseSession* s);
bool IsBeTransferredSession(const CBaseSession* s);
// Delegations to those classes: CDialRoutine::IsPlayKeyDTMF and
// CBeTransferredSession::IsCurrentTalk.
bool DialRoutinePlaysKeyDTMF(const CBaseRoutine* r, int key);
bool BeTransferredIsCurrentTalk(const CBaseSession* s);
