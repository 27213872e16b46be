// The centre of call control: message entry, timer dispatch, screen updates,
// phone-wide call flags and lamps.
#pragma once

#include <list>
#include <string>

#include "CallInfo.h"
#include "talklogic_api.h"

class CBaseSession;
class CSingleSession;
class CBaseRoutine;
class CDssKey;
class CAccount;
struct LDAPSearchInfo;
namespace NS_TA {
struct LDAPITEMINFO;
}

// Holds the call-wide flags that belong to no single session, while the sessions themselves live
// in CSessionManager. The flat functions in talk_api.cpp usually change a session there first and
// then call UpdateWnd here, so the screen is drawn from the state after the change. There is no
// public constructor: all callers share the object from GetInstance.
class CTalklogicManager {
public:
    static CTalklogicManager* GetInstance();

    int Init();
    void Uninit();

    int OnSIPMsg(msgObject& msg);
    void PrintSIPMessage(msgObject& msg);
    int ProcessIncomingCall(msgObject& msg);
    bool RefuseCallByDNDOn(CAccount* account);
    bool IsRefuseIntercomCall();
    // Refuses only when there is no account; any non-null account passes, whatever its settings.
    bool IsRefuseBLACall(CAccount* account) { return account == nullptr; }
    bool ProcessCallForward(CAccount* account, int callId, int forwardKind);
    void SaveNoTalkingCallLog(CAccount* account, const sipua_ext_user_info_t* record, CALL_TYPE type, int callId,
                              int forwardKind);
    int ProcessMakeCallMessage(msgObject& msg);
    bool ProcessClickToDial(unsigned int wParam, int lParam, bool& update);
    void UpdateCallerImage(int callId, const char* url);
    int OnCableMSG(msgObject& msg);
    int OnConfigChange(msgObject& msg);
    int OnUpdateMsg(msgObject& msg);
    int ProcessPhoneMsg(msgObject& msg);
    // The id is pointer-sized because the timer helpers use the address of the timer member as its
    // id; TimerId in talk_utility.h gives the value to compare with.
    int OnTimer(UINT_PTR id);
    int ProcessCallParkNotifyMsg(msgObject& msg);
    int EnterCallParkNotify(msgObject& msg);

    void UpdateWnd(UPDATE_REASON reason);
    void DelayUpdateUI(unsigned int ms);
    // The largest unsigned value marks that no delayed redraw is pending. Every other value counts
    // as pending, 0 included, so the member must not be cleared with 0.
    bool IsDelayUpdate() const { return m_uDelayUpdate != 0xFFFFFFFFu; }
    void GetDataToUI(DataLogic2UI& data);
    int GetDataByAccountBlaIndex(int account, int index, DataLogic2UI& data);
    void ShowInfo(int code);

    bool GetMuteStatus() const { return m_bMute; }
    // Stores the flag and nothing else: the caller has to redraw if the screen should follow.
    void SetMuteStatus(bool mute) { m_bMute = mute; }
    bool GetCallInIntercom() const { return m_bCallInIntercom; }
    void SetCallInIntercom(bool on) { m_bCallInIntercom = on; }
    void SetLight(CBaseSession* session);
    void SetExistAllSessionTimer();
    void CancelExistAllSessionTimer();
    bool IsNetworkAvailable();
    void ExitOtherModule();

    void StopAutoRedial();
    // A new voice mail or text message: its tone on a focused dial screen.
    void PlayNewMailTone(int tone);
    CBaseRoutine* GetDialRoutineFromCurrentSession();
    bool BeDialRoutine() { return GetDialRoutineFromCurrentSession() != nullptr; }
    bool SetNumberToCurrentSession(const std::string& number);
    void ProcessBeforeAnswerCall(CSingleSession* session);
    int GetAmountOfSession(bool visibleOnly);
    bool IsMaxSessionNum();
    int GetFocusedSessionIndex();
    std::list<DataLogic2UI>& GetSessionData(int start, int count);

    // talkLogic_UIEvent passes a record from its own stack, so the action pointer must not be kept
    // after this returns.
    int ProcessAction(int sessionId, DataUI2Logic* action);
    bool ProcessDsskeyAction(CBaseSession* session, TALK_ACTION_TYPE action, unsigned int wparam, int lparam,
                             void* data);

    // Dial screens: each opens one new focused session (or an error screen).
    bool EnterDialUI(int accountId);
    bool EnterDialUI(const std::string& number, int account, int kind);
    bool EnterDialUI(CDssKey* key, const std::string& text);
    bool DialByDsskey(CDssKey* key, bool flag);
    bool EnterPredialUI(int keyCode, int accountId);
    bool EnterRetrieveParkUI(const RIR_StringHelper::chReferenceStringT<char>& number, int accountId);
    bool IsAccountEnableToCallout(CAccount* account);

    // Call out (CallOut.cpp).
    int EnterCallOut(const std::string& number, const std::string& name, int accountId,
                     bool confWhenEstablished, CallOut_Param* param);
    void ProcessCallOut(CSingleSession* session, CCallInfo* call, const std::string& number,
                        const std::string& name, CallOut_Param* param, bool allowSharedLine);
    bool CallOut(CCallInfo* call, const std::string& number, const std::string& name, std::string& errorText,
                 CallOut_Param* param);
    // The number is taken by non-const reference and may be rewritten, whereas CallOut takes it
    // const. A caller holding a const number needs its own copy to pass here.
    bool FormatAccountAndNumber(CCallInfo* call, std::string& number, const std::string& name,
                                bool useDialPlan);
    // Works in place and returns nothing, so a caller that must know whether the number changed
    // has to compare it with a copy.
    void GetReplaceNumber(std::string& number, int accountId);
    CAccount* GetUsableAccount(int accountId, const std::string& server);
    bool ProcessBeforeCallOut(const std::string& number, CAccount* account);
    bool DialByCurrentSession(const std::string& number, const std::string& name, int account);
    bool CallOutByDsskey(CDssKey* key, bool skipCheck, const std::string& text);
    bool CallOutBySCALine(int accountId, int index);

    static std::string GetNameFromContact(const char* number, bool searchRemote);
    static bool SearchFromLDAP(CSingleSession* session);
    bool ProcessLdap(LDAPSearchInfo* info, CCallInfo* call, std::list<NS_TA::LDAPITEMINFO>* list);

    // Accounts removed while calls ran (configuration change 3).
    void ForgetRemovedAccounts();

private:
    // Private so that no second manager, with its own separate mute and intercom flags, can be
    // created from outside.
    CTalklogicManager() = default;
    static std::string ExtraText(msgObject& msg);
    bool ProcessCallCenterInfo(msgObject& msg);

    bool m_bMute = false;
    // Starts at -1, which the timer helpers read as stopped. With those helpers a running timer
    // holds its interval in ms, and the member's address is the id.
    int m_iExitAllTimer = -1;
    bool m_bCallInIntercom = false;
    // Starts true, unlike the other flags, so the cable counts as connected until something clears
    // it.
    bool m_bCableConnected = true;
    // Starts at the idle marker that IsDelayUpdate tests, so a fresh manager has no redraw
    // pending.
    unsigned int m_uDelayUpdate = 0xFFFFFFFFu;
};
