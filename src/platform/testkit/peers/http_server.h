// A scripted HTTP server on the loopback interface, for tests of network clients.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <set>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host {
namespace peers {

// Runs on its own OS thread, bound to 127.0.0.1 on a free port. Each
// connection gets the next scripted answer (raw bytes, malformed ones
// included), sent in pieces with pauses, then the connection is held open for
// a while and closed. The exact bytes of every request (headers and the body
// its Content-Length announces) are recorded. With TLS the same runs inside
// a TLS session (not in the ARM build, whose peer tests do not run).
class HttpServer {
public:
    struct Piece {
        int delayMs;  // pause before the bytes
        std::string bytes;
    };
    struct Answer {
        std::vector<Piece> pieces;
        int holdMs = 0;  // after the last piece, before closing
    };

    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // False when no socket could be bound.
    bool Start();
    // The same over TLS with a PEM certificate chain and key; false without TLS
    // support. With clientCa a client must show a certificate that CA signed.
    bool StartTls(const std::string& certFile, const std::string& keyFile, const std::string& clientCa = "");
    void Stop();
    int Port() const { return port_; }
    // "http://127.0.0.1:PORT" (https with TLS) followed by the path.
    std::string Url(const std::string& path) const;

    // Answers for the next connections, in order; without one a connection is closed unanswered.
    void Push(Answer answer);
    void Push(const std::string& raw, int holdMs = 0);

    // A request whose target (path and query, as sent) is target gets raw,
    // every time, before the answers pushed for the next connections.
    void Route(const std::string& target, const std::string& raw);
    // The same with an answer in pieces; a later call for the target replaces it.
    void Serve(const std::string& target, Answer answer);
    // Requests of a held target wait for Release before their answer, on a
    // thread of their own, while the server goes on with other connections.
    // For threaded tests only: in deterministic mode the one pumping thread
    // runs the download and would stall.
    void Hold(const std::string& target);
    void Release(const std::string& target);
    // Requests of held targets now waiting for their answer.
    int Waiting() const;

    std::vector<std::string> Requests() const;
    int Connections() const { return connections_.load(); }

private:
    void Run();
    // True when a held route's thread took the connection over.
    bool Accepted(int fd);
    bool Exchange(int fd, void* ssl);
    void Deliver(int fd, void* ssl, const Answer& answer);
    bool Sleep(int ms);  // false when stopping

    int listen_ = -1;
    int port_ = 0;
    void* tls_ = nullptr;  // SSL_CTX
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mu_;
    std::deque<Answer> answers_;
    std::vector<std::pair<std::string, Answer>> routes_;
    std::vector<std::string> requests_;
    std::set<std::string> held_;
    std::condition_variable released_;
    int waiting_ = 0;
    std::vector<std::thread> heldThreads_;
};

}  // namespace peers
}  // namespace host
