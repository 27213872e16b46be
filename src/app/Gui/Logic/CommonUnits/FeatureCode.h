// Feature access codes: an on/off code pair with its send-pending state, and
// the sender that dials a code as a short SIP call to the account's server
// and hangs it up by itself.
#pragma once

#include <string>

#include "QPList.h"
#include "rir/rir_msg.h"

class CCodeInfo {
public:
    // 1 when the code differs from the stored one (stored, and made due); 0
    // for null or the same code.
    int SetOnCode(const char* code);
    int SetOffCode(const char* code);
    const std::string& GetOnCode() const { return m_strOnCode; }
    const std::string& GetOffCode() const { return m_strOffCode; }
    // The off code becomes due; with on non-zero the on code too (zero leaves
    // a due on code due).
    void SetSendFlag(int on);
    void CleanSendFlag();
    int NeedSendOn() const;
    int NeedSendOff() const;
    // The off code, else the one kept when the on code was last dialled.
    std::string GetSendOffCode() const;
    void OnSendOnCode();
    void OnSendOffCode();

private:
    std::string m_strOnCode;
    std::string m_strOffCode;
    bool m_bOnPending = false;
    bool m_bOffPending = false;
    std::string m_strKeptOffCode;
};

// A code call in progress.
struct Code_CallInfo {
    int m_iAccountId;
    int m_iCallId;
};

// The one-shot skip flags of one code type, one per account.
struct CodeSendFlag {
    int m_iType;
    char m_flags[6];
};

class CFeatureCode {
public:
    static CFeatureCode* GetInstance();

    // 1 when the code was dialled: an empty code, a line outside -1..5 (-1
    // the default account) or an account not usable dials nothing.
    int SendCodeToServer(int line, const std::string& code);
    int SendOnCode(int line, CCodeInfo& codes);
    int SendOffCode(int line, CCodeInfo& codes);
    int SendForwardOnCode(int line, CCodeInfo& codes, const std::string& target);
    // 1 the first time a (type, account) is asked: the caller skips that send.
    int IsSkipCodeSend(int type, int line);
    void AddInitSendType(int type);
    // SIP stack call messages (wParam the call id) and TM_TIMER expiries, as
    // the GUI application hands them over.
    int ProcessSIPMsg(msgObject& msg);
    int SetCodeCallTimer(msgObject& msg);
    int OnTimer(UINT_PTR timerId);

    CFeatureCode(const CFeatureCode&) = delete;
    CFeatureCode& operator=(const CFeatureCode&) = delete;

private:
    CFeatureCode();
    ~CFeatureCode();
    // A call id that is not 0 and not the id of an open code call.
    int NewCallId();

    QPList<Code_CallInfo*> m_listCalls;
    QPList<CodeSendFlag*> m_listSkip;
};
