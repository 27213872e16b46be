// The Bluetooth device list: its records, the device file, the stack's
// database and the scan results.
#include <algorithm>
#include <cstring>
#include <vector>

#include "BlueToothManager.h"
#include "common_units_log.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"
#include "rir/rir_timer.h"

namespace {
// LoadConfig reads this path, and both SaveListToFile and DeleteDevice write it, so the three have
// to keep agreeing on it.
const char* const kDeviceFile = "/config/data//bluetoothconfig.xml";

// A state that is not in the table gives an empty string, never null, so the result can go
// straight to a %s.
const char* StateName(BT_STATE state) {
    static const struct {
        BT_STATE state;
        const char* name;
    } kNames[] = {{BT_STATE_INIT, "BT_STATE_INIT"},           {BT_STATE_PAIRING, "BT_STATE_PAIRING"},
                  {BT_STATE_ANSWER_PIN, "BT_STATE_ANSWER_PIN"}, {BT_STATE_PAIRED, "BT_STATE_PAIRED"},
                  {BT_STATE_CONNECTING, "BT_STATE_CONNECTING"}, {BT_STATE_CONNECTED, "BT_STATE_CONNECTED"},
                  {BT_STATE_DISCONNECT, "BT_STATE_DISCONNECT"}};
    for (const auto& n : kNames)
        if (n.state == state) return n.name;
    return "";
}

// Zeroing the whole array first and copying at most its size minus one keeps m_szMac terminated,
// whatever the length of the text. The strcmp searches in this file rely on that, and a longer
// text is cut.
void SetMac(DeviceInfo& d, const std::string& mac) {
    memset(d.m_szMac, 0, sizeof d.m_szMac);
    memcpy(d.m_szMac, mac.data(), std::min(mac.size(), sizeof d.m_szMac - 1));
}

}  // namespace

void CBlueToothManager::LogProperty(const btrec::Event& p, int type) {
    CU_INFO("\tdev property:\n");
    CU_INFO("\t\taddress: %s\n", p.mac.c_str());
    CU_INFO("\t\tname: %s\n", p.name.c_str());
    CU_INFO("\t\tclass: 0x%x, type %d\n", (unsigned)p.classOfDevice, type);
    CU_INFO("\t\talias: %s\n", p.alias.c_str());
    CU_INFO("\t\tvendor: %u\n", (unsigned)p.vendor);
    CU_INFO("\t\tvendor source: %u\n", (unsigned)p.vendorSource);
    CU_INFO("\t\tproduct: %u\n", (unsigned)p.product);
    CU_INFO("\t\tversion: %u\n", (unsigned)p.version);
    CU_INFO("\t\tpaired: %s\n", p.paired ? "True" : "False");
    CU_INFO("\t\tconnected: %s\n", p.connected ? "True" : "False");
    CU_INFO("\n");
}
// The number only tags the log line, so that a lock can be matched with its unlock; it does not
// select a lock. The lock must allow the same thread to take it again: GetDeviceFromDrive and
// UpdateScanedDeviceInfo hold it while they call CopyBluetoothInfo, which locks too.
void CBlueToothManager::Lock(int op) {
    m_lock.Lock();
    CU_INFO("-----%02d lock\n", op);
}

void CBlueToothManager::Unlock(int op) {
    // Logged before the release, as Lock logs after the acquisition, so both lines are written
    // while the lock is held.
    CU_INFO("-----%02d unlock\n", op);
    m_lock.Unlock();
}

void CBlueToothManager::SetName(DeviceInfo& d, const std::string& name) {
    // A copy on the GUI thread never sees a name half written.
    m_lock.Lock();
    d.m_strName = name;
    m_lock.Unlock();
}

// Returns the record itself, not a copy, and takes no lock. The pointer is good only until the
// record is deleted, for example by SyncDevice, RemoveUnknownDevice or DeleteDevice. A null or
// unknown MAC gives nullptr.
DeviceInfo* CBlueToothManager::GetBluetoothInfoByMac(const char* mac) {
    if (!mac) return nullptr;
    for (DeviceInfo* d : m_listDevice) {
        CU_INFO("GetBluetoothInfoByMac %s,%s\n", mac, d->m_szMac);
        if (strcmp(d->m_szMac, mac) == 0) return d;
    }
    return nullptr;
}

// The copy is made under the lock, so the caller keeps no pointer to a record that may be deleted
// later. When the MAC is null or not found, out stays as it was.
bool CBlueToothManager::GetBluetoothInfoByMac(const char* mac, DeviceInfo& out) {
    if (!mac) return false;
    bool found = false;
    Lock(66);
    for (DeviceInfo* d : m_listDevice)
        if (strcmp(d->m_szMac, mac) == 0) {
            out = *d;
            found = true;
            break;
        }
    Unlock(66);
    return found;
}

// Appends copies to out without clearing it first, so a list that already has entries keeps them
// in front.
bool CBlueToothManager::GetDeviceList(std::list<DeviceInfo>& out) {
    Lock(11);
    for (DeviceInfo* d : m_listDevice) out.push_back(*d);
    Unlock(11);
    return true;
}

// m_listScaned holds pointers to records that m_listDevice owns; the caller gets copies of them.
bool CBlueToothManager::GetScanedDeviceList(std::list<DeviceInfo>& out) {
    Lock(22);
    for (DeviceInfo* d : m_listScaned) out.push_back(*d);
    Unlock(22);
    return true;
}

int CBlueToothManager::GetPairedNum() {
    int n = 0;
    for (DeviceInfo* d : m_listDevice) n += IsPairedState(d->m_eState) ? 1 : 0;
    return n;
}

int CBlueToothManager::GetAutoConnectNum() {
    int n = 0;
    for (DeviceInfo* d : m_listDevice) n += d->m_bAutoConnect ? 1 : 0;
    return n;
}

bool CBlueToothManager::IsConnectingDevice() {
    for (DeviceInfo* d : m_listDevice)
        if (IsConnectingState(d->m_eState)) {
            CU_INFO("mac[%s] is in connecting, state = %d\n", d->m_szMac, (int)d->m_eState);
            return true;
        }
    return false;
}

// The log line needs the record, so it is written before the lock is released. The answer
// describes the list at that moment only.
bool CBlueToothManager::IsConnectedDevice() {
    bool connected = false;
    m_lock.Lock();
    for (DeviceInfo* d : m_listDevice)
        if (d->m_eState == BT_STATE_CONNECTED) {
            CU_INFO("mac[%s] is in connected, state = %d\n", d->m_szMac, (int)d->m_eState);
            connected = true;
            break;
        }
    m_lock.Unlock();
    return connected;
}

// Returns true only for a real transition: an unknown MAC and a state that is already set both
// give false.
bool CBlueToothManager::ChangeBTState(const char* mac, BT_STATE state) {
    DeviceInfo* d = GetBluetoothInfoByMac(mac);
    if (!d || d->m_eState == state) return false;
    CU_INFO("Change BT[%s] State [%s]==>[%s]\n", mac, StateName(d->m_eState), StateName(state));
    m_lock.Lock();
    d->m_eState = state;
    m_lock.Unlock();
    return true;
}

// Fills a record from what the stack reports. m_bAutoConnect is not touched, since its value comes
// from the device file and not from the property.
bool CBlueToothManager::CopyBluetoothInfo(DeviceInfo* record, int type, const BT_DEVICE_PROPERTY& p) {
    if (!record) return false;
    btrec::Event e;
    btrec::DecodeProperty(p, e);
    m_lock.Lock();
    record->m_eType = type;
    // The MAC has to be in the record before the state is chosen, because IsDeviceConnected is
    // asked with record->m_szMac.
    SetMac(*record, e.mac);
    record->m_strName = e.alias.empty() ? e.name : e.alias;
    // An unpaired device goes back to BT_STATE_INIT whatever it was before. A paired one becomes
    // connected if IsDeviceConnected says so; otherwise a state that already counts as paired is
    // kept, and any other becomes BT_STATE_PAIRED.
    if (!e.paired)
        record->m_eState = BT_STATE_INIT;
    else if (IsDeviceConnected(record->m_szMac))
        record->m_eState = BT_STATE_CONNECTED;
    else if (!IsPairedState(record->m_eState))
        record->m_eState = BT_STATE_PAIRED;
    m_lock.Unlock();
    return true;
}

// Adds the file's devices to m_listDevice in file order. Name, MAC and the auto connect flag come
// from the file; type and state are left for the stack's data, which GetDeviceFromDrive merges in
// later. If the file cannot be read or parsed, the list stays unchanged.
bool CBlueToothManager::LoadConfig() {
    CU_INFO("Load Bluetooth file\n");
    std::string data;
    std::vector<btrec::FileDevice> devices;
    if (!plat_fs::ReadFile(kDeviceFile, data) || !btrec::ReadDeviceFile(data.data(), data.size(), devices))
        return false;
    m_lock.Lock();
    for (const btrec::FileDevice& f : devices) {
        CU_INFO("Load Bluetooth mac is [%s]\n", f.mac.c_str());
        // A reload after the adapter came back keeps one record per MAC.
        if (GetBluetoothInfoByMac(f.mac.c_str())) continue;
        DeviceInfo* d = new DeviceInfo();
        SetMac(*d, f.mac);
        d->m_strName = f.name;
        d->m_bAutoConnect = f.autoConnect;
        m_listDevice.push_back(d);
    }
    m_lock.Unlock();
    return true;
}

bool CBlueToothManager::SaveListToFile() {
    // An empty list never overwrites the file. That is why SetEnable saves before it clears the
    // list, and why DeleteDevice writes the empty file itself.
    if (m_listDevice.empty()) return false;
    CU_INFO("Save Bluetooth file\n");
    std::vector<btrec::FileDevice> devices;
    for (DeviceInfo* d : m_listDevice)
        if (d->m_szMac[0] && IsPairedState(d->m_eState)) devices.push_back({d->m_szMac, d->m_strName, d->m_bAutoConnect});
    plat_fs::WriteFileAtomic(kDeviceFile, btrec::WriteDeviceFile(devices));
    return true;
}

// Puts off the write until the timer fires; ProcessTimer recognises the timer by the address of
// m_iSaveTimer and calls SaveListToFile.
void CBlueToothManager::SetSaveTimer() {
    m_iSaveTimer = kTimerMs;
    timerSetThreadTimer((UINT_PTR)&m_iSaveTimer, kTimerMs);
}

// Walks the stack's device database into a temporary list of headsets, then lets SyncDevice bring
// m_listDevice in line with it. Devices of unknown type are removed from the stack on the way, and
// other types are skipped.
void CBlueToothManager::GetDeviceFromDrive() {
    if (!m_hDongle) return;
    std::list<DeviceInfo*> driver;
    Lock(33);
    uint32_t cursor = 0;
    for (;;) {
        // next and p are reset on each turn, so nothing of the previous device is left in them; a
        // next that stays 0 ends the walk.
        uint32_t next = 0;
        BT_DEVICE_PROPERTY p;
        memset(&p, 0, sizeof p);
        if (bt_iterate_devices(m_hDongle, cursor, &next, &p) != 0) {
            app_log(CU_LOG_MODULE, CU_LOG_ERROR, "bt_iterate_devices error\n");
            break;
        }
        btrec::Event e;
        btrec::DecodeProperty(p, e);
        if (!e.mac.empty()) {
            int type = bt_dev_get_type(m_hDongle, e.mac.c_str());
            CU_INFO("Get device: eType=[%d], mac=[%s]\n", type, e.mac.c_str());
            if (type == BT_DEVICE_UNKNOWN) {
                bt_remove_device(m_hDongle, e.mac.c_str());
            } else if (type == BT_DEVICE_HEADSET) {
                DeviceInfo* d = new DeviceInfo();
                CopyBluetoothInfo(d, type, p);
                driver.push_back(d);
                LogProperty(e, type);
            }
        }
        if (next == 0) break;
        cursor = next;
    }
    if (driver.empty()) CU_INFO("List from driver is empty\n");
    SyncDevice(m_listDevice, driver);
    Unlock(33);
    // SyncDevice copies what it needs, so these temporaries still belong to this method and are
    // freed here.
    ClearDeviceList(driver);
    SetSaveTimer();
}

// Makes devices match driverDevices in two passes: drop what the driver lacks, then update or
// append. With A, B in devices and B, C from the driver, A is deleted, B is updated in its place
// and C is added last. Records that stay keep their order.
void CBlueToothManager::SyncDevice(std::list<DeviceInfo*>& devices, std::list<DeviceInfo*>& driverDevices) {
    CU_INFO("Sync Device\n");
    auto known = [&](const char* mac) {
        for (DeviceInfo* d : driverDevices)
            if (strcmp(d->m_szMac, mac) == 0) return true;
        return false;
    };
    for (auto it = devices.begin(); it != devices.end();) {
        if (known((*it)->m_szMac)) {
            ++it;
            continue;
        }
        // The scan list may point to the same record, so the pointer has to leave it before the
        // delete.
        m_listScaned.remove(*it);
        delete *it;
        it = devices.erase(it);
    }
    for (DeviceInfo* t : driverDevices) {
        auto it = std::find_if(devices.begin(), devices.end(),
                               [&](DeviceInfo* d) { return strcmp(d->m_szMac, t->m_szMac) == 0; });
        // Only type, name and state are taken over. The auto connect flag keeps the value loaded
        // from the file, because the driver's record does not carry it.
        if (it != devices.end()) {
            (*it)->m_eType = t->m_eType;
            (*it)->m_strName = t->m_strName;
            (*it)->m_eState = t->m_eState;
        } else {
            devices.push_back(new DeviceInfo(*t));
        }
    }
    ShowBluetoothList();
}

// Enters a found device in m_listDevice, which owns the record, and in m_listScaned, which only
// points to it. A device reported twice gets neither a second record nor a second scan entry. mac
// must not be null.
void CBlueToothManager::OnFoundDevice(const char* mac) {
    Lock(77);
    DeviceInfo* d = GetBluetoothInfoByMac(mac);
    if (!d) {
        d = new DeviceInfo();
        SetMac(*d, mac);
        m_listDevice.push_back(d);
    }
    if (std::find(m_listScaned.begin(), m_listScaned.end(), d) == m_listScaned.end()) m_listScaned.push_back(d);
    Unlock(77);
}

// Runs when a scan has stopped and asks the stack again for the type and property of each device
// found.
void CBlueToothManager::UpdateScanedDeviceInfo() {
    CU_INFO("Update unknown device\n");
    Lock(88);
    for (auto it = m_listScaned.begin(); it != m_listScaned.end();) {
        DeviceInfo* d = *it;
        int type = bt_dev_get_type(m_hDongle, d->m_szMac);
        d->m_eType = type;
        if (type == BT_DEVICE_UNKNOWN) {
            bt_remove_device(m_hDongle, d->m_szMac);
            // Only the scan entry goes here. The record is still in m_listDevice, now marked
            // BT_DEVICE_UNKNOWN, and RemoveUnknownDevice frees it by that mark.
            it = m_listScaned.erase(it);
            continue;
        }
        BT_DEVICE_PROPERTY p;
        memset(&p, 0, sizeof p);
        // A property the stack could not read leaves the record as it was.
        if (bt_dev_get_property(m_hDongle, d->m_szMac, &p) == 0) {
            CopyBluetoothInfo(d, type, p);
            btrec::Event e;
            btrec::DecodeProperty(p, e);
            LogProperty(e, type);
        }
        ++it;
    }
    Unlock(88);
    RemoveUnknownDevice();
}

void CBlueToothManager::RemoveUnknownDevice() {
    Lock(99);
    for (auto it = m_listDevice.begin(); it != m_listDevice.end();) {
        if ((*it)->m_eType != BT_DEVICE_UNKNOWN) {
            ++it;
            continue;
        }
        m_listScaned.remove(*it);
        delete *it;
        it = m_listDevice.erase(it);
    }
    Unlock(99);
}

// Moves a device past its nearest paired neighbour, so that entries which are not paired do not
// use up a step. With P1, u, P2, P3, where u is not paired, P3 up gives P1, u, P3, P2, and P1 down
// gives P2, P1, u, P3.
bool CBlueToothManager::AdjustDevicePos(const char* mac, bool up) {
    if (!mac) return false;
    Lock(55);
    CU_INFO("Adjust device[%s] pos %s\n", mac, up ? "up" : "down");
    bool moved = false;
    auto mark = m_listDevice.begin();
    auto target = m_listDevice.end();
    for (auto it = m_listDevice.begin(); it != m_listDevice.end(); ++it) {
        if (strcmp((*it)->m_szMac, mac) == 0) {
            target = it;
            break;
        }
        // mark ends as the last paired record before the target, or as the first record if there
        // is none. A target that is already first equals mark and does not move.
        if (IsPairedState((*it)->m_eState)) mark = it;
    }
    if (target != m_listDevice.end()) {
        if (up) {
            if (target != mark) {
                // splice relinks the node without copying the record, so pointers to it in
                // m_listScaned stay valid.
                m_listDevice.splice(mark, m_listDevice, target);
                moved = true;
            }
        } else {
            auto next = std::next(target);
            while (next != m_listDevice.end() && !IsPairedState((*next)->m_eState)) ++next;
            if (next != m_listDevice.end()) {
                m_listDevice.splice(target, m_listDevice, next);
                moved = true;
            }
        }
    }
    Unlock(55);
    if (!moved) return false;
    SetSaveTimer();
    UpdateUI(OPERATION_LIST_CHANGED, true);
    DeviceInfo* current = GetBluetoothInfoByMac(m_strCurrentMac.c_str());
    if (!current || current->m_eState != BT_STATE_CONNECTED) {
        AutoConnect(-1);
    }
    return true;
}

// Deletes the device with this MAC, or every device when mac is null.
bool CBlueToothManager::DeleteDevice(const char* mac) {
    ShowBluetoothList();
    CU_INFO("Delete device index[%s]\n", mac ? mac : "");
    Lock(44);
    bool deleted = false;
    for (auto it = m_listDevice.begin(); it != m_listDevice.end();) {
        DeviceInfo* d = *it;
        if (mac && strcmp(d->m_szMac, mac) != 0) {
            ++it;
            continue;
        }
        if (m_hDongle) {
            CU_INFO("Delete device [%s]\n", d->m_szMac);
            // The disconnection and the stack's removal both take the MAC from the record, so they
            // come before the delete.
            DisconnectDevice(d->m_szMac);
            bt_remove_device(m_hDongle, d->m_szMac);
        }
        m_listScaned.remove(d);
        delete d;
        it = m_listDevice.erase(it);
        deleted = true;
        if (mac) break;
    }
    // Worked out while the lock is held. The save timer set below cannot take over this case,
    // because SaveListToFile returns at once on an empty list.
    bool emptied = deleted && m_listDevice.empty();
    Unlock(44);
    if (emptied) {
        // Deleting the last device is a change too: the file keeps only its
        // root, so the deleted headsets do not come back at the next start.
        CU_INFO("Save Bluetooth file\n");
        plat_fs::WriteFileAtomic(kDeviceFile, btrec::WriteDeviceFile({}));
    }
    SetSaveTimer();
    UpdateUI(OPERATION_LIST_CHANGED, true);
    return true;
}

// Frees the records and empties the list. For m_listDevice, the caller must also clear
// m_listScaned, which would otherwise keep pointers to freed records.
void CBlueToothManager::ClearDeviceList(std::list<DeviceInfo*>& list) {
    for (DeviceInfo* d : list) delete d;
    list.clear();
}

void CBlueToothManager::ShowBluetoothList() {
    CU_INFO("Bluetooth list size is: %d\n", (int)m_listDevice.size());
    for (DeviceInfo* d : m_listDevice) CU_INFO("mac [%s], state[%d]\n", d->m_szMac, (int)d->m_eState);
}
