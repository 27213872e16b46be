/*
 * Runs an FTP server, slapd and an XSI server as child processes and drives the last one with JSON
 * commands over HTTP. The two Python scripts choose their own port and print it, which StartScript
 * reads; slapd is given a free port and retried if it does not come up there. The XSI commands all
 * go through Control, one connection each, and most count as successful when a body comes back.
 * Control uses port_, so Start has to succeed first.
 */
#include "daemons.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace host {
namespace peers {

namespace {

// Starts a script that prints its port on its first line; the port, 0 when it
// did not come up.
int StartScript(Process& proc, const std::vector<std::string>& argv) {
    if (!proc.Start(argv, true)) return 0;
    std::string line;
    if (!proc.ReadLine(line, 10000)) {
        proc.Stop();
        return 0;
    }
    // atoi yields 0 for a line that is not a number, so an error text in place of the port counts
    // as a failed start. A valid port is returned only once it accepts a connection.
    const int port = atoi(line.c_str());
    return port > 0 && WaitConnect(port, 10000) ? port : 0;
}

}  // namespace

bool FtpServer::Start(const std::string& home, const std::string& user, const std::string& password) {
    port_ = StartScript(proc_, {"/usr/bin/python3", PEERS_FTP_SCRIPT, home, user, password});
    return port_ > 0;
}

bool Slapd::Start(const std::string& dir, const Config& config) {
    std::error_code ec;
    // The database of an earlier run is removed, so that slapadd loads the entries into an empty
    // one.
    std::filesystem::remove_all(dir + "/db", ec);
    std::filesystem::create_directories(dir + "/db", ec);
    {
        // The inner block closes both streams, which flushes them before slapadd reads the files.
        std::ofstream conf(dir + "/slapd.conf");
        conf << "include /etc/ldap/schema/core.schema\n"
                "include /etc/ldap/schema/cosine.schema\n"
                "include /etc/ldap/schema/inetorgperson.schema\n"
                "modulepath /usr/lib/ldap\n"
                "moduleload back_mdb\n"
                "pidfile "
             << dir << "/slapd.pid\nargsfile " << dir << "/slapd.args\n"
             << "database mdb\nmaxsize 10485760\nsuffix \"" << config.suffix << "\"\nrootdn \"" << config.rootDn
             << "\"\nrootpw " << config.rootPassword << "\ndirectory " << dir << "/db\n";
        std::ofstream ldif(dir + "/names.ldif");
        ldif << config.ldif;
    }
    // slapadd writes the database files directly, so it has to finish before slapd opens them.
    if (!RunProgram({"/usr/sbin/slapadd", "-q", "-f", dir + "/slapd.conf", "-l", dir + "/names.ldif"})) return false;
    // A port free a moment ago may be taken by the time slapd binds: try another.
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_ = FreePort();
        if (!port_) return false;
        const std::string url = "ldap://127.0.0.1:" + std::to_string(port_) + "/";
        // With the -d option slapd stays in the foreground, so proc_ holds the server itself and
        // not a parent that exits after detaching.
        if (!proc_.Start({"/usr/sbin/slapd", "-d", "0", "-h", url, "-f", dir + "/slapd.conf"})) return false;
        // A successful connect is not enough: if another process took the port, that one would
        // answer. Running confirms that our slapd is still alive.
        if (WaitConnect(port_, 10000) && proc_.Running()) return true;
        proc_.Stop();
    }
    return false;
}

bool XsiServer::Start(const std::string& cert, const std::string& key) {
    std::vector<std::string> argv{"/usr/bin/python3", PEERS_XSI_SCRIPT};
    if (!cert.empty()) argv.insert(argv.end(), {"--tls", cert, key});
    port_ = StartScript(proc_, argv);
    return port_ > 0;
}

// Every failure, from the socket to a status other than 200, ends in "". So does a 200 with an
// empty body, which the callers therefore also take as failure.
std::string XsiServer::Control(const std::string& json) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return "";
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        // "Connection: close" lets the loop below read until the server closes, without looking at
        // the length of the answer.
        const std::string request = "POST /control HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                    "Content-Type: application/json\r\nContent-Length: " +
                                    std::to_string(json.size()) + "\r\n\r\n" + json;
        size_t sent = 0;
        // send may take only part of the request, so the rest is offered again from the new
        // offset.
        while (sent < request.size()) {
            const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        char buf[4096];
        ssize_t n;
        while ((n = recv(fd, buf, sizeof buf, 0)) > 0) answer.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    // The first 12 characters hold the version and status, as in "HTTP/1.1 200". The body starts 4
    // characters after the position found, past the blank line.
    const size_t end = answer.find("\r\n\r\n");
    if (answer.compare(0, 12, "HTTP/1.0 200") != 0 && answer.compare(0, 12, "HTTP/1.1 200") != 0) return "";
    return end == std::string::npos ? "" : answer.substr(end + 4);
}

std::string XsiServer::Quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\u%04x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

bool XsiServer::AddUser(const std::string& user, const std::string& password) {
    return !Control("{\"op\":\"user\",\"user\":" + Quote(user) + ",\"password\":" + Quote(password) + "}").empty();
}

bool XsiServer::AddCall(const std::string& user, const std::string& callId, const std::string& userDN) {
    return !Control("{\"op\":\"call\",\"user\":" + Quote(user) + ",\"callId\":" + Quote(callId) +
                    ",\"userDN\":" + Quote(userDN) + "}")
                .empty();
}

bool XsiServer::Hold(const std::string& match) {
    return !Control("{\"op\":\"hold\",\"match\":" + Quote(match) + "}").empty();
}

bool XsiServer::Release() { return !Control("{\"op\":\"release\"}").empty(); }

// Takes the number after the first colon of the body, so {"held": 2} gives 2. A failed command
// gives -1, which keeps it apart from 0 waiting answers.
int XsiServer::Held() {
    const std::string out = Control("{\"op\":\"held\"}");
    const size_t colon = out.find(':');
    return colon == std::string::npos ? -1 : atoi(out.c_str() + colon + 1);
}

bool XsiServer::Answer(const std::string& method, const std::string& match, int status, const std::string& body,
                       int times, int repeat) {
    // The closing brace is left off until the end, so that the method can still be added. An empty
    // method is omitted from the command.
    std::string json = "{\"op\":\"answer\",\"match\":" + Quote(match) + ",\"status\":" + std::to_string(status) +
                       ",\"body\":" + Quote(body) + ",\"times\":" + std::to_string(times) +
                       ",\"repeat\":" + std::to_string(repeat);
    if (!method.empty()) json += ",\"method\":" + Quote(method);
    return !Control(json + "}").empty();
}

// The body is read as a bare number. A failed command also yields 0, so 0 alone does not prove
// that the server answered.
int XsiServer::RequestCount() { return atoi(Control("{\"op\":\"count\"}").c_str()); }

std::string XsiServer::Field(int index, const std::string& field) {
    return Control("{\"op\":\"field\",\"index\":" + std::to_string(index) + ",\"field\":" + Quote(field) + "}");
}

bool XsiServer::Clear() { return !Control("{\"op\":\"clear\"}").empty(); }

}  // namespace peers
}  // namespace host
