// A library of its own that casts call control's classes, as the DSS-key and
// shared-line libraries do.
#pragma once

class CBaseSession;
class CBaseRoutine;
class CDssKey;

bool ProbeIsSingleSession(CBaseSession* session);
bool ProbeIsParkNotifyRoutine(CBaseRoutine* routine);
bool ProbeIsRingingRoutine(CBaseRoutine* routine);
bool ProbeIsTalkRoutine(CBaseRoutine* routine);
bool ProbeIsLineKey(CDssKey* key);
