// The Bluetooth headset manager's pairing and connections: a PIN asked of
// the user, the headset profile connected and disconnected, at most one
// waiting request, automatic reconnection in turn, the headset's ring, calls
// and buttons. Everything runs on "bluetooththread"; what needs call control
// or the voice channel is asked on "app_Dalmor" by a post.
#include <algorithm>
#include <cstring>

#include "BlueToothManager.h"
#include "CommonUnits/common_units_api.h"
#include "common_units_log.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "rir/rir_misc.h"
#include "talklogic_api.h"
#include "voice_api.h"

#define BT_ERROR(...) app_log(CU_LOG_MODULE, CU_LOG_ERROR, __VA_ARGS__)

namespace {
constexpr int kStatusOn = 23;
constexpr int kStatusConnected = 24;
// The phone's headset hook keys.
constexpr int kKeyHeadsetOffHook = 0x2000084;
constexpr int kKeyHeadsetOnHook = 0x2000085;

// What the manager asks of "app_Dalmor" (wParam of BLUETOOTH_MSG_GUI_REQUEST).
enum GuiRequest { kButton = 1, kHeadsetConnected = 2, kSessionQuestion = 3 };

void PostDalmor(UINT id, WPARAM w, LPARAM l) { msgPostMsgToThread(msgGetThreadByName("app_Dalmor"), id, w, l); }
}  // namespace

// --- profiles ---------------------------------------------------------------

int CBlueToothManager::ProfileOf(const char* mac) {
    // Any result but 1, a failed search included, falls back to the headset profile.
    return bt_dev_search_service(m_hDongle, mac, BT_HANDSFREE_SVCLASS_ID) == 1 ? BT_HANDSFREE_SVCLASS_ID
                                                                               : BT_HEADSET_SVCLASS_ID;
}

// The profile passed in is only a fallback: a device that offers hands-free gets that one. A
// profile already set counts as success, so the method can be called again at any stage of a
// connection.
bool CBlueToothManager::SetProfile(const char* mac, int profile) {
    if (!m_hDongle || !mac || !*mac) return false;
    if (bt_dev_search_service(m_hDongle, mac, BT_HANDSFREE_SVCLASS_ID) == 1) profile = BT_HANDSFREE_SVCLASS_ID;
    if (bt_dev_is_set_profile(m_hDongle, mac, profile)) return true;
    CU_INFO("Set profile paired hs device mac=%s\n", mac);
    if (bt_dev_set_profile(m_hDongle, mac, profile) != 0) {
        BT_ERROR("Set profile BT_HEADSET_SVCLASS_ID error\n");
        return false;
    }
    return true;
}

// Makes the same choice as SetProfile, so the profile taken off is the one that was put on,
// although callers pass BT_HEADSET_SVCLASS_ID.
bool CBlueToothManager::UnSetProfile(const char* mac, int profile) {
    if (!m_hDongle || !mac || !*mac) return false;
    if (bt_dev_search_service(m_hDongle, mac, BT_HANDSFREE_SVCLASS_ID) == 1) profile = BT_HANDSFREE_SVCLASS_ID;
    if (!bt_dev_is_set_profile(m_hDongle, mac, profile)) {
        CU_INFO("no profile set hs device mac=%s\n", mac);
        return true;
    }
    CU_INFO("Unset profile paired hs device mac=%s\n", mac);
    if (bt_dev_unset_profile(m_hDongle, mac, profile) != 0) {
        BT_ERROR("Unset profile BT_HEADSET_SVCLASS_ID error\n");
        return false;
    }
    return true;
}

bool CBlueToothManager::IsDeviceConnected(const char* mac) {
    if (!mac || !*mac || !m_hDongle) return false;
    // bt_pf_hs_get_property takes no MAC and so cannot tell which device it speaks of. This test
    // of the device's profile is what ties the answer below to the given MAC.
    if (!bt_dev_is_set_profile(m_hDongle, mac, ProfileOf(mac))) return false;
    BT_PF_HS_PROPERTY p;
    memset(&p, 0, sizeof p);
    if (bt_pf_hs_get_property(&p) != 0) {
        CU_WARN("Get hs property error\n");
        return false;
    }
    return p.connected != 0;
}

bool CBlueToothManager::GetDeviceProperty(const char* mac, BT_DEVICE_PROPERTY* property) {
    if (!m_hDongle || !mac || !*mac || !property) return false;
    return bt_dev_get_property(m_hDongle, mac, property) == 0;
}

// Asks the stack, not the record's m_eState. The two can differ, and AutoConnect uses this to find
// records whose pairing is gone. A failed query counts as not paired.
bool CBlueToothManager::IsDevicePaired(const char* mac) {
    BT_DEVICE_PROPERTY p;
    memset(&p, 0, sizeof p);
    return GetDeviceProperty(mac, &p) && p.paired != 0;
}

bool CBlueToothManager::IsBTHSUsable() {
    const char* mac = m_strCurrentMac.c_str();
    return m_hDongle && GetBluetoothInfoByMac(mac) && IsDevicePaired(mac) && IsDeviceConnected(mac);
}

// --- connect requests -------------------------------------------------------

bool CBlueToothManager::ConnectDevice(const char* mac) {
    if (!mac) return false;
    if (m_bScanning) {
        CU_INFO("Connect not avaliable while device is scaning\n");
        return false;
    }
    if (IsConnectingDevice()) {
        CU_WARN("There is already one device connecting to device\n");
        // Being put in the list counts as accepted, hence the true. ConnectWaitingDevice takes the
        // request up when the attempt under way ends.
        m_listWaitConnect.push_back(mac);
        return true;
    }
    CU_INFO("ready connect device\n");
    // Keeps the timer's tick from starting another connection during this one. The failing paths
    // below set it back; after a successful start it stays off until the pairing ends without a
    // result or the current headset disconnects.
    m_bAutoConnectAllowed = false;
    // An own copy, because m_strCurrentMac changes below and the caller's pointer might lead into
    // it.
    std::string target = mac;
    // A different current device is let go before the new one is tried. If that fails, the switch
    // is given up and m_strCurrentMac keeps naming the old device.
    if (!m_strCurrentMac.empty() && m_strCurrentMac != target && !DisconnectDevice(m_strCurrentMac.c_str())) {
        m_bAutoConnectAllowed = true;
        return false;
    }
    if (!GetBluetoothInfoByMac(target.c_str())) {
        // An unknown MAC must not stop automatic reconnection.
        m_bAutoConnectAllowed = true;
        return false;
    }
    bool ok;
    // Three starting points: an unpaired device is paired first and OnPairChanged carries on with
    // the connection; a paired one is connected directly; one already connected is handled as if
    // its connect event had just come.
    if (!IsDevicePaired(target.c_str())) {
        CU_INFO("begin to pair device mac=%s\n", target.c_str());
        ok = CreatePairedDevice(target.c_str());
    } else if (!IsDeviceConnected(target.c_str())) {
        ok = ConnectPairedHS(target.c_str());
    } else {
        CU_INFO("mac[%s] is already connected\n", target.c_str());
        ProcessConnected(target.c_str());
        ok = true;
    }
    // Here ok means that the attempt has started. Whether pairing or connecting succeeds is known
    // only from the stack's later events.
    if (ok) {
        m_strCurrentMac = target;
    } else {
        m_bAutoConnectAllowed = true;
        m_strCurrentMac.clear();
    }
    return ok;
}

bool CBlueToothManager::ConnectWaitingDevice() {
    if (m_listWaitConnect.empty()) return false;
    // The newest request wins and the others are dropped: with A, B and C waiting, C is connected.
    // The list is emptied before ConnectDevice, which may itself add to it.
    std::string mac = m_listWaitConnect.back();
    m_listWaitConnect.clear();
    ConnectDevice(mac.c_str());
    // True says that a request was taken up, whatever came of it. ProcessConnected and
    // OnHeadsetDisconnected then leave out their remaining steps.
    return true;
}

// True means that this device does not stand in the way of another, so an unknown or unconnected
// one counts as done. After a real disconnect the record's state is left to OnHeadsetDisconnected.
bool CBlueToothManager::DisconnectDevice(const char* mac) {
    DeviceInfo* d = GetBluetoothInfoByMac(mac);
    if (!d) {
        CU_INFO("Get mac[%s] info error\n", mac ? mac : "");
        return true;
    }
    if (!IsDeviceConnected(mac)) {
        CU_WARN("Disconnect device[%s], no need disconnect\n", mac);
        // A record that was never paired does not become one by this.
        if (IsPairedState(d->m_eState)) ChangeBTState(mac, BT_STATE_DISCONNECT);
        return true;
    }
    if (bt_pf_hs_disconnect() != 0) {
        BT_ERROR("Disconnect paired hs device[%s] error\n", mac);
        return false;
    }
    // OnHeadsetDisconnected does this again when the event arrives; UnSetProfile treats a profile
    // already off as success.
    UnSetProfile(mac, BT_HEADSET_SVCLASS_ID);
    CU_INFO("Ready to disconnect device[%s]\n", mac);
    return true;
}

// --- pairing ----------------------------------------------------------------

bool CBlueToothManager::CreatePairedDevice(const char* mac) {
    if (!m_hDongle || !mac || !*mac) return false;
    // The state has to be set before the stack is asked, because a PIN request and AnswerPin are
    // accepted only for a record in BT_STATE_PAIRING. A failed start puts the record back to
    // BT_STATE_INIT.
    ChangeBTState(mac, BT_STATE_PAIRING);
    if (bt_create_paired_device(m_hDongle, mac) == 0) return true;
    BT_ERROR("Create paired device[%s] error\n", mac);
    ChangeBTState(mac, BT_STATE_INIT);
    return false;
}

bool CBlueToothManager::AnswerPin(const char* mac, const char* pin) {
    if (!m_hDongle || !mac || !*mac || !pin) return false;
    CU_INFO("Answer PIN, mac=%s\n", mac);
    DeviceInfo* d = GetBluetoothInfoByMac(mac);
    if (!d || d->m_eState != BT_STATE_PAIRING) {
        CU_WARN("Answer PIN for mac[%s] refused: no pairing asked for it\n", mac);
        return false;
    }
    // An empty PIN goes to the stack too, but then ends the pairing on this side like a failed
    // answer does. The method still returns true if the stack took it.
    bool ok = bt_answer_pin(m_hDongle, pin) == 0;
    if (!ok) BT_ERROR("Answer PIN error\n");
    if (ok && *pin) {
        ChangeBTState(mac, BT_STATE_ANSWER_PIN);
        return true;
    }
    // The pairing is over: later requests must not wait for it.
    ChangeBTState(mac, BT_STATE_INIT);
    m_bAutoConnectAllowed = true;
    if (m_strCurrentMac == mac) m_strCurrentMac.clear();
    ConnectWaitingDevice();
    return ok;
}

void CBlueToothManager::AnswerConfirmPIN(bool accept) {
    if (!m_hDongle) return;
    if (bt_answer_confirmation(m_hDongle, accept ? 1 : 0) != 0) BT_ERROR("AnswerConfirm PIN error\n");
}

void CBlueToothManager::OnAnswerPin(const msgObject& msg) {
    std::string mac, pin;
    // The lower bound of 0 keeps a negative size from turning into a huge size_t.
    if (!btrec::ReadPinAnswer(msg.GetExtraData(), (size_t)std::max(0, msg.GetExtraSize()), mac, pin)) {
        CU_WARN("Answer PIN refused: no MAC&PIN in the answer\n");
        return;
    }
    AnswerPin(mac.c_str(), pin.c_str());
}

void CBlueToothManager::OnPairChanged(const char* mac, bool paired) {
    CU_INFO("Pair state mac[%s], state[%d]\n", mac, paired ? 1 : 0);
    DeviceInfo* d = GetBluetoothInfoByMac(mac);
    if (!d) {
        CU_WARN("Pair state of unknown mac[%s] ignored\n", mac);
        return;
    }
    if (paired) {
        // A record that already counts as paired is left alone, so that a repeated event does not
        // throw it back from a later state.
        if (!IsPairedState(d->m_eState)) ChangeBTState(mac, BT_STATE_PAIRED);
        // For the current device, pairing was the first half of ConnectDevice, and the connection
        // goes on from here. If the headset has connected in the meantime, only the follow-up work
        // is left.
        if (m_strCurrentMac == mac) {
            if (!IsDeviceConnected(mac))
                ConnectPairedHS(mac);
            else
                ProcessConnected(mac);
            return;
        }
        DeviceInfo* current = GetBluetoothInfoByMac(m_strCurrentMac.c_str());
        if (current && current->m_eState != BT_STATE_CONNECTED && d->m_bAutoConnect && !IsDeviceConnected(mac))
            ConnectPairedHS(mac);
    } else {
        ChangeBTState(mac, BT_STATE_INIT);
    }
    UpdateUI(OPERATION_LIST_CHANGED, true);
}

void CBlueToothManager::OnPairCancelled(const char* mac) {
    DeviceInfo* d = GetBluetoothInfoByMac(mac);
    // A late or stray cancel must not reset a record that has already been paired, so only the two
    // states of a running pairing are accepted.
    if (!d || (d->m_eState != BT_STATE_PAIRING && d->m_eState != BT_STATE_ANSWER_PIN)) {
        CU_WARN("Pair cancel for mac[%s] ignored: no pairing under way\n", mac);
        return;
    }
    // The record leaves its pairing state before the waiting request starts; otherwise that
    // request could be queued behind a pairing that is already over.
    ChangeBTState(mac, BT_STATE_INIT);
    m_bAutoConnectAllowed = true;
    if (m_strCurrentMac == mac) m_strCurrentMac.clear();
    ConnectWaitingDevice();
    UpdateUI(OPERATION_LIST_CHANGED, true);
}

// --- connection -------------------------------------------------------------

bool CBlueToothManager::ConnectPairedHS(const char* mac) {
    if (!m_hDongle || !mac || !*mac) return false;
    CU_INFO("Connect paired hs device mac=%s\n", mac);
    ChangeBTState(mac, BT_STATE_CONNECTING);
    // The connection is tried even without the profile.
    if (!SetProfile(mac, BT_HEADSET_SVCLASS_ID)) ChangeBTState(mac, BT_STATE_PAIRED);
    // 0 means that the attempt is under way. BT_STATE_CONNECTED is set later, in ProcessConnected.
    if (bt_pf_hs_connect() == 0) return true;
    BT_ERROR("Connect paired hs device error\n");
    ChangeBTState(mac, BT_STATE_PAIRED);
    return false;
}

void CBlueToothManager::ProcessConnected(const char* mac) {
    if (!mac) return;
    ChangeBTState(mac, BT_STATE_CONNECTED);
    // When another device is waiting, this one is about to be replaced, so the list, the status
    // and the voice channel are not updated for it.
    if (ConnectWaitingDevice()) return;
    UpdateUI(OPERATION_LIST_CHANGED, true);
    // Makes the next round of automatic reconnection start at the first paired device, as (-1 + 1)
    // % n is 0.
    m_iAutoConnectIndex = -1;
    CommonUnits_AddStatus(kStatusConnected, "");
    // Before 2646: the voice channel moves a running call's audio first.
    PostToGui(kHeadsetConnected);
    RirMsgHandler_NotifyApp(false, BLUETOOTH_HS_STATUS_CHANGED, 1, 0);
}

void CBlueToothManager::OnHeadsetConnected(const char* mac) {
    DeviceInfo* d = GetBluetoothInfoByMac(mac);
    if (!d || !IsPairedState(d->m_eState)) {
        CU_WARN("Headset connected for mac[%s] ignored: not a paired device\n", mac);
        return;
    }
    // The headset may have connected on its own, without ConnectPairedHS, so the profile is set
    // here too. If it is already set, nothing changes.
    SetProfile(mac, BT_HEADSET_SVCLASS_ID);
    ProcessConnected(mac);
}

void CBlueToothManager::OnHeadsetDisconnected(const char* mac) {
    DeviceInfo* d = GetBluetoothInfoByMac(mac);
    // Only a known record that is not paired is turned away. A MAC without a record goes on, so
    // the steps below also run for a device that has left the list.
    if (d && !IsPairedState(d->m_eState)) {
        CU_WARN("Headset disconnected for mac[%s] ignored: not a paired device\n", mac);
        return;
    }
    UnSetProfile(mac, BT_HEADSET_SVCLASS_ID);
    ChangeBTState(mac, BT_STATE_DISCONNECT);
    if (ConnectWaitingDevice()) return;
    CU_INFO("----------current mac = %s,%s\n", m_strCurrentMac.c_str(), mac);
    // When the phone switches devices, the event of the old one can arrive after m_strCurrentMac
    // names the new one. It must then not clear the status or start reconnecting.
    if (m_strCurrentMac != mac) return;
    CommonUnits_RemoveStatus(kStatusConnected);
    if (IsEnable()) CommonUnits_AddStatus(kStatusOn, "");
    RirMsgHandler_NotifyApp(false, BLUETOOTH_HS_STATUS_CHANGED, 0, 0);
    m_bAutoConnectAllowed = true;
    SetAutoConnectTimer(true);
    UpdateUI(OPERATION_LIST_CHANGED, true);
}

// --- automatic reconnection -------------------------------------------------

void CBlueToothManager::SetAutoConnectTimer(bool on) {
    CU_INFO("Set auto connect timer: %s\n", on ? "enable" : "disable");
    // -1 marks a stopped timer, so repeated calls neither start a second one nor stop the same one
    // twice.
    if (on && m_iAutoConnectTimer == -1)
        StartTimer(m_iAutoConnectTimer);
    else if (!on && m_iAutoConnectTimer != -1)
        StopTimer(m_iAutoConnectTimer);
}

void CBlueToothManager::SetAutoConnect(const char* mac, bool on) {
    DeviceInfo* d = GetBluetoothInfoByMac(mac);
    if (!d) return;
    m_lock.Lock();
    d->m_bAutoConnect = on;
    m_lock.Unlock();
    SetSaveTimer();
    if (on) {
        CU_INFO("set auto connect, begin timer\n");
        SetAutoConnectTimer(true);
    } else if (GetAutoConnectNum() == 0) {
        // The one timer serves all devices, so switching off a single device stops it only when no
        // other device wants it.
        SetAutoConnectTimer(false);
    }
}

void CBlueToothManager::OnAutoConnectTick() {
    CU_INFO("auto connect %s\n", m_bAutoConnectAllowed ? "enable" : "disable");
    if (!m_bAutoConnectAllowed) return;
    if (m_bScanning) {
        CU_INFO("Device is Scaning\n");
        return;
    }
    // Call control answers on its own thread; the tick goes on there.
    PostToGui(kSessionQuestion);
}

void CBlueToothManager::OnSessionAnswer(bool sessionExists) {
    // A request or a scan may have started while the question was out.
    if (!m_bAutoConnectAllowed || m_bScanning) return;
    if (sessionExists) {
        CU_INFO("Talk exist, auto connect disable\n");
        return;
    }
    DeviceInfo* current = GetBluetoothInfoByMac(m_strCurrentMac.c_str());
    // Automatic reconnection never takes the place of a headset that is connected.
    if (current && current->m_eState == BT_STATE_CONNECTED) {
        CU_INFO("one device is already connecting\n");
        return;
    }
    int n = GetPairedNum();
    CU_INFO("Begin auto connect, paried num is = %d\n", n);
    if (n <= 0) return;
    // Takes the paired devices in turn: with n = 3 and a start at -1, the rounds use 0, 1, 2 and
    // then 0 again. The remainder also keeps the index in range when n has shrunk since the last
    // round.
    m_iAutoConnectIndex = (m_iAutoConnectIndex + 1) % n;
    AutoConnect(m_iAutoConnectIndex);
}

bool CBlueToothManager::AutoConnect(int index) {
    // The index counts paired records, not list positions: in a list of paired, unpaired, paired,
    // index 1 is the third record. Index -1 takes the first one that allows automatic connection.
    // If the record at the index does not allow it, the round ends with false.
    int count = -1;
    for (DeviceInfo* d : m_listDevice) {
        bool paired = IsPairedState(d->m_eState);
        if (paired) ++count;
        CU_INFO("----------state = %d, iIndex = %d, i = %d\n", (int)d->m_eState, index, count);
        if (!paired || !d->m_bAutoConnect || (index != -1 && count != index)) continue;
        std::string mac = d->m_szMac;
        // A pairing asks the user for a PIN: never started automatically.
        if (!IsDevicePaired(mac.c_str())) {
            CU_WARN("Auto connect skips mac[%s]: the stack has no pairing\n", mac.c_str());
            ChangeBTState(mac.c_str(), BT_STATE_INIT);
            continue;
        }
        CU_INFO("Auto connect, mac = [%s]\n", mac.c_str());
        // Matters for a call with -1: the next round then goes on after the device picked here.
        m_iAutoConnectIndex = count;
        return ConnectDevice(mac.c_str());
    }
    return false;
}

// --- the headset's ring, calls and buttons ----------------------------------

void CBlueToothManager::HSPlayRing() {
    DeviceInfo* d = GetBluetoothInfoByMac(m_strCurrentMac.c_str());
    // bt_pf_hs_ring takes no MAC, so this test is what limits the ring to a moment when the
    // current device is connected.
    if (!m_hDongle || !d || d->m_eState != BT_STATE_CONNECTED) return;
    if (bt_pf_hs_ring(1) != 0) BT_ERROR("Bluetooth headset play ring error\n");
}

void CBlueToothManager::HSStopRing() {
    DeviceInfo* d = GetBluetoothInfoByMac(m_strCurrentMac.c_str());
    if (!m_hDongle || !d || d->m_eState != BT_STATE_CONNECTED) return;
    if (bt_pf_hs_ring(0) != 0) BT_ERROR("Bluetooth headset stop ring error\n");
}

void CBlueToothManager::OnHeadsetCall(UINT id, const char* number) {
    // The headset is told of the phone's calls. A failure is only logged, and an incoming or
    // outgoing call without a number is not passed on.
    switch (id) {
        case BLUETOOTH_MSG_CALL_IN:
            if (number && bt_pf_hs_call_in(number) != 0) CU_INFO("bt_pf_hs_call_in fail\n");
            break;
        case BLUETOOTH_MSG_CALL_OUT:
            if (number && bt_pf_hs_call_out(number) != 0) CU_INFO("bt_pf_hs_call_out fail\n");
            break;
        case BLUETOOTH_MSG_ANSWER_CALL:
            if (bt_pf_hs_call_ans() != 0) CU_INFO("bt_pf_hs_call_ans fail\n");
            break;
        case BLUETOOTH_MSG_END_CALL:
            if (bt_pf_hs_call_end() != 0) CU_INFO("bt_pf_hs_call_end fail\n");
            break;
        default:
            break;
    }
}

void CBlueToothManager::ProcessKey() { PostToGui(kButton); }

void CBlueToothManager::PostToGui(int what) { PostDalmor(BLUETOOTH_MSG_GUI_REQUEST, (WPARAM)what, 0); }

// Receives what PostToGui sent, on the thread where call control and the voice channel may be
// asked directly. Returns 1 for a request carried out, 0 for another message or an unknown wParam.
int CBlueToothManager::OnGuiRequest(msgObject& msg) {
    if (msg.message != BLUETOOTH_MSG_GUI_REQUEST) return 0;
    switch ((int)msg.wParam) {
        case kButton: {
            // The headset's button has one event for two meanings. It gives the on-hook key only
            // when a session exists and the voice is in Bluetooth mode, and the off-hook key
            // otherwise.
            int key = talkLogic_SessionExist(false) && voice_IsBluetoothMode() ? kKeyHeadsetOnHook : kKeyHeadsetOffHook;
            PostDalmor(PHONE_MSG_RAVO_KEY, (WPARAM)key, 0);
            break;
        }
        case kHeadsetConnected:
            if (voice_IsBluetoothMode()) {
                // Going to the handset and back makes the voice channel be chosen afresh, now that
                // the headset is connected.
                voice_SwitchChannel(CHANNEL_HANDSET);
                voice_SwitchChannel(CHANNEL_HEADSET);
            }
            break;
        case kSessionQuestion:
            // The answer goes back as a post because the device records and the rest of the
            // reconnection round belong to "bluetooththread".
            msgPostMsgToThread(msgGetThreadByName("bluetooththread"), BLUETOOTH_MSG_SESSION_ANSWER,
                               talkLogic_SessionExist(false) ? 1 : 0, 0);
            break;
        default:
            return 0;
    }
    return 1;
}

// --- the stack's events -----------------------------------------------------

bool CBlueToothManager::ProcessConnectEvent(const btrec::Event& e) {
    // Points into e and is valid only while this event is being handled.
    const char* mac = e.mac.c_str();
    switch (e.id) {
        case BT_REQ_PIN: {
            DeviceInfo* d = GetBluetoothInfoByMac(mac);
            if (d && d->m_eState == BT_STATE_PAIRING) {
                // The user's PIN comes back later through OnAnswerPin, and AnswerPin checks the
                // state again, since the pairing may have been cancelled meanwhile.
                RirMsgHandler_NotifyApp(false, BLUETOOTH_REQUEST_PIN, 0, 0);
                break;
            }
            // Not a pairing this phone started: refused, the record unchanged.
            CU_WARN("PIN request of mac[%s] refused: no pairing asked for it\n", mac);
            // The empty PIN answers the stack at once instead of leaving its question open.
            if (m_hDongle) bt_answer_pin(m_hDongle, "");
            break;
        }
        case BT_PAIR_CANCEL:
            OnPairCancelled(mac);
            break;
        case BT_DEV_PAIR_CHANGED:
            OnPairChanged(mac, e.paired);
            break;
        case BT_PF_HS_CONNECTED:
            OnHeadsetConnected(mac);
            break;
        case BT_PF_HS_DISCONNECTED:
            OnHeadsetDisconnected(mac);
            break;
        case BT_PF_HS_ANSWER_REQUEST:
        case BT_PF_HS_CALL_ANSWER:
            // Both events take the same way: OnGuiRequest decides from the call state which hook
            // key they become.
            ProcessKey();
            break;
        case BT_PF_HS_CALL_REDIAL:
            PostDalmor(PHONE_MSG_BT_HS_REDIAL, 0, 0);
            break;
        case BT_PF_HS_CALL_TERMINATED:
            PostDalmor(PHONE_MSG_BT_HS_TERMINATED, 0, 0);
            break;
        default:
            // False means that the id is none of the above. An event that was refused or ignored
            // still returns true.
            return false;
    }
    return true;
}
