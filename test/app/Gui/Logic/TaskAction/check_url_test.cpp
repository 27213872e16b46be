// The URL check against a scripted loopback HTTP server (real sockets, real time).
#include <chrono>
#include <cstring>

#include "LoadUrl.h"
#include "http_server.h"
#include "taskaction_test_support.h"

using host::peers::HttpServer;

namespace {

class CheckUrlTest : public tatest::TaskActionTest {
protected:
    void SetUp() override {
        TaskActionTest::SetUp();
        ASSERT_TRUE(server_.Start());
    }
    void TearDown() override {
        server_.Stop();
        NS_TA::Load_URL::SetSelectTimeoutForTest(5);
        TaskActionTest::TearDown();
    }
    // Runs a check of the URL on this thread and answers its error type.
    NS_TA::TaskActionErrorType Check(const std::string& url) {
        NS_TA::CNetworkFileAction* a = TaskAction_CreateNetworkFileAction("/tmp/check", url.c_str());
        a->SetCheckUrl(true);
        EXPECT_TRUE(TaskAction_ExecAction(a)) << url;
        NS_TA::TaskActionErrorType e = a->GetTaskActionErrorType();
        TaskAction_DestroyNetworkFileAction(a);
        return e;
    }
    static std::string Ok200(const std::string& body) {
        return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    HttpServer server_;
};

TEST_F(CheckUrlTest, TheRequestIsAPlainGetOfThePathAfterTheFirstSlash) {
    server_.Push(Ok200("OK"));
    EXPECT_EQ(NS_TA::TA_OK, Check(server_.Url("/dss/key?line=1&x=%20")));
    strcpy(NS_TA::http_user_agent, "Desk Phone 1.0");
    server_.Push(Ok200("OK"));
    EXPECT_EQ(NS_TA::TA_OK, Check(server_.Url("")));
    NS_TA::http_user_agent[0] = 0;
    auto requests = server_.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("GET /dss/key?line=1&x=%20 HTTP/1.0\r\nUser-Agent: \r\nHost: 127.0.0.1\r\nAccept: */*\r\n"
              "Connection: Keep-Alive\r\n\r\n",
              requests[0]);
    EXPECT_EQ("GET / HTTP/1.0\r\nUser-Agent: Desk Phone 1.0\r\nHost: 127.0.0.1\r\nAccept: */*\r\n"
              "Connection: Keep-Alive\r\n\r\n",
              requests[1]);
}

TEST_F(CheckUrlTest, TheAnswerGivesTheVerdict) {
    struct {
        std::string answer;
        NS_TA::TaskActionErrorType error;
        const char* what;
    } rows[] = {
        {Ok200("OK"), NS_TA::TA_OK, "OK"},
        {Ok200("NOK"), NS_TA::TA_URL_CHECK_NOK, "NOK"},
        {Ok200("\xEF\xBB\xBFOK"), NS_TA::TA_OK, "OK after a byte-order mark"},
        {Ok200("\xEF\xBB\xBFNOK"), NS_TA::TA_URL_CHECK_NOK, "NOK after a byte-order mark"},
        {Ok200("ok"), NS_TA::TA_URL_CHECK_UNKNOWN_ANSWER, "lower case"},
        {Ok200("OK\r\n"), NS_TA::TA_URL_CHECK_UNKNOWN_ANSWER, "OK and a line end"},
        {Ok200("maybe"), NS_TA::TA_URL_CHECK_UNKNOWN_ANSWER, "another word"},
        {"HTTP/1.1 200 OK\r\nCONTENT-LENGTH: 2\r\nContent-Type: text/plain\r\n\r\nOK", NS_TA::TA_OK,
         "HTTP/1.1, header names in any case"},
        {"HTTP/1.0 404 Not Found\r\nContent-Length: 2\r\n\r\nOK", NS_TA::TA_URL_CHECK_FAILED, "404"},
        {"HTTP/1.0 200 OK\r\n\r\nOK", NS_TA::TA_URL_CHECK_FAILED, "no Content-Length"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", NS_TA::TA_URL_CHECK_FAILED, "empty 200"},
        {"HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\nOK", NS_TA::TA_URL_CHECK_FAILED, "negative length"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nOK", NS_TA::TA_URL_CHECK_FAILED, "short body, closed"},
        {"SIP/2.0 200 OK\r\n\r\n", NS_TA::TA_URL_CHECK_FAILED, "not HTTP"},
        {"", NS_TA::TA_URL_CHECK_FAILED, "closed without an answer"},
        {"HTTP/1.0 200 OK\r\nX: " + std::string(2000, 'x') + "\r\nContent-Length: 2\r\n\r\nOK", NS_TA::TA_OK,
         "an over-long header line"},
    };
    for (auto& r : rows) {
        server_.Push(r.answer);
        EXPECT_EQ(r.error, Check(server_.Url("/k"))) << r.what;
    }
    EXPECT_EQ((int)(sizeof rows / sizeof rows[0]), server_.Connections());
}

TEST_F(CheckUrlTest, AHugeContentLengthIsNeitherAllocatedNorRead) {
    // The server holds the connection open: a client that waited for the body would time out.
    server_.Push("HTTP/1.0 200 OK\r\nContent-Length: 2000000000\r\n\r\nOK", 8000);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(NS_TA::TA_URL_CHECK_UNKNOWN_ANSWER, Check(server_.Url("/k")));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

TEST_F(CheckUrlTest, ThreeEmptyWaitsInARowTimeTheBodyOutAndDataStartsTheCountAgain) {
    NS_TA::Load_URL::SetSelectTimeoutForTest(1);
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\n";
    HttpServer::Answer stalled;
    stalled.pieces = {{0, head}};
    stalled.holdMs = 6000;
    server_.Push(stalled);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(NS_TA::TA_URL_CHECK_TIMEOUT, Check(server_.Url("/k")));
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(2900));
    EXPECT_LT(took, std::chrono::milliseconds(5500));

    // Two empty waits, a byte, two empty waits, a byte: never three in a row.
    HttpServer::Answer slow;
    slow.pieces = {{0, head}, {2300, "O"}, {2300, "K"}};
    server_.Push(slow);
    EXPECT_EQ(NS_TA::TA_OK, Check(server_.Url("/k")));
}

// The header shares the body's budget (three empty waits of the select
// time-out, here 1 s) however its lines trickle in, and holds 8 KiB at most.
TEST_F(CheckUrlTest, TheWholeHeaderIsBoundedInTimeAndSize) {
    NS_TA::Load_URL::SetSelectTimeoutForTest(1);
    HttpServer::Answer trickle;
    trickle.pieces = {{0, "HTTP/1.0 200 OK\r\n"}};
    for (int i = 0; i < 40; ++i) trickle.pieces.push_back({500, "X-Line-" + std::to_string(i) + ": 1\r\n"});
    HttpServer::Answer huge;
    huge.pieces = {{0, "HTTP/1.0 200 OK\r\n"}};
    for (int i = 0; i < 100; ++i)
        huge.pieces.push_back({0, "X-Line-" + std::to_string(i) + ": " + std::string(90, 'h') + "\r\n"});
    huge.pieces.push_back({0, "Content-Length: 2\r\n\r\nOK"});
    huge.holdMs = 3000;
    // The trickle fails on its time; the large header on its size (a valid
    // "OK" follows it, so nothing else would fail the check).
    server_.Push(trickle);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(NS_TA::TA_URL_CHECK_FAILED, Check(server_.Url("/k")));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4000) * host::TimeFactor());
    server_.Push(huge);
    EXPECT_EQ(NS_TA::TA_URL_CHECK_FAILED, Check(server_.Url("/k")));
    // Just under the limit still passes.
    HttpServer::Answer fits;
    fits.pieces = {
        {0, "HTTP/1.0 200 OK\r\n" + std::string(8000, 'a') + ": 1\r\nContent-Length: 2\r\n\r\nOK"}};
    server_.Push(fits);
    EXPECT_EQ(NS_TA::TA_OK, Check(server_.Url("/k")));
}

TEST_F(CheckUrlTest, BadUrlsAreRefusedWithoutAConnection) {
    std::string base = server_.Url("/");
    const std::string rows[] = {
        base + std::string(261 - base.size(), 'a'),  // one more than a check takes
        base + "a b",
        base + "a\r\nHost: evil",
        base + "a\x01",
        base + "a\x7f",
        "HTTP://127.0.0.1:" + std::to_string(server_.Port()) + "/",
        "https://127.0.0.1:" + std::to_string(server_.Port()) + "/",
        "http://127.0.0.1:" + std::to_string(server_.Port()) + "x/",
        "",
    };
    for (const std::string& url : rows) EXPECT_EQ(NS_TA::TA_URL_CHECK_FAILED, Check(url)) << url;
    EXPECT_EQ(0, server_.Connections());
    // The longest URL a check takes is checked as it is.
    server_.Push(Ok200("OK"));
    std::string longest = base + std::string(260 - base.size(), 'a');
    EXPECT_EQ(NS_TA::TA_OK, Check(longest));
    ASSERT_EQ(1u, server_.Requests().size());
    EXPECT_NE(std::string::npos, server_.Requests()[0].find(longest.substr(base.size() - 1) + " HTTP/1.0\r\n"));
}

TEST_F(CheckUrlTest, NoServerFailsTheCheck) {
    int port = server_.Port();
    server_.Stop();
    EXPECT_EQ(NS_TA::TA_URL_CHECK_FAILED, Check("http://127.0.0.1:" + std::to_string(port) + "/k"));
}

TEST_F(CheckUrlTest, ABookIsSavedWholeOrNotAtAll) {
    WriteFile("/config/data/book.xml", "old");
    struct {
        std::string answer;
        int result;
        std::string after;
    } rows[] = {
        {Ok200("<book/>"), 1, "<book/>"},
        {Ok200(std::string(1024 * 1024 + 1, 'x')), 0, "<book/>"},
        {"HTTP/1.0 404 Not Found\r\nContent-Length: 1\r\n\r\nx", 0, "<book/>"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\nshort", 0, "<book/>"},
    };
    for (auto& r : rows) {
        server_.Push(r.answer);
        NS_TA::Load_URL client;
        std::string url = server_.Url("/book.xml"), path = "/config/data/book.xml";
        EXPECT_EQ(r.result, client.http_Save_Remote_Book(&path[0], &url[0]));
        EXPECT_EQ(r.after, ReadFile("/config/data/book.xml"));
    }
}

}  // namespace
