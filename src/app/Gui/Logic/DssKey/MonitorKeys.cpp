// The monitored-extension keys: BLF, BLF list and intercom. The SIP stack
// (or the BLF list) reports one status byte per key; the lamp, the page key
// and the key screen follow it, and a press picks up or calls the extension.
#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "Account/account_api.h"
#include "DssKeyFactory.h"
#include "KeyRecord.h"
#include "Talk/BaseSession.h"
#include "Talk/RingingRoutine.h"
#include "Talk/SessionManager.h"
#include "Talk/TalklogicManager.h"
#include "config/config_parser.h"
#include "dsskey_api.h"
#include "dsskey_log.h"
#include "gui/dsskey_ui.h"
#include "gui/ui_manager.h"

namespace {
bool DialogPickupOn(int line) {
    return configParser_GetConfigInt(configParser_GetAccountConfigName("AccountDialogPickup", line).c_str()) == 1;
}

// The gate of ForceUpdate. UNKOWN is in the list, so it still darkens the lamp and reaches the UI
// as 3, while a byte outside the list stops there and changes neither.
bool IsMonitorStatus(int status) {
    switch (status) {
        case CN_BLF_STATUS_IDLE:
        case CN_BLF_STATUS_RINGING:
        case CN_BLF_STATUS_TALKING:
        case CN_BLF_STATUS_UNKOWN:
        case CN_BLF_STATUS_HOLD:
        case CN_BLF_STATUS_CALLOUT:
        case CN_BLF_STATUS_PARKED:
            return true;
        default:
            return false;
    }
}
}  // namespace

// Gives null for a type outside this family. The new key is not kept here, so it belongs to the
// caller.
CDssKey* dsskey_CreateMonitorKey(DssKey_Type type) {
    switch ((int)type) {
        case DT_BLF: return new CDssKeyBLF();
        case DT_BLFLIST: return new CDssKeyBLFList();
        case DT_INTERCOM: return new CDssKeyIntercom();
        default: return nullptr;
    }
}

// ---- the base ----

CDssKeyBLFBase::CDssKeyBLFBase() = default;
// Each destructor of the family makes this call itself, so the first one runs while the most
// derived class's overrides still answer virtual calls; in a base destructor they no longer do.
CDssKeyBLFBase::~CDssKeyBLFBase() { UnbindBeforeDestruction(); }

void CDssKeyBLFBase::InitDssKeyImpl(DssKeyLogicData& data) {
    CDssKeyBindSession::InitDssKeyImpl(data);
    m_strExtension = data.extension;
}

// Expects the status without its mode bits. UNKOWN has no case of its own and shares 3 with
// unlisted values.
int CDssKeyBLFBase::MapStatusToUI(int status) {
    switch (status) {
        case CN_BLF_STATUS_IDLE: return 0;
        case CN_BLF_STATUS_RINGING: return 1;
        case CN_BLF_STATUS_TALKING:
        case CN_BLF_STATUS_CALLOUT: return 2;
        case CN_BLF_STATUS_HOLD: return 4;
        case CN_BLF_STATUS_PARKED: return 5;
        default: return 3;
    }
}

// True means that a ringing call in focus took the key through ProcessBLF. False covers no
// session, a session in another routine and a refusal; the derived classes then go on to dial.
bool CDssKeyBLFBase::OnKeyPress() {
    auto* session = dynamic_cast<CSingleSession*>(CSessionManager::GetInstance()->GetFocusedSession());
    auto* ringing = session ? dynamic_cast<CRingingRoutine*>(session->GetRoutine()) : nullptr;
    if (!ringing || !ringing->ProcessBLF(this)) return false;
    UIManager_ReturnToIdle(false);
    CTalklogicManager::GetInstance()->UpdateWnd((UPDATE_REASON)0);
    return true;
}

void CDssKeyBLFBase::UpdateRemoteStatus(char status) {
    // Where plain char is signed, a byte such as 0x81 would read -127; through unsigned char it is
    // 129 and compares as the raw byte.
    unsigned char next = (unsigned char)status;
    DSSKEY_INFO("old STATUS = %d, new status = %d\n", (int)m_cStatus, (int)next);
    // A BLF list redraws its member even when the status stays.
    if (next == m_cStatus && m_eType != DT_BLFLIST) return;
    // A key without a value returns before the store, so its old status stays. ResetDsskeyInfo
    // depends on this order.
    if (m_strValue.empty()) return;
    unsigned char old = m_cStatus;
    m_cStatus = next;
    // The lamp is redrawn only on a real change. A BLF list member reported again with the same
    // status passes 0 here and still notifies the key screen.
    ForceUpdate(next != old, 1);
}

// bLight asks for the lamp to be redrawn and bNotify for the key screen to be told, so a caller
// can refresh the screen without restarting a flashing lamp.
void CDssKeyBLFBase::ForceUpdate(int bLight, int bNotify) {
    int id = GetDsskeyID(), module = GetRavoModuleIndex();
    // The byte is read in two parts: the status picks the case below, while the mode only alters
    // the colour, the flash rate or whether an idle key lights.
    int mode = GetModeOfRemoteStatus();
    int remote = GetRemoteStatusNoMode();
    // Not a status of these keys (an appearance state, say): the lamp stays.
    if (!IsMonitorStatus(remote)) return;
    // The lamp goes dark first and a case then lights it again. A case that lights nothing, such
    // as UNKOWN, therefore leaves it off.
    if (bLight) dsskeyUI_TurnOffLight(id, module);
    auto light = [&](DSS_KEY_COLOR_TYPE colour, DSS_KEY_FLUSH_TYPE flash) {
        dsskeyUI_TurnOnLight(id, colour, flash, 0, module);
    };
    auto pageOff = [&] {
        if (bLight) dsskeyUI_TurnOffPageBtnLight(m_tKeyInfo);
    };
    switch (remote) {
        case CN_BLF_STATUS_IDLE:
            DSSKEY_INFO("light-CN_BLF_STATUS_IDLE\n");
            // The switches matter only here: read them only for an idle party.
            if (bLight && mode != 0x40 && mode != 0x20 && configParser_GetConfigInt("BLfNotifyType") == 0 &&
                configParser_GetConfigInt("BLFLedOffInIdle") == 0)
                light(DSS_KEY_COLOR_GREEN, DSS_KEY_FLUSH_NONE);
            pageOff();
            break;
        case CN_BLF_STATUS_RINGING:
            // Mode 0x40 changes the key's own lamp to green at another rate, but the page key
            // flashes red in both cases.
            if (bLight) {
                if (mode == 0x40)
                    light(DSS_KEY_COLOR_GREEN, DSS_KEY_FLUSH_RATE2);
                else
                    light(DSS_KEY_COLOR_RED, DSS_KEY_FLUSH_RATE4);
                dsskeyUI_TurnOnPageBtnLight(m_tKeyInfo, DSS_KEY_COLOR_RED, DSS_KEY_FLUSH_FAST, 2);
            }
            break;
        case CN_BLF_STATUS_TALKING:
        case CN_BLF_STATUS_CALLOUT:
            DSSKEY_INFO("light-CN_BLF_STATUS_TALKING\n");
            if (bLight) light(mode == 0x40 ? DSS_KEY_COLOR_GREEN : DSS_KEY_COLOR_RED, DSS_KEY_FLUSH_NONE);
            pageOff();
            break;
        case CN_BLF_STATUS_UNKOWN:
            DSSKEY_INFO("light-CN_BLF_STATUS_UNKOWN\n");
            pageOff();
            break;
        case CN_BLF_STATUS_HOLD:
            if (bLight) light(DSS_KEY_COLOR_RED, DSS_KEY_FLUSH_SLOW);
            dsskeyUI_TurnOffPageBtnLight(m_tKeyInfo);
            break;
        case CN_BLF_STATUS_PARKED:
            light(DSS_KEY_COLOR_RED, DSS_KEY_FLUSH_SLOW);
            break;
        default:
            break;
    }
    if (!bNotify) return;
    // The key screen gets the small code and not the status byte: TALKING and CALLOUT both arrive
    // as 2.
    int uiStatus = MapStatusToUI(remote);
    DSSKEY_INFO("[DSSKEY]CDsskeyBLFBase: Key[%d] RemoteStatus: %d\n", id, uiStatus);
    UpdateStatus(uiStatus);
}

// ---- BLF ----

CDssKeyBLF::CDssKeyBLF() { m_eType = DT_BLF; }
CDssKeyBLF::~CDssKeyBLF() { UnbindBeforeDestruction(); }

// Answers true even when the key has no value and nothing was dialled, unlike the BLF list and
// intercom keys, which answer false then.
bool CDssKeyBLF::OnKeyPress() {
    if (!CDssKeyBLFBase::OnKeyPress() && !m_strValue.empty()) CallOutByDsskey();
    return true;
}

// Besides returning the number it fills m_tCallOutParam. Both fields are reset first, since an
// earlier press may have left a pickup type or a key index there.
std::string CDssKeyBLF::GetCallOutNumber() {
    m_tCallOutParam.iBLFIndex = -1;
    m_tCallOutParam.iCallOutType = TCT_NORMAL;
    // Only a plain ringing status picks up; a mode makes it a call.
    if (GetRemoteStatus() != 1) return m_strValue;
    // With dialog pickup the plain value is dialled and the call type stays normal; the key's
    // absolute index in iBLFIndex is what marks the party to pick up.
    if (GetPickupStatus() && DialogPickupOn(m_iLineId)) {
        m_tCallOutParam.iBLFIndex = m_tKeyInfo.GetAbsoluteIndex();
        return m_strValue;
    }
    m_tCallOutParam.iCallOutType = TCT_PICKUP;
    // The key's extension takes the place of the line's pickup code. With extension "*97" and
    // value "201" the number is "*97201", or just "*97" when IsBLFPickupOnlySendCode is not 0.
    std::string number = !m_strExtension.empty() ? m_strExtension : acc_GetPickupCodeByType(m_iLineId, 1);
    if (configParser_GetConfigInt("IsBLFPickupOnlySendCode") == 0) number += m_strValue;
    return number;
}

void CDssKeyBLF::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    keyrecord::Fill(this, data);
    data->extension = m_strExtension;
    data->status = MapStatusToUI(GetRemoteStatusNoMode());
    // The fallback is the monitored number and not a fixed text, and the flag is cleared in both
    // cases, which is why LabelOrDefault is not used here.
    data->label = m_strLabel.empty() ? m_strValue : m_strLabel;
    data->labelFlag = 0;
}

// ---- BLF list ----

CDssKeyBLFList::CDssKeyBLFList() {
    m_eType = DT_BLFLIST;
    m_strLabel = "BLF List";
}
CDssKeyBLFList::~CDssKeyBLFList() { UnbindBeforeDestruction(); }

bool CDssKeyBLFList::OnKeyPress() {
    if (CDssKeyBLFBase::OnKeyPress()) return true;
    if (m_strValue.empty()) return false;
    return CallOutByDsskey();
}

std::string CDssKeyBLFList::GetCallOutNumber() {
    // A pickup type left from an earlier press would log a later plain call
    // as a received one.
    m_tCallOutParam.iCallOutType = TCT_NORMAL;
    int status = GetRemoteStatus();
    // A status other than ringing or talking makes a plain call, to the extension first and to the
    // value when there is none.
    if (status != 1 && status != CN_BLF_STATUS_TALKING) return !m_strExtension.empty() ? m_strExtension : m_strValue;
    CAccount* account = CAccountManager::GetInstance()->GetAccountByAccountId(m_iLineId);
    std::string code;
    if (status == 1) {
        m_tCallOutParam.iCallOutType = TCT_PICKUP;
        if (account) code = account->GetBLFListCode();
        // Also reached when the line has no account, as the code is still empty then.
        if (code.empty()) code = acc_GetPickupCodeByType(m_iLineId, 1);
    } else if (account) {
        // The call type stays normal for a barge-in. Without an account the code is empty and the
        // bare number is dialled.
        code = account->GetBLFListBargeInCode();
    }
    std::string number = code + (!m_strExtension.empty() ? m_strExtension : m_strValue);
    DSSKEY_INFO("blf list call out number = %s\n", number.c_str());
    return number;
}

void CDssKeyBLFList::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    keyrecord::Fill(this, data);
    data->status = MapStatusToUI(m_cStatus);
    keyrecord::LabelOrDefault(m_strLabel, data, "BLF List");
}

void CDssKeyBLFList::ResetDsskeyInfo() {
    m_strLabel = "BLF List";
    // Must come before the value is cleared: UpdateRemoteStatus returns early on an empty value,
    // and the lamp would keep showing the old party.
    UpdateRemoteStatus(CN_BLF_STATUS_UNKOWN);
    m_strValue.clear();
    m_strExtension.clear();
}

// ---- intercom ----

CDssKeyIntercom::CDssKeyIntercom() { m_eType = DT_INTERCOM; }
CDssKeyIntercom::~CDssKeyIntercom() { UnbindBeforeDestruction(); }

bool CDssKeyIntercom::OnKeyPress() {
    m_tCallOutParam.uFlags = 1;
    // Builds the number once just to learn whether there is anything to dial.
    if (GetCallOutNumber().empty()) return false;
    return CallOutByDsskey();
}

// With IntercomLedEnable at 1 the extension goes in front, so "*96" and "301" give "*96301". An
// empty value stays empty even when an extension is set, and OnKeyPress then refuses.
std::string CDssKeyIntercom::GetCallOutNumber() {
    if (!m_strValue.empty() && configParser_GetConfigInt("IntercomLedEnable") == 1) return m_strExtension + m_strValue;
    return m_strValue;
}

void CDssKeyIntercom::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    keyrecord::Fill(this, data);
    if (configParser_GetConfigInt("SubscribeIntercom") != 0) {
        data->status = MapStatusToUI(GetRemoteStatusNoMode());
    } else {
        data->status = 0;
        // This read also changes the key: with the subscription off the stored status is dropped,
        // so a later report is compared with 0 and not with a stale value.
        m_cStatus = 0;
    }
    keyrecord::LabelOrDefault(m_strLabel, data, "Intercom");
}
