/*
 * Runs the Bluetooth adapter from one named thread: requests, timers and stack events arrive as
 * messages, and OnRIRMessage passes them to their handlers. The stack's callback only posts its
 * event, which ProcessCallBackEvent then decodes and acts on. Start-up is in two steps:
 * AfterThreadLaunched initialises the stack and starts a timer, and its tick runs DoRealInit,
 * which loads the device file, opens the adapter and merges in the stack's devices. A nonzero
 * m_hDongle means that the adapter is open, and the device state decides whether an adapter event
 * is acted on. Switching off saves the list before clearing it.
 */
#include "BlueToothManager.h"

#include <cstring>
#include <mutex>

#include "CommonUnits/common_units_api.h"
#include "common_units_log.h"
#include "config/config_parser.h"
#include "host/host.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "rir/rir_misc.h"
#include "rir/rir_timer.h"

#define BT_ERROR(...) app_log(CU_LOG_MODULE, CU_LOG_ERROR, __VA_ARGS__)

namespace {
constexpr int kStatusOn = 23;
constexpr int kStatusConnected = 24;
constexpr int kIdleMs = 500;

// The cases are generated from BT_EVENT_LIST. An id outside that list gives nullptr, and
// ProcessCallBackEvent then drops the event, so a new event has to be in the list before it can be
// handled.
const char* EventName(uint32_t id) {
    switch (id) {
#define BT_EVENT_CASE(name, value) \
    case value:                    \
        return #name;
        BT_EVENT_LIST(BT_EVENT_CASE)
#undef BT_EVENT_CASE
    }
    return nullptr;
}
}  // namespace

std::atomic<CBlueToothManager*> CBlueToothManager::m_pInstance{nullptr};

// The first load spares callers the mutex once the manager exists. The second, under the mutex,
// catches a manager that another thread created in the meantime.
CBlueToothManager* CBlueToothManager::GetInstance() {
    CBlueToothManager* m = m_pInstance.load();
    if (m) return m;
    static std::mutex creation;
    std::lock_guard<std::mutex> lock(creation);
    m = m_pInstance.load();
    if (m) return m;
    // A platform reset ends the thread, its timers and the stack's adapter:
    // the manager goes with them, and the next start reads the switch again.
    static const bool hooked = (host::AddResetHook([] {
                                    std::lock_guard<std::mutex> again(creation);
                                    // The pointer is emptied before the delete, so a later
                                    // GetInstance builds a new manager. The hook holds the
                                    // creation mutex, so that waits until the old one is gone.
                                    CBlueToothManager* old = m_pInstance.exchange(nullptr);
                                    if (!old) return;
                                    // With a zero handle, DestroyDongle in the destructor returns
                                    // at once instead of passing the stack a handle it no longer
                                    // knows.
                                    old->m_hDongle.store(0);  // the stack forgot it already
                                    delete old;
                                }),
                                true);
    (void)hooked;
    m = new CBlueToothManager();
    m_pInstance.store(m);
    return m;
}

CBlueToothManager::CBlueToothManager()
    : chThreadLocal("bluetooththread"), m_bEnabled(configParser_GetConfigInt("BluetoothSwitch") == 1) {}

// The adapter is closed before the records are freed. m_listScaned is only cleared, because its
// pointers belong to m_listDevice.
CBlueToothManager::~CBlueToothManager() {
    StopTimer(m_iAutoConnectTimer);
    DestroyDongle(false);
    ClearDeviceList(m_listDevice);
    m_listScaned.clear();
}

// Only the stack is initialised here; the adapter and the lists wait for the tick of m_iInitTimer.
// If the stack fails to start, no timer is set and DoRealInit is not scheduled.
void CBlueToothManager::AfterThreadLaunched() {
    if (!InitAdapter()) {
        BT_ERROR("Init bluetooth error\n");
        return;
    }
    ChangeDeviceState(DEVICE_STATE_NONE);
    StartTimer(m_iInitTimer);
}

void CBlueToothManager::BeforeThreadShutdown() {}

// The address of the field is the timer's id, and ProcessTimer compares ids with those same
// addresses. The field must therefore be the member itself, not a copy.
void CBlueToothManager::StartTimer(int& field) {
    field = kTimerMs;
    timerSetThreadTimer((UINT_PTR)&field, kTimerMs);
}

void CBlueToothManager::StopTimer(int& field) {
    // A stopped timer's field reads -1, except m_iSaveTimer, which keeps its value.
    if (&field != &m_iSaveTimer) field = -1;
    timerKillThreadTimer((UINT_PTR)&field);
}

bool CBlueToothManager::InitAdapter() {
    BT_INIT_CONFIG config;
    memset(&config, 0, sizeof config);
    config.callback = &CBlueToothManager::OnBluetoothStackEvent;
    config.setting1 = 6;
    config.setting2 = 9;
    if (bt_init(&config) == 0) {
        CU_INFO("Init adapter successful\n");
        return true;
    }
    CU_INFO("Init bluetooth fail\n");
    return false;
}

void CBlueToothManager::OnBluetoothStackEvent(BT_MSG* msg, int) {
    if (!msg) return;
    // Everything is handled on the manager's thread.
    msgPostMsgToThreadEx(msgGetThreadByName("bluetooththread"), BLUETOOTH_MSG_STACK_EVENT, 0, 0, sizeof(BT_MSG), msg);
}

int CBlueToothManager::TryThreadMessage(msgObject& msg) {
    if (OnRIRMessage(msg)) return 1;
    return chThreadLocal::TryThreadMessage(msg);
}

// Returns true for a message that was handled; false lets TryThreadMessage pass it to the base
// class.
bool CBlueToothManager::OnRIRMessage(msgObject& msg) {
    const char* text = static_cast<const char*>(msg.GetExtraData());
    // Texts travel with their zero; a text without one is not taken.
    std::string arg;
    // The search for the zero is bounded by the size of the extra data, so the string assignment
    // below cannot run past its end.
    bool hasText = text && memchr(text, 0, msg.GetExtraSize()) != nullptr;
    if (hasText) arg = text;
    switch (msg.message) {
        case BLUETOOTH_MSG_STACK_EVENT:
            ProcessCallBackEvent(msg);
            return true;
        case BLUETOOTH_MSG_SWITCH:
            SetEnable(configParser_GetConfigInt("BluetoothSwitch") == 1);
            return true;
        case BLUETOOTH_MSG_HS_RING:
            if (msg.wParam == 1)
                HSPlayRing();
            else
                HSStopRing();
            return true;
        case BLUETOOTH_MSG_ENABLE:
            SetEnable(msg.wParam == 1);
            // The reply comes after SetEnable has returned, so a sender that waits for it finds
            // the switch already handled.
            msg.ReplyMessage(1);
            return true;
        case BLUETOOTH_MSG_SCAN:
            if (msg.wParam == 1)
                StartScanDevice();
            else
                StopScanDevice();
            return true;
        case BLUETOOTH_MSG_ANSWER_PIN:
            OnAnswerPin(msg);
            return true;
        case BLUETOOTH_MSG_CONNECT:
            if (msg.wParam == 1) {
                // Only a request that fails at once is reported to the UI from here.
                if (!ConnectDevice(hasText ? arg.c_str() : nullptr)) UpdateUI(OPERATION_CONNECT_FAILED, false);
            } else if (!DisconnectDevice(hasText ? arg.c_str() : nullptr)) {
                UpdateUI(OPERATION_DISCONNECT_FAILED, false);
            }
            return true;
        case BLUETOOTH_MSG_DELETE:
            // A null text means all devices to DeleteDevice, so a delete message sent without a
            // MAC empties the list.
            DeleteDevice(hasText ? arg.c_str() : nullptr);
            return true;
        case BLUETOOTH_MSG_SET_NAME:
            SetDeviceName(hasText ? arg.c_str() : nullptr);
            return true;
        case BLUETOOTH_MSG_MOVE:
            AdjustDevicePos(hasText ? arg.c_str() : nullptr, msg.wParam != 0);
            // AdjustDevicePos returns before its own refresh when nothing moved; this call
            // refreshes the UI in that case too.
            UpdateUI(OPERATION_LIST_CHANGED, true);
            return true;
        case BLUETOOTH_MSG_AUTO_CONNECT:
            SetAutoConnect(hasText ? arg.c_str() : nullptr, msg.wParam != 0);
            return true;
        case BLUETOOTH_MSG_CALL_OUT:
        case BLUETOOTH_MSG_END_CALL:
        case BLUETOOTH_MSG_ANSWER_CALL:
        case BLUETOOTH_MSG_CALL_IN:
            OnHeadsetCall(msg.message, hasText ? arg.c_str() : nullptr);
            return true;
        case BLUETOOTH_MSG_SESSION_ANSWER:
            OnSessionAnswer(msg.wParam != 0);
            return true;
        case TM_TIMER:
            // A timer id that ProcessTimer does not know gives false, which leaves the message to
            // the base class.
            return ProcessTimer(msg.wParam);
        case TM_IDLE:
            msg.lResult = kIdleMs;
            return true;
        default:
            return false;
    }
}

bool CBlueToothManager::ProcessTimer(UINT_PTR id) {
    if (id == (UINT_PTR)&m_iInitTimer) {
        // Stopped on its first tick, so the start-up work runs once for each start of the timer.
        StopTimer(m_iInitTimer);
        if (IsEnable()) CommonUnits_AddStatus(kStatusOn, "");
        DoRealInit();
    } else if (id == (UINT_PTR)&m_iScanTimer) {
        // The scan has to stop before the refresh, because UpdateUI sends nothing while a scan is
        // on.
        StopScanDevice();
        UpdateUI(OPERATION_LIST_CHANGED, true);
    } else if (id == (UINT_PTR)&m_iSaveTimer) {
        StopTimer(m_iSaveTimer);
        SaveListToFile();
    } else if (id == (UINT_PTR)&m_iAutoConnectTimer) {
        OnAutoConnectTick();
    } else {
        return false;
    }
    return true;
}

// Runs at start-up, when the switch goes on and when an adapter appears. The file is loaded first
// because it supplies the order and the auto connect flags, which the merge in GetDeviceFromDrive
// keeps. If the adapter does not open, the list stays as the file gave it. Repeated runs add no
// duplicates, since LoadConfig skips known MACs.
void CBlueToothManager::DoRealInit() {
    LoadConfig();
    if (InitDongle()) {
        SetDeviceName(configParser_GetConfigString("BluetoothAdapterName").c_str());
        GetDeviceFromDrive();
    }
    if (IsEnable() && GetPairedNum() > 0) StartAutoConnectTimer();
}

bool CBlueToothManager::InitDongle() {
    CU_INFO("InitDongle\n");
    // A handle still open is closed before a new one is created, so the old one is not lost when
    // m_hDongle is overwritten.
    if (m_hDongle) DestroyDongle(false);
    m_hDongle = bt_create_singleton(0);
    if (!m_hDongle) {
        // DEVICE_STATE_NONE is what lets a later BT_ADAPTER_ADDED event run DoRealInit and try
        // again.
        ChangeDeviceState(DEVICE_STATE_NONE);
        BT_ERROR("Create dongle failed\n");
        return false;
    }
    CU_INFO("Init dongle successful\n");
    bt_power(m_hDongle, 1);
    ChangeDeviceState(DEVICE_STATE_READY);
    return true;
}

// Powers the adapter down before destroying it, and does nothing without a handle. A removed
// adapter leaves DEVICE_STATE_NONE, so its return starts it again; one closed by the program
// leaves DEVICE_STATE_OFF, in which BT_ADAPTER_ADDED is ignored.
void CBlueToothManager::DestroyDongle(bool removed) {
    if (!m_hDongle) return;
    bt_power(m_hDongle, 0);
    bt_destroy(m_hDongle);
    m_hDongle = 0;
    CU_INFO("Destroy dongle\n");
    ChangeDeviceState(removed ? DEVICE_STATE_NONE : DEVICE_STATE_OFF);
}

// An empty name is refused, so DoRealInit leaves the adapter's own name alone when none is
// configured. Success is 1 for bt_set_name, while bt_init and the scan calls report it with 0.
bool CBlueToothManager::SetDeviceName(const char* name) {
    if (!m_hDongle || !name || !*name) return false;
    configParser_SetConfigString("BluetoothAdapterName", name);
    return bt_set_name(m_hDongle, name) == 1;
}

bool CBlueToothManager::GetDeviceInfo(DeviceInfo& out) {
    BT_ADAPTER_PROPERTY p;
    memset(&p, 0, sizeof p);
    if (bt_get_property(m_hDongle, &p) != 0) {
        CU_INFO("Get device info fail\n");
        return false;
    }
    // strnlen bounds both fields, so a name that fills its array without a terminator is still
    // read only to its end.
    out.m_strName.assign(p.name, strnlen(p.name, sizeof p.name));
    memset(out.m_szMac, 0, sizeof out.m_szMac);
    memcpy(out.m_szMac, p.address, strnlen(p.address, sizeof out.m_szMac - 1));
    CU_INFO("Get device info, mac=%s, name=%s\n", out.m_szMac, out.m_strName.c_str());
    return true;
}

// A call that changes nothing returns before it touches the adapter, so a switch message that
// follows an enable message with the same value has no further effect.
bool CBlueToothManager::SetEnable(bool on) {
    if (on == IsEnable()) return true;
    m_bEnabled.store(on);
    configParser_SetConfigInt("BluetoothSwitch", on ? 1 : 0);
    CU_INFO("Set enable = %d\n", on ? 1 : 0);
    if (on)
        StartAutoConnectTimer();
    else
        StopAutoConnectTimer();
    m_bAutoConnectAllowed = on;
    if (on) {
        CommonUnits_AddStatus(kStatusOn, "");
        DoRealInit();
    } else {
        CommonUnits_RemoveStatus(kStatusOn);
        // The headset's own report of the disconnection comes after the
        // adapter is gone: its icon goes now.
        if (IsConnectedDevice()) CommonUnits_RemoveStatus(kStatusConnected);
        DisconnectDevice(m_strCurrentMac.c_str());
        CU_INFO("Destroy dongle and clear device list\n");
        DestroyDongle(false);
        // Saving has to come before the clearing below, because SaveListToFile ignores an empty
        // list and the paired devices would go unsaved.
        SaveListToFile();
        Lock(44);
        // The scan list goes first, since its pointers lead into the records freed on the next
        // line.
        m_listScaned.clear();
        ClearDeviceList(m_listDevice);
        Unlock(44);
        RirMsgHandler_NotifyApp(false, BLUETOOTH_HS_STATUS_CHANGED, 0, 0);
    }
    // Cleared last, because DisconnectDevice above still needs this MAC when switching off.
    m_strCurrentMac.clear();
    return true;
}

// Returns true if a scan is already running and leaves that scan and its results alone. Otherwise
// it empties the scan list, but not m_listDevice, and holds back automatic connection until
// StopScanDevice allows it again.
bool CBlueToothManager::StartScanDevice() {
    if (!m_hDongle) {
        CU_INFO("Dongle error\n");
        UpdateUI(OPERATION_NO_ADAPTER, false);
        return false;
    }
    if (IsInScan()) {
        CU_INFO("Already in scaning\n");
        return true;
    }
    Lock(77);
    m_listScaned.clear();
    Unlock(77);
    CU_INFO("Start to scan bluetooth\n");
    if (bt_scan_device(m_hDongle) != 0) {
        BT_ERROR("Scan device error\n");
        return false;
    }
    ChangeDeviceState(DEVICE_STATE_SCANNING);
    // Limits the length of the scan: the tick of this timer calls StopScanDevice.
    StartTimer(m_iScanTimer);
    m_bAutoConnectAllowed = false;
    m_bScanning = true;
    return true;
}

bool CBlueToothManager::StopScanDevice() {
    if (!IsInScan()) return true;
    StopTimer(m_iScanTimer);
    // Whatever happens to the stack, the scan is over for automatic
    // reconnection.
    m_bScanning = false;
    m_bAutoConnectAllowed = true;
    if (!m_hDongle) return false;
    if (bt_scan_device_stop(m_hDongle) != 0) {
        BT_ERROR("Stop scan error\n");
        return false;
    }
    CU_INFO("Stop scan bluetooth\n");
    ChangeDeviceState(DEVICE_STATE_READY);
    // Types are settled only once the stack has stopped scanning; devices still unknown then are
    // dropped from both lists.
    UpdateScanedDeviceInfo();
    return true;
}

// Tells the application the result in wParam and 1 or 0 for success in lParam. During a scan the
// call is dropped, not queued, so the scan timer sends its own refresh at the end.
void CBlueToothManager::UpdateUI(OPERATION_RESULT result, bool success) {
    if (IsInScan()) return;
    CU_INFO("Update UI, state = %d, success = %d\n", (int)result, success ? 1 : 0);
    RirMsgHandler_NotifyApp(false, BLUETOOTH_UI_REFRESH, (WPARAM)result, success ? 1 : 0);
}

void CBlueToothManager::ProcessCallBackEvent(const msgObject& msg) {
    btrec::Event e;
    if (!msg.GetExtraData()) {
        BT_ERROR("ProcessCallBackEvent: pMsg == NULL\n");
        return;
    }
    if (!btrec::DecodeEvent(msg.GetExtraData(), (size_t)msg.GetExtraSize(), e)) {
        BT_ERROR("ProcessCallBackEvent: short event of %d bytes\n", msg.GetExtraSize());
        return;
    }
    // Events for another handle are dropped. The two adapter events are let through because they
    // may arrive when no adapter is open and m_hDongle is 0.
    if (e.instance != m_hDongle && e.id != BT_ADAPTER_ADDED && e.id != BT_ADAPTER_REMOVED) {
        BT_ERROR("ProcessCallBackEvent: pMsg->bt_instance != m_BTDongleInstance\n");
        return;
    }
    const char* name = EventName(e.id);
    if (!name) {
        CU_WARN("BlutTooth CallBack Event: 0x%x\n", (unsigned)e.id);
        return;
    }
    CU_INFO("BlutTooth CallBack Event: %s\n", name);
    const char* mac = e.mac.c_str();
    switch (e.id) {
        case BT_ADAPTER_ADDED:
            if (GetDeviceState() == DEVICE_STATE_NONE) DoRealInit();
            break;
        case BT_ADAPTER_REMOVED:
            if (GetDeviceState() != DEVICE_STATE_NONE) OnAdapterRemoved(e);
            break;
        case BT_FOUND_DEV: {
            if (!m_hDongle) break;
            int type = bt_dev_get_type(m_hDongle, mac);
            // An unknown type is still entered in the lists, because UpdateScanedDeviceInfo asks
            // for it again after the scan. Only a known type other than a headset is turned away
            // here.
            if (type == BT_DEVICE_UNKNOWN) {
                CU_INFO("Found device[%s], but it is unkown type\n", mac);
            } else if (type != BT_DEVICE_HEADSET) {
                CU_INFO("Found device[%s], but the type is not headset, is[%d]\n", mac, type);
                break;
            }
            OnFoundDevice(mac);
            break;
        }
        case BT_AUTHORIZE:
            if (!m_hDongle) break;
            CU_INFO("Reject answer connect request\n");
            // The answer 0 refuses the request; devices that ask to connect are not accepted from
            // here.
            if (bt_answer_authorize(m_hDongle, 0) != 0) CU_INFO("Answer connect request error\n");
            break;
        case BT_DEV_PROPERTY_CHANGED:
            if (DeviceInfo* d = GetBluetoothInfoByMac(mac)) {
                LogProperty(e, d->m_eType);
                // The alias wins over the name, the same choice as in CopyBluetoothInfo, so both
                // paths show the same text.
                SetName(*d, e.alias.empty() ? e.name : e.alias);
            }
            break;
        case BT_FOUND_DEV_DISAPPEARED:
            if (!m_hDongle) break;
            bt_remove_device(m_hDongle, mac);
            // The stack forgets the device, but its record stays in the list as disconnected.
            ChangeBTState(mac, BT_STATE_DISCONNECT);
            break;
        default:
            ProcessConnectEvent(e);
            break;
    }
}

void CBlueToothManager::OnAdapterRemoved(const btrec::Event& e) {
    // Every record that was connected or on its way there loses the adapter
    // with it, so no headset stays routed to.
    bool anyConnected = false;
    Lock(44);
    for (DeviceInfo* d : m_listDevice) {
        bool named = !e.mac.empty() && e.mac == d->m_szMac;
        if (!named && d->m_eState != BT_STATE_CONNECTED && !IsConnectingState(d->m_eState)) continue;
        // Has to be noted before the next line overwrites the state; it decides whether the
        // connected icon is removed and the application told.
        if (d->m_eState == BT_STATE_CONNECTED) anyConnected = true;
        // A record that counts as paired becomes disconnected and so can still be told from one
        // that was never paired, which goes back to BT_STATE_INIT.
        d->m_eState = IsPairedState(d->m_eState) ? BT_STATE_DISCONNECT : BT_STATE_INIT;
    }
    Unlock(44);
    if (anyConnected) {
        CommonUnits_RemoveStatus(kStatusConnected);
        RirMsgHandler_NotifyApp(false, BLUETOOTH_HS_STATUS_CHANGED, 0, 0);
    }
    DestroyDongle(true);
    // DestroyDongle returns early when no handle is open and then leaves the state unchanged, so
    // it is set here for that case.
    ChangeDeviceState(DEVICE_STATE_NONE);
}
