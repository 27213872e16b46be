// Controls of the directory double: the names of the network phonebooks (the
// local directory is the real library). Every call is recorded as a "logic"
// event.
#pragma once

#include <string>

namespace doubles {
void SetRemoteContact(const std::string& number, const std::string& name);
}  // namespace doubles
