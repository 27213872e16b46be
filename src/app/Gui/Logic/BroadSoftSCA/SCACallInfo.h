// Reader of the call-info text that the SIP stack forwards for a shared line:
// bytes in, the appearances out. It touches no manager; the caller applies
// the list.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "DssKey/dsskey_types.h"

namespace sca {

// A NOTIFY cannot make the phone allocate without bound.
constexpr int kMaxAppearanceIndex = 1000;
constexpr size_t kMaxDisplay = 99;
constexpr size_t kMaxUri = 199;

struct CallInfoAppearance {
    int index = 0;
    BLF_STATUS_CODE status = CN_BLA_STATUS_UNKOWN;
    std::string display = "Unknown";
    std::string uri = "Unknown";
};

// The status of a state name; CN_BLA_STATUS_UNKOWN for any other or empty name.
BLF_STATUS_CODE StatusOfStateName(const char* name, size_t length);

// Reads display and URI from an "appearance-uri=" value. False (both left
// alone) when the value matches no quoting style.
bool ReadAppearanceUri(const char* value, size_t length, std::string& display, std::string& uri);

// The appearances of a call-info text, in text order. The text ends at its
// first NUL or at size, whichever comes first. Appearances without a usable
// index (0, negative, above kMaxAppearanceIndex, not a number) are left out.
std::vector<CallInfoAppearance> ReadCallInfo(const char* data, size_t size);

}  // namespace sca
