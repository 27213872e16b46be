// The fwd_*/dnd_* entry points and the managers' outward hooks.
#include "modFWD_DND.h"

#include <cstring>

#include "Account/account_api.h"
#include "CommonUnits/common_units_api.h"
#include "DNDMng.h"
#include "DssKey/dsskey_api.h"
#include "FWDMng.h"
#include "FwdPhoneCfg.h"
#include "config/config_parser.h"
#include "fwd_dnd_api.h"
#include "fwd_dnd_log.h"

namespace NS_FD_EI {
int AccountNum() { return FD_ACCOUNT_NUM; }
int DefaultAccountID() { return acc_GetDefaultAccountID(); }
int SyncToServer(int type, int line, void* data) { return CommonUnits_SyncToServer(type, line, data); }
void UpdateDNDLight() { dsskey_UpdateDNDLight(); }
void UpdateStatusByDNDChanged(int, int line) { dsskey_UpdateStatusByDNDOrFWDChanged(line); }
void UpdateDSSKeyStatusByFWDChanged() { dsskey_UpdateStatusByDNDOrFWDChanged(-1); }
void UpDateDSSKeyCustomFWDLight() { dsskey_UpDataCustomFWDLight(); }
void UpdateWnd() {}
void IdleUpdate() {}
int RequestForward(int, int, const char*) { return 0; }
int SetFwdTarget(const char*) { return 1; }
int SetStatus(int, int) { return 1; }
}  // namespace NS_FD_EI

namespace {
CFWDMng* Fwd() { return CFWDMng::GetInstance(); }
CDNDMng* Dnd() { return CDNDMng::GetInstance(); }
int Line(int line) { return line == -1 ? acc_GetDefaultAccountID() : line; }
}  // namespace

int fwd_dnd_Init() {
    Fwd()->Init();
    Dnd()->Init();
    return 1;
}

bool fwd_IsForwadActive() { return Fwd()->IsForwardActive(); }
bool fwd_IsForwardOn(int accountId, int type) { return Fwd()->IsForwardOn(Line(accountId), (ForwardType)type); }
int fwd_IsCustomMode() { return configParser_GetConfigInt("ForwardMode") == 1; }
bool fwd_IsForwardSync(int accountId, ForwardType type) { return Fwd()->IsForwardSync(accountId, type); }
int fwd_ResetSyncStatus(int accountId) { return Fwd()->SetSyncStatus(accountId, 7, 0); }
int fwd_SyncForwardData(int accountId, ForwardType type, int on, const std::string& target, int delay) {
    return Fwd()->SyncForwardData(accountId, type, on, target, delay);
}
bool fwd_GetCallForwardTarget(int accountId, int type, std::string& target) {
    return Fwd()->GetCallForwardTarget(accountId, (ForwardType)type, target);
}
bool fwd_BeAllowForwardTo(const char* target) { return Fwd()->BeAllowFwdTo(target); }
FWDElem* fwd_GetFWDElemData(int accountId, ForwardType type) { return Fwd()->GetFWDElemData(accountId, type); }
int fwd_OnProgrammableKeyPress() { return Fwd()->ProcessFWDKeyPress(0, -1, nullptr); }
int fwd_OnDssKeyPress(int keyIndex, const char* value) { return Fwd()->ProcessFWDKeyPress(1, keyIndex, value); }
int fwd_ForwardIncomingCall(int accountId, int callId, ForwardType type) {
    return Fwd()->ForwardIncomingCall(accountId, callId, type);
}
int fwd_EnabledFWD() {
    Fwd()->EnabledFWD();
    return 1;
}
int fwd_DisabledFWD() {
    Fwd()->DisabledFWD(0);
    return 1;
}
int fwd_UpdateMultiFWD(int index, const char* target) { return Fwd()->UpdateMultiFWD(index, target); }
int fwd_IsMultiFWDOn() { return Fwd()->IsMultiFWDOn(); }

int fwd_SetPhoneCfg(const char* text) {
    if (!text) {
        FD_NULL_POINTER();
        return 0;
    }
    FD_INFO("FWD: PHONE_MSG_SETPHONE_CFG [%s]\n", text);
    FwdPhoneCfg cfg = ReadFwdPhoneCfg(text, strlen(text));
    // Cutting a value would forward calls to a wrong number: nothing applies.
    if (!cfg.error.empty()) {
        FD_INFO("SetPhoneCfg refused: %s\n", cfg.error.c_str());
        return 0;
    }
    int account = cfg.account;
    if (fwd_IsCustomMode() && (account < 0 || account >= FD_ACCOUNT_NUM)) {
        FD_INFO("SetPhoneCfg Account info error!\n");
        return 0;
    }
    if (!Fwd()->IsForwardActive()) {
        FD_INFO("FWD: Forward is not active !\n");
        return 0;
    }
    int result = 1;
    struct Item {
        ForwardType kind;
        const FwdPhoneCfg::Kind& given;
    };
    for (const Item& item : {Item{FWD_TYPE_ALWAYS, cfg.always}, Item{FWD_TYPE_BUSY, cfg.busy},
                             Item{FWD_TYPE_NO_ANSWER, cfg.noAnswer}}) {
        FWDElem* e = Fwd()->GetFWDElemData(account, item.kind);
        if (!e) {
            FD_NULL_POINTER();
            return 0;
        }
        int on = e->enabled;
        std::string value = e->target;
        if (item.given.enableGiven) on = item.given.enable == 1;
        if (item.given.targetGiven) value = item.given.target;
        int rings = 0;
        bool ringsGiven = false;
        if (item.kind == FWD_TYPE_NO_ANSWER) {
            ringsGiven = cfg.ringTimesGiven;
            rings = cfg.ringTimesGiven ? cfg.ringTimes : 0;
            FD_INFO("--------------iRingTimes[%d],bGetTimes[%d]\n", rings, ringsGiven ? 1 : 0);
            if (ringsGiven && rings >= 1 && rings <= 120) {
                // Seconds, up to the next whole ring of six seconds.
                rings = (rings + 5) / 6;
                FD_INFO("iRingTimes:%d\n", rings);
            } else if (!ringsGiven) {
                rings = e->delay;
            }
        }
        if (!item.given.enableGiven && !item.given.targetGiven && !ringsGiven) continue;
        // A local change: the kind does not become server-controlled.
        Fwd()->SyncForwardData(account, item.kind, on, value, rings, false);
        if (e->enabled != on || e->target != value || (item.kind == FWD_TYPE_NO_ANSWER && e->delay != rings))
            result = 0;
    }
    return result;
}

int fwd_GetFwdInfo(RIR_StringHelper::chReferenceStringT<char>& text, int accountId) {
    if (accountId < 0 || accountId >= FD_ACCOUNT_NUM) {
        FD_INVALID_LINE(accountId);
        return 0;
    }
    for (ForwardType kind : {FWD_TYPE_ALWAYS, FWD_TYPE_BUSY, FWD_TYPE_NO_ANSWER}) {
        FWDElem* e = Fwd()->GetFWDElemData(accountId, kind);
        if (!e) {
            FD_NULL_POINTER();
            return 0;
        }
        const char* state = e->enabled ? "State=On\n" : "State=Off\n";
        if (kind == FWD_TYPE_ALWAYS) text += "[Forward_always]\n";
        else if (kind == FWD_TYPE_BUSY) text += "[Forward_busy]\n";
        else {
            text += "[Forward_noanswer]\n";
            text += ("Ringtimes=" + std::to_string((long long)e->delay * 6) + "\n").c_str();
        }
        text += state;
        text += ("Target=" + e->target + "\n").c_str();
    }
    return 1;
}

bool dnd_IsDNDActive() { return Dnd()->IsDNDActive(); }
bool dnd_IsDNDOn(int accountId) { return Dnd()->IsDNDOn(Line(accountId)); }
bool dnd_IsCustomMode() { return configParser_GetConfigInt("DndMode") == 1; }
bool dnd_IsDNDSync(int accountId) { return Dnd()->IsDNDSync(accountId); }
int dnd_ResetSyncStatus(int accountId) { return Dnd()->SetSyncStatus(accountId, 0); }
int dnd_SyncDNDData(int accountId, int on) { return Dnd()->SyncDNDData(accountId, on); }
int dnd_OnProgrammableKeyPress() { return Dnd()->ProcessDNDKeyPress(0, -1); }
int dnd_OnDssKeyPress(int keyIndex) { return Dnd()->ProcessDNDKeyPress(1, keyIndex); }
int dnd_On(int accountId) { return Dnd()->On(accountId); }
int dnd_Off(int accountId) { return Dnd()->Off(accountId, 1); }
int dnd_OnAll() { return Dnd()->OnAll(); }
int dnd_OffAll() { return Dnd()->OffAll(1); }
void dnd_EnabledDND() { Dnd()->EnabledDND(); }
void dnd_DisabledDND() { Dnd()->DisabledDND(); }
