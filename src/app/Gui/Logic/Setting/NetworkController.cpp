/*
 * Moves network settings between plain record structs and the configuration store, and restarts
 * the phone when the network area of the configuration has changed. The page getters and setters
 * keep no copy of the values: they go to the store by key through the small helpers below. Storing
 * a value does not itself start a reboot here; that begins in OnConfigureMessage, when a
 * configuration change arrives for ST_NETWORK. With no call session it reboots at once, otherwise
 * it starts a timer on the shared instance, and OnRebootTimer repeats the check until the sessions
 * are gone.
 */
#include "NetworkController.h"

#include "Talk/talklogic_api.h"
#include "config/config_parser.h"
#include "device/device.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_fs.h"
#include "setting_api.h"

namespace NS_SETTING {

namespace {
// How often a reboot held back by a call looks again.
const int kRebootRetryMs = 3000;
// Compared with wParam of the change message; a change in another area leaves the phone running.
const int ST_NETWORK = 9;

int Int(const char* key) { return configParser_GetConfigInt(key); }
std::string Text(const char* key) { return configParser_GetConfigString(key); }
bool SetInt(const char* key, int value) { return configParser_SetConfigInt(key, value) != 0; }
bool SetText(const char* key, const std::string& value) {
    return configParser_SetConfigString(key, value.c_str()) != 0;
}

// WriteStatic and ReadStatic address these by position: address, mask, gateway, primary DNS,
// secondary DNS. Reordering one table without the other would store values under the wrong keys.
const char* const kIPv4[] = {"NetworkWanStaticIp", "NetworkWanStaticMask", "NetworkWanStaticGateWay",
                             "NetworkWanStaticPriDns", "NetworkWanStaticSecDns"};
// Same positions as the IPv4 table, with the prefix in the mask's slot, so m_strMask carries the
// IPv6 prefix.
const char* const kIPv6[] = {"NetworkIPv6WanIP", "NetworkIPv6Prefix", "NetworkIPv6WanGateway",
                             "NetworkIPv6WanPrimaryDNS", "NetworkIPv6WanSecondaryDNS"};

// Uses |= so that all five keys are written; a chain of || would stop at the first write that
// reports true. The result is true when at least one write did. The 5 in the parameter is not
// enforced by the language, so a table passed here must really hold five keys.
bool WriteStatic(const char* const keys[5], const NetworkWanStaticIpData& d) {
    bool changed = false;
    changed |= SetText(keys[0], d.m_strIp);
    changed |= SetText(keys[1], d.m_strMask);
    changed |= SetText(keys[2], d.m_strGateway);
    changed |= SetText(keys[3], d.m_strPrimaryDns);
    changed |= SetText(keys[4], d.m_strSecondaryDns);
    return changed;
}

bool ReadStatic(const char* const keys[5], NetworkWanStaticIpData* d) {
    if (d == nullptr) return false;
    d->m_strIp = Text(keys[0]);
    d->m_strMask = Text(keys[1]);
    d->m_strGateway = Text(keys[2]);
    d->m_strPrimaryDns = Text(keys[3]);
    d->m_strSecondaryDns = Text(keys[4]);
    return true;
}
}  // namespace

// The timer was given this object as its callback target, so it is stopped before the object goes
// away. A reboot still held back by a call is dropped with it.
CNetworkController::~CNetworkController() { m_rebootTimer.KillTimer(); }

void CNetworkController::SetWanTypeData(const NetworkWanTypeData& data) { SetInt("NetworkWanType", data.m_nType); }
bool CNetworkController::GetWanTypeData(NetworkWanTypeData* data) {
    if (data == nullptr) return false;
    data->m_nType = Int("NetworkWanType");
    return true;
}

void CNetworkController::SetIPv6WanTypeData(const NetworkWanTypeData& data) {
    SetInt("NetworkIPv6WANType", data.m_nType);
}
bool CNetworkController::GetIPv6WanTypeData(NetworkWanTypeData* data) {
    if (data == nullptr) return false;
    data->m_nType = Int("NetworkIPv6WANType");
    return true;
}

void CNetworkController::SetWanStaticData(const NetworkWanStaticIpData& data) { WriteStatic(kIPv4, data); }
bool CNetworkController::GetWanStaticData(NetworkWanStaticIpData* data) { return ReadStatic(kIPv4, data); }
// Passes on whether at least one of the five writes reported a change, which the IPv4 setter does
// not tell its caller.
bool CNetworkController::SetWanStaticIPv6Data(const NetworkWanStaticIpData& data) { return WriteStatic(kIPv6, data); }
bool CNetworkController::GetWanStaticIPv6Data(NetworkWanStaticIpData* data) { return ReadStatic(kIPv6, data); }

void CNetworkController::SetWanPppoeData(const NetworkWanPppoeData& data) {
    SetText("NetworkPppoeUser", data.m_strUser);
    SetText("NetworkPppoePin", data.m_strPassword);
}
bool CNetworkController::GetWanPppoeData(NetworkWanPppoeData* data) {
    if (data == nullptr) return false;
    data->m_strUser = Text("NetworkPppoeUser");
    data->m_strPassword = Text("NetworkPppoePin");
    return true;
}

// VLAN ids and priorities are stored even when their switch is off, so they are still there when
// the switch is turned on again.
void CNetworkController::SetVlanData(const NetworkVlanData& data) {
    SetInt("VlanWanSwitch", data.m_bWanSwitch ? 1 : 0);
    SetInt("VlanWanVid", data.m_nWanVid);
    SetInt("VlanWanPriority", data.m_nWanPriority);
    SetInt("VlanPcSwitch", data.m_bPcSwitch ? 1 : 0);
    SetInt("VlanPcVid", data.m_nPcVid);
    SetInt("VlanPcPriority", data.m_nPcPriority);
}
bool CNetworkController::GetVlanData(NetworkVlanData* data) {
    if (data == nullptr) return false;
    // On for a stored 1 alone: a stored 2 reads as off. The web server and DHCP switches differ,
    // as there a non-zero value reads as on.
    data->m_bWanSwitch = Int("VlanWanSwitch") == 1;
    data->m_nWanVid = Int("VlanWanVid");
    data->m_nWanPriority = Int("VlanWanPriority");
    data->m_bPcSwitch = Int("VlanPcSwitch") == 1;
    data->m_nPcVid = Int("VlanPcVid");
    data->m_nPcPriority = Int("VlanPcPriority");
    return true;
}

void CNetworkController::SetVpnData(const NetworkVpnData& data) { SetInt("VpnSwitch", data.m_bEnable ? 1 : 0); }
bool CNetworkController::GetVpnData(NetworkVpnData* data) {
    if (data == nullptr) return false;
    data->m_bEnable = Int("VpnSwitch") == 1;
    return true;
}

void CNetworkController::Set802Dot1xData(const Network802Dot1xData& data) {
    SetInt("Network802_1XMode", data.m_nMode);
    SetText("Network802_1XIdentity", data.m_strIdentity);
    SetText("Network802_1XMD5Passwd", data.m_strMD5Password);
}
bool CNetworkController::Get802Dot1xData(Network802Dot1xData* data) {
    if (data == nullptr) return false;
    data->m_nMode = Int("Network802_1XMode");
    data->m_strIdentity = Text("Network802_1XIdentity");
    data->m_strMD5Password = Text("Network802_1XMD5Passwd");
    return true;
}

void CNetworkController::SetWebServerData(const NetworkWebServerData& data) {
    SetInt("HttpServerSwitch", data.m_bHttpSwitch ? 1 : 0);
    // Ports travel as text in both directions, so what the page entered comes back in the same
    // form.
    SetText("HttpServerPort", data.m_strHttpPort);
    SetInt("HttpsServerSwitch", data.m_bHttpsSwitch ? 1 : 0);
    SetText("HttpsServerPort", data.m_strHttpsPort);
}
bool CNetworkController::GetWebServerData(NetworkWebServerData* data) {
    if (data == nullptr) return false;
    data->m_bHttpSwitch = Int("HttpServerSwitch") != 0;
    data->m_strHttpPort = Text("HttpServerPort");
    data->m_bHttpsSwitch = Int("HttpsServerSwitch") != 0;
    data->m_strHttpsPort = Text("HttpsServerPort");
    return true;
}

// True means a record was given, not that a value changed; the results of the five writes are not
// passed on.
bool CNetworkController::SetRouterData(const NetworkRouterData* data) {
    if (data == nullptr) return false;
    SetText("NetworkLanRouterIP", data->m_strRouterIp);
    SetText("NetworkLanSubnetMask", data->m_strSubnetMask);
    SetInt("NetworkLanEnableDHCP", data->m_bEnableDhcp ? 1 : 0);
    SetText("NetworkLanDHCPStartIP", data->m_strDhcpStartIp);
    SetText("NetworkLanDHCPEndIP", data->m_strDhcpEndIp);
    return true;
}
bool CNetworkController::GetRouterData(NetworkRouterData* data) {
    if (data == nullptr) return false;
    data->m_strRouterIp = Text("NetworkLanRouterIP");
    data->m_strSubnetMask = Text("NetworkLanSubnetMask");
    data->m_bEnableDhcp = Int("NetworkLanEnableDHCP") != 0;
    data->m_strDhcpStartIp = Text("NetworkLanDHCPStartIP");
    data->m_strDhcpEndIp = Text("NetworkLanDHCPEndIP");
    return true;
}

bool CNetworkController::SetPCPortMode(int mode) { return SetInt("NetworkLanType", mode); }
int CNetworkController::GetPCPortMode() { return Int("NetworkLanType"); }
bool CNetworkController::SetWanIPMode(int mode) { return SetInt("NetworkIPAddressMode", mode); }
int CNetworkController::GetWanIPMode() { return netGetNetworkMode(); }
bool CNetworkController::IsOpenVPNConfigExist() { return plat_fs::Exists("/config/openvpn/vpn.cnf"); }

// Static because the shared message handler calls it without an instance. A message it does not
// act on gives 0 before the call state is looked at.
int CNetworkController::OnConfigureMessage(msgObject& msg) {
    if (msg.message != BROAD_MSG_CONFIG_CHANGE || msg.wParam != ST_NETWORK) return 0;
    // A reboot would cut the call: wait until no call is left.
    if (talkLogic_SessionExist(false)) {
        // The timer lives in the instance, so one is fetched here, and created when there is none
        // yet.
        CNetworkController* self = GetInstance();
        // A second change during the same call does not set the timer again. With changes at 0 ms
        // and 2000 ms the first look stays at 3000 ms instead of moving to 5000 ms.
        if (!self->m_rebootTimer.IsTimerRuning()) {
            self->m_rebootTimer.SetTimer(kRebootRetryMs, nullptr, self, &CNetworkController::OnRebootTimer);
        }
        return 1;
    }
    RebootPhone(1);
    return 1;
}

// While a session exists it returns with the timer still running, so the next tick looks again.
int CNetworkController::OnRebootTimer(msgObject&) {
    if (talkLogic_SessionExist(false)) return 1;
    // Stopped first because RebootPhone may sleep for up to 10000 ms before it reboots; the
    // pending check is finished by then.
    m_rebootTimer.KillTimer();
    RebootPhone(1);
    return 1;
}

}  // namespace NS_SETTING
