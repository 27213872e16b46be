// The driver's URL functions, one table each.
#include <gtest/gtest.h>

#include <string>

#include "ZeroUrls.h"

namespace {

TEST(ZeroUrls, PacketCfgAppendsTheFileOnceAndReplacesAnEarlierOne) {
    struct {
        const char* url;
        bool appended;  // before the call
        const char* out;
        bool appendedAfter;
    } cases[] = {
        {"http://h/prov", false, "http://h/prov/common.cfg", true},
        {"http://h/prov/", false, "http://h/prov/common.cfg", true},
        {"http://h/prov/x.cfg", false, "http://h/prov/x.cfg", false},  // names a file already
        {"abc", false, "abc", false},                                    // too short
        {"", false, "", false},
        {"http://h/prov/old.cfg", true, "http://h/prov/common.cfg", true},
        {"http://h/prov/", true, "http://h/prov/common.cfg", true},
        {"", true, "common.cfg", true},
        {"http://x.cfg", true, "http://x.cfg/common.cfg", true},  // the scheme's "//" is no path element
    };
    for (const auto& c : cases) {
        zero::UrlState s;
        s.bFileAppended = c.appended;
        std::string url = c.url;
        zero::PacketCfg(s, url, "common.cfg");
        EXPECT_EQ(c.out, url) << c.url;
        EXPECT_EQ(c.appendedAfter, s.bFileAppended) << c.url;
    }
    zero::UrlState s;
    std::string url = "http://h/" + std::string(zero::kMaxUrl - 10, 'p');
    zero::PacketCfg(s, url, "common.cfg");
    EXPECT_EQ("", url) << "a URL past 511 characters is refused, not cut";
}

TEST(ZeroUrls, PacketRedirectUrlInsertsEncodedCredentialsOnly) {
    struct {
        const char* current;
        const char* user;
        const char* password;
        const char* out;
    } cases[] = {
        {"ftp://127.0.0.1:21/d/", "u", "p@ss:w/rd", "ftp://u:p%40ss%3Aw%2Frd@127.0.0.1:21/d/"},
        {"http://h/prov/", "a b", "pw", "http://a%20b:pw@h/prov/"},
        {"http://h/prov/", "", "pw", "http://h/prov/"},
        {"h/prov/", "u", "pw", "h/prov/"},
        {"", "u", "pw", ""},
    };
    for (const auto& c : cases) {
        zero::UrlState s;
        s.strCurrentUrl = c.current;
        s.strUser = c.user;
        s.strPassword = c.password;
        EXPECT_EQ(c.out, zero::PacketRedirectURL(s)) << c.current;
    }
    zero::UrlState s;
    s.strCurrentUrl = "http://h/" + std::string(400, 'p');
    s.strUser = "u";
    s.strPassword = std::string(150, '@');  // 450 encoded
    EXPECT_EQ("", zero::PacketRedirectURL(s));
}

TEST(ZeroUrls, ParseUserNameTakesDecodedCredentialsFromTheAuthorityOnly) {
    const std::string long200(200, 'a'), long199(199, 'a');
    struct {
        std::string url;
        bool taken;
        std::string user, password, current;
    } cases[] = {
        {"ftp://u:p@h/d", true, "u", "p", "ftp://h/d"},
        {"ftp://u:p%40ss@127.0.0.1:2121/d/", true, "u", "p@ss", "ftp://127.0.0.1:2121/d/"},
        {"http://a@b:c:d@h/x", true, "a@b", "c:d", "http://h/x"},
        {"http://host:8080/p?x=a@b", false, "", "", ""},
        {"http://h/x?to=u:p@h2", false, "", "", ""},
        {"http://u@h/x", false, "", "", ""},
        {"http://:p@h/x", false, "", "", ""},
        {"http://u:@h/x", false, "", "", ""},
        {"u:p@h/x", false, "", "", ""},
        {"http://" + long200 + ":p@h/", false, "", "", ""},
        {"http://u:" + long200 + "@h/", false, "", "", ""},
        {"http://" + long199 + ":" + long199 + "@h/", true, long199, long199, "http://h/"},
        {"http://u:%61%62@h/", true, "u", "ab", "http://h/"},
    };
    for (const auto& c : cases) {
        zero::UrlState s;
        EXPECT_EQ(1, zero::ParseUserName(s, c.url.c_str())) << c.url;
        EXPECT_EQ(c.taken, !s.bAskOn401) << c.url;
        EXPECT_EQ(c.user, s.strUser) << c.url;
        EXPECT_EQ(c.password, s.strPassword) << c.url;
        EXPECT_EQ(c.current, s.strCurrentUrl) << c.url;
    }
    zero::UrlState s;
    EXPECT_EQ(0, zero::ParseUserName(s, nullptr));
}

TEST(ZeroUrls, OnlyDownloadSchemesAreRedirectTargetsAndStoredUrlsLoseTheirUserInformation) {
    struct {
        const char* url;
        bool supported;
        const char* stored;
    } cases[] = {
        {"http://h/x", true, "http://h/x"},
        {"HTTPS://u:p@h/x", true, "HTTPS://h/x"},
        {"Ftp://u:p%40ss@h/d/", true, "Ftp://h/d/"},
        {"tftp://h/x", true, "tftp://h/x"},
        {"file:///etc/x", false, "file:///etc/x"},
        {"ldap://h/", false, "ldap://h/"},
        {"//h/x", false, "//h/x"},
        {"x.cfg", false, "x.cfg"},
        {"httpx://h/", false, "httpx://h/"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.supported, zero::IsSupportedLocation(c.url)) << c.url;
        zero::UrlState s;
        zero::SetCurrentUrl(s, c.url);
        EXPECT_EQ(c.stored, s.strCurrentUrl) << c.url;
    }
}

}  // namespace
