// A read-only TFTP server on 127.0.0.1 (read requests, octet mode) on its own thread.
#pragma once

#include <atomic>
#include <netinet/in.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host {
namespace peers {

class TftpServer {
public:
    TftpServer() = default;
    ~TftpServer();
    TftpServer(const TftpServer&) = delete;
    TftpServer& operator=(const TftpServer&) = delete;

    bool Start();
    void Stop();
    int Port() const { return port_; }
    // The file served for a request of this name.
    void Serve(const std::string& name, const std::string& content);
    std::vector<std::string> Requests() const;

private:
    void Run();
    void Transfer(const sockaddr_in& peer, const std::string& content);

    int sock_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mu_;
    std::map<std::string, std::string> files_;
    std::vector<std::string> requests_;
};

}  // namespace peers
}  // namespace host
