// The device library's figures of the running network, for the status page.
#include "_chString.h"
#include "device/device.h"
#include "device_internal.h"
#include "host/device_state.h"
#include "host/recorder.h"

namespace host {
namespace device {

// Supplies the status page's figures: the setters store them in NetState, and the query functions
// read them back and record each query with its answer. Values are copied out under StateMu and
// recorded after it is released. Addresses are kept as text in one map keyed by query name, so a
// single helper serves all of them.
void SetHardwareType(const std::string& type) {
    std::lock_guard<std::mutex> lock(StateMu());
    Net().hardwareType = type;
}
void SetNetworkMode(int mode) {
    std::lock_guard<std::mutex> lock(StateMu());
    Net().networkMode = mode;
}
void SetNetworkType(int type) {
    std::lock_guard<std::mutex> lock(StateMu());
    Net().networkType = type;
}
void SetIPv6Type(int type) {
    std::lock_guard<std::mutex> lock(StateMu());
    Net().ipv6Type = type;
}
void SetAddress(const std::string& query, const std::string& text) {
    std::lock_guard<std::mutex> lock(StateMu());
    // The key must be spelled exactly as the query function builds it; a second call for the same
    // key replaces the text.
    Net().addresses[query] = text;
}

}  // namespace device
}  // namespace host

namespace {
using host::device::Net;
using host::device::StateMu;

int IntQuery(const char* name, int value) {
    host::RecordQuery(host::EvKind::Device, name, {{"ret", std::to_string(value)}});
    return value;
}

// Takes a pointer to the member, so one locked read serves every int field.
int Read(int host::device::NetState::*field) {
    std::lock_guard<std::mutex> lock(StateMu());
    return Net().*field;
}

void Address(const std::string& name, RIR_StringHelper::chReferenceStringT<char>& out) {
    std::string text;
    {
        std::lock_guard<std::mutex> lock(StateMu());
        // Looks the name up without adding it. A name that was never set answers with empty text
        // and is recorded like any other.
        auto it = Net().addresses.find(name);
        if (it != Net().addresses.end()) text = it->second;
    }
    host::RecordQuery(host::EvKind::Device, name.c_str(), {{"ret", host::Quote(text)}});
    out = text.c_str();
}
}  // namespace

std::string dev_get_hardware_type() {
    std::string type;
    {
        std::lock_guard<std::mutex> lock(StateMu());
        type = Net().hardwareType;
    }
    host::RecordQuery(host::EvKind::Device, "dev_get_hardware_type", {{"ret", host::Quote(type)}});
    return type;
}

// The argument is evaluated first, so Read has taken and released the lock before IntQuery records
// the value.
int netGetNetworkMode() { return IntQuery("netGetNetworkMode", Read(&host::device::NetState::networkMode)); }
int netGetNetworkType() { return IntQuery("netGetNetworkType", Read(&host::device::NetState::networkType)); }
int netGetIPv6Type() { return IntQuery("netGetIPv6Type", Read(&host::device::NetState::ipv6Type)); }

void netGetLocalIP(RIR_StringHelper::chReferenceStringT<char>& out, int type) {
    // The type becomes part of the key: type 0 looks up "netGetLocalIP0", and each type has its
    // own address.
    Address("netGetLocalIP" + std::to_string(type), out);
}
// For this and the queries below, the map key is the function's own name, which is what SetAddress
// has to be given.
void netGetWanNetmaskIPv4(RIR_StringHelper::chReferenceStringT<char>& out) { Address("netGetWanNetmaskIPv4", out); }
void netGetWanGatewayIPv4(RIR_StringHelper::chReferenceStringT<char>& out) { Address("netGetWanGatewayIPv4", out); }
void netGetWanPrimaryDNSIPv4(RIR_StringHelper::chReferenceStringT<char>& out) {
    Address("netGetWanPrimaryDNSIPv4", out);
}
void netGetWanSecondaryDNSIPv4(RIR_StringHelper::chReferenceStringT<char>& out) {
    Address("netGetWanSecondaryDNSIPv4", out);
}
void netGetWanPrefixIPv6(RIR_StringHelper::chReferenceStringT<char>& out) { Address("netGetWanPrefixIPv6", out); }
void netGetWanNetmaskIPv6(RIR_StringHelper::chReferenceStringT<char>& out) { Address("netGetWanNetmaskIPv6", out); }
void netGetWanGatewayIPv6(RIR_StringHelper::chReferenceStringT<char>& out) { Address("netGetWanGatewayIPv6", out); }
void netGetWanPrimaryDNSIPv6(RIR_StringHelper::chReferenceStringT<char>& out) {
    Address("netGetWanPrimaryDNSIPv6", out);
}
void netGetWanSecondaryDNSIPv6(RIR_StringHelper::chReferenceStringT<char>& out) {
    Address("netGetWanSecondaryDNSIPv6", out);
}
