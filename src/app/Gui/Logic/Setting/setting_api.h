// Services of the settings that call control calls.
#pragma once

// Unread text messages of the account; 0 without a message store.
int Setting_GetAccountUnRead(int accountId);
