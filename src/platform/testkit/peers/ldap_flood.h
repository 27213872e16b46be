// An LDAP server on the loopback interface that ignores the size limit: it
// accepts any simple bind and answers every search with as many entries as
// it was told, for tests of a client's own bounds.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace host {
namespace peers {

class LdapFlood {
public:
    // Each entry carries a name, a number and padding bytes of filler.
    LdapFlood(int entries, int padding) : entries_(entries), padding_(padding) {}
    ~LdapFlood() { Stop(); }
    LdapFlood(const LdapFlood&) = delete;
    LdapFlood& operator=(const LdapFlood&) = delete;

    bool Start();
    void Stop();
    std::string Url() const { return "ldap://127.0.0.1:" + std::to_string(port_); }
    // Entries written to the socket so far; the client hanging up stops the writing.
    int Sent() const { return sent_.load(); }
    // Connections the server is done with.
    int Served() const { return served_.load(); }

private:
    void Run();
    void Serve(int fd);

    const int entries_;
    const int padding_;
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> sent_{0};
    std::atomic<int> served_{0};
};

}  // namespace peers
}  // namespace host
