/*
 * Serves scripted raw answers on the loopback interface, plain or over TLS. One thread runs the
 * accept loop and takes each connection through the handshake, the reading and recording of one
 * request, the choice of an answer and its delivery. A request for a held target moves to a thread
 * of its own, which then owns the socket and the TLS session. mu_ guards the scripts, the recorded
 * requests and the held targets, while stop_ is checked by the waiting loops so that Stop can join
 * the threads.
 */
#include "http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "process.h"

#ifndef PEERS_NO_TLS
#include <openssl/err.h>
#include <openssl/ssl.h>
#endif

namespace host {
namespace peers {

namespace {
// The longest single wait of the polling loops, and so roughly how soon they notice stop_.
const int kStepMs = 20;
// Checked before each read, so the last read of up to 4096 bytes can carry a request past it, to
// 69631 bytes at most.
const size_t kMaxRequest = 64 * 1024;
}  // namespace

HttpServer::HttpServer() = default;

HttpServer::~HttpServer() {
    // The threads must be joined before the context goes, because the accept thread creates its
    // sessions from it.
    Stop();
#ifndef PEERS_NO_TLS
    if (tls_) SSL_CTX_free(static_cast<SSL_CTX*>(tls_));
#endif
}

bool HttpServer::StartTls(const std::string& certFile, const std::string& keyFile, const std::string& clientCa) {
#ifdef PEERS_NO_TLS
    (void)certFile;
    (void)keyFile;
    (void)clientCa;
    return false;
#else
    // A client that refuses the certificate hangs up while the server writes.
    signal(SIGPIPE, SIG_IGN);
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) return false;
    if (SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(ctx);
        return false;
    }
    if (!clientCa.empty()) {
        if (SSL_CTX_load_verify_locations(ctx, clientCa.c_str(), nullptr) != 1) {
            SSL_CTX_free(ctx);
            return false;
        }
        // SSL_VERIFY_PEER alone would still admit a client that shows no certificate; the second
        // flag makes that handshake fail.
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    }
    // Set before Start, because the new thread reads tls_ without a lock. On the failure paths it
    // stays unset and the context is freed.
    tls_ = ctx;
    return Start();
#endif
}

bool HttpServer::Start() {
    listen_ = ListenLoopback(16, port_);
    if (listen_ < 0) return false;
    // Cleared before the thread exists; after an earlier Stop, Run would otherwise return at once.
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void HttpServer::Stop() {
    {
        // stop_ is atomic, yet it is set under the lock: a held thread that has just tested its
        // condition and is about to sleep would otherwise miss the notification.
        std::lock_guard<std::mutex> lk(mu_);
        stop_ = true;
    }
    released_.notify_all();
    // The accept thread is joined first because it is the one that adds to heldThreads_; after
    // that the vector can be walked without the lock.
    if (thread_.joinable()) thread_.join();
    for (std::thread& t : heldThreads_)
        if (t.joinable()) t.join();
    heldThreads_.clear();
    if (listen_ >= 0) close(listen_);
    // Together with the joinable checks this allows a repeated Stop, such as the destructor's
    // after an explicit one.
    listen_ = -1;
}

std::string HttpServer::Url(const std::string& path) const {
    return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + path;
}

void HttpServer::Push(Answer answer) {
    std::lock_guard<std::mutex> lk(mu_);
    answers_.push_back(std::move(answer));
}

void HttpServer::Push(const std::string& raw, int holdMs) {
    Answer a;
    a.pieces.push_back({0, raw});
    a.holdMs = holdMs;
    Push(std::move(a));
}

void HttpServer::Route(const std::string& target, const std::string& raw) {
    Answer a;
    a.pieces.push_back({0, raw});
    Serve(target, std::move(a));
}

void HttpServer::Serve(const std::string& target, Answer answer) {
    std::lock_guard<std::mutex> lk(mu_);
    for (auto& r : routes_)
        if (r.first == target) {
            r.second = std::move(answer);
            return;
        }
    routes_.emplace_back(target, std::move(answer));
}

// Works only for a target that also has a route: Exchange looks at held_ when a route matches, so
// pushed answers are never held.
void HttpServer::Hold(const std::string& target) {
    std::lock_guard<std::mutex> lk(mu_);
    held_.insert(target);
}

void HttpServer::Release(const std::string& target) {
    {
        std::lock_guard<std::mutex> lk(mu_);
        held_.erase(target);
    }
    // Wakes all held threads; those whose target is still in held_ go back to waiting.
    released_.notify_all();
}

int HttpServer::Waiting() const {
    std::lock_guard<std::mutex> lk(mu_);
    return waiting_;
}

std::vector<std::string> HttpServer::Requests() const {
    std::lock_guard<std::mutex> lk(mu_);
    return requests_;
}

// Sleeps in short steps so that stopping can interrupt it: 50 ms become about 20, 20 and 10. Once
// stop_ is set it returns false even for 0 ms, so Deliver sends no further piece.
bool HttpServer::Sleep(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stop_) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left.count(), kStepMs)));
    }
    return false;
}

void HttpServer::Run() {
    while (!stop_) {
        pollfd p = {listen_, POLLIN, 0};
        if (poll(&p, 1, kStepMs) <= 0) continue;
        int fd = accept(listen_, nullptr, nullptr);
        if (fd < 0) continue;
        // Counted before the handshake, so a client that refuses the certificate is included.
        ++connections_;
        // When Accepted returns true, the held thread closes the socket; closing it here as well
        // could hit a descriptor number already in use again.
        if (!Accepted(fd)) close(fd);
    }
}

namespace {

// One accepted connection, plain or inside a TLS session.
struct Conn {
    int fd;
    void* ssl;
    bool Readable(int ms) {
#ifndef PEERS_NO_TLS
        // Bytes that OpenSSL has already decrypted are no longer in the socket, so poll would not
        // report them.
        if (ssl && SSL_pending(static_cast<SSL*>(ssl)) > 0) return true;
#endif
        pollfd p = {fd, POLLIN, 0};
        return poll(&p, 1, ms) > 0;
    }
    ssize_t Recv(char* buf, size_t n) {
#ifndef PEERS_NO_TLS
        if (ssl) return SSL_read(static_cast<SSL*>(ssl), buf, (int)n);
#endif
        return recv(fd, buf, n, 0);
    }
    bool Send(const std::string& bytes) {
#ifndef PEERS_NO_TLS
        if (ssl) return SSL_write(static_cast<SSL*>(ssl), bytes.data(), (int)bytes.size()) > 0;
#endif
        return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) >= 0;
    }
};

// The body length the request's headers announce (0 when none).
size_t AnnouncedLength(const std::string& head) {
    // Each search stops at a line end and compares what follows, so the request line itself is
    // skipped. The name matches in any case and the first such header wins: "Content-Length: 5"
    // gives 5.
    size_t pos = 0;
    while ((pos = head.find("\r\n", pos)) != std::string::npos) {
        pos += 2;
        if (strncasecmp(head.c_str() + pos, "Content-Length:", 15) == 0)
            return (size_t)strtoul(head.c_str() + pos + 15, nullptr, 10);
    }
    return 0;
}

}  // namespace

bool HttpServer::Accepted(int fd) {
#ifndef PEERS_NO_TLS
    if (tls_) {
        // The handshake may not hang the server: the socket waits 5 s at most.
        timeval tv = {5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        SSL* ssl = SSL_new(static_cast<SSL_CTX*>(tls_));
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            // True means that a held thread now uses this session and will free it, so it must not
            // be freed here.
            if (Exchange(fd, ssl)) return true;
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
        // OpenSSL keeps its error queue per thread; leftovers of this session could be taken for
        // errors of the next one.
        ERR_clear_error();
        return false;
    }
#endif
    return Exchange(fd, nullptr);
}

bool HttpServer::Exchange(int fd, void* ssl) {
    Conn c{fd, ssl};
    // The request: up to the blank line after the headers, then its body.
    std::string request;
    // Limits the whole request and not each read, so a client that sends a byte now and then can't
    // hold the accept thread for longer.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    size_t want = std::string::npos;
    while (!stop_ && request.size() < kMaxRequest && std::chrono::steady_clock::now() < deadline) {
        size_t end = request.find("\r\n\r\n");
        if (end != std::string::npos) {
            // Worked out once, when the headers are complete. If the blank line starts at 80 and
            // the length is 10, want is 94. The extra 2 characters keep the line end of the last
            // header.
            if (want == std::string::npos) want = end + 4 + AnnouncedLength(request.substr(0, end + 2));
            if (request.size() >= want) break;
        }
        if (!c.Readable(kStepMs)) continue;
        char buf[4096];
        ssize_t n = c.Recv(buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, (size_t)n);
    }
    Answer answer;
    bool have = false, held = false;
    {
        std::lock_guard<std::mutex> lk(mu_);
        // Recorded even when it is cut short or empty, since the read loop also ends on a close,
        // the deadline or the size limit.
        requests_.push_back(request);
        // The request line: METHOD SP target SP version.
        const size_t sp = request.find(' ');
        // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, which gives the 6 characters
        // "/a?b=1". Without two spaces the target is empty.
        const size_t sp2 = sp == std::string::npos ? sp : request.find(' ', sp + 1);
        const std::string target = sp2 == std::string::npos ? "" : request.substr(sp + 1, sp2 - sp - 1);
        for (const auto& r : routes_)
            if (!have && r.first == target) {
                // Copied, so the route answers again next time; a pushed answer below is moved out
                // and used up.
                answer = r.second;
                have = true;
                held = held_.count(target) != 0;
            }
        if (!have && !answers_.empty()) {
            answer = std::move(answers_.front());
            answers_.pop_front();
            have = true;
        }
        if (held) {
            // The count and the thread are added under the same lock as the test of held_, so
            // Release can't slip in between. The thread gets copies because the locals end with
            // this call.
            ++waiting_;
            heldThreads_.emplace_back([this, fd, ssl, target, answer] {
                {
                    std::unique_lock<std::mutex> lk(mu_);
                    released_.wait(lk, [&] { return stop_.load() || held_.count(target) == 0; });
                    --waiting_;
                }
                // Runs after the lock is released, so a slow answer does not block the other
                // connections.
                Deliver(fd, ssl, answer);
#ifndef PEERS_NO_TLS
                if (ssl) {
                    SSL_shutdown(static_cast<SSL*>(ssl));
                    SSL_free(static_cast<SSL*>(ssl));
                }
#endif
                close(fd);
            });
            return true;
        }
    }
    if (have) Deliver(fd, ssl, answer);
    return false;
}

void HttpServer::Deliver(int fd, void* ssl, const Answer& answer) {
    Conn c{fd, ssl};
    for (const Piece& piece : answer.pieces) {
        if (!Sleep(piece.delayMs)) return;
        if (!piece.bytes.empty() && !c.Send(piece.bytes)) return;
    }
    // Held open until the time is up or the client closes its end.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer.holdMs);
    while (!stop_ && std::chrono::steady_clock::now() < end) {
        // Bytes the client sends during the hold are read and dropped; a result of 0 or less means
        // that it closed or failed.
        if (!c.Readable(kStepMs)) continue;
        char buf[512];
        if (c.Recv(buf, sizeof buf) <= 0) return;
    }
}

}  // namespace peers
}  // namespace host
