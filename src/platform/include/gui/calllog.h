// Call-log module of the GUI application.
#pragma once

#include <string>

// The entry record of call control; the module copies what it keeps during the call.
struct CallLogAddItemData;

void CallLog_AddLog(CallLogAddItemData* item);
// Last dialled number ("" when none) and its account (-1 when none).
std::string CallLog_GetLastOutCall();
int CallLog_GetLastOutCallAccountID();
