// LDAP searches through the GUI's search hook against the test's own slapd.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "LdapAction.h"
#include "config/hostcfg.h"
#include "daemons.h"
#include "gui/ldap_dir.h"
#include "ldap_flood.h"
#include "ldap_hook.h"
#include "taskaction_test_support.h"

namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

// Runs LDAP searches from the GUI's hook through a worker to a real slapd and back to a receiver
// on the test's thread. SetUp fills the directory with entries built by Person and points the
// configuration at the server. Search then starts one request, pumps until its call-back has come
// and returns what the call-back saw. Two tests swap in a silent or a flooding server for a while
// and end with a search on slapd, to show that the worker has become free again.
std::string Person(const std::string& uid, const std::string& cn, const std::string& number) {
    std::string entry = "dn: uid=" + uid + ",dc=example,dc=com\nobjectClass: inetOrgPerson\nuid: " + uid +
                        "\ncn: " + cn + "\nsn: " + cn + "\n";
    // Without a number the attribute is left out altogether, as for "Nonumber". The blank line
    // added below ends the LDIF record.
    if (!number.empty()) entry += "telephoneNumber: " + number + "\n";
    return entry + "\n";
}

// Shared by the directory entry and the bind test, so that both use the same value.
const char* const kReaderPassword = "reader-Pass";

class LdapPeersTest : public tatest::TaskActionTest {
protected:
    void SetUp() override {
        TaskActionTest::SetUp();
        host::gui::InstallLdapSearchHook();
        // The process id keeps test processes running side by side out of each other's directory.
        dir_ = std::string(LOGIC_TEST_ROOTS) + "/slapd-" + std::to_string(getpid());
        host::peers::Slapd::Config config;
        config.rootPassword = "root-Pass";
        config.ldif = "dn: dc=example,dc=com\nobjectClass: dcObject\nobjectClass: organization\no: Example\n"
                      "dc: example\n\n"
                      "dn: cn=reader,dc=example,dc=com\nobjectClass: person\ncn: reader\nsn: reader\n"
                      "userPassword: " +
                      std::string(kReaderPassword) + "\n\n" + Person("u1", "bob", "100") + Person("u2", "Ann", "100") +
                      Person("u3", "carl", "1-00") + Person("u4", "ann", "100") + Person("u5", "Dora", "200") +
                      Person("u6", "Nonumber", "");
        // Sixteen entries with one number, one more than the 15 a search returns, so that the
        // limit takes effect.
        for (int i = 0; i < 16; ++i) config.ldif += Person("m" + std::to_string(i), "Many " + std::to_string(i), "500");
        ASSERT_TRUE(slapd_.Start(dir_, config)) << "slapd did not start";
        // Set only after the start has succeeded, so that the searches go to this server.
        hostcfg::Set("LDAPServer", slapd_.Url());
        hostcfg::Set("LDAPBase", "dc=example,dc=com");
    }
    void TearDown() override {
        // The server is stopped before the directory it works in is removed.
        slapd_.Stop();
        std::error_code ec;
        // With the error code argument a failed removal does not throw, so the rest of the
        // teardown still runs.
        std::filesystem::remove_all(dir_, ec);
        TaskActionTest::TearDown();
    }
    struct Outcome {
        bool started;
        int calls;
        int error;
        Items items;
    };
    // A search as call control starts it; its call-back comes on this thread.
    static Outcome Search(const std::string& text, int sort, int exact) {
        tatest::Receiver r;
        Outcome o{false, 0, -1, {}};
        r.onCallback = [&](NS_TA::CTaskAction* a) {
            auto* ldap = static_cast<NS_TA::CLdapAction*>(a);
            o.error = ldap->GetTaskActionErrorType();
            for (const auto& item : *ldap->GetDataList()) o.items.push_back({item.name, item.number});
        };
        o.started = Ldap_SearchAsync(text, sort, exact, &r, nullptr);
        host::RunUntilIdle();
        o.calls = r.calls;
        return o;
    }
    std::string dir_;
    host::peers::Slapd slapd_;
};

// Sorting puts "Ann" before "ann" because the names are equal without case and the server's order
// decides. A number nobody has gives an empty list and error 0, the same as the escaped filter
// characters do.
TEST_F(LdapPeersTest, ASearchByNumberReturnsTheNamesSortedOrExact) {
    struct {
        const char* text;
        int sort, exact;
        Items items;
    } cases[] = {
        // The server matches "1-00" too; only the exact mode drops it.
        {"100", 1, 0, {{"Ann", "100"}, {"ann", "100"}, {"bob", "100"}, {"carl", "1-00"}}},
        {"100", 1, 1, {{"Ann", "100"}}},
        {"200", 0, 0, {{"Dora", "200"}}},
        {"300", 1, 0, {}},
        // The size limit cuts the answer; what arrived is still used.
        {"500", 0, 0, {}},
        // Filter syntax in the text is only text.
        {"*", 0, 0, {}},
        {"1)(cn=*", 0, 0, {}},
    };
    for (const auto& c : cases) {
        Outcome o = Search(c.text, c.sort, c.exact);
        EXPECT_TRUE(o.started) << c.text;
        ASSERT_EQ(1, o.calls) << c.text;
        EXPECT_EQ(0, o.error) << c.text;
        // Sixteen entries match and 15 come back. Which ones the server picks is not fixed, so
        // only their count is checked.
        if (std::string(c.text) == "500") {
            EXPECT_EQ(15u, o.items.size());
            continue;
        }
        EXPECT_EQ(c.items, o.items) << c.text << " sort=" << c.sort << " exact=" << c.exact;
    }
    // One successful unbind for each of the seven searches.
    EXPECT_EQ(7, host::testkit::CountSeen("ldap unbind result=0"));
}

// The wrong password ends in the bind error 55 with an empty list. The log is then searched for
// both values, since the refused one must stay hidden too.
TEST_F(LdapPeersTest, ABindWithTheConfiguredDnAndPasswordWorksAndNoLogShowsThePassword) {
    hostcfg::Set("LDAPBindDN", "cn=reader,dc=example,dc=com");
    struct {
        const char* password;
        int error;
    } cases[] = {{kReaderPassword, 0}, {"wrong-Pass", 55}};
    for (const auto& c : cases) {
        hostcfg::Set("LDAPBindPassword", c.password);
        Outcome o = Search("200", 0, 0);
        ASSERT_EQ(1, o.calls);
        EXPECT_EQ(c.error, o.error) << c.password;
        EXPECT_EQ((c.error ? Items{} : Items{{"Dora", "200"}}), o.items);
    }
    EXPECT_TRUE(host::testkit::Seen("ldap bind * dn=\"cn=reader,dc=example,dc=com\" password=*** *"));
    for (const std::string& line : host::testkit::Lines()) {
        EXPECT_EQ(std::string::npos, line.find(kReaderPassword)) << line;
        EXPECT_EQ(std::string::npos, line.find("wrong-Pass")) << line;
    }
}

// The test listens but never calls accept, so the connection is made and the bind then waits for
// an answer. Only the client's own time-out can end it.
TEST_F(LdapPeersTest, AServerThatAcceptsAndNeverAnswersFailsTheBindWithinTheTimeOut) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr;
    // The zeroed port lets the system choose a free one, which getsockname reads back below.
    memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(0, bind(fd, (sockaddr*)&addr, sizeof addr));
    ASSERT_EQ(0, listen(fd, 4));  // connections complete in the backlog, nobody answers
    ASSERT_EQ(0, getsockname(fd, (sockaddr*)&addr, &len));
    // Over TLS the handshake waits for the server's hello, which never comes.
    for (const char* scheme : {"ldap://", "ldaps://"}) {
        hostcfg::Set("LDAPServer", scheme + std::string("127.0.0.1:") + std::to_string(ntohs(addr.sin_port)));
        auto start = std::chrono::steady_clock::now();
        Outcome o = Search("100", 0, 0);
        auto spent = std::chrono::steady_clock::now() - start;
        ASSERT_EQ(1, o.calls) << scheme;
        EXPECT_EQ(55, o.error) << scheme;
        // The logged time-out is 5 seconds, which leaves one second for everything else before
        // scaling by the time factor.
        EXPECT_LE(spent, std::chrono::seconds(6) * host::TimeFactor()) << scheme;
    }
    close(fd);
    // One line for each scheme.
    EXPECT_EQ(2, host::testkit::CountSeen("ldap bind * timeout=5 result=0"));
    // The worker is free for the next search.
    hostcfg::Set("LDAPServer", slapd_.Url());
    // Would not come back if the worker were still caught in one of the failed binds.
    Outcome next = Search("200", 0, 0);
    ASSERT_EQ(1, next.calls);
    EXPECT_EQ((Items{{"Dora", "200"}}), next.items);
}

// The client has to enforce its limit itself here. It must stop at 15 entries and still report
// success, as with a server that cuts the answer.
TEST_F(LdapPeersTest, AServerThatIgnoresTheSizeLimitIsNotReadWholeAndTheWorkerIsFreeAfterwards) {
    const int floodSize = 200000;
    host::peers::LdapFlood flood(floodSize, 1000);
    ASSERT_TRUE(flood.Start());
    hostcfg::Set("LDAPServer", flood.Url());
    auto start = std::chrono::steady_clock::now();
    Outcome o = Search("500", 0, 0);
    auto spent = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(1, o.calls);
    EXPECT_EQ(0, o.error);
    EXPECT_EQ(15u, o.items.size());
    EXPECT_LE(spent, std::chrono::seconds(6) * host::TimeFactor());
    // The client gave the search up after its limit (abandoned, then hung
    // up), long before the server's end.
    for (int i = 0; i < 250 * host::TimeFactor() && flood.Served() == 0; ++i) usleep(20000);
    // The server may notice the end later than the search returns. The loop above therefore polls
    // every 20 ms, at most 250 times or 5 seconds, multiplied by the time factor.
    EXPECT_EQ(1, flood.Served());
    // Fewer entries sent than planned shows that the client ended the transfer and the server did
    // not simply run out.
    EXPECT_LT(flood.Sent(), floodSize);
    flood.Stop();
    hostcfg::Set("LDAPServer", slapd_.Url());
    Outcome next = Search("200", 0, 0);
    ASSERT_EQ(1, next.calls);
    EXPECT_EQ((Items{{"Dora", "200"}}), next.items);
}

}  // namespace
