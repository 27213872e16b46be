// The call-centre keys and the handlers that carry ACD and hoteling state to them.
#include "CallCenterKeys.h"

#include <algorithm>
#include <cstdint>

#include "DssKeyFactory.h"
#include "DssKeyManager.h"
#include "KeyRecord.h"
#include "Talk/BaseSession.h"
#include "Talk/CallInfo.h"
#include "Talk/SessionManager.h"
#include "config/config_parser.h"
#include "dsskey_log.h"
#include "gui/dsskey_ui.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "rir/rir_timer.h"

namespace {
// The single test here for "no call exists"; FocusedCallId and the escalation key both rely on it,
// so they agree on when the id is -1.
bool NoCall() { return !talkLogic_SessionExist(false); }

bool BroadSoftActive() { return configParser_GetConfigInt("BSFTActive") != 0; }

// The automatic return needs its own switch on and EnableACDBroadsoft off. The settings are read
// on each call, so a change applies to the next status or timer event without a restart.
bool AutoAvailable() {
    return configParser_GetConfigInt("EnableACDAutoAvailable") != 0 &&
           configParser_GetConfigInt("EnableACDBroadsoft") == 0;
}

// "ACDAutoAvailableTime" seconds, plus one millisecond, within a timer's range.
int AutoAvailableMs() {
    // The product is formed in 64 bits because a large setting would overflow an int. 30 seconds
    // gives 30001; 2147484 seconds gives 2147484001, which is cut to INT32_MAX; zero or a negative
    // setting gives 1, so the interval is never below one millisecond.
    int64_t ms = (int64_t)configParser_GetConfigInt("ACDAutoAvailableTime") * 1000 + 1;
    return (int)std::min<int64_t>(std::max<int64_t>(ms, 1), INT32_MAX);
}

// The focused call's id: true with -1 when no call exists, false when a call
// exists but has no single-call session or call record.
bool FocusedCallId(int& callId) {
    callId = -1;
    if (NoCall()) return true;
    // The cast gives null both when no session has the focus and when the focused one is of
    // another type. Either way the result is false, although callId still holds -1.
    auto* session = dynamic_cast<CSingleSession*>(CSessionManager::GetInstance()->GetFocusedSession());
    CCallInfo* call = session ? session->GetCallInfo() : nullptr;
    if (!call) return false;
    callId = call->m_iCallId;
    return true;
}

void OpenSubPage(const char* page, int* callId) {
    SubMenuData data;
    data.pData = callId;
    data.strPageName = page;
    BaseUI_CreateSubPage(data);
}

// Every key at an absolute index (line keys and expansion-module keys).
template <class Fn>
void ForEachKey(Fn fn) {
    CDssKeyManager* manager = GetDsskeyManagerInstance();
    if (!manager) return;
    const int n = manager->GetAllDsskeyNum();
    // The count is read once before the loop, so fn must not add or remove keys. Indexes without a
    // key are skipped, which lets callers use the pointer unchecked.
    for (int i = 0; i < n; ++i)
        if (CDssKey* key = manager->GetDsskeyInfoByKeyIndex(i)) fn(key);
}
}  // namespace

// Builds a new key object on each call, and returns null for a type that does not belong to the
// call-centre group.
CDssKey* dsskey_CreateCallCentreKey(DssKey_Type type) {
    switch ((int)type) {
        case DT_ACD: return new CDssKeyACD();
        case DT_HOTELING: return new CDssKeyHoteling();
        case DT_ACD_TRACE: return new CDsskeyACDTrace();
        case DT_DISPCODE: return new CDsskeyDispositionCode();
        case DT_ESCALATE: return new CDsskeyEmergencyEscalation();
        default: return nullptr;
    }
}

// ---- ACD ----

CDssKeyACD::CDssKeyACD() {
    m_eType = DT_ACD;
    m_strValue = "";
}

// The timer id is the address of a member, so the timer must die with the key. If it outlived it,
// a later key placed at the same address would take the expiry for its own.
CDssKeyACD::~CDssKeyACD() { timerKillThreadTimer((UINT_PTR)&m_eACDStatus); }

// Each lit state first turns the lamp off and then sets its own colour and rhythm. Unavailable and
// available share green and differ only in the flashing; an unlisted status leaves the lamp as it
// is.
void CDssKeyACD::Light(ACD_STATUS status) {
    const int key = GetDsskeyID(), module = GetRavoModuleIndex();
    switch (status) {
        case AS_LOGOUT: dsskeyUI_TurnOffLight(key, module); break;
        case AS_AVAILABLE:
            dsskeyUI_TurnOffLight(key, module);
            dsskeyUI_TurnOnLight(key, DSS_KEY_COLOR_GREEN, DSS_KEY_FLUSH_NONE, 2, module);
            break;
        case AS_UNAVAILABLE:
            dsskeyUI_TurnOffLight(key, module);
            dsskeyUI_TurnOnLight(key, DSS_KEY_COLOR_GREEN, DSS_KEY_FLUSH_RATE2, 2, module);
            break;
        case AS_WRAPUP:
            DSSKEY_INFO("Light Wrap_up:\n");
            dsskeyUI_TurnOffLight(key, module);
            dsskeyUI_TurnOnLight(key, DSS_KEY_COLOR_RED, DSS_KEY_FLUSH_NONE, 2, module);
            break;
        default: break;
    }
}

void CDssKeyACD::StartAvailTimer() {
    // The flag takes the timer call's result, so a timer that failed to start does not count as
    // running and the next redraw tries to arm it again.
    m_bTimerRunning = timerSetThreadTimer((UINT_PTR)&m_eACDStatus, AutoAvailableMs());
}

// The common path for initialisation, redraws and status messages. It stores the status before
// lighting the lamp, because OnTimer's owner state and the redraw test both read the stored value.
// With the automatic return switched off it neither arms nor stops the timer; OnTimer checks the
// setting again for that case.
void CDssKeyACD::ProcessACDStatus(ACD_STATUS status, const std::string&) {
    m_iAccount = ACD_GetAccountId();
    m_eACDStatus = status;
    Light(status);
    if (!AutoAvailable()) return;
    if (status == AS_UNAVAILABLE) {
        StartAvailTimer();
    } else {
        timerKillThreadTimer((UINT_PTR)&m_eACDStatus);
        m_bTimerRunning = false;
    }
}

void CDssKeyACD::SetAvailTimer() {
    // Works from the status stored by the last ProcessACDStatus and does not ask for the current
    // one.
    if (m_eACDStatus == AS_UNAVAILABLE && configParser_GetConfigInt("EnableACDBroadsoft") == 0) StartAvailTimer();
}

void CDssKeyACD::InitDssKeyImpl(DssKeyLogicData& data) {
    CDssKey::InitDssKeyImpl(data);
    m_iAccount = data.line;
    // Asks for the current status, so a key created while the agent is already logged in shows the
    // right lamp without waiting for the next status message.
    ProcessACDStatus(ACD_GetAcdStatus(), "");
}

// A redraw applies the stored status to the lamp but leaves a running
// automatic return alone: redraws would otherwise push it back for ever.
void CDssKeyACD::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    data->type = GetDsskeyType();
    data->keyIndex = GetDsskeyID();
    data->line = m_iAccount;
    keyrecord::LabelOrDefault(m_strLabel, data, "ACD");
    const ACD_STATUS status = ACD_GetAcdStatus();
    // All three conditions are needed. If the stored status differs, or no timer is running, the
    // full path below must run so that the status is stored and the return gets armed.
    if (status == AS_UNAVAILABLE && m_eACDStatus == AS_UNAVAILABLE && m_bTimerRunning) {
        m_iAccount = ACD_GetAccountId();
        Light(status);
        return;
    }
    ProcessACDStatus(status, "");
}

// Stops the timer first, so each arming gives one request. The settings are read again because
// they may have changed during the wait. Neither the stored status nor the lamp is touched here:
// they change when a new status reaches ProcessACDStatus.
bool CDssKeyACD::OnTimer(UINT_PTR id) {
    if (id != (UINT_PTR)&m_eACDStatus) return false;
    timerKillThreadTimer((UINT_PTR)&m_eACDStatus);
    m_bTimerRunning = false;
    if (!AutoAvailable()) return false;
    return ACD_ReqChangeACDStatus(AA_AVAIL) != 0;
}

bool CDssKeyACD::OnKeyPress() {
    if (!CallCenter_IsACDOn()) return false;
    const ACD_STATUS status = ACD_GetAcdStatus();
    const int type = Get_ACDType();
    // A logged-out agent logs in directly with type 2 and through the login page with type 1; with
    // another type the press does nothing but still counts as handled. The range test below
    // depends on the order of the enumeration from AS_AVAILABLE to AS_WRAPUP.
    if (status == AS_LOGOUT) {
        if (type == 2)
            ACD_ReqLogin();
        else if (type == 1)
            BaseUI_CreateSubPage("hoteling_login", 0);
    } else if (status >= AS_AVAILABLE && status <= AS_WRAPUP) {
        BaseUI_CreateSubPage("acd_status_select", 0);
    }
    return true;
}

// ---- hoteling ----

CDssKeyHoteling::CDssKeyHoteling() { m_eType = DT_HOTELING; }

bool CDssKeyHoteling::OnKeyPress() {
    if (!CallCenter_IsHotelingOn() || !BroadSoftActive()) return false;
    // Only status 1 counts as logged in, the same rule OnHotelingMessage applies to the lamp.
    if (CallCenter_GetHotelingStatus() == 1) {
        DSSKEY_INFO("logout!!!\n");
        return CallCenter_Logout() != 0;
    }
    BaseUI_CreateSubPage("hoteling_login", 0);
    return false;
}

void CDssKeyHoteling::GetDataForUI(DssKeyLogicData* data) {
    if (data) keyrecord::Plain(this, data, "Hoteling", false);
}

void CDssKeyHoteling::ProcessHotelingStatus(bool loggedIn) {
    if (loggedIn)
        dsskeyUI_TurnOnLight(GetDsskeyID(), DSS_KEY_COLOR_GREEN, DSS_KEY_FLUSH_NONE, -1, GetRavoModuleIndex());
    else
        dsskeyUI_TurnOffLight(GetDsskeyID(), GetRavoModuleIndex());
}

// ---- trace, disposition code, emergency escalation ----

CDsskeyACDTrace::CDsskeyACDTrace() { m_eType = DT_ACD_TRACE; }

bool CDsskeyACDTrace::OnKeyPress() {
    if (!CallCenter_IsTraceOn() || talkLogic_IsSessionPlayingRing() || !BroadSoftActive()) return false;
    int callId = -1;
    // With no call at all FocusedCallId succeeds, so the trace request goes out with id -1. The
    // press is dropped when a call exists but its record cannot be reached.
    if (!FocusedCallId(callId)) return false;
    return CallCenter_OriginatedTrace(callId) != 0;
}

void CDsskeyACDTrace::GetDataForUI(DssKeyLogicData* data) {
    if (data) keyrecord::Plain(this, data, "Trace", false);
}

CDsskeyDispositionCode::CDsskeyDispositionCode() {
    m_eType = DT_DISPCODE;
    m_strValue = "";
}

bool CDsskeyDispositionCode::OnKeyPress() {
    if (!CallCenter_IsDispCodeOn() || talkLogic_IsSessionPlayingRing() || !BroadSoftActive()) return false;
    int callId = -1;
    if (!FocusedCallId(callId)) return false;
    // A key with a programmed code sends it at once; without one the page opens, and the call id
    // goes along so that the choice can be tied to the call.
    if (m_strValue.empty())
        OpenSubPage("disposition_code", &callId);
    else
        CallCenter_SendDispCode(m_strValue, callId);
    return true;
}

void CDsskeyDispositionCode::GetDataForUI(DssKeyLogicData* data) {
    if (data) keyrecord::Plain(this, data, "DispCode", true);
}

CDsskeyEmergencyEscalation::CDsskeyEmergencyEscalation() {
    m_eType = DT_ESCALATE;
    m_strValue = "";
}

bool CDsskeyEmergencyEscalation::OnKeyPress() {
    if (!CallCenter_IsEmergencyEscalationOn() || talkLogic_IsSessionPlayingRing() || !BroadSoftActive())
        return false;
    int callId = -1;
    // Unlike trace and disposition code, escalation needs an existing call. NoCall is tested
    // separately because FocusedCallId answers true with -1 in that case.
    if (NoCall() || !FocusedCallId(callId)) return false;
    if (m_strValue.empty()) {
        OpenSubPage("emergency_escalation", &callId);
        return true;
    }
    return CallCenter_EmergencyEscalation(m_strValue, callId) != 0;
}

void CDsskeyEmergencyEscalation::GetDataForUI(DssKeyLogicData* data) {
    if (data) keyrecord::Plain(this, data, "Emergency", true);
}

// ---- status messages ----

// The status is checked by the handler: a value outside the enumeration
// never reaches an ACD_STATUS.
void FlashACDStatus(int keyIndex, ACD_STATUS status, int, std::string text) {
    if (keyIndex == -1) {
        ForEachKey([&](CDssKey* key) {
            // The type test is what makes the static_cast valid: the CDssKeyACD constructor sets
            // DT_ACD, and the loop also passes over keys of other classes.
            if (key->GetDsskeyType() == DT_ACD) static_cast<CDssKeyACD*>(key)->ProcessACDStatus(status, text);
        });
        return;
    }
    CDssKeyManager* manager = GetDsskeyManagerInstance();
    // The index comes from the SIP stack: checked before it is looked up.
    if (!manager || keyIndex < 0 || keyIndex >= manager->GetAllDsskeyNum()) {
        DSSKEY_WARN("ACD status for key %d out of range, ignored\n", keyIndex);
        return;
    }
    CDssKey* key = manager->GetDsskeyInfoByKeyIndex(keyIndex);
    // The index may point to an empty place or to a key of another type, so both are checked
    // before the cast; such a status is dropped without a log line.
    if (key && key->GetDsskeyType() == DT_ACD) static_cast<CDssKeyACD*>(key)->ProcessACDStatus(status, text);
}

void FlashHotelingStatus(bool loggedIn) {
    ForEachKey([&](CDssKey* key) {
        if (key->GetDsskeyType() == DT_HOTELING) static_cast<CDssKeyHoteling*>(key)->ProcessHotelingStatus(loggedIn);
    });
}

// Handles two messages that use wParam differently: the phone message carries a key index there,
// the ACD message a line. The status is in lParam for both and is checked once, before either
// branch casts it. Every path returns 1.
int OnACDMessage(msgObject& msg) {
    if (msg.message != PHONE_MSG_ACD_STATUS_UPDATE && msg.message != ACD_MSG_STATUS) return 1;
    if (msg.lParam < AS_LOGOUT || msg.lParam > AS_WRAPUP) {
        DSSKEY_WARN("ACD status %ld unknown, ignored\n", (long)msg.lParam);
        return 1;
    }
    if (msg.message == PHONE_MSG_ACD_STATUS_UPDATE) {
        DSSKEY_INFO("TalkLogic: ACD_STATUS %d\n", (int)msg.lParam);
        // A wParam of -1 passes through as the index and so reaches every ACD key.
        FlashACDStatus((int)msg.wParam, (ACD_STATUS)msg.lParam, -1, "");
    } else if (msg.message == ACD_MSG_STATUS) {
        DSSKEY_INFO("TalkLogic: ACD_STATUS %d\n", (int)msg.lParam);
        // The first argument is fixed at -1 because this message names no key; its wParam is used
        // afterwards to refresh the line key's label.
        FlashACDStatus(-1, (ACD_STATUS)msg.lParam, (int)msg.wParam, "");
        if (CDssKeyManager* manager = GetDsskeyManagerInstance()) manager->UpdateLinekeyLable((int)msg.wParam);
    }
    return 1;
}

int OnHotelingMessage(msgObject& msg) {
    if (msg.message == HOTELING_MSG_STATUS) {
        DSSKEY_INFO("TalkLogic: Hoteling_Status %d\n", (int)msg.lParam);
        // Any lParam other than 1 counts as logged out and turns the lamps off.
        FlashHotelingStatus(msg.lParam == 1);
        if (CDssKeyManager* manager = GetDsskeyManagerInstance()) manager->UpdateLinekey((int)msg.wParam);
    }
    return 1;
}

// Both ACD messages go to one handler, which tells them apart by the message number; a further
// message needs its own branch there as well as a registration here.
void RegisterAcdMSGHandler() {
    RirMsgHandler_RegisterMsgHandle(PHONE_MSG_ACD_STATUS_UPDATE, PHONE_MSG_ACD_STATUS_UPDATE, OnACDMessage);
    RirMsgHandler_RegisterMsgHandle(ACD_MSG_STATUS, ACD_MSG_STATUS, OnACDMessage);
    RirMsgHandler_RegisterMsgHandle(HOTELING_MSG_STATUS, HOTELING_MSG_STATUS, OnHotelingMessage);
}

// Nothing has to be done, since AutoAvailableMs reads the interval at each arming: a new value
// applies from the next one.
void SetAutoACDAvailTimer() {}
