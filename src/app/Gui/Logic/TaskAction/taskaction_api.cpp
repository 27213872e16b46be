/*
 * C entry points that create, run and release task actions. A create function hands out an action
 * holding a reference for the caller, TaskAction_ExecAction passes it to the pool manager, and the
 * matching destroy function gives the reference back. Running an action doesn't consume that
 * reference, so the caller still has to destroy it afterwards.
 */
#include "taskaction_api.h"

#include <new>

#include "FileAction.h"
#include "LdapAction.h"
#include "RingFileAction.h"
#include "TaskActionThread.h"

namespace {
// Accepts null because the nothrow allocations yield null when memory runs out; the caller then
// gets null as well.
template <typename T>
T* Created(T* action) {
    if (!action) return nullptr;
    action->AddRef();
    action->SetCreatFlag(true);
    return action;
}
}  // namespace

extern "C" {

NS_TA::CLocalFileAction* TaskAction_CreateLocalFileAction(const char* localPath) {
    if (!localPath) return nullptr;
    return Created(new (std::nothrow) NS_TA::CLocalFileAction(localPath));
}

NS_TA::CNetworkFileAction* TaskAction_CreateNetworkFileAction(const char* localPath, const char* remoteUrl) {
    if (!localPath || !remoteUrl) return nullptr;
    return Created(new (std::nothrow) NS_TA::CNetworkFileAction(localPath, remoteUrl));
}

NS_TA::CRingFileAction* TaskAction_CreateRingFileAction(const char* remoteUrl) {
    if (!remoteUrl) return nullptr;
    return Created(new (std::nothrow) NS_TA::CRingFileAction(remoteUrl));
}

NS_TA::CLdapAction* TaskAction_CreateLdapAction() { return NS_TA::CreateObject<NS_TA::CLdapAction>(); }

int TaskAction_DestroyLocalFileAction(NS_TA::CLocalFileAction* action) { return action ? action->Release() : 0; }

int TaskAction_DestroyNetworkFileAction(NS_TA::CNetworkFileAction* action) { return action ? action->Release() : 0; }

int TaskAction_DestroyRingFileAction(NS_TA::CRingFileAction* action) { return action ? action->Release() : 0; }

int TaskAction_DestroyLdapAction(NS_TA::CLdapAction* action) { return action ? action->Release() : 0; }

// The cast from void* adjusts nothing, so the pointer must be the address of the action's
// CTaskAction part. The first call also builds the worker pool.
bool TaskAction_ExecAction(void* action) {
    if (!action) return false;
    return NS_TA::CTaskActionThreadManager::GetInstance()->ExecAction(static_cast<NS_TA::CTaskAction*>(action));
}
}
