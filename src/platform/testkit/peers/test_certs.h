// A test CA and server certificates, made with openssl when a test starts.
#pragma once

#include <string>

namespace host {
namespace peers {

struct TestCerts {
    std::string ca;          // the test CA (PEM)
    std::string ipCert, ipKey;          // for IP 127.0.0.1, signed by the CA
    std::string nameCert, nameKey;      // for the name "other.invalid" only, signed by the CA
    std::string strangerCert, strangerKey;  // for 127.0.0.1, signed by an unknown CA
};

// Makes them in dir (created); false when openssl failed.
bool MakeTestCerts(const std::string& dir, TestCerts& out);
// Copies the CA into folder (created) and hashes it there (openssl rehash).
bool InstallCa(const std::string& caPem, const std::string& folder);

}  // namespace peers
}  // namespace host
