// BLF-list NOTIFYs parsed on the task-action workers' own threads: the
// reply leaves before any key changes, and many NOTIFYs of two lines in
// flight at once end with each line's last list (line 5 has no account,
// which does not stop a list).
#include <gtest/gtest.h>

#include <string>

#include "TaskAction/TaskActionThread.h"
#include "dsskey_test_support.h"
#include "msgdefs/msgdefs.h"

using dsskeytest::DsskeyTest;

namespace {

std::string Body(const std::string& user, const std::string& name) {
    return "--b\r\nContent-Type: application/rlmi+xml\r\n\r\n<?xml version=\"1.0\"?>\r\n"
           "<list uri=\"sip:rl@x\" fullState=\"true\"><resource uri=\"sip:" +
           user + "@x\"><name>" + name + "</name></resource></list>\r\n";
}

class BlfListThreadedTest : public DsskeyTest {
protected:
    void SetUp() override {
        DsskeyTest::SetUp();
        WriteFile("/config/data/linekey.xml",
                  dsskeytest::KeyFileText({Item(DT_LINE, "", 0, "L0"), Item(DT_BLFLIST, "", 0), Item(DT_BLFLIST, "", 5)}));
        dsskey_Init();
        host::RunUntilIdle();
        host::SetMode(host::Mode::Threaded);
        NS_TA::CTaskActionThreadManager::GetInstance();
        ASSERT_TRUE(host::WaitIdle(10000));
    }
    void TearDown() override {
        host::WaitIdle(10000);
        NS_TA::CTaskActionThreadManager::RemoveInstance();
        DsskeyTest::TearDown();
    }
    static int Notify(int line, const std::string& body) {
        return host::Send("app_Dalmor", PHONE_MSG_BLF_LIST_UPDATE, line, 0, body.c_str(), (int)body.size() + 1, "sip")
            .value;
    }
    static std::string Label(int i) { return Key(i) ? Key(i)->GetLabel() : "(none)"; }
};

TEST_F(BlfListThreadedTest, TheReplyLeavesBeforeTheKeysChange) {
    EXPECT_EQ(1, Notify(0, Body("3001", "Alice")));
    EXPECT_EQ("", Label(1)) << "applied only at the hand-back on app_Dalmor";
    ASSERT_TRUE(host::WaitIdle(10000));
    EXPECT_EQ("Alice", Label(1));
}

TEST_F(BlfListThreadedTest, NotifiesInFlightApplyInSequenceOrder) {
    const int n = 24;
    for (int i = 0; i < n; ++i) ASSERT_EQ(1, Notify(i % 2 ? 5 : 0, Body(std::to_string(3000 + i), "N" + std::to_string(i))));
    ASSERT_TRUE(host::WaitIdle(20000));
    EXPECT_EQ("N" + std::to_string(n - 2), Label(1));
    EXPECT_EQ("N" + std::to_string(n - 1), Label(2));
}

}  // namespace
