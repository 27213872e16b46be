// The download adapter against the download library's scripted backend: the
// set-up, the User-Agent, credentials, URL splitting, uploads and the codes.
#include <string>
#include <vector>

#include "TaskActionDownload.h"
#include "config/hostcfg.h"
#include "download/dl_api.h"
#include "host/device_state.h"
#include "host/download.h"
#include "taskaction_test_support.h"

using host::download::Reply;
using host::testkit::EventMatch;
using host::testkit::Find;
using NS_TA::CTaskActionThreadManager;

namespace {

class DownloadAdapterTest : public tatest::TaskActionTest {
protected:
    void SetUp() override {
        TaskActionTest::SetUp();
        host::download::UseScripted(true);
    }
    // Rendered lines of the download library's calls since mark.
    static std::vector<std::string> HttpLines(uint64_t mark) {
        std::vector<std::string> out;
        for (const host::Event& e : host::EventsSince(mark))
            if (e.kind == host::EvKind::Http) out.push_back(e.Render());
        return out;
    }
    static std::string LastOption(int id, uint64_t mark = 0) {
        auto found = Find(EventMatch::HttpCalled("option").Arg("id", id), mark);
        return found.empty() ? "(none)" : found.back().Arg("value");
    }
    // A synchronous network download; its error type.
    static int Download(const std::string& url, std::string* content = nullptr, std::string* redirect = nullptr,
                        std::string* user = nullptr) {
        NS_TA::CNetworkFileAction* a = TaskAction_CreateNetworkFileAction("/tmp/dl.xml", url.c_str());
        TaskAction_ExecAction(a);
        int error = a->GetTaskActionErrorType();
        if (content) *content = a->GetFileContent();
        if (redirect) a->GetRedirectURL(*redirect);
        if (user) *user = a->GetUserName();
        TaskAction_DestroyNetworkFileAction(a);
        return error;
    }
};

TEST_F(DownloadAdapterTest, ThePoolSetsUpTheLibraryOnceWithEveryOptionInOrder) {
    hostcfg::Set("HttpUserAgent", "Phone $FW_VER");
    hostcfg::Set("PhoneFirmware", "2.1");
    const uint64_t mark = host::Mark();
    CTaskActionThreadManager::GetInstance();
    std::vector<std::string> expected = {
        "http dl_config_init",
        "http dl_log_init target=2 flags=0",
        "http dl_set_log_module_level module=0 level=7",
        "http option id=0 value=\"Phone 2.1\" result=0",
        "http option id=1 value=\"/config/certs/\" result=0",
        "http option id=2 value=\"/config/certs/server/WebServer.pem\" result=0",
        "http option id=11 value=\"/config//certs/phoneca\" result=0",
        "http option id=12 value=\"/config//certs/phonedev/WebServer.pem\" result=0",
        // The host-name check is on unless switched off.
        "http option id=10 value=1 result=0",
        "http option id=3 value=0 result=0",
        "http option id=4 value=0 result=0",
        "http option id=8 value=0 result=0",
        "http option id=5 value=5 result=0",
        "http option id=7 value=5 result=0",
        "http option id=6 value=1048576 result=0",
    };
    for (int row = 0; row < 10; ++row)
        expected.push_back("http option id=9 row=" + std::to_string(row) + " ring=1 text=\"\" result=0");
    EXPECT_EQ(expected, HttpLines(mark));
    // Later users of the pool set nothing up again.
    const uint64_t again = host::Mark();
    CTaskActionThreadManager::GetInstance();
    EXPECT_TRUE(HttpLines(again).empty());
}

TEST_F(DownloadAdapterTest, TheCertificateSwitchesChooseTheTrustFolderAndTheClientCertificate) {
    struct {
        int caCert, devCert;
        const char* trust;
        const char* client;
    } cases[] = {
        {0, 0, "/config//certs/phoneca", "/config//certs/phonedev/WebServer.pem"},
        {2, 1, "/config//certs/ca", "/config//certs/server/WebServer.pem"},
        {1, 2, "/config//certs", "/config//certs"},
        {7, -1, "/config//certs", "/config//certs"},
    };
    for (const auto& c : cases) {
        hostcfg::Set("HttpsCaCert", c.caCert);
        hostcfg::Set("HttpsDevCert", c.devCert);
        const uint64_t mark = host::Mark();
        CTaskActionThreadManager::GetInstance();
        EXPECT_EQ(host::Quote(c.trust), LastOption(11, mark)) << c.caCert;
        EXPECT_EQ(host::Quote(c.client), LastOption(12, mark)) << c.devCert;
        CTaskActionThreadManager::RemoveInstance();
    }
}

TEST_F(DownloadAdapterTest, TheLibraryRefusesSettingsThatWouldAcceptAnyCertificate) {
    int zero = 0, one = 1;
    for (int id : {DL_OPTIONS_SSL_METHOD, DL_OPTIONS_SSL_TRUST}) {
        EXPECT_EQ(0, dl_set_option(id, &zero)) << id;
        EXPECT_NE(0, dl_set_option(id, &one)) << id;
    }
}

TEST_F(DownloadAdapterTest, TheUserAgentTakesTheFirstOccurrenceOfEachVariable) {
    hostcfg::Set("PhoneFirmware", "2.1");
    host::device::SetHardwareVersion("3.0");
    struct {
        const char* tmpl;
        const char* agent;
    } cases[] = {
        {"", ""},
        {"Phone/$FW_VER hw/$HW_VER", "Phone/2.1 hw/3.0"},
        {"$FW_VER-$FW_VER", "2.1-$FW_VER"},
        // The longer name goes first: "$MAC" is a prefix of it.
        {"$MAC_NO_COLON $MAC $MAC", "020000000001 02:00:00:00:00:01 $MAC"},
        {"$MAC $MAC_NO_COLON", "02:00:00:00:00:01 020000000001"},
        // The first "$MAC" may be the start of a second "$MAC_NO_COLON".
        {"$MAC_NO_COLON$MAC_NO_COLON", "02000000000102:00:00:00:00:01_NO_COLON"},
    };
    auto* pool = CTaskActionThreadManager::GetInstance();
    for (const auto& c : cases) {
        hostcfg::Set("HttpUserAgent", c.tmpl);
        const uint64_t mark = host::Mark();
        pool->SetDownloadLibUserAgent();
        EXPECT_EQ(host::Quote(c.agent), LastOption(DL_OPTIONS_USER_AGENT, mark)) << c.tmpl;
    }
}

TEST_F(DownloadAdapterTest, CredentialsInTheUrlMoveIntoTheHelper) {
    struct {
        const char* url;
        bool moved;
        const char* user;
        const char* password;
        const char* after;
    } cases[] = {
        {"http://u:p@h/x", true, "u", "p", "http://h/x"},
        {"ftp://user:pa:ss@h:21/d/f", true, "user", "pa:ss", "ftp://h:21/d/f"},
        {"http://a@b:c@h/x", true, "a@b", "c", "http://h/x"},
        {"http://u:p@h", true, "u", "p", "http://h"},
        {"u:p@h/x", true, "u", "p", "h/x"},
        // Decoded after the split: encoded delimiters are data, invalid escapes stay.
        {"ftp://u:p%40ss@h:21/d/", true, "u", "p@ss", "ftp://h:21/d/"},
        {"http://u%3Ax:p%2Fw%3a%25@h/x", true, "u:x", "p/w:%", "http://h/x"},
        {"http://u:%zz%4@h/x", true, "u", "%zz%4", "http://h/x"},
        {"http://%C3%A9:p%20w@h/x", true, "\xC3\xA9", "p w", "http://h/x"},
        // A user name alone stays in the URL; the action's credentials serve.
        {"http://u@h/x", false, "old", "secret", "http://u@h/x"},
        {"http://h/x?to=a:b@c", false, "old", "secret", "http://h/x?to=a:b@c"},
        {"http://h:8080/x", false, "old", "secret", "http://h:8080/x"},
    };
    for (const auto& c : cases) {
        NS_TA::CNetworkFileActionDownloadHelper h;
        h.SetRemoteFilePath(c.url);
        h.SetFileUsername("old");
        h.SetFilePassword("secret");
        EXPECT_EQ(c.moved, h.ParseUserInfoFromURL()) << c.url;
        std::string user, password;
        h.GetFileUsername(user);
        h.GetFilePassword(password);
        EXPECT_EQ(c.user, user) << c.url;
        EXPECT_EQ(c.password, password) << c.url;
        EXPECT_EQ(c.after, h.GetRemoteFilePath()) << c.url;
    }
}

TEST_F(DownloadAdapterTest, ADownloadSendsTheUrlsCredentialsSeparatelyAndReportsThem) {
    host::download::Push({0, 0, "", "<book/>", ""});
    std::string content, user;
    EXPECT_EQ(0, Download("http://alice:wonder@10.0.0.9/book.xml", &content, nullptr, &user));
    EXPECT_EQ("<book/>", content);
    EXPECT_EQ("alice", user);
    EXPECT_EVENT(EventMatch::HttpCalled("GET")
                     .Arg("url", host::Quote("http://10.0.0.9/book.xml"))
                     .Arg("user", host::Quote("alice"))
                     .Arg("password", "***"));
    for (const std::string& line : host::testkit::Lines()) EXPECT_EQ(std::string::npos, line.find("wonder")) << line;
}

TEST_F(DownloadAdapterTest, LogLinesShowNeitherCredentialsNorQueryValues) {
    struct {
        const char* url;
        const char* logged;  // the URL as the adapter's log line shows it (null: no line names it)
    } cases[] = {
        // The credentials are split off before anything is logged.
        {"http://alice:wonder@10.0.0.9/dir?token=tk9&user=bob#top", "http://10.0.0.9/dir?token=***&user=***#"},
        {"http://10.0.0.9/a?flag&id=q77", "http://10.0.0.9/a?flag&id=***"},
        {"ftp://alice:wonder@10.0.0.9/f.xml?k=tk9", "ftp://10.0.0.9/f.xml?k=***"},
        {"http://10.0.0.9/plain.xml", "http://10.0.0.9/plain.xml"},
        {"https://10.0.0.9/a?id=q77", nullptr},
    };
    for (const auto& c : cases) {
        host::download::Push({0, 0, "", "<book/>", ""});
        const uint64_t mark = host::Mark();
        Download(c.url);
        int shown = 0;
        for (const host::Event& e : host::EventsSince(mark)) {
            if (e.kind != host::EvKind::Log) continue;
            // No secret is spelt in hex digits alone: pointers in log lines could hold it.
            for (const char* secret : {"wonder", "tk9", "bob", "q77"})
                EXPECT_EQ(std::string::npos, e.text.find(secret)) << c.url << ": " << e.text;
            if (c.logged && e.text.find(c.logged) != std::string::npos) ++shown;
        }
        EXPECT_EQ(c.logged ? 1 : 0, shown) << c.url << host::testkit::Transcript(mark);
    }
}

TEST_F(DownloadAdapterTest, ADecodedNulInTheCredentialsRefusesTheTransfer) {
    host::download::Push({0, 0, "", "<book/>", ""});
    for (const char* url : {"http://u:a%00b@h/x", "ftp://u%00:p@h/x"}) {
        const uint64_t mark = host::Mark();
        EXPECT_EQ(NS_TA::TA_FILE_INVALID_PATH, Download(url)) << url;
        for (const std::string& line : HttpLines(mark)) EXPECT_EQ(std::string::npos, line.find("url=")) << line;
    }
    EXPECT_EQ(1, host::download::Pending());
}

TEST_F(DownloadAdapterTest, LibraryCodesBecomeErrorTypes) {
    struct {
        const char* url;
        Reply reply;
        int error;
    } cases[] = {
        {"http://h/f", {-1, -11, "auth", "", ""}, 401},
        {"http://h/f", {-1, 404, "not found", "", ""}, 404},
        {"http://h/f", {-1, 501, "", "", ""}, 501},
        {"http://h/f", {-1, 502, "", "", ""}, 80},
        {"http://h/f", {-1, -5, "tls", "", ""}, 80},
        {"http://h/f", {-1, 0, "failed without a code", "", ""}, 80},
        {"https://h/f", {-1, -11, "auth", "", ""}, 401},
        {"https://h/f", {-1, -17, "moved", "", "https://h/g"}, 302},
        {"https://h/f", {-1, -4, "time-out", "", ""}, 80},
        {"ftp://h/f", {-1, -19, "login", "", ""}, 401},
        {"ftp://h/f", {-1, -11, "", "", ""}, 80},
        {"tftp://h/f", {-1, 404, "", "", ""}, 404},
        {"http://h/f", {0, 0, "", "data", ""}, 0},
        {"http://h/f", {0, 0, "", "", ""}, 45},
        {"https://h/f", {0, 0, "", "data", ""}, 0},
        {"http://h/f", {-1, -6, "file too large", "", ""}, 81},
        {"https://h/f", {-1, -6, "file too large", "", ""}, 81},
        {"ftp://h/f", {-1, -6, "", "", ""}, 81},
        {"tftp://h/f", {-1, -6, "", "", ""}, 81},
    };
    for (const auto& c : cases) {
        host::download::Push(c.reply);
        EXPECT_EQ(c.error, Download(c.url)) << c.url << " " << c.reply.code;
    }
    EXPECT_EQ(0, host::download::Pending());
}

TEST_F(DownloadAdapterTest, UrlsTheAdapterRefusesNeverReachTheLibrary) {
    struct {
        const char* url;
        int error;
    } cases[] = {
        {"http://h/caf\xc3\xa9.xml", 42},
        {"gopher://h/f", 22},
        {"file:///config/user/user.ini", 22},
        {"h/f", 22},
        {"ftp://h", 42},
        {"ftp://h/", 42},
        {"tftp://h:x/f", 42},
        {"ftp://h:99999/f", 42},
    };
    CTaskActionThreadManager::GetInstance();
    for (const auto& c : cases) {
        const uint64_t mark = host::Mark();
        EXPECT_EQ(c.error, Download(c.url)) << c.url;
        EXPECT_TRUE(HttpLines(mark).empty()) << c.url;
    }
}

TEST_F(DownloadAdapterTest, FtpAndTftpUrlsAreSplitIntoHostPortAndPath) {
    struct {
        const char* url;
        const char* name;
        const char* sent;
    } cases[] = {
        {"ftp://u:p@10.1.2.3:2121/dir/file", "FTP", "ftp://10.1.2.3:2121/dir/file"},
        {"ftp://10.1.2.3/file", "FTP", "ftp://10.1.2.3:21/file"},
        {"tftp://10.1.2.3/cfg/a.xml", "TFTP", "tftp://10.1.2.3:69/cfg/a.xml"},
        {"tftp://10.1.2.3:1069/a b#c", "TFTP", "tftp://10.1.2.3:1069/a%20b%23c"},
    };
    for (const auto& c : cases) {
        host::download::Push({0, 0, "", "x", ""});
        EXPECT_EQ(0, Download(c.url)) << c.url;
        EXPECT_EVENT(EventMatch::HttpCalled(c.name).Arg("url", host::Quote(c.sent)));
    }
    EXPECT_EVENT(EventMatch::HttpCalled("FTP").Arg("user", host::Quote("u")).Arg("password", "***"));
}

TEST_F(DownloadAdapterTest, UploadsSendTheFileWithItsLengthAndDeletesSendNone) {
    WriteFile("/config/up.xml", "<a/>\n");
    struct {
        bool del, put;
        const char* path;
        const char* method;
        int length;
    } cases[] = {
        {false, false, "/config/up.xml", "POST", 5},
        {false, true, "/config/up.xml", "PUT", 5},
        {false, false, "/config/missing.xml", "POST", 0},
        {true, false, "/config/up.xml", "DELETE", 0},
    };
    for (const auto& c : cases) {
        host::download::Push({0, 0, "", "", ""});
        NS_TA::CNetworkFileAction* a = TaskAction_CreateNetworkFileAction(c.path, "http://h/xsi");
        a->SetRead(false);
        a->SetDelete(c.del);
        a->SetPut(c.put);
        a->SetCharset("ISO-8859-1");
        const uint64_t mark = host::Mark();
        EXPECT_TRUE(TaskAction_ExecAction(a)) << c.method;
        auto sent = Find(EventMatch::HttpCalled(c.method), mark);
        ASSERT_EQ(1u, sent.size()) << c.method;
        EXPECT_EQ(host::Quote("Content-Type:application/xml;charset=ISO-8859-1\r\nContent-Length:" +
                              std::to_string(c.length) + "\r\n"),
                  sent[0].Arg("headers"));
        EXPECT_EQ(c.length ? std::to_string(c.length) : "", sent[0].Arg("body"));
        TaskAction_DestroyNetworkFileAction(a);
    }
}

TEST_F(DownloadAdapterTest, AnUploadUrlLongerThanTheBufferIsRefusedNotCut) {
    const std::string base = "http://h/";
    for (size_t length : {499u, 500u}) {
        const std::string url = base + std::string(length - base.size(), 'a');
        host::download::Push({0, 0, "", "", ""});
        NS_TA::CNetworkFileAction* a = TaskAction_CreateNetworkFileAction("/config/none", url.c_str());
        a->SetRead(false);
        a->SetDelete(true);
        const uint64_t mark = host::Mark();
        EXPECT_EQ(length == 499u, TaskAction_ExecAction(a)) << length;
        EXPECT_EQ(length == 499u ? 0 : 42, a->GetTaskActionErrorType()) << length;
        EXPECT_EQ(length == 499u ? 1u : 0u, Find(EventMatch::HttpCalled("DELETE"), mark).size()) << length;
        TaskAction_DestroyNetworkFileAction(a);
    }
}

TEST_F(DownloadAdapterTest, AFailedHttpsDownloadKeepsTheOldFileAndAnEmptyBodyRemovesIt) {
    struct {
        Reply reply;
        int error;
        bool oldKept;
    } cases[] = {
        {{-1, 404, "", "", ""}, 404, true},
        {{-1, -1, "cut off", "", ""}, 80, true},
        {{0, 0, "", "", ""}, 43, false},
    };
    for (const auto& c : cases) {
        WriteFile("/tmp/dl.xml", "old");
        host::download::Push(c.reply);
        std::string content = "unset";
        EXPECT_EQ(c.error, Download("https://h/f", &content)) << c.reply.code;
        EXPECT_EQ("", content);
        EXPECT_EQ(c.oldKept, plat_fs::Exists("/tmp/dl.xml")) << c.reply.code;
        if (c.oldKept) {
            EXPECT_EQ("old", ReadFile("/tmp/dl.xml"));
        }
        std::vector<std::string> names;
        plat_fs::ListDir("/tmp", names);
        EXPECT_EQ(c.oldKept ? std::vector<std::string>{"dl.xml"} : std::vector<std::string>{}, names);
    }
}

TEST_F(DownloadAdapterTest, AFileStepThatFailsKeepsTheOldFileAndLeavesNoTemporaryFile) {
    for (hostfs::Fault fault : {hostfs::Fault::Open, hostfs::Fault::Write, hostfs::Fault::Rename}) {
        WriteFile("/tmp/dl.xml", "old");
        hostfs::FailNext(fault, "dl.xml");
        host::download::Push({0, 0, "", "<new/>", ""});
        EXPECT_EQ(80, Download("http://h/f")) << (int)fault;
        EXPECT_EQ("old", ReadFile("/tmp/dl.xml")) << (int)fault;
        std::vector<std::string> names;
        plat_fs::ListDir("/tmp", names);
        EXPECT_EQ(std::vector<std::string>{"dl.xml"}, names) << (int)fault;
        hostfs::ClearFaults();
    }
}

}  // namespace
