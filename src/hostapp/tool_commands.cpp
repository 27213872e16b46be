// Script command of the translation tool, a program of its own:
//   tool config-translate ARG...
// phone-host starts the built program as a child process on the script's
// root and waits for it; its standard error passes through, outside the
// transcript. The status shows as "stimulus tool config-translate ARG -> N"
// for expect-reply.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/stimulus.h"
#include "logic_start.h"
#include "plat/plat_fs.h"
#include "script.h"

extern char** environ;

namespace hostapp {

namespace {

const int kWaitMs = 30000;

// The child's exit status; -1 when it did not start, ended by a signal or
// outlived its time (then it is ended).
int RunTool(const std::vector<std::string>& args, std::string& error) {
    std::vector<std::string> words = {CONFIG_TRANSLATE_PROGRAM, "--root", hostfs::Root()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    // Its standard output joins its standard error: the transcript stays ours.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t pid = 0;
    int started = posix_spawn(&pid, CONFIG_TRANSLATE_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        error = "cannot start " CONFIG_TRANSLATE_PROGRAM;
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds((long long)kWaitMs * host::TimeFactor());
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0) {
            error = "lost the tool's process";
            return -1;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            error = "the tool did not end in time";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!WIFEXITED(status)) {
        error = "the tool ended by a signal";
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace

void DefineToolCommands(Script& s) {
    s.Define("tool", [&s](Args& a, std::string& error) {
        if (a.words.empty() || a.words[0] != "config-translate" || !a.fields.empty()) {
            error = "tool config-translate ARG...";
            return false;
        }
        std::vector<std::string> args(a.words.begin() + 1, a.words.end());
        int status = RunTool(args, error);
        if (status < 0) return false;
        std::string line = "tool config-translate";
        for (const std::string& w : args) line += " " + w;
        Note(line + " -> " + std::to_string(status));
        s.SetLastReply(true, status);
        // The tool changed files: the store and the INI cache read them again.
        host::NoteStimulus();
        return true;
    });
}

}  // namespace hostapp
