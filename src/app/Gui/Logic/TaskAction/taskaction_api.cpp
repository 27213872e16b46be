#include "taskaction_api.h"

#include <new>

#include "FileAction.h"
#include "TaskActionThread.h"

namespace {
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

int TaskAction_DestroyLocalFileAction(NS_TA::CLocalFileAction* action) { return action ? action->Release() : 0; }

int TaskAction_DestroyNetworkFileAction(NS_TA::CNetworkFileAction* action) { return action ? action->Release() : 0; }

bool TaskAction_ExecAction(void* action) {
    if (!action) return false;
    return NS_TA::CTaskActionThreadManager::GetInstance()->ExecAction(static_cast<NS_TA::CTaskAction*>(action));
}
}
