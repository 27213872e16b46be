// The driver on real worker threads: leaving while a probe is in flight.
#include "http_server.h"
#include "zero_test_support.h"

using host::testkit::CountSeen;
using host::testkit::Transcript;
using namespace zerotest;

namespace {

class ZeroThreadedTest : public ZeroTest {
protected:
    void SetUp() override {
        ZeroTest::SetUp();
        host::download::UseScripted(false);
        host::SetMode(host::Mode::Threaded);
        NS_TA::CTaskActionThreadManager::GetInstance();
        ASSERT_TRUE(host::WaitIdle(10000));
    }
    void TearDown() override {
        server_.Stop();
        ZeroTest::TearDown();
    }
    host::peers::HttpServer server_;
};

TEST_F(ZeroThreadedTest, LeavingDuringAProbeDefersTheDeleteAndDropsTheResult) {
    ASSERT_TRUE(server_.Start());
    WriteFile("/phone/factory/system/system.ini", "[Redirect]\nServer=" + server_.Url("") + "\n");
    const std::string body = "#!version:1.0.0.1\n";
    host::peers::HttpServer::Answer slow;
    slow.pieces.push_back({300, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                    "\r\nConnection: close\r\n\r\n" + body});
    server_.Push(slow);
    hostcfg::Set("RedirectEnable", "1");
    zero_Enter(true);
    ASSERT_EQ(1, GetAutopController()->ProbesInFlight());
    const uint64_t mark = host::Mark();
    ExitAutop();
    EXPECT_EQ(nullptr, g_pControler);
    ASSERT_TRUE(host::WaitIdle(20000));
    EXPECT_EQ(1, server_.Connections());
    EXPECT_SEEN_IN_ORDER("log 42 6 \"redirect exit deferred, 1 probe(s) in flight\"",
                         "log 42 6 \"redirect result dropped: the driver has exited\"");
    EXPECT_EQ(0, CountSeen("gui ZeroSPTouch_*", mark)) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("post *->autoServer *", mark));
    EXPECT_FALSE(plat_fs::Exists("/tmp/xxx.cfg"));
}

}  // namespace
