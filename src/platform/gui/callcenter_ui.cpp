// The call-centre requests and the directory screens the keys open.
#include "gui/base_ui.h"
#include "gui/callcenter.h"
#include "gui/directory_ui.h"
#include "gui_record.h"
#include "host/gui_state.h"

using namespace host::gui;

namespace {
// Asking for a flag goes through Answer, so it is logged as a query event with 1 or 0 as ret, and
// the caller gets the same value back.
bool Flag(const char* name, bool v) { return Answer(name, {}, v, Bool(v)); }

// One state field, dirOpens, decides the result of every directory screen below, so a screen
// cannot be made to fail alone. The first number is recorded as "group" even when the caller names
// it index, as DM_EnterBroadSoftUI does.
bool Dir(const char* name, int group, int mode, bool idle) {
    bool v = state().dirOpens;
    return Outcome(name, {{"group", Int(group)}, {"mode", Int(mode)}, {"idle", Bool(idle)}}, v, Bool(v));
}
}  // namespace

bool CallCenter_IsTraceOn() { return Flag("CallCenter_IsTraceOn", state().traceOn); }
bool CallCenter_IsDispCodeOn() { return Flag("CallCenter_IsDispCodeOn", state().dispCodeOn); }
bool CallCenter_IsEmergencyEscalationOn() {
    return Flag("CallCenter_IsEmergencyEscalationOn", state().emergencyOn);
}

// The answer comes from callCentreResult, which the trace, the escalation and the ACD status
// change return too. Logging out changes nothing in the state, so later calls answer as before.
int CallCenter_Logout() {
    int v = state().callCentreResult;
    return Outcome("CallCenter_Logout", {}, v, Int(v));
}
int CallCenter_OriginatedTrace(int callId) {
    int v = state().callCentreResult;
    return Outcome("CallCenter_OriginatedTrace", {{"call", Int(callId)}}, v, Int(v));
}
// With no result to give back, this uses Call, and the event carries no ret.
void CallCenter_SendDispCode(const std::string& code, int callId) {
    Call("CallCenter_SendDispCode", {{"code", Text(code)}, {"call", Int(callId)}});
}
int CallCenter_EmergencyEscalation(const std::string& number, int callId) {
    int v = state().callCentreResult;
    return Outcome("CallCenter_EmergencyEscalation", {{"number", Text(number)}, {"call", Int(callId)}}, v, Int(v));
}
// Reading the account only asks, hence Answer and a query event, where the requests around it make
// GUI events.
int ACD_GetAccountId() {
    int v = state().acdAccount;
    return Answer("ACD_GetAccountId", {}, v, Int(v));
}
void ACD_ReqLogin() { Call("ACD_ReqLogin"); }
// The action is recorded as its number, so renumbering ACD_ACTION changes the recorded events.
int ACD_ReqChangeACDStatus(ACD_ACTION action) {
    int v = state().callCentreResult;
    return Outcome("ACD_ReqChangeACDStatus", {{"action", Int(action)}}, v, Int(v));
}

void BaseUI_CreateSubPage(const std::string& page, int mode) {
    Call("BaseUI_CreateSubPage", {{"page", Text(page)}, {"mode", Int(mode)}});
}

bool DM_EnterRemoteDir(int group, int mode, bool idle) { return Dir("DM_EnterRemoteDir", group, mode, idle); }
bool DM_EnterLocalDir(int group, int mode, bool idle) { return Dir("DM_EnterLocalDir", group, mode, idle); }
bool DM_EnterBroadSoftUI(int index, int mode, bool idle) { return Dir("DM_EnterBroadSoftUI", index, mode, idle); }
bool DM_EnterLDAPDir(int group, int mode, bool idle) { return Dir("DM_EnterLDAPDir", group, mode, idle); }
