// The Bluetooth stack library on the host. There is no controller and no
// radio: tests and scripts set the adapter and the device database, fire the
// stack's events, and every call is one "device" event with its arguments.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "bluetooth/bt.h"
#include "host/bt_state.h"
#include "host/host.h"
#include "host/recorder.h"
#include "host/stimulus.h"
#include "rir/rir_msg.h"

namespace {

// The names that SetResult accepts. Each must match the string its function passes to Answer, so a
// new scriptable function needs an entry here.
const char* const kFunctions[] = {"bt_init",         "bt_create_singleton", "bt_power",
                                  "bt_destroy",      "bt_set_name",         "bt_get_property",
                                  "bt_scan_device",  "bt_scan_device_stop", "bt_dev_get_type",
                                  "bt_remove_device", "bt_answer_authorize", "bt_iterate_devices",
                                  "bt_dev_get_property", "bt_create_paired_device", "bt_answer_pin",
                                  "bt_answer_confirmation", "bt_dev_search_service", "bt_dev_is_set_profile",
                                  "bt_dev_set_profile", "bt_dev_unset_profile", "bt_pf_hs_connect",
                                  "bt_pf_hs_disconnect", "bt_pf_hs_get_property", "bt_pf_hs_ring",
                                  "bt_pf_hs_call_in", "bt_pf_hs_call_out", "bt_pf_hs_call_ans",
                                  "bt_pf_hs_call_end"};

// All fields are guarded by mu. Reset repeats the initial values given here, so a new field or a
// changed default must be entered in both places.
struct State {
    std::mutex mu;
    bool present = false;
    std::string address = "00:1F:2E:3D:4C:5B";
    std::string name;
    // devices and serials run in parallel: the same index is the same device. Both must be changed
    // together.
    std::vector<host::bt::Device> devices;
    // A cursor of bt_iterate_devices names a device, so that removing one
    // during a walk skips nothing.
    std::vector<uint32_t> serials;
    // Starts at 1 because cursor 0 asks for the start of the list, or says that it has ended.
    uint32_t nextSerial = 1;
    std::map<std::string, int> results;
    BT_EVENT_CALLBACK callback = nullptr;
    // 0 means that no adapter is open. Valid handles start at 1.
    BT_INSTANCE adapter = 0;
    // Counts on after a destroy, so a handle from before it no longer matches.
    BT_INSTANCE nextAdapter = 1;
    bool hsConnected = false;
};

// Declared early because St registers it and its body in turn calls St.
void Reset();

State& St() {
    // Lives to process end: the manager releases the adapter at exit.
    static State* s = [] {
        auto* st = new State();
        // Registered once, on first use of the state.
        host::AddResetHook(Reset);
        return st;
    }();
    return *s;
}

void Reset() {
    State& s = St();
    // The mutex is not recursive, so Reset must not be called with the lock held.
    std::lock_guard<std::mutex> lk(s.mu);
    s.present = false;
    s.address = "00:1F:2E:3D:4C:5B";
    s.name.clear();
    s.devices.clear();
    s.serials.clear();
    s.nextSerial = 1;
    s.results.clear();
    s.callback = nullptr;
    s.adapter = 0;
    s.nextAdapter = 1;
    s.hsConnected = false;
}

// The scripted answer of a function, or its usual one. Caller holds the lock.
int Answer(const char* function, int usual) {
    auto it = St().results.find(function);
    // A scripted answer replaces only the usual one. Callers check handle and arguments first, so
    // bt_power scripted to 5 still returns -1 for a wrong handle.
    return it == St().results.end() ? usual : it->second;
}

// Needs the lock. An unknown address is silently ignored. SetDevice keeps addresses unique, so one
// match is enough.
void Erase(const std::string& mac) {
    State& s = St();
    for (size_t i = 0; i < s.devices.size(); ++i)
        if (s.devices[i].mac == mac) {
            s.devices.erase(s.devices.begin() + (long)i);
            s.serials.erase(s.serials.begin() + (long)i);
            return;
        }
}

// Needs the lock, and the result points into the vector: it is good only until the lock is
// released or a device is added or removed. Addresses must match exactly, including case.
host::bt::Device* Find(const std::string& mac) {
    for (host::bt::Device& d : St().devices)
        if (d.mac == mac) return &d;
    return nullptr;
}

// A null pointer is recorded without quotes, so it differs from a text that reads "null".
std::string Text(const char* s) { return s ? host::Quote(s) : "null"; }

// Puts the handle first and the result last, and hands the result back so that a function can
// record and return in one line. Callers have released the state lock by then.
int Rec(const char* name, BT_INSTANCE bt, std::vector<std::pair<std::string, std::string>> args, int result) {
    args.insert(args.begin(), {"bt", std::to_string(bt)});
    args.push_back({"ret", std::to_string(result)});
    host::RecordCall(host::EvKind::Device, name, std::move(args));
    return result;
}

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    // Clears the whole field first, so no bytes of an earlier value stay behind a shorter text. A
    // text longer than the field is cut.
    memset(field, 0, N);
    memcpy(field, text.data(), std::min(text.size(), N));
}

void Fill(const host::bt::Device& d, BT_DEVICE_PROPERTY& p) {
    // Fields that are not set below read as zero.
    memset(&p, 0, sizeof p);
    Put(p.address, d.mac);
    Put(p.name, d.name);
    Put(p.alias, d.alias);
    // Only a headset gets a class; all other types report 0.
    p.class_of_device = d.type == BT_DEVICE_HEADSET ? 0x200404u : 0;
    p.paired = d.paired ? 1 : 0;
    p.connected = d.connected ? 1 : 0;
}

}  // namespace

namespace host {
namespace bt {

void SetAdapterPresent(bool present) {
    std::lock_guard<std::mutex> lk(St().mu);
    // Read only when an adapter is created. A handle that is already open keeps working after this
    // turns false.
    St().present = present;
}

void SetAdapterAddress(const std::string& mac) {
    std::lock_guard<std::mutex> lk(St().mu);
    St().address = mac;
}

void SetDevice(const Device& device) {
    std::lock_guard<std::mutex> lk(St().mu);
    // A known device is replaced in place and keeps its serial, so a walk that is under way still
    // finds it. A new one goes to the end with the next serial.
    if (Device* d = Find(device.mac))
        *d = device;
    else {
        St().devices.push_back(device);
        St().serials.push_back(St().nextSerial++);
    }
}

bool RemoveDevice(const std::string& mac) {
    std::lock_guard<std::mutex> lk(St().mu);
    // Erase does not say whether it found anything, so that is checked first.
    if (!Find(mac)) return false;
    Erase(mac);
    return true;
}

std::vector<Device> Devices() {
    std::lock_guard<std::mutex> lk(St().mu);
    // Returns a copy, which stays valid after the lock is gone.
    return St().devices;
}

bool SetResult(const std::string& function, int result) {
    // An unknown name is refused, so a typing error in a script shows up instead of having no
    // effect. The table is constant and needs no lock.
    if (std::find(std::begin(kFunctions), std::end(kFunctions), function) == std::end(kFunctions)) return false;
    std::lock_guard<std::mutex> lk(St().mu);
    St().results[function] = result;
    return true;
}

void SetHeadsetConnected(bool connected) {
    std::lock_guard<std::mutex> lk(St().mu);
    // Changes the state without an event. FireEvent sets the same flag when it reports a connect
    // or disconnect.
    St().hsConnected = connected;
}

bool HeadsetConnected() {
    std::lock_guard<std::mutex> lk(St().mu);
    return St().hsConnected;
}

BT_INSTANCE Adapter() {
    std::lock_guard<std::mutex> lk(St().mu);
    return St().adapter;
}

bool CallbackRegistered() {
    std::lock_guard<std::mutex> lk(St().mu);
    return St().callback != nullptr;
}

bool EventId(const std::string& name, uint32_t& id) {
    // The macro turns each row of BT_EVENT_LIST into its name as text and its value, so names and
    // numbers come from one list. An unknown name leaves id untouched.
    static const std::pair<const char*, uint32_t> kEvents[] = {
#define BT_EVENT_ROW(n, v) {#n, v},
        BT_EVENT_LIST(BT_EVENT_ROW)
#undef BT_EVENT_ROW
    };
    for (const auto& e : kEvents)
        if (name == e.first) {
            id = e.second;
            return true;
        }
    return false;
}

bool FireEvent(uint32_t event, const std::string& mac, int flag, BT_INSTANCE instance) {
    BT_MSG msg;
    memset(&msg, 0, sizeof msg);
    msg.event = event;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        // Instance 0 stands for the current adapter. Another value lets a caller send an event for
        // a different handle.
        msg.bt_instance = instance ? instance : St().adapter;
        Device* known = Find(mac);
        // The stack's own view follows what it reports.
        if (event == BT_DEV_PAIR_CHANGED && known) known->paired = flag != 0;
        // Done before the payload is filled, so the property sent with the event already shows the
        // new connection state. These changes stay even if no callback is registered.
        if (event == BT_PF_HS_CONNECTED || event == BT_PF_HS_DISCONNECTED) {
            St().hsConnected = event == BT_PF_HS_CONNECTED;
            if (known) known->connected = St().hsConnected;
        }
        // A pairing event carries the flag and the address. Any other event carries the properties
        // of the device, or just the address if the device is not in the database.
        if (event == BT_DEV_PAIR_CHANGED) {
            msg.payload.pair.paired = flag;
            Put(msg.payload.pair.mac, mac);
        } else if (const Device* d = known) {
            Fill(*d, msg.payload.property);
        } else {
            Put(msg.payload.property.address, mac);
        }
    }
    // Outside the block above because FireRecord takes the same lock.
    return FireRecord(msg);
}

bool FireRecord(const BT_MSG& msg) {
    BT_EVENT_CALLBACK fn;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        // Copied under the lock and called without it, so that the callback can call the bt_
        // functions, which lock again.
        fn = St().callback;
    }
    // Returns false when nobody listens, and no stimulus is noted.
    if (!fn) return false;
    NoteStimulus();
    // The callback gets the stack's own copy, as from its thread.
    BT_MSG copy = msg;
    // The lambda refers to locals of this function, so it must have finished by the time
    // RunOnLibraryThread returns.
    return RunOnLibraryThread([&] { fn(&copy, 0); });
}

}  // namespace bt
}  // namespace host

int bt_init(const BT_INIT_CONFIG* config) {
    int result;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        // Fails without a callback. If a script makes it fail, the callback registered before
        // stays in place.
        result = config && config->callback ? Answer("bt_init", 0) : -1;
        if (result == 0) St().callback = config->callback;
    }
    // Builds its arguments itself because there is no handle yet for Rec to record. With a null
    // config only the result is recorded.
    std::vector<std::pair<std::string, std::string>> args;
    if (config)
        args = {{"callback", config->callback ? "1" : "0"},
                {"settings", std::to_string(config->setting1) + "," + std::to_string(config->setting2)}};
    args.push_back({"ret", std::to_string(result)});
    host::RecordCall(host::EvKind::Device, "bt_init", std::move(args));
    return result;
}

BT_INSTANCE bt_create_singleton(int flags) {
    BT_INSTANCE bt = 0;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        State& s = St();
        // A scripted 0 makes creation fail. Any other scripted value only lets it go on and is not
        // used as the handle.
        if (s.present && Answer("bt_create_singleton", 1) != 0) {
            // Repeated calls return the same handle until it is destroyed: 1, 1, and after
            // bt_destroy 2.
            if (!s.adapter) s.adapter = s.nextAdapter++;
            bt = s.adapter;
        }
    }
    host::RecordCall(host::EvKind::Device, "bt_create_singleton",
                     {{"flags", std::to_string(flags)}, {"ret", std::to_string(bt)}});
    return bt;
}

int bt_power(BT_INSTANCE bt, int on) {
    int result;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        // The test for a nonzero handle is needed because the stored adapter is 0 while none is
        // open, and a 0 passed in would match it. The other calls on a handle use the same test.
        result = bt && bt == St().adapter ? Answer("bt_power", 0) : -1;
    }
    return Rec("bt_power", bt, {{"on", std::to_string(on)}}, result);
}

int bt_destroy(BT_INSTANCE bt) {
    int result;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        result = bt && bt == St().adapter ? Answer("bt_destroy", 0) : -1;
        // A scripted failure leaves the adapter open. The callback, the devices and the headset
        // state remain in both cases.
        if (result == 0) St().adapter = 0;
    }
    return Rec("bt_destroy", bt, {}, result);
}

int bt_set_name(BT_INSTANCE bt, const char* name) {
    int result;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        // Here 1 is success and 0 failure, unlike most calls in this file. Only a result of 1
        // stores the name.
        result = bt && bt == St().adapter && name ? Answer("bt_set_name", 1) : 0;
        if (result == 1) St().name = name;
    }
    return Rec("bt_set_name", bt, {{"name", Text(name)}}, result);
}

int bt_get_property(BT_INSTANCE bt, BT_ADAPTER_PROPERTY* property) {
    int result;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        result = bt && bt == St().adapter && property ? Answer("bt_get_property", 0) : -1;
        // On failure the caller's structure is not touched.
        if (result == 0) {
            memset(property, 0, sizeof *property);
            Put(property->address, St().address);
            Put(property->name, St().name);
        }
    }
    return Rec("bt_get_property", bt, {}, result);
}

int bt_scan_device(BT_INSTANCE bt) {
    int result;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        // Finds nothing by itself: the devices of a scan are reported by events that the test
        // fires.
        result = bt && bt == St().adapter ? Answer("bt_scan_device", 0) : -1;
    }
    return Rec("bt_scan_device", bt, {}, result);
}

int bt_scan_device_stop(BT_INSTANCE bt) {
    int result;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        result = bt && bt == St().adapter ? Answer("bt_scan_device_stop", 0) : -1;
    }
    return Rec("bt_scan_device_stop", bt, {}, result);
}

int bt_dev_get_type(BT_INSTANCE bt, const char* mac) {
    int result = 0;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        const host::bt::Device* d = mac ? Find(mac) : nullptr;
        // An unknown device and a wrong handle both give 0.
        if (bt && bt == St().adapter) result = Answer("bt_dev_get_type", d ? d->type : 0);
    }
    return Rec("bt_dev_get_type", bt, {{"mac", Text(mac)}}, result);
}

int bt_remove_device(BT_INSTANCE bt, const char* mac) {
    int result;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        // An address that is not in the database still succeeds, and Erase then does nothing.
        result = bt && bt == St().adapter && mac ? Answer("bt_remove_device", 0) : -1;
        if (result == 0) Erase(mac);
    }
    return Rec("bt_remove_device", bt, {{"mac", Text(mac)}}, result);
}

int bt_answer_authorize(BT_INSTANCE bt, int accept) {
    int result;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        result = bt && bt == St().adapter ? Answer("bt_answer_authorize", 0) : -1;
    }
    return Rec("bt_answer_authorize", bt, {{"accept", std::to_string(accept)}}, result);
}

int bt_iterate_devices(BT_INSTANCE bt, uint32_t cursor, uint32_t* next, BT_DEVICE_PROPERTY* property) {
    int result;
    std::string mac;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        const State& s = St();
        // Cleared before any check, so a caller that loops until 0 also stops after a failure.
        if (next) *next = 0;
        result = bt && bt == s.adapter && next && property ? Answer("bt_iterate_devices", 0) : -1;
        size_t i = 0;
        // With serials 1, 2, 3 a walk passes the cursors 0, 2, 3 and then gets 0. If the first
        // device is removed after the first step, cursor 2 still finds the second one, now at
        // index 0.
        if (cursor != 0)
            i = (size_t)(std::find(s.serials.begin(), s.serials.end(), cursor) - s.serials.begin());
        // The device named by the cursor was removed in the meantime. The call fails rather than
        // guess where to go on.
        if (result == 0 && cursor != 0 && i == s.serials.size()) result = -1;
        if (result == 0) {
            memset(property, 0, sizeof *property);
            // An empty database succeeds with a zeroed property and next 0, so callers have to
            // check for an empty address.
            if (i < s.devices.size()) {
                Fill(s.devices[i], *property);
                mac = s.devices[i].mac;
                if (i + 1 < s.devices.size()) *next = s.serials[i + 1];
            }
        }
    }
    return Rec("bt_iterate_devices", bt,
               {{"cursor", std::to_string(cursor)}, {"mac", host::Quote(mac)}, {"next", next ? std::to_string(*next) : "null"}},
               result);
}

int bt_dev_get_property(BT_INSTANCE bt, const char* mac, BT_DEVICE_PROPERTY* property) {
    int result;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        const host::bt::Device* d = mac ? Find(mac) : nullptr;
        // The device must exist before a scripted answer counts, because d is used when the result
        // is 0.
        result = bt && bt == St().adapter && property && d ? Answer("bt_dev_get_property", 0) : -1;
        if (result == 0) Fill(*d, *property);
    }
    return Rec("bt_dev_get_property", bt, {{"mac", Text(mac)}}, result);
}

namespace {
// A call on the adapter: its scripted answer, or -1 without the adapter.
int OnAdapter(const char* function, BT_INSTANCE bt, int usual = 0) {
    std::lock_guard<std::mutex> lk(St().mu);
    // Takes the lock itself, so it must not be called with the lock held.
    return bt && bt == St().adapter ? Answer(function, usual) : -1;
}

// A headset-profile call: it needs the adapter.
int OnProfile(const char* function) {
    std::lock_guard<std::mutex> lk(St().mu);
    // These calls pass no handle, so any open adapter will do. A connected headset is not
    // required.
    return St().adapter ? Answer(function, 0) : -1;
}

// Like Rec, but without a handle to record.
int RecProfile(const char* name, std::vector<std::pair<std::string, std::string>> args, int result) {
    args.push_back({"ret", std::to_string(result)});
    host::RecordCall(host::EvKind::Device, name, std::move(args));
    return result;
}
}  // namespace

int bt_create_paired_device(BT_INSTANCE bt, const char* mac) {
    // Does not mark the device as paired. That happens when a BT_DEV_PAIR_CHANGED event is fired.
    int result = mac ? OnAdapter("bt_create_paired_device", bt) : -1;
    return Rec("bt_create_paired_device", bt, {{"mac", Text(mac)}}, result);
}

int bt_answer_pin(BT_INSTANCE bt, const char* pin) {
    // The PIN never shows: registered before the call is recorded.
    if (pin) host::AddSecret(pin);
    // A null PIN fails without looking at a scripted answer.
    int result = pin ? OnAdapter("bt_answer_pin", bt) : -1;
    return Rec("bt_answer_pin", bt, {{"pin", Text(pin)}}, result);
}

int bt_answer_confirmation(BT_INSTANCE bt, int accept) {
    return Rec("bt_answer_confirmation", bt, {{"accept", std::to_string(accept)}},
               OnAdapter("bt_answer_confirmation", bt));
}

int bt_dev_search_service(BT_INSTANCE bt, const char* mac, int service) {
    int result = 0;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        const host::bt::Device* d = mac ? Find(mac) : nullptr;
        // An unknown device offers nothing, so it gives 0 just like a device without the service.
        bool offered = d && std::find(d->services.begin(), d->services.end(), service) != d->services.end();
        if (bt && bt == St().adapter) result = Answer("bt_dev_search_service", offered ? 1 : 0);
    }
    return Rec("bt_dev_search_service", bt, {{"mac", Text(mac)}, {"service", host::Hex((unsigned)service)}}, result);
}

int bt_dev_is_set_profile(BT_INSTANCE bt, const char* mac, int profile) {
    int result = 0;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        const host::bt::Device* d = mac ? Find(mac) : nullptr;
        // A device holds one profile at a time, so this is a plain comparison.
        if (bt && bt == St().adapter) result = Answer("bt_dev_is_set_profile", d && d->profile == profile ? 1 : 0);
    }
    return Rec("bt_dev_is_set_profile", bt, {{"mac", Text(mac)}, {"profile", host::Hex((unsigned)profile)}}, result);
}

namespace {
// Shared by set and unset, which differ only in what they do to the device on success. An unknown
// device gives -1.
int SetProfileOf(const char* function, BT_INSTANCE bt, const char* mac, int profile, bool set) {
    int result;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        host::bt::Device* d = mac ? Find(mac) : nullptr;
        result = bt && bt == St().adapter && d ? Answer(function, 0) : -1;
        if (result == 0 && set) d->profile = profile;
        // Clears the profile only if it is the one now set. Unsetting another one still returns 0
        // but changes nothing.
        if (result == 0 && !set && d->profile == profile) d->profile = 0;
    }
    return Rec(function, bt, {{"mac", Text(mac)}, {"profile", host::Hex((unsigned)profile)}}, result);
}
}  // namespace

int bt_dev_set_profile(BT_INSTANCE bt, const char* mac, int profile) {
    return SetProfileOf("bt_dev_set_profile", bt, mac, profile, true);
}

int bt_dev_unset_profile(BT_INSTANCE bt, const char* mac, int profile) {
    return SetProfileOf("bt_dev_unset_profile", bt, mac, profile, false);
}

// Connecting only records the request. hsConnected changes when the test fires BT_PF_HS_CONNECTED
// or sets it directly, and disconnecting works the same way.
int bt_pf_hs_connect() { return RecProfile("bt_pf_hs_connect", {}, OnProfile("bt_pf_hs_connect")); }
int bt_pf_hs_disconnect() { return RecProfile("bt_pf_hs_disconnect", {}, OnProfile("bt_pf_hs_disconnect")); }

int bt_pf_hs_get_property(BT_PF_HS_PROPERTY* property) {
    int result = -1;
    bool connected = false;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        // A null property or a missing adapter keeps the -1, and then nothing is written.
        if (St().adapter && property) result = Answer("bt_pf_hs_get_property", 0);
        connected = St().hsConnected;
        if (result == 0) {
            memset(property, 0, sizeof *property);
            property->connected = connected ? 1 : 0;
        }
    }
    // A failed call is recorded as not connected, whatever the real state, since the caller did
    // not learn it.
    return RecProfile("bt_pf_hs_get_property", {{"connected", result == 0 && connected ? "1" : "0"}}, result);
}

int bt_pf_hs_ring(int on) { return RecProfile("bt_pf_hs_ring", {{"on", std::to_string(on)}}, OnProfile("bt_pf_hs_ring")); }

int bt_pf_hs_call_in(const char* number) {
    // A null number fails without asking for a scripted answer, but the call is still recorded.
    return RecProfile("bt_pf_hs_call_in", {{"number", Text(number)}}, number ? OnProfile("bt_pf_hs_call_in") : -1);
}

int bt_pf_hs_call_out(const char* number) {
    return RecProfile("bt_pf_hs_call_out", {{"number", Text(number)}}, number ? OnProfile("bt_pf_hs_call_out") : -1);
}

// Answering and ending keep no call state, so either succeeds in any order while an adapter is
// open, unless a script says otherwise.
int bt_pf_hs_call_ans() { return RecProfile("bt_pf_hs_call_ans", {}, OnProfile("bt_pf_hs_call_ans")); }
int bt_pf_hs_call_end() { return RecProfile("bt_pf_hs_call_end", {}, OnProfile("bt_pf_hs_call_end")); }
