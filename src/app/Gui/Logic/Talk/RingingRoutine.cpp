// The ringing routine.
#include "RingingRoutine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>

#include <pugixml.hpp>

#include "Account/Account.h"
#include "BaseSession.h"
#include "CommonUnits/common_units_api.h"
#include "Directory/directory_api.h"
#include "DssKey/dsskey_api.h"
#include "DsskeyBindManager.h"
#include "FWD_DND/fwd_dnd_api.h"
#include "RingFileAction.h"
#include "SessionManager.h"
#include "SipRecords.h"
#include "TalkRoutine.h"
#include "TalklogicManager.h"
#include "VoiceChannel/voice_api.h"
#include "config/config_parser.h"
#include "download/dl_api.h"
#include "gui/common_api.h"
#include "gui/talk_ui.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_fs.h"
#include "taskaction_api.h"
#include "talk_log.h"
#include "talk_utility.h"

namespace {
const char* const kSoundFolder = "/phone/resource/sysdata/sound/";
const char* const kRingFolder = "/phone/resource/sysdata/ring/";
const char* const kUserSoundFolder = "/data/userdata/sound/";
const char* const kDefaultRing = "/phone/resource/sysdata/sound/Ring1.wav";

// Only a real path is looked at: an unresolved alias is no file.
bool Exists(const std::string& path) { return !path.empty() && path[0] == '/' && plat_fs::Exists(path.c_str()); }

bool IsWord(const std::string& text, const char* word) {
    if (text.size() != strlen(word)) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (tolower((unsigned char)text[i]) != word[i]) return false;
    return true;
}

// A bare file name is a resource of the phone.
std::string RealRing(std::string ring) {
    if (ring.empty()) return ring;
    if (ring.find(':') == std::string::npos && ring.find('/') == std::string::npos && !IsWord(ring, "default") &&
        !IsWord(ring, "common"))
        ring = "Resource:" + ring;
    return CommonUnits_Hide2Real(ring, PHFILE_RING);
}

std::vector<std::string> RingNames(const char* folder) {
    std::list<std::string> names;
    CommonAPI_FindFilesInDirectory(names, folder, ".wav,.WAV", false, false);
    std::vector<std::string> out(names.begin(), names.end());
    std::sort(out.begin(), out.end());
    return out;
}

// Names longer than 99 characters do not fit the record the name is kept in.
std::string Fit(const std::string& name) { return name.size() > 99 ? name.substr(0, 99) : name; }

std::string GetRingPathByName(const std::string& name, bool systemRing) {
    if (name.empty()) return std::string();
    std::string user = kUserSoundFolder + name;
    if (Exists(user)) return user;
    std::string other = (systemRing ? kRingFolder : kSoundFolder) + name;
    if (Exists(other)) return other;
    return std::string(kUserSoundFolder) + "Ring1.wav";
}

std::string CurrentRing() {
    std::string ring = configParser_GetConfigString("CurrentRing");
    if (ring.find(':') == std::string::npos) ring = "Resource:" + ring;
    return CommonUnits_Hide2Real(ring, PHFILE_RING);
}

}  // namespace

CRingingRoutine::CRingingRoutine() : CRingingRoutine(ROUTINE_RINGING) {}

CRingingRoutine::CRingingRoutine(ROUTINE_STATE state) : CBaseRoutine(state) {
    std::memset(&m_tRecord, 0, sizeof m_tRecord);
    m_iLastRingVolume = voice_GetVolume((VOLUME_TYPE)1);
}

CRingingRoutine::~CRingingRoutine() {
    CancelTimer(m_iAnswerFallbackTimer);
    CancelTimer(m_iForwardTimer);
    CancelAutoAnswerTimer();
    CancelTimer(m_iRefuseTimer);
    if (m_iIntercomToneTimer != -1) {
        CancelTimer(m_iIntercomToneTimer);
        voice_StopToneInTalk(TONE_TALK_WARNING);
    }
    CancelTimer(m_iAutoRefuseTimer);
    DropRingDownload();
}

void CRingingRoutine::DropRingDownload() {
    if (m_pRingAction) static_cast<NS_TA::CRingFileAction*>(m_pRingAction)->Abandon();
    ForgetRingAction();
    if (!m_strRingFile.empty()) plat_fs::Remove(m_strRingFile.c_str());
    m_strRingFile.clear();
}

void CRingingRoutine::ForgetRingAction() {
    if (!m_pRingAction) return;
    // The task-action layer drops hand-overs to a cleared call-back.
    m_pRingAction->SetCallback(nullptr);
    TaskAction_DestroyRingFileAction(static_cast<NS_TA::CRingFileAction*>(m_pRingAction));
    m_pRingAction = nullptr;
    m_bRingDownloading = false;
}

void CRingingRoutine::AfterRoutineCreate(void* data) {
    CSessionManager* sm = CSessionManager::GetInstance();
    m_bHaveRecord = data != nullptr;
    if (data) std::memcpy(&m_tRecord, data, sizeof m_tRecord);
    if (sm->IsAllSessionRinging()) {
        voice_StopTone(TONE_NONE);
        voice_SwitchChannel(CHANNEL_RING);
    }
    // 0 or less arms nothing: 0 would refuse every call at once.
    int refuse = configParser_GetConfigInt("AutoRefuseTime");
    if (refuse > 0) {
        m_iAutoRefuseTimer = SecondsToTimerMs(refuse, 1);
        SetTimer(m_iAutoRefuseTimer);
    }
    GetFWDDisplay();
    m_bSilenced = voice_GetVolume((VOLUME_TYPE)1) == 0;
    GetIncomingCallPic();
    if (ProcessAutoAnswer()) return;
    if (m_pCallInfo && m_pCallInfo->m_bIntercom && configParser_GetConfigInt("IntercomToneSwitch") != 0 &&
        configParser_GetConfigInt("IntercomBargeSwitch") == 0) {
        m_iIntercomToneTimer = 300;
        SetTimer(m_iIntercomToneTimer);
        voice_PlayToneInTalk(TONE_TALK_WARNING, 0, CHANNEL_AUTO);
    }
    GetIncomingCallRing();
    GetCallWaitingToneType();
    if (sm->IsNeedPlayCallWaitingTone()) PlayCallWaitingTone();
    CAccount* account = GetBindAccount();
    if (account && fwd_IsForwardOn(account->GetAccountId(), 4)) {
        if (FWDElem* elem = fwd_GetFWDElemData(account->GetAccountId(), (ForwardType)4)) {
            // A count of 0 or -1 gives 0 s: the timer idiom raises it to 1 ms.
            long long seconds = std::min<long long>((long long)elem->delay * 6, 116);
            m_iForwardTimer = SecondsToTimerMs(seconds, 0);
            SetTimer(m_iForwardTimer);
        }
    }
    if (m_bHaveRecord) Bluetooth_CallIn(m_tRecord.party.user_name);
}

void CRingingRoutine::GetFWDDisplay() {
    m_dataRing.m_strDisplay.clear();
    m_dataRing.m_strNumber.clear();
    if (!m_bHaveRecord) return;
    const char* number = m_tRecord.forwarded_by_number;
    std::string name = Directory_GetContactNameByNumber(number);
    if (name.empty() && configParser_GetConfigInt("BSFTActive") == 1) name = Directory_GetBstContactNameByNumber(number);
    if (!name.empty()) {
        std::memset(m_tRecord.forwarded_by_name, 0, sizeof m_tRecord.forwarded_by_name);
        std::strncpy(m_tRecord.forwarded_by_name, name.c_str(), sizeof m_tRecord.forwarded_by_name - 1);
    }
    m_dataRing.m_strDisplay = m_tRecord.forwarded_by_name[0] ? m_tRecord.forwarded_by_name : number;
    m_dataRing.m_strNumber = number;
}

void CRingingRoutine::GetIncomingCallPic() {
    if (!m_bHaveRecord || m_tRecord.has_picture != 1 || !m_pCallInfo) return;
    const char* url = m_tRecord.ring_url;
    if (std::strcmp(m_tRecord.ring_header, "Alert-Info") == 0) {
        // The picture URL follows the ring URL's NUL, within the field.
        size_t n = strnlen(url, sizeof m_tRecord.ring_url);
        url = n + 1 < sizeof m_tRecord.ring_url ? url + n + 1 : "";
    }
    TALK_INFO("CallPic strUrl = %s\n", dl_url_for_log(url).c_str());
    CTalklogicManager::GetInstance()->UpdateCallerImage(m_pCallInfo->m_iCallId, url);
}

void CRingingRoutine::GetIncomingCallRing() {
    if (m_bHaveRecord) {
        std::string ring = Directory_GetContactRingByNumber(m_tRecord.party.user_name, "");
        if (!ring.empty() && !IsWord(ring, "default") && Exists(ring)) {
            m_strRingPath = ring;
            return;
        }
        if (GetRingFromSIPInfo()) return;
    }
    std::string account = m_pCallInfo ? m_pCallInfo->GetAccountRing() : std::string();
    if (!account.empty()) {
        std::string real = RealRing(account);
        if (Exists(real)) {
            m_strRingPath = real;
            return;
        }
    }
    std::string phone = RealRing(configParser_GetConfigString("CurrentRing"));
    m_strRingPath = Exists(phone) ? phone : kDefaultRing;
}

bool CRingingRoutine::GetRingFromSIPInfo() {
    if (std::strcmp(m_tRecord.ring_header, "Alert-Info") == 0) {
        m_bRingDownloading = true;
        NS_TA::CRingFileAction* action = TaskAction_CreateRingFileAction(m_tRecord.ring_url);
        if (action) {
            action->SetExtraInfo(std::string(m_tRecord.ring_extra, strnlen(m_tRecord.ring_extra, 40)));
            // Each ringing call its own file, so a second call never replaces the first one's ring.
            if (m_pCallInfo)
                m_strRingFile = "/tmp/AlertInfoRing-" + std::to_string(m_pCallInfo->m_iCallId) + ".wav";
            action->SetSavePath(m_strRingFile);
            action->SetSync(false);
            action->SetRead(true);
            action->SetCallback(this);
            TaskAction_ExecAction(action);
            m_pRingAction = action;
        } else {
            m_bRingDownloading = false;
        }
    }
    const char* value = m_tRecord.alert_info;
    if (!*value) return false;
    bool useSystem = configParser_GetConfigInt("AlertInfo") != 0;
    std::vector<std::string> sounds = RingNames(kSoundFolder);
    std::vector<std::string> rings;
    if (useSystem) rings = RingNames(kRingFolder);
    std::string name;
    bool systemRing = false;
    int n = 0;
    if (sscanf(value, "ringtone-%d", &n) == 1 && n >= 1 && (size_t)n <= sounds.size()) {
        name = sounds[n - 1];
    } else if (sscanf(value, "Bellcore-dr%d", &n) == 1 && n >= 1) {
        if (useSystem && (size_t)n <= rings.size()) {
            name = rings[n - 1];
            systemRing = true;
        } else if ((size_t)n <= sounds.size()) {
            name = sounds[n - 1];
        }
    } else if (sscanf(value, "MyMelody%d", &n) == 1 && n >= 1 && (size_t)n <= sounds.size()) {
        name = sounds[n - 1];
    }
    name = Fit(name);
    TALK_INFO("[TALK] GetRingFromSIPInfo [pBuffer:%s]\n", name.c_str());
    if (!name.empty()) m_strRingPath = GetRingPathByName(name, systemRing);
    return Exists(m_strRingPath);
}

void CRingingRoutine::OnTaskActionCallback(NS_TA::CTaskAction* action) {
    auto* ring = dynamic_cast<NS_TA::CRingFileAction*>(action);
    if (!ring || action != m_pRingAction) return;
    m_bRingDownloading = false;
    if (ring->IsOperationSucceed()) {
        m_strRingPath = ring->GetLocalSavedPath();
        if (m_strRingPath.empty()) {
            int index = ring->GetRingIndex();
            app_log(TALK_LOG_MODULE, 7, "Get distinct ring index = %d\n", index);
            if (index == 0) {
                m_strRingPath = kDefaultRing;
            } else {
                std::vector<std::string> sounds = RingNames(kSoundFolder);
                std::string name;
                size_t k = index > 0 ? (size_t)(index - 1) : (size_t)-1;
                if (index > 0 && k < sounds.size()) {
                    name = sounds[k];
                } else if (index > 0) {
                    std::vector<std::string> user = RingNames(kUserSoundFolder);
                    if (k - sounds.size() < user.size()) name = user[k - sounds.size()];
                }
                m_strRingPath = GetRingPathByName(name.empty() ? "Ring1.wav" : Fit(name), false);
            }
        }
    }
    if (m_strRingPath.empty()) m_strRingPath = CurrentRing();
    ForgetRingAction();
    CSessionManager* sm = CSessionManager::GetInstance();
    if (m_pCallSession && sm->GetFocusedSession() == m_pCallSession) PlayRing();
}

void CRingingRoutine::GetCallWaitingToneType() {
    int n = 1;
    if (m_bHaveRecord && m_tRecord.alert_info[0] && sscanf(m_tRecord.alert_info, "ringtone-%d", &n) != 1 &&
        sscanf(m_tRecord.alert_info, "Bellcore-dr%d", &n) != 1)
        n = 1;
    switch (n) {
        case 1:
            m_eWaitingToneType = configParser_GetConfigInt("AlertInfo") != 0 ? 15 : 4;
            break;
        case 2: m_eWaitingToneType = 5; break;
        case 3: m_eWaitingToneType = 6; break;
        case 4: m_eWaitingToneType = 7; break;
        default: m_eWaitingToneType = 4; break;
    }
}

void CRingingRoutine::PlayCallWaitingTone() {
    voice_StopToneInTalk(TONE_NONE);
    voice_PlayToneInTalk((TONE_TYPE)m_eWaitingToneType, 0, CHANNEL_AUTO);
}

void CRingingRoutine::StopCallWaitingTone() {
    for (int t : {4, 5, 6, 7, 15}) voice_StopToneInTalk((TONE_TYPE)t);
}

bool CRingingRoutine::ProcessAutoAnswer() {
    if (!m_bHaveRecord) return false;
    int n = CSessionManager::GetInstance()->GetSessionListSize(true);
    CAccount* account = GetBindAccount();
    if (account && account->IsAutoAnswerEnable() && n == 1) {
        int delay = account->GetAutoAnswerTime();
        if (configParser_GetConfigInt("SpecialAutoAnswerTone") != 0) {
            int d = configParser_GetConfigInt("AutoAnswerDelay");
            delay = (d < 1 || d > 4 ? 3 : d) * 932;
        }
        SetAutoAnswerTimer(delay, true);
        return true;
    }
    if (!m_pCallInfo || !m_pCallInfo->m_bIntercom) return AutoAnswerBySIPInfo(n);
    if (configParser_GetConfigInt("IntercomBargeSwitch") == 0 && n != 1) {
        if (n == 2) return false;
        SetRefuseTimer();
        return true;
    }
    SetAutoAnswerTimer(300, true);
    return true;
}

bool CRingingRoutine::AutoAnswerBySIPInfo(int n) {
    const char* info = m_tRecord.auto_answer;
    if (!*info) return false;
    TALK_INFO("[TALK]AutoAnswerBySIPInfo: Info(%s), Session Number(%d)\n", info, n);
    char word[100] = {0};
    sscanf(info, "%99s", word);
    auto answerIn = [this](int seconds) {
        SetAutoAnswerTimer(seconds == 0 ? 300 : SecondsToTimerMs(seconds, 0), true);
        return true;
    };
    if (std::strcmp(word, "urgent") == 0) {
        if (n <= 2) return answerIn(0);
        SetRefuseTimer();
        return false;
    }
    if (std::strcmp(word, "imperious") == 0) {
        if (n >= 3) CSessionManager::GetInstance()->ExitAllSession(m_pCallSession);
        return answerIn(0);
    }
    if (std::strcmp(word, "silent") == 0) {
        if (n == 1) {
            SetAutoAnswerTimer(100, false);
            if (m_pCallInfo) m_pCallInfo->m_bSilentAnswer = true;
            return true;
        }
        if (n >= 3) SetRefuseTimer();
        return false;
    }
    if (std::strcmp(word, "normal") == 0) {
        if (n == 1) return answerIn(0);
        if (n >= 3) SetRefuseTimer();
        return false;
    }
    if (strstr(info, ";device=")) {
        int d = 0;
        char device[100] = {0}, force[16] = {0};
        if (sscanf(info, "%d;device=%99[^;];force=%15s", &d, device, force) != 3) return false;
        if (std::strcmp(force, "true") != 0 && n != 1) return false;
        if (std::strcmp(device, "headset") == 0)
            m_eAnswerChannel = voice_GetHeadsetStatus() ? CHANNEL_HEADSET : CHANNEL_HANDFREE;
        else if (std::strcmp(device, "speaker") == 0)
            m_eAnswerChannel = CHANNEL_HANDFREE;
        else if (std::strcmp(device, "active") == 0 || std::strcmp(device, "handset") == 0)
            m_eAnswerChannel = voice_GetHandsetStatus()   ? CHANNEL_HANDSET
                               : voice_GetHeadsetStatus() ? CHANNEL_HEADSET
                                                          : CHANNEL_HANDFREE;
        return answerIn(d);
    }
    int d = 0;
    char rest[100] = {0};
    int fields = sscanf(info, "%d;%99s", &d, rest);
    if (fields < 1) return false;
    bool forced = fields == 2 && std::strcmp(rest, "force") == 0;
    if (n == 1 || forced) return answerIn(d);
    if (n == 2) {
        m_bRemoteAnswerAllowed = false;
        return false;
    }
    SetRefuseTimer();
    return false;
}

void CRingingRoutine::SetRefuseTimer() {
    m_iRefuseTimer = 100;
    SetTimer(m_iRefuseTimer);
}

void CRingingRoutine::SetAutoAnswerTimer(int ms, bool tone) {
    m_iAutoAnswerTimer = ms;
    SetTimer(m_iAutoAnswerTimer);
    bool quietIntercom = m_pCallInfo && m_pCallInfo->m_bIntercom && configParser_GetConfigInt("IntercomToneSwitch") == 0;
    if (tone && !quietIntercom) voice_PlayToneInTalk(TONE_TALK_WARNING, 0, CHANNEL_AUTO);
}

void CRingingRoutine::CancelAutoAnswerTimer() {
    if (m_iAutoAnswerTimer == -1) return;
    CancelTimer(m_iAutoAnswerTimer);
    voice_StopToneInTalk(TONE_TALK_WARNING);
}

bool CRingingRoutine::IsNeedToPlayRing() {
    m_bRingPlaying = false;
    if (m_iAutoAnswerTimer != -1 || m_iIntercomToneTimer != -1 || m_bRingDownloading || m_bAnswering) return false;
    CSessionManager* sm = CSessionManager::GetInstance();
    int id = m_pCallSession ? m_pCallSession->GetSessionID() : -1;
    if (sm->IsAllSessionRinging() || sm->IsAllOtherSessionHold(id) || sm->IsAnotherSessionParkNotify(id))
        m_bRingPlaying = true;
    return m_bRingPlaying;
}

void CRingingRoutine::PlayRing() {
    if (IsNeedToPlayRing() && !m_bSilenced) {
        TALK_INFO("CRingingRoutine::PlayRing: %s\n", m_strRingPath.c_str());
        voice_PlayRing(m_strRingPath);
    }
}

void CRingingRoutine::StopRing() {
    CSessionManager* sm = CSessionManager::GetInstance();
    if (!m_bSilenced && sm->GetSessionListSize(false) >= 2 && sm->IsAllSessionRinging()) return;
    voice_StopRing();
}

bool CRingingRoutine::OnVolumeChange(int volume) {
    int last = m_iLastRingVolume;
    m_iLastRingVolume = volume;
    if (!IsNeedToPlayRing()) return false;
    if (m_bSilenced) {
        m_bSilenced = false;
        PlayRing();
        return true;
    }
    return (last == 0 && volume == 1) || (last == 1 && volume == 0);
}

void CRingingRoutine::OnFocusEvent(bool focused) {
    TALK_INFO("CRingingRoutine::OnFocusEvent[%d]\n", focused ? 1 : 0);
    if (focused) {
        StopCallWaitingTone();
        if (m_bSilenced)
            StopRing();
        else
            PlayRing();
    } else {
        if (m_bInPreForward) ExitPreFWD();
        StopRing();
    }
}

bool CRingingRoutine::OnTimer(UINT_PTR id, bool& update) {
    if (id == TimerId(m_iAutoRefuseTimer)) {
        TALK_INFO("TalkLogic: Refuse incoming call(timeout %d).\n", m_iAutoRefuseTimer);
        CancelTimer(m_iAutoRefuseTimer);
        RefuseIncomingCall(false);
        return true;
    }
    if (id == TimerId(m_iForwardTimer)) {
        CancelTimer(m_iForwardTimer);
        if (CAccount* account = GetBindAccount())
            fwd_GetCallForwardTarget(account->GetAccountId(), 4, m_strForwardText);
        ForwardIncomingCall(nullptr);
        return true;
    }
    if (id == TimerId(m_iAutoAnswerTimer)) {
        CancelAutoAnswerTimer();
        CSingleSession* session = m_pCallSession;
        bool intercom = m_pCallInfo && m_pCallInfo->m_bIntercom;
        AnswerIncomingCall(true, -1);
        if (intercom && configParser_GetConfigInt("IntercomMuteSwitch") != 0) session->SetMute(1, false);
        CSessionManager::GetInstance()->SetFocusSession(session);
        return true;
    }
    if (id == TimerId(m_iRefuseTimer)) {
        CancelTimer(m_iRefuseTimer);
        RefuseIncomingCall(true);
        return true;
    }
    if (id == TimerId(m_iIntercomToneTimer)) {
        CancelTimer(m_iIntercomToneTimer);
        voice_StopTone(TONE_TALK_WARNING);
        PlayRing();
        update = false;
        return true;
    }
    if (id == TimerId(m_iAnswerFallbackTimer)) {
        CancelTimer(m_iAnswerFallbackTimer);
        EnterTalk(nullptr);
        return true;
    }
    return false;
}

void CRingingRoutine::EnterTalk(msgObject* established) {
    voice_StopTone(TONE_NONE);
    voice_StopRing();
    if (established) StartTalkBySIPMsgParam(*established, m_pCallInfo);
    m_pCallSession->EnterRoutine(ROUTINE_TALKING, m_pCallInfo, nullptr, true);
}

bool CRingingRoutine::OnSIPMsg(msgObject& msg, bool& update) {
    switch (msg.message) {
        case PHONE_MSG_CALL_ESTABLISHED_PREVIEW:
        case PHONE_MSG_CALL_ESTABLISHED:
        case PHONE_MSG_CALL_SESSION_PROGRESS: {
            CCallInfo* call = m_pCallInfo;
            bool established = msg.message == PHONE_MSG_CALL_ESTABLISHED;
            // The routine is gone after this: only locals from here on.
            EnterTalk(&msg);
            call->SendActionURL(16, nullptr);
            if (established) {
                update = false;
                CTalklogicManager::GetInstance()->DelayUpdateUI(50);
            }
            return true;
        }
        case PHONE_MSG_CALL_RINGBACK:
            if (msg.lParam != 1) {
                m_pCallInfo->m_bEarlyMedia = false;
                m_pCallSession->EnterRoutine(ROUTINE_RINGBACK, m_pCallInfo, nullptr, true);
                return true;
            }
            EnterTalk(&msg);
            return true;
        case PHONE_MSG_CALL_FAIL: {
            std::string text = GetCodeShowInfo(msg);
            ProcessAfterCallFinished((void*)text.c_str(), true, false, false);
            return true;
        }
        case PHONE_MSG_CALL_FORWARDED:
        case PHONE_MSG_CALLEE_ID: {
            sipua_user_info_t party;
            bool changed = talk_sip::ReadParty(msg.GetExtraData(), msg.GetExtraSize(), party) &&
                           ReplaceRemoteInfo(m_pCallInfo, &party);
            if (msg.message == PHONE_MSG_CALL_FORWARDED) m_pCallInfo->SendActionURL(39, nullptr);
            update = changed;
            return changed;
        }
        case PHONE_MSG_CALL_BE_TRANSFERED:
            return BeTransferred(msg);
        case PHONE_MSG_CALL_REPLACED: {
            m_pCallInfo->m_iCallId = (int)msg.lParam;
            CallerRecord caller(msg.GetExtraData(), msg.GetExtraSize());
            if (caller.Valid()) {
                std::memcpy(&m_tRecord, &caller.rec, sizeof m_tRecord);
                m_bHaveRecord = true;
                m_pCallInfo->SetRemoteInfo(&m_tRecord.party, false);
                GetFWDDisplay();
                ProcessAutoAnswer();
            }
            return true;
        }
        case PHONE_MSG_CALL_FINISHED:
            if (msg.lParam == -1) m_pCallInfo->m_bWriteCallLog = false;
            m_pCallInfo->SendActionURL(10, nullptr);
            m_pCallInfo->m_eCallType = CT_MISSCALL;
            m_bFinalSent = true;  // the far end ended it
            m_pCallSession->ExitSession(false, true);
            return true;
        case PHONE_MSG_CLICK_TO_DIAL:
            if (m_bRemoteAnswerAllowed && msg.lParam == 0 && !m_bAnswering) {
                if (m_bInPreForward) ExitPreFWD();
                AnswerIncomingCall(true, -1);
            }
            return true;
        default:
            return false;
    }
}

bool CRingingRoutine::AnswerIncomingCall(bool switchChannel, int callMode) {
    if (m_bAnswering || m_bFinalSent) return false;
    CSessionManager* sm = CSessionManager::GetInstance();
    voice_StopRing();
    if (switchChannel && sm->IsAllSessionRinging()) voice_SwitchChannel((CHANNEL_MODE)m_eAnswerChannel);
    if (CAccount* account = GetBindAccount()) {
        m_pCallInfo->SendActionURL(11, nullptr);
        m_bAnswering = true;
        sm->HoldAllSession(m_pCallSession);
        CTalklogicManager::GetInstance()->ProcessBeforeAnswerCall(m_pCallSession);
        CALL_AV_TYPE mode = callMode < 0 ? account->GetDefaultCallMode() : (CALL_AV_TYPE)callMode;
        account->AcceptCall(m_pCallInfo->m_iCallId, mode);
    }
    m_iAnswerFallbackTimer = 500;
    SetTimer(m_iAnswerFallbackTimer);
    return true;
}

void CRingingRoutine::RefuseIncomingCall(bool byUser) {
    CAccount* account = GetBindAccount();
    // After the answer nothing is refused or forwarded: the end of the call hangs up.
    if (account && !m_bAnswering && !m_bFinalSent) {
        CTalklogicManager* tm = CTalklogicManager::GetInstance();
        m_bFinalSent = true;
        if (tm->ProcessCallForward(account, m_pCallInfo->m_iCallId, 2)) {
            m_pCallInfo->m_eCallType = CT_FORWARDCALL;
            std::string target;
            fwd_GetCallForwardTarget(account->GetAccountId(), 2, target);
            m_pCallSession->SaveCallLog(m_pCallInfo, CTalklogicManager::GetNameFromContact(target.c_str(), true),
                                        target);
            m_pCallInfo->m_bWriteCallLog = false;
        } else {
            bool talking = CSessionManager::GetInstance()->IsSessionExist(IsTalkRoutine, nullptr, false);
            m_pCallInfo->SendActionURL(talking ? 12 : 8, nullptr);
            account->PostSIPClientThreadMsg(SIP_MSG_REFUSE, (unsigned)m_pCallInfo->m_iCallId,
                                            GetRefuseCode("NormalRefuseCode"));
        }
    }
    if (!byUser) m_pCallInfo->m_bWriteCallLog = false;
    m_pCallSession->ExitSession(true, true);
}

void CRingingRoutine::EndCall() {
    if (m_bAnswering) {
        CBaseRoutine::EndCall();
        return;
    }
    if (m_bFinalSent) return;
    m_bFinalSent = true;
    CAccount* account = GetBindAccount();
    if (account && m_pCallInfo)
        account->PostSIPClientThreadMsg(SIP_MSG_REFUSE, (unsigned)m_pCallInfo->m_iCallId,
                                        GetRefuseCode("NormalRefuseCode"));
}

bool CRingingRoutine::ForwardIncomingCall(const char* target) {
    std::string to = target ? target : m_strForwardText;
    if (to.empty()) return false;
    RemoveInvalidChar(to);
    if (!fwd_BeAllowForwardTo(to.c_str())) return false;
    CAccount* account = GetBindAccount();
    if (m_bAnswering || m_bFinalSent) return false;
    m_bFinalSent = true;
    if (account) account->RequestForward(m_pCallInfo->m_iCallId, to.c_str());
    m_pCallInfo->m_eCallType = CT_FORWARDCALL;
    m_pCallSession->SaveCallLog(m_pCallInfo, CTalklogicManager::GetNameFromContact(to.c_str(), true), to);
    m_pCallInfo->m_bWriteCallLog = false;
    m_pCallInfo->SendActionURL(9, nullptr);
    m_pCallSession->ExitSession(false, true);
    return true;
}

void CRingingRoutine::IgnoreCurrentSession() {
    if (CSessionManager::GetInstance()->IsAllSessionRinging() || m_bRingPlaying) {
        m_bSilenced = true;
        StopRing();
    }
}

bool CRingingRoutine::BeShowSilence() const { return m_bSilenced || voice_GetVolume((VOLUME_TYPE)1) == 0; }

CRingingRoutine::Screen CRingingRoutine::ShownScreen() const {
    if (m_bInPreForward && !(m_bInCallInfo && m_bCallInfoOpenedLast)) return Screen::Forward;
    if (m_bInCallInfo) return Screen::CallInfo;
    return Screen::Ringing;
}

void CRingingRoutine::ShowScreen() {
    switch (ShownScreen()) {
        case Screen::Forward:
            m_pCallSession->ChangeUI("CDlgDialingUI");
            break;
        case Screen::CallInfo:
            m_pCallSession->ChangeUI("CDlgACDCallInfo");
            break;
        case Screen::Ringing:
            m_pCallSession->ChangeUI("CDlgRingingUI");
            break;
    }
}

void CRingingRoutine::EnterPreFWD() {
    m_bInPreForward = true;
    m_bCallInfoOpenedLast = false;
    ShowScreen();
}

void CRingingRoutine::ExitPreFWD() {
    m_bInPreForward = false;
    m_strForwardText.clear();
    ShowScreen();
}

void CRingingRoutine::EnterCallInfo() {
    m_bInCallInfo = true;
    m_bCallInfoOpenedLast = true;
    ShowScreen();
}

void CRingingRoutine::ExitrCallInfo() {
    m_bInCallInfo = false;
    ShowScreen();
}

void* CRingingRoutine::GetDataToUI() {
    Screen shown = ShownScreen();
    if (shown == Screen::Forward) {
        m_dataPreForward.iDialMode = 2;
        m_dataPreForward.strNumber = m_strForwardText;
        m_dataPreForward.pCallInfo = m_pCallInfo;
        return &m_dataPreForward;
    }
    if (shown == Screen::CallInfo) return &m_callCenterInfo;
    m_dataRing.m_bRecall = GetRoutineState() == ROUTINE_RECALL;
    m_dataRing.m_bShowSilence = BeShowSilence();
    m_dataRing.m_pCallInfo = m_pCallInfo;
    return &m_dataRing;
}

bool CRingingRoutine::SetCallCenterInfo(std::string& xml) {
    TALK_INFO("Talk::Set call center info: strInfo = %s\n", xml.c_str());
    m_callCenterInfo.Reset();
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) return false;
    pugi::xml_node root = doc.document_element();
    if (!root) return false;
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        const char* name = n.name();
        const char* text = n.child_value();
        if (strstr(name, "waitTime"))
            m_callCenterInfo.m_iWaitTime = atoi(text);
        else if (strstr(name, "ccUserId"))
            m_callCenterInfo.m_strUserId = text;
        else if (strstr(name, "callCenterName"))
            m_callCenterInfo.m_strCallCenterName = text;
        else if (strstr(name, "numCallsInQueue"))
            m_callCenterInfo.m_iCallsInQueue = atoi(text);
        else if (strstr(name, "longestWaitingTime"))
            m_callCenterInfo.m_iLongestWaitingTime = atoi(text);
    }
    return true;
}

bool CRingingRoutine::OnTextChange(const char* text) {
    if (!text || m_strForwardText == text) return false;
    m_strForwardText = text;
    return true;
}

bool CRingingRoutine::OnActionEvent(DataUI2Logic* action, bool& update) {
    if (!action) return false;
    switch ((int)action->eAction) {
        case TALK_ACTION_TEXT_CHANGE: {
            const std::string* text = static_cast<const std::string*>(action->pData);
            update = false;
            return OnTextChange(text ? text->c_str() : nullptr);
        }
        case TALK_ACTION_SEND: {
            const DataActionNumber* n = static_cast<const DataActionNumber*>(action->pData);
            ForwardIncomingCall(n && !n->number.empty() ? n->number.c_str() : nullptr);
            return true;
        }
        case TALK_ACTION_CANCEL:
            if (ShownScreen() == Screen::Forward)
                ExitPreFWD();
            else if (ShownScreen() == Screen::CallInfo)
                ExitrCallInfo();
            else
                RefuseIncomingCall(true);
            return true;
        case TALK_ACTION_ANSWER:
            update = AnswerIncomingCall(true, -1);
            return true;
        case TALK_ACTION_REFUSE:
            RefuseIncomingCall(true);
            return true;
        case TALK_ACTION_SILENCE:
            IgnoreCurrentSession();
            return true;
        case TALK_ACTION_FORWARD:
            EnterPreFWD();
            return true;
        case TALK_ACTION_OK:
            update = false;
            return true;
        case TALK_ACTION_VOLUME_CHANGE:
            update = OnVolumeChange((int)action->wActionParam);
            return update;
        case TALK_ACTION_RING_REPLAY:
            if (m_bSilenced && voice_GetVolume((VOLUME_TYPE)1) > 0) {
                m_bSilenced = false;
                PlayRing();
            } else {
                update = false;
            }
            return true;
        case TALK_ACTION_CALL_CENTER_INFO:
            EnterCallInfo();
            return true;
        default:
            return false;
    }
}

bool CRingingRoutine::OnKeyPress(int key) {
    if (!m_bInPreForward || !IsSendDigitKey(key)) return false;
    m_strForwardText = talkUI_GetInputContent();
    if (m_strForwardText.empty()) return false;
    ForwardIncomingCall(m_strForwardText.c_str());
    return true;
}

bool CRingingRoutine::ProcessFuncKey(int key, const std::string&, bool&, bool& keyNotTaken) {
    bool used = OnKeyPress(key);
    keyNotTaken = !used;
    return used;
}

bool CRingingRoutine::ProcessChannelKey(int key, bool& update) {
    switch (key) {
        case VOICE_KEY_HANDFREE:
        case VOICE_KEY_OFFHOOK:
        case VOICE_KEY_EHS_OPEN:
            update = false;
            AnswerIncomingCall(false, -1);
            return true;
        case VOICE_KEY_HEADSET:
            update = false;
            voice_SwitchChannel(voice_IsCallCenterMode() && voice_GetHandsetStatus() ? (CHANNEL_MODE)9
                                                                                      : CHANNEL_HEADSET);
            AnswerIncomingCall(false, -1);
            return true;
        case VOICE_KEY_ONHOOK:
            if (m_bAnswering) {
                RefuseIncomingCall(true);
                if (CSessionManager::GetInstance()->GetSessionListSize(true) > 0) voice_SwitchChannel(CHANNEL_AUTO);
            }
            return true;
        default:
            update = false;
            return false;
    }
}

bool CRingingRoutine::ProcessBeforeCallOut(const std::string& number, CAccount* account) {
    if (m_bInPreForward && account && account == GetBindAccount()) ForwardIncomingCall(number.c_str());
    return false;
}

bool CRingingRoutine::DialByCurrentRoutine(const std::string& number, const std::string&, int) {
    if (!m_bInPreForward || number.empty()) return false;
    ForwardIncomingCall(number.c_str());
    return true;
}

bool CRingingRoutine::ProcessBLF(CDssKeyBLFBase* key) {
    if (!key) return false;
    std::string user, server;
    GetSipInfoFromURI(key->GetValue(), user, server);
    CAccount* account = GetBindAccount();
    if (!account) return false;
    CDsskeyBindManager* binder = CDsskeyBindManager::GetInstance();
    const std::string& caller = m_pCallInfo->m_tRemoteInfo.m_strName;
    // The key monitors this very caller on the call's line: it picks the call up.
    if (key->GetLineID() == account->GetAccountId() && (caller == user || caller == key->GetExtension()) &&
        !binder->GetSessionByDsskey(key)) {
        binder->AddBinder(m_pCallSession, key, false);
        AnswerIncomingCall(true, -1);
        return true;
    }
    if (!m_bInPreForward && configParser_GetConfigInt("ForbidBLFFWDIncoming") != 0) return false;
    std::string target = !server.empty() ? "sip:" + user + "@" + server : user;
    ForwardIncomingCall(target.c_str());
    return true;
}

bool CRingingRoutine::ProcessFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) {
    if (key && key->GetDsskeyType() == DT_LINE) {
        update = AnswerIncomingCall(true, -1);
        return true;
    }
    update = false;
    return false;
}

bool CRingingRoutine::ProcessUnFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) {
    if (key && key->GetDsskeyType() == DT_LINE) {
        CSingleSession* session = m_pCallSession;
        AnswerIncomingCall(true, -1);
        CSessionManager::GetInstance()->SetFocusSession(session);
        return true;
    }
    update = false;
    return false;
}

bool CRingingRoutine::ProcessNoBindDsskey(CDssKey* key, bool& update) {
    if (!key) return false;
    int type = key->GetDsskeyType();
    if (type == 2) {
        if (!fwd_IsForwadActive()) {
            update = false;
        } else if (GetRoutineState() != ROUTINE_RECALL) {
            std::string value = key->GetValue();
            if (!value.empty()) {
                m_bInPreForward = true;
                ForwardIncomingCall(value.c_str());
            } else if (!m_bInPreForward) {
                EnterPreFWD();
            }
        }
        return true;
    }
    if (type == DT_LINE) {
        update = false;
        return true;
    }
    if (IsCallKindKey(type)) {
        auto* bindable = dynamic_cast<CDssKeyBindSession*>(key);
        std::string number = m_bInPreForward && bindable ? bindable->GetCallOutNumber() : std::string();
        if (!number.empty()) {
            ForwardIncomingCall(number.c_str());
            update = true;
            return true;
        }
        bool placed = CTalklogicManager::GetInstance()->CallOutByDsskey(key, true, std::string());
        update = placed;
        return placed;
    }
    if (type == 40 && m_bInPreForward) {
        m_strForwardText = key->GetValue();
        return true;
    }
    update = false;
    return false;
}

void CRingingRoutine::BeforeRoutineDestroy(bool replaced) {
    CBaseRoutine::BeforeRoutineDestroy(replaced);
    StopRing();
    CSessionManager* sm = CSessionManager::GetInstance();
    bool otherRinging = sm->IsSessionExist(IsRingingRoutine, m_pCallSession, false);
    if (!(otherRinging && sm->IsNeedPlayCallWaitingTone())) StopCallWaitingTone();
    DropRingDownload();
}
