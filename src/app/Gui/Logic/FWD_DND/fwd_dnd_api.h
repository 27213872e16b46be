// Forward and do-not-disturb: the entry points other subsystems call.
//
// Lines: 0 to 5 name an account, 4369 (0x1111) every account, -1 (where a
// function says so) the default account.
#pragma once

#include <string>

#include "CommonUnits/FeatureCode.h"
#include "RIRLib.h"

// Forward kinds (as a mask, the kinds that are on); 0 asks for any kind.
enum ForwardType { FWD_TYPE_ANY = 0, FWD_TYPE_ALWAYS = 1, FWD_TYPE_BUSY = 2, FWD_TYPE_NO_ANSWER = 4 };

// The settings of one forward kind.
struct FWDElem {
    int enabled = 0;
    std::string target;
    CCodeInfo codes;
    int delay = -1;  // no answer only: rings before the call is forwarded
};

// Started once by the common units: the forward manager, then the DND manager.
int fwd_dnd_Init();

// Forwarding is available at all (neither forbidden nor disabled).
bool fwd_IsForwadActive();
// -1 stands for the default account; kind 0 asks for any kind.
bool fwd_IsForwardOn(int accountId, int type);
// "ForwardMode" is 1 (per-account forward), read at each call.
int fwd_IsCustomMode();
// The kind of that account is controlled by the server.
bool fwd_IsForwardSync(int accountId, ForwardType type);
// Clears the server-controlled flags of the account's kinds; 0 for an id outside 0 to 5.
int fwd_ResetSyncStatus(int accountId);
// A state from the server; delay in rings, used for no answer. 1 when applied.
int fwd_SyncForwardData(int accountId, ForwardType type, int on, const std::string& target, int delay);
// The target of an enabled, locally controlled forward that is allowed; false leaves it empty.
bool fwd_GetCallForwardTarget(int accountId, int type, std::string& target);
bool fwd_BeAllowForwardTo(const char* target);
// The kind's settings in the store in force; null when there are none.
FWDElem* fwd_GetFWDElemData(int accountId, ForwardType type);
// The forward key (0 inactive, 1 handled, 2 a menu page opened).
int fwd_OnProgrammableKeyPress();
int fwd_OnDssKeyPress(int keyIndex, const char* value);
// The action URI's forward settings text ("Forward_always_enable=1&..."): 1
// when every value given is in force afterwards, 0 when refused.
int fwd_SetPhoneCfg(const char* text);
// Appends the forward report of the account (ten lines); 0 for an id outside 0 to 5.
int fwd_GetFwdInfo(RIR_StringHelper::chReferenceStringT<char>& text, int accountId);
int fwd_ForwardIncomingCall(int accountId, int callId, ForwardType type);
int fwd_EnabledFWD();
int fwd_DisabledFWD();
// Multi-forward is not available: both answer 0.
int fwd_UpdateMultiFWD(int index, const char* target);
int fwd_IsMultiFWDOn();

bool dnd_IsDNDActive();
// -1 stands for the default account.
bool dnd_IsDNDOn(int accountId);
// "DndMode" is 1 (per-account DND), read at each call.
bool dnd_IsCustomMode();
bool dnd_IsDNDSync(int accountId);
// Clears the flag that marks the account's DND as controlled by the server;
// 0 for an id outside 0 to 5.
int dnd_ResetSyncStatus(int accountId);
// A state from the server; 1 when applied.
int dnd_SyncDNDData(int accountId, int on);
// The DND key (0 inactive, 1 toggled, 2 a menu page opened).
int dnd_OnProgrammableKeyPress();
int dnd_OnDssKeyPress(int keyIndex);
// 1 when something changed.
int dnd_On(int accountId);
int dnd_Off(int accountId);
int dnd_OnAll();
int dnd_OffAll();
void dnd_EnabledDND();
void dnd_DisabledDND();
