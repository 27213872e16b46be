// The network page: the GUI's records mapped one to one onto the network keys.
#pragma once

#include <string>

#include "PageController.h"
#include "rir/rir_msg.h"
#include "rir/rir_timer.h"

// Used for both IPv4 and IPv6; the method it is passed to decides which key it belongs to.
struct NetworkWanTypeData {
    int m_nType = 0;
};
// Shared by the IPv4 and IPv6 static pages. For IPv6, m_strMask holds the prefix as text, not a
// dotted mask.
struct NetworkWanStaticIpData {
    std::string m_strIp, m_strMask, m_strGateway, m_strPrimaryDns, m_strSecondaryDns;
};
struct NetworkWanPppoeData {
    std::string m_strUser, m_strPassword;
};
// Two independent groups, Wan and Pc, each with its switch, id and priority.
struct NetworkVlanData {
    int m_nWanVid = 0, m_nPcVid = 0, m_nWanPriority = 0, m_nPcPriority = 0;
    bool m_bWanSwitch = false, m_bPcSwitch = false;
};
struct NetworkVpnData {
    bool m_bEnable = false;
};
// The mode is passed to and from the store as a plain number, without mapping unknown values.
struct Network802Dot1xData {
    std::string m_strIdentity, m_strMD5Password;
    int m_nMode = 0;
};
// Each port is independent of its switch and is kept while that server is off.
struct NetworkWebServerData {
    bool m_bHttpSwitch = false, m_bHttpsSwitch = false;
    std::string m_strHttpPort, m_strHttpsPort;
};
struct NetworkRouterData {
    std::string m_strRouterIp, m_strSubnetMask;
    bool m_bEnableDhcp = false;
    std::string m_strDhcpStartIp, m_strDhcpEndIp;
};

namespace NS_SETTING {

// Has no model because the methods work straight on the store. The instance is needed mainly for
// the reboot timer, so releasing it also cancels a waiting reboot.
class CNetworkController : public CPageController<CNetworkController, NoModel> {
public:
    void SetWanTypeData(const NetworkWanTypeData& data);
    bool GetWanTypeData(NetworkWanTypeData* data);
    void SetIPv6WanTypeData(const NetworkWanTypeData& data);
    bool GetIPv6WanTypeData(NetworkWanTypeData* data);
    void SetWanStaticData(const NetworkWanStaticIpData& data);
    bool GetWanStaticData(NetworkWanStaticIpData* data);
    bool SetWanStaticIPv6Data(const NetworkWanStaticIpData& data);
    bool GetWanStaticIPv6Data(NetworkWanStaticIpData* data);
    void SetWanPppoeData(const NetworkWanPppoeData& data);
    bool GetWanPppoeData(NetworkWanPppoeData* data);
    void SetVlanData(const NetworkVlanData& data);
    bool GetVlanData(NetworkVlanData* data);
    void SetVpnData(const NetworkVpnData& data);
    bool GetVpnData(NetworkVpnData* data);
    void Set802Dot1xData(const Network802Dot1xData& data);
    bool Get802Dot1xData(Network802Dot1xData* data);
    void SetWebServerData(const NetworkWebServerData& data);
    bool GetWebServerData(NetworkWebServerData* data);
    bool SetRouterData(const NetworkRouterData* data);
    bool GetRouterData(NetworkRouterData* data);
    bool SetPCPortMode(int mode);
    int GetPCPortMode();
    bool SetWanIPMode(int mode);
    // The mode the network runs in now, not the stored one.
    int GetWanIPMode();
    // Looks at the disk on each call and tells only that the file is there, not whether its
    // content is usable.
    bool IsOpenVPNConfigExist();

    // ST_NETWORK reboots the phone (after the calls, when there are any): 1;
    // anything else 0.
    static int OnConfigureMessage(msgObject& msg);

    ~CNetworkController();

private:
    // Runs on each tick of m_rebootTimer and answers 1 whether it rebooted or goes on waiting.
    int OnRebootTimer(msgObject& msg);
    // Runs only while a reboot waits for calls to end; one timer serves however many changes
    // arrive meanwhile.
    RIR_MsgQueueHelper::chThreadTimer m_rebootTimer;
};

}  // namespace NS_SETTING
