#include "ZeroUrls.h"

#include <strings.h>

#include "LoadUrl.h"

namespace zero {

namespace {

bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::char_traits<char>::length(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The user information of url: [begin, at) before the authority's last "@";
// false when it has none.
bool UserInfoSpan(const std::string& url, size_t& begin, size_t& at) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    begin = scheme + 3;
    const size_t slash = url.find('/', begin);
    const std::string::size_type last = slash == std::string::npos ? url.size() : slash;
    if (last == begin) return false;
    at = url.rfind('@', last - 1);
    return at != std::string::npos && at >= begin;
}

}  // namespace

bool IsSupportedLocation(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    for (const char* s : {"http", "https", "ftp", "tftp"})
        if (scheme == std::char_traits<char>::length(s) && strncasecmp(url.c_str(), s, scheme) == 0) return true;
    return false;
}

std::string WithoutUserInfo(const std::string& url) {
    size_t begin, at;
    if (!UserInfoSpan(url, begin, at)) return url;
    return url.substr(0, begin) + url.substr(at + 1);
}

void SetCurrentUrl(UrlState& s, const std::string& url) { s.strCurrentUrl = WithoutUserInfo(url); }

int ParseUserName(UrlState& s, const char* url) {
    if (url == nullptr) return 0;
    const std::string text = url;
    size_t begin, at;
    if (!UserInfoSpan(text, begin, at)) return 1;
    const size_t colon = text.find(':', begin);
    if (colon == std::string::npos || colon > at) return 1;
    const std::string user = NS_TA::UrlDecodeUserInfo(text.substr(begin, colon - begin));
    const std::string password = NS_TA::UrlDecodeUserInfo(text.substr(colon + 1, at - colon - 1));
    if (user.empty() || password.empty() || user.size() > kMaxCredential || password.size() > kMaxCredential)
        return 1;
    s.strCurrentUrl = text.substr(0, begin) + text.substr(at + 1);
    s.strUser = user;
    s.strPassword = password;
    s.bAskOn401 = false;
    return 1;
}

void PacketCfg(UrlState& s, std::string& url, const std::string& file) {
    if (!s.bFileAppended) {
        // A URL naming a file already is probed as it is.
        if (EndsWith(url, ".cfg") || url.size() < 4) return;
    } else if (EndsWith(url, ".cfg")) {
        // Only a path element goes, never a part of the scheme's "//".
        const size_t scheme = url.find("://");
        const size_t slash = url.rfind('/');
        if (slash != std::string::npos && (scheme == std::string::npos || slash > scheme + 2)) url.erase(slash);
    }
    s.bFileAppended = true;
    if (!url.empty() && url.back() != '/') url += '/';
    url += file;
    if (url.size() > kMaxUrl) url.clear();
}

std::string PacketRedirectURL(const UrlState& s) {
    const std::string& url = s.strCurrentUrl;
    const size_t scheme = url.find("://");
    std::string out;
    if (scheme == std::string::npos || s.strUser.empty()) {
        out = url;
    } else {
        out = url.substr(0, scheme) + "://" + NS_TA::UrlEncodeUserInfo(s.strUser) + ":" +
              NS_TA::UrlEncodeUserInfo(s.strPassword) + "@" + url.substr(scheme + 3);
    }
    return out.size() > kMaxUrl ? std::string() : out;
}

}  // namespace zero
