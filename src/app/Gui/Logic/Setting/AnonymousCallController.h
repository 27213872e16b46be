// The anonymous call page: per line, anonymous call and anonymous call
// rejection, each with a switch, a send flag and its two server codes.
#pragma once

#include <cstring>
#include <string>

#include "PageController.h"
#include "rir/rir_msg.h"

struct CodeInfo {
    char m_szOnCode[100];
    char m_szOffCode[100];

    CodeInfo() { Reset(); }
    void Reset() {
        memset(m_szOnCode, 0, sizeof m_szOnCode);
        memset(m_szOffCode, 0, sizeof m_szOffCode);
    }
};

struct AnonymousCallData {
    bool m_bAnonymousCallOn;
    bool m_bSendAnonymousCode;
    bool m_bRejectionOn;
    bool m_bSendRejectionCode;
    CodeInfo m_anonymousCodes;
    CodeInfo m_rejectionCodes;

    AnonymousCallData() { Reset(); }
    void Reset() {
        m_bAnonymousCallOn = m_bSendAnonymousCode = m_bRejectionOn = m_bSendRejectionCode = false;
        m_anonymousCodes.Reset();
        m_rejectionCodes.Reset();
    }
};

namespace NS_SETTING {

// Every setter writes its key; codes of any length are stored.
class CAnonymousCallModel {
public:
    void SetAnonymousStatus(int line, bool on);
    bool IsAnonymousOn(int line) const;
    void SetRejectionStatus(int line, bool on);
    bool IsRejectionOn(int line) const;
    void SetAnonymousSendCode(int line, bool on);
    bool GetAnonymousSendCode(int line) const;
    void SetRejectSendCode(int line, bool on);
    bool GetRejectSendCode(int line) const;
    void SetAnonymousOnCode(int line, const std::string& code);
    void SetAnonymousOffCode(int line, const std::string& code);
    void SetRejectionOnCode(int line, const std::string& code);
    void SetRejectionOffCode(int line, const std::string& code);
    std::string GetAnonymousOnCode(int line) const;
    std::string GetAnonymousOffCode(int line) const;
    std::string GetRejectionOnCode(int line) const;
    std::string GetRejectionOffCode(int line) const;
};

// Created by Setting_Init: an account coming back into registration sends
// the codes its switches choose.
class CAnonymousCallController : public CPageController<CAnonymousCallController, CAnonymousCallModel> {
public:
    bool MyInit();
    bool MyFinal();

    // Lines 0 to 5; any other writes and sends nothing.
    void SetAnonymousCallDataByLineId(int line, const AnonymousCallData& data);
    void SetAnonymousCallDataByClickAction(const std::string& action, const AnonymousCallData& data);
    bool GetAnonymousCallDataByLineId(AnonymousCallData* data, int line) const;
    bool GetAnonymousCallDataByClickAction(AnonymousCallData* data, const std::string& action) const;

    int MyHandleAccountStatusMessage(msgObject& msg);
    static int OnMessage(msgObject& msg);
};

}  // namespace NS_SETTING
