// Script commands of call park and its XSI server:
//   xsi start [tls] user=U password=P [account=N]   the server, and account N's XSI keys
//   xsi call add ID userDN=TEXT [user=U]            a call of the server's user
//   xsi service USER NAME <<END {JSON} END          the server's state of a service
//   call callPark_CallPark LOCALID PARKTO REMOTE ACCOUNT
//   call callPark_GroupCallPark LOCALID REMOTE ACCOUNT
//   call callPark_RetrieveCallPark EXT ACCOUNT
#include <unistd.h>

#include <climits>
#include <memory>
#include <string>

#include "CallPark/callpark_api.h"
#include "call_table.h"
#include "config/config_parser.h"
#include "daemons.h"
#include "logic_start.h"
#include "plat/plat_fs.h"
#include "script.h"
#include "test_certs.h"

namespace hostapp {

namespace {

// Holds the one running server; null means that none is started, which the other xsi commands
// test.
std::unique_ptr<host::peers::XsiServer> g_xsi;
std::string g_xsiUser;

bool Int(const std::string& word, int& v) {
    long long n;
    if (!ParseNumber(word, n, INT_MIN, INT_MAX)) return false;
    v = (int)n;
    return true;
}

void SetAccount(const char* key, int account, const std::string& value) {
    configParser_SetConfigString(configParser_GetAccountConfigName(key, account).c_str(), value.c_str());
}

// The server is built in a local pointer and moved to g_xsi at the very end. A failed start
// therefore destroys it, leaves g_xsi null and lets the script try again.
bool StartXsi(bool tls, const std::string& user, const std::string& password, int account, std::string& error) {
    if (g_xsi) {
        error = "xsi: already started";
        return false;
    }
    auto server = std::make_unique<host::peers::XsiServer>();
    bool ok;
    if (tls) {
        const std::string dir = hostfs::Map("/tmp/xsi-certs");
        host::peers::TestCerts certs;
        // The steps depend on each other and stop at the first failure: the certificates are made,
        // their CA is installed in the phone's folder, and then the server starts with the
        // certificate and key.
        ok = host::peers::MakeTestCerts(dir, certs) &&
             host::peers::InstallCa(certs.ca, hostfs::Map("/config/certs/phoneca")) &&
             server->Start(certs.ipCert, certs.ipKey);
    } else {
        ok = server->Start();
    }
    if (!ok || !server->AddUser(user, password)) {
        error = "xsi: the server did not start";
        return false;
    }
    // The account's keys are written after the start because the port is asked from the running
    // server. A failed start leaves them unchanged.
    SetAccount("AccountBroadsoftXSIServerType", account, tls ? "https" : "http");
    SetAccount("AccountBroadsoftXSIHostAddr", account, "127.0.0.1");
    SetAccount("AccountBroadsoftXSIPort", account, std::to_string(server->Port()));
    SetAccount("AccountBroadsoftXSIUserID", account, user);
    SetAccount("AccountBroadsoftXSIPassword", account, password);
    Note("xsi started " + std::string(tls ? "https" : "http") + " account=" + std::to_string(account));
    g_xsi = std::move(server);
    g_xsiUser = user;
    return true;
}

}  // namespace

void DefineCallParkCommands(Script& s) {
    s.Define("xsi", 3, {"user", "password", "account", "userDN"}, [](Args& a, std::string& error) {
        const std::string usage =
            "usage: xsi start [tls] user=U password=P [account=N] | xsi call add ID userDN=TEXT [user=U] | "
            "xsi service USER NAME <<END";
        if (!a.words.empty() && a.words[0] == "start" && a.words.size() <= 2) {
            const bool tls = a.words.size() == 2 && a.words[1] == "tls";
            int account = 0;
            // A second word other than "tls" is refused, so "xsi start ssl" gives the usage and
            // not a plain http server. The user is required; a missing account means 0, and a
            // negative one is refused.
            if ((a.words.size() == 2 && !tls) || a.Field("user").empty() || !Int(a.Field("account", "0"), account) ||
                account < 0) {
                error = usage;
                return false;
            }
            return StartXsi(tls, a.Field("user"), a.Field("password"), account, error);
        }
        if (a.words.size() == 3 && a.words[0] == "service") {
            if (!g_xsi) {
                error = "xsi service: no server (xsi start)";
                return false;
            }
            // The user and the service name are quoted for JSON, but the heredoc goes in as it
            // stands and so must be valid JSON itself. An empty heredoc sends an empty object as
            // the state.
            const std::string json = "{\"op\":\"service\",\"user\":" + host::peers::XsiServer::Quote(a.words[1]) +
                                     ",\"name\":" + host::peers::XsiServer::Quote(a.words[2]) + ",\"state\":" +
                                     (a.heredoc.empty() ? "{}" : a.heredoc) + "}";
            // An empty answer from the server is taken as its refusal.
            if (g_xsi->Control(json).empty()) {
                error = "xsi service: refused by the server (a JSON object of the service's texts)";
                return false;
            }
            return true;
        }
        if (a.words.size() == 3 && a.words[0] == "call" && a.words[1] == "add") {
            if (!g_xsi) {
                error = "xsi call add: no server (xsi start)";
                return false;
            }
            // Without user= the call is added for the user given to xsi start.
            if (!g_xsi->AddCall(a.Field("user", g_xsiUser), a.words[2], a.Field("userDN"))) {
                error = "xsi call add: refused by the server";
                return false;
            }
            return true;
        }
        // A line that matches none of the three forms, including one with a wrong number of words,
        // ends here.
        error = usage;
        return false;
    });
    AddCallRows({
        {"callPark_CallPark",
         {"LOCALID PARKTO REMOTE ACCOUNT", 4,
          [](const Call& c, std::string&) {
              int id, account;
              // The two numbers are the first and last words; the numbers to park at and the
              // remote party stay text, so leading zeros and signs survive. The row sets no
              // result, so the command records "void".
              if (!Int(c.words[0], id) || !Int(c.words[3], account)) return false;
              callPark_CallPark(id, c.words[1].c_str(), c.words[2].c_str(), account);
              return true;
          }}},
        {"callPark_GroupCallPark",
         {"LOCALID REMOTE ACCOUNT", 3,
          [](const Call& c, std::string&) {
              int id, account;
              // There is no PARKTO word in this form, so the account is the third word here and
              // not the fourth.
              if (!Int(c.words[0], id) || !Int(c.words[2], account)) return false;
              callPark_GroupCallPark(id, c.words[1].c_str(), account);
              return true;
          }}},
        {"callPark_RetrieveCallPark",
         {"EXT ACCOUNT", 2,
          [](const Call& c, std::string&) {
              int account;
              // The extension is handed over as text and just the account is parsed, so "0012" is
              // not shortened to 12.
              if (!Int(c.words[1], account)) return false;
              callPark_RetrieveCallPark(c.words[0].c_str(), account);
              return true;
          }}},
    });
}

// Destroys the server, if there is one; calling it without one does nothing. Afterwards xsi start
// is accepted again and replaces the remembered user, while the account's XSI keys keep their
// values.
void StopCallPark() { g_xsi.reset(); }

}  // namespace hostapp
