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
}  // namespace

void doubles::SetAccountUnread(int count) { Count() = count; }

int Setting_GetAccountUnRead(int accountId) {
    host::RecordCall(host::EvKind::Logic, "Setting_GetAccountUnRead",
                     {{"account", std::to_string(accountId)}, {"ret", std::to_string(Count())}});
    return Count();
}

void Setting_OnMsgKeyPress() { host::RecordCall(host::EvKind::Logic, "Setting_OnMsgKeyPress", {}); }
