// Doubles of the neighbours call control calls: shared call appearance,
// Bluetooth, auto-provisioning codes, XML browser, call park.
#include <string>

#include "BroadSoftSCA/sca_api.h"
#include "CallPark/callpark_api.h"
#include "CommonUnits/common_units_api.h"
#include "Talk/CallInfo.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "doubles.h"
#include "host/host.h"
#include "host/recorder.h"

// The pointer must really be a CCallInfo, as the cast is unchecked. Only a change on a shared line
// with an account is recorded and stored, so seizing twice leaves one event.
void bsSCA_SeizeLine(void* call, bool seize) {
    auto* info = static_cast<CCallInfo*>(call);
    if (!info || !info->m_bUseSharedLine || info->m_bLineSeized == seize || !info->m_pSipAccount) return;
    host::RecordCall(host::EvKind::Logic, "bsSCA_SeizeLine",
                     {{"call", std::to_string(info->m_iCallId)}, {"seize", seize ? "1" : "0"}});
    info->m_bLineSeized = seize;
}

int Bluetooth_EndCall() {
    host::RecordCall(host::EvKind::Logic, "Bluetooth_EndCall", {});
    return 1;
}

// Leaves the code set by SetAutoProvisionCode in place, so a test may set it before or after this
// call.
void CAutoPCodePaser::Init() { host::RecordCall(host::EvKind::Logic, "CAutoPCodePaser::Init", {}); }
namespace {
// The reset hook is registered at the first use, by a setter or a match. The lambda reaches code
// without a capture because it is static.
std::string& AutoProvisionCode() {
    static std::string code;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        host::AddResetHook([] { code.clear(); });
    }
    return code;
}
}  // namespace
void doubles::SetAutoProvisionCode(const std::string& code) { AutoProvisionCode() = code; }
// Answers 1 for the whole code, 0 for a beginning of it and -1 for anything else. With "*123" set,
// "*123" gives 1, "*1" gives 0, and "*1234" or an empty text gives -1. With no code set, the
// answer is -1 for every text.
int CAutoPCodePaser::MatchAutoProvisionPrefix(const std::string& text) {
    host::RecordCall(host::EvKind::Logic, "CAutoPCodePaser::MatchAutoProvisionPrefix", {{"text", host::Quote(text)}});
    const std::string& code = AutoProvisionCode();
    if (code.empty() || text.empty() || text.size() > code.size() || code.compare(0, text.size(), text) != 0) return -1;
    return text.size() == code.size() ? 1 : 0;
}
CAutoPCodePaser* GetParserInstance() {
    static CAutoPCodePaser parser;
    return &parser;
}

void xmlbrowser_HideXmlBrowser(bool hide) {
    host::RecordCall(host::EvKind::Logic, "xmlbrowser_HideXmlBrowser", {{"hide", hide ? "1" : "0"}});
}

void callPark_RetrieveCallPark(const RIR_StringHelper::chReferenceStringT<char>& extension, int accountId) {
    host::RecordCall(host::EvKind::Logic, "callPark_RetrieveCallPark",
                     {{"extension", host::Quote((const char*)extension)}, {"account", std::to_string(accountId)}});
}

#include <set>

#include "Setting/setting_api.h"
#include "doubles.h"
#include "host/host.h"

namespace {
// The initialisers here are the defaults after a reset too, since the hook assigns a fresh object;
// a new field needs its default here.
struct NeighbourState {
    bool accessAllowed = true;
    std::set<std::string> emergency, incomingEmergency;
    int unread = 0;
    int scaFreeIndex = 0;
    bool scaNeedSeize = true;
};
NeighbourState g_nb;
bool g_nbHooked = false;
// Reach g_nb through this function only: the first call registers the reset hook, and a direct
// write before it could outlive a reset.
NeighbourState& NB() {
    if (!g_nbHooked) {
        g_nbHooked = true;
        host::AddResetHook([] { g_nb = NeighbourState(); });
    }
    return g_nb;
}
// Hands v back so that a caller can record and answer in one expression; "ret" is appended after
// the caller's own arguments.
bool Rec(const char* name, bool v, std::vector<std::pair<std::string, std::string>> args = {}) {
    args.push_back({"ret", v ? "1" : "0"});
    host::RecordCall(host::EvKind::Logic, name, std::move(args));
    return v;
}
}  // namespace

void doubles::SetAccessAllowed(bool allowed) { NB().accessAllowed = allowed; }
// Numbers add up until the next reset, and adding one twice changes nothing.
void doubles::SetEmergencyNumber(const std::string& number) { NB().emergency.insert(number); }
void doubles::SetIncomingEmergency(const std::string& number) { NB().incomingEmergency.insert(number); }
void doubles::SetAccountUnread(int count) { NB().unread = count; }
void doubles::SetSCAFreeIndex(int index) { NB().scaFreeIndex = index; }
void doubles::SetSCANeedSeize(bool need) { NB().scaNeedSeize = need; }

// The argument is ignored, so the one flag decides for every message.
bool accessCtr_Process(void*) { return Rec("accessCtr_Process", NB().accessAllowed); }
// Needs the exact number; unlike IsEmergencyNumber, it has no prefix matching.
bool CommonUnits_IsIncomingEmergency(const std::string& number) {
    return Rec("CommonUnits_IsIncomingEmergency", NB().incomingEmergency.count(number) != 0,
               {{"number", host::Quote(number)}});
}
void Bluetooth_Callout(const char* target) {
    host::RecordCall(host::EvKind::Logic, "Bluetooth_Callout", {{"target", host::Quote(target ? target : "")}});
}
// A null number leaves no event here, while Bluetooth_Callout records a null target as empty text.
void Bluetooth_CallIn(const char* number) {
    if (!number || !host::RecordingOn()) return;
    host::RecordCall(host::EvKind::Logic, "Bluetooth_CallIn", {{"number", host::Quote(number)}});
}
void Bluetooth_AnswerCall() { host::RecordCall(host::EvKind::Logic, "Bluetooth_AnswerCall", {}); }

// The manager's numbers live in NB(), so the platform reset clears them although this object
// stays.
NS_CU::CEmergencyManager* NS_CU::CEmergencyManager::GetInstance() {
    static CEmergencyManager manager;
    return &manager;
}
// With prefix set, a number matches when it begins with a stored one: for "112", "1125" matches
// but "11" does not. Without it only "112" itself does. An empty number never matches, and the
// event does not show which mode was asked for.
bool NS_CU::CEmergencyManager::IsEmergencyNumber(const std::string& number, bool prefix) {
    bool v = false;
    for (const std::string& e : NB().emergency)
        v = v || (!number.empty() && (prefix ? number.compare(0, e.size(), e) == 0 : number == e));
    return Rec("CEmergencyManager::IsEmergencyNumber", v, {{"number", host::Quote(number)}});
}

// One index serves every account; the default 0 tells the caller that no appearance is free.
int bsSCA_GetFirstFreeIndex(int accountId) {
    host::RecordCall(host::EvKind::Logic, "bsSCA_GetFirstFreeIndex",
                     {{"account", std::to_string(accountId)}, {"ret", std::to_string(NB().scaFreeIndex)}});
    return NB().scaFreeIndex;
}
// Answers false every time and leaves both output strings untouched, so callers take their path
// for an appearance without call details.
bool bsSCA_GetLineIndexCallInfo(int accountId, int index, RIR_StringHelper::chReferenceStringT<char>&,
                                RIR_StringHelper::chReferenceStringT<char>&) {
    return Rec("bsSCA_GetLineIndexCallInfo", false,
               {{"account", std::to_string(accountId)}, {"index", std::to_string(index)}});
}
// The account and index are only recorded; SetSCANeedSeize decides the answer for all of them.
bool bsSCA_BeNeedToSeizeLine(int accountId, int index) {
    return Rec("bsSCA_BeNeedToSeizeLine", NB().scaNeedSeize,
               {{"account", std::to_string(accountId)}, {"index", std::to_string(index)}});
}

// Nothing is parked and no call state changes: the event is the only effect a test can check.
void callPark_CallPark(int localCallId, const RIR_StringHelper::chReferenceStringT<char>& target,
                       const RIR_StringHelper::chReferenceStringT<char>& remoteNumber, int accountId) {
    host::RecordCall(host::EvKind::Logic, "callPark_CallPark",
                     {{"call", std::to_string(localCallId)}, {"target", host::Quote((const char*)target)},
                      {"remote", host::Quote((const char*)remoteNumber)}, {"account", std::to_string(accountId)}});
}
// Its event has no "target" entry, since a group park is given none.
void callPark_GroupCallPark(int localCallId, const RIR_StringHelper::chReferenceStringT<char>& remoteNumber,
                            int accountId) {
    host::RecordCall(host::EvKind::Logic, "callPark_GroupCallPark",
                     {{"call", std::to_string(localCallId)}, {"remote", host::Quote((const char*)remoteNumber)},
                      {"account", std::to_string(accountId)}});
}

// Answers the same count for every account, 0 until SetAccountUnread is called.
int Setting_GetAccountUnRead(int accountId) {
    host::RecordCall(host::EvKind::Logic, "Setting_GetAccountUnRead",
                     {{"account", std::to_string(accountId)}, {"ret", std::to_string(NB().unread)}});
    return NB().unread;
}
