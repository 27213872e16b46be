/*
 * Decides when the do-not-disturb state may change and what follows a change. Key presses, server
 * syncs, configuration reloads and account messages go to the store returned by GetDNDObject, and
 * changes then pass through OnDNDDataChanged, which updates the status icon, lamps and line keys
 * before sending. Most paths compare the default account's state before and after, so the old
 * value has to be read before the store is touched.
 */
#include "DNDMng.h"

#include <new>

#include "Account/account_api.h"
#include "CommonUnits/common_units_api.h"
#include "Talk/talklogic_api.h"
#include "config/config_parser.h"
#include "fwd_dnd_log.h"
#include "host/host.h"
#include "modFWD_DND.h"
#include "msghandler/rir_msg_handler.h"
#include "msgdefs/msgdefs.h"

CDNDMng* CDNDMng::GetInstance() {
    static CDNDMng inst;
    // A platform reset stands for a new start: the manager is built again in
    // place, its start-up still ahead (no codes dialled by the first sends).
    static const bool hooked = (host::AddResetHook([] {
                                    // Rebuilding in the same storage keeps pointers already
                                    // obtained from GetInstance usable, while the members return
                                    // to their constructed values.
                                    inst.~CDNDMng();
                                    new (&inst) CDNDMng();
                                }),
                                true);
    (void)hooked;
    return &inst;
}

int CDNDMng::Init() {
    ReloadConfig();
    return StartUp(OnAccountChange, OnConfigChange);
}

// A forbidden DND reads as off whatever the store holds, and the before and after comparisons in
// this class see it that way too.
int CDNDMng::IsDNDOn(int line) {
    if (!IsDNDActive()) {
        FD_INFO("DND: forbidden !\n");
        return 0;
    }
    return GetDNDObject()->IsDNDOn(line);
}

int CDNDMng::IsDNDOn() { return IsDNDOn(NS_FD_EI::DefaultAccountID()); }

int CDNDMng::IsDNDSync(int line) { return IsAccountLine(line) ? m_iSync[line] : 0; }

int CDNDMng::SetSyncStatus(int line, int value) {
    if (!IsAccountLine(line)) return 0;
    m_iSync[line] = value;
    return 1;
}

// Zero types is a valid request for no sends; HandleAccountChange relies on it to refresh only the
// display.
int CDNDMng::SendSyncStatus(int types, int line, int force) {
    if (types == 0) return 0;
    return GetDNDObject()->SendSyncStatus(SendableTypes(types), line, force);
}

void CDNDMng::SetUiSatus(int on) {
    if (on) CommonUnits_AddStatus(2, "");
    else CommonUnits_RemoveStatus(2);
}

// modeChanged doubles as the force flag of the sends, so after a mode change the requested types
// go out even if nothing is pending in the new store.
int CDNDMng::OnDNDDataChanged(int stateChanged, int modeChanged, int types, int line) {
    FD_INFO("CDNDMng::OnDNDDataChanged([%d],[%d],[%d],[%d])\n", stateChanged, modeChanged, types, line);
    int icon = 0;
    if (stateChanged) {
        // The icon follows the default account, not the line that changed.
        icon = IsDNDOn(NS_FD_EI::DefaultAccountID());
        SetUiSatus(icon);
    }
    if (!icon) talkLogic_RestartWaitPaging();
    NS_FD_EI::UpdateDNDLight();
    if (modeChanged || m_iMode == 1) NS_FD_EI::UpdateStatusByDNDChanged(0, line == FD_ALL_LINES ? -1 : line);
    SendSyncStatus(types, line, modeChanged);
    return 1;
}

int CDNDMng::ProcessDNDKeyPress(int, int) {
    if (!IsDNDActive()) {
        FD_INFO("DND: DND is disabled !\n");
        return 0;
    }
    int line = m_iMode == 1 ? NS_FD_EI::DefaultAccountID() : FD_ALL_LINES;
    // Read before the store handles the press, because a phone-wide press switches the state at
    // once.
    int before = IsDNDOn();
    int result = GetDNDObject()->ProcessDNDKeyPress();
    if (result == 1) OnDNDDataChanged(before != IsDNDOn(), 0, SYNC_ALL, line);
    return result;
}

int CDNDMng::SyncDNDData(int line, int on) {
    if (!IsDNDActive()) {
        FD_INFO("DND: Sync DND Data [On=%d] when disabled !\n", on);
        // The phone's own state goes back to the server.
        if (on) SendSyncStatus(SYNC_SERVER, line, 1);
        return 0;
    }
    // Recorded before the store is asked, so the server's value is kept even when the state
    // already matches and the call returns 0.
    SetSyncStatus(line, on);
    int before = IsDNDOn();
    if (!GetDNDObject()->SyncDNDData(line, on)) return 0;
    // Only the action URL now; the other sends stay due.
    OnDNDDataChanged(before != IsDNDOn(), 0, SYNC_ACTION_URL, line);
    return 1;
}

// Switch reports a change, so turning on a line that is already on also ends in 0, with no refresh
// and no sends.
int CDNDMng::On(int line) {
    if (!IsDNDActive()) return 0;
    if (!GetDNDObject()->Switch(line, 1, 1)) {
        FD_INFO("DND: Fail to turn on DND !\n");
        return 0;
    }
    OnDNDDataChanged(1, 0, SYNC_ALL, line);
    return 1;
}

// Unlike On, this does not ask IsDNDActive, so it also works while DND is forbidden.
int CDNDMng::Off(int line, int save) {
    if (!GetDNDObject()->Off(line, save)) return 0;
    OnDNDDataChanged(1, 0, SYNC_ALL, line);
    return 1;
}

void CDNDMng::DisabledDND() { Disable(); }
void CDNDMng::EnabledDND() { Enable(); }
int CDNDMng::ReloadAdvConfig() { return ReloadLock(); }

int CDNDMng::ReloadFeatureConfig() {
    if (!IsDNDActive()) return 0;
    // Both old values must be taken before m_iMode is overwritten, or a change of mode could not
    // be detected.
    int before = IsDNDOn();
    int oldMode = m_iMode;
    m_iMode = configParser_GetConfigInt("DndMode");
    // A mode change leaves the old store as it was.
    GetDNDObject()->ReloadConfig();
    OnDNDDataChanged(before != IsDNDOn(), oldMode != m_iMode, SYNC_ALL, FD_ALL_LINES);
    return 1;
}

int CDNDMng::ReloadConfig() {
    if (!ReloadAdvConfig()) ReloadFeatureConfig();
    return 1;
}

// Static functions serve as the callbacks given to StartUp and pass each message to the single
// instance. The handlers answer -1 for a message they do not deal with.
int CDNDMng::OnConfigChange(msgObject& msg) { return GetInstance()->HandleConfigChange(msg); }
int CDNDMng::OnAccountChange(msgObject& msg) { return GetInstance()->HandleAccountChange(msg); }

int CDNDMng::HandleConfigChange(msgObject& msg) {
    switch ((int)msg.wParam) {
    case 30:
    case 11:
        if (!IsDNDActive()) return 0;
        ReloadFeatureConfig();
        return 1;
    case 28:
        ReloadAdvConfig();
        return 1;
    default:
        return -1;
    }
}

int CDNDMng::HandleAccountChange(msgObject& msg) {
    if (msg.message == ACCOUNT_DEFAULT_CHANGED) {
        FD_INFO("DND: change current account: -> %d\n", (int)msg.wParam);
        // With types 0 nothing is sent: a new default account changes which state is displayed,
        // not the state itself.
        OnDNDDataChanged(1, 0, 0, FD_ALL_LINES);
        return 1;
    }
    if (msg.message != ACCOUNT_STATUS_CHANGED) return -1;
    int id = (int)msg.wParam;
    if (id == 16) return 0;
    // Only a real change of registration (gained or lost) dials.
    if (!RegistrationChanged(id, (long)msg.lParam)) return 1;
    // The forced send repeats the code even if it is not pending, and the current state decides
    // between the on and off code.
    if (CFeatureCode::GetInstance()->IsSkipCodeSend(2, id) == 1)
        FD_INFO("Skip DND code sending on init. LineId[%d]\n", id);
    else
        SendSyncStatus(SYNC_FEATURE_CODE, id, 1);
    return 1;
}
