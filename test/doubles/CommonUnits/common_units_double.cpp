// Doubles of the common-units services that have not landed: path aliases
// and the Bluetooth headset.
#include <map>
#include <string>

#include "CommonUnits/common_units_api.h"
#include "common_units_doubles.h"
#include "double_support.h"
#include "host/host.h"
#include "host/recorder.h"

namespace {
struct CuState {
    std::map<std::string, std::string> hide2Real;
};
CuState& CU() { return doubles::ResetState<CuState>(); }

void Rec(const char* name, std::vector<std::pair<std::string, std::string>> args = {}) {
    host::RecordCall(host::EvKind::Logic, name, std::move(args));
}
}  // namespace

void doubles::SetHide2Real(const std::string& from, const std::string& to) { CU().hide2Real[from] = to; }

std::string CommonUnits_Hide2Real(std::string& path, PHFileType type) {
    Rec("CommonUnits_Hide2Real", {{"path", host::Quote(path)}, {"type", std::to_string((int)type)}});
    auto it = CU().hide2Real.find(path);
    if (it != CU().hide2Real.end()) path = it->second;
    return path;
}

void Bluetooth_HSPlayRing() { Rec("Bluetooth_HSPlayRing"); }
void Bluetooth_HSStopRing() { Rec("Bluetooth_HSStopRing"); }
int Bluetooth_EndCall() {
    Rec("Bluetooth_EndCall");
    return 1;
}
void Bluetooth_Callout(const char* target) {
    Rec("Bluetooth_Callout", {{"target", host::Quote(target ? target : "")}});
}
void Bluetooth_CallIn(const char* number) {
    if (!number || !host::RecordingOn()) return;
    Rec("Bluetooth_CallIn", {{"number", host::Quote(number)}});
}
void Bluetooth_AnswerCall() { Rec("Bluetooth_AnswerCall"); }
