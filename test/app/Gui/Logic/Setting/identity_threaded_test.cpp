// The identity read from worker threads while "app_Dalmor" reads it too: the
// first calls race to create the status page, and one controller wins.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "StatusController.h"
#include "config/hostcfg.h"
#include "host_test.h"

using namespace NS_SETTING;

namespace {

class IdentityThreadedTest : public host::testkit::HostTest {};

TEST_F(IdentityThreadedTest, ColdStartRaceGivesOneController) {
    hostcfg::Set("ProductName", "X1");
    std::atomic<bool> go{false};
    std::vector<CStatusController*> seen(9, nullptr);
    std::vector<std::string> models(9);
    auto read = [&](size_t i) {
        while (!go.load()) std::this_thread::yield();
        CStatusController* page = CStatusController::GetInstance();
        PhoneStatusData data;
        if (page->GetPhoneStatusData(&data)) models[i] = data.m_strModel;
        seen[i] = page;
    };
    std::vector<std::thread> workers;
    for (size_t i = 0; i < 8; ++i) workers.emplace_back(read, i);
    go = true;
    read(8);
    for (std::thread& t : workers) t.join();
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[0], seen[i]) << i;
        EXPECT_EQ("X1", models[i]) << i;
    }
    CStatusController::ReleaseInstance();
}

}  // namespace
