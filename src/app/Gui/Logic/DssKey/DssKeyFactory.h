// The creation functions of the key classes, one per family; the set's
// factory hands each key type to its family's function.
#pragma once

#include "dsskey_types.h"

class CDssKey;

// Line keys (15).
CDssKey* dsskey_CreateLineKey(DssKey_Type type);
// Monitored-extension keys: intercom 14, BLF 16, BLF list 39.
CDssKey* dsskey_CreateMonitorKey(DssKey_Type type);
// Dialling, pickup and paging keys: 9, 12, 13, 23, 24, 55.
CDssKey* dsskey_CreateDialKey(DssKey_Type type);
// The call-park key (10), with the dialling keys.
CDssKey* dsskey_CreateCallParkKey(DssKey_Type type);
// Call-feature keys: 0, 1, 2, 3, 4, 5, 7, 8, 11, 18, 19, 20, 25, 35, 40.
CDssKey* dsskey_CreateFeatureKey(DssKey_Type type);
// Menu, directory and screen keys: 22, 27, 34, 38, 41, 45, 46, 50, 56, 61.
CDssKey* dsskey_CreateScreenKey(DssKey_Type type);
// The URL key (17).
CDssKey* dsskey_CreateURLKey(DssKey_Type type);
// Call-centre keys: 42, 57, 58, 59, 60.
CDssKey* dsskey_CreateCallCentreKey(DssKey_Type type);
