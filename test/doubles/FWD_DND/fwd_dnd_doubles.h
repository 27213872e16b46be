// Controls of the forward and DND doubles. Every call is recorded as a
// "logic" event.
#pragma once

#include <string>

namespace doubles {
// Forward and DND: available by default, every kind off.
void SetForwardActive(bool active);
void SetForward(int accountId, int type, bool on, const std::string& target, int ringCount = -1);
void SetForwardSync(int accountId, int type, bool sync);
// Targets beginning with the prefix are not allowed ("" allows all).
void SetForwardBlockedPrefix(const std::string& prefix);
void SetDNDActive(bool active);
void SetDND(int accountId, bool on);
void SetDNDSync(int accountId, bool sync);
void SetDNDCustomMode(bool custom);
}  // namespace doubles
