// The INI-section monitor: registrations by thread, polled once per stimulus
// epoch from the pump, delivered on the registering thread.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/stimulus.h"
#include "ini_store.h"
#include "internal.h"
#include "plat/plat_ini.h"
#include "rir/rir_registry.h"

namespace host {

namespace {

struct Monitor {
    uint64_t serial;
    const RIR_RegistryHelper::chRegistryMonitor* owner;
    std::string file, section, thread;
    std::function<int()> handler;
    std::string content;
    uint64_t gen = 0;  // of the document the content was taken from
};

struct Monitors {
    std::mutex mu;
    std::vector<Monitor> regs;
    uint64_t nextSerial = 1;
    // The pump's fast path: nothing registered, or this epoch polled.
    std::atomic<size_t> count{0};
    std::atomic<uint64_t> polledEpoch{0};
    std::mutex pollMu;  // one poll at a time
};

Monitors& M() {
    static Monitors* m = [] {
        auto* s = new Monitors();
        AddResetHook([s] {
            std::lock_guard<std::mutex> lk(s->mu);
            s->regs.clear();
            s->count = 0;
            s->polledEpoch = 0;
        });
        return s;
    }();
    return *m;
}

// Runs the handler of a registration on the thread the change was posted
// to, unless the registration ended meanwhile.
class Relay : public RIR_MsgQueueHelper::chMsgProcesser {
public:
    int TryThreadMessage(msgObject& msg) override {
        std::function<int()> fn;
        {
            std::lock_guard<std::mutex> lk(M().mu);
            for (const Monitor& r : M().regs)
                if (r.serial == (uint64_t)msg.wParam) fn = r.handler;
        }
        return fn ? fn() : 0;
    }
};

Relay* TheRelay() {
    static Relay* r = new Relay();
    return r;
}

// Thread message of a section change (never recorded: the handler's own
// effects are).
constexpr UINT kSectionChanged = 0x8122;

}  // namespace

void PollRegistryMonitors() {
    Monitors& m = M();
    uint64_t epoch = StimulusEpoch();
    if (m.count.load(std::memory_order_acquire) == 0 ||
        m.polledEpoch.load(std::memory_order_acquire) == epoch)
        return;
    std::unique_lock<std::mutex> poll(m.pollMu, std::try_to_lock);
    if (!poll.owns_lock()) return;
    std::vector<Monitor> regs;
    {
        std::lock_guard<std::mutex> lk(m.mu);
        if (m.regs.empty() || m.polledEpoch == epoch) return;
        m.polledEpoch = epoch;
        regs = m.regs;
    }
    for (Monitor& r : regs) {
        std::string now;
        uint64_t gen = r.gen;
        if (!plat_ini::SectionText(r.file, r.section, gen, now)) continue;
        bool changed = now != r.content;
        {
            std::lock_guard<std::mutex> lk(m.mu);
            bool alive = false;
            for (Monitor& live : m.regs)
                if (live.serial == r.serial) {
                    live.content = now;
                    live.gen = gen;
                    alive = true;
                }
            if (!alive || !changed) continue;
        }
        msgObject msg(kSectionChanged, (WPARAM)r.serial, 0);
        msg.m_delivery = msgObject::Delivery::Proxy;
        msg.m_proxy = TheRelay();
        msg.m_from = "registry";
        CoreLock lk;
        if (ThreadCore* c = FindCore(lk, r.thread)) Enqueue(lk, c, std::move(msg));
    }
}

}  // namespace host

namespace RIR_RegistryHelper {

chRegistryMonitor::~chRegistryMonitor() { UnregisterMonitors(); }

bool chRegistryMonitor::RegisterMonitor(const char* file, const char* section, std::function<int()> handler) {
    if (!file || !section || !handler || !plat_ini::ValidSection(section) || !plat_ini::Usable(file))
        return false;
    host::Monitor r{0, this, file, section, host::CurrentThreadName(), std::move(handler), "", 0};
    plat_ini::SectionText(r.file, r.section, r.gen, r.content);
    std::lock_guard<std::mutex> lk(host::M().mu);
    r.serial = host::M().nextSerial++;
    host::M().regs.push_back(std::move(r));
    host::M().count = host::M().regs.size();
    return true;
}

void chRegistryMonitor::UnregisterMonitors() {
    std::lock_guard<std::mutex> lk(host::M().mu);
    auto& regs = host::M().regs;
    for (auto it = regs.begin(); it != regs.end();) it = it->owner == this ? regs.erase(it) : it + 1;
    host::M().count = regs.size();
}

}  // namespace RIR_RegistryHelper
