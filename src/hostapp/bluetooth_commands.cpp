// Script rows of the Bluetooth headset:
//   call Bluetooth_SetEnable 0|1 | Bluetooth_StartScanDevice | Bluetooth_StopScanDevice
//   call Bluetooth_DeleteDevice [text=MAC] | Bluetooth_AdjustDevicePos UP text=MAC
//   call Bluetooth_GetDeviceList     one note line per device, then the count
//   call Bluetooth_ConnectDevice text=MAC | Bluetooth_DisconnectDevice text=MAC
//   call Bluetooth_AnswerPin text=MAC&PIN (the PIN a secret from the start)
//   call Bluetooth_SetAutoConnect 0|1 text=MAC | Bluetooth_HSPlayRing
#include <climits>
#include <list>
#include <string>

#include "CommonUnits/common_units_api.h"
#include "call_table.h"
#include "host/recorder.h"
#include "logic_start.h"
#include "script.h"

namespace hostapp {

namespace {

// ParseNumber limits the word to 0 or 1, so "2" is a bad argument and not true. On failure v is
// left unset, so callers must return before they use it.
bool Flag(const std::string& word, bool& v) {
    long long n;
    if (!ParseNumber(word, n, 0, 1)) return false;
    v = n == 1;
    return true;
}

// Builds a row for a function without arguments. The lambda keeps its own copy of the function
// pointer, since it runs long after this call has returned.
Row Request(int (*fn)()) {
    return {"", 0, [fn](const Call&, std::string& result) {
                result = std::to_string(fn());
                return true;
            }};
}

Row WithMac(int (*fn)(const char*)) {
    return {"text=MAC", 0, [fn](const Call& c, std::string& result) {
                // The text is tested just for being present; its form as a MAC is left to the
                // called function. Returning false makes the command answer with the row's usage.
                if (c.text.empty()) return false;
                result = std::to_string(fn(c.text.c_str()));
                return true;
            }};
}

// A 0|1 word and a MAC as text.
Row FlagWithMac(const char* usage, int (*fn)(const char*, bool)) {
    return {usage, 1, [fn](const Call& c, std::string& result) {
                bool on;
                // words[0] exists because the row asks for one word and the "call" command checks
                // the count before it runs the row. The script gives the flag first, while the
                // function takes the MAC first.
                if (!Flag(c.words[0], on) || c.text.empty()) return false;
                result = std::to_string(fn(c.text.c_str(), on));
                return true;
            }};
}

}  // namespace

void DefineBluetoothCommands(Script&) {
    AddCallRows({
        {"Bluetooth_SetEnable",
         {"0|1", 1,
          [](const Call& c, std::string& result) {
              bool on;
              if (!Flag(c.words[0], on)) return false;
              result = std::to_string(Bluetooth_SetEnable(on));
              return true;
          }}},
        {"Bluetooth_StartScanDevice", Request(Bluetooth_StartScanDevice)},
        {"Bluetooth_StopScanDevice", Request(Bluetooth_StopScanDevice)},
        {"Bluetooth_DeleteDevice",
         {"[text=MAC]", 0,
          [](const Call& c, std::string& result) {
              // Without text= the function gets a null pointer and not an empty string, so the two
              // forms of the call stay distinct.
              result = std::to_string(Bluetooth_DeleteDevice(c.text.empty() ? nullptr : c.text.c_str()));
              return true;
          }}},
        {"Bluetooth_AdjustDevicePos", FlagWithMac("UP text=MAC", Bluetooth_AdjustDevicePos)},
        {"Bluetooth_ConnectDevice", WithMac(Bluetooth_ConnectDevice)},
        {"Bluetooth_DisconnectDevice", WithMac(Bluetooth_DisconnectDevice)},
        {"Bluetooth_AnswerPin",
         {"text=MAC&PIN", 0,
          [](const Call& c, std::string& result) {
              // The split is at the first '&', so a PIN may hold one itself: "M&12&3" gives the
              // MAC "M" and the PIN "12&3". Text without '&' is refused, but either part may be
              // empty.
              size_t amp = c.text.find('&');
              if (amp == std::string::npos) return false;
              // Masked before anything records it.
              host::AddSecret(c.text.substr(amp + 1));
              result = std::to_string(Bluetooth_AnswerPin(c.text.substr(0, amp).c_str(), c.text.c_str() + amp + 1));
              return true;
          }}},
        {"Bluetooth_SetAutoConnect", FlagWithMac("0|1 text=MAC", Bluetooth_SetAutoConnect)},
        {"Bluetooth_HSPlayRing", Request(Bluetooth_HSPlayRing)},
        {"Bluetooth_GetDeviceList",
         {"", 0,
          [](const Call&, std::string& result) {
              std::list<DeviceInfo> list;
              // The list is filled first and then noted device by device. These notes come before
              // the command's own "call" note, which is written after the row returns.
              Bluetooth_GetDeviceList(list);
              for (const DeviceInfo& d : list)
                  Note("bluetooth device " + std::string(d.m_szMac) + " name=" + host::Quote(d.m_strName) +
                       " type=" + std::to_string(d.m_eType) + " state=" + std::to_string((int)d.m_eState) +
                       " autoconnect=" + (d.m_bAutoConnect ? "1" : "0"));
              // The count is the numeric result, so a script can expect it as the reply; an empty
              // list gives 0.
              result = std::to_string(list.size());
              return true;
          }}},
    });
}

}  // namespace hostapp
