// The URL key. The request runs on a task-action worker; its answer comes
// back on the thread that built the key.
#include "UrlKey.h"

#include <strings.h>

#include "DssKeyFactory.h"
#include "KeyRecord.h"
#include "TaskAction/FileAction.h"
#include "TaskAction/taskaction_api.h"
#include "dsskey_log.h"
#include "gui/dsskey_ui.h"
#include "rir/rir_timer.h"

namespace {
const int kFlashIntervalMs = 300;
const DSS_KEY_COLOR_TYPE kRed = DSS_KEY_COLOR_RED;
const DSS_KEY_COLOR_TYPE kGreen = DSS_KEY_COLOR_GREEN;

bool StartsWithNoCase(const std::string& s, const char* prefix) {
    size_t n = strlen(prefix);
    // The length is tested first, so a value shorter than the prefix never matches.
    return s.size() >= n && strncasecmp(s.c_str(), prefix, n) == 0;
}
}  // namespace

CDssKey* dsskey_CreateURLKey(DssKey_Type type) { return type == DT_URL ? new CDssKeyURL() : nullptr; }

CDssKeyURL::CDssKeyURL() {
    m_eType = DT_URL;
    m_strValue = "";
}

CDssKeyURL::~CDssKeyURL() {
    // Both timers use addresses inside this object as their ids, so they have to end before the
    // memory can be reused.
    timerKillThreadTimer((UINT_PTR)&m_iResultInterval);
    timerKillThreadTimer((UINT_PTR)&m_bFlashing);
    // Answers still on their way are dropped by the hand-over once this
    // receiver is gone; the key's own references end here.
    for (NS_TA::CTaskAction* action : m_setPending) {
        // The callback is cleared before the reference goes, because a worker may still hold the
        // action and must not find a destroyed key in it.
        action->SetCallback(nullptr);
        action->Release();
    }
}

std::string CDssKeyURL::RequestUrl(const std::string& value) {
    if (StartsWithNoCase(value, "http://") || StartsWithNoCase(value, "https://")) return value;
    return "http://" + value;
}

bool CDssKeyURL::OnKeyPress() {
    // Busy means that a result is being shown: SetURLState sets the flag and the result timer
    // clears it.
    if (m_strValue.empty() || m_bBusy) return false;
    const std::string url = RequestUrl(m_strValue);
    NS_TA::CNetworkFileAction* action = TaskAction_CreateNetworkFileAction("/tmp/DsskeyURL.txt", url.c_str());
    if (!action) return false;
    action->SetCheckUrl(true);
    action->SetSync(false);
    action->SetRead(true);
    // Set before the action is started, because the worker may finish before TaskAction_ExecAction
    // returns.
    action->SetCallback(this);
    if (!TaskAction_ExecAction(action)) {
        action->SetCallback(nullptr);
        // An action that did not start will bring no answer, so the key gives up its reference
        // here.
        action->Release();
        return false;
    }
    // From here on the set stands for the key's reference, which ends in the callback or in the
    // destructor.
    m_setPending.insert(action);
    return true;
}

void CDssKeyURL::OnTaskActionCallback(NS_TA::CTaskAction* action) {
    if (!action) return;
    const int error = action->GetTaskActionErrorType();
    DSSKEY_INFO("eErrorType = %d\n", error);
    const char* text = nullptr;
    DSS_KEY_COLOR_TYPE colour = kRed;
    switch (error) {
        case NS_TA::TA_OK:
            text = "Net available";
            colour = kGreen;
            break;
        case NS_TA::TA_URL_CHECK_FAILED:
        case NS_TA::TA_URL_CHECK_UNKNOWN_ANSWER:
        case NS_TA::TA_URL_CHECK_TIMEOUT:
            // An unclear answer alternates the lamp between red and green. It starts red, the
            // first tick turns it green and the next one red again.
            m_bFlashing = true;
            m_bFlashPhase = true;
            timerSetThreadTimer((UINT_PTR)&m_bFlashing, kFlashIntervalMs);
            text = "Net unknow";
            break;
        case NS_TA::TA_URL_CHECK_NOK:
            text = "Net unavailable";
            break;
        default:
            DSSKEY_WARN("URL key %d: request failed (%d), lamp unchanged\n", GetDsskeyID(), error);
            break;
    }
    // Other errors leave the text null: the lamp stays as it is and the key does not become busy,
    // but the action is still released below.
    if (text) {
        SetURLState(text);
        dsskeyUI_TurnOffLight(GetDsskeyID(), GetRavoModuleIndex());
        dsskeyUI_TurnOnLight(GetDsskeyID(), colour, DSS_KEY_FLUSH_RATE2, 2, GetRavoModuleIndex());
    }
    // The erase succeeds only for an action still in the set, so its reference is released exactly
    // once. The error code was read before this, while the action was certain to exist.
    if (m_setPending.erase(action)) action->Release();
}

void CDssKeyURL::SetURLState(const char* text) {
    m_bBusy = true;
    m_strState = text ? text : "";
    // The member serves twice, its value as the interval and its address as the timer id that
    // OnTimer compares.
    timerSetThreadTimer((UINT_PTR)&m_iResultInterval, m_iResultInterval);
}

bool CDssKeyURL::OnTimer(UINT_PTR id) {
    if (id == (UINT_PTR)&m_iResultInterval) {
        m_bBusy = false;
        timerKillThreadTimer((UINT_PTR)&m_iResultInterval);
        // The end of the result display also stops the flashing; otherwise the next flash tick
        // would switch the lamp on again.
        m_bFlashing = false;
        timerKillThreadTimer((UINT_PTR)&m_bFlashing);
        dsskeyUI_TurnOffLight(GetDsskeyID(), GetRavoModuleIndex());
        return true;
    }
    if (id == (UINT_PTR)&m_bFlashing) {
        dsskeyUI_TurnOffLight(GetDsskeyID(), GetRavoModuleIndex());
        m_bFlashPhase = !m_bFlashPhase;
        dsskeyUI_TurnOnLight(GetDsskeyID(), m_bFlashPhase ? kRed : kGreen, DSS_KEY_FLUSH_RATE2, 2, GetRavoModuleIndex());
        return false;
    }
    return false;
}

void CDssKeyURL::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    data->type = GetDsskeyType();
    data->keyIndex = GetDsskeyID();
    data->value = m_strValue;
    keyrecord::LabelOrDefault(m_strLabel, data, "URL");
}
