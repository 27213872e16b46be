// The key-status records of PHONE_MSG_KEY_STATUS_UPDATE: one BLF-list key's
// watched party and its caller each. The array arrives as extra data that any
// sender can post, so it is read within its size alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

struct KeyStatusRead {
    std::vector<key_status> records;  // every whole record, its texts terminated
    size_t trailing = 0;              // bytes of a partial last record, ignored
    int unterminated = 0;             // texts without NUL, cut to 99 characters
};

// The whole records of the bytes in order; null data reads as none.
KeyStatusRead ReadKeyStatusRecords(const void* data, size_t size);
