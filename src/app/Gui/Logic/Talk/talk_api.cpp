// Call control's flat entry points.
#include <vector>

#include "BaseSession.h"
#include "MulticastPage.h"
#include "RingingRoutine.h"
#include "SessionManager.h"
#include "TalkRoutine.h"
#include "TalklogicManager.h"
#include "talk_log.h"
#include "talklogic_api.h"

namespace {
CSessionManager* SM() { return CSessionManager::GetInstance(); }
CTalklogicManager* TM() { return CTalklogicManager::GetInstance(); }
}  // namespace

// Packs the loose arguments into one record on the stack, which lives only until ProcessAction
// returns. The data pointer is passed on as it is, and the result of ProcessAction goes back
// unchanged. No redraw is requested here.
int talkLogic_UIEvent(int sessionId, TALK_ACTION_TYPE action, unsigned int wparam, int lparam, void* data) {
    DataUI2Logic record;
    record.eAction = action;
    record.wActionParam = wparam;
    record.lActionParam = lparam;
    record.pData = data;
    return TM()->ProcessAction(sessionId, &record);
}

// Moves the focus one place round the ring of sessions and does nothing with fewer than two. With
// three sessions, forward from index 2 wraps to 0 and backward from 0 wraps to 2. A negative index
// also works: forward gives 0 and backward gives the last one.
void talkLogic_SwitchFocusSession(bool forward) {
    std::vector<int> ids;
    int index = SM()->GetAllSessionID(ids);
    int n = (int)ids.size();
    if (n <= 1) return;
    if (forward) index = index + 1 >= n ? 0 : index + 1;
    else index = index <= 0 ? n - 1 : index - 1;
    // Kept as two statements so that both calls run: joined in one || expression, a true first
    // result would skip the focus change. Either one succeeding is enough for a redraw.
    bool a = SM()->ProcessBeforeSwitchSession();
    bool b = SM()->SetFocusSessionByID(ids[(size_t)index]);
    if (a || b) TM()->UpdateWnd(UPDATE_DEFAULT);
}

// True means that something changed and was redrawn, not that the given session now has the focus.
// It returns false when fewer than two sessions are visible or the session is already focused.
bool talkLogic_SetFocusSessionByID(int sessionId) {
    if (SM()->GetSessionListSize(true) < 2 || SM()->IsFocusedSession(sessionId)) {
        TALK_WARNING("Not need set focus session !\n");
        return false;
    }
    bool a = SM()->ProcessBeforeSwitchSession();
    // Here a true result from the preparation step replaces the focus change, unlike in
    // talkLogic_SwitchFocusSession, where both are carried out.
    bool b = !a && SM()->SetFocusSessionByID(sessionId);
    if (!a && !b) return false;
    TM()->UpdateWnd(UPDATE_DEFAULT);
    return true;
}

int talkLogic_GetFocusedSessionID() {
    CBaseSession* s = SM()->GetFocusedSession();
    return s ? s->GetSessionID() : -1;
}

// An unknown id gives 0 rather than an error, so a caller that must tell the two apart has to
// check the id first.
int talkLogic_GetSessionStateBySessionID(int sessionId) {
    CBaseSession* s = SM()->GetSession(sessionId);
    return s ? s->GetSessionState() : 0;
}

// Takes a call id, not the session id that the focus functions use. An unknown id returns false
// without a redraw.
bool talkLogic_ExitSession(int callId) {
    CBaseSession* s = SM()->GetSessionByCallID(callId);
    if (!s) return false;
    s->ExitSession(true, true);
    TM()->UpdateWnd(UPDATE_DEFAULT);
    return true;
}

void talkLogic_ExitFocusSession() {
    CBaseSession* s = SM()->GetFocusedSession();
    if (!s) return;
    s->ExitSession(true, true);
    TM()->UpdateWnd(UPDATE_DEFAULT);
}

// Works on the session that owns the call, focused or not. True says that the session was found
// and asked to hold; the outcome of HoldSession is not examined.
bool talkLogic_HoldSession(int callId) {
    CBaseSession* s = SM()->GetSessionByCallID(callId);
    if (!s) return false;
    s->HoldSession(true, 0, false);
    TM()->UpdateWnd(UPDATE_DEFAULT);
    return true;
}

bool talkLogic_UnHoldSession(int callId) {
    CBaseSession* s = SM()->GetSessionByCallID(callId);
    if (!s) return false;
    s->HoldSession(false, 0, false);
    TM()->UpdateWnd(UPDATE_DEFAULT);
    return true;
}

// Looks through the sessions for a talk routine, so a call can count without having the focus;
// talkLogic_IsSessionInTalking judges by the focused session instead.
bool talkLogic_IsInTalk() { return SM()->IsSessionExist(IsTalkRoutine, nullptr, false); }
CCallInfo* talkLogic_GetIncomingCallInfo() { return SM()->GetIncomingCallInfo(); }
bool talkLogic_GetIncomingCallNum(std::string& out) { return SM()->GetIncomingCallName(out); }

// Both strings are written only on success. An unknown id, a session that is not a single one and
// a missing call record all end in the same false, because dynamic_cast passes null through.
bool talkLogic_GetRemoteInfoByCallID(int callId, std::string& user, std::string& server) {
    auto* s = dynamic_cast<CSingleSession*>(SM()->GetSessionByCallID(callId));
    CCallInfo* call = s ? s->GetCallInfo() : nullptr;
    if (!call) return false;
    user = call->m_tRemoteInfo.m_strName;
    server = call->m_tRemoteInfo.m_strServer;
    return true;
}

int talkLogic_GetDataByAccountBlaIndex(int accountId, int appearanceIndex, DataLogic2UI& out) {
    return TM()->GetDataByAccountBlaIndex(accountId, appearanceIndex, out);
}

int talklogic_GetNumberOfAllowTranTo() { return SM()->GetNumberOfAllowTranTo(); }

// The voice channel's questions about the calls.

bool talkLogic_SessionExist(bool ignoreAutoRedial) {
    int visible = SM()->GetSessionListSize(true);
    if (visible == 0) return false;
    // When redial sessions are to be ignored, at least one visible session must be of another
    // kind: 3 visible with 2 redialling gives true, 2 with 2 gives false.
    return !ignoreAutoRedial || SM()->GetAutoRedialSessionNum() != visible;
}

bool talkLogic_IsSessionInTalking() {
    if (SM()->GetSessionListSize(true) == 0) return false;
    auto* single = dynamic_cast<CSingleSession*>(SM()->GetFocusedSession());
    if (!single) return true;  // no focus, or a conference or transfer pair
    return IsTalkRoutine(single->GetRoutine());
}

bool talkLogic_IsAllSessionRinging() { return SM()->IsAllSessionRinging(); }

bool talkLogic_GetMuteStatus() { return TM()->GetMuteStatus(); }

// The routine is first checked to be a dial routine, and only then asked about the key; without a
// focused single session the answer is false.
bool talkLogic_IsPlayKeyDTMF(int key) {
    auto* single = dynamic_cast<CSingleSession*>(SM()->GetFocusedSession());
    return single && IsDialRoutine(single->GetRoutine()) && DialRoutinePlaysKeyDTMF(single->GetRoutine(), key);
}

// The outputs are fully set only when nothing has the focus. On other paths a value may stay as
// the caller left it, for example both when the focused session rings, no talk exists and there is
// no early media, so the caller must initialise them.
void talkLogic_GetTalkAndColorRingbackStatus(bool& talking, bool& colourRingback) {
    CBaseSession* focus = SM()->GetFocusedSession();
    if (!focus) {
        talking = false;
        colourRingback = false;
        return;
    }
    if (focus->IsTalkSession()) {
        talking = true;
        // A transferred session whose current call is not the talking one is reported as not
        // talking, and the ringback flag then comes from its sub call, or is false without one.
        if (IsBeTransferredSession(focus) && !BeTransferredIsCurrentTalk(focus)) {
            talking = false;
            CCallInfo* sub = focus->GetCallInfoAsSub();
            colourRingback = sub && sub->m_bEarlyMedia;
        }
    } else if (focus->IsRingingSession() && SM()->IsSessionExist(IsTalkRoutine, nullptr, false)) {
        // A ringing session has the focus while a talk exists elsewhere, so the phone still counts
        // as talking.
        talking = true;
    }
    auto* single = dynamic_cast<CSingleSession*>(focus);
    CCallInfo* call = single ? single->GetCallInfo() : nullptr;
    // Runs after the branches above and can only raise the flag, so it never clears a true set
    // earlier.
    if (call && call->m_bEarlyMedia) colourRingback = true;
}

// Incoming calls.

namespace {
// Null at any stage, from a missing session to a routine of another type, comes out as null, so
// callers need a single check.
CRingingRoutine* RingingOf(CBaseSession* s) {
    auto* single = dynamic_cast<CSingleSession*>(s);
    return single ? dynamic_cast<CRingingRoutine*>(single->GetRoutine()) : nullptr;
}
}  // namespace

// No redraw: the talk screen comes with the talk routine.
bool talkLogic_AnswerCall(int callId) {
    CRingingRoutine* r = RingingOf(SM()->GetSessionByCallID(callId));
    return r && r->AnswerIncomingCall(true, -1);
}

bool talkLogic_AcceptIncomingCall() {
    CRingingRoutine* r = RingingOf(SM()->GetFocusedSession());
    return r && r->AnswerIncomingCall(true, -1);
}

bool talkLogic_IsSessionCallIncoming() { return RingingOf(SM()->GetFocusedSession()) != nullptr; }

bool talkLogic_IsSessionPlayingRing() {
    CRingingRoutine* r = RingingOf(SM()->GetFocusedSession());
    return r && r->IsPlayingRing();
}

// Multicast paging.

int talkLogic_CallPagingOut(const std::string& label, const std::string& address, CDssKeyBindSession* key) {
    return CMulticastPage::GetInstance()->CallPageOut(label, address, key);
}
int talkLogic_RestartWaitPaging() { return CMulticastPage::GetInstance()->RestartWaitPage(); }
int talkLogic_PagingTalkSwitch(int callId, bool start) {
    return CMulticastPage::GetInstance()->PagingTalkSwitch(callId, start);
}

namespace {
// Gives the talk routine of the focused single session, or null if any part of that does not hold.
CTalkRoutine* FocusedTalk() {
    auto* s = dynamic_cast<CSingleSession*>(SM()->GetFocusedSession());
    return s ? dynamic_cast<CTalkRoutine*>(s->GetRoutine()) : nullptr;
}
}  // namespace

// An empty number is dropped before the focus is even looked up, so it changes nothing.
void talkLogic_BlindTransfer(const std::string& number) {
    CTalkRoutine* talk = number.empty() ? nullptr : FocusedTalk();
    if (!talk) return;
    // Reached only once a talk routine is found, so a request that cannot go ahead puts no call on
    // hold.
    SM()->HoldAllSession(nullptr);
    talk->BlindTransfer(number);
    TM()->UpdateWnd(UPDATE_DEFAULT);
}

bool talkLogic_BlindTransfer(int callId, const char* number) {
    // The session holding the id: a conference or a pair never transfers.
    auto* single = dynamic_cast<CSingleSession*>(SM()->GetSessionByCallID(callId));
    auto* talk = single ? dynamic_cast<CTalkRoutine*>(single->GetRoutine()) : nullptr;
    if (!talk) return false;
    // A std::string must not be built from a null pointer, hence the empty string. Unlike the
    // overload for the focused session, this one passes an empty number on and does not hold the
    // other sessions.
    talk->BlindTransfer(number ? number : "");
    TM()->UpdateWnd(UPDATE_DEFAULT);
    return true;
}

// Has the same guards as the blind transfer of the focused session, but neither holds sessions nor
// redraws here; the rest is left to EstablishAttendedSession.
void talkLogic_AttendedTransfer(const std::string& number) {
    CTalkRoutine* talk = number.empty() ? nullptr : FocusedTalk();
    if (talk) talk->EstablishAttendedSession(number);
}
