// Double of the settings service that call control calls.
#include <string>

#include "Setting/setting_api.h"
#include "double_support.h"
#include "host/host.h"
#include "host/recorder.h"
#include "setting_doubles.h"

namespace {
// One ResetState object holds both answers and returns to zeros at each platform reset. The two
// are independent: after SetAccountUnread(2) alone, Setting_GetTotalUnReadMessage still answers 0.
struct Unread {
    int count = 0;
    int total = 0;
};
int& Count() { return doubles::ResetState<Unread>().count; }
int& Total() { return doubles::ResetState<Unread>().total; }
}  // namespace

void doubles::SetAccountUnread(int count) { Count() = count; }
void doubles::SetTotalUnread(int count) { Total() = count; }

int Setting_GetTotalUnReadMessage() {
    host::RecordCall(host::EvKind::Logic, "Setting_GetTotalUnReadMessage", {{"ret", std::to_string(Total())}});
    return Total();
}

// The account id is recorded but does not choose the answer, so accounts 0 and 5 get the same
// count.
int Setting_GetAccountUnRead(int accountId) {
    host::RecordCall(host::EvKind::Logic, "Setting_GetAccountUnRead",
                     {{"account", std::to_string(accountId)}, {"ret", std::to_string(Count())}});
    return Count();
}

void Setting_OnMsgKeyPress() { host::RecordCall(host::EvKind::Logic, "Setting_OnMsgKeyPress", {}); }
