// The dial screens: the dial routine and the predial and retrieve-park
// routines built on it.
#pragma once

#include <string>

#include "BaseRoutine.h"
#include "VoiceChannel/voice_api.h"
#include "talklogic_api.h"

// Holds the number being dialled and decides when it is called out. Keys, UI actions and timers
// all change or read m_strDialedNumber and end in CallOut, which applies the key guard and the
// pickup code and hands over to the talk logic manager. Typing restarts the dial and quit waits,
// while losing focus stops them. The two derived screens reuse this path and change it through the
// virtual key, text and timer hooks. The timer members start at -1, which the tone code takes as
// idle.
class CDialRoutine : public CBaseRoutine {
public:
    CDialRoutine() : CDialRoutine(ROUTINE_DIALING) {}
    ~CDialRoutine() override;

    void AfterRoutineCreate(void* data) override;
    void BeforeRoutineDestroy(bool replaced) override;
    void BeforeExit() override;
    void OnFocusEvent(bool focused) override;
    bool OnTimer(UINT_PTR id, bool& update) override;
    bool OnSIPMsg(msgObject& msg, bool& update) override;
    void RefreshRoutine() override;
    bool OnActionEvent(DataUI2Logic* action, bool& update) override;
    // Raises no objection to the call, whatever the number or account.
    bool ProcessBeforeCallOut(const std::string&, CAccount*) override { return true; }
    void* GetDataToUI() override;
    bool CanBeSetAsNoFocused() override { return false; }
    bool DialByCurrentRoutine(const std::string& number, const std::string& name, int account) override;
    void DestroyCallInfo() override;
    int GetHostSessionState() override { return SESSION_DIALING; }
    bool ProcessNoBindDsskey(CDssKey* key, bool& handled) override;
    bool ProcessFocusSessionInDsskey(CDssKeyBindSession* key, bool& handled) override;
    bool ProcessUnFocusSessionInDsskey(CDssKeyBindSession* key, bool& handled) override;
    bool ProcessChannelKey(int key, bool& handled) override;
    bool ProcessFuncKey(int key, const std::string& label, bool& update, bool& keyNotTaken) override;

    // Called by ProcessFuncKey, so an override here changes what keys do without touching the key
    // sounds. Returns true when the key was used.
    virtual bool OnKeyPress(int key);
    virtual bool OnTextChange(const char* text);
    // Runs ahead of key handling in OnKeyPress and also for the OK action. An override must take
    // over ending the hot line and restarting the waits, or call this version.
    virtual void PreOnPhoneKeyPress();
    // Called when focus is gained and when an action asks for the waits to be restarted, so an
    // override affects both.
    virtual void SetAutoDialAndQuitTimer();

    // Not virtual: calls made inside this class stay with this version even when the object is a
    // derived screen.
    bool CallOut(const std::string& number, std::string name, bool noDialPlan);
    void SetDialedNumber(const std::string& number);
    std::string GetDialedNumber() const { return m_strDialedNumber; }
    void SetMSGTone(TONE_TYPE tone);
    bool IsPlayKeyDTMF(int key);
    void CallOutByAnotherAccount(int account);
    void ChangeAccount(int account);
    bool Redial();
    bool CheckBLA();
    bool DialNow();

protected:
    // Lets a derived screen pass its own state to the base routine; the public constructor uses it
    // with ROUTINE_DIALING.
    explicit CDialRoutine(ROUTINE_STATE state) : CBaseRoutine(state) {}

    bool IsSendDigitKey(int key) const;
    void SetAutoDial(bool dialNow);
    void SetAutoQuit();
    void CancelAutoDial();
    void CancelAutoQuit();
    void CancelHotLine();
    void CancelMSGTone();
    void DialNowDelay();
    void SetHotLine();
    void PlayDialTone();
    void StopDialTone();
    bool IsNeedToPlayDialTone() const;
    void PlaySoftkeyDTMF(int key, const std::string& label);
    void SetPickupDialAfterCreate();
    // The talk UI's text becomes the dialled number.
    void ReadInput();
    void FillDataToUI(int mode);

    // Kept as a member because GetDataToUI returns its address. It carries the routine's own call
    // info pointer, not a copy.
    DataDial m_tDataDial;
    std::string m_strDialedNumber;
    // Stays true until the line seizure is confirmed by a message; CallOut passes it on.
    bool m_bBLASeizeNeeded = true;
    int m_iAutoQuitTimer = -1;
    int m_iAutoDialTimer = -1;
    int m_iHotlineTimer = -1;
    int m_iMSGToneTimer = -1;
    // Once set it stays set for the life of the routine, and the code is then put before the
    // number in CallOut.
    bool m_bPickupMode = false;
    // Delays the dial-now lookup; the wait before the call itself runs on m_iAutoDialTimer.
    int m_iDialNowTimer = -1;
    int m_iFocusTimer = -1;
    // The message tone playing, so that only it is stopped.
    TONE_TYPE m_eMSGTone = TONE_NONE;
    // Dial-now rules apply to the typed text (not on the retrieve-park screen).
    bool m_bDialNowRules = true;
};

// The same dialling in the ROUTINE_PREDIAL state, in which ProcessChannelKey also lets the
// hands-free key call out a typed number. It replaces the key, text and wait hooks, so the base
// class reaches its versions from the common key and action handling.
class CPredialRoutine : public CDialRoutine {
public:
    CPredialRoutine() : CDialRoutine(ROUTINE_PREDIAL) {}
    ~CPredialRoutine() override;

    void AfterRoutineCreate(void* data) override;
    bool OnTimer(UINT_PTR id, bool& update) override;
    void* GetDataToUI() override;
    int GetHostSessionState() override { return SESSION_PREDIAL; }
    bool OnKeyPress(int key) override;
    bool OnTextChange(const char* text) override;
    void PreOnPhoneKeyPress() override;
    void SetAutoDialAndQuitTimer() override;

    // 1 to 3 characters that begin the test-mode code "*#6".
    static bool IsTestModePrefix(const std::string& text);

private:
    // An auto-provisioning code or its beginning.
    static bool IsAutoProvision(const std::string& text);

    int m_iOpenKey = -1;
    int m_iKeyToneTimer = -1;
};

class CPreRetrieveParkRoutine : public CDialRoutine {
public:
    CPreRetrieveParkRoutine();
    ~CPreRetrieveParkRoutine() override;

    void AfterRoutineCreate(void* data) override;
    void OnFocusEvent(bool focused) override;
    bool OnTimer(UINT_PTR id, bool& update) override;
    bool OnActionEvent(DataUI2Logic* action, bool& update) override;
    void* GetDataToUI() override;
    // Needs its own version because the base one would place a normal call through the base
    // CallOut.
    bool DialByCurrentRoutine(const std::string& number, const std::string& name, int account) override;
    int GetHostSessionState() override { return SESSION_RETRIEVE_PARK; }
    bool ProcessNoBindDsskey(CDssKey* key, bool& handled) override;
    bool ProcessFocusSessionInDsskey(CDssKeyBindSession* key, bool& handled) override;
    bool OnKeyPress(int key) override;
    // Off-hook or EHS with a number typed retrieves the park, never a SIP call.
    bool ProcessChannelKey(int key, bool& handled) override;

    // This two-argument form doesn't override the base CallOut but hides it: an unqualified call
    // with three arguments won't compile in this class, and calls from base code still reach the
    // base version.
    virtual bool CallOut(const std::string& number, std::string name);

private:
    int m_iParkFocusTimer = -1;  // 100 ms while running
};
