// Device library: network state, clock, hardware facts, lamps, backlight, reboot.
// Queries may come from any thread.
#pragma once

#include <ctime>
#include <string>

// Network ready (an address is configured and usable).
bool netIsNetworkReady();
bool netIsCableConnected();
bool netIsIPConflictting();
// The IPv4 and IPv6 network states as the device layer numbers them.
int netGetNetworkSta();
int netGetIPv6Status();
// Copies the WAN address text into buf (size bytes, always terminated); false
// and "" when the phone has no address.
bool netGetWanIP(char* buf, int size);
// The MAC address as hex text: sep ':' gives "aa:bb:cc:dd:ee:ff", '-' gives
// "aa-bb-cc-dd-ee-ff", 0 gives twelve digits without separator. The second
// argument is passed as 0 and has no effect.
std::string netGetMACText(char sep, int flag);
// Address syntax: dotted-quad IPv4; IPv6 text without brackets or zone.
bool netIsValidIP(const char* text);
bool netIsValidIPV6(const char* text);
// The device clock in seconds since the epoch.
time_t netGetLocalTime();
// Sets the device clock from broken-down fields, passed as the caller holds
// them. The host records the six arguments and moves no clock.
void netSetLocalTime(int year, int month, int mday, int hour, int min, int sec);

std::string str_dev_get_hardware_version();
// The hardware type text ("" when the device has none).
std::string dev_get_hardware_type();

namespace RIR_StringHelper {
template <class T>
class chReferenceStringT;
}
// The network's running mode (1 IPv6), its IPv4 WAN type and its IPv6 type.
int netGetNetworkMode();
int netGetNetworkType();
int netGetIPv6Type();
// Address texts of the running network ("" when unknown). netGetLocalIP
// takes the address type: 0 IPv4, 1 IPv6.
void netGetLocalIP(RIR_StringHelper::chReferenceStringT<char>& out, int type);
void netGetWanNetmaskIPv4(RIR_StringHelper::chReferenceStringT<char>& out);
void netGetWanGatewayIPv4(RIR_StringHelper::chReferenceStringT<char>& out);
void netGetWanPrimaryDNSIPv4(RIR_StringHelper::chReferenceStringT<char>& out);
void netGetWanSecondaryDNSIPv4(RIR_StringHelper::chReferenceStringT<char>& out);
void netGetWanPrefixIPv6(RIR_StringHelper::chReferenceStringT<char>& out);
void netGetWanNetmaskIPv6(RIR_StringHelper::chReferenceStringT<char>& out);
void netGetWanGatewayIPv6(RIR_StringHelper::chReferenceStringT<char>& out);
void netGetWanPrimaryDNSIPv6(RIR_StringHelper::chReferenceStringT<char>& out);
void netGetWanSecondaryDNSIPv6(RIR_StringHelper::chReferenceStringT<char>& out);

// Backlight reasons: 1 key or remote command, 2 account tip, 3 call present, 4 network.
void backlight_RegisterEvent(int type, bool on);
// Lights the backlight again as a key press would.
void backlight_Reset();

namespace ledlamp {
enum LAMP_EVENTTYPE {
    LAMP_EVENTTYPE_MUTE = 3,
    LAMP_EVENTTYPE_NETWORK = 7,
    LAMP_EVENTTYPE_HANDFREE = 29,
    LAMP_EVENTTYPE_POWER = 30,
    LAMP_EVENTTYPE_HEADSET = 32,
    LAMP_EVENTTYPE_QUEUE = 34,
    LAMP_EVENTTYPE_QUEUE_ALERT = 35,
};
void ledlamp_PostEvent(LAMP_EVENTTYPE lamp, bool on);
}  // namespace ledlamp

// Restarts the phone (recorded on the host, never done).
void sysreboot(int mode);
