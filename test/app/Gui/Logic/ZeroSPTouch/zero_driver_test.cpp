// The provisioning driver against the scripted download backend: result
// sequences, the hand-over to "autoServer", its result and log hygiene.
#include <vector>

#include "config/config_parser.h"
#include "host/device_state.h"
#include "plat/plat_proc.h"
#include "zero_test_support.h"

using host::download::Reply;
using host::testkit::CountSeen;
using host::testkit::Lines;
using host::testkit::Transcript;
using namespace zerotest;

namespace {

const char* const kRequest = "https://redirect.example.com/service.do?method=redirect&mac=02-00-00-00-00-01";

// A URL with its terminating zero, as the start message carries it.
std::string Z(const std::string& url) { return url + std::string(1, '\0'); }

Reply Moved(const std::string& location) { return {-1, -17, "moved", "", location}; }
Reply Ok(const std::string& finalUrl = "") { return {0, 0, "", "[provisioning]", finalUrl}; }
Reply Code(int code) { return {-1, code, "failed", "", ""}; }

class ZeroDriverTest : public ZeroTest {
protected:
    void SetUp() override {
        ZeroTest::SetUp();
        hostcfg::Set("RedirectEnable", "1");
    }
    // The URLs (as the download library logs them) and users of the transfers since mark.
    static std::vector<std::string> Transfers(uint64_t mark) {
        std::vector<std::string> out;
        for (const host::Event& e : host::EventsSince(mark))
            if (e.kind == host::EvKind::Http && (e.name == "GET" || e.name == "FTP"))
                out.push_back(e.name + " " + e.Arg("url") + " user=" + e.Arg("user"));
        return out;
    }
    static void Run(bool launched = true) {
        zero_Enter(launched);
        Idle();
    }
};

TEST_F(ZeroDriverTest, AnFtpLocationIsTriedAnonymouslyFirstThenWithItsDecodedCredentials) {
    host::download::Push(Moved("ftp://u:p%40ss@10.0.0.9/d/"));
    host::download::Push(Code(-19));  // the FTP login refused: 401
    host::download::Push(Ok());
    const uint64_t mark = host::Mark();
    Run();
    const std::vector<std::string> expected = {
        "GET \"" + std::string(kRequest) + "\" user=",
        "FTP \"ftp://10.0.0.9:21/d/common.cfg\" user=",
        "FTP \"ftp://10.0.0.9:21/d/common.cfg\" user=\"u\"",
    };
    EXPECT_EQ(expected, Transfers(mark)) << Transcript(mark);
    EXPECT_EQ(std::vector<std::string>{Z("ftp://u:p%40ss@10.0.0.9/d/")}, StartUrls(mark));
    EXPECT_EQ("u", configParser_GetConfigString("RedirectUser"));
    EXPECT_EQ("p@ss", configParser_GetConfigString("RedirectPassword"));
    EXPECT_SEEN(Page("zero_updating", false));
    EXPECT_FALSE(plat_fs::Exists("/tmp/xxx.cfg"));
    // No line holds the password or credentials in a URL, encoded or not.
    for (const std::string& line : Lines(mark)) {
        EXPECT_EQ(std::string::npos, line.find("p@ss")) << line;
        EXPECT_EQ(std::string::npos, line.find("p%40ss")) << line;
        EXPECT_EQ(std::string::npos, line.find("u:p")) << line;
    }
}

TEST_F(ZeroDriverTest, A401FromAnHttpServerAsksForCredentialsAndTheNextProbeUsesThem) {
    host::download::Push(Moved("http://10.0.0.9/prov/"));
    host::download::Push(Code(-11));
    host::download::Push(Ok());
    Run();
    EXPECT_SEEN(Page("zero_redirector_config", false));
    EXPECT_EQ(1, host::download::Pending());
    const uint64_t mark = host::Mark();
    zero_SetRedirectData("a", "b-Secret7");
    zero_EnterNextStage("zero_redirector_config", "next");
    Idle();
    EXPECT_EQ(std::vector<std::string>{"GET \"http://10.0.0.9/prov/common.cfg\" user=\"a\""}, Transfers(mark));
    EXPECT_EQ(std::vector<std::string>{Z("http://a:b-Secret7@10.0.0.9/prov/")}, StartUrls(mark));
    for (const std::string& line : Lines()) EXPECT_EQ(std::string::npos, line.find("b-Secret7")) << line;
}

TEST_F(ZeroDriverTest, FailuresAlternateCommonAndMacFileTwiceThenShowTheFailurePage) {
    host::download::Push(Moved("http://10.0.0.9/prov/"));
    for (int i = 0; i < 3; ++i) host::download::Push(Code(404));
    const uint64_t mark = host::Mark();
    Run();
    const std::vector<std::string> expected = {
        "GET \"" + std::string(kRequest) + "\" user=",
        "GET \"http://10.0.0.9/prov/common.cfg\" user=",
        "GET \"http://10.0.0.9/prov/020000000001.cfg\" user=",
        "GET \"http://10.0.0.9/prov/common.cfg\" user=",
    };
    EXPECT_EQ(expected, Transfers(mark)) << Transcript(mark);
    EXPECT_EQ(2, CountSeen("sleep 3000", mark));
    EXPECT_SEEN_IN_ORDER("log 42 6 \"retry connect times = 3\"", Page("zero_updatefail", false));
    EXPECT_TRUE(StartUrls(mark).empty());
}

TEST_F(ZeroDriverTest, AFollowedRedirectToACfgFileHandsOverItsFolder) {
    hostcfg::Set("RedirectUser", "u");
    hostcfg::Set("RedirectPassword", "pw-Secret9");
    host::download::Push(Moved("http://10.0.0.9/prov/"));
    host::download::Push(Ok("http://10.0.0.9/other/x.cfg"));
    const uint64_t mark = host::Mark();
    Run();
    EXPECT_EQ(std::vector<std::string>{Z("http://u:pw-Secret9@10.0.0.9/other")}, StartUrls(mark))
        << Transcript(mark);
}

TEST_F(ZeroDriverTest, ARedirectLoopEndsOnTheFailurePage) {
    for (int i = 0; i < 6; ++i) host::download::Push(Moved(kRequest));
    const uint64_t mark = host::Mark();
    Run();
    EXPECT_SEEN_IN_ORDER("log 42 4 \"more than 5 redirects in one run\"", "log 42 6 \"retry connect times = 1\"",
                         Page("zero_updatefail", false));
    EXPECT_TRUE(StartUrls(mark).empty());
}

TEST_F(ZeroDriverTest, AnAnonymousSuccessKeepsTheCredentialsInHand) {
    hostcfg::Set("RedirectUser", "keep");
    hostcfg::Set("RedirectPassword", "pw-Keep1");
    host::download::Push(Moved("ftp://u:p-Secret3@10.0.0.9/d/"));
    host::download::Push(Ok());
    const uint64_t mark = host::Mark();
    Run();
    EXPECT_EQ(std::vector<std::string>{Z("ftp://u:p-Secret3@10.0.0.9/d/")}, StartUrls(mark))
        << Transcript(mark);
    EXPECT_EQ("keep", configParser_GetConfigString("RedirectUser"));
    EXPECT_EQ("pw-Keep1", configParser_GetConfigString("RedirectPassword"));
}

TEST_F(ZeroDriverTest, ARedirectToAnUnsupportedSchemeIsRefusedAndChangesNothing) {
    hostcfg::Set("RedirectUser", "keep");
    hostcfg::Set("RedirectPassword", "pw-Keep1");
    for (const char* location : {"file:///config/user/user.ini", "ldap://u:p@h/", "//h/x", "x.cfg"}) {
        SCOPED_TRACE(location);
        host::download::Push(Moved(location));
        const uint64_t mark = host::Mark();
        Run();
        EXPECT_SEEN_IN_ORDER("log 42 4 \"redirect to an unsupported scheme refused: *\"",
                             Page("zero_updatefail", false));
        EXPECT_EQ(1u, Transfers(mark).size()) << Transcript(mark);
        const CAutopControl* driver = GetAutopController();
        EXPECT_EQ("", driver->Urls().strCurrentUrl);
        EXPECT_EQ("keep", driver->Urls().strUser);
        EXPECT_EQ("keep", configParser_GetConfigString("RedirectUser"));
        EXPECT_EQ(0, CountSeen("* u:p@*", mark));
        zero_Exit();
        ExitAutop();
    }
}

TEST_F(ZeroDriverTest, TheStartCommandIsFixedWhateverTheUrlHolds) {
    host::RemovePeer("autoServer");
    std::vector<std::string> commands;
    host::SetSystemReaction([&](const std::string& command) {
        commands.push_back(command);
        host::AddPeer("autoServer");
        return 0;
    });
    host::download::Push(Moved("http://10.0.0.9/p;$(reboot)`id`|x/"));
    host::download::Push(Ok());
    const uint64_t mark = host::Mark();
    Run();
    EXPECT_EQ(std::vector<std::string>{"/boot/bin/autoServer.exx &"}, commands);
    EXPECT_EQ(std::vector<std::string>{Z("http://10.0.0.9/p;$(reboot)`id`|x/")}, StartUrls(mark));
}

TEST_F(ZeroDriverTest, HandOverToAutoServerAndItsResult) {
    enum Peer { Present, Appears, Never };
    struct Result {
        bool sent;
        int w, l;
    };
    const Result results[] = {{true, 1, 1}, {true, 1, 0}, {true, 0, 0}, {false, 0, 0}};
    for (Peer peer : {Present, Appears, Never}) {
        for (const Result& r : results) {
            SCOPED_TRACE(::testing::Message() << "peer=" << peer << " result=" << r.sent << "," << r.w << "," << r.l);
            hostcfg::Set("RedirectEnable", "0");
            rirSetRegistryInt("/config/user/user.ini", "Zero", "bAutopNow", 1);
            host::AddPeer("autoServer");
            if (peer != Present) host::RemovePeer("autoServer");
            host::SetSystemReaction([peer](const std::string&) {
                if (peer == Appears) host::AddPeer("autoServer");
                return 0;
            });
            host::gui::state().top = host::gui::Window::Zero;
            const uint64_t mark = host::Mark();
            zero_Enter(true);
            Idle();
            EXPECT_EQ(peer == Present ? 0 : 1, CountSeen("system \"/boot/bin/autoServer.exx &\"", mark));
            EXPECT_EQ(peer == Present ? 0 : peer == Appears ? 1 : 100, CountSeen("sleep 100", mark));
            EXPECT_EQ(peer == Never ? 0 : 1, CountSeen("post *->autoServer 0xB000A * w=0 l=0", mark));
            EXPECT_EQ(peer == Never ? 1 : 0, CountSeen(Page("zero_updatefail", false), mark));
            if (r.sent) {
                const uint64_t before = host::Mark();
                host::Post("app_Dalmor", 0x10201, (WPARAM)r.w, r.l, nullptr, 0, "autoServer");
                Idle();
                EXPECT_EQ(1, CountSeen(Page(r.w == 1 ? "zero_updatefinish" : "zero_updatefail", false), before))
                    << Transcript(before);
            }
            const uint64_t exit = host::Mark();
            zero_Exit();
            // Only a service this driver started is told to quit, unless it reboots the phone.
            const bool quit = peer != Present && !(r.sent && r.l == 1);
            EXPECT_EQ(quit ? 1 : 0, CountSeen("log 42 6 \"PostMsg To Autop TM_QUIT\"", exit)) << Transcript(exit);
            EXPECT_EQ(quit && peer == Appears ? 1 : 0, CountSeen("post *->autoServer 0x8002 * w=0 l=0", exit));
            ExitAutop();
        }
    }
}

TEST_F(ZeroDriverTest, AResultWhileAnotherWindowIsOnTopIsOnlyLogged) {
    zero_Enter(true);
    host::gui::state().top = host::gui::Window::Idle;
    const uint64_t mark = host::Mark();
    host::Post("app_Dalmor", 0x10201, 1, 1, nullptr, 0, "autoServer");
    Idle();
    EXPECT_SEEN_IN_ORDER("log 42 6 \"redirect done msg = 1, reboot = 1\"", "log 42 6 \"But current ui is not zero\"");
    EXPECT_EQ(0, CountSeen("gui ZeroSPTouch_*", mark));
    EXPECT_EQ(1, configParser_GetConfigInt("RedirectEnable"));
    EXPECT_EQ(0, GetAutopController()->IsRebootByAutop());
}

TEST_F(ZeroDriverTest, ASuccessfulResultEndsRedirectAndASecondDriverHandlesItOnce) {
    zero_Enter(true);
    ExitAutop();  // a new driver: the old one's handler is gone with it
    host::gui::state().top = host::gui::Window::Zero;
    hostcfg::Set("RedirectEnable", "1");
    zero_Enter(true);
    const uint64_t mark = host::Mark();
    host::Post("app_Dalmor", 0x10201, 1, 1, nullptr, 0, "autoServer");
    Idle();
    EXPECT_EQ(1, CountSeen(Page("zero_updatefinish", false), mark)) << Transcript(mark);
    EXPECT_EQ(0, configParser_GetConfigInt("RedirectEnable"));
    EXPECT_EQ(1, GetAutopController()->IsRebootByAutop());
}

}  // namespace
