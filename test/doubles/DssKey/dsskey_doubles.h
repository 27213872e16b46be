// Controls of the DSS-key doubles: the key classes not built yet stand in
// through the creation functions of the key sets' factory, each virtual call
// recorded as a "logic" event "<class>::<call> key=<index> ...".
#pragma once

#include <string>

#include "DssKey/dsskey_api.h"

namespace doubles {
// What a stand-in's press answers (default false).
void SetStandInPressResult(bool handled);
}  // namespace doubles
