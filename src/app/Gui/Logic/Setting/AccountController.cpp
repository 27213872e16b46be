#include "AccountController.h"

#include <cstdio>

#include "PageKeys.h"
#include "gui/common_api.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "rir/rir_msg.h"
#include "rir/rir_registry.h"

namespace NS_SETTING {

namespace {

std::string AccountFile(int n) {
    char path[64] = {0};
    snprintf(path, sizeof path, "%s%d.cfg", "/config/user/voip/sipAccount", n);
    return path;
}

std::string Text(const char* key, int n) { return KeyText(AccountKey(key, n)); }
bool On(const char* key, int n) { return KeyInt(AccountKey(key, n)) == 1; }
int SetText(const char* key, int n, const std::string& v) { return WriteText(AccountKey(key, n), v); }
int SetOn(const char* key, int n, bool on) { return WriteInt(AccountKey(key, n), on ? 1 : 0); }

int AccountOf(const std::string& action) {
    if (action.empty()) return -1;
    int n = CommonAPI_ParseIdByClickAction(action, "account_x");
    return IsPageLine(n) ? n : -1;
}

}  // namespace

bool CAccountController::GetAccountByClickAction(AccountDetailData* data, const std::string& action) const {
    if (data == nullptr) return false;
    int n = AccountOf(action);
    if (n < 0) return false;
    data->m_strLabel = Text("AccountLabel", n);
    data->m_strDisplayName = Text("AccountDisplayName", n);
    data->m_strRegisterName = Text("AccountRegisterName", n);
    data->m_strUserName = Text("AccountUserName", n);
    data->m_strPassword = Text("AccountPassword", n);
    std::string file = AccountFile(n);
    data->m_strSipServer1 = RIR_SubClass::rirGetRegistryString(file.c_str(), "sipserver1", "server", "");
    data->m_strSipServer2 = RIR_SubClass::rirGetRegistryString(file.c_str(), "sipserver2", "server", "");
    if (data->m_strSipServer1.empty() && data->m_strSipServer2.empty()) {
        // An account provisioned by keys only: show what the keys hold.
        data->m_strSipServer1 = Text("AccountSIPServerHost", n);
        data->m_strOutboundProxy = Text("AccountOutboundProxy", n);
    } else {
        data->m_strOutboundProxy = RIR_SubClass::rirGetRegistryString(file.c_str(), "outboundProxy1", "server", "");
    }
    data->m_strStunServer = Text("AccountStunServerHost", n);
    data->m_bEnabled = On("AccountEnable", n);
    data->m_bOutboundProxyOn = On("AccountOutboundSwitch", n);
    data->m_bStunOn = On("AccountStunSwitch", n);
    data->m_bAutoAnswer = On("AccountAutoAnswerSwitch", n);
    return true;
}

void CAccountController::SetAccountByClickAction(const std::string& action, const AccountDetailData& data) {
    int n = AccountOf(action);
    if (n < 0) return;
    int changed = 0;
    changed |= SetText("AccountLabel", n, data.m_strLabel);
    changed |= SetText("AccountDisplayName", n, data.m_strDisplayName);
    changed |= SetText("AccountRegisterName", n, data.m_strRegisterName);
    changed |= SetText("AccountUserName", n, data.m_strUserName);
    changed |= SetText("AccountPassword", n, data.m_strPassword);
    std::string file = AccountFile(n);
    changed |= rirSetRegistryString(file.c_str(), "outboundProxy1", "server", data.m_strOutboundProxy.c_str());
    changed |= rirSetRegistryString(file.c_str(), "sipserver1", "server", data.m_strSipServer1.c_str());
    changed |= rirSetRegistryString(file.c_str(), "sipserver2", "server", data.m_strSipServer2.c_str());
    changed |= SetText("AccountStunServerHost", n, data.m_strStunServer);
    changed |= SetOn("AccountEnable", n, data.m_bEnabled);
    changed |= SetOn("AccountOutboundSwitch", n, data.m_bOutboundProxyOn);
    changed |= SetOn("AccountStunSwitch", n, data.m_bStunOn);
    changed |= SetOn("AccountAutoAnswerSwitch", n, data.m_bAutoAnswer);
    if (changed == 0) return;
    BroadcastConfigChange(ST_ACCOUNT, n);
    RirMsgHandler_NotifyApp(false, BROAD_MSG_CONFIG_CHANGE, ST_ACCOUNT, n);
}

}  // namespace NS_SETTING
