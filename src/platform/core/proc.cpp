// system() and program starts: recorded, and answered by the reaction a test installed.
#include <map>
#include <mutex>

#include "host/recorder.h"
#include "internal.h"
#include "plat/plat_proc.h"
#include "rir/rir_sync.h"

namespace host {

namespace {
struct Proc {
    std::mutex mu;
    std::function<int(const std::string&)> system;
    std::function<int(const std::vector<std::string>&)> spawn;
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

void ResetProc() {
    std::lock_guard<std::mutex> lk(P().mu);
    P().system = nullptr;
    P().spawn = nullptr;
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

int Spawn(const std::vector<std::string>& argv) {
    host::Event e;
    e.kind = host::EvKind::Spawn;
    for (size_t i = 0; i < argv.size(); ++i) e.text += (i ? " " : "") + argv[i];
    host::Record(e);
    std::function<int(const std::vector<std::string>&)> fn;
    {
        std::lock_guard<std::mutex> lk(host::P().mu);
        fn = host::P().spawn;
    }
    return fn ? fn(argv) : 0;
}

}  // namespace plat_proc

chMutex::chMutex(const char* name) {
    static std::mutex mapMu;
    static auto* byName = new std::map<std::string, std::recursive_mutex>();
    std::lock_guard<std::mutex> lk(mapMu);
    m_mutex = &(*byName)[name ? name : ""];
}

void chMutex::Lock() { m_mutex->lock(); }
void chMutex::Unlock() { m_mutex->unlock(); }
