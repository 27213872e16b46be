// A conference the phone mixes itself: its parties are the sessions it hosts.
#pragma once

#include <list>

#include "BaseSession.h"
#include "talklogic_api.h"

// Lets several calls mixed on the phone be handled as one talk session through a CBaseSession
// pointer. The overrides take UI actions, timers, SIP messages and keys for the conference as a
// whole, while the added methods work on its parties, themselves CBaseSession objects reached
// through Parties() or by call id. Parties report back through OnSubSessionExit and
// OnSubSessionChanged. The class itself declares little state: the data for the UI, one bound
// session id and one timer id.
class CLocalConfSession : public CBaseSession {
public:
    CLocalConfSession();
    ~CLocalConfSession() override;

    void OnFocusEvent(bool focused) override;
    bool OnActionEvent(DataUI2Logic* action, bool& update) override;
    void* GetDataToUI() override;
    void ExitSession(bool endCall, bool switchIdle) override;
    bool OnTimer(UINT_PTR id, bool& update) override;
    bool OnSIPMsg(msgObject& msg, bool& update) override;
    CBaseSession* GetSessionByCallID(int id) override;
    void OnSubSessionExit(CBaseSession* sub) override;
    void OnSubSessionChanged(CBaseSession* sub) override;
    // Where the conference is itself treated as a sub-session, the call record at index 0 stands
    // for all of it.
    CCallInfo* GetCallInfoAsSub() override { return GetCallInfo(0); }
    void HoldSession(bool hold, HOLD_TYPE type, bool flag) override;
    bool ProcessNoBindDsskey(CDssKey* key, bool& update) override;
    bool ProcessFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) override;
    bool ProcessUnFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) override;
    bool ProcessBeforeCallOut(const std::string& number, CAccount* account) override;
    bool IsTalkSession() override { return true; }
    bool IsInTalking() override;
    bool IsInHold() override;
    bool IsInHeld() override;
    void SetRecord(int keyIndex, DssKey_Type type) override;
    bool ProcessURLRecord(int id, bool ok, const char* text) override;
    bool SetMute(int mute, bool force) override;
    bool ControlSessionVideo(bool flag) override;
    bool ProcessChannelKey(int key, bool& update) override;
    bool ProcessFuncKey(int key, const std::string& text, bool& update, bool& keyNotTaken) override;
    // GetConfType() is fixed at 0 in this class, so the test passes.
    bool IsAllowPlayRingTone() override { return GetConfType() == 0; }
    bool IsAllowSubsessionEstablishTalk() override { return true; }
    bool IsAllowAddToConf() override { return true; }
    bool FarMute(int id, bool mute) override;
    virtual bool ReseizeVideo(const std::list<chRect>& rects, chRect local);

    // Belongs after construction: HoldSession is virtual, and a call from the constructor would
    // not reach an override in a derived class.
    void AfterSessionCreate() { HoldSession(false, 0, false); }
    void SetBindDsskeySession(int id) { m_iBindDsskeySessionID = id; }
    int GetBindDsskeySessionID() const { return m_iBindDsskeySessionID; }
    int GetConfType() const { return 0; }
    CBaseSession* GetFirstSub() const;
    CCallInfo* GetCallInfo(int index) const;
    int GetCountOfConfParty() const;
    CBaseSession* GetAnother(CBaseSession* party) const;
    bool IsOneSessionTalkingAtLeast() const;
    bool GetHeldStatus() const;
    bool RemoveConfParty(int callId);
    void ChangeConfState(bool start);
    void ReStartConf(CBaseSession* except);
    void SplitConf();
    void ExitSessionAndSub();
    bool TranAfterConfExit();
    bool IsAllowTranOthersAfterExit() const;
    bool EstablishNewDial();
    void ReBindDsskeyForSession(CBaseSession* party);
    bool IsSessionInTalking(CBaseSession* session) const;
    bool IsNeedNegotiationParamCodec() const;
    void SwitchToVoiceTalk() {}

private:
    // Returned by value, so a caller can walk its own list while parties come and go; the pointers
    // in it give no ownership.
    std::list<CBaseSession*> Parties() const;
    CBaseSession* PartyByCallID(int callId) const;

    DataLocalConf m_dataConf;
    // Stays -1 until SetBindDsskeySession supplies an id.
    int m_iBindDsskeySessionID = -1;
    int m_iResumeGuardTimer = -1;
};
