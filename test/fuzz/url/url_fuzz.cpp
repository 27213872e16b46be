// The input as a URL (ParserURLPath, GetNetworkFileProtocolType,
// http_parse_url), whose parts must be parts of it, and as the answer to a URL
// check: a socket pair holds the bytes with its write end closed, so the
// reading runs to its end with no network, no thread and no wait.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "LoadUrl.h"
#include "host/log.h"
#include "host/recorder.h"

namespace {

// Far below a socket pair's buffer: the whole answer is written before it is read.
const size_t kMaxAnswer = 64 * 1024;

void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "url: %s\n", what);
    abort();
}

bool PartOf(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (host::SetStderrLogLevel(-1), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);

    int type = NS_TA::GetNetworkFileProtocolType(text);
    Check(type >= 0 && type <= 4, "a protocol type out of range");

    std::string user, password, host, path, port;
    if (NS_TA::ParserURLPath(text, user, password, host, path, port, "69"))
        Check(PartOf(text, user) && PartOf(text, password) && PartOf(text, host) && PartOf(text, path) &&
                  (port == "69" || PartOf(text, port)),
              "a URL part that is not part of the URL");

    NS_TA::Load_URL client;
    {
        // It cuts the host out of the buffer it is given: a copy, ended by a NUL.
        std::vector<char> url(text.begin(), text.end());
        url.push_back(0);
        char* urlPath = nullptr;
        if (client.http_parse_url(url.data(), &urlPath) == 0)
            Check(urlPath && PartOf(text, urlPath), "a URL path that is not part of the URL");
        free(urlPath);
    }

    int fds[2];
    Check(socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0, "no socket pair");
    size_t n = std::min(size, kMaxAnswer), sent = 0;
    while (sent < n) {
        ssize_t w = write(fds[1], data + sent, n - sent);
        Check(w > 0, "the answer does not fit the socket pair");
        sent += (size_t)w;
    }
    close(fds[1]);
    int verdict = client.http_read_verdict(fds[0]);
    Check(verdict >= -1 && verdict <= 3, "a verdict out of range");
    close(fds[0]);
    host::ClearEvents();
    return 0;
}
