/*
 * Carries the provisioning, AES key and reset records to and from the configuration store, and
 * holds the reboot routine that the network page shares. A controller checks its record and model,
 * then lets the model translate each field to its key; nothing is cached in between. RebootPhone
 * does not look at calls itself, so its callers decide first: RebootNow refuses during talk, while
 * the network page waits.
 */
#include "ProvisionControllers.h"

#include "Talk/talklogic_api.h"
#include "config/config_parser.h"
#include "device/device.h"
#include "gui/common_api.h"
#include "msgdefs/msgdefs.h"
#include "rir/rir_msg.h"
#include "rir/rir_registry.h"
#include "rir/rir_timer.h"
#include "setting_api.h"
#include "setting_log.h"

namespace NS_SETTING {

namespace {
// The longest announced wait: it blocks the GUI thread.
const int kMaxRebootWaitMs = 10000;

std::string Text(const char* key) { return configParser_GetConfigString(key); }
void SetText(const char* key, const std::string& value) { configParser_SetConfigString(key, value.c_str()); }
}  // namespace

// A configured wait of 3 announces the reboot and sleeps 3 ms, 20000 is cut to 10000, and 0 or a
// negative value goes straight to sysreboot without an announcement.
void RebootPhone(int mode) {
    int wait = rirGetRegistryInt("/config/system/system.ini", "sipServerOptions", "UnregisterOnReboot", 3);
    if (wait > kMaxRebootWaitMs) {
        SETTING_WARN("UnregisterOnReboot %d ms out of range, waiting %d ms\n", wait, kMaxRebootWaitMs);
        wait = kMaxRebootWaitMs;
    }
    if (wait > 0) {
        // Must come before the sleep: the wait is the time other threads get to react to the
        // announcement.
        msgBroadpostThreadMsg(BROAD_MSG_PRE_REBOOT, 0, 0);
        rirSleep(wait);
    }
    sysreboot(mode);
}

void CAutoProvisionModel::SetUrl(const std::string& url) { SetText("AutoProvisionServerURL", url); }
void CAutoProvisionModel::SetUserName(const std::string& name) { SetText("AutoProvisionUser", name); }
void CAutoProvisionModel::SetPassword(const std::string& password) { SetText("AutoProvisionPassword", password); }
std::string CAutoProvisionModel::GetUrl() const { return Text("AutoProvisionServerURL"); }
std::string CAutoProvisionModel::GetPUserName() const { return Text("AutoProvisionUser"); }
std::string CAutoProvisionModel::GetPassword() const { return Text("AutoProvisionPassword"); }

// On a null record or a model already released by MyFinal it answers false and leaves the caller's
// record untouched.
bool CAutoProvisionController::GetAutoProvisionData(AutoProvisionData* data) {
    if (data == nullptr || m_pModel == nullptr) return false;
    data->m_strUrl = m_pModel->GetUrl();
    data->m_strUserName = m_pModel->GetPUserName();
    data->m_strPassword = m_pModel->GetPassword();
    return true;
}

// Three separate writes: the store briefly holds a new URL with the old user name and password.
// Saving does not start provisioning; BeginAutoProvision does that.
void CAutoProvisionController::SetAutoProvisionData(const AutoProvisionData& data) {
    if (m_pModel == nullptr) return;
    m_pModel->SetUrl(data.m_strUrl);
    m_pModel->SetUserName(data.m_strUserName);
    m_pModel->SetPassword(data.m_strPassword);
}

bool CAutoProvisionController::BeginAutoProvision() {
    // The GUI shows the result, so a missing service is not reported as started.
    RIR_MsgQueueHelper::chThreadBase* server = msgGetThreadByName("autoServer");
    if (server == nullptr) return false;
    // True says that the start message was posted, not that provisioning has run or succeeded.
    return msgPostMsgToThread(server, AUTOP_MSG_START, 0, 0);
}

void CSetAesKeyModel::SetAesKey(const std::string& key) { SetText("AutoProvisionAESKey16", key); }
void CSetAesKeyModel::SetAesMacKey(const std::string& key) { SetText("AutoProvisionAESKey16MAC", key); }
std::string CSetAesKeyModel::GetAesKey() const { return Text("AutoProvisionAESKey16"); }
std::string CSetAesKeyModel::GetAesMacKey() const { return Text("AutoProvisionAESKey16MAC"); }

bool CSetAesKeyController::GetAesKeyData(AesKeyData* data) const {
    if (data == nullptr || m_pModel == nullptr) return false;
    data->m_strAesKey = m_pModel->GetAesKey();
    data->m_strAesMacKey = m_pModel->GetAesMacKey();
    return true;
}

// Both keys are written on each save, so a caller changing one should fill the record with
// GetAesKeyData first, or the other is replaced by what the record holds.
void CSetAesKeyController::SetAesKeyData(const AesKeyData& data) {
    if (m_pModel == nullptr) return;
    m_pModel->SetAesKey(data.m_strAesKey);
    m_pModel->SetAesMacKey(data.m_strAesMacKey);
}

// Stores the choice only; the reset itself is started by ResetNow.
void CResetAndRebootModel::SetResetOption(int option) { configParser_SetConfigInt("FactoryResetOption", option); }
int CResetAndRebootModel::GetResetOption() const { return configParser_GetConfigInt("FactoryResetOption"); }

bool CResetAndRebootController::GetResetData(ResetToFactoryData* data) {
    if (data == nullptr || m_pModel == nullptr) return false;
    data->m_nOption = m_pModel->GetResetOption();
    return true;
}

void CResetAndRebootController::SetResetData(const ResetToFactoryData& data) {
    if (m_pModel == nullptr) return;
    m_pModel->SetResetOption(data.m_nOption);
}

// Refuses outright and sets no retry, so the caller has to ask again after the call. This differs
// from a network change, which is held back and carried out later.
bool CResetAndRebootController::RebootNow(int mode) {
    // A focused local conference is not in talk for talkLogic_IsInTalk.
    if (talkLogic_IsInTalk() || talkLogic_IsSessionInTalking()) {
        SETTING_WARN("Warming : Talking now, can't reboot!\n");
        return false;
    }
    RebootPhone(mode);
    return true;
}

// Works with the option passed in, not the stored one; a caller that wants the stored choice reads
// it with GetResetData first. The true result does not report how the reset went.
bool CResetAndRebootController::ResetNow(int option) {
    CommonAPI_ResetToFatory(option);
    return true;
}

}  // namespace NS_SETTING
