// Doubles of the common-units services that have not landed: the Bluetooth
// headset.
#include <string>

#include "CommonUnits/common_units_api.h"
#include "host/host.h"
#include "host/recorder.h"

namespace {
void Rec(const char* name, std::vector<std::pair<std::string, std::string>> args = {}) {
    host::RecordCall(host::EvKind::Logic, name, std::move(args));
}
}  // namespace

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
