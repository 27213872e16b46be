// The ringing routine.
#include "RingingRoutine.h"

#include <algorithm>
#include <cstring>

#include "Account/Account.h"
#include "BaseSession.h"
#include "CommonUnits/common_units_api.h"
#include "Directory/directory_api.h"
#include "FWD_DND/fwd_dnd_api.h"
#include "SessionManager.h"
#include "TalklogicManager.h"
#include "VoiceChannel/voice_api.h"
#include "config/config_parser.h"
#include "plat/plat_fs.h"
#include "talk_log.h"
#include "talk_utility.h"

namespace {
const char* const kDefaultRing = "/phone/resource/sysdata/sound/Ring1.wav";

bool Exists(const std::string& path) { return !path.empty() && plat_fs::Exists(path.c_str()); }

bool IsWord(const std::string& text, const char* word) {
    if (text.size() != strlen(word)) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (tolower((unsigned char)text[i]) != word[i]) return false;
    return true;
}

// A bare file name is a resource of the phone.
std::string RealRing(std::string ring) {
    if (ring.find(':') == std::string::npos && ring.find('/') == std::string::npos && !IsWord(ring, "default") &&
        !IsWord(ring, "common"))
        ring = "Resource:" + ring;
    return CommonUnits_Hide2Real(ring, (PHFileType)3);
}
}  // namespace

CRingingRoutine::CRingingRoutine() : CBaseRoutine(ROUTINE_RINGING) { std::memset(&m_tRecord, 0, sizeof m_tRecord); }

CRingingRoutine::~CRingingRoutine() {
    CancelTimer(m_iAnswerFallbackTimer);
    CancelTimer(m_iForwardTimer);
    CancelAutoAnswerTimer();
    CancelTimer(m_iRefuseTimer);
    CancelTimer(m_iAutoRefuseTimer);
}

void CRingingRoutine::AfterRoutineCreate(void* data) {
    CSessionManager* sm = CSessionManager::GetInstance();
    m_bHaveRecord = data != nullptr;
    if (data) std::memcpy(&m_tRecord, data, sizeof m_tRecord);
    if (sm->IsAllSessionRinging()) {
        voice_StopTone(TONE_NONE);
        voice_SwitchChannel(CHANNEL_RING);
    }
    int refuse = configParser_GetConfigInt("AutoRefuseTime");
    if (refuse > 0) {
        m_iAutoRefuseTimer = SecondsToTimerMs(refuse, 1);
        SetTimer(m_iAutoRefuseTimer);
    }
    GetFWDDisplay();
    m_bSilenced = voice_GetVolume((VOLUME_TYPE)1) == 0;
    if (ProcessAutoAnswer()) return;
    GetIncomingCallRing(m_bHaveRecord);
    CAccount* account = GetBindAccount();
    if (account && fwd_IsForwardOn(account->GetAccountId(), 4)) {
        if (FWDElem* elem = fwd_GetFWDElemData(account->GetAccountId(), (ForwardType)4)) {
            long long seconds = std::min<long long>((long long)elem->ringCount * 6, 116);
            m_iForwardTimer = SecondsToTimerMs(seconds, 0);
            SetTimer(m_iForwardTimer);
        }
    }
    if (m_bHaveRecord) Bluetooth_CallIn(m_tRecord.party.user_name);
}

void CRingingRoutine::GetFWDDisplay() {
    m_strFwdDisplay.clear();
    if (!m_bHaveRecord) return;
    const char* number = m_tRecord.forwarded_by_number;
    std::string name = Directory_GetContactNameByNumber(number);
    if (name.empty() && configParser_GetConfigInt("BSFTActive") == 1) name = Directory_GetBstContactNameByNumber(number);
    if (!name.empty()) {
        std::memset(m_tRecord.forwarded_by_name, 0, sizeof m_tRecord.forwarded_by_name);
        std::strncpy(m_tRecord.forwarded_by_name, name.c_str(), sizeof m_tRecord.forwarded_by_name - 1);
    }
    m_strFwdDisplay = m_tRecord.forwarded_by_name[0] ? m_tRecord.forwarded_by_name : number;
    m_strFwdNumber = number;
}

void CRingingRoutine::GetIncomingCallRing(bool haveRecord) {
    if (haveRecord) {
        std::string ring = Directory_GetContactRingByNumber(m_tRecord.party.user_name, "");
        if (!ring.empty() && !IsWord(ring, "default") && Exists(ring)) {
            m_strRingPath = ring;
            return;
        }
        // Rings named or downloaded through Alert-Info come with the ring download.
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
    // Answers the caller's record asks for come with the automatic-answer table.
    return false;
}

void CRingingRoutine::SetAutoAnswerTimer(int ms, bool tone) {
    m_iAutoAnswerTimer = ms;
    SetTimer(m_iAutoAnswerTimer);
    bool intercomSilent = m_pCallInfo && m_pCallInfo->m_bIntercom && configParser_GetConfigInt("IntercomToneSwitch") == 0;
    if (tone && !intercomSilent) voice_PlayToneInTalk(TONE_TALK_WARNING, 0, CHANNEL_AUTO);
}

void CRingingRoutine::CancelAutoAnswerTimer() {
    if (m_iAutoAnswerTimer == -1) return;
    CancelTimer(m_iAutoAnswerTimer);
    voice_StopToneInTalk(TONE_TALK_WARNING);
}

bool CRingingRoutine::IsNeedToPlayRing() {
    m_bRingPlaying = false;
    if (m_iAutoAnswerTimer != -1 || m_bRingDownloading || m_bAnswering) return false;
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

void CRingingRoutine::OnFocusEvent(bool focused) {
    TALK_INFO("CRingingRoutine::OnFocusEvent[%d]\n", focused ? 1 : 0);
    if (focused) {
        if (m_bSilenced)
            StopRing();
        else
            PlayRing();
    } else {
        m_bInPreForward = false;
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
        CAccount* account = GetBindAccount();
        if (account) fwd_GetCallForwardTarget(account->GetAccountId(), 4, m_strForwardText);
        if (account && !m_strForwardText.empty() && !m_bAnswering && !m_bFinalSent) {
            m_bFinalSent = true;
            account->PostSIPClientThreadMsgEx(0x40009, (unsigned)m_pCallInfo->m_iCallId, 0,
                                              (int)m_strForwardText.size() + 1, m_strForwardText.c_str());
            m_pCallInfo->m_eCallType = CT_FORWARDCALL;
            m_pCallSession->ExitSession(false, true);
        }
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
    if (id == TimerId(m_iAnswerFallbackTimer)) {
        CancelTimer(m_iAnswerFallbackTimer);
        EnterTalk(nullptr);
        return true;
    }
    (void)update;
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
        case 0xA0003:
        case 0xA0006:
        case 0xA0007: {
            CCallInfo* call = m_pCallInfo;
            bool established = msg.message == 0xA0006;
            EnterTalk(&msg);
            call->SendActionURL(16, nullptr);
            if (established) {
                update = false;
                CTalklogicManager::GetInstance()->DelayUpdateUI(50);
            }
            return true;
        }
        case 0xA0005:
            // Ringback to an incoming call comes with the ringback routine.
            if (msg.lParam != 1) return false;
            EnterTalk(&msg);
            return true;
        case 0xA0009: {
            std::string text = GetCodeShowInfo(msg);
            ProcessAfterCallFinished((void*)text.c_str(), true, false, false);
            return true;
        }
        case 0xA000E:
            if (msg.lParam == -1) m_pCallInfo->m_bWriteCallLog = false;
            m_pCallInfo->SendActionURL(10, nullptr);
            m_pCallInfo->m_eCallType = CT_MISSCALL;
            // The far end ended it: no final response of ours follows.
            m_bFinalSent = true;
            m_pCallSession->ExitSession(false, true);
            return true;
        case 0xA0015:
        case 0xA000A: {
            const void* data = msg.GetExtraData();
            bool changed = data && msg.GetExtraSize() >= (int)sizeof(sipua_user_info_t) &&
                           ReplaceRemoteInfo(m_pCallInfo, static_cast<const sipua_user_info_t*>(data));
            if (msg.message == 0xA000A) m_pCallInfo->SendActionURL(39, nullptr);
            update = changed;
            return changed;
        }
        case 0xA0017:
            if (m_bRemoteAnswerAllowed && msg.lParam == 0 && !m_bAnswering) {
                m_bInPreForward = false;
                AnswerIncomingCall(true, -1);
            }
            return true;
        default:
            return false;
    }
}

bool CRingingRoutine::AnswerIncomingCall(bool focus, int callMode) {
    if (m_bAnswering || m_bFinalSent) return false;
    CSessionManager* sm = CSessionManager::GetInstance();
    CTalklogicManager::GetInstance()->ProcessBeforeAnswerCall(m_pCallSession);
    m_bAnswering = true;
    voice_StopRing();
    sm->HoldAllSession(m_pCallSession);
    CAccount* account = GetBindAccount();
    if (account) {
        CALL_AV_TYPE mode = callMode < 0 ? account->GetDefaultCallMode() : (CALL_AV_TYPE)callMode;
        account->AcceptCall(m_pCallInfo->m_iCallId, mode);
    }
    if (focus) sm->SetFocusSession(m_pCallSession);
    m_iAnswerFallbackTimer = 500;
    SetTimer(m_iAnswerFallbackTimer);
    return true;
}

void CRingingRoutine::RefuseIncomingCall(bool useRefuseCode) {
    (void)useRefuseCode;
    if (!m_bAnswering && !m_bFinalSent) {
        CAccount* account = GetBindAccount();
        if (account)
            account->PostSIPClientThreadMsg(0x40008, (unsigned)m_pCallInfo->m_iCallId,
                                            GetRefuseCode("NormalRefuseCode"));
        m_bFinalSent = true;
        m_pCallInfo->m_eCallType = CT_MISSCALL;
    }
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
        account->PostSIPClientThreadMsg(0x40008, (unsigned)m_pCallInfo->m_iCallId, GetRefuseCode("NormalRefuseCode"));
}

bool CRingingRoutine::OnActionEvent(DataUI2Logic* action, bool& update) {
    if (!action) return false;
    switch ((int)action->eAction) {
        case TALK_ACTION_CANCEL:
            RefuseIncomingCall(true);
            return true;
        default:
            update = false;
            return false;
    }
}

bool CRingingRoutine::ProcessChannelKey(int key, bool& update) {
    if (key == VOICE_KEY_OFFHOOK || key == VOICE_KEY_HANDFREE || key == VOICE_KEY_HEADSET) {
        AnswerIncomingCall(true, -1);
        return true;
    }
    if (key == VOICE_KEY_ONHOOK) {
        RefuseIncomingCall(true);
        return true;
    }
    update = false;
    return false;
}

void CRingingRoutine::BeforeRoutineDestroy(bool replaced) {
    CBaseRoutine::BeforeRoutineDestroy(replaced);
    StopRing();
}
