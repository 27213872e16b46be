// One SIP account as the phone sees it: identity, registration state, server,
// last failure, voice-mail counts and the SIP client thread of its calls.
// Per-account settings are read from the configuration store at every call.
#pragma once

#include <string>

#include "account_types.h"

// Holds the identity and live state of an account, while most settings stay in the configuration
// store and are fetched through the id. An object is constructed empty, filled by one of the load
// methods and then driven by state reports. It is a plain value: copies are independent snapshots,
// and a state change on a copy does not reach the manager's element.
class CAccount {
public:
    CAccount();
    CAccount(const CAccount& other);
    CAccount& operator=(const CAccount& other);
    ~CAccount();

    // Loading.
    bool LoadAccountFromConfig(const char* path, int id);
    // The id of a file named exactly "sipAccount<id>.cfg", the id in plain
    // decimal ("sipAccount03.cfg" names no account).
    static bool IdFromFileName(const char* path, int& id);
    bool LoadAccountFromPSTN();
    // Needs the id to be set, because both the file path and the fallback setting depend on it.
    void InitServerName();

    // Registration.
    bool LineStateChange(LINE_STATE state, const char* text);
    // Announces a real change. It updates neither the manager's usable count nor its default
    // account, so the manager goes through its own SetState.
    void SetAccountState(LINE_STATE state);
    void NotifyAccountStatusChanged(LINE_STATE previous);
    // Has to be called before the new state is stored, since it compares the argument with the
    // current state.
    void SendActionURL(LINE_STATE state);
    void PrintAccoutInfo();

    // Fields.
    int GetAccountId() const { return m_iAccountId; }
    LINE_STATE GetAccountState() const { return m_eLineState; }
    std::string GetServerName() const { return m_strServerName; }
    void SetServerName(const char* server);
    int GetRegisterFailId() const { return m_iRegisterFailId; }
    std::string GetRegisterFailInfo() const { return m_strRegisterFailInfo; }
    unsigned GetReadedVoiceMailCount() const { return m_uReadedVoiceMail; }
    void SetReadedVoiceMailCount(unsigned count) { m_uReadedVoiceMail = count; }
    unsigned GetUnReadVoiceMailCount() const { return m_uUnReadVoiceMail; }
    void SetUnReadVoiceMailCount(unsigned count) { m_uUnReadVoiceMail = count; }
    std::string GetLineThreadName() const { return m_strLineThreadName; }
    std::string GetConfigPath() const { return m_strConfigPath; }
    bool GetSyncSubscribeResult() const { return m_bSyncSubscribeResult; }
    void SetSyncSubscribeResult(bool result) { m_bSyncSubscribeResult = result; }
    int GetServerType() const { return m_iServerType; }

    // Predicates.
    bool IsPSTNAccount() const;
    bool IsDirectIPAccount() const;
    bool IsSpecialAccount() const;
    bool IsAccountUsable() const;

    // Settings, read from the store at every call.
    bool IsAccountEnable() const;
    bool GetHotelingSwitch() const;
    bool GetACDSwitch() const;
    bool IsSaveMissCallLog() const;
    bool IsTLSEncrypt() const;
    int GetConfType() const;
    int GetBLAType() const;
    CALL_AV_TYPE GetDefaultCallMode() const;
    int GetDTMFType() const;
    bool IsOpenLocalVideo() const;
    bool IsAutoAnswerEnable() const;
    int GetAutoAnswerTime() const;
    std::string GetBLFListURL() const;
    std::string GetConfURI() const;
    std::string GetPickupCode(int type) const;
    std::string GetBLFListBargeInCode() const;
    std::string GetBLFListCode() const;
    std::string GetBLANumber() const;
    std::string GetRingFile() const;
    std::string GetVoiceMailNumber() const;
    std::string GetRegisterName() const;
    std::string GetUserName() const;
    std::string GetDisplayName() const;
    std::string GetLabel() const;

    // Commands to the account's SIP client thread; each returns whether the
    // message was posted.
    bool PostSIPClientThreadMsg(int msg, unsigned wParam, int lParam);
    bool PostSIPClientThreadMsgEx(int msg, unsigned wParam, int lParam, int size, const void* data);
    bool RefreshAccountState();
    bool CallInvite(int callId, CALL_AV_TYPE type, int flags, const char* target);
    bool CallHangUp(int callId);
    bool SendDTMF(int callId, int key);
    bool SendIFrameRequest(int callId);
    bool SetHold(int callId, bool hold, bool flag);
    bool AcceptCall(int callId, CALL_AV_TYPE type);
    bool RefuseCall(int callId);
    bool RequestForward(int callId, const char* target);
    bool RequestTransfer(int callId, int mode, const char* target);
    bool SendTextMessage(const char* target, const char* text);
    bool ControlVideoType(int callId, int type);
    bool ControlAD(int callId, bool on);
    bool SendOEMFlash(int callId);
    bool SendInfoRequest(int wParam, int size, const void* data);

    // Accounts are ordered by id.
    bool operator<(const CAccount& o) const { return m_iAccountId < o.m_iAccountId; }
    // Comparisons look at the id alone, so two copies of one account in different states are
    // equal.
    bool operator>(const CAccount& o) const { return m_iAccountId > o.m_iAccountId; }
    bool operator<=(const CAccount& o) const { return m_iAccountId <= o.m_iAccountId; }
    bool operator>=(const CAccount& o) const { return m_iAccountId >= o.m_iAccountId; }
    bool operator==(const CAccount& o) const { return m_iAccountId == o.m_iAccountId; }
    bool operator!=(const CAccount& o) const { return m_iAccountId != o.m_iAccountId; }

private:
    int ReadInt(const char* key) const;
    std::string ReadString(const char* key) const;
    void ParseFailInfo(const char* text);

    // -1 before loading, -2 for the PSTN line, otherwise the number in the configuration file's
    // name.
    int m_iAccountId;
    // Loading writes it directly; later changes pass through SetAccountState so that they are
    // notified.
    LINE_STATE m_eLineState;
    std::string m_strServerName;
    // Returns to 0, with the text emptied, when an enabled account gets a report without text.
    int m_iRegisterFailId;
    std::string m_strRegisterFailInfo;
    // Set by LoadAccountFromPSTN and not cleared by loading a SIP account, so reuse an object by
    // assigning a fresh one first.
    bool m_bPSTN;
    // Both voice-mail counts live in memory and start again at 0 when the manager reloads the
    // account.
    unsigned m_uReadedVoiceMail;
    unsigned m_uUnReadVoiceMail;
    // "app_sipClient" followed by the id, such as "app_sipClient3", or "app_PSTN".
    std::string m_strLineThreadName;
    // The path passed to the load; it stays empty for the PSTN line.
    std::string m_strConfigPath;
    // Cleared by each state report to an enabled account, even one that repeats the current state.
    bool m_bSyncSubscribeResult;
    // A copy taken at load, so a changed setting shows here after the next load.
    int m_iServerType;
};
