// The dial routine: the number being typed, its timers and tones, and the
// keys that call it out.
#include "DialRoutine.h"

#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "Account/account_api.h"
#include "BaseSession.h"
#include "BroadSoftSCA/sca_api.h"
#include "CallPark/callpark_api.h"
#include "DialRuleController.h"
#include "DssKey/dsskey_api.h"
#include "DsskeyBindManager.h"
#include "MulticastPage.h"
#include "SessionManager.h"
#include "Setting/setting_api.h"
#include "TalklogicManager.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "config/config_parser.h"
#include "gui/keyguard.h"
#include "gui/setting_ui.h"
#include "gui/talk_ui.h"
#include "msgdefs/msgdefs.h"
#include "talk_log.h"
#include "talk_utility.h"

namespace {
// A timer member holds its period in milliseconds once started, and the tone code reads -1 as not
// running. OnTimer tells the timers apart by passing the same members to TimerId, so a new timer
// needs its own member, a branch there and a cancel in the destructor.
const int kAutoQuitMs = 15000;
const int kMSGToneMs = 300;
const int kDialNowCheckMs = 500;
const int kOKKey = 0x1000004;
const int kFirstSoftkey = 0x1000030, kLastSoftkey = 0x1000033;
const int kToneKey = 0x1000003;

CTalklogicManager* TM() { return CTalklogicManager::GetInstance(); }
CSessionManager* SM() { return CSessionManager::GetInstance(); }
}  // namespace

// Stops the timers this class starts, so that none is left to fire for a routine that is gone.
// CancelMSGTone also silences a message tone that is still playing.
CDialRoutine::~CDialRoutine() {
    CancelTimer(m_iFocusTimer);
    CancelAutoQuit();
    CancelAutoDial();
    CancelHotLine();
    CancelMSGTone();
    CancelTimer(m_iDialNowTimer);
}

// The order matters: the number handed in through data must be stored first, because SetHotLine
// and SetMSGTone both do nothing once a number is present. The dial and quit timers are not
// started here but when the session gains focus.
void CDialRoutine::AfterRoutineCreate(void* data) {
    xmlbrowser_HideXmlBrowser(true);
    if (data) m_strDialedNumber = static_cast<const char*>(data);
    voice_SwitchEHSStatus();
    // Without call info, or when no shared line index is free, the setup ends here: no hot line,
    // no message tone and no pickup mode.
    if (!CheckBLA()) return;
    SetHotLine();
    SetMSGTone(TONE_NONE);
    TM()->StopAutoRedial();
    SetPickupDialAfterCreate();
}

// Pickup mode is entered when the session's second key is a pickup key or when the call info
// already carries the pickup type. CallOut then puts the pickup code before the number.
void CDialRoutine::SetPickupDialAfterCreate() {
    CDssKey* second = CDsskeyBindManager::GetInstance()->GetDsskeyBySession(m_pCallSession, false);
    if ((second && second->GetDsskeyType() == DT_PICKUP) ||
        (m_pCallInfo && m_pCallInfo->m_eTalkCallOutType == TCT_PICKUP)) {
        TALK_INFO(" Directed Pickup Call \n");
        m_bPickupMode = true;
    }
}

void CDialRoutine::BeforeRoutineDestroy(bool replaced) {
    CBaseRoutine::BeforeRoutineDestroy(replaced);
    StopDialTone();
}

void CDialRoutine::BeforeExit() {
    // An abandoned dial screen leaves no call-log entry.
    if (m_pCallInfo) m_pCallInfo->m_bWriteCallLog = false;
}

// The line is released before the delete because the release works from the call info. Clearing
// the pointer makes a second call harmless and lets the null checks elsewhere in the routine work.
void CDialRoutine::DestroyCallInfo() {
    if (!m_pCallInfo) return;
    bsSCA_SeizeLine(m_pCallInfo, false);
    delete m_pCallInfo;
    m_pCallInfo = nullptr;
}

// Returns true when dialling may go on. Accounts of a type other than 1 or 2, and calls that don't
// use the shared line, pass without seizing anything.
bool CDialRoutine::CheckBLA() {
    if (!m_pCallInfo) return false;
    int type = m_pCallInfo->GetBLAType();
    if ((type != 1 && type != 2) || !m_pCallInfo->m_bUseSharedLine) return true;
    // Type 1 needs a free index before the line can be seized, and index 0 means there is none. In
    // that case a timer is started that leads to ShowInvalidBLA, and its running also keeps the
    // dial tone off. Type 2 goes straight to the seizure.
    if (type == 1) {
        m_pCallInfo->m_iBLAIndex = bsSCA_GetFirstFreeIndex(m_pCallInfo->GetAccountID());
        if (m_pCallInfo->m_iBLAIndex == 0) {
            SetInvalidBLATimer();
            return false;
        }
    }
    bsSCA_SeizeLine(m_pCallInfo, true);
    return true;
}

// ---- timers

void CDialRoutine::SetAutoDial(bool dialNow) {
    // Both modes share one timer member, so a dial-now match replaces the inter-digit wait with
    // its own delay, and the next key or text change puts the inter-digit wait back.
    if (dialNow) {
        m_iAutoDialTimer = configParser_GetConfigInt("IsPellam") != 0
                               ? 1
                               : SecondsToTimerMs(configParser_GetConfigInt("DialNowDelay"), -499);
    } else {
        int seconds = configParser_GetConfigInt("InterDigitTime");
        // No inter-digit dialling: a pause would otherwise dial the first digit at once.
        if (seconds <= 0) {
            // Cancelling, rather than just returning, also stops a wait that an earlier key or
            // dial-now match had started.
            CancelAutoDial();
            return;
        }
        m_iAutoDialTimer = SecondsToTimerMs(seconds, 1);
    }
    SetTimer(m_iAutoDialTimer);
}

void CDialRoutine::SetAutoQuit() {
    m_iAutoQuitTimer = kAutoQuitMs;
    SetTimer(m_iAutoQuitTimer);
}

void CDialRoutine::CancelAutoDial() { CancelTimer(m_iAutoDialTimer); }
void CDialRoutine::CancelAutoQuit() { CancelTimer(m_iAutoQuitTimer); }
void CDialRoutine::CancelHotLine() { CancelTimer(m_iHotlineTimer); }

// The tone is stopped only if the timer was really running, so calling this at any time, as the
// destructor does, can't stop a tone that some other code plays.
void CDialRoutine::CancelMSGTone() {
    if (!CancelTimer(m_iMSGToneTimer)) return;
    voice_StopTone(m_eMSGTone);
    m_eMSGTone = TONE_NONE;
}

// The rules are looked up 500 ms after a text change instead of at once. When that timer fires,
// OnTimer calls DialNow on the number as it stands then.
void CDialRoutine::DialNowDelay() {
    m_iDialNowTimer = kDialNowCheckMs;
    SetTimer(m_iDialNowTimer);
}

// The hot line starts only if a hot line number is configured, nothing has been typed and this is
// the sole session in the list. OnTimer tests the same conditions again on expiry, since they may
// have changed during the delay.
void CDialRoutine::SetHotLine() {
    if (configParser_GetConfigString("HotlineNumber").empty() || !m_strDialedNumber.empty() ||
        SM()->GetSessionListSize(true) != 1)
        return;
    m_iHotlineTimer = SecondsToTimerMs(configParser_GetConfigInt("HotlineDelay"), 1);
    SetTimer(m_iHotlineTimer);
}

void CDialRoutine::SetAutoDialAndQuitTimer() {
    SetAutoDial(false);
    SetAutoQuit();
}

// A match doesn't call out itself; it only swaps the running wait for the dial-now delay. Without
// call info the account is -1, which IsDialNowNumber turns down.
bool CDialRoutine::DialNow() {
    if (!GetControllerInstance()->IsDialNowNumber(m_strDialedNumber,
                                                  m_pCallInfo ? m_pCallInfo->GetAccountID() : -1))
        return false;
    SetAutoDial(true);
    return true;
}

// Returns false for an id that is none of these timers, so that an override can tell whether the
// event was used. The update flag is cleared where only a tone changes or there is nothing to
// dial.
bool CDialRoutine::OnTimer(UINT_PTR id, bool& update) {
    if (id == TimerId(m_iAutoQuitTimer)) {
        // The timer is stopped before the session is left, so that no member of this routine has
        // to be touched after ExitSession.
        CancelAutoQuit();
        m_pCallSession->ExitSession(false, true);
    } else if (id == TimerId(m_iAutoDialTimer)) {
        CancelAutoDial();
        // The number is taken afresh from the talk UI, so the call uses what the screen holds at
        // expiry and not what was stored when the wait began.
        ReadInput();
        if (m_strDialedNumber.empty())
            update = false;
        else
            CallOut(m_strDialedNumber, "", false);
    } else if (id == TimerId(m_iDialNowTimer)) {
        CancelTimer(m_iDialNowTimer);
        DialNow();
    } else if (id == TimerId(m_iHotlineTimer)) {
        CancelHotLine();
        std::string hotline = configParser_GetConfigString("HotlineNumber");
        if (!hotline.empty() && m_strDialedNumber.empty() && SM()->GetSessionListSize(true) == 1)
            CallOut(hotline, "", false);
    } else if (id == TimerId(m_iMSGToneTimer)) {
        update = false;
        // The cancel must come before PlayDialTone, which returns at once while the message tone
        // timer is marked as running.
        CancelMSGTone();
        PlayDialTone();
    } else if (id == TimerId(m_iFocusTimer)) {
        CancelTimer(m_iFocusTimer);
        update = false;
        PlayDialTone();
    } else if (id == TimerId(m_iInvalidBLATimer)) {
        ShowInvalidBLA();
    } else {
        return false;
    }
    return true;
}

// ---- tones

bool CDialRoutine::IsNeedToPlayDialTone() const {
    // A dial tone is due while nothing is typed, and again when the typed text equals
    // ReDialtoneNumber. If that is set to \"9\", typing 9 keeps the tone, and 91 ends it.
    if (m_iInvalidBLATimer != -1) return false;
    if (m_strDialedNumber.empty()) return true;
    return m_strDialedNumber == configParser_GetConfigString("ReDialtoneNumber");
}

// Brings the tone in line with the current state: it starts the tone or stops it, so callers may
// call it after any change of the number. A message tone that is still running has priority and is
// left alone.
void CDialRoutine::PlayDialTone() {
    if (m_iMSGToneTimer != -1) return;
    if (!IsNeedToPlayDialTone()) {
        StopDialTone();
        return;
    }
    CAccount* account = GetBindAccount();
    // With EnablePartitionTone on, an account that is absent, unusable or meant for direct IP
    // calls gets the partition tone. With the setting at 0 the normal dial tone is used for all of
    // them.
    bool callable = account && account->IsAccountUsable() && !account->IsDirectIPAccount();
    TONE_TYPE tone =
        callable || configParser_GetConfigInt("EnablePartitionTone") == 0 ? TONE_DIAL : TONE_PARTITION_DIAL;
    voice_PlayTone(tone, 0, CHANNEL_AUTO, 1);
}

// Both tones are stopped because which of them was started depends on the account and settings at
// that time, and the routine doesn't record it.
void CDialRoutine::StopDialTone() {
    voice_StopTone(TONE_DIAL);
    voice_StopTone(TONE_PARTITION_DIAL);
}

// TONE_NONE asks the method to choose a tone: unread voice mail comes before unread text messages,
// and with neither, or with a number present, nothing plays. Another value is played as given.
// After 300 ms the timer ends the tone and the dial tone takes over.
void CDialRoutine::SetMSGTone(TONE_TYPE tone) {
    if (tone == TONE_NONE) {
        CAccount* account = GetBindAccount();
        if (!m_strDialedNumber.empty() || !account) return;
        if (account->GetUnReadVoiceMailCount() > 0)
            tone = TONE_VOICE_MAIL;
        else if (Setting_GetAccountUnRead(account->GetAccountId()) > 0)
            tone = TONE_TEXT_MESSAGE;
        else
            return;
    }
    m_eMSGTone = tone;
    m_iMSGToneTimer = kMSGToneMs;
    SetTimer(m_iMSGToneTimer);
    voice_PlayTone(tone, 0, CHANNEL_AUTO, 1);
}

// Sounds only for the four softkeys from 0x1000030 to 0x1000033 when the label is exactly
// \"Send\", a number is present and the send key sound is switched on.
void CDialRoutine::PlaySoftkeyDTMF(int key, const std::string& label) {
    if (m_strDialedNumber.empty() || key < kFirstSoftkey || key > kLastSoftkey || label != "Send" ||
        configParser_GetConfigInt("VolumeSendKeySoundOn") != 1)
        return;
    voice_PlayDTMF(key, true);
    PlayDialTone();
}

// ---- the typed number

void CDialRoutine::ReadInput() { m_strDialedNumber = talkUI_GetInputContent(); }

bool CDialRoutine::OnTextChange(const char* text) {
    // Text equal to the stored number is ignored, so a repeated notice of the same content doesn't
    // restart the waits or end the hot line.
    if (!text || m_strDialedNumber == text) return false;
    SetAutoQuit();
    SetAutoDial(false);
    CancelHotLine();
    // The number must be stored before PlayDialTone, which decides from it whether the tone goes
    // on or stops.
    m_strDialedNumber = text;
    PlayDialTone();
    if (m_bDialNowRules) DialNowDelay();
    return true;
}

// Sets the number from code, for example from a prefix key or redial. Unlike OnTextChange it
// neither stops the hot line timer nor starts the dial-now check.
void CDialRoutine::SetDialedNumber(const std::string& number) {
    SetAutoQuit();
    SetAutoDial(false);
    m_strDialedNumber = number;
    PlayDialTone();
}

void CDialRoutine::PreOnPhoneKeyPress() {
    CancelHotLine();
    SetAutoDial(false);
    SetAutoQuit();
}

// Mode 1 makes # the send key and mode 2 makes it *. With EnableSendPoundKey at 1, # is not a send
// key while the stored number is just \"#\", so a second # can be typed as part of the number.
bool CDialRoutine::IsSendDigitKey(int key) const {
    int mode = configParser_GetConfigInt("KeyAsSendSwitch");
    if (mode == 1 && key == '#')
        return !(configParser_GetConfigInt("EnableSendPoundKey") == 1 && m_strDialedNumber == "#");
    return mode == 2 && key == '*';
}

// The OK and send keys follow the send sound setting once a number is present. With no number, #
// and * are judged by IsDigitKey like the other keys.
bool CDialRoutine::IsPlayKeyDTMF(int key) {
    if (!m_strDialedNumber.empty() && (key == kOKKey || IsSendDigitKey(key)))
        return configParser_GetConfigInt("VolumeSendKeySoundOn") == 1;
    return IsDigitKey(key);
}

// Any key counts as activity and restarts the waits, even if it isn't used here. False means the
// key was not taken, which includes a send key pressed with nothing typed.
bool CDialRoutine::OnKeyPress(int key) {
    PreOnPhoneKeyPress();
    if (!IsSendDigitKey(key)) return false;
    ReadInput();
    if (m_strDialedNumber.empty()) return false;
    CallOut(m_strDialedNumber, "", false);
    return true;
}

bool CDialRoutine::ProcessFuncKey(int key, const std::string& label, bool& update, bool& keyNotTaken) {
    // The key sound comes before OnKeyPress, because that call may already place the call. The
    // unlabelled tone key stays silent while a dial tone is due.
    if (!label.empty())
        PlaySoftkeyDTMF(key, label);
    else if (key == kToneKey && !IsNeedToPlayDialTone())
        voice_PlayDTMF(key, true);
    bool taken = OnKeyPress(key);
    update = taken;
    keyNotTaken = !taken;
    return taken;
}

// Lifting the handset or opening the headset calls out a typed number; the hands-free key does so
// only in the predial state. With nothing typed the method returns true but leaves handled as the
// caller set it.
bool CDialRoutine::ProcessChannelKey(int key, bool& handled) {
    bool speaker = key == VOICE_KEY_HANDFREE && m_eRoutineState == ROUTINE_PREDIAL;
    if (key != VOICE_KEY_OFFHOOK && key != VOICE_KEY_EHS_OPEN && !speaker)
        return CBaseRoutine::ProcessChannelKey(key, handled);
    ReadInput();
    if (!m_strDialedNumber.empty()) {
        handled = true;
        // For the hands-free key the audio channel is switched here, before the call is placed.
        if (speaker) voice_SwitchChannel(CHANNEL_HANDFREE);
        CallOut(m_strDialedNumber, "", false);
    }
    return true;
}

// ---- call out

bool CDialRoutine::CallOut(const std::string& number, std::string name, bool noDialPlan) {
    // The result tells only whether there was a number: a call held back by the key guard also
    // returns true.
    if (number.empty()) return false;
    // A locked key guard lets only emergency numbers through.
    if (keyGuard_IsEnable() && keyGuard_IsLock() && keyGuard_GetKeyGuardType() == 0 &&
        !keyGuard_IsEmergencyNumber(number))
        return true;
    // The pickup code goes into a copy, so the stored number stays as typed. With code \"*97\" and
    // number \"201\" the call goes to \"*97201\".
    std::string target = number;
    if (m_bPickupMode && m_pCallInfo) {
        m_pCallInfo->m_eTalkCallOutType = TCT_PICKUP;
        if (CAccount* account = GetBindAccount())
            target = acc_GetPickupCodeByType(account->GetAccountId(), 1) + target;
    }
    CallOut_Param param;
    param.bUseDialPlan = !noDialPlan;
    TM()->ProcessCallOut(m_pCallSession, m_pCallInfo, target, name, &param, m_bBLASeizeNeeded);
    return true;
}

// If a different number is typed, the first redial only replaces it with the last number, and a
// second one calls. With \"12\" typed and \"5550\" stored, the first press sets 5550 and the next
// press dials it.
bool CDialRoutine::Redial() {
    std::string number = configParser_GetConfigString("RedialNumber");
    if (number.empty()) return false;
    if (!m_strDialedNumber.empty() && m_strDialedNumber != number)
        SetDialedNumber(number);
    else
        CallOut(number, configParser_GetConfigString("RedialName"), false);
    return true;
}

// Moves the session to another account. Ids outside 0 to 5, an unknown account and the account
// already in use change nothing.
void CDialRoutine::ChangeAccount(int accountId) {
    if (accountId < 0 || accountId > 5) return;
    TALK_INFO("ChangeAccount[%d]\n", accountId);
    CAccount* account = CAccountManager::GetInstance()->GetAccountByAccountId(accountId);
    if (!account || !m_pCallInfo || account == m_pCallInfo->m_pSipAccount) return;
    CDsskeyBindManager* binder = CDsskeyBindManager::GetInstance();
    // The old key has to be fetched before the binding is deleted, since it is looked up through
    // that binding. It is needed at the end to rebind the line key.
    CDssKey* oldKey = binder->GetDsskeyBySession(m_pCallSession, true);
    binder->DeleteBindBySession(m_pCallSession);
    // The release must come before the account is replaced, because it works from the call info
    // and would otherwise concern the new account.
    if (m_pCallInfo->GetBLAType() == 1) bsSCA_SeizeLine(m_pCallInfo, false);
    m_pCallInfo->m_pSipAccount = account;
    binder->AddBinder(m_pCallSession, account);
    binder->ProcessAfterBind(m_pCallSession);
    // The cast gives null when there was no old key or it isn't a line key, so ReBindLineDsskey
    // can receive null.
    SM()->ReBindLineDsskey(dynamic_cast<CDssKeyLine*>(oldKey));
}

void CDialRoutine::CallOutByAnotherAccount(int accountId) {
    ChangeAccount(accountId);
    if (!m_strDialedNumber.empty()) CallOut(m_strDialedNumber, "", false);
}

bool CDialRoutine::DialByCurrentRoutine(const std::string& number, const std::string& name, int accountId) {
    if (number.empty()) return false;
    if (accountId != -1) ChangeAccount(accountId);
    CallOut(number, name, false);
    return true;
}

// ---- messages and actions

bool CDialRoutine::OnSIPMsg(msgObject& msg, bool&) {
    // A non-zero lParam means the line was seized, and CallOut then passes on that no further
    // seizure is needed. Zero shows the invalid line notice.
    if (msg.message != PHONE_MSG_BLA_SEIZE_LINE) return false;
    if (msg.lParam != 0)
        m_bBLASeizeNeeded = false;
    else
        ShowInvalidBLA();
    return true;
}

void CDialRoutine::RefreshRoutine() { PlayDialTone(); }

bool CDialRoutine::OnActionEvent(DataUI2Logic* action, bool& update) {
    // The pointer is cast before the action is known, so given may be read only in the cases whose
    // data is a DataActionNumber. A text change carries a string instead.
    const DataActionNumber* given = static_cast<const DataActionNumber*>(action->pData);
    switch ((int)action->eAction) {
        case TALK_ACTION_TEXT_CHANGE: {
            const std::string* text = static_cast<const std::string*>(action->pData);
            return OnTextChange(text ? text->c_str() : nullptr);
        }
        case TALK_ACTION_CONFERENCE:
            // While a conference is prepared it calls out as action 3 does.
            if (!m_pCallSession->InPreConf()) return false;
            [[fallthrough]];
        case TALK_ACTION_SEND:
            if (given)
                CallOut(given->number, given->name, false);
            else
                CallOut(m_strDialedNumber, "", false);
            return true;
        case TALK_ACTION_DIRECT_PICKUP: {
            std::string number = given ? given->number : std::string();
            std::string name = given ? given->name : std::string();
            if (m_pCallInfo) {
                m_pCallInfo->m_tRemoteInfo.m_strName = number;
                m_pCallInfo->m_tRemoteInfo.m_strDisplayName = name;
            }
            m_strDialedNumber = number;
            // An empty number means the key was pressed before typing: the first press switches to
            // pickup mode, and a further one returns false.
            if (number.empty()) {
                if (m_bPickupMode) return false;
                TALK_INFO("[TALK] Change to Directed Pickup Mode for Dial Routine!\n");
                m_bPickupMode = true;
                return true;
            }
            CallOut(m_strDialedNumber, name, false);
            return true;
        }
        case TALK_ACTION_PICKUP_CODE: {
            CAccount* account = GetBindAccount();
            if (!account) return false;
            if (m_pCallInfo) m_pCallInfo->m_eTalkCallOutType = TCT_PICKUP;
            return CallOut(acc_GetPickupCodeByType(account->GetAccountId(), 0), "", false);
        }
        case TALK_ACTION_CANCEL:
            m_pCallSession->ExitSession(false, true);
            return true;
        case TALK_ACTION_OK:
            // OK only restarts the waits and ends the hot line; returning false leaves the key
            // itself unused.
            PreOnPhoneKeyPress();
            update = false;
            return false;
        case TALK_ACTION_REDIAL: {
            bool done = Redial();
            update = done;
            return done;
        }
        case TALK_ACTION_STOP_TIMERS:
            if (m_pCallSession->IsFocusedSession()) {
                // A non-zero parameter restarts the dial and quit waits, while zero stops them and
                // the hot line as well. A restart doesn't bring the hot line back.
                if (action->wActionParam != 0) {
                    SetAutoDialAndQuitTimer();
                } else {
                    CancelAutoDial();
                    CancelAutoQuit();
                    CancelHotLine();
                }
            }
            update = false;
            return false;
        case TALK_ACTION_ACCOUNT_CHANGE:
            ChangeAccount((int)action->wActionParam);
            if (!m_strDialedNumber.empty()) CallOut(m_strDialedNumber, "", false);
            return true;
        case TALK_ACTION_RETRIEVE_PARK: {
            if (CAccount* account = GetBindAccount()) {
                std::string name = account->GetRegisterName();
                callPark_RetrieveCallPark(RIR_StringHelper::chReferenceStringT<char>(name.c_str()),
                                          account->GetAccountId());
            }
            m_pCallSession->ExitSession(false, true);
            return true;
        }
        case TALK_ACTION_VOICEMAIL: {
            // The account id is read before the session is left, so the call info isn't needed
            // afterwards.
            int accountId = m_pCallInfo ? m_pCallInfo->GetAccountID() : -1;
            m_pCallSession->ExitSession(false, true);
            SettingUI_VoiceMailCallOut(accountId);
            return true;
        }
        default:
            return false;
    }
}

void CDialRoutine::OnFocusEvent(bool focused) {
    if (focused) {
        // The dial tone is left to a 1 ms timer, so it starts from OnTimer after this focus event
        // has returned.
        m_iFocusTimer = 1;
        SetTimer(m_iFocusTimer);
        SetAutoDialAndQuitTimer();
    } else {
        CancelAutoDial();
        CancelAutoQuit();
        StopDialTone();
    }
}

void CDialRoutine::FillDataToUI(int mode) {
    m_tDataDial.iDialMode = mode;
    m_tDataDial.strNumber = m_strDialedNumber;
    m_tDataDial.pCallInfo = m_pCallInfo;
    m_tDataDial.bTLS = m_pCallInfo && m_pCallInfo->IsTLSEncrypt();
}

void* CDialRoutine::GetDataToUI() {
    // Mode 4 stands for a conference being prepared and wins over pickup mode 5; plain dialling is
    // 0. The result points to a member that the next call overwrites.
    FillDataToUI(m_pCallSession && m_pCallSession->InPreConf() ? 4 : m_bPickupMode ? 5 : 0);
    return &m_tDataDial;
}

// ---- DSS keys

bool CDialRoutine::ProcessUnFocusSessionInDsskey(CDssKeyBindSession* key, bool& handled) {
    if (key && key->GetDsskeyType() == DT_LINE) {
        SM()->SetFocusSession(m_pCallSession);
        return true;
    }
    handled = false;
    return false;
}

// Pressing a call or meet-me key bound to this focused session closes the dial screen, so the key
// works as a toggle.
bool CDialRoutine::ProcessFocusSessionInDsskey(CDssKeyBindSession* key, bool& handled) {
    int type = key ? key->GetDsskeyType() : 0;
    if (IsCallKindKey(type) || type == DT_MEET_ME) {
        m_pCallSession->ExitSession(false, true);
        return true;
    }
    handled = false;
    return false;
}

bool CDialRoutine::ProcessNoBindDsskey(CDssKey* key, bool& handled) {
    if (!key || !m_pCallSession->IsThisOrTopestHostSesssionFocused()) return false;
    NoBindKeyRules rules;
    // The return value tells whether this routine deals with the key type, and result tells
    // whether it succeeded. False for other types leaves them to the common dispatch.
    rules.own = [this, key](int type, bool& result) {
        switch (type) {
            case DT_CONF: {
                // Value and account are copied before ExitSession, because the new call is set up
                // after this session has been left.
                std::string value = key->GetValue();
                result = m_pCallSession->InPreConf() && !value.empty();
                if (!result) return true;
                int accountId = m_pCallInfo ? m_pCallInfo->GetAccountID() : -1;
                m_pCallSession->ExitSession(false, false);
                TM()->EnterCallOut(value, "", accountId, true, nullptr);
                return true;
            }
            case DT_PICKUP:
                m_pCallSession->ExitSession(false, false);
                result = TM()->DialByDsskey(key, true);
                return true;
            case DT_PREFIX:
                SetDialedNumber(key->GetValue());
                result = true;
                return true;
            default:
                return false;
        }
    };
    rules.meetMeCalls = true;
    rules.leave = m_pCallSession;
    rules.skipCheck = true;
    rules.typed = m_strDialedNumber;
    return DispatchNoBindDsskey(key, handled, rules);
}
