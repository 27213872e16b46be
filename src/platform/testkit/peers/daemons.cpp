#include "daemons.h"

#include <filesystem>
#include <fstream>

namespace host {
namespace peers {

bool FtpServer::Start(const std::string& home, const std::string& user, const std::string& password) {
    if (!proc_.Start({"/usr/bin/python3", PEERS_FTP_SCRIPT, home, user, password}, true)) return false;
    std::string line;
    if (!proc_.ReadLine(line, 10000)) {
        proc_.Stop();
        return false;
    }
    port_ = atoi(line.c_str());
    return port_ > 0 && WaitConnect(port_, 10000);
}

bool Slapd::Start(const std::string& dir, const Config& config) {
    std::error_code ec;
    std::filesystem::remove_all(dir + "/db", ec);
    std::filesystem::create_directories(dir + "/db", ec);
    {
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
    if (!RunProgram({"/usr/sbin/slapadd", "-q", "-f", dir + "/slapd.conf", "-l", dir + "/names.ldif"})) return false;
    // A port free a moment ago may be taken by the time slapd binds: try another.
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_ = FreePort();
        if (!port_) return false;
        const std::string url = "ldap://127.0.0.1:" + std::to_string(port_) + "/";
        if (!proc_.Start({"/usr/sbin/slapd", "-d", "0", "-h", url, "-f", dir + "/slapd.conf"})) return false;
        if (WaitConnect(port_, 10000) && proc_.Running()) return true;
        proc_.Stop();
    }
    return false;
}

}  // namespace peers
}  // namespace host
