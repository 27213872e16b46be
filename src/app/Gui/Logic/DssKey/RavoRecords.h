// Decoding of what the expansion-module driver and the drawing requests carry:
// buffer in, fields out, no state. The fuzz target calls these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dsskey_types.h"

namespace ravo {

constexpr int kMaxModules = 6;

// One device event (exactly 20 bytes); false for a short or long read.
struct DeviceEvent {
    int module = 0;
    int event = 0;
    int row = 0;
    int column = 0;
};
bool DecodeDeviceEvent(const void* data, long size, DeviceEvent& out);

// The driver's kind of a module to its key-set type (255 for no key module;
// 41 is the EHS adapter).
constexpr int kEhsAdapterType = 41;
int TranslateKind(int driverKind);
// A key code (row x 256 + column) of a module to a packed key address; -1 when
// the code is no key or the type is no key-module type.
int MapKeyCode(int type, int module, int code);

// A drawing request (RAVO_MSG_DRAW: the operation, lParam and the extra data).
enum DrawOp {
    OP_LED = 26,
    OP_LCD = 41,
    OP_CONTRAST = 43,
    OP_SCREEN_SWITCH = 46,
    OP_BACKLIGHT = 47,
    OP_STATE_ICON = 48,
};
struct DrawRequest {
    int op = 0;
    int module = 0;
    int page = 0;
    int row = 0;
    int column = 0;
    int value = 0;  // lamp state, level or icon
    // The LCD text: placement and style decoded, the text bounded.
    int placement = 0;  // bits 5-1 of the placement byte as one number
    int grade = 0;
    int position = 0;
    int attribute = 0;
    unsigned flags = 0;
    int textSize = 0;    // min(lParam, record size) - 4
    int deviceLen = 0;   // what reaches the device: at most 46
    const char* text = nullptr;
};
enum class DrawDecode { Ok, Unknown, Dropped };
// Unknown: an operation without a record of its own (nothing to do);
// Dropped: the record is shorter than the operation reads.
DrawDecode DecodeDrawRequest(int op, long lParam, const void* data, long size, DrawRequest& out);

}  // namespace ravo
