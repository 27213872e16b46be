// The talk routine.
#include "TalkRoutine.h"

#include <cstring>

#include "Account/Account.h"
#include "BaseSession.h"
#include "CommonUnits/common_units_api.h"
#include "DsskeyBindManager.h"
#include "MulticastPage.h"
#include "DssKey/dsskey_api.h"
#include "TalkHelpers.h"
#include "gui/dsskey_ui.h"
#include "taskaction_api.h"
#include "SessionManager.h"
#include "SipRecords.h"
#include "TalklogicManager.h"
#include "VoiceChannel/voice_api.h"
#include "config/config_parser.h"
#include "gui/app_hooks.h"
#include "gui/talk_ui.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_time.h"
#include "talk_log.h"
#include "talk_utility.h"

namespace {
// One direction with a cipher name is enough, so a call encrypted just on the decode side counts
// as SRTP too.
bool HasSRTP(const VOICE_PARAM& p) { return p.szAudioSrtpEncode[0] != '\0' || p.szAudioSrtpDecode[0] != '\0'; }
// Byte offset in VOICE_PARAM of the 32-bit word that OnSIPMsg sets to 2 when the far end holds
// without sending a media block. It depends on the struct's layout: fields added or resized ahead
// of it mean this number must move as well.
const size_t kHoldWordOffset = 716;
// The status goes to the key by its own address: an absolute index from 30
// on is no key address.
void UpdateRecordKeyStatus(int keyIndex, int status) {
    // An index that finds no key yields null, and the status is then dropped without effect.
    if (CDssKey* key = GetDsskeyManagerInstance()->GetDsskeyInfoByKeyIndex(keyIndex))
        dsskey_UpdateStatus(DSSKEYINFO(key->GetKeyInfo()), status);
}
}  // namespace

// The timers are members of this routine, so they must be stopped here, or one could still fire
// for an object that is gone.
CTalkRoutine::~CTalkRoutine() {
    CancelTimer(m_iRecordTipTimer);
    CancelTimer(m_iHoldAlertTimer);
    CancelTimer(m_iHoldGuardTimer);
    CancelTimer(m_iBlindTranTimer);
    CancelTimer(m_iTranFailedTimer);
    CancelTimer(m_iPreDTMFTimer);
}

// Brings a fresh talk routine into step with its call. The talk state is set before a conference
// may be built, and queued digits wait for the pre-DTMF timer instead of being sent from here.
void CTalkRoutine::AfterRoutineCreate(void*) {
    voice_SwitchEHSStatus();
    SetTalkState();
    if (m_pCallInfo) m_pCallInfo->SetOriginalRemoteInfo();
    CTalklogicManager::GetInstance()->StopAutoRedial();
    // The member carries the delay into SetTimer. When it fires, OnTimer calls SendAutoDTMF, which
    // cancels it, so the digits get one chance per routine. It is started even when no digits are
    // queued.
    m_iPreDTMFTimer = 200;
    SetTimer(m_iPreDTMFTimer);
    if (m_pCallInfo && m_pCallInfo->m_bConfWhenEstablished) {
        // Cleared before the permission check, so the request is used up even when a conference is
        // not allowed now.
        m_pCallInfo->m_bConfWhenEstablished = false;
        if (IsAllowConf()) EstablishConf();
    }
    Bluetooth_AnswerCall();
}

// Derives the state from the two hold flags: 0 is talking, 1 is held from this side, 2 is held by
// the far end. Local hold wins: with both flags set the state is 1, and the far end's hold shows
// again after a resume.
void CTalkRoutine::SetTalkState() {
    if (!m_pCallInfo) return;
    m_pCallInfo->m_iTalkState = m_pCallInfo->m_bLocalHold ? 1 : m_pCallInfo->m_bHeld ? 2 : 0;
}

void CTalkRoutine::SendAutoDTMF() {
    if (m_pCallInfo && !m_pCallInfo->m_strPreDTMF.empty()) {
        TALK_INFO("SendPreDTMF(%s)\n", m_pCallInfo->m_strPreDTMF.c_str());
        // The digits are copied and the stored text emptied before sending, so the same digits
        // cannot go out twice.
        std::string digits = m_pCallInfo->m_strPreDTMF;
        m_pCallInfo->m_strPreDTMF.clear();
        SendDTMF(digits, true);
    }
    CancelTimer(m_iPreDTMFTimer);
}

// Holds or resumes the call: refuses a change that is already in place, tells the far end, then
// sets the flags, media, alert timer and key lamps. With confMember set, the steps that concern
// other sessions and key bindings are skipped, as the caller acts on a whole conference. False
// means nothing was changed on the call.
bool CTalkRoutine::HoldRoutine(bool hold, HOLD_TYPE type, bool confMember, bool stopMedia) {
    CCallInfo* call = m_pCallInfo;
    if (!call) return false;
    // A resume needs a local hold, and a hold needs a call not yet held, except that m_bVoiceHold
    // lets a hold through on a call already marked held.
    if ((!hold && !call->m_bLocalHold) || (hold && call->m_bLocalHold && !call->m_bVoiceHold)) {
        TALK_WARNING("[TALK] Current Routine is already hold or unhold!\n");
        return false;
    }
    bool inConf = m_pCallSession->InLocalConf();
    // Limits quick repeats outside a local conference. A resume at 0 ms starts the 300 ms timer; a
    // hold at 100 ms passes because m_bLocalHold is then false; a second resume at 200 ms is
    // refused here, before any message goes out. OnTimer ends the guard.
    if (!inConf && call->m_bLocalHold) {
        if (m_iHoldGuardTimer != -1) return false;
        m_iHoldGuardTimer = 300;
        SetTimer(m_iHoldGuardTimer);
    }
    CSessionManager* sm = CSessionManager::GetInstance();
    // Other sessions are put on hold before this call's media start. A conference member skips
    // this, since its fellow members are to talk at the same time.
    if (!hold && !confMember) sm->HoldAllSession(m_pCallSession);
    // A multicast page has its own way to hold and sends no hold message, so it leaves before the
    // signalling below.
    if (call->m_eCallType == CT_MULTICAST) return HoldPagingTalk(hold);
    CTalklogicManager* tm = CTalklogicManager::GetInstance();
    if (type == 0) {
        // With the option on, an intercom call flagged and the far end holding, this one hold
        // message is left out and the flag is cleared, so the next change sends its message as
        // usual. The local state below changes either way.
        if (configParser_GetConfigInt("NotHoldByIntercomCall") != 0 && tm->GetCallInIntercom() && call->m_bHeld)
            tm->SetCallInIntercom(false);
        else
            call->SendHoldMsg(hold);
    } else if (type == 1 || type == 2) {
        // BLA type 1 reports its hold with the appearance index as text instead of a plain hold
        // message. The size passed includes the closing null: index 3 gives "appearance-index=3",
        // 18 characters, so 19 is sent.
        if (call->GetBLAType() == 1) {
            char text[64];
            snprintf(text, sizeof text, "appearance-index=%d", call->m_iBLAIndex);
            TALK_INFO("[TALK] HoldRoutine:[hold:%d] [str:%s]\n", hold ? 1 : 0, text);
            if (call->m_pSipAccount)
                call->m_pSipAccount->PostSIPClientThreadMsgEx(
                    type == 1 ? SIP_MSG_BLA_PUBLIC_HOLD : SIP_MSG_BLA_PRIVATE_HOLD, (unsigned)call->m_iCallId,
                    hold ? 1 : 0, (int)strlen(text) + 1, text);
        } else {
            call->SendHoldMsg(hold);
        }
    }
    // Set without waiting for the far end's reply; the code below and later messages go by this
    // flag.
    call->m_bLocalHold = hold;
    if (hold) {
        call->m_iTalkState = 1;
        // Inside a local conference the media are not stopped here. Just m_bTalkStart is cleared,
        // which also keeps ReStartTalk from later skipping a restart on the grounds that nothing
        // changed.
        if (!inConf)
            StopTalk(call, true, stopMedia);
        else
            call->m_bTalkStart = false;
        // In a conference held as a whole, the first sub-session alone runs the alert timer, so
        // the members do not each sound a reminder.
        if (!confMember || m_pCallSession->IsFirstSubInConf()) SetHoldAlertTimer();
    } else {
        // The far end may have put the call on hold in the meantime. The call then goes from state
        // 1 to 2 and no media are started here.
        if (call->m_bHeld) {
            call->m_iTalkState = 2;
        } else {
            call->m_iTalkState = 0;
            // Door phones of kind 1 and 2 get state 0 but no media restart here; ReStartTalk sets
            // up their network before it starts them.
            if (call->m_iDoorPhoneKind != 1 && call->m_iDoorPhoneKind != 2) {
                // The old stream is stopped before SetVPMParam refreshes the parameters that
                // voice_StartTalk reads.
                StopTalk(call, false, false);
                call->SetVPMParam();
                // An SRTP call's media restart from the far end's answer.
                if (!HasSRTP(call->m_tVPMParam)) {
                    voice_StartTalk(call->m_iCallId, &call->m_tVPMParam, !call->m_bLocalVideo, call->GetAccountID());
                    call->m_bTalkStart = true;
                }
                tm->ProcessBeforeAnswerCall(m_pCallSession);
            }
        }
        CancelHoldAlertTimer();
    }
    call->SendActionURL(hold ? 31 : 32, nullptr);
    if (!confMember) CDsskeyBindManager::GetInstance()->ProcessAfterBind(m_pCallSession);
    tm->SetLight(nullptr);
    return true;
}

// Hold and resume for a multicast page. It mirrors HoldRoutine but works through the stop type and
// the paging switch, and it does not test whether the page is already in the wanted state;
// HoldRoutine has done that.
bool CTalkRoutine::HoldPagingTalk(bool hold) {
    CCallInfo* call = m_pCallInfo;
    if (!call || call->m_eCallType != CT_MULTICAST) {
        TALK_WARNING("[TALK] Not Paging Talking !\n");
        return false;
    }
    call->m_bLocalHold = hold;
    if (hold) {
        call->m_iTalkState = 1;
        // The library hears of a hold while the media stop.
        call->m_eStopPageType = STOPPAGE_1;
        StopTalk(call, false, false);
        // Set back as soon as the media have stopped, so that a later StopTalk, such as the one in
        // the resume branch, is not reported as another hold.
        call->m_eStopPageType = STOPPAGE_2;
        SetHoldAlertTimer();
    } else {
        call->m_iTalkState = 0;
        StopTalk(call, false, false);
        CMulticastPage::GetInstance()->PagingTalkSwitch(call->m_iCallId, true);
        voice_StartTalk(call->m_iCallId, &call->m_tVPMParam, false, 0);
        call->m_bTalkStart = true;
        CTalklogicManager::GetInstance()->ProcessBeforeAnswerCall(m_pCallSession);
        CancelHoldAlertTimer();
    }
    call->SendActionURL(hold ? 31 : 32, nullptr);
    CDsskeyBindManager::GetInstance()->ProcessAfterBind(m_pCallSession);
    return true;
}

// Starts the reminder for a held call when the switch is on. A configured delay of 0 does not mean
// "no reminder": it selects 30000 ms.
void CTalkRoutine::SetHoldAlertTimer() {
    if (configParser_GetConfigInt("PlayHoldToneSwitch") == 0) return;
    int delay = configParser_GetConfigInt("PlayHoldToneDelay");
    m_iHoldAlertTimer = delay == 0 ? 30000 : SecondsToTimerMs(delay, 1);
    SetTimer(m_iHoldAlertTimer);
}

void CTalkRoutine::CancelHoldAlertTimer() { CancelTimer(m_iHoldAlertTimer); }

// The reminder sounds when this session, or the one hosting it, has the focus and is not hidden. A
// hidden session can still pass through its host.
bool CTalkRoutine::IsPlayHoldAlert() {
    CSessionManager* sm = CSessionManager::GetInstance();
    CBaseSession* focused = sm->GetFocusedSession();
    if (m_pCallSession == focused && !m_pCallSession->IsHide()) return true;
    CBaseSession* host = m_pCallSession->GetHostSession();
    return host && host == focused && !host->IsHide();
}

// Restarts the media, taking new parameters from block when there is one; with null the stored
// ones are used again. False means the running media already match and were left alone.
bool CTalkRoutine::ReStartTalk(const void* block) {
    CCallInfo* call = m_pCallInfo;
    if (!call) return false;
    if (block) {
        // Bytes 668 to 699 are taken over before the comparison. A change in them alone is
        // therefore stored but does not count as a difference, so it does not interrupt running
        // media.
        std::memcpy(reinterpret_cast<char*>(&call->m_tVPMParam) + 668, static_cast<const char*>(block) + 668, 32);
        // Skipping is allowed only for media that are running, not in voice hold and otherwise
        // equal; if one of these fails, the whole block is stored and the talk restarted.
        if (call->m_bTalkStart && !call->m_bVoiceHold &&
            VoiceParamCompare(static_cast<const VOICE_PARAM*>(block), &call->m_tVPMParam))
            return false;
        std::memcpy(&call->m_tVPMParam, block, sizeof(VOICE_PARAM));
    }
    // These door phones need their network prepared ahead of StartTalk. The flag records success
    // alone, and the talk is started even if the setup failed.
    if (call->m_iDoorPhoneKind == 1 || call->m_iDoorPhoneKind == 2) {
        if (voice_SetupNetwork(call->m_iCallId, &call->m_tVPMParam)) call->m_bNetworkSetup = true;
    }
    StartTalk(call);
    return true;
}

// Applies one SIP event to the call. The result says whether the event was handled, and update is
// cleared where the window need not be redrawn or is refreshed by another route.
bool CTalkRoutine::OnSIPMsg(msgObject& msg, bool& update) {
    CCallInfo* call = m_pCallInfo;
    VOICE_PARAM media;
    // The block lives in the local variable media, so the pointer is good for this call only and
    // whatever must last is copied into m_tVPMParam. It is null when the message carries no
    // readable media block.
    const void* block = talk_sip::ReadMediaBlock(msg.GetExtraData(), msg.GetExtraSize(), media) ? &media : nullptr;
    bool handled = false;
    // A new event ends a failed-transfer alert still on show, and counts as handled for that
    // reason even if its own case does nothing. A transfer result is left out because
    // OnTransferResult deals with the alert's own subject.
    if (msg.message != PHONE_MSG_TRANSFER_RESULT && m_iTranFailedTimer != -1) {
        ExitTransFailedAlert();
        handled = true;
    }
    switch (msg.message) {
        case PHONE_MSG_CALL_ESTABLISHED_PREVIEW:
            update = false;
            return (block && ReStartTalk(block)) || handled;
        case PHONE_MSG_CALL_RINGBACK:
            update = false;
            ProcessRingbackSIPMsg(msg);
            return true;
        case PHONE_MSG_CALL_ESTABLISHED:
        case PHONE_MSG_CALL_SESSION_PROGRESS: {
            update = false;
            // A held call must not start its media here. The new parameters are kept in the call
            // and the talk state stays as it is.
            if (call->m_iTalkState != 0) {
                if (block) std::memcpy(&call->m_tVPMParam, block, sizeof(VOICE_PARAM));
                TALK_INFO("reveived PHONE_MSG_CALL_ESTABLISHED, but not in TS_TALK!\n");
                return handled;
            }
            voice_StopTone(TONE_NONE);
            if (!block) return handled;
            // Read before ReStartTalk replaces the parameters, so that the old and new values can
            // be compared. The window is redrawn just for a change in video or encryption, not for
            // every media refresh.
            int video = call->m_iVideoFlag;
            bool srtp = call->IsSRTPEncrypt(), tls = call->IsTLSEncrypt();
            bool restarted = ReStartTalk(block);
            if (video != call->m_iVideoFlag || srtp != call->IsSRTPEncrypt() || tls != call->IsTLSEncrypt())
                update = true;
            return restarted || handled;
        }
        case PHONE_MSG_CALL_REMOTE_HOLD: {
            bool held = msg.lParam != 0;
            // A repeated message changes nothing, so neither the lamps nor the media are touched
            // again.
            if (held == call->m_bHeld) return true;
            call->m_bHeld = held;
            CTalklogicManager::GetInstance()->SetLight(nullptr);
            // Under a local hold the state stays 1 and m_bHeld alone records the news; HoldRoutine
            // reads it on resume and goes to state 2.
            if (!call->m_bLocalHold) {
                if (held) {
                    call->m_iTalkState = 2;
                    // Conference members keep the new parameters but do not restart their own
                    // stream.
                    if (m_pCallSession->InLocalConf()) {
                        if (block) std::memcpy(&call->m_tVPMParam, block, sizeof(VOICE_PARAM));
                    } else if (block) {
                        ReStartTalk(block);
                    } else {
                        // With no block to go by, the current parameters are reused with one word
                        // changed, so addresses and codecs stay as they were. memcpy writes the
                        // word because it is reached by byte offset, not by a field.
                        VOICE_PARAM copy = call->m_tVPMParam;
                        int32_t word = 2;
                        std::memcpy(reinterpret_cast<char*>(&copy) + kHoldWordOffset, &word, sizeof word);
                        std::memcpy(&call->m_tVPMParam, &copy, sizeof copy);
                        StartTalk(call);
                    }
                } else {
                    // No media are started here. State 0 is what lets a following
                    // PHONE_MSG_CALL_ESTABLISHED past its check and into ReStartTalk.
                    call->m_iTalkState = 0;
                }
            }
            return true;
        }
        case PHONE_MSG_CALL_FAIL: {
            std::string text = GetCodeShowInfo(msg);
            ProcessAfterCallFinished((void*)text.c_str(), true, true, true);
            return true;
        }
        case PHONE_MSG_CALL_FORWARDED:
        case PHONE_MSG_CALLEE_ID: {
            sipua_user_info_t party;
            // The party is used only after a successful read, so a malformed record leaves the
            // shown caller alone. The window is refreshed through the delayed update below instead
            // of through update.
            bool changed = talk_sip::ReadParty(msg.GetExtraData(), msg.GetExtraSize(), party) &&
                           ReplaceRemoteInfo(call, &party);
            update = false;
            CTalklogicManager::GetInstance()->DelayUpdateUI(200);
            if (msg.message == PHONE_MSG_CALL_FORWARDED) call->SendActionURL(39, nullptr);
            return changed || handled;
        }
        case PHONE_MSG_CALL_BE_TRANSFERED:
            BeTransferred(msg);
            return true;
        // The far end was replaced by another party. lParam carries the call id to use from now
        // on; if the new party cannot be read, the id is still changed.
        case PHONE_MSG_CALL_REPLACED: {
            sipua_user_info_t party;
            if (talk_sip::ReadParty(msg.GetExtraData(), msg.GetExtraSize(), party))
                call->SetRemoteInfo(&party, false);
            else
                update = false;
            // The order matters: the stream is stopped while the call still has its old id, then
            // the id changes, then the talk starts under the new one. The old party's hold no
            // longer applies, so m_bHeld is cleared. A locally held call just takes the new id.
            if (call->m_iCallId != (int)msg.lParam) {
                call->m_bHeld = false;
                StopTalk(call, false, false);
                call->m_iCallId = (int)msg.lParam;
                if (!call->m_bLocalHold) {
                    // A local conference re-mixes with the new call id.
                    m_pCallSession->OnSubSessionChanged(m_pCallSession);
                    call->m_iTalkState = 0;
                    StartTalk(call);
                }
            }
            return true;
        }
        case PHONE_MSG_CALL_FINISHED: {
            // With a transfer pending, the end of the call closes the session at once, without the
            // finished-call handling below.
            if (m_bTransferPending) {
                call->SendActionURL(29, nullptr);
                m_pCallSession->ExitSession(true, true);
                return true;
            }
            std::string text = m_pCallSession->GetTalkDuration();
            // A call the server took into its conference is not hung up.
            ProcessAfterCallFinished((void*)text.c_str(), false, false, !call->m_bAddToNetworkConf);
            CSessionManager* sm = CSessionManager::GetInstance();
            // The focus is looked up after the call was finished, since that may have moved it.
            // The cast gives null for no session or another kind of session; a network conference
            // found in focus is taken off hold.
            auto* focused = dynamic_cast<CSingleSession*>(sm->GetFocusedSession());
            if (focused && IsNetworkConfRoutine(focused->GetRoutine())) focused->HoldSession(false, 0, false);
            return true;
        }
        case PHONE_MSG_CLICK_TO_DIAL:
            // A nonzero lParam asks for hold and zero for resume. A call already in the asked
            // state is passed over, so HoldRoutine is not called for nothing.
            if (msg.lParam != 0) {
                if (!call->m_bLocalHold) return HoldRoutine(true, 0, false, false);
            } else if (call->m_bLocalHold) {
                return HoldRoutine(false, 0, false, false);
            }
            return handled;
        case PHONE_MSG_I_FRAME_SYNC_REQUEST:
            voice_ResendIFrame(call->m_iCallId);
            return true;
        case PHONE_MSG_TRANSFER_RESULT:
            return OnTransferResult(msg, update);
        default:
            return handled;
    }
}

// Finds the timer by its member. The guard and the hold alert clear update, as they change nothing
// on screen; ids not known here go on to the transfer timers.
bool CTalkRoutine::OnTimer(UINT_PTR id, bool& update) {
    // update is left as it came, so that the window can be redrawn without the tip.
    if (id == TimerId(m_iRecordTipTimer)) {
        CancelTimer(m_iRecordTipTimer);
        if (m_pCallInfo) m_pCallInfo->m_iURLRecordTip = 0;
        return true;
    }
    if (id == TimerId(m_iHoldAlertTimer)) {
        update = false;
        // A failed-transfer alert silences the hold reminder for good. Otherwise the timer is left
        // running, so a call out of focus now can still sound at a later tick.
        if (m_iTranFailedTimer != -1) {
            CancelHoldAlertTimer();
        } else if (IsPlayHoldAlert()) {
            voice_PlayToneInTalk(TONE_PARK_HOLD, 300, CHANNEL_HANDFREE);
        }
        return true;
    }
    if (id == TimerId(m_iHoldGuardTimer)) {
        update = false;
        CancelTimer(m_iHoldGuardTimer);
        return true;
    }
    if (id == TimerId(m_iPreDTMFTimer)) {
        SendAutoDTMF();
        return true;
    }
    return OnTransferTimer(id, update);
}

void CTalkRoutine::OnFocusEvent(bool focused) {
    TALK_INFO("[CTalkRoutine::OnFocusEvent] bFocused=%d\n", focused ? 1 : 0);
    UpdateRecordStatus(focused);
}

// Follows the chain of hosts to the outermost one. Focus on this session or on that outermost host
// counts; focus on a host in between does not, nor does having no focused session.
bool CTalkRoutine::IsFocusedHere() {
    CBaseSession* focused = CSessionManager::GetInstance()->GetFocusedSession();
    CBaseSession* top = m_pCallSession;
    while (top && top->GetHostSession()) top = top->GetHostSession();
    return focused && (focused == m_pCallSession || focused == top);
}

// The lamp is the record key's own (its id within its module), and only a record key has one.
void CTalkRoutine::SetRecordLight(int keyIndex, bool on) {
    // A negative index is the stored mark for "no key", so callers can pass a remembered index
    // without testing it.
    if (keyIndex < 0) return;
    CDssKey* key = GetDsskeyManagerInstance()->GetDsskeyInfoByKeyIndex(keyIndex);
    if (!key || (key->GetDsskeyType() != (DssKey_Type)25 && key->GetDsskeyType() != (DssKey_Type)35)) return;
    int id = key->GetDsskeyID(), module = key->GetRavoModuleIndex();
    // The lamp is put out first in both cases, so a lit lamp starts again with the pattern given
    // below.
    dsskeyUI_TurnOffLight(id, module);
    if (on) dsskeyUI_TurnOnLight(id, DSS_KEY_COLOR_GREEN, DSS_KEY_FLUSH_RATE2, 4, module);
}

// Makes the record keys follow the focus: a call that loses it has its lamp put out while its
// recording flags stay set, and gaining it again lights the lamp from those flags.
void CTalkRoutine::UpdateRecordStatus(bool focused) {
    CCallInfo* call = m_pCallInfo;
    if (!call) return;
    if (call->m_bRecording && call->m_iRecordKey >= 0) {
        UpdateRecordKeyStatus(call->m_iRecordKey, focused ? 1 : 0);
        SetRecordLight(call->m_iRecordKey, focused);
    }
    if (call->m_bURLRecording && call->m_iURLRecordKey >= 0) {
        UpdateRecordKeyStatus(call->m_iURLRecordKey, focused ? 1 : 0);
        SetRecordLight(call->m_iURLRecordKey, focused);
    }
}

// Handles a press of a record key. Type 25 toggles recording at once through the account; type 35
// sends a URL request and changes the recording state later, when ProcessURLRecord gets the reply.
void CTalkRoutine::SetRecord(int keyIndex, int type) {
    TALK_INFO("CTalkRoutine::SetRecord[%d][%d]\n", keyIndex, type);
    CCallInfo* call = m_pCallInfo;
    if (keyIndex < 0 || !call || call->m_eCallType == CT_MULTICAST) return;
    if (type == 25) {
        call->m_bRecording = !call->m_bRecording;
        if (call->m_pSipAccount)
            call->m_pSipAccount->PostSIPClientThreadMsg(SIP_MSG_RECORD, (unsigned)call->m_iCallId,
                                                        call->m_bRecording ? 1 : 0);
        if (call->m_bRecording) {
            call->m_iRecordKey = keyIndex;
            UpdateRecordKeyStatus(keyIndex, 1);
            SetRecordLight(keyIndex, true);
        } else {
            // The remembered key is switched off, not the one just pressed, since recording may be
            // stopped from a different key than it was started from. The index is reset only after
            // its last use.
            UpdateRecordKeyStatus(call->m_iRecordKey, 0);
            SetRecordLight(call->m_iRecordKey, false);
            call->m_iRecordKey = -1;
        }
        return;
    }
    // One URL request at a time: further presses are ignored until ProcessURLRecord clears the
    // pending flag.
    if (type != 35 || call->m_bURLRecordPending) return;
    CDssKey* key = GetDsskeyManagerInstance()->GetDsskeyInfoByKeyIndex(keyIndex);
    if (!key) return;
    std::string url = key->GetValue();
    // Only a value with no scheme of its own is taken as plain HTTP.
    if (url.compare(0, 7, "http://") != 0 && url.compare(0, 8, "https://") != 0) url = "http://" + url;
    NS_TA::CNetworkFileAction* action = TaskAction_CreateNetworkFileAction("/tmp/XmlURLRecordFile.xml", url.c_str());
    if (!action) return;
    action->SetSync(false);
    CHelperURLRecord* helper = CHelperURLRecord::GetInstance();
    // The call id is registered and the callback set before the action runs, so that a quick reply
    // already finds its call.
    helper->SetRecordCallID(action, call->m_iCallId);
    action->SetCallback(helper);
    if (!TaskAction_ExecAction(action)) {
        // Not started: nothing is pending, so the key can try again.
        helper->ForgetCall(call->m_iCallId);
        TaskAction_DestroyNetworkFileAction(action);
        return;
    }
    call->m_bURLRecordPending = true;
    // While recording runs, the request is most likely a stop, so the key that lit its lamp is
    // kept; otherwise this key becomes the one to light.
    if (!call->m_bURLRecording) call->m_iURLRecordKey = keyIndex;
}

// Shows a tip for 1000 ms; OnTimer then sets it back to 0.
void CTalkRoutine::RecordTip(int code) {
    m_pCallInfo->m_iURLRecordTip = code;
    m_iRecordTipTimer = 1000;
    SetTimer(m_iRecordTipTimer);
}

// Reads the recording server's reply by the phrases in it and moves the recording state, lamp and
// tip to match. False means there was no usable reply, and the recording state is then unchanged.
bool CTalkRoutine::ProcessURLRecord(bool response, const char* text, bool lamp) {
    CCallInfo* call = m_pCallInfo;
    if (!call) return false;
    // Cleared ahead of the checks, so a failed request does not leave the key blocked.
    call->m_bURLRecordPending = false;
    if (!text || !response) return false;
    bool focused = IsFocusedHere();
    // The flag is set even for a call out of focus; its lamp is then lit by UpdateRecordStatus
    // once the call gets the focus.
    auto on = [&]() {
        call->m_bURLRecording = true;
        if (focused && lamp) {
            UpdateRecordKeyStatus(call->m_iURLRecordKey, 1);
            SetRecordLight(call->m_iURLRecordKey, true);
        }
    };
    if (strstr(text, "successfully started")) {
        on();
        return true;
    }
    // A refused stop means that recording goes on, so the state is set to on and tip 2 tells the
    // user.
    if (strstr(text, "cannot be stopped")) {
        on();
        if (focused) RecordTip(2);
        return true;
    }
    bool stopped = strstr(text, "successfully stopped") != nullptr;
    bool full = strstr(text, "the recording box is full") != nullptr;
    bool notStarted = strstr(text, "cannot be started") != nullptr;
    bool notRecorded = strstr(text, "cannot be recorded") != nullptr;
    // A reply with none of the known phrases counts as handled but changes neither the state nor
    // the lamp.
    if (!(stopped || full || notStarted || notRecorded)) return true;
    // The first match wins, so a text with both "cannot be started" and "the recording box is
    // full" gives 3, not 4. A plain stop gives 0, which is no tip.
    int tip = notStarted ? 3 : full ? 4 : notRecorded ? 1 : 0;
    // All four replies leave the call not recording. The lamp is switched off while the key index
    // is still known, and only then is the index dropped.
    if (call->m_bURLRecording) {
        call->m_bURLRecording = false;
        if (focused) {
            UpdateRecordKeyStatus(call->m_iURLRecordKey, 0);
            SetRecordLight(call->m_iURLRecordKey, false);
        }
        call->m_iURLRecordKey = -1;
    }
    if (focused) {
        call->m_iURLRecordTip = tip;
        // A plain stop needs no timer, as there is no tip to take away.
        if (!stopped) RecordTip(tip);
    }
    return true;
}

bool CTalkRoutine::ProcessChannelKey(int key, bool& update) {
    CCallInfo* call = m_pCallInfo;
    // With the option off and the headset in use, the key is swallowed here, before it could hang
    // up or switch the channel.
    if (configParser_GetConfigInt("HeadSetKeyInTalkSwitch") == 0 && voice_GetHeadsetStatus()) return true;
    // A call on local hold is not ended by these keys; they go on to the switch below.
    if (call && !call->m_bLocalHold && IsChannelKeyToExit(key)) {
        // With the option on, hanging up during a transfer completes the transfer instead of
        // dropping the call.
        if (m_pCallSession->InTransfer() && configParser_GetConfigInt("OnhookAttendTranSwitch") != 0)
            m_pCallSession->TranCurrentSession();
        else
            m_pCallSession->ExitSession(true, true);
        // Counted after the exit, so the channel is reset for the sessions that are left.
        if (CSessionManager::GetInstance()->GetSessionListSize(true) > 0) voice_SwitchChannel(CHANNEL_AUTO);
        return true;
    }
    update = false;
    switch (key) {
        case VOICE_KEY_ONHOOK:
            voice_SwitchChannel(CHANNEL_AUTO);
            return true;
        case VOICE_KEY_EHS_CLOSE:
            return true;
        case VOICE_KEY_HANDFREE:
            if (voice_IsCallCenterMode()) break;
            // Hands-free pressed with the handset also in use, while talking. Group listening is
            // opened if allowed, plain hands-free if not; in other states the key is taken without
            // effect.
            if (voice_GetHandsetStatus() && voice_GetHandfreeStatus() && call && call->m_iTalkState == 0) {
                if (configParser_GetConfigInt("GroupListenInTalkingEnable") == 1) {
                    app_log(TALK_LOG_MODULE, TALK_LOG_INFO, "CTalkingUI : Open GroupListening\n");
                    voice_SwitchChannel((CHANNEL_MODE)7);
                } else {
                    app_log(TALK_LOG_MODULE, TALK_LOG_INFO, "CTalkingUI : Forbid GroupListening,Open Handfree\n");
                    voice_SwitchChannel(CHANNEL_HANDFREE);
                }
            }
            return true;
        default:
            break;
    }
    return CBaseRoutine::ProcessChannelKey(key, update);
}

// A digit reaches the far end in every screen, the park screen's send key too.
bool CTalkRoutine::OnKeyPress(int key) {
    bool used = IsDigitKey(key);
    if (used) SendDTMF(key, true);
    // The digit has gone out by now. The send key then parks the call at the number typed on the
    // park screen and counts as used.
    if (m_bInPrePark && IsSendDigitKey(key)) {
        Park(talkUI_GetInputContent());
        return true;
    }
    return used;
}

bool CTalkRoutine::ProcessFuncKey(int key, const std::string&, bool& update, bool& keyNotTaken) {
    (void)update;
    // Noted before OnKeyPress, which may end the park screen through Park. A key that ended it
    // must not be reported as not taken.
    bool parking = m_bInPrePark;
    bool used = OnKeyPress(key);
    keyNotTaken = !used && !(parking && !m_bInPrePark);
    return used;
}

bool CTalkRoutine::ControlLocalVideo(bool mute) {
    CCallInfo* call = m_pCallInfo;
    if (!call) return false;
    if (call->m_bLocalHold || call->m_bHeld)
        TALK_WARNING("[TALK] Current Routine is at hold or held status, can't control local video!\n");
    // m_bLocalVideo is the opposite of mute. With video running, mute = true gives true != false,
    // so video is muted; a second call gives false != false and returns false with no change.
    if (call->m_bLocalVideo != !mute) {
        call->m_bLocalVideo = !mute;
        voice_SetMuteVideo(call->m_iCallId, mute);
        return true;
    }
    TALK_WARNING("[TALK] Current Routine is already %s local video!\n", call->m_bLocalVideo ? "start" : "stop");
    return false;
}

// Each digit key of the text in turn; other characters are skipped without a pause.
void CTalkRoutine::SendDTMFString(const std::string& text, unsigned pauseUs) {
    for (char c : text) {
        if (!IsDigitKey((unsigned char)c)) continue;
        SendDTMF((unsigned char)c, true);
        // The pause blocks the calling thread and follows the last digit too: "1234" with 80000
        // microseconds takes at least 320 ms.
        plat_time::USleep(pauseUs);
    }
}

void CTalkRoutine::SendTranDTMF() {
    std::string text = configParser_GetConfigString("TransferDTMF");
    TALK_INFO("Send DTMF:%s\n", text.c_str());
    SendDTMFString(text, 80000);
}

namespace {
bool SameRect(const chRect& a, const chRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
}  // namespace

bool CTalkRoutine::ReseizeVideo(const chRect& remote, const chRect& local) {
    CCallInfo* call = m_pCallInfo;
    if (!call || call->m_iVideoFlag != 1) return false;
    // Equal rectangles are refused, so that a repaint with the same layout does not disturb the
    // video.
    if (SameRect(remote, call->m_rcRemoteVideo) && SameRect(local, call->m_rcLocalVideo)) return false;
    TALK_INFO("Video Rect isn't same!\n");
    call->m_rcRemoteVideo = remote;
    call->m_rcLocalVideo = local;
    // The parameters are refreshed after the new rectangles are stored and before the voice side
    // receives them.
    call->SetVPMParam();
    voice_ResizeVideoRect(call->m_iCallId, &call->m_tVPMParam);
    return true;
}

// Sends one of five key signals to a door phone of kind 1 or 2. The range check on control
// protects the table index; control 2, for example, sends "Signal=UP".
bool CTalkRoutine::SetMobotixControl(int control) {
    static const char* const kSignals[] = {"Signal=LEFT", "Signal=RIGHT", "Signal=UP", "Signal=DOWN", "Signal=OK"};
    CCallInfo* call = m_pCallInfo;
    if (!call || (call->m_iDoorPhoneKind != 1 && call->m_iDoorPhoneKind != 2) || control < 0 || control > 4 ||
        !call->m_pSipAccount)
        return false;
    // A fixed record: the content type in the first 64 bytes, the body from byte 64. The zero fill
    // and the copy limits keep both ended: 63 characters leave byte 63 zero, and 512 - 65 = 447
    // leave byte 511 zero.
    char record[512] = {};
    std::strncpy(record, "application/gs-key-event", 63);
    std::strncpy(record + 64, kSignals[control], sizeof record - 65);
    return call->m_pSipAccount->SendInfoRequest(call->m_iCallId, (int)sizeof record, record);
}

// Sends the door's unlock code as tones, for kind 2 only. False means that this is no such door
// phone or that the caller is not in the door list.
bool CTalkRoutine::OpenDoor() {
    CCallInfo* call = m_pCallInfo;
    if (!call || call->m_iDoorPhoneKind != 2) return false;
    const DoorPhoneInfo* door = application_FindDoorPhoneByNumber(call->m_tRemoteInfo.m_strName.c_str());
    if (!door) return false;
    // The list may change while the digits go out.
    std::string code = door->unlockCode;
    SendDTMFString(code, 10000);
    return true;
}

bool CTalkRoutine::OnActionEvent(DataUI2Logic* action, bool& update) {
    if (!action || !m_pCallInfo) return false;
    CTalklogicManager* tm = CTalklogicManager::GetInstance();
    CCallInfo* call = m_pCallInfo;
    bool handled = false;
    // Transfer actions get the first chance; when OnTransferAction claims the action, its own
    // result in handled is returned.
    if (OnTransferAction(action, update, handled)) return handled;
    switch ((int)action->eAction) {
        case TALK_ACTION_CANCEL:
            // On a locally held call, a cancel with parameter 2 is ignored rather than ending the
            // call.
            if (call->m_bLocalHold && action->wActionParam == 2) return false;
            m_pCallSession->ExitSession(true, true);
            return true;
        case TALK_ACTION_ANSWER:
            update = false;
            m_pCallSession->ProcessIncomingCall(true);
            return true;
        case TALK_ACTION_REFUSE:
            m_pCallSession->ProcessIncomingCall(false);
            return true;
        case TALK_ACTION_HOLD:
        case TALK_ACTION_RESUME:
            // A refusal, such as one by the guard timer, is not passed on: the action counts as
            // handled and the hold part of the window is refreshed from the call's real state.
            HoldRoutine(action->eAction == TALK_ACTION_HOLD, 0, false, false);
            update = false;
            tm->UpdateWnd(UPDATE_HOLD);
            return true;
        case TALK_ACTION_MUTE:
            m_pCallSession->SetMute(-1, false);
            update = false;
            tm->UpdateWnd(UPDATE_MUTE);
            return true;
        case TALK_ACTION_VIDEO_RECT: {
            // The remote and then the local rectangle.
            bool result = action->pData && ReseizeVideo(static_cast<const chRect*>(action->pData)[0],
                                                         static_cast<const chRect*>(action->pData)[1]);
            update = false;
            return result;
        }
        case TALK_ACTION_VIDEO_ON:
        case TALK_ACTION_VIDEO_OFF: {
            bool result = false;
            if (!call->m_bLocalHold && !call->m_bHeld)
                result = ControlLocalVideo(action->eAction == TALK_ACTION_VIDEO_ON);
            update = false;
            tm->UpdateWnd(UPDATE_VIDEO);
            return result;
        }
        case TALK_ACTION_VIDEO_PHONE:
            call->m_bVideoPhone = action->wActionParam != 0;
            update = false;
            return true;
        case TALK_ACTION_DOOR_CAMERA:
            SetMobotixControl((int)action->wActionParam);
            update = false;
            return true;
        case TALK_ACTION_OPEN_DOOR:
            OpenDoor();
            return true;
        case TALK_ACTION_GROUP_LISTEN:
            if (call->m_iTalkState == 0) {
                voice_SwitchChannel((CHANNEL_MODE)7);
                return true;
            }
            update = false;
            return false;
        case TALK_ACTION_PUBLIC_HOLD:
        case TALK_ACTION_PRIVATE_HOLD:
        case TALK_ACTION_KEY_HOLD: {
            int type = action->eAction == TALK_ACTION_PUBLIC_HOLD    ? 1
                       : action->eAction == TALK_ACTION_PRIVATE_HOLD ? 2
                                                                     : 0;
            // These keys toggle: the wanted state is the opposite of the present one, and type
            // tells HoldRoutine which kind of hold to signal.
            HoldRoutine(!call->m_bLocalHold, type, false, false);
            update = false;
            tm->UpdateWnd(UPDATE_HOLD);
            return true;
        }
        case TALK_ACTION_FLASH: {
            update = false;
            return call->m_pSipAccount && call->m_pSipAccount->SendOEMFlash(call->m_iCallId);
        }
        default:
            return false;
    }
}

// Puts the current call on hold before a new one goes out. The result is true even if the hold was
// refused, so this routine does not block the new call.
bool CTalkRoutine::ProcessBeforeCallOut(const std::string&, CAccount*) {
    if (m_pCallInfo && !m_pCallInfo->m_bLocalHold) HoldRoutine(true, 0, false, false);
    return true;
}

// Returns a pointer to a member that the next call fills again, so it must not be kept beyond this
// routine's life. The park screen comes before the talk view.
void* CTalkRoutine::GetDataToUI() {
    if (m_bInPrePark) {
        m_dataPrePark.iDialMode = 6;
        m_dataPrePark.strNumber = (const char*)m_strParkNumber;
        m_dataPrePark.pCallInfo = m_pCallInfo;
        return &m_dataPrePark;
    }
    // Kind 2 is a transfer in progress, 1 a transfer awaiting its result and 0 plain talk; if both
    // transfer tests hold, 2 wins.
    return FillTalkData(m_pCallSession->InTransfer() ? 2 : m_bTransferPending ? 1 : 0, IsAllowTran());
}

void* CTalkRoutine::FillTalkData(unsigned kind, bool allowTransfer) {
    m_dataTalking.m_iKind = kind;
    m_dataTalking.m_bAllowTransfer = allowTransfer;
    m_dataTalking.m_bAllowConference = IsAllowConf();
    m_dataTalking.m_bAllowSwap = IsAllowSwap();
    m_dataTalking.m_bTransferFailed = IsTranFailed();
    m_dataTalking.m_pCallInfo = m_pCallInfo;
    m_dataTalking.m_bSRTP = m_pCallInfo && m_pCallInfo->IsSRTPEncrypt();
    return &m_dataTalking;
}

void CTalkRoutine::BeforeRoutineDestroy(bool replaced) {
    CBaseRoutine::BeforeRoutineDestroy(replaced);
    // States 0 and 2 may still have media running, as a call held by the far end keeps its stream.
    // State 1 is left out because the hold has already dealt with its media.
    if (m_pCallInfo && (m_pCallInfo->m_iTalkState == 0 || m_pCallInfo->m_iTalkState == 2))
        StopTalk(m_pCallInfo, false, false);
    ExitTransFailedAlert();
}
