// Feature access codes: one on/off code pair with its send-pending state, and
// the sender that dials a code as a short call to the account's server.
#pragma once

#include <string>

class CCodeInfo {
public:
    // 1 when the code changed (it is then due); null or the same code: 0.
    int SetOnCode(const char* code);
    int SetOffCode(const char* code);
    std::string GetOnCode() const { return m_strOnCode; }
    std::string GetOffCode() const { return m_strOffCode; }
    // The off code becomes due, and the on code too when on is non-zero.
    void SetSendFlag(int on);
    void CleanSendFlag();
    int NeedSendOn() const;
    int NeedSendOff() const;
    // The off code, else the off code kept when the on code was dialled.
    std::string GetSendOffCode() const;
    void OnSendOnCode();
    void OnSendOffCode();

private:
    std::string m_strOnCode, m_strOffCode;
    bool m_bOnPending = false, m_bOffPending = false;
    std::string m_strKeptOffCode;
};

class CFeatureCode {
public:
    static CFeatureCode* GetInstance();
    int SendCodeToServer(int line, const std::string& code);
    int SendOnCode(int line, CCodeInfo& codes);
    int SendOffCode(int line, CCodeInfo& codes);
    int SendForwardOnCode(int line, CCodeInfo& codes, const std::string& target);
    // 1 the first time a type (1 forward, 2 DND, 3 anonymous call) is asked for the line.
    int IsSkipCodeSend(int type, int line);

private:
    unsigned char m_skip[4][6] = {};
};
