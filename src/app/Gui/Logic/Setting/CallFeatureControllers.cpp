/*
 * Backs five settings pages: advanced call features, auto answer, call waiting, intercom and
 * forwarding of international calls. Each page pairs a model, which maps named keys to typed
 * values, with a controller that moves a whole data struct in or out and does nothing without its
 * model. Most setters hand the comparison with the stored value and the GUI message to shared
 * on-change helpers. Auto answer and international forwarding write directly, and auto answer also
 * keeps a status icon in step with the default account. Call waiting and international forwarding
 * tell other parts of the program about a change, after the keys are written.
 */
#include "CallFeatureControllers.h"

#include "Account/AccountManager.h"
#include "CommonUnits/common_units_api.h"
#include "PageKeys.h"
#include "gui/common_api.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"

namespace NS_SETTING {

namespace {
// Adding and removing the icon must use this same number, or a status once shown could not be
// taken away again.
const int kAutoAnswerStatus = 3;
// Only the base of the key: AccountKey combines it with the line, so each line has its own
// setting.
const char* const kAutoAnswerKey = "AccountAutoAnswerSwitch";
}  // namespace

// ---- advanced call features --------------------------------------------------

bool CAdvancedCallFeatureModel::IsCallCompletionOn() const { return KeySwitch("CallCompletionSwitch"); }
bool CAdvancedCallFeatureModel::IsAutoRedialOn() const { return KeySwitch("AutoRedialSwitch"); }
bool CAdvancedCallFeatureModel::IsHistorySaved() const { return KeySwitch("SaveCallLogSwitch"); }
int CAdvancedCallFeatureModel::GetAutoRedialTimes() const { return KeyInt("AutoRedialTimes"); }
int CAdvancedCallFeatureModel::GetAutoRedialInterval() const { return KeyInt("AutoRedialInterval"); }
int CAdvancedCallFeatureModel::GetHotlineDelay() const { return KeyInt("HotlineDelay"); }
// An integer in spite of the key's name, so the value is passed through whole and not reduced to
// on or off.
int CAdvancedCallFeatureModel::GetKeyAsSend() const { return KeyInt("KeyAsSendSwitch"); }
std::string CAdvancedCallFeatureModel::GetHotlineNumber() const { return KeyText("HotlineNumber"); }

void CAdvancedCallFeatureModel::SetCallCompletion(bool on) {
    SetSwitchOnChange("CallCompletionSwitch", on, SETTING_CALL_COMPLETION_CHANGED);
}
void CAdvancedCallFeatureModel::SetAutoRedial(bool on) {
    SetSwitchOnChange("AutoRedialSwitch", on, SETTING_AUTO_REDIAL_CHANGED);
}
void CAdvancedCallFeatureModel::SetHistorySaved(bool on) {
    SetSwitchOnChange("SaveCallLogSwitch", on, SETTING_SAVE_CALL_LOG_CHANGED);
}
void CAdvancedCallFeatureModel::SetAutoRedialTimes(int times) {
    SetIntOnChange("AutoRedialTimes", times, SETTING_AUTO_REDIAL_TIMES_CHANGED);
}
void CAdvancedCallFeatureModel::SetAutoRedialInterval(int interval) {
    SetIntOnChange("AutoRedialInterval", interval, SETTING_AUTO_REDIAL_INTERVAL_CHANGED);
}
void CAdvancedCallFeatureModel::SetHotlineDelay(int delay) {
    SetIntOnChange("HotlineDelay", delay, SETTING_HOTLINE_DELAY_CHANGED);
}
// Passes 0 where the neighbouring setters pass a message id, as this setting has no change message
// of its own.
void CAdvancedCallFeatureModel::SetKeyAsSend(int value) { SetIntOnChange("KeyAsSendSwitch", value, 0); }
void CAdvancedCallFeatureModel::SetHotlineNumber(const std::string& number) {
    SetTextOnChange("HotlineNumber", number, SETTING_HOTLINE_NUMBER_CHANGED);
}

// Like the other setters of this page, it does nothing while there is no model and does not report
// that to the caller.
void CAdvancedCallFeatureController::SetCallCompletionData(const AdvancedCallFeatureCallCompletionData& data) {
    if (m_pModel != nullptr) m_pModel->SetCallCompletion(data.m_bCallCompletionOn);
}
bool CAdvancedCallFeatureController::GetCallCompletionData(AdvancedCallFeatureCallCompletionData* data) const {
    if (data == nullptr || m_pModel == nullptr) return false;
    data->m_bCallCompletionOn = m_pModel->IsCallCompletionOn();
    return true;
}

// The three values are stored one by one, each compared with its own key, so changing only the
// interval leaves the switch and the count alone. No range is checked here; times and interval go
// on as given.
void CAdvancedCallFeatureController::SetAutoRedialData(const AdvancedCallFeatureAutoRedialData& data) {
    if (m_pModel == nullptr) return;
    m_pModel->SetAutoRedial(data.m_bAutoRedialOn);
    m_pModel->SetAutoRedialInterval(data.m_nRedialInterval);
    m_pModel->SetAutoRedialTimes(data.m_nRedialTimes);
}
// False means that nothing was filled in, so the caller's struct keeps what it held. The other
// getters of this page follow the same rule.
bool CAdvancedCallFeatureController::GetAutoRedialData(AdvancedCallFeatureAutoRedialData* data) const {
    if (data == nullptr || m_pModel == nullptr) return false;
    data->m_bAutoRedialOn = m_pModel->IsAutoRedialOn();
    data->m_nRedialInterval = m_pModel->GetAutoRedialInterval();
    data->m_nRedialTimes = m_pModel->GetAutoRedialTimes();
    return true;
}

void CAdvancedCallFeatureController::SetHotlineData(const AdvancedCallFeatureHotlineData& data) {
    if (m_pModel == nullptr) return;
    m_pModel->SetHotlineNumber(data.m_strHotlineNumber);
    m_pModel->SetHotlineDelay(data.m_nHotlineDelay);
}
bool CAdvancedCallFeatureController::GetHotlineData(AdvancedCallFeatureHotlineData* data) const {
    if (data == nullptr || m_pModel == nullptr) return false;
    data->m_strHotlineNumber = m_pModel->GetHotlineNumber();
    data->m_nHotlineDelay = m_pModel->GetHotlineDelay();
    return true;
}

void CAdvancedCallFeatureController::SetGeneralData(const AdvancedCallFeatureGeneralData& data) {
    if (m_pModel == nullptr) return;
    m_pModel->SetKeyAsSend(data.m_nKeyAsSend);
    m_pModel->SetHistorySaved(data.m_bSaveCallLogOn);
}
bool CAdvancedCallFeatureController::GetGeneralData(AdvancedCallFeatureGeneralData* data) const {
    if (data == nullptr || m_pModel == nullptr) return false;
    data->m_nKeyAsSend = m_pModel->GetKeyAsSend();
    data->m_bSaveCallLogOn = m_pModel->IsHistorySaved();
    return true;
}

void CAdvancedCallFeatureController::SetDefaultAccount(const int& account) {
    CAccountManager::GetInstance()->SaveDefaultAccount(account);
}

// Gives -1 when there is no default account, so callers have to test for it before using the
// result as an account id.
int CAdvancedCallFeatureController::GetDefaultAccountID() {
    CAccount* account = CAccountManager::GetInstance()->GetDefaultAccount();
    return account == nullptr ? -1 : account->GetAccountId();
}

// Adds to the list without clearing it, and the result tells whether the list holds anything
// afterwards. Callers therefore pass an empty list if the answer is to speak for the accounts
// found here.
bool CAdvancedCallFeatureController::GetValidAccountList(AccountItemListData* list) const {
    if (list == nullptr) return false;
    std::list<CAccount> accounts;
    if (!CAccountManager::GetInstance()->GetValidAccountList(accounts)) return false;
    for (const CAccount& a : accounts) {
        // A second filter on top of the manager's own: an account it lists as valid is still left
        // out when it is not usable.
        if (!a.IsAccountUsable()) continue;
        AccountData entry;
        // User 1001 on server pbx is listed as "1001@pbx".
        entry.m_strName = a.GetUserName() + "@" + a.GetServerName();
        entry.m_nAccountId = a.GetAccountId();
        list->m_listAccount.push_back(entry);
    }
    return !list->m_listAccount.empty();
}

// ---- auto answer -------------------------------------------------------------

namespace {
// The message handler takes a plain function, so this one finds the page and forwards to it. A
// message that arrives when there is no page is answered with 0, as not handled.
int OnAutoAnswerMessage(msgObject& msg) {
    CAutoAnswerController* page = CAutoAnswerController::Existing();
    return page == nullptr ? 0 : page->OnMyMessage(msg);
}
}  // namespace

void CAutoAnswerModel::SetStatusByLineId(int line, bool on) {
    CAccount* def = CAccountManager::GetInstance()->GetDefaultAccount();
    if (def != nullptr && def->GetAccountId() == line) {
        // The icon follows the new value directly. RefreshStatusIcon would not do at this point,
        // because it reads the key, which is written only below.
        if (on)
            CommonUnits_AddStatus(kAutoAnswerStatus, "");
        else
            CommonUnits_RemoveStatus(kAutoAnswerStatus);
    }
    WriteInt(AccountKey(kAutoAnswerKey, line), on ? 1 : 0);
}

// Only a stored 1 counts as on; any other number reads as off.
bool CAutoAnswerModel::GetStatusByLineId(int line) const { return KeyInt(AccountKey(kAutoAnswerKey, line)) == 1; }

// Works the icon out afresh from the default account and its stored switch, so it can be called at
// any time and any number of times. Without a default account the icon is removed.
void CAutoAnswerModel::RefreshStatusIcon() const {
    CAccount* def = CAccountManager::GetInstance()->GetDefaultAccount();
    if (def != nullptr && GetStatusByLineId(def->GetAccountId()))
        CommonUnits_AddStatus(kAutoAnswerStatus, "");
    else
        CommonUnits_RemoveStatus(kAutoAnswerStatus);
}

// First and last message of each range are equal, so each call registers exactly one message.
// Registration happens before MyInit has run, which is one reason why OnMyMessage checks the
// model.
CAutoAnswerController::CAutoAnswerController() {
    RirMsgHandler_RegisterMsgHandle(ACCOUNT_DEFAULT_CHANGED, ACCOUNT_DEFAULT_CHANGED, OnAutoAnswerMessage);
    RirMsgHandler_RegisterMsgHandle(BROAD_MSG_CONFIG_CHANGE, BROAD_MSG_CONFIG_CHANGE, OnAutoAnswerMessage);
}

// Ranges and function must match those of the constructor, so a message added there has to be
// added here too.
CAutoAnswerController::~CAutoAnswerController() {
    RirMsgHandler_UnregisterMsgHandle(ACCOUNT_DEFAULT_CHANGED, ACCOUNT_DEFAULT_CHANGED, OnAutoAnswerMessage);
    RirMsgHandler_UnregisterMsgHandle(BROAD_MSG_CONFIG_CHANGE, BROAD_MSG_CONFIG_CHANGE, OnAutoAnswerMessage);
}

bool CAutoAnswerController::MyInit() {
    // The base class goes first: the model may be used only once this has succeeded.
    bool ok = CPageController::MyInit();
    // Right from start-up, not only after the first message.
    if (ok) m_pModel->RefreshStatusIcon();
    return ok;
}

// The line comes from the action and is also stored in the data, where the setter later looks for
// it.
bool CAutoAnswerController::GetAutoAnswerDataByClickAction(AutoAnswerData* data, const std::string& action) {
    if (data == nullptr || m_pModel == nullptr) return false;
    int line = CommonAPI_ParseIdByClickAction(action, "line_x");
    if (!IsPageLine(line)) return false;
    data->m_nLineIndex = line;
    bool on = m_pModel->GetStatusByLineId(line);
    for (bool& b : data->m_bAutoAnswer) b = on;
    return true;
}

// The action only has to name a page line for the call to go on. The line that is written is the
// one in the data.
void CAutoAnswerController::SetAutoAnswerDataByClickAction(const std::string& action, const AutoAnswerData& data) {
    if (action.empty() || m_pModel == nullptr) return;
    if (!IsPageLine(CommonAPI_ParseIdByClickAction(action, "line_x"))) return;
    // The index picks an array element below as well as the key, so it has to be in range before
    // it is used.
    if (!IsPageLine(data.m_nLineIndex)) return;
    m_pModel->SetStatusByLineId(data.m_nLineIndex, data.m_bAutoAnswer[data.m_nLineIndex]);
}

bool CAutoAnswerController::GetAutoAnswerData(AutoAnswerData* data) { return data != nullptr && m_pModel != nullptr; }
void CAutoAnswerController::SetAutoAnswerData(const AutoAnswerData&) {}

// Returns 1 only when the icon was refreshed. Of the configuration changes just two kinds count:
// auto answer itself, and accounts, since the icon depends on the default account.
int CAutoAnswerController::OnMyMessage(msgObject& msg) {
    bool mine = msg.message == ACCOUNT_DEFAULT_CHANGED ||
                (msg.message == BROAD_MSG_CONFIG_CHANGE && (msg.wParam == ST_AUTO_ANSWER || msg.wParam == ST_ACCOUNT));
    if (!mine || m_pModel == nullptr) return 0;
    m_pModel->RefreshStatusIcon();
    return 1;
}

// ---- call waiting ------------------------------------------------------------

bool CCallWaitingModel::IsOn() const { return KeySwitch("CallWaitingSwitch"); }
bool CCallWaitingModel::IsPlayTone() const { return KeySwitch("CallWaitingToneSwitch"); }
std::string CCallWaitingModel::GetOnCode() const { return KeyText("CallWaitingOnCode"); }
std::string CCallWaitingModel::GetOffCode() const { return KeyText("CallWaitingOffCode"); }
// The result tells whether the key was written; the controller uses it to decide about its
// message.
bool CCallWaitingModel::SetStatus(bool on) {
    return SetSwitchOnChange("CallWaitingSwitch", on, SETTING_CALL_WAITING_CHANGED);
}
bool CCallWaitingModel::SetPlayTone(bool on) {
    return SetSwitchOnChange("CallWaitingToneSwitch", on, SETTING_CALL_WAITING_TONE_CHANGED);
}
bool CCallWaitingModel::SetCode(std::string on, std::string off) {
    bool wrote = SetTextOnChange("CallWaitingOnCode", on, 0);
    // Each code against its own stored value, so a new off code is never lost.
    wrote |= SetTextOnChange("CallWaitingOffCode", off, 0);
    return wrote;
}

void CCallWaitingController::SetCallWaitingData(const CallWaitingData& data) {
    if (m_pModel == nullptr) return;
    // Only the switch and the codes count as a change. The tone's result is left out, so a save
    // that alters just the tone posts nothing to the thread below.
    bool changed = m_pModel->SetStatus(data.m_bOn);
    m_pModel->SetPlayTone(data.m_bPlayTone);
    // The compound assignment calls SetCode even when changed is already true. A short-circuit
    // "or" would skip storing the codes whenever the switch had changed.
    changed |= m_pModel->SetCode(data.m_strOnCode, data.m_strOffCode);
    // Common units sends the code only when what it last saw differs, so an
    // unchanged save needs no message.
    if (changed) {
        // Sent after the switch and both codes are stored, so that whoever handles it finds the
        // new values. One message covers them all, even if all three changed.
        msgPostMsgToThread(msgGetThreadByName("app_Dalmor"), BROAD_MSG_CONFIG_CHANGE, ST_CALL_WAITING, 0);
    }
}

bool CCallWaitingController::GetCallWaitingData(CallWaitingData* data) const {
    if (data == nullptr || m_pModel == nullptr) return false;
    data->m_bOn = m_pModel->IsOn();
    data->m_bPlayTone = m_pModel->IsPlayTone();
    data->m_strOnCode = m_pModel->GetOnCode();
    data->m_strOffCode = m_pModel->GetOffCode();
    return true;
}

// ---- intercom ----------------------------------------------------------------

bool CIntercomModel::IsAllowed() const { return KeySwitch("IntercomAllowance"); }
bool CIntercomModel::IsMuteOn() const { return KeySwitch("IntercomMuteSwitch"); }
bool CIntercomModel::IsToneOn() const { return KeySwitch("IntercomToneSwitch"); }
bool CIntercomModel::IsBargeOn() const { return KeySwitch("IntercomBargeSwitch"); }
void CIntercomModel::SetAllowance(bool on) {
    SetSwitchOnChange("IntercomAllowance", on, SETTING_INTERCOM_ALLOWANCE_CHANGED);
}
void CIntercomModel::SetMute(bool on) { SetSwitchOnChange("IntercomMuteSwitch", on, SETTING_INTERCOM_MUTE_CHANGED); }
void CIntercomModel::SetTone(bool on) { SetSwitchOnChange("IntercomToneSwitch", on, SETTING_INTERCOM_TONE_CHANGED); }
void CIntercomModel::SetBarge(bool on) {
    SetSwitchOnChange("IntercomBargeSwitch", on, SETTING_INTERCOM_BARGE_CHANGED);
}

// Each of the four switches is compared with its own stored value, so saving the page with one
// switch moved changes just that key. They do not depend on each other here: mute, tone and barge
// are stored even when intercom is not allowed.
void CIntercomController::SetIntercomData(const IntercomData& data) {
    if (m_pModel == nullptr) return;
    m_pModel->SetAllowance(data.m_bAllowed);
    m_pModel->SetMute(data.m_bMute);
    m_pModel->SetTone(data.m_bTone);
    m_pModel->SetBarge(data.m_bBarge);
}

bool CIntercomController::GetIntercomData(IntercomData* data) {
    if (data == nullptr || m_pModel == nullptr) return false;
    data->m_bAllowed = m_pModel->IsAllowed();
    data->m_bMute = m_pModel->IsMuteOn();
    data->m_bTone = m_pModel->IsToneOn();
    data->m_bBarge = m_pModel->IsBargeOn();
    return true;
}

// ---- forward of international calls -----------------------------------------

bool CFWDInternationalModel::GetFWDInternationalEnabled() const { return KeyInt("ForwardInternationalEnable") != 0; }
// Writes on every call and tells nobody; both the comparison and the broadcast are left to the
// controller.
void CFWDInternationalModel::SetFWDInternationalEnabled(bool on) { WriteInt("ForwardInternationalEnable", on ? 1 : 0); }

void CFWDInternationalController::SetFWDInternationalData(const FWDInternationalData& data) {
    if (m_pModel == nullptr) return;
    // Leaves early when nothing would change, so an unchanged save neither writes nor broadcasts.
    // The comparison is between on and off, not between numbers: a stored 2 reads as enabled, and
    // enabling again keeps the 2.
    if (m_pModel->GetFWDInternationalEnabled() == data.m_bEnabled) return;
    m_pModel->SetFWDInternationalEnabled(data.m_bEnabled);
    // Comes after the write, so a listener that reads the key on this message gets the new value.
    BroadcastConfigChange(ST_FORWARD, 0);
}

bool CFWDInternationalController::GetFWDInternationalData(FWDInternationalData* data) const {
    if (data == nullptr || m_pModel == nullptr) return false;
    data->m_bEnabled = m_pModel->GetFWDInternationalEnabled();
    return true;
}

}  // namespace NS_SETTING
