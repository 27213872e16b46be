// Settable state of the device library and the fake devices behind the device
// seam. ResetPlatform restores the defaults: network ready, cable in, no IP
// conflict, IPv4 status 1 and IPv6 status 0, WAN address "10.0.0.2", MAC 02:00:00:00:00:01, hardware version
// "1.0.0.0", handset on hook, and only the fake "/dev/keypad0" registered.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "rir/rir_types.h"

namespace host {
namespace device {

// State the queries answer; nothing is broadcast.
void SetNetworkReady(bool ready);
void SetCableConnected(bool connected);
void SetIPConflict(bool conflict);
void SetWanIP(const std::string& ip);  // "" = no address
// What netGetNetworkSta (IPv4) and netGetIPv6Status answer (defaults 1 and 0).
void SetNetworkStatus(int ipv4, int ipv6);
// Six bytes in hex separated by ':' or '-', or twelve hex digits; false when malformed.
bool SetMAC(const std::string& mac);
void SetHardwareVersion(const std::string& version);
void SetHardwareType(const std::string& type);
// What netGetNetworkMode, netGetNetworkType and netGetIPv6Type answer (0 by default).
void SetNetworkMode(int mode);
void SetNetworkType(int type);
void SetIPv6Type(int type);
// The text an address query answers, by its function name ("netGetLocalIP"
// takes the address type appended: "netGetLocalIP0", "netGetLocalIP1").
void SetAddress(const std::string& query, const std::string& text);

// A broadcast of the device layer, with the state it carries applied first:
// 0x2001 network changed, 0x2002 IP changed, 0x2003 cable connected (cable in),
// 0x2004 cable disconnected (cable out), 0x1000C network exception (wParam 0 =
// network lost), 0x2005 IP conflict (wParam 0 = conflict over, 1 or 2 = a
// conflict; lParam 0 = found, 1 = still there). Set the network state and
// address before 0x2001/0x2002.
// Any other id is a platform failure.
void Announce(UINT id, WPARAM w = 0, LPARAM l = 0);

// Hook switch of the handset, reported by "/dev/keypad0": key 89 is pressed
// while the handset rests on it.
void SetHandsetLifted(bool lifted);
const int kHandsetHookKey = 89;

// A fake device file. One object serves every open of its path.
class FakeDevice {
public:
    virtual ~FakeDevice();
    // False refuses the open (errno EACCES).
    virtual bool Open(int flags);
    // Default: -1, errno EINVAL.
    virtual ssize_t Read(void* buf, size_t n);
    // Default: -1, errno ENOTTY.
    virtual int Ioctl(unsigned long req, void* arg);
    virtual void Close();
};

// Replaces the fake of that path; open descriptors keep the old one.
void RegisterFake(const std::string& path, std::shared_ptr<FakeDevice> device);
// Later opens of the path fail (errno ENOENT).
void RemoveFake(const std::string& path);

// The fake expansion-module device "/dev/ravo0", registered by AttachRavo
// (none by default, so opening it fails). Commands 49 and 50 answer from the
// chain, every other command 0 unless SetRavoCommandResult scripted it. Every
// ioctl is a device event "ravo_ioctl" with nr= and the block's fields
// (module, flags, page, row, col, len, value; text= for command 24), the raw
// page request "ravo_raw req= value=". Safe from any thread.
// kinds: the driver kind of each module (0, 1, 5; 2 is an EHS adapter);
// ehsPort >= 0 puts an adapter there (kind 2) beside the modules.
void AttachRavo(const std::vector<int>& kinds, int ehsPort = -1);
// What the driver answers for a module's kind from now on.
void SetRavoKind(int module, int kind);
// The result of command nr from now on (0 by default; a negative value fails it).
void SetRavoCommandResult(int nr, int result);
// One 20-byte event for the blocking read. Returns once a reader has taken it
// and waits in its next read (at once while no reader is running), so what the
// reader posted is queued when it returns.
void FeedRavoEvent(int module, int event, int row = 0, int column = 0);
// The next read fails (EIO) or, with shortRead, returns 10 bytes.
void FailNextRavoRead(bool shortRead = false);
// BackLightManager::GetRavoLightValueByLevel answers (default: level x 10).
void SetRavoLightValue(int level, int value);

}  // namespace device
}  // namespace host
