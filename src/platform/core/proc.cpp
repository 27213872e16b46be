// system() and program starts: recorded, and answered by the reaction a test installed.
#include <map>
#include <mutex>

#include "host/log.h"
#include "host/recorder.h"
#include "internal.h"
#include "plat/plat_proc.h"
#include "rir/rir_sync.h"

namespace host {

namespace {
// Records program starts and system() commands as events, then answers with an installed reaction,
// or with a plain success when there is none; it starts no process itself. The reactions sit in
// one struct behind a mutex. The setters and ResetProc replace them, while System and both Spawn
// forms copy them out under the lock and call the copy after releasing it, so a reaction may
// itself install another or start a program. The event is recorded first, so anything the reaction
// records follows it. The named mutexes at the end share none of this state.
struct Proc {
    std::mutex mu;
    std::function<int(const std::string&)> system;
    std::function<int(const std::vector<std::string>&)> spawn;
    std::function<plat_proc::SpawnResult(const std::vector<std::string>&, int)> outcome;
};
Proc& P() {
    static Proc* p = new Proc();
    return *p;
}
}  // namespace

void SetSystemReaction(std::function<int(const std::string& command)> fn) {
    std::lock_guard<std::mutex> lk(P().mu);
    P().system = std::move(fn);
}

void SetSpawnReaction(std::function<int(const std::vector<std::string>& argv)> fn) {
    std::lock_guard<std::mutex> lk(P().mu);
    P().spawn = std::move(fn);
}

void SetSpawnOutcome(std::function<plat_proc::SpawnResult(const std::vector<std::string>& argv, int timeoutMs)> fn) {
    std::lock_guard<std::mutex> lk(P().mu);
    P().outcome = std::move(fn);
}

void ResetProc() {
    std::lock_guard<std::mutex> lk(P().mu);
    P().system = nullptr;
    P().spawn = nullptr;
    P().outcome = nullptr;
}

}  // namespace host

namespace plat_proc {

int System(const char* command) {
    std::string cmd = command ? command : "";
    host::Event e;
    e.kind = host::EvKind::System;
    e.text = cmd;
    host::Record(e);
    std::function<int(const std::string&)> fn;
    {
        std::lock_guard<std::mutex> lk(host::P().mu);
        fn = host::P().system;
    }
    return fn ? fn(cmd) : 0;
}

namespace {
void RecordSpawn(const std::vector<std::string>& argv, int timeoutMs) {
    host::Event e;
    e.kind = host::EvKind::Spawn;
    for (size_t i = 0; i < argv.size(); ++i) e.text += (i ? " " : "") + argv[i];
    // The one-argument Spawn passes 0, so its line carries no timeout.
    if (timeoutMs > 0) e.args.emplace_back("timeout", std::to_string(timeoutMs));
    host::Record(e);
}
}  // namespace

int Spawn(const std::vector<std::string>& argv) {
    RecordSpawn(argv, 0);
    std::function<int(const std::vector<std::string>&)> fn;
    {
        std::lock_guard<std::mutex> lk(host::P().mu);
        fn = host::P().spawn;
    }
    return fn ? fn(argv) : 0;
}

SpawnResult Spawn(const std::vector<std::string>& argv, int timeoutMs) {
    RecordSpawn(argv, timeoutMs);
    std::function<int(const std::vector<std::string>&)> plain;
    std::function<SpawnResult(const std::vector<std::string>&, int)> outcome;
    {
        std::lock_guard<std::mutex> lk(host::P().mu);
        plain = host::P().spawn;
        outcome = host::P().outcome;
    }
    SpawnResult r;
    // An outcome reaction wins over the plain one and decides started and timedOut itself. Without
    // it the start counts as done, and just the exit code comes from the plain reaction.
    if (outcome) {
        r = outcome(argv, timeoutMs);
    } else {
        r.started = true;
        r.exitCode = plain ? plain(argv) : 0;
    }
    const std::string program = argv.empty() ? "" : argv[0];
    if (!r.started) {
        host::LogLine("proc", 3, "cannot start \"" + program + "\"");
    } else if (r.timedOut) {
        host::LogLine("proc", 3, "\"" + program + "\" still running after " + std::to_string(timeoutMs) + " ms, killed");
    }
    return r;
}

}  // namespace plat_proc

chMutex::chMutex(const char* name) {
    static std::mutex mapMu;
    static auto* byName = new std::map<std::string, std::recursive_mutex>();
    std::lock_guard<std::mutex> lk(mapMu);
    // Equal names share one recursive mutex, and null counts as "". Map nodes do not move, so the
    // pointer stays valid as more names are added.
    m_mutex = &(*byName)[name ? name : ""];
}

void chMutex::Lock() { m_mutex->lock(); }
void chMutex::Unlock() { m_mutex->unlock(); }
