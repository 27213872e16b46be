// The call record.
#include "CallInfo.h"
#include "TalkHelpers.h"

#include <cstring>

#include "Account/Account.h"
#include "ActionUR/action_url_api.h"
#include "BaseSession.h"
#include "Directory/directory_api.h"
#include "SessionManager.h"
#include "TalklogicManager.h"
#include "config/config_parser.h"
#include "gui/app_hooks.h"
#include "gui/common_api.h"
#include "plat/plat_fs.h"
#include "talk_log.h"

namespace {
// Keeps one call's record in step with the party, account and pictures behind it. SetRemoteInfo
// stores a changed party and hands over to SetContactInfo, which looks for a photo and a display
// name in the directory and turns to LDAP when the contacts give no name. SetVideoPhoneContact
// marks a door phone call, and SetVPMParam later uses that mark to adjust the media parameters.
// SendActionURL reports the record's current state to the action URL module. The destructor
// withdraws the call from the helpers that may still be working for it.
const char kSipPicPrefix[] = "/tmp/SIPPic";

// Subtracting one leaves out the terminator, so just the prefix is compared. A path shorter than
// the prefix does not match, nor does an empty one.
bool IsDownloadedPicture(const std::string& path) { return path.compare(0, sizeof kSipPicPrefix - 1, kSipPicPrefix) == 0; }

// A party text, read within its 100-byte field.
std::string PartyText(const char (&field)[100]) { return std::string(field, strnlen(field, sizeof field)); }

std::string Trimmed(const std::string& text) {
    return CommonAPI_TrimString(CommonAPI_TrimString(text, "\"", TRIM_BOTH), "\t", TRIM_BOTH);
}
}  // namespace

// The voice parameters have no initialiser of their own. Zeroed, the codec and SRTP names read as
// empty, so IsHDTalking and IsSRTPEncrypt answer false until they are filled.
CCallInfo::CCallInfo() { memset(&m_tVPMParam, 0, sizeof m_tVPMParam); }

CCallInfo::~CCallInfo() {
    // Results of this call's pending work that come later change nothing.
    CHelperLDAPInTalk::GetInstance()->RemoveCallInfo(this);
    // An id of -1 means the call was never given one, so there is nothing to forget under it.
    if (m_iCallId != -1) {
        CHelperImageFromSIP::GetInstance()->ForgetCall(m_iCallId);
        CHelperURLRecord::GetInstance()->ForgetCall(m_iCallId);
    }
    delete m_pPageParam;
    // Only a file under the download prefix belongs to this call. A directory or door phone photo
    // stays on disk for others to use.
    if (IsDownloadedPicture(m_strRemotePhoto)) plat_fs::Remove(m_strRemotePhoto.c_str());
}

int CCallInfo::GetAccountID() const { return m_pSipAccount ? m_pSipAccount->GetAccountId() : -1; }
std::string CCallInfo::GetAccountRing() const { return m_pSipAccount ? m_pSipAccount->GetRingFile() : std::string(); }
// m_strName holds the number or SIP user, which is why it serves as the lookup key here.
std::string CCallInfo::GetContactRing() const {
    return Directory_GetContactRingByNumber(m_tRemoteInfo.m_strName.c_str(), "");
}
int CCallInfo::GetBLAType() const { return m_pSipAccount ? m_pSipAccount->GetBLAType() : 0; }
int CCallInfo::GetConfType() const { return m_pSipAccount ? m_pSipAccount->GetConfType() : 0; }
bool CCallInfo::IsTLSEncrypt() const { return m_pSipAccount && m_pSipAccount->IsTLSEncrypt(); }
bool CCallInfo::IsSRTPEncrypt() const { return m_tVPMParam.szAudioSrtpEncode[0] != '\0'; }

// The comparison stops at the field's size, so a field without a terminator is not overrun. The
// whole name must match: G7221 is not taken for G722.
bool CCallInfo::IsHDTalking() const {
    const char* codec = m_tVPMParam.szAudioEncodeCodec;
    return strncmp(codec, "g722", sizeof m_tVPMParam.szAudioEncodeCodec) == 0 ||
           strncmp(codec, "G722", sizeof m_tVPMParam.szAudioEncodeCodec) == 0;
}

// Zero is ignored, so a session that reports no talk time does not wipe a duration stored earlier.
void CCallInfo::SetCallDuration(int seconds) {
    if (seconds != 0) m_iDuration = seconds;
}

// The first party with a name is kept, and later calls leave it alone. Copying a party without a
// name leaves the record open for the next call to fill.
void CCallInfo::SetOriginalRemoteInfo() {
    if (m_tOriginalRemoteInfo.m_strName.empty()) m_tOriginalRemoteInfo = m_tRemoteInfo;
}

// Returns true only when a new party was stored; with a null or unchanged party the record stays
// as it was.
bool CCallInfo::SetRemoteInfo(const sipua_user_info_t* party, bool flag) {
    if (!party) return false;
    std::string name = PartyText(party->user_name), server = PartyText(party->server),
                display = PartyText(party->display_name);
    TALK_INFO("name[%s] [%s]\n", m_tRemoteInfo.m_strName.c_str(), name.c_str());
    TALK_INFO("server[%s] [%s]\n", m_tRemoteInfo.m_strServer.c_str(), server.c_str());
    TALK_INFO("display[%s] [%s]\n", m_tRemoteInfo.m_strDisplayName.c_str(), display.c_str());
    if (m_tRemoteInfo.m_strName == name && m_tRemoteInfo.m_strServer == server &&
        m_tRemoteInfo.m_strDisplayName == display)
        return false;
    m_tRemoteInfo.m_strName = Trimmed(name);
    m_tRemoteInfo.m_strServer = Trimmed(server);
    m_tRemoteInfo.m_strDisplayName = Trimmed(display);
    // The full number belonged to the previous party and must not outlive it.
    if (!m_strRealNumber.empty()) m_strRealNumber.clear();
    // The lookup reads the name and display name just stored, so it has to come after them.
    SetContactInfo(flag);
    return true;
}

void CCallInfo::SetContactInfo(bool) {
    // A picture that came with the call wins over the directory's image and is not replaced.
    if (!IsDownloadedPicture(m_strRemotePhoto))
        m_strRemotePhoto = Directory_GetContactImageByNumber(m_tRemoteInfo.m_strName.c_str(),
                                                             m_tRemoteInfo.m_strDisplayName.c_str());
    // With the setting at 0, a display name already present is kept for calls that are not
    // incoming. Incoming calls go on to the contacts.
    if (configParser_GetConfigInt("ContactDisplayFirst") == 0 && m_eCallType != CT_INCOMING &&
        !m_tRemoteInfo.m_strDisplayName.empty())
        return;
    std::string name = CTalklogicManager::GetNameFromContact(m_tRemoteInfo.m_strName.c_str(), true);
    TALK_INFO("[TALK] Get display name form Contacts : %s\n", name.c_str());
    if (!name.empty()) {
        m_tRemoteInfo.m_strDisplayName = name;
        return;
    }
    // The cast gives null when no session has this id or the session is of another kind, and the
    // LDAP search is then left out.
    CSingleSession* session = dynamic_cast<CSingleSession*>(CSessionManager::GetInstance()->GetSessionByCallID(m_iCallId));
    if (session && (m_eCallType == CT_OUTGOING ||
                    (m_eCallType == CT_INCOMING && configParser_GetConfigInt("LDAPCallInLookup") == 1)))
        CTalklogicManager::SearchFromLDAP(session);
}

void CCallInfo::SendActionURL(int event, CBaseSession* session) {
    if (!m_pSipAccount) return;
    ActionUrlData data;
    std::string user = m_pSipAccount->GetUserName(), server = m_pSipAccount->GetServerName();
    data.m_strActiveUrl = "sip:" + user + "@" + server;
    data.m_strLocal = data.m_strActiveUrl;
    data.m_strActiveUser = user;
    data.m_strActiveHost = server;
    data.m_strDisplayLocal = m_pSipAccount->GetDisplayName();
    // An account without a display name is reported under its user name.
    if (data.m_strDisplayLocal.empty()) data.m_strDisplayLocal = user;
    data.m_strRemote = "sip:" + m_tRemoteInfo.m_strName + "@" + m_tRemoteInfo.m_strServer;
    data.m_strDisplayRemote = m_tRemoteInfo.m_strDisplayName;
    data.m_strCallNumber = m_tRemoteInfo.m_strName;
    data.m_strCallId = std::to_string(m_iCallId);
    // Without a session the stored duration is sent as it stands, as happens when CallOut reports
    // a new call.
    if (session) SetCallDuration(session->GetTalkDurationSec());
    data.m_strDuration = std::to_string(m_iDuration);
    // Only CT_OUTGOING counts as out; the other call types are reported as in.
    data.m_strCallDirection = m_eCallType == CT_OUTGOING ? "out" : "in";
    ActionUR_SendUrlAndData(event, data);
}

void CCallInfo::SendHoldMsg(bool hold) {
    if (m_pSipAccount) m_pSipAccount->SetHold(m_iCallId, hold, false);
}

bool CCallInfo::SetVideoPhoneContact() {
    if (m_eCallType != CT_OUTGOING && m_eCallType != CT_INCOMING) return false;
    const DoorPhoneInfo* door = application_FindDoorPhoneByNumber(m_tRemoteInfo.m_strName.c_str());
    // Returning here leaves the record unchanged, so an ordinary number keeps its photo, name and
    // video choice.
    if (!door) return false;
    m_iDoorPhoneKind = 2;
    m_strRemotePhoto = application_GetDoorPhonePhoto();
    if (!door->name.empty()) m_tRemoteInfo.m_strDisplayName = door->name;
    m_bVideoPhone = door->videoPhone;
    // Local video can only be switched off here; a call that already goes without it stays so.
    if (m_bLocalVideo && !door->sendVideo) m_bLocalVideo = false;
    return true;
}

void CCallInfo::SetVPMParam() {
    // The kind is 2 only after SetVideoPhoneContact has found the number. The entry is looked up
    // again, and if it is gone the modes keep their values.
    if (m_iDoorPhoneKind == 2) {
        if (const DoorPhoneInfo* door = application_FindDoorPhoneByNumber(m_tRemoteInfo.m_strName.c_str())) {
            if (!door->sendAudio) m_tVPMParam.iAudioSendRecvMode = 2;
            if (!door->sendVideo) m_tVPMParam.iVideoSendRecvMode = 2;
        }
    }
    SetVideoPositionToVPMParam();
}

// Edges are turned into a corner and a size. The default remote rectangle 0, 70, 480, 430 becomes
// 0, 70 with width 480 and height 360.
void CCallInfo::SetVideoPositionToVPMParam() {
    m_tVPMParam.rcVideoRemote = {m_rcRemoteVideo.left, m_rcRemoteVideo.top, m_rcRemoteVideo.Width(),
                                 m_rcRemoteVideo.Height()};
    m_tVPMParam.rcVideoLocal = {m_rcLocalVideo.left, m_rcLocalVideo.top, m_rcLocalVideo.Width(),
                                m_rcLocalVideo.Height()};
}

// The constructor relies on this for its initial values, so a new field has to be cleared here
// too.
void CallLogAddItemData::Reset() {
    m_eCallType = 0;
    m_tStartTime = 0;
    m_iDuration = 0;
    for (std::string* s : {&m_strLocalUser, &m_strLocalServer, &m_strRemoteNumber, &m_strRemoteServer,
                           &m_strRemoteDisplayName, &m_strForwardNumber, &m_strForwardServer,
                           &m_strForwardDisplayName})
        s->clear();
}
