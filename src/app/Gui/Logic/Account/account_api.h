// Plain-value entry points of the accounts for the GUI application and the
// other libraries.
#pragma once

#include <string>

// The number of SIP accounts the phone offers (ids 0 to 5), whatever is loaded.
int acc_AccountNum();
// Id of the account with that user name (and server, when given); -1 when none.
int acc_GetAccountIDByName(const char* user, const char* server);
// Type 0 group pickup, 1 directed pickup: the account's code, else the
// phone-wide one; "" for any other type.
std::string acc_GetPickupCodeByType(int id, int type);
// The account's line state; -1 when there is no such account.
int acc_GetState(int id);
int acc_GetDefaultAccountID();
