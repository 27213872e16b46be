/*
 * Records each call under its own function's name with the account id, and answers 1 for accounts
 * 0 to 5, otherwise 0.
 */
#include <string>

#include "FWD_DND/fwd_dnd_api.h"
#include "host/recorder.h"

namespace {
int Reset(const char* name, int accountId) {
    host::RecordCall(host::EvKind::Logic, name, {{"account", std::to_string(accountId)}});
    return accountId >= 0 && accountId <= 5 ? 1 : 0;
}
}  // namespace

int fwd_ResetSyncStatus(int accountId) { return Reset("fwd_ResetSyncStatus", accountId); }
int dnd_ResetSyncStatus(int accountId) { return Reset("dnd_ResetSyncStatus", accountId); }
