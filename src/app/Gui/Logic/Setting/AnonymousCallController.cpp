#include "AnonymousCallController.h"

#include "Account/AccountManager.h"
#include "CommonUnits/FeatureCode.h"
#include "PageKeys.h"
#include "gui/common_api.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "setting_log.h"

namespace NS_SETTING {

namespace {

// The skip-list entry of the feature-code sender for anonymous call.
const int kAnonymousSkipType = 3;

void SetFlag(const char* key, int line, bool on) { WriteInt(AccountKey(key, line), on ? 1 : 0); }
bool Flag(const char* key, int line) { return KeyInt(AccountKey(key, line)) == 1; }
void SetCode(const char* key, int line, const std::string& code) { WriteText(AccountKey(key, line), code); }
std::string Code(const char* key, int line) { return KeyText(AccountKey(key, line)); }

// The GUI's 100-byte field, read with its bound.
std::string FromField(const char (&field)[100]) { return std::string(field, strnlen(field, sizeof field)); }
void ToField(char (&field)[100], const std::string& code) {
    size_t n = code.size() < sizeof field - 1 ? code.size() : sizeof field - 1;
    memcpy(field, code.data(), n);
    field[n] = 0;
}

// A field that still holds the cut form of the stored code stands for the
// stored code, so an unchanged save keeps a long code whole.
std::string Edited(const char (&field)[100], const std::string& stored) {
    std::string shown = FromField(field);
    return stored.compare(0, sizeof field - 1, shown) == 0 && stored.size() >= sizeof field - 1 ? stored : shown;
}

void Send(int line, const std::string& code) { CFeatureCode::GetInstance()->SendCodeToServer(line, code); }

}  // namespace

void CAnonymousCallModel::SetAnonymousStatus(int line, bool on) { SetFlag("AccountAnonymousCallSwitch", line, on); }
bool CAnonymousCallModel::IsAnonymousOn(int line) const { return Flag("AccountAnonymousCallSwitch", line); }
void CAnonymousCallModel::SetRejectionStatus(int line, bool on) {
    SetFlag("AccountRejectAnonymousCallSwitch", line, on);
}
bool CAnonymousCallModel::IsRejectionOn(int line) const { return Flag("AccountRejectAnonymousCallSwitch", line); }
void CAnonymousCallModel::SetAnonymousSendCode(int line, bool on) { SetFlag("AccountSendAnonymous", line, on); }
bool CAnonymousCallModel::GetAnonymousSendCode(int line) const { return Flag("AccountSendAnonymous", line); }
void CAnonymousCallModel::SetRejectSendCode(int line, bool on) { SetFlag("AccountSendAnonymousRejection", line, on); }
bool CAnonymousCallModel::GetRejectSendCode(int line) const { return Flag("AccountSendAnonymousRejection", line); }
void CAnonymousCallModel::SetAnonymousOnCode(int line, const std::string& code) {
    SetCode("AccountAnonymousCallOnCode", line, code);
}
void CAnonymousCallModel::SetAnonymousOffCode(int line, const std::string& code) {
    SetCode("AccountAnonymousCallOffCode", line, code);
}
void CAnonymousCallModel::SetRejectionOnCode(int line, const std::string& code) {
    SetCode("AccountRejectAnonymousRejectOnCode", line, code);
}
void CAnonymousCallModel::SetRejectionOffCode(int line, const std::string& code) {
    SetCode("AccountRejectAnonymousRejectOffCode", line, code);
}
std::string CAnonymousCallModel::GetAnonymousOnCode(int line) const { return Code("AccountAnonymousCallOnCode", line); }
std::string CAnonymousCallModel::GetAnonymousOffCode(int line) const {
    return Code("AccountAnonymousCallOffCode", line);
}
std::string CAnonymousCallModel::GetRejectionOnCode(int line) const {
    return Code("AccountRejectAnonymousRejectOnCode", line);
}
std::string CAnonymousCallModel::GetRejectionOffCode(int line) const {
    return Code("AccountRejectAnonymousRejectOffCode", line);
}

bool CAnonymousCallController::MyInit() {
    bool ok = CPageController::MyInit();
    RirMsgHandler_RegisterMsgHandle(ACCOUNT_STATUS_CHANGED, ACCOUNT_STATUS_CHANGED, OnMessage);
    return ok;
}

bool CAnonymousCallController::MyFinal() {
    RirMsgHandler_UnregisterMsgHandle(ACCOUNT_STATUS_CHANGED, ACCOUNT_STATUS_CHANGED, OnMessage);
    return CPageController::MyFinal();
}

void CAnonymousCallController::SetAnonymousCallDataByLineId(int line, const AnonymousCallData& data) {
    if (m_pModel == nullptr || !IsPageLine(line)) return;
    std::string anonOn = Edited(data.m_anonymousCodes.m_szOnCode, m_pModel->GetAnonymousOnCode(line));
    std::string anonOff = Edited(data.m_anonymousCodes.m_szOffCode, m_pModel->GetAnonymousOffCode(line));
    std::string rejectOn = Edited(data.m_rejectionCodes.m_szOnCode, m_pModel->GetRejectionOnCode(line));
    std::string rejectOff = Edited(data.m_rejectionCodes.m_szOffCode, m_pModel->GetRejectionOffCode(line));

    m_pModel->SetAnonymousStatus(line, data.m_bAnonymousCallOn);
    m_pModel->SetAnonymousSendCode(line, data.m_bSendAnonymousCode);
    m_pModel->SetAnonymousOnCode(line, anonOn);
    m_pModel->SetAnonymousOffCode(line, anonOff);
    // On a save the send flag chooses the code, not the switch; the
    // resynchronisation below goes by the switch. Both as the page is meant.
    Send(line, data.m_bSendAnonymousCode ? anonOn : anonOff);

    m_pModel->SetRejectionStatus(line, data.m_bRejectionOn);
    m_pModel->SetRejectSendCode(line, data.m_bSendRejectionCode);
    m_pModel->SetRejectionOnCode(line, rejectOn);
    m_pModel->SetRejectionOffCode(line, rejectOff);
    Send(line, data.m_bSendRejectionCode ? rejectOn : rejectOff);

    BroadcastConfigChange(ST_ACCOUNT, line);
    RirMsgHandler_NotifyApp(false, BROAD_MSG_CONFIG_CHANGE, ST_ACCOUNT, line);
}

void CAnonymousCallController::SetAnonymousCallDataByClickAction(const std::string& action,
                                                                 const AnonymousCallData& data) {
    if (action.empty()) return;
    int line = CommonAPI_ParseIdByClickAction(action, "line_x");
    if (line != -1) SetAnonymousCallDataByLineId(line, data);
}

bool CAnonymousCallController::GetAnonymousCallDataByLineId(AnonymousCallData* data, int line) const {
    if (data == nullptr || m_pModel == nullptr || !IsPageLine(line)) return false;
    data->m_bAnonymousCallOn = m_pModel->IsAnonymousOn(line);
    data->m_bSendAnonymousCode = m_pModel->GetAnonymousSendCode(line);
    ToField(data->m_anonymousCodes.m_szOnCode, m_pModel->GetAnonymousOnCode(line));
    ToField(data->m_anonymousCodes.m_szOffCode, m_pModel->GetAnonymousOffCode(line));
    data->m_bRejectionOn = m_pModel->IsRejectionOn(line);
    data->m_bSendRejectionCode = m_pModel->GetRejectSendCode(line);
    ToField(data->m_rejectionCodes.m_szOnCode, m_pModel->GetRejectionOnCode(line));
    ToField(data->m_rejectionCodes.m_szOffCode, m_pModel->GetRejectionOffCode(line));
    return true;
}

bool CAnonymousCallController::GetAnonymousCallDataByClickAction(AnonymousCallData* data,
                                                                 const std::string& action) const {
    if (data == nullptr || action.empty()) return false;
    int line = CommonAPI_ParseIdByClickAction(action, "line_x");
    return line != -1 && GetAnonymousCallDataByLineId(data, line);
}

int CAnonymousCallController::MyHandleAccountStatusMessage(msgObject& msg) {
    SETTING_INFO("CAnonymousCallController::MyHandleAccountStatusMessage\n");
    if (msg.message != ACCOUNT_STATUS_CHANGED) return 0;
    int id = (int)msg.wParam;
    int previous = (int)msg.lParam;
    CAccount* account = CAccountManager::GetInstance()->GetAccountByAccountId(id);
    if (account == nullptr || account->IsSpecialAccount()) {
        SETTING_INFO("anoymous config sync, but account(%d) is error!\n", id);
        return 1;
    }
    SETTING_INFO("Handle Account(%d) Status(%d-->%d) Change anoymous sync\n", id, previous,
                 (int)account->GetAccountState());
    if (!account->IsAccountUsable() || previous == 2 || previous == 5) return 1;
    AnonymousCallData data;
    if (!GetAnonymousCallDataByLineId(&data, id)) {
        SETTING_INFO("Try to sync account anoymous, but no account found!\n");
        return 0;
    }
    if (CFeatureCode::GetInstance()->IsSkipCodeSend(kAnonymousSkipType, id)) {
        SETTING_INFO("Skip Anonymous code sending on init. LineId[%d]\n", id);
        return 0;
    }
    // The stored codes whole, not the record's cut copies.
    Send(id, m_pModel->IsAnonymousOn(id) ? m_pModel->GetAnonymousOnCode(id) : m_pModel->GetAnonymousOffCode(id));
    Send(id, m_pModel->IsRejectionOn(id) ? m_pModel->GetRejectionOnCode(id) : m_pModel->GetRejectionOffCode(id));
    return 1;
}

int CAnonymousCallController::OnMessage(msgObject& msg) {
    CAnonymousCallController* page = Existing();
    if (msg.message == ACCOUNT_STATUS_CHANGED && page != nullptr) page->MyHandleAccountStatusMessage(msg);
    return 0;
}

}  // namespace NS_SETTING
