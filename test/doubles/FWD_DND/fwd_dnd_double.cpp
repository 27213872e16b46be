/*
 * Answers forward and do-not-disturb queries from one state that tests fill through the setters,
 * and records the queries as they come. Setters and queries reach that state through FD(), which
 * installs the reset hook on first use. The two sync-status resets stand apart: they leave the
 * state alone and answer by account range only.
 */
#include <string>

#include "FWD_DND/fwd_dnd_api.h"
#include "host/recorder.h"

namespace {
int Reset(const char* name, int accountId) {
    host::RecordCall(host::EvKind::Logic, name, {{"account", std::to_string(accountId)}});
    // Accounts 0 to 5 answer 1; -1 or 6 answers 0, though the call is still recorded.
    return accountId >= 0 && accountId <= 5 ? 1 : 0;
}
}  // namespace

int fwd_ResetSyncStatus(int accountId) { return Reset("fwd_ResetSyncStatus", accountId); }
int dnd_ResetSyncStatus(int accountId) { return Reset("dnd_ResetSyncStatus", accountId); }

#include <map>

#include "fwd_dnd_doubles.h"
#include "host/host.h"

namespace {
// Forwards and their sync flags are keyed by account and kind together, DND by account alone. A
// missing entry counts as off or not synced.
struct FwdDndState {
    bool fwdActive = true, dndActive = true, customMode = false;
    std::map<std::pair<int, int>, FWDElem> forwards;  // (account, kind)
    std::map<std::pair<int, int>, bool> fwdSync;
    std::map<int, bool> dnd, dndSync;
    std::string blockedPrefix;
};
FwdDndState g_fd;
bool g_fdHooked = false;

FwdDndState& FD() {
    if (!g_fdHooked) {
        g_fdHooked = true;
        // Assigning a fresh state restores the defaults and empties the maps, so element pointers
        // handed out earlier are invalid after a reset.
        host::AddResetHook([] { g_fd = FwdDndState(); });
    }
    return g_fd;
}

// Adds "ret" after the caller's arguments and returns the same value, so event and answer can't
// differ.
bool Answer(const char* name, bool v, std::vector<std::pair<std::string, std::string>> args = {}) {
    args.push_back({"ret", v ? "1" : "0"});
    host::RecordCall(host::EvKind::Logic, name, std::move(args));
    return v;
}
std::string N(int v) { return std::to_string(v); }
}  // namespace

void doubles::SetForwardActive(bool active) { FD().fwdActive = active; }
void doubles::SetForward(int accountId, int type, bool on, const std::string& target, int ringCount) {
    // operator[] creates the entry or reuses an existing one; all three fields are overwritten, so
    // a second call leaves nothing of the first.
    FWDElem& e = FD().forwards[{accountId, type}];
    e.enabled = on;
    e.target = target;
    e.ringCount = ringCount;
}
void doubles::SetForwardSync(int accountId, int type, bool sync) { FD().fwdSync[{accountId, type}] = sync; }
void doubles::SetForwardBlockedPrefix(const std::string& prefix) { FD().blockedPrefix = prefix; }
void doubles::SetDNDActive(bool active) { FD().dndActive = active; }
void doubles::SetDND(int accountId, bool on) { FD().dnd[accountId] = on; }
void doubles::SetDNDSync(int accountId, bool sync) { FD().dndSync[accountId] = sync; }
void doubles::SetDNDCustomMode(bool custom) { FD().customMode = custom; }

bool fwd_IsForwadActive() { return Answer("fwd_IsForwadActive", FD().fwdActive); }

// Type 0 asks about any kind. With only kind 2 enabled on account 1, types 0 and 2 answer true and
// type 3 false. While forwarding is inactive the answer is false whatever is set.
bool fwd_IsForwardOn(int accountId, int type) {
    bool on = false;
    if (FD().fwdActive)
        for (const auto& f : FD().forwards)
            if (f.first.first == accountId && f.second.enabled && (type == 0 || f.first.second == type)) on = true;
    return Answer("fwd_IsForwardOn", on, {{"account", N(accountId)}, {"type", N(type)}});
}

bool fwd_IsForwardSync(int accountId, ForwardType type) {
    auto it = FD().fwdSync.find({accountId, (int)type});
    return Answer("fwd_IsForwardSync", it != FD().fwdSync.end() && it->second,
                  {{"account", N(accountId)}, {"type", N((int)type)}});
}

bool fwd_BeAllowForwardTo(const char* target) {
    const std::string& prefix = FD().blockedPrefix;
    // With the prefix "00", "0049" is refused, while "1200" and the shorter "0" are allowed. A
    // null target or an empty prefix is allowed too.
    bool allowed = !target || prefix.empty() || std::string(target).compare(0, prefix.size(), prefix) != 0;
    return Answer("fwd_BeAllowForwardTo", allowed, {{"target", host::Quote(target ? target : "")}});
}

bool fwd_GetCallForwardTarget(int accountId, int type, std::string& target) {
    // Cleared first, so a caller that reuses its string doesn't keep an old target when the answer
    // is false.
    target.clear();
    auto it = FD().forwards.find({accountId, type});
    auto sync = FD().fwdSync.find({accountId, type});
    // The order matters: the end() check guards the reads after it, and fwd_BeAllowForwardTo comes
    // last because it records an event of its own. That event appears only when the forward is
    // active, enabled, not synced and has a target, and it precedes this function's event. Type 0
    // isn't a wildcard here; the key must match exactly.
    bool ok = FD().fwdActive && it != FD().forwards.end() && it->second.enabled &&
              !(sync != FD().fwdSync.end() && sync->second) && !it->second.target.empty() &&
              fwd_BeAllowForwardTo(it->second.target.c_str());
    if (ok) target = it->second.target;
    return Answer("fwd_GetCallForwardTarget", ok,
                  {{"account", N(accountId)}, {"type", N(type)}, {"target", host::Quote(target)}});
}

// Returns a pointer into the map, so writing through it changes what later queries answer. It
// stays valid while other entries are added, but not past a reset. A disabled forward is still
// returned; null means none was set for that account and kind.
FWDElem* fwd_GetFWDElemData(int accountId, ForwardType type) {
    auto it = FD().forwards.find({accountId, (int)type});
    host::RecordCall(host::EvKind::Logic, "fwd_GetFWDElemData", {{"account", N(accountId)}, {"type", N((int)type)}});
    return it == FD().forwards.end() ? nullptr : &it->second;
}

bool dnd_IsDNDActive() { return Answer("dnd_IsDNDActive", FD().dndActive); }
bool dnd_IsDNDOn(int accountId) {
    auto it = FD().dnd.find(accountId);
    // An account's DND counts only while DND is active as a whole; dnd_IsDNDSync below doesn't
    // look at that switch.
    return Answer("dnd_IsDNDOn", FD().dndActive && it != FD().dnd.end() && it->second, {{"account", N(accountId)}});
}
bool dnd_IsDNDSync(int accountId) {
    auto it = FD().dndSync.find(accountId);
    return Answer("dnd_IsDNDSync", it != FD().dndSync.end() && it->second, {{"account", N(accountId)}});
}
bool dnd_IsCustomMode() { return Answer("dnd_IsCustomMode", FD().customMode); }
