// Network file actions over real HTTP, HTTPS, FTP and TFTP servers on loopback.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "LoadUrl.h"
#include "RingFileAction.h"
#include "config/hostcfg.h"
#include "daemons.h"
#include "download/dl_api.h"
#include "host/download.h"
#include "http_server.h"
#include "process.h"
#include "taskaction_test_support.h"
#include "test_certs.h"
#include "tftp_server.h"

using host::peers::HttpServer;
using NS_TA::CTaskActionThreadManager;

namespace {

std::string Ok(const std::string& body, const std::string& headers = "") {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + headers +
           "Connection: close\r\n\r\n" + body;
}

std::string Moved(const std::string& location) {
    return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

class NetworkTest : public tatest::TaskActionTest {
protected:
    static void SetUpTestSuite() {
        certDir_ = std::string(LOGIC_TEST_ROOTS) + "/certs-" + std::to_string(getpid());
        certsMade_ = host::peers::MakeTestCerts(certDir_, certs_);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(certDir_, ec);
    }
    void SetUp() override {
        TaskActionTest::SetUp();
        ASSERT_TRUE(certsMade_) << "openssl could not make the test certificates";
        ASSERT_TRUE(host::peers::InstallCa(certs_.ca, HostPath("/config/certs/phoneca")));
        ASSERT_TRUE(http_.Start());
    }
    void TearDown() override {
        http_.Stop();
        TaskActionTest::TearDown();
    }
    struct Result {
        bool ok;
        int error;
        std::string content, redirect, user;
    };
    // A synchronous download or upload on this thread.
    static Result Run(const std::string& url, const std::string& path = "/tmp/dl.xml",
                      void (*prepare)(NS_TA::CNetworkFileAction*) = nullptr) {
        NS_TA::CNetworkFileAction* a = TaskAction_CreateNetworkFileAction(path.c_str(), url.c_str());
        if (prepare) prepare(a);
        Result r;
        r.ok = TaskAction_ExecAction(a);
        r.error = a->GetTaskActionErrorType();
        r.content = a->GetFileContent();
        a->GetRedirectURL(r.redirect);
        r.user = a->GetUserName();
        TaskAction_DestroyNetworkFileAction(a);
        return r;
    }
    static std::string ReadHost(const std::string& path) {
        std::string out;
        FILE* f = fopen(path.c_str(), "rb");
        if (!f) return out;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        fclose(f);
        return out;
    }
    // Files of the folder, temporary ones included.
    std::vector<std::string> Names(const std::string& dir) {
        std::vector<std::string> names;
        plat_fs::ListDir(dir.c_str(), names);
        return names;
    }

    static std::string certDir_;
    static bool certsMade_;
    static host::peers::TestCerts certs_;
    HttpServer http_;
};

std::string NetworkTest::certDir_;
bool NetworkTest::certsMade_ = false;
host::peers::TestCerts NetworkTest::certs_;

TEST_F(NetworkTest, HttpAndHttpsDownloadsComeBackOnTheRequestingThread) {
    HttpServer tls;
    ASSERT_TRUE(tls.StartTls(certs_.ipCert, certs_.ipKey));
    http_.Push(Ok("<plain/>"));
    tls.Push(Ok("<secure/>"));
    for (const std::string& url : {http_.Url("/book.xml"), tls.Url("/book.xml")}) {
        tatest::Receiver r;
        std::string content;
        r.onCallback = [&](NS_TA::CTaskAction* a) {
            content = static_cast<NS_TA::CNetworkFileAction*>(a)->GetFileContent();
        };
        NS_TA::CNetworkFileAction* a = TaskAction_CreateNetworkFileAction("/tmp/book.xml", url.c_str());
        a->SetSync(false);
        a->SetCallback(&r);
        ASSERT_TRUE(TaskAction_ExecAction(a));
        host::RunUntilIdle();
        ASSERT_EQ(1, r.calls) << url;
        EXPECT_EQ("app_Dalmor", r.threads[0]);
        EXPECT_EQ(NS_TA::TA_OK, a->GetTaskActionErrorType()) << url;
        TaskAction_DestroyNetworkFileAction(a);
        EXPECT_EQ(url == http_.Url("/book.xml") ? "<plain/>" : "<secure/>", content);
    }
    ASSERT_EQ(1u, tls.Requests().size());
    EXPECT_EQ(0u, tls.Requests()[0].find("GET /book.xml HTTP/1.1\r\n"));
}

TEST_F(NetworkTest, BasicAuthenticationSendsTheCredentialsAndNoLogShowsThePassword) {
    const std::string password = "s3cr3t-Pass";
    http_.Push(Ok("<a/>"));
    http_.Push(Ok("<b/>"));
    http_.Push("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    Result fromAction = Run(http_.Url("/a"), "/tmp/a", [](NS_TA::CNetworkFileAction* a) {
        a->SetUsername("alice");
        a->SetPassword("s3cr3t-Pass");
    });
    EXPECT_EQ(0, fromAction.error);
    EXPECT_EQ("<a/>", fromAction.content);
    const std::string withUser = "http://bob:" + password + "@127.0.0.1:" + std::to_string(http_.Port()) + "/b";
    Result fromUrl = Run(withUser);
    EXPECT_EQ(0, fromUrl.error);
    EXPECT_EQ("bob", fromUrl.user);
    EXPECT_EQ(401, Run(http_.Url("/c")).error);
    auto requests = http_.Requests();
    ASSERT_EQ(3u, requests.size());
    // base64 of "alice:s3cr3t-Pass" and of "bob:s3cr3t-Pass".
    EXPECT_NE(std::string::npos, requests[0].find("Authorization: Basic YWxpY2U6czNjcjN0LVBhc3M=\r\n"));
    EXPECT_NE(std::string::npos, requests[1].find("Authorization: Basic Ym9iOnMzY3IzdC1QYXNz\r\n"));
    EXPECT_EQ(0u, requests[1].find("GET /b HTTP/1.1\r\n"));
    for (const std::string& line : host::testkit::Lines()) EXPECT_EQ(std::string::npos, line.find(password)) << line;
}

TEST_F(NetworkTest, BodiesOverTheLimitAreRefusedWithOrWithoutTheirSize) {
    const std::string limit(1048576, 'x');
    const std::string over = limit + "y";
    struct {
        std::string answer;
        bool ok;
        const char* what;
    } cases[] = {
        {Ok(limit), true, "exactly the limit"},
        {Ok(over), false, "announced"},
        {"HTTP/1.0 200 OK\r\n\r\n" + over, false, "without a length"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n4\r\n<ok/\r\n1\r\n>\r\n0\r\n\r\n",
         true, "chunked"},
    };
    for (const auto& c : cases) {
        WriteFile("/tmp/big", "old");
        http_.Push(c.answer);
        Result r = Run(http_.Url("/big"), "/tmp/big");
        EXPECT_EQ(c.ok, r.ok) << c.what;
        EXPECT_EQ(c.ok ? 0 : 81, r.error) << c.what;
        if (!c.ok) {
            EXPECT_EQ("old", ReadFile("/tmp/big")) << c.what;
        }
        EXPECT_EQ(std::vector<std::string>{"big"}, Names("/tmp")) << c.what;
    }
    EXPECT_EQ("<ok/>", ReadFile("/tmp/big"));
}

TEST_F(NetworkTest, HttpFollowsWebRedirectsWithoutCredentialsToAnotherHost) {
    HttpServer other, tls;
    ASSERT_TRUE(other.Start());
    ASSERT_TRUE(tls.StartTls(certs_.ipCert, certs_.ipKey));
    // Another host: the same address on another port.
    http_.Push(Moved(http_.Url("/second")));
    http_.Push(Moved(other.Url("/third")));
    other.Push(Moved(tls.Url("/fourth")));
    tls.Push(Ok("<final/>"));
    Result r = Run(http_.Url("/first"), "/tmp/dl.xml", [](NS_TA::CNetworkFileAction* a) {
        a->SetUsername("alice");
        a->SetPassword("wonderland");
    });
    EXPECT_EQ(0, r.error);
    EXPECT_EQ("<final/>", r.content);
    EXPECT_EQ(tls.Url("/fourth"), r.redirect);
    ASSERT_EQ(2u, http_.Requests().size());
    EXPECT_NE(std::string::npos, http_.Requests()[1].find("Authorization: Basic"));
    ASSERT_EQ(1u, other.Requests().size());
    EXPECT_EQ(std::string::npos, other.Requests()[0].find("Authorization"));
    EXPECT_EQ(std::string::npos, tls.Requests()[0].find("Authorization"));
}

TEST_F(NetworkTest, RedirectsThatAreNotFollowedComeBackAs302WithTheirLocation) {
    HttpServer tls;
    ASSERT_TRUE(tls.StartTls(certs_.ipCert, certs_.ipKey));
    const std::string ftp = "ftp://user:pass@10.9.8.7/dir/";
    http_.Push(Moved(ftp));
    tls.Push(Moved(http_.Url("/elsewhere")));
    tls.Push(Moved("http://h/" + std::string(600, 'l')));
    for (int i = 0; i < 6; ++i) http_.Push(Moved(http_.Url("/loop" + std::to_string(i))));
    Result toFtp = Run(http_.Url("/zero-touch"));
    EXPECT_EQ(302, toFtp.error);
    EXPECT_EQ(ftp, toFtp.redirect);
    Result https = Run(tls.Url("/moved"));
    EXPECT_EQ(302, https.error);
    EXPECT_EQ(http_.Url("/elsewhere"), https.redirect);
    // Texts the library reports stay within their buffers.
    Result longOne = Run(tls.Url("/long"));
    EXPECT_EQ(302, longOne.error);
    EXPECT_EQ(511u, longOne.redirect.size());
    // Five hops are followed, the sixth answer comes back as it is.
    Result loop = Run(http_.Url("/loop"));
    EXPECT_EQ(302, loop.error);
    EXPECT_EQ(http_.Url("/loop5"), loop.redirect);
    EXPECT_EQ(1u + 6u, http_.Requests().size());
    EXPECT_FALSE(plat_fs::Exists("/tmp/dl.xml"));
    for (const std::string& line : host::testkit::Lines()) EXPECT_EQ(std::string::npos, line.find("user:pass")) << line;
}

TEST_F(NetworkTest, FtpAndTftpFetchFromTheirPortAndPath) {
    const std::string home = std::string(LOGIC_TEST_ROOTS) + "/ftp-" + std::to_string(getpid());
    std::filesystem::create_directories(home + "/dir");
    {
        FILE* f = fopen((home + "/dir/phonebook.xml").c_str(), "w");
        ASSERT_NE(nullptr, f);
        fputs("<ftp-book/>", f);
        fclose(f);
    }
    host::peers::FtpServer ftp;
    ASSERT_TRUE(ftp.Start(home, "phone", "ftp-Secret"));
    host::peers::TftpServer tftp;
    ASSERT_TRUE(tftp.Start());
    tftp.Serve("cfg/boot.xml", std::string(1300, 't'));
    const std::string port = std::to_string(ftp.Port());
    struct {
        std::string url;
        int error;
        std::string content;
    } cases[] = {
        {"ftp://phone:ftp-Secret@127.0.0.1:" + port + "/dir/phonebook.xml", 0, "<ftp-book/>"},
        {"ftp://phone:wrong-Pass@127.0.0.1:" + port + "/dir/phonebook.xml", 401, ""},
        {"ftp://phone:ftp-Secret@127.0.0.1:" + port + "/dir/none.xml", 404, ""},
        {"tftp://127.0.0.1:" + std::to_string(tftp.Port()) + "/cfg/boot.xml", 0, std::string(1300, 't')},
        {"tftp://127.0.0.1:" + std::to_string(tftp.Port()) + "/cfg/none.xml", 404, ""},
    };
    for (const auto& c : cases) {
        plat_fs::Remove("/tmp/dl.xml");
        Result r = Run(c.url);
        EXPECT_EQ(c.error, r.error) << c.url;
        EXPECT_EQ(c.content, r.content) << c.url;
    }
    EXPECT_EQ((std::vector<std::string>{"cfg/boot.xml", "cfg/none.xml"}), tftp.Requests());
    ftp.Stop();
    tftp.Stop();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    for (const std::string& line : host::testkit::Lines()) {
        EXPECT_EQ(std::string::npos, line.find("ftp-Secret")) << line;
        EXPECT_EQ(std::string::npos, line.find("wrong-Pass")) << line;
    }
}

TEST_F(NetworkTest, UploadsAndDeletesReachTheServerAsSent) {
    WriteFile("/config/contact.xml", "<contact/>");
    http_.Push("HTTP/1.1 201 Created\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    http_.Push("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
    http_.Push("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    Result put = Run(http_.Url("/xsi/contact"), "/config/contact.xml", [](NS_TA::CNetworkFileAction* a) {
        a->SetRead(false);
        a->SetPut(true);
    });
    EXPECT_EQ(0, put.error);
    Result del = Run(http_.Url("/xsi/contact"), "/config/contact.xml", [](NS_TA::CNetworkFileAction* a) {
        a->SetRead(false);
        a->SetDelete(true);
    });
    EXPECT_EQ(0, del.error);
    Result refused = Run(http_.Url("/xsi/other"), "/config/contact.xml",
                         [](NS_TA::CNetworkFileAction* a) { a->SetRead(false); });
    EXPECT_EQ(403, refused.error);
    auto requests = http_.Requests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ(0u, requests[0].find("PUT /xsi/contact HTTP/1.1\r\n"));
    EXPECT_NE(std::string::npos, requests[0].find("\r\nContent-Type:application/xml;charset=UTF-8\r\n"));
    EXPECT_NE(std::string::npos, requests[0].find("\r\nContent-Length:10\r\n"));
    EXPECT_EQ(requests[0].size() - 10, requests[0].find("\r\n\r\n<contact/>") + 4);
    EXPECT_EQ(0u, requests[1].find("DELETE /xsi/contact HTTP/1.1\r\n"));
    EXPECT_NE(std::string::npos, requests[1].find("\r\nContent-Length:0\r\n"));
    EXPECT_EQ(requests[1].size() - 4, requests[1].find("\r\n\r\n"));
    EXPECT_EQ(0u, requests[2].find("POST /xsi/other HTTP/1.1\r\n"));
}

TEST_F(NetworkTest, AFailedOrCutDownloadKeepsTheSavedFileWhole) {
    HttpServer tls;
    ASSERT_TRUE(tls.StartTls(certs_.ipCert, certs_.ipKey));
    struct {
        bool secure;
        std::string answer;
        int error;
        bool kept;
        const char* what;
    } cases[] = {
        {false, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found", 404, true, "404"},
        {false, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n<half", 80, true, "cut"},
        {false, "garbage\r\n\r\n", 80, true, "malformed"},
        {false, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 9\r\n\r\n<new/>", 80, true, "two lengths"},
        {true, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n<half", 80, true, "cut https"},
        {true, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", 404, true, "404 https"},
        // Nothing received over HTTPS: no file, and the old one is not passed off as fresh.
        {true, Ok(""), 43, false, "empty https"},
        {false, Ok(""), 45, true, "empty http"},
    };
    for (const auto& c : cases) {
        WriteFile("/tmp/dl.xml", "<old/>");
        (c.secure ? tls : http_).Push(c.answer);
        Result r = Run((c.secure ? tls : http_).Url("/f"));
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(c.error, r.error) << c.what;
        EXPECT_EQ(c.kept ? std::vector<std::string>{"dl.xml"} : std::vector<std::string>{}, Names("/tmp")) << c.what;
        if (c.kept && c.error != 45) {
            EXPECT_EQ("<old/>", ReadFile("/tmp/dl.xml")) << c.what;
        }
    }
}

TEST_F(NetworkTest, AUrlWithControlCharactersNeverReachesTheServer) {
    for (const char* tail : {"/a\r\nX-Injected: 1", "/a b", "/a\tb"}) {
        WriteFile("/tmp/dl.xml", "<old/>");
        Result r = Run(http_.Url(tail));
        EXPECT_EQ(80, r.error) << tail;
        EXPECT_EQ("<old/>", ReadFile("/tmp/dl.xml"));
    }
    EXPECT_EQ(0, http_.Connections());
}

TEST_F(NetworkTest, AStallingServerFailsTheDownloadWithinTheTimeOut) {
    HttpServer::Answer stall;
    stall.pieces.push_back({0, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n<part"});
    stall.holdMs = 15000;
    http_.Push(stall);
    WriteFile("/tmp/dl.xml", "<old/>");
    auto start = std::chrono::steady_clock::now();
    Result r = Run(http_.Url("/stall"));
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(80, r.error);
    EXPECT_GE(seconds, 4);
    EXPECT_LE(seconds, 8);
    EXPECT_EQ("<old/>", ReadFile("/tmp/dl.xml"));
    EXPECT_TRUE(host::testkit::Seen("log 0 4 *GET*stall*failed*"));
}

// Each case: a server certificate, the keys, where the test CA is, the outcome.
TEST_F(NetworkTest, TheServerCertificateIsAlwaysVerifiedAgainstTheTrustFolder) {
    enum Cert { Ip, Name, Stranger };
    struct {
        Cert cert;
        int cnValidation;  // -1: unset
        int caCert;        // -1: unset
        bool caInCaFolder;
        bool ok;
        const char* what;
    } cases[] = {
        {Ip, -1, -1, false, true, "the address's certificate"},
        {Name, -1, -1, false, false, "another name's certificate"},
        {Name, 0, -1, false, true, "another name, host-name check off"},
        {Stranger, -1, -1, false, false, "an unknown CA"},
        {Stranger, 0, -1, false, false, "an unknown CA, host-name check off"},
        {Ip, -1, 2, false, false, "the CA folder chosen, the CA elsewhere"},
        {Ip, -1, 2, true, true, "the CA folder chosen and holding the CA"},
        {Ip, -1, 1, true, true, "both folders"},
    };
    for (const auto& c : cases) {
        CTaskActionThreadManager::RemoveInstance();
        if (c.cnValidation >= 0) hostcfg::Set("HttpsCNValidation", c.cnValidation);
        if (c.caCert >= 0) hostcfg::Set("HttpsCaCert", c.caCert);
        std::error_code ec;
        std::filesystem::remove_all(HostPath("/config/certs/ca"), ec);
        if (c.caInCaFolder) {
            std::filesystem::remove_all(HostPath("/config/certs/phoneca"), ec);
            ASSERT_TRUE(host::peers::InstallCa(certs_.ca, HostPath("/config/certs/ca")));
        }
        HttpServer tls;
        const std::string& cert = c.cert == Ip ? certs_.ipCert : c.cert == Name ? certs_.nameCert : certs_.strangerCert;
        const std::string& key = c.cert == Ip ? certs_.ipKey : c.cert == Name ? certs_.nameKey : certs_.strangerKey;
        ASSERT_TRUE(tls.StartTls(cert, key));
        tls.Push(Ok("<tls/>"));
        Result r = Run(tls.Url("/f"));
        EXPECT_EQ(c.ok, r.ok) << c.what;
        EXPECT_EQ(c.ok ? 0 : 80, r.error) << c.what;
        tls.Stop();
        // Back to the fixture's set-up for the next case.
        hostcfg::Set("HttpsCNValidation", 1);
        hostcfg::Set("HttpsCaCert", 0);
        ASSERT_TRUE(host::peers::InstallCa(certs_.ca, HostPath("/config/certs/phoneca")));
    }
}

TEST_F(NetworkTest, TheClientCertificateIsOfferedOnlyFromTheFileTheKeyNames) {
    std::string pem = ReadHost(certs_.ipCert) + ReadHost(certs_.ipKey);
    struct {
        int devCert;  // -1: unset
        const char* file;
        bool ok;
    } cases[] = {
        {-1, "/config/certs/phonedev/WebServer.pem", true},
        {1, "/config/certs/server/WebServer.pem", true},
        {1, "/config/certs/phonedev/WebServer.pem", false},
        {2, "/config/certs/phonedev/WebServer.pem", false},
        {-1, nullptr, false},
    };
    for (const auto& c : cases) {
        CTaskActionThreadManager::RemoveInstance();
        plat_fs::Remove("/config/certs/phonedev/WebServer.pem");
        plat_fs::Remove("/config/certs/server/WebServer.pem");
        if (c.file) WriteFile(c.file, pem);
        if (c.devCert >= 0) hostcfg::Set("HttpsDevCert", c.devCert);
        HttpServer tls;
        ASSERT_TRUE(tls.StartTls(certs_.ipCert, certs_.ipKey, certs_.ca));
        tls.Push(Ok("<mutual/>"));
        Result r = Run(tls.Url("/f"));
        EXPECT_EQ(c.ok, r.ok) << c.devCert << " " << (c.file ? c.file : "no file");
        tls.Stop();
        hostcfg::Set("HttpsDevCert", 0);
    }
}

// A server that keeps a transfer alive without ever finishing it. The bounds
// are shortened here (the phone's are 1000 bytes in 15 s and 300 s in all)
// so the table takes seconds.
TEST_F(NetworkTest, ASlowServerFailsTheTransferWithinItsBoundAndTheWorkerIsFreeAfterwards) {
    host::download::Limits limits;
    limits.stallMs = 3000;
    limits.totalMs = 4000;
    host::download::SetLimits(limits);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 1048576\r\nConnection: close\r\n\r\n";
    HttpServer::Answer trickle;  // one byte every 2 s: never silent for 5 s
    trickle.pieces.push_back({0, head});
    for (int i = 0; i < 30; ++i) trickle.pieces.push_back({2000, "x"});
    HttpServer::Answer steady;  // 1500 bytes every 0.5 s: never a stall, never done
    steady.pieces.push_back({0, head});
    for (int i = 0; i < 60; ++i) steady.pieces.push_back({500, std::string(1500, 'y')});
    struct {
        HttpServer::Answer answer;
        int atLeastMs, atMostMs;
        const char* what;
    } cases[] = {
        {trickle, 2900, 5000, "fewer than 1000 bytes within the stall window"},
        {steady, 3900, 6000, "longer than the whole transfer may last"},
    };
    for (const auto& c : cases) {
        HttpServer slow;
        ASSERT_TRUE(slow.Start());
        slow.Push(c.answer);
        WriteFile("/tmp/dl.xml", "<old/>");
        auto start = std::chrono::steady_clock::now();
        Result r = Run(slow.Url("/slow"));
        auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        EXPECT_EQ(80, r.error) << c.what;
        EXPECT_GE(ms, c.atLeastMs) << c.what;
        EXPECT_LE(ms, c.atMostMs * host::TimeFactor()) << c.what;
        EXPECT_EQ("<old/>", ReadFile("/tmp/dl.xml")) << c.what;
        EXPECT_EQ(std::vector<std::string>{"dl.xml"}, Names("/tmp")) << c.what;
        slow.Stop();
    }
    // A TLS listener that accepts and never speaks: the handshake has the connection's 5 s.
    int port = 0;
    int silent = host::peers::ListenLoopback(4, port);
    ASSERT_GE(silent, 0);
    auto start = std::chrono::steady_clock::now();
    Result tls = Run("https://127.0.0.1:" + std::to_string(port) + "/silent");
    auto spent = std::chrono::steady_clock::now() - start;
    close(silent);
    EXPECT_EQ(80, tls.error);
    EXPECT_LE(spent, std::chrono::seconds(6) * host::TimeFactor());
    // The same worker takes the next transfer at once.
    http_.Push(Ok("<next/>"));
    Result next = Run(http_.Url("/next"));
    EXPECT_EQ(0, next.error);
    EXPECT_EQ("<next/>", next.content);
}

TEST_F(NetworkTest, ARedirectFromHttpsToHttpIsRefusedAndNoCredentialsLeave) {
    HttpServer tls;
    ASSERT_TRUE(tls.StartTls(certs_.ipCert, certs_.ipKey));
    // The same host and port, only without TLS.
    const std::string plain = "http://127.0.0.1:" + std::to_string(tls.Port()) + "/plain";
    tls.Push(Moved(plain));
    CTaskActionThreadManager::GetInstance();  // the library's trust settings
    dl_url_info_t info{};
    std::string url = tls.Url("/secure"), user = "alice", password = "wonderland";
    info.url = &url[0];
    info.user = &user[0];
    info.password = &password[0];
    char redirect[DL_REDIRECT_SIZE] = {0};
    dl_error_t err{};
    EXPECT_NE(0, dl_http_recv_to_file(&info, "/tmp/dl.xml", redirect, &err));
    EXPECT_EQ(DL_ERR_REDIRECT, err.code);
    EXPECT_EQ(plain, std::string(redirect));
    EXPECT_EQ(1, tls.Connections());
    // Through the adapter: http to https is followed, back to http is not.
    http_.Push(Moved(tls.Url("/up")));
    tls.Push(Moved(http_.Url("/down")));
    Result r = Run(http_.Url("/start"));
    EXPECT_EQ(80, r.error);
    EXPECT_EQ(1u, http_.Requests().size());
    EXPECT_EQ(2, tls.Connections());
    EXPECT_FALSE(plat_fs::Exists("/tmp/dl.xml"));
}

// A value with a line break would end its header line and start one of the
// sender's choosing; a NUL would send a cut value.
TEST_F(NetworkTest, LineBreaksAndNulsInHeaderValuesAndUrlsAreRefusedBeforeAnythingIsSent) {
    const std::string base = http_.Url("/xsi/contact");
    WriteFile("/config/contact.xml", "<contact/>");
    struct {
        std::string url, charset;
        int error;
        const char* what;
    } uploads[] = {
        {base, "UTF-8\r\nX-Injected: 1", 80, "charset with CR LF"},
        {base, "UTF-8\nX-Injected: 1", 80, "charset with LF"},
        {base, "UTF-8\rX-Injected: 1", 80, "charset with CR"},
        {base, std::string("UTF-8\0X", 7), 80, "charset with NUL"},
        {base + "\r\nX-Injected: 1", "UTF-8", 80, "URL with CR LF"},
        {base + std::string("\0/other", 7), "UTF-8", 42, "URL with NUL"},
    };
    for (const auto& c : uploads) {
        // Made directly: the flat API takes C texts, which end at a NUL.
        auto* a = new NS_TA::CNetworkFileAction("/config/contact.xml", c.url);
        a->AddRef();
        a->SetCreatFlag(true);
        a->SetRead(false);
        a->SetCharset(c.charset);
        EXPECT_FALSE(TaskAction_ExecAction(a)) << c.what;
        EXPECT_EQ(c.error, a->GetTaskActionErrorType()) << c.what;
        TaskAction_DestroyNetworkFileAction(a);
    }
    // The URL check and the phonebook fetch: the URL and the User-Agent.
    NS_TA::Load_URL client;
    std::string book = http_.Url("/book\r\nX-Injected: 1");
    EXPECT_EQ(0, client.http_Save_Remote_Book(const_cast<char*>("/tmp/book.xml"), &book[0]));
    strcpy(NS_TA::http_user_agent, "Phone\r\nX-Injected: 1");
    std::string check = http_.Url("/check");
    EXPECT_EQ(-1, client.http_receive(&check[0]));
    std::string ok = http_.Url("/book");
    EXPECT_EQ(0, client.http_Save_Remote_Book(const_cast<char*>("/tmp/book.xml"), &ok[0]));
    NS_TA::http_user_agent[0] = 0;
    // A path over the request's room is refused, not cut.
    std::string longPath = http_.Url("/" + std::string(240, 'p'));
    EXPECT_EQ(-1, client.http_receive(&longPath[0]));
    EXPECT_EQ(0, http_.Connections());
    // The library's own User-Agent is refused with a line break in it.
    EXPECT_EQ(-1, dl_set_option(DL_OPTIONS_USER_AGENT, "Phone\r\nX-Injected: 1"));
    http_.Push(Ok("<a/>"));
    EXPECT_EQ(0, Run(http_.Url("/after")).error);
    ASSERT_EQ(1u, http_.Requests().size());
    EXPECT_EQ(std::string::npos, http_.Requests()[0].find("X-Injected"));
}

TEST_F(NetworkTest, APasswordInTheUrlIsMaskedWhateverItHolds) {
    for (const std::string password : {"pa/ss-Word1", "pa@ss-Word2", "pa:ss-Word3", "p/a@s:s#Word4"}) {
        http_.Push(Ok("<a/>"));
        const std::string url =
            "http://bob:" + password + "@127.0.0.1:" + std::to_string(http_.Port()) + "/b";
        Run(url);
        NS_TA::CRingFileAction* ring = TaskAction_CreateRingFileAction(url.c_str());
        TaskAction_ExecAction(ring);
        TaskAction_DestroyRingFileAction(ring);
        EXPECT_EQ("http://***@127.0.0.1:" + std::to_string(http_.Port()) + "/b", dl_url_for_log(url))
            << password;
        for (const std::string& line : host::testkit::Lines())
            EXPECT_EQ(std::string::npos, line.find(password)) << line;
    }
    // No user-info: nothing masked, an "@" further on included.
    EXPECT_EQ("http://h:8080/a", dl_url_for_log("http://h:8080/a"));
    EXPECT_EQ("http://h/mail/a@b", dl_url_for_log("http://h/mail/a@b"));
}

}  // namespace
