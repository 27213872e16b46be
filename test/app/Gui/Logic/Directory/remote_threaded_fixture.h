// The remote phonebook tests on real worker threads against the HTTP server:
// threaded mode, the pool started, answers held at the server.
#pragma once

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "http_server.h"
#include "remote_fixture.h"

namespace remotetest {

using host::peers::HttpServer;

class RemoteThreadedTest : public RemoteTest {
protected:
    void SetUp() override {
        RemoteTest::SetUp();
        host::download::UseScripted(false);
        host::SetMode(host::Mode::Threaded);
        NS_TA::CTaskActionThreadManager::GetInstance();
        ASSERT_TRUE(host::WaitIdle(10000));
        ASSERT_TRUE(server_.Start());
    }
    void TearDown() override {
        EXPECT_TRUE(host::WaitIdle(20000));
        RemoteTest::TearDown();
        server_.Stop();
    }
    // Real time: the held answers wait at the server, not on the clock.
    bool WaitFor(int waiting) {
        for (int i = 0; i < 500 * host::TimeFactor(); ++i) {
            if (server_.Waiting() == waiting) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::set<std::string> UnitsBelow(const std::string& url) {
        std::set<std::string> names;
        Model()->WithTree([&](CContactRemoteModel::Tree& tree) {
            if (CContactRemoteModel::Node* node = tree.Find(url))
                for (CContactRemoteModel::Node* child : node->GetChildren())
                    if (auto* unit = NS_DIRECTORY::Base2Unit(child->GetData()->m_pItem)) names.insert(unit->m_strName);
        });
        return names;
    }

    HttpServer server_;
};

}  // namespace remotetest
