// The predial screen (a digit typed on the idle screen) and the
// retrieve-park screen, both dial screens.
#include <cstring>

#include "Account/Account.h"
#include "BaseSession.h"
#include "CallPark/callpark_api.h"
#include "CommonUnits/common_units_api.h"
#include "DialRoutine.h"
#include "DssKey/dsskey_api.h"
#include "TalklogicManager.h"
#include "config/config_parser.h"
#include "gui/app_hooks.h"
#include "gui/talk_ui.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "rir/rir_timer.h"
#include "talk_log.h"
#include "talk_utility.h"

namespace {
// Complete code that starts the test mode; its beginnings are also kept from being dialled.
const char kTestModeCode[] = "*#6";
const int kParkFocusMs = 100;
// Stands in m_iOpenKey once the first key's tone has been played, and is what the screen gets when
// there is no key.
const int kKeyToneDone = 255;
}  // namespace

// ---- predial

CPredialRoutine::~CPredialRoutine() { CancelTimer(m_iKeyToneTimer); }

// True for a non-empty beginning of the code or the whole of it: "*", "*#" and "*#6" match, while
// "" and "*#61" do not. The length test comes first, since the comparison looks only at as many
// characters as the text has.
bool CPredialRoutine::IsTestModePrefix(const std::string& text) {
    return !text.empty() && text.size() <= strlen(kTestModeCode) &&
           text.compare(0, text.size(), kTestModeCode, text.size()) == 0;
}

// Both 0 and 1 count here; OnTextChange tells them apart, closing the screen on 1 and going on
// with the typing on 0.
bool CPredialRoutine::IsAutoProvision(const std::string& text) {
    return GetParserInstance()->MatchAutoProvisionPrefix(text) >= 0;
}

void CPredialRoutine::AfterRoutineCreate(void* data) {
    if (data) {
        // The data is a pointer to the key code that opened the screen. Its digit becomes the
        // first of the number, before the check below that depends on it.
        m_iOpenKey = *static_cast<const int*>(data);
        m_strDialedNumber = GetDigitKeyString(m_iOpenKey);
    }
    voice_SwitchEHSStatus();
    // Codes the phone acts on itself need no line.
    if (!IsAutoProvision(m_strDialedNumber) && !IsTestModePrefix(m_strDialedNumber) && !CheckBLA()) return;
    SetAutoDialAndQuitTimer();
    // The opening key's tone is left to OnTimer instead of being played during creation.
    m_iKeyToneTimer = 1;
    SetTimer(m_iKeyToneTimer);
    CTalklogicManager::GetInstance()->StopAutoRedial();
}

bool CPredialRoutine::OnTimer(UINT_PTR id, bool& update) {
    if (id != TimerId(m_iKeyToneTimer)) return CDialRoutine::OnTimer(id, update);
    update = false;
    // Cancelled at once, so the tone sounds a single time; afterwards m_iOpenKey no longer names a
    // key.
    CancelTimer(m_iKeyToneTimer);
    voice_PlayDTMF(m_iOpenKey, false);
    m_iOpenKey = kKeyToneDone;
    return true;
}

void* CPredialRoutine::GetDataToUI() {
    FillDataToUI(1);
    m_tDataDial.iKeyCode = m_iOpenKey < 0 ? kKeyToneDone : m_iOpenKey;
    return &m_tDataDial;
}

// Unless DialNow answers true, this sets one of the two timers and cancels the other. With
// PredialAutodial 1, InterDigitTime 5 and "12" typed, the auto-dial timer runs; with "*#" typed
// the quit timer runs, so an unfinished code is not dialled.
void CPredialRoutine::SetAutoDialAndQuitTimer() {
    if (DialNow()) {
        CancelAutoQuit();
        return;
    }
    // Without an inter-digit timer the quit timer runs, so the screen always closes.
    if (configParser_GetConfigInt("PredialAutodial") != 0 &&
        configParser_GetConfigInt("InterDigitTime") > 0 && !m_strDialedNumber.empty() &&
        !IsAutoProvision(m_strDialedNumber) && !IsTestModePrefix(m_strDialedNumber)) {
        SetAutoDial(false);
        CancelAutoQuit();
        return;
    }
    SetAutoQuit();
    CancelAutoDial();
}

void CPredialRoutine::PreOnPhoneKeyPress() {
    CancelHotLine();
    SetAutoDialAndQuitTimer();
}

// Returns true where the screen is being left and false where typing goes on. Unchanged text is
// dropped first, so a repeated report neither restarts the timers nor plays a tone.
bool CPredialRoutine::OnTextChange(const char* text) {
    if (!text || m_strDialedNumber == text) return false;
    m_strDialedNumber = text;
    int match = GetParserInstance()->MatchAutoProvisionPrefix(m_strDialedNumber);
    // A value of 1 ends the predial screen and tells the application. Nothing after the exit uses
    // a member, as the routine may be gone.
    if (match == 1) {
        PlayDialTone();
        m_pCallSession->ExitSession(false, true);
        RirMsgHandler_NotifyApp(true, TALK_MSG_PREDIAL_TEXT_CHANGED, 0, 0);
        return true;
    }
    // The text may still grow into a provisioning code, so the account check, DialNow and the
    // timers below are skipped.
    if (match == 0) {
        PlayDialTone();
        return false;
    }
    if (m_strDialedNumber == kTestModeCode) {
        rirSleep(100);
        m_pCallSession->ExitSession(false, true);
        TALK_INFO("[CPredialRoutine] Enter TestMode!!\n");
        TestMode_TestBegin();
        return true;
    }
    PlayDialTone();
    // With "*" or "*#" typed, the account check and DialNow are skipped, so a phone without a
    // usable account can still finish the code.
    if (!IsTestModePrefix(m_strDialedNumber)) {
        if (!CTalklogicManager::GetInstance()->IsAccountEnableToCallout(GetBindAccount())) {
            static char text[] = "Invalid account";
            m_pCallSession->EnterRoutine(ROUTINE_FINISHED, m_pCallInfo, text, true);
            return true;
        }
        if (DialNow()) return false;
    }
    SetAutoDialAndQuitTimer();
    return false;
}

// A send key sends what was typed before it. If "#" is the send key, "12" followed by "#" calls
// 12, but "*" followed by "#" gives "*#", a beginning of the test code, and stays typing. An empty
// input is not sent.
bool CPredialRoutine::OnKeyPress(int key) {
    PreOnPhoneKeyPress();
    if (!IsSendDigitKey(key)) return false;
    ReadInput();
    if (m_strDialedNumber.empty()) return false;
    // A key that continues a code is typed, not sent.
    std::string continued = m_strDialedNumber + GetDigitKeyString(key);
    if (IsAutoProvision(continued) || IsTestModePrefix(continued)) return false;
    CDialRoutine::CallOut(m_strDialedNumber, "", false);
    return true;
}

// ---- retrieve park

CPreRetrieveParkRoutine::CPreRetrieveParkRoutine() : CDialRoutine(ROUTINE_RETRIEVE_PARK) {
    m_bBLASeizeNeeded = false;
    m_bDialNowRules = false;
}

CPreRetrieveParkRoutine::~CPreRetrieveParkRoutine() { CancelTimer(m_iParkFocusTimer); }

void CPreRetrieveParkRoutine::AfterRoutineCreate(void* data) {
    if (data) m_strDialedNumber = static_cast<const char*>(data);
    voice_SwitchEHSStatus();
    // If the check fails, the tone setting and the auto-redial state stay as they were.
    if (!CheckBLA()) return;
    SetMSGTone(TONE_NONE);
    CTalklogicManager::GetInstance()->StopAutoRedial();
}

// Asks for a parked call instead of placing one; the name is not used. With nothing typed and an
// account registered as 201, extension 201 is asked for. Without an account the id is -1 and the
// number goes as typed, even if empty.
bool CPreRetrieveParkRoutine::CallOut(const std::string& number, std::string) {
    CAccount* account = GetBindAccount();
    int accountId = account ? account->GetAccountId() : -1;
    // Nothing typed retrieves the call parked against this line.
    std::string extension = number.empty() && account ? account->GetRegisterName() : number;
    callPark_RetrieveCallPark(RIR_StringHelper::chReferenceStringT<char>(extension.c_str()), accountId);
    // Nothing may read number after this: callers pass m_strDialedNumber itself, which can go with
    // the routine.
    m_pCallSession->ExitSession(false, true);
    return true;
}

bool CPreRetrieveParkRoutine::OnKeyPress(int key) {
    PreOnPhoneKeyPress();
    if (!IsSendDigitKey(key)) return false;
    std::string text = talkUI_GetInputContent();
    if (text.empty()) return false;
    m_strDialedNumber = text;
    CallOut(m_strDialedNumber, "");
    return true;
}

// Lifting the handset acts as send when something is typed. With an empty input the key is still
// taken, but the screen stays open and handled is left as it was.
bool CPreRetrieveParkRoutine::ProcessChannelKey(int key, bool& handled) {
    if (key != VOICE_KEY_OFFHOOK && key != VOICE_KEY_EHS_OPEN) return CDialRoutine::ProcessChannelKey(key, handled);
    ReadInput();
    if (!m_strDialedNumber.empty()) {
        handled = true;
        CallOut(m_strDialedNumber, "");
    }
    return true;
}

// Handles the dial screen's timers itself, so the auto-dial timer leads to a retrieval and the
// hotline timer is merely cancelled. Timers are cancelled before an exit, because the routine may
// not outlive it.
bool CPreRetrieveParkRoutine::OnTimer(UINT_PTR id, bool& update) {
    if (id == TimerId(m_iAutoQuitTimer)) {
        CancelAutoQuit();
        m_pCallSession->ExitSession(false, true);
    } else if (id == TimerId(m_iAutoDialTimer)) {
        CancelAutoDial();
        if (m_strDialedNumber.empty())
            update = false;
        else
            CallOut(m_strDialedNumber, "");
    } else if (id == TimerId(m_iHotlineTimer)) {
        CancelHotLine();
    } else if (id == TimerId(m_iInvalidBLATimer)) {
        ShowInvalidBLA();
    } else if (id == TimerId(m_iMSGToneTimer)) {
        CancelMSGTone();
        PlayDialTone();
    } else if (id == TimerId(m_iParkFocusTimer)) {
        CancelTimer(m_iParkFocusTimer);
        PlayDialTone();
        update = false;
    } else {
        return false;
    }
    return true;
}

// Gaining the focus delays the dial tone by 100 ms through OnTimer. Losing it stops the auto-dial
// and quit timers, so a screen in the background neither retrieves nor closes by itself.
void CPreRetrieveParkRoutine::OnFocusEvent(bool focused) {
    TALK_INFO("[CPreCallParkRoutine] bFocused=%d\n", (int)focused);
    if (focused) {
        m_iParkFocusTimer = kParkFocusMs;
        SetTimer(m_iParkFocusTimer);
        SetAutoDialAndQuitTimer();
    } else {
        CancelAutoDial();
        CancelAutoQuit();
        voice_StopTone(TONE_DIAL);
    }
}

bool CPreRetrieveParkRoutine::OnActionEvent(DataUI2Logic* action, bool& update) {
    switch ((int)action->eAction) {
        case TALK_ACTION_SEND:
        case TALK_ACTION_RETRIEVE_PARK: {
            std::string number = m_strDialedNumber, name;
            // Given data replaces the typed number even when its own number is empty; CallOut then
            // falls back to the account's register name.
            if (const auto* given = static_cast<const DataActionNumber*>(action->pData)) {
                number = given->number;
                name = given->name;
            }
            TALK_INFO("[TalkLogic] TALK_ACTION_RETRIEVE_PARK[%s][%s]\n", number.c_str(), name.c_str());
            CallOut(number, name);
            return true;
        }
        case TALK_ACTION_TEXT_CHANGE:
        case TALK_ACTION_CANCEL:
        case TALK_ACTION_OK:
        case TALK_ACTION_STOP_TIMERS:
            // Typing, leaving and pausing the timers work as on the dial screen.
            return CDialRoutine::OnActionEvent(action, update);
        // Other actions are refused here and not passed to the dial screen.
        default:
            return false;
    }
}

void* CPreRetrieveParkRoutine::GetDataToUI() {
    FillDataToUI(7);
    return &m_tDataDial;
}

bool CPreRetrieveParkRoutine::DialByCurrentRoutine(const std::string& number, const std::string& name, int) {
    // An empty number is refused, because CallOut would take it as a request for the line's own
    // extension.
    if (number.empty()) return false;
    CallOut(number, name);
    return true;
}

// A call-kind key bound to this screen closes it; for other keys handled is cleared and the key is
// not taken.
bool CPreRetrieveParkRoutine::ProcessFocusSessionInDsskey(CDssKeyBindSession* key, bool& handled) {
    if (key && IsCallKindKey(key->GetDsskeyType())) {
        m_pCallSession->ExitSession(false, true);
        return true;
    }
    handled = false;
    return false;
}

bool CPreRetrieveParkRoutine::ProcessNoBindDsskey(CDssKey* key, bool& handled) {
    if (!key || !m_pCallSession->IsThisOrTopestHostSesssionFocused()) return false;
    NoBindKeyRules rules;
    rules.own = [this, key](int type, bool& result) {
        if (type == DT_PREFIX) {
            SetDialedNumber(key->GetValue());
            result = true;
            return true;
        }
        // Calling keys have no meaning while a parked call is looked for.
        result = type != DT_LINE && IsCallKindKey(type);
        return result;
    };
    rules.leave = m_pCallSession;
    rules.typed = m_strDialedNumber;
    return DispatchNoBindDsskey(key, handled, rules);
}
