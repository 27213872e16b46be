// Script commands of a scripted HTTP server on loopback:
//   http start [tls]        the server (over TLS with the test CA installed into
//                           "/config/certs/phoneca"); ${http} is its base URL
//   http serve PATH [status=N] [header="Name: value"] [<<END … END]
//                           the answer to every request of PATH (path and query)
// The phone's requests show as the download library's http events.
#include <climits>
#include <memory>
#include <string>

#include "http_server.h"
#include "logic_start.h"
#include "plat/plat_fs.h"
#include "script.h"
#include "test_certs.h"

namespace hostapp {

namespace {

// Holds the one scripted HTTP server, which exists from a successful "http start" until StopHttp.
// Starting publishes the base URL as a script variable; "http serve" then builds a complete raw
// response and registers it under a path, so start has to come first. A second start is refused
// while the server exists.
std::unique_ptr<host::peers::HttpServer> g_http;

// Other codes still get a phrase, so the status line stays complete: 500 becomes "HTTP/1.1 500
// Status".
const char* Reason(long long status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        default: return "Status";
    }
}

bool StartHttp(bool tls, std::string& error) {
    if (g_http) {
        error = "http: already started";
        return false;
    }
    auto server = std::make_unique<host::peers::HttpServer>();
    bool ok;
    if (tls) {
        host::peers::TestCerts certs;
        // The order matters: the CA and the server certificate exist only once the first step has
        // filled certs. The first failure skips the remaining steps.
        ok = host::peers::MakeTestCerts(hostfs::Map("/tmp/http-certs"), certs) &&
             host::peers::InstallCa(certs.ca, hostfs::Map("/config/certs/phoneca")) &&
             server->StartTls(certs.ipCert, certs.ipKey);
    } else {
        ok = server->Start();
    }
    if (!ok) {
        error = "http: the server did not start";
        return false;
    }
    // The URL must be read before the move below, which leaves server empty. A failed start never
    // gets here, so g_http stays null and start can be tried again.
    SetVariable("http", server->Url(""));
    Note(std::string("http started ") + (tls ? "https" : "http"));
    g_http = std::move(server);
    return true;
}

}  // namespace

void DefineHttpCommands(Script& s) {
    s.Define("http", 2, {"status", "header"}, [](Args& a, std::string& error) {
        const std::string usage = "usage: http start [tls] | http serve PATH [status=N] [header=\"Name: value\"] [<<END]";
        // A start with status= or header= falls through to the serve check, which rejects it with
        // the usage text.
        if (!a.words.empty() && a.words[0] == "start" && a.words.size() <= 2 && !a.Has("status") && !a.Has("header")) {
            if (a.words.size() == 2 && a.words[1] != "tls") {
                error = usage;
                return false;
            }
            return StartHttp(a.words.size() == 2, error);
        }
        long long status = 200;
        if (a.words.size() != 2 || a.words[0] != "serve" ||
            (a.Has("status") && !ParseNumber(a.Field("status"), status, 100, 599))) {
            error = usage;
            return false;
        }
        if (!g_http) {
            error = "http serve: no server (http start)";
            return false;
        }
        const std::string header = a.Field("header");
        // A line break would end the header early and let the rest of the text pass as further
        // headers or body.
        if (header.find_first_of("\r\n") != std::string::npos) {
            error = "http serve: a header is one line";
            return false;
        }
        std::string raw = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
        if (!header.empty()) raw += header + "\r\n";
        // The length is the heredoc's size in bytes: "hello" gives 5, and no heredoc gives 0 with
        // an empty body.
        raw += "Content-Length: " + std::to_string(a.heredoc.size()) + "\r\nConnection: close\r\n\r\n" + a.heredoc;
        g_http->Route(a.words[1], raw);
        return true;
    });
}

// Does nothing when no server was started.
void StopHttp() { g_http.reset(); }

}  // namespace hostapp
