// The provisioning driver's URL functions over a small record: the server
// URL in use, its credentials and the two flags they depend on. Bytes in,
// results out: nothing global is touched.
#pragma once

#include <string>

namespace zero {

// The longest user or password taken from a URL, and the longest URL composed.
constexpr size_t kMaxCredential = 199;
constexpr size_t kMaxUrl = 511;

struct UrlState {
    std::string strCurrentUrl;  // never holds user information
    std::string strUser;
    std::string strPassword;
    bool bFileAppended = false;  // a file name was appended in this run
    bool bAskOn401 = true;       // a 401 asks the user at once
};

// A redirect may lead only to a scheme the phone downloads from: http, https,
// ftp or tftp, in any letter case.
bool IsSupportedLocation(const std::string& url);
// The URL without the user information of its authority.
std::string WithoutUserInfo(const std::string& url);
// Stores url as the current URL, without its user information.
void SetCurrentUrl(UrlState& s, const std::string& url);
// Takes user and password out of the authority ("scheme://user:password@host...",
// the last "@" before the first "/" ending them, the first ":" splitting them),
// percent-decoded; the current URL becomes url without them and ask-on-401 is
// cleared. A part that is empty or longer than kMaxCredential changes nothing.
// 0 for null, else 1.
int ParseUserName(UrlState& s, const char* url);
// Appends a file name to a server URL (see the driver's rules); an URL that
// would grow past kMaxUrl becomes "".
void PacketCfg(UrlState& s, std::string& url, const std::string& file);
// The current URL with the encoded user and password inserted; "" when it
// would exceed kMaxUrl.
std::string PacketRedirectURL(const UrlState& s);

}  // namespace zero
