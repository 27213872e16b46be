/*
 * Collects what the status page shows: the phone's identity, its network settings and the state of
 * its accounts. The controller fills plain data structures for its callers, taking identity from
 * the model and asking the network and account modules directly. The model reads the configuration
 * store and the device library, and its two setters write the store before telling the GUI the new
 * text. The network query picks the IPv4 or IPv6 path by the current mode, and both fill the same
 * structure.
 */
#include "StatusController.h"

#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "_chString.h"
#include "config/config_parser.h"
#include "device/device.h"
#include "gui/common_api.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"

namespace NS_SETTING {

namespace {
using RefText = RIR_StringHelper::chReferenceStringT<char>;

// Turns a query that fills a reference text into one that returns a std::string. The characters
// are copied before the local text is destroyed, so the result does not depend on it.
std::string Take(void (*query)(RefText&)) {
    RefText text;
    query(text);
    return std::string((const char*)text);
}

// Display text only: the prefix is appended when there is one.
std::string WithPrefix(const std::string& address, const std::string& prefix) {
    return prefix.empty() ? address : address + "/" + prefix;
}

void NotifyText(UINT id, const std::string& text) {
    // One is added to the size so that the terminating zero travels with the text.
    RirMsgHandler_NotifyAppEx(false, id, 0, 0, (int)text.size() + 1, text.c_str());
}
}  // namespace

std::string CStatusModel::GetModel() const {
    std::string model = CommonAPI_TrimWhitespaceFromString(configParser_GetConfigString("ProductName"), TRIM_BOTH);
    // The trim comes before the test, so a product name made only of spaces also falls back to the
    // hardware type.
    return model.empty() ? dev_get_hardware_type() : model;
}

std::string CStatusModel::GetHardWare() const { return str_dev_get_hardware_version(); }
std::string CStatusModel::GetFirmware() const { return configParser_GetConfigString("PhoneFirmware"); }

std::string CStatusModel::GetProductId() const {
    std::string id = configParser_GetConfigString("PhoneProductId");
    // One separator is removed per pass, and "CST" goes last, once the text is joined up:
    // "CST-00:15 65" becomes "CST001565" and then "001565". The stored value is not changed.
    for (const char* sep : {"-", ":", " ", "CST"}) id = CommonAPI_TranslateString(id, sep, "");
    return id;
}

void CStatusModel::SetModel(const std::string& model) {
    configParser_SetConfigString("ProductName", model.c_str());
    // The notice carries the name as it was passed in, while GetModel returns it trimmed.
    NotifyText(SETTING_PRODUCT_NAME_CHANGED, model);
}

void CStatusModel::SetProductId(const std::string& id) {
    configParser_SetConfigString("PhoneProductId", id.c_str());
    NotifyText(SETTING_PRODUCT_ID_CHANGED, id);
}

bool CStatusController::GetPhoneStatusData(PhoneStatusData* data) const {
    if (data == nullptr || m_pModel == nullptr) return false;
    data->m_strModel = m_pModel->GetModel();
    data->m_strProductId = m_pModel->GetProductId();
    data->m_strMac = netGetMACText('-', 0);
    data->m_strHardware = m_pModel->GetHardWare();
    data->m_strFirmware = m_pModel->GetFirmware();
    return true;
}

bool CStatusController::GetPhoneNetworkStatus(PhoneNetworkStatusData* data) const {
    // Mode 1 alone selects IPv6; every other mode is reported through IPv4. The null check is left
    // to the two methods called.
    return netGetNetworkMode() == 1 ? GetPhoneIPv6NetworkStatus(data) : GetPhoneIPv4NetworkStatus(data);
}

bool CStatusController::GetPhoneIPv4NetworkStatus(PhoneNetworkStatusData* data) const {
    if (data == nullptr) return false;
    int type = netGetNetworkType();
    data->m_nWanType = type >= 0 && type <= 2 ? type : -1;
    RefText ip;
    // The second argument selects the address family, 0 here and 1 in the IPv6 method, which is
    // why this query does not fit Take.
    netGetLocalIP(ip, 0);
    data->m_strIp = (const char*)ip;
    data->m_strMask = Take(netGetWanNetmaskIPv4);
    data->m_strGateway = Take(netGetWanGatewayIPv4);
    data->m_strPrimaryDns = Take(netGetWanPrimaryDNSIPv4);
    data->m_strSecondaryDns = Take(netGetWanSecondaryDNSIPv4);
    return true;
}

bool CStatusController::GetPhoneIPv6NetworkStatus(PhoneNetworkStatusData* data) const {
    if (data == nullptr) return false;
    int type = netGetIPv6Type();
    // Maps the IPv6 type onto the numbers the IPv4 method uses: 0 stays 0, 1 becomes 2, and
    // anything else is -1.
    data->m_nWanType = type == 0 ? 0 : type == 1 ? 2 : -1;
    // The prefix has to be read first, because the address and the gateway below are both built
    // with it. An address A with prefix "64" is shown as "A/64".
    data->m_strIPv6Prefix = Take(netGetWanPrefixIPv6);
    RefText ip;
    netGetLocalIP(ip, 1);
    data->m_strIp = WithPrefix((const char*)ip, data->m_strIPv6Prefix);
    data->m_strMask = Take(netGetWanNetmaskIPv6);
    data->m_strGateway = WithPrefix(Take(netGetWanGatewayIPv6), data->m_strIPv6Prefix);
    data->m_strPrimaryDns = Take(netGetWanPrimaryDNSIPv6);
    data->m_strSecondaryDns = Take(netGetWanSecondaryDNSIPv6);
    return true;
}

bool CStatusController::GetPhoneAccountStatus(AccountStatusListData* data) {
    if (data == nullptr) return false;
    std::list<CAccount> accounts;
    CAccountManager::GetInstance()->GetAccountList(accounts, true);
    for (const CAccount& account : accounts) {
        AccountStatusData row;
        row.m_strName = account.GetDisplayName();
        row.m_nStatus = account.GetAccountState();
        // Rows are added to the list as it stands, so a caller that reuses it must empty it first.
        data->m_listAccountStatus.push_back(row);
    }
    return true;
}

}  // namespace NS_SETTING
