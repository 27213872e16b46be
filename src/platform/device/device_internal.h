// State of the device library (internal to plat_device).
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace host {
namespace device {

struct NetState {
    bool ready = true;
    bool cable = true;
    bool ipConflict = false;
    std::string wanIp = "10.0.0.2";
    // Locally administered address: it belongs to no maker.
    unsigned char mac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    std::string hardwareVersion = "1.0.0.0";
    // What netGetNetworkSta and netGetIPv6Status answer.
    int ipv4Status = 1;
    int ipv6Status = 0;
    // What the address and mode queries of the status page answer.
    int networkMode = 0;
    int networkType = 0;
    int ipv6Type = 0;
    std::string hardwareType;
    std::map<std::string, std::string> addresses;  // by query name ("netGetLocalIP0", ...)
};

std::mutex& StateMu();
NetState& Net();  // under StateMu()

// Fake devices back to the standard set.
void ResetDevices();

}  // namespace device
}  // namespace host
