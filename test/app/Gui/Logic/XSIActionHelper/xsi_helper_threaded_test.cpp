// Requests completing on the workers while "app_Dalmor" drops a group.
#include <chrono>
#include <string>
#include <thread>

#include "daemons.h"
#include "xsi_test_support.h"

using host::peers::XsiServer;
using xsitest::CmdLog;
using xsitest::TestCmd;

namespace {

// Runs the request layer on real worker threads against a loopback server that can hold back its
// answers. SetUp prepares server and account first, then switches to threaded mode and creates the
// pool, so the workers start in that mode. The test drops one group while answers are held,
// releases the server and waits for idle before it reads the logs, which the callbacks fill.
class XsiHelperThreadedTest : public xsitest::XsiTest {
protected:
    void SetUp() override {
        XsiTest::SetUp();
        ASSERT_TRUE(xsi_.Start());
        ASSERT_TRUE(xsi_.AddUser("u0", "pw0"));
        SetAccount(0, "http", "127.0.0.1", std::to_string(xsi_.Port()), "u0", "pw0");
        host::SetMode(host::Mode::Threaded);
        NS_TA::CTaskActionThreadManager::GetInstance();
        ASSERT_TRUE(host::WaitIdle(10000));
    }
    void TearDown() override {
        // Held answers are let go first, so a test that stopped halfway leaves no worker waiting
        // for one.
        xsi_.Release();
        xsi_.Stop();
        XsiTest::TearDown();
    }
    XsiServer xsi_;
};

TEST_F(XsiHelperThreadedTest, HeldRequestsCompleteWhileAGroupIsDropped) {
    ASSERT_TRUE(xsi_.Hold("echo/"));
    std::vector<std::shared_ptr<CmdLog>> logs;
    for (int i = 0; i < 25; ++i) {
        logs.push_back(std::make_shared<CmdLog>());
        const std::string body = "<body n=\"" + std::to_string(i) + "\"/>";
        auto* cmd = new TestCmd(i % 2 ? XSI_METHOD_GET : XSI_METHOD_PUT, "echo/r" + std::to_string(i), logs.back(),
                                body.c_str());
        // Multiples of three are dropped: 9 of the 25, leaving 16 to complete.
        EXPECT_EQ(1, Do(cmd, i % 3 == 0 ? "dropped" : "kept"));
    }
    // Some answers wait at the server while the group goes.
    for (int tries = 0; tries < 200 && xsi_.Held() < 1; ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Without a held answer the cancel below would not overlap a request in progress.
    EXPECT_GE(xsi_.Held(), 1);
    XSIActionHelper_CancelGroupRequest("dropped");
    ASSERT_TRUE(xsi_.Release());
    // A request dropped before it was sent would keep the count under 25, so the number of tries
    // is bounded.
    for (int tries = 0; tries < 100 && xsi_.RequestCount() < 25; ++tries) ASSERT_TRUE(host::WaitIdle(20000));
    ASSERT_TRUE(host::WaitIdle(20000));
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(1, logs[i]->deleted) << i;
        // A dropped command is deleted without hearing of its answer, even if the server had
        // already received the request.
        if (i % 3 == 0) {
            EXPECT_EQ(0, logs[i]->calls) << i;
            continue;
        }
        ASSERT_EQ(1u, logs[i]->answers.size()) << i;
        if (i % 2)
            EXPECT_NE(std::string::npos, logs[i]->answers[0].find("\"below\": \"echo/r" + std::to_string(i) + "\""));
        else
            EXPECT_EQ("<body n=\"" + std::to_string(i) + "\"/>", logs[i]->answers[0]);
    }
    std::vector<std::string> names;
    plat_fs::ListDir("/tmp", names);
    for (const auto& n : names) EXPECT_EQ(std::string::npos, n.find("xsiaction_cmd")) << n;
}

}  // namespace
