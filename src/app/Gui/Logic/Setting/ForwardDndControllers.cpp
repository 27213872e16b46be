/*
 * Reads and writes call-forward and DND settings in two stores: account -1 goes through the
 * phone-wide keys, a page line through its own section of user.ini. A forward call picks a row of
 * key names by kind, then branches on the account to a phone or a custom method; DND has fixed
 * names and branches inline. SetForwardDataByType and SetDndData gather one change flag over their
 * writes and broadcast once afterwards, if it is set. An account section must also be flushed
 * before its change counts. The enable checks run the getter on a fresh record, so a failed read
 * comes out as off.
 */
#include "ForwardDndControllers.h"

#include <cstdio>

#include "PageKeys.h"
#include "msgdefs/msgdefs.h"
#include "rir/rir_registry.h"

namespace NS_SETTING {

namespace {

const char* const kUserIni = "/config/user/user.ini";

// The keys of one forward kind: switch, target, on code, off code.
struct Keys {
    // The tables below fill these by position, so swapping or inserting a field here shifts the
    // key names in all six rows.
    const char *onOff, *target, *onCode, *offCode;
};

// Returns the address of one of its arguments, so callers pass static tables that outlive the
// call. Kinds are compared whole, not as bits: kForwardAnyKind (7) matches none and gives nullptr,
// which the getters and setters turn into false.
const Keys* Pick(int type, const Keys& always, const Keys& busy, const Keys& noAnswer) {
    return type == FWD_TYPE_ALWAYS ? &always : type == FWD_TYPE_BUSY ? &busy : type == FWD_TYPE_NO_ANSWER ? &noAnswer : nullptr;
}

const Keys* PhoneKeysOf(int type) {
    static const Keys always{"AlwaysForwardSwitch", "AlwaysForwardTarget", "AlwaysForwardOnCode",
                                  "AlwaysForwardOffCode"};
    static const Keys busy{"BusyForwardSwitch", "BusyForwardTarget", "BusyForwardOnCode", "BusyForwardOffCode"};
    static const Keys noAnswer{"NoAnswerForwardSwitch", "NoAnswerForwardTarget", "NoAnswerForwardOnCode",
                                    "NoAnswerForwardOffCode"};
    return Pick(type, always, busy, noAnswer);
}

const Keys* AccountKeysOf(int type) {
    static const Keys always{"AF_Enable", "AF_Target", "AF_On_Code", "AF_Off_Code"};
    static const Keys busy{"BF_Enable", "BF_Target", "BF_On_Code", "BF_Off_Code"};
    static const Keys noAnswer{"TF_Enable", "TF_Target", "TF_On_Code", "TF_Off_Code"};
    return Pick(type, always, busy, noAnswer);
}

// The delay belongs to the no-answer kind alone, and the two stores name it differently: this key
// phone-wide, "Timeout" inside an account section.
const char* const kDelayKey = "NoAnswerForwardDelayTime";
const char* const kTimeoutKey = "Timeout";
// The forward library's default for a missing "Timeout".
const int kTimeoutDefault = 5;

// The format must hold exactly one %d. The longest name in use, "DNDAccount5", takes 11 of the 31
// usable characters. Callers check the account first and test the result for nullptr.
RIR_RegistryHelper::regSection* OpenSection(const char* format, int account) {
    char section[32] = {0};
    snprintf(section, sizeof section, format, account);
    return registryOpen(kUserIni, section);
}

std::string Read(RIR_RegistryHelper::regSection* h, const char* key) {
    return RIR_SubClass::registryGetString(h, key, "");
}

bool IsPageAccount(int account) { return account == -1 || IsPageLine(account); }

}  // namespace

// The broadcast sits here and not in the phone and custom setters, so calling one of those
// directly stores the data without announcing it.
bool CCallForwardController::SetForwardDataByType(ForwardType type, const ForwardData& data, int account) {
    if (!IsPageAccount(account)) return false;
    bool changed = account == -1 ? SetPhoneForwardDataByType(type, data) : SetCustomForwardDataByType(type, data, account);
    if (changed) BroadcastConfigChange(ST_FORWARD, 0);
    return changed;
}

bool CCallForwardController::SetPhoneForwardDataByType(ForwardType type, const ForwardData& data) {
    const Keys* k = PhoneKeysOf(type);
    if (k == nullptr) return false;
    // Each write runs even after an earlier one has reported a change; joining them with || would
    // stop at the first change and leave the later keys unwritten.
    int changed = 0;
    changed |= WriteInt(k->onOff, data.m_bEnabled ? 1 : 0);
    changed |= WriteText(k->target, data.m_strTarget);
    if (type == FWD_TYPE_NO_ANSWER) changed |= WriteInt(kDelayKey, data.m_nDelay);
    changed |= WriteText(k->onCode, data.m_strOnCode);
    changed |= WriteText(k->offCode, data.m_strOffCode);
    return changed != 0;
}

bool CCallForwardController::SetCustomForwardDataByType(ForwardType type, const ForwardData& data, int account) {
    if (!IsPageLine(account)) return false;
    const Keys* k = AccountKeysOf(type);
    if (k == nullptr) return false;
    RIR_RegistryHelper::regSection* h = OpenSection("Account%d", account);
    if (h == nullptr) return false;
    int changed = 0;
    changed |= registrySetInt(h, k->onOff, data.m_bEnabled ? 1 : 0);
    changed |= registrySetString(h, k->target, data.m_strTarget.c_str());
    if (type == FWD_TYPE_NO_ANSWER) changed |= registrySetInt(h, kTimeoutKey, data.m_nDelay);
    changed |= registrySetString(h, k->onCode, data.m_strOnCode.c_str());
    changed |= registrySetString(h, k->offCode, data.m_strOffCode.c_str());
    // A failed save keeps the old file: nothing changed for the readers.
    if (!registryFlush(h)) return false;
    // Zero means the section already held these values, so false covers "nothing differed" as well
    // as a refusal or a failed save.
    return changed != 0;
}

// For the always and busy kinds m_nDelay stays as the caller had it, -1 in a fresh record.
// ForwardData's == compares that field too, so a reused record can differ by a stale delay alone.
bool CCallForwardController::GetForwardDataByType(ForwardData* data, ForwardType type, int account) {
    if (data == nullptr || !IsPageAccount(account)) return false;
    return account == -1 ? GetPhoneForwardDataByType(data, type) : GetCustomForwardDataByType(data, type, account);
}

bool CCallForwardController::GetPhoneForwardDataByType(ForwardData* data, ForwardType type) {
    const Keys* k = PhoneKeysOf(type);
    if (data == nullptr || k == nullptr) return false;
    // On only for 1, as the forward library applies it.
    data->m_bEnabled = KeyInt(k->onOff) == 1;
    data->m_strTarget = KeyText(k->target);
    if (type == FWD_TYPE_NO_ANSWER) data->m_nDelay = KeyInt(kDelayKey);
    data->m_strOnCode = KeyText(k->onCode);
    data->m_strOffCode = KeyText(k->offCode);
    return true;
}

bool CCallForwardController::GetCustomForwardDataByType(ForwardData* data, ForwardType type, int account) {
    const Keys* k = AccountKeysOf(type);
    // The checks and the section open come before the first assignment, so a false result leaves
    // the caller's record untouched.
    if (data == nullptr || k == nullptr || !IsPageLine(account)) return false;
    RIR_RegistryHelper::regSection* h = OpenSection("Account%d", account);
    if (h == nullptr) return false;
    // Whole texts: a long target is applied whole, so it is shown whole.
    data->m_strTarget = Read(h, k->target);
    data->m_strOnCode = Read(h, k->onCode);
    data->m_strOffCode = Read(h, k->offCode);
    data->m_bEnabled = registryGetInt(h, k->onOff, 0) == 1;
    // An account section without "Timeout" shows 5 here; the phone-wide getter has no such
    // fallback and takes what KeyInt gives.
    if (type == FWD_TYPE_NO_ANSWER) data->m_nDelay = registryGetInt(h, kTimeoutKey, kTimeoutDefault);
    return true;
}

// The getter's result can be ignored because a refused account or an unopened section leaves the
// fresh record's m_bEnabled false. The busy and no-answer checks rely on the same thing.
bool CCallForwardController::IsAlwaysForwardEnable(int account) {
    ForwardData d;
    GetForwardDataByType(&d, FWD_TYPE_ALWAYS, account);
    return d.m_bEnabled;
}
bool CCallForwardController::IsBusyForwardEnable(int account) {
    ForwardData d;
    GetForwardDataByType(&d, FWD_TYPE_BUSY, account);
    return d.m_bEnabled;
}
bool CCallForwardController::IsNoAnswerForwardEnable(int account) {
    ForwardData d;
    GetForwardDataByType(&d, FWD_TYPE_NO_ANSWER, account);
    return d.m_bEnabled;
}

bool CCallForwardController::IsForwardEnable(ForwardType type, int account) {
    // The cast lets the plain int kForwardAnyKind stand as a case beside the ForwardType values.
    switch ((int)type) {
        case FWD_TYPE_ALWAYS:
            return IsAlwaysForwardEnable(account);
        case FWD_TYPE_BUSY:
            return IsBusyForwardEnable(account);
        case FWD_TYPE_NO_ANSWER:
            return IsNoAnswerForwardEnable(account);
        case kForwardAnyKind:
            // Stops at the first kind that is on: with busy forward on and always off, the
            // no-answer settings are not read.
            return IsAlwaysForwardEnable(account) || IsBusyForwardEnable(account) || IsNoAnswerForwardEnable(account);
        default:
            return false;
    }
}

bool CDndController::SetDndData(const DndData& data, int account) {
    if (!IsPageAccount(account)) return false;
    int changed = 0;
    if (account == -1) {
        changed |= WriteInt("DndStatus", data.m_bOn ? 1 : 0);
        changed |= WriteText("DndOnCode", data.m_strOnCode);
        changed |= WriteText("DndOffCode", data.m_strOffCode);
    } else {
        // DND has a section of its own: account 2 uses "DNDAccount2", while its forward keys are
        // in "Account2".
        RIR_RegistryHelper::regSection* h = OpenSection("DNDAccount%d", account);
        if (h == nullptr) return false;
        changed |= registrySetInt(h, "DND", data.m_bOn ? 1 : 0);
        changed |= registrySetString(h, "DND_On_Code", data.m_strOnCode.c_str());
        changed |= registrySetString(h, "DND_Off_Code", data.m_strOffCode.c_str());
        // A failed save drops the flag, so the caller gets false and no ST_DND goes out.
        if (!registryFlush(h)) changed = 0;
    }
    if (changed != 0) BroadcastConfigChange(ST_DND, 0);
    return changed != 0;
}

bool CDndController::GetDndData(DndData* data, int account) {
    if (data == nullptr || !IsPageAccount(account)) return false;
    if (account == -1) {
        // In both stores any nonzero value means on, unlike the forward switches, which accept 1
        // alone: a stored 2 shows DND on but a forward off.
        data->m_bOn = KeyInt("DndStatus") != 0;
        data->m_strOnCode = KeyText("DndOnCode");
        data->m_strOffCode = KeyText("DndOffCode");
        return true;
    }
    RIR_RegistryHelper::regSection* h = OpenSection("DNDAccount%d", account);
    if (h == nullptr) return false;
    data->m_bOn = registryGetInt(h, "DND", 0) != 0;
    data->m_strOnCode = Read(h, "DND_On_Code");
    data->m_strOffCode = Read(h, "DND_Off_Code");
    return true;
}

}  // namespace NS_SETTING
