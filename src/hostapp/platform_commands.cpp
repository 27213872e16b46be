// Script commands of the configuration store, the INI files and the device layer.
#include <cstdlib>

#include "config/config_parser.h"
#include "config/hostcfg.h"
#include "host/device_state.h"
#include "host/host.h"
#include "host/recorder.h"
#include "logic_start.h"
#include "rir/rir_registry.h"

namespace hostapp {

namespace {

bool IsInt(const std::string& s, int& v) {
    long long n;
    if (!ParseNumber(s, n)) return false;
    v = (int)n;
    return true;
}

// The type of a key decides how a script value is stored: a key the store
// reads as a number takes a number.
void SetValue(const std::string& key, const std::string& value) {
    int n;
    if (IsInt(value, n))
        hostcfg::Set(key, n);
    else
        hostcfg::Set(key, value);
}

}  // namespace

void DefinePlatformModuleCommands(Script& s) {
    // config KEY VALUE: a value set from outside (silently, as provisioning would).
    s.Define("config", [](Args& a, std::string& error) {
        if (a.words.size() != 2) {
            error = "config KEY VALUE";
            return false;
        }
        SetValue(a.words[0], a.words[1]);
        return true;
    });
    s.Define("config-account", [](Args& a, std::string& error) {
        int id;
        if (a.words.size() != 3 || !IsInt(a.words[1], id)) {
            error = "config-account KEY ID VALUE";
            return false;
        }
        SetValue(configParser_GetAccountConfigName(a.words[0].c_str(), id), a.words[2]);
        return true;
    });
    // config-change AREA [l=N]: the configuration-changed broadcast of a writer.
    s.Define("config-change", [](Args& a, std::string& error) {
        int area, l = 0;
        if (a.words.size() != 1 || !IsInt(a.words[0], area) || (a.Has("l") && !IsInt(a.Field("l"), l))) {
            error = "config-change AREA [l=N]";
            return false;
        }
        host::Broadcast(0x10007, (WPARAM)(intptr_t)area, l, "outside");
        return true;
    });
    s.Define("config-read", [](Args& a, std::string& error) {
        if (a.words.size() != 1) {
            error = "config-read KEY";
            return false;
        }
        Note("config-read " + a.words[0] + " = " + host::Quote(configParser_GetConfigString(a.words[0].c_str())));
        return true;
    });
    s.Define("expect-config", [&s](Args& a, std::string&) {
        std::string got = a.words.empty() ? "" : configParser_GetConfigString(a.words[0].c_str());
        bool ok = a.words.size() == 2 && got == a.words[1];
        s.Check(ok, "expect-config " + a.raw + (ok ? "" : "  -- got " + host::Quote(got)));
        return true;
    });
    s.Define("ini", [](Args& a, std::string& error) {
        if (a.words.size() != 4) {
            error = "ini FILE SECTION KEY VALUE";
            return false;
        }
        return rirSetRegistryString(a.words[0].c_str(), a.words[1].c_str(), a.words[2].c_str(),
                                    a.words[3].c_str()) >= 0;
    });
    s.Define("expect-ini", [&s](Args& a, std::string&) {
        std::string got;
        if (a.words.size() == 4)
            got = RIR_SubClass::rirGetRegistryString(a.words[0].c_str(), a.words[1].c_str(), a.words[2].c_str(),
                                                     "\x01missing");
        bool ok = a.words.size() == 4 && got == a.words[3];
        s.Check(ok, "expect-ini " + a.raw + (ok ? "" : "  -- got " + host::Quote(got)));
        return true;
    });
    // net ready|down, net cable in|out, net wanip ADDR, net mac MAC: device state
    // and the broadcast the device layer sends with it.
    s.Define("net", [](Args& a, std::string& error) {
        std::string w0 = a.words.size() > 0 ? a.words[0] : "", w1 = a.words.size() > 1 ? a.words[1] : "";
        if (w0 == "ready" || w0 == "down") {
            host::device::SetNetworkReady(w0 == "ready");
            host::device::Announce(0x2001);
        } else if (w0 == "cable" && (w1 == "in" || w1 == "out")) {
            host::device::Announce(w1 == "in" ? 0x2003 : 0x2004);
        } else if (w0 == "wanip" && !w1.empty()) {
            host::device::SetWanIP(w1);
            host::device::Announce(0x2002);
        } else if (w0 == "mac" && host::device::SetMAC(w1)) {
        } else {
            error = "net ready|down | net cable in|out | net wanip ADDR | net mac MAC";
            return false;
        }
        return true;
    });
}

}  // namespace hostapp
