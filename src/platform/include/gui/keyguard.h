// Key guard of the GUI application.
#pragma once

#include <string>

#include "rir/rir_msg.h"

bool keyGuard_IsEnable();
bool keyGuard_IsLock();
int keyGuard_GetKeyGuardType();
// Numbers that may be dialled while the keys are locked.
bool keyGuard_IsEmergencyNumber(const std::string& number);
// True when the key guard took the make-call request.
bool keyGuard_ProcessMsg(msgObject* msg);
