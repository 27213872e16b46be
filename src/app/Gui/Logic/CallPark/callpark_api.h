// Services of the call-park service (XSI) that call control calls.
#pragma once

#include "RIRLib.h"

// Asks the server to deliver the call parked at the extension to this phone.
void callPark_RetrieveCallPark(const RIR_StringHelper::chReferenceStringT<char>& extension, int accountId);
void callPark_CallPark(int localCallId, const RIR_StringHelper::chReferenceStringT<char>& target,
                       const RIR_StringHelper::chReferenceStringT<char>& remoteNumber, int accountId);
void callPark_GroupCallPark(int localCallId, const RIR_StringHelper::chReferenceStringT<char>& remoteNumber,
                            int accountId);
// Builds the manager, which registers its message handler.
void callPark_Init();
