// Park, group park and retrieve against the XSI server's call list.
#include <string>

#include "CallPark/callpark_api.h"
#include "TaskActionThread.h"
#include "config/config_parser.h"
#include "daemons.h"
#include "host/device_state.h"
#include "host_test.h"

using host::peers::XsiServer;
using host::testkit::CountSeen;

namespace {

// Account 0 is pointed at a local XSI server with one user, u0. The tests then read two sides: the
// requests that the server recorded and the notifications that call control receives.
class CallParkPeersTest : public host::testkit::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // The server has to be running before the settings are written, because its port is read
        // from it below.
        ASSERT_TRUE(xsi_.Start());
        ASSERT_TRUE(xsi_.AddUser("u0", "pw0"));
        const char* keys[][2] = {{"AccountBroadsoftXSIServerType", "http"},
                                 {"AccountBroadsoftXSIHostAddr", "127.0.0.1"},
                                 {"AccountBroadsoftXSIUserID", "u0"},
                                 {"AccountBroadsoftXSIPassword", "pw0"}};
        for (auto& k : keys) configParser_SetConfigString(configParser_GetAccountConfigName(k[0], 0).c_str(), k[1]);
        configParser_SetConfigString(configParser_GetAccountConfigName("AccountBroadsoftXSIPort", 0).c_str(),
                                     std::to_string(xsi_.Port()).c_str());
        callPark_Init();
    }
    void TearDown() override {
        // The server stops first, then the task thread manager is removed, and only then does the
        // base fixture take down the host that both were used with.
        xsi_.Stop();
        NS_TA::CTaskActionThreadManager::RemoveInstance();
        HostTest::TearDown();
    }
    // The requests the server saw, as "METHOD below?query".
    std::vector<std::string> Requests() {
        std::vector<std::string> out;
        const int n = xsi_.RequestCount();
        for (int i = 0; i < n; ++i) {
            // The question mark is added only for a request that has a query, so a park without an
            // extension reads "PUT calls/c2/Park".
            std::string q = xsi_.Field(i, "rawQuery");
            out.push_back(xsi_.Field(i, "method") + " " + xsi_.Field(i, "below") + (q.empty() ? "" : "?" + q));
        }
        return out;
    }
    XsiServer xsi_;
};

// With a single call in the list there is nothing to choose between: the park follows the list at
// once, without a "GET calls/c1" to learn the remote party.
TEST_F(CallParkPeersTest, OneCallIsParkedOnTheExtension) {
    ASSERT_TRUE(xsi_.AddCall("u0", "c1", "tel:+5551234"));
    callPark_CallPark(7, "4001", "5551234", 0);
    host::RunUntilIdle();
    EXPECT_EQ((std::vector<std::string>{"GET calls", "PUT calls/c1/Park?address=4001"}), Requests());
    EXPECT_NE(std::string::npos, xsi_.Control("{\"op\":\"state\",\"user\":\"u0\"}").find("\"4001\""));
}

TEST_F(CallParkPeersTest, SeveralCallsParkTheOneWhoseRemotePartyMatches) {
    ASSERT_TRUE(xsi_.AddCall("u0", "c1", "tel:+1000"));
    ASSERT_TRUE(xsi_.AddCall("u0", "c2", "tel:+5551234"));
    ASSERT_TRUE(xsi_.AddCall("u0", "c3", "tel:+2000"));
    // The number is written "555-1234" and the call's address is "tel:+5551234", so the match does
    // not depend on the dash or the prefix. The lookups stop at c2, which is why c3 is not asked
    // for. The empty extension leaves the address out of the park request.
    callPark_CallPark(7, "", "555-1234", 0);
    host::RunUntilIdle();
    EXPECT_EQ((std::vector<std::string>{"GET calls", "GET calls/c1", "GET calls/c2", "PUT calls/c2/Park"}), Requests());
    // This empties the recorded requests but keeps the calls. The second park looks at c1 and c3
    // only, as c2 is parked by now, and falls back to c1 when neither matches 9999.
    xsi_.Clear();
    callPark_CallPark(8, "4002", "9999", 0);
    host::RunUntilIdle();
    EXPECT_EQ((std::vector<std::string>{"GET calls", "GET calls/c1", "GET calls/c3", "PUT calls/c1/Park?address=4002"}),
              Requests())
        << "none matches: the first";
}

TEST_F(CallParkPeersTest, GroupParkAndRetrieve) {
    ASSERT_TRUE(xsi_.AddCall("u0", "c1", "tel:1"));
    callPark_GroupCallPark(7, "1", 0);
    host::RunUntilIdle();
    // The parked call is placed on the server directly, so the retrieve does not depend on the
    // group park before it.
    ASSERT_TRUE(xsi_.Control("{\"op\":\"parked\",\"user\":\"u0\",\"address\":\"1234\",\"callId\":\"p1\"}") != "");
    callPark_RetrieveCallPark("1234", 0);
    host::RunUntilIdle();
    EXPECT_EQ((std::vector<std::string>{"GET calls", "PUT calls/c1/GroupCallPark", "POST calls/parkretrieve?address=1234"}),
              Requests());
    EXPECT_EQ("201", xsi_.Field(-1, "status")) << xsi_.Field(-1, "reason");
    EXPECT_EQ(0, CountSeen("notify 0xA01 *"));
    // The first retrieve took the call from 1234, so the same request now fails and is reported.
    // The count of 0 just above shows that the success was not.
    callPark_RetrieveCallPark("1234", 0);
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen("notify 0xA01 CALLPARK_MSG_RETRIEVE_FAILED flag=0 w=0 l=0 text=\"Retrieve Failed.\\0\"")) << host::testkit::Transcript();
}

TEST_F(CallParkPeersTest, FailuresReachCallControlWithTheirText) {
    ASSERT_TRUE(xsi_.AddCall("u0", "c1", "tel:1"));
    // The text depends on the answer's status, and on its body when the status is 200: 401 gives
    // "auth error", 408 gives "Time out", and a 200 whose list is refused gives "Unknown". In the
    // entity row b is six times the ten letters of a, so the callId would grow to 60 letters if it
    // were expanded. The last row passes 15000 as its repeat, with a list that is not closed.
    struct Row {
        const char *method, *match;
        int status;
        std::string body;
        int repeat;
        const char* text;
    } rows[] = {
        {"PUT", "Park", 401, "", 1, "Park Failed:auth error"},
        {"GET", "calls", 408, "", 1, "Park Failed:Time out"},
        {"GET", "calls", 200, "<Calls><call>", 1, "Park Failed:Unknown"},
        {"GET", "calls", 200,
         "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
         "<Calls><call><callId>&b;</callId></call></Calls>",
         1, "Park Failed:Unknown"},
        {"GET", "calls", 200, "<Calls>                                                                       ", 15000,
         "Park Failed:Unknown"},
    };
    for (auto& r : rows) {
        xsi_.Clear();
        ASSERT_TRUE(xsi_.Answer(r.method, r.match, r.status, r.body, 1, r.repeat));
        // The mark is taken for each row, so the count of one covers this row's failure and not
        // those before it.
        const uint64_t mark = host::Mark();
        callPark_CallPark(7, "4001", "1", 0);
        host::RunUntilIdle();
        EXPECT_EQ(1, CountSeen("notify 0xA00 CALLPARK_MSG_PARK_FAILED flag=0 w=7 l=0 text=\"" + std::string(r.text) + "\\0\"", mark))
            << r.status << host::testkit::Transcript(mark);
    }
    // With the network down the park still reports its failure, with the same w=7 from the first
    // argument and the same "Unknown" text as an unreadable answer.
    host::device::SetNetworkReady(false);
    const uint64_t mark = host::Mark();
    callPark_CallPark(7, "4001", "1", 0);
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen("notify 0xA00 CALLPARK_MSG_PARK_FAILED flag=0 w=7 l=0 text=\"Park Failed:Unknown\\0\"", mark)) << host::testkit::Transcript(mark);
}

}  // namespace
