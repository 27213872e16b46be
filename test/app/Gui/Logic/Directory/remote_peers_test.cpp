// The remote phonebooks against a real HTTP server on loopback, plain and
// over TLS: a whole phonebook, a page over the download cap, the search
// macros as the server decodes them, and hostile pages.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "http_server.h"
#include "remote_fixture.h"
#include "test_certs.h"

using host::peers::HttpServer;
using host::testkit::CountSeen;
using host::testkit::Transcript;
using namespace remotetest;

namespace {

// The query's values as the server reads them (libcurl's decoder, which the
// phone's encoder does not use).
std::map<std::string, std::string> Query(const std::string& request) {
    std::map<std::string, std::string> out;
    // For "GET /s?q=a%26b HTTP/1.1" q is the question mark and end the space before the version,
    // so the query is "q=a%26b". Without a question mark both are npos, and the next line returns
    // before they are used.
    const size_t q = request.find('?'), end = request.find(' ', q);
    if (q == std::string::npos) return out;
    const std::string query = request.substr(q + 1, end - q - 1);
    size_t pos = 0;
    // The last pair sets amp to the size and pos one past it, which ends the loop. The <= also
    // lets an empty query through once, so "/s?" gives one entry with an empty name and value.
    while (pos <= query.size()) {
        size_t amp = query.find('&', pos);
        if (amp == std::string::npos) amp = query.size();
        const std::string pair = query.substr(pos, amp - pos);
        const size_t eq = pair.find('=');
        int len = 0;
        // A pair without an equals sign gets an empty value under its whole text. Only the first
        // equals sign splits, so later ones belong to the value.
        const std::string raw = eq == std::string::npos ? "" : pair.substr(eq + 1);
        // Decoding comes after the split, so an encoded & stays inside its value. The length is
        // taken from len because the decoded bytes may hold a zero.
        char* decoded = curl_easy_unescape(nullptr, raw.c_str(), (int)raw.size(), &len);
        // Names are stored undecoded, and a repeated name keeps its last value.
        out[pair.substr(0, eq)] = std::string(decoded, (size_t)len);
        curl_free(decoded);
        pos = amp + 1;
    }
    return out;
}

// Counts requests for exactly this path. The closing space is part of the comparison: for "/a.xml"
// the 11 characters "GET /a.xml " must match, so a longer path or one with a query is not counted.
int RequestsOf(const HttpServer& server, const std::string& path) {
    int n = 0;
    for (const std::string& r : server.Requests())
        if (r.compare(0, 4 + path.size() + 1, "GET " + path + " ") == 0) ++n;
    return n;
}

// Each test gets its own server, while the directory and certificates are made once for the suite.
// A test starts the server itself, plain or over TLS, before it asks for any Url.
class RemotePeersTest : public RemoteTest {
protected:
    static void SetUpTestSuite() {
        // The process id keeps the directories of test runs side by side apart.
        dir_ = std::string(LOGIC_TEST_ROOTS) + "/remote-" + std::to_string(getpid());
        // The result is stored and not checked here, so a failure to make certificates stops the
        // TLS test alone.
        certsMade_ = host::peers::MakeTestCerts(dir_ + "/certs", certs_);
    }
    static void TearDownTestSuite() {
        // With the error code overload a failed removal does not throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void SetUp() override {
        RemoteTest::SetUp();
        host::download::UseScripted(false);
    }
    // The base cleans up first, while the server can still answer; only then is the server
    // stopped.
    void TearDown() override {
        RemoteTest::TearDown();
        server_.Stop();
    }
    // The model made with the network down, so the test starts the downloads.
    void Configure(const std::list<std::string>& urls) {
        // The list has to be on disk before Model() is called, since the model is made from it.
        WriteFile("/config/data/remote_phonebook_list.xml", List(urls));
        host::device::SetNetworkReady(false);
        Model();
        host::device::SetNetworkReady(true);
    }
    // The menu body carries the addresses of the two directories, so the server must already be
    // running when the pages are built.
    void ServeBook() {
        server_.Route("/menu.xml", Ok(Page("TestIPPhoneMenu", "<Title>Company</Title>" +
                                                               MenuItem("Sales", server_.Url("/a.xml")) +
                                                               MenuItem("Support", server_.Url("/b.xml")))));
        server_.Route("/a.xml", Ok(Page("TestIPPhoneDirectory", Entry("Ann", "1") + Entry("Bea", "2") + Entry("Cid", "3"))));
        server_.Route("/b.xml", Ok(Page("TestIPPhoneDirectory", Entry("Dan", "4") + Entry("Eve", "5") + Entry("Fay", "6"))));
    }
    // The steps shared by the plain and the TLS test; they differ only in how the server was
    // started.
    void WholeBook() {
        ServeBook();
        Configure({server_.Url("/menu.xml")});
        const uint64_t mark = host::Mark();
        // The call answers 2 at once and the pages arrive while the loop below runs. Anything
        // about their content must be checked after RunUntilIdle.
        EXPECT_EQ(Status(2), Model()->ReDownload("<URL>All"));
        host::RunUntilIdle();
        // Three pages are loaded but the notification comes once, for the whole run and not for
        // each page.
        EXPECT_EQ(1, CountSeen("notify 0x71F DIRECTORY_REMOTE_REDOWNLOAD *", mark));
        for (const char* path : {"/menu.xml", "/a.xml", "/b.xml"}) {
            // One request each shows that a page reached both from the list and through the menu
            // walk is not fetched twice.
            EXPECT_EQ(1, RequestsOf(server_, path)) << path;
            EXPECT_EQ(Status(3), StatusOf(server_.Url(path))) << path << "\n" << Transcript(mark);
        }
        // Three people on each of two directories; the two menu items are not counted as entries.
        EXPECT_EQ(6, Model()->GetEntryCount());
        EXPECT_TRUE(Failed().empty()) << Dump();
        EXPECT_FALSE(TempFilesLeft());
    }

    HttpServer server_;
    static std::string dir_;
    static bool certsMade_;
    static host::peers::TestCerts certs_;
};

std::string RemotePeersTest::dir_;
bool RemotePeersTest::certsMade_ = false;
host::peers::TestCerts RemotePeersTest::certs_;

TEST_F(RemotePeersTest, AWholePhonebookIsLoadedOnce) {
    ASSERT_TRUE(server_.Start());
    WholeBook();
}

TEST_F(RemotePeersTest, AWholePhonebookOverTls) {
    ASSERT_TRUE(certsMade_);
    // The test CA goes in before the model starts any download, so the server's certificate can be
    // checked against it.
    ASSERT_TRUE(host::peers::InstallCa(certs_.ca, HostPath("/config/certs/phoneca")));
    ASSERT_TRUE(server_.StartTls(certs_.ipCert, certs_.ipKey));
    WholeBook();
}

TEST_F(RemotePeersTest, APageOverTheDownloadCapFails) {
    ASSERT_TRUE(server_.Start());
    // The padding alone is 1048577 bytes, one over a mebibyte. It is blank space after a good
    // entry, so the page is refused for its size and not for its content.
    const std::string big(1024 * 1024 + 1, ' ');
    server_.Route("/big.xml", Ok(Page("TestIPPhoneDirectory", Entry("A", "1") + big)));
    server_.Route("/menu.xml", Ok(Page("TestIPPhoneMenu", MenuItem("Big", server_.Url("/big.xml")))));
    Configure({server_.Url("/menu.xml")});
    Model()->ReDownload("<URL>All");
    host::RunUntilIdle();
    EXPECT_EQ(Status(4), StatusOf(server_.Url("/big.xml")));
    // The menu that links to the page is not in the failed list; one bad page does not fail its
    // parent.
    EXPECT_EQ((std::list<std::string>{server_.Url("/big.xml")}), Failed());
    EXPECT_EQ(1, CountSeen("log 6 6 \"CContactRemoteAction::Exec [*/big.xml] too large, not parsed\"")) << Transcript();
    // Entry A stands before the padding and still must not appear, so no part of an oversized page
    // is taken over.
    EXPECT_EQ(0, Model()->GetEntryCount());
}

TEST_F(RemotePeersTest, SearchMacrosReachTheServerAsQueryValues) {
    ASSERT_TRUE(server_.Start());
    const std::string search = server_.Url("/search.php");
    server_.Route("/menu.xml", Ok(Page("TestIPPhoneMenu", "")));
    // Written here without Configure, because this test wants to see what the model does by itself
    // with the network up.
    WriteFile("/config/data/remote_phonebook_list.xml",
              List({search + "?k=#SEARCH&m=#MAC&i=#IP"}));
    Model();
    host::RunUntilIdle();
    // A search address is not downloaded at start-up; it waits for a key.
    EXPECT_EQ(0, server_.Connections());
    Model()->SetSearchKey("a b&c \xC3\xA9");
    // The page is put into status 1 by hand before MyExecDownload is called directly, which then
    // answers 2.
    ASSERT_TRUE(Model()->MySetStatusByUrl(search, Status(1)));
    EXPECT_EQ(Status(2), Model()->MyExecDownload(search, false, false));
    host::RunUntilIdle();
    ASSERT_EQ(1u, server_.Requests().size());
    const std::map<std::string, std::string> query = Query(server_.Requests()[0]);
    // The whole map is compared, so an extra name fails too. Sent raw, the & would end k at "a b"
    // and start a second name, and the space would end the request target early.
    EXPECT_EQ((std::map<std::string, std::string>{{"k", "a b&c \xC3\xA9"}, {"m", "02-00-00-00-00-01"}, {"i", "10.0.0.2"}}),
              query)
        << server_.Requests()[0];
}

TEST_F(RemotePeersTest, ServerSearchSendsTheTypedKeyExactly) {
    ASSERT_TRUE(server_.Start());
    server_.Push(Ok(Page("TestIPPhoneDirectory", Entry("Found One", "11") + Entry("Found Two", "12"))));
    Configure({server_.Url("/search.php") + "?q=#SEARCH"});
    const std::string key = "a b&c=d+\xC3\xA9%";
    NS_DIRECTORY::ContactRemoteListData list;
    // The window must be set before the call that reads the answer, as it limits what is copied
    // into the list.
    list.m_nCountToGet = 10;
    // With true the call sends the key to the server and answers 1. The later call with false
    // sends nothing and reads the stored entries, answering 0.
    EXPECT_EQ(1, Model()->GetSearchListByClickAction(&list, "remote_phonebook_0", key, true));
    host::RunUntilIdle();
    ASSERT_EQ(1u, server_.Requests().size());
    EXPECT_EQ((std::map<std::string, std::string>{{"q", key}}), Query(server_.Requests()[0])) << server_.Requests()[0];
    EXPECT_EQ(0, Model()->GetSearchListByClickAction(&list, "remote_phonebook_0", key, false));
    EXPECT_EQ(2, list.m_nTotalCount);
}

TEST_F(RemotePeersTest, HostilePagesExpandAndFetchNothing) {
    ASSERT_TRUE(server_.Start());
    // Here lol4 would expand to a thousand copies, 3000 characters, well past the limit of 100
    // used below to sort names into short and long.
    const std::string laughs =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n"
        "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
        "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
        "<!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">\n]>\n"
        "<TestIPPhoneDirectory><DirectoryEntry><Name>&lol4;</Name><Telephone>1</Telephone></DirectoryEntry>"
        "<DirectoryEntry><Name>Plain</Name><Telephone>2</Telephone></DirectoryEntry></TestIPPhoneDirectory>";
    const std::string external = "<?xml version=\"1.0\"?>\n<!DOCTYPE d [<!ENTITY ext SYSTEM \"" +
                                 server_.Url("/entity.txt") +
                                 "\">]>\n<TestIPPhoneDirectory><DirectoryEntry><Name>&ext;</Name>"
                                 "<Telephone>3</Telephone></DirectoryEntry></TestIPPhoneDirectory>";
    const std::string longName(100 * 1024, 'n');
    server_.Route("/laughs.xml", Ok(laughs));
    server_.Route("/external.xml", Ok(external));
    server_.Route("/long.xml", Ok(Page("TestIPPhoneDirectory", Entry(longName, "4"))));
    // The entity's target is really served, so a fetch would succeed and be recorded; a count of
    // zero then means nobody tried.
    server_.Route("/entity.txt", Ok("fetched"));
    server_.Route("/menu.xml", Ok(Page("TestIPPhoneMenu", MenuItem("L", server_.Url("/laughs.xml")) +
                                                           MenuItem("E", server_.Url("/external.xml")) +
                                                           MenuItem("N", server_.Url("/long.xml")))));
    Configure({server_.Url("/menu.xml")});
    Model()->ReDownload("<URL>All");
    host::RunUntilIdle();
    for (const char* path : {"/laughs.xml", "/external.xml", "/long.xml"})
        EXPECT_EQ(Status(3), StatusOf(server_.Url(path))) << path;
    EXPECT_EQ(0, RequestsOf(server_, "/entity.txt"));
    std::list<std::string> names;
    size_t longest = 0;
    // The walk goes through WithTree and copies the names out, so nothing from the tree is used
    // after the call. Menu nodes are passed over because the unit cast gives null for them.
    Model()->WithTree([&](CContactRemoteModel::Tree& tree) {
        for (CContactRemoteModel::Tree::iterator it = tree.begin(); it != tree.end(); ++it)
            if (auto* unit = NS_DIRECTORY::Base2Unit((*it).m_pItem)) {
                // One served name is over 100 characters, so longest ends up as its length. An
                // expanded lol4 would land here too and be missing from names.
                if (unit->m_strName.size() > 100) longest = unit->m_strName.size();
                else names.push_back(unit->m_strName);
            }
    });
    // Sorted so that the order in which the three pages arrived does not matter.
    names.sort();
    // A reference to an entity stays literal text.
    EXPECT_EQ((std::list<std::string>{"&ext;", "&lol4;", "Plain"}), names);
    EXPECT_EQ(longName.size(), longest);
}

}  // namespace
