// Commands and program starts: recorded, never executed on the host.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plat_proc {
// system(): recorded; the reaction a test installed runs instead; returns its exit code (0 by default).
int System(const char* command);
// Starts a program without a shell and waits for it; its exit code.
int Spawn(const std::vector<std::string>& argv);
}  // namespace plat_proc

namespace host {
void SetSystemReaction(std::function<int(const std::string& command)> fn);
void SetSpawnReaction(std::function<int(const std::vector<std::string>& argv)> fn);
}  // namespace host
