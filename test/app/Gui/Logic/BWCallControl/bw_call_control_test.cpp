// The entry points that need no server: the account's XSI settings, the
// phone number check and the services that are not offered.
#include <string>

#include "BWCallControl.h"
#include "BWCallControlManagers.h"
#include "TaskActionThread.h"
#include "config/config_parser.h"
#include "host_test.h"

using host::testkit::CountSeen;

namespace {

// Calls the call control entry points directly, with no XSI server started, and judges them by
// their return values and by the host's event record. A test takes a mark, makes its calls and
// counts the recorded events after that mark, so earlier events don't disturb it. Settings go
// through the real config parser under per-account names. Where a test must show that nothing
// happened, the pending work is first run until idle or the refusal is looked for right after the
// call.
class BWCallControlTest : public host::testkit::HostTest {
protected:
    // The thread manager is a singleton that would outlive the test, so it is removed here, and
    // before the base class resets the platform under it.
    void TearDown() override {
        NS_TA::CTaskActionThreadManager::RemoveInstance();
        HostTest::TearDown();
    }
    // Static, so that the capture-free lambdas in the tests can call it too. For account 2 the
    // name shows up in the event record with the suffix @2.
    static std::string Key(const char* key, int account) { return configParser_GetAccountConfigName(key, account); }
};

TEST_F(BWCallControlTest, AnAccountsXsiPasswordIsStoredAndAnnounced) {
    uint64_t mark = host::Mark();
    EXPECT_EQ(1, BWCallControl_SetAccountXSIPassword("n3wPass!", 2));
    EXPECT_EQ("n3wPass!", std::string(configParser_GetConfigString(Key("AccountBroadsoftXSIPassword", 2).c_str())));
    // The value is matched by a wildcard because the record must not print the password; the
    // search for the clear text below checks just that.
    EXPECT_EQ(1, CountSeen("config AccountBroadsoftXSIPassword@2=* *", mark)) << host::testkit::Transcript(mark);
    EXPECT_EQ(1, CountSeen("notify 0x10007 BROAD_MSG_CONFIG_CHANGE flag=0 w=54 l=0", mark));
    EXPECT_EQ(std::string::npos, host::testkit::Transcript(mark).find("n3wPass!"));

    // A fresh mark leaves the events of the successful call out of the count below.
    mark = host::Mark();
    // A negative account and a null password are both refused with 0, before anything is written
    // or announced.
    EXPECT_EQ(0, BWCallControl_SetAccountXSIPassword("x", -1));
    EXPECT_EQ(0, BWCallControl_SetAccountXSIPassword(nullptr, 0));
    // Work still queued could record an event later, so it has to finish before the record is
    // taken as empty.
    host::RunUntilIdle();
    EXPECT_EQ(0, CountSeen("*", mark)) << host::testkit::Transcript(mark);
}

TEST_F(BWCallControlTest, XsiEnabledAndPhoneNumberTables) {
    auto set = [](const char* key, int account, const char* v) {
        configParser_SetConfigString(Key(key, account).c_str(), v);
    };
    set("AccountBroadsoftXSIUserID", 1, "u1");
    set("AccountBroadsoftXSIHostAddr", 1, "xsi.test");
    set("AccountBroadsoftXSIUserID", 2, "u2");
    set("AccountBroadsoftXSIHostAddr", 4, "xsi.test");
    // XSI counts as enabled when both the user ID and the host address are set: account 1 has
    // both, 2 has the user alone, 4 the host alone, 0 gets neither here, and -1 is no account.
    const struct {
        int account;
        bool enabled;
    } accounts[] = {{1, true}, {2, false}, {4, false}, {0, false}, {-1, false}};
    for (const auto& a : accounts) EXPECT_EQ(a.enabled, BWCallControl_IsAccountXSIEnable(a.account)) << a.account;

    // The limit is inclusive: 7 digits pass at a maximum of 7 and 8 fail. Spaces and hyphens are
    // accepted, a plus sign just in first place, so "555+1234" and "++1" fail while a lone "+"
    // passes. Empty and null numbers are invalid.
    const struct {
        const char* number;
        int max;
        bool valid;
    } numbers[] = {
        {"+1 555-123 4567", 15, true}, {"5551234", 7, true},  {"55512345", 7, false}, {"555+1234", 10, false},
        {"++1", 10, false},            {"", 10, false},       {nullptr, 10, false},   {"555*1", 10, false},
        {"555 1a", 10, false},         {"+", 1, true},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(n.valid, BWCallControl_CheckPhoneNumberValid(n.number, n.max)) << (n.number ? n.number : "null");
}

TEST_F(BWCallControlTest, TheEntriesOfServicesNotOfferedDoNothing) {
    const uint64_t mark = host::Mark();
    EXPECT_EQ(0, CFNR_SetForwardNotReachable(true, "1", 0));
    EXPECT_EQ(0, CFNR_QueryForwardNotReachable(0));
    SCallForwardNotReachable cfnr;
    CFNR_GetForwardNotReachableInfo(cfnr, 0);
    CFNR_CancelRequest();
    SMobility m;
    // Values that a default-constructed object would hardly hold, so that a getter writing
    // anything into the structure shows up in the checks below.
    m.strMobilePhoneNumber = "sentinel";
    m.nPhonesToRing = 7;
    EXPECT_EQ(0, MBLT_SetMobility(m, 0));
    EXPECT_EQ(0, MBLT_QueryMobility(0));
    MBLT_GetMobilityInfo(m, 0);
    MBLT_CancelRequest();
    EXPECT_EQ("sentinel", m.strMobilePhoneNumber);
    EXPECT_EQ(7, m.nPhonesToRing);
    SGroupNightForward g;
    g.strReserved = "sentinel";
    EXPECT_EQ(0, GNF_QueryGnf(0));
    GNF_GetGnfInfo(g, 0);
    GNF_CancelRequest();
    EXPECT_EQ("sentinel", g.strReserved);
    // Lets queued work run first; a request started in the background would otherwise be missed by
    // the two counts.
    host::RunUntilIdle();
    EXPECT_EQ(0, CountSeen("http * url=*", mark));
    EXPECT_EQ(0, CountSeen("notify *", mark));
}

TEST_F(BWCallControlTest, RequestsWithoutALineAreRefused) {
    const uint64_t mark = host::Mark();
    SSimultaneousRing ring;
    EXPECT_FALSE(SRP_SetSimultaneousRing(ring, -1));
    // Counted without running the message loop, so the failure notice has to be sent during the
    // call itself. It carries the refused line, -1, in l.
    EXPECT_EQ(1, CountSeen("notify 0xA2B * w=80 l=-1*", mark)) << host::testkit::Transcript(mark);
    EXPECT_FALSE(SRP_GetSimultaneousRingInfo(ring, -1));
    EXPECT_FALSE(SRP_CheckNumberExit("1"));
    EXPECT_FALSE(CLID_SetAnonymousCallState(true, -1));
    // Unlike the notice for simultaneous ring, this one has l=0 although the account passed was
    // -1.
    EXPECT_EQ(1, CountSeen("notify 0xA17 * w=80 l=0*", mark));
    EXPECT_EQ(0, CountSeen("http * url=*", mark)) << host::testkit::Transcript(mark);
}

}  // namespace
