// Script commands of the task-action layer.
#pragma once

#include "script.h"

namespace hostapp {
// "taskaction read PATH", "taskaction write PATH TEXT", "taskaction xmlparse PATH".
void DefineTaskActionCommands(Script& s);
// Drops the host program's receiver and shuts the worker pool down.
void StopTaskAction();
}  // namespace hostapp
