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

// A program start with a time limit: whether it started, its exit code, and
// whether the time ran out (on the phone the child is then killed).
struct SpawnResult {
    bool started = false;
    int exitCode = -1;
    bool timedOut = false;
};
// Recorded with its limit (`spawn "ARGV" timeout=MS`); a time-out or a failed
// start is logged. On the host the reaction answers, never a process.
SpawnResult Spawn(const std::vector<std::string>& argv, int timeoutMs);
}  // namespace plat_proc

namespace host {
void SetSystemReaction(std::function<int(const std::string& command)> fn);
void SetSpawnReaction(std::function<int(const std::vector<std::string>& argv)> fn);
// The answer of a start with a time limit, in place of the plain reaction
// (which otherwise gives the exit code of a started program, 0 without one).
// Cleared by a platform reset.
void SetSpawnOutcome(std::function<plat_proc::SpawnResult(const std::vector<std::string>& argv, int timeoutMs)> fn);
}  // namespace host
