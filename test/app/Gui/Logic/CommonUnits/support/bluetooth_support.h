// Start-up of the Bluetooth headset manager on the stack stand-in, and the
// device list as the GUI reads it.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "CommonUnits/common_units_api.h"
#include "config/hostcfg.h"
#include "host/bt_state.h"
#include "host/clock.h"
#include "host/host.h"
#include "msgdefs/msgdefs.h"
#include "records.h"

namespace cutest {

inline host::bt::Device Headset(const std::string& mac, bool paired = true, const std::string& name = "") {
    host::bt::Device d;
    d.mac = mac;
    d.name = name.empty() ? "HS " + mac.substr(0, 2) : name;
    d.paired = paired;
    return d;
}

// The common units and the manager started, its init timer run out.
inline void StartBluetooth(bool on, const std::vector<host::bt::Device>& devices = {}, bool adapter = true) {
    hostcfg::Set("BluetoothSwitch", on ? 1 : 0);
    host::bt::SetAdapterPresent(adapter);
    for (const host::bt::Device& d : devices) host::bt::SetDevice(d);
    CommonUnits_Init();
    CommonUnits_TurnOnStatusMgr();
    Bluetooth_Init();
    host::RunUntilIdle();
    host::Advance(5000);
}

// An incoming call from "Bob" <1001@pbx.test>, posted as the SIP stack does;
// the caller runs the queues.
inline void PostIncomingCall(int callId) {
    host::testkit::SipParty p;
    p.display = "Bob";
    p.user = "1001";
    p.server = "pbx.test";
    sipua_ext_user_info_t rec = host::testkit::ExtUserInfo(p);
    host::Post("app_Dalmor", PHONE_MSG_CALL_INCOME, (WPARAM)callId, 0, &rec, (int)sizeof rec, "sip");
}

// MACs of the device list, in order.
inline std::vector<std::string> DeviceMacs() {
    std::list<DeviceInfo> list;
    Bluetooth_GetDeviceList(list);
    std::vector<std::string> macs;
    for (const DeviceInfo& d : list) macs.push_back(d.m_szMac);
    return macs;
}

}  // namespace cutest
