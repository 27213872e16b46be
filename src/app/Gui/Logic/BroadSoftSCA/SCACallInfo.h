// Reader of the call-info text that the SIP stack forwards for a shared line:
// bytes in, the appearances out. It touches no manager; the caller applies
// the list.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sca {

// Appearance statuses (the BLF status codes the line keys share).
enum : int {
    kStatusIdle = 4,
    kStatusSeized = 5,
    kStatusProgressing = 6,
    kStatusAlerting = 7,
    kStatusActive = 8,
    kStatusHeld = 9,
    kStatusHeldPrivate = 10,
    kStatusBridgeActive = 11,
    kStatusBridgeHeld = 12,
    kStatusUnknown = 13,
};

// A NOTIFY cannot make the phone allocate without bound.
constexpr int kMaxAppearanceIndex = 1000;
constexpr size_t kMaxDisplay = 99;
constexpr size_t kMaxUri = 199;

struct CallInfoAppearance {
    int index = 0;
    int status = kStatusUnknown;
    std::string display = "Unknown";
    std::string uri = "Unknown";
};

// The status of a state name; kStatusUnknown for any other or empty name.
int StatusOfStateName(const char* name, size_t length);

// Reads display and URI from an "appearance-uri=" value. False (both left
// alone) when the value matches no quoting style.
bool ReadAppearanceUri(const char* value, size_t length, std::string& display, std::string& uri);

// The appearances of a call-info text, in text order. The text ends at its
// first NUL or at size, whichever comes first. Appearances without a usable
// index (0, negative, above kMaxAppearanceIndex, not a number) are left out.
std::vector<CallInfoAppearance> ReadCallInfo(const char* data, size_t size);

}  // namespace sca
