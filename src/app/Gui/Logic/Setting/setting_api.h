// Services of the settings that call control calls.
#pragma once

#include <string>

// Unread text messages of the account; 0 without a message store.
int Setting_GetAccountUnRead(int accountId);
// The configured login name of a user level ("admin", "var", "user"); any
// other text comes back unchanged.
std::string Setting_GetUserDisplayName(std::string level);
