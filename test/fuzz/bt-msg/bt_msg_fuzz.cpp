// The Bluetooth manager's readers of outside input over any bytes. The first
// byte picks the reader by its remainder of 3: 0, the rest is a stack event's
// extra data; 1, the device file; 2, a PIN answer ("MAC&PIN"). Every text read
// must stay within its field and the input, and an event is taken only when
// it is a whole record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BluetoothRecords.h"
#include "host/log.h"

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "bt-msg: %s\n", what);
    abort();
}

// The text is the field's bytes up to its first NUL, at most max of them.
void CheckText(const std::string& text, const uint8_t* field, size_t size, size_t max) {
    size_t n = strnlen(reinterpret_cast<const char*>(field), size < max ? size : max);
    Check(text.size() == n && memcmp(text.data(), field, n) == 0, "a text reaches past its field");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (host::SetStderrLogLevel(-1), true);
    (void)quiet;
    if (size == 0) return 0;
    const uint8_t* body = data + 1;
    size_t n = size - 1;
    if (data[0] % 3 == 2) {
        std::string mac, pin;
        bool ok = btrec::ReadPinAnswer(n ? body : nullptr, n, mac, pin);
        std::string text(reinterpret_cast<const char*>(body), strnlen(reinterpret_cast<const char*>(body), n));
        size_t amp = text.find('&');
        bool fits = amp != std::string::npos && amp >= 1 && amp <= 17 && text.size() - amp - 1 <= 16;
        Check(ok == fits, "a PIN answer taken out of its bounds or a fitting one refused");
        if (ok) Check(text == mac + "&" + pin, "the MAC and the PIN are not the answer's text");
        else Check(mac.empty() && pin.empty(), "a refused answer gave a MAC or a PIN");
        return 0;
    }
    if (data[0] % 3 == 0) {
        btrec::Event e;
        bool ok = btrec::DecodeEvent(n ? body : nullptr, n, e);
        Check(ok == (n >= sizeof(BT_MSG)), "an event taken from a short record or a whole one refused");
        if (!ok) return 0;
        uint32_t id;
        memcpy(&id, body + offsetof(BT_MSG, event), sizeof id);
        Check(e.id == id, "the event id differs from its bytes");
        const uint8_t* p = body + offsetof(BT_MSG, payload);
        if (id == BT_DEV_PAIR_CHANGED) {
            CheckText(e.mac, p + 4, 448, 17);
        } else {
            CheckText(e.mac, p + offsetof(BT_DEVICE_PROPERTY, address), 18, 17);
            CheckText(e.name, p + offsetof(BT_DEVICE_PROPERTY, name), 66, 66);
            CheckText(e.alias, p + offsetof(BT_DEVICE_PROPERTY, alias), 64, 64);
        }
        return 0;
    }
    std::vector<btrec::FileDevice> devices;
    if (!btrec::ReadDeviceFile(reinterpret_cast<const char*>(body), n, devices)) {
        Check(devices.empty(), "a refused file gave devices");
        return 0;
    }
    for (const btrec::FileDevice& d : devices) {
        Check(!d.mac.empty() && d.mac.size() <= 17, "a MAC empty or longer than 17 characters");
        Check(d.mac.size() <= n && d.name.size() <= n, "a text longer than the file");
    }
    // What is written reads back the same.
    std::string again = btrec::WriteDeviceFile(devices);
    std::vector<btrec::FileDevice> back;
    Check(btrec::ReadDeviceFile(again.data(), again.size(), back) && back.size() == devices.size(),
          "a written file does not read back");
    for (size_t i = 0; i < back.size(); ++i)
        Check(back[i].mac == devices[i].mac && back[i].name == devices[i].name &&
                  back[i].autoConnect == devices[i].autoConnect,
              "a device changed on its way through the file");
    return 0;
}
