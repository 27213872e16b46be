// The talk manager.
#include "TalklogicManager.h"

#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "AutoRedialManager.h"
#include "BaseSession.h"
#include "CommonUnits/common_units_api.h"
#include "DialRuleController.h"
#include "Directory/directory_api.h"
#include "DsskeyBindManager.h"
#include "FinishedRoutine.h"
#include "MulticastPage.h"
#include "ParkNotifyRoutine.h"
#include "SessionManager.h"
#include "TalkRoutine.h"
#include "VoiceChannel/voice_api.h"
#include "config/config_parser.h"
#include "device/device.h"
#include "gui/callcenter.h"
#include "gui/calllog.h"
#include "gui/talk_ui.h"
#include "gui/ui_manager.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "rir/rir_msg.h"
#include "rir/rir_timer.h"
#include "talk_log.h"
#include "talk_utility.h"

namespace {
// Connects the phone's message system to the call sessions. Init registers one table of handlers;
// these pass timers, SIP events, cable, configuration and park messages to the single manager,
// which hands them to sessions or starts and ends sessions itself. Screen actions enter through
// ProcessAction and ProcessDsskeyAction. Whatever the source, a handler that took the event and
// wants a redraw ends in UpdateWnd, which shows the focused session. Lamps and the in-call notices
// are derived from the same focused session in SetLight.
int g_iLastInCall = 0;

// One handler for an inclusive range of message numbers; a single message has first equal to last.
struct Registration {
    UINT first, last;
    RirMsgHandleFunc handler;
};
// Init and Uninit both walk this table, so each registration is taken back with the same range and
// handler.
const Registration kRegistrations[] = {
    {TM_TIMER, TM_TIMER, talk_ProcessTimer},
    {PHONE_MSG_FIRST, PHONE_MSG_RANGE_END, talk_ProcessSIPMsg},
    {PHONE_MSG_GET_WORK_STATUS, PHONE_MSG_GET_WORK_STATUS, talk_GetWorkStatus},
    {BROAD_MSG_CABLE_DISCONNECTED, BROAD_MSG_CABLE_DISCONNECTED, talk_ProcessCableMSG},
    {BROAD_MSG_CABLE_CONNECTED, BROAD_MSG_CABLE_CONNECTED, talk_ProcessCableMSG},
    {BROAD_MSG_CONFIG_CHANGE, BROAD_MSG_CONFIG_CHANGE, talk_ConfigChangeMSG},
    {BROAD_MSG_UPDATE, BROAD_MSG_UPDATE, talk_ProcessUpdateMsg},
    {CALLPARK_MSG_NOTIFY, CALLPARK_MSG_NOTIFY, talk_ProcessPhoneMsg},
    {CALLPARK_MSG_PARK_FAILED, CALLPARK_MSG_PARK_FAILED, talk_ProcessPhoneMsg},
    {PHONE_REQUEST_RANGE_FIRST, PHONE_REQUEST_RANGE_LAST, talk_ProcessPhoneMsg},
};

CSingleSession* Single(CBaseSession* s) { return dynamic_cast<CSingleSession*>(s); }
}  // namespace

CTalklogicManager* CTalklogicManager::GetInstance() {
    static CTalklogicManager manager;
    return &manager;
}

// Registers the handlers, then prepares sessions, dial rules and parser. The result is that of the
// multicast page setup alone.
int CTalklogicManager::Init() {
    for (const Registration& r : kRegistrations) RirMsgHandler_RegisterMsgHandle(r.first, r.last, r.handler);
    CSessionManager::GetInstance()->Init();
    GetControllerInstance()->LoadDialRule(DIAL_RULE_ALL);
    GetParserInstance()->Init();
    return CMulticastPage::GetInstance()->InitInfo();
}

void CTalklogicManager::Uninit() {
    for (const Registration& r : kRegistrations) RirMsgHandler_UnregisterMsgHandle(r.first, r.last, r.handler);
    CSessionManager::GetInstance()->Uninit();
    GetControllerInstance()->UnLoadDialRule(DIAL_RULE_ALL);
}

// Pulling the cable starts the exit timer instead of ending calls at once, so a cable plugged in
// again before it expires keeps them.
int CTalklogicManager::OnCableMSG(msgObject& msg) {
    if (msg.message == BROAD_MSG_CABLE_CONNECTED) {
        m_bCableConnected = true;
        CancelExistAllSessionTimer();
    } else {
        m_bCableConnected = false;
        SetExistAllSessionTimer();
    }
    UpdateWnd(UPDATE_DEFAULT);
    return 1;
}

// Clears account pointers in the call records once their account is gone, so that later null
// checks on them hold.
void CTalklogicManager::ForgetRemovedAccounts() {
    // A stale pointer is never read: it is only compared with the live accounts.
    CAccountManager* am = CAccountManager::GetInstance();
    auto live = [am](const CAccount* account) {
        // Accounts are looked up by ids from -2 to 63. A pointer not found under one of these
        // counts as removed.
        for (int id = -2; id < 64; ++id)
            if (am->GetAccountByAccountId(id) == account) return true;
        return false;
    };
    for (CBaseSession* s : CSessionManager::GetInstance()->GetSessionList()) {
        CSingleSession* single = Single(s);
        CCallInfo* call = single ? single->GetCallInfo() : nullptr;
        if (!call) continue;
        if (call->m_pSipAccount && !live(call->m_pSipAccount)) call->m_pSipAccount = nullptr;
        if (call->m_pAskedAccount && !live(call->m_pAskedAccount)) call->m_pAskedAccount = nullptr;
    }
}

// The wParam tells which setting changed. Each dial rule kind is reloaded by itself, so a change
// to one leaves the others loaded as they are.
int CTalklogicManager::OnConfigChange(msgObject& msg) {
    TALK_INFO("OnConfigChange wparam[%d] lparam[%d]\n", (int)msg.wParam, (int)msg.lParam);
    switch (msg.wParam) {
        case 3:
            ForgetRemovedAccounts();
            return 0;
        case 4:
            GetControllerInstance()->LoadDialRule(DIAL_RULE_REPLACE);
            return 1;
        case 6:
            GetControllerInstance()->LoadDialRule(DIAL_RULE_DIALNOW);
            return 1;
        case 18:
            GetControllerInstance()->LoadDialRule(DIAL_RULE_AREACODE);
            return 1;
        case 19:
            GetControllerInstance()->LoadDialRule(DIAL_RULE_BLOCKOUT);
            return 1;
        default:
            return 0;
    }
}

// The update is not done here but posted to another thread with its parameters unchanged, so this
// handler does not wait for it.
int CTalklogicManager::OnUpdateMsg(msgObject& msg) {
    TALK_INFO("OnUpdateMsg wparam[%d] lparam[%d]\n", (int)msg.wParam, (int)msg.lParam);
    if (msg.message != BROAD_MSG_UPDATE) return 0;
    msgPostMsgToThread(msgGetThreadByName("autoServer"), AUTOP_MSG_START, msg.wParam, msg.lParam);
    return 1;
}

int CTalklogicManager::ProcessPhoneMsg(msgObject& msg) {
    TALK_INFO("[Talk] Receive phone message[0x%x] wparam[%d] lparam[%d]\n", msg.message, (int)msg.wParam,
              (int)msg.lParam);
    switch (msg.message) {
        case PHONE_MSG_FOCUS_SESSION_ACTION: {
            CBaseSession* focused = CSessionManager::GetInstance()->GetFocusedSession();
            // The request is turned into a cancel action, as if it came from the screen. Without a
            // focused session the message still counts as handled.
            if (focused) {
                DataUI2Logic action;
                action.eAction = TALK_ACTION_CANCEL;
                action.wActionParam = 2;
                bool update = true;
                if (focused->OnActionEvent(&action, update) && update) UpdateWnd(UPDATE_DEFAULT);
            }
            return 1;
        }
        case PHONE_MSG_BT_HS_REDIAL:
            // Redials the last outgoing number on the account that was used for it.
            talkLogic_CallOut(CallLog_GetLastOutCall(), std::string(), CallLog_GetLastOutCallAccountID(),
                              nullptr);
            return 0;
        case PHONE_MSG_BT_HS_TERMINATED:
            talkLogic_ExitFocusSession();
            return 0;
        case CALLPARK_MSG_NOTIFY:
        case CALLPARK_MSG_PARK_FAILED:
            return ProcessCallParkNotifyMsg(msg);
        default:
            return 0;
    }
}

// Covers three cases: a failed park, a new or repeated notice when lParam is 1, and otherwise the
// removal of the account's notices.
int CTalklogicManager::ProcessCallParkNotifyMsg(msgObject& msg) {
    CSessionManager* sm = CSessionManager::GetInstance();
    if (msg.message == CALLPARK_MSG_PARK_FAILED) {
        auto* talk = dynamic_cast<CTalkRoutine*>(sm->FindRoutineByCallID((int)msg.wParam));
        // The call may have ended or left the talk routine by the time the failure arrives; then
        // there is nothing to show.
        if (talk) {
            std::string text = ExtraText(msg);
            talk->ParkFailed(text.c_str());
            UpdateWnd(UPDATE_DEFAULT);
        }
        return 1;
    }
    if (msg.lParam == 1) {
        if (EnterCallParkNotify(msg) == 1) UpdateWnd(UPDATE_DEFAULT);
        return 1;
    }
    int account = (int)msg.wParam;
    bool done = false;
    // Ending a session changes the list, so each pass finds one victim, leaves the walk, ends it
    // and starts over. The loop stops when a pass finds none.
    for (;;) {
        CSingleSession* victim = nullptr;
        for (CBaseSession* s : sm->GetSessionList()) {
            CSingleSession* single = Single(s);
            CBaseRoutine* r = single ? single->GetRoutine() : nullptr;
            if (r && r->GetRoutineState() == ROUTINE_PARK_NOTIFY && r->GetBindAccount() &&
                r->GetBindAccount()->GetAccountId() == account) {
                victim = single;
                break;
            }
        }
        if (!victim) break;
        victim->ExitSession(true, true);
        done = true;
    }
    if (done) UpdateWnd(UPDATE_DEFAULT);
    return 1;
}

// Returns 1 when a notice is shown or refreshed, which is the only result that makes the caller
// redraw. The other results are 0 for an unusable notice, 404 for an unknown account and a refuse
// code when no session can be added.
int CTalklogicManager::EnterCallParkNotify(msgObject& msg) {
    DataParkNotify notice;
    if (!msg.GetExtraData()) return 0;
    if (!DecodeParkNotify(msg.GetExtraData(), msg.GetExtraSize(), notice)) {
        TALK_WARNING("park notice of %d bytes does not decode, ignored\n", msg.GetExtraSize());
        return 0;
    }
    int accountId = (int)msg.wParam;
    CAccount* account = CAccountManager::GetInstance()->GetAccountByAccountId(accountId);
    if (!account) {
        TALK_INFO("Call income with invalid lineid(%d), Ignor.\n", accountId);
        return 404;
    }
    CSessionManager* sm = CSessionManager::GetInstance();
    // A repeated notice updates the account's notice instead of adding one.
    for (CBaseSession* s : sm->GetSessionList()) {
        CSingleSession* single = Single(s);
        CBaseRoutine* r = single ? single->GetRoutine() : nullptr;
        if (r && r->GetRoutineState() == ROUTINE_PARK_NOTIFY && r->GetBindAccount() == account) {
            // Running this step again with the new data refreshes the screen data of the existing
            // routine. The notice is a local variable, so the routine must take what it needs
            // before returning.
            static_cast<CParkNotifyRoutine*>(r)->AfterRoutineCreate(&notice);
            return 1;
        }
    }
    // Finished sessions and automatic redialling give way before the notice session is added.
    sm->ExitSession(IsFinishedRoutine);
    StopAutoRedial();
    CCallInfo* call = new CCallInfo;
    call->m_eCallType = CT_PARK_NOTIFY;
    call->m_tStartTime = (int)GetCurrentTick();
    // A notice has no call id of its own, so the account id takes that place.
    call->m_iCallId = accountId;
    call->m_pSipAccount = account;
    call->m_bIntercom = false;
    // A notice is no call: it writes no call log and keeps the redial memory.
    call->m_bWriteCallLog = false;
    CSingleSession* session = new CSingleSession;
    if (!sm->AddSession(session, nullptr)) {
        delete call;
        return GetRefuseCode("NormalRefuseCode");
    }
    if (!session->EnterRoutine(ROUTINE_PARK_NOTIFY, call, &notice, true)) {
        delete call;
        return 0;
    }
    m_bCallInIntercom = false;
    // The notice takes the focus only when nothing else is visible, so it does not cover a running
    // call.
    if (sm->GetSessionListSize(true) == 1) sm->SetFocusSession(session);
    ExitOtherModule();
    return 1;
}

// Offers the expiry to the manager's own timers first, then to the sessions in list order and last
// to the DSS key binder. The result is 1 as soon as one takes it.
int CTalklogicManager::OnTimer(UINT_PTR id) {
    bool update = true, handled = false;
    if (id == TimerId(m_iExitAllTimer)) {
        CancelExistAllSessionTimer();
        CSessionManager::GetInstance()->ExitAllSession(nullptr);
        handled = true;
    } else if (id == (UINT_PTR)&m_uDelayUpdate) {
        // The delayed redraw happens once: the timer is killed here, and the redraw itself comes
        // from the common exit below.
        m_uDelayUpdate = 0xFFFFFFFFu;
        timerKillThreadTimer(id);
        handled = true;
    } else {
        CSessionManager* sm = CSessionManager::GetInstance();
        // A session's timer may end sessions: the walk ends at the first taker.
        for (CBaseSession* s : sm->GetSessionList())
            if (s->OnTimer(id, update)) {
                handled = true;
                break;
            }
        if (!handled) {
            // The binder has no way to ask for a redraw, so its timers do not cause one.
            update = false;
            handled = CDsskeyBindManager::GetInstance()->OnTimer(id);
        }
    }
    if (handled && update) UpdateWnd(UPDATE_DEFAULT);
    return handled ? 1 : 0;
}

// Sends the focused session's data to the screen. In delay mode it only starts a 50 ms timer; the
// reason is not kept, and the later redraw uses UPDATE_DEFAULT.
void CTalklogicManager::UpdateWnd(UPDATE_REASON reason) {
    if (IsDelayUpdate()) {
        DelayUpdateUI(50);
        return;
    }
    DataLogic2UI data;
    data.eUpateReason = reason;
    GetDataToUI(data);
    TALK_INFO("[CSessionManager::UpdateWnd] SessionID:%d,UIName:%s\n", data.iSessionID,
              data.strSessionUIName.c_str());
    talkUI_UpdateWnd(&data);
}

void CTalklogicManager::DelayUpdateUI(unsigned int ms) {
    m_uDelayUpdate = ms;
    // The address of the field serves as the timer id, which OnTimer compares with.
    timerSetThreadTimer((UINT_PTR)&m_uDelayUpdate, (int)ms);
}

// Without a focused session, or with a hidden one, the data stays at its defaults, and UpdateWnd
// still passes it on.
void CTalklogicManager::GetDataToUI(DataLogic2UI& data) {
    CBaseSession* focused = CSessionManager::GetInstance()->GetFocusedSession();
    if (!focused || focused->IsHide()) return;
    focused->SetDataLogicToUI(data);
}

// Returns 0 and leaves the data alone when no session matches the account and index.
int CTalklogicManager::GetDataByAccountBlaIndex(int account, int index, DataLogic2UI& data) {
    CSingleSession* s = CSessionManager::GetInstance()->GetSessionByBLAIndex(account, index);
    return s ? s->SetDataLogicToUI(data) : 0;
}

void CTalklogicManager::ShowInfo(int code) {
    Error_Info info;
    info.iErrorCode = code;
    // Only code 0 brings its own text; other codes reach the screen with the number alone.
    if (code == 0) info.strErrorText = "The audio codecs is different, can\xA1\xAFt set up a conference!";
    talkUI_UpdateErrorInfo(&info);
}

// A null session means refresh in any case. A given session counts only if it has the focus, so
// background calls cannot change the lamps.
void CTalklogicManager::SetLight(CBaseSession* session) {
    CSessionManager* sm = CSessionManager::GetInstance();
    CBaseSession* focused = sm->GetFocusedSession();
    if (session && session != focused) return;
    // While the call centre queue lamp is in use it replaces the normal logic, and the early
    // return also skips the in-call, ringing and mute updates.
    if (CallCenter_IsACDOn() && ACD_GetAcdStatus() != 0 && Get_ACDType() == 2 &&
        CallCenter_IsEnableQueueStatusLightOn()) {
        if (ACD_GetQueueStatus().status == 2) {
            ledlamp::ledlamp_PostEvent(ledlamp::LAMP_EVENTTYPE_QUEUE, false);
            ledlamp::ledlamp_PostEvent(ledlamp::LAMP_EVENTTYPE_QUEUE_ALERT, true);
        } else {
            ledlamp::ledlamp_PostEvent(ledlamp::LAMP_EVENTTYPE_QUEUE, true);
        }
        return;
    }
    bool ringing = sm->IsSessionExist(IsRingingRoutine, nullptr, false);
    // A focused session that is still ringing does not count as in call.
    int inCall = focused && focused->GetSessionState() != SESSION_RINGING ? 2 : 0;
    // Applications hear of the in-call state only when it changes. Going from 0 to 2 skips the
    // first notice and sends 1; going from 2 to 0 sends 0 and skips the last.
    if (inCall != g_iLastInCall) {
        if (g_iLastInCall != 0) RirMsgHandler_NotifyApp(true, TALK_MSG_IN_CALL_CHANGED, 0, 0);
        g_iLastInCall = inCall;
        if (inCall != 0) RirMsgHandler_NotifyApp(true, TALK_MSG_IN_CALL_CHANGED, 1, 0);
    }
    // Unlike the in-call state, the ringing state is sent on each pass, changed or not.
    RirMsgHandler_NotifyApp(true, TALK_MSG_RINGING_EXIST_CHANGED, ringing ? 1 : 0, 0);
    ledlamp::ledlamp_PostEvent(ledlamp::LAMP_EVENTTYPE_MUTE, m_bMute);
}

void CTalklogicManager::SetExistAllSessionTimer() {
    // The field holds the period, 5000 ms, and also identifies the timer for OnTimer.
    m_iExitAllTimer = 5000;
    SetTimer(m_iExitAllTimer);
}

void CTalklogicManager::CancelExistAllSessionTimer() {
    CancelTimer(m_iExitAllTimer);
    m_iExitAllTimer = -1;
}

bool CTalklogicManager::IsNetworkAvailable() { return netIsNetworkReady(); }
void CTalklogicManager::ExitOtherModule() { UIManager_ReturnToIdle(false); }

void CTalklogicManager::StopAutoRedial() {
    // Sessions waiting to redial are ended before the redial manager itself is stopped.
    CSessionManager::GetInstance()->ExitSession(IsAutoRedialRoutine);
    GetAutoRedialManagerInstance()->StopAutoRedial(true);
}

// Gives null unless the focused session is a single call that is still in a dial routine.
CBaseRoutine* CTalklogicManager::GetDialRoutineFromCurrentSession() {
    CSingleSession* s = Single(CSessionManager::GetInstance()->GetFocusedSession());
    return s && IsDialRoutine(s->GetRoutine()) ? s->GetRoutine() : nullptr;
}

// Clears away half-made outgoing calls before a call is answered. The answered session and
// sessions under a host are spared.
void CTalklogicManager::ProcessBeforeAnswerCall(CSingleSession* session) {
    CSessionManager* sm = CSessionManager::GetInstance();
    for (;;) {
        CSingleSession* victim = nullptr;
        bool endCall = false;
        for (CBaseSession* s : sm->GetSessionList()) {
            CSingleSession* single = Single(s);
            if (!single || single == session || single->GetHostSession()) continue;
            if (IsDialRoutine(single->GetRoutine())) {
                victim = single;
                break;
            }
            if (IsConnectingRoutine(single->GetRoutine())) {
                victim = single;
                // A connecting call has already gone out and must be ended towards the network;
                // one still being dialled has nothing to hang up.
                endCall = true;
                break;
            }
        }
        if (!victim) return;
        // The exit changes the list, so the search starts again from the top until no such session
        // is left.
        victim->ExitSession(endCall, true);
    }
}

int CTalklogicManager::GetAmountOfSession(bool visibleOnly) {
    return CSessionManager::GetInstance()->GetSessionListSize(visibleOnly);
}
bool CTalklogicManager::IsMaxSessionNum() { return CSessionManager::GetInstance()->IsMaxSessionNum(); }
int CTalklogicManager::GetFocusedSessionIndex() {
    return CSessionManager::GetInstance()->GetFocusedIndexOfUnhideSession();
}
// Hands out a reference to the list and not a copy, so callers should finish with it before asking
// again.
std::list<DataLogic2UI>& CTalklogicManager::GetSessionData(int start, int count) {
    return CSessionManager::GetInstance()->GetSessionData(start, count);
}

// Returns 1 when a key was taken and 0 otherwise; it does not tell whether another action
// succeeded.
int CTalklogicManager::ProcessAction(int sessionId, DataUI2Logic* action) {
    if (!action) return 0;
    bool update = true, keyNotTaken = true, handled = false;
    CSessionManager* sm = CSessionManager::GetInstance();
    // For a focus change the target id is in the action parameter and sessionId is not looked at.
    if (action->eAction == TALK_ACTION_FOCUS_CHANGE) {
        int target = (int)action->wActionParam;
        if (!sm->IsFocusedSession(target)) {
            // Both steps are run into variables first, because joining them directly with || would
            // skip the switch whenever the first returned true.
            bool a = sm->ProcessBeforeSwitchSession();
            bool b = sm->SetFocusSessionByID(target);
            if (a || b) UpdateWnd(UPDATE_DEFAULT);
        }
        return 0;
    }
    CBaseSession* session = sm->GetSession(sessionId);
    if (!session) return 0;
    if (action->eAction == TALK_ACTION_KEYPRESS) {
        int key = (int)action->wActionParam;
        std::string text = action->pData ? *static_cast<std::string*>(action->pData) : std::string();
        handled = session->ProcessFuncKey(key, text, update, keyNotTaken);
        if (voice_IsChannelKey(key)) {
            // In call centre mode the hook keys stop here and do not change the voice channel.
            if (voice_IsCallCenterMode() && (key == VOICE_KEY_ONHOOK || key == VOICE_KEY_OFFHOOK)) return 1;
            // The function key may have ended the session: look it up again.
            session = sm->GetSession(sessionId);
            if (session) {
                bool channelUpdate = true;
                // The channel key is handled even when the function key was already taken, and its
                // own update flag keeps it from cancelling a redraw asked for before.
                bool channel = session->ProcessChannelKey(key, channelUpdate);
                handled = handled || channel;
                update = update || channelUpdate;
            }
        }
    } else {
        handled = session->OnActionEvent(action, update);
    }
    if (handled && update) UpdateWnd(UPDATE_DEFAULT);
    return keyNotTaken ? 0 : 1;
}

// Packs a key's request into a screen action, so sessions handle both through the same method. The
// data pointer is only passed along and must stay valid during the call.
bool CTalklogicManager::ProcessDsskeyAction(CBaseSession* session, TALK_ACTION_TYPE type, unsigned int wparam,
                                            int lparam, void* data) {
    if (!session) return false;
    DataUI2Logic action;
    action.eAction = type;
    action.wActionParam = wparam;
    action.lActionParam = lparam;
    action.pData = data;
    bool update = true;
    bool handled = session->OnActionEvent(&action, update);
    if (handled && update) UpdateWnd(UPDATE_DEFAULT);
    return handled;
}

// Asks the sources in order and stops at the first name found: local contacts, then the remote
// ones if the caller and the setting allow it, then the last directory if it is active. An empty
// string means no name.
std::string CTalklogicManager::GetNameFromContact(const char* number, bool searchRemote) {
    if (!number || !*number) return std::string();
    std::string name = Directory_GetContactNameByNumber(number);
    if (name.empty() && searchRemote && configParser_GetConfigInt("SearchNameFromRemoteSwitch") == 1)
        name = Directory_GetRemoteContactNameByNumber(number);
    if (name.empty() && configParser_GetConfigInt("BSFTActive") == 1) name = Directory_GetBstContactNameByNumber(number);
    return name;
}


// ---- handlers

int talk_ProcessTimer(msgObject& msg) {
    UINT_PTR id = (UINT_PTR)msg.wParam;
    // The delete manager sees each timer first; one that it takes never reaches the sessions.
    if (CDeleteManager::OnTimer(id)) return 1;
    return CTalklogicManager::GetInstance()->OnTimer(id);
}
int talk_ProcessSIPMsg(msgObject& msg) { return CTalklogicManager::GetInstance()->OnSIPMsg(msg); }
int talk_GetWorkStatus(msgObject& msg) {
    // Only visible sessions count, so a phone whose sole session is a hidden blind transfer
    // reports 1, idle.
    int idle = CSessionManager::GetInstance()->GetSessionListSize(true) <= 0 ? 1 : 0;
    msg.ReplyMessage(idle);
    return idle;
}
int talk_ProcessCableMSG(msgObject& msg) { return CTalklogicManager::GetInstance()->OnCableMSG(msg); }
int talk_ConfigChangeMSG(msgObject& msg) { return CTalklogicManager::GetInstance()->OnConfigChange(msg); }
int talk_ProcessUpdateMsg(msgObject& msg) { return CTalklogicManager::GetInstance()->OnUpdateMsg(msg); }
int talk_ProcessPhoneMsg(msgObject& msg) { return CTalklogicManager::GetInstance()->ProcessPhoneMsg(msg); }
