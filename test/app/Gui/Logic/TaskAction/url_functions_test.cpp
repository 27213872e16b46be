// The URL functions shared with the download adapter, and the check client's URL parsing.
#include <cstring>

#include "LoadUrl.h"
#include "taskaction_test_support.h"

namespace {

class UrlFunctionsTest : public tatest::TaskActionTest {};

TEST_F(UrlFunctionsTest, ProtocolTypeFromTheSchemeInAnyCase) {
    struct {
        const char* url;
        int type;
    } rows[] = {{"http://h/x", 1}, {"HTTP://h/x", 1}, {"https://h", 2}, {"HttpS://h", 2}, {"ftp://h/f", 3},
                {"FTP://h", 3},    {"tftp://h/f", 4}, {"TFTP://h", 4},  {"", 0},          {"http:/h", 0},
                {"file:///x", 0},  {"ftp:", 0},       {"sftp://h", 0},  {" http://h", 0}};
    for (auto& r : rows) EXPECT_EQ(r.type, NS_TA::GetNetworkFileProtocolType(r.url)) << r.url;
}

TEST_F(UrlFunctionsTest, ParserURLPathTakesCredentialsOnlyFromTheAuthority) {
    // The authority ends at the first "/" after the scheme, so the "@" and ":" in "host/a@b:c/f"
    // stay in the path. Within it the last "@" ends the credentials and the first ":" splits them:
    // "u:p@ss@host" gives user "u" and password "p@ss". A user without ":" is dropped, and colons
    // inside brackets belong to the IPv6 host.
    struct Row {
        const char* url;
        bool ok;
        const char *user, *password, *host, *path, *port;
    } rows[] = {
        {"ftp://u:p@host/dir/f.txt", true, "u", "p", "host", "dir/f.txt", "21"},
        {"ftp://u:p@ss@host/f", true, "u", "p@ss", "host", "f", "21"},
        {"ftp://u:p@host:2121/f", true, "u", "p", "host", "f", "2121"},
        {"ftp://host/a@b:c/f", true, "", "", "host", "a@b:c/f", "21"},
        {"ftp://host:99/a@b", true, "", "", "host", "a@b", "99"},
        {"tftp://[2001:db8::1]/boot.cfg", true, "", "", "[2001:db8::1]", "boot.cfg", "21"},
        {"tftp://[2001:db8::1]:69/boot.cfg", true, "", "", "[2001:db8::1]", "boot.cfg", "69"},
        {"ftp://u:p@[2001:db8::1]:2121/f", true, "u", "p", "[2001:db8::1]", "f", "2121"},
        {"ftp://user@host/f", true, "", "", "host", "f", "21"},
        {"host/f", true, "", "", "host", "f", "21"},
        // No "/": host and path keep what the caller gave.
        {"ftp://u:p@host", true, "u", "p", "", "", ""},
        {"", false, "", "", "", "", ""},
    };
    for (const Row& r : rows) {
        // The strings are fresh for each row, so the empty host, path and port of the URL without
        // "/" show that they were left untouched.
        std::string user, password, host, path, port;
        // The last argument is the port used when the URL names none, which is why the tftp row
        // without a port also ends up with "21".
        EXPECT_EQ(r.ok, NS_TA::ParserURLPath(r.url, user, password, host, path, port, "21")) << r.url;
        EXPECT_EQ(r.user, user) << r.url;
        EXPECT_EQ(r.password, password) << r.url;
        EXPECT_EQ(r.host, host) << r.url;
        EXPECT_EQ(r.path, path) << r.url;
        EXPECT_EQ(r.port, port) << r.url;
    }
    // An empty URL clears what the caller held.
    std::string user = "a", password = "b", host = "c", path = "d", port = "e";
    EXPECT_FALSE(NS_TA::ParserURLPath("", user, password, host, path, port, "21"));
    // The joined string is empty when all five are, so one check covers them.
    EXPECT_EQ("", user + password + host + path + port);
    // An escape already present stays as it is; encoding it again would give "%2520".
    EXPECT_EQ("http://x/%20", NS_TA::EncodeHttp("http://x/%20"));
}

TEST_F(UrlFunctionsTest, CheckClientParsesOnlyLowerCaseHttpWithAValidPort) {
    // A port has to be all digits and within 1 to 65535, so an empty one, "80x", 0 and 99999 are
    // refused. The path comes back without its leading "/", and as an empty string when the URL
    // has none.
    struct {
        const char* url;
        int result;
        const char* path;
    } rows[] = {
        {"http://h.example/check?x=1", 0, "check?x=1"},
        {"http://h.example:8080/a/b", 0, "a/b"},
        {"http://h.example:8080", 0, ""},
        {"http://h.example", 0, ""},
        {"http://h.example/", 0, ""},
        {"HTTP://h.example/", -1, nullptr},
        {"https://h.example/", -1, nullptr},
        {"http://h.example:/x", -1, nullptr},
        {"http://h.example:abc/x", -1, nullptr},
        {"http://h.example:99999/x", -1, nullptr},
        {"http://h.example:80x/x", -1, nullptr},
        {"http://h.example:0/x", -1, nullptr},
    };
    for (auto& r : rows) {
        NS_TA::Load_URL client;
        // The parser takes a writable char*, so it gets a copy and not the literal.
        std::string buffer = r.url;
        char* path = nullptr;
        EXPECT_EQ(r.result, client.http_parse_url(&buffer[0], &path)) << r.url;
        if (r.path) {
            ASSERT_NE(nullptr, path) << r.url;
            EXPECT_STREQ(r.path, path) << r.url;
        }
        // The path is handed over to the caller, who frees it; after a refused URL a null pointer
        // is harmless here.
        free(path);
    }
    // The arguments return just the path, so host and port are checked through the log line of the
    // 8080 row.
    EXPECT_SEEN("log 58 6 \"host=(h.example), port=8080, filename=(a/b)\"");
}

TEST_F(UrlFunctionsTest, EncodersKeepEachComponentsOwnDelimiters) {
    // The three columns differ where a character delimits its component. "/" is escaped in a
    // segment, so "../x" stays one segment, but not in a query value. "+" is escaped in a query
    // value, where form decoding would read it as a space. "@" and ":" are escaped in user
    // information, which they would end or split. Other bytes are escaped one by one, so the two
    // bytes of "\xc3\xbc" become "%C3%BC".
    struct Row {
        const char* text;
        const char *segment, *query, *userInfo;
    } rows[] = {
        {"plain-Value_1.~", "plain-Value_1.~", "plain-Value_1.~", "plain-Value_1.~"},
        {"a b", "a%20b", "a%20b", "a%20b"},
        {"a&b=c", "a%26b%3Dc", "a%26b%3Dc", "a%26b%3Dc"},
        {"100%", "100%25", "100%25", "100%25"},
        {"+1 555", "+1%20555", "%2B1%20555", "%2B1%20555"},
        {"user@host", "user@host", "user@host", "user%40host"},
        {"M\xc3\xbcller", "M%C3%BCller", "M%C3%BCller", "M%C3%BCller"},
        {"../x", "..%2Fx", "../x", "..%2Fx"},
        {"?#", "%3F%23", "%3F%23", "%3F%23"},
        {"a:b", "a:b", "a:b", "a%3Ab"},
        {"\t\x7f;,", "%09%7F%3B%2C", "%09%7F%3B%2C", "%09%7F%3B%2C"},
        {"", "", "", ""},
    };
    for (auto& r : rows) {
        EXPECT_EQ(r.segment, NS_TA::UrlEncodePathSegment(r.text)) << r.text;
        EXPECT_EQ(r.query, NS_TA::UrlEncodeQueryValue(r.text)) << r.text;
        EXPECT_EQ(r.userInfo, NS_TA::UrlEncodeUserInfo(r.text)) << r.text;
    }
}

}  // namespace
