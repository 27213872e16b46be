// The provisioning driver's URL functions over any bytes. The input is a
// redirect location up to the first NUL, then the stored URL. On a fresh
// record per input: the stored URL is stored and its credentials taken, the
// location checked and, when it may be followed, stored and its credentials
// taken, then the credentialed URL composed and two file names appended.
// Every credential stays within 199 characters, every composed URL within
// 511, and no stored URL keeps user information.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ZeroUrls.h"
#include "host/log.h"

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "zero-urls: %s\n", what);
    abort();
}

void CheckRecord(const zero::UrlState& s) {
    Check(s.strUser.size() <= zero::kMaxCredential, "user past 199 characters");
    Check(s.strPassword.size() <= zero::kMaxCredential, "password past 199 characters");
    Check(zero::WithoutUserInfo(s.strCurrentUrl) == s.strCurrentUrl, "the stored URL holds user information");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (host::SetStderrLogLevel(-1), true);
    (void)quiet;
    const char* text = reinterpret_cast<const char*>(data);
    const void* nul = size ? memchr(data, 0, size) : nullptr;
    const size_t split = nul ? (size_t)((const uint8_t*)nul - data) : size;
    const std::string location(text, split);
    // The stored URL up to its own NUL (the driver's URLs are C texts).
    const std::string rest = split < size ? std::string(text + split + 1, size - split - 1) : std::string();
    const std::string stored = rest.substr(0, rest.find('\0'));

    zero::UrlState s;
    zero::SetCurrentUrl(s, stored);
    CheckRecord(s);
    zero::ParseUserName(s, stored.c_str());
    CheckRecord(s);
    if (zero::IsSupportedLocation(location)) {
        zero::SetCurrentUrl(s, location);
        CheckRecord(s);
        zero::ParseUserName(s, location.c_str());
        CheckRecord(s);
    }
    std::string url = zero::PacketRedirectURL(s);
    Check(url.size() <= zero::kMaxUrl, "credentialed URL past 511 characters");
    zero::PacketCfg(s, url, "common.cfg");
    Check(url.size() <= zero::kMaxUrl, "URL with the common file past 511 characters");
    zero::PacketCfg(s, url, "020000000001.cfg");
    Check(url.size() <= zero::kMaxUrl, "URL with the MAC file past 511 characters");
    return 0;
}
