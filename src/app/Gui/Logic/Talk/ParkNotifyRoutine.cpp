// The park notice.
#include "ParkNotifyRoutine.h"

#include "Account/Account.h"
#include "BaseSession.h"
#include "CallPark/callpark_api.h"
#include "DssKey/dsskey_api.h"
#include "SessionManager.h"
#include "TalklogicManager.h"
#include "VoiceChannel/voice_api.h"
#include "config/config_parser.h"
#include "device/device.h"
#include "talk_utility.h"

namespace {
const int kAlertIntervalMs = 15000;
}

// Both settings must be non-zero: CallParkRingNotifyType 1 with BSFTActive 0 gives no alert and no
// timer.
bool CParkNotifyRoutine::AlertConfigured() {
    return configParser_GetConfigInt("CallParkRingNotifyType") != 0 && configParser_GetConfigInt("BSFTActive") != 0;
}

// Whether an alert timer runs is settled once, here; a later change of the settings does not start
// one. The value -1 marks that none was started, and OnTimer tests it before comparing ids.
CParkNotifyRoutine::CParkNotifyRoutine() : CBaseRoutine(ROUTINE_PARK_NOTIFY), m_iAlertTimer(kAlertIntervalMs) {
    if (AlertConfigured()) SetNotifyAlertTimer();
    else m_iAlertTimer = -1;
}

CParkNotifyRoutine::~CParkNotifyRoutine() { CancelNotifyAlertTimer(); }

void CParkNotifyRoutine::AfterRoutineCreate(void* data) {
    // Without data the notice keeps its empty texts, and the screen still gets a valid m_tData
    // from GetDataToUI.
    if (!data) return;
    const DataParkNotify* notice = static_cast<const DataParkNotify*>(data);
    m_tData.strNumber = notice->strNumber;
    m_tData.strDisplay = notice->strDisplay;
}

// The argument is not read: PalyNotifyAlert asks the session itself whether it has the focus.
// Unlike the timer, this path reads the settings afresh each time.
void CParkNotifyRoutine::OnFocusEvent(bool) {
    if (AlertConfigured()) PalyNotifyAlert();
}

bool CParkNotifyRoutine::OnTimer(UINT_PTR id, bool&) {
    if (m_iAlertTimer == -1 || id != TimerId(m_iAlertTimer)) return false;
    PalyNotifyAlert();
    return true;
}

void CParkNotifyRoutine::PalyNotifyAlert() {
    if (m_pCallSession && m_pCallSession->IsFocusedSession())
        voice_PlayTone(TONE_PARK_HOLD, 300, (CHANNEL_MODE)5, 1);
}

void CParkNotifyRoutine::SetNotifyAlertTimer() {
    m_iAlertTimer = kAlertIntervalMs;
    SetTimer(m_iAlertTimer);
}

void CParkNotifyRoutine::CancelNotifyAlertTimer() { CancelTimer(m_iAlertTimer); }

void CParkNotifyRoutine::RetrievePark() {
    // Without a network no request is made and the notice turns into a finished screen showing the
    // reason. The text is static so that its pointer stays valid after this method returns.
    if (!netIsNetworkReady()) {
        static char text[] = "Network Unavailable";
        m_pCallSession->EnterRoutine(ROUTINE_FINISHED, m_pCallInfo, text, true);
        return;
    }
    // The account may have gone with its file: then there is nothing to ask for.
    if (CAccount* account = GetBindAccount()) {
        std::string name = account->GetRegisterName();
        callPark_RetrieveCallPark(RIR_StringHelper::chReferenceStringT<char>(name.c_str()), account->GetAccountId());
    }
    // The notice closes whether or not a request was made; no result of the request is looked at.
    m_pCallSession->ExitSession(true, true);
}

bool CParkNotifyRoutine::OnActionEvent(DataUI2Logic* action, bool&) {
    if (action->eAction == TALK_ACTION_CANCEL) m_pCallSession->ExitSession(true, true);
    else if (action->eAction == TALK_ACTION_RETRIEVE_PARK) RetrievePark();
    return true;
}

bool CParkNotifyRoutine::ProcessFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) {
    if (!key) return false;
    int type = key->GetDsskeyType();
    CTalklogicManager* tm = CTalklogicManager::GetInstance();
    // Line and meet-me keys are tested ahead of IsCallKindKey, whose branch closes the notice.
    // Tested after it, a type that it also counts would close the notice instead of opening the
    // dial screen or calling out.
    if (type == DT_LINE) {
        tm->EnterDialUI("", m_pCallInfo ? m_pCallInfo->GetAccountID() : -1, 0);
        return true;
    }
    if (type == DT_MEET_ME) {
        tm->CallOutByDsskey(key, false, "");
        return true;
    }
    if (IsCallKindKey(type)) {
        m_pCallSession->ExitSession(true, true);
        return true;
    }
    update = false;
    return false;
}

// A call-kind key bound to this notice brings it to the front; the result is whatever
// SetFocusSession answers.
bool CParkNotifyRoutine::ProcessUnFocusSessionInDsskey(CDssKeyBindSession* key, bool&) {
    if (!key || !IsCallKindKey(key->GetDsskeyType())) return false;
    return CSessionManager::GetInstance()->SetFocusSession(m_pCallSession);
}

bool CParkNotifyRoutine::ProcessNoBindDsskey(CDssKey* key, bool& update) {
    if (!key || !m_pCallSession->IsThisOrTopestHostSesssionFocused()) return false;
    NoBindKeyRules rules;
    // Runs the retrieve key inside the shared dispatch; returning false leaves other key types to
    // the flags set below.
    rules.own = [this](int type, bool& result) {
        if (type != DT_RETRIEVE_PARK) return false;
        RetrievePark();
        result = true;
        return true;
    };
    rules.pickupCalls = rules.pagingCalls = rules.meetMeCalls = rules.prefixDials = true;
    rules.takenIsTrue = true;
    return DispatchNoBindDsskey(key, update, rules);
}

bool CParkNotifyRoutine::ProcessChannelKey(int key, bool&) {
    // Not taken, so the key's own handling follows; the entry point also draws the new screen.
    if (key == VOICE_KEY_HANDFREE || key == VOICE_KEY_OFFHOOK || key == VOICE_KEY_EHS_OPEN)
        talkLogic_EnterDialUI("", -1, TCT_NORMAL);
    return false;
}
