// What the expansion-module driver "/dev/ravo0" speaks: the 20-byte events its
// blocking read delivers and the 36-byte block of its ioctl commands.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ravo_dev {

// Requests are _IOW('Z', nr, int).
constexpr unsigned long Request(int nr) { return 0x40045A00ul + (unsigned long)nr; }
// The raw page request of the driver kind 1: the value is passed in place of a block.
constexpr unsigned long kRawPageRequest = 46;

enum Command {
    CMD_INIT = 18,
    CMD_LED = 22,
    CMD_LCD = 24,
    CMD_ICON = 32,
    CMD_BACKLIGHT = 34,
    CMD_CONTRAST = 36,
    CMD_PAGE = 38,
    CMD_COUNT = 49,
    CMD_KIND = 50,
    CMD_EHS = 51,
};

enum EventCode {
    EV_REMOVED = 0,
    EV_PLUGGED = 1,
    EV_KEY_DOWN = 2,
    EV_KEY_UP = 3,
    EV_READY = 4,
    EV_EHS_KEY = 5,
};

constexpr size_t kEventSize = 20;

#pragma pack(push, 1)
struct Event {
    uint8_t reserved[8];
    uint16_t module;
    uint16_t event;
    uint16_t row;
    uint16_t column;
    uint8_t tail[4];
};
#pragma pack(pop)
static_assert(sizeof(Event) == kEventSize, "device event");
static_assert(offsetof(Event, module) == 8 && offsetof(Event, column) == 14, "device event");

// The command block. The text field holds the text's address; on the phone
// (4-byte pointers) it is the 32-bit field at offset 32.
struct CmdBlock {
    uint16_t module;
    uint16_t pad0;
    uint32_t flags;
    uint16_t page;
    uint16_t row;
    uint16_t column;
    uint16_t length;
    uint32_t value;
    uint8_t reserved[12];
    const char* text;
};
static_assert(offsetof(CmdBlock, flags) == 4 && offsetof(CmdBlock, page) == 8 && offsetof(CmdBlock, row) == 10 &&
                  offsetof(CmdBlock, column) == 12 && offsetof(CmdBlock, length) == 14 &&
                  offsetof(CmdBlock, value) == 16 && offsetof(CmdBlock, text) >= 32,
              "command block");
static_assert(sizeof(void*) != 4 || (offsetof(CmdBlock, text) == 32 && sizeof(CmdBlock) == 36), "command block");

constexpr int kMaxText = 46;

}  // namespace ravo_dev
