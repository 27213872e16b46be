// The readers of the expansion modules' records. The first byte picks one:
// even, a device event (the rest is the read's bytes) mapped to a key address
// as the key-scan thread does; odd, a drawing request: an operation byte, a
// lParam byte, then the record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "RavoRecords.h"

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "ravo-records: %s\n", what);
    abort();
}

void Event(const uint8_t* data, size_t size) {
    ravo::DeviceEvent e;
    bool ok = ravo::DecodeDeviceEvent(data, (long)size, e);
    Check(ok == (size == 20), "an event of other than 20 bytes read");
    if (!ok) return;
    Check(e.module >= 0 && e.module <= 0xFFFF && e.event >= 0 && e.event <= 0xFFFF, "a field beyond 16 bits");
    for (int type : {38, 39, 40, 41, 255}) {
        int module = e.module % ravo::kMaxModules;
        int key = ravo::MapKeyCode(type, module, e.row * 256 + e.column);
        if (key == -1) continue;
        Check(type >= 38 && type <= 40, "a key address on no key module");
        DSSKEYINFO address(key);
        Check(address.RavoIndex() == module, "a key address of another module");
        // Codes 48, 49 and 63 pass through as the module's own keys, not key slots.
        if (address.KeyIndex() < 40) Check(address.GetAbsoluteIndex() <= 269, "an absolute key index beyond 269");
    }
}

void Draw(const uint8_t* data, size_t size) {
    if (size < 2) return;
    int op = data[0] & 0x3F;
    long lParam = data[1];
    ravo::DrawRequest r;
    ravo::DrawDecode d = ravo::DecodeDrawRequest(op, lParam, data + 2, (long)size - 2, r);
    if (d != ravo::DrawDecode::Ok) return;
    long need = op == ravo::OP_LCD ? 4 : (op == ravo::OP_SCREEN_SWITCH || op == ravo::OP_STATE_ICON) ? 16 : 8;
    Check((long)size - 2 >= need, "a record shorter than its operation read");
    if (op != ravo::OP_LCD) return;
    Check(r.textSize >= 0 && r.textSize + 4 <= (long)size - 2 && r.textSize + 4 <= lParam, "a text beyond the record");
    Check(r.deviceLen >= 0 && r.deviceLen <= 46 && r.deviceLen <= r.textSize, "a device length beyond 46");
    Check(r.text == reinterpret_cast<const char*>(data + 2 + 4), "a text elsewhere than after the header");
    Check(r.page <= 3 && r.row <= 15 && r.column <= 1 && r.attribute <= 63, "a placement out of its bits");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] & 1)
        Draw(data + 1, size - 1);
    else
        Event(data + 1, size - 1);
    return 0;
}
