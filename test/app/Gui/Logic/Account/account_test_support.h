// Fixture of the account tests: a root without account files, helpers to
// write them, and a check of what the accounts told the GUI.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "action_url_test_support.h"
#include "host_test.h"
#include "plat/plat_fs.h"

namespace accounttest {

class AccountTest : public host::testkit::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        autest::RouteEvents();
        // The tests build their own account files, whatever the seed holds.
        std::vector<std::string> names;
        plat_fs::ListDir("/config/user/voip", names);
        for (const std::string& n : names) plat_fs::Remove(("/config/user/voip/" + n).c_str());
    }
    void TearDown() override {
        autest::EndEvents();
        HostTest::TearDown();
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

// Line patterns of what an account tells the GUI and the action URL.
inline const char* const kLogOn = "http GET url=\"http://au.test/e2?*\" *";
inline const char* const kLogOff = "http GET url=\"http://au.test/e3?*\" *";
inline const char* const kFailed = "http GET url=\"http://au.test/e4?*\" *";
inline const char* const kDefaultChanged = "notify 0x848 *";
inline const char* const kLineLost = "notify 0x84A * w=0 l=0";

// The GUI notifications and action-URL events since the mark are exactly
// these line patterns, the notifications in this order and the events in
// theirs (an event's GET runs on a worker, after the notifications).
inline ::testing::AssertionResult SignalsAre(uint64_t mark, const std::vector<std::string>& patterns) {
    using host::testkit::CountSeen;
    host::RunUntilIdle();
    int seen = CountSeen("notify *", mark) + autest::Sent("http GET url=\"http://au.test/*\" *", mark);
    std::vector<std::string> gets, notices;
    for (const std::string& p : patterns) (p.compare(0, 8, "http GET") == 0 ? gets : notices).push_back(p);
    if (seen == (int)patterns.size() && host::testkit::SeenInOrder(gets, mark) &&
        host::testkit::SeenInOrder(notices, mark))
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult r = ::testing::AssertionFailure();
    r << "expected, and nothing else:\n";
    for (const std::string& p : patterns) r << "  " << p << "\n";
    return r << "seen:\n" << host::testkit::Transcript(mark);
}

}  // namespace accounttest
