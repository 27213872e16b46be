// Double of the settings service that call control calls.
#include <map>
#include <string>

#include "Setting/setting_api.h"
#include "host/host.h"
#include "host/recorder.h"
#include "setting_doubles.h"

namespace {
int g_unread = 0;
std::map<std::string, std::string> g_names;
bool g_hooked = false;
void Hook() {
    if (!g_hooked) {
        g_hooked = true;
        host::AddResetHook([] {
            g_unread = 0;
            g_names.clear();
        });
    }
}
int& Unread() {
    Hook();
    return g_unread;
}
std::map<std::string, std::string>& Names() {
    Hook();
    return g_names;
}
}  // namespace

void doubles::SetAccountUnread(int count) { Unread() = count; }
void doubles::SetUserDisplayName(const std::string& level, const std::string& name) { Names()[level] = name; }

int Setting_GetAccountUnRead(int accountId) {
    host::RecordCall(host::EvKind::Logic, "Setting_GetAccountUnRead",
                     {{"account", std::to_string(accountId)}, {"ret", std::to_string(Unread())}});
    return Unread();
}

std::string Setting_GetUserDisplayName(std::string level) {
    auto it = Names().find(level);
    std::string name = it == Names().end() ? level : it->second;
    host::RecordCall(host::EvKind::Logic, "Setting_GetUserDisplayName",
                     {{"level", host::Quote(level)}, {"ret", host::Quote(name)}});
    return name;
}
