// The wizard: entering it, the next-page table and the reboot after changed
// network settings.
#include <vector>

#include "host/device_state.h"
#include "zero_test_support.h"

using host::testkit::CountSeen;
using host::testkit::Lines;
using host::testkit::Transcript;
using namespace zerotest;

namespace {

class ZeroWizardTest : public ZeroTest {
protected:
    // The wizard's GUI calls since mark, in order.
    static std::vector<std::string> GuiCalls(uint64_t mark) {
        std::vector<std::string> out;
        for (const std::string& line : Lines(mark))
            if (line.rfind("gui ZeroSPTouch_", 0) == 0 || line.rfind("gui BaseUI_", 0) == 0) out.push_back(line);
        return out;
    }
};

TEST_F(ZeroWizardTest, EnterChoosesRedirectPendingProvisioningRefusalOrTheMainPage) {
    struct {
        bool launched;
        int redirect, autopNow, forbid;
        bool network;
        std::vector<std::string> gui;
        int autopNowAfter;
        int startPosts;  // 0xB000A (0, 0) to "autoServer"
    } cases[] = {
        {true, 1, 0, 0, true, {Page("zero_network_check", true), Page("zero_redirector_note", false)}, 0, 0},
        {true, 0, 1, 0, true, {Page("zero_network_check", true), Page("zero_updating", false)}, 0, 1},
        {true, 0, 1, 0, false, {Page("zero_network_check", true), Page("zero_networkfail", true)}, 0, 0},
        {true, 0, 0, 1, true, {"gui ZeroSPTouch_Destroy"}, 0, 0},
        {false, 0, 0, 1, true, {Page("zero_main", false)}, 0, 0},
        {false, 1, 0, 1, true, {Page("zero_main", false)}, 0, 0},
        {true, 1, 0, 0, false, {Page("zero_network_check", true), Page("zero_networkfail", true)}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "launched=" << c.launched << " redirect=" << c.redirect
                                          << " autopNow=" << c.autopNow << " forbid=" << c.forbid
                                          << " network=" << c.network);
        hostcfg::Set("RedirectEnable", std::to_string(c.redirect));
        hostcfg::Set("ForbidZeroSwitch", std::to_string(c.forbid));
        rirSetRegistryInt("/config/user/user.ini", "Zero", "bAutopNow", c.autopNow);
        host::device::SetWanIP(c.network ? "10.0.0.2" : "");
        const uint64_t mark = host::Mark();
        zero_Enter(c.launched);
        EXPECT_EQ(c.gui, GuiCalls(mark)) << Transcript(mark);
        EXPECT_EQ(c.autopNowAfter, AutopNow());
        EXPECT_EQ(c.startPosts, CountSeen("post *->autoServer 0xB000A * w=0 l=0", mark));
        Idle();
        zero_Exit();
        ExitAutop();
    }
}

TEST_F(ZeroWizardTest, TheNetworkWaitTriesWithTheConfiguredDelayOrFiveTimesASecond) {
    struct {
        const char* tries;
        const char* delay;
        int sleeps;
        int ms;
    } cases[] = {{"3", "200", 3, 200}, {"0", "200", 5, 1000}, {"4", "0", 5, 1000}};
    host::device::SetWanIP("");
    for (const auto& c : cases) {
        hostcfg::Set("RedirectWaitTimes", c.tries);
        hostcfg::Set("RedirectDelayTime", c.delay);
        const uint64_t mark = host::Mark();
        EXPECT_EQ(0, GetAutopController()->WaitingForNetwork());
        EXPECT_EQ(c.sleeps, CountSeen("sleep " + std::to_string(c.ms), mark)) << Transcript(mark);
        EXPECT_EQ(1, CountSeen("log 42 6 \"Not get IP Address!\"", mark));
    }
    host::device::SetCableConnected(false);
    host::device::SetWanIP("10.0.0.2");
    const uint64_t mark = host::Mark();
    EXPECT_EQ(0, GetAutopController()->WaitingForNetwork());
    EXPECT_EQ(0, CountSeen("sleep *", mark)) << "no cable: no wait";
}

TEST_F(ZeroWizardTest, SoftkeysFollowTheTableAndTheSpecialChecks) {
    const std::string net = "OpenPage(zero_network_list.xml)", sub = "OpenSubPage(auto_provision)";
    const std::string subPage = "gui BaseUI_CreateSubPage page=\"OpenSubPage(auto_provision)\" mode=1";
    struct {
        int redirect;
        std::string page, action;
        std::vector<std::string> gui;
    } cases[] = {
        {0, "zero_main", "next", {Page(net, false)}},
        {0, "zero_main", "status", {Page("OpenPage(zero_status_list.xml)", false)}},
        {0, "zero_main", "back", {Page("zero_main", false)}},
        {0, net, "next", {subPage}},
        {0, net, "back", {Page("zero_main", false)}},
        {0, "OpenPage(zero_status_list.xml)", "next", {Page("zero_main", false)}},
        {0, "OpenPage(zero_status_list.xml)", "back", {Page("zero_main", false)}},
        {0, sub, "back", {Page(net, false)}},
        {0, sub, "next", {Page("zero_network_check", true), Page("zero_updating", false)}},
        {0, "nowhere", "next", {Page("zero_main", false)}},
        {1, net, "back", {"gui ZeroSPTouch_Destroy"}},
        {1, net, "next", {Page("zero_network_check", true), Page("zero_redirector_note", false)}},
        {1, "zero_redirector_config", "next", {Page("zero_redirector_note", false)}},
        {1, "zero_main", "next", {Page(net, false)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page + " " + c.action + " redirect=" + std::to_string(c.redirect));
        hostcfg::Set("RedirectEnable", std::to_string(c.redirect));
        zero_Enter(true);
        const uint64_t mark = host::Mark();
        zero_EnterNextStage(c.page, c.action);
        EXPECT_EQ(c.gui, GuiCalls(mark)) << Transcript(mark);
        zero_Exit();
        ExitAutop();
        Idle();
    }
}

TEST_F(ZeroWizardTest, ChangedNetworkSettingsRebootAndTheNextStartResumesProvisioning) {
    host::gui::state().networkChanged = true;
    zero_Enter(false);
    uint64_t mark = host::Mark();
    zero_EnterNextStage("OpenSubPage(auto_provision)", "next");
    EXPECT_SEEN_IN_ORDER("log 42 6 \"network is changed, need reboot\"", Page("zero_rebooting", true), "sleep 5000",
                         "device sysreboot mode=1");
    EXPECT_EQ(1, AutopNow());
    EXPECT_EQ(0, CountSeen("post *->autoServer *", mark));

    // After the restart: a fresh controller and driver.
    zero_Exit();
    ExitAutop();
    host::gui::state().networkChanged = false;
    mark = host::Mark();
    zero_Enter(true);
    EXPECT_EQ(0, AutopNow());
    EXPECT_EQ(1, CountSeen("post *->autoServer 0xB000A * w=0 l=0", mark)) << Transcript(mark);
    EXPECT_EQ(0, CountSeen(Page("zero_main", false), mark));
}

TEST_F(ZeroWizardTest, ChangedNetworkSettingsOnTheRedirectNetworkPageRebootToo) {
    hostcfg::Set("RedirectEnable", "1");
    host::gui::state().networkChanged = true;
    zero_Enter(true);
    const uint64_t mark = host::Mark();
    zero_EnterNextStage("OpenPage(zero_network_list.xml)", "next");
    EXPECT_SEEN_IN_ORDER(Page("zero_rebooting", true), "sleep 5000", "device sysreboot mode=1");
    EXPECT_EQ(1, AutopNow());
    EXPECT_EQ(0, CountSeen(Page("zero_redirector_note", false), mark)) << Transcript(mark);
}

}  // namespace
