// Controls of the common-units doubles: what they answer. Every call is
// recorded as a "logic" event.
#pragma once

#include <string>

namespace doubles {
// The remote-control gate lets everything through by default; no emergency
// numbers.
void SetAccessAllowed(bool allowed);
void SetEmergencyNumber(const std::string& number);
void SetIncomingEmergency(const std::string& number);
// The auto-provisioning code CAutoPCodePaser matches (none by default).
void SetAutoProvisionCode(const std::string& code);
}  // namespace doubles
