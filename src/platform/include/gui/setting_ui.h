// Settings screens of the GUI application.
#pragma once

// The GUI places the account's voice-mail call.
void SettingUI_VoiceMailCallOut(int accountId);
// Opens the status screen.
void SettingUI_OpenStatus();
