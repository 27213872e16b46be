// A redirect run against real servers on loopback: an HTTPS or HTTP redirect
// service, and an FTP or HTTP provisioning server.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_parser.h"
#include "daemons.h"
#include "http_server.h"
#include "test_certs.h"
#include "zero_test_support.h"

using host::peers::HttpServer;
using host::testkit::Transcript;
using namespace zerotest;

namespace {

std::string Answer(int status, const std::string& headers, const std::string& body = "") {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

const char* const kServicePath = "/service.do?method=redirect&mac=02-00-00-00-00-01";

class ZeroPeersTest : public ZeroTest {
protected:
    static void SetUpTestSuite() {
        dir_ = std::string(LOGIC_TEST_ROOTS) + "/zero-" + std::to_string(getpid());
        certsMade_ = host::peers::MakeTestCerts(dir_ + "/certs", certs_);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void SetUp() override {
        ZeroTest::SetUp();
        host::download::UseScripted(false);
        ASSERT_TRUE(certsMade_);
        ASSERT_TRUE(host::peers::InstallCa(certs_.ca, HostPath("/config/certs/phoneca")));
        hostcfg::Set("RedirectEnable", "1");
    }
    void TearDown() override {
        service_.Stop();
        ZeroTest::TearDown();
    }
    void Factory(const std::string& server) {
        WriteFile("/phone/factory/system/system.ini", "[Redirect]\nServer=" + server + "\n");
    }
    // Runs until the driver rests (a page waiting for the user or the service).
    static void Run() {
        zero_Enter(true);
        host::RunUntilIdle();
    }
    static bool HasAuthorization(const std::string& request) { return request.find("Authorization: Basic ") != std::string::npos; }

    HttpServer service_;
    static std::string dir_;
    static host::peers::TestCerts certs_;
    static bool certsMade_;
};

std::string ZeroPeersTest::dir_;
host::peers::TestCerts ZeroPeersTest::certs_;
bool ZeroPeersTest::certsMade_ = false;

TEST_F(ZeroPeersTest, AnHttpsServiceSendsThePhoneToAnFtpServerWithEncodedCredentials) {
    const std::string home = dir_ + "/ftp";
    std::filesystem::create_directories(home + "/d");
    {
        FILE* f = fopen((home + "/d/common.cfg").c_str(), "w");
        ASSERT_NE(nullptr, f);
        fputs("#!version:1.0.0.1\n", f);
        fclose(f);
    }
    host::peers::FtpServer ftp;
    ASSERT_TRUE(ftp.Start(home, "u", "p@ss"));
    ASSERT_TRUE(service_.StartTls(certs_.ipCert, certs_.ipKey));
    Factory(service_.Url(""));
    const std::string location = "ftp://u:p%40ss@127.0.0.1:" + std::to_string(ftp.Port()) + "/d/";
    service_.Route(kServicePath, Answer(302, "Location: " + location + "\r\n"));
    const uint64_t mark = host::Mark();
    Run();
    ftp.Stop();
    EXPECT_SEEN_IN_ORDER("log 42 6 \"redirect result = 302\"",
                         "http FTP url=\"ftp://127.0.0.1:*/d/common.cfg\" result=-19",  // the first, anonymous try
                         "log 42 6 \"redirect result = 401\"",
                         "http FTP url=\"ftp://127.0.0.1:*/d/common.cfg\" user=\"u\" password=*** result=0",
                         Page("zero_updating", false));
    EXPECT_EQ(std::vector<std::string>{location + std::string(1, '\0')}, StartUrls(mark)) << Transcript(mark);
    EXPECT_EQ("p@ss", configParser_GetConfigString("RedirectPassword"));
    EXPECT_FALSE(plat_fs::Exists("/tmp/xxx.cfg"));
    for (const std::string& line : host::testkit::Lines()) {
        EXPECT_EQ(std::string::npos, line.find("p@ss")) << line;
        EXPECT_EQ(std::string::npos, line.find("p%40ss")) << line;
    }
}

TEST_F(ZeroPeersTest, AnHttpServicesHopIsFollowedAndTheServerProbedWithItsCredentials) {
    hostcfg::Set("RedirectUser", "u");
    hostcfg::Set("RedirectPassword", "pw-Secret9");
    ASSERT_TRUE(service_.Start());
    Factory(service_.Url(""));
    // The hop names the server's credentials; the stored location holds none.
    service_.Route(kServicePath, Answer(302, "Location: http://x:y-Secret8@127.0.0.1:" +
                                                 std::to_string(service_.Port()) + "/prov/\r\n"));
    service_.Route("/prov/", Answer(401, "WWW-Authenticate: Basic realm=\"prov\"\r\n"));
    service_.Route("/prov/common.cfg", Answer(200, "", "#!version:1.0.0.1\n"));
    const uint64_t mark = host::Mark();
    Run();
    const std::string server = service_.Url("/prov/");
    EXPECT_EQ(server, GetAutopController()->Urls().strCurrentUrl);
    const std::vector<std::string> requests = service_.Requests();
    ASSERT_EQ(3u, requests.size()) << Transcript(mark);
    EXPECT_EQ(0u, requests[2].find("GET /prov/common.cfg "));
    EXPECT_TRUE(HasAuthorization(requests[2]));
    EXPECT_EQ(std::vector<std::string>{"http://x:y-Secret8@127.0.0.1:" + std::to_string(service_.Port()) + "/prov/" +
                                       std::string(1, '\0')},
              StartUrls(mark));
    EXPECT_EQ("x", configParser_GetConfigString("RedirectUser"));
    EXPECT_EQ("y-Secret8", configParser_GetConfigString("RedirectPassword"));
    EXPECT_SEEN(Page("zero_updating", false));
    EXPECT_FALSE(plat_fs::Exists("/tmp/xxx.cfg"));
    for (const std::string& line : host::testkit::Lines()) {
        EXPECT_EQ(std::string::npos, line.find("pw-Secret9")) << line;
        EXPECT_EQ(std::string::npos, line.find("y-Secret8")) << line;
    }
}

TEST_F(ZeroPeersTest, AnHttpsRedirectToALocalFileIsRefused) {
    ASSERT_TRUE(service_.StartTls(certs_.ipCert, certs_.ipKey));
    Factory(service_.Url(""));
    service_.Route(kServicePath, Answer(302, "Location: file:///config/user/user.ini\r\n"));
    const uint64_t mark = host::Mark();
    Run();
    EXPECT_SEEN_IN_ORDER("log 42 4 \"redirect to an unsupported scheme refused: file:///config/user/user.ini\"",
                         Page("zero_updatefail", false));
    EXPECT_EQ(1u, service_.Requests().size());
    EXPECT_EQ("", GetAutopController()->Urls().strCurrentUrl);
    EXPECT_TRUE(StartUrls(mark).empty());
    EXPECT_FALSE(plat_fs::Exists("/tmp/xxx.cfg"));
}

}  // namespace
