// Message-handler service of the GUI application's thread "app_Dalmor".
#pragma once

#include "rir/rir_msg.h"

typedef int (*RirMsgHandleFunc)(msgObject& msg);

// Every handler registered for an id receives the message on "app_Dalmor",
// in registration order, whatever the others return.
bool RirMsgHandler_RegisterMsgHandle(UINT first, UINT last, RirMsgHandleFunc handler);
bool RirMsgHandler_UnregisterMsgHandle(UINT first, UINT last, RirMsgHandleFunc handler);

// The GUI application and every handler registered for id receive it on "app_Dalmor".
bool RirMsgHandler_NotifyApp(bool flag, UINT id, WPARAM w, LPARAM l);
bool RirMsgHandler_NotifyAppEx(bool flag, UINT id, WPARAM w, LPARAM l, int size, const void* data);
