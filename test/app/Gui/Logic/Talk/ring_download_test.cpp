// Alert-Info rings fetched by the worker pool on real threads while calls
// ring and end, against loopback HTTP servers.
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "TaskActionThread.h"
#include "config/config_parser.h"
#include "http_server.h"
#include "plat/plat_fs.h"
#include "records.h"
#include "talk_test_support.h"

using host::peers::HttpServer;
using host::testkit::CountSeen;
using host::testkit::Seen;
using host::testkit::Transcript;
using talktest::TalkTest;

namespace {

std::string Ok(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

class RingDownloadTest : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        configParser_SetConfigInt("CallWaitingSwitch", 1);
        host::SetMode(host::Mode::Threaded);
        NS_TA::CTaskActionThreadManager::GetInstance();
        ASSERT_TRUE(host::WaitIdle(10000));
    }
    void TearDown() override {
        SM()->ExitAllSession(nullptr);
        host::WaitIdle(10000);
        NS_TA::CTaskActionThreadManager::RemoveInstance();
        TalkTest::TearDown();
    }
    // A call ringing with a ring to fetch from url.
    void RingingWith(int callId, const std::string& url) {
        host::testkit::SipParty p;
        p.display = "Bob";
        p.user = "100" + std::to_string(callId);
        p.server = "pbx.test";
        p.ringUrl = url;
        sipua_ext_user_info_t rec = host::testkit::ExtUserInfo(p);
        // Sent, so the handler runs here at once: while a worker sits in a
        // slow transfer the threads are never idle for WaitIdle.
        host::Send("app_Dalmor", 0xA000D, (WPARAM)callId, 0, &rec, (int)sizeof rec, "sip");
    }
    void End(int callId) {
        talkLogic_ExitSession(callId);
        ASSERT_TRUE(host::WaitIdle());
        host::Advance(2);  // deferred deletion of the routines
        ASSERT_TRUE(host::WaitIdle());
    }
    // Waits, in real time, until the pattern has been seen.
    static bool SeenWithin(const std::string& pattern, int ms) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms * host::TimeFactor());
        while (std::chrono::steady_clock::now() < end) {
            if (Seen(pattern)) return true;
            usleep(20000);
        }
        return Seen(pattern);
    }
    static std::vector<std::string> RingFiles() {
        std::vector<std::string> names, rings;
        plat_fs::ListDir("/tmp", names);
        for (const std::string& n : names)
            if (n.find("AlertInfoRing") != std::string::npos) rings.push_back(n);
        return rings;
    }
};

TEST_F(RingDownloadTest, TwoRingingCallsEachKeepTheirOwnRingFileUntilTheyEnd) {
    HttpServer five, six;
    ASSERT_TRUE(five.Start());
    ASSERT_TRUE(six.Start());
    five.Push(Ok("RIFF-five"));
    six.Push(Ok("RIFF-six"));
    RingingWith(5, five.Url("/ring.wav"));
    ASSERT_TRUE(host::WaitIdle());
    RingingWith(6, six.Url("/ring.wav"));
    ASSERT_TRUE(host::WaitIdle());
    ASSERT_EQ(2, CountSeen("http RING * result=0")) << Transcript(0);
    EXPECT_EQ("RIFF-five", ReadFile("/tmp/AlertInfoRing-5.wav"));
    EXPECT_EQ("RIFF-six", ReadFile("/tmp/AlertInfoRing-6.wav"));
    // The focused first call plays its own file.
    EXPECT_EQ(1, CountSeen("post * VPM_MSG_RING w=1 * text=\"/tmp/AlertInfoRing-5.wav\\0\""));
    End(5);
    EXPECT_EQ(std::vector<std::string>{"AlertInfoRing-6.wav"}, RingFiles());
    End(6);
    EXPECT_EQ(std::vector<std::string>{}, RingFiles());
}

TEST_F(RingDownloadTest, ARingDownloadIsAbandonedWhenItsCallEndsAndFreesItsWorker) {
    HttpServer slow;
    ASSERT_TRUE(slow.Start());
    // One byte every 2 s: never silent for long, never done.
    HttpServer::Answer trickle;
    trickle.pieces.push_back({0, "HTTP/1.1 200 OK\r\nContent-Length: 1048576\r\nConnection: close\r\n\r\n"});
    for (int i = 0; i < 60; ++i) trickle.pieces.push_back({2000, "R"});
    slow.Push(trickle);
    RingingWith(5, slow.Url("/ring.wav"));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5) * host::TimeFactor();
    while (slow.Connections() == 0 && std::chrono::steady_clock::now() < end) usleep(20000);
    ASSERT_EQ(1, slow.Connections());
    usleep(500000);
    talkLogic_ExitSession(5);
    // The worker leaves the transfer within about a second (curl's progress tick).
    EXPECT_TRUE(SeenWithin("http RING * result=-1", 3000)) << Transcript(0);
    ASSERT_TRUE(host::WaitIdle());
    host::Advance(2);
    ASSERT_TRUE(host::WaitIdle());
    EXPECT_EQ(std::vector<std::string>{}, RingFiles());
    EXPECT_EQ(0, CountSeen("post * VPM_MSG_RING * text=\"/tmp/AlertInfoRing*"));
}

}  // namespace
