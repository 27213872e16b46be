// A multi-modify whose answers the server holds while the model goes.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "AnyWhere.h"
#include "AnywhereModel.h"
#include "bw_test_support.h"

namespace {

// Checks that modify requests issued through the model still finish once that model has been
// destroyed. The fixture puts the host in threaded mode and waits for it to settle; the test then
// holds answers at the server, destroys the model, releases the answers and counts requests,
// notifications and leftover files. The order hold, request, destroy, release matters, because it
// makes answers arrive with no model to receive them.
class AnywhereThreadedTest : public bwtest::XsiServicesTest {
protected:
    void SetUp() override {
        XsiServicesTest::SetUp();
        host::SetMode(host::Mode::Threaded);
        NS_TA::CTaskActionThreadManager::GetInstance();
        ASSERT_TRUE(host::WaitIdle(10000));
    }
};

TEST_F(AnywhereThreadedTest, HeldModifiesCompleteAfterTheModelIsGone) {
    std::string locations;
    std::vector<std::string> numbers;
    SAYWLocationArray changed;
    for (int i = 0; i < 25; ++i) {
        numbers.push_back("555" + std::to_string(100 + i));
        locations += std::string(i ? "," : "") + "{\"phoneNumber\":\"" + numbers.back() + "\"}";
        SAYWLocation loc;
        loc.strPhoneNumber = numbers.back();
        changed.m_locatArr.push_back(loc);
    }
    ASSERT_TRUE(SetService("u0", "BroadWorksAnywhere", "{\"locations\":[" + locations + "]}"));
    ASSERT_TRUE(xsi_.Hold("Location/"));
    AnyWhere_SetLineID(0);
    const uint64_t mark = host::Mark();
    ASSERT_TRUE(AnyWhere_RequestModifyMutilLocations(numbers, changed));
    // Polls for up to 300 x 10 ms, about 3 seconds. Destroying the model before a request is held
    // would leave the late answer untested.
    for (int tries = 0; tries < 300 && xsi_.Held() < 1; ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(xsi_.Held(), 1);
    CAnywhereModel::DestoryInstance();
    ASSERT_TRUE(xsi_.Release());
    for (int tries = 0; tries < 100 && xsi_.RequestCount() < 25; ++tries) ASSERT_TRUE(host::WaitIdle(20000));
    ASSERT_TRUE(host::WaitIdle(20000));
    EXPECT_EQ(25, xsi_.RequestCount());
    // Both counts must be zero for the sum to be zero.
    EXPECT_EQ(0, host::testkit::CountSeen("notify 0xA0D *", mark) + host::testkit::CountSeen("notify 0xA09 *", mark));
    std::vector<std::string> names;
    plat_fs::ListDir("/tmp", names);
    for (const auto& n : names) EXPECT_EQ(std::string::npos, n.find("anywhere_cmd")) << n;
    // A new model starts clean.
    EXPECT_EQ(-1, AnyWhere_GetLineID());
    EXPECT_EQ(0, AnyWhere_GetCachedLocationCount());
}

}  // namespace
