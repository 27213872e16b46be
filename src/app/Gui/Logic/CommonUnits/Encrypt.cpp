// The crypt(3) text hash and the web users' password check.
#include <crypt.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "CommonUnits/common_units_api.h"
#include "Setting/setting_api.h"
#include "password/file_password.h"

namespace {
const char kSaltAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789./";
const char* kPasswordFile = "/config/data/htpasswd";
}  // namespace

std::string CommonUnits_EncryptedText(const char* text, const char* salt) {
    std::string key = text ? text : "";
    size_t pieces = key.empty() ? 1 : (key.size() + 7) / 8;
    // Each piece gets 13 characters of salt, starting with the same two, so
    // stored hashes keep their format.
    std::string s = salt ? salt : "";
    while (s.size() < 13 * pieces) {
        if (!s.empty() && s.size() % 13 == 0)
            s += s.substr(0, 2);
        else
            s += kSaltAlphabet[std::rand() % 64];
    }
    std::string out;
    for (size_t i = 0; i < pieces; ++i) {
        struct crypt_data data;
        std::memset(&data, 0, sizeof data);
        // Traditional DES reads two salt characters; libcrypt would take a
        // longer setting for another scheme.
        std::string setting = s.substr(13 * i, 2);
        const char* r = crypt_r(key.c_str() + 8 * i, setting.c_str(), &data);
        // libcrypt answers a token beginning with '*' when it refuses a salt.
        if (!r || r[0] == '*') return std::string();
        out += r;
    }
    return out;
}

bool CommonUnits_IsPasswordMatched(const std::string& level, const std::string& password) {
    std::string name = Setting_GetUserDisplayName(level);
    filePassword file(kPasswordFile);
    return file.IsRightUserPassword(name.c_str(), password.c_str()) != 0;
}
