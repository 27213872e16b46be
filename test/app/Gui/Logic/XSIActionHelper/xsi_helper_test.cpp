// The XSI request layer over the scripted download backend: URLs, the
// failure paths, drops, network loss and the temporary file names.
#include <string>

#include "host/device_state.h"
#include "host/download.h"
#include "xsi_test_support.h"

using xsitest::CmdLog;
using xsitest::TestCmd;

namespace {

// Drives the request layer with queued download answers instead of a server, so each outcome can
// be chosen in advance. A test queues answers with Ok or Push, hands commands to Do or
// XSIActionHelper_DoAction, and lets host::RunUntilIdle carry them out. Callbacks and deletions
// add up in a CmdLog, often one shared by several commands. Cancels and the network message have
// to come before the queue is run, while the requests are still pending.
class XsiHelperTest : public xsitest::XsiTest {
protected:
    void SetUp() override {
        XsiTest::SetUp();
        host::download::UseScripted(true);
        SetAccount(0, "http", "xsi.test", "8080", "u0", "pw0");
    }
    static void Ok(const std::string& body = "<ok/>") { host::download::Push({0, 0, "", body, ""}); }
    std::shared_ptr<CmdLog> log_ = std::make_shared<CmdLog>();
};

// An empty port or "0" becomes 443 for https and 80 for http. One trailing slash or backslash is
// cut from the host, so "xsi.test//" keeps one, and the user is percent-encoded: "a b/c" gives
// "a%20b%2Fc".
TEST_F(XsiHelperTest, UrlsComeFromTheAccountAtEveryRequest) {
    struct Row {
        const char *type, *host, *port, *user, *url;
    } rows[] = {
        {"http", "xsi.test", "8080", "u0", "http://xsi.test:8080/com.broadsoft.xsi-actions/v2.0/user/u0/calls"},
        {"https", "xsi.test/", "", "u0", "https://xsi.test:443/com.broadsoft.xsi-actions/v2.0/user/u0/calls"},
        {"https", "xsi.test", "0", "u0", "https://xsi.test:443/com.broadsoft.xsi-actions/v2.0/user/u0/calls"},
        {"http", "xsi.test\\", "", "u0", "http://xsi.test:80/com.broadsoft.xsi-actions/v2.0/user/u0/calls"},
        {"http", "xsi.test//", "0", "u0", "http://xsi.test/:80/com.broadsoft.xsi-actions/v2.0/user/u0/calls"},
        {"https", "10.0.0.1", "8443", "a b/c", "https://10.0.0.1:8443/com.broadsoft.xsi-actions/v2.0/user/a%20b%2Fc/calls"},
    };
    for (auto& r : rows) {
        SetAccount(0, r.type, r.host, r.port, r.user, "pw0");
        // Sets different user data before each request; the URL must still come from the account's
        // configuration.
        XSIActionHelper_SetUserInfo("other", "x", "http://elsewhere", 1);
        Ok();
        EXPECT_EQ(1, Do(new TestCmd(XSI_METHOD_GET, "calls", log_)));
        host::RunUntilIdle();
        EXPECT_SEEN(std::string("http GET url=\"") + r.url + "\" *") << r.url;
    }
    // The log is shared by the six rows, so six means one callback and one deletion per row.
    EXPECT_EQ(6, log_->calls);
    EXPECT_EQ(6, log_->deleted);
    // The password must not show up in any recorded line, the request lines included.
    for (const std::string& line : host::testkit::Lines()) EXPECT_EQ(std::string::npos, line.find("pw0")) << line;
}

TEST_F(XsiHelperTest, EveryCommandGetsOneCallAndIsDeletedOnce) {
    // Answers are taken in the order they were queued: this failure goes to the GET, the Ok below
    // to the PUT.
    host::download::Push({-1, -11, "auth", "", ""});
    EXPECT_EQ(1, Do(new TestCmd(XSI_METHOD_GET, "calls", log_)));
    Ok();
    EXPECT_EQ(1, Do(new TestCmd(XSI_METHOD_PUT, "services/x", log_, "<put/>")));
    host::RunUntilIdle();
    ASSERT_EQ(std::vector<int>{401}, log_->errors);
    // A successful PUT hands the command its own body.
    ASSERT_EQ(std::vector<std::string>{"<put/>"}, log_->answers);

    // An unknown method or account -1 returns 2 with error 80. A null body makes the command fail
    // to save its request, which returns 3 with error 80, and a network that is not ready returns
    // 3 with error 41. Refused or not, the command gets its error once and is deleted.
    struct Row {
        EActionMethod method;
        const char* body;
        bool ready;
        int line, result, error;
    } rows[] = {
        {XSI_METHOD_NONE, "", true, 0, 2, 80},   {static_cast<EActionMethod>(7), "", true, 0, 2, 80},
        {XSI_METHOD_GET, nullptr, true, 0, 3, 80}, {XSI_METHOD_GET, "", false, 0, 3, 41},
        {XSI_METHOD_GET, "", true, -1, 2, 80},
    };
    for (auto& r : rows) {
        auto log = std::make_shared<CmdLog>();
        host::device::SetNetworkReady(r.ready);
        EXPECT_EQ(r.result, Do(new TestCmd(r.method, "calls", log, r.body), "", r.line));
        host::RunUntilIdle();
        EXPECT_EQ(std::vector<int>{r.error}, log->errors) << r.method;
        EXPECT_EQ(1, log->deleted);
        host::device::SetNetworkReady(true);
    }
    // With no command there is nobody to call back, so only the return value tells of the refusal.
    EXPECT_EQ(2, Do(nullptr));
    EXPECT_EQ(0, host::download::Pending());
    // Account -1 has to be refused before a configuration key is built from it.
    EXPECT_FALSE(host::testkit::Seen("config * AccountBroadsoftXSIUserID@-1*"));
    EXPECT_FALSE(plat_fs::Exists("/tmp/xsiaction_cmd0"));
}

TEST_F(XsiHelperTest, DroppedRequestsNeverReachTheirCommands) {
    auto kept = std::make_shared<CmdLog>();
    // One answer for each of the six commands a to f, so a missing callback cannot be put down to
    // a missing answer.
    for (int i = 0; i < 6; ++i) Ok();
    int idA = 0, idB = 0, idC = 0;
    XSIActionHelper_DoAction(new TestCmd(XSI_METHOD_GET, "a", log_), "grp", idA, 0);
    XSIActionHelper_DoAction(new TestCmd(XSI_METHOD_GET, "b", log_), "grp", idB, 0);
    // Group names are case-sensitive: "Grp" survives the cancel of "grp". The next call overwrites
    // idC, so the later cancel by id drops d and leaves c alone.
    XSIActionHelper_DoAction(new TestCmd(XSI_METHOD_GET, "c", kept), "Grp", idC, 0);
    XSIActionHelper_DoAction(new TestCmd(XSI_METHOD_GET, "d", log_), "", idC, 0);
    int idE = 0;
    XSIActionHelper_DoAction(new TestCmd(XSI_METHOD_DELETE, "e", log_), "", idE, 0);
    XSIActionHelper_CancelGroupRequest("grp");
    XSIActionHelper_CancelGroupRequest("none");
    XSIActionHelper_CancelSpecificRequest(idC);
    XSIActionHelper_CancelSpecificRequest(idE);
    // Checked before the queue runs: cancelling deletes a, b, d and e at once, without a callback.
    EXPECT_EQ(4, log_->deleted);
    host::RunUntilIdle();
    EXPECT_EQ(0, log_->calls);
    EXPECT_EQ(1, kept->calls);
    XSIActionHelper_DoAction(new TestCmd(XSI_METHOD_GET, "f", log_), "", idA, 0);
    XSIActionHelper_CancelAllRequest();
    host::RunUntilIdle();
    EXPECT_EQ(0, log_->calls);
    EXPECT_EQ(5, log_->deleted);
    EXPECT_FALSE(plat_fs::Exists("/tmp/xsiaction_cmd0"));
    EXPECT_FALSE(plat_fs::Exists("null"));
}

TEST_F(XsiHelperTest, NetworkLossFailsEveryPendingRequestOnce) {
    Ok();
    Ok();
    Do(new TestCmd(XSI_METHOD_GET, "a", log_));
    Do(new TestCmd(XSI_METHOD_POST, "b", log_, "<b/>"));
    // The same message with 1 must not fail anything; with 0 the pending requests get 41, the code
    // also given when the network is not ready at the start.
    host::Post("app_Dalmor", 0x1000C, 1, 0);
    EXPECT_EQ(0, log_->calls);
    host::Post("app_Dalmor", 0x1000C, 0, 0);
    host::RunUntilIdle();
    EXPECT_EQ((std::vector<int>{41, 41}), log_->errors);
    EXPECT_EQ(2, log_->deleted);
    // The temporary files of failed requests have to be gone too, including the one with the POST
    // body.
    std::vector<std::string> names;
    plat_fs::ListDir("/tmp", names);
    for (const auto& n : names) EXPECT_EQ(std::string::npos, n.find("xsiaction_cmd")) << n;
}

// All 25 requests are pending together with distinct contents, so two sharing a temporary name
// would show up as a wrong answer. Odd numbers are GETs and get the queued answer, 3 giving n="3"
// in an answer element; even ones are PUTs and get their own body back.
TEST_F(XsiHelperTest, NamesInFlightAreNeverReused) {
    std::vector<std::shared_ptr<CmdLog>> logs;
    for (int i = 0; i < 25; ++i) {
        logs.push_back(std::make_shared<CmdLog>());
        // Queued for the PUTs as well, which keeps the answers in step with i.
        Ok("<answer n=\"" + std::to_string(i) + "\"/>");
        const std::string body = "<body n=\"" + std::to_string(i) + "\"/>";
        EXPECT_EQ(1, Do(new TestCmd(i % 2 ? XSI_METHOD_GET : XSI_METHOD_PUT, "s" + std::to_string(i), logs.back(),
                                    body.c_str())));
    }
    host::RunUntilIdle();
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(1u, logs[i]->answers.size()) << i;
        EXPECT_EQ(i % 2 ? "<answer n=\"" + std::to_string(i) + "\"/>" : "<body n=\"" + std::to_string(i) + "\"/>",
                  logs[i]->answers[0]);
    }
    std::vector<std::string> names;
    plat_fs::ListDir("/tmp", names);
    for (const auto& n : names) EXPECT_EQ(std::string::npos, n.find("xsiaction_cmd")) << n;
}

}  // namespace
