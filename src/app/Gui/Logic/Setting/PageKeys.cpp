/*
 * Wraps the configuration store for the settings pages and fixes the order of a change: compare,
 * write, then notify. The three setters that act on change stop at an equal value or a failed
 * write, so a listener that reads the key back after the notice finds the new value. Keys that
 * belong to an account are built with AccountKey first. The account range is not checked on that
 * path, so callers ask IsPageLine before building a key.
 */
#include "PageKeys.h"

#include "config/config_parser.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "rir/rir_msg.h"
#include "setting_common.h"

namespace NS_SETTING {

bool IsPageLine(int line) { return line >= 0 && line <= 5; }

std::string AccountKey(const char* key, int account) { return configParser_GetAccountConfigName(key, account); }
int KeyInt(const std::string& key) { return configParser_GetConfigInt(key.c_str()); }
std::string KeyText(const std::string& key) { return configParser_GetConfigString(key.c_str()); }
bool KeySwitch(const std::string& key) { return StrictCheck(KeyInt(key)) == 1; }

int WriteInt(const std::string& key, int value) { return configParser_SetConfigInt(key.c_str(), value); }
int WriteText(const std::string& key, const std::string& value) {
    return configParser_SetConfigString(key.c_str(), value.c_str());
}

bool SetSwitchOnChange(const std::string& key, bool on, UINT id) {
    int want = on ? 1 : 0;
    if (StrictCheck(KeyInt(key)) == want) return false;
    // A failed save is no change: the GUI keeps showing what is stored.
    if (WriteInt(key, want) == 0) return false;
    // Sent after the write and carrying the new value, 1 or 0, as the last argument.
    if (id != 0) RirMsgHandler_NotifyApp(false, id, 0, want);
    return true;
}

bool SetIntOnChange(const std::string& key, int value, UINT id) {
    if (KeyInt(key) == value) return false;
    if (WriteInt(key, value) == 0) return false;
    if (id != 0) RirMsgHandler_NotifyApp(false, id, 0, value);
    return true;
}

bool SetTextOnChange(const std::string& key, const std::string& value, UINT id) {
    if (KeyText(key) == value) return false;
    if (WriteText(key, value) == 0) return false;
    // The length counts the terminating zero: "abc" is sent as 4 bytes and an empty text as 1.
    if (id != 0) RirMsgHandler_NotifyAppEx(false, id, 0, 0, (int)value.size() + 1, value.c_str());
    return true;
}

void BroadcastConfigChange(int area, int lParam) { msgBroadpostThreadMsg(BROAD_MSG_CONFIG_CHANGE, area, lParam); }

}  // namespace NS_SETTING
