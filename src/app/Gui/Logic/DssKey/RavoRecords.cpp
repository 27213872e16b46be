/*
 * Unpacks the driver's event bytes, key codes and drawing records into plain fields. The decoders
 * check the length before they read a field, and report a record that is too short through their
 * result. ScanEvent's row and column go through MapKeyCode, which packs type, module and key into
 * one number.
 */
#include "RavoRecords.h"

#include <algorithm>
#include <cstring>

#include "device/ravo_dev.h"

namespace ravo {
namespace {

// Built byte by byte, low byte first, so neither the alignment of the buffer nor the byte order of
// the CPU matters.
int U16(const unsigned char* p) { return p[0] | (p[1] << 8); }
int I32(const unsigned char* p) {
    int32_t v;
    // The copy allows a record at an unaligned address, where a cast pointer would not be valid;
    // the bytes are taken in the CPU's own order.
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

bool DecodeDeviceEvent(const void* data, long size, DeviceEvent& out) {
    // A failed read arrives as size -1 and is refused here as well.
    if (!data || size != (long)ravo_dev::kEventSize) return false;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    out.module = U16(p + 8);
    out.event = U16(p + 10);
    out.row = U16(p + 12);
    out.column = U16(p + 14);
    return true;
}

int TranslateKind(int driverKind) {
    switch (driverKind) {
        case 0: return DMT_RAVO38_MODULE;
        case 1: return DMT_RAVO39_MODULE;
        case 5: return DMT_RAVO40_MODULE;
        case 2: return kEhsAdapterType;
        default: return DMT_NON;
    }
}

// Row keys run from 2 (row 1, column 0) to 21 (row 10, column 1), so they never meet the five
// codes taken over unchanged. Each key stays below 64, the step between modules: code 769 on
// module 2 is row 3, column 1, key 7, and gives (type << 24) + 128 + 7.
int MapKeyCode(int type, int module, int code) {
    if (type != DMT_RAVO38_MODULE && type != DMT_RAVO39_MODULE && type != DMT_RAVO40_MODULE) return -1;
    int row = code >> 8, column = code & 0xFF;
    int key;
    if (code == 0 || code == 1 || code == 48 || code == 49 || code == 63)
        key = code;
    else if (row >= 1 && row <= 10 && (column == 0 || column == 1))
        key = 2 * row + column;
    else
        return -1;
    return (type << 24) + module * 64 + key;
}

DrawDecode DecodeDrawRequest(int op, long lParam, const void* data, long size, DrawRequest& out) {
    out = DrawRequest();
    out.op = op;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    // A null record counts as empty: a known operation is then Dropped, an unknown one still
    // Unknown.
    if (!p) size = 0;
    long need;
    switch (op) {
        case OP_LED: case OP_CONTRAST: case OP_BACKLIGHT: need = 8; break;
        case OP_SCREEN_SWITCH: case OP_STATE_ICON: need = 16; break;
        case OP_LCD: need = 4; break;
        default: return DrawDecode::Unknown;
    }
    if (size < need) return DrawDecode::Dropped;
    switch (op) {
        case OP_LED:
            out.module = I32(p);
            out.row = (I32(p + 4) >> 8) & 0xFF;
            out.column = I32(p + 4) & 0xFF;
            // The lamp state comes in lParam; the record holds only the module and the packed row
            // and column.
            out.value = (int)lParam;
            break;
        case OP_CONTRAST:
        case OP_BACKLIGHT:
            out.module = I32(p);
            out.value = I32(p + 4);
            break;
        case OP_SCREEN_SWITCH:
            out.module = I32(p);
            out.page = I32(p + 4);
            out.row = I32(p + 8);
            out.value = I32(p + 12);
            break;
        case OP_STATE_ICON:
            out.module = I32(p);
            out.page = I32(p + 4);
            out.row = (I32(p + 8) >> 8) & 0xFF;
            out.column = I32(p + 8) & 0xFF;
            out.value = I32(p + 12);
            break;
        case OP_LCD: {
            // Neither length is relied on alone: lParam 30 with a 24-byte record gives 24, hence
            // 20 bytes of text. A negative lParam ends as Dropped.
            long whole = std::min(lParam, size);
            if (whole < 4) return DrawDecode::Dropped;
            out.module = p[0];
            int place = p[2], style = p[3];
            // A placement byte of 0x4B gives page 1, row 2, column 1, position 1 and placement 5,
            // which is row * 2 + column.
            out.page = (place >> 6) & 3;
            out.row = (place >> 2) & 0xF;
            out.column = (place >> 1) & 1;
            out.position = place & 1;
            out.placement = (place >> 1) & 0x1F;
            out.grade = (style >> 6) & 3;
            out.attribute = style & 0x3F;
            static const unsigned kGrade[] = {0, 0x100, 0x200, 0x400};
            // A style byte of 0x85 has grade 2 and attribute 5; with position 1 the flags become
            // 0x200 | 0x1000 = 0x1200.
            out.flags = kGrade[out.grade] | (out.position ? 0x1000u : 0u);
            out.textSize = (int)std::min<long>(whole - 4, 0x7FFFFFFF);
            out.deviceLen = std::min(out.textSize, ravo_dev::kMaxText);
            // Points into the caller's record and need not end in a zero byte, so use it with
            // textSize or deviceLen and only while the record lives.
            out.text = reinterpret_cast<const char*>(p + 4);
            break;
        }
    }
    return DrawDecode::Ok;
}

}  // namespace ravo
