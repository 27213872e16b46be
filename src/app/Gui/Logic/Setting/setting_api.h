// Entry points of the settings library for the GUI and the other libraries.
#pragma once

#include <string>

enum UserMode {
    USER_MODE_USER = 0,
    USER_MODE_VAR = 1,
    USER_MODE_ADMIN = 2,
};

enum ESettingDefaultIconType {
    SETTING_ICON_RECEIVED_UNREAD = 0,
    SETTING_ICON_RECEIVED_READ = 1,
    SETTING_ICON_DRAFT = 2,
    SETTING_ICON_OUTBOX = 3,
    SETTING_ICON_SENT = 4,
};

void Setting_Init();
void Setting_Final();
extern "C" void Setting_RegisterMessage();
extern "C" void Setting_UnRegisterMessage();

void Setting_SetUserMode(UserMode mode);
UserMode Setting_GetUserMode();
bool Setting_ShouldMenuShow(std::string menu);
bool Setting_ShouldConfigItemShow(std::string key);
bool Setting_ISConfigReadOnly(std::string key);
std::string Setting_GetUserNameByUserMode(UserMode mode);
// The configured login name of a user level ("admin", "var", "user"); any
// other text comes back unchanged.
std::string Setting_GetUserDisplayName(std::string name);

void Setting_SetDefaultIcon(ESettingDefaultIconType type, const std::string& path);
std::string Setting_GetDefaultIcon(ESettingDefaultIconType type);

// Unread text messages of the account; 0 without a message store.
int Setting_GetAccountUnRead(int accountId);
// The message key: the voice mail of the first registered default account.
bool Setting_OnMsgKeyPress();
struct VoiceMailInfoListData;
// The six accounts' voice-mail lines appended; false for a null list.
extern "C" bool Setting_GetVoiceMailList(VoiceMailInfoListData* list);
// Unread received text messages of every account; 0 without a message store.
int Setting_GetTotalUnReadMessage();

// The active backlight level and the contrast level, read by the DSS keys
// when an expansion module is plugged in.
int Setting_GetCurrentBacklightLevel();
int Setting_GetCurrentContrastLevel();
// The current ring and wallpaper as real paths, and the theme.
std::string Setting_GetCurrentRing();
std::string Setting_GetCurrentTheme();
std::string Setting_GetCurrentWallpaper();

// -1 when the format cannot be read.
extern "C" int Setting_GetCurDateFormatType();
extern "C" int Setting_GetCurTimeFormatType();
// The call-log text of a time (seconds since the epoch); the second argument is not read.
std::string Setting_CallLogTime2String(long time, const std::string& unused);

namespace NS_SETTING {
// Announces the reboot when "UnregisterOnReboot" asks for it, waits, and
// restarts the phone with mode. Callers bring their own guard against calls.
void RebootPhone(int mode);
}  // namespace NS_SETTING
