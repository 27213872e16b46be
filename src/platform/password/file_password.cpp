/*
 * Keeps a list of user names and crypt hashes, read from a text file with one "name:hash" per
 * line. The constructor fills the list, IsRightUserPassword checks against it, and SetUserPassword
 * changes it in memory. A change reaches the disk only through SaveToFile.
 */
#include "password/file_password.h"

#include <crypt.h>

#include <cstring>

#include "host/recorder.h"
#include "plat/plat_fs.h"

namespace {

// crypt(3) of libxcrypt answers a token beginning with '*' when it fails.
bool Hash(const char* password, const char* setting, std::string& out) {
    struct crypt_data data;
    // crypt_r expects its work area to be zeroed before the first use.
    std::memset(&data, 0, sizeof data);
    const char* r = crypt_r(password, setting, &data);
    if (!r || r[0] == '*' || r[0] == '\0') return false;
    out = r;
    return true;
}

// Compares without stopping at the first difference.
bool SameText(const std::string& a, const std::string& b) {
    // Unequal lengths answer at once; the full-length comparison covers equal lengths.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= (unsigned char)(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

filePassword::filePassword(const char* path) {
    std::string text;
    if (!path || !plat_fs::ReadFile(path, text)) return;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // A last line without a newline runs to the end of the text.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Splits at the first colon. Lines without one, or with an empty name, are dropped and so
        // are missing after a later save.
        size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) continue;
        m_users.emplace_back(line.substr(0, colon), line.substr(colon + 1));
    }
}

int filePassword::IsRightUserPassword(const char* user, const char* password) {
    if (!user || !password) return 0;
    host::AddSecret(password);
    for (const auto& entry : m_users) {
        if (entry.first != user) continue;
        std::string hashed;
        // The stored hash also serves as the setting: crypt takes the method and salt from its
        // front. The first entry with the name decides, even if a duplicate follows.
        return Hash(password, entry.second.c_str(), hashed) && SameText(hashed, entry.second) ? 1 : 0;
    }
    return 0;
}

bool filePassword::SetUserPassword(const char* user, const char* password) {
    // These characters would break the line format: "a:b" would be read back as user "a".
    if (!user || !password || !*user || std::strpbrk(user, ":\r\n")) return false;
    host::AddSecret(password);
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // No random bytes given: libcrypt takes them from the system's source.
    if (!crypt_gensalt_rn("$6$", 0, nullptr, 0, setting, sizeof setting)) return false;
    std::string hashed;
    if (!Hash(password, setting, hashed)) return false;
    for (auto& entry : m_users) {
        if (entry.first == user) {
            entry.second = hashed;
            return true;
        }
    }
    m_users.emplace_back(user, hashed);
    return true;
}

bool filePassword::SaveToFile(const char* path) const {
    if (!path) return false;
    std::string text;
    for (const auto& entry : m_users) text += entry.first + ":" + entry.second + "\n";
    return plat_fs::WriteFileAtomic(path, text);
}
