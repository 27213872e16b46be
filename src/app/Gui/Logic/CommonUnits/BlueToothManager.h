// The Bluetooth headset manager: the thread "bluetooththread" owns the
// adapter, takes the stack's events, keeps the device list and its file,
// scans for headsets and reports to the GUI.
#pragma once

#include <atomic>
#include <list>
#include <string>

#include "BluetoothRecords.h"
#include "bluetooth/bt.h"
#include "bluetooth_api.h"
#include "rir/rir_msg.h"
#include "rir/rir_sync.h"

// The enabled flag, the device state and the adapter handle are atomics, so their inline getters
// need no lock. The timer fields and m_bScanning are plain members, so read or change them on the
// thread that runs the timers.
class CBlueToothManager : public RIR_MsgQueueHelper::chThreadLocal {
public:
    static CBlueToothManager* GetInstance();

    int TryThreadMessage(msgObject& msg) override;
    ~CBlueToothManager() override;
    void AfterThreadLaunched() override;
    void BeforeThreadShutdown() override;

    bool IsEnable() const { return m_bEnabled.load(); }
    DEVICE_STATE GetDeviceState() const { return m_eDeviceState.load(); }
    // Stores the state and nothing more; the GUI learns of it through a separate report.
    void ChangeDeviceState(DEVICE_STATE state) { m_eDeviceState.store(state); }
    bool IsDongleValid() const { return m_hDongle != 0; }
    // The scan timer's field doubles as the scan flag. It starts at -1, which gives false, and
    // 5000 gives true, so giving the scan timer another period means changing this test as well.
    bool IsInScan() const { return m_iScanTimer == kTimerMs; }
    // A range test that rests on the order of the BT_STATE enum. A state inserted between
    // BT_STATE_PAIRED and BT_STATE_DISCONNECT counts as paired, and a device in
    // BT_STATE_DISCONNECT itself still does.
    static bool IsPairedState(BT_STATE state) { return state >= BT_STATE_PAIRED && state <= BT_STATE_DISCONNECT; }
    // Names its three states one by one, so unlike IsPairedState it doesn't depend on the enum's
    // order; a new state on the way to a connection has to be added here.
    static bool IsConnectingState(BT_STATE state) {
        return state == BT_STATE_PAIRING || state == BT_STATE_ANSWER_PIN || state == BT_STATE_CONNECTING;
    }
    void UpdateUI(OPERATION_RESULT result, bool success);
    bool GetDeviceInfo(DeviceInfo& out);
    bool SetEnable(bool on);

    // The device list (the Bluetooth thread changes it; the copies and
    // IsConnectedDevice take the lock and may run on any thread).
    DeviceInfo* GetBluetoothInfoByMac(const char* mac);
    // Fills a record of the caller's, whereas the overload above hands out a pointer that is good
    // only as long as the manager keeps that record.
    bool GetBluetoothInfoByMac(const char* mac, DeviceInfo& out);
    bool GetDeviceList(std::list<DeviceInfo>& out);
    bool GetScanedDeviceList(std::list<DeviceInfo>& out);
    int GetPairedNum();
    int GetAutoConnectNum();
    bool IsConnectingDevice();
    bool IsConnectedDevice();
    bool ChangeBTState(const char* mac, BT_STATE state);
    bool CopyBluetoothInfo(DeviceInfo* record, int type, const BT_DEVICE_PROPERTY& p);
    bool LoadConfig();
    bool SaveListToFile();
    void SetSaveTimer();
    void GetDeviceFromDrive();
    void SyncDevice(std::list<DeviceInfo*>& devices, std::list<DeviceInfo*>& driverDevices);
    void UpdateScanedDeviceInfo();
    void RemoveUnknownDevice();
    bool AdjustDevicePos(const char* mac, bool up);
    bool DeleteDevice(const char* mac);
    // Takes the list as a parameter because two lists have this type, m_listDevice and
    // m_listScaned.
    void ClearDeviceList(std::list<DeviceInfo*>& list);
    void ShowBluetoothList();

private:
    CBlueToothManager();
    // Used in three places here: as the timer period, as the start value of m_iSaveTimer and as
    // the mark IsInScan looks for.
    static constexpr int kTimerMs = 5000;
    // Atomic because GetInstance is reached from whichever thread calls a Bluetooth_* query.
    static std::atomic<CBlueToothManager*> m_pInstance;

    bool OnRIRMessage(msgObject& msg);
    bool ProcessTimer(UINT_PTR id);
    void ProcessCallBackEvent(const msgObject& msg);
    // Static, so it can be passed as a plain function pointer; without an object of its own it has
    // to reach the manager another way.
    static void OnBluetoothStackEvent(BT_MSG* msg, int data);

    bool InitAdapter();
    void DoRealInit();
    bool InitDongle();
    void DestroyDongle(bool removed);
    bool SetDeviceName(const char* name);
    bool StartScanDevice();
    bool StopScanDevice();
    void OnFoundDevice(const char* mac);
    void OnAdapterRemoved(const btrec::Event& e);

    // Takes the timer's own member by reference, so one helper can serve several timers and update
    // the field of the one it is given.
    void StartTimer(int& field);
    void StopTimer(int& field);
    void StartAutoConnectTimer() { SetAutoConnectTimer(true); }
    void StopAutoConnectTimer() { SetAutoConnectTimer(false); }

public:
    // Pairing, connection, automatic reconnection, the headset's ring, calls
    // and buttons (BlueToothConnect.cpp).
    bool ConnectDevice(const char* mac);
    bool DisconnectDevice(const char* mac);
    bool ConnectWaitingDevice();
    bool CreatePairedDevice(const char* mac);
    bool ConnectPairedHS(const char* mac);
    void ProcessConnected(const char* mac);
    bool AnswerPin(const char* mac, const char* pin);
    void AnswerConfirmPIN(bool accept);
    bool SetProfile(const char* mac, int profile);
    bool UnSetProfile(const char* mac, int profile);
    bool IsDeviceConnected(const char* mac);
    bool IsDevicePaired(const char* mac);
    bool GetDeviceProperty(const char* mac, BT_DEVICE_PROPERTY* property);
    bool IsBTHSUsable();
    void SetAutoConnect(const char* mac, bool on);
    void SetAutoConnectTimer(bool on);
    bool AutoConnect(int index);
    void HSPlayRing();
    void HSStopRing();
    void ProcessKey();
    // The GUI thread's side of the questions this thread posts there.
    static int OnGuiRequest(msgObject& msg);

private:
    // The stack's pairing and headset-profile events; false when not one.
    bool ProcessConnectEvent(const btrec::Event& e);
    // Message 2653's text, and the headset's call messages 2659 to 2662.
    void OnAnswerPin(const msgObject& msg);
    void OnHeadsetCall(UINT id, const char* number);
    void OnAutoConnectTick();
    void OnSessionAnswer(bool sessionExists);
    void OnPairChanged(const char* mac, bool paired);
    void OnPairCancelled(const char* mac);
    void OnHeadsetConnected(const char* mac);
    void OnHeadsetDisconnected(const char* mac);
    int ProfileOf(const char* mac);
    void PostToGui(int what);

    void Lock(int op);
    void Unlock(int op);
    void SetName(DeviceInfo& d, const std::string& name);
    static void LogProperty(const btrec::Event& p, int type);

    std::atomic<bool> m_bEnabled;
    std::atomic<BT_INSTANCE> m_hDongle{0};  // read by GetDeviceInfo on the GUI thread
    // The list holds raw pointers. Taking an entry out doesn't free its record, so the code that
    // removes it must delete the record or pass it on.
    std::list<DeviceInfo*> m_listDevice;
    std::atomic<DEVICE_STATE> m_eDeviceState{DEVICE_STATE_NONE};
    int m_iInitTimer = -1;
    std::string m_strCurrentMac;
    // Starts at 5000 where the other three timer fields start at -1, so a test such as IsInScan's
    // would be true for this field before any timer is set.
    int m_iSaveTimer = kTimerMs;
    int m_iScanTimer = -1;
    int m_iAutoConnectTimer = -1;
    int m_iAutoConnectIndex = -1;
    std::list<DeviceInfo*> m_listScaned;
    bool m_bAutoConnectAllowed = true;
    bool m_bScanning = false;
    RIR_BaseHelper::chCriticalSection m_lock;
    // Keeps strings and not DeviceInfo pointers, so an entry stays readable after a device record
    // is deleted.
    std::list<std::string> m_listWaitConnect;
};
