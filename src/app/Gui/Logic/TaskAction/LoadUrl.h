// A small blocking HTTP/1.0 client for URL checks, and the URL functions.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <string>

namespace NS_TA {

// The User-Agent this client sends; filled, if at all, by the embedding application.
extern char http_user_agent[120];

class Load_URL {
public:
    // Longest URL a check takes (its request must fit one buffer).
    static const int kMaxUrl = 260;
    // Bodies larger than these are neither allocated nor read.
    static const int kVerdictBodyLimit = 1024;
    static const int kBookBodyLimit = 1024 * 1024;
    // Size of the buffer http_get fills with the Content-Type.
    static const int kContentTypeSize = 128;
    // The status line and the headers together, at most.
    static const int kMaxHeaderBytes = 8192;

    Load_URL();
    ~Load_URL();
    Load_URL(const Load_URL&) = delete;
    Load_URL& operator=(const Load_URL&) = delete;

    // Verdict: 0 "OK", 1 "NOK", 2 other body, 3 body time-out, -1 failure.
    int http_receive(char* url);
    // 1 when the body of a 200 answer was written to path.
    int http_Save_Remote_Book(char* path, char* url);
    int http_parse_url(char* url, char** path);
    // HTTP status or -1. A body above maxBody answers 200 with no data and its announced length.
    int http_get(char* path, char** data, int* length, char* contentType, int maxBody);
    int http_query(const char* method, const char* path, const char* extra, int keepOpen, const char* data,
                   int dataLength, int* socket);
    // The answer on a connected descriptor, which stays open: status line,
    // headers and body, answered as http_get answers.
    int http_read_answer(int fd, char** data, int* length, char* contentType, int maxBody);
    // The verdict of a URL check's answer on a connected descriptor (as http_receive).
    int http_read_verdict(int fd);
    // The status of the status line, or -1; logLine logs the line.
    int http_read_status(int fd, int logLine);
    // Headers and body after a 200 status line.
    int http_read_body(int fd, char** data, int* length, char* contentType, int maxBody);
    int http_read_line(int fd, char* buffer, int max);
    int http_read_buffer(int fd, char* buffer, int length);
    bool sockAsyncConnect(int fd, const struct sockaddr* addr, int timeoutMs);
    bool sockSetBlocking(int fd, int blocking);

    int GetResult() const { return m_nResult; }
    // Tests: the body wait of clients created from now on (seconds).
    static void SetSelectTimeoutForTest(int seconds);

private:
    // Sets the verdict from a check's answer (unless its body timed out).
    void Verdict(int status, const char* data, int length);

    // The whole header shares one budget: the body's wait budget (tries ×
    // select time-out), from the start of the status line.
    std::chrono::steady_clock::time_point m_tHeaderDeadline = std::chrono::steady_clock::time_point::max();
    int m_nHeaderBytes = 0;
    int m_nSelectTimeout;
    int m_nTries = 3;
    int m_nPort = 80;
    char* m_pHost = nullptr;
    int m_nResult = -1;
};

// 1 http, 2 https, 3 ftp, 4 tftp, 0 otherwise (any case of the scheme).
int GetNetworkFileProtocolType(const std::string& url);
// Splits an FTP or TFTP URL; credentials come only from the authority.
bool ParserURLPath(const std::string& url, std::string& user, std::string& password, std::string& host,
                   std::string& path, std::string& port, const std::string& defaultPort);
// The URL unchanged: callers pass URLs that are already encoded.
std::string EncodeHttp(const std::string& url);

// Percent-encoding of one URL component (RFC 3986): unreserved characters stay,
// with the few delimiters each component may hold as data; every other byte,
// bytes from 0x80 on included, becomes %XX (upper-case hex).
// A path segment keeps ":", "@" and "+".
std::string UrlEncodePathSegment(const std::string& text);
// A query value keeps ":", "@" and "/"; "&", "=", "+", "#", "%", "?" are encoded.
std::string UrlEncodeQueryValue(const std::string& text);
// User information keeps unreserved characters only.
std::string UrlEncodeUserInfo(const std::string& text);
// The reverse for user information split from a URL: each valid "%XX" becomes
// its byte (a NUL too: callers refuse it), anything else stays as it is.
std::string UrlDecodeUserInfo(const std::string& text);

// For logs: every value of the query ("name=value" pairs between "?" and "#")
// replaced by "***"; names and pairs without "=" stay, the fragment goes.
std::string MaskQueryValues(const std::string& url);

}  // namespace NS_TA
