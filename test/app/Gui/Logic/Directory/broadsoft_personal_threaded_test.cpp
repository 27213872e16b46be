// The Personal delete chain on real workers, the server holding each answer:
// the next DELETE goes out only once the one before it has been answered.
#include <chrono>
#include <string>
#include <thread>

#include "TaskAction/TaskActionThread.h"
#include "broadsoft_xsi_fixture.h"

namespace {

// Fills Personal with four contacts, switches the host to worker threads and lets the model finish
// its first download before the recorded requests are cleared, so the test counts DELETEs alone.
// The test holds the server's answers, deletes three contacts and checks that one request waits at
// the server while two names stay pending; after the release the chain must run to its end in list
// order.
class BroadSoftPersonalThreadedTest : public dirtest::BroadSoftXsiTest {
protected:
    void SetUp() override {
        BroadSoftXsiTest::SetUp();
        configParser_SetConfigInt("BsftPersonal", 1);
        ASSERT_TRUE(Directory("Personal", {{"Anna", "1"}, {"Bob B", "2"}, {"A/B", "3"}, {"Carl", "4"}}));
        host::SetMode(host::Mode::Threaded);
        NS_TA::CTaskActionThreadManager::GetInstance();
        Model();
        ASSERT_TRUE(host::WaitIdle(10000));
        ASSERT_TRUE(xsi_.Clear());
    }
    // Polls every 10 ms, about 5 s at a time factor of 1, because the request reaches the server
    // from another thread.
    bool WaitHeld(int n) {
        for (int tries = 0; tries < 500 * host::TimeFactor(); ++tries) {
            if (xsi_.Held() >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(BroadSoftPersonalThreadedTest, TheDeleteChainWaitsForEachAnswer) {
    ASSERT_TRUE(xsi_.Hold("directories/Personal/"));
    std::list<std::string> names = {"Anna", "Bob B", "A/B"};
    ASSERT_TRUE(Model()->DeleteContactsInPersonal(names, "broadsoft_phonebook_1"));
    ASSERT_TRUE(WaitHeld(1));
    // While the first answer is held, nothing more goes out.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(1, xsi_.Held());
    EXPECT_EQ(1, xsi_.RequestCount());
    EXPECT_EQ(2u, Model()->GetPendingDeletes().size());
    EXPECT_TRUE(xsi_.Release());
    // One idle wait need not cover the whole chain, so it repeats until three requests are seen
    // and no name is pending; 100 rounds bound a stuck chain.
    for (int tries = 0; tries < 100 && (xsi_.RequestCount() < 3 || !Model()->GetPendingDeletes().empty()); ++tries)
        EXPECT_TRUE(host::WaitIdle(20000));
    EXPECT_TRUE(host::WaitIdle(20000));
    ASSERT_EQ(3, xsi_.RequestCount());
    EXPECT_EQ("directories/Personal/Anna", xsi_.Field(0, "below"));
    EXPECT_EQ("directories/Personal/Bob B", xsi_.Field(1, "below"));
    EXPECT_EQ("directories/Personal/A/B", xsi_.Field(2, "below"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ("200", xsi_.Field(i, "status")) << i;
    EXPECT_NE(std::string::npos, xsi_.Control("{\"op\":\"directories\",\"user\":\"u0\"}").find("[[\"Carl\", \"4\"]]"));
}

}  // namespace
