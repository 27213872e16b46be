// Services of the call-park service (XSI) that call control calls.
#pragma once

#include "RIRLib.h"

// Asks the server to deliver the call parked at the extension to this phone.
void callPark_RetrieveCallPark(const RIR_StringHelper::chReferenceStringT<char>& extension, int accountId);
