// Reading and writing the keys of the settings pages by the page rules:
// switches through StrictCheck, setters that write and notify only on change.
#pragma once

#include <string>

#include "rir/rir_types.h"

namespace NS_SETTING {

// The account or line of a page: 0 to 5. Outside, getters answer false and
// setters write nothing, so no stray account key or file appears.
bool IsPageLine(int line);

std::string AccountKey(const char* key, int account);
int KeyInt(const std::string& key);
std::string KeyText(const std::string& key);
// On only for a stored 1.
bool KeySwitch(const std::string& key);

// Each writes when the stored value differs (a stored switch other than 0 or
// 1 always does) and then tells the GUI with id and the value (no id: 0).
// True when it wrote.
bool SetSwitchOnChange(const std::string& key, bool on, UINT id);
bool SetIntOnChange(const std::string& key, int value, UINT id);
// The text goes to the GUI as extra data with its terminating zero.
bool SetTextOnChange(const std::string& key, const std::string& value, UINT id);

// Non-zero when the store changed, whatever was stored before.
int WriteInt(const std::string& key, int value);
int WriteText(const std::string& key, const std::string& value);

// BROAD_MSG_CONFIG_CHANGE with the area to every thread.
void BroadcastConfigChange(int area, int lParam);

}  // namespace NS_SETTING
