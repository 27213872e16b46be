// The XSI test server on loopback, reached through network file actions: its
// checks of credentials, users and bodies, and the URL encoders decoded by its
// own (independent) decoder.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "LoadUrl.h"
#include "daemons.h"
#include "taskaction_test_support.h"
#include "test_certs.h"

using host::peers::XsiServer;

namespace {

const char kPrefix[] = "/com.broadsoft.xsi-actions/v2.0/user/";

// Each test gets its own server on loopback with the user u0, so request counts and parked calls
// do not carry over between tests.
class XsiServerTest : public tatest::TaskActionTest {
protected:
    void SetUp() override {
        TaskActionTest::SetUp();
        ASSERT_TRUE(xsi_.Start());
        ASSERT_TRUE(xsi_.AddUser("u0", "pw0"));
    }
    void TearDown() override {
        xsi_.Stop();
        TaskActionTest::TearDown();
    }
    std::string Url(const std::string& below, const std::string& user = "u0", const std::string& scheme = "http") {
        return scheme + "://127.0.0.1:" + std::to_string(xsi_.Port()) + kPrefix + user + "/" + below;
    }
    enum Method { kGet, kPut, kPost, kDelete };
    // A synchronous request; its error type, and the file's content after it.
    int Run(Method method, const std::string& url, const std::string& user = "u0", const std::string& password = "pw0",
            const std::string& path = "/tmp/xsi.xml", std::string* content = nullptr) {
        // The path is the local file: a GET saves its answer there, while a PUT or POST takes its
        // body from it.
        NS_TA::CNetworkFileAction* a = TaskAction_CreateNetworkFileAction(path.c_str(), url.c_str());
        a->SetUsername(user);
        a->SetPassword(password);
        // There is no setter for POST; it is what remains when read, put and delete are all false.
        a->SetRead(method == kGet);
        a->SetPut(method == kPut);
        a->SetDelete(method == kDelete);
        TaskAction_ExecAction(a);
        // The error type is 0 on success and otherwise the HTTP status when the server refused,
        // for instance 401 or 404. It is read before the action is destroyed.
        const int error = a->GetTaskActionErrorType();
        if (content) *content = a->GetFileContent();
        TaskAction_DestroyNetworkFileAction(a);
        return error;
    }
    XsiServer xsi_;
};

TEST_F(XsiServerTest, EncodedComponentsComeBackByteForByteFromTheServersDecoder) {
    const char* values[] = {"a b", "a&b=c", "100%", "+1 555", "user@host", "M\xc3\xbcller", "../x", "?#", "plain-1.x_~"};
    for (const std::string value : values) {
        // Each value is also registered as a user, so it has to survive as a path segment and as a
        // login name as well.
        xsi_.AddUser(value, "pw");
        // User information holds only unreserved characters, so the path decoder reads it too.
        const std::string url = Url("echo/" + NS_TA::UrlEncodePathSegment(value) + "/" +
                                        NS_TA::UrlEncodeUserInfo(value) + "?v=" + NS_TA::UrlEncodeQueryValue(value) +
                                        "&w=1",
                                    NS_TA::UrlEncodePathSegment(value));
        EXPECT_EQ(0, Run(kGet, url, value, "pw")) << value;
        EXPECT_EQ("echo/" + value + "/" + value, xsi_.Field(-1, "below")) << value;
        EXPECT_EQ(value, xsi_.Field(-1, "query.v")) << value;
        // The second parameter arrives intact only if the value before it kept its "&" and "#"
        // escaped; a bare "#" would end the query there.
        EXPECT_EQ("1", xsi_.Field(-1, "query.w")) << value;
        EXPECT_EQ(value, xsi_.Field(-1, "user")) << value;
    }
    // Field(-1, ...) reads the latest request, so these two checks rely on the plain value being
    // the last in the list. It has nothing to escape, and the raw text equals what was put
    // together.
    EXPECT_EQ(std::string(kPrefix) + "plain-1.x_~/echo/plain-1.x_~/plain-1.x_~", xsi_.Field(-1, "rawPath"));
    EXPECT_EQ("v=plain-1.x_~&w=1", xsi_.Field(-1, "rawQuery"));
}

TEST_F(XsiServerTest, CredentialsAndTheUserOfThePathAreChecked) {
    ASSERT_TRUE(xsi_.AddUser("Aladdin", "open sesame"));
    EXPECT_EQ(0, Run(kGet, Url("echo", "Aladdin"), "Aladdin", "open sesame"));
    // The example credentials of RFC 7617.
    EXPECT_EQ("Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==", xsi_.Field(-1, "header.Authorization"));
    EXPECT_EQ("Aladdin", xsi_.Field(-1, "user"));
    std::string content;
    EXPECT_EQ(401, Run(kGet, Url("calls"), "u0", "wrong", "/tmp/xsi.xml", &content));
    EXPECT_EQ("credentials", xsi_.Field(-1, "reason"));
    EXPECT_EQ(401, Run(kGet, Url("calls"), "", ""));
    // The credentials of u0 are valid here but the path belongs to Aladdin, hence 403 and not the
    // 401 of a failed login.
    EXPECT_EQ(403, Run(kGet, Url("calls", "Aladdin")));
    EXPECT_EQ("403", xsi_.Field(-1, "status"));
}

TEST_F(XsiServerTest, CallsAreServedParkedAndRetrievedWithValidatedBodies) {
    ASSERT_TRUE(xsi_.AddCall("u0", "c1", "tel:+5551234"));
    std::string content;
    EXPECT_EQ(0, Run(kGet, Url("calls"), "u0", "pw0", "/tmp/xsi.xml", &content));
    EXPECT_NE(std::string::npos, content.find("<call><callId>c1</callId>"));
    EXPECT_EQ(0, Run(kGet, Url("calls/c1"), "u0", "pw0", "/tmp/xsi.xml", &content));
    EXPECT_NE(std::string::npos, content.find("<remoteParty><userDN>tel:+5551234</userDN></remoteParty>"));
    EXPECT_EQ(404, Run(kGet, Url("calls/c9")));
    // This test does not write /tmp/none.xml, so the PUT goes out without content of its own; the
    // address in the query says where to park.
    EXPECT_EQ(0, Run(kPut, Url("calls/c1/Park?address=4001"), "u0", "pw0", "/tmp/none.xml"));
    EXPECT_NE(std::string::npos, xsi_.Control("{\"op\":\"state\",\"user\":\"u0\"}").find("\"4001\""));

    // The first four bodies each break one rule: the encoding, the order of the children, the
    // namespace, the missing declaration. The good one has to come last, because it retrieves the
    // parked call; the refused ones leave it parked for the next row. Its indentation and the
    // space in the empty tag show that layout does not matter.
    struct Row {
        const char* body;
        int error;
        const char* reason;
    } rows[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<CallStartInfo xmlns=\"http://schema.broadsoft.com/xsi\">"
         "<callid>4001</callid><externalTrackingId/></CallStartInfo>",
         400, "declaration encoding"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CallStartInfo xmlns=\"http://schema.broadsoft.com/xsi\">"
         "<externalTrackingId/><callid>4001</callid></CallStartInfo>",
         400, "children"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CallStartInfo><callid>4001</callid>"
         "<externalTrackingId/></CallStartInfo>",
         400, "namespace"},
        {"<CallStartInfo xmlns=\"http://schema.broadsoft.com/xsi\"/>", 400, "declaration"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CallStartInfo xmlns=\"http://schema.broadsoft.com/xsi\">\n"
         "\t<callid>4001</callid>\n\t<externalTrackingId />\n</CallStartInfo>\n",
         0, ""},
    };
    for (auto& r : rows) {
        WriteFile("/tmp/body.xml", r.body);
        EXPECT_EQ(r.error, Run(kPost, Url("calls/parkretrieve?address=4001"), "u0", "pw0", "/tmp/body.xml")) << r.body;
        EXPECT_NE(std::string::npos, xsi_.Field(-1, "reason").find(r.reason)) << xsi_.Field(-1, "reason");
    }
    EXPECT_EQ("4001", xsi_.Field(-1, "query.address"));
    // Retrieved: nothing is parked there any more.
    EXPECT_EQ(404, Run(kPost, Url("calls/parkretrieve?address=4001"), "u0", "pw0", "/tmp/body.xml"));
}

TEST_F(XsiServerTest, ScriptedAnswersAndDeletesCarryNoBody) {
    // The scripted answer holds for one request: the first GET gets the 500, the second the
    // regular list.
    ASSERT_TRUE(xsi_.Answer("GET", "calls", 500, "<broken", 1));
    std::string content;
    EXPECT_EQ(500, Run(kGet, Url("calls")));
    EXPECT_EQ(0, Run(kGet, Url("calls"), "u0", "pw0", "/tmp/xsi.xml", &content));
    EXPECT_NE(std::string::npos, content.find("<Calls xmlns=\"http://schema.broadsoft.com/xsi\">"));
    EXPECT_EQ(0, Run(kDelete, Url("echo/x"), "u0", "pw0", "null"));
    EXPECT_EQ("DELETE", xsi_.Field(-1, "method"));
    EXPECT_EQ("", xsi_.Field(-1, "body"));
    // Two GETs and one DELETE were counted; the request answered from the script is among them.
    EXPECT_EQ(3, xsi_.RequestCount());
}

TEST_F(XsiServerTest, OverTlsTheXsiRoutesAnswerAndControlStaysInTheClear) {
    // The process id keeps test processes that run at the same time out of each other's
    // certificates.
    const std::string dir = std::string(LOGIC_TEST_ROOTS) + "/xsi-certs-" + std::to_string(getpid());
    host::peers::TestCerts certs;
    ASSERT_TRUE(host::peers::MakeTestCerts(dir, certs));
    // The CA has to be in the phone's own directory before the first request, or the client would
    // have no ground to accept the server's certificate.
    ASSERT_TRUE(host::peers::InstallCa(certs.ca, HostPath("/config/certs/phoneca")));
    XsiServer tls;
    ASSERT_TRUE(tls.Start(certs.ipCert, certs.ipKey));
    // Users and calls are set up over the control channel, which works without TLS even on a
    // server started with a certificate.
    ASSERT_TRUE(tls.AddUser("u0", "pw0"));
    ASSERT_TRUE(tls.AddCall("u0", "c1", "tel:1"));
    const std::string base = "://127.0.0.1:" + std::to_string(tls.Port()) + kPrefix + "u0/calls";
    std::string content;
    EXPECT_EQ(0, Run(kGet, "https" + base, "u0", "pw0", "/tmp/xsi.xml", &content));
    EXPECT_NE(std::string::npos, content.find("<callId>c1</callId>"));
    // Plain HTTP on the TLS port has to fail before it becomes a request, so the count below stays
    // at the one made over https.
    EXPECT_NE(0, Run(kGet, "http" + base));
    EXPECT_EQ(1, tls.RequestCount());
    tls.Stop();
    std::error_code ec;
    // The overload with an error code does not throw, so a failed clean-up leaves the test's
    // result alone.
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
