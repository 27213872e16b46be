// The keys that dial a number made from their value: speed dial, voice mail,
// pickup, group pickup, paging and meet-me conference.
#include "Account/AccountManager.h"
#include "Account/account_api.h"
#include "DssKeyFactory.h"
#include "Talk/DsskeyBindManager.h"
#include "Talk/MulticastPage.h"
#include "Talk/SessionManager.h"
#include "config/config_parser.h"
#include "dsskey_api.h"
#include "dsskey_log.h"
#include "rir/rir_registry.h"

namespace {
// The record every dialling key fills; an empty own label leaves the
// caller's choice.
void FillRecord(CDssKeyBindSession* key, DssKeyLogicData* data) {
    data->type = key->GetDsskeyType();
    data->keyIndex = key->GetDsskeyID();
    data->line = key->GetRealAccount();
    data->value = key->GetValue();
}

void LabelOrDefault(const std::string& own, DssKeyLogicData* data, const char* fallback) {
    if (!own.empty()) {
        data->label = own;
        data->labelFlag = 0;
    } else {
        data->label = fallback;
    }
}

bool NoFocusedSession() { return CSessionManager::GetInstance()->GetFocusedSession() == nullptr; }
}  // namespace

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

// ---- speed dial ----

CDssKeySpeedDial::CDssKeySpeedDial() { m_eType = DT_SPEEDDIAL; }
CDssKeySpeedDial::~CDssKeySpeedDial() { UnbindBeforeDestruction(); }

bool CDssKeySpeedDial::OnKeyPress() { return !m_strValue.empty() && CallOutByDsskey(); }

void CDssKeySpeedDial::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    FillRecord(this, data);
    data->label = m_strLabel.empty() ? m_strValue : m_strLabel;
    data->labelFlag = 0;
}

// ---- voice mail ----

CDssKeyVoiceMail::CDssKeyVoiceMail() { m_eType = DT_VOICEMAIL; }
CDssKeyVoiceMail::~CDssKeyVoiceMail() { UnbindBeforeDestruction(); }

bool CDssKeyVoiceMail::OnKeyPress() { return !m_strValue.empty() && CallOutByDsskey(); }

std::string CDssKeyVoiceMail::GetCallOutNumber() {
    if (!m_strValue.empty()) return m_strValue;
    if (m_iLineId < 0 || m_iLineId >= CAccountManager::GetInstance()->GetAccountNum(true)) return "";
    char key[32];
    snprintf(key, sizeof key, "VoiceNumber%d", m_iLineId);
    char number[547] = {0};
    rirGetRegistryString("/config/user/user.ini", "Message", key, number, sizeof number, "");
    return number;
}

void CDssKeyVoiceMail::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    FillRecord(this, data);
    LabelOrDefault(m_strLabel, data, "Voice Mail");
}

// ---- pickup ----

CDssKeyPickUp::CDssKeyPickUp() { m_eType = DT_PICKUP; }
CDssKeyPickUp::~CDssKeyPickUp() { UnbindBeforeDestruction(); }

bool CDssKeyPickUp::OnKeyPress() {
    if (NoFocusedSession() && m_strValue.empty()) {
        talkLogic_EnterDialUI(this);
        return true;
    }
    return CallOutByDsskey();
}

std::string CDssKeyPickUp::GetCallOutNumber() {
    if (m_strValue.empty()) return "";
    return acc_GetPickupCodeByType(GetRealAccount(), 1) + m_strValue;
}

void CDssKeyPickUp::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    FillRecord(this, data);
    LabelOrDefault(m_strLabel, data, "Pick Up");
}

// ---- group pickup ----

CDssKeyGroupPickUp::CDssKeyGroupPickUp() { m_eType = DT_GROUPPICKUP; }
CDssKeyGroupPickUp::~CDssKeyGroupPickUp() { UnbindBeforeDestruction(); }

bool CDssKeyGroupPickUp::OnKeyPress() { return !GetCallOutNumber().empty() && CallOutByDsskey(); }

std::string CDssKeyGroupPickUp::GetCallOutNumber() {
    if (m_strValue.empty()) return acc_GetPickupCodeByType(GetRealAccount(), 0);
    return m_strValue;
}

void CDssKeyGroupPickUp::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    FillRecord(this, data);
    LabelOrDefault(m_strLabel, data, "Group Pick Up");
}

// ---- paging ----

CDssKeyPaging::CDssKeyPaging() { m_eType = DT_PAGING; }
CDssKeyPaging::~CDssKeyPaging() { UnbindBeforeDestruction(); }

bool CDssKeyPaging::OnKeyPress() {
    if (!CMulticastPage::BeMulticastIP(m_strValue.c_str())) {
        DSSKEY_INFO("Invalid Multicat IP !\n");
        return false;
    }
    CSessionManager* sessions = CSessionManager::GetInstance();
    CBaseSession* focused = sessions->GetFocusedSession();
    if (!focused) return talkLogic_CallPagingOut(m_strLabel, m_strValue, this) != 0;
    // One page out at a time: only its own key reaches it.
    if (sessions->BeHavePageOutCall() && focused != CDsskeyBindManager::GetInstance()->GetSessionByDsskey(this))
        return false;
    return CallOutByDsskey();
}

void CDssKeyPaging::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    FillRecord(this, data);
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
    m_strAutoDTMF = data.extension;
}

bool CDssKeyMeetMeConference::OnKeyPress() {
    if (m_strValue.empty() || configParser_GetConfigInt("BSFTActive") == 0) return false;
    return CallOutByDsskey();
}

void CDssKeyMeetMeConference::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    FillRecord(this, data);
    data->extension = m_strAutoDTMF;
    LabelOrDefault(m_strLabel, data, "Meet-me");
}
