/*
 * Turns a short password into a printable "v1:" text with AES-256-GCM and back. The text after the
 * prefix is Base64 of the IV, the ciphertext and the tag, in that order. pw_data_encrypt and
 * pw_data_decrypt get the key through WithKey, which caches it under a mutex and loads or creates
 * the key file on first need. EncryptWith and DecryptWith take the key from the caller; both ways
 * end in Seal and Open.
 */
#include "password/pw_data.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include <cstring>
#include <mutex>

#include "host/host.h"
#include "host/log.h"
#include "plat/plat_fs.h"

namespace {

const char kKeyDir[] = "/data/secure";
const char kKeyFile[] = "/data/secure/pw_data.key";
const char kPrefix[] = "v1:";
// Sizes in bytes. A 5-character password gives 12 + 5 + 16 = 33 bytes, 44 Base64 characters, and
// 47 with the prefix.
const size_t kIv = 12, kTag = 16, kKey = 32;

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// `key` holds a usable key only while `loaded` is true; both are guarded by `mu`.
struct KeyState {
    std::mutex mu;
    bool loaded = false;
    unsigned char key[kKey];
};

void Forget();

KeyState& Key() {
    static KeyState* k = [] {
        host::AddResetHook(Forget);
        return new KeyState();
    }();
    return *k;
}

// The key of a new root is read or made again.
void Forget() {
    KeyState& k = Key();
    std::lock_guard<std::mutex> lk(k.mu);
    OPENSSL_cleanse(k.key, sizeof k.key);
    k.loaded = false;
}

// Reads the key file, or makes it: exclusive temporary file of mode 0600,
// renamed into place only when whole.
bool LoadKey(unsigned char* key) {
    std::string data;
    if (plat_fs::ReadFile(kKeyFile, data)) {
        // A key file of the wrong size is an error and is not replaced: a new key would make every
        // text sealed with the old one unreadable.
        bool ok = data.size() == kKey;
        if (ok) std::memcpy(key, data.data(), kKey);
        OPENSSL_cleanse(&data[0], data.size());
        if (!ok) host::LogLine("password", 3, std::string("key file ") + kKeyFile + " is damaged");
        return ok;
    }
    if (RAND_bytes(key, (int)kKey) != 1) return false;
    plat_fs::MakeDirs(kKeyDir);
    plat_fs::TempFile tmp(kKeyFile, 0600);
    bool ok = tmp.Write(key, kKey) && tmp.Commit();
    if (!ok) host::LogLine("password", 3, std::string("cannot create key file ") + kKeyFile);
    return ok;
}

// Copies the key out, so callers work without the lock and wipe their own copy. The lock is held
// while loading, so two threads cannot each create a key. After a failed load `loaded` stays false
// and the next call tries again.
bool WithKey(unsigned char* key) {
    KeyState& k = Key();
    std::lock_guard<std::mutex> lk(k.mu);
    if (!k.loaded) k.loaded = LoadKey(k.key);
    if (k.loaded) std::memcpy(key, k.key, kKey);
    return k.loaded;
}

// `out` has no size argument: it must hold the prefix, the Base64 text and a NUL. For n plain
// bytes that is 3 + 4 * ceil((n + 28) / 3) + 1.
int Seal(const unsigned char* key, const unsigned char* iv, const char* plain, char* out) {
    if (!plain || !out) return -1;
    size_t n = std::strlen(plain);
    if (n > PW_DATA_MAX_PLAIN) return -1;
    unsigned char buf[kIv + PW_DATA_MAX_PLAIN + kTag];
    std::memcpy(buf, iv, kIv);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0, fin = 0;
    // The order matters: cipher, IV length, then key and IV. GCM adds no padding, so the
    // ciphertext is n bytes long and the tag goes right behind it, readable only after the final
    // step.
    bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, (int)kIv, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx, nullptr, nullptr, key, iv) == 1 &&
              EVP_EncryptUpdate(ctx, buf + kIv, &len, (const unsigned char*)plain, (int)n) == 1 &&
              EVP_EncryptFinal_ex(ctx, buf + kIv + len, &fin) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, (int)kTag, buf + kIv + n) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return -1;
    std::string text = kPrefix + pw_data::Base64Encode(std::string((char*)buf, kIv + n + kTag));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 0;
}

int Open(const unsigned char* key, const char* cipher, char* out) {
    if (!cipher || !out) return -1;
    size_t n = std::strlen(cipher);
    // The length limit also bounds `plain`, since Base64 decodes to fewer bytes than it has
    // characters.
    if (n >= PW_DATA_MAX || std::strncmp(cipher, kPrefix, 3) != 0) return -1;
    std::string raw;
    // IV and tag alone, 28 bytes, are the least possible and stand for an empty password.
    if (!pw_data::Base64Decode(cipher + 3, raw) || raw.size() < kIv + kTag) return -1;
    size_t m = raw.size() - kIv - kTag;
    const unsigned char* p = (const unsigned char*)raw.data();
    unsigned char plain[PW_DATA_MAX];
    unsigned char tag[kTag];
    std::memcpy(tag, p + kIv + m, kTag);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0, fin = 0;
    // The final step checks the tag. Until it succeeds the bytes in `plain` are unverified, so
    // `out` is written only afterwards and stays untouched on failure.
    bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, (int)kIv, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx, nullptr, nullptr, key, p) == 1 &&
              EVP_DecryptUpdate(ctx, plain, &len, p + kIv, (int)m) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, (int)kTag, tag) == 1 &&
              EVP_DecryptFinal_ex(ctx, plain + len, &fin) == 1;
    EVP_CIPHER_CTX_free(ctx);
    // A NUL inside would cut the password short: not a value of ours.
    ok = ok && std::memchr(plain, 0, m) == nullptr;
    if (ok) {
        std::memcpy(out, plain, m);
        out[m] = '\0';
    }
    OPENSSL_cleanse(plain, sizeof plain);
    return ok ? 0 : -1;
}

}  // namespace

namespace pw_data {

std::string Base64Encode(const std::string& bytes) {
    std::string out;
    size_t i = 0;
    // Whole groups of three: "Man" is 0x4D616E, split into 19, 22, 5, 46, which gives "TWFu".
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    // One byte left over: "M" gives 19 and 16, so "TQ==".
    if (i + 1 == bytes.size()) {
        unsigned v = (unsigned char)bytes[i] << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Strict decoding: line breaks, spaces and a length not divisible by four are refused. On failure
// `bytes` may hold the groups decoded so far.
bool Base64Decode(const std::string& text, std::string& bytes) {
    bytes.clear();
    if (text.size() % 4 != 0) return false;
    for (size_t i = 0; i < text.size(); i += 4) {
        unsigned v = 0;
        int pad = 0;
        for (size_t j = 0; j < 4; ++j) {
            char c = text[i + j];
            // strchr would find the alphabet's own terminator for a NUL, so NUL is excluded first.
            const char* at = c ? std::strchr(kAlphabet, c) : nullptr;
            // Padding counts only in the last two places of the last group. Elsewhere '=' is not
            // in the alphabet and is refused below, as is a letter after padding.
            if (c == '=' && i + 4 == text.size() && j >= 2) {
                ++pad;
                v <<= 6;
                continue;
            }
            if (!at || pad) return false;
            v = v << 6 | (unsigned)(at - kAlphabet);
        }
        // `v` holds 24 bits; each pad drops one byte, so "TWE=" yields "Ma".
        bytes += (char)(v >> 16);
        if (pad < 2) bytes += (char)(v >> 8 & 255);
        if (pad < 1) bytes += (char)(v & 255);
    }
    return true;
}

// The caller supplies 32 key bytes and 12 IV bytes. GCM requires that an IV is not used twice with
// the same key for different texts.
int EncryptWith(const unsigned char* key, const unsigned char* iv, const char* plain, char* out) {
    return Seal(key, iv, plain, out);
}

int DecryptWith(const unsigned char* key, const char* cipher, char* out) { return Open(key, cipher, out); }

}  // namespace pw_data

int pw_data_encrypt(const char* plain, char* out) {
    unsigned char key[kKey], iv[kIv];
    // Checked before WithKey, so a bad argument does not create a key file.
    if (!plain || !out || std::strlen(plain) > PW_DATA_MAX_PLAIN) return -1;
    if (!WithKey(key)) return -1;
    // A fresh IV for each call makes the same password give a different text each time.
    int r = RAND_bytes(iv, (int)kIv) == 1 ? Seal(key, iv, plain, out) : -1;
    OPENSSL_cleanse(key, sizeof key);
    return r;
}

int pw_data_decrypt(const char* cipher, char* out) {
    unsigned char key[kKey];
    if (!cipher || !out || std::strncmp(cipher, kPrefix, 3) != 0) return -1;
    if (!WithKey(key)) return -1;
    int r = Open(key, cipher, out);
    OPENSSL_cleanse(key, sizeof key);
    return r;
}
