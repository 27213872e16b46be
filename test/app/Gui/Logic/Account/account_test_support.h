// Fixture of the account tests: a root without account files, helpers to
// write them, and compact views of what the accounts sent.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/recorder.h"
#include "host_test.h"
#include "plat/plat_fs.h"

namespace accounttest {

class AccountTest : public host::testkit::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // The tests build their own account files, whatever the seed holds.
        std::vector<std::string> names;
        plat_fs::ListDir("/config/user/voip", names);
        for (const std::string& n : names) plat_fs::Remove(("/config/user/voip/" + n).c_str());
    }

    static std::string AccountFile(int id) { return "/config/user/voip/sipAccount" + std::to_string(id) + ".cfg"; }

    // An account file with an [account] section and the server sections.
    void WriteAccount(int id, const std::string& account, const std::string& server1 = "",
                      const std::string& server2 = "") {
        std::string text = "[account]\n" + account;
        if (!server1.empty() || !server2.empty())
            text += "[sipserver1]\nserver=" + server1 + "\n[sipserver2]\nserver=" + server2 + "\n";
        WriteFile(AccountFile(id), text);
    }
    void WriteEnabled(int id, const std::string& user, const std::string& server) {
        WriteAccount(id, "Enable=1\nUserName=" + user + "\n", server);
    }
};

// What went to the GUI and to action URL since the mark, one short token each:
// "849 w=0 l=4" (account status, previous state), "848" (default changed),
// "84A w=1 l=0" (voice mail), "url 2" (action-URL event).
inline std::vector<std::string> Signals(uint64_t since) {
    std::vector<std::string> out;
    for (const host::Event& e : host::EventsSince(since)) {
        if (e.kind == host::EvKind::Notify) {
            char buf[64];
            if (e.id == 0x848)
                snprintf(buf, sizeof buf, "848");
            else
                snprintf(buf, sizeof buf, "%X w=%ld l=%ld", e.id, (long)(intptr_t)e.w, (long)e.l);
            out.push_back(buf);
        } else if (e.kind == host::EvKind::Logic && e.name == "ActionUR_SendUrlAndData") {
            out.push_back("url " + e.Arg("event"));
        }
    }
    return out;
}

// Posts since the mark.
inline std::vector<host::Event> Posts(uint64_t since) {
    std::vector<host::Event> out;
    for (const host::Event& e : host::EventsSince(since))
        if (e.kind == host::EvKind::Post) out.push_back(e);
    return out;
}

inline std::string Bytes(const std::vector<unsigned char>& v) { return std::string(v.begin(), v.end()); }

}  // namespace accounttest
