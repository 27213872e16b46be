// Routine base, deferred deletion and the routine table.
#include "BaseRoutine.h"

#include <algorithm>
#include <cstring>

#include "Account/Account.h"
#include "AutoRedialManager.h"
#include "AutoRedialRoutine.h"
#include "BLAConnectingRoutine.h"
#include "BaseSession.h"
#include "BeTransferredSession.h"
#include "DsskeyBindManager.h"
#include "LocalConfSession.h"
#include "NetworkConfRoutine.h"
#include "PreTranRoutine.h"
#include "RecallRoutine.h"
#include "BroadSoftSCA/sca_api.h"
#include "ConnectingRoutine.h"
#include "DialRoutine.h"
#include "FinishedRoutine.h"
#include "MulticastPage.h"
#include "RingingRoutine.h"
#include "TalkRoutine.h"
#include "ParkNotifyRoutine.h"
#include "SessionManager.h"
#include "SipRecords.h"
#include "TalklogicManager.h"
#include "VoiceChannel/voice_api.h"
#include "config/config_parser.h"
#include "plat/plat_time.h"
#include "rir/rir_timer.h"
#include "talk_log.h"
#include "talk_utility.h"

// ---- deferred deletion

int CDeleteManager::s_iDeleteInterval = 1;

CBaseDeleteLater::~CBaseDeleteLater() = default;
void CBaseDeleteLater::deleteLater() { CDeleteManager::deleteLater(this); }

// A local static is built at its first use, so objects can be queued regardless of the order in
// which globals are initialised.
std::list<CBaseDeleteLater*>& CDeleteManager::Queue() {
    static std::list<CBaseDeleteLater*> queue;
    return queue;
}

// Takes over ownership of the object until the timer fires. Null is ignored, and a second request
// for a queued object is only logged, since it would otherwise be deleted twice. All requests
// share one timer id.
void CDeleteManager::deleteLater(CBaseDeleteLater* obj) {
    if (!obj) return;
    std::list<CBaseDeleteLater*>& queue = Queue();
    if (std::find(queue.begin(), queue.end(), obj) != queue.end()) {
        app_log(TALK_LOG_MODULE, 4, "[deleteLater:Error] target already exist!!!\n");
        return;
    }
    queue.push_back(obj);
    s_iDeleteInterval = 1;
    timerSetThreadTimer(TimerId(s_iDeleteInterval), s_iDeleteInterval);
}

bool CDeleteManager::OnTimer(UINT_PTR id) {
    // False tells the caller that the timer belongs to someone else.
    if (id != TimerId(s_iDeleteInterval)) return false;
    // Killed before the deletions, so that a timer set by a destructor during the walk is not
    // cancelled along with this one.
    timerKillThreadTimer(id);
    DeleteTraget();
    return true;
}

void CDeleteManager::DeleteTraget() {
    std::list<CBaseDeleteLater*>& queue = Queue();
    // A destructor may queue more; the walk reaches them too.
    for (auto it = queue.begin(); it != queue.end(); ++it) delete *it;
    // The entries stay until the walk is over, so a destructor that queues an object of the same
    // batch again still meets the duplicate check.
    queue.clear();
}

// ---- routine table

namespace {
struct RoutineRow {
    const char* name;
    const char* dialog;
};
// Indexed by the numeric ROUTINE_STATE, so the order of the rows must follow the enum. Row 8, for
// example, gives "Finished" and "CDlgFinishedUI", and row 13 has its own name but the same dialog.
const RoutineRow kRoutines[] = {
    {"Unknown", ""},          {"Predial", "CDlgDialingUI"},   {"Dialing", "CDlgDialingUI"},
    {"PreTran", "CDlgDialingUI"}, {"Connecting", "CDlgConnectUI"}, {"Ringback", "CDlgConnectUI"},
    {"Ringing", "CDlgRingingUI"}, {"Talking", "CDlgTalkingUI"},   {"Finished", "CDlgFinishedUI"},
    {"Connect-Conf", ""},     {"NetworkConf", "CDlgConnectUI"}, {"ATSConf", "CDlgTalkingUI"},
    {"BLAConnect", "CDlgConnectUI"}, {"AutoRedial", "CDlgFinishedUI"}, {"Recall", "CDlgRingingUI"},
    {"RetrievePark", "CDlgDialingUI"}, {"ParkNotify", "CDlgParkNotifyUI"}, {"", ""}, {"", "CDlgDialingUI"},
};
const int kRoutineRows = (int)(sizeof kRoutines / sizeof kRoutines[0]);
}  // namespace

const char* GetRoutineName(ROUTINE_STATE state) {
    return state >= 0 && state <= ROUTINE_PARK_NOTIFY ? kRoutines[state].name : "";
}

const char* GetDlgNameByRoutineState(ROUTINE_STATE state) {
    // The bound is the table itself, not the last named state: 18 has no name but still yields a
    // dialog, while 19 and negative values give an empty string.
    return state >= 0 && state < kRoutineRows ? kRoutines[state].dialog : "";
}

// Each call creates a new object that belongs to the caller. The result must be checked, since a
// state without a routine gives null.
CBaseRoutine* GetRoutineByState(ROUTINE_STATE state) {
    switch (state) {
        case ROUTINE_PREDIAL:
            return new CPredialRoutine;
        case ROUTINE_DIALING:
            return new CDialRoutine;
        case ROUTINE_RETRIEVE_PARK:
            return new CPreRetrieveParkRoutine;
        case ROUTINE_FINISHED:
            return new CFinishedRoutine;
        case ROUTINE_PARK_NOTIFY:
            return new CParkNotifyRoutine;
        case ROUTINE_RINGING:
            return new CRingingRoutine;
        case ROUTINE_TALKING:
            return new CTalkRoutine;
        case ROUTINE_PRETRAN:
            return new CPreTranRoutine;
        case ROUTINE_NETWORKCONF_CONNECT:
            return new CNetworkConfConnectRoutine;
        case ROUTINE_NETWORKCONF:
            return new CNetworkConfRoutine;
        case ROUTINE_RECALL:
            return new CRecallRoutine;
        case ROUTINE_CONNECTING:
            return new CConnectingRoutine;
        case ROUTINE_RINGBACK:
            return new CRingbackRoutine;
        case ROUTINE_BLACONNECTING:
            return new CBLAConnectingRoutine;
        case ROUTINE_AUTOREDIAL:
            return new CAutoRedialRoutine;
        default:
            // 0, 9, 17 and 18 have no routine of their own.
            return nullptr;
    }
}

bool IsCallKindKey(int type) {
    switch (type) {
        case 9: case 10: case 12: case 13: case 14: case 15: case 16: case 23: case 24: case 39:
            return true;
        default:
            return false;
    }
}

// Shared handling of DSS keys for routines; the rules hold what differs between them. The rules'
// own handler is asked first and may settle the key. Cases that break out of the switch meet at
// the bottom, where the key's number is called. A false result with update cleared means that the
// key was not used here.
bool DispatchNoBindDsskey(CDssKey* key, bool& update, const NoBindKeyRules& rules) {
    if (!key) return false;
    int type = key->GetDsskeyType();
    bool result = false;
    if (rules.own && rules.own(type, result)) return result;
    CTalklogicManager* tm = CTalklogicManager::GetInstance();
    switch (type) {
        case DT_PICKUP:
            if (rules.pickupCalls) break;
            // The old session is left before the new call is made. From here on the pointer is
            // only tested for null, never followed.
            if (rules.leave) rules.leave->ExitSession(false, false);
            result = tm->DialByDsskey(key, false);
            // With a session left, or with takenIsTrue set, the key counts as used even if
            // dialling failed; otherwise the result of the dialling decides.
            return rules.leave || rules.takenIsTrue || result;
        case DT_CALLPARK:
        case DT_VOICEMAIL:
        case DT_SPEEDDIAL:
        case DT_INTERCOM:
        case DT_BLF:
        case DT_GROUPPICKUP:
        case DT_BLFLIST:
            break;
        case DT_MEET_ME:
            if (rules.meetMeCalls) break;
            update = false;
            return false;
        case DT_LINE:
            if (rules.leave) rules.leave->ExitSession(false, false);
            result = tm->EnterDialUI(key, rules.typed);
            return rules.leave || rules.takenIsTrue || result;
        case DT_PAGING:
            if (rules.pagingCalls) break;
            result = CMulticastPage::GetInstance()->CallPageOutByKey(key);
            return rules.takenIsTrue || result;
        case DT_PREFIX:
            if (rules.prefixDials) {
                result = tm->EnterDialUI(key->GetValue(), -1, 0);
                return rules.takenIsTrue || result;
            }
            update = false;
            return false;
        default:
            update = false;
            return false;
    }
    std::string text;
    auto* bindable = dynamic_cast<CDssKeyBindSession*>(key);
    // Digits already typed go in front of the key's number: "9" typed and a speed dial of "201"
    // call "9201". For other key types the text stays empty.
    if (!rules.typed.empty() && (type == DT_SPEEDDIAL || type == DT_BLF) && bindable)
        text = rules.typed + bindable->GetCallOutNumber();
    if (rules.leave) rules.leave->ExitSession(false, false);
    result = tm->CallOutByDsskey(key, rules.skipCheck, text);
    return rules.leave || rules.takenIsTrue || result;
}

// These tests accept derived classes and answer false for null. A CBLAConnectingRoutine is
// therefore also a connecting routine, and a CAutoRedialRoutine also a finished one.
bool IsConnectingRoutine(const CBaseRoutine* r) { return dynamic_cast<const CConnectingRoutine*>(r) != nullptr; }
bool IsRingingRoutine(const CBaseRoutine* r) { return dynamic_cast<const CRingingRoutine*>(r) != nullptr; }
bool IsTalkRoutine(const CBaseRoutine* r) { return dynamic_cast<const CTalkRoutine*>(r) != nullptr; }
bool IsNetworkConfRoutine(const CBaseRoutine* r) { return dynamic_cast<const CNetworkConfRoutine*>(r) != nullptr; }
bool IsAutoRedialRoutine(const CBaseRoutine* r) { return dynamic_cast<const CAutoRedialRoutine*>(r) != nullptr; }
bool IsFinishedRoutine(const CBaseRoutine* r) { return dynamic_cast<const CFinishedRoutine*>(r) != nullptr; }
bool IsLocalConfSession(const CBaseSession* s) { return dynamic_cast<const CLocalConfSession*>(s) != nullptr; }
bool IsBeTransferredSession(const CBaseSession* s) {
    return dynamic_cast<const CBeTransferredSession*>(s) != nullptr;
}
// Anything that is not a transfer pair, null included, counts as current; only a pair is asked.
bool BeTransferredIsCurrentTalk(const CBaseSession* s) {
    auto* pair = dynamic_cast<const CBeTransferredSession*>(s);
    return !pair || pair->IsCurrentTalk();
}

// ---- routine base

CBaseRoutine::~CBaseRoutine() {
    // A pending timer must not fire for a routine that no longer exists.
    if (m_iInvalidBLATimer != -1) timerKillThreadTimer(TimerId(m_iInvalidBLATimer));
}

void CBaseRoutine::BeforeRoutineDestroy(bool) {}
void CBaseRoutine::BeforeExit() {}

// Hangs up only when the call has an account and an id other than -1. The call info stays alive;
// DestroyCallInfo frees it.
void CBaseRoutine::EndCall() {
    if (m_pCallInfo && m_pCallInfo->m_pSipAccount && m_pCallInfo->m_iCallId != -1)
        m_pCallInfo->m_pSipAccount->CallHangUp(m_pCallInfo->m_iCallId);
}

void CBaseRoutine::RefreshRoutine() {}
void* CBaseRoutine::GetDataToUI() { return m_pCallInfo; }
bool CBaseRoutine::CanBeSetAsNoFocused() { return true; }
bool CBaseRoutine::DialByCurrentRoutine(const std::string&, const std::string&, int) { return false; }
bool CBaseRoutine::BeAllowTransferTo() { return false; }
bool CBaseRoutine::ProcessFuncKey(int, const std::string&, bool&, bool&) { return false; }

// Frees the call info, so no one else may still hold the pointer. The shared line is released
// first, because that needs the call; a non-zero AutoReleaseLineBySrv skips the release. The
// pointer is cleared, which makes a second call harmless.
void CBaseRoutine::DestroyCallInfo() {
    if (!m_pCallInfo) return;
    if (configParser_GetConfigInt("AutoReleaseLineBySrv") == 0) bsSCA_SeizeLine(m_pCallInfo, false);
    delete m_pCallInfo;
    m_pCallInfo = nullptr;
}

bool CBaseRoutine::ProcessChannelKey(int key, bool& update) {
    if (IsChannelKeyToExit(key)) {
        m_pCallSession->ExitSession(true, true);
        // The session is gone: only the manager is asked from here on.
        if (CSessionManager::GetInstance()->GetSessionListSize(true) > 0) voice_SwitchChannel(CHANNEL_AUTO);
        return true;
    }
    // In call-centre mode the hands-free key changes the channel, yet the code goes on to report
    // the key as not taken.
    if (voice_IsCallCenterMode() && key == VOICE_KEY_HANDFREE && !voice_GetHandfreeStatus())
        voice_SwitchChannel(voice_GetHandsetStatus() ? (CHANNEL_MODE)9 : CHANNEL_HEADSET);
    update = false;
    return false;
}

// Stores the pointer and stamps the call with this routine's state. A call info held before is not
// freed.
void CBaseRoutine::SetCallInfo(CCallInfo* call) {
    m_pCallInfo = call;
    if (call) call->m_eStateOfRoutine = m_eRoutineState;
}

CAccount* CBaseRoutine::GetBindAccount() const { return m_pCallInfo ? m_pCallInfo->m_pSipAccount : nullptr; }

// Sends one digit by the way the account's DTMF type asks for. The order of the tests matters:
// type 2, type 3 and door-phone calls send through the account even on hold, while for the
// remaining types a held call gets only the local voice_PlayDTMF.
void CBaseRoutine::SendDTMF(int key, bool) {
    CCallInfo* call = m_pCallInfo;
    if (!IsDigitKey(key) || !call || (call->m_iVideoFlag != 0 && call->m_iVideoFlag != 1) || !call->m_pSipAccount)
        return;
    DTMF_DIR dir = configParser_GetConfigInt("LocalDtmfTone") != 0 ? (DTMF_DIR)3 : (DTMF_DIR)2;
    int type = call->m_pSipAccount->GetDTMFType();
    if (type == 2 || call->m_iDoorPhoneKind == 1 || call->m_iDoorPhoneKind == 2) {
        call->m_pSipAccount->SendDTMF(call->m_iCallId, key);
    } else if (type == 3) {
        voice_SendRemoteDTMF(-1, key, (DTMF_DIR)1);
        call->m_pSipAccount->SendDTMF(call->m_iCallId, key);
    } else if (call->m_bLocalHold || call->m_bHeld) {
        voice_PlayDTMF(key, true);
    } else {
        voice_SendRemoteDTMF(call->m_iCallId, key, dir);
    }
}

// Sends the digits one by one and sleeps after each, blocking the calling thread. With type 0 the
// pause is 200 ms, so "123" takes at least 0.6 s; other types wait 10 ms. Characters that are not
// digit keys are logged and skipped without a pause.
void CBaseRoutine::SendDTMF(const std::string& digits, bool flag) {
    if (!m_pCallInfo || !m_pCallInfo->m_pSipAccount) return;
    unsigned pause = m_pCallInfo->m_pSipAccount->GetDTMFType() == 0 ? 200000 : 10000;
    for (char c : digits) {
        if (!IsDigitKey((unsigned char)c)) {
            TALK_INFO("CTalkRoutine::SendPreDTMF strPreDTMF Error(%s)\n", digits.c_str());
            continue;
        }
        SendDTMF((unsigned char)c, flag);
        plat_time::USleep(pause);
    }
}

// Starts the call's media, or adapts media already running, from the parameters in m_tVPMParam.
// The other sessions are put on hold first.
void CBaseRoutine::StartTalk(CCallInfo* call) {
    if (!call) return;
    CSessionManager::GetInstance()->HoldAllSession(m_pCallSession);
    // Preview media is already running, so it is reset to the new parameters rather than started a
    // second time.
    if (call->m_bPreviewMedia) {
        voice_ResetTalk(&call->m_tVPMParam, call->m_iCallId);
        call->m_bPreviewMedia = false;
    } else {
        // One non-zero video port, local or remote, is enough to make this a video call.
        call->m_iVideoFlag = call->m_tVPMParam.iVideoLocalPort != 0 || call->m_tVPMParam.iVideoRemotePort != 0;
        bool inConf = m_pCallSession && m_pCallSession->InLocalConf();
        if (!call->m_bTalkStart) {
            voice_StartTalk(call->m_iCallId, &call->m_tVPMParam, !call->m_bLocalVideo, call->GetAccountID());
        } else if (inConf) {
            // Inside a local conference running media is stopped and started afresh; outside, a
            // reset with the new parameters is enough.
            voice_StopTalk(call->m_iCallId);
            voice_StartTalk(call->m_iCallId, &call->m_tVPMParam, !call->m_bLocalVideo, call->GetAccountID());
        } else {
            voice_ResetTalk(&call->m_tVPMParam, call->m_iCallId);
        }
    }
    call->m_bTalkStart = true;
    // The far mute lasts only within a local conference, where it is applied again after the media
    // change. Elsewhere the flag is dropped.
    if (call->m_bFarMute) {
        if (m_pCallSession && m_pCallSession->InLocalConf())
            voice_SetFarMute(call->m_iCallId, &call->m_tVPMParam, true);
        else
            call->m_bFarMute = false;
    }
    CTalklogicManager::GetInstance()->ProcessBeforeAnswerCall(m_pCallSession);
}

void CBaseRoutine::StartTalkBySIPMsgParam(msgObject& msg, CCallInfo* call) {
    if (!call || !msg.GetExtraData()) return;
    // A block that cannot be read leaves the talk as it was; StartTalk is not reached.
    if (!talk_sip::ReadMediaBlock(msg.GetExtraData(), msg.GetExtraSize(), call->m_tVPMParam)) {
        TALK_WARNING("media block of %d bytes ignored\n", msg.GetExtraSize());
        return;
    }
    StartTalk(call);
}

// Stops by id alone and leaves the flags of the call info untouched, unlike the overload below.
void CBaseRoutine::StopTalk(int callId) {
    StopPageMedia(callId);
    voice_StopTalk(callId);
}

// Does nothing for a call whose talk was not started. Normally the media is stopped and the flags
// are cleared, but a hold can keep the talk in place.
void CBaseRoutine::StopTalk(CCallInfo* call, bool hold, bool forceStop) {
    if (!call || !call->m_bTalkStart) return;
    call->m_bPreviewMedia = false;
    TALK_INFO("void CBaseRoutine::StopTalk [%d]\n", (int)hold);
    StopPageMedia(call->m_iCallId);
    CSessionManager* sm = CSessionManager::GetInstance();
    // Keeping the talk needs an unforced hold, a single session that is not a multicast page, and
    // no voice hold yet. m_bTalkStart stays true, so a later StartTalk outside a conference resets
    // the media instead of starting it. A second hold request falls through to the full stop.
    if (hold && !forceStop && !call->m_bVoiceHold && sm->GetSessionListSize(false) == 1 &&
        !(m_pCallSession && m_pCallSession->BeMulticastPage())) {
        call->m_bVoiceHold = true;
        voice_Hold(call->m_iCallId);
        return;
    }
    call->m_bVoiceHold = false;
    call->m_bTalkStart = false;
    voice_StopTalk(call->m_iCallId);
}

void CBaseRoutine::StopPageMedia(int callId) {
    // A page's call id is its priority, which a SIP call may share: only this
    // routine's own page is switched.
    if (m_pCallInfo && m_pCallInfo->m_eCallType == CT_MULTICAST && m_pCallInfo->m_iCallId == callId)
        CMulticastPage::GetInstance()->PagingTalkSwitch(callId, false);
}

// Each part is undone only if its flag says it was set up, and the flags are cleared on the way,
// so a repeated call finds nothing to do. Hold is passed as false, which rules out the branch that
// would keep the talk.
void CBaseRoutine::StopTalkBeforeDelete() {
    if (!m_pCallInfo) return;
    if (m_pCallInfo->m_bNetworkSetup) {
        m_pCallInfo->m_bNetworkSetup = false;
        voice_SetdownNetwork(m_pCallInfo->m_iCallId);
    }
    if (m_pCallInfo->m_bTalkStart) StopTalk(m_pCallInfo, false, false);
}

// Decides between a locally played ringback tone and media from the far end. An lParam of 0 or 2
// asks for the tone; other values carry a media block. m_bEarlyMedia records which of the two is
// active.
void CBaseRoutine::ProcessRingbackSIPMsg(msgObject& msg) {
    CCallInfo* call = m_pCallInfo;
    if (!call) return;
    LPARAM kind = msg.lParam;
    if (kind == 0 || kind == 2) {
        call->m_bSecondRingback = kind == 2;
        TONE_TYPE tone = kind == 2 ? (TONE_TYPE)14 : (TONE_TYPE)1;
        if (call->m_bEarlyMedia) {
            // Early media is already heard. With Deal180After183 at 0 it continues and the tone
            // request is ignored; otherwise the media is stopped before the tone starts.
            if (configParser_GetConfigInt("Deal180After183") == 0) return;
            StopTalk(call, false, false);
            call->m_bEarlyMedia = false;
        }
        voice_PlayTone(tone, 0, (CHANNEL_MODE)0, 1);
        return;
    }
    // With this setting on, a further media message during early media goes back to the local
    // tone.
    if (call->m_bEarlyMedia && configParser_GetConfigInt("BeChangeSec183to180") != 0) {
        StopTalk(call, false, false);
        call->m_bEarlyMedia = false;
        voice_PlayTone((TONE_TYPE)1, 0, (CHANNEL_MODE)0, 1);
        return;
    }
    bool same = false;
    if (call->m_bEarlyMedia) {
        VOICE_PARAM media;
        // Media equal to what is running is left alone, which avoids an audible restart for a
        // repeated message.
        same = talk_sip::ReadMediaBlock(msg.GetExtraData(), msg.GetExtraSize(), media) &&
               VoiceParamCompare(&media, &call->m_tVPMParam);
    } else {
        // The first media message has to silence the local ringback before the far end's audio
        // begins.
        voice_StopTone((TONE_TYPE)-1);
    }
    call->m_bEarlyMedia = true;
    if (!same) StartTalkBySIPMsgParam(msg, call);
}

// Chooses what follows an ended call: auto redial, leaving the session, or the finished screen.
// The talk is stopped before any of them is entered.
void CBaseRoutine::ProcessAfterCallFinished(void* data, bool allowRedial, bool busy, bool endCall) {
    CCallInfo* call = m_pCallInfo;
    CSingleSession* session = m_pCallSession;
    // The finished screen is skipped when BusytoneDelay is 0, unless the call ended busy and
    // ForceToPlayBusytone is on. Silently answered calls and those added to a network conference
    // skip it in any case.
    bool skipFinished = false;
    if (configParser_GetConfigInt("ForceToPlayBusytone") == 0 || !busy)
        skipFinished = configParser_GetConfigInt("BusytoneDelay") == 0;
    if (call && (call->m_bSilentAnswer || call->m_bAddToNetworkConf)) skipFinished = true;
    session->CancelSponsor(SPONSOR_BOTH);
    StopTalk(call, false, false);
    CAutoRedialManager* redial = GetAutoRedialManagerInstance();
    bool alone = CSessionManager::GetInstance()->GetSessionListSize(true) <= 1;
    // Auto redial is tried before the other outcomes and only when no other session exists.
    // BeCountDownFinished also resets the status, so once the count is spent the next failed call
    // begins with a new prompt.
    if (allowRedial && redial->BeAllowAutoRedial() && alone) {
        if (redial->BeCountDownFinished())
            session->ExitSession(endCall, true);
        else
            session->EnterRoutine(ROUTINE_AUTOREDIAL, call, data, true);
        return;
    }
    if (session->GetHostSession() || skipFinished) {
        session->ExitSession(endCall, true);
        return;
    }
    session->EnterRoutine(ROUTINE_FINISHED, call, data, true);
}

bool CBaseRoutine::ReplaceRemoteInfo(CCallInfo* call, const sipua_user_info_t* party) {
    return call && party && call->SetRemoteInfo(party, false);
}

// Sets up a second session for the transfer target and joins it with the old one in a pair, so
// that both appear as one. The new call takes over account, hold and video state from the old
// call, and its id from lParam.
bool CBaseRoutine::BeTransferred(msgObject& msg) {
    CSessionManager* sm = CSessionManager::GetInstance();
    CSingleSession* old = m_pCallSession;
    if (!m_pCallInfo) return false;
    // A call of a pair never gets a pair of its own: the old call's request is
    // ignored, the target call's re-forms the pair around it.
    auto* outer = dynamic_cast<CBeTransferredSession*>(old->GetHostSession());
    if (outer && outer->GetRingbackSession() != old) return false;
    auto* fresh = new CSingleSession;
    if (!sm->AddSession(fresh, old)) return false;
    CCallInfo* call = new CCallInfo;
    call->m_pSipAccount = m_pCallInfo->m_pSipAccount;
    call->m_bLocalHold = m_pCallInfo->m_bLocalHold;
    call->m_bLocalVideo = m_pCallInfo->m_bLocalVideo;
    call->m_iCallId = (int)msg.lParam;
    // The added call must not produce a call-log entry of its own.
    call->m_bWriteCallLog = false;
    sipua_user_info_t party;
    if (talk_sip::ReadParty(msg.GetExtraData(), msg.GetExtraSize(), party)) call->SetRemoteInfo(&party, false);
    if (!fresh->EnterRoutine(ROUTINE_CONNECTING, call, nullptr, false)) {
        // The routine was not entered, so the call info still belongs to this method and is freed
        // here.
        delete call;
        fresh->ExitSession(false, true);
        return false;
    }
    // A pair already exists around this call: it takes the fresh session, and no second pair is
    // built.
    if (outer) {
        outer->TransferredAgain(fresh);
        return true;
    }
    auto* pair = new CBeTransferredSession;
    if (!sm->AddSession(pair, fresh)) return false;
    pair->AddTalkSession(old);
    pair->AddRingbackSession(fresh);
    // The pair steps into the old session's place under its host, for instance a conference. This
    // must come before the old session's host is overwritten with the pair.
    if (old->GetHostSession()) pair->SetHostSession(old->GetHostSession());
    // Read before the hosts change, so that the focus passes to the pair only if the old session
    // had it.
    bool focused = old->IsFocusedSession();
    old->SetHostSession(pair);
    fresh->SetHostSession(pair);
    if (focused) sm->SetFocusSession(pair);
    CDsskeyBindManager* binder = CDsskeyBindManager::GetInstance();
    // DSS keys bound to the old session now follow the pair.
    binder->ModifySession(old, pair);
    binder->ProcessAfterBind(pair);
    return true;
}

// The value 1 serves as the interval and also marks the timer as pending, since -1 stands for
// none. The short delay lets the routine change happen from the timer, after the current call
// chain has returned.
void CBaseRoutine::SetInvalidBLATimer() {
    m_iInvalidBLATimer = 1;
    timerSetThreadTimer(TimerId(m_iInvalidBLATimer), 1);
}

void CBaseRoutine::CancelInvalidBLATimer() {
    if (m_iInvalidBLATimer == -1) return;
    m_iInvalidBLATimer = -1;
    timerKillThreadTimer(TimerId(m_iInvalidBLATimer));
}

void CBaseRoutine::ShowInvalidBLA() {
    CancelInvalidBLATimer();
    // Static, so the text outlives this method while the next routine receives only a pointer to
    // it.
    static char text[] = "Share line unavailable";
    m_pCallSession->EnterRoutine(ROUTINE_FINISHED, m_pCallInfo, text, true);
}
