// Doubles of the shared call appearance that call control calls.
#include <string>

#include "BroadSoftSCA/sca_api.h"
#include "Talk/CallInfo.h"
#include "double_support.h"
#include "host/host.h"
#include "host/recorder.h"
#include "sca_doubles.h"

namespace {
// Answers shared by all accounts: the setters take no account, so a value set once holds for
// whichever account is asked about.
struct ScaState {
    int freeIndex = 0;
    int indexByStatus = 0;
    bool needSeize = true;
    bool showStatus = false;
};
// Setters and answering functions reach the same state through this call, so what a test sets is
// what the next query answers.
ScaState& SCA() { return doubles::ResetState<ScaState>(); }
using doubles::RecordAnswer;
}  // namespace

void doubles::SetSCAFreeIndex(int index) { SCA().freeIndex = index; }
void doubles::SetSCANeedSeize(bool need) { SCA().needSeize = need; }
void doubles::SetSCAIndexByStatus(int index) { SCA().indexByStatus = index; }
void doubles::SetSCAShowStatus(bool opens) { SCA().showStatus = opens; }

void bsSCA_UpdateLightInfo(int accountId) {
    host::RecordCall(host::EvKind::Logic, "bsSCA_UpdateLightInfo", {{"account", std::to_string(accountId)}});
}
// Status and account are recorded but don't affect the answer. The "ret" in the event is the value
// returned.
int bsSCA_GetFirstIndexByStatus(int status, int accountId) {
    host::RecordCall(host::EvKind::Logic, "bsSCA_GetFirstIndexByStatus",
                     {{"status", std::to_string(status)},
                      {"account", std::to_string(accountId)},
                      {"ret", std::to_string(SCA().indexByStatus)}});
    return SCA().indexByStatus;
}

void bsSCA_SeizeLine(void* call, bool seize) {
    // The cast is unchecked, so the caller must pass a CCallInfo or null.
    auto* info = static_cast<CCallInfo*>(call);
    // Goes on only for a call on a shared line that has a SIP account and whose seized flag would
    // change. Seizing the same call twice therefore records one event, and a null call records
    // none.
    if (!info || !info->m_bUseSharedLine || info->m_bLineSeized == seize || !info->m_pSipAccount) return;
    host::RecordCall(host::EvKind::Logic, "bsSCA_SeizeLine",
                     {{"call", std::to_string(info->m_iCallId)}, {"seize", seize ? "1" : "0"}});
    // Call control sees the change through this flag, and it is also what turns a repeated request
    // into a no-op.
    info->m_bLineSeized = seize;
}

int bsSCA_GetFirstFreeIndex(int accountId) {
    host::RecordCall(host::EvKind::Logic, "bsSCA_GetFirstFreeIndex",
                     {{"account", std::to_string(accountId)}, {"ret", std::to_string(SCA().freeIndex)}});
    return SCA().freeIndex;
}
// The two string outputs are unnamed and stay as the caller passed them; the answer is false for
// every account and index.
bool bsSCA_GetLineIndexCallInfo(int accountId, int index, RIR_StringHelper::chReferenceStringT<char>&,
                                RIR_StringHelper::chReferenceStringT<char>&) {
    return RecordAnswer("bsSCA_GetLineIndexCallInfo", false,
                        {{"account", std::to_string(accountId)}, {"index", std::to_string(index)}});
}
// Account and index go into the event only; the answer is the one set by SetSCANeedSeize, true
// until changed.
bool bsSCA_BeNeedToSeizeLine(int accountId, int index) {
    return RecordAnswer("bsSCA_BeNeedToSeizeLine", SCA().needSeize,
                        {{"account", std::to_string(accountId)}, {"index", std::to_string(index)}});
}
bool bsSCA_ShowSCAStatus(int accountId) {
    return RecordAnswer("bsSCA_ShowSCAStatus", SCA().showStatus, {{"account", std::to_string(accountId)}});
}
