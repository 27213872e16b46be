// Stand-ins of the key classes not built yet, and dsskey_EHSCtrl (the
// voice channel's, until the expansion-module driver exists).
#include <atomic>
#include <string>

#include "DssKey/DssKeyFactory.h"
#include "DssKey/dsskey_api.h"
#include "dsskey_doubles.h"
#include "host/host.h"
#include "host/recorder.h"

namespace {
// Atomic, so the EHS answer can be set on one thread and read on another.
std::atomic<int> g_result{0};
std::atomic<bool> g_hooked{false};
bool g_pressResult = false;

void Hook() {
    // exchange returns the previous value, so if two threads arrive together only one adds the
    // hook.
    if (g_hooked.exchange(true)) return;
    host::AddResetHook([] {
        g_result = 0;
        g_pressResult = false;
    });
}

// Maps a key type to the class name used in events. Types not listed give "CDssKey", so their
// events can be told apart only by key index.
const char* ClassName(int type) {
    switch (type) {
        case 9: return "CDssKeyPickUp";
        case 10: return "CDssKeyCallPark";
        case 12: return "CDssKeyVoiceMail";
        case 13: return "CDssKeySpeedDial";
        case 17: return "CDssKeyURL";
        case 22: return "CDssKeyXMLGroup";
        case 23: return "CDssKeyGroupPickUp";
        case 24: return "CDssKeyPaging";
        case 27: return "CDssKeyXMLBrowser";
        case 34: return "CDssKeyHotDesking";
        case 38: return "CDssKeyLDAP";
        case 41: return "CDssKeyZero";
        case 42: return "CDssKeyACD";
        case 45: return "CDssKeyLocalGroup";
        case 46: return "CDssKeyBSGroup";
        case 50: return "CDssKeyKeyGuard";
        case 55: return "CDssKeyMeetMeConference";
        case 56: return "CDssKeyRetrievePark";
        case 57: return "CDssKeyHoteling";
        case 58: return "CDsskeyACDTrace";
        case 59: return "CDsskeyDispositionCode";
        case 60: return "CDsskeyEmergencyEscalation";
        case 61: return "CDssKeyFavorites";
        default: return "CDssKey";
    }
}

// Puts the key's index ahead of the caller's arguments and builds the event name from the key's
// type, not from its C++ class. A key of type 13 with index 4 that is pressed gives
// "CDssKeySpeedDial::OnKeyPress" with key=4.
void Rec(const CDssKey* key, const char* call, std::vector<std::pair<std::string, std::string>> args = {}) {
    Hook();
    args.insert(args.begin(), {"key", std::to_string(key->GetDsskeyID())});
    std::string name = std::string(ClassName(key->GetDsskeyType())) + "::" + call;
    host::RecordCall(host::EvKind::Logic, name.c_str(), std::move(args));
}

// A stand-in of a key class on the base its family names: the record's
// fields, every virtual call recorded, the base's behaviour kept.
template <class Base>
class StandIn : public Base {
public:
    // this-> is required because m_eType belongs to a base that depends on the template parameter.
    explicit StandIn(DssKey_Type type) { this->m_eType = type; }
    bool OnKeyPress() override {
        Rec(this, "OnKeyPress");
        return g_pressResult;
    }
    // Copies type, index, label and value into the caller's record and adds no event. A null
    // record is ignored.
    void GetDataForUI(DssKeyLogicData* data) override {
        if (!data) return;
        data->type = this->GetDsskeyType();
        data->keyIndex = this->GetDsskeyID();
        data->label = this->m_strLabel;
        data->labelFlag = 0;
        data->value = this->m_strValue;
    }
    // The status char is recorded as its number, so 'A' would show as 65.
    void UpdateRemoteStatus(char status) override { Rec(this, "UpdateRemoteStatus", {{"status", std::to_string((int)status)}}); }
    void LightCtrl(int lightType, bool flag) override {
        Rec(this, "LightCtrl", {{"lamp", std::to_string(lightType)}, {"flag", flag ? "1" : "0"}});
        // The base runs after the event is recorded, so anything it records itself comes later in
        // the log.
        Base::LightCtrl(lightType, flag);
    }
};
}  // namespace

CDssKey* dsskey_CreateScreenKey(DssKey_Type type) { return new StandIn<CDssKey>(type); }
CDssKey* dsskey_CreateURLKey(DssKey_Type type) { return new StandIn<CDssKey>(type); }
CDssKey* dsskey_CreateCallCentreKey(DssKey_Type type) { return new StandIn<CDssKey>(type); }

void doubles::SetStandInPressResult(bool handled) {
    Hook();
    g_pressResult = handled;
}
void doubles::SetEHSCtrlResult(int result) {
    Hook();
    g_result = result;
}

// Port and operation are recorded but don't affect the answer, which is 0 until a test sets
// another.
int dsskey_EHSCtrl(int port, int operation) {
    Hook();
    host::RecordCall(host::EvKind::Logic, "dsskey_EHSCtrl",
                     {{"port", std::to_string(port)}, {"op", std::to_string(operation)}});
    return g_result;
}

