/*
 * Answers path mapping, status, ring and sync calls without doing their work: each call leaves a
 * "logic" event through Rec. Only the path mapping keeps state, a map filled by SetHide2Real and
 * emptied at the platform reset.
 */
#include <map>
#include <string>

#include "CommonUnits/common_units_api.h"
#include "doubles.h"
#include "host/host.h"
#include "host/recorder.h"

namespace {
std::map<std::string, std::string> g_hide2Real;
bool g_hooked = false;

// g_hooked is never cleared, so the single registration serves later resets too.
void Hook() {
    if (g_hooked) return;
    g_hooked = true;
    host::AddResetHook([] { g_hide2Real.clear(); });
}

void Rec(const char* name, std::vector<std::pair<std::string, std::string>> args = {}) {
    Hook();
    host::RecordCall(host::EvKind::Logic, name, std::move(args));
}
}  // namespace

void doubles::SetHide2Real(const std::string& from, const std::string& to) {
    Hook();
    g_hide2Real[from] = to;
}

// The event is recorded before the lookup, so it shows the path asked for; the mapped one goes out
// both through the reference and as the result.
std::string CommonUnits_Hide2Real(std::string& path, PHFileType type) {
    Rec("CommonUnits_Hide2Real", {{"path", host::Quote(path)}, {"type", std::to_string((int)type)}});
    auto it = g_hide2Real.find(path);
    if (it != g_hide2Real.end()) path = it->second;
    return path;
}

void CommonUnits_AddStatus(int statusId, const std::string& text) {
    Rec("CommonUnits_AddStatus", {{"status", std::to_string(statusId)}, {"text", host::Quote(text)}});
}
void CommonUnits_RemoveStatus(int statusId) { Rec("CommonUnits_RemoveStatus", {{"status", std::to_string(statusId)}}); }
void Bluetooth_HSPlayRing() { Rec("Bluetooth_HSPlayRing"); }
void Bluetooth_HSStopRing() { Rec("Bluetooth_HSStopRing"); }

// A non-null data must point to at least one readable unsigned, recorded as "kind"; null leaves
// that entry out.
int CommonUnits_SyncToServer(int type, int account, void* data) {
    std::vector<std::pair<std::string, std::string>> args = {{"type", std::to_string(type)},
                                                             {"line", std::to_string(account)}};
    if (data) args.push_back({"kind", std::to_string(*(const unsigned*)data)});
    Rec("CommonUnits_SyncToServer", std::move(args));
    return 1;
}
