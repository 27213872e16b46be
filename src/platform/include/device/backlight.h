// Backlight values of the device library.
#pragma once

class BackLightManager {
public:
    // The expansion modules' backlight value for a display backlight level.
    static int GetRavoLightValueByLevel(int level);
};
