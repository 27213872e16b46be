// The session manager.
#include "SessionManager.h"

#include <strings.h>

#include "ActionUR/action_url_api.h"
#include "BeTransferredSession.h"
#include "DssKey/dsskey_api.h"
#include "DsskeyBindManager.h"
#include "LocalConfSession.h"
#include "MulticastPage.h"
#include "RingingRoutine.h"
#include "TalklogicManager.h"
#include "VoiceChannel/voice_api.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "config/config_parser.h"
#include "device/device.h"
#include "rir/rir_misc.h"
#include "talk_log.h"

namespace {
// The state SendSessionStatusChangeURL reported last. It starts as true, so a first check made
// while the phone is still idle sends nothing.
bool g_bIdleAnnounced = true;

// Null for a null pointer and for a session of another kind, so the result is tested before its
// routine or call is read.
CSingleSession* Single(CBaseSession* s) { return dynamic_cast<CSingleSession*>(s); }
// The calls a session stands for: a local conference counts its parties.
int CallCount(CBaseSession* s) {
    auto* conf = dynamic_cast<CLocalConfSession*>(s);
    return conf ? conf->GetCountOfConfParty() : 1;
}
// A session that is not single yields null, and most callers hand that straight on to predicates
// such as IsRingingRoutine.
const CBaseRoutine* RoutineOf(CBaseSession* s) {
    CSingleSession* single = Single(s);
    return single ? single->GetRoutine() : nullptr;
}

// Pages (type 5) and park notices (type 6) carry no SIP call id.
bool HoldsSipCallId(const CCallInfo* call) {
    // A null call holds no id either, so GetCallInfo() can be passed in unchecked.
    return call && call->m_eCallType != CT_MULTICAST && call->m_eCallType != CT_PARK_NOTIFY;
}
}  // namespace

// Goes through GetBaseSessionCallInfo, so hidden sessions, conference parties, pages and park
// notices all count as using their number. GetSessionByCallID is narrower: it passes over pages
// and park notices.
bool IsCallIdInUse(int callId) {
    for (CBaseSession* s : CSessionManager::GetInstance()->GetSessionList()) {
        CCallInfo* call = CSessionManager::GetInstance()->GetBaseSessionCallInfo(s);
        if (call && call->m_iCallId == callId) return true;
    }
    return false;
}

// Built on first use and kept until the program exits; the session list and the focus are
// therefore shared by all callers.
CSessionManager* CSessionManager::GetInstance() {
    static CSessionManager manager;
    return &manager;
}

// Counts list entries, not calls: a conference is one entry here, while CallCount gives its
// parties.
int CSessionManager::GetSessionListSize(bool visibleOnly) const {
    int n = 0;
    for (CBaseSession* s : m_listSession)
        if (!visibleOnly || !s->IsHide()) ++n;
    return n;
}

// Hidden sessions are found too. Null for an unknown id is what makes ResetFocusedByLastSessionID
// fall back to choosing by state.
CBaseSession* CSessionManager::GetSession(int sessionId) const {
    for (CBaseSession* s : m_listSession)
        if (s->GetSessionID() == sessionId) return s;
    return nullptr;
}

// Returns the top-level session that contains the call, not the party itself; FindRoutineByCallID
// gives the routine of the single session.
CBaseSession* CSessionManager::GetSessionByCallID(int callId) const {
    for (CBaseSession* s : m_listSession) {
        // A party is reached through its host, whose own GetSessionByCallID is asked when the walk
        // gets there.
        if (s->GetHostSession()) continue;
        CBaseSession* found = s->GetSessionByCallID(callId);
        if (!found) continue;
        CSingleSession* single = Single(found);
        // A page or park notice with the same number is no match. The walk goes on, so a SIP call
        // further down the list can still be found.
        if (single && !HoldsSipCallId(single->GetCallInfo())) continue;
        return s;
    }
    return nullptr;
}

// Fills ids with the visible sessions in list order and returns the focused one's index in it.
// With A, a hidden B and a focused C, ids holds A and C and the result is 1. The result is also 0
// when nothing visible is focused, so 0 alone does not prove that the first session has the focus.
int CSessionManager::GetAllSessionID(std::vector<int>& ids) const {
    ids.clear();
    int focused = 0;
    for (CBaseSession* s : m_listSession) {
        if (s->IsHide()) continue;
        if (s == m_pFocusedSession) focused = (int)ids.size();
        ids.push_back(s->GetSessionID());
    }
    return focused;
}

// Unlike GetAllSessionID, this tells a missing focus apart by returning -1.
int CSessionManager::GetFocusedIndexOfUnhideSession() const {
    if (!m_pFocusedSession) return -1;
    int n = 0;
    // A hidden focused session is counted behind every visible one.
    for (CBaseSession* s : m_listSession) {
        if (s->IsHide()) continue;
        if (s == m_pFocusedSession) return n;
        ++n;
    }
    return n;
}

// Returns a reference to a member that the next call clears and refills, so a caller that needs
// the data longer has to copy it. Positions count visible sessions only.
std::list<DataLogic2UI>& CSessionManager::GetSessionData(int start, int count) {
    m_listScreenData.clear();
    int n = GetSessionListSize(true);
    // A count of -1 means up to the end, and a count that runs past the end is cut. With 5 visible
    // sessions, start 3 and count 4, count becomes 2.
    if (count == -1 || start + count > n) count = n - start;
    // A start past the end fails here and leaves the list empty: with 5 sessions and start 6, the
    // line above has already made count -1.
    if (start >= 0 && count >= 0 && start < n && start + count <= n) {
        int i = 0;
        for (CBaseSession* s : m_listSession) {
            if (s->IsHide()) continue;
            if (i >= start && i < start + count) {
                DataLogic2UI data;
                s->SetDataLogicToUI(data);
                m_listScreenData.push_back(data);
            }
            ++i;
        }
    }
    return m_listScreenData;
}

// Takes over s in every case but null: it goes into the list or, when the session limit refuses
// it, is deleted. After false the caller must not touch s again. A null after, or one that is not
// in the list, puts s at the end.
bool CSessionManager::AddSession(CBaseSession* s, const CBaseSession* after) {
    if (!s) return false;
    // Conferences and be-transferred pairs skip the limit. EstablishLocalConf, for one, adds its
    // conference for calls that are already in the list.
    if (!IsLocalConfSession(s) && !IsBeTransferredSession(s) && IsMaxSessionNum()) {
        rirWarningMessage(0, "SessionManager", 68, "[TALK] Current Sessionlist is more than MAX_SESSION_NUM!");
        delete s;
        return false;
    }
    // Both counts are taken before the insertion and used after it as well: total == 1 means that
    // s becomes the second entry.
    int visible = GetSessionListSize(true), total = GetSessionListSize(false);
    if (total == 1)
        if (CSingleSession* only = Single(m_listSession.front())) only->StopHoldButUnstopSession();
    TALK_INFO("[TALK][CSessionManager::AddSession] Add pSession [ID:%d]\n", s->GetSessionID());
    auto pos = m_listSession.end();
    if (after)
        for (auto it = m_listSession.begin(); it != m_listSession.end(); ++it)
            if (*it == after) {
                pos = std::next(it);
                break;
            }
    m_listSession.insert(pos, s);
    // The voice channel is opened only when it is idle, so a channel already chosen stays as it
    // is. The backlight event registered here is withdrawn in DeleteSession, once no visible
    // session is left and switchIdle is set.
    if (visible == 0 || total == 1) {
        if (voice_GetCurrentChannel() == CHANNEL_IDLE) voice_SwitchChannel(CHANNEL_AUTO);
        backlight_RegisterEvent(3, true);
    }
    return true;
}

// Removes and destroys s, then either brings the phone back to idle or hands focus and line key to
// the sessions left. The result is true even when s was not in the list; only null gives false.
bool CSessionManager::DeleteSession(CBaseSession* s, bool switchIdle) {
    if (!s) return false;
    TALK_INFO("[TALK][CSessionManager::DeleteSession] start\n");
    int lastId = -1;
    // The focus is dropped before s is destroyed, so nothing called from here on finds a dying
    // session through it. The id of the session focused before s has to be read now, while s still
    // exists.
    if (s == m_pFocusedSession) {
        m_pFocusedSession = nullptr;
        lastId = s->GetLastSessionID();
    }
    CDsskeyBindManager* binder = CDsskeyBindManager::GetInstance();
    CDssKey* key = binder->GetDsskeyBySession(s, true);
    for (auto it = m_listSession.begin(); it != m_listSession.end(); ++it) {
        if (*it != s) continue;
        TALK_INFO("[TALK][CSessionManager::DeleteSession] delete pSession [ID:%d]\n", s->GetSessionID());
        // Runs while s is still whole and still in the list.
        s->BeforeDelSession();
        // A second look, for a key that the first lookup did not find but that is bound to s after
        // BeforeDelSession.
        if (!key) key = binder->GetDsskeyBySession(s, true);
        delete s;
        m_listSession.erase(it);
        break;
    }
    CTalklogicManager* tm = CTalklogicManager::GetInstance();
    if (GetSessionListSize(true) == 0) {
        // Ids start again only when no session at all is left. Hidden sessions still carry theirs,
        // and a restart could give the same id twice.
        if (m_listSession.empty()) CBaseSession::MyResetSessionID();
        // Without switchIdle the channel, the lamp, the backlight and the browser stay as they
        // are, even though no visible session remains.
        if (switchIdle) {
            voice_SwitchChannel(CHANNEL_IDLE);
            tm->SetLight(nullptr);
            backlight_RegisterEvent(3, false);
            xmlbrowser_HideXmlBrowser(false);
            voice_CloseEHS();
        }
        if (dsskey_IsNeedUpdateBlfList()) dsskey_QueryBlfList();
    } else {
        // The freed line key is lent again only now that its old binding is gone.
        ReBindLineDsskey(dynamic_cast<CDssKeyLine*>(key));
        // Deleting a session that was not focused leaves the focus alone. Otherwise it returns to
        // the session focused before, or to one picked by state when that one is gone.
        if (!m_pFocusedSession) ResetFocusedByLastSessionID(lastId, nullptr);
        if (m_pFocusedSession) m_pFocusedSession->RefreshSession();
        tm->SetLight(nullptr);
    }
    SendSessionStatusChangeURL(nullptr);
    // A waiting page may play now.
    CMulticastPage::GetInstance()->RestartWaitPage();
    TALK_INFO("[TALK][CSessionManager::DeleteSession] end\n");
    return true;
}

// Ends all sessions but keep; null ends them all. Ending one may remove others too, so each round
// searches again from the front instead of holding an iterator. The loop relies on ExitSession
// taking the victim off the list.
void CSessionManager::ExitAllSession(CBaseSession* keep) {
    for (;;) {
        CBaseSession* victim = nullptr;
        for (CBaseSession* s : m_listSession)
            if (s != keep) {
                victim = s;
                break;
            }
        if (!victim) return;
        victim->ExitSession(true, true);
    }
}

// Hidden sessions and sessions that are not single are left out. With skipSubs the parties of a
// host are left out as well.
bool CSessionManager::IsSessionExist(RoutineKind kind, CBaseSession* except, bool skipSubs) const {
    for (CBaseSession* s : m_listSession) {
        if (s->IsHide() || s == except) continue;
        CSingleSession* single = Single(s);
        if (!single || (skipSubs && single->GetHostSession())) continue;
        if (kind(single->GetRoutine())) return true;
    }
    return false;
}

// Unlike IsSessionExist, this reaches hidden sessions and parties too. The search restarts after
// each exit because the list may have changed.
void CSessionManager::ExitSession(RoutineKind kind) {
    for (;;) {
        CSingleSession* victim = nullptr;
        for (CBaseSession* s : m_listSession) {
            CSingleSession* single = Single(s);
            if (single && kind(single->GetRoutine())) {
                victim = single;
                break;
            }
        }
        if (!victim) return;
        victim->ExitSession(true, true);
    }
}

bool CSessionManager::IsFocusedSession(int sessionId) const {
    return m_pFocusedSession && m_pFocusedSession->GetSessionID() == sessionId;
}

// Tells the old session that it loses the focus before the new one gains it. False means that
// nothing was done: s is null or already has the focus.
bool CSessionManager::SetFocusSession(CBaseSession* s) {
    if (!s || m_pFocusedSession == s) {
        rirWarningMessage(0, "SessionManager", 368, "[TALK] pSession == NULL || m_pFocusedSession == pSession");
        return false;
    }
    if (m_pFocusedSession) m_pFocusedSession->OnFocusEvent(false);
    int index = 0;
    for (CBaseSession* it : m_listSession) {
        if (it == s) {
            FocusAt(s, index);
            return true;
        }
        ++index;
    }
    // A session outside the list does not get the focus; the first one allowed to have it is tried
    // instead, and the result is still true.
    app_log(TALK_LOG_MODULE, 4, "[Error] not find pSession in sessionlist!\n");
    SetFirstUnhideSessionFocused();
    return true;
}

// The index counts hidden sessions too, so it is not the position that GetSessionData or
// GetAllSessionID uses.
bool CSessionManager::SetFocusSession(int index) {
    if (index < 0 || index >= GetSessionListSize(false) || index == m_iFocusedIndex) return false;
    CBaseSession* s = *std::next(m_listSession.begin(), index);
    // True here says that the request was handled, not that the session at index got the focus.
    if (!s->IsAllowToSetAsFocused()) {
        SetFirstUnhideSessionFocused();
        return true;
    }
    if (m_pFocusedSession) m_pFocusedSession->OnFocusEvent(false);
    FocusAt(s, index);
    return true;
}

// The order matters. The old focus is recorded in s before the pointer is overwritten, and the
// pointer is set before OnFocusEvent, so that handlers already see s as focused. If the focus goes
// from session 3 to session 5, then 5 remembers 3, and deleting 5 leads back to 3.
void CSessionManager::FocusAt(CBaseSession* s, int index) {
    s->SetLastSessionID(m_pFocusedSession);
    m_pFocusedSession = s;
    s->OnFocusEvent(true);
    CTalklogicManager::GetInstance()->SetLight(nullptr);
    m_iFocusedIndex = index;
}

// False for an unknown id and also for the session that already has the focus.
bool CSessionManager::SetFocusSessionByID(int sessionId) {
    CBaseSession* s = GetSession(sessionId);
    return s && SetFocusSession(s);
}

// When no session may take the focus, it stays where it is.
void CSessionManager::SetFirstUnhideSessionFocused() {
    for (CBaseSession* s : m_listSession)
        if (s->IsAllowToSetAsFocused()) {
            TALK_INFO("[SetFirstUnhideSessionFocused] got it!\n");
            SetFocusSession(s);
            return;
        }
}

// Picks by state, in list order: the first session that is talking, ringing or dialling wins at
// once, then the first other talk session, such as a held one, then whatever else is allowed. With
// a held A and a ringing B, B gets the focus although A comes first.
void CSessionManager::ResetFocusedSession(CBaseSession* except) {
    if (m_listSession.empty()) return;
    CBaseSession *firstTalk = nullptr, *firstOther = nullptr;
    for (CBaseSession* s : m_listSession) {
        if (!s || !s->IsAllowToSetAsFocused() || s == except) continue;
        if (s->IsInTalking() || s->IsRingingSession() || s->IsDialSession()) {
            SetFocusSession(s);
            return;
        }
        // A second talk session may land in firstOther. That does no harm, as firstTalk is then
        // set and is preferred below.
        if (!firstTalk && s->IsTalkSession()) firstTalk = s;
        else if (!firstOther) firstOther = s;
    }
    // The last resort does not know except, so that session can still get the focus when it is the
    // only one allowed.
    if (firstTalk) SetFocusSession(firstTalk);
    else if (firstOther) SetFocusSession(firstOther);
    else SetFirstUnhideSessionFocused();
}

// The remembered session is taken even if it equals except, which counts only in the choice by
// state.
void CSessionManager::ResetFocusedByLastSessionID(int lastId, CBaseSession* except) {
    CBaseSession* last = GetSession(lastId);
    if (last && last->IsAllowToSetAsFocused()) SetFocusSession(last);
    else ResetFocusedSession(except);
}

// A focused session that cannot go to the background is ended instead. True tells the caller that
// this happened, so the list and the focus may have changed.
bool CSessionManager::ProcessBeforeSwitchSession() {
    if (m_pFocusedSession && !m_pFocusedSession->CanBeSetAsNoFocused()) {
        m_pFocusedSession->ExitSession(true, true);
        return true;
    }
    return false;
}

void CSessionManager::HoldAllSession(CBaseSession* except) {
    if (m_listSession.empty()) return;
    // A party given as except stands for its whole conference: the topmost host is spared in its
    // place.
    if (except && except->GetTopestHostSession()) except = except->GetTopestHostSession();
    // Holding may end sessions: the walk goes over a copy.
    std::list<CBaseSession*> copy = m_listSession;
    for (CBaseSession* s : copy) {
        if (s == except || s->GetHostSession()) continue;
        bool alive = false;
        for (CBaseSession* t : m_listSession) alive = alive || t == s;
        if (alive) s->HoldSession(true, 0, false);
    }
}

// True means that the session was on hold and was asked to resume.
bool CSessionManager::UnHoldSessionByID(int sessionId) {
    CBaseSession* s = GetSession(sessionId);
    if (!s || !s->IsInHold()) return false;
    s->HoldSession(false, 0, false);
    return true;
}

// Both sessions must be top-level, must allow a transfer and must have a call on the same account
// object; the accounts are compared by pointer.
bool CSessionManager::IsAllowTranTo(CBaseSession* a, CBaseSession* b) const {
    if (!a || !b || a == b || a->GetHostSession() || b->GetHostSession()) return false;
    if (!a->BeAllowTransferTo() || !b->BeAllowTransferTo()) return false;
    CCallInfo *ca = a->GetCallInfoAsSub(), *cb = b->GetCallInfoAsSub();
    return ca && cb && ca->m_pSipAccount == cb->m_pSipAccount;
}

// Without a focused session the result is 0, since IsAllowTranTo refuses null. The focused session
// never counts itself.
int CSessionManager::GetNumberOfAllowTranTo() const {
    int n = 0;
    for (CBaseSession* s : m_listSession)
        if (IsAllowTranTo(s, m_pFocusedSession)) ++n;
    return n;
}

// One session that cannot join is enough to refuse. Parties are skipped because their host already
// counts them: two plain calls give 2 and pass, a conference of two plus one more call gives 3 and
// is refused.
bool CSessionManager::IsAllowCreateLocalConf() const {
    int count = 0;
    for (CBaseSession* s : m_listSession) {
        if (s->GetHostSession()) continue;
        if (!s->IsAllowAddToConf()) return false;
        count += CallCount(s);
    }
    return count < 3;
}

// Returns -1 when nothing stands in the way, and is not strict with two entries or fewer. SRTP is
// tested first, so its code wins when both reasons apply.
int CSessionManager::GetConferenceErrorCode() const {
    if (GetSessionListSize(false) <= 2) return -1;
    if (GetSRTPSessionNum() > 0) return 2;
    if (GetCodecSessionNum("g722") > 0) return 1;
    return -1;
}

// Brings all top-level sessions under one conference, reusing an existing one, then moves a bound
// key and the focus to it. The checks come before any change, so a refusal there leaves sessions
// and bindings untouched.
bool CSessionManager::EstablishLocalConf(CBaseSession* s) {
    if (!s || !IsAllowCreateLocalConf()) return false;
    // With exactly two entries only the presence of both calls is checked; otherwise a conflict
    // found by GetConferenceErrorCode is shown to the user.
    if (GetSessionListSize(false) == 2) {
        CBaseSession* other = s->GetAnotherSession();
        if (Single(other) && (!other->GetCallInfoAsSub() || !s->GetCallInfoAsSub())) return false;
    } else {
        int code = GetConferenceErrorCode();
        if (code != -1) {
            CTalklogicManager::GetInstance()->ShowInfo(code);
            return false;
        }
    }
    CLocalConfSession* conf = nullptr;
    // Each failed cast sets conf back to null, so after the loop it is null unless a conference
    // was found.
    for (CBaseSession* it : m_listSession)
        if ((conf = dynamic_cast<CLocalConfSession*>(it))) break;
    if (!conf) {
        conf = new CLocalConfSession;
        if (!AddSession(conf, s)) return false;
    }
    CDsskeyBindManager* binder = CDsskeyBindManager::GetInstance();
    // Hiding a party refreshes its lamps, which reach other code: the walk goes over a copy.
    std::list<CBaseSession*> copy = m_listSession;
    for (CBaseSession* party : copy) {
        if (party == conf || party->GetHostSession()) continue;
        party->SetHostSession(conf);
        // The conference takes over the key of the first party that has one and notes whose it
        // was; the bindings of the remaining parties are deleted. With two calls on two line keys,
        // the first key now shows the conference and the second is free.
        if (!binder->GetDsskeyBySession(conf, true) && binder->GetDsskeyBySession(party, true)) {
            binder->ModifySession(party, conf);
            conf->SetBindDsskeySession(party->GetSessionID());
        } else {
            binder->DeleteBindBySession(party);
        }
    }
    // Called only after the parties have their host, and also for a conference that existed
    // before.
    conf->AfterSessionCreate();
    SetFocusSession(conf);
    binder->ProcessAfterBind(conf);
    return true;
}

// Brings back only hidden single sessions whose call is marked for a network conference; other
// hidden sessions stay hidden.
void CSessionManager::ShowSessionAddToConf() {
    for (CBaseSession* s : m_listSession) {
        CSingleSession* single = Single(s);
        if (single && single->IsHide() && single->GetCallInfo() && single->GetCallInfo()->m_bAddToNetworkConf)
            single->SetHide(false);
    }
}

// A visible conference weighs as many calls as it has parties, and hidden sessions are left out.
bool CSessionManager::IsMaxSessionNum() const {
    int n = 0;
    for (CBaseSession* s : m_listSession)
        if (!s->IsHide()) n += CallCount(s);
    return n > MAX_SESSION_NUM;
}

// The whole name is compared without regard to case, so "G722" counts for "g722". Hidden sessions
// and parties are included.
int CSessionManager::GetCodecSessionNum(const char* codec) const {
    if (!codec) return 0;
    int n = 0;
    for (CBaseSession* s : m_listSession) {
        CSingleSession* single = Single(s);
        CCallInfo* call = single ? single->GetCallInfo() : nullptr;
        if (call && strncasecmp(call->m_tVPMParam.szAudioEncodeCodec, codec,
                                sizeof call->m_tVPMParam.szAudioEncodeCodec) == 0)
            ++n;
    }
    return n;
}

// A call counts only when both directions have an SRTP setting; one direction alone is not enough.
int CSessionManager::GetSRTPSessionNum() const {
    int n = 0;
    for (CBaseSession* s : m_listSession) {
        CCallInfo* call = GetBaseSessionCallInfo(s);
        if (call && call->m_tVPMParam.szAudioSrtpEncode[0] && call->m_tVPMParam.szAudioSrtpDecode[0]) ++n;
    }
    return n;
}

// Relies on FocusAt having stored the previously focused session in the ringing one: the
// conference has to be where the focus came from.
bool CSessionManager::IsExistRingSessionInVideoConf() const {
    CSingleSession* focused = Single(m_pFocusedSession);
    if (!focused || !IsRingingRoutine(focused->GetRoutine())) return false;
    auto* conf = dynamic_cast<CLocalConfSession*>(GetSession(focused->GetLastSessionID()));
    return conf && conf->GetConfType() == 1 && conf->IsOneSessionTalkingAtLeast();
}

bool CSessionManager::IsTalkingSessionExist() const {
    for (CBaseSession* s : m_listSession)
        if (s->IsInTalking()) return true;
    return false;
}

// An empty list gives false, but a list with only hidden sessions gives true.
bool CSessionManager::IsAllSessionRinging() const {
    if (m_listSession.empty()) return false;
    for (CBaseSession* s : m_listSession)
        if (!s->IsHide() && !IsRingingRoutine(RoutineOf(s))) return false;
    return true;
}

// A visible session that is not single, such as a conference, makes this false whatever its own
// hold state.
bool CSessionManager::IsAllSessionHold() const {
    if (m_listSession.empty()) return false;
    for (CBaseSession* s : m_listSession)
        if (!s->IsHide() && (!Single(s) || !s->IsTalkSession() || !s->IsInHold())) return false;
    return true;
}

// The session named by sessionId may be in any state but must still be single if visible. When it
// is the only session, the result is true.
bool CSessionManager::IsAllOtherSessionHold(int sessionId) const {
    if (m_listSession.empty()) return false;
    for (CBaseSession* s : m_listSession) {
        if (s->IsHide()) continue;
        if (!Single(s)) return false;
        if (s->GetSessionID() != sessionId && !(s->IsTalkSession() && s->IsInHold())) return false;
    }
    return true;
}

// The first entry other than s decides alone, and a party is judged by its host.
bool CSessionManager::IsOnlyBeTransferInRingback(CBaseSession* s) const {
    for (CBaseSession* it : m_listSession) {
        if (it == s) continue;
        CBaseSession* top = it->GetHostSession() ? it->GetHostSession() : it;
        auto* pair = dynamic_cast<CBeTransferredSession*>(top);
        return pair && !pair->IsCurrentTalk();
    }
    return false;
}
// Hidden sessions are looked at as well; only except is passed over.
bool CSessionManager::IsUnignoredRingSessionExist(CSingleSession* except) const {
    for (CBaseSession* s : m_listSession) {
        auto* ringing = s == except ? nullptr : dynamic_cast<const CRingingRoutine*>(RoutineOf(s));
        if (ringing && !ringing->IsIgnored()) return true;
    }
    return false;
}

// Needs exactly two entries, hidden ones included; a third session makes it false.
bool CSessionManager::IsAnotherSessionParkNotify(int sessionId) const {
    if (m_listSession.size() != 2) return false;
    for (CBaseSession* s : m_listSession) {
        const CBaseRoutine* r = RoutineOf(s);
        if (s->GetSessionID() != sessionId && r && r->GetRoutineState() == ROUTINE_PARK_NOTIFY) return true;
    }
    return false;
}

// List order decides: only sessions ahead of before are asked, so a session can tell whether an
// earlier one already runs the tone. A null before searches the whole list.
bool CSessionManager::IsCallWaitingToneTimerExistBefore(CSingleSession* before) const {
    for (CBaseSession* s : m_listSession) {
        if (s == before) return false;
        auto* ringing = dynamic_cast<const CRingingRoutine*>(RoutineOf(s));
        if (ringing && ringing->BeTimerCallWaitingTone()) return true;
    }
    return false;
}

// Needs both the user's setting and a focused session that is a talk session.
bool CSessionManager::IsNeedPlayCallWaitingTone() const {
    return configParser_GetConfigInt("CallWaitingToneSwitch") != 0 && m_pFocusedSession &&
           m_pFocusedSession->IsTalkSession();
}

bool CSessionManager::IsIntercomCallExist() const {
    for (CBaseSession* s : m_listSession) {
        CSingleSession* single = Single(s);
        if (single && single->GetCallInfo() && single->GetCallInfo()->m_bIntercom) return true;
    }
    return false;
}

bool CSessionManager::BeHavePageOutCall() const {
    for (CBaseSession* s : m_listSession) {
        CSingleSession* single = Single(s);
        if (single && single->BePageOut()) return true;
    }
    return false;
}

// A dial screen or an open forward screen in focus is allowed at once. Otherwise one visible
// connecting call blocks a new one, unless it is a party of a host.
bool CSessionManager::IsAllowCreateNewCall() const {
    const CBaseRoutine* front = m_pFocusedSession ? RoutineOf(m_pFocusedSession) : nullptr;
    if (IsDialRoutine(front)) return true;
    // The forward screen of a ringing call dials the forward target.
    auto* ringing = dynamic_cast<const CRingingRoutine*>(front);
    if (ringing && ringing->IsInFWD()) return true;
    return !IsSessionExist(IsConnectingRoutine, nullptr, true);
}

CSingleSession* CSessionManager::GetFirstIncomingCallSession() const {
    for (CBaseSession* s : m_listSession)
        if (IsRingingRoutine(RoutineOf(s))) return Single(s);
    return nullptr;
}

CCallInfo* CSessionManager::GetIncomingCallInfo() const {
    CSingleSession* s = GetFirstIncomingCallSession();
    return s ? s->GetCallInfo() : nullptr;
}

// The display name is preferred and the plain name used when it is empty. On false, out keeps its
// old value.
bool CSessionManager::GetIncomingCallName(std::string& out) const {
    CCallInfo* call = GetIncomingCallInfo();
    if (!call) return false;
    out = call->m_tRemoteInfo.m_strDisplayName.empty() ? call->m_tRemoteInfo.m_strName
                                                        : call->m_tRemoteInfo.m_strDisplayName;
    return true;
}

int CSessionManager::GetAutoRedialSessionNum() const {
    int n = 0;
    for (CBaseSession* s : m_listSession)
        if (IsAutoRedialRoutine(RoutineOf(s))) ++n;
    return n;
}

// Parties are searched directly, so a call inside a conference yields its own routine.
CBaseRoutine* CSessionManager::FindRoutineByCallID(int callId) const {
    for (CBaseSession* s : m_listSession) {
        CSingleSession* single = Single(s);
        if (single && single->BeHaveThisCallID(callId) && HoldsSipCallId(single->GetCallInfo()))
            return single->GetRoutine();
    }
    return nullptr;
}

// Compares pointers, so a copy of a call's data finds nothing.
CBaseRoutine* CSessionManager::FindRoutineByCallInfo(CCallInfo* call) const {
    for (CBaseSession* s : m_listSession) {
        CSingleSession* single = Single(s);
        if (single && single->GetCallInfo() == call) return single->GetRoutine();
    }
    return nullptr;
}

// Null for a conference, which has no single call to speak for; its parties are list entries and
// are asked on their own.
CCallInfo* CSessionManager::GetBaseSessionCallInfo(CBaseSession* s) const {
    if (CSingleSession* single = Single(s)) return single->GetCallInfo();
    // A be-transferred pair speaks for the call it shows.
    if (IsBeTransferredSession(s) && s->IsTalkSession()) return s->GetCallInfoAsSub();
    return nullptr;
}

// When several calls share the account, the first in list order is returned; GetSessionByBLAIndex
// tells them apart.
CSingleSession* CSessionManager::GetFirstSessionByBLAAccount(int accountId) const {
    for (CBaseSession* s : m_listSession) {
        CSingleSession* single = Single(s);
        if (single && single->GetCallInfo() && single->GetCallInfo()->GetAccountID() == accountId) return single;
    }
    return nullptr;
}

CSingleSession* CSessionManager::GetSessionByBLAIndex(int accountId, int index) const {
    for (CBaseSession* s : m_listSession) {
        CSingleSession* single = Single(s);
        CCallInfo* call = single ? single->GetCallInfo() : nullptr;
        if (call && call->GetAccountID() == accountId && call->m_iBLAIndex == index) return single;
    }
    return nullptr;
}

// At most one page is restarted: the first talking one in list order, other than sessionId, whose
// talk state is 0.
bool CSessionManager::RestartOtherTalkPaging(int sessionId) {
    for (CBaseSession* s : m_listSession) {
        CSingleSession* single = Single(s);
        if (!single || s->GetSessionID() == sessionId || s->GetSessionState() != SESSION_TALKING ||
            !single->BeMulticastPage() || single->GetCallInfo()->m_iTalkState != 0)
            continue;
        TALK_INFO("Restart Other TalkPaging CallID[%d]\n", single->GetCallInfo()->m_iCallId);
        CMulticastPage::GetInstance()->StartPagingTalk(single->GetCallInfo()->m_pPageParam);
        return true;
    }
    return false;
}

// Lends the key to the first session of its account that AddBinder accepts and then stops. A party
// passes the key to its topmost host. Null is normal here: DeleteSession passes it when there was
// no key or the key is not a line key.
void CSessionManager::ReBindLineDsskey(CDssKeyLine* key) {
    if (!key) return;
    CDsskeyBindManager* binder = CDsskeyBindManager::GetInstance();
    for (CBaseSession* s : m_listSession) {
        CSingleSession* single = Single(s);
        if (!single || !single->GetCallInfo() || single->GetCallInfo()->GetAccountID() != key->GetRealBindAccount())
            continue;
        CBaseSession* target = single->GetTopestHostSession() ? single->GetTopestHostSession() : single;
        if (binder->AddBinder(target, key, true)) {
            binder->ProcessAfterBind(target);
            return;
        }
    }
}

// Reports only changes between idle and busy, and ringing still counts as idle. A call that rings
// in sends nothing, answering it sends 37, and deleting it as the last session sends 36.
void CSessionManager::SendSessionStatusChangeURL(CCallInfo* call) {
    CSessionManager* sm = GetInstance();
    bool idle = sm->GetSessionListSize(true) == 0 || sm->IsAllSessionRinging();
    if (idle == g_bIdleAnnounced) return;
    // Stored before the URL goes out, so a nested call during sending finds the state already
    // reported and does not send it twice.
    g_bIdleAnnounced = idle;
    if (idle) ActionUR_SendUrl(36);
    else if (call) call->SendActionURL(37, nullptr);
    else ActionUR_SendUrl(37);
}
