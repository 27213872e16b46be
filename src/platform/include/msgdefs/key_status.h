// The record of one BLF-list key's watched party and its caller (212 bytes),
// carried in arrays as extra data of PHONE_MSG_KEY_STATUS_UPDATE to the GUI
// application. It holds no pointer, so its layout is the same on the target
// and on the host.
#pragma once

#include <cstddef>
#include <cstdint>

struct key_status {
    int32_t key;
    int32_t line;
    int32_t status;
    char remote[100];
    char name[100];
};
static_assert(sizeof(key_status) == 212, "the key-status record is 212 bytes");
static_assert(offsetof(key_status, status) == 8 && offsetof(key_status, remote) == 12 &&
                  offsetof(key_status, name) == 112,
              "the key-status record's layout");
