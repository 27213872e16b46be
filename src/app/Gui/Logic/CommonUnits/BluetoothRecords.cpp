/*
 * Turns bytes from the Bluetooth stack, from a PIN message and from the device file into plain
 * records, and writes the device file back. The functions keep no state, so the caller owns
 * everything they fill. DecodeEvent copies the raw message first and then reads its payload by
 * event id, leaving device properties to DecodeProperty. ReadDeviceFile and WriteDeviceFile share
 * the same element and attribute names, so a change in one needs the same change in the other.
 */
#include "BluetoothRecords.h"

#include <cstring>
#include <pugixml.hpp>
#include <sstream>

namespace btrec {

namespace {
// The arrays may be full and lack a closing zero, so strnlen stops at the array's size, or at max
// when that is smaller.
template <size_t N>
std::string Field(const char (&f)[N], size_t max = N) {
    return std::string(f, strnlen(f, max < N ? max : N));
}
constexpr size_t kMacLength = 17;
constexpr size_t kMaxPinLength = 16;
}  // namespace

// Leaves instance and id alone; DecodeEvent sets them from the message around the property.
void DecodeProperty(const BT_DEVICE_PROPERTY& p, Event& out) {
    out.mac = Field(p.address, kMacLength);
    out.name = Field(p.name);
    out.alias = Field(p.alias);
    out.classOfDevice = p.class_of_device;
    out.vendor = p.vendor;
    out.vendorSource = p.vendor_source;
    out.product = p.product;
    out.version = p.version;
    out.paired = p.paired != 0;
    out.connected = p.connected != 0;
}

bool DecodeEvent(const void* data, size_t size, Event& out) {
    if (!data || size < sizeof(BT_MSG)) return false;
    BT_MSG msg;
    // Copied because the message's data need not be aligned for a BT_MSG.
    memcpy(&msg, data, sizeof msg);
    // Clears what a reused Event still holds, since the pair branch below sets only paired and
    // mac.
    out = Event();
    out.instance = msg.bt_instance;
    out.id = msg.event;
    if (msg.event == BT_DEV_PAIR_CHANGED) {
        out.paired = msg.payload.pair.paired != 0;
        out.mac = Field(msg.payload.pair.mac, kMacLength);
    } else {
        DecodeProperty(msg.payload.property, out);
    }
    return true;
}

bool ReadPinAnswer(const void* data, size_t size, std::string& mac, std::string& pin) {
    mac.clear();
    pin.clear();
    if (!data) return false;
    const char* text = static_cast<const char*>(data);
    std::string answer(text, strnlen(text, size));
    size_t amp = answer.find('&');
    // With 22 characters and the "&" at index 17, the PIN has 22 - 17 - 1 = 4. An "&" at index 18
    // fails, while an empty PIN passes.
    if (amp == std::string::npos || amp == 0 || amp > kMacLength || answer.size() - amp - 1 > kMaxPinLength)
        return false;
    mac = answer.substr(0, amp);
    pin = answer.substr(amp + 1);
    return true;
}

// Appends to out without clearing it; both failures return before anything is added.
bool ReadDeviceFile(const char* data, size_t size, std::vector<FileDevice>& out) {
    pugi::xml_document doc;
    if (!data || !doc.load_buffer(data, size)) return false;
    pugi::xml_node root = doc.child("bluetooth");
    if (!root) return false;
    for (pugi::xml_node n = root.child("device"); n; n = n.next_sibling("device")) {
        std::string mac = n.attribute("mac").as_string();
        if (mac.empty()) continue;
        FileDevice d;
        d.mac = mac.substr(0, kMacLength);
        d.name = n.attribute("name").as_string();
        pugi::xml_attribute ac = n.attribute("autoconnect");
        // A missing attribute means on. Once present, only the exact text "1" does, so "true" or
        // an empty value reads as off.
        d.autoConnect = !ac || std::strcmp(ac.value(), "1") == 0;
        out.push_back(d);
    }
    return true;
}

std::string WriteDeviceFile(const std::vector<FileDevice>& devices) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child("bluetooth");
    for (const FileDevice& d : devices) {
        pugi::xml_node n = root.append_child("device");
        n.append_attribute("mac") = d.mac.c_str();
        n.append_attribute("name") = d.name.c_str();
        n.append_attribute("autoconnect") = d.autoConnect ? "1" : "0";
    }
    std::ostringstream s;
    doc.save(s, "\t");
    return s.str();
}

}  // namespace btrec
