// How the talk manager opens the dial screens, and their flat entry points.
#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "BaseSession.h"
#include "CallPark/callpark_api.h"
#include "CommonUnits/common_units_api.h"
#include "DialRoutine.h"
#include "DssKey/dsskey_api.h"
#include "DsskeyBindManager.h"
#include "SessionManager.h"
#include "TalklogicManager.h"
#include "VoiceChannel/voice_api.h"
#include "config/config_parser.h"
#include "gui/common_api.h"
#include "gui/ui_manager.h"
#include "talk_log.h"
#include "talk_utility.h"

namespace {
// Opens the dial, pre-dial and park screens, each as a new session with its own call record. The
// openers share one path: make the session, make the record, let CheckScreen choose between the
// wanted routine and the finished routine with an error text, enter it and take the focus. The
// session comes before the record, so a full list leaves no record without an owner. The flat
// functions at the end forward to the manager and then refresh the window.
CSessionManager* SM() { return CSessionManager::GetInstance(); }
CTalklogicManager* TM() { return CTalklogicManager::GetInstance(); }

// Writable arrays rather than literals, since the text is passed on as a plain char pointer.
// Static storage keeps that pointer valid after the opener returns.
char g_szInvalidAccount[] = "Invalid account";
char g_szNetworkUnavailable[] = "Network Unavailable";

// The screen a new record may open: the wanted routine, or the finished
// routine with the error text. The account test comes first.
ROUTINE_STATE CheckScreen(CCallInfo* call, ROUTINE_STATE wanted, char*& text) {
    text = nullptr;
    if (!TM()->IsAccountEnableToCallout(call->m_pSipAccount))
        text = g_szInvalidAccount;
    else if (!TM()->IsNetworkAvailable())
        text = g_szNetworkUnavailable;
    // The text doubles as the error flag: null means that the wanted routine may open.
    return text ? ROUTINE_FINISHED : wanted;
}

// A new session in the list, or null when the list is full (the session is gone then).
CSingleSession* NewSession() {
    CSingleSession* session = new CSingleSession;
    return SM()->AddSession(session, nullptr) ? session : nullptr;
}

// The account may be null; CheckScreen then leads to the "Invalid account" text. The record is
// handed to the session through EnterRoutine.
CCallInfo* NewRecord(CAccount* account) {
    CCallInfo* call = new CCallInfo;
    call->m_pSipAccount = account;
    return call;
}

void Focus(CSingleSession* session) {
    if (SM()->GetFocusedSession() != session) SM()->SetFocusSession(session);
}
}  // namespace

// An account that is not usable still passes if it has a server name and direct IP calls are
// enabled.
bool CTalklogicManager::IsAccountEnableToCallout(CAccount* account) {
    if (!account) return false;
    if (account->IsAccountUsable()) return true;
    return !account->GetServerName().empty() && configParser_GetConfigInt("EnableDirectIPCall") != 0;
}

bool CTalklogicManager::EnterDialUI(int accountId) {
    CAccount* account = CAccountManager::GetInstance()->GetAccountByAccountId(accountId);
    if (!account) {
        TALK_WARNING("[TALK]::EnterDialUI: Warning! NULL Account !!\n");
        return false;
    }
    // Dial sessions are ended first, so that only the remaining sessions are put on hold and no
    // second dial screen appears.
    SM()->ExitSession(IsDialRoutine);
    SM()->HoldAllSession(nullptr);
    CSingleSession* session = NewSession();
    if (!session) return false;
    CCallInfo* call = NewRecord(account);
    char* error;
    ROUTINE_STATE state = CheckScreen(call, ROUTINE_DIALING, error);
    // With no error the pointer is null, so the dial screen opens without a number.
    session->EnterRoutine(state, call, error, true);
    Focus(session);
    ExitOtherModule();
    return true;
}

// True means that a new session was opened. It is false too when the number went into a dial
// screen already showing.
bool CTalklogicManager::EnterDialUI(const std::string& number, int accountId, int kind) {
    if (SM()->IsSessionExist(IsConnectingRoutine, nullptr, true)) {
        TALK_INFO("[TALK] Not allow to enter DialRoutine when ConnectingRoutine exists.\n");
        return false;
    }
    // Runs before the test for an open dial screen, so other calls are held in both cases.
    SM()->HoldAllSession(nullptr);
    if (BeDialRoutine()) {
        SetNumberToCurrentSession(number);
        ExitOtherModule();
        return false;
    }
    CSingleSession* session = NewSession();
    if (!session) return false;
    CCallInfo* call = NewRecord(GetUsableAccount(accountId, std::string()));
    call->m_eTalkCallOutType = (TALK_CALLOUT_TYPE)kind;
    char* error;
    ROUTINE_STATE state = CheckScreen(call, ROUTINE_DIALING, error);
    // The number's pointer is lent for this call only, while the error texts are static.
    session->EnterRoutine(state, call, error ? error : const_cast<char*>(number.c_str()), true);
    Focus(session);
    return true;
}

// The account comes from the key itself, with no search for a usable one. A key that cannot be
// bound to a session opens nothing.
bool CTalklogicManager::EnterDialUI(CDssKey* key, const std::string& number) {
    auto* bindable = dynamic_cast<CDssKeyBindSession*>(key);
    if (!bindable) return false;
    SM()->ExitSession(IsDialRoutine);
    SM()->HoldAllSession(nullptr);
    CSingleSession* session = NewSession();
    if (!session) return false;
    CCallInfo* call =
        NewRecord(CAccountManager::GetInstance()->GetAccountByAccountId(bindable->GetRealAccount()));
    CDsskeyBindManager* binder = CDsskeyBindManager::GetInstance();
    // The key is bound before the routine is entered; the follow-up step waits until the routine
    // exists.
    binder->AddBinder(session, bindable, bindable->GetDsskeyType() == DT_LINE);
    char* error;
    ROUTINE_STATE state = CheckScreen(call, ROUTINE_DIALING, error);
    session->EnterRoutine(state, call, error ? error : const_cast<char*>(number.c_str()), true);
    binder->ProcessAfterBind(session);
    Focus(session);
    return true;
}

bool CTalklogicManager::DialByDsskey(CDssKey* key, bool skipCheck) {
    if (!key) return false;
    auto* bindable = dynamic_cast<CDssKeyBindSession*>(key);
    // A key without a stored number opens the dial screen, and one with a number calls out at
    // once.
    if (!bindable || bindable->GetCallOutNumber().empty()) {
        SM()->HoldAllSession(nullptr);
        EnterDialUI(key, std::string());
        return true;
    }
    return CallOutByDsskey(key, skipCheck, std::string());
}

// Opens the screen with the first key already pressed. True means that the pre-dial routine was
// entered, not the error screen.
bool CTalklogicManager::EnterPredialUI(int keyCode, int accountId) {
    CSingleSession* session = NewSession();
    if (!session) return false;
    CCallInfo* call = NewRecord(GetUsableAccount(accountId, std::string()));
    std::string text = GetDigitKeyString(keyCode);
    char* error = nullptr;
    // Auto-provisioning and test-mode codes need neither a line nor the network.
    bool exempt =
        GetParserInstance()->MatchAutoProvisionPrefix(text) >= 0 || CPredialRoutine::IsTestModePrefix(text);
    ROUTINE_STATE state = exempt ? ROUTINE_PREDIAL : CheckScreen(call, ROUTINE_PREDIAL, error);
    // The two routines read their data differently: the finished routine gets a text, the pre-dial
    // routine the address of the key code. Mixing them up would misread the pointer.
    if (error)
        session->EnterRoutine(state, call, error, true);
    else
        session->EnterRoutine(state, call, &keyCode, true);
    Focus(session);
    return error == nullptr;
}

bool CTalklogicManager::EnterRetrieveParkUI(const RIR_StringHelper::chReferenceStringT<char>& number,
                                            int accountId) {
    // A known number is retrieved directly, without a session or a screen.
    if (!number.IsEmpty()) {
        callPark_RetrieveCallPark(number, accountId);
        return true;
    }
    CSingleSession* session = NewSession();
    if (!session) return false;
    CCallInfo* call = NewRecord(GetUsableAccount(accountId, std::string()));
    const std::string text;
    char* error = nullptr;
    bool exempt =
        GetParserInstance()->MatchAutoProvisionPrefix(text) >= 0 || CommonAPI_IsTestModePrefix(text, nullptr);
    ROUTINE_STATE state = exempt ? ROUTINE_RETRIEVE_PARK : CheckScreen(call, ROUTINE_RETRIEVE_PARK, error);
    session->EnterRoutine(state, call, error, true);
    Focus(session);
    return error == nullptr;
}

bool CTalklogicManager::SetNumberToCurrentSession(const std::string& number) {
    // The static cast relies on the getter returning either a dial routine or null.
    auto* dial = static_cast<CDialRoutine*>(GetDialRoutineFromCurrentSession());
    if (!dial) return false;
    dial->SetDialedNumber(number);
    return true;
}

// ---- kind tests

bool IsDialRoutine(const CBaseRoutine* r) { return dynamic_cast<const CDialRoutine*>(r) != nullptr; }

// The dynamic cast turns null and every other kind of routine into null, so both give false.
bool DialRoutinePlaysKeyDTMF(const CBaseRoutine* r, int key) {
    auto* dial = const_cast<CDialRoutine*>(dynamic_cast<const CDialRoutine*>(r));
    return dial && dial->IsPlayKeyDTMF(key);
}

// ---- flat entry points

void talkLogic_EnterDialUI(const std::string& number, int accountId, TALK_CALLOUT_TYPE type) {
    // A SIP URI keeps its user part; the number itself is kept whole.
    std::string user = number;
    // The search starts behind the scheme. Text shorter than four characters finds nothing and
    // stays as it is.
    size_t at = number.find('@', 4);
    // The user is cut out only if both it and the host have content: "sip:100@pbx" gives "100",
    // while "sip:@pbx" and "sip:100@ " stay whole.
    if (number.compare(0, 4, "sip:") == 0 && at != std::string::npos && at > 4 &&
        number.find_first_not_of(" \t\n\v\f\r", at + 1) != std::string::npos)
        user = number.substr(4, at - 4);
    TM()->EnterDialUI(user, accountId, type);
    TM()->UpdateWnd(UPDATE_DEFAULT);
}

void talkLogic_EnterDialUI(void* key) {
    if (!key) return;
    // The pointer must have been a CDssKey pointer when it became void; the cast cannot check or
    // adjust it.
    TM()->EnterDialUI(static_cast<CDssKey*>(key), std::string());
    TM()->UpdateWnd(UPDATE_DEFAULT);
}

void talkLogic_EnterPredialUI(int keyCode, int) {
    // The second argument is ignored; -1 leaves the choice of the account to GetUsableAccount.
    TM()->EnterPredialUI(keyCode, -1);
    TM()->UpdateWnd(UPDATE_DEFAULT);
}

void talkLogic_EnterRetrieveParkUI(const RIR_StringHelper::chReferenceStringT<char>& number, int accountId) {
    if (!number.IsEmpty()) {
        callPark_RetrieveCallPark(number, accountId);
        // No screen was opened on this path, so the window is not refreshed.
        return;
    }
    TM()->EnterRetrieveParkUI(number, accountId);
    TM()->UpdateWnd(UPDATE_DEFAULT);
}

// Returns true only if the key opened the dial screen. With a session present the key is left to
// others, though a hook key still closes other modules when the talk screen is not showing.
bool talkLogic_OnKeyPress(int key) {
    bool hookKey = key == VOICE_KEY_HANDFREE || key == VOICE_KEY_ONHOOK || key == VOICE_KEY_OFFHOOK;
    if (SM()->GetSessionListSize(true) > 0) {
        if (hookKey && !UIManager_IsInTalk()) TM()->ExitOtherModule();
        return false;
    }
    if (voice_IsCallCenterMode() && (key == VOICE_KEY_ONHOOK || key == VOICE_KEY_OFFHOOK)) return false;
    if (!hookKey && key != VOICE_KEY_EHS_OPEN) return false;
    // A hook key opens the dial screen only if handset or handsfree is on now, so hanging up does
    // not open it. The headset key needs neither.
    if (!voice_GetHandsetStatus() && !voice_GetHandfreeStatus() && key != VOICE_KEY_EHS_OPEN) return false;
    talkLogic_EnterDialUI(std::string(), -1, TCT_NORMAL);
    return true;
}

// The tone is passed on only while the focused session is at the dial screen; otherwise the
// request is dropped.
void CTalklogicManager::PlayNewMailTone(int tone) {
    auto* focused = dynamic_cast<CSingleSession*>(SM()->GetFocusedSession());
    auto* dial = focused ? dynamic_cast<CDialRoutine*>(focused->GetRoutine()) : nullptr;
    if (dial) dial->SetMSGTone((TONE_TYPE)tone);
}
