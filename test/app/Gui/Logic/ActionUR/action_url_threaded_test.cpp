// Action-URL GETs on real worker threads: many in flight at once, their
// answers held, then released together.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ActionUR/action_url_api.h"
#include "TaskActionThread.h"
#include "action_url_test_support.h"
#include "config/config_parser.h"
#include "gui/app_hooks.h"
#include "host/download.h"
#include "host/recorder.h"
#include "http_server.h"
#include "plat/plat_fs.h"

namespace {

class ActionUrlThreaded : public host::testkit::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        host::SetMode(host::Mode::Threaded);
        NS_TA::CTaskActionThreadManager::GetInstance();
        g_bAfterInit = 1;
        ASSERT_TRUE(host::WaitIdle(10000));
    }
    void TearDown() override {
        host::download::Release("http://au.test/");
        NS_TA::CTaskActionThreadManager::RemoveInstance();
        HostTest::TearDown();
    }
    // Real time: the held GETs wait on their workers, not on the clock.
    static bool HeldReaches(int n) {
        for (int i = 0; i < 500 * host::TimeFactor(); ++i) {
            if (host::download::Held() >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(ActionUrlThreaded, HeldGetsOnSeveralWorkersAllFinishOnTheGuiThreadAndLeaveNoFile) {
    host::peers::HttpServer controller;
    ASSERT_TRUE(controller.Start());
    autest::RouteEvents();
    // The remote controller is a real server: its GETs pass while the event GETs are held.
    configParser_SetConfigString("AURemoteIP", controller.Url("/").c_str());
    const int count = 12;
    for (int i = 0; i < count; ++i) controller.Push("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    host::download::Hold("http://au.test/");

    const uint64_t mark = host::Mark();
    for (int i = 0; i < count; ++i) {
        ActionUrlData data;
        data.m_strCallNumber = std::to_string(200 + i);
        ASSERT_EQ(1, ActionUR_SendUrlAndData(31, data)) << i;
    }
    // Several workers hold a GET each, none has come back.
    ASSERT_TRUE(HeldReaches(2));
    EXPECT_EQ(0, host::testkit::CountSeen("file remove /tmp/action_url_temp*", mark));

    host::download::Release("http://au.test/");
    ASSERT_TRUE(host::WaitIdle(20000));
    EXPECT_EQ(0, host::download::Held());
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(1, host::testkit::CountSeen(autest::Event(31, "*callNumber=" + std::to_string(200 + i)), mark)) << i;
    EXPECT_EQ(count, (int)controller.Requests().size());
    controller.Stop();

    // Each action ended in its callback on "app_Dalmor", its answer file with it.
    int removed = 0;
    for (const host::Event& e : host::EventsSince(mark)) {
        if (e.kind != host::EvKind::File || e.Render().find("/tmp/action_url_temp") == std::string::npos) continue;
        if (e.Render().find("remove") == std::string::npos) continue;
        ++removed;
        EXPECT_EQ("app_Dalmor", e.thread) << e.Render();
    }
    EXPECT_EQ(2 * count, removed);
    std::vector<std::string> left;
    ASSERT_TRUE(plat_fs::ListDir("/tmp", left));
    for (const std::string& name : left) EXPECT_EQ(std::string::npos, name.find("action_url_temp")) << name;
}

}  // namespace
