// The XSI request layer on the wire, against the XSI server on loopback.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "daemons.h"
#include "test_certs.h"
#include "xsi_test_support.h"

using host::peers::XsiServer;
using xsitest::CmdLog;
using xsitest::TestCmd;

namespace {

// Sends commands through the request layer to an XSI server on loopback and checks both ends: what
// the server saw of method, headers and body, and what came back to the command. SetUp starts the
// server before it writes the account, because the port is known only then. Run hands over one
// command, drains the queue and returns its log, and the tests then read the request just made
// with index -1. The last test uses a second server over TLS with its own certificates.
class XsiHelperPeersTest : public xsitest::XsiTest {
protected:
    void SetUp() override {
        XsiTest::SetUp();
        ASSERT_TRUE(xsi_.Start());
        ASSERT_TRUE(xsi_.AddUser("u0", "pw0"));
        SetAccount(0, "http", "127.0.0.1", std::to_string(xsi_.Port()), "u0", "pw0");
    }
    void TearDown() override {
        xsi_.Stop();
        XsiTest::TearDown();
    }
    // Runs one command to its end.
    std::shared_ptr<CmdLog> Run(EActionMethod method, const std::string& suffix, const char* body = "") {
        // The request layer deletes the command, so the log is shared and can still be read
        // afterwards. Success or failure, one callback and one deletion are expected.
        auto log = std::make_shared<CmdLog>();
        EXPECT_EQ(1, Do(new TestCmd(method, suffix, log, body)));
        host::RunUntilIdle();
        EXPECT_EQ(1, log->calls);
        EXPECT_EQ(1, log->deleted);
        return log;
    }
    XsiServer xsi_;
};

TEST_F(XsiHelperPeersTest, MethodsBodiesAndCredentialsReachTheServerAsSent) {
    auto get = Run(XSI_METHOD_GET, "echo/get");
    ASSERT_EQ(1u, get->answers.size());
    EXPECT_NE(std::string::npos, get->answers[0].find("\"below\": \"echo/get\""));
    // HTTP Basic sends user, colon and password in Base64, so this value follows from the account
    // written in SetUp.
    EXPECT_EQ("Basic dTA6cHcw", xsi_.Field(-1, "header.Authorization"));

    // The lone byte 0xE9 is a letter in ISO-8859-1 but not valid UTF-8, so any re-encoding on the
    // way would change the body.
    const char body[] = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<x>\xe9</x>\n";
    for (EActionMethod method : {XSI_METHOD_PUT, XSI_METHOD_POST}) {
        auto log = std::make_shared<CmdLog>();
        auto* cmd = new TestCmd(method, "echo/body", log, body);
        cmd->SetCharset("ISO-8859-1");
        EXPECT_EQ(1, Do(cmd));
        host::RunUntilIdle();
        ASSERT_EQ(1u, log->answers.size());
        // For PUT this is the command's own body handed back, so it proves nothing about the wire;
        // the Base64 check below does.
        EXPECT_EQ(body, log->answers[0]);
        EXPECT_EQ(method == XSI_METHOD_PUT ? "PUT" : "POST", xsi_.Field(-1, "method"));
        EXPECT_EQ("application/xml;charset=ISO-8859-1", xsi_.Field(-1, "header.Content-Type"));
        EXPECT_EQ(xsi_.Control("{\"op\":\"field\",\"index\":-1,\"field\":\"bodyBase64\"}"),
                  "PD94bWwgdmVyc2lvbj0iMS4wIiBlbmNvZGluZz0iSVNPLTg4NTktMSI/Pgo8eD7pPC94Pgo=");
    }
    Run(XSI_METHOD_DELETE, "echo/gone");
    EXPECT_EQ("DELETE", xsi_.Field(-1, "method"));
    EXPECT_EQ("", xsi_.Field(-1, "body"));
    EXPECT_FALSE(plat_fs::Exists("null"));

    SetAccount(0, "http", "127.0.0.1", std::to_string(xsi_.Port()), "u0", "wrong");
    EXPECT_EQ(std::vector<int>{401}, Run(XSI_METHOD_GET, "calls")->errors);
    ASSERT_TRUE(xsi_.AddUser("Aladdin", "open sesame"));
    SetAccount(0, "http", "127.0.0.1", std::to_string(xsi_.Port()), "Aladdin", "open sesame");
    Run(XSI_METHOD_GET, "echo");
    EXPECT_EQ("Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==", xsi_.Field(-1, "header.Authorization"));
    ASSERT_TRUE(xsi_.Answer("GET", "calls", 403, "", 1));
    auto forbidden = Run(XSI_METHOD_GET, "calls");
    ASSERT_EQ(std::vector<int>{403}, forbidden->errors);
    std::string text;
    // Never passed to Do, so the test deletes it itself. It still needs a log, because the
    // destructor counts into it.
    CXSIActionCmdBase* probe = new TestCmd(XSI_METHOD_GET, "", std::make_shared<CmdLog>());
    probe->GetFailCodeString(text, NS_TA::TaskActionErrorType(403));
    EXPECT_EQ("Forbidden", text);
    probe->GetFailCodeString(text, NS_TA::TaskActionErrorType(401));
    EXPECT_EQ("auth error", text);
    delete probe;
}

TEST_F(XsiHelperPeersTest, HttpsWithAConfiguredPort) {
    // The process id keeps test runs in parallel from sharing a certificate directory.
    const std::string dir = std::string(LOGIC_TEST_ROOTS) + "/xsi-helper-certs-" + std::to_string(getpid());
    host::peers::TestCerts certs;
    ASSERT_TRUE(host::peers::MakeTestCerts(dir, certs));
    // The CA must be in place before the request, or the client could not verify the server's
    // certificate.
    ASSERT_TRUE(host::peers::InstallCa(certs.ca, HostPath("/config/certs/phoneca")));
    XsiServer tls;
    ASSERT_TRUE(tls.Start(certs.ipCert, certs.ipKey));
    ASSERT_TRUE(tls.AddUser("u0", "pw0"));
    ASSERT_TRUE(tls.AddCall("u0", "c1", "tel:1"));
    // The slash after the host must be dropped before the port is appended, or the URL would have
    // the port in its path.
    SetAccount(0, "https", "127.0.0.1/", std::to_string(tls.Port()), "u0", "pw0");
    auto log = Run(XSI_METHOD_GET, "calls");
    ASSERT_EQ(1u, log->answers.size());
    EXPECT_NE(std::string::npos, log->answers[0].find("<callId>c1</callId>"));
    tls.Stop();
    std::error_code ec;
    // The overload with an error code does not throw if the cleanup fails.
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
