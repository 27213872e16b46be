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

// The XSI-Actions server (xsi_server.py), plain or over TLS, scripted through
// its control route in the clear on the same port.
class XsiServer {
public:
    // With cert and key it serves the XSI routes over TLS only.
    bool Start(const std::string& cert = "", const std::string& key = "");
    void Stop() { proc_.Stop(); }
    int Port() const { return port_; }

    // One control command (a JSON object); the answer's body, "" on failure.
    std::string Control(const std::string& json);
    bool AddUser(const std::string& user, const std::string& password);
    bool AddCall(const std::string& user, const std::string& callId, const std::string& userDN);
    // Every following answer of the routes whose path below the user contains
    // match waits until Release; Held counts the answers waiting now.
    bool Hold(const std::string& match);
    bool Release();
    int Held();
    // A scripted answer for method ("" any) and a path part, times (-1 always).
    bool Answer(const std::string& method, const std::string& match, int status, const std::string& body,
                int times = -1, int repeat = 1);
    // The recorded requests: their count and one field of one (index < 0 from
    // the end); see xsi_server.py for the fields.
    int RequestCount();
    std::string Field(int index, const std::string& field);
    bool Clear();

    // A JSON string literal of text.
    static std::string Quote(const std::string& text);

private:
    Process proc_;
    int port_ = 0;
};

}  // namespace peers
}  // namespace host
