// Double of the settings service that call control calls.
#include <map>
#include <string>

#include "Setting/setting_api.h"
#include "double_support.h"
#include "host/host.h"
#include "host/recorder.h"
#include "setting_doubles.h"

namespace {
struct SettingState {
    int count = 0;
    std::map<std::string, std::string> names;
};
SettingState& State() { return doubles::ResetState<SettingState>(); }
int& Count() { return State().count; }
std::map<std::string, std::string>& Names() { return State().names; }
}  // namespace

void doubles::SetAccountUnread(int count) { Count() = count; }
void doubles::SetUserDisplayName(const std::string& level, const std::string& name) { Names()[level] = name; }

int Setting_GetAccountUnRead(int accountId) {
    host::RecordCall(host::EvKind::Logic, "Setting_GetAccountUnRead",
                     {{"account", std::to_string(accountId)}, {"ret", std::to_string(Count())}});
    return Count();
}

std::string Setting_GetUserDisplayName(std::string level) {
    auto it = Names().find(level);
    std::string name = it == Names().end() ? level : it->second;
    host::RecordCall(host::EvKind::Logic, "Setting_GetUserDisplayName",
                     {{"level", host::Quote(level)}, {"ret", host::Quote(name)}});
    return name;
}
