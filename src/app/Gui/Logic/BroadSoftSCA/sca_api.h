// Services of the shared call appearance that call control calls.
#pragma once

// Seizes (true) or releases (false) the appearance of a call record (CCallInfo).
void bsSCA_SeizeLine(void* call, bool seize);

#include "RIRLib.h"

// The 1-based index of the first idle appearance (the table grows when none
// is); 0 without a shared line.
int bsSCA_GetFirstFreeIndex(int accountId);
bool bsSCA_GetLineIndexCallInfo(int accountId, int index, RIR_StringHelper::chReferenceStringT<char>& display,
                                RIR_StringHelper::chReferenceStringT<char>& uri);
bool bsSCA_BeNeedToSeizeLine(int accountId, int index);
// Recomputes the shared-line lamps of the account's line keys.
void bsSCA_UpdateLightInfo(int accountId);
// The 1-based index of the first appearance of the account in that status
// (a BLF_STATUS_CODE); 0 when none is.
int bsSCA_GetFirstIndexByStatus(int status, int accountId);
// Opens the shared-call-appearance status menu of the account; true when it
// opened (a long press of its line key).
bool bsSCA_ShowSCAStatus(int accountId);
