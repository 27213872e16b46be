// Passwords at rest: AES-256-GCM under a key of this phone. A stored value is
// "v1:" and the base64 of IV, cipher text and tag, at most 159 characters, so
// a password holds at most 89 bytes; a longer one is refused, never cut.
// The key is 32 random bytes in "/data/secure/pw_data.key", made on first use:
// a configuration copied to another phone carries passwords it cannot decrypt.
#pragma once

#include <cstddef>
#include <string>

// Room for an enciphered value and its NUL.
const size_t PW_DATA_MAX = 160;
// The longest password that fits.
const size_t PW_DATA_MAX_PLAIN = 89;

// Both write into out (PW_DATA_MAX bytes) and answer 0 on success. Decrypting a
// text that is not a value of this phone's key fails.
int pw_data_encrypt(const char* plain, char* out);
int pw_data_decrypt(const char* cipher, char* out);

namespace pw_data {

// RFC 4648 base64 with padding and no line breaks; Decode refuses anything else.
std::string Base64Encode(const std::string& bytes);
bool Base64Decode(const std::string& text, std::string& bytes);

// For known-answer tests only: a fixed key (32 bytes) and IV (12 bytes).
int EncryptWith(const unsigned char* key, const unsigned char* iv, const char* plain, char* out);
int DecryptWith(const unsigned char* key, const char* cipher, char* out);

}  // namespace pw_data
