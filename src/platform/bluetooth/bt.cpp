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

const char* const kFunctions[] = {"bt_init",         "bt_create_singleton", "bt_power",
                                  "bt_destroy",      "bt_set_name",         "bt_get_property",
                                  "bt_scan_device",  "bt_scan_device_stop", "bt_dev_get_type",
                                  "bt_remove_device", "bt_answer_authorize", "bt_iterate_devices",
                                  "bt_dev_get_property"};

struct State {
    std::mutex mu;
    bool present = false;
    std::string address = "00:1F:2E:3D:4C:5B";
    std::string name;
    std::vector<host::bt::Device> devices;
    // A cursor of bt_iterate_devices names a device, so that removing one
    // during a walk skips nothing.
    std::vector<uint32_t> serials;
    uint32_t nextSerial = 1;
    std::map<std::string, int> results;
    BT_EVENT_CALLBACK callback = nullptr;
    BT_INSTANCE adapter = 0;
    BT_INSTANCE nextAdapter = 1;
};

void Reset();

State& St() {
    // Lives to process end: the manager releases the adapter at exit.
    static State* s = [] {
        auto* st = new State();
        host::AddResetHook(Reset);
        return st;
    }();
    return *s;
}

void Reset() {
    State& s = St();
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
}

// The scripted answer of a function, or its usual one. Caller holds the lock.
int Answer(const char* function, int usual) {
    auto it = St().results.find(function);
    return it == St().results.end() ? usual : it->second;
}

void Erase(const std::string& mac) {
    State& s = St();
    for (size_t i = 0; i < s.devices.size(); ++i)
        if (s.devices[i].mac == mac) {
            s.devices.erase(s.devices.begin() + (long)i);
            s.serials.erase(s.serials.begin() + (long)i);
            return;
        }
}

host::bt::Device* Find(const std::string& mac) {
    for (host::bt::Device& d : St().devices)
        if (d.mac == mac) return &d;
    return nullptr;
}

std::string Text(const char* s) { return s ? host::Quote(s) : "null"; }

int Rec(const char* name, BT_INSTANCE bt, std::vector<std::pair<std::string, std::string>> args, int result) {
    args.insert(args.begin(), {"bt", std::to_string(bt)});
    args.push_back({"ret", std::to_string(result)});
    host::RecordCall(host::EvKind::Device, name, std::move(args));
    return result;
}

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    memset(field, 0, N);
    memcpy(field, text.data(), std::min(text.size(), N));
}

void Fill(const host::bt::Device& d, BT_DEVICE_PROPERTY& p) {
    memset(&p, 0, sizeof p);
    Put(p.address, d.mac);
    Put(p.name, d.name);
    Put(p.alias, d.alias);
    p.class_of_device = d.type == BT_DEVICE_HEADSET ? 0x200404u : 0;
    p.paired = d.paired ? 1 : 0;
    p.connected = d.connected ? 1 : 0;
}

}  // namespace

namespace host {
namespace bt {

void SetAdapterPresent(bool present) {
    std::lock_guard<std::mutex> lk(St().mu);
    St().present = present;
}

void SetAdapterAddress(const std::string& mac) {
    std::lock_guard<std::mutex> lk(St().mu);
    St().address = mac;
}

void SetDevice(const Device& device) {
    std::lock_guard<std::mutex> lk(St().mu);
    if (Device* d = Find(device.mac))
        *d = device;
    else {
        St().devices.push_back(device);
        St().serials.push_back(St().nextSerial++);
    }
}

bool RemoveDevice(const std::string& mac) {
    std::lock_guard<std::mutex> lk(St().mu);
    if (!Find(mac)) return false;
    Erase(mac);
    return true;
}

std::vector<Device> Devices() {
    std::lock_guard<std::mutex> lk(St().mu);
    return St().devices;
}

bool SetResult(const std::string& function, int result) {
    if (std::find(std::begin(kFunctions), std::end(kFunctions), function) == std::end(kFunctions)) return false;
    std::lock_guard<std::mutex> lk(St().mu);
    St().results[function] = result;
    return true;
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
        msg.bt_instance = instance ? instance : St().adapter;
        if (event == BT_DEV_PAIR_CHANGED) {
            msg.payload.pair.paired = flag;
            Put(msg.payload.pair.mac, mac);
        } else if (const Device* d = Find(mac)) {
            Fill(*d, msg.payload.property);
        } else {
            Put(msg.payload.property.address, mac);
        }
    }
    return FireRecord(msg);
}

bool FireRecord(const BT_MSG& msg) {
    BT_EVENT_CALLBACK fn;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        fn = St().callback;
    }
    if (!fn) return false;
    NoteStimulus();
    // The callback gets the stack's own copy, as from its thread.
    BT_MSG copy = msg;
    return RunOnLibraryThread([&] { fn(&copy, 0); });
}

}  // namespace bt
}  // namespace host

int bt_init(const BT_INIT_CONFIG* config) {
    int result;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        result = config && config->callback ? Answer("bt_init", 0) : -1;
        if (result == 0) St().callback = config->callback;
    }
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
        if (s.present && Answer("bt_create_singleton", 1) != 0) {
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
        result = bt && bt == St().adapter ? Answer("bt_power", 0) : -1;
    }
    return Rec("bt_power", bt, {{"on", std::to_string(on)}}, result);
}

int bt_destroy(BT_INSTANCE bt) {
    int result;
    {
        std::lock_guard<std::mutex> lk(St().mu);
        result = bt && bt == St().adapter ? Answer("bt_destroy", 0) : -1;
        if (result == 0) St().adapter = 0;
    }
    return Rec("bt_destroy", bt, {}, result);
}

int bt_set_name(BT_INSTANCE bt, const char* name) {
    int result;
    {
        std::lock_guard<std::mutex> lk(St().mu);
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
        if (bt && bt == St().adapter) result = Answer("bt_dev_get_type", d ? d->type : 0);
    }
    return Rec("bt_dev_get_type", bt, {{"mac", Text(mac)}}, result);
}

int bt_remove_device(BT_INSTANCE bt, const char* mac) {
    int result;
    {
        std::lock_guard<std::mutex> lk(St().mu);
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
        if (next) *next = 0;
        result = bt && bt == s.adapter && next && property ? Answer("bt_iterate_devices", 0) : -1;
        size_t i = 0;
        if (cursor != 0)
            i = (size_t)(std::find(s.serials.begin(), s.serials.end(), cursor) - s.serials.begin());
        if (result == 0 && cursor != 0 && i == s.serials.size()) result = -1;
        if (result == 0) {
            memset(property, 0, sizeof *property);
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
        result = bt && bt == St().adapter && property && d ? Answer("bt_dev_get_property", 0) : -1;
        if (result == 0) Fill(*d, *property);
    }
    return Rec("bt_dev_get_property", bt, {{"mac", Text(mac)}}, result);
}
