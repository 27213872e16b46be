/*
 * Keeps one table of appearance states per shared-line account and turns it into lamp states for
 * the line keys. A notification text resets the table, refills it together with the list of
 * appearances worth showing, then updates the lamps and an open status menu. Appearance indexes
 * are 1-based throughout, while the array behind them starts at 0. Lookups combine this table with
 * the phone's own sessions, which carry the same appearance index. The caller data list has its
 * own lifetime: a notification leaves it alone, and UpDateCallInList trims it against the listed
 * appearances.
 */
#include "SCAStatusManager.h"

#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "DssKey/DssKeyManager.h"
#include "DssKey/dsskey_api.h"
#include "SCACallInfo.h"
#include "SCAManager.h"
#include "Talk/DsskeyBindManager.h"
#include "Talk/SessionManager.h"
#include "rir/rir_misc.h"

namespace sca {

namespace {

constexpr int kLogModule = 53;
// The table starts with this many slots and grows by the same amount.
constexpr int kStep = 25;

struct StatusRow {
    BLF_STATUS_CODE status;
    int priority;
    int lightType;
};
// Columns are status, priority and light type. Priorities are compared with a strict less-than, so
// alerting (2) beats active (7), and a private hold (5) beats a plain hold (6).
// CN_BLA_STATUS_UNKOWN has no row on purpose of the lookups below: it falls back to priority 1000
// and light type 0, the same as idle.
constexpr StatusRow kRows[] = {
    {CN_BLA_STATUS_IDLE, 1000, 0},        {CN_BLA_STATUS_SEIZED, 1, 2},       {CN_BLA_STATUS_PROGRESSING, 8, 2},
    {CN_BLA_STATUS_ALERTING, 2, 5},       {CN_BLA_STATUS_ACTIVE, 7, 2},       {CN_BLA_STATUS_HELD, 6, 7},
    {CN_BLA_STATUS_HELD_PRIVATE, 5, 7},    {CN_BLA_STATUS_BRIDGE_ACTIVE, 3, 2}, {CN_BLA_STATUS_BRIDGE_HELD, 4, 15},
};

const StatusRow* Row(int status) {
    for (const StatusRow& r : kRows)
        if (r.status == status) return &r;
    return nullptr;
}

// A range test, so it depends on the numeric order of the enum: a status added between these two
// values becomes listed as well.
bool Listable(int status) { return status >= CN_BLA_STATUS_ALERTING && status <= CN_BLA_STATUS_BRIDGE_HELD; }

}  // namespace

int SCAStatusPriority(int status) {
    const StatusRow* r = Row(status);
    return r ? r->priority : 1000;
}

int SCAStatusLightType(int status) {
    const StatusRow* r = Row(status);
    return r ? r->lightType : 0;
}

CSCAStatusManager::~CSCAStatusManager() {
    ClearListed();
    ClearCallIn();
    delete[] m_peAppearanceStatus;
}

// The pointer returns to null so that the list can be cleared repeatedly; AddCallInInfo allocates
// a new one on demand.
void CSCAStatusManager::ClearCallIn() {
    if (!m_pCallInList) return;
    for (SCA_CallIn_Info* info : *m_pCallInList) delete info;
    delete m_pCallInList;
    m_pCallInList = nullptr;
}

void CSCAStatusManager::ClearListed() {
    for (SCA_Info* info : m_listScaInfo) delete info;
    m_listScaInfo.clear();
}

// May be called again for another account, as old states, listed records and caller data are all
// dropped. The slots start as unknown rather than idle, which makes GetFirstFreeIndex answer 0
// until states arrive.
void CSCAStatusManager::InitBSSCAManager(int account) {
    m_iAccount = account;
    delete[] m_peAppearanceStatus;
    m_iAppearanceNum = kStep;
    m_peAppearanceStatus = new BLF_STATUS_CODE[kStep];
    for (int i = 0; i < kStep; ++i) m_peAppearanceStatus[i] = CN_BLA_STATUS_UNKOWN;
    ClearListed();
    ClearCallIn();
}

// New slots are idle, not unknown, because they are added once an index beyond the table is
// wanted. The old array is copied before it is freed.
void CSCAStatusManager::Grow() {
    BLF_STATUS_CODE* grown = new BLF_STATUS_CODE[m_iAppearanceNum + kStep];
    for (int i = 0; i < m_iAppearanceNum + kStep; ++i)
        grown[i] = i < m_iAppearanceNum ? m_peAppearanceStatus[i] : CN_BLA_STATUS_IDLE;
    delete[] m_peAppearanceStatus;
    m_peAppearanceStatus = grown;
    m_iAppearanceNum += kStep;
}

// Index 60 on a table of 25 grows it twice, to 75 slots, and is stored in slot 59. An index
// outside the permitted range is dropped without a change.
void CSCAStatusManager::SetStatus2Array(int index, BLF_STATUS_CODE status) {
    app_log(kLogModule, 6, "CSCAStatusManager::SetStatus2Array index(%d) m_iAppearanceNum(%d)\n", index,
            m_iAppearanceNum);
    // The reader bounds the index, so growth is bounded too.
    if (index < 1 || index > kMaxAppearanceIndex) return;
    while (index > m_iAppearanceNum) Grow();
    m_peAppearanceStatus[index - 1] = status;
}

bool CSCAStatusManager::ParseSCANotify(const char* text, size_t size) {
    if (!text || !size || !*text) return false;
    // This frees the listed records, so pointers obtained from GetScaInfoByIndex or
    // GetFirstInfoByStatus do not survive a notification.
    ClearListed();
    // An appearance the text does not mention counts as idle. This also ends the unknown state
    // that follows initialisation.
    for (int i = 0; i < m_iAppearanceNum; ++i) m_peAppearanceStatus[i] = CN_BLA_STATUS_IDLE;
    for (const CallInfoAppearance& a : ReadCallInfo(text, size)) {
        SetStatus2Array(a.index, a.status);
        if (!Listable(a.status)) continue;
        SCA_Info* info = new SCA_Info;
        info->index = a.index;
        info->display = a.display.c_str();
        info->uri = a.uri.c_str();
        info->status = a.status;
        m_listScaInfo.push_back(info);
        app_log(kLogModule, 6, "[SCA] Add ScaInfo: index[%d] status[%d] display[%s] uri[%s]\n", a.index, a.status,
                a.display.c_str(), a.uri.c_str());
    }
    // Lamps and menu come last because both read the finished table and list.
    UpDateLightInfo();
    CSCAManager::GetInstance()->FlashShowMenu(m_iAccount);
    return true;
}

BLF_STATUS_CODE CSCAStatusManager::GetStatusByIndex(int index) const {
    for (int i = 0; i < m_iAppearanceNum; ++i)
        app_log(kLogModule, 7, "m_peAppearanceStatus[%d] = [%d]\n", i, m_peAppearanceStatus[i]);
    app_log(kLogModule, 6, "CSCAStatusManager::GetStatusByIndex(%d) m_iAppearanceNum(%d)\n", index, m_iAppearanceNum);
    return index >= 1 && index <= m_iAppearanceNum ? m_peAppearanceStatus[index - 1] : CN_BLA_STATUS_UNKOWN;
}

// Does not reserve the slot: a second call returns the same index until SetStatus2Array changes
// its state.
int CSCAStatusManager::GetFirstFreeIndex() {
    for (int i = 0; i < m_iAppearanceNum; ++i)
        app_log(kLogModule, 7, "m_peAppearanceStatus[%d] = [%d]\n", i, m_peAppearanceStatus[i]);
    // Slot 0 still being unknown is the sign that no states have been applied yet.
    if (!m_peAppearanceStatus || m_peAppearanceStatus[0] == CN_BLA_STATUS_UNKOWN) return 0;
    for (int i = 0; i < m_iAppearanceNum; ++i)
        if (m_peAppearanceStatus[i] == CN_BLA_STATUS_IDLE) return i + 1;
    // With all 25 slots busy the answer is 26. The value is taken before Grow, which changes
    // m_iAppearanceNum and makes that slot idle.
    const int next = m_iAppearanceNum + 1;
    Grow();
    return next;
}

void CSCAStatusManager::SetFreeIndex(int index) {
    if (index >= 1 && index <= m_iAppearanceNum) m_peAppearanceStatus[index - 1] = CN_BLA_STATUS_IDLE;
}

// Starts from idle at priority 1000, so unknown slots never replace it. Active (7) together with
// held (6) gives held.
BLF_STATUS_CODE CSCAStatusManager::GetHighSCAStatus() const {
    BLF_STATUS_CODE high = CN_BLA_STATUS_IDLE;
    for (int i = 0; i < m_iAppearanceNum; ++i)
        if (SCAStatusPriority(m_peAppearanceStatus[i]) < SCAStatusPriority(high)) high = m_peAppearanceStatus[i];
    return high;
}

// A list holding nothing but private holds does not count as something to show.
bool CSCAStatusManager::BeShowSharedCalls() const {
    for (const SCA_Info* info : m_listScaInfo)
        if (info->status != CN_BLA_STATUS_HELD_PRIVATE) return true;
    return false;
}

const SCA_Info* CSCAStatusManager::GetScaInfoByIndex(int index) const {
    for (const SCA_Info* info : m_listScaInfo)
        if (info->index == index) return info;
    return nullptr;
}

const SCA_Info* CSCAStatusManager::GetFirstInfoByStatus(BLF_STATUS_CODE status) const {
    for (const SCA_Info* info : m_listScaInfo)
        if (info->status == status) return info;
    return nullptr;
}

CSingleSession* CSCAStatusManager::SessionAt(int index) const {
    return CSessionManager::GetInstance()->GetSessionByBLAIndex(m_iAccount, index);
}

// A matching state alone is not enough, since the appearance may belong to a call on another
// phone; the search goes on until a slot also has a local session.
CSingleSession* CSCAStatusManager::GetSessionBySCAStatus(BLF_STATUS_CODE status) const {
    for (int i = 1; i <= m_iAppearanceNum; ++i)
        if (m_peAppearanceStatus[i - 1] == status)
            if (CSingleSession* session = SessionAt(i)) return session;
    return nullptr;
}

bool CSCAStatusManager::IsSessionExistBySCAAccount() const {
    for (int i = 1; i <= m_iAppearanceNum; ++i)
        if (SessionAt(i)) return true;
    return false;
}

// The result stays unknown when the account is missing, when it has no call here, or when its
// calls sit on idle appearances, because priority 1000 does not beat 1000.
BLF_STATUS_CODE CSCAStatusManager::GetHighSCAStatusInPhone() const {
    BLF_STATUS_CODE high = CN_BLA_STATUS_UNKOWN;
    if (!CAccountManager::GetInstance()->GetAccountByAccountId(m_iAccount)) return high;
    for (CBaseSession* s : CSessionManager::GetInstance()->GetSessionList()) {
        // The session list can hold other session kinds; the failed cast yields null and they are
        // skipped.
        auto* single = dynamic_cast<CSingleSession*>(s);
        CCallInfo* call = single ? single->GetCallInfo() : nullptr;
        if (!call || call->GetAccountID() != m_iAccount) continue;
        int index = call->m_iBLAIndex;
        if (index < 1 || index > m_iAppearanceNum) continue;
        if (SCAStatusPriority(m_peAppearanceStatus[index - 1]) < SCAStatusPriority(high))
            high = m_peAppearanceStatus[index - 1];
    }
    return high;
}

int CSCAStatusManager::GetLightTypeByStatus(bool inPhone, BLF_STATUS_CODE status) const {
    if (status != CN_BLA_STATUS_HELD_PRIVATE || inPhone || GetSessionBySCAStatus(status))
        return SCAStatusLightType(status);
    // Held privately elsewhere: only this phone's own calls light the key.
    return SCAStatusLightType(GetHighSCAStatusInPhone());
}

// Accepts null because callers pass the result of a dynamic_cast straight in.
void CSCAStatusManager::LightCtrlSCADsskey(CDssKeyLine* key, BLF_STATUS_CODE status) const {
    if (!key) return;
    key->LightCtrl(GetLightTypeByStatus(false, status), status == CN_BLA_STATUS_ALERTING);
    key->SetLightStatus(status, 1);
}

// Works in two modes. With local calls, each session's key shows its own appearance; without them,
// one unbound line key shows the winning status of the whole table.
void CSCAStatusManager::UpDateLightInfo() {
    CAccount* account = CAccountManager::GetInstance()->GetAccountByAccountId(m_iAccount);
    if (!account) {
        app_log(kLogModule, 4, "[SCA]: Can't get account object by lineID[%d]\n", m_iAccount);
        return;
    }
    CDssKeyManager* keys = GetDsskeyManagerInstance();
    if (IsSessionExistBySCAAccount()) {
        // The unbound key gets light type 0 here, so it does not keep showing the summary from the
        // other mode beside the per-call keys.
        LightCtrlSCADsskey(dynamic_cast<CDssKeyLine*>(keys->GetUnboundLineDsskey(account)), CN_BLA_STATUS_UNKOWN);
        CDsskeyBindManager* binder = CDsskeyBindManager::GetInstance();
        for (int i = 1; i <= m_iAppearanceNum; ++i) {
            CSingleSession* session = SessionAt(i);
            if (!session) continue;
            auto* key = dynamic_cast<CDssKeyLine*>(binder->GetDsskeyBySession(session, true));
            if (!key) {
                app_log(kLogModule, 6, "[SCA] Can't get dsskey by session. Try to get from host session ...\n");
                key = dynamic_cast<CDssKeyLine*>(binder->GetHostDsskeyBySession(session));
            }
            app_log(kLogModule, 6, "[SCA] Update SCA dsskey status when session exist. DssKey[%p] Status[%d]\n",
                    static_cast<void*>(key), m_peAppearanceStatus[i - 1]);
            LightCtrlSCADsskey(key, m_peAppearanceStatus[i - 1]);
        }
        // Leaves before m_eCurrentStatus is set, so that field keeps its previous value while the
        // phone has calls on the account.
        return;
    }
    auto* key = dynamic_cast<CDssKeyLine*>(keys->GetUnboundLineDsskey(account));
    if (!key) return;
    BLF_STATUS_CODE high = GetHighSCAStatus();
    app_log(kLogModule, 6, "[SCA]: GetHighSCAStatus [%d]\n", high);
    LightCtrlSCADsskey(key, high);
    m_eCurrentStatus = high;
}

void CSCAStatusManager::ProcessCallParkNotif(bool parked) const {
    app_log(kLogModule, 6, "ProcessCallParkNotif[%d]\n", parked ? 1 : 0);
    if (CAccountManager::GetInstance()->GetAccountByAccountId(m_iAccount))
        dsskey_ProcessCallParkNotif(m_iAccount, parked);
}

void CSCAStatusManager::AddCallInInfo(int index, const RIR_StringHelper::chReferenceStringT<char>& display,
                                      const RIR_StringHelper::chReferenceStringT<char>& uri) {
    if (index <= 0 || uri.IsEmpty()) return;
    if (!m_pCallInList) m_pCallInList = new RIR_ListHelper::chObjList_dynamic<SCA_CallIn_Info*, 16>;
    // A known index is updated in place, which keeps one record per index and leaves pointers to
    // it valid.
    if (SCA_CallIn_Info* known = GetCallInInfoByIndex(index, false)) {
        known->display = display;
        known->uri = uri;
        return;
    }
    SCA_CallIn_Info* info = new SCA_CallIn_Info;
    info->index = index;
    info->display = display;
    info->uri = uri;
    m_pCallInList->push_back(info);
}

SCA_CallIn_Info* CSCAStatusManager::GetCallInInfoByIndex(int index, bool remove) {
    if (!m_pCallInList || index < 1) return nullptr;
    for (auto it = m_pCallInList->begin(); it != m_pCallInList->end(); ++it) {
        SCA_CallIn_Info* info = *it;
        if (info->index != index) continue;
        // Erasing invalidates the iterator, but the loop is left at once. The list holds pointers,
        // so the record itself survives for the caller.
        if (remove) m_pCallInList->erase(it);
        return info;
    }
    return nullptr;
}

// Surviving records move to the new list by pointer and are not copied; the rest are deleted,
// which invalidates pointers to them. The list may end up empty but stays allocated.
void CSCAStatusManager::UpDateCallInList() {
    if (!m_pCallInList) return;
    auto* kept = new RIR_ListHelper::chObjList_dynamic<SCA_CallIn_Info*, 16>;
    for (SCA_CallIn_Info* info : *m_pCallInList) {
        if (GetScaInfoByIndex(info->index))
            kept->push_back(info);
        else
            delete info;
    }
    delete m_pCallInList;
    m_pCallInList = kept;
}

}  // namespace sca
