#include "http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace host {
namespace peers {

namespace {
const int kStepMs = 20;
const size_t kMaxRequest = 64 * 1024;
}  // namespace

HttpServer::HttpServer() = default;

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start() {
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listen_ < 0) return false;
    int one = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr;
    memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (bind(listen_, (sockaddr*)&addr, sizeof addr) != 0 || listen(listen_, 16) != 0 ||
        getsockname(listen_, (sockaddr*)&addr, &len) != 0) {
        close(listen_);
        listen_ = -1;
        return false;
    }
    port_ = ntohs(addr.sin_port);
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void HttpServer::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_ >= 0) close(listen_);
    listen_ = -1;
}

std::string HttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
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

std::vector<std::string> HttpServer::Requests() const {
    std::lock_guard<std::mutex> lk(mu_);
    return requests_;
}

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
        ++connections_;
        Serve(fd);
        close(fd);
    }
}

void HttpServer::Serve(int fd) {
    // The request: up to the blank line after the headers.
    std::string request;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!stop_ && request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequest &&
           std::chrono::steady_clock::now() < deadline) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, kStepMs) <= 0) continue;
        char buf[4096];
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, (size_t)n);
    }
    Answer answer;
    bool have = false;
    {
        std::lock_guard<std::mutex> lk(mu_);
        requests_.push_back(request);
        if (!answers_.empty()) {
            answer = std::move(answers_.front());
            answers_.pop_front();
            have = true;
        }
    }
    if (!have) return;
    for (const Piece& piece : answer.pieces) {
        if (!Sleep(piece.delayMs)) return;
        if (!piece.bytes.empty() && send(fd, piece.bytes.data(), piece.bytes.size(), MSG_NOSIGNAL) < 0) return;
    }
    // Held open until the time is up or the client closes its end.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer.holdMs);
    while (!stop_ && std::chrono::steady_clock::now() < end) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, kStepMs) <= 0) continue;
        char buf[512];
        if (recv(fd, buf, sizeof buf, 0) <= 0) return;
    }
}

}  // namespace peers
}  // namespace host
