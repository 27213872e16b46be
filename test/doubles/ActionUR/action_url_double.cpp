/*
 * Answers action-URL sends with a result that a test can set, and records each send while
 * recording is on. ActionUR_SendUrl goes through ActionUR_SendUrlAndData with a default record, so
 * both share one answer and one event name.
 */
#include <string>
#include <utility>

#include "ActionUR/action_url_api.h"
#include "action_url_doubles.h"
#include "host/host.h"
#include "host/recorder.h"

namespace {
int g_result = 1;
bool g_hooked = false;

// Adds the reset hook on first use. The reset leaves g_hooked set, so the hook is added just once,
// and both the setter and the send come through here first.
void Hook() {
    if (g_hooked) return;
    g_hooked = true;
    host::AddResetHook([] { g_result = 1; });
}
}  // namespace

void doubles::SetActionUrlResult(int result) {
    Hook();
    g_result = result;
}

int ActionUR_SendUrlAndData(int event, const ActionUrlData& d) {
    Hook();
    // With recording off the argument list isn't built, but the answer is the same.
    if (!host::RecordingOn()) return g_result;
    std::vector<std::pair<std::string, std::string>> args = {{"event", std::to_string(event)}};
    // Only the fields a sender filled, in record order.
    const std::pair<const char*, const std::string*> fields[] = {
        {"active_url", &d.m_strActiveUrl},     {"active_user", &d.m_strActiveUser},
        {"active_host", &d.m_strActiveHost},   {"local", &d.m_strLocal},
        {"display_local", &d.m_strDisplayLocal}, {"remote", &d.m_strRemote},
        {"display_remote", &d.m_strDisplayRemote}, {"call_id", &d.m_strCallId},
        {"duration", &d.m_strDuration},        {"direction", &d.m_strCallDirection},
        {"number", &d.m_strCallNumber},        {"account", &d.m_strAccountId},
        {"forward_target", &d.m_strForwardTarget}, {"no_answer_delay", &d.m_strNoAnswerDelay}};
    for (const auto& f : fields)
        if (!f.second->empty()) args.push_back({f.first, host::Quote(*f.second)});
    host::RecordCall(host::EvKind::Logic, "ActionUR_SendUrlAndData", std::move(args));
    return g_result;
}

int ActionUR_SendUrl(int event) { return ActionUR_SendUrlAndData(event, ActionUrlData()); }
