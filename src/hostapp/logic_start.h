// Start-up and shutdown of the logic libraries, in the GUI application's order.
#pragma once

#include "script.h"

namespace hostapp {
// "start [not-ready]" and the commands of the landed subsystems.
void DefineLogicCommands(Script& s);
// The final functions in reverse order of the start-up (only when started).
void StopLogic();
// Configuration, INI and device-layer commands (config, config-account,
// config-change, config-read, expect-config, ini, expect-ini, net).
void DefinePlatformModuleCommands(Script& s);
// "voice ..." commands of the voice channel (none without the library).
void DefineVoiceCommands(Script& s);
// The rows of "call FUNCTION ..." and the "key" command of call control (only
// with the library).
void DefineTalkCommands(Script& s);
// The rows of the common units and "status-list" (only with the library).
void DefineCommonUnitsCommands(Script& s);
// "blf-status" and rows of the "call" command for the DSS keys (only with the
// library).
void DefineDsskeyCommands(Script& s);
// Rows of the "call" command for forward and DND (fwd_dnd_commands.cpp).
void DefineForwardDndCommands(Script& s);
// "xsi ..." (the XSI server) and the rows of call park (callpark_commands.cpp).
void DefineCallParkCommands(Script& s);
// Rows of the "call" command for the BroadWorks services and the Anywhere
// locations (bw_call_control_commands.cpp).
void DefineBWCallControlCommands(Script& s);
void DefineXmlBrowserCommands(Script& s);
void StopCallPark();
void DefineBluetoothCommands(Script& s);
void DefineSettingCommands(Script& s);
void DefineDirectoryCommands(Script& s);
// Rows of the "call" command for the remote phonebooks (remote_phonebook_commands.cpp).
void DefineRemotePhonebookCommands(Script& s);
// Rows of the "call" command for shared call appearance (sca_commands.cpp).
void DefineScaCommands(Script& s);
// "http start|serve": a scripted HTTP server on loopback (http_commands.cpp).
void DefineHttpCommands(Script& s);
void StopHttp();
// Rows of the "call" command for zero-touch provisioning (zero_commands.cpp).
void DefineZeroCommands(Script& s);
void StopZero();
// Rows of the "call" command for the action URL (action_url_commands.cpp).
void DefineActionUrlCommands(Script& s);
// "tool config-translate ARG..." (tool_commands.cpp).
void DefineToolCommands(Script& s);
}  // namespace hostapp
