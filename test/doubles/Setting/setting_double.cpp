// Double of the settings service that call control calls.
#include <string>

#include "Setting/setting_api.h"
#include "double_support.h"
#include "host/host.h"
#include "host/recorder.h"
#include "setting_doubles.h"

namespace {
struct Unread {
    int count = 0;
};
int& Count() { return doubles::ResetState<Unread>().count; }
struct Display {
    int contrast = 6;
    int backlight = 8;
};
Display& Levels() { return doubles::ResetState<Display>(); }
int Answer(const char* name, int v) {
    host::RecordCall(host::EvKind::Logic, name, {{"ret", std::to_string(v)}});
    return v;
}
}  // namespace

void doubles::SetAccountUnread(int count) { Count() = count; }
void doubles::SetDisplayLevels(int contrast, int backlight) { Levels() = Display{contrast, backlight}; }

int Setting_GetCurrentContrastLevel() { return Answer("Setting_GetCurrentContrastLevel", Levels().contrast); }
int Setting_GetCurrentBacklightLevel() { return Answer("Setting_GetCurrentBacklightLevel", Levels().backlight); }

int Setting_GetAccountUnRead(int accountId) {
    host::RecordCall(host::EvKind::Logic, "Setting_GetAccountUnRead",
                     {{"account", std::to_string(accountId)}, {"ret", std::to_string(Count())}});
    return Count();
}
