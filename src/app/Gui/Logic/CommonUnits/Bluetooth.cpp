// The Bluetooth_* functions: requests posted to "bluetooththread" and
// queries of the manager, from any thread.
#include <cstring>
#include <string>

#include "BlueToothManager.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "rir/rir_msg.h"

namespace {
// The thread is looked up at each call: nothing goes out before
// Bluetooth_Init has launched it.
bool Post(UINT id, WPARAM w, const void* data = nullptr, int size = 0) {
    // A null thread ends the request here with false; it isn't kept for later, so the caller has
    // to ask again once the thread runs.
    RIR_MsgQueueHelper::chThreadBase* t = msgGetThreadByName("bluetooththread");
    if (!t) return false;
    // The size chooses the call: requests with text go out with their bytes, the others carry only
    // the message id and wParam.
    return size > 0 ? msgPostMsgToThreadEx(t, id, w, 0, size, data) : msgPostMsgToThread(t, id, w, 0);
}

// Requests whose result is 1 whether or not the thread runs.
int PostAlways(UINT id, WPARAM w) {
    // Post's result is dropped on purpose, so a 1 doesn't show that the request reached the
    // thread.
    Post(id, w);
    return 1;
}

// Only a null text gives 0. The length includes the closing zero, so a MAC of 17 characters is
// posted as 18 bytes, and an empty text still has size 1 and takes the data path in Post.
int PostText(UINT id, WPARAM w, const char* text) {
    if (!text) return 0;
    Post(id, w, text, (int)strlen(text) + 1);
    return 1;
}
}  // namespace

// The handler is registered before the thread is launched, so a question the thread posts right at
// its start already finds it. The result is that of the launch alone.
bool Bluetooth_Init() {
    // The manager's questions to call control and the voice channel are
    // answered on "app_Dalmor".
    RirMsgHandler_RegisterMsgHandle(BLUETOOTH_MSG_GUI_REQUEST, BLUETOOTH_MSG_GUI_REQUEST,
                                    &CBlueToothManager::OnGuiRequest);
    return rirGetProcessLocal()->LaunchLocalThread(CBlueToothManager::GetInstance());
}

// Sent and not posted like the other requests, so the value returned comes from the send itself
// and not from a fixed 1.
int Bluetooth_SetEnable(bool on) {
    return msgSendMsgToThread(msgGetThreadByName("bluetooththread"), BLUETOOTH_MSG_ENABLE, on ? 1 : 0, 0);
}

int Bluetooth_StartScanDevice() { return PostAlways(BLUETOOTH_MSG_SCAN, 1); }

int Bluetooth_StopScanDevice() { return PostAlways(BLUETOOTH_MSG_SCAN, 0); }

// Connecting and disconnecting share one message; wParam 1 asks for the first and 0 for the
// second.
int Bluetooth_ConnectDevice(const char* mac) { return PostText(BLUETOOTH_MSG_CONNECT, 1, mac); }
int Bluetooth_DisconnectDevice(const char* mac) { return PostText(BLUETOOTH_MSG_CONNECT, 0, mac); }

// A null MAC is a request in its own right here and goes out without text. It needs PostAlways,
// since PostText would turn the null away with 0.
int Bluetooth_DeleteDevice(const char* mac) {
    return mac ? PostText(BLUETOOTH_MSG_DELETE, 0, mac) : PostAlways(BLUETOOTH_MSG_DELETE, 0);
}

int Bluetooth_SetDeviceName(const char* name) { return PostText(BLUETOOTH_MSG_SET_NAME, 0, name); }
int Bluetooth_AdjustDevicePos(const char* mac, bool up) { return PostText(BLUETOOTH_MSG_MOVE, up ? 1 : 0, mac); }

// Posts directly because, unlike PostText, it reports a thread that isn't running: the result is
// then 0.
int Bluetooth_SetAutoConnect(const char* mac, bool on) {
    if (!mac) return 0;
    return Post(BLUETOOTH_MSG_AUTO_CONNECT, on ? 1 : 0, mac, (int)strlen(mac) + 1) ? 1 : 0;
}

// Joins both texts into the form that btrec::ReadPinAnswer splits at the first "&". A MAC of 17
// characters and a PIN of 4 make 22 characters, posted as 23 bytes.
int Bluetooth_AnswerPin(const char* mac, const char* pin) {
    if (!mac || !pin) return 0;
    std::string text = std::string(mac) + "&" + pin;
    return PostText(BLUETOOTH_MSG_ANSWER_PIN, 0, text.c_str());
}

int Bluetooth_HSPlayRing() { return Post(BLUETOOTH_MSG_HS_RING, 1) ? 1 : 0; }
int Bluetooth_HSStopRing() { return Post(BLUETOOTH_MSG_HS_RING, 0) ? 1 : 0; }
int Bluetooth_CallIn(const char* number) { return PostText(BLUETOOTH_MSG_CALL_IN, 0, number); }
int Bluetooth_Callout(const char* number) { return PostText(BLUETOOTH_MSG_CALL_OUT, 0, number); }

int Bluetooth_AnswerCall() { return PostAlways(BLUETOOTH_MSG_ANSWER_CALL, 0); }

int Bluetooth_EndCall() { return PostAlways(BLUETOOTH_MSG_END_CALL, 0); }

// The queries from here on call the manager directly, without a message, so they don't wait for
// the thread to take its queue.
bool Bluetooth_IsEnable() { return CBlueToothManager::GetInstance()->IsEnable(); }
int Bluetooth_GetDeviceState() { return CBlueToothManager::GetInstance()->GetDeviceState(); }
bool Bluetooth_IsConnected() { return CBlueToothManager::GetInstance()->IsConnectedDevice(); }

bool Bluetooth_GetDeviceList(std::list<DeviceInfo>& out) {
    return CBlueToothManager::GetInstance()->GetDeviceList(out);
}

bool Bluetooth_GetScanedDeviceList(std::list<DeviceInfo>& out) {
    return CBlueToothManager::GetInstance()->GetScanedDeviceList(out);
}

bool Bluetooth_GetBluetoothInfoByMac(const char* mac, DeviceInfo& out) {
    return CBlueToothManager::GetInstance()->GetBluetoothInfoByMac(mac, out);
}

bool Bluetooth_GetDeviceInfo(DeviceInfo& out) { return CBlueToothManager::GetInstance()->GetDeviceInfo(out); }
