// Double of the settings service that call control calls.
#include <string>

#include "Setting/setting_api.h"
#include "host/host.h"
#include "host/recorder.h"
#include "setting_doubles.h"

namespace {
int g_unread = 0;
bool g_hooked = false;
int& Unread() {
    if (!g_hooked) {
        g_hooked = true;
        host::AddResetHook([] { g_unread = 0; });
    }
    return g_unread;
}
}  // namespace

void doubles::SetAccountUnread(int count) { Unread() = count; }

int Setting_GetAccountUnRead(int accountId) {
    host::RecordCall(host::EvKind::Logic, "Setting_GetAccountUnRead",
                     {{"account", std::to_string(accountId)}, {"ret", std::to_string(Unread())}});
    return Unread();
}
