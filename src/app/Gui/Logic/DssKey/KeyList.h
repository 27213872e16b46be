// The key list of a key-set change (ST_DSSKEY, ST_RAVO_KEY): written by
// other processes, one byte per key, 1-based, ended by a NUL.
#pragma once

#include <cstddef>
#include <vector>

// The 0-based key indexes of the list, read within `size` bytes and stopping
// at a NUL; each byte is unsigned.
std::vector<int> ReadKeyList(const void* data, size_t size);
