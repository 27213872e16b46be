// Controls of the DSS-key doubles. Every call is recorded as a "logic" event.
#pragma once

#include <string>

#include "DssKey/dsskey_api.h"

namespace doubles {
// dsskey_EHSCtrl answers this (default 0).
void SetEHSCtrlResult(int result);
// DSS keys by absolute index (0 to 29 the phone's line keys); the double owns
// them until the next reset. Every virtual call on one is recorded.
CDssKeyLine* AddLineKey(int index, int account);
CDssKeyBindSession* AddBindKey(int index, DssKey_Type type, const std::string& value, int account);
void RemoveDssKey(int index);
void SetNeedUpdateBlfList(bool need);
}  // namespace doubles
