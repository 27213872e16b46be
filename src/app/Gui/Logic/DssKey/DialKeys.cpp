// The keys that dial a number made from their value: speed dial, voice mail,
// pickup, group pickup, paging and meet-me conference.
#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "Account/account_api.h"
#include "DssKeyFactory.h"
#include "KeyRecord.h"
#include "Talk/BaseSession.h"
#include "Talk/CallInfo.h"
#include "Talk/DsskeyBindManager.h"
#include "Talk/RingingRoutine.h"
#include "Talk/TalkRoutine.h"
#include "Talk/TalklogicManager.h"
#include "Talk/talk_utility.h"
#include "Talk/MulticastPage.h"
#include "Talk/SessionManager.h"
#include "config/config_parser.h"
#include "dsskey_api.h"
#include "dsskey_log.h"
#include "gui/dsskey_ui.h"
#include "gui/ui_manager.h"
#include "rir/rir_registry.h"

using keyrecord::LabelOrDefault;

namespace {
bool NoFocusedSession() { return CSessionManager::GetInstance()->GetFocusedSession() == nullptr; }

// Null when nothing has the focus or when the focused session is not a CSingleSession; callers
// must test it before asking for the routine.
CSingleSession* FocusedCall() { return dynamic_cast<CSingleSession*>(CSessionManager::GetInstance()->GetFocusedSession()); }

// A talking routine whose call has an account and is not on hold.
CTalkRoutine* ActiveTalk(CSingleSession* session) {
    // Each step passes null on, so a missing session, a routine of another kind or a missing call
    // record all end in the one test below. A caller that gets a result may use its call and
    // account unchecked.
    auto* talk = session ? dynamic_cast<CTalkRoutine*>(session->GetRoutine()) : nullptr;
    CCallInfo* call = talk ? talk->GetCallInfo() : nullptr;
    if (!call || !call->m_pSipAccount || call->m_iTalkState != 0) return nullptr;
    return talk;
}
}  // namespace

// Returns null for a type outside this group. Call park is not in the switch because it has its
// own creator below.
CDssKey* dsskey_CreateDialKey(DssKey_Type type) {
    switch ((int)type) {
        case DT_SPEEDDIAL: return new CDssKeySpeedDial();
        case DT_VOICEMAIL: return new CDssKeyVoiceMail();
        case DT_PICKUP: return new CDssKeyPickUp();
        case DT_GROUPPICKUP: return new CDssKeyGroupPickUp();
        case DT_PAGING: return new CDssKeyPaging();
        case DT_MEET_ME: return new CDssKeyMeetMeConference();
        default: return nullptr;
    }
}

CDssKey* dsskey_CreateCallParkKey(DssKey_Type) { return new CDssKeyCallPark(); }

// ---- call park ----

CDssKeyCallPark::CDssKeyCallPark() { m_eType = DT_CALLPARK; }
// The key is unbound in its own destructor, while it is still a complete object of this class;
// from a base destructor, virtual calls would no longer reach this class's overrides.
CDssKeyCallPark::~CDssKeyCallPark() { UnbindBeforeDestruction(); }

void CDssKeyCallPark::UpdateRemoteStatus(char status) {
    DSSKEY_INFO("UpdateRemoteStatus %d->%d\n", (int)m_cStatus, (int)(unsigned char)status);
    // The comparison is made on unsigned char, since a plain char may be signed: a status of -1
    // must compare as 255 to match the stored form. Without a value the new status is not even
    // stored.
    if ((unsigned char)status == m_cStatus || m_strValue.empty()) return;
    m_cStatus = (unsigned char)status;
    ForceUpdate(1, 1);
}

// Redraws the lamp from the stored status; both arguments are ignored. Status 3 alone gives the
// display state 0, as in GetDataForUI. A status outside 0 to 3 leaves the lamps unchanged but
// still reports state 1.
void CDssKeyCallPark::ForceUpdate(int, int) {
    DSSKEY_INFO("CDssKeyCallPark::UpdateRemoteStatus GetDsskeyID():%d, %d\n", GetDsskeyID(), (int)m_cStatus);
    int uiStatus = 1;
    switch (GetRemoteStatus()) {
        case 0:
            // In idle the lamp mode is 0 if BLFLedOffInIdle is set and 1 if not.
            LightCtrl(configParser_GetConfigInt("BLFLedOffInIdle") != 0 ? 0 : 1, false);
            dsskeyUI_TurnOffPageBtnLight(m_tKeyInfo);
            break;
        case 1:
            LightCtrl(6, false);
            dsskeyUI_TurnOffPageBtnLight(m_tKeyInfo);
            break;
        case 2:
            if (GetPickupStatus()) {
                LightCtrl(11, false);
            } else {
                LightCtrl(2, false);
                dsskeyUI_TurnOnPageBtnLight(m_tKeyInfo, DSS_KEY_COLOR_RED, DSS_KEY_FLUSH_NONE, 2);
            }
            break;
        case 3:
            LightCtrl(0, false);
            dsskeyUI_TurnOffPageBtnLight(m_tKeyInfo);
            uiStatus = 0;
            break;
        default:
            break;
    }
    UpdateStatus(uiStatus);
}

// The order of the tests decides what a press means: a park call this key already has comes first,
// then parking the focused call, and last fetching a parked one. Parking must come before fetching
// because CanFetchPark also accepts a talking call on the same account.
bool CDssKeyCallPark::OnKeyPress() {
    if (HavingParkCall()) return !m_strValue.empty() && CallOutByDsskey();
    if (IsCallParkUsable()) {
        SetCallPark();
        return true;
    }
    if (!CanFetchPark() || m_strValue.empty()) return false;
    bool dialogPickup = false;
    if (GetRemoteStatus() == 1 || GetRemoteStatus() == 2) {
        // False means that an active call was just put on hold. The press is then used up, and no
        // number is dialled.
        if (!ParkInTalking()) return true;
        if (GetPickupStatus())
            dialogPickup =
                configParser_GetConfigInt(configParser_GetAccountConfigName("AccountDialogPickup", m_iLineId).c_str()) == 1;
    }
    // The key's index goes into the call parameters only when the line is in status 1 or 2, a
    // pickup is possible and AccountDialogPickup is 1 for this account. Otherwise the value is
    // dialled as a plain number.
    if (dialogPickup) m_tCallOutParam.iBLFIndex = m_tKeyInfo.GetAbsoluteIndex();
    return CallOutByDsskey();
}

// Decides whether a press parks the focused call. A talking call qualifies if it is not on hold,
// the key's status is not 1 or 2, and the call is on the key's account. A ringing call needs only
// the matching account; other routines do not qualify.
bool CDssKeyCallPark::IsCallParkUsable() {
    CSingleSession* session = FocusedCall();
    if (!session || m_strValue.empty()) return false;
    CBaseRoutine* routine = session->GetRoutine();
    CCallInfo* call = routine ? routine->GetCallInfo() : nullptr;
    if (dynamic_cast<CTalkRoutine*>(routine)) {
        if (GetRemoteStatus() == 1 || GetRemoteStatus() == 2) return false;
        // This check also covers the uses of call and its account below, because ActiveTalk looks
        // at the same routine's call record.
        if (!ActiveTalk(session)) return false;
        if (call->GetAccountID() == m_iLineId) return true;
        // The same account registered twice: register name and server both match.
        CAccount* own = CAccountManager::GetInstance()->GetAccountByAccountId(m_iLineId);
        // With the key on account 0 and the call on account 2, parking is still allowed if both
        // have the same register name and server name.
        return own && own->GetRegisterName() == call->m_pSipAccount->GetRegisterName() &&
               own->GetServerName() == call->m_pSipAccount->GetServerName();
    }
    if (dynamic_cast<CRingingRoutine*>(routine)) return call && call->GetAccountID() == m_iLineId;
    return false;
}

void CDssKeyCallPark::SetCallPark() {
    CSingleSession* session = FocusedCall();
    if (!session) {
        DSSKEY_WARN("[DSSKEY][Warning] m_pFocusCallSession is NULL in SetCallPark()\n");
        return;
    }
    if (m_strValue.empty()) return;
    // A talking call is transferred to the park number; for a ringing one the number is called
    // through CallOutByDsskey. The screen returns to idle only after the transfer, which ends the
    // session.
    if (dynamic_cast<CTalkRoutine*>(session->GetRoutine())) {
        if (!ActiveTalk(session)) return;
        BlindTransferForCallpark(session, m_strValue);
        UIManager_ReturnToIdle(false);
        CTalklogicManager::GetInstance()->UpdateWnd((UPDATE_REASON)0);
    } else {
        CallOutByDsskey();
    }
}

// The number is taken by value, so cleaning it leaves the key's stored value unchanged. ActiveTalk
// is asked again here, and without an active call nothing is sent.
void CDssKeyCallPark::BlindTransferForCallpark(CSingleSession* session, std::string number) {
    CTalkRoutine* talk = ActiveTalk(session);
    if (!talk) return;
    CCallInfo* call = talk->GetCallInfo();
    RemoveInvalidChar(number);
    std::string target = "sip:" + number + "@" + call->m_pSipAccount->GetServerName();
    // The size includes the terminating NUL: number 700 on a server named host makes a target of
    // 12 characters, so 13 is passed. The transfer is posted before the session ends, because it
    // needs the call's id and account.
    call->m_pSipAccount->PostSIPClientThreadMsgEx(0x4000A, (unsigned)call->m_iCallId, -1, (int)target.size() + 1,
                                                   target.c_str());
    session->ExitSession(false, true);
}

// With no session any programmed key may fetch, whatever its status. During a session a status
// above 3 is refused. A focused call on the key's own account must be talking, dialing or in
// predial; a call on another account, or no call record, does not prevent the fetch.
bool CDssKeyCallPark::CanFetchPark() {
    if (m_strValue.empty()) return false;
    if (!talkLogic_SessionExist(false)) return true;
    if (GetRemoteStatus() > 3) return false;
    CSingleSession* session = FocusedCall();
    CBaseRoutine* routine = session ? session->GetRoutine() : nullptr;
    CCallInfo* call = routine ? routine->GetCallInfo() : nullptr;
    if (call && call->GetAccountID() == m_iLineId) {
        ROUTINE_STATE state = routine->GetRoutineState();
        return state == ROUTINE_TALKING || state == ROUTINE_DIALING || state == ROUTINE_PREDIAL;
    }
    return true;
}

// True means the fetch may go on, because there is no active talk to interrupt. Otherwise the call
// is put on hold and false is returned. A call already on hold gives true, since ActiveTalk
// rejects it.
bool CDssKeyCallPark::ParkInTalking() {
    CSingleSession* session = FocusedCall();
    if (!session || !session->GetRoutine() || session->GetRoutine()->GetRoutineState() != ROUTINE_TALKING) return true;
    CTalkRoutine* talk = ActiveTalk(session);
    if (!talk) return true;
    talk->HoldRoutine(true, (HOLD_TYPE)0, false, false);
    talk->AlertForTransFailed(true);
    CTalklogicManager::GetInstance()->UpdateWnd((UPDATE_REASON)0);
    return false;
}

void CDssKeyCallPark::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    keyrecord::Fill(this, data);
    LabelOrDefault(m_strLabel, data, "Call Park");
    data->status = GetRemoteStatus() != 3 ? 1 : 0;
}

// ---- speed dial ----

CDssKeySpeedDial::CDssKeySpeedDial() { m_eType = DT_SPEEDDIAL; }
CDssKeySpeedDial::~CDssKeySpeedDial() { UnbindBeforeDestruction(); }

// An empty value stops the press before a call is attempted, so such a key does nothing.
bool CDssKeySpeedDial::OnKeyPress() { return !m_strValue.empty() && CallOutByDsskey(); }

void CDssKeySpeedDial::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    keyrecord::Fill(this, data);
    // The number itself serves as the label when none was set.
    data->label = m_strLabel.empty() ? m_strValue : m_strLabel;
    data->labelFlag = 0;
}

// ---- voice mail ----

CDssKeyVoiceMail::CDssKeyVoiceMail() { m_eType = DT_VOICEMAIL; }
CDssKeyVoiceMail::~CDssKeyVoiceMail() { UnbindBeforeDestruction(); }

bool CDssKeyVoiceMail::OnKeyPress() { return !m_strValue.empty() && CallOutByDsskey(); }

// The key's own value wins; otherwise the number comes from the account's entry in the user
// configuration. An account index outside the current range gives an empty string instead of a
// lookup under a key that belongs to no account.
std::string CDssKeyVoiceMail::GetCallOutNumber() {
    if (!m_strValue.empty()) return m_strValue;
    if (m_iLineId < 0 || m_iLineId >= CAccountManager::GetInstance()->GetAccountNum(true)) return "";
    char key[32];
    // Account 0 reads VoiceNumber0. The prefix has 11 characters and a non-negative int at most 10
    // digits, so with the NUL at most 22 of the 32 bytes are used.
    snprintf(key, sizeof key, "VoiceNumber%d", m_iLineId);
    char number[547] = {0};
    rirGetRegistryString("/config/user/user.ini", "Message", key, number, sizeof number, "");
    return number;
}

void CDssKeyVoiceMail::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    keyrecord::Fill(this, data);
    LabelOrDefault(m_strLabel, data, "Voice Mail");
}

// ---- pickup ----

CDssKeyPickUp::CDssKeyPickUp() { m_eType = DT_PICKUP; }
CDssKeyPickUp::~CDssKeyPickUp() { UnbindBeforeDestruction(); }

bool CDssKeyPickUp::OnKeyPress() {
    // Without a number or a session the dial screen opens, with this key passed along, so that the
    // user can enter one. If a session has the focus, the press goes to CallOutByDsskey even with
    // an empty value.
    if (NoFocusedSession() && m_strValue.empty()) {
        talkLogic_EnterDialUI(this);
        return true;
    }
    return CallOutByDsskey();
}

std::string CDssKeyPickUp::GetCallOutNumber() {
    if (m_strValue.empty()) return "";
    // The value is only the extension, and the account's pickup code of type 1 goes in front: code
    // *8 and value 1001 give *81001.
    return acc_GetPickupCodeByType(GetRealAccount(), 1) + m_strValue;
}

void CDssKeyPickUp::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    keyrecord::Fill(this, data);
    LabelOrDefault(m_strLabel, data, "Pick Up");
}

// ---- group pickup ----

CDssKeyGroupPickUp::CDssKeyGroupPickUp() { m_eType = DT_GROUPPICKUP; }
CDssKeyGroupPickUp::~CDssKeyGroupPickUp() { UnbindBeforeDestruction(); }

bool CDssKeyGroupPickUp::OnKeyPress() { return !GetCallOutNumber().empty() && CallOutByDsskey(); }

std::string CDssKeyGroupPickUp::GetCallOutNumber() {
    // The opposite of the single pickup: a programmed value is the complete number and gets no
    // prefix, and the account's code of type 0 is used only when the value is empty.
    if (m_strValue.empty()) return acc_GetPickupCodeByType(GetRealAccount(), 0);
    return m_strValue;
}

void CDssKeyGroupPickUp::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    keyrecord::Fill(this, data);
    LabelOrDefault(m_strLabel, data, "Group Pick Up");
}

// ---- paging ----

CDssKeyPaging::CDssKeyPaging() { m_eType = DT_PAGING; }
CDssKeyPaging::~CDssKeyPaging() { UnbindBeforeDestruction(); }

bool CDssKeyPaging::OnKeyPress() {
    // The address is checked before any session is looked at, so a bad value neither starts a page
    // nor affects a call in progress.
    if (!CMulticastPage::BeMulticastIP(m_strValue.c_str())) {
        DSSKEY_INFO("Invalid Multicat IP !\n");
        return false;
    }
    CSessionManager* sessions = CSessionManager::GetInstance();
    CBaseSession* focused = sessions->GetFocusedSession();
    // With nothing in focus a new page starts directly with the key's label and address; with a
    // session in focus the press goes through CallOutByDsskey, as for the other dialling keys.
    if (!focused) return talkLogic_CallPagingOut(m_strLabel, m_strValue, this) != 0;
    // One page out at a time: only its own key reaches it.
    if (sessions->BeHavePageOutCall() && focused != CDsskeyBindManager::GetInstance()->GetSessionByDsskey(this))
        return false;
    return CallOutByDsskey();
}

void CDssKeyPaging::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    keyrecord::Fill(this, data);
    // The default name appears only if both label and value are empty; a key with just an address
    // shows the address.
    if (m_strLabel.empty() && m_strValue.empty()) {
        data->label = "Paging";
        return;
    }
    data->label = m_strLabel.empty() ? m_strValue : m_strLabel;
    data->labelFlag = 0;
}

// ---- meet-me conference ----

CDssKeyMeetMeConference::CDssKeyMeetMeConference() { m_eType = DT_MEET_ME; }
CDssKeyMeetMeConference::~CDssKeyMeetMeConference() { UnbindBeforeDestruction(); }

void CDssKeyMeetMeConference::InitDssKeyImpl(DssKeyLogicData& data) {
    CDssKeyBindSession::InitDssKeyImpl(data);
    // The base class handles the common fields first. The extension field holds this key's DTMF
    // string, and GetDataForUI writes it back to the same field, so both places must change
    // together.
    m_strAutoDTMF = data.extension;
}

bool CDssKeyMeetMeConference::OnKeyPress() {
    // The key needs both a number and BSFTActive; the setting is read at each press, so switching
    // it off disables existing keys at once.
    if (m_strValue.empty() || configParser_GetConfigInt("BSFTActive") == 0) return false;
    return CallOutByDsskey();
}

void CDssKeyMeetMeConference::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    keyrecord::Fill(this, data);
    data->extension = m_strAutoDTMF;
    LabelOrDefault(m_strLabel, data, "Meet-me");
}
