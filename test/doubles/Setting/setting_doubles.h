// Controls of the settings double. Every call is recorded as a "logic" event.
#pragma once

namespace doubles {
// Unread text messages of every account (default none).
void SetAccountUnread(int count);
}  // namespace doubles
