// Controls of the settings double. Every call is recorded as a "logic" event.
#pragma once

namespace doubles {
// Unread text messages of every account (default none).
void SetAccountUnread(int count);
// What Setting_GetCurrentContrastLevel and Setting_GetCurrentBacklightLevel answer (defaults 6 and 8).
void SetDisplayLevels(int contrast, int backlight);
}  // namespace doubles
