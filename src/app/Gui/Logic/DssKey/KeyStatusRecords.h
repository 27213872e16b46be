// Reading the key-status records of PHONE_MSG_KEY_STATUS_UPDATE. The array
// arrives as extra data that any sender can post, so it is read within its
// size alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "msgdefs/key_status.h"

struct KeyStatusRead {
    std::vector<key_status> records;  // every whole record, its texts terminated
    size_t trailing = 0;              // bytes of a partial last record, ignored
    int unterminated = 0;             // texts without NUL, cut to 99 characters
};

// The whole records of the bytes in order; null data reads as none.
KeyStatusRead ReadKeyStatusRecords(const void* data, size_t size);
