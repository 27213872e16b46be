// The browser against a real HTTP server on loopback: objects fetched and
// shown, the configured credentials sent, and HTTPS with the phone's trust
// folder.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "TaskActionThread.h"
#include "XmlBrowserManager.h"
#include "XmlElements.h"
#include "config/config_parser.h"
#include "host_test.h"
#include "http_server.h"
#include "test_certs.h"
#include "xml_test_support.h"
#include "xmlbrowser_api.h"

using host::testkit::CountSeen;
using host::testkit::Seen;

using xbtest::TopId;
using xbtest::TopType;

namespace {

const char kMenu[] =
    "<TavrionIPPhoneTextMenu><Title>M</Title>"
    "<MenuItem><Prompt>A</Prompt><URI>%NEXT%</URI></MenuItem>"
    "</TavrionIPPhoneTextMenu>";
const char kScreen[] = "<TavrionIPPhoneTextScreen><Title>T</Title><Text>hello</Text></TavrionIPPhoneTextScreen>";

std::string Ok(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

class BrowserPeers : public host::testkit::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        NS_TA::CTaskActionThreadManager::GetInstance();
        xmlbrowser_Init();
    }
    void TearDown() override {
        xmlbrowser_CancelDownload();
        CElementManager::GetInstance()->DeleteAllElement();
        NS_TA::CTaskActionThreadManager::RemoveInstance();
        server_.Stop();
        if (!certDir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(certDir_, ec);
        }
        HostTest::TearDown();
    }
    static void Enter(const std::string& url, bool exitOthers = true) {
        xmlbrowser_Enter(url.c_str(), exitOthers);
        host::RunUntilIdle();
    }
    host::peers::TestCerts& Certs() {
        if (certDir_.empty()) {
            certDir_ = std::string(LOGIC_TEST_ROOTS) + "/xb-certs-" + std::to_string(getpid());
            EXPECT_TRUE(host::peers::MakeTestCerts(certDir_, certs_));
            EXPECT_TRUE(host::peers::InstallCa(certs_.ca, HostPath("/config/certs/phoneca")));
        }
        return certs_;
    }
    host::peers::HttpServer server_;
    host::peers::TestCerts certs_;
    std::string certDir_;
};

TEST_F(BrowserPeers, AFetchedMenuIsShownAndItsSelectionLoadsTheNextObjectOnTop) {
    ASSERT_TRUE(server_.Start());
    std::string menu = kMenu;
    menu.replace(menu.find("%NEXT%"), 6, server_.Url("/next.xml"));
    server_.Push(Ok(menu));
    server_.Push(Ok(kScreen));
    server_.Push("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");

    Enter(server_.Url("/m.xml"));
    ASSERT_EQ(XMT_TEXTMENU, TopType()) << host::testkit::Transcript();
    const int menuId = TopId();
    EXPECT_SEEN_IN_ORDER("gui UIManager_ReturnToIdle *", "gui XmlBrowserUI_ShowMessage tip=1 ms=0",
                         "gui XmlBrowserUI_DestroyMessage", "gui XmlBrowserUI_UpdateWnd");
    int index = 0;
    EXPECT_TRUE(xmlbrowser_OnAction(menuId, XB_ACTION_SELECT, &index));
    host::RunUntilIdle();
    EXPECT_EQ(XMT_TEXTSCREEN, TopType());
    EXPECT_TRUE(xmlbrowser_OnAction(TopId(), XB_ACTION_EXIT, nullptr));
    EXPECT_EQ(menuId, TopId());

    // A missing object: box 3, the menu still answered.
    const uint64_t mark = host::Mark();
    Enter(server_.Url("/gone.xml"), false);
    EXPECT_TRUE(Seen("gui XmlBrowserUI_ShowMessage tip=3 ms=3000", mark)) << host::testkit::Transcript(mark);
    EXPECT_EQ(menuId, TopId());
    const auto requests = server_.Requests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ(0u, requests[0].rfind("GET /m.xml HTTP/1.1\r\n", 0)) << requests[0];
    EXPECT_EQ(0u, requests[1].rfind("GET /next.xml HTTP/1.1\r\n", 0)) << requests[1];
}

TEST_F(BrowserPeers, TheConfiguredCredentialsGoWithTheRequestAndARefusalShowsBox3) {
    configParser_SetConfigString("XmlBrowserUser", "xbuser");
    configParser_SetConfigString("XmlBrowserPassword", "xbPa55word");
    ASSERT_TRUE(server_.Start());
    server_.Push(Ok(kScreen));
    server_.Push(
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"xb\"\r\nContent-Length: 0\r\n"
        "Connection: close\r\n\r\n");
    Enter(server_.Url("/private.xml"));
    EXPECT_EQ(XMT_TEXTSCREEN, TopType()) << host::testkit::Transcript();
    const int shown = TopId();
    const uint64_t mark = host::Mark();
    Enter(server_.Url("/refused.xml"), false);
    EXPECT_TRUE(Seen("gui XmlBrowserUI_ShowMessage tip=3 ms=3000", mark)) << host::testkit::Transcript(mark);
    EXPECT_EQ(shown, TopId());
    const auto requests = server_.Requests();
    ASSERT_EQ(2u, requests.size());
    // base64("xbuser:xbPa55word"), sent with the first request: the library offers Basic at once.
    for (const std::string& r : requests)
        EXPECT_NE(std::string::npos, r.find("Authorization: Basic eGJ1c2VyOnhiUGE1NXdvcmQ=\r\n")) << r;
    EXPECT_EQ(std::string::npos, host::testkit::Transcript().find("xbPa55word"));
}

TEST_F(BrowserPeers, HttpsShowsAnObjectOnlyFromACertifiedServerOfThatAddress) {
    struct {
        const char* what;
        bool shown;
    } cases[] = {{"the test CA's certificate for 127.0.0.1", true},
                 {"a certificate for another name", false},
                 {"a certificate of an unknown CA", false}};
    for (int i = 0; i < 3; ++i) {
        const auto& c = cases[i];
        host::peers::TestCerts& certs = Certs();
        host::peers::HttpServer tls;
        const std::string& cert = i == 0 ? certs.ipCert : i == 1 ? certs.nameCert : certs.strangerCert;
        const std::string& key = i == 0 ? certs.ipKey : i == 1 ? certs.nameKey : certs.strangerKey;
        ASSERT_TRUE(tls.StartTls(cert, key)) << c.what;
        tls.Push(Ok(kScreen));
        CElementManager::GetInstance()->DeleteAllElement();
        const uint64_t mark = host::Mark();
        Enter(tls.Url("/s.xml"));
        EXPECT_EQ(c.shown ? XMT_TEXTSCREEN : -1, TopType()) << c.what << host::testkit::Transcript(mark);
        EXPECT_EQ(c.shown ? 0 : 1, CountSeen("gui XmlBrowserUI_ShowMessage tip=3 ms=3000", mark)) << c.what;
        tls.Stop();
    }
}

}  // namespace
