// Key screen of the GUI application: key lamps, key redraws, key settings page.
// Called on "app_Dalmor"; every call returns at once.
#pragma once

// The key record of the DSS-key logic; the GUI reads it during the call only.
struct DssKeyLogicData;

enum DSS_KEY_COLOR_TYPE {
    DSS_KEY_COLOR_RED = 0,
    DSS_KEY_COLOR_GREEN = 1,
    DSS_KEY_COLOR_ORANGE = 2,
};

enum DSS_KEY_FLUSH_TYPE {
    DSS_KEY_FLUSH_NONE = 0,  // steady
    DSS_KEY_FLUSH_SLOW = 1,
    DSS_KEY_FLUSH_RATE2 = 2,
    DSS_KEY_FLUSH_FAST = 3,
    DSS_KEY_FLUSH_RATE4 = 4,
};

// keyIndex counts within the key's set; ravoIndex is the expansion-module index,
// -1 for the phone's own keys. The meaning of mode is the GUI's (0, 1, 2, 4 or -1).
void dsskeyUI_TurnOnLight(int keyIndex, DSS_KEY_COLOR_TYPE colour, DSS_KEY_FLUSH_TYPE flash, int mode,
                          int ravoIndex);
void dsskeyUI_TurnOffLight(int keyIndex, int ravoIndex);

// Page key of the set that holds the key. `key` is the packed key address
// (a DSSKEYINFO converts to it through its operator int).
void dsskeyUI_TurnOnPageBtnLight(int key, DSS_KEY_COLOR_TYPE colour, DSS_KEY_FLUSH_TYPE flash, int mode);
void dsskeyUI_TurnOffPageBtnLight(int key);
// page = key index / 20.
void dsskeyUI_StopRavoPageFlash(int ravoIndex, int page);

// Redraws one key from its record; redraws the expansion modules.
void dsskeyUI_RefreshDsskey(DssKeyLogicData& data);
void dsskeyUI_RefreshRavo();

// Opens the settings page of one key (moduleType is a DSSKEY_MODULE_TYPE).
void dsskeyUI_EnterDssKeyConfigPage(int moduleType, int keyIndex, int ravoIndex);

// Page tips on (1) or off (0).
void dsskey_SwitchPageTip(int on);
