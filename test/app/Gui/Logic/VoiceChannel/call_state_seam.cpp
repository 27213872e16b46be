/*
 * Lets a test choose what talkLogic_IsPlayKeyDTMF answers, records each query with its key and
 * result, and goes back to false on a host reset.
 */
#include <string>

#include "Talk/talklogic_api.h"
#include "call_state_seam.h"
#include "host/host.h"
#include "host/recorder.h"

namespace {
struct CallState {
    bool playKeyDTMF = false;
};
CallState g_state;
bool g_hooked = false;

void Hook() {
    // The flag survives resets, so the hook is added once however often the state is used.
    if (g_hooked) return;
    g_hooked = true;
    host::AddResetHook([] { g_state = CallState(); });
}

const char* B(bool v) { return v ? "1" : "0"; }

bool Answer(const char* name, bool v, std::vector<std::pair<std::string, std::string>> args = {}) {
    Hook();
    args.push_back({"ret", B(v)});
    host::RecordCall(host::EvKind::Logic, name, std::move(args));
    return v;
}
}  // namespace

void callstate::SetPlayKeyDTMF(bool v) {
    Hook();
    g_state.playKeyDTMF = v;
}

bool talkLogic_IsPlayKeyDTMF(int key) {
    return Answer("talkLogic_IsPlayKeyDTMF", g_state.playKeyDTMF, {{"key", host::Hex((unsigned)key)}});
}
