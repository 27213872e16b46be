// Key binding.
#include "DsskeyBindManager.h"

#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "BaseSession.h"
#include "LocalConfSession.h"
#include "DssKey/dsskey_api.h"
#include "SessionManager.h"
#include "rir/rir_timer.h"
#include "talk_log.h"

// Ties call sessions to the keys that show them, with up to two keys per session, and sets those
// keys' lamps and status from the state of the call. Bindings live in one list that is searched by
// session or by key; neither sessions nor keys are owned here. Changing a binding does not by
// itself light a key: the caller queues the session with ProcessAfterBind(session), and the timer
// then works off the queue through OnTimer. A replaced session or key keeps the rest of its
// binding, so a conference can take over a party's keys and hand them back.
CDsskeyBindManager* CDsskeyBindManager::GetInstance() {
    static CDsskeyBindManager manager;
    return &manager;
}

// The timer is known by the address of a member, so it has to stop before that member is gone.
CDsskeyBindManager::~CDsskeyBindManager() { timerKillThreadTimer((UINT_PTR)&m_vecRefresh); }

// The iterator is meaningful only after a true result; for a null session it is not even set.
bool CDsskeyBindManager::FindItemBySession(BindList::iterator& it, const CBaseSession* session) {
    if (!session) return false;
    for (it = m_listBind.begin(); it != m_listBind.end(); ++it)
        if (it->first == session) return true;
    return false;
}

// The null check matters here: most lookups would otherwise match a binding whose other place is
// simply empty.
bool CDsskeyBindManager::FindItemByDsskey(BindList::iterator& it, const CDssKey* key) {
    if (!key) return false;
    for (it = m_listBind.begin(); it != m_listBind.end(); ++it)
        if (it->second.pFirstKey == key || it->second.pSecondKey == key) return true;
    return false;
}

// The first key for a session creates its binding, and a later one may only fill the place that is
// still empty. An occupied place is refused, even for the same key, so a key must be released
// before another takes over. Lamps stay as they are until ProcessAfterBind is called.
bool CDsskeyBindManager::AddBinder(CBaseSession* session, CDssKeyBindSession* key, bool first) {
    if (!session || !key) {
        TALK_INFO("Dsskey:: AddBinder failed, object is null\n");
        return false;
    }
    BindList::iterator it;
    if (!FindItemBySession(it, session)) {
        DsskeyBindData data;
        (first ? data.pFirstKey : data.pSecondKey) = key;
        m_listBind.emplace_back(session, data);
        return true;
    }
    CDssKeyBindSession*& place = first ? it->second.pFirstKey : it->second.pSecondKey;
    if (place) {
        TALK_WARNING("Dsskey:: AddBinder failed, dsskey is already exist\n");
        return false;
    }
    place = key;
    return true;
}

// Picks a line key of the account that no call uses yet. With none free the session stays unbound
// and the result is false.
bool CDsskeyBindManager::AddBinder(CBaseSession* session, CAccount* account) {
    if (!session || !account) return false;
    CDssKeyBindSession* key = GetDsskeyManagerInstance()->GetUnboundLineDsskey(account);
    return key && AddBinder(session, key, true);
}

bool CDsskeyBindManager::DeleteBindBySession(CBaseSession* session) {
    if (!session) return false;
    TALK_INFO("CDsskeyBindManager::DeleteBindBySession\n");
    BindList::iterator it;
    if (!FindItemBySession(it, session)) return false;
    // The keys are copied and the binding erased before they are told, so a lookup made from
    // inside ProcessUnbindDsskey no longer finds this session.
    DsskeyBindData data = it->second;
    m_listBind.erase(it);
    if (data.pFirstKey) data.pFirstKey->ProcessUnbindDsskey();
    if (data.pSecondKey) data.pSecondKey->ProcessUnbindDsskey();
    return true;
}

bool CDsskeyBindManager::DeleteBindByDsskey(CDssKey* key) {
    BindList::iterator it;
    if (!FindItemByDsskey(it, key)) return false;
    // Only this key's place is cleared: the call's other key stays bound and lit.
    if (it->second.pFirstKey == key) it->second.pFirstKey = nullptr;
    if (it->second.pSecondKey == key) it->second.pSecondKey = nullptr;
    // Read before the erase below, which invalidates the iterator. If the other key remains, its
    // session is queued so that the lamp is worked out again.
    CBaseSession* session = it->first;
    if (!it->second.pFirstKey && !it->second.pSecondKey)
        m_listBind.erase(it);
    else
        ProcessAfterBind(session);
    // Just line keys are told here; other kinds lose the binding without a call. The key is still
    // used at this point, so it must be alive when passed in.
    if (auto* line = dynamic_cast<CDssKeyLine*>(key)) line->ProcessUnbindDsskey();
    return true;
}

// Both keys move together and the entry goes to the end of the list. No refresh is queued, so a
// caller that wants the lamps to follow the new session must ask for it.
bool CDsskeyBindManager::ModifySession(CBaseSession* oldSession, CBaseSession* newSession) {
    BindList::iterator it;
    if (!newSession || !FindItemBySession(it, oldSession)) return false;
    DsskeyBindData data = it->second;
    m_listBind.erase(it);
    m_listBind.emplace_back(newSession, data);
    return true;
}

bool CDsskeyBindManager::ModifyDsskey(CDssKey* oldKey, CDssKeyBindSession* newKey, bool first) {
    BindList::iterator it;
    if (!newKey || !FindItemByDsskey(it, oldKey)) return false;
    std::pair<CBaseSession*, DsskeyBindData> item = *it;
    (first ? item.second.pFirstKey : item.second.pSecondKey) = newKey;
    // The pair was copied first because erasing ends the life of the list element that the
    // iterator points to.
    m_listBind.erase(it);
    m_listBind.push_back(item);
    return true;
}

CDssKey* CDsskeyBindManager::GetDsskeyBySession(CBaseSession* session, bool first) {
    BindList::iterator it;
    if (!FindItemBySession(it, session)) return nullptr;
    return first ? it->second.pFirstKey : it->second.pSecondKey;
}

CBaseSession* CDsskeyBindManager::GetSessionByDsskey(const CDssKey* key) {
    BindList::iterator it;
    return FindItemByDsskey(it, key) ? it->first : nullptr;
}

// A party inside a conference has no binding of its own to show: the conference holds the keys.
// Only the party whose session id the conference remembers gets the conference's first key, and
// the other parties get null.
CDssKey* CDsskeyBindManager::GetHostDsskeyBySession(CBaseSession* session) {
    CBaseSession* host = session ? session->GetTopestHostSession() : nullptr;
    if (auto* conf = dynamic_cast<CLocalConfSession*>(host))
        return session->GetSessionID() == conf->GetBindDsskeySessionID() ? GetDsskeyBySession(conf, true) : nullptr;
    if (IsBeTransferredSession(host)) return GetDsskeyBySession(host, true);
    return nullptr;
}

void CDsskeyBindManager::ProcessAfterBind(CBaseSession* session) {
    if (!session) return;
    // The id is queued rather than the pointer, because the session may be deleted before the
    // timer fires; the lookup by id then finds nothing and the entry is skipped.
    m_vecRefresh.push_back(session->GetSessionID());
    timerSetThreadTimer((UINT_PTR)&m_vecRefresh, 1);
}

void CDsskeyBindManager::ProcessAfterBind() {
    CSessionManager* sm = CSessionManager::GetInstance();
    // Lamp calls reach other code; the queue is worked off from a copy.
    std::vector<int> ids;
    ids.swap(m_vecRefresh);
    for (int id : ids) {
        CBaseSession* session = sm->GetSession(id);
        BindList::iterator it;
        // Either the call has ended or its keys were released since it was queued.
        if (!session || !FindItemBySession(it, session)) continue;
        // A copy, since the lamp and status calls below may change the list and invalidate the
        // iterator.
        DsskeyBindData data = it->second;
        // These values stand for a call that is neither talking nor ringing. A held call ends up
        // with lamp 10 and DS_SESSION_HOLD, a ringing one with lamp 9, flashing, and
        // DS_SESSION_CALL_IN.
        int lamp = 1, status = DS_SESSION_NORMAL_USING;
        bool flash = false;
        if (session->IsTalkSession()) {
            bool hold = session->IsInHold();
            lamp = hold ? 10 : 1;
            status = hold ? DS_SESSION_HOLD : DS_SESSION_TALK;
        } else if (session->IsRingingSession()) {
            lamp = 9;
            flash = true;
            status = DS_SESSION_CALL_IN;
        }
        if (CDssKeyBindSession* first = data.pFirstKey) {
            if (session->IsHide()) {
                first->LightCtrl(0, false);
            } else {
                int state = session->GetSessionState();
                // The session state takes precedence over the status found above: 1 and 2 show as
                // dialling, 6 to 9 as calling out, and other states keep the talk, hold or ringing
                // status.
                Dsskey_Status keyStatus = state == 1 || state == 2                           ? DS_SESSION_DIAL
                                          : state == 6 || state == 7 || state == 8 || state == 9 ? DS_SESSION_CALL_Out
                                                                                                 : (Dsskey_Status)status;
                first->SetTalkStatus(keyStatus);
                auto* line = dynamic_cast<CDssKeyLine*>(first);
                CAccount* account =
                    line ? CAccountManager::GetInstance()->GetAccountByAccountId(line->GetRealBindAccount()) : nullptr;
                // A first key that is no line key has no account here, so its lamp is left alone
                // although its status was set. The same goes for accounts whose BLA type is 1.
                if (account && account->GetBLAType() != 1) {
                    TALK_INFO("dsskeyUI_TurnOnLight iDssKeyID=%d eLight=%d\n", first->GetDsskeyID(), lamp);
                    first->LightCtrl(lamp, flash);
                }
                if (line) line->UpdateLineStatus((LINE_STATE)10);
            }
        }
        if (CDssKeyBindSession* second = data.pSecondKey) {
            if (session->IsHide()) {
                second->LightCtrl(0, false);
                second->SetTalkStatus(DS_SESSION_HOLD);
            } else {
                // A key whose state comes from the remote side keeps its lamp; its status is still
                // updated.
                if (!second->IsStatusCtrlByRemote()) second->LightCtrl(lamp, flash);
                second->SetTalkStatus(DS_SESSION_NORMAL_USING);
            }
        }
    }
    // A lamp call may have queued a session meanwhile. The timer then keeps running and the next
    // tick handles it; stopping it regardless would leave that entry waiting.
    if (m_vecRefresh.empty()) timerKillThreadTimer((UINT_PTR)&m_vecRefresh);
}

bool CDsskeyBindManager::OnTimer(UINT_PTR id) {
    if (id != (UINT_PTR)&m_vecRefresh) return false;
    ProcessAfterBind();
    return true;
}
