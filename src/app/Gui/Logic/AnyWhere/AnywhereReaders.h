// The Anywhere answers over bytes: the whole answer in, the result out.
#pragma once

#include <cstddef>

#include "AnywhereTypes.h"

namespace anywhere {

// The answers over bytes: false when refused (no load, another root, a
// DOCTYPE declaring entities); the result is then cleared.
bool ReadLocationAnswer(const char* data, size_t size, SAYWLocation& out);
// A "BroadWorksAnywhere" without "locations" is an empty list.
bool ReadLocationListAnswer(const char* data, size_t size, SAYWLocationArray& out);

}  // namespace anywhere
