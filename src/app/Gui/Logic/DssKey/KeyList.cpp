/*
 * Turns 1-based key bytes into 0-based indexes: bytes 3, 1, 0 give 2, 0.
 */
#include "KeyList.h"

std::vector<int> ReadKeyList(const void* data, size_t size) {
    std::vector<int> keys;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; bytes && i < size && bytes[i] != 0; ++i) keys.push_back((int)bytes[i] - 1);
    return keys;
}
