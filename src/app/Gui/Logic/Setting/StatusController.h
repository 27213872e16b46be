// The status page and the phone's identity, which other libraries read too.
#pragma once

#include <list>
#include <string>

#include "PageController.h"

// Identity texts for the status page. GetPhoneStatusData overwrites all five on success and leaves
// them alone when it returns false.
struct PhoneStatusData {
    std::string m_strModel;
    std::string m_strHardware;
    std::string m_strFirmware;
    std::string m_strProductId;
    std::string m_strMac;

    PhoneStatusData() { Reset(); }
    ~PhoneStatusData() = default;
    void Reset() {
        m_strModel.clear();
        m_strHardware.clear();
        m_strFirmware.clear();
        m_strProductId.clear();
        m_strMac.clear();
    }
};

struct PhoneNetworkStatusData {
    // 0 to 2 for a recognised connection type, -1 for an unknown one or before a query. The IPv6
    // query yields only 0, 2 or -1.
    int m_nWanType;
    std::string m_strIp;
    std::string m_strMask;
    std::string m_strGateway;
    std::string m_strPrimaryDns;
    std::string m_strSecondaryDns;
    // Written by the IPv6 query only; the IPv4 query leaves it as it was, so call Reset before
    // reusing the structure.
    std::string m_strIPv6Prefix;

    PhoneNetworkStatusData() { Reset(); }
    void Reset() {
        m_nWanType = -1;
        m_strIp.clear();
        m_strMask.clear();
        m_strGateway.clear();
        m_strPrimaryDns.clear();
        m_strSecondaryDns.clear();
        m_strIPv6Prefix.clear();
    }
};

struct AccountStatusData {
    std::string m_strName;
    // The account's state as CAccount reports it; -1 until it is filled in.
    int m_nStatus;

    AccountStatusData() { Reset(); }
    void Reset() {
        m_strName.clear();
        m_nStatus = -1;
    }
};

struct AccountStatusListData {
    std::list<AccountStatusData> m_listAccountStatus;
};

namespace NS_SETTING {

// Holds no data of its own: each getter asks the store or the device library anew, so a change
// shows at the next call.
class CStatusModel {
public:
    std::string GetModel() const;
    std::string GetHardWare() const;
    std::string GetFirmware() const;
    std::string GetProductId() const;
    void SetModel(const std::string& model);
    void SetProductId(const std::string& id);
};

// Safe to call from any thread: the first creation is locked, the identity
// only reads the store and the device library.
class CStatusController : public CPageController<CStatusController, CStatusModel> {
public:
    bool GetPhoneStatusData(PhoneStatusData* data) const;
    bool GetPhoneNetworkStatus(PhoneNetworkStatusData* data) const;
    bool GetPhoneIPv4NetworkStatus(PhoneNetworkStatusData* data) const;
    bool GetPhoneIPv6NetworkStatus(PhoneNetworkStatusData* data) const;
    bool GetPhoneAccountStatus(AccountStatusListData* data);
};

}  // namespace NS_SETTING
