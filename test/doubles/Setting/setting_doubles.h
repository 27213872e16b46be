// Controls of the settings double. Every call is recorded as a "logic" event.
#pragma once

#include <string>

namespace doubles {
// Unread text messages of every account (default none).
void SetAccountUnread(int count);
// The login name Setting_GetUserDisplayName gives a level; by default each
// level is its own name and any other text comes back unchanged.
void SetUserDisplayName(const std::string& level, const std::string& name);
}  // namespace doubles
