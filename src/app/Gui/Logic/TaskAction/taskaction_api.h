// The flat entry of the task-action layer, used by every library that runs background work.
#pragma once

namespace NS_TA {
class CLocalFileAction;
class CNetworkFileAction;
class CRingFileAction;
class CLdapAction;
}  // namespace NS_TA

extern "C" {
// New actions with one reference and the create flag set; null for a null text.
NS_TA::CLocalFileAction* TaskAction_CreateLocalFileAction(const char* localPath);
NS_TA::CNetworkFileAction* TaskAction_CreateNetworkFileAction(const char* localPath, const char* remoteUrl);
NS_TA::CRingFileAction* TaskAction_CreateRingFileAction(const char* remoteUrl);
NS_TA::CLdapAction* TaskAction_CreateLdapAction();
// Release of the action; 0 for null.
int TaskAction_DestroyLocalFileAction(NS_TA::CLocalFileAction* action);
int TaskAction_DestroyNetworkFileAction(NS_TA::CNetworkFileAction* action);
int TaskAction_DestroyRingFileAction(NS_TA::CRingFileAction* action);
int TaskAction_DestroyLdapAction(NS_TA::CLdapAction* action);
// Runs a synchronous action at once, queues an asynchronous one; false for null.
bool TaskAction_ExecAction(void* action);
}
