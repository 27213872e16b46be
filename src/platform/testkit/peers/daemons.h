// Real servers in processes of their own: an FTP server (pyftpdlib) and an
// LDAP server (slapd), each with its folder under the build tree.
#pragma once

#include <string>

#include "process.h"

namespace host {
namespace peers {

class FtpServer {
public:
    // Serves home to one user; false when the server did not come up.
    bool Start(const std::string& home, const std::string& user, const std::string& password);
    void Stop() { proc_.Stop(); }
    int Port() const { return port_; }

private:
    Process proc_;
    int port_ = 0;
};

// The test's own slapd: an mdb database in dir with the core, cosine and
// inetOrgPerson schemas, loaded from an LDIF text before the start.
class Slapd {
public:
    struct Config {
        std::string suffix = "dc=example,dc=com";
        std::string rootDn = "cn=admin,dc=example,dc=com";
        std::string rootPassword;
        std::string ldif;  // entries, the suffix entry first
    };
    bool Start(const std::string& dir, const Config& config);
    void Stop() { proc_.Stop(); }
    int Port() const { return port_; }
    std::string Url() const { return "ldap://127.0.0.1:" + std::to_string(port_); }

private:
    Process proc_;
    int port_ = 0;
};

}  // namespace peers
}  // namespace host
