/*
 * Runs openssl to build two CAs and three server certificates, and copies a CA into a folder for
 * lookup by hash. The CAs come first because each leaf is signed with a CA's key, and the returned
 * paths are filled in only once all five steps succeeded.
 */
#include "test_certs.h"

#include <filesystem>
#include <fstream>

#include "process.h"

namespace host {
namespace peers {

namespace {
const char* const kOpenssl = "/usr/bin/openssl";

// Self-signed, with an unencrypted P-256 key, so no step asks for a passphrase.
bool MakeCa(const std::string& dir, const std::string& name) {
    return RunProgram({kOpenssl, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                       "-nodes", "-keyout", dir + "/" + name + ".key", "-out", dir + "/" + name + ".pem", "-days",
                       "2", "-subj", "/CN=" + name});
}

bool MakeLeaf(const std::string& dir, const std::string& ca, const std::string& name, const std::string& san) {
    const std::string base = dir + "/" + name;
    {
        // The inner scope closes the stream, so the extensions are written out before openssl
        // reads them.
        std::ofstream ext(base + ".ext");
        ext << "subjectAltName=" << san << "\nbasicConstraints=CA:FALSE\n";
    }
    // Two runs: the first makes the key and the signing request, the second signs it; && skips the
    // second when the first failed.
    return RunProgram({kOpenssl, "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", base + ".key", "-out", base + ".csr", "-subj", "/CN=" + name}) &&
           RunProgram({kOpenssl, "x509", "-req", "-in", base + ".csr", "-CA", dir + "/" + ca + ".pem", "-CAkey",
                       dir + "/" + ca + ".key", "-CAcreateserial", "-out", base + ".pem", "-days", "2",
                       "-extfile", base + ".ext"});
}
}  // namespace

bool MakeTestCerts(const std::string& dir, TestCerts& out) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // ip and stranger carry the same address but have different signers, so a client that takes
    // one and refuses the other is judging the CA.
    if (!MakeCa(dir, "testca") || !MakeCa(dir, "strangerca") || !MakeLeaf(dir, "testca", "ip", "IP:127.0.0.1") ||
        !MakeLeaf(dir, "testca", "name", "DNS:other.invalid") ||
        !MakeLeaf(dir, "strangerca", "stranger", "IP:127.0.0.1"))
        return false;
    out.ca = dir + "/testca.pem";
    out.ipCert = dir + "/ip.pem";
    out.ipKey = dir + "/ip.key";
    out.nameCert = dir + "/name.pem";
    out.nameKey = dir + "/name.key";
    out.strangerCert = dir + "/stranger.pem";
    out.strangerKey = dir + "/stranger.key";
    return true;
}

bool InstallCa(const std::string& caPem, const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::copy_file(caPem, folder + "/testca.pem", std::filesystem::copy_options::overwrite_existing, ec);
    // Also catches a folder that could not be created, since the copy then fails.
    if (ec) return false;
    return RunProgram({kOpenssl, "rehash", folder});
}

}  // namespace peers
}  // namespace host
