// Key guard of the GUI application.
#pragma once

#include <string>

#include "rir/rir_msg.h"

bool keyGuard_IsEnable();
bool keyGuard_IsLock();
// Locks (true) or unlocks the keys; keyGuard_IsLock answers it from then on.
void keyGuard_Lock(bool lock);
int keyGuard_GetKeyGuardType();
// Numbers that may be dialled while the keys are locked.
bool keyGuard_IsEmergencyNumber(const std::string& number);
// True when the key guard took the make-call request.
bool keyGuard_ProcessMsg(msgObject* msg);

// The inputs the key guard rules over.
enum KEY_GUARD_MODULE {
    KGM_KEY_INPUT = 1,  // the keys and what a key press opens
};
// True when the module's input may act now (not refused by the key lock).
bool keyGuard_IsEnableModuld(KEY_GUARD_MODULE module, void* data);
