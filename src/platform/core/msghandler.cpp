// Message-handler service of "app_Dalmor".
#include <memory>
#include <vector>

#include "internal.h"
#include "msghandler/rir_msg_handler.h"

namespace host {

namespace {

// Both ends of the range are included. Copies share the alive flag, so a dispatch holding a copy
// still learns that the registration was removed from the list.
struct Registration {
    UINT first, last;
    RirMsgHandleFunc fn;
    std::shared_ptr<bool> alive;
};

struct Handlers {
    std::vector<Registration> regs;
    std::function<void(msgObject&)> guiSink;
};

Handlers& H() {
    static Handlers* h = new Handlers();
    return *h;
}

}  // namespace

void DispatchToHandlers(msgObject& msg) {
    // A snapshot: a handler unregistered meanwhile is skipped, one registered
    // meanwhile first sees the next message.
    std::vector<Registration> snapshot;
    {
        CoreLock lk;
        for (const Registration& r : H().regs)
            if (msg.message >= r.first && msg.message <= r.last) snapshot.push_back(r);
    }
    // The lock is taken again for each flag check and released before the call. It is not
    // recursive, and a handler that registers or unregisters takes it itself.
    for (const Registration& r : snapshot) {
        {
            CoreLock lk;
            if (!*r.alive) continue;
        }
        r.fn(msg);
    }
}

void DispatchToGuiSink(msgObject& msg) {
    std::function<void(msgObject&)> fn;
    {
        // The sink is copied under the lock and called after its release, so it may call
        // SetGuiSink itself.
        CoreLock lk;
        fn = H().guiSink;
    }
    if (fn) fn(msg);
}

void SetGuiSink(std::function<void(msgObject&)> fn) {
    CoreLock lk;
    H().guiSink = std::move(fn);
}

size_t HandlerRegistrationCount() {
    CoreLock lk;
    return H().regs.size();
}

void ResetMsgHandlers() {
    CoreLock lk;
    // Clearing the list alone would not stop a dispatch already walking its snapshot; the flags
    // make it skip the handlers not yet reached. The GUI sink stays set.
    for (Registration& r : H().regs) *r.alive = false;
    H().regs.clear();
}

}  // namespace host

bool RirMsgHandler_RegisterMsgHandle(UINT first, UINT last, RirMsgHandleFunc handler) {
    if (!handler || first > last) return false;
    host::CoreLock lk;
    // Repeating an identical registration succeeds without adding one, so a single unregister
    // removes it. Overlapping ranges count as different: with 10-20 and 15-30 on one handler,
    // message 17 calls it twice.
    for (const auto& r : host::H().regs)
        if (r.first == first && r.last == last && r.fn == handler) return true;
    host::H().regs.push_back({first, last, handler, std::make_shared<bool>(true)});
    return true;
}

// Range and handler must match a registration exactly; 10-15 does not shrink or remove 10-20, and
// the result is then false.
bool RirMsgHandler_UnregisterMsgHandle(UINT first, UINT last, RirMsgHandleFunc handler) {
    host::CoreLock lk;
    auto& v = host::H().regs;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->first == first && it->last == last && it->fn == handler) {
            *it->alive = false;
            v.erase(it);
            return true;
        }
    return false;
}

bool RirMsgHandler_NotifyApp(bool flag, UINT id, WPARAM w, LPARAM l) {
    return host::NotifyDalmor(flag, id, w, l, 0, nullptr);
}

bool RirMsgHandler_NotifyAppEx(bool flag, UINT id, WPARAM w, LPARAM l, int size, const void* data) {
    return host::NotifyDalmor(flag, id, w, l, size, data);
}
