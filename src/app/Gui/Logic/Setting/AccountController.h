// The account page: the basic SIP settings of one account, from its keys and
// the server sections of its file.
#pragma once

#include <string>

#include "PageController.h"

struct AccountDetailData {
    std::string m_strLabel;
    std::string m_strDisplayName;
    std::string m_strRegisterName;
    std::string m_strUserName;
    std::string m_strPassword;
    std::string m_strOutboundProxy;
    std::string m_strSipServer1;
    std::string m_strSipServer2;
    std::string m_strStunServer;
    bool m_bAutoAnswer;
    bool m_bEnabled;
    bool m_bOutboundProxyOn;
    bool m_bStunOn;

    AccountDetailData() { Reset(); }
    void Reset() {
        m_strLabel.clear();
        m_strDisplayName.clear();
        m_strRegisterName.clear();
        m_strUserName.clear();
        m_strPassword.clear();
        m_strOutboundProxy.clear();
        m_strSipServer1.clear();
        m_strSipServer2.clear();
        m_strStunServer.clear();
        m_bAutoAnswer = m_bEnabled = m_bOutboundProxyOn = m_bStunOn = false;
    }
    bool operator==(const AccountDetailData& o) const {
        return m_strLabel == o.m_strLabel && m_strDisplayName == o.m_strDisplayName &&
               m_strRegisterName == o.m_strRegisterName && m_strUserName == o.m_strUserName &&
               m_strPassword == o.m_strPassword && m_strOutboundProxy == o.m_strOutboundProxy &&
               m_strSipServer1 == o.m_strSipServer1 && m_strSipServer2 == o.m_strSipServer2 &&
               m_strStunServer == o.m_strStunServer && m_bAutoAnswer == o.m_bAutoAnswer &&
               m_bEnabled == o.m_bEnabled && m_bOutboundProxyOn == o.m_bOutboundProxyOn && m_bStunOn == o.m_bStunOn;
    }
};

namespace NS_SETTING {

// Accounts 0 to 5 only: any other "account_x" index reads false and writes
// nothing, so no stray account file appears.
class CAccountController : public CPageController<CAccountController, NoModel> {
public:
    bool GetAccountByClickAction(AccountDetailData* data, const std::string& action) const;
    // Writes every field; when any write changed the store, account N is
    // reloaded (ST_ACCOUNT broadcast, then the GUI).
    void SetAccountByClickAction(const std::string& action, const AccountDetailData& data);
};

}  // namespace NS_SETTING
