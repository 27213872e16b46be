// The talk routine's transfer, conference, swap and park half, and its DSS keys.
#include <cstring>

#include "Account/Account.h"
#include "BaseSession.h"
#include "CallPark/callpark_api.h"
#include "CommonUnits/common_units_api.h"
#include "DssKey/dsskey_api.h"
#include "DsskeyBindManager.h"
#include "MulticastPage.h"
#include "NetworkConfRoutine.h"
#include "SessionManager.h"
#include "TalkFeatures.h"
#include "TalkRoutine.h"
#include "TalklogicManager.h"
#include "VoiceChannel/voice_api.h"
#include "config/config_parser.h"
#include "gui/talk_ui.h"
#include "msgdefs/msgdefs.h"
#include "rir/rir_timer.h"
#include "talk_log.h"
#include "talk_utility.h"

namespace {
// Carries out what a talking call can do with a second party: transfer, conference, swap and park,
// started from screen actions or DSS keys. A permission check comes first, then other calls are
// held and a new session is opened, linked to this one through a sponsor relation where the two
// belong together. A blind transfer hides its session and waits for a result or a timeout; a
// failure brings the call back through recall. An attended transfer drops the consultation session
// at once and reports failure with a ring or tone. m_bTransferPending ties request, result and
// alert together.
CSessionManager* SM() { return CSessionManager::GetInstance(); }
CTalklogicManager* TM() { return CTalklogicManager::GetInstance(); }
// Yields null for a null session as well as for one of another kind, so callers need a single
// test.
CSingleSession* Single(CBaseSession* s) { return dynamic_cast<CSingleSession*>(s); }
// Also matches routines derived from the talk routine, which is why EstablishConf still checks the
// routine state before it casts further.
CTalkRoutine* TalkOf(CSingleSession* s) { return s ? dynamic_cast<CTalkRoutine*>(s->GetRoutine()) : nullptr; }

// The transfer-failed alert ends at its 12th expiry (60 s of 5 s tones).
const int kTranFailedExpiries = 12;
}  // namespace

// A mute of -1 toggles, 0 unmutes and any other value mutes. Asking for the state already in force
// returns false and touches nothing: with mute 1 while muted, both sides of the comparison are
// true.
bool ChangeMute(int mute, int voiceId, CCallInfo* call, CBaseSession* session) {
    CTalklogicManager* tm = TM();
    bool now = tm->GetMuteStatus();
    if (mute != -1 && (mute != 0) == now) return false;
    bool next = mute == -1 ? !now : mute != 0;
    tm->SetMuteStatus(next);
    voice_SetMuteVoice(voiceId, next);
    // The new status is stored before this call because SetLight posts the mute lamp from the
    // manager's state.
    tm->SetLight(nullptr);
    if (call) call->SendActionURL(next ? 33 : 34, session);
    return true;
}

// A false return leaves both the focus and the key untouched, so the caller can go on with its own
// handling.
bool FocusByCallKindKey(CBaseSession* session, CDssKeyBindSession* key) {
    if (!key || !IsCallKindKey(key->GetDsskeyType())) return false;
    SM()->SetFocusSession(session);
    return true;
}

// The caller owns the record until it passes it on; OpenCallSession takes it over, even when it
// fails.
CCallInfo* NewCallRecord(CAccount* account) {
    CCallInfo* call = new CCallInfo;
    call->m_pSipAccount = account;
    return call;
}

// Adds a session and starts its routine with the given call record. On either failure the record
// is deleted here and null is returned, so a caller must not touch the record after a null result.
CSingleSession* OpenCallSession(CCallInfo* call, ROUTINE_STATE state, void* data, SPONSOR_TYPE type,
                                CSingleSession* sponsor) {
    auto* session = new CSingleSession;
    if (!SM()->AddSession(session, nullptr)) {
        delete call;
        return nullptr;
    }
    // The link is made before the routine starts, so it is already in place when the routine is
    // created. Without a sponsor the type has no effect.
    if (sponsor) session->SetSponsorSession(type, sponsor);
    if (!session->EnterRoutine(state, call, data, true)) {
        delete call;
        session->ExitSession(false, true);
        return nullptr;
    }
    return session;
}

// ---- permissions

bool CTalkRoutine::IsAllowTran() {
    CCallInfo* call = m_pCallInfo;
    if (!call || call->m_bHeld || m_bTransferPending || m_pCallSession->BeMulticastPage()) return false;
    CSingleSession* sponsor = m_pCallSession->GetSponsorSession(SPONSOR_TRAN);
    if (sponsor && sponsor->GetHostSession()) return false;
    CSingleSession* follow = m_pCallSession->GetFollowSession(SPONSOR_TRAN);
    return !(follow && follow->GetHostSession());
}

bool CTalkRoutine::IsAllowAddToConf() {
    if (!m_pCallInfo || m_pCallSession->InTransfer() || m_pCallSession->BeMulticastPage()) return false;
    return !m_pCallInfo->m_bHeld;
}

// Decides whether EstablishConf may run. The answer depends on the number of sessions and on the
// conference type of the call.
bool CTalkRoutine::IsAllowConf() {
    CCallInfo* call = m_pCallInfo;
    if (!call || call->m_iTalkState != 0 || m_bTransferPending || m_pCallSession->BeMulticastPage())
        return false;
    CSessionManager* sm = SM();
    int n = sm->GetSessionListSize(false);
    // With a single session a conference only means dialling a second party, so this comes before
    // the held test: a lone call with m_bHeld set still gets true here.
    if (n == 1) return true;
    if (!IsAllowAddToConf()) return false;
    // A network conference joins exactly two calls on the same account, and that account needs a
    // conference URI. With three sessions the answer is false before accounts are compared.
    if (call->GetConfType() == 2) {
        if (n != 2) return false;
        CSingleSession* other = Single(m_pCallSession->GetAnotherSession());
        CCallInfo* oc = other ? other->GetCallInfo() : nullptr;
        return oc && call->m_pSipAccount && oc->m_pSipAccount == call->m_pSipAccount &&
               !call->m_pSipAccount->GetConfURI().empty();
    }
    // A local conference cannot be created beside an existing network conference.
    if (sm->IsSessionExist(IsNetworkConfRoutine, nullptr, false)) return false;
    return sm->IsAllowCreateLocalConf();
}

// With two sessions the single-session shortcut in IsAllowConf does not apply, so a swap passes
// the full set of conference tests.
bool CTalkRoutine::IsAllowSwap() {
    return SM()->GetSessionListSize(false) == 2 && m_pCallInfo && m_pCallInfo->m_iTalkState == 0 &&
           IsAllowConf();
}

// ---- transfer

bool CTalkRoutine::EstablishTran() {
    if (m_pCallSession->InTransfer()) {
        m_pCallSession->TranCurrentSession();
        return true;
    }
    return EnterPreTran();
}

// Holds the running calls, then opens a pre-transfer session on the same account. The SPONSOR_TRAN
// link lets later steps find the call being transferred from the new session and back.
bool CTalkRoutine::EnterPreTran() {
    if (!m_pCallInfo) return false;
    SM()->HoldAllSession(nullptr);
    CSingleSession* session = OpenCallSession(NewCallRecord(m_pCallInfo->m_pSipAccount), ROUTINE_PRETRAN,
                                              nullptr, SPONSOR_TRAN, m_pCallSession);
    if (!session) return false;
    SM()->SetFocusSession(session);
    return true;
}

// Sends the far end to a number without a consultation call. It returns as soon as the request is
// out; the outcome arrives later through OnTransferResult or the timer.
bool CTalkRoutine::BlindTransfer(const std::string& number) {
    CCallInfo* call = m_pCallInfo;
    if (number.empty() || !call) return false;
    // The call is put on hold before the request goes out; one that is already held locally is not
    // held again.
    if (!call->m_bLocalHold) HoldRoutine(true, 0, false, true);
    TALK_INFO("BlindTransfer strNumber=%s\n", HidePSW(number).c_str());
    if (CAccount* account = call->m_pSipAccount) {
        rirSleep(1000);
        std::string target = FormatSIPNumber(number, account->GetServerName());
        // The -1 stands where SendTransfer passes the id of the consultation call, as a blind
        // transfer has none.
        account->RequestTransfer(call->m_iCallId, -1, target.c_str());
        call->SendActionURL(26, nullptr);
        call->SendActionURL(27, nullptr);
    }
    m_bTransferPending = true;
    // The session lives on unseen to receive the result, while its DSS key binding and the focus
    // are released for other calls. EnterRecall undoes the hiding and the unbinding if the
    // transfer fails.
    m_pCallSession->SetHide(true);
    CDsskeyBindManager::GetInstance()->DeleteBindBySession(m_pCallSession);
    SM()->ResetFocusedSession(m_pCallSession);
    // Without a result after 120000 ms, two minutes, OnTransferTimer ends the session.
    m_iBlindTranTimer = 120000;
    SetTimer(m_iBlindTranTimer);
    return true;
}

// Asks the far end of this call to replace the other call, then drops the other session. Callers
// must have checked that both call records exist.
void CTalkRoutine::SendTransfer(CSingleSession* other, bool holdDelay) {
    CCallInfo* call = m_pCallInfo;
    CCallInfo* oc = other->GetCallInfo();
    int delay = holdDelay ? configParser_GetConfigInt("HoldTranDelay") : 0;
    // A configured delay of 0 skips the holds. Otherwise the consultation call is held first, then
    // this one, with a pause after each: a setting of 300 adds 600 in total and blocks the calling
    // thread meanwhile.
    if (delay != 0) {
        other->HoldSession(true, 0, false);
        rirSleep(delay);
        m_pCallSession->HoldSession(true, 0, false);
        rirSleep(delay);
    }
    // The reference points into the other call's record, so the target string has to be built
    // before that session exits below.
    const std::string& number =
        oc->m_strRealNumber.empty() ? oc->m_tRemoteInfo.m_strName : oc->m_strRealNumber;
    std::string target = FormatSIPNumber(number, oc->m_pSipAccount ? oc->m_pSipAccount->GetServerName() : "");
    if (call->m_pSipAccount)
        call->m_pSipAccount->RequestTransfer(call->m_iCallId, oc->m_iCallId, target.c_str());
    call->SendActionURL(26, nullptr);
    call->SendActionURL(28, nullptr);
    m_bTransferPending = true;
    // This must come last, as the record behind oc belongs to the other session. The first
    // argument is false, so the exit does not ask for the call to be hung up.
    other->ExitSession(false, true);
}

bool CTalkRoutine::AttendedTransfer(CSingleSession* other) {
    if (!m_pCallInfo || !other || !other->GetCallInfo()) return false;
    SendTransfer(other, true);
    return true;
}

// Transfers to a party that has not answered yet. With the switch on, the request names the other
// call as in an attended transfer, but without the hold delay; with it off, that call is ended and
// its user becomes a blind transfer target.
bool CTalkRoutine::SemiAttendedTransfer(CSingleSession* other) {
    if (!m_pCallInfo || !other || !other->GetCallInfo()) return false;
    if (configParser_GetConfigInt("SemiAttendedTranSwitch") != 0) {
        SendTransfer(other, false);
        return true;
    }
    // The name is copied because the exit on the next line can take the call record with it.
    std::string user = other->GetCallInfo()->m_tRemoteInfo.m_strName;
    other->ExitSession(true, true);
    return BlindTransfer(user);
}

// Refuses an id that names no session or one that is not a single call.
bool CTalkRoutine::TransferToSession(int sessionId) {
    CSingleSession* other = Single(SM()->GetSession(sessionId));
    if (!other) return false;
    AttendedTransfer(other);
    return true;
}

// The configured mode decides what a key press does: 0 places a separate call to the key's number,
// 1 starts an attended transfer and 2 a blind one. A session that is already in a transfer refuses
// the key.
bool CTalkRoutine::TransferViaDSSkey(CDssKey* key) {
    int mode = configParser_GetConfigInt("TransferModeViaDsskey");
    TALK_INFO("[TransferViaDSSkey %d]\n", mode);
    if (!key || !m_pCallInfo || m_pCallSession->InTransfer()) return false;
    std::string value;
    dsskey_GetDsskeyValue(key, value);
    // The hold precedes every mode, so the current call is quiet before anything is dialled or
    // requested.
    HoldRoutine(true, 0, false, true);
    switch (mode) {
        case 1:
            EstablishAttendedSession(value);
            return true;
        case 2:
            rirSleep(500);
            BlindTransfer(value);
            return true;
        case 0:
            // A key that can be bound to a session is dialled as a key; any other is dialled by
            // its value on this call's account.
            if (dynamic_cast<CDssKeyBindSession*>(key))
                return TM()->CallOutByDsskey(key, false, std::string());
            return TM()->EnterCallOut(value, std::string(), m_pCallInfo->GetAccountID(), false, nullptr) != 0;
        default:
            return true;
    }
}

// Takes the result only while a transfer is pending; otherwise false leaves the message to other
// handling. A non-zero lParam means failure.
bool CTalkRoutine::OnTransferResult(msgObject& msg, bool& update) {
    if (!m_bTransferPending) return false;
    CCallInfo* call = m_pCallInfo;
    if (msg.lParam != 0) {
        call->SendActionURL(30, nullptr);
        // Only a blind transfer hides the session, so hidden leads to recall and visible to the
        // alert on the talk screen.
        if (m_pCallSession->IsHide())
            EnterRecall();
        else
            AlertForTransFailed(false);
        return true;
    }
    // A hidden session is not on screen, so its end needs no redraw.
    if (m_pCallSession->IsHide()) update = false;
    call->SendActionURL(29, nullptr);
    // The setting decides whether the transferred call is also hung up from this side or just
    // dropped. Nothing of this routine is used after the exit.
    m_pCallSession->ExitSession(configParser_GetConfigInt("HangUpAfterSuccessTrans") != 0, true);
    return true;
}

void CTalkRoutine::EnterRecall() {
    // Left running, this timer would end the session that recall is about to bring back.
    CancelTimer(m_iBlindTranTimer);
    CSingleSession* session = m_pCallSession;
    // Restores the key binding that BlindTransfer deleted.
    CDsskeyBindManager::GetInstance()->AddBinder(session, m_pCallInfo ? m_pCallInfo->m_pSipAccount : nullptr);
    // This routine is replaced here: only the session is used afterwards.
    session->EnterRoutine(ROUTINE_RECALL, m_pCallInfo, nullptr, true);
    session->SetHide(false);
    // The recalled call takes the focus only when it is the sole visible session, so it does not
    // push another call off the screen.
    if (SM()->GetSessionListSize(true) == 1 && !session->IsFocusedSession()) SM()->SetFocusSession(session);
}

// Starts the audible failure alert. The pending flag stays set until ExitTransFailedAlert, so no
// new transfer or conference can start while the alert runs.
void CTalkRoutine::AlertForTransFailed(bool quick) {
    m_bQuickAlert = quick;
    CSessionManager* sm = SM();
    // No alert is played over a ringing call or for a session without focus; clearing the flag
    // simply makes the call transferable again.
    if (sm->IsSessionExist(IsRingingRoutine, nullptr, false) || !m_pCallSession->IsFocusedSession()) {
        m_bTransferPending = false;
        return;
    }
    int ms;
    // On the hands-free channel with nobody talking a ring is played for one 60000 ms period.
    // Otherwise a tone is played and repeated at each 5000 ms expiry.
    if (voice_GetCurrentChannel() == CHANNEL_HANDFREE && !sm->IsTalkingSessionExist()) {
        std::string ring = "Resource:" + configParser_GetConfigString("RingForTranFailed");
        voice_PlayRing(CommonUnits_Hide2Real(ring, PHFILE_RING));
        ms = 60000;
    } else {
        voice_PlayTone(TONE_TRANSFER_FAILED, 300, CHANNEL_AUTO, 1);
        ms = 5000;
    }
    if (quick) ms = 3000;
    m_iTranFailedCount = 0;
    m_iTranFailedTimer = ms;
    SetTimer(m_iTranFailedTimer);
}

// Does nothing without a running alert, so the OK action can call it freely and a transfer still
// awaiting its result keeps its flag.
void CTalkRoutine::ExitTransFailedAlert() {
    if (m_iTranFailedTimer == -1) return;
    CancelTimer(m_iTranFailedTimer);
    if (voice_IsPlayingRing()) voice_StopRing();
    m_bTransferPending = false;
}

bool CTalkRoutine::OnTransferTimer(UINT_PTR id, bool& update) {
    if (id == TimerId(m_iBlindTranTimer)) {
        // The session timing out here is hidden, so no redraw is asked for.
        update = false;
        CancelTimer(m_iBlindTranTimer);
        m_pCallSession->ExitSession(true, true);
        return true;
    }
    if (id != TimerId(m_iTranFailedTimer)) return false;
    update = false;
    bool end;
    // The ring plays in a single period, so its first expiry ends the alert. The tone is played
    // again and counted.
    if (voice_GetCurrentChannel() == CHANNEL_RING) {
        voice_StopRing();
        end = true;
    } else {
        voice_PlayTone(TONE_TRANSFER_FAILED, 300, CHANNEL_AUTO, 1);
        // A quick alert ends at its first expiry without counting. A normal one counts 1, 2 and so
        // on up to 12, and 12 times 5 s gives the full minute.
        end = m_bQuickAlert || ++m_iTranFailedCount >= kTranFailedExpiries;
    }
    if (end) {
        ExitTransFailedAlert();
        update = true;
    }
    return true;
}

// ---- conference, new call and swap

bool CTalkRoutine::EstablishNewDial(bool asConference) {
    if (!m_pCallInfo || m_pCallSession->BeMulticastPage()) return false;
    SM()->HoldAllSession(nullptr);
    CSingleSession* session = OpenCallSession(NewCallRecord(m_pCallInfo->m_pSipAccount), ROUTINE_DIALING,
                                              nullptr, SPONSOR_CONF, asConference ? m_pCallSession : nullptr);
    if (!session) return false;
    SM()->SetFocusSession(session);
    return true;
}

// A lone call first dials its second party. With exactly two sessions the conference type picks
// the network or the local way, and three or more are refused.
bool CTalkRoutine::EstablishConf() {
    CSessionManager* sm = SM();
    int n = sm->GetSessionListSize(false);
    if (n == 1) return EstablishNewDial(true);
    if (n != 2 || !m_pCallInfo) return false;
    CSingleSession* other = Single(m_pCallSession->GetAnotherSession());
    CTalkRoutine* theirs = TalkOf(other);
    if (!theirs) return false;
    int a = GetRoutineState(), b = theirs->GetRoutineState();
    int type = m_pCallInfo->GetConfType();
    if (type == 2) {
        if (a == ROUTINE_TALKING && b == ROUTINE_TALKING) return EstablishNetworkConf(other);
        // Whichever of the two sessions already is the network conference takes in the other one.
        // The state checks are what make these static casts valid.
        if (a == ROUTINE_TALKING && b == ROUTINE_NETWORKCONF)
            return static_cast<CNetworkConfRoutine*>(theirs)->AddToConf(m_pCallSession);
        if (a == ROUTINE_NETWORKCONF && b == ROUTINE_TALKING)
            return static_cast<CNetworkConfRoutine*>(this)->AddToConf(other);
        return false;
    }
    if (type == 0 && b == ROUTINE_TALKING) return sm->EstablishLocalConf(m_pCallSession);
    return false;
}

// Asks the SIP thread to join both calls and opens a session that stands for the conference while
// it connects.
bool CTalkRoutine::EstablishNetworkConf(CSingleSession* other) {
    CCallInfo* call = m_pCallInfo;
    CCallInfo* oc = other ? other->GetCallInfo() : nullptr;
    if (!call || !oc || !call->m_pSipAccount) return false;
    StopTalk(call, false, false);
    CCallInfo* conf = NewCallRecord(call->m_pSipAccount);
    // The conference has no call of its own yet, so it gets a random id, which travels with the
    // request and identifies this record.
    conf->m_iCallId = GetRand();
    conf->m_tRemoteInfo.m_strName = "Conference";
    conf->m_tRemoteInfo.m_strDisplayName = "Conference";
    call->m_bAddToNetworkConf = true;
    oc->m_bAddToNetworkConf = true;
    // The other call's id goes first and this call's second; the message carries the count 2 and
    // the array size, 8 bytes.
    int32_t ids[2] = {oc->m_iCallId, call->m_iCallId};
    call->m_pSipAccount->PostSIPClientThreadMsgEx(SIP_MSG_NETWORK_CONF, (unsigned)conf->m_iCallId, 2,
                                                  (int)sizeof ids, ids);
    CSingleSession* self = m_pCallSession;
    CSingleSession* session =
        OpenCallSession(conf, ROUTINE_NETWORKCONF_CONNECT, nullptr, SPONSOR_TRAN, nullptr);
    if (!session) return false;
    // Both calls are hidden rather than ended, because they live on behind the conference session.
    other->SetHide(true);
    self->SetHide(true);
    SM()->SetFocusSession(session);
    return true;
}

// IsAllowSwap guarantees exactly two sessions, so the other one is unambiguous. If it is in no
// talk routine, nothing changes.
bool CTalkRoutine::SwapToAnother() {
    if (!IsAllowSwap()) return false;
    CSingleSession* other = Single(m_pCallSession->GetAnotherSession());
    CTalkRoutine* theirs = TalkOf(other);
    if (!theirs) return false;
    theirs->HoldRoutine(false, 0, false, false);
    SM()->SetFocusSession(other);
    return true;
}

// ---- park

void CTalkRoutine::EstablishPark() {
    m_bInPrePark = true;
    m_pCallSession->ChangeUI("CDlgDialingUI");
}

void CTalkRoutine::ExitPrePark() {
    m_bInPrePark = false;
    m_strParkNumber = "";
    m_pCallSession->ChangeUI("CDlgTalkingUI");
}

// Returns whether the text differs from what is stored, so a repeated notice of the same text
// counts as unhandled.
bool CTalkRoutine::OnParkTextChange(const std::string* text) {
    if (!text || *text == (const char*)m_strParkNumber) return false;
    m_strParkNumber = text->c_str();
    return true;
}

void CTalkRoutine::Park(const std::string& typed) {
    CCallInfo* call = m_pCallInfo;
    CAccount* account = call ? call->m_pSipAccount : nullptr;
    // An empty entry parks the call on the account's own register name: with an account registered
    // as 1001, typing nothing parks on 1001.
    std::string target = typed.empty() && account ? account->GetRegisterName() : typed;
    if (call)
        callPark_CallPark(call->m_iCallId, target.c_str(), call->m_tRemoteInfo.m_strName.c_str(),
                          call->GetAccountID());
    ExitPrePark();
}

// The call goes on hold, and the text stays in the talk data until the OK action clears it.
void CTalkRoutine::ParkFailed(const RIR_StringHelper::chReferenceStringT<char>& text) {
    TALK_INFO("CTalkRoutine::ParkFailed[%s]\n", (const char*)text);
    HoldRoutine(true, 0, false, false);
    m_dataTalking.m_bParkFailed = true;
    m_dataTalking.m_strParkFailed = text;
}

void CTalkRoutine::ExitParkFailed() {
    m_dataTalking.m_bParkFailed = false;
    m_dataTalking.m_strParkFailed = "";
}

// ---- actions

bool CTalkRoutine::OnTransferAction(DataUI2Logic* action, bool& update, bool& handled) {
    CCallInfo* call = m_pCallInfo;
    switch ((int)action->eAction) {
        case TALK_ACTION_TEXT_CHANGE:
            update = false;
            handled = m_bInPrePark && OnParkTextChange(static_cast<const std::string*>(action->pData));
            return true;
        case TALK_ACTION_SEND:
        case TALK_ACTION_PARK: {
            // The first press opens number entry and the second one parks. A number in the action
            // wins over the stored typed text.
            if (!m_bInPrePark) {
                EstablishPark();
            } else {
                const DataActionNumber* n = static_cast<const DataActionNumber*>(action->pData);
                Park(n && !n->number.empty() ? n->number : std::string((const char*)m_strParkNumber));
            }
            handled = true;
            return true;
        }
        case TALK_ACTION_CANCEL:
            // Outside pre-park, cancel has another meaning and is left to the caller.
            if (!m_bInPrePark) return false;
            ExitPrePark();
            handled = true;
            return true;
        case TALK_ACTION_NEWCALL:
            handled = EstablishNewDial(false);
            return true;
        case TALK_ACTION_SWAP:
            handled = SwapToAnother();
            return true;
        case TALK_ACTION_TRANSFER:
            // When DTMF replaces transfer, digits are sent without asking for transfer permission,
            // as no transfer takes place.
            if (configParser_GetConfigInt("EnableDTMFReplaceTran") != 0) {
                SendTranDTMF();
                update = false;
                handled = true;
            } else if (IsAllowTran()) {
                handled = EstablishTran();
            } else {
                update = false;
                handled = false;
            }
            return true;
        case TALK_ACTION_CONFERENCE:
            if (IsAllowConf()) {
                handled = EstablishConf();
            } else {
                update = false;
                handled = false;
            }
            return true;
        case TALK_ACTION_OK:
        case TALK_ACTION_ALERT_OK:
            // One OK closes either message; each call leaves things as they are when its message
            // is not showing.
            ExitTransFailedAlert();
            ExitParkFailed();
            handled = true;
            return true;
        case TALK_ACTION_GROUP_PARK:
            callPark_GroupCallPark(call->m_iCallId, call->m_tRemoteInfo.m_strName.c_str(),
                                   call->GetAccountID());
            handled = true;
            return true;
        case TALK_ACTION_TRANSFER_TO_SESSION:
            handled = TransferToSession((int)action->wActionParam);
            return true;
        default:
            return false;
    }
}

// ---- DSS keys

bool CTalkRoutine::IsSessionOrHostFocused() const {
    return m_pCallSession->IsThisOrTopestHostSesssionFocused();
}

bool CTalkRoutine::ProcessFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) {
    if (!key || !IsSessionOrHostFocused()) return false;
    int type = key->GetDsskeyType();
    CCallInfo* call = m_pCallInfo;
    if (type == DT_LINE) {
        if (!call) return false;
        // The line key toggles hold, except that a call held for a pending transfer must not be
        // resumed by it.
        if (!(m_bTransferPending && call->m_bLocalHold)) HoldRoutine(!call->m_bLocalHold, 0, false, false);
        // The flag is read again after the toggle. A press on an active call holds it and opens
        // the dial screen; a press on a held call resumes it and stops here.
        if (call->m_bLocalHold) return TM()->EnterDialUI(std::string(), call->GetAccountID(), 0);
        return true;
    }
    if (IsCallKindKey(type) || type == DT_MEET_ME) {
        m_pCallSession->ExitSession(true, true);
        return true;
    }
    update = false;
    return false;
}

bool CTalkRoutine::ProcessUnFocusSessionInDsskey(CDssKeyBindSession* key, bool& update) {
    if (FocusByCallKindKey(m_pCallSession, key)) return true;
    update = false;
    return false;
}

bool CTalkRoutine::ProcessNoBindDsskey(CDssKey* key, bool& update) {
    if (!key || !IsSessionOrHostFocused()) return false;
    NoBindKeyRules rules;
    // The lambda returns whether it knows the key type and puts the outcome in result. It captures
    // update by reference, so it may run only within this call.
    rules.own = [this, key, &update](int type, bool& result) {
        switch (type) {
            case DT_CONF: {
                std::string value = key->GetValue();
                int account = m_pCallInfo ? m_pCallInfo->GetAccountID() : -1;
                // The key dials a conference party only when this is the sole visible session and
                // the key has a value.
                result = SM()->GetSessionListSize(true) == 1 && !value.empty();
                if (result) TM()->EnterCallOut(value, std::string(), account, true, nullptr);
                return true;
            }
            case DT_TRAN:
            case DT_SPEEDDIAL:
            case DT_BLF:
            case DT_BLFLIST:
                if (configParser_GetConfigInt("EnableDTMFReplaceTran") != 0) {
                    SendTranDTMF();
                    update = false;
                    // Mode 0 places a separate call, so the transfer permission is needed only for
                    // the other modes.
                    result = true;
                } else if (configParser_GetConfigInt("TransferModeViaDsskey") == 0 || IsAllowTran()) {
                    result = TransferViaDSSkey(key);
                    update = true;
                } else {
                    update = false;
                    result = false;
                }
                return true;
            default:
                return false;
        }
    };
    rules.meetMeCalls = rules.prefixDials = true;
    return DispatchNoBindDsskey(key, update, rules);
}

// Opens the consultation call for a number that is already known, so it goes straight to dialling
// where EnterPreTran waits for input.
bool CTalkRoutine::EstablishAttendedSession(const std::string& number) {
    if (!m_pCallInfo) return false;
    CSessionManager* sm = SM();
    sm->HoldAllSession(nullptr);
    auto* session = new CSingleSession;
    if (!sm->AddSession(session, nullptr)) return false;
    // The link to this call and the focus are set before dialling, so the outgoing call starts as
    // part of the transfer.
    session->SetSponsorSession(SPONSOR_TRAN, m_pCallSession);
    CCallInfo* call = NewCallRecord(m_pCallInfo->m_pSipAccount);
    sm->SetFocusSession(session);
    TM()->ProcessCallOut(session, call, number, std::string(), nullptr, true);
    return true;
}
