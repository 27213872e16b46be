#include "FWDData.h"

#include "Account/Account.h"
#include "Account/AccountManager.h"
#include "ActionUR/action_url_api.h"
#include "fwd_dnd_log.h"
#include "modFWD_DND.h"

namespace {
const ForwardType kKinds[] = {FWD_TYPE_ALWAYS, FWD_TYPE_BUSY, FWD_TYPE_NO_ANSWER};
}

FWDElem* CFWDData::GetForwardElem(ForwardType kind) {
    switch (kind) {
    case FWD_TYPE_ALWAYS: return &m_always;
    case FWD_TYPE_BUSY: return &m_busy;
    case FWD_TYPE_NO_ANSWER: return &m_noAnswer;
    default:
        FD_WARNING("Error!! Invalid Forward Type [%d] !\n", (int)kind);
        return nullptr;
    }
}

int CFWDData::GetForwardType() const {
    return (m_always.enabled ? 1 : 0) | (m_busy.enabled ? 2 : 0) | (m_noAnswer.enabled ? 4 : 0);
}

int CFWDData::RemainFwdType() {
    m_iPrevType = GetForwardType();
    m_iChangedType = 0;
    return 1;
}

int CFWDData::SetForwardElem(ForwardType kind, int on, const char* target, Code_Info_s* codes, const int* delay) {
    if (!IsValidFWDType(kind)) return 0;
    FWDElem* e = GetForwardElem(kind);
    on = on ? 1 : 0;
    // Forward is never left on without a target: nothing of the call applies.
    if (on && (target ? *target == '\0' : e->target.empty())) {
        FD_INFO("Warning! Try to enable no target forward !\n");
        return 0;
    }
    bool changed = false;
    if (on != e->enabled) {
        e->enabled = on;
        e->codes.SetSendFlag(on);
        changed = true;
    }
    if (target && e->target != target) {
        e->target = target;
        e->codes.SetSendFlag(1);
        changed = true;
    }
    if (codes) {
        int onChanged = e->codes.SetOnCode(codes->onCode.c_str());
        int offChanged = e->codes.SetOffCode(codes->offCode.c_str());
        if (onChanged || offChanged) changed = true;
    }
    if (kind == FWD_TYPE_NO_ANSWER && delay && *delay != e->delay) {
        e->delay = *delay;
        changed = true;
    }
    if (changed) {
        m_iChangedType |= kind;
        m_iPending |= SYNC_ALL;
    }
    return changed ? 1 : 0;
}

int CFWDData::SendSyncStatus(int types, int line, int force, int remove) {
    FD_INFO("CFWDData::SendSyncStatus([%d],[%d],[%d],[%d])[%d]\n", types, line, force, remove, m_iPending);
    if (types == 0) return 0;
    for (int bit : {SYNC_SERVER, SYNC_FEATURE_CODE, SYNC_ACTION_URL}) {
        if (!(types & bit) || !((m_iPending & bit) || force)) continue;
        if (bit == SYNC_SERVER) SendFeatureSync(line);
        else if (bit == SYNC_FEATURE_CODE) SendFeatureCode(line);
        else SendActionURL(line);
        if (remove) RemoveSyncSendTypes(bit);
    }
    return 1;
}

int CFWDData::SendFeatureSync(int line) {
    for (ForwardType kind : kKinds) {
        if (!(m_iChangedType & kind)) continue;
        unsigned int k = kind;
        NS_FD_EI::SyncToServer(5, line, &k);
    }
    return 1;
}

int CFWDData::SendFeatureCode(int line) {
    for (ForwardType kind : kKinds) {
        FWDElem* e = GetForwardElem(kind);
        if (e->enabled) CFeatureCode::GetInstance()->SendForwardOnCode(line, e->codes, e->target);
        else CFeatureCode::GetInstance()->SendOffCode(line, e->codes);
    }
    return 1;
}

int CFWDData::SendActionURL(int line) {
    int now = GetForwardType();
    FD_INFO("FWD: Send ActionURL for Type [%d] -> [%d])\n", m_iPrevType, now);
    ActionUrlData data;
    if (CAccount* a = CAccountManager::GetInstance()->GetAccountByAccountId(line)) {
        data.m_strActiveUser = a->GetUserName();
        data.m_strActiveHost = a->GetServerName();
        data.m_strActiveUrl = "sip:" + data.m_strActiveUser + "@" + data.m_strActiveHost;
    }
    data.m_strAccountId = std::to_string(line);
    for (ForwardType kind : kKinds) {
        FWDElem* e = GetForwardElem(kind);
        if (((now & kind) != 0) == ((m_iPrevType & kind) != 0)) continue;
        data.m_strForwardTarget = e->target;
        int event = kind == FWD_TYPE_ALWAYS ? 20 : kind == FWD_TYPE_BUSY ? 22 : 24;
        if (kind == FWD_TYPE_NO_ANSWER) data.m_strNoAnswerDelay = std::to_string((long long)e->delay * 6);
        ActionUR_SendUrlAndData(e->enabled ? event : event + 1, data);
    }
    return 1;
}
