// SIP stack messages: dispatch, incoming-call screening, the make-call
// request, click to dial and the call-information update.
#include "SipDispatch.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "taskaction_api.h"

#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "ActionUR/action_url_api.h"
#include "BaseSession.h"
#include "BroadSoftSCA/sca_api.h"
#include "CommonUnits/common_units_api.h"
#include "Directory/directory_api.h"
#include "FWD_DND/fwd_dnd_api.h"
#include "FinishedRoutine.h"
#include "RingingRoutine.h"
#include "SessionManager.h"
#include "TalkHelpers.h"
#include "TalklogicManager.h"
#include "VoiceChannel/voice_api.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "config/config_parser.h"
#include "device/device.h"
#include "gui/callcenter.h"
#include "gui/calllog.h"
#include "gui/keyguard.h"
#include "msgdefs/msgdefs.h"
#include "talk_log.h"
#include "talk_utility.h"

namespace {
// Receives the SIP stack's messages and turns them into call-control work. OnSIPMsg logs a
// message, handles some kinds itself and passes the rest to the session that has the call id in
// wParam; a handled message redraws the window unless its branch cleared the update flag. An
// incoming call runs through a chain of refusals and forwards before a session is created for it,
// and a make-call request is split, matched to an account and dialled. Extra data is read through
// the bounded readers of talk_sip, and the session manager holds the state that these steps share.
const char* const kSipNames[] = {
    "FIRST", "REPORT_LINE_STATE", "MAKE_CALL", "CALL_ESTABLISHED_PREVIEW", "CALL_TRYING", "CALL_RINGBACK",
    "CALL_ESTABLISHED", "CALL_SESSION_PROGRESS", "CALL_REMOTE_HOLD", "CALL_FAIL", "CALL_FORWARDED",
    "CALL_BE_TRANSFERED", "CALL_REPLACED", "CALL_INCOME", "CALL_FINISHED", "NEW_VOICE_MESSAGE", "INSTANCE_MESSAGE",
    "INCOME_RINGTYPE_MESSAGE", "BLF_STATUS_UPDATE", "SMS_RESULT", "COLOR_PICTURE", "CALLEE_ID", "IP_TV",
    "CLICK_TO_DIAL", "VIDEO_REQUEST", "VIDEO_RESPONSE", "I_FRAME_SYNC_REQUEST", "GET_RAVO52SN", "BLA_SEIZE_LINE",
    "TRANSFER_RESULT", "BLA_STATUS_UPDATE", "CALL_COMPLETION_SUBSCRIBE_RESULT", "CALL_COMPLETION_STATUS_UPDATE",
    "XML_SIP_NOTIFY", "FEATURE_KEY_SUBSCRIBE_RESULT", "FEATURE_KEY_STATUS_UPDATE", "BLF_LIST_UPDATE",
    "CALL_CONFERENCE_STATUS", "ACD_STATUS_UPDATE", "VOICE_MAIL_CALL", "PBXNSIP_BUTTON_MESSAGE", "LAST"};

CSingleSession* Single(CBaseSession* s) { return dynamic_cast<CSingleSession*>(s); }
}  // namespace

void CTalklogicManager::PrintSIPMessage(msgObject& msg) {
    UINT id = msg.message;
    // The table is indexed by the distance from PHONE_MSG_FIRST, so its names must stay in the
    // order of the message ids. A name left out would shift all later ones in the log.
    if (id >= PHONE_MSG_REPORT_LINE_STATE && id <= PHONE_MSG_PBXNSIP_BUTTON_MESSAGE)
        TALK_INFO("[MSG:SIP==>Talklogic] message=[%s] wParam=[%d] lParam=[%d]\n",
                  kSipNames[id - PHONE_MSG_FIRST], (int)msg.wParam, (int)msg.lParam);
    else
        TALK_INFO("[TALK] Unknown SIP Message [0x%x]\n", id);
}

// Returns 1 for a handled message and 0 otherwise. The return value and the redraw are separate: a
// branch can handle a message and still clear update to leave the window alone.
int CTalklogicManager::OnSIPMsg(msgObject& msg) {
    PrintSIPMessage(msg);
    bool handled = false, update = true;
    CSessionManager* sm = CSessionManager::GetInstance();
    UINT id = msg.message;
    if (id < PHONE_MSG_FIRST || id > PHONE_MSG_RANGE_END) {
        TALK_WARNING("[TALK] not process msg=[0x%x]\n", id);
        return 0;
    }
    switch (id) {
        case PHONE_MSG_MAKE_CALL:
            // A message taken by the key guard leaves the switch with handled still false, so
            // nothing is dialled or redrawn.
            if (keyGuard_ProcessMsg(&msg)) break;
            // A call denied by access control is still answered with 1 and counts as processed,
            // but returns before the redraw.
            if (!accessCtr_Process(&msg)) {
                msg.ReplyMessage(1);
                return 1;
            }
            ProcessMakeCallMessage(msg);
            msg.ReplyMessage(1);
            handled = true;
            break;
        case PHONE_MSG_CALL_INCOME: {
            // The result doubles as the reply to the stack: 1 means the call rings, any other
            // value tells how it was turned away. Only a ringing call changes the screen.
            int result = ProcessIncomingCall(msg);
            msg.ReplyMessage(result);
            if (result != 1) update = false;
            handled = true;
            break;
        }
        case PHONE_MSG_NEW_VOICE_MESSAGE:
            update = false;
            // The tone needs a positive lParam; with zero or less the message passes silently.
            if ((int)msg.lParam > 0) PlayNewMailTone(TONE_VOICE_MAIL);
            break;
        case PHONE_MSG_INSTANCE_MESSAGE:
            update = false;
            PlayNewMailTone(TONE_TEXT_MESSAGE);
            break;
        case PHONE_MSG_BLA_SEIZE_LINE:
            update = false;
            // This message is not routed by call id. Each single session's routine is asked in
            // list order and the first that takes it ends the walk; sessions that are not a
            // CSingleSession, or have no routine, are skipped.
            for (CBaseSession* s : sm->GetSessionList()) {
                CSingleSession* single = Single(s);
                CBaseRoutine* r = single ? single->GetRoutine() : nullptr;
                if (r && r->OnSIPMsg(msg, update)) {
                    handled = true;
                    break;
                }
            }
            break;
        case PHONE_MSG_REMOTE_CALL_OUT: {
            std::string number = ExtraText(msg);
            // The number is passed as the display name too, and wParam goes in as the account id.
            // Any lParam other than 1, or an empty text, dials nothing.
            if (msg.lParam == 1 && !number.empty())
                talkLogic_CallOut(number, number, (int)msg.wParam, nullptr);
            break;
        }
        case PHONE_MSG_CALL_INFORMATION_UPDATE: {
            std::string text = ExtraText(msg);
            TALK_INFO("PHONE_MSG_CALL_INFORMATION_UPDATE w[%d] l[%d] [%s]\n", (int)msg.wParam, (int)msg.lParam,
                      text.c_str());
            // lParam tells what the text is: 2 is call-centre information for a ringing call, 3 is
            // the address of a caller picture. The picture case leaves handled false, because its
            // redraw comes later from the download callback.
            if (msg.lParam == 2)
                handled = ProcessCallCenterInfo(msg);
            else if (msg.lParam == 3)
                UpdateCallerImage((int)msg.wParam, text.c_str());
            break;
        }
        case PHONE_MSG_CLICK_TO_DIAL:
            // Only some click-to-dial messages are settled here. The others fall through to the
            // default branch and go to the session with that call id, like an ordinary call event.
            if (ProcessClickToDial((unsigned)msg.wParam, (int)msg.lParam, update)) {
                handled = true;
                break;
            }
            [[fallthrough]];
        default: {
            CBaseSession* s = sm->GetSessionByCallID((int)msg.wParam);
            handled = s && s->OnSIPMsg(msg, update);
            break;
        }
    }
    // The single place where this function redraws, so a branch that returns early skips it.
    if (handled && update) UpdateWnd(UPDATE_DEFAULT);
    return handled ? 1 : 0;
}

std::string CTalklogicManager::ExtraText(msgObject& msg) {
    return talk_sip::ExtraText(msg.GetExtraData(), msg.GetExtraSize());
}

// Screens an offered call, then makes it ring. The order decides which rule wins: live call id,
// unreadable record, unknown account, blacklist, forward kind 1, do-not-disturb or intercom
// refusal, and last call waiting. It returns 1 when ringing, 0 when forwarded by kind 2, -1 for a
// bad record, 404 for an unknown account and otherwise a configured refusal code.
int CTalklogicManager::ProcessIncomingCall(msgObject& msg) {
    int callId = (int)msg.wParam, accountId = (int)msg.lParam;
    // Every later event of that id would reach the live call: refuse the
    // offer without a word to the SIP client about that id.
    CBaseRoutine* live = CSessionManager::GetInstance()->FindRoutineByCallID(callId);
    // A finished or auto-redial routine may still carry the same id. It does not block the new
    // call, and is ended further down before the new session is added.
    if (live && !IsFinishedRoutine(live) && !IsAutoRedialRoutine(live)) {
        TALK_WARNING("[TALK] incoming call id %d belongs to a live call: refused\n", callId);
        return GetRefuseCode("NormalRefuseCode");
    }
    CallerRecord caller(msg.GetExtraData(), msg.GetExtraSize());
    if (!caller.Valid()) {
        TALK_WARNING("caller record of %d bytes: false\n", msg.GetExtraSize());
        return -1;
    }
    // Points into the local copy, so the record is gone when this function returns. Whatever must
    // outlive the call has to be copied from it.
    sipua_ext_user_info_t* record = &caller.rec;
    CAccount* account = CAccountManager::GetInstance()->GetAccountByAccountId(accountId);
    if (!account) {
        TALK_INFO("[TALK]TalkLogic: Call income with invalid lineid(%d), Ignor.\n", accountId);
        return 404;
    }
    const char* user = record->party.user_name;
    // A blacklisted caller is refused before any forward is tried, and no call log entry is
    // written here.
    if (Directory_IsBlackContact(user)) {
        TALK_INFO("blacklist contact Refuse incoming\n");
        return GetRefuseCode("NormalRefuseCode");
    }
    // Kind 1 is tried before do-not-disturb, so such a forward wins even while the phone would
    // refuse the call. A record with no_forward set to 1 skips this step.
    if (record->no_forward != 1 && ProcessCallForward(account, callId, 1)) {
        SaveNoTalkingCallLog(account, record, CT_FORWARDCALL, callId, 1);
        return GetRefuseCode("FWDRefuseCode");
    }
    // Only the exact text "0" marks an intercom call. A record too short to hold the field has it
    // zero-filled, which does not match.
    bool intercom = std::strcmp(record->auto_answer, "0") == 0;
    bool refuseIntercom = intercom && IsRefuseIntercomCall();
    // An emergency caller overrides do-not-disturb, but not the separate intercom refusal.
    bool refuseDND = RefuseCallByDNDOn(account) && !CommonUnits_IsIncomingEmergency(user);
    TALK_INFO("bDNDToRefuse[%d] bRefuseCall[%d]\n", refuseDND ? 1 : 0, refuseIntercom ? 1 : 0);
    if (refuseDND || refuseIntercom) {
        // A call about to be refused gets one more chance through forward kind 2; if that is
        // posted, 0 is returned instead of a refusal code.
        if (ProcessCallForward(account, callId, 2)) {
            SaveNoTalkingCallLog(account, record, CT_FORWARDCALL, callId, 2);
            return 0;
        }
        // When both reasons apply, do-not-disturb wins, and so the call is logged as missed. A
        // call refused only as an intercom call leaves no log entry.
        if (refuseDND) {
            TALK_INFO("DNDOn: refuse incoming call\n");
            SaveNoTalkingCallLog(account, record, CT_MISSCALL, callId, 0);
            return GetRefuseCode("DNDRefuseCode");
        }
        TALK_INFO("refuse intercom incoming call\n");
        return GetRefuseCode("NormalRefuseCode");
    }
    CSessionManager* sm = CSessionManager::GetInstance();
    // With call waiting off, one counted session is enough to turn the new call away; with none it
    // goes on to ring.
    if (configParser_GetConfigInt("CallWaitingSwitch") == 0 && sm->GetSessionListSize(true) > 0) {
        if (ProcessCallForward(account, callId, 2)) {
            SaveNoTalkingCallLog(account, record, CT_FORWARDCALL, callId, 2);
            return 0;
        }
        TALK_INFO("CallwaitingOff:refuse incoming call\n");
        SaveNoTalkingCallLog(account, record, CT_MISSCALL, callId, 0);
        return GetRefuseCode("NormalRefuseCode");
    }

    // Clean-up starts only after all the screening above, so a call refused there leaves finished
    // sessions, a running auto redial and the browser as they were.
    sm->ExitSession(IsFinishedRoutine);
    StopAutoRedial();
    xmlbrowser_HideXmlBrowser(true);
    CCallInfo* call = new CCallInfo;
    call->m_eCallType = CT_INCOMING;
    call->m_tStartTime = (int)netGetLocalTime();
    call->m_iCallId = callId;
    call->m_pSipAccount = account;
    call->m_bIntercom = intercom;
    // A shared-line index is picked only for BLA type 1; other accounts keep the record's default.
    if (call->GetBLAType() == 1) {
        call->m_iBLAIndex = bsSCA_GetFirstFreeIndex(accountId);
        TALK_INFO("incoming call get free bla index (%d)\n", call->m_iBLAIndex);
    }
    // Must be read before the new session joins the list, so that the answer covers only the calls
    // that were there before.
    bool allHeld = sm->IsAllSessionHold();
    // Entering the ringing routine may end other sessions: the focused one is
    // looked up again afterwards.
    int focusedBefore = sm->GetFocusedSession() ? sm->GetFocusedSession()->GetSessionID() : -1;
    CSingleSession* session = new CSingleSession;
    // The call record has not been handed to a routine yet, so a refusal by the manager means it
    // must be freed here.
    if (!sm->AddSession(session, nullptr)) {
        delete call;
        return GetRefuseCode("NormalRefuseCode");
    }
    msg.ReplyMessage(1);
    TALK_INFO("[TALK]TalklogicManager: New Incoming Call in line(%d), Ringing.\n", accountId);
    // Success passes the call record on to the ringing routine. On failure it is still owned here
    // and is deleted before the session is ended.
    if (!session->EnterRoutine(ROUTINE_RINGING, call, record, true)) {
        delete call;
        session->ExitSession(false, true);
        return GetRefuseCode("NormalRefuseCode");
    }
    call->SetRemoteInfo(&record->party, true);
    call->SendActionURL(7, nullptr);
    m_bCallInIntercom = intercom;
    CBaseSession* stillListed = focusedBefore == -1 ? nullptr : sm->GetSession(focusedBefore);
    bool parkNoticeFocused = stillListed && stillListed->GetSessionState() == SESSION_PARK_NOTIFY;
    // The new call takes the focus if it is the only counted session, if all earlier calls were on
    // hold, or if the focus was on a park notice. With one talking call the size is 2 and allHeld
    // is false, so the user stays on that call.
    if (sm->GetSessionListSize(true) == 1 || allHeld || parkNoticeFocused) sm->SetFocusSession(session);
    ExitOtherModule();
    return 1;
}

// Three conditions must meet: the feature is active, it is on for this account, and the account
// does not use synchronised do-not-disturb. With synchronisation the local setting is ignored.
bool CTalklogicManager::RefuseCallByDNDOn(CAccount* account) {
    if (!account || !dnd_IsDNDActive() || !dnd_IsDNDOn(account->GetAccountId())) return false;
    if (dnd_IsDNDSync(account->GetAccountId())) {
        TALK_INFO("[Talk] DND sync is on. Ignore local dnd.\n");
        return false;
    }
    TALK_INFO("[Talk] Refuse incoming call by DND.\n");
    return true;
}

bool CTalklogicManager::IsRefuseIntercomCall() { return configParser_GetConfigInt("IntercomAllowance") == 0; }

// Returns true only when a forward request was posted to the account's SIP thread, so callers may
// treat the call as dealt with. An inactive feature, kind 4, a kind not switched on, synchronised
// forwarding or an empty target all give false, and the caller goes on with its next rule.
bool CTalklogicManager::ProcessCallForward(CAccount* account, int callId, int kind) {
    if (!account || callId <= 0 || !fwd_IsForwadActive() || kind == 4) return false;
    int id = account->GetAccountId();
    if (!fwd_IsForwardOn(id, kind)) return false;
    if (fwd_IsForwardSync(id, (ForwardType)1)) {
        TALK_INFO("Forward sync is on. Ignore local forward.\n");
        return false;
    }
    std::string target;
    fwd_GetCallForwardTarget(id, kind, target);
    if (target.empty()) return false;
    // The length counts the terminating NUL: a target of 4 characters is sent as 5 bytes.
    account->PostSIPClientThreadMsgEx(SIP_MSG_FORWARD, (unsigned)callId, 0, (int)target.size() + 1,
                                      target.c_str());
    ActionUR_SendUrl(9);
    return true;
}

// Records a call that never reached talking. It may feed three places: the action URL for missed
// calls, the stored redial or call-return entry, and the call log. forwardKind matters only for
// CT_FORWARDCALL.
void CTalklogicManager::SaveNoTalkingCallLog(CAccount* account, const sipua_ext_user_info_t* record, CALL_TYPE type,
                                             int callId, int forwardKind) {
    if (!account || !record || type == CT_UNKNOWN) return;
    const sipua_user_info_t& party = record->party;
    if (type == CT_MISSCALL) {
        ActionUrlData data;
        std::string user = account->GetUserName(), server = account->GetServerName();
        data.m_strActiveUrl = "sip:" + user + "@" + server;
        data.m_strActiveUser = user;
        data.m_strActiveHost = server;
        data.m_strLocal = data.m_strActiveUrl;
        std::string display = account->GetDisplayName();
        data.m_strDisplayLocal = display.empty() ? user : display;
        data.m_strRemote = std::string("sip:") + party.user_name + "@" + party.server;
        data.m_strDisplayRemote = party.display_name;
        data.m_strCallId = std::to_string(callId);
        data.m_strCallDirection = "in";
        ActionUR_SendUrlAndData(35, data);
        // The action URL has already gone out at this point. With missed-call logging off, the
        // return also keeps the call-return entry unchanged.
        if (!account->IsSaveMissCallLog()) {
            TALK_INFO("[SaveNoTalkingCallLog] Do not log misscall!\n");
            return;
        }
    }
    CallLogAddItemData item;
    item.m_eCallType = type;
    item.m_tStartTime = (int)netGetLocalTime();
    item.m_strLocalUser = account->GetUserName();
    item.m_strLocalServer = account->GetServerName();
    item.m_strRemoteDisplayName = party.display_name;
    item.m_strRemoteNumber = party.user_name;
    item.m_strRemoteServer = party.server;
    if (type == CT_FORWARDCALL) {
        // Looks the target up again by kind, so callers must pass the same kind that
        // ProcessCallForward just used, or the log would name another target.
        fwd_GetCallForwardTarget(account->GetAccountId(), forwardKind, item.m_strForwardNumber);
        item.m_strForwardDisplayName = GetNameFromContact(item.m_strForwardNumber.c_str(), true);
        item.m_strForwardServer = account->GetServerName();
    }
    // Outgoing calls feed redial; missed and forwarded ones feed call return, together with the
    // local user that was called.
    if (type == CT_OUTGOING) {
        configParser_SetConfigString("RedialName", item.m_strRemoteDisplayName.c_str());
        configParser_SetConfigString("RedialNumber", item.m_strRemoteNumber.c_str());
        configParser_SetConfigString("RedialServer", item.m_strRemoteServer.c_str());
    } else {
        configParser_SetConfigString("CallReturnUser", item.m_strLocalUser.c_str());
        configParser_SetConfigString("CallReturnNumber", item.m_strRemoteNumber.c_str());
        configParser_SetConfigString("CallReturnServer", item.m_strRemoteServer.c_str());
    }
    // The switch governs only the log entry; the redial or call-return values above are stored in
    // either case.
    if (configParser_GetConfigInt("SaveCallLogSwitch") == 1) CallLog_AddLog(&item);
}

// Splits the request text, decodes wParam into an account and two flags, settles the account, and
// builds the number to dial. The account must be known before the number, because its server
// decides whether the target's server is appended.
int CTalklogicManager::ProcessMakeCallMessage(msgObject& msg) {
    ExitOtherModule();
    int kind = (int)msg.lParam;
    talk_sip::MakeCallRequest request;
    talk_sip::ReadMakeCall(msg.GetExtraData(), msg.GetExtraSize(), kind, request);
    // These are references into request, not copies, so request must live and stay unchanged as
    // long as they are used.
    const std::string &text = request.text, &target = request.target, &local = request.localNumber,
                      &specify = request.specifyNumber, &user = request.user, &server = request.server;
    CallOut_Param param;
    // The local-number kind flags its invite even when the text names none.
    if (kind == 2) param.uFlags = 1;
    if (!local.empty()) param.strLocalNumber = local.c_str();
    TALK_INFO("TalkLogic: PHONE_MSG_MAKE_CALL %s->Num:%s, LocalNum:%s  [%d][%d]\n",
              HidePSWInTarget(text).c_str(), HidePSWInTarget(target).c_str(), local.c_str(), (int)msg.wParam,
              kind);
    // A target that names its own server is a full address, so the dial plan is not applied to it.
    if (!server.empty()) param.bUseDialPlan = false;
    unsigned selector = (unsigned)msg.wParam;
    bool fillIn = false, displayName = false;
    // wParam packs an account id with options as offsets. This outer offset is removed first, so
    // that the inner ranges can match: 10103 becomes 103 here, then 3 with the display-name flag
    // below.
    if (selector >= 9001 && selector <= 19999) {
        fillIn = true;
        selector -= 10000;
    }
    // The ranges start below their offset so that negative ids survive. As unsigned values 103
    // becomes 3 and 1102 becomes 2, while 99 and 1099 wrap to 0xFFFFFFFF, the value for automatic
    // choice.
    if (selector >= 91 && selector <= 999) {
        selector -= 100;
        displayName = true;
    } else if (selector >= 1001 && selector <= 1999) {
        selector -= 1100;
        displayName = true;
    }
    CAccountManager* am = CAccountManager::GetInstance();
    CAccount* account = nullptr;
    int accountId = (int)selector;
    // Automatic choice, from narrow to wide: the usable account matching the specified number and
    // server, then one found by the server, then any usable account. Each step runs only if the
    // one before found nothing.
    if (selector == 0xFFFFFFFFu) {
        if (!specify.empty()) {
            CAccount* a = am->GetAccountByFullName((specify + "@" + server).c_str());
            if (a && a->GetServerName() == server && a->IsAccountUsable()) account = a;
        }
        if (!account) account = am->GetAccountBySIPName(server.empty() ? nullptr : server.c_str(), nullptr);
        if (!account) account = am->GetUsableAccount(false);
        // Id -1 names no account: the call-out pipeline then chooses one.
        if (account && !account->IsAccountUsable()) account = am->GetAccountByAccountId(-1);
        accountId = account ? account->GetAccountId() : -1;
    } else {
        account = am->GetAccountByAccountId(accountId);
    }
    std::string number = user;
    // The server is added only when the chosen account is not on it. User 200 at server A dials as
    // "200" through an account on A, but as "200@A" through an account on B or with no account.
    if (!server.empty() && (!account || account->GetServerName() != server)) number += "@" + server;
    std::string name = displayName ? configParser_GetConfigString("DisplayNameValue") : std::string();
    TALK_INFO("PHONE_MSG_MAKE_CALL Num:%s, AccountID:%d\n", HidePSWInTarget(number).c_str(), accountId);
    if (fillIn) {
        TALK_WARNING("Error!! not implement talklogic_FillCallNum.\n");
        msg.ReplyMessage(1);
        return 1;
    }
    if (talkLogic_CallOut(number, name, accountId, &param)) msg.ReplyMessage(1);
    return 1;
}

// True means the message is consumed. wParam 0 accepts the incoming call, lParam 2 asks for a
// conference, and anything else returns false so that the session with that call id gets it.
bool CTalklogicManager::ProcessClickToDial(unsigned int wParam, int lParam, bool& update) {
    if (wParam == 0) {
        // The hands-free channel is switched on only if a call was really accepted. The message
        // counts as consumed either way, and the redraw by OnSIPMsg is suppressed.
        if (talkLogic_AcceptIncomingCall()) voice_SwitchChannel(CHANNEL_HANDFREE);
        update = false;
        return true;
    }
    if (lParam == 2) {
        // A conference is started only with exactly two sessions; with any other number the
        // request is swallowed without action.
        if (GetAmountOfSession(true) == 2) {
            DataUI2Logic action;
            action.eAction = TALK_ACTION_CONFERENCE;
            ProcessAction((int)wParam, &action);
        }
        return true;
    }
    return false;
}

// Accepts the text only while the call rings. The type test alone is not enough, since the
// routine's state is checked as well; false lets OnSIPMsg report the message as unhandled.
bool CTalklogicManager::ProcessCallCenterInfo(msgObject& msg) {
    if (!CallCenter_IsCallInfoOn()) return false;
    CBaseRoutine* r = CSessionManager::GetInstance()->FindRoutineByCallID((int)msg.wParam);
    auto* ringing = dynamic_cast<CRingingRoutine*>(r);
    if (!ringing || r->GetRoutineState() != ROUTINE_RINGING) return false;
    std::string xml = ExtraText(msg);
    // The text and the show flag are set before EnterCallInfo, so that the view is entered with
    // its content in place.
    ringing->SetCallCenterInfo(xml);
    ringing->SetShowCallInfo(true);
    ringing->EnterCallInfo();
    return true;
}

// Starts an asynchronous download and returns. The picture reaches the call record later, in
// CHelperImageFromSIP, which finds the call again by its id.
void CTalklogicManager::UpdateCallerImage(int callId, const char* url) {
    TALK_INFO("UpdateCallerImage\n");
    if (!url) return;
    CSingleSession* s = Single(CSessionManager::GetInstance()->GetSessionByCallID(callId));
    CCallInfo* call = s ? s->GetCallInfo() : nullptr;
    if (call) {
        // A repeated notice with the same address ends here, so one picture is not fetched twice
        // for a call.
        if (call->GetCallerImageURL() == url) {
            TALK_INFO("CallerImage doesn't change, skip update\n");
            return;
        }
        TALK_INFO("CallerImage changed, Downloading...\n");
        call->SetCallerImageURL(url);
    }
    // Other schemes are not fetched, and the comparison is case-sensitive. The address has been
    // stored by now, so repeating it stops at the test above.
    if (strncmp(url, "http://", 7) != 0 && strncmp(url, "https://", 8) != 0) return;
    const char* dot = strrchr(url, '.');
    std::string suffix;
    // The suffix is kept only if all the text after the last dot is a known type, in any letter
    // case. For call 12, photo.PNG gives /tmp/SIPPic12.PNG, while photo.png?x=1 gives
    // /tmp/SIPPic12.
    if (dot) {
        for (const char* known : {".png", ".jpg", ".jpeg", ".BMP", ".GIF"})
            if (strcasecmp(dot, known) == 0) suffix = dot;
    }
    char file[512];
    snprintf(file, sizeof file, "/tmp/SIPPic%d%s", callId, suffix.c_str());
    CSipPicAction* action = talklogic_CreateSipPicAction(file, url);
    action->SetRead(true);
    action->SetSync(false);
    // The call id is registered before the action starts, so the callback can find it however soon
    // the download ends.
    CHelperImageFromSIP::GetInstance()->SetCallID(action, callId);
    action->SetCallback(CHelperImageFromSIP::GetInstance());
    // The callback normally drops the entry and releases the action. When the start fails, both
    // are done here instead.
    if (!TaskAction_ExecAction(action)) {
        CHelperImageFromSIP::GetInstance()->ForgetCall(callId);
        talklogic_DestroySipPicAction(action);
    }
}
