// The connecting and ringback routines.
#include "ConnectingRoutine.h"

#include <cstring>

#include "BaseSession.h"
#include "BroadSoftSCA/sca_api.h"
#include "SessionManager.h"
#include "SipRecords.h"
#include "TalklogicManager.h"
#include "VoiceChannel/voice_api.h"
#include "config/config_parser.h"
#include "gui/app_hooks.h"
#include "gui/common_api.h"
#include "msgdefs/msgdefs.h"
#include "talk_log.h"
#include "talk_utility.h"
#include "talklogic_api.h"

namespace {
// Copies out of the extra data: it need not be aligned, and may be short.
const sipua_user_info_t* Party(msgObject& msg, sipua_user_info_t& copy) {
    // The result points into the caller's copy, so that copy must outlive it. Null means that no
    // party record could be read.
    return talk_sip::ReadParty(msg.GetExtraData(), msg.GetExtraSize(), copy) ? &copy : nullptr;
}

const VOICE_PARAM* Media(msgObject& msg, VOICE_PARAM& copy) {
    return talk_sip::ReadMediaBlock(msg.GetExtraData(), msg.GetExtraSize(), copy) ? &copy : nullptr;
}

std::string Field(const char (&field)[100]) { return std::string(field, strnlen(field, sizeof field)); }
}  // namespace

// OnCalleeId compares this record byte by byte, so it must start with known content.
CConnectingRoutine::CConnectingRoutine(ROUTINE_STATE state) : CBaseRoutine(state) {
    memset(&m_tLastCallee, 0, sizeof m_tLastCallee);
}

CConnectingRoutine::~CConnectingRoutine() { memset(&m_tLastCallee, 0, sizeof m_tLastCallee); }

// Frees the audio path from ringing before the call uses it, then looks for a better name. The
// ringback routine overrides this with an empty body, so the search is not repeated when the call
// starts to ring.
void CConnectingRoutine::AfterRoutineCreate(void*) {
    if (voice_GetCurrentChannel() == CHANNEL_RING) {
        voice_StopRing();
        voice_SwitchChannel(CHANNEL_AUTO);
    } else {
        voice_SwitchEHSStatus();
    }
    if (!m_pCallInfo) return;
    m_pCallInfo->SetOriginalRemoteInfo();
    const SipUserInfo& remote = m_pCallInfo->m_tRemoteInfo;
    // A display name equal to the user name tells no more than the number, so it counts as
    // missing.
    if (remote.m_strDisplayName.empty() || remote.m_strDisplayName == remote.m_strName)
        CTalklogicManager::SearchFromLDAP(m_pCallSession);
}

// A sponsor session marks this call as the consultation leg of a transfer; the reported state and
// the on-hook handling depend on it.
bool CConnectingRoutine::HasTransferSponsor() const {
    return m_pCallSession && m_pCallSession->GetSponsorSession(SPONSOR_TRAN) != nullptr;
}

int CConnectingRoutine::GetHostSessionState() {
    return HasTransferSponsor() ? SESSION_CONNECTING_TRAN : SESSION_CONNECTING;
}

// Refills one member record on each call and returns its address. The pointer is good only while
// this routine lives, and the next call changes what it shows.
void* CConnectingRoutine::GetDataToUI() {
    m_tData.bTranLeg = HasTransferSponsor();
    m_tData.pCallInfo = m_pCallInfo;
    if (m_pCallInfo) m_tData.bTLS = m_pCallInfo->IsTLSEncrypt();
    m_tData.iSessionState = m_pCallSession ? m_pCallSession->GetSessionState() : 0;
    return &m_tData;
}

// The line is released first because that call still needs the record. Clearing the pointer makes
// a second call do nothing.
void CConnectingRoutine::DestroyCallInfo() {
    if (!m_pCallInfo) return;
    bsSCA_SeizeLine(m_pCallInfo, false);
    delete m_pCallInfo;
    m_pCallInfo = nullptr;
}

void CConnectingRoutine::ExitWithCall() {
    m_pCallSession->ExitSession(true, true);
    // The session is gone: only the manager is asked from here on.
    if (CSessionManager::GetInstance()->GetSessionListSize(true) > 0) voice_SwitchChannel(CHANNEL_AUTO);
}

// Returns true when the message was taken. Several cases enter another routine or end the session,
// so nothing may touch this object after those calls.
bool CConnectingRoutine::OnSIPMsg(msgObject& msg, bool& update) {
    CCallInfo* call = m_pCallInfo;
    if (!call) return false;
    switch (msg.message) {
        case PHONE_MSG_CALL_ESTABLISHED_PREVIEW: {
            update = false;
            VOICE_PARAM copy;
            const VOICE_PARAM* media = Media(msg, copy);
            // Preview media is turned down when the offer has SRTP set in both directions, when
            // early media already plays, or when this session hangs under a host session.
            if ((media && media->szAudioSrtpEncode[0] && media->szAudioSrtpDecode[0]) ||
                call->m_bEarlyMedia || m_pCallSession->GetHostSession())
                return false;
            StartTalkBySIPMsgParam(msg, call);
            // Lets PlayRingbackTone apply the configured tone strategy, as preview media and the
            // local tone can now coincide.
            call->m_bPreviewMedia = true;
            return true;
        }
        case PHONE_MSG_CALL_RINGBACK:
            // The parameter picks what the caller hears: 0 the local tone, 2 the second ringback
            // tone, anything else the far end's early media.
            if (msg.lParam == 0) {
                call->m_bEarlyMedia = false;
            } else if (msg.lParam == 2) {
                call->m_bSecondRingback = true;
            } else {
                call->m_bEarlyMedia = true;
                VOICE_PARAM copy;
                // Kept so that OnAnswer can tell whether the answer brings the same media. If the
                // block cannot be read, the old parameters stay.
                if (Media(msg, copy)) call->m_tVPMParam = copy;
            }
            // The flags must be set before this, because the ringback routine chooses its tone
            // from them.
            m_pCallSession->EnterRoutine(ROUTINE_RINGBACK, call, nullptr, true);
            return true;
        case PHONE_MSG_CALL_ESTABLISHED:
        case PHONE_MSG_CALL_SESSION_PROGRESS:
            return OnAnswer(msg);
        case PHONE_MSG_CALL_REMOTE_HOLD:
            // A hold before the answer takes the call straight to the talking routine, already
            // marked as held. Other values are taken without effect.
            if (msg.lParam == 1) {
                call->m_bHeld = true;
                call->m_iTalkState = 2;
                m_pCallSession->EnterRoutine(ROUTINE_TALKING, call, nullptr, true);
                CTalklogicManager::GetInstance()->ExitOtherModule();
            }
            return true;
        case PHONE_MSG_CALL_FAIL: {
            // 486 is SIP's "Busy Here", which has an action URL of its own.
            if (msg.lParam == 486) call->SendActionURL(15, nullptr);
            // The string has to stay alive through the next call, which gets a bare pointer to its
            // text.
            std::string text = GetCodeShowInfo(msg);
            ProcessAfterCallFinished((void*)text.c_str(), true, true, true);
            return true;
        }
        case PHONE_MSG_CALL_FORWARDED: {
            sipua_user_info_t copy;
            // Party may return null here; the action URL is sent whether or not the remote info
            // changed.
            bool changed = ReplaceRemoteInfo(call, Party(msg, copy));
            call->SendActionURL(39, nullptr);
            return changed;
        }
        case PHONE_MSG_CALL_REPLACED: {
            sipua_user_info_t copy;
            if (const sipua_user_info_t* party = Party(msg, copy)) call->SetRemoteInfo(party, false);
            // The running talk is stopped while the record still holds the old call id; the new id
            // is set before talk starts again.
            if (call->m_bTalkStart) StopTalk(call, false, false);
            call->m_iCallId = (int)msg.lParam;
            StartTalk(call);
            return true;
        }
        case PHONE_MSG_CALL_FINISHED: {
            // Unlike a failure, a normal end shows the message's own text and does not use the
            // configured 403 text.
            std::string text = talk_sip::ExtraText(msg.GetExtraData(), msg.GetExtraSize());
            ProcessAfterCallFinished((void*)text.c_str(), false, false, true);
            return true;
        }
        case PHONE_MSG_CALLEE_ID:
            return OnCalleeId(msg, update);
        default:
            return false;
    }
}

// Moves the call to the talking routine. Media is started only if needed, and the focus may move
// to this session.
bool CConnectingRoutine::OnAnswer(msgObject& msg) {
    CCallInfo* call = m_pCallInfo;
    CSingleSession* session = m_pCallSession;
    VOICE_PARAM copy;
    const VOICE_PARAM* media = Media(msg, copy);
    // If the answer repeats the early media block, the stream already runs and is left alone; a
    // restart would interrupt the sound.
    if (call->m_bEarlyMedia && media && VoiceParamCompare(media, &call->m_tVPMParam)) {
        call->m_bEarlyMedia = false;
    } else {
        // Stops the ringback tone before media starts. In the plain connecting routine this does
        // nothing.
        ProcessBeforeEnterTalk();
        // A call held locally before the answer tells the far end so instead of starting media.
        if (call->m_bLocalHold) {
            call->SendHoldMsg(true);
        } else {
            session->OnSubSessionChanged(session);
            StartTalkBySIPMsgParam(msg, call);
        }
    }
    // The routine is gone after this: only locals from here on.
    session->EnterRoutine(ROUTINE_TALKING, call, nullptr, true);
    call->SendActionURL(16, nullptr);
    CSessionManager* sm = CSessionManager::GetInstance();
    // Takes the focus only from a session that is still ringing or is a multicast page. Another
    // call in focus keeps it.
    auto* focused = dynamic_cast<CSingleSession*>(sm->GetFocusedSession());
    if (focused && focused != session &&
        (IsRingingRoutine(focused->GetRoutine()) || focused->BeMulticastPage()))
        sm->SetFocusSession(session);
    CTalklogicManager::GetInstance()->ExitOtherModule();
    return true;
}

bool CConnectingRoutine::OnCalleeId(msgObject& msg, bool& update) {
    sipua_user_info_t copy;
    const sipua_user_info_t* party = Party(msg, copy);
    if (!party) return false;
    // Repeated identical records are taken without a screen update. As the stored record starts
    // zeroed, an all-zero first record counts as a repeat too.
    if (memcmp(party, &m_tLastCallee, sizeof m_tLastCallee) == 0) {
        TALK_INFO("PHONE_MSG_CALLEE_ID Same Sip Info\n");
        update = false;
        return true;
    }
    memcpy(&m_tLastCallee, party, sizeof m_tLastCallee);
    std::string display = Field(party->display_name);
    if (configParser_GetConfigInt("ContactDisplayFirst") != 0 || display.empty()) {
        // The replace call stands first so that it runs even when update is already true.
        update = ReplaceRemoteInfo(m_pCallInfo, party) || update;
        return true;
    }
    SipUserInfo& remote = m_pCallInfo->m_tRemoteInfo;
    remote.m_strName = Field(party->user_name);
    remote.m_strServer = Field(party->server);
    // Quotes are trimmed before tabs, so tabs just inside the quotes are reached as well.
    remote.m_strDisplayName =
        CommonAPI_TrimString(CommonAPI_TrimString(display, "\"", TRIM_BOTH), "\t", TRIM_BOTH);
    return true;
}

bool CConnectingRoutine::OnActionEvent(DataUI2Logic* action, bool&) {
    if (!action || action->eAction != TALK_ACTION_CANCEL) return false;
    if (m_pCallInfo) {
        m_pCallInfo->SendActionURL(14, nullptr);
        // Uses the call id, so it must come before ExitSession ends the call.
        CallCompletion_UnsubscribeByCallId(m_pCallInfo->m_iCallId);
    }
    m_pCallSession->ExitSession(true, true);
    return true;
}

bool CConnectingRoutine::ProcessNoBindDsskey(CDssKey*, bool& update) {
    update = false;
    return false;
}

// With this session in focus, a call-type key ends the call; without the focus, the same key only
// brings it to the front, as the next method shows.
bool CConnectingRoutine::ProcessFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) {
    if (!key || !IsCallKindKey(key->GetDsskeyType())) {
        update = false;
        return false;
    }
    m_pCallSession->ExitSession(true, true);
    return true;
}

bool CConnectingRoutine::ProcessUnFocusSessionInDsskey(CDssKeyBindSession* key, bool&) {
    if (!key || !IsCallKindKey(key->GetDsskeyType())) return false;
    CSessionManager::GetInstance()->SetFocusSession(m_pCallSession);
    return true;
}

bool CConnectingRoutine::ProcessChannelKey(int key, bool& update) {
    if (!IsChannelKeyToExit(key)) return CBaseRoutine::ProcessChannelKey(key, update);
    ExitWithCall();
    return true;
}

// ---- ringback

void CRingbackRoutine::BeforeRoutineDestroy(bool replaced) {
    // Leaving the routine by any path silences the tone and resets the second-ringback mark, so a
    // later ringback starts with the normal tone.
    CConnectingRoutine::BeforeRoutineDestroy(replaced);
    StopRingbackTone();
    if (m_pCallInfo) m_pCallInfo->m_bSecondRingback = false;
}

void CRingbackRoutine::BeforeExit() { StopRingbackTone(); }

void CRingbackRoutine::OnFocusEvent(bool focused) {
    TALK_INFO("CRingbackRoutine::OnFocusEvent[%d]\n", focused ? 1 : 0);
    if (focused)
        PlayRingbackTone();
    else
        StopRingbackTone();
}

void CRingbackRoutine::PlayRingbackTone() {
    CCallInfo* call = m_pCallInfo;
    if (!call) return;
    // Early media replaces the local tone, so the far end's own sound is played and no tone is
    // started.
    if (call->m_bEarlyMedia) {
        StartTalk(call);
        return;
    }
    // The setting counts only with preview media and only from 1 to 3; a configured 5, for
    // instance, falls back to 1.
    int strategy = 1;
    if (call->m_bPreviewMedia) {
        int configured = configParser_GetConfigInt("ToneStrategy");
        if (configured >= 1 && configured <= 3) strategy = configured;
    }
    voice_PlayTone(call->m_bSecondRingback ? TONE_RINGBACK2 : TONE_RINGBACK, 0, CHANNEL_AUTO, strategy);
}

void CRingbackRoutine::StopRingbackTone() {
    CCallInfo* call = m_pCallInfo;
    if (!call) return;
    // With early media no local tone was started, so only the mark is cleared; talk itself is not
    // stopped here.
    if (call->m_bEarlyMedia)
        call->m_bEarlyMedia = false;
    else
        voice_StopTone(TONE_NONE);
}

bool CRingbackRoutine::OnSIPMsg(msgObject& msg, bool& update) {
    // A further ringback is handled inside this routine; the base version would enter the ringback
    // routine again.
    if (msg.message != PHONE_MSG_CALL_RINGBACK) return CConnectingRoutine::OnSIPMsg(msg, update);
    update = false;
    ProcessRingbackSIPMsg(msg);
    return true;
}

bool CRingbackRoutine::OnActionEvent(DataUI2Logic* action, bool& update) {
    if (action && action->eAction == TALK_ACTION_TRANSFER) {
        // Without a sponsor there is no transfer to complete, so the action is left untaken.
        if (!HasTransferSponsor()) return false;
        m_pCallSession->TranCurrentSession();
        return true;
    }
    return CConnectingRoutine::OnActionEvent(action, update);
}

// The focus may leave this call only if there are exactly two sessions and a ringing one is among
// them.
bool CRingbackRoutine::CanBeSetAsNoFocused() {
    CSessionManager* sm = CSessionManager::GetInstance();
    return sm->GetSessionListSize(true) == 2 && sm->IsSessionExist(IsRingingRoutine, nullptr, false);
}

int CRingbackRoutine::GetHostSessionState() {
    return HasTransferSponsor() ? SESSION_RINGBACK_TRAN : SESSION_RINGBACK;
}

bool CRingbackRoutine::ProcessChannelKey(int key, bool& update) {
    if (!IsChannelKeyToExit(key)) return CBaseRoutine::ProcessChannelKey(key, update);
    // Hanging up on a consultation leg completes the transfer, if so configured, instead of
    // dropping the call.
    if (HasTransferSponsor() && configParser_GetConfigInt("OnhookAttendTranSwitch") != 0) {
        m_pCallSession->TranCurrentSession();
        if (CSessionManager::GetInstance()->GetSessionListSize(true) > 0) voice_SwitchChannel(CHANNEL_AUTO);
        return true;
    }
    ExitWithCall();
    return true;
}

bool CRingbackRoutine::ProcessFuncKey(int key, const std::string&, bool& update, bool&) {
    // Digits are sent only while early media plays, for instance to a voice menu before the
    // answer. Otherwise the key is swallowed.
    if (m_pCallInfo && m_pCallInfo->m_bEarlyMedia) SendDTMF(key, true);
    update = false;
    return true;
}
