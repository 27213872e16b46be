// The shared handler and the one reboot routine behind every caller.
#include <string>

#include "LocalConfSession.h"
#include "NetworkController.h"
#include "ProvisionControllers.h"
#include "msgdefs/msgdefs.h"
#include "rir/rir_msg.h"
#include "rir/rir_registry.h"
#include "setting_test_support.h"

using host::testkit::CountSeen;
using host::testkit::SeenInOrder;
using namespace NS_SETTING;

namespace {

// Asks for a reboot by broadcast, by direct call and by a changed network setting, then reads the
// host's event record to see what followed. A request that goes through announces itself, waits
// and reboots once; one made during a call is refused or put off. A mark taken before the request
// keeps earlier events out of the counts. Posted messages take effect only when the host runs
// until idle, and timers only when its clock is advanced.
const char* const kReboot1 = "device sysreboot mode=1";
const char* const kPre = "* BROAD_MSG_PRE_REBOOT *";

class RebootTest : public settest::SettingTest {};

// The first message parameter chooses the mode: 0 is turned into mode 1, while 2 is passed on as
// 2.
TEST_F(RebootTest, RebootMessageModes) {
    uint64_t mark = host::Mark();
    msgBroadpostThreadMsg(BROAD_MSG_REBOOT, 0, 0);
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen(kReboot1, mark)) << host::testkit::Transcript(mark);
    mark = host::Mark();
    msgBroadpostThreadMsg(BROAD_MSG_REBOOT, 2, 0);
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen("device sysreboot mode=2", mark)) << host::testkit::Transcript(mark);
}

// The announcement has to come before the wait, since the wait gives listeners time to act on it.
// Nothing is configured here, so the default wait applies.
TEST_F(RebootTest, DefaultWaitAnnouncesSleepsThenReboots) {
    uint64_t mark = host::Mark();
    EXPECT_TRUE(CResetAndRebootController::GetInstance()->RebootNow(1));
    EXPECT_TRUE(SeenInOrder({kPre, "* sleep 3*", kReboot1}, mark)) << host::testkit::Transcript(mark);
}

// One configured wait and what should follow; a null sleep means that no sleep may be seen, and
// the name becomes the suffix of the test's name.
struct WaitRow {
    const char* name;
    const char* value;
    bool announced;
    const char* sleep;
    bool warned;
};

// Each row runs as a test of its own with a fresh fixture, so the ini value of one row cannot
// reach the next.
class RebootWaitTest : public RebootTest, public ::testing::WithParamInterface<WaitRow> {};

TEST_P(RebootWaitTest, UnregisterOnReboot) {
    const WaitRow& r = GetParam();
    rirSetRegistryString("/config/system/system.ini", "sipServerOptions", "UnregisterOnReboot", r.value);
    uint64_t mark = host::Mark();
    EXPECT_TRUE(CResetAndRebootController::GetInstance()->RebootNow(1));
    // Without a wait there is no announcement either, yet the reboot itself still takes place, as
    // the last check shows.
    EXPECT_EQ(r.announced ? 1 : 0, CountSeen(kPre, mark)) << host::testkit::Transcript(mark);
    if (r.sleep) {
        EXPECT_TRUE(SeenInOrder({kPre, r.sleep, kReboot1}, mark)) << host::testkit::Transcript(mark);
    } else {
        EXPECT_EQ(0, CountSeen("* sleep *", mark)) << host::testkit::Transcript(mark);
    }
    // The text names 20000, so only the capped row can produce it; the other rows expect none.
    EXPECT_EQ(r.warned ? 1 : 0, CountSeen("log 8 4 \"UnregisterOnReboot 20000 ms out of range, waiting 10000 ms\"", mark));
    EXPECT_EQ(1, CountSeen(kReboot1, mark));
}

// 0 and -5 both mean no wait, 500 is used as given, 20000 is cut to 10000 with a warning, and
// "abc" falls back to the default wait, as if nothing were set.
INSTANTIATE_TEST_SUITE_P(Waits, RebootWaitTest,
                         ::testing::Values(WaitRow{"Zero", "0", false, nullptr, false},
                                           WaitRow{"Negative", "-5", false, nullptr, false},
                                           WaitRow{"Half", "500", true, "* sleep 500*", false},
                                           WaitRow{"Capped", "20000", true, "* sleep 10000*", true},
                                           WaitRow{"NoDigits", "abc", true, "* sleep 3*", false}),
                         [](const ::testing::TestParamInfo<WaitRow>& i) { return std::string(i.param.name); });

TEST_F(RebootTest, RefusedInTalk) {
    {
        ASSERT_NE(nullptr, talktest::PutCall(7, ROUTINE_TALKING));
        uint64_t mark = host::Mark();
        EXPECT_FALSE(CResetAndRebootController::GetInstance()->RebootNow(1));
        msgBroadpostThreadMsg(BROAD_MSG_REBOOT, 0, 0);
        host::RunUntilIdle();
        // Two refusals, one for the direct call and one for the broadcast, show that both pass
        // through the same check.
        EXPECT_EQ(2, CountSeen("log 8 4 \"Warming : Talking now, can't reboot!\"", mark)) << host::testkit::Transcript(mark);
        EXPECT_EQ(0, CountSeen(kPre, mark));
        EXPECT_EQ(0, CountSeen("device sysreboot *", mark));
        talktest::EndAllCalls();
    }
}

// A focused local conference is not "in talk" for talkLogic_IsInTalk, yet
// talking: the reboot still waits.
TEST_F(RebootTest, RefusedInALocalConference) {
    CSessionManager* sm = CSessionManager::GetInstance();
    auto* conf = new CLocalConfSession;
    ASSERT_TRUE(sm->AddSession(conf, nullptr));
    sm->SetFocusSession(conf);
    // Makes sure the refusal below cannot come from this function, so the reboot check must look
    // further than it.
    ASSERT_FALSE(talkLogic_IsInTalk());
    uint64_t mark = host::Mark();
    EXPECT_FALSE(CResetAndRebootController::GetInstance()->RebootNow(1));
    EXPECT_EQ(1, CountSeen("log 8 4 \"Warming : Talking now, can't reboot!\"", mark));
    EXPECT_EQ(0, CountSeen("device sysreboot *", mark));
}

// Two changes during the call lead to a single reboot. Advancing 6000 while talking does nothing,
// 3000 after the call ends is enough, and another 9000 shows that the pending reboot is not
// repeated.
TEST_F(RebootTest, NetworkChangeWaitsForTheCallThenReboots) {
    ASSERT_NE(nullptr, talktest::PutCall(7, ROUTINE_TALKING));
    uint64_t mark = host::Mark();
    hostcfg::SetAndNotify("NetworkWanType", 1, 9);
    hostcfg::SetAndNotify("NetworkWanType", 2, 9);
    host::RunUntilIdle();
    host::Advance(6000);
    EXPECT_EQ(0, CountSeen("device sysreboot *", mark)) << host::testkit::Transcript(mark);
    talktest::EndAllCalls();
    host::Advance(3000);
    EXPECT_EQ(1, CountSeen(kReboot1, mark)) << host::testkit::Transcript(mark);
    EXPECT_TRUE(SeenInOrder({kPre, kReboot1}, mark));
    host::Advance(9000);
    EXPECT_EQ(1, CountSeen(kReboot1, mark));
}

TEST_F(RebootTest, HandlerAnswers) {
    // Area 9 is the network's and is answered with 1, meaning handled; area 3 is answered with 0.
    msgObject network(BROAD_MSG_CONFIG_CHANGE, 9, 0), other(BROAD_MSG_CONFIG_CHANGE, 3, 0);
    EXPECT_EQ(1, CNetworkController::OnConfigureMessage(network));
    EXPECT_EQ(0, CNetworkController::OnConfigureMessage(other));
    uint64_t mark = host::Mark();
    msgBroadpostThreadMsg(BROAD_MSG_TIMEZONE_UPDATE, 0, 0);
    msgBroadpostThreadMsg(BROAD_MSG_CONFIG_CHANGE, 3, 0);
    host::RunUntilIdle();
    EXPECT_EQ(0, CountSeen("device sysreboot *", mark));
}

// Exactly one reboot rules out both a handler left over from the first start, which would give
// two, and a missing registration, which would give none. The module ends registered again, as the
// fixture's teardown expects.
TEST_F(RebootTest, FinalThenInitKeepsOneRebootPath) {
    Setting_UnRegisterMessage();
    Setting_Final();
    Setting_Init();
    Setting_RegisterMessage();
    uint64_t mark = host::Mark();
    msgBroadpostThreadMsg(BROAD_MSG_REBOOT, 0, 0);
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen(kReboot1, mark)) << host::testkit::Transcript(mark);
}

TEST_F(RebootTest, ResetNowPassesTheCallersOption) {
    // The stored option differs from the 3 passed below, so the event shows which of them was
    // used.
    hostcfg::Set("FactoryResetOption", 1);
    uint64_t mark = host::Mark();
    EXPECT_TRUE(CResetAndRebootController::GetInstance()->ResetNow(3));
    EXPECT_EQ(1, CountSeen("gui CommonAPI_ResetToFatory option=3", mark)) << host::testkit::Transcript(mark);
}

}  // namespace
