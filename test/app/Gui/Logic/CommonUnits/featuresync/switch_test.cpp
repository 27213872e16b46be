// Switching feature-key synchronisation off through the configuration
// dispatcher of the started library (type 37).
#include "Account/Account.h"
#include "FWD_DND/fwd_dnd_api.h"
#include "common_units_test_support.h"
#include "config/config_parser.h"

using host::testkit::CountSeen;

namespace {

// Tests the feature-key switch in the started library, through configuration changes of type 37.
// SetUp turns the switch on, starts the library, registers account 1 and then delivers an accepted
// subscription for both accounts. That order matters, because results are taken only while the
// library runs, as the second test shows. The tests then change the setting or stop the library
// and look at subscriptions, server flags and requests.
class FeatureSyncSwitchTest : public cutest::CommonUnitsTest {
protected:
    void SetUp() override {
        CommonUnitsTest::SetUp();
        hostcfg::Set("BroadsoftFeatureKeySync", 1);
        CommonUnits_Init();
        host::RunUntilIdle();
        Register(1);
        for (int id : {0, 1}) {
            host::Post("app_Dalmor", PHONE_MSG_FEATURE_KEY_SUBSCRIBE_RESULT, RIR_WPARAM_OF(id), 1, nullptr, 0, "sip");
            host::RunUntilIdle();
        }
    }
    static bool Subscribed(int id) {
        // The account is used without a null check, so the id must be one that the fixture wrote.
        return CAccountManager::GetInstance()->GetAccountByAccountId(id)->GetSyncSubscribeResult();
    }
};

TEST_F(FeatureSyncSwitchTest, OffClearsEverySubscriptionAndTheServerFlagsOnOnlyWaits) {
    ASSERT_TRUE(Subscribed(0) && Subscribed(1));
    // These calls set the server flags. Without them the checks for cleared flags further down
    // would pass without proving anything.
    ASSERT_EQ(1, dnd_SyncDNDData(0, 1));
    ASSERT_EQ(1, fwd_SyncForwardData(1, FWD_TYPE_BUSY, 1, "7000", 0));
    ASSERT_TRUE(fwd_IsForwardSync(1, FWD_TYPE_BUSY));
    // Another value than 0 acts as off for requests but clears nothing.
    hostcfg::Set("BroadsoftFeatureKeySync", 2);
    ConfigChange(37);
    EXPECT_TRUE(Subscribed(0));
    EXPECT_TRUE(fwd_IsForwardSync(1, FWD_TYPE_BUSY));

    hostcfg::Set("BroadsoftFeatureKeySync", 0);
    ConfigChange(37);
    EXPECT_FALSE(Subscribed(0));
    EXPECT_FALSE(Subscribed(1));
    EXPECT_FALSE(dnd_IsDNDSync(0));
    EXPECT_FALSE(fwd_IsForwardSync(1, FWD_TYPE_BUSY));

    // Back on: nothing goes out until the server accepts a subscription again.
    hostcfg::Set("BroadsoftFeatureKeySync", 1);
    ConfigChange(37);
    uint64_t mark = host::Mark();
    EXPECT_EQ(0, CommonUnits_SyncToServer(1, 0, nullptr));
    EXPECT_EQ(0, CountSeen("post * SIP_MSG_CSTA_SYNC *", mark));
    host::Post("app_Dalmor", PHONE_MSG_FEATURE_KEY_SUBSCRIBE_RESULT, RIR_WPARAM_OF(0), 1, nullptr, 0, "sip");
    host::RunUntilIdle();
    EXPECT_EQ(1, CommonUnits_SyncToServer(1, 0, nullptr));
    EXPECT_EQ(1, CountSeen("post app_Dalmor->app_sipClient0 0x4001C SIP_MSG_CSTA_SYNC *", mark));
}

TEST_F(FeatureSyncSwitchTest, AfterFinalSubscriptionResultsAreNotTaken) {
    CommonUnits_Final();
    uint64_t mark = host::Mark();
    host::Post("app_Dalmor", PHONE_MSG_FEATURE_KEY_SUBSCRIBE_RESULT, RIR_WPARAM_OF(1), 0, nullptr, 0, "sip");
    host::RunUntilIdle();
    // SetUp had this subscription accepted. The refusal posted after CommonUnits_Final() finds no
    // handler, so the earlier result stands.
    EXPECT_TRUE(Subscribed(1)) << host::testkit::Transcript(mark);
}

}  // namespace
