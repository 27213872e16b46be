// Services of the shared call appearance: call control, the line keys and
// the GUI application call them.
#pragma once

#include "DssKey/dsskey_types.h"
#include "RIRLib.h"

class CAccount;
namespace sca {
struct SCA_CallIn_Info;
}

// Starts the per-account managers and the message handlers (once, at start).
void bsSCA_Init();
// Seizes (true) or releases (false) the appearance of a call record (CCallInfo).
void bsSCA_SeizeLine(void* call, bool seize);
// The 1-based index of the first idle appearance (the table grows when none
// is); 0 without a shared line or before the server told any state.
int bsSCA_GetFirstFreeIndex(int accountId);
// Display and URI of the party on a listed appearance.
bool bsSCA_GetLineIndexCallInfo(int accountId, int index, RIR_StringHelper::chReferenceStringT<char>& display,
                                RIR_StringHelper::chReferenceStringT<char>& uri);
bool bsSCA_BeNeedToSeizeLine(int accountId, int index);
// Recomputes the shared-line lamps of the account's line keys.
void bsSCA_UpdateLightInfo(int accountId);
// The 1-based index of the first listed appearance of the account in that
// status; 0 when none is.
int bsSCA_GetFirstIndexByStatus(BLF_STATUS_CODE status, int accountId);
sca::SCA_CallIn_Info* bsSCA_GetCallInData(int accountId, int index);
// Opens the shared-call-appearance status menu of the account; true when it
// opened (a long press of its line key).
bool bsSCA_ShowSCAStatus(int accountId);
CAccount* bsSCA_NewBSSCACall(CAccount* account);
