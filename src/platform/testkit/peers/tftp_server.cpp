/*
 * Answers TFTP read requests from an in-memory map on one background thread. Start binds a port
 * and launches Run, which checks each request, records the name, and hands a known file to
 * Transfer. Transfers run on that same thread, so later requests wait in the socket until one
 * ends. The mutex guards files_ and requests_, which callers use from other threads, and stop_
 * ends the loops.
 */
#include "tftp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace host {
namespace peers {

namespace {
const int kStepMs = 20;
const int kBlock = 512;
const int kTries = 5;

int Bound() {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr;
    memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, (sockaddr*)&addr, sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void SendError(int fd, const sockaddr_in& peer, int code, const char* text) {
    std::string pkt = {0, 5, 0, (char)code};
    pkt += text;
    pkt += '\0';
    sendto(fd, pkt.data(), pkt.size(), 0, (const sockaddr*)&peer, sizeof peer);
}
}  // namespace

TftpServer::~TftpServer() { Stop(); }

bool TftpServer::Start() {
    sock_ = Bound();
    if (sock_ < 0) return false;
    sockaddr_in addr;
    socklen_t len = sizeof addr;
    getsockname(sock_, (sockaddr*)&addr, &len);
    port_ = ntohs(addr.sin_port);
    // Cleared before the thread exists, as a value left by an earlier Stop would end Run at once.
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void TftpServer::Stop() {
    stop_ = true;
    // The thread is joined before the close, since it still polls sock_; its 20 ms steps keep the
    // wait short.
    if (thread_.joinable()) thread_.join();
    if (sock_ >= 0) close(sock_);
    sock_ = -1;
}

void TftpServer::Serve(const std::string& name, const std::string& content) {
    std::lock_guard<std::mutex> lk(mu_);
    files_[name] = content;
}

std::vector<std::string> TftpServer::Requests() const {
    std::lock_guard<std::mutex> lk(mu_);
    return requests_;
}

void TftpServer::Run() {
    while (!stop_) {
        pollfd p = {sock_, POLLIN, 0};
        if (poll(&p, 1, kStepMs) <= 0) continue;
        char buf[1024];
        sockaddr_in peer;
        socklen_t len = sizeof peer;
        ssize_t n = recvfrom(sock_, buf, sizeof buf - 1, 0, (sockaddr*)&peer, &len);
        if (n < 4) continue;
        buf[n] = 0;
        if (buf[0] != 0 || buf[1] != 1) {
            SendError(sock_, peer, 4, "read requests only");
            continue;
        }
        std::string name(buf + 2);
        // For name a and mode octet the packet has 10 bytes: the name at 2, its NUL at 3, the mode
        // at 4.
        const char* mode = buf + 2 + name.size() + 1;
        if (mode >= buf + n) continue;
        std::string content;
        bool found;
        {
            std::lock_guard<std::mutex> lk(mu_);
            // Recorded before the mode and the name are judged, so refused reads are listed too.
            requests_.push_back(name);
            auto it = files_.find(name);
            found = it != files_.end();
            // Copied under the lock, so a Serve during the transfer changes only later ones.
            if (found) content = it->second;
        }
        if (strcasecmp(mode, "octet") != 0)
            SendError(sock_, peer, 0, "octet mode only");
        else if (!found)
            SendError(sock_, peer, 1, "File not found");
        else
            Transfer(peer, content);
    }
}

// Blocks of 512 from a port of its own, each resent until acknowledged.
void TftpServer::Transfer(const sockaddr_in& peer, const std::string& content) {
    int fd = Bound();
    if (fd < 0) return;
    for (size_t block = 1;; ++block) {
        size_t off = (block - 1) * kBlock;
        // 1000 bytes go as 512 and 488; 1024 bytes go as 512, 512 and an empty block, because a
        // short block marks the end.
        size_t n = off < content.size() ? std::min((size_t)kBlock, content.size() - off) : 0;
        std::string pkt = {0, 3, (char)((block >> 8) & 0xff), (char)(block & 0xff)};
        pkt.append(content, off < content.size() ? off : content.size(), n);
        bool acked = false;
        for (int t = 0; t < kTries && !acked && !stop_; ++t) {
            sendto(fd, pkt.data(), pkt.size(), 0, (const sockaddr*)&peer, sizeof peer);
            // Fifty waits of 20 ms give about a second per send; an older or stray acknowledgement
            // is ignored and uses up a wait.
            for (int w = 0; w < 50 && !acked && !stop_; ++w) {
                pollfd p = {fd, POLLIN, 0};
                if (poll(&p, 1, kStepMs) <= 0) continue;
                unsigned char ack[516];
                ssize_t got = recv(fd, ack, sizeof ack, 0);
                // The counter is compared in its low 16 bits, so block 65536 expects 0.
                if (got >= 4 && ack[1] == 4 && (size_t)((ack[2] << 8) | ack[3]) == (block & 0xffff)) acked = true;
            }
        }
        if (!acked || n < (size_t)kBlock) break;
    }
    close(fd);
}

}  // namespace peers
}  // namespace host
