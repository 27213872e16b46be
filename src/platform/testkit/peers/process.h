// Programs the test peers need (openssl, python3, slapd), started with
// posix_spawn and stopped by their pid. Never through the logic's plat_proc.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace host {
namespace peers {

class Process {
public:
    Process() = default;
    ~Process() { Stop(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // argv[0] is a full path. With captureOut the program's standard output
    // is readable through ReadLine; its standard error goes to ours.
    bool Start(const std::vector<std::string>& argv, bool captureOut = false);
    // One line of the program's output within ms (scaled by the time factor).
    bool ReadLine(std::string& line, int ms);
    bool Running();
    // SIGTERM, then SIGKILL after a while; waits for the pid.
    void Stop();
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffered_;
};

// Runs a program to its end within ms (scaled); true when it exited with 0.
bool RunProgram(const std::vector<std::string>& argv, int ms = 30000);

// Milliseconds scaled by LOGIC_TIME_FACTOR.
int Scaled(int ms);

// A free TCP port of 127.0.0.1 at this moment (bound to 0, read, closed).
int FreePort();
// A TCP socket listening on 127.0.0.1 at a free port, which goes into port;
// -1 when none could be set up.
int ListenLoopback(int backlog, int& port);
// True once a TCP connect to 127.0.0.1:port succeeds within ms (scaled).
bool WaitConnect(int port, int ms);

}  // namespace peers
}  // namespace host
