// Helpers shared by the transfer, conference and park code.
#pragma once

#include "BaseSession.h"

class CAccount;

// Sets (0, 1) or toggles (-1) call control's mute; false when nothing changed.
// The voice module mutes voiceId; the action-URL event names the call.
bool ChangeMute(int mute, int voiceId, CCallInfo* call, CBaseSession* session);
// A call-kind key bound to the session while another is focused focuses it.
bool FocusByCallKindKey(CBaseSession* session, CDssKeyBindSession* key);

// A new call record of the account.
CCallInfo* NewCallRecord(CAccount* account);
// A new session for the call in the routine, with its sponsor, added at the
// end of the list; null when the manager refuses it or the routine cannot be
// entered (the call record is freed then).
CSingleSession* OpenCallSession(CCallInfo* call, ROUTINE_STATE state, void* data, SPONSOR_TYPE type,
                                CSingleSession* sponsor);
