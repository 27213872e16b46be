// Controls of the common-units doubles: what they answer. Every call is
// recorded as a "logic" event.
#pragma once

#include <string>

namespace doubles {
// CommonUnits_Hide2Real turns `from` into `to`; unmapped paths stay unchanged.
void SetHide2Real(const std::string& from, const std::string& to);
}  // namespace doubles
