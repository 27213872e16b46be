// Doubles of the common-units services that have not landed: the Bluetooth
// headset, auto-provisioning codes, the remote-control gate and the
// emergency numbers.
#include <set>
#include <string>

#include "CommonUnits/common_units_api.h"
#include "common_units_doubles.h"
#include "double_support.h"
#include "host/host.h"
#include "host/recorder.h"

namespace {
// Numbers are kept in sets, so adding one twice has no further effect. Emergency and
// incoming-emergency numbers are separate: a number added to one isn't found in the other.
struct CuState {
    bool accessAllowed = true;
    std::set<std::string> emergency, incomingEmergency;
    std::string autoProvisionCode;
};
CuState& CU() { return doubles::ResetState<CuState>(); }

// Two overloads: this one records a call without an answer, while the one taking a bool passes it
// to RecordAnswer and returns the result, so a function can record and answer in one statement.
void Rec(const char* name, std::vector<std::pair<std::string, std::string>> args = {}) {
    host::RecordCall(host::EvKind::Logic, name, std::move(args));
}
bool Rec(const char* name, bool v, std::vector<std::pair<std::string, std::string>> args = {}) {
    return doubles::RecordAnswer(name, v, std::move(args));
}
}  // namespace

void doubles::SetAccessAllowed(bool allowed) { CU().accessAllowed = allowed; }
void doubles::SetEmergencyNumber(const std::string& number) { CU().emergency.insert(number); }
void doubles::SetIncomingEmergency(const std::string& number) { CU().incomingEmergency.insert(number); }
void doubles::SetAutoProvisionCode(const std::string& code) { CU().autoProvisionCode = code; }

void Bluetooth_HSPlayRing() { Rec("Bluetooth_HSPlayRing"); }
void Bluetooth_HSStopRing() { Rec("Bluetooth_HSStopRing"); }
int Bluetooth_EndCall() {
    Rec("Bluetooth_EndCall");
    return 1;
}
void Bluetooth_Callout(const char* target) {
    // A null target is recorded as an empty string, whereas Bluetooth_CallIn below drops a null
    // number without an event.
    Rec("Bluetooth_Callout", {{"target", host::Quote(target ? target : "")}});
}
void Bluetooth_CallIn(const char* number) {
    if (!number || !host::RecordingOn()) return;
    Rec("Bluetooth_CallIn", {{"number", host::Quote(number)}});
}
void Bluetooth_AnswerCall() { Rec("Bluetooth_AnswerCall"); }

void CAutoPCodePaser::Init() { Rec("CAutoPCodePaser::Init"); }
int CAutoPCodePaser::MatchAutoProvisionPrefix(const std::string& text) {
    Rec("CAutoPCodePaser::MatchAutoProvisionPrefix", {{"text", host::Quote(text)}});
    const std::string& code = CU().autoProvisionCode;
    // Compares the typed text with the start of the code. With the code "*99", "*9" gives 0 (could
    // still become the code), "*99" gives 1, and "*98" or the longer "*991" gives -1. Empty text
    // or no code set gives -1 as well.
    if (code.empty() || text.empty() || text.size() > code.size() || code.compare(0, text.size(), text) != 0)
        return -1;
    return text.size() == code.size() ? 1 : 0;
}
// One parser for the whole process, owned here; callers must not delete it.
CAutoPCodePaser* GetParserInstance() {
    static CAutoPCodePaser parser;
    return &parser;
}

// The argument is ignored, so one setting lets everything through or stops everything.
bool accessCtr_Process(void*) { return Rec("accessCtr_Process", CU().accessAllowed); }
bool CommonUnits_IsIncomingEmergency(const std::string& number) {
    return Rec("CommonUnits_IsIncomingEmergency", CU().incomingEmergency.count(number) != 0,
               {{"number", host::Quote(number)}});
}

NS_CU::CEmergencyManager* NS_CU::CEmergencyManager::GetInstance() {
    static CEmergencyManager manager;
    return &manager;
}
// With prefix set, the number has to begin with a stored one: if "110" is stored, "1105" matches
// with prefix and fails without it, and "11" fails either way. An empty number never matches. The
// event shows the number but not which mode was used.
bool NS_CU::CEmergencyManager::IsEmergencyNumber(const std::string& number, bool prefix) {
    bool v = false;
    for (const std::string& e : CU().emergency)
        v = v || (!number.empty() && (prefix ? number.compare(0, e.size(), e) == 0 : number == e));
    return Rec("CEmergencyManager::IsEmergencyNumber", v, {{"number", host::Quote(number)}});
}

// Feature-key synchronisation: recorded with its type, line and (for
// forward) the kind; answers 1.
int CommonUnits_SyncToServer(int type, int account, void* data) {
    std::vector<std::pair<std::string, std::string>> args = {{"type", std::to_string(type)},
                                                             {"line", std::to_string(account)}};
    // The data is read as an unsigned, so a non-null pointer must point to at least that much;
    // null leaves "kind" out of the event.
    if (data) args.push_back({"kind", std::to_string(*(const unsigned*)data)});
    Rec("CommonUnits_SyncToServer", std::move(args));
    return 1;
}
