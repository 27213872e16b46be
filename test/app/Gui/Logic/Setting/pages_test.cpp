// The status page's identity and figures, the network page, provisioning.
#include <string>

#include "NetworkController.h"
#include "ProvisionControllers.h"
#include "StatusController.h"
#include "host/device_state.h"
#include "msgdefs/msgdefs.h"
#include "rir/rir_msg.h"
#include "setting_test_support.h"

using host::testkit::CountSeen;
using namespace NS_SETTING;

namespace {

// Feeds known values into the host's device state and config, then checks what the status, network
// and provisioning controllers make of them. Setters are judged by the stored value, by their
// return value and by the notifications or posts they cause, counted from a mark taken just
// before. Getters are judged by the records they fill, with values chosen so that swapped fields
// show. Fixture setup starts the settings module for each test, so the device state set in a test
// has to be complete for what it reads.
class PagesTest : public settest::SettingTest {};

TEST_F(PagesTest, IdentityTable) {
    host::device::SetHardwareType("T-HW");
    host::device::SetHardwareVersion("9.1");
    ASSERT_TRUE(host::device::SetMAC("00:15:65:aa:bb:cc"));
    hostcfg::Set("PhoneFirmware", "1.2.3");
    struct Row {
        const char* productId;
        const char* id;
        const char* name;
        const char* model;
    };
    // The id loses its separators and then a leading "CST": "CST-00:11 22" becomes "CST001122" and
    // then "001122". "C-ST" gives an empty id, which works only if the separators go first. The
    // name is trimmed of spaces, tabs and line ends; when nothing is left, as with three spaces,
    // the hardware type "T-HW" is used as the model.
    const Row rows[] = {{"CST-00:11 22", "001122", "  X1  ", "X1"},
                        {"C-ST", "", "\tX2\r\n", "X2"},
                        {"ABC", "ABC", "   ", "T-HW"},
                        {"", "", "", "T-HW"}};
    for (const Row& r : rows) {
        hostcfg::Set("PhoneProductId", r.productId);
        hostcfg::Set("ProductName", r.name);
        PhoneStatusData data;
        ASSERT_TRUE(CStatusController::GetInstance()->GetPhoneStatusData(&data));
        EXPECT_EQ(r.id, data.m_strProductId) << r.productId;
        EXPECT_EQ(r.model, data.m_strModel) << r.name;
        // The MAC was set with colons and is shown with dashes.
        EXPECT_EQ("00-15-65-aa-bb-cc", data.m_strMac);
        EXPECT_EQ("9.1", data.m_strHardware);
        EXPECT_EQ("1.2.3", data.m_strFirmware);
    }
    EXPECT_FALSE(CStatusController::GetInstance()->GetPhoneStatusData(nullptr));
}

// Setting the same model twice sends 0x32A twice, so listeners cannot take the message as proof of
// a change. The product id has its own message, 0x32D.
TEST_F(PagesTest, IdentitySettersNotifyEveryTime) {
    CStatusModel model;
    uint64_t mark = host::Mark();
    model.SetModel("X3");
    model.SetModel("X3");
    model.SetProductId("P1");
    EXPECT_EQ("X3", hostcfg::GetString("ProductName"));
    EXPECT_EQ(2, CountSeen("* 0x32A *", mark)) << host::testkit::Transcript(mark);
    EXPECT_EQ(1, CountSeen("* 0x32D *", mark)) << host::testkit::Transcript(mark);
}

TEST_F(PagesTest, NetworkFigures) {
    using host::device::SetAddress;
    // Addresses are keyed by the name of the platform call that returns them. Each one is
    // distinct, so a field filled from the wrong call shows.
    SetAddress("netGetLocalIP0", "10.1.1.5");
    SetAddress("netGetWanNetmaskIPv4", "255.255.255.0");
    SetAddress("netGetWanGatewayIPv4", "10.1.1.1");
    SetAddress("netGetWanPrimaryDNSIPv4", "10.1.1.2");
    SetAddress("netGetWanSecondaryDNSIPv4", "10.1.1.3");
    SetAddress("netGetLocalIP1", "fd00::5");
    SetAddress("netGetWanGatewayIPv6", "fd00::1");
    SetAddress("netGetWanNetmaskIPv6", "m6");
    SetAddress("netGetWanPrimaryDNSIPv6", "fd00::2");
    SetAddress("netGetWanSecondaryDNSIPv6", "fd00::3");
    CStatusController* page = CStatusController::GetInstance();

    struct TypeRow {
        int type, code;
    };
    // For IPv4 the device types 0, 1 and 2 pass through, and the other values tried, 3 and -1,
    // become -1.
    for (TypeRow r : {TypeRow{0, 0}, TypeRow{1, 1}, TypeRow{2, 2}, TypeRow{3, -1}, TypeRow{-1, -1}}) {
        host::device::SetNetworkType(r.type);
        PhoneNetworkStatusData d;
        // The IPv4 path has no prefix to report and must leave the caller's text alone.
        d.m_strIPv6Prefix = "caller";
        ASSERT_TRUE(page->GetPhoneNetworkStatus(&d));
        EXPECT_EQ(r.code, d.m_nWanType) << r.type;
        EXPECT_EQ("10.1.1.5", d.m_strIp);
        EXPECT_EQ("255.255.255.0", d.m_strMask);
        EXPECT_EQ("10.1.1.1", d.m_strGateway);
        EXPECT_EQ("10.1.1.2", d.m_strPrimaryDns);
        EXPECT_EQ("10.1.1.3", d.m_strSecondaryDns);
        EXPECT_EQ("caller", d.m_strIPv6Prefix);
    }

    // From here the same page call reports the IPv6 figures, as the running mode decides which set
    // is used.
    host::device::SetNetworkMode(1);
    // IPv6 types have their own mapping: 0 stays 0, 1 becomes 2, and 2 becomes -1, unlike the IPv4
    // table above.
    for (TypeRow r : {TypeRow{0, 0}, TypeRow{1, 2}, TypeRow{2, -1}}) {
        host::device::SetIPv6Type(r.type);
        SetAddress("netGetWanPrefixIPv6", "64");
        PhoneNetworkStatusData d;
        ASSERT_TRUE(page->GetPhoneNetworkStatus(&d));
        EXPECT_EQ(r.code, d.m_nWanType) << r.type;
        // The prefix is joined to the address and the gateway with a slash, "fd00::5" and "64"
        // giving "fd00::5/64"; the mask and the DNS servers stay as they are.
        EXPECT_EQ("fd00::5/64", d.m_strIp);
        EXPECT_EQ("fd00::1/64", d.m_strGateway);
        EXPECT_EQ("m6", d.m_strMask);
        EXPECT_EQ("fd00::2", d.m_strPrimaryDns);
        EXPECT_EQ("fd00::3", d.m_strSecondaryDns);
        EXPECT_EQ("64", d.m_strIPv6Prefix);
    }
    // With an empty prefix the slash has to go too, so no "fd00::5/" is shown.
    SetAddress("netGetWanPrefixIPv6", "");
    PhoneNetworkStatusData d;
    ASSERT_TRUE(page->GetPhoneNetworkStatus(&d));
    EXPECT_EQ("fd00::5", d.m_strIp);
    EXPECT_EQ("fd00::1", d.m_strGateway);
    EXPECT_FALSE(page->GetPhoneIPv4NetworkStatus(nullptr));
    EXPECT_FALSE(page->GetPhoneIPv6NetworkStatus(nullptr));
}

// All setters run before the first getter, so one that writes into another's key is caught when
// the values are read back.
TEST_F(PagesTest, NetworkRoundTripWithDistinctValues) {
    CNetworkController* net = CNetworkController::GetInstance();
    NetworkWanTypeData wan{3}, wan6{4};
    net->SetWanTypeData(wan);
    net->SetIPv6WanTypeData(wan6);
    NetworkWanStaticIpData v4{"1.1.1.1", "m4", "g4", "p4", "s4"}, v6{"a6", "m6", "g6", "p6", "s6"};
    net->SetWanStaticData(v4);
    // The return value tells whether something changed: true on the first write, false for the
    // same record again, and true once only the secondary DNS differs.
    EXPECT_TRUE(net->SetWanStaticIPv6Data(v6));
    EXPECT_FALSE(net->SetWanStaticIPv6Data(v6));
    v6.m_strSecondaryDns = "s6b";
    EXPECT_TRUE(net->SetWanStaticIPv6Data(v6));
    NetworkWanPppoeData ppp{"pu", "ppw"};
    net->SetWanPppoeData(ppp);
    NetworkVlanData vlan;
    vlan.m_nWanVid = 11;
    vlan.m_nPcVid = 12;
    vlan.m_nWanPriority = 13;
    vlan.m_nPcPriority = 14;
    // The two switches differ, as do the four numbers above, so WAN and PC values cannot be mixed
    // up unseen.
    vlan.m_bWanSwitch = true;
    vlan.m_bPcSwitch = false;
    net->SetVlanData(vlan);
    net->SetVpnData(NetworkVpnData{true});
    Network802Dot1xData x;
    x.m_strIdentity = "id";
    x.m_strMD5Password = "xpw";
    x.m_nMode = 5;
    net->Set802Dot1xData(x);
    NetworkWebServerData web;
    web.m_bHttpSwitch = false;
    web.m_bHttpsSwitch = true;
    // The leading zeros survive only if the ports are kept as text and never pass through a
    // number.
    web.m_strHttpPort = "08080";
    web.m_strHttpsPort = "0443";
    net->SetWebServerData(web);
    NetworkRouterData router;
    router.m_strRouterIp = "r";
    router.m_strSubnetMask = "sm";
    router.m_bEnableDhcp = true;
    router.m_strDhcpStartIp = "ds";
    router.m_strDhcpEndIp = "de";
    EXPECT_TRUE(net->SetRouterData(&router));
    EXPECT_FALSE(net->SetRouterData(nullptr));
    // As with the static IPv6 data, true means changed, so the repeated 6 gives false.
    EXPECT_TRUE(net->SetPCPortMode(6));
    EXPECT_FALSE(net->SetPCPortMode(6));

    NetworkWanTypeData t;
    ASSERT_TRUE(net->GetWanTypeData(&t));
    EXPECT_EQ(3, t.m_nType);
    ASSERT_TRUE(net->GetIPv6WanTypeData(&t));
    EXPECT_EQ(4, t.m_nType);
    NetworkWanStaticIpData s;
    ASSERT_TRUE(net->GetWanStaticData(&s));
    // Joining the fields lets one comparison check both their values and their places.
    EXPECT_EQ("1.1.1.1 m4 g4 p4 s4", s.m_strIp + " " + s.m_strMask + " " + s.m_strGateway + " " + s.m_strPrimaryDns +
                                         " " + s.m_strSecondaryDns);
    ASSERT_TRUE(net->GetWanStaticIPv6Data(&s));
    EXPECT_EQ("a6 m6 g6 p6 s6b", s.m_strIp + " " + s.m_strMask + " " + s.m_strGateway + " " + s.m_strPrimaryDns +
                                     " " + s.m_strSecondaryDns);
    NetworkWanPppoeData p;
    ASSERT_TRUE(net->GetWanPppoeData(&p));
    EXPECT_EQ("pu", p.m_strUser);
    EXPECT_EQ("ppw", p.m_strPassword);
    NetworkVlanData v;
    ASSERT_TRUE(net->GetVlanData(&v));
    EXPECT_EQ(11, v.m_nWanVid);
    EXPECT_EQ(12, v.m_nPcVid);
    EXPECT_EQ(13, v.m_nWanPriority);
    EXPECT_EQ(14, v.m_nPcPriority);
    EXPECT_TRUE(v.m_bWanSwitch);
    EXPECT_FALSE(v.m_bPcSwitch);
    Network802Dot1xData xr;
    ASSERT_TRUE(net->Get802Dot1xData(&xr));
    EXPECT_EQ("id", xr.m_strIdentity);
    EXPECT_EQ("xpw", xr.m_strMD5Password);
    EXPECT_EQ(5, xr.m_nMode);
    NetworkWebServerData w;
    ASSERT_TRUE(net->GetWebServerData(&w));
    EXPECT_FALSE(w.m_bHttpSwitch);
    EXPECT_TRUE(w.m_bHttpsSwitch);
    EXPECT_EQ("08080", w.m_strHttpPort);
    EXPECT_EQ("0443", w.m_strHttpsPort);
    NetworkRouterData rr;
    ASSERT_TRUE(net->GetRouterData(&rr));
    EXPECT_EQ("r sm ds de", rr.m_strRouterIp + " " + rr.m_strSubnetMask + " " + rr.m_strDhcpStartIp + " " +
                                rr.m_strDhcpEndIp);
    EXPECT_TRUE(rr.m_bEnableDhcp);
    EXPECT_EQ(6, net->GetPCPortMode());
    EXPECT_FALSE(net->GetVlanData(nullptr));
    EXPECT_FALSE(net->GetRouterData(nullptr));

    // Strict against lenient switches for a stored 2.
    for (const char* key : {"VpnSwitch", "VlanWanSwitch", "VlanPcSwitch", "HttpServerSwitch", "HttpsServerSwitch",
                            "NetworkLanEnableDHCP"}) {
        // A stored 2 separates the two readings: the VPN and VLAN switches want exactly 1 and read
        // it as off, while the web server and DHCP switches read it as on.
        hostcfg::Set(key, 2);
    }
    NetworkVpnData vpn;
    ASSERT_TRUE(net->GetVpnData(&vpn));
    EXPECT_FALSE(vpn.m_bEnable);
    ASSERT_TRUE(net->GetVlanData(&v));
    EXPECT_FALSE(v.m_bWanSwitch);
    EXPECT_FALSE(v.m_bPcSwitch);
    ASSERT_TRUE(net->GetWebServerData(&w));
    EXPECT_TRUE(w.m_bHttpSwitch);
    EXPECT_TRUE(w.m_bHttpsSwitch);
    ASSERT_TRUE(net->GetRouterData(&rr));
    EXPECT_TRUE(rr.m_bEnableDhcp);

    // The running mode, not the stored one.
    host::device::SetNetworkMode(0);
    // The setter stores 2 and reports success, but the getter keeps answering 0 from the device
    // until the running mode itself changes.
    EXPECT_TRUE(net->SetWanIPMode(2));
    EXPECT_EQ(0, net->GetWanIPMode());
    EXPECT_EQ(2, hostcfg::GetInt("NetworkIPAddressMode"));
}

TEST_F(PagesTest, ProvisioningPagesWriteUnconditionallyAndQuietly) {
    CAutoProvisionController* autop = CAutoProvisionController::GetInstance();
    AutoProvisionData data{"http://p.test/", "pu", "ppass"};
    autop->SetAutoProvisionData(data);
    // Taken after the first write, so only the repeat counts: three fields give three config lines
    // marked changed=0, and no notification.
    uint64_t mark = host::Mark();
    autop->SetAutoProvisionData(data);
    EXPECT_EQ(3, CountSeen("config * changed=0", mark)) << host::testkit::Transcript(mark);
    EXPECT_EQ(0, CountSeen("notify *", mark));
    AutoProvisionData read;
    ASSERT_TRUE(autop->GetAutoProvisionData(&read));
    EXPECT_EQ("http://p.test/", read.m_strUrl);
    EXPECT_EQ("pu", read.m_strUserName);
    EXPECT_EQ("ppass", read.m_strPassword);

    CSetAesKeyController* aes = CSetAesKeyController::GetInstance();
    aes->SetAesKeyData(AesKeyData{"k1k1k1k1k1k1k1k1", "k2"});
    AesKeyData keys;
    ASSERT_TRUE(aes->GetAesKeyData(&keys));
    EXPECT_EQ("k1k1k1k1k1k1k1k1", keys.m_strAesKey);
    EXPECT_EQ("k2", keys.m_strAesMacKey);
    EXPECT_FALSE(aes->GetAesKeyData(nullptr));

    CResetAndRebootController* reset = CResetAndRebootController::GetInstance();
    // Only stores the option and reads it back; no reset is started here.
    reset->SetResetData(ResetToFactoryData{2});
    ResetToFactoryData opt;
    ASSERT_TRUE(reset->GetResetData(&opt));
    EXPECT_EQ(2, opt.m_nOption);

    // No secret in any line.
    for (const std::string& line : host::testkit::Lines()) {
        for (const char* secret : {"ppass", "k1k1k1k1k1k1k1k1"}) EXPECT_EQ(std::string::npos, line.find(secret)) << line;
    }
}

// Repeated calls are not merged: two calls give two posts to autoServer. Once that peer is gone
// there is nobody to post to, and the call returns false.
TEST_F(PagesTest, BeginAutoProvisionPostsOncePerCall) {
    CAutoProvisionController* autop = CAutoProvisionController::GetInstance();
    uint64_t mark = host::Mark();
    EXPECT_TRUE(autop->BeginAutoProvision());
    EXPECT_TRUE(autop->BeginAutoProvision());
    EXPECT_EQ(2, CountSeen("post *->autoServer 0xB0001 *", mark)) << host::testkit::Transcript(mark);
    host::RemovePeer("autoServer");
    EXPECT_FALSE(autop->BeginAutoProvision());
}

}  // namespace
