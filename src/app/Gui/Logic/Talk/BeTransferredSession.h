// The far end transferred a talking call: the old call and the call to the
// transfer target, shown as one session until one of them ends.
#pragma once

#include "BaseSession.h"
#include "talklogic_api.h"

class CBeTransferredSession : public CBaseSession {
public:
    CBeTransferredSession();

    void OnFocusEvent(bool focused) override;
    bool OnActionEvent(DataUI2Logic* action, bool& update) override;
    void* GetDataToUI() override;
    void ExitSession(bool endCall, bool switchIdle) override;
    bool OnTimer(UINT_PTR id, bool& update) override;
    bool OnSIPMsg(msgObject& msg, bool& update) override;
    CBaseSession* GetSessionByCallID(int id) override;
    void OnSubSessionExit(CBaseSession* sub) override;
    CCallInfo* GetCallInfoAsSub() override;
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
    void ReStartTalk() override;
    void ResetRecordStatus() override;
    bool ControlSessionVideo(bool flag) override;
    bool ProcessChannelKey(int key, bool& update) override;
    bool ProcessFuncKey(int key, const std::string& text, bool& update, bool& keyNotTaken) override;
    bool IsAllowPlayRingTone() override;
    bool IsAllowAddToConf() override { return false; }
    bool FarMute(int id, bool mute) override;

    void AddTalkSession(CSingleSession* s) { m_pTalkSession = s; }
    void AddRingbackSession(CSingleSession* s) { m_pRingbackSession = s; }
    CSingleSession* GetTalkSession() const { return m_pTalkSession; }
    CSingleSession* GetRingbackSession() const { return m_pRingbackSession; }
    void ChangeCurrentSession(bool talk);
    bool IsCurrentTalk() const { return m_bCurrentIsTalk; }
    void SetFocusedAfterExit(CSingleSession* remaining);
    void ExitSessionAndSub();
    // The far end of the current target call transfers the phone again: that
    // call becomes the old call of this pair, target the new one, and the
    // first old call goes on alone.
    void TransferredAgain(CSingleSession* target);

private:
    // One of the pair's calls, kept by session id and looked up in the session
    // list on each use: a call ended by any walk is simply no longer found.
    class Part {
    public:
        explicit Part(const CBaseSession* pair) : m_pPair(pair) {}
        Part& operator=(CSingleSession* s);
        operator CSingleSession*() const { return Get(); }
        CSingleSession* operator->() const { return Get(); }
        CSingleSession* Get() const;

    private:
        const CBaseSession* m_pPair;
        int m_iSessionID = -1;
    };

    CSingleSession* Current() const { return m_bCurrentIsTalk ? m_pTalkSession : m_pRingbackSession; }
    CCallInfo* CurrentCall() const;

    Part m_pTalkSession{this};
    Part m_pRingbackSession{this};
    bool m_bCurrentIsTalk = false;
    DataTalking2UI m_dataTalking;
};
