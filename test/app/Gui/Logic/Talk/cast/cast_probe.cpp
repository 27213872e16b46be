/*
 * Answers whether a session, routine or key is of one derived class with a dynamic_cast made
 * inside this library, so a match needs the object's type information to agree with the one seen
 * here. A null pointer answers false.
 */
#include "cast_probe.h"

#include "BaseSession.h"
#include "DssKey/dsskey_api.h"
#include "ParkNotifyRoutine.h"
#include "RingingRoutine.h"
#include "TalkRoutine.h"

bool ProbeIsSingleSession(CBaseSession* session) { return dynamic_cast<CSingleSession*>(session) != nullptr; }
bool ProbeIsParkNotifyRoutine(CBaseRoutine* routine) { return dynamic_cast<CParkNotifyRoutine*>(routine) != nullptr; }
bool ProbeIsRingingRoutine(CBaseRoutine* routine) { return dynamic_cast<CRingingRoutine*>(routine) != nullptr; }
bool ProbeIsTalkRoutine(CBaseRoutine* routine) { return dynamic_cast<CTalkRoutine*>(routine) != nullptr; }
bool ProbeIsLineKey(CDssKey* key) { return dynamic_cast<CDssKeyLine*>(key) != nullptr; }
