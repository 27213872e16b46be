// The list of sessions, the focus and the questions asked about the set of calls.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "BaseSession.h"
#include "talklogic_api.h"

// Keeps the phone's sessions as one list of pointers, plus a focused session and its index. The
// SIP dispatch routes events by call id through GetSessionByCallID, and screens a new call with
// FindRoutineByCallID, GetSessionListSize and IsAllSessionHold before it calls AddSession and
// perhaps SetFocusSession. Task callbacks use the same look-ups to learn whether a call still
// exists when their answer arrives. Sessions can end during a call into a routine, so code that
// spans such a call keeps an id and looks the session up again.
class CDssKeyLine;

class CSessionManager {
public:
    static const int MAX_SESSION_NUM = 5;
    // A plain function pointer, so tests such as IsFinishedRoutine fit, while a lambda that
    // captures variables does not.
    typedef bool (*RoutineKind)(const CBaseRoutine*);

    static CSessionManager* GetInstance();
    void Init() {}
    void Uninit() {}

    // Hands out the list itself, not a copy. A caller that walks it must not go on with its
    // iterator after a step that removed that session.
    std::list<CBaseSession*>& GetSessionList() { return m_listSession; }
    int GetSessionListSize(bool visibleOnly) const;
    CBaseSession* GetSession(int sessionId) const;
    CBaseSession* GetSessionByCallID(int callId) const;
    int GetAllSessionID(std::vector<int>& ids) const;
    int GetFocusedIndexOfUnhideSession() const;
    std::list<DataLogic2UI>& GetSessionData(int start, int count);
    bool AddSession(CBaseSession* s, const CBaseSession* after);
    bool DeleteSession(CBaseSession* s, bool switchIdle);
    void ExitAllSession(CBaseSession* keep);
    // IsSessionExist<T> and ExitSession<T> over a kind test of the routine.
    bool IsSessionExist(RoutineKind kind, CBaseSession* except, bool skipSubs) const;
    void ExitSession(RoutineKind kind);

    CBaseSession* GetFocusedSession() const { return m_pFocusedSession; }
    bool IsFocusedSession(int sessionId) const;
    bool SetFocusSession(CBaseSession* s);
    // Overloaded with the pointer form: a literal 0 selects this index version, while nullptr
    // selects the session version.
    bool SetFocusSession(int index);
    bool SetFocusSessionByID(int sessionId);
    void SetFirstUnhideSessionFocused();
    void ResetFocusedSession(CBaseSession* except);
    void ResetFocusedByLastSessionID(int lastId, CBaseSession* except);
    bool ProcessBeforeSwitchSession();

    void HoldAllSession(CBaseSession* except);
    bool UnHoldSessionByID(int sessionId);
    bool IsAllowTranTo(CBaseSession* a, CBaseSession* b) const;
    int GetNumberOfAllowTranTo() const;
    bool IsAllowCreateLocalConf() const;
    int GetConferenceErrorCode() const;
    bool EstablishLocalConf(CBaseSession* s);
    void ShowSessionAddToConf();
    bool IsMaxSessionNum() const;
    int GetCodecSessionNum(const char* codec) const;
    int GetSRTPSessionNum() const;
    bool IsExistRingSessionInVideoConf() const;

    bool IsTalkingSessionExist() const;
    bool IsAllSessionRinging() const;
    bool IsAllSessionHold() const;
    bool IsAllOtherSessionHold(int sessionId) const;
    bool IsOnlyBeTransferInRingback(CBaseSession* s) const;
    bool IsUnignoredRingSessionExist(CSingleSession* except) const;
    bool IsAnotherSessionParkNotify(int sessionId) const;
    bool IsCallWaitingToneTimerExistBefore(CSingleSession* s) const;
    bool IsNeedPlayCallWaitingTone() const;
    bool IsIntercomCallExist() const;
    bool BeHavePageOutCall() const;
    bool IsAllowCreateNewCall() const;
    CSingleSession* GetFirstIncomingCallSession() const;
    CCallInfo* GetIncomingCallInfo() const;
    bool GetIncomingCallName(std::string& out) const;
    int GetAutoRedialSessionNum() const;
    CBaseRoutine* FindRoutineByCallID(int callId) const;
    CBaseRoutine* FindRoutineByCallInfo(CCallInfo* call) const;
    CCallInfo* GetBaseSessionCallInfo(CBaseSession* s) const;
    CSingleSession* GetFirstSessionByBLAAccount(int accountId) const;
    CSingleSession* GetSessionByBLAIndex(int accountId, int index) const;

    bool RestartOtherTalkPaging(int sessionId);
    void ReBindLineDsskey(CDssKeyLine* key);
    static void SendSessionStatusChangeURL(CCallInfo* call);

private:
    CSessionManager() = default;
    // The focus moves to s (at index in the list); the old focus was told already.
    void FocusAt(CBaseSession* s, int index);
    std::list<CBaseSession*> m_listSession;
    // Starts as null together with index -1. The two describe one focus, so a change to either has
    // to keep the other in step, as the parameters of FocusAt show.
    CBaseSession* m_pFocusedSession = nullptr;
    int m_iFocusedIndex = -1;
    std::list<DataLogic2UI> m_listScreenData;
};

// A live call record holds this call id.
bool IsCallIdInUse(int callId);
