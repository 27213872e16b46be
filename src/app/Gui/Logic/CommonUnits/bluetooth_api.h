// The Bluetooth headset: requests to the manager's thread "bluetooththread"
// and queries of its state, callable from any thread.
#pragma once

#include <list>
#include <string>

// A device's pairing and connection state.
enum BT_STATE {
    BT_STATE_INIT = 0,
    BT_STATE_PAIRING = 1,
    BT_STATE_ANSWER_PIN = 2,
    BT_STATE_PAIRED = 3,
    BT_STATE_CONNECTED = 4,
    BT_STATE_CONNECTING = 5,
    BT_STATE_DISCONNECT = 6,
};

// The adapter's state.
enum DEVICE_STATE {
    DEVICE_STATE_NONE = 0,
    DEVICE_STATE_READY = 1,
    DEVICE_STATE_OFF = 2,
    DEVICE_STATE_SCANNING = 3,
};

// The first value of BLUETOOTH_UI_REFRESH.
enum OPERATION_RESULT {
    OPERATION_LIST_CHANGED = 1,
    OPERATION_CONNECT_FAILED = 2,
    OPERATION_NO_ADAPTER = 3,
    OPERATION_DISCONNECT_FAILED = 4,
};

// One Bluetooth device as the GUI receives it.
struct DeviceInfo {
    std::string m_strName;  // the alias, or the name when there is none
    char m_szMac[18];       // "XX:XX:XX:XX:XX:XX"
    int m_eType;            // the stack's device class: 0 unclassified, 5 headset
    BT_STATE m_eState;
    bool m_bAutoConnect;

    DeviceInfo() : m_szMac{}, m_eType(0), m_eState(BT_STATE_INIT), m_bAutoConnect(true) {}
};

// Creates the manager and launches its thread.
bool Bluetooth_Init();
// Switches Bluetooth on or off; returns once the thread has done it.
int Bluetooth_SetEnable(bool on);
int Bluetooth_StartScanDevice();
int Bluetooth_StopScanDevice();
// Requests naming a device: 0 without posting when a text is null.
int Bluetooth_ConnectDevice(const char* mac);
int Bluetooth_DisconnectDevice(const char* mac);
// A null MAC deletes every device.
int Bluetooth_DeleteDevice(const char* mac);
int Bluetooth_SetDeviceName(const char* name);
int Bluetooth_AdjustDevicePos(const char* mac, bool up);
int Bluetooth_SetAutoConnect(const char* mac, bool on);
int Bluetooth_AnswerPin(const char* mac, const char* pin);
// The connected headset rings in band, or stops.
int Bluetooth_HSPlayRing();
int Bluetooth_HSStopRing();
// Call control's calls: an incoming call rings, a call goes out, a talk
// starts, a call session ends.
int Bluetooth_CallIn(const char* number);
int Bluetooth_Callout(const char* number);
int Bluetooth_AnswerCall();
int Bluetooth_EndCall();

bool Bluetooth_IsEnable();
int Bluetooth_GetDeviceState();
bool Bluetooth_IsConnected();
// Append copies to `out`, in list order.
bool Bluetooth_GetDeviceList(std::list<DeviceInfo>& out);
bool Bluetooth_GetScanedDeviceList(std::list<DeviceInfo>& out);
bool Bluetooth_GetBluetoothInfoByMac(const char* mac, DeviceInfo& out);
// The phone's own adapter: its name and address.
bool Bluetooth_GetDeviceInfo(DeviceInfo& out);
