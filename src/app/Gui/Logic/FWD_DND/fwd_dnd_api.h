// Services of forward and do-not-disturb that other subsystems call.
#pragma once

// Clears the flags that mark the account's forward kinds as controlled by the
// server; 0 for an account id outside 0 to 5.
int fwd_ResetSyncStatus(int accountId);
// Clears the flag that marks the account's DND as controlled by the server.
int dnd_ResetSyncStatus(int accountId);

#include <string>

// Forward kinds; 0 asks for any kind.
enum ForwardType { FWD_TYPE_ANY = 0, FWD_TYPE_ALWAYS = 1, FWD_TYPE_BUSY = 2, FWD_TYPE_NO_ANSWER = 4 };

// The forward record of one kind for an account.
struct FWDElem {
    bool enabled = false;
    std::string target;
    int ringCount = -1;  // no-answer rings, -1 unset
};

// Forwarding is available at all (neither forbidden nor disabled).
bool fwd_IsForwadActive();
// -1 stands for the default account; type 0 asks for any kind.
bool fwd_IsForwardOn(int accountId, int type);
bool fwd_IsForwardSync(int accountId, ForwardType type);
// Forward is kept per account (custom mode) rather than phone-wide.
bool fwd_IsCustomMode();
// The target of an enabled, locally controlled forward that is allowed; false leaves it empty.
bool fwd_GetCallForwardTarget(int accountId, int type, std::string& target);
bool fwd_BeAllowForwardTo(const char* target);
FWDElem* fwd_GetFWDElemData(int accountId, ForwardType type);

bool dnd_IsDNDActive();
bool dnd_IsDNDOn(int accountId);
bool dnd_IsDNDSync(int accountId);
bool dnd_IsCustomMode();
