/*
 * Fetches small HTTP answers over plain sockets, to judge a URL by its reply or to save a phone
 * book, and holds the helpers that split, escape and mask URLs. A request runs from http_parse_url
 * through http_get and http_query to http_read_body, and its body ends in Verdict or in a file.
 * Parsing must come first because http_query takes host and port from the members it sets.
 * http_read_status must precede other header reads because it starts the time and byte budget that
 * http_read_line uses up. The result member carries a time-out from the body reader to the
 * verdict.
 */
#include "LoadUrl.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "TaskAction.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"

namespace NS_TA {

// Shared by all requests and sent as the User-Agent header; http_query refuses to send while it
// holds a line break.
char http_user_agent[120] = {0};

namespace {

const int kLineTimeoutMs = 15000;
const int kConnectTries = 5;
// Applies to one address in one round. A host with two addresses that do not answer can take 5
// rounds x 2 x 5 s = 50 s.
const int kConnectTimeoutMs = 5000;
const int kLineMax = 511;

// Read once by the constructor, so a change reaches only objects created later.
std::atomic<int> g_selectTimeout{5};

void Log(int level, const char* text) { app_log(TA_LOG_MODULE, level, "%s", text); }

// Allocated with malloc because the owners release it with free; null when memory runs out.
char* CopyText(const char* text, size_t n) {
    char* p = (char*)malloc(n + 1);
    if (!p) return nullptr;
    memcpy(p, text, n);
    p[n] = 0;
    return p;
}

// A URL the check can put on a request line: bounded, no blanks or control bytes.
bool IsCheckableUrl(const char* url) {
    size_t n = strnlen(url, Load_URL::kMaxUrl + 1);
    if (n > (size_t)Load_URL::kMaxUrl) return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = (unsigned char)url[i];
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

// Waits up to ms for input; >0 ready, 0 time-out, <0 failure.
int WaitReadable(int fd, int ms) {
    struct pollfd p = {fd, POLLIN, 0};
    int r;
    do {
        // An interrupted wait starts again with the full ms.
        r = poll(&p, 1, ms);
    } while (r < 0 && errno == EINTR);
    return r;
}

}  // namespace

void Load_URL::SetSelectTimeoutForTest(int seconds) { g_selectTimeout.store(seconds); }

Load_URL::Load_URL() : m_nSelectTimeout(g_selectTimeout.load()) {}

Load_URL::~Load_URL() { free(m_pHost); }

bool Load_URL::sockSetBlocking(int fd, int blocking) {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0) return false;
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return fcntl(fd, F_SETFL, flags) == 0;
}

// Expects a non-blocking socket and leaves it so, which is why the readers wait with poll before
// each recv.
bool Load_URL::sockAsyncConnect(int fd, const struct sockaddr* addr, int timeoutMs) {
    socklen_t len = addr->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    if (connect(fd, addr, len) == 0) return true;
    if (errno != EINPROGRESS) return false;
    struct pollfd p = {fd, POLLOUT, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    // A socket also turns writable when its connect has failed, so only SO_ERROR tells whether the
    // connection stands.
    int err = 0;
    socklen_t errLen = sizeof err;
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &errLen) == 0 && err == 0;
}

int Load_URL::http_parse_url(char* url, char** path) {
    free(m_pHost);
    m_pHost = nullptr;
    if (path) {
        free(*path);
        *path = nullptr;
    }
    if (!url || !path || strncmp(url, "http://", 7) != 0) {
        Log(6, "Invalid url - must start with 'http://'\n");
        return -1;
    }
    char* host = url + 7;
    char* end = host + strcspn(host, ":/");
    // Kept before the terminator overwrites it, since it decides whether a port or a path follows.
    char delim = *end;
    *end = 0;
    const char* rest = "";
    m_nPort = 80;
    if (delim == ':') {
        char* p = end + 1;
        long port = 0;
        int digits = 0;
        while (isdigit((unsigned char)*p) && digits < 6) port = port * 10 + (*p++ - '0'), ++digits;
        // At most six digits are read, so port cannot overflow: 70000 fails the range, and 1234567
        // stops at its seventh digit, which is neither the end nor a slash.
        if (digits == 0 || port < 1 || port > 65535 || (*p != 0 && *p != '/')) {
            Log(6, "Invalid port in url\n");
            return -1;
        }
        m_nPort = (int)port;
        rest = *p == '/' ? p + 1 : p;
    } else if (delim == '/') {
        rest = end + 1;
    }
    m_pHost = CopyText(host, strlen(host));
    *path = CopyText(rest, strlen(rest));
    if (!m_pHost || !*path) return -1;
    app_log(TA_LOG_MODULE, 6, "host=(%s), port=%d, filename=(%s)\n\n", m_pHost, m_nPort, *path);
    return 0;
}

// Returns the HTTP status, or -1 when no valid answer came. With keepOpen the open socket passes
// to the caller through socketOut, which must then be given, as the caller has to close it;
// otherwise it is closed here.
int Load_URL::http_query(const char* method, const char* path, const char* extra, int keepOpen, const char* data,
                         int dataLength, int* socketOut) {
    (void)extra;
    if (socketOut) *socketOut = -1;
    if (!m_pHost || !path) return -1;
    // A cut path would ask for another resource; a line break would start a header of its own.
    const size_t agentLength = strnlen(http_user_agent, sizeof http_user_agent - 1);
    if (strlen(path) > 256 || !IsCheckableUrl(path) || memchr(http_user_agent, '\r', agentLength) ||
        memchr(http_user_agent, '\n', agentLength)) {
        Log(6, "Request refused: path too long or a line break in a header\n");
        return -1;
    }
    char request[512];
    // HTTP/1.0 keeps a conforming server from sending a chunked body, which http_read_body could
    // not read as it relies on Content-Length. snprintf returns the full length needed, so 512 or
    // more means the text was cut.
    int n = snprintf(request, sizeof request,
                     "%s /%s HTTP/1.0\r\nUser-Agent: %.119s\r\nHost: %s\r\nAccept: */*\r\n"
                     "Connection: Keep-Alive\r\n\r\n",
                     method, path, http_user_agent, m_pHost);
    if (n < 0 || n >= (int)sizeof request) {
        Log(6, "Request too long\n");
        return -1;
    }
    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    char service[8];
    snprintf(service, sizeof service, "%d", m_nPort);
    struct addrinfo* found = nullptr;
    if (getaddrinfo(m_pHost, service, &hints, &found) != 0 || !found) {
        Log(6, "No such host\n");
        return -1;
    }
    int fd = -1;
    bool created = false;
    for (int attempt = 0; attempt < kConnectTries && fd < 0; ++attempt) {
        // Each round tries the resolved addresses, IPv4 or IPv6, in the resolver's order until one
        // connects.
        for (struct addrinfo* a = found; a && fd < 0; a = a->ai_next) {
            // A fresh socket per attempt: a failed connect leaves a socket unusable.
            int s = socket(a->ai_family, SOCK_STREAM, 0);
            if (s < 0) continue;
            created = true;
            if (sockSetBlocking(s, 0) && sockAsyncConnect(s, a->ai_addr, kConnectTimeoutMs))
                fd = s;
            else
                close(s);
        }
    }
    freeaddrinfo(found);
    if (fd < 0) {
        Log(6, created ? "Can't connect to host\n" : "Can't create socket\n");
        return -1;
    }
    app_log(TA_LOG_MODULE, 6, "query header:\n%s \n\n", request);
    // MSG_NOSIGNAL turns a connection closed by the peer into an error instead of a SIGPIPE that
    // would end the process. A partial send counts as a failure.
    if (send(fd, request, (size_t)n, MSG_NOSIGNAL) != n) {
        Log(6, "Write error on socket while writing header\n");
        close(fd);
        return -1;
    }
    if (data && dataLength > 0 && send(fd, data, (size_t)dataLength, MSG_NOSIGNAL) != dataLength) {
        Log(6, "Write error on socket while writing data\n");
        close(fd);
        return -1;
    }
    int status = http_read_status(fd, keepOpen);
    if (status >= 0 && keepOpen) {
        if (socketOut) *socketOut = fd;
    } else {
        close(fd);
    }
    return status;
}

int Load_URL::http_read_status(int fd, int logLine) {
    // This deadline and the byte count cover the status line and the headers that http_read_body
    // reads later, so a server sending slowly cannot stretch the header line by line.
    m_tHeaderDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_nSelectTimeout * m_nTries);
    m_nHeaderBytes = 0;
    char line[kLineMax + 1];
    if (http_read_line(fd, line, kLineMax) <= 0) {
        Log(6, "Read error on socket while reading result\n");
        return -1;
    }
    int status = 0;
    // The minor version is skipped: "HTTP/1.1 200 OK" gives 200.
    if (sscanf(line, "HTTP/1.%*d %03d", &status) != 1) {
        Log(6, "Invalid answer from data server\n");
        return -1;
    }
    if (logLine) app_log(TA_LOG_MODULE, 4, "recv header:\n%s \n ret = %d\n\n", line, status);
    return status;
}

// Reads byte by byte so that the body stays in the socket for http_read_buffer. Returns the bytes
// consumed including the line end, 0 on a time-out or a spent header budget, and the negated count
// when the connection ends. A bare CR LF thus returns 2 with an empty buffer, which marks the end
// of the headers. The buffer needs max + 1 bytes; a longer line comes back in pieces.
int Load_URL::http_read_line(int fd, char* buffer, int max) {
    // One budget for the whole line, within the header's.
    auto deadline = std::min(std::chrono::steady_clock::now() + std::chrono::milliseconds(kLineTimeoutMs),
                             m_tHeaderDeadline);
    int count = 0, stored = 0;
    while (count < max) {
        if (m_nHeaderBytes >= kMaxHeaderBytes) {
            Log(6, "Header larger than 8 KiB\n");
            buffer[stored] = 0;
            return 0;
        }
        int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                       .count();
        // Clamped to 0 because poll takes a negative time as an endless wait.
        if (WaitReadable(fd, left > 0 ? left : 0) <= 0) {
            buffer[stored] = 0;
            return 0;
        }
        char c;
        if (recv(fd, &c, 1, 0) != 1) {
            buffer[stored] = 0;
            return -count;
        }
        ++count;
        ++m_nHeaderBytes;
        if (c == '\r') continue;
        if (c == '\n') break;
        buffer[stored++] = c;
    }
    buffer[stored] = 0;
    return count;
}

// Returns the bytes read, fewer than asked when the peer closes or time runs out, and 0 when poll
// fails; the caller must compare the count.
int Load_URL::http_read_buffer(int fd, char* buffer, int length) {
    int got = 0, emptyWaits = 0;
    while (got < length) {
        // Each wait has its own time-out; a wait that brings data starts the count again.
        int r = WaitReadable(fd, m_nSelectTimeout * 1000);
        if (r < 0) return 0;
        if (r == 0) {
            // Only waits without data in a row count. When they are used up, result 3 records the
            // time-out, and Verdict leaves it standing.
            if (++emptyWaits >= m_nTries) {
                m_nResult = 3;
                break;
            }
            continue;
        }
        emptyWaits = 0;
        ssize_t n = recv(fd, buffer + got, (size_t)(length - got), 0);
        if (n <= 0) break;
        got += (int)n;
    }
    return got;
}

// On 200 the caller owns *data and must free it. Any other status comes back as it is, with *data
// null. A contentType buffer needs 128 bytes.
int Load_URL::http_get(char* path, char** data, int* length, char* contentType, int maxBody) {
    if (!data || !length) {
        Log(6, "Null data pointer\n");
        return -1;
    }
    *data = nullptr;
    *length = 0;
    if (contentType) contentType[0] = 0;
    int fd = -1;
    int status = http_query("GET", path, "", 1, nullptr, 0, &fd);
    if (status != 200) {
        app_log(TA_LOG_MODULE, 6, "Return Not 200OK, ret = %d\n", status);
        if (fd >= 0) close(fd);
        return status;
    }
    status = http_read_body(fd, data, length, contentType, maxBody);
    close(fd);
    return status;
}

// Reads an answer from a socket that is already connected; unlike http_get it leaves closing to
// the caller.
int Load_URL::http_read_answer(int fd, char** data, int* length, char* contentType, int maxBody) {
    if (!data || !length) {
        Log(6, "Null data pointer\n");
        return -1;
    }
    *data = nullptr;
    *length = 0;
    if (contentType) contentType[0] = 0;
    int status = http_read_status(fd, 1);
    if (status != 200) {
        app_log(TA_LOG_MODULE, 6, "Return Not 200OK, ret = %d\n", status);
        return status;
    }
    return http_read_body(fd, data, length, contentType, maxBody);
}

int Load_URL::http_read_body(int fd, char** data, int* length, char* contentType, int maxBody) {
    long contentLength = -1;
    char line[kLineMax + 1];
    for (;;) {
        if (http_read_line(fd, line, kLineMax) <= 0) {
            Log(6, "Read error on socket while reading result\n");
            return -1;
        }
        if (line[0] == 0) break;
        char* colon = strchr(line, ':');
        // Header names ignore case, so only the part before the colon is lowered and the value
        // stays as sent.
        for (char* p = line; *p && p != colon; ++p) *p = (char)tolower((unsigned char)*p);
        long value;
        if (sscanf(line, "content-length: %ld", &value) == 1) contentLength = value;
        // Stops at the first blank: "text/html; charset=x" is stored as "text/html;".
        if (contentType && strncmp(line, "content-type:", 13) == 0) sscanf(line, "content-type: %127s", contentType);
    }
    // A missing or zero length is a failure, so an empty answer ends as -1 and not as an unknown
    // verdict.
    if (contentLength <= 0) {
        Log(6, "No/Bad length in header\n");
        return -1;
    }
    // Too large a body is not read at all. Status 200 with null data and a length tells the caller
    // so, and Verdict relies on that combination.
    if (contentLength > maxBody) {
        app_log(TA_LOG_MODULE, 6, "Body of %ld bytes above the limit of %d\n", contentLength, maxBody);
        *length = contentLength > 0x7fffffff ? 0x7fffffff : (int)contentLength;
        return 200;
    }
    // Holds exactly the body with no terminator, so it must be used together with its length.
    char* body = (char*)malloc((size_t)contentLength);
    if (!body) {
        Log(6, "Can't allocate memory\n");
        return -1;
    }
    int got = http_read_buffer(fd, body, (int)contentLength);
    if (got != contentLength) {
        Log(6, "Read error while reading data\n");
        free(body);
        return -1;
    }
    *data = body;
    *length = got;
    return 200;
}

// Returns 0 for OK, 1 for NOK, 2 for another answer, 3 for a time-out while reading the body and
// -1 for other failures. The URL buffer is changed by the parser.
int Load_URL::http_receive(char* url) {
    m_nResult = -1;
    if (!url || !IsCheckableUrl(url)) {
        Log(6, "Invalid url - too long or not printable\n");
        return -1;
    }
    char* path = nullptr;
    if (http_parse_url(url, &path) != 0) {
        free(path);
        return -1;
    }
    char* data = nullptr;
    int length = 0;
    int status = http_get(path, &data, &length, nullptr, kVerdictBodyLimit);
    Verdict(status, data, length);
    free(data);
    free(path);
    free(m_pHost);
    m_pHost = nullptr;
    return m_nResult;
}

// Gives the same results as http_receive for an answer on an open socket, which stays open.
int Load_URL::http_read_verdict(int fd) {
    m_nResult = -1;
    char* data = nullptr;
    int length = 0;
    int status = http_read_answer(fd, &data, &length, nullptr, kVerdictBodyLimit);
    Verdict(status, data, length);
    free(data);
    return m_nResult;
}

void Load_URL::Verdict(int status, const char* data, int length) {
    // Without a 200 the result stays as it was: -1 from the reset, or 3 from the body reader.
    if (status != 200 || m_nResult == 3) return;
    const char* body = data;
    int n = data ? length : 0;
    // Skips a UTF-8 byte order mark: the mark plus "OK" is 5 bytes, leaves n = 2 and gives 0. The
    // match is exact, so "OK" with a line feed gives 2.
    if (data && n > 2 && memcmp(body, "\xEF\xBB\xBF", 3) == 0) body += 3, n -= 3;
    if (!data)
        m_nResult = 2;  // larger than any verdict
    else if (n == 2 && memcmp(body, "OK", 2) == 0)
        m_nResult = 0;
    else if (n == 3 && memcmp(body, "NOK", 3) == 0)
        m_nResult = 1;
    else
        m_nResult = 2;
}

// Returns 1 when the book was saved, else 0. Like http_receive it changes the URL buffer.
int Load_URL::http_Save_Remote_Book(char* path, char* url) {
    if (!path || !url) return 0;
    if (!IsCheckableUrl(url)) {
        Log(6, "Invalid url - too long or not printable\n");
        return 0;
    }
    char* urlPath = nullptr;
    if (http_parse_url(url, &urlPath) != 0) {
        free(urlPath);
        return 0;
    }
    char* data = nullptr;
    int length = 0;
    int status = http_get(urlPath, &data, &length, nullptr, kBookBodyLimit);
    int written = 0;
    if (status == 200 && data) {
        app_log(TA_LOG_MODULE, 6, "LoadLib: the length of data is %d, http_Get length = %d\n",
                (int)strnlen(data, (size_t)length), length);
        // The file at path is replaced only after the complete body was written, so a failed
        // download keeps the old book.
        plat_fs::TempFile tmp(path);
        written = tmp.Write(data, (size_t)length) && tmp.Commit() ? 1 : 0;
    }
    free(data);
    free(urlPath);
    free(m_pHost);
    m_pHost = nullptr;
    return written;
}

// ---------------------------------------------------------------------------

int GetNetworkFileProtocolType(const std::string& url) {
    if (url.empty()) return 0;
    std::string head = url.substr(0, 8);
    for (char& c : head) c = (char)tolower((unsigned char)c);
    if (head.compare(0, 7, "http://") == 0) return 1;
    if (head.compare(0, 8, "https://") == 0) return 2;
    if (head.compare(0, 6, "ftp://") == 0) return 3;
    if (head.compare(0, 7, "tftp://") == 0) return 4;
    return 0;
}

bool ParserURLPath(const std::string& url, std::string& user, std::string& password, std::string& host,
                   std::string& path, std::string& port, const std::string& defaultPort) {
    if (url.empty()) {
        user.clear();
        password.clear();
        host.clear();
        path.clear();
        port.clear();
        return false;
    }
    size_t scheme = url.find("://");
    size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    // Credentials only in the authority: up to the first "/" after the scheme.
    size_t slash = url.find('/', start);
    size_t authorityEnd = slash == std::string::npos ? url.size() : slash;
    size_t at = std::string::npos;
    // Guards the subtraction below: for "/x" the authority ends at 0, and 0 - 1 would make rfind
    // search the whole text.
    if (authorityEnd > start) {
        // The last "@" ends the credentials and the first ":" splits them, so "u:p@q@box/" gives
        // the password "p@q".
        size_t a = url.rfind('@', authorityEnd - 1);
        if (a != std::string::npos && a >= start) at = a;
    }
    size_t restStart = start;
    if (at != std::string::npos) {
        size_t colon = url.find(':', start);
        if (colon != std::string::npos && colon < at) {
            user = url.substr(start, colon - start);
            password = url.substr(colon + 1, at - colon - 1);
        }
        restStart = at + 1;
    }
    std::string rest = url.substr(restStart);
    size_t cut = rest.find('/');
    if (!rest.empty() && cut != std::string::npos) {
        host = rest.substr(0, cut);
        path = rest.substr(cut + 1);
    }
    if (!host.empty()) {
        size_t colon = std::string::npos;
        if (host[0] == '[') {
            // A bracketed IPv6 literal keeps its brackets; only a ":" after "]" starts the port.
            size_t close = host.find(']');
            if (close != std::string::npos && close + 1 < host.size() && host[close + 1] == ':') colon = close + 1;
        } else {
            colon = host.find(':');
        }
        if (colon != std::string::npos) {
            // Copied before the resize below cuts it off: "[::1]:8080" leaves host "[::1]" and
            // port "8080".
            port = host.substr(colon + 1);
            host.resize(colon);
        } else {
            port = defaultPort;
        }
    }
    return true;
}

// Passes the URL through unchanged, so a blank in it is not escaped and the URL check refuses it.
std::string EncodeHttp(const std::string& url) { return url; }

namespace {

std::string PercentEncode(const std::string& text, const char* keep) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        // Zero is tested first because strchr also finds the terminator of keep and would let a
        // zero byte through unescaped.
        if (unreserved || (c != 0 && std::strchr(keep, c) != nullptr)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace

// A slash inside the segment is escaped, as it would start a new segment. Text already escaped is
// escaped again: "%20" becomes "%2520".
std::string UrlEncodePathSegment(const std::string& text) { return PercentEncode(text, ":@+"); }
std::string UrlEncodeQueryValue(const std::string& text) { return PercentEncode(text, ":@/"); }
// Keeps no separators, so a ":" or "@" in a name or password cannot be taken for the ones
// ParserURLPath splits at.
std::string UrlEncodeUserInfo(const std::string& text) { return PercentEncode(text, ""); }

std::string UrlDecodeUserInfo(const std::string& text) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a "%" with two hex digits is decoded: "%41" gives 4 x 16 + 1 = 65, "A". Anything
        // else, such as "%4" or "%zz", is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size() && digit(text[i + 1]) >= 0 && digit(text[i + 2]) >= 0) {
            out += static_cast<char>(digit(text[i + 1]) * 16 + digit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string MaskQueryValues(const std::string& url) {
    const size_t q = url.find('?');
    if (q == std::string::npos) return url;
    std::string masked = url.substr(0, q + 1);
    size_t pos = q + 1;
    for (;;) {
        const size_t end = url.find_first_of("&#", pos);
        const std::string pair = url.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        const size_t eq = pair.find('=');
        masked += eq == std::string::npos ? pair : pair.substr(0, eq + 1) + "***";
        if (end == std::string::npos) return masked;
        if (url[end] == '#') return masked + '#';
        masked += '&';
        pos = end + 1;
    }
}

}  // namespace NS_TA
