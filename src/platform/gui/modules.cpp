// Application hooks and the GUI modules the logic calls: call log, call centre,
// LDAP directory, key guard.
#include "gui/app_hooks.h"
#include "gui/callcenter.h"
#include "gui/calllog.h"

#include <map>

#include "BroadSoftConfigItem.h"
#include "gui/keyguard.h"
#include "gui/ldap_dir.h"
#include "gui_record.h"
#include "host/gui_state.h"

using namespace host::gui;

// Plays application hooks and GUI modules out of the shared state(): a query reads its field there
// and passes the value with its text form to Answer, while a command goes to Call or
// CallWithSnapshot. Some commands also write state that later queries read, so keyGuard_Lock
// changes what keyGuard_IsLock and keyGuard_IsEnableModuld return. inputHook_SendKey and
// Ldap_SearchAsync may run a hook from state(), but record their own call first. Returned pointers
// refer to state() or to statics, so callers must not free them.
void inputHook_SendKey(int key, bool down) {
    Call("inputHook_SendKey", {{"key", host::Hex((unsigned)key)}, {"down", Bool(down)}});
    // A copy: the reaction may replace itself.
    std::function<void(int, bool)> react = state().sendKey;
    // Calling an empty std::function throws, so without a reaction the key is just recorded.
    if (react) react(key, down);
}

bool TestMode_IsTestRunning() {
    bool v = state().testRunning;
    return Answer("TestMode_IsTestRunning", {}, v, Bool(v));
}

void TestMode_TestBegin() {
    // From here on TestMode_IsTestRunning answers true, until the state is changed again.
    state().testRunning = true;
    Call("TestMode_TestBegin");
}

void CallCompletion_Subscibe(int accountId, int callId, const std::string& display, const std::string& user,
                             const std::string& server) {
    Call("CallCompletion_Subscibe", {{"account", Int(accountId)},
                                     {"call", Int(callId)},
                                     {"display", Text(display)},
                                     {"user", Text(user)},
                                     {"server", Text(server)}});
}

void CallCompletion_UnsubscribeByCallId(int callId) {
    Call("CallCompletion_UnsubscribeByCallId", {{"call", Int(callId)}});
}

// Returns a pointer into state().doorPhones, valid only as long as that entry is. A null or
// unknown number gives null, and the first of several equal numbers wins.
const DoorPhoneInfo* application_FindDoorPhoneByNumber(const char* number) {
    const DoorPhoneInfo* found = nullptr;
    if (number) {
        // Taken by reference because the address of d is returned; a copy would die with the loop.
        for (const DoorPhoneInfo& d : state().doorPhones) {
            if (d.number == number) {
                found = &d;
                break;
            }
        }
    }
    return Answer("application_FindDoorPhoneByNumber", {{"number", Text(number)}}, found,
                  found ? Text(found->name) : std::string("null"));
}

std::string application_GetDoorPhonePhoto() {
    std::string p = state().doorPhonePhoto;
    return Answer("application_GetDoorPhonePhoto", {}, p, Text(p));
}

void hotDesking_Enter(const char* text, int index) {
    Call("hotDesking_Enter", {{"text", Text(text)}, {"index", Int(index)}});
}

void CallLog_AddLog(CallLogAddItemData* item) { CallWithSnapshot("CallLog_AddLog", item); }

void CallLog_UpdateLog(CallLogUpdateData& data) { CallWithSnapshot("CallLog_UpdateLog", &data); }

void CallLog_ResetLogContactName() { Call("CallLog_ResetLogContactName"); }

NS_CALLLOG::CCallLogModel* NS_CALLLOG::CCallLogModel::GetInstance() {
    static CCallLogModel model;
    return Answer("CCallLogModel::GetInstance", {}, &model, "1");
}

void NS_CALLLOG::CCallLogModel::UpdateDispName(const std::list<SuperSearchItemData>& names) {
    CallWithSnapshot("CCallLogModel::UpdateDispName", &names);
}

std::string CallLog_GetLastOutCall() {
    std::string n = state().lastOutCall;
    return Answer("CallLog_GetLastOutCall", {}, n, Text(n));
}

int CallLog_GetLastOutCallAccountID() {
    int a = state().lastOutCallAccount;
    return Answer("CallLog_GetLastOutCallAccountID", {}, a, Int(a));
}

namespace {

// Takes a value already read from state(), so the caller picks the field and this adds the text
// form. The name goes into the record and has to be that of the calling function.
bool Flag(const char* name, bool v) { return Answer(name, {}, v, Bool(v)); }

int Number(const char* name, int v) { return Answer(name, {}, v, Int(v)); }

}  // namespace

bool CallCenter_IsACDOn() { return Flag("CallCenter_IsACDOn", state().acdOn); }
bool CallCenter_IsHotelingOn() { return Flag("CallCenter_IsHotelingOn", state().hotelingOn); }
bool CallCenter_IsCallInfoOn() { return Flag("CallCenter_IsCallInfoOn", state().callInfoOn); }
bool CallCenter_IsEnableQueueStatusLightOn() {
    return Flag("CallCenter_IsEnableQueueStatusLightOn", state().queueStatusLightOn);
}
int CallCenter_GetHotelingStatus() { return Number("CallCenter_GetHotelingStatus", state().hotelingStatus); }

ACD_STATUS ACD_GetAcdStatus() {
    ACD_STATUS s = state().acdStatus;
    return Answer("ACD_GetAcdStatus", {}, s, Int(s));
}

int Get_ACDType() { return Number("Get_ACDType", state().acdType); }

ACDQueueStatus ACD_GetQueueStatus() {
    ACDQueueStatus q;
    // Just the status comes from state(); the rest of q stays as its construction leaves it.
    q.status = state().queueStatus;
    return Answer("ACD_GetQueueStatus", {}, q, Int(q.status));
}

void ACD_Sync_On() { Call("ACD_Sync_On"); }
bool ACD_ProcessAfterLogin() {
    bool v = state().acdAfterLogin;
    // Outcome instead of Answer, as in keyGuard_ProcessMsg: the call stands for an action with a
    // result.
    return Outcome("ACD_ProcessAfterLogin", {}, v, Bool(v));
}

int Hoteling_GetAccountId() { return Number("Hoteling_GetAccountId", state().hotelingAccount); }

std::string Hoteling_GetDisplayName() {
    std::string n = state().hotelingDisplayName;
    return Answer("Hoteling_GetDisplayName", {}, n, Text(n));
}

bool Ldap_SearchAsync(const std::string& text, int sort, int exact, NS_TA::CTaskActionCallbackBase* callback,
                      void* data) {
    // The hook may start the answer at once; the call is recorded first so the
    // transcript shows the search before what it leads to.
    Call("Ldap_SearchAsync", {{"text", Text(text)}, {"sort", Int(sort)}, {"exact", Int(exact)}});
    // Carries the callback and its data to the hook, which needs them to deliver an answer;
    // neither appears in the recorded call.
    LdapSearch search{text, sort, exact, callback, data};
    // Copied out of state() so that the hook can install another one while it runs.
    std::function<bool(const LdapSearch&)> hook = state().ldapSearch;
    // With no hook the state decides whether the search counts as started, and the callback is not
    // called from here.
    return hook ? hook(search) : state().ldapSearchStarts;
}

bool Ldap_IsOn() { return Flag("Ldap_IsOn", state().ldapOn); }

bool keyGuard_IsEnable() { return Flag("keyGuard_IsEnable", state().keyGuardEnabled); }
bool keyGuard_IsLock() { return Flag("keyGuard_IsLock", state().keyGuardLocked); }
void keyGuard_Lock(bool lock) {
    state().keyGuardLocked = lock;
    Call("keyGuard_Lock", {{"lock", Bool(lock)}});
}
int keyGuard_GetKeyGuardType() { return Number("keyGuard_GetKeyGuardType", state().keyGuardType); }

bool keyGuard_IsEnableModuld(KEY_GUARD_MODULE module, void*) {
    // All three conditions must hold to refuse. With the guard locked but not enabled, key input
    // is still allowed, and a module other than KGM_KEY_INPUT is allowed even while locked.
    bool refused = module == KGM_KEY_INPUT && state().keyGuardEnabled && state().keyGuardLocked;
    return Answer("keyGuard_IsEnableModuld", {{"module", Int((int)module)}}, !refused, Bool(!refused));
}

bool keyGuard_IsEmergencyNumber(const std::string& number) {
    // The whole number has to equal an entry: with 112 in the set, 1123 is not an emergency
    // number.
    bool v = state().emergencyNumbers.count(number) != 0;
    return Answer("keyGuard_IsEmergencyNumber", {{"number", Text(number)}}, v, Bool(v));
}

bool keyGuard_ProcessMsg(msgObject* msg) {
    // A null message is not taken, whatever the state says, and is recorded with id 0.
    bool v = msg != nullptr && state().keyGuardTakesMakeCall;
    // The key guard may swallow the message: an effect, not a question.
    return Outcome("keyGuard_ProcessMsg", {{"id", host::Hex(msg ? msg->message : 0)}}, v, Bool(v));
}

NS_CALLLOG::CBSCallLogModel* NS_CALLLOG::CBSCallLogModel::GetInstance() {
    static CBSCallLogModel model;
    // Returned without Answer, unlike CCallLogModel::GetInstance, so fetching this model leaves no
    // record.
    return &model;
}

// Returns null for an index missing from bsCallLogLists, even if an item was handed out for it
// earlier; that older item keeps its last values.
BroadSoftConfigItem* NS_CALLLOG::CBSCallLogModel::GetConfigDataByIndex(int index) {
    // The items handed out stay valid; each call refreshes its index's copy
    // from the answers.
    static std::map<int, BroadSoftConfigItem> handedOut;
    auto it = state().bsCallLogLists.find(index);
    BroadSoftConfigItem* item = nullptr;
    if (it != state().bsCallLogLists.end()) {
        const std::array<std::string, 6>& t = it->second;
        // Done before the answer is recorded; an empty password is not registered.
        if (!t[4].empty()) host::AddSecret(t[4]);
        // The first request for an index creates its item. Map nodes do not move when others are
        // added, so earlier pointers hold. Callers asking for the same index share one item and
        // see each other's refresh.
        item = &handedOut[index];
        // The order of the six texts is display name, server, port, user name, password, URL.
        // SetConfigDataByIndex writes the same order, so the two must change together.
        item->m_strDisplayName = t[0];
        item->m_strServer = t[1];
        item->m_strPort = t[2];
        item->m_strUserName = t[3];
        item->m_strPassword = t[4];
        item->m_strUrl = t[5];
    }
    return Answer("CBSCallLogModel::GetConfigDataByIndex", {{"index", Int(index)}}, item,
                  item ? Text(item->m_strDisplayName) : std::string("null"));
}

void NS_CALLLOG::CBSCallLogModel::SetConfigDataByIndex(int index, const BroadSoftConfigItem& item) {
    // Comes before the Call below because the password is among its arguments.
    if (!item.m_strPassword.empty()) host::AddSecret(item.m_strPassword);
    Call("CBSCallLogModel::SetConfigDataByIndex", {{"index", Int(index)},
                                                   {"name", Text(item.m_strDisplayName)},
                                                   {"server", Text(item.m_strServer)},
                                                   {"port", Text(item.m_strPort)},
                                                   {"user", Text(item.m_strUserName)},
                                                   {"password", Text(item.m_strPassword)},
                                                   {"url", Text(item.m_strUrl)}});
    auto it = state().bsCallLogLists.find(index);
    // Only an index that already has an entry is updated. For another index the call is recorded
    // but nothing is stored, and GetConfigDataByIndex goes on answering null.
    if (it != state().bsCallLogLists.end())
        it->second = {item.m_strDisplayName, item.m_strServer, item.m_strPort, item.m_strUserName,
                      item.m_strPassword, item.m_strUrl};
}
