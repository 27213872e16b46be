#include "cast_probe.h"

#include "BaseSession.h"
#include "ParkNotifyRoutine.h"

bool ProbeIsSingleSession(CBaseSession* session) { return dynamic_cast<CSingleSession*>(session) != nullptr; }
bool ProbeIsParkNotifyRoutine(CBaseRoutine* routine) { return dynamic_cast<CParkNotifyRoutine*>(routine) != nullptr; }
