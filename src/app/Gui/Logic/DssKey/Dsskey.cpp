// The key base class and its lamps, call-bound keys and line keys.
#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "BroadSoftSCA/sca_api.h"
#include "DssKeyFactory.h"
#include "DssKeyModule.h"
#include "LineRedraw.h"
#include "FWD_DND/fwd_dnd_api.h"
#include "Talk/BaseSession.h"
#include "Talk/DsskeyBindManager.h"
#include "Talk/SessionManager.h"
#include "Talk/TalklogicManager.h"
#include "config/config_parser.h"
#include "dsskey_api.h"
#include "dsskey_log.h"
#include "gui/dsskey_ui.h"
#include "gui/ui_manager.h"
#include "rir/rir_misc.h"

namespace {
// The look of one lamp. LightCtrl indexes the table below by light type, so the order of its
// entries is the meaning of the numbers; entry 0 only fills the place, as LightCtrl returns before
// reading it.
struct LightLook {
    DSS_KEY_COLOR_TYPE colour;
    DSS_KEY_FLUSH_TYPE flash;
};
// Light types 1 to 15.
const LightLook kLights[16] = {
    {DSS_KEY_COLOR_RED, DSS_KEY_FLUSH_NONE},     {DSS_KEY_COLOR_GREEN, DSS_KEY_FLUSH_NONE},
    {DSS_KEY_COLOR_RED, DSS_KEY_FLUSH_NONE},     {DSS_KEY_COLOR_ORANGE, DSS_KEY_FLUSH_NONE},
    {DSS_KEY_COLOR_RED, DSS_KEY_FLUSH_RATE4},    {DSS_KEY_COLOR_RED, DSS_KEY_FLUSH_FAST},
    {DSS_KEY_COLOR_RED, DSS_KEY_FLUSH_RATE2},    {DSS_KEY_COLOR_RED, DSS_KEY_FLUSH_SLOW},
    {DSS_KEY_COLOR_GREEN, DSS_KEY_FLUSH_RATE4},  {DSS_KEY_COLOR_GREEN, DSS_KEY_FLUSH_FAST},
    {DSS_KEY_COLOR_GREEN, DSS_KEY_FLUSH_RATE2},  {DSS_KEY_COLOR_GREEN, DSS_KEY_FLUSH_SLOW},
    {DSS_KEY_COLOR_ORANGE, DSS_KEY_FLUSH_RATE4}, {DSS_KEY_COLOR_ORANGE, DSS_KEY_FLUSH_FAST},
    {DSS_KEY_COLOR_ORANGE, DSS_KEY_FLUSH_RATE2}, {DSS_KEY_COLOR_ORANGE, DSS_KEY_FLUSH_SLOW},
};

// While a redraw scope is active on this thread its remembered answer is used, so many keys on one
// account cost one lookup. Either way the result may be null.
CAccount* AccountById(int id) {
    if (CLineRedrawScope* scope = CLineRedrawScope::Active()) return scope->Account(id);
    return CAccountManager::GetInstance()->GetAccountByAccountId(id);
}

// Set by the outermost scope of a thread and seen by that thread only, so a redraw elsewhere
// neither uses nor disturbs its answers.
thread_local CLineRedrawScope* t_redraw = nullptr;
CBaseSession* BoundSession(const CDssKey* key) { return CDsskeyBindManager::GetInstance()->GetSessionByDsskey(key); }

// A press while a call is focused goes to the call bound to the key, or to
// the focused call for a key bound to none. A line key resumes its bound
// call and is not asked whether a new call may start; for the others
// `refused` tells that no new call may.
bool PressWithCalls(CDssKeyBindSession* key, CBaseSession* focused, bool& update, bool lineKey, bool& refused) {
    refused = false;
    CBaseSession* bound = BoundSession(key);
    if (!bound) {
        // Only a key with no call of its own is asked this; a bound key goes on to its call even
        // when no new one may start.
        if (!lineKey && !CSessionManager::GetInstance()->IsAllowCreateNewCall()) {
            refused = true;
            return false;
        }
        return focused->ProcessNoBindDsskey(key, update);
    }
    // The key's own call already has the focus, so there is nothing to switch.
    if (bound == focused) return focused->ProcessFocusSessionInDsskey(key, update);
    // The focus is about to move to another call, so the session manager is told before the bound
    // call handles the press.
    CSessionManager::GetInstance()->ProcessBeforeSwitchSession();
    bool handled = bound->ProcessUnFocusSessionInDsskey(key, update);
    // This follows the press handling and does not change its result: the caller gets what the
    // bound call answered.
    if (lineKey) bound->HoldSession(false, (HOLD_TYPE)0, false);
    return handled;
}
}  // namespace

// ---- CLineRedrawScope ----

CLineRedrawScope::CLineRedrawScope() : m_pOuter(t_redraw) {
    // A nested scope does not take over; the keys go on using the outer one and what it has
    // gathered.
    if (!m_pOuter) t_redraw = this;
}

CLineRedrawScope::~CLineRedrawScope() {
    // Only the scope that installed itself undoes this, and its m_pOuter is null, so the thread is
    // left without a scope. The end of a nested one changes nothing.
    if (t_redraw == this) t_redraw = m_pOuter;
}

CLineRedrawScope* CLineRedrawScope::Active() { return t_redraw; }

// Finds the entry of an id or adds one. A null account is remembered as well, so an unknown id is
// not looked up again within the scope.
CLineRedrawScope::Entry& CLineRedrawScope::Of(int id) {
    for (Entry& e : m_entries)
        if (e.id == id) return e;
    m_entries.emplace_back();
    Entry& e = m_entries.back();
    e.id = id;
    e.account = CAccountManager::GetInstance()->GetAccountByAccountId(id);
    return e;
}

CAccount* CLineRedrawScope::Account(int id) { return Of(id).account; }

// The account must not be null. A separate flag tells that the label was read, because an empty
// label is a proper answer and could not serve as the mark.
const std::string& CLineRedrawScope::Label(CAccount* account) {
    Entry& e = Of(account->GetAccountId());
    if (!e.labelRead) {
        e.label = account->GetLabel();
        e.labelRead = true;
    }
    return e.label;
}

// The mode and each account's answer are kept as three states: below 0 not asked yet, then 0 or 1.
// Outside custom mode the result is false and the account is not asked at all.
bool CLineRedrawScope::ForwardShown(int account) {
    if (m_iForwardMode < 0) m_iForwardMode = fwd_IsCustomMode() ? 1 : 0;
    if (!m_iForwardMode) return false;
    Entry& e = Of(account);
    if (e.forward < 0) e.forward = fwd_IsForwardOn(account, 0) ? 1 : 0;
    return e.forward != 0;
}

// Works as ForwardShown does, with its own mode and its own mark per account.
bool CLineRedrawScope::DNDShown(int account) {
    if (m_iDNDMode < 0) m_iDNDMode = dnd_IsCustomMode() ? 1 : 0;
    if (!m_iDNDMode) return false;
    Entry& e = Of(account);
    if (e.dnd < 0) e.dnd = dnd_IsDNDOn(account) ? 1 : 0;
    return e.dnd != 0;
}

// ---- CDssKey ----

CDssKey::CDssKey() = default;

// A key that never got its module has no lamp to put out. For the others the module must still
// exist here, as LightCtrl asks it for its number.
CDssKey::~CDssKey() {
    // The lamp of a deleted key is off, whatever its class drew.
    if (m_pModule) CDssKey::LightCtrl(0, false);
}

void CDssKey::UpdateRemoteStatus(char) {}

bool CDssKey::OnTimer(UINT_PTR) { return false; }

// The lamp is put out before it is lit, so no earlier flashing stays on. A type outside 1 to 15
// ends there and thus means off; 7, for example, gives red flashing slowly.
void CDssKey::LightCtrl(int lightType, bool) {
    int module = GetRavoModuleIndex();
    dsskeyUI_TurnOffLight(GetDsskeyID(), module);
    if (lightType < 1 || lightType > 15) return;
    dsskeyUI_TurnOnLight(GetDsskeyID(), kLights[lightType].colour, kLights[lightType].flash, 0, module);
}

void CDssKey::InitDssKeyImpl(DssKeyLogicData& data) {
    m_strLabel = data.label;
    m_strValue = data.value;
}

// Runs after construction, so that InitDssKeyImpl can reach the derived class, which a call from
// the base constructor could not. Without a module the key stays as constructed.
void CDssKey::InitDssKey(int keyIndex, CDssKeyModule* module) {
    if (!module) {
        rirErrorMessage(0, "Dsskey", __LINE__, "pModule != NULL");
        return;
    }
    m_tKeyInfo = DSSKEYINFO(module->GetModuleType(), keyIndex, module->GetRavoModuleIndex());
    DSSKEY_INFO("Dsskeybindmodule: dsskey:%p module:%p\n", (void*)this, (void*)module);
    // Set before the lamp is addressed below, because LightCtrl takes the module number from it.
    m_pModule = module;
    DssKeyLogicData record;
    // The result is not tested: if the set has no such record, the key is set up from the defaults
    // of a new one.
    module->GetDssKeyAttrib(keyIndex, record);
    InitDssKeyImpl(record);
    LightCtrl(0, false);
}

void CDssKey::UpdateStatus(int status) {
    // Every status change of every key redraws it: the record is kept per
    // thread and refilled, so its strings and line list are not built anew
    // each time. A redraw reached from inside the GUI call gets its own.
    struct Kept {
        DssKeyLogicData record;
        bool inUse = false;
    };
    thread_local Kept kept;
    if (kept.inUse) {
        DssKeyLogicData record;
        Redraw(record, status);
        return;
    }
    // Releases the kept record on every way out, an exception included; otherwise each later
    // redraw on this thread would build its own.
    struct Hold {
        bool& flag;
        explicit Hold(bool& f) : flag(f) { flag = true; }
        ~Hold() { flag = false; }
    } hold(kept.inUse);
    Redraw(kept.record, status);
}

void CDssKey::Redraw(DssKeyLogicData& record, int status) {
    // Each field comes from the stored record, or the defaults without one.
    if (!m_pModule || !m_pModule->GetDssKeyAttrib(GetDsskeyID(), record)) record.clear();
    GetDataForUI(&record);
    // Written after GetDataForUI, which sets a status of its own, so that the status the caller
    // asked for is the one shown.
    record.status = status;
    record.keyInfo = m_tKeyInfo;
    dsskeyUI_RefreshDsskey(record);
}

// True means the lamp follows a remote state, and ProcessUnbindDsskey then leaves it alone when a
// call ends. Line keys are settled first, by their account: only BLA type 1 counts. An intercom
// key depends on the configuration, read at each call.
bool CDssKey::IsStatusCtrlByRemote() {
    if (auto* line = dynamic_cast<CDssKeyLine*>(this)) {
        CAccount* account = AccountById(line->GetRealBindAccount());
        return account && account->GetBLAType() == 1;
    }
    switch (m_eType) {
        case DT_BLFLIST:
        case DT_BLF:
        case DT_SHARELINE:
        case DT_CALLPARK:
            return true;
        case DT_INTERCOM:
            return configParser_GetConfigInt("IntercomLedEnable") != 0;
        default:
            return false;
    }
}

int CDssKey::GetRavoModuleIndex() const { return m_pModule ? m_pModule->GetRavoModuleIndex() : -1; }

// ---- CDssKeyBindSession ----

CDssKeyBindSession::CDssKeyBindSession() = default;

CDssKeyBindSession::~CDssKeyBindSession() { UnbindBeforeDestruction(); }

// Called by the destructors of both this class and CDssKeyLine. In the latter the object is still
// a whole line key, so virtual calls made during the unbinding reach its overrides; in the base
// destructor they no longer would.
void CDssKeyBindSession::UnbindBeforeDestruction() { CDsskeyBindManager::GetInstance()->DeleteBindByDsskey(this); }

void CDssKeyBindSession::InitDssKeyImpl(DssKeyLogicData& data) {
    CDssKey::InitDssKeyImpl(data);
    m_iLineId = data.line;
}

int CDssKeyBindSession::GetRealAccount() { return m_iLineId; }

void CDssKeyBindSession::ProcessUnbindDsskey() {
    if (!IsStatusCtrlByRemote()) dsskeyUI_TurnOffLight(GetDsskeyID(), GetRavoModuleIndex());
}

void CDssKeyBindSession::SetTalkStatus(Dsskey_Status status) {
    SetLineStatus(status, DS_SESSION_FIRST, DS_SESSION_END);
}

// Without a visible focused call the key dials at once; otherwise the press goes through
// PressWithCalls. A refused press returns false and leaves the screen as it is.
bool CDssKeyBindSession::CallOutByDsskey() {
    bool handled = true, update = true;
    CBaseSession* focused = CSessionManager::GetInstance()->GetFocusedSession();
    if (!focused || focused->IsHide()) {
        handled = talkLogic_CallOut(this);
    } else {
        bool refused = false;
        handled = PressWithCalls(this, focused, update, false, refused);
        if (refused) return false;
    }
    // update starts true and is passed by reference to the call's handler, which can clear it.
    // Here it governs both the return to idle and the window update, unlike in
    // CDssKeyLine::OnKeyPress.
    if (handled && update) {
        UIManager_ReturnToIdle(false);
        CTalklogicManager::GetInstance()->UpdateWnd((UPDATE_REASON)0);
    }
    return handled;
}

// Replaces the first status between low and high, both included, or appends the new one if there
// is none. Statuses of other ranges stay in the list beside it.
void CDssKeyBindSession::SetLineStatus(Dsskey_Status status, Dsskey_Status low, Dsskey_Status high) {
    for (auto* n = m_listLineStatus.begin(); n != m_listLineStatus.end(); n = n->next) {
        if (n->value >= low && n->value <= high) {
            n->value = status;
            return;
        }
    }
    m_listLineStatus.push_back(status);
}

void CDssKeyBindSession::RemoveLineStatus(Dsskey_Status low, Dsskey_Status high) {
    for (auto* n = m_listLineStatus.begin(); n != m_listLineStatus.end(); n = n->next) {
        if (n->value >= low && n->value <= high) {
            // Returning at once matters: the node is gone after the erase, so the loop could not
            // read its next pointer. Only the first match is removed.
            m_listLineStatus.erase(n);
            return;
        }
    }
}

// ---- CDssKeyLine ----

CDssKey* dsskey_CreateLineKey(DssKey_Type) { return new CDssKeyLine(); }

CDssKeyLine::CDssKeyLine() { m_eType = DT_LINE; }

CDssKeyLine::~CDssKeyLine() { UnbindBeforeDestruction(); }

// The base part must come first, since CorrectAccount works from the m_iLineId it sets. The label
// of the record is not kept; CorrectAccount clears it and takes the account's.
void CDssKeyLine::InitDssKeyImpl(DssKeyLogicData& data) {
    CDssKeyBindSession::InitDssKeyImpl(data);
    m_iLockType = data.lockType;
    CorrectAccount();
}

// Turns the configured line into the account really used. A negative line takes a usable account
// from the manager, and if there is none m_iRealLineId keeps its former value. A line of 0 or more
// is taken as the account id even if no such account exists; the label is then empty.
void CDssKeyLine::CorrectAccount() {
    m_strLabel.clear();
    if (m_iLineId < 0) {
        CAccount* usable = CAccountManager::GetInstance()->GetUsableAccount(true);
        if (usable) {
            m_iRealLineId = usable->GetAccountId();
            m_strLabel = GetLabelFromAccount(usable);
        } else {
            DSSKEY_WARN("no found account\n");
        }
        return;
    }
    m_iRealLineId = m_iLineId;
    if (CAccount* account = AccountById(m_iRealLineId)) m_strLabel = GetLabelFromAccount(account);
}

void CDssKeyLine::CorrectRealBindAccount() {
    CorrectAccount();
    DSSKEY_INFO("m_iRealLineId = %d, m_strLabel = %s\n", m_iRealLineId, m_strLabel.c_str());
}

std::string CDssKeyLine::GetLabelFromAccount(CAccount* account) {
    if (!account) return "Line 1";
    DSSKEY_INFO("CDssKeyLine::GetLabelFromAccount state = %d\n", (int)account->GetAccountState());
    if (account->GetAccountState() == 0) return "Line " + std::to_string(account->GetAccountId() + 1);
    if (CLineRedrawScope* scope = CLineRedrawScope::Active()) return scope->Label(account);
    return account->GetLabel();
}

std::string CDssKeyLine::GetLabelOfRealAccount() { return GetLabelFromAccount(AccountById(m_iRealLineId)); }

// Turns an account state into the status number of a key. State 10 is also what UpdateLineStatus
// puts in for a key with a bound call, giving 3; states 6 and -1 give -1, and any state not listed
// gives 0.
int CDssKeyLine::MapLineState(LINE_STATE state) {
    DSSKEY_INFO("MapLineState = %d\n", (int)state);
    switch ((int)state) {
        case 0:
            return 4;
        case 1:
        case 8:
            return 1;
        case 2:
        case 5: {
            // Forwarding is asked before DND, so an account with both on shows 5, not 6. The scope
            // gives the same answers as the direct calls below but remembers them for the next
            // key.
            int account = m_iRealLineId;
            if (CLineRedrawScope* scope = CLineRedrawScope::Active()) {
                if (scope->ForwardShown(account)) return 5;
                if (scope->DNDShown(account)) return 6;
                return 2;
            }
            if (fwd_IsCustomMode() && fwd_IsForwardOn(account, 0)) return 5;
            if (dnd_IsCustomMode() && dnd_IsDNDOn(account)) return 6;
            return 2;
        }
        case 10:
            return 3;
        case 6:
        case -1:
            return -1;
        default:
            return 0;
    }
}

// A missing account wins over a bound call: -1 comes back before the binding is looked at. A bound
// call in turn hides the account's own state.
int CDssKeyLine::GetStatus() {
    CAccount* account = AccountById(m_iRealLineId);
    if (!account) return -1;
    if (BoundSession(this)) return 3;
    return MapLineState(account->GetAccountState());
}

void CDssKeyLine::GetDataForUI(DssKeyLogicData* data) {
    if (!data) return;
    data->type = (DssKey_Type)m_eType;
    data->keyIndex = GetDsskeyID();
    data->label = GetLabelOfRealAccount();
    data->labelFlag = 0;
    data->value = m_strValue;
    // This is the line as configured, which may be negative, while label and status come from the
    // resolved account.
    data->line = m_iLineId;
    data->status = GetStatus();
    data->lineStatuses = m_listLineStatus;
    // Filling the record also draws the lamp: in the parked state it is set again here, on every
    // redraw. UpdateLineStatus counts on this.
    ProcessSCALight();
    DSSKEY_INFO("logic status(%d)\n", data->status);
    data->lockType = m_iLockType;
    // Only an empty account label falls back to the key's value.
    if (data->label.empty()) data->label = data->value;
    DSSKEY_INFO("CDssKeyLine::GetDataForUI ModuleType:%d, DssKeyID:%d, Label:%s\n", (int)GetMouleType(),
                GetDsskeyID(), data->label.c_str());
}

// Sets the lamp of the page button along with the key's own. Any call without pageFlash puts the
// page button out, even one that lights the key.
void CDssKeyLine::LightCtrl(int lightType, bool pageFlash) {
    CDssKey::LightCtrl(lightType, false);
    if (pageFlash)
        dsskeyUI_TurnOnPageBtnLight(m_tKeyInfo, DSS_KEY_COLOR_GREEN, DSS_KEY_FLUSH_FAST, 1);
    else
        dsskeyUI_TurnOffPageBtnLight(m_tKeyInfo);
}

// Only an account of BLA type 2 has a number of its own to call; for others the string is empty.
std::string CDssKeyLine::GetCallOutNumber() {
    CAccount* account = AccountById(m_iRealLineId);
    if (account && account->GetBLAType() == 2) return account->GetBLANumber();
    return std::string();
}

// Only remembers the state; the lamp follows when ProcessSCALight next runs, normally with a
// redraw.
void CDssKeyLine::SetLightStatus(BLF_STATUS_CODE status, int on) {
    DSSKEY_INFO("CDssKeyLine::SetLightStatus eStatus:[%d] bOn:[%d]\n", (int)status, on);
    m_eSCAStatus = status;
    m_bSCALightOn = on != 0;
}

void CDssKeyLine::ProcessSCALight() {
    DSSKEY_INFO("CDssKeyLine::ProcessSCALight():%d %d\n", m_bSCALightOn ? 1 : 0, (int)m_eSCAStatus);
    if (m_eSCAStatus != CN_BLF_STATUS_PARKED) return;
    // Light 7 is red flashing slowly, 0 is off. Other states returned above, so their lamp is not
    // touched here.
    LightCtrl(m_bSCALightOn ? 7 : 0, false);
}

void CDssKeyLine::UpdateScaLight() {
    CAccount* account = AccountById(m_iRealLineId);
    if (account && account->GetBLAType() == 1) bsSCA_UpdateLightInfo(m_iRealLineId);
}

void CDssKeyLine::UpdateLineStatus(LINE_STATE state) {
    // A bound call overrides the state passed in: 10 maps to 3, which ends in the branch below.
    if (BoundSession(this)) state = (LINE_STATE)10;
    int keyStatus = MapLineState(state);
    if (keyStatus == 3) {
        // The lamp of a bound key belongs to call control.
        UpdateStatus(3);
        return;
    }
    UpdateStatus(keyStatus);
    int module = GetRavoModuleIndex();
    // Expansion-module pages hold 20 keys and count from 0 here, so key 45 stops the flashing of
    // page 2.
    if (DSSKEYINFO::IsRavoModule(GetMouleType())) dsskeyUI_StopRavoPageFlash(module, GetDsskeyID() / 20);
    // UpdateStatus has just drawn the parked lamp through GetDataForUI and ProcessSCALight;
    // putting it out here would undo that.
    if (!(m_bSCALightOn && m_eSCAStatus == CN_BLF_STATUS_PARKED)) dsskeyUI_TurnOffLight(GetDsskeyID(), module);
    dsskeyUI_TurnOffPageBtnLight(m_tKeyInfo);
}

void CDssKeyLine::UpdateLineDsskeyStatus() {
    CAccount* account = AccountById(m_iRealLineId);
    // Without an account state 6 stands in, which maps to -1.
    UpdateLineStatus(account ? account->GetAccountState() : (LINE_STATE)6);
}

void CDssKeyLine::UpdateLineInfo() {
    // The account is resolved first, because the status below is read from m_iRealLineId.
    CorrectRealBindAccount();
    UpdateLineDsskeyStatus();
}

void CDssKeyLine::ProcessUnbindDsskey() {
    CDssKeyBindSession::ProcessUnbindDsskey();
    UpdateLineInfo();
    // Read before SetLightStatus resets the state below. If the shared line was in one of these
    // states, its light information is asked for again at the end, once the key's own record of
    // the call is gone.
    bool scaShown = m_eSCAStatus == CN_BLA_STATUS_ALERTING || m_eSCAStatus == CN_BLA_STATUS_IDLE ||
                    m_eSCAStatus == CN_BLF_STATUS_PARKED;
    RemoveLineStatus(DS_SESSION_FIRST, DS_SESSION_END);
    SetLightStatus(CN_BLA_STATUS_UNKOWN, false);
    if (scaShown) UpdateScaLight();
}

bool CDssKeyLine::OnKeyPress() {
    bool handled = true, update = true;
    if (CAccount* account = AccountById(m_iRealLineId)) {
        int bla = account->GetBLAType();
        if (bla == 1) {
            // On an account of BLA type 1, a key without a call leaves the ordinary path only for
            // states not listed below, such as active or held. A key with a bound call stays on it
            // in every state.
            bool free = !BoundSession(this);
            switch ((int)m_eSCAStatus) {
                case 14:
                case CN_BLA_STATUS_IDLE:
                case CN_BLA_STATUS_UNKOWN:
                case CN_BLA_STATUS_ALERTING:
                case CN_BLA_STATUS_HELD_PRIVATE:
                    break;
                default:
                    if (free) {
                        // The result is not used: the press counts as handled even if nothing
                        // could be started.
                        ProcessBSBlaKeyPress();
                        return true;
                    }
            }
        } else if (bla == 2) {
            // The other kind of shared line: a press does nothing.
            return true;
        }
    }
    CBaseSession* focused = CSessionManager::GetInstance()->GetFocusedSession();
    if (!focused || focused->IsHide()) {
        talkLogic_EnterDialUI(this);
    } else {
        bool refused = false;
        handled = PressWithCalls(this, focused, update, true, refused);
    }
    // The return to idle follows any handled press; only the window update depends on what the
    // call's handler left in update.
    if (handled) {
        UIManager_ReturnToIdle(false);
        if (update) CTalklogicManager::GetInstance()->UpdateWnd((UPDATE_REASON)0);
    }
    return handled;
}

// Handles a press on a shared line of BLA type 1; any other account is refused with a warning. The
// states in the first group open the dial screen if a new call may start, though OnKeyPress deals
// with those itself and does not send them here.
bool CDssKeyLine::ProcessBSBlaKeyPress() {
    CAccount* account = AccountById(m_iRealLineId);
    if (!account || account->GetBLAType() != 1) {
        DSSKEY_WARN("OnBLADssKeyPress:Not SCA Account. TYPE[%d] ---\n", account ? account->GetBLAType() : -1);
        return false;
    }
    DSSKEY_INFO("m_eSCAStatus (%d)\n", (int)m_eSCAStatus);
    switch ((int)m_eSCAStatus) {
        case CN_BLA_STATUS_IDLE:
        case CN_BLA_STATUS_ALERTING:
        case CN_BLA_STATUS_HELD_PRIVATE:
        case CN_BLA_STATUS_UNKOWN:
            if (!CSessionManager::GetInstance()->IsAllowCreateNewCall()) return false;
            UIManager_ReturnToIdle(false);
            talkLogic_EnterDialUI(this);
            return true;
        case CN_BLA_STATUS_ACTIVE:
        case CN_BLA_STATUS_HELD:
        case CN_BLA_STATUS_BRIDGE_ACTIVE:
        case CN_BLA_STATUS_BRIDGE_HELD: {
            // The state of the key selects the call: the first index on this line in that same
            // state is used to call out, and that result tells whether the press was handled.
            int index = bsSCA_GetFirstIndexByStatus(m_eSCAStatus, m_iRealLineId);
            return talkLogic_CallOutBySCALine(m_iRealLineId, index);
        }
        default:
            return false;
    }
}
