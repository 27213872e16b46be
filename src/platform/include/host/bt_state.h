// Host control of the Bluetooth stack library. ResetPlatform restores the
// defaults: no adapter, an empty device database, no callback, every
// function answering its usual success.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bluetooth/bt.h"

namespace host {
namespace bt {

// One device of the stack's database.
struct Device {
    std::string mac;
    std::string name;
    std::string alias;
    int type = BT_DEVICE_HEADSET;
    bool paired = false;
    bool connected = false;
    // Service classes offered (BT_HEADSET_SVCLASS_ID, BT_HANDSFREE_SVCLASS_ID).
    std::vector<int> services;
    // The profile set for it (bt_dev_set_profile); 0 when none.
    int profile = 0;
};

// Whether an adapter is plugged in: bt_create_singleton gives 0 without one.
void SetAdapterPresent(bool present);
// The adapter's own address, as bt_get_property reports it.
void SetAdapterAddress(const std::string& mac);
// Adds a device to the database or replaces the one with its MAC.
void SetDevice(const Device& device);
bool RemoveDevice(const std::string& mac);
std::vector<Device> Devices();

// The headset profile's connected flag (bt_pf_hs_get_property). Firing
// BT_PF_HS_CONNECTED sets it and the device's connected flag, firing
// BT_PF_HS_DISCONNECTED clears both, and BT_DEV_PAIR_CHANGED sets the
// device's paired flag to the event's, as the stack would.
void SetHeadsetConnected(bool connected);
bool HeadsetConnected();

// What FUNCTION ("bt_power", "bt_create_singleton", ...) returns from now
// on, in place of its usual answer; false for a name the stack lacks.
bool SetResult(const std::string& function, int result);

// The adapter made by bt_create_singleton and not destroyed; 0 when none.
BT_INSTANCE Adapter();
bool CallbackRegistered();

// A stack event about `mac` as if the stack raised it: the payload is the
// database's record of the device (only the MAC when it is unknown); for
// BT_DEV_PAIR_CHANGED the flag and the MAC. `instance` 0 means the current
// adapter. The callback runs on the caller's thread, or on a thread of its
// own in threaded mode (waited for). False when no callback is registered.
bool FireEvent(uint32_t event, const std::string& mac = "", int flag = 0, BT_INSTANCE instance = 0);
// The same with a record built by the caller.
bool FireRecord(const BT_MSG& msg);

// The event id of a name of BT_EVENT_LIST; false when none has it.
bool EventId(const std::string& name, uint32_t& id);

}  // namespace bt
}  // namespace host
