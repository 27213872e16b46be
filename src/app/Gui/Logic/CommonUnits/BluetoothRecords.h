// Readers of outside input of the Bluetooth headset manager: a stack event
// as it arrives in a message, and the device file. Both take bytes and
// return what they found, each text read within its field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bluetooth/bt.h"

namespace btrec {

// A stack event, checked.
struct Event {
    BT_INSTANCE instance = 0;
    uint32_t id = 0;
    std::string mac;    // at most 17 characters
    std::string name;   // at most 66
    std::string alias;  // at most 64
    uint32_t classOfDevice = 0;
    uint16_t vendor = 0, vendorSource = 0, product = 0, version = 0;
    bool paired = false;
    bool connected = false;
};

// False when the data is shorter than a whole event record.
bool DecodeEvent(const void* data, size_t size, Event& out);
// The fields of a device property the manager uses.
void DecodeProperty(const BT_DEVICE_PROPERTY& p, Event& out);

// The extra data of a PIN answer: the MAC, "&", the PIN, up to the first
// zero within `size`. False without "&", with an empty MAC or one longer
// than 17 characters, or with a PIN longer than 16; the PIN is a secret.
bool ReadPinAnswer(const void* data, size_t size, std::string& mac, std::string& pin);

// One "device" element of the device file.
struct FileDevice {
    std::string mac;  // at most 17 characters, never empty
    std::string name;
    bool autoConnect = true;
};

// False when the file does not parse or lacks the root element "bluetooth";
// elements without a MAC are skipped.
bool ReadDeviceFile(const char* data, size_t size, std::vector<FileDevice>& out);
// The file of the given devices, tab-indented.
std::string WriteDeviceFile(const std::vector<FileDevice>& devices);

}  // namespace btrec
