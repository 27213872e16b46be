// Device library on the host: answers from settable state, records effects.
#include <arpa/inet.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "device/device.h"
#include "device_internal.h"
#include "host/clock.h"
#include "host/host.h"
#include "host/log.h"
#include "host/recorder.h"

namespace host {
namespace device {

// Holds the settable network state and answers the device library's calls from it. The Set
// functions write NetState and the net functions read it, under StateMu, while requests such as a
// reboot or a lamp change are only recorded. Announce joins the two sides by bringing the cable or
// conflict state in line with a message before broadcasting it. StateMu is not recursive, so code
// that holds it must not call a setter or query that takes it.
std::mutex& StateMu() {
    static std::mutex mu;
    return mu;
}

NetState& Net() {
    static NetState s;
    return s;
}

void SetNetworkReady(bool ready) {
    std::lock_guard<std::mutex> lock(StateMu());
    Net().ready = ready;
}

void SetCableConnected(bool connected) {
    std::lock_guard<std::mutex> lock(StateMu());
    Net().cable = connected;
}

void SetIPConflict(bool conflict) {
    std::lock_guard<std::mutex> lock(StateMu());
    Net().ipConflict = conflict;
}

void SetNetworkStatus(int ipv4, int ipv6) {
    std::lock_guard<std::mutex> lock(StateMu());
    Net().ipv4Status = ipv4;
    Net().ipv6Status = ipv6;
}

void SetWanIP(const std::string& ip) {
    std::lock_guard<std::mutex> lock(StateMu());
    Net().wanIp = ip;
}

namespace {

// Returns -1 for anything but a hex digit, which SetMAC relies on to refuse bad text.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Takes twelve hex digits, or six pairs with one separator used throughout, ':' or '-'. Everything
// is checked before the state is touched, so a refused text leaves the old address in place.
bool SetMAC(const std::string& mac) {
    std::string digits;
    if (mac.size() == 17) {
        char sep = mac[2];
        if (sep != ':' && sep != '-') return false;
        for (size_t i = 0; i < mac.size(); ++i) {
            // Positions 2, 5, 8, 11 and 14 hold the separator; the rest are collected as digits,
            // leaving exactly twelve.
            if (i % 3 != 2)
                digits += mac[i];
            else if (mac[i] != sep)
                return false;
        }
    } else if (mac.size() == 12) {
        digits = mac;
    } else {
        return false;
    }
    unsigned char bytes[6];
    for (int i = 0; i < 6; ++i) {
        int hi = HexDigit(digits[2 * i]), lo = HexDigit(digits[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        // The first digit is the high half: "af" gives 10 * 16 + 15 = 175.
        bytes[i] = (unsigned char)(hi * 16 + lo);
    }
    std::lock_guard<std::mutex> lock(StateMu());
    std::memcpy(Net().mac, bytes, sizeof bytes);
    return true;
}

void SetHardwareVersion(const std::string& version) {
    std::lock_guard<std::mutex> lock(StateMu());
    Net().hardwareVersion = version;
}

void Announce(UINT id, WPARAM w, LPARAM l) {
    switch (id) {
        // These ids have no matching field in the state, so they are only passed on.
        case 0x2001:
        case 0x2002:
        case 0x1000C:
            break;
        case 0x2003:
            SetCableConnected(true);
            break;
        case 0x2004:
            SetCableConnected(false);
            break;
        case 0x2005:
            // Values of w other than 0, 1 and 2 leave the conflict state alone, yet the message is
            // still broadcast.
            if (w == 0) SetIPConflict(false);
            if (w == 1 || w == 2) SetIPConflict(true);
            break;
        default:
            // An id not listed above is reported and never broadcast.
            Fail("device: " + Hex(id) + " is not a broadcast of the device layer");
            return;
    }
    // Comes after the state change, so a receiver that queries the cable or conflict state sees
    // what the message announced.
    Broadcast(id, w, l, "device");
}

}  // namespace device
}  // namespace host

using host::device::Net;
using host::device::StateMu;

bool netIsNetworkReady() {
    std::lock_guard<std::mutex> lock(StateMu());
    return Net().ready;
}

bool netIsCableConnected() {
    std::lock_guard<std::mutex> lock(StateMu());
    return Net().cable;
}

bool netIsIPConflictting() {
    std::lock_guard<std::mutex> lock(StateMu());
    return Net().ipConflict;
}

int netGetNetworkSta() {
    std::lock_guard<std::mutex> lock(StateMu());
    return Net().ipv4Status;
}

int netGetIPv6Status() {
    std::lock_guard<std::mutex> lock(StateMu());
    return Net().ipv6Status;
}

bool netGetWanIP(char* buf, int size) {
    if (!buf || size <= 0) return false;
    std::string ip;
    {
        std::lock_guard<std::mutex> lock(StateMu());
        // Copied out so that neither the logging nor the write to the caller's buffer happens
        // under the lock.
        ip = Net().wanIp;
    }
    if ((size_t)size <= ip.size()) {
        host::LogLine("device", 4,
                      "netGetWanIP: buffer of " + std::to_string(size) + " bytes too small for [" + ip + "]");
        buf[0] = '\0';
        return false;
    }
    std::memcpy(buf, ip.c_str(), ip.size() + 1);
    // With no address set, the buffer holds an empty string and the result is false.
    return !ip.empty();
}

// A zero separator gives twelve digits run together; with ':' the default address reads
// "02:00:00:00:00:01". The second parameter has no effect.
std::string netGetMACText(char sep, int) {
    unsigned char mac[6];
    {
        std::lock_guard<std::mutex> lock(StateMu());
        std::memcpy(mac, Net().mac, sizeof mac);
    }
    std::string out;
    // Two hex digits and the terminating zero.
    char part[3];
    for (int i = 0; i < 6; ++i) {
        if (i > 0 && sep != 0) out += sep;
        std::snprintf(part, sizeof part, "%02x", mac[i]);
        out += part;
    }
    return out;
}

bool netIsValidIP(const char* text) {
    struct in_addr a;
    // inet_pton returns 1 only for a complete dotted address, so "1.2.3" is refused; the null
    // check must come first.
    return text && inet_pton(AF_INET, text, &a) == 1;
}

bool netIsValidIPV6(const char* text) {
    struct in6_addr a;
    return text && inet_pton(AF_INET6, text, &a) == 1;
}

// The wall clock already runs on with the virtual clock.
time_t netGetLocalTime() { return host::WallTime(); }

// The wall clock is the test's: only the request is recorded.
void netSetLocalTime(int year, int month, int mday, int hour, int min, int sec) {
    host::RecordCall(host::EvKind::Device, "netSetLocalTime",
                     {{"year", std::to_string(year)}, {"month", std::to_string(month)}, {"mday", std::to_string(mday)},
                      {"hour", std::to_string(hour)}, {"min", std::to_string(min)}, {"sec", std::to_string(sec)}});
}

std::string str_dev_get_hardware_version() {
    std::lock_guard<std::mutex> lock(StateMu());
    return Net().hardwareVersion;
}

void backlight_RegisterEvent(int type, bool on) {
    host::RecordCall(host::EvKind::Device, "backlight_RegisterEvent",
                     {{"type", std::to_string(type)}, {"on", on ? "1" : "0"}});
}

void backlight_Reset() { host::RecordCall(host::EvKind::Device, "backlight_Reset", {}); }

namespace ledlamp {
void ledlamp_PostEvent(LAMP_EVENTTYPE lamp, bool on) {
    host::RecordCall(host::EvKind::Device, "ledlamp_PostEvent",
                     {{"lamp", std::to_string((int)lamp)}, {"on", on ? "1" : "0"}});
}
}  // namespace ledlamp

void sysreboot(int mode) {
    // Only the request is recorded; the process runs on and the state is kept.
    host::RecordCall(host::EvKind::Device, "sysreboot", {{"mode", std::to_string(mode)}});
}
