// Controls of the settings double. Every call is recorded as a "logic" event.
#pragma once

namespace doubles {
// Unread text messages of every account (default none).
void SetAccountUnread(int count);
// Unread text messages in all (Setting_GetTotalUnReadMessage; default none).
void SetTotalUnread(int count);
}  // namespace doubles
