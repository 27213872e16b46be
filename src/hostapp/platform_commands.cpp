// Script commands of the configuration store, the INI files and the device layer.
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "config/config_parser.h"
#include "config/hostcfg.h"
#include "host/device_state.h"
#include "host/gui_state.h"
#include "host/host.h"
#include "host/paging_state.h"
#include "host/bt_state.h"
#include "records.h"
#include "sip_client.h"
#include "host/recorder.h"
#include "logic_start.h"
#include "rir/rir_registry.h"

namespace hostapp {

namespace {

bool IsInt(const std::string& s, int& v) {
    long long n;
    if (!ParseNumber(s, n, INT_MIN, INT_MAX)) return false;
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

// A message id by number or by name; a SIP stack message also by its short
// name ("CALL_INCOME" for "PHONE_MSG_CALL_INCOME").
bool SipMessageId(const std::string& word, UINT& id) {
    return ParseMessageId(word, id) || host::MessageId("PHONE_MSG_" + word, id);
}

// "ADDR:PORT" split at its last colon; the port 0 to 65535.
bool HostPort(const std::string& text, std::string& ip, int& port) {
    size_t colon = text.rfind(':');
    long long n;
    if (colon == std::string::npos || colon == 0 || !ParseNumber(text.substr(colon + 1), n, 0, 65535)) return false;
    ip = text.substr(0, colon);
    port = (int)n;
    return true;
}

bool Flag(const std::string& w, const char* on, const char* off, bool& v) {
    if (w == on) v = true;
    else if (w == off) v = false;
    else return false;
    return true;
}

}  // namespace

void DefinePlatformModuleCommands(Script& s) {
    // sip ID [w=] [l=] [party display= user= server= alert= autoanswer= ring= picture= noforward=1
    //     ringextra= fwdname= fwdnumber=]
    //     [media=default] [text=|hex=]: a SIP stack message sent to "app_Dalmor"; the
    //     first reply is kept for expect-reply.
    s.Define("sip", 2,
             {"w", "l", "display", "user", "server", "alert", "autoanswer", "ring", "picture", "noforward", "ringextra",
              "fwdname", "fwdnumber", "media", "text", "hex"},
             [&s](Args& a, std::string& error) {
        UINT id;
        long long w = 0, l = 0;
        if (a.words.empty() || !SipMessageId(a.words[0], id) ||
            !ParseNumber(a.Field("w", "0"), w, INTPTR_MIN, INTPTR_MAX) ||
            !ParseNumber(a.Field("l", "0"), l, INTPTR_MIN, INTPTR_MAX) || (a.words.size() == 2 && a.words[1] != "party")) {
            error = "sip ID|NAME [w=] [l=] [party ...] [media=default] [text=|hex=] (ID of 32 bits, w= l= of a pointer)";
            return false;
        }
        std::string bytes;
        bool party = a.words.size() == 2;
        if (party) {
            host::testkit::SipParty p;
            p.display = a.Field("display");
            p.user = a.Field("user");
            p.server = a.Field("server");
            p.alertInfo = a.Field("alert");
            p.autoAnswer = a.Field("autoanswer");
            p.ringUrl = a.Field("ring");
            p.pictureUrl = a.Field("picture");
            p.noForward = a.Field("noforward") == "1";
            p.ringExtra = a.Field("ringextra");
            p.forwardedByName = a.Field("fwdname");
            p.forwardedByNumber = a.Field("fwdnumber");
            sipua_ext_user_info_t r = host::testkit::ExtUserInfo(p);
            bytes.assign((const char*)&r, sizeof r);
        } else if (a.Field("media") == "default") {
            VOICE_PARAM v = host::testkit::MediaBlock();
            bytes.assign((const char*)&v, sizeof v);
        } else if (!ParsePayload(a, bytes, error)) {
            return false;
        }
        host::SendResult r =
            host::Send("app_Dalmor", id, (WPARAM)(intptr_t)w, (LPARAM)l, bytes.data(), (int)bytes.size(), "sip");
        s.SetLastReply(r.answered, r.value);
        return true;
    });
    // sipclient answer THREAD [ringback=MS] [established=MS] | sipclient off THREAD:
    // a SIP client thread that answers invites by itself.
    s.Define("sipclient", 2, {"ringback", "established"}, [](Args& a, std::string& error) {
        host::testkit::SipAnswer ans;
        if (a.words.size() == 2 && a.words[0] == "answer" && (!a.Has("ringback") || IsInt(a.Field("ringback"), ans.ringbackAfterMs)) &&
            (!a.Has("established") || IsInt(a.Field("established"), ans.establishedAfterMs))) {
            host::testkit::AnswerInvites(a.words[1], ans);
            return true;
        }
        if (a.words.size() == 2 && a.words[0] == "off") {
            host::testkit::StopAnswering(a.words[1]);
            return true;
        }
        error = "sipclient answer THREAD [ringback=MS] [established=MS] | sipclient off THREAD";
        return false;
    });
    // gui top idle|talk|menu|xmlbrowser|zero|other, gui input TEXT, gui keyguard
    // on|off locked|unlocked, gui hoteling on|off [status=] [account=] [name=],
    // gui page N opens|closed, gui talktime SESSION TEXT, gui languages NAME...
    // (the installed languages, in order; none for an empty list): what the GUI answers;
    // gui acd status=N: the agent's ACD state (0 to 3);
    // gui scamenu closed: the user closes the shared-call-appearance menu;
    // gui netchange on|off: the zero-touch wizard's network-change flag.
    s.Define("gui", SIZE_MAX, {"status", "account", "name"}, [](Args& a, std::string& error) {
        host::gui::State& g = host::gui::state();
        std::string w0 = a.words.size() > 0 ? a.words[0] : "", w1 = a.words.size() > 1 ? a.words[1] : "";
        int n;
        if (w0 == "top" && a.words.size() == 2) {
            static const std::pair<const char*, host::gui::Window> kTops[] = {
                {"idle", host::gui::Window::Idle},   {"talk", host::gui::Window::Talk},
                {"menu", host::gui::Window::Menu},   {"xmlbrowser", host::gui::Window::XmlBrowser},
                {"zero", host::gui::Window::Zero},   {"other", host::gui::Window::Other}};
            for (const auto& t : kTops)
                if (w1 == t.first) {
                    g.top = t.second;
                    return true;
                }
        } else if (w0 == "input" && a.words.size() == 2) {
            g.input = w1;
            return true;
        } else if (w0 == "keyguard") {
            bool ok = true;
            for (size_t i = 1; i < a.words.size() && ok; ++i)
                ok = Flag(a.words[i], "on", "off", g.keyGuardEnabled) ||
                     Flag(a.words[i], "locked", "unlocked", g.keyGuardLocked);
            if (ok && a.words.size() > 1) return true;
        } else if (w0 == "hoteling" && a.words.size() == 2 && Flag(w1, "on", "off", g.hotelingOn) &&
                   (!a.Has("status") || IsInt(a.Field("status"), g.hotelingStatus)) &&
                   (!a.Has("account") || IsInt(a.Field("account"), g.hotelingAccount))) {
            if (a.Has("name")) g.hotelingDisplayName = a.Field("name");
            return true;
        } else if (w0 == "acd" && a.words.size() == 1 && a.Has("status") && IsInt(a.Field("status"), n) &&
                   n >= AS_LOGOUT && n <= AS_WRAPUP) {
            g.acdStatus = (ACD_STATUS)n;
            return true;
        } else if (w0 == "page" && a.words.size() == 3 && IsInt(w1, n) &&
                   (a.words[2] == "opens" || a.words[2] == "closed")) {
            g.pageOpensByPage[n] = a.words[2] == "opens";
            return true;
        } else if (w0 == "talktime" && a.words.size() == 3 && IsInt(w1, n)) {
            g.talkTime[n] = a.words[2];
            return true;
        } else if (w0 == "scamenu" && a.words.size() == 2 && w1 == "closed") {
            g.scaMenuOpen = false;
            return true;
        } else if (w0 == "languages") {
            g.languages.assign(a.words.begin() + 1, a.words.end());
            return true;
        } else if (w0 == "netchange" && a.words.size() == 2 && Flag(w1, "on", "off", g.networkChanged)) {
            return true;
        }
        error = "gui top WINDOW | input TEXT | keyguard on|off locked|unlocked | hoteling on|off | page N "
                "opens|closed | talktime SESSION TEXT | scamenu closed | languages NAME... | netchange on|off";
        return false;
    });
    // config KEY VALUE: a value set from outside (silently, as provisioning would).
    s.Define("config", 2, {}, [](Args& a, std::string& error) {
        if (a.words.size() != 2) {
            error = "config KEY VALUE";
            return false;
        }
        SetValue(a.words[0], a.words[1]);
        return true;
    });
    s.Define("config-account", 3, {}, [](Args& a, std::string& error) {
        int id;
        if (a.words.size() != 3 || !IsInt(a.words[1], id)) {
            error = "config-account KEY ID VALUE";
            return false;
        }
        SetValue(configParser_GetAccountConfigName(a.words[0].c_str(), id), a.words[2]);
        return true;
    });
    // config-change AREA [l=N]: the configuration-changed broadcast of a writer.
    s.Define("config-change", 1, {"l"}, [](Args& a, std::string& error) {
        int area, l = 0;
        if (a.words.size() != 1 || !IsInt(a.words[0], area) || (a.Has("l") && !IsInt(a.Field("l"), l))) {
            error = "config-change AREA [l=N]";
            return false;
        }
        host::Broadcast(0x10007, (WPARAM)(intptr_t)area, l, "outside");
        return true;
    });
    // config-unknown KEY: the script expects the logic to use a key the table lacks.
    s.Define("config-unknown", 1, {}, [](Args& a, std::string& error) {
        if (a.words.size() != 1) {
            error = "config-unknown KEY";
            return false;
        }
        hostcfg::ExpectUnknownKey(a.words[0]);
        return true;
    });
    s.Define("config-read", 1, {}, [](Args& a, std::string& error) {
        if (a.words.size() != 1) {
            error = "config-read KEY";
            return false;
        }
        // Masked before quoting: an escaped password would no longer look like itself.
        Note("config-read " + a.words[0] + " = " +
             host::Quote(host::Scrub(configParser_GetConfigString(a.words[0].c_str()))));
        return true;
    });
    s.Define("expect-config", 2, {}, [&s](Args& a, std::string& error) {
        if (a.words.size() != 2) {
            error = "expect-config KEY VALUE";
            return false;
        }
        std::string got = configParser_GetConfigString(a.words[0].c_str());
        bool ok = got == a.words[1];
        s.Check(ok, "expect-config " + a.raw + (ok ? "" : "  -- got " + host::Quote(got)));
        return true;
    });
    s.Define("ini", 4, {}, [](Args& a, std::string& error) {
        if (a.words.size() != 4) {
            error = "ini FILE SECTION KEY VALUE";
            return false;
        }
        return rirSetRegistryString(a.words[0].c_str(), a.words[1].c_str(), a.words[2].c_str(),
                                    a.words[3].c_str()) >= 0;
    });
    s.Define("expect-ini", 4, {}, [&s](Args& a, std::string&) {
        std::string got;
        if (a.words.size() == 4)
            got = RIR_SubClass::rirGetRegistryString(a.words[0].c_str(), a.words[1].c_str(), a.words[2].c_str(),
                                                     "\x01missing");
        bool ok = a.words.size() == 4 && got == a.words[3];
        s.Check(ok, "expect-ini " + a.raw + (ok ? "" : "  -- got " + host::Quote(got)));
        return true;
    });
    // paging start|end mcast=ADDR:PORT sender=IP [codec=NAME] [payload=N]: the
    // paging library's event of a page on a listened group. Without codec= and
    // payload= the page is G722 (9); with payload= alone it carries no name.
    s.Define("paging", 1, {"mcast", "sender", "codec", "payload"}, [](Args& a, std::string& error) {
        host::testkit::Page p;
        int event = a.words.size() == 1 && a.words[0] == "start" ? 1 : a.words.size() == 1 && a.words[0] == "end" ? 2 : 0;
        if (a.Has("payload")) p.codec.clear();
        if (a.Has("codec")) p.codec = a.Field("codec");
        p.senderIp = a.Field("sender");
        if (event == 0 || !HostPort(a.Field("mcast"), p.multicastIp, p.multicastPort) || p.senderIp.empty() ||
            (a.Has("payload") && !IsInt(a.Field("payload"), p.payload))) {
            error = "paging start|end mcast=ADDR:PORT sender=IP [codec=NAME] [payload=N]";
            return false;
        }
        Note("paging " + a.words[0] + " " + a.Field("mcast") + " from " + p.senderIp);
        if (!host::paging::FireEvent(event, host::testkit::PageRecord(p))) Note("paging: nobody listens");
        return true;
    });
    // bt adapter present|absent, bt device MAC [name=] [type=] [paired=0|1]
    // [connected=0|1], bt event NAME [mac=] [flag=], bt result FUNCTION N: the
    // Bluetooth stack's adapter, its device database, its events and answers.
    s.Define("bt", 3, {"name", "type", "paired", "connected", "mac", "flag"}, [](Args& a, std::string& error) {
        std::string w0 = a.words.size() > 0 ? a.words[0] : "", w1 = a.words.size() > 1 ? a.words[1] : "";
        bool flag = false;
        int n = 0;
        if (w0 == "adapter" && a.words.size() == 2 && a.fields.empty() && Flag(w1, "present", "absent", flag)) {
            host::bt::SetAdapterPresent(flag);
            return true;
        }
        if (w0 == "device" && a.words.size() == 2 && !a.Has("mac") && !a.Has("flag")) {
            host::bt::Device d;
            d.mac = w1;
            d.name = a.Field("name");
            bool ok = !d.mac.empty() && (!a.Has("type") || IsInt(a.Field("type"), d.type));
            ok = ok && (!a.Has("paired") || Flag(a.Field("paired"), "1", "0", d.paired));
            ok = ok && (!a.Has("connected") || Flag(a.Field("connected"), "1", "0", d.connected));
            if (ok) {
                host::bt::SetDevice(d);
                return true;
            }
        }
        // An event by its name or its number.
        uint32_t id = 0;
        bool known = host::bt::EventId(w1, id);
        if (!known && IsInt(w1, n)) {
            id = (uint32_t)n;
            known = true;
        }
        if (w0 == "event" && a.words.size() == 2 && known && (!a.Has("flag") || IsInt(a.Field("flag"), n)) && !a.Has("name") && !a.Has("type") && !a.Has("paired") &&
            !a.Has("connected")) {
            Note("bt event " + w1);
            if (!host::bt::FireEvent(id, a.Field("mac"), a.Has("flag") ? n : 0)) Note("bt: no callback registered");
            return true;
        }
        if (w0 == "result" && a.words.size() == 3 && a.fields.empty() && IsInt(a.words[2], n) &&
            host::bt::SetResult(w1, n))
            return true;
        error = "bt adapter present|absent | bt device MAC [name=] [type=] [paired=0|1] [connected=0|1] | "
                "bt event NAME [mac=] [flag=] | bt result FUNCTION N";
        return false;
    });
    // ravo chain N kind=K [ehs=PORT] (before start), ravo event MODULE
    // plug|remove|ready|down|up|ehs [row=] [col=], ravo read-error: the fake
    // "/dev/ravo0" with its chain, an event for its key-scan reader, a failed read.
    s.Define("ravo", 3, {"kind", "ehs", "row", "col"}, [](Args& a, std::string& error) {
        static const char* const kEvents[] = {"remove", "plug", "down", "up", "ready", "ehs"};
        std::string w0 = a.words.size() > 0 ? a.words[0] : "";
        int n = 0, kind = 0, ehs = -1, row = 0, col = 0;
        bool fields = (!a.Has("row") || IsInt(a.Field("row"), row)) && (!a.Has("col") || IsInt(a.Field("col"), col));
        if (w0 == "chain" && a.words.size() == 2 && IsInt(a.words[1], n) && n >= 0 && n <= 6 &&
            (!a.Has("kind") || IsInt(a.Field("kind"), kind)) && (!a.Has("ehs") || IsInt(a.Field("ehs"), ehs)) &&
            !a.Has("row") && !a.Has("col")) {
            host::device::AttachRavo(std::vector<int>((size_t)n, kind), ehs);
            return true;
        }
        if (w0 == "event" && a.words.size() == 3 && IsInt(a.words[1], n) && n >= 0 && fields && !a.Has("kind") &&
            !a.Has("ehs")) {
            for (int e = 0; e < 6; ++e)
                if (a.words[2] == kEvents[e]) {
                    Note("ravo event " + a.words[1] + " " + a.words[2]);
                    host::device::FeedRavoEvent(n, e, row, col);
                    return true;
                }
        }
        if (w0 == "read-error" && a.words.size() == 1 && a.fields.empty()) {
            host::device::FailNextRavoRead();
            return true;
        }
        error = "ravo chain N kind=K [ehs=PORT] | ravo event MODULE plug|remove|ready|down|up|ehs [row=] [col=] | "
                "ravo read-error";
        return false;
    });
    // net ready|down, net cable in|out, net conflict W L, net wanip ADDR, net
    // mac MAC: device state and the broadcast the device layer sends with it.
    s.Define("net", 3, {}, [](Args& a, std::string& error) {
        std::string w0 = a.words.size() > 0 ? a.words[0] : "", w1 = a.words.size() > 1 ? a.words[1] : "";
        int w = 0, l = 0;
        if (w0 != "conflict" && a.words.size() > 2) w0.clear();  // only conflict takes three words
        if (w0 == "ready" || w0 == "down") {
            host::device::SetNetworkReady(w0 == "ready");
            host::device::Announce(0x2001);
        } else if (w0 == "cable" && (w1 == "in" || w1 == "out")) {
            host::device::Announce(w1 == "in" ? 0x2003 : 0x2004);
        } else if (w0 == "conflict" && a.words.size() == 3 && IsInt(w1, w) && IsInt(a.words[2], l)) {
            host::device::Announce(0x2005, (WPARAM)w, (LPARAM)l);
        } else if (w0 == "wanip" && !w1.empty()) {
            host::device::SetWanIP(w1);
            host::device::Announce(0x2002);
        } else if (w0 == "mac" && host::device::SetMAC(w1)) {
        } else {
            error = "net ready|down | net cable in|out | net conflict W L | net wanip ADDR | net mac MAC";
            return false;
        }
        return true;
    });
}

}  // namespace hostapp
