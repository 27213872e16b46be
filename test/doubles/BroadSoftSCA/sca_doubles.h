// Controls of the shared-call-appearance doubles. Every call is recorded as a
// "logic" event.
#pragma once

namespace doubles {
// The first free appearance of every account (default 0, none free) and
// whether an appearance must be seized first (default yes).
void SetSCAFreeIndex(int index);
void SetSCANeedSeize(bool need);
// What bsSCA_GetFirstIndexByStatus answers (default 0, none).
void SetSCAIndexByStatus(int index);
// Whether bsSCA_ShowSCAStatus opens the status menu (default no).
void SetSCAShowStatus(bool opens);
}  // namespace doubles
