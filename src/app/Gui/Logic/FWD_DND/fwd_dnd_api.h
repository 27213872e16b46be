// Services of forward and do-not-disturb that other subsystems call.
#pragma once

// Clears the flags that mark the account's forward kinds as controlled by the
// server; 0 for an account id outside 0 to 5.
int fwd_ResetSyncStatus(int accountId);
// Clears the flag that marks the account's DND as controlled by the server.
int dnd_ResetSyncStatus(int accountId);
