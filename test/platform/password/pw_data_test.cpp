/*
 * Checks how passwords are stored as text: "v1:" followed by the Base64 form of a 12-byte IV, the
 * AES-256-GCM cipher text and a 16-byte tag. The first tests need no device files, as they call
 * the Base64 helpers directly and pass a key and IV of their own. The PwDataTest cases use the
 * public calls, which draw a fresh IV and take the key from a file under the test's root. There a
 * platform reset plays the part of a restart, after which the key comes from the file again.
 */
#include "password/pw_data.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host_test.h"

using host::testkit::HostTest;

namespace {

// Turns each pair of hex digits into one byte, so "0f10" gives the bytes 15 and 16. An odd last
// digit is dropped, and a pair that does not start with a hex digit makes stoi throw.
std::string Unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
    return out;
}

// The stored value's bytes after "v1:".
std::string Raw(const char* value) {
    std::string raw;
    // EXPECT is used because an ASSERT can't return from a function that has a return value. A bad
    // value is reported and the caller goes on with what was decoded.
    EXPECT_EQ(0, std::strncmp(value, "v1:", 3));
    EXPECT_TRUE(pw_data::Base64Decode(value + 3, raw)) << value;
    return raw;
}

class PwDataTest : public HostTest {};

TEST(PwDataBase64, MatchesTheStandardVectors) {
    struct Case {
        const char* bytes;
        // One left-over byte gives two symbols and "==", two give three symbols and "=", and a
        // full group of three needs no padding.
        const char* text;
    } cases[] = {{"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, pw_data::Base64Encode(c.bytes));
        std::string back;
        EXPECT_TRUE(pw_data::Base64Decode(c.text, back)) << c.text;
        EXPECT_EQ(c.bytes, back);
    }
    std::string out;
    // In turn: too little padding, too much, one symbol that can't fill a byte, a trailing
    // newline, padding in the middle, a symbol outside the alphabet and padding in front.
    for (const char* bad : {"Zg=", "Zg===", "Z===", "Zm9v\n", "Zm=v", "Zm9$", "=Zm9"})
        EXPECT_FALSE(pw_data::Base64Decode(bad, out)) << bad;
}

// The published AES-256-GCM test cases (no additional data).
TEST(PwDataKnownAnswer, FixedKeyAndIvGiveThePublishedCipherTextAndTag) {
    struct Case {
        const char *key, *iv, *plain, *cipher, *tag;
    } cases[] = {
        {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "", "",
         "530f8afbc74536b9a963b4f1c4cb738b"},
        {"feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
         "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5a"
         "a0de657ba637b391aafd255",
         "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e63"
         "93ba7a0abcc9f662898015ad",
         "b094dac5d93471bdec1a502270e3cc6c"},
    };
    for (const Case& c : cases) {
        std::string key = Unhex(c.key), iv = Unhex(c.iv), plain = Unhex(c.plain);
        char out[PW_DATA_MAX], back[PW_DATA_MAX];
        // The plain text is passed as a C string and would end at a zero byte, so a case added
        // here must not contain one.
        ASSERT_EQ(0, pw_data::EncryptWith((const unsigned char*)key.data(), (const unsigned char*)iv.data(),
                                          plain.c_str(), out));
        EXPECT_LT(std::strlen(out), PW_DATA_MAX);
        // The second case has 64 bytes of text, so its raw value is 12 + 64 + 16 = 92 bytes.
        EXPECT_EQ(iv + Unhex(c.cipher) + Unhex(c.tag), Raw(out));
        ASSERT_EQ(0, pw_data::DecryptWith((const unsigned char*)key.data(), out, back));
        EXPECT_EQ(plain, back);

        // A changed byte anywhere, or another key, fails the tag.
        std::string raw = Raw(out);
        // For the 92-byte value these are byte 0 in the IV, byte 46 in the cipher text and byte 91
        // in the tag. The empty case has 28 bytes, so its middle byte 14 already lies in the tag.
        for (size_t at : {(size_t)0, raw.size() / 2, raw.size() - 1}) {
            std::string bent = raw;
            bent[at] ^= 1;
            std::string text = "v1:" + pw_data::Base64Encode(bent);
            EXPECT_NE(0, pw_data::DecryptWith((const unsigned char*)key.data(), text.c_str(), back)) << at;
        }
        std::string other = key;
        other[5] ^= 0x40;
        EXPECT_NE(0, pw_data::DecryptWith((const unsigned char*)other.data(), out, back));
    }
}

// The limit follows from the text form: 12 + 89 + 16 = 117 bytes make 156 Base64 characters, and
// "v1:" brings that to 159. With 90 bytes it would be 163. Bytes count, not characters, so the
// two-byte letter in the third sample counts twice.
TEST_F(PwDataTest, RoundTripsUpTo89BytesAndRefusesLonger) {
    char out[PW_DATA_MAX], back[PW_DATA_MAX];
    for (std::string plain : {std::string(""), std::string("s3cret-1"), std::string("M\xc3\xbcller &<>=;"),
                              std::string(89, 'x')}) {
        ASSERT_EQ(0, pw_data_encrypt(plain.c_str(), out)) << plain;
        EXPECT_EQ(0, std::strncmp(out, "v1:", 3));
        EXPECT_LE(std::strlen(out), 159u);
        // An empty string is found in any text, so the empty sample looks for a byte that can't
        // occur in the output instead.
        EXPECT_EQ(std::string::npos, std::string(out).find(plain.empty() ? "\x01" : plain.c_str()));
        ASSERT_EQ(0, pw_data_decrypt(out, back));
        EXPECT_EQ(plain, back);
    }
    // A refused password must leave the caller's buffer as it was.
    std::strcpy(out, "unchanged");
    EXPECT_NE(0, pw_data_encrypt(std::string(90, 'x').c_str(), out));
    EXPECT_STREQ("unchanged", out);

    // Fresh IVs: one password never gives the same text twice.
    char again[PW_DATA_MAX];
    ASSERT_EQ(0, pw_data_encrypt("s3cret-1", out));
    ASSERT_EQ(0, pw_data_encrypt("s3cret-1", again));
    EXPECT_STRNE(out, again);

    // Plain values and texts that only look like ours do not decrypt.
    for (const char* bad : {"s3cret-1", "", "v1:", "v1:AAAA", "v1:not base64!", "v2:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=="})
        EXPECT_NE(0, pw_data_decrypt(bad, back)) << bad;
}

TEST_F(PwDataTest, TheKeyFileIsMadeOnceWithMode0600AndKept) {
    char out[PW_DATA_MAX], back[PW_DATA_MAX];
    // The first encryption under a new root creates the key file, so this call must come before
    // the stat.
    ASSERT_EQ(0, pw_data_encrypt("s3cret-1", out));
    struct stat st;
    ASSERT_EQ(0, stat(HostPath("/data/secure/pw_data.key").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    EXPECT_EQ(32, st.st_size);
    std::string key = ReadFile("/data/secure/pw_data.key");

    // A new start reads the same key back, so old values still decrypt.
    host::ResetPlatform();
    ASSERT_EQ(0, pw_data_decrypt(out, back));
    EXPECT_STREQ("s3cret-1", back);
    EXPECT_EQ(key, ReadFile("/data/secure/pw_data.key"));

    // Another phone (another key) cannot read it.
    WriteFile("/data/secure/pw_data.key", std::string(32, 'k'));
    host::ResetPlatform();
    EXPECT_NE(0, pw_data_decrypt(out, back));

    // A damaged key file is never replaced (that would lose every value).
    WriteFile("/data/secure/pw_data.key", "short");
    host::ResetPlatform();
    EXPECT_NE(0, pw_data_encrypt("s3cret-1", out));
    EXPECT_EQ("short", ReadFile("/data/secure/pw_data.key"));
}

TEST_F(PwDataTest, EachRootGetsAKeyOfItsOwn) {
    char out[PW_DATA_MAX];
    ASSERT_EQ(0, pw_data_encrypt("a", out));
    std::string first = ReadFile("/data/secure/pw_data.key");
    // The reset and the removal both come before the next call, which then finds no key and must
    // make a new one. The same root serves twice here as if it were two.
    host::ResetPlatform();
    std::remove(HostPath("/data/secure/pw_data.key").c_str());
    ASSERT_EQ(0, pw_data_encrypt("a", out));
    EXPECT_NE(first, ReadFile("/data/secure/pw_data.key"));
}

}  // namespace
