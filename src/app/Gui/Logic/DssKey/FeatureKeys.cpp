// The call-feature keys: each acts on a press through call control, forward
// and DND or the GUI, and fills its key record.
#include "Account/AccountManager.h"
#include "DssKeyFactory.h"
#include "FWD_DND/fwd_dnd_api.h"
#include "KeyRecord.h"
#include "Setting/setting_api.h"
#include "Talk/BaseSession.h"
#include "Talk/CallInfo.h"
#include "Talk/SessionManager.h"
#include "Talk/TalklogicManager.h"
#include "dsskey_api.h"
#include "dsskey_log.h"
#include "gui/app_hooks.h"
#include "gui/dsskey_ui.h"
#include "gui/idle_screen.h"
#include "gui/menu.h"
#include "gui/message_ui.h"
#include "gui/ui_manager.h"
#include "rir/rir_timer.h"

namespace {
// Used both ways round: the call features refuse a press when this is true, while the no-function
// and SMS keys act only then.
bool NoCall() { return !talkLogic_SessionExist(false); }

// May be null even while a call exists, so a caller tests the result or hands it to SessionTakes,
// which does.
CBaseSession* Focused() { return CSessionManager::GetInstance()->GetFocusedSession(); }

// Leaves the menus for the idle or call screen and redraws the call.
void ReturnToCallScreen() {
    UIManager_ReturnToIdle(false);
    CTalklogicManager::GetInstance()->UpdateWnd(UPDATE_DEFAULT);
}

// The focused session took the key; `update` tells whether it still wants
// the call screen back.
bool SessionTakes(CBaseSession* session, CDssKey* key, bool& update) {
    // Preset, so a session that leaves the flag alone still gets the call screen back.
    update = true;
    return session && session->ProcessNoBindDsskey(key, update);
}

// The session must not be null: each caller here checks it before asking for the action.
bool Action(CBaseSession* session, TALK_ACTION_TYPE action) {
    return CTalklogicManager::GetInstance()->ProcessDsskeyAction(session, action, 0, 0, nullptr);
}

// The type and index; the own label with flag 0, else the default label with
// the record's flag as it came.
void FillRecord(const CDssKey* key, DssKeyLogicData* data, const char* fallback, bool withValue) {
    keyrecord::Plain(key, data, fallback, withValue);
}

// Runs from GetDataForUI of the DND and forward keys, so filling the record also brings the lamp
// in line with the feature.
void FeatureLamp(const CDssKey* key, bool on) {
    if (on)
        dsskeyUI_TurnOnLight(key->GetDsskeyID(), DSS_KEY_COLOR_GREEN, DSS_KEY_FLUSH_NONE, -1, key->GetRavoModuleIndex());
    else
        dsskeyUI_TurnOffLight(key->GetDsskeyID(), key->GetRavoModuleIndex());
}

// The hold family: one action on the focused call.
bool PressAction(TALK_ACTION_TYPE action) {
    // The menus are left only after the action was accepted. With no call, no focused session or a
    // refused action the press returns false and the screen stays as it was.
    CBaseSession* session = Focused();
    if (NoCall() || !session) return false;
    if (!Action(session, action)) return false;
    UIManager_ReturnToIdle(false);
    return true;
}

// Serves both record keys; the type passed along is what lets the session tell them apart. True
// means only that a session was asked, since the outcome of SetRecord is not looked at.
bool PressRecord(CDssKey* key) {
    CBaseSession* session = Focused();
    if (!session) return false;
    session->SetRecord(DSSKEYINFO(key->GetKeyInfo()).GetAbsoluteIndex(), key->GetDsskeyType());
    return true;
}

// Letters count in upper case only. OnTimer skips whatever fails this test, so "1-2#" goes out as
// 1, 2 and #.
bool IsDTMFChar(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'D') || c == '*' || c == '#'; }
}  // namespace

// Type 19 gets the key without function: its own class is not made here.
CDssKey* dsskey_CreateFeatureKey(DssKey_Type type) {
    // The caller receives a newly allocated key and has to release it.
    switch ((int)type) {
        case DT_NA:
        case DT_PUBLICHOLD: return new CDssKeyNA();
        case DT_CONF: return new CDssKeyConf();
        case DT_FWD: return new CDssKeyForward();
        case DT_TRAN: return new CDssKeyTransfer();
        case DT_HOLD: return new CDssKeyHold();
        case DT_DND: return new CDssKeyDND();
        case DT_CALLRETURN: return new CDssKeyCallReturn();
        case DT_SMS: return new CDssKeySMS();
        case DT_DTMF: return new CDssKeyCustom();
        case DT_GROUPLISTEN: return new CDssKeyGroupListen();
        case DT_PRIVATEHOLD: return new CDssKeyPrivateHold();
        case DT_RECORD: return new CDssKeyRecord();
        case DT_URLRECORD: return new CDssKeyURLRecord();
        case DT_PREFIX: return new CDssKeyPrefix();
        // A type outside this family yields null, which is different from the working but idle key
        // that DT_NA gets.
        default: return nullptr;
    }
}

// ---- no function ----

CDssKeyNA::CDssKeyNA() { m_eType = DT_NA; }

bool CDssKeyNA::OnKeyPress() { return NoCall(); }

// Filled by hand because this key has no default label: an empty own label stays empty, with flag
// 0.
void CDssKeyNA::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    data->type = GetDsskeyType();
    data->keyIndex = GetDsskeyID();
    data->label = m_strLabel;
    data->labelFlag = 0;
}

// ---- conference and transfer ----

CDssKeyConf::CDssKeyConf() { m_eType = DT_CONF; }

bool CDssKeyConf::OnKeyPress() {
    CBaseSession* session = Focused();
    // Without a value the key asks for a conference on the focused call. The press counts as taken
    // even when there is no session or the action is refused; only the screen change depends on
    // success.
    if (m_strValue.empty()) {
        if (session && Action(session, TALK_ACTION_CONFERENCE)) UIManager_ReturnToIdle(false);
        return true;
    }
    bool update = true;
    // With a value the focused call gets the first chance at the key, and it alone decides through
    // the flag whether the call screen is redrawn.
    if (SessionTakes(session, this, update)) {
        if (update) ReturnToCallScreen();
        return true;
    }
    // Reached with no focused session, or with one that declined the key: the value is then
    // dialled as a new call.
    talkLogic_CallOut(m_strValue, "", -1, nullptr);
    return true;
}

void CDssKeyConf::GetDataForUI(DssKeyLogicData* data) {
    if (data) FillRecord(this, data, "Conference", true);
}

CDssKeyTransfer::CDssKeyTransfer() {
    m_eType = DT_TRAN;
    m_strValue = "";
}

bool CDssKeyTransfer::OnKeyPress() {
    CBaseSession* session = Focused();
    if (NoCall() || !session) return false;
    bool update = true;
    if (!m_strValue.empty() && SessionTakes(session, this, update) && update) {
        ReturnToCallScreen();
        return true;
    }
    // A key without a value comes straight here. A refused transfer returns false and leaves the
    // current screen alone.
    if (!Action(session, TALK_ACTION_TRANSFER)) return false;
    UIManager_ReturnToIdle(false);
    return true;
}

void CDssKeyTransfer::GetDataForUI(DssKeyLogicData* data) {
    if (data) FillRecord(this, data, "Transfer", true);
}

// ---- the hold family ----

CDssKeyHold::CDssKeyHold() { m_eType = DT_HOLD; }
// The keys of this family differ only in the action they pass and in their default label; none of
// them shows a value.
bool CDssKeyHold::OnKeyPress() { return PressAction(TALK_ACTION_KEY_HOLD); }
void CDssKeyHold::GetDataForUI(DssKeyLogicData* data) {
    if (data) FillRecord(this, data, "Hold", false);
}

CDssKeyGroupListen::CDssKeyGroupListen() { m_eType = DT_GROUPLISTEN; }
bool CDssKeyGroupListen::OnKeyPress() { return PressAction(TALK_ACTION_GROUP_LISTEN); }
void CDssKeyGroupListen::GetDataForUI(DssKeyLogicData* data) {
    if (data) FillRecord(this, data, "Group Listening", false);
}

CDssKeyPublicHold::CDssKeyPublicHold() { m_eType = DT_PUBLICHOLD; }
bool CDssKeyPublicHold::OnKeyPress() { return PressAction(TALK_ACTION_PUBLIC_HOLD); }
void CDssKeyPublicHold::GetDataForUI(DssKeyLogicData* data) {
    if (data) FillRecord(this, data, "Public Hold", false);
}

CDssKeyPrivateHold::CDssKeyPrivateHold() { m_eType = DT_PRIVATEHOLD; }
bool CDssKeyPrivateHold::OnKeyPress() { return PressAction(TALK_ACTION_PRIVATE_HOLD); }
void CDssKeyPrivateHold::GetDataForUI(DssKeyLogicData* data) {
    if (data) FillRecord(this, data, "Private Hold", false);
}

// ---- DND and forward ----

CDssKeyDND::CDssKeyDND() { m_eType = DT_DND; }

bool CDssKeyDND::OnKeyPress() {
    // While DND is not available the press is refused before anything is switched or remembered.
    if (!dnd_IsDNDActive()) return false;
    // The press is applied first, so the dnd_IsDNDOn test below sees the new state, not the one
    // before the press.
    int result = dnd_OnDssKeyPress(GetDsskeyID());
    CDssKeyManager* manager = GetDsskeyManagerInstance();
    // The key's own address: one rebuilt from its absolute index would name
    // another key on an expansion module.
    if (dnd_IsDNDOn(-1)) {
        manager->SetCurrentDNDKeyIndex(DSSKEYINFO(GetKeyInfo()));
        manager->UpdateDNDLight();
    } else if (result == 1) {
        // DND is off and the result is 1: a default address replaces the remembered key.
        manager->SetCurrentDNDKeyIndex(DSSKEYINFO());
    } else {
        manager->SetCurrentDNDKeyIndex(DSSKEYINFO(GetKeyInfo()));
    }
    return true;
}

void CDssKeyDND::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    FillRecord(this, data, "DND", false);
    FeatureLamp(this, dnd_IsDNDOn(-1));
}

CDssKeyForward::CDssKeyForward() {
    m_eType = DT_FWD;
    m_strValue = "";
}

bool CDssKeyForward::OnKeyPress() {
    // A focused call changes the meaning of the key: it acts on that call and never switches the
    // forward feature. Each path in this block takes the press, even if the session declines the
    // key.
    if (CBaseSession* session = Focused()) {
        CCallInfo* call = session->GetCallInfoAsSub();
        // A target that is not allowed ends the press with a log line, before the session hears of
        // the key.
        if (call && !fwd_BeAllowForwardTo(m_strValue.c_str())) {
            DSSKEY_INFO("Account:%d No allow FWD to %s\n", call->GetAccountID(), m_strValue.c_str());
            return true;
        }
        bool update = true;
        if (SessionTakes(session, this, update) && update) ReturnToCallScreen();
        return true;
    }
    int result = fwd_OnDssKeyPress(GetDsskeyID(), m_strValue.c_str());
    // Result 0 means the press was not taken, so the remembered forward key and the lamps stay
    // untouched.
    if (result == 0) return false;
    CDssKeyManager* manager = GetDsskeyManagerInstance();
    // Asked after the press, so it gives the new state for the default account. The key's address
    // is stored before the lamps are refreshed, so a refresh that looks up the current key finds
    // this one.
    if (fwd_IsForwardOn(CAccountManager::GetInstance()->GetDefaultAccountID(), 0)) {
        manager->SetCurrentFWDKeyIndex(DSSKEYINFO(GetKeyInfo()));
        manager->UpdateFWDLight();
    } else if (result == 1) {
        manager->SetCurrentFWDKeyIndex(DSSKEYINFO());
        manager->UpdateFWDLight();
    } else {
        manager->SetCurrentFWDKeyIndex(DSSKEYINFO(GetKeyInfo()));
    }
    return true;
}

void CDssKeyForward::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    FillRecord(this, data, "Forward", true);
    FeatureLamp(this, fwd_IsForwardOn(-1, 0));
}

// ---- call return and text messages ----

CDssKeyCallReturn::CDssKeyCallReturn() { m_eType = DT_CALLRETURN; }

bool CDssKeyCallReturn::OnKeyPress() {
    talkLogic_CallReturn();
    return true;
}

void CDssKeyCallReturn::GetDataForUI(DssKeyLogicData* data) {
    if (data) FillRecord(this, data, "Call Return", false);
}

CDssKeySMS::CDssKeySMS() { m_eType = DT_SMS; }

bool CDssKeySMS::OnKeyPress() {
    if (!NoCall()) return false;
    int unread = Setting_GetTotalUnReadMessage();
    DSSKEY_INFO("UnReadMessage %d\n", unread);
    // Unread messages win over the menu page. The dialog is told whether there is exactly one: a
    // count of 1 passes true, 3 passes false.
    if (unread > 0) {
        if (auto* idle = NS_IDLESCREEN::CIdleScreenController::GetInstance()) idle->ClearPopupFlag(14);
        MessageUI_GotoInboxMessageDlg(unread == 1);
        return false;
    }
    // With nothing unread the press succeeds only if a menu controller exists and it enters the
    // page.
    NS_MENU::CMenuController* menu = NS_MENU::CMenuController::GetInstance();
    return menu && menu->EnterPageByType(111, 0, false);
}

void CDssKeySMS::GetDataForUI(DssKeyLogicData* data) {
    if (data) FillRecord(this, data, "SMS", false);
}

// ---- DTMF ----

CDssKeyCustom::CDssKeyCustom() {
    m_eType = DT_DTMF;
    m_strValue = "";
}

// A key reconfigured while it sends leaves no timer behind.
CDssKeyCustom::~CDssKeyCustom() {
    // The timer id is an address inside this object. A timer that outlived it could later match
    // another key allocated at the same place.
    if (m_bTimerSet) timerKillThreadTimer((UINT_PTR)&m_iInterval);
}

// Any result but 0 allows sending. Early media is only the fallback, for states not named in the
// switch and for a talking call whose talk state is not 0, 1 or 2.
int CDssKeyCustom::GetCustomStatus() {
    CBaseSession* session = Focused();
    CCallInfo* call = session ? session->GetCallInfoAsSub() : nullptr;
    if (!call) return 0;
    switch (call->m_eStateOfRoutine) {
        case ROUTINE_CONNECT_CONF: return 5;
        case ROUTINE_NETWORKCONF: return 6;
        case ROUTINE_TALKING:
            if (call->m_iTalkState == 0) return 2;
            if (call->m_iTalkState == 1) return 7;
            if (call->m_iTalkState == 2) return 8;
            break;
        default: break;
    }
    return call->m_bEarlyMedia ? 1 : 0;
}

bool CDssKeyCustom::OnKeyPress() {
    if (NoCall() || m_strValue.empty()) return false;
    // Kept for OnTimer, which gives up as soon as the status differs: a call that goes from 2 to 7
    // halfway through the value gets no further characters.
    m_iCustomStatus = GetCustomStatus();
    if (m_iCustomStatus == 0) return false;
    // The position stays: a press while sending only restarts the wait.
    m_bTimerSet = timerSetThreadTimer((UINT_PTR)&m_iInterval, m_iInterval);
    return true;
}

// Back to -1, so the next press starts again at the first character.
void CDssKeyCustom::Stop() {
    m_iPosition = -1;
    m_bTimerSet = false;
    timerKillThreadTimer((UINT_PTR)&m_iInterval);
}

bool CDssKeyCustom::OnTimer(UINT_PTR id) {
    // Other timers are left to their owners; the address comparison also keeps two DTMF keys
    // apart.
    if (id != (UINT_PTR)&m_iInterval) return false;
    if (GetCustomStatus() != m_iCustomStatus || !Focused()) {
        Stop();
        return true;
    }
    // Sends one character per tick and arms the timer again. With "1-2" the first tick sends 1
    // (position 0), the second skips the dash and sends 2 (position 2), and the third finds
    // nothing left and stops.
    for (size_t i = (size_t)(m_iPosition + 1); i < m_strValue.size(); ++i) {
        if (!IsDTMFChar(m_strValue[i])) continue;
        inputHook_SendKey((unsigned char)m_strValue[i], true);
        m_iPosition = (int)i;
        timerSetThreadTimer((UINT_PTR)&m_iInterval, m_iInterval);
        return true;
    }
    Stop();
    return true;
}

void CDssKeyCustom::GetDataForUI(DssKeyLogicData* data) {
    if (data) FillRecord(this, data, "DTMF", true);
}

// ---- recording ----

CDssKeyRecord::CDssKeyRecord() { m_eType = DT_RECORD; }
bool CDssKeyRecord::OnKeyPress() { return PressRecord(this); }
void CDssKeyRecord::GetDataForUI(DssKeyLogicData* data) {
    if (data) FillRecord(this, data, "Record", false);
}

CDssKeyURLRecord::CDssKeyURLRecord() {
    m_eType = DT_URLRECORD;
    m_strValue = "";
}
// An empty value refuses the press before any session is looked up.
bool CDssKeyURLRecord::OnKeyPress() { return !m_strValue.empty() && PressRecord(this); }
void CDssKeyURLRecord::GetDataForUI(DssKeyLogicData* data) {
    if (data) FillRecord(this, data, "URL Record", true);
}

// ---- prefix ----

CDssKeyPrefix::CDssKeyPrefix() {
    m_eType = DT_PREFIX;
    m_strValue = "";
}

bool CDssKeyPrefix::OnKeyPress() {
    if (m_strValue.empty()) return false;
    // These presets hold where no session is asked: opening the dial screen, or a call without a
    // focused session, counts as handled and redraws.
    bool handled = true, update = true;
    if (NoCall()) {
        talkLogic_EnterDialUI(m_strValue, -1, TCT_NORMAL);
    } else if (CBaseSession* session = Focused()) {
        handled = session->ProcessNoBindDsskey(this, update);
    }
    if (handled && update) ReturnToCallScreen();
    return handled;
}

void CDssKeyPrefix::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    data->type = GetDsskeyType();
    data->keyIndex = GetDsskeyID();
    data->value = m_strValue;
    // Unlike the other keys, the default label includes the value: value 9 without an own label
    // shows "Prefix:9" with flag 7.
    if (!m_strLabel.empty()) {
        data->label = m_strLabel;
        data->labelFlag = 0;
    } else {
        data->label = "Prefix:" + m_strValue;
        data->labelFlag = 7;
    }
}
