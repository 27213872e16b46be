/*
 * Starts helper programs with posix_spawn, reads their output, ends them, and offers loopback port
 * helpers for the peers. A Process owns one pid and, when output is captured, the read end of a
 * pipe; Start fills both and Stop gives both back. ReadLine keeps bytes past the line it returns
 * for the next call. Timed waits are measured against a steady-clock deadline stretched by Scaled.
 */
#include "process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "host/host.h"

extern char** environ;

namespace host {
namespace peers {

namespace {
using Clock = std::chrono::steady_clock;

// The pointers borrow from the strings, so the argument list must outlive the spawn; the null
// entry ends the array as posix_spawn requires.
std::vector<char*> Argv(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (const std::string& a : argv) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}
}  // namespace

int Scaled(int ms) { return ms * host::TimeFactor(); }

bool Process::Start(const std::vector<std::string>& argv, bool captureOut) {
    // A second program is refused while pid_ is set; Running or Stop clears it once the first has
    // been reaped.
    if (argv.empty() || pid_ > 0) return false;
    int pipefd[2] = {-1, -1};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (captureOut) {
        // Close-on-exec keeps the pipe's own descriptors out of the child; the copy dup2 makes at
        // 1 does not carry the flag and stays open.
        if (pipe2(pipefd, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
    }
    std::vector<char*> args = Argv(argv);
    int rc = posix_spawn(&pid_, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (captureOut) {
        // Our write end must go, or read would not report end of file after the child exits.
        close(pipefd[1]);
        out_ = pipefd[0];
    }
    if (rc != 0) {
        // After a failed spawn the value in pid_ is unspecified, and Stop would signal it.
        pid_ = -1;
        if (out_ >= 0) close(out_);
        out_ = -1;
        return false;
    }
    return true;
}

bool Process::ReadLine(std::string& line, int ms) {
    auto end = Clock::now() + std::chrono::milliseconds(Scaled(ms));
    while (true) {
        // Held bytes are searched before the clock is read, so a line already buffered is returned
        // even with ms 0.
        size_t nl = buffered_.find('\n');
        if (nl != std::string::npos) {
            line = buffered_.substr(0, nl);
            buffered_.erase(0, nl + 1);
            return true;
        }
        if (out_ < 0) return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p = {out_, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline test above instead of failing
        // here.
        if (poll(&p, 1, (int)left) <= 0) continue;
        char buf[256];
        ssize_t n = read(out_, buf, sizeof buf);
        // End of output gives false, and an unfinished last line stays in buffered_.
        if (n <= 0) return false;
        buffered_.append(buf, (size_t)n);
    }
}

bool Process::Running() {
    if (pid_ <= 0) return false;
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // The exited child is reaped by now, so its number may be reused and must not be signalled
        // later.
        pid_ = -1;
        return false;
    }
    return true;
}

void Process::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        auto end = Clock::now() + std::chrono::milliseconds(Scaled(5000));
        int status;
        // Zero means the child still runs; polling every 10 ms lets it end early within the grace
        // of 5000 ms (before scaling).
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > end) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
    }
    if (out_ >= 0) close(out_);
    out_ = -1;
}

bool RunProgram(const std::vector<std::string>& argv, int ms) {
    std::vector<char*> args = Argv(argv);
    pid_t pid;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Their chatter stays out of the test's output.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return false;
    auto end = Clock::now() + std::chrono::milliseconds(Scaled(ms));
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in addr;
    memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    // Port 0 lets the kernel choose; getsockname reads the choice back.
    if (bind(fd, (sockaddr*)&addr, sizeof addr) == 0 && getsockname(fd, (sockaddr*)&addr, &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

int ListenLoopback(int backlog, int& port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr;
    memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(fd, (sockaddr*)&addr, sizeof addr) != 0 || listen(fd, backlog) != 0 ||
        getsockname(fd, (sockaddr*)&addr, &len) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

bool WaitConnect(int port, int ms) {
    auto end = Clock::now() + std::chrono::milliseconds(Scaled(ms));
    while (Clock::now() < end) {
        // A socket whose connect failed is not reused; each try opens a new one.
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr;
        memset(&addr, 0, sizeof addr);
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons((uint16_t)port);
        bool ok = connect(fd, (sockaddr*)&addr, sizeof addr) == 0;
        close(fd);
        if (ok) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace peers
}  // namespace host
