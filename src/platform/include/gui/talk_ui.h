// Talk screens of the GUI application. Called on "app_Dalmor"; every call returns at once.
#pragma once

#include <string>

// The screen of the record's session (a DataLogic2UI of call control) shows the
// routine's data under the record's dialog name. The record is valid only during the call.
void talkUI_UpdateWnd(void* data);
// A one-line error (an Error_Info of call control) on the talk screen.
void talkUI_UpdateErrorInfo(void* info);
// The session is about to take a new dialog name: the GUI lets go of its current screen.
void talkUI_ChangeUI(int sessionId);
// The GUI drops the session's screen.
void talkUI_DestroyUI(int sessionId);
// Talk time shown for the session as "hh:mm:ss"; "" when the GUI shows none.
std::string talkUI_GetTalkTimeBySessionId(int sessionId);
// Text of the focused talk screen's input box.
std::string talkUI_GetInputContent();
// The character(s) the key gives in that input method ("" for none).
std::string talkUI_GetInputChar(const std::string& ime, int key);
// The channel icon follows the voice channel's current channel.
void talkUI_UpdateChannelIcon();
// The shared-call-appearance status menu with its record (a ScaMenuData of
// shared call appearance); the record stays the caller's.
void talkUI_EnterSCAMenu(void* data);
void talkUI_ExitSCAMenu();
// Whether the status menu is open.
bool talkUI_IsExistSCAMenu();
// The BLF pickup menu: opened, refreshed with its entries, closed. The GUI
// reads the entries back through dsskey_GetPickupMenuList and
// dsskey_GetPickupMenuItem.
void talkUI_EnterPickupMenu();
void talkUI_UpdatePickupMenu();
void talkUI_ExitPickupMenu();
