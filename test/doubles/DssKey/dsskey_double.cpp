// dsskey_EHSCtrl: the voice channel's, until the expansion-module driver exists.
#include <atomic>
#include <string>

#include "DssKey/dsskey_api.h"
#include "dsskey_doubles.h"
#include "host/host.h"
#include "host/recorder.h"

namespace {
std::atomic<int> g_result{0};
std::atomic<bool> g_hooked{false};

void Hook() {
    if (g_hooked.exchange(true)) return;
    host::AddResetHook([] { g_result = 0; });
}
}  // namespace

void doubles::SetEHSCtrlResult(int result) {
    Hook();
    g_result = result;
}

int dsskey_EHSCtrl(int port, int operation) {
    Hook();
    host::RecordCall(host::EvKind::Logic, "dsskey_EHSCtrl",
                     {{"port", std::to_string(port)}, {"op", std::to_string(operation)}});
    return g_result;
}
