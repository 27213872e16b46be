/*
 * Checks a password file of "name:hash" lines by writing it with libcrypt hashes, asking
 * filePassword about users, and changing and saving it. An object works on what it loaded from its
 * path, so changes reach the disk through SaveToFile and a second object is built to read them
 * back. The tests also search the recorded host events to see that no password text leaks into
 * them.
 */
#include "password/file_password.h"

#include <crypt.h>

#include <string>

#include "host_test.h"

using host::testkit::HostTest;

namespace {

const char* kFile = "/config/data/htpasswd";

class PasswordFileTest : public HostTest {
protected:
    // A hash made by libcrypt itself, so the file is what the web server's
    // tools write.
    static std::string HashOf(const char* password, const char* setting) {
        // crypt_r needs its work area zeroed before first use. The hash it returns lies inside
        // that area, so it is copied into the returned string before the area goes out of scope.
        struct crypt_data data = {};
        return crypt_r(password, setting, &data);
    }

    // No raw field of any event carries the text.
    static bool AppearsInAnyEvent(const std::string& text) {
        for (const host::Event& e : host::Events()) {
            // The raw bytes become a string with their full length, so a text behind a NUL byte is
            // found too.
            std::string extra(e.extra.begin(), e.extra.end());
            if (e.text.find(text) != std::string::npos || extra.find(text) != std::string::npos ||
                e.name.find(text) != std::string::npos)
                return true;
            for (const auto& a : e.args)
                if (a.second.find(text) != std::string::npos) return true;
        }
        return false;
    }
};

TEST_F(PasswordFileTest, ChecksUsersAgainstTheirStoredHashes) {
    // Mixes the line forms the reader must cope with: a SHA-512 hash, an old two-character salt
    // ("ab") with a CRLF ending, a failure token, an unsupported scheme and a line without a
    // colon. User "user" can match only if the carriage return is not taken as part of the hash.
    WriteFile(kFile, "admin:" + HashOf("Secr3t!x", "$6$abcdefgh$") + "\n" +
                         "user:" + HashOf("plain", "ab") + "\r\n" +
                         "broken:*0\n" + "apr:$apr1$abcdefgh$0123456789abcdefghij\n" + "no colon line\n");
    filePassword file(kFile);
    struct Case {
        const char* user;
        const char* password;
        int right;
    } cases[] = {
        {"admin", "Secr3t!x", 1}, {"admin", "secr3t!x", 0}, {"admin", "", 0},
        {"user", "plain", 1},     {"user", "plainX", 0},     {"nobody", "Secr3t!x", 0},
        // A stored failure token and a scheme libcrypt lacks never match.
        {"broken", "*0", 0},      {"broken", "", 0},         {"apr", "anything", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.right, file.IsRightUserPassword(c.user, c.password)) << c.user << " " << c.password;

    EXPECT_EQ("***", host::Scrub("Secr3t!x"));
    EXPECT_FALSE(AppearsInAnyEvent("Secr3t!x"));
}

TEST_F(PasswordFileTest, AMissingFileKnowsNobody) {
    filePassword file(kFile);
    EXPECT_EQ(0, file.IsRightUserPassword("admin", "admin"));
    // A null path gives an object that refuses everyone, just as a missing file does.
    filePassword none(nullptr);
    EXPECT_EQ(0, none.IsRightUserPassword("admin", "admin"));
}

TEST_F(PasswordFileTest, NewPasswordsAreSha512AndSurviveASave) {
    WriteFile(kFile, "admin:" + HashOf("old", "$6$saltsalt$") + "\n");
    filePassword file(kFile);
    ASSERT_TRUE(file.SetUserPassword("admin", "N3w-pass"));
    // "var" is not in the file yet, so this adds a line, while the call above replaces the hash of
    // an existing one.
    ASSERT_TRUE(file.SetUserPassword("var", "V4r-pass"));
    // A colon would end the name early and a newline would start a second entry, so such names are
    // refused, as is an empty one.
    EXPECT_FALSE(file.SetUserPassword("bad:name", "x"));
    EXPECT_FALSE(file.SetUserPassword("bad\nname", "x"));
    EXPECT_FALSE(file.SetUserPassword("", "x"));
    ASSERT_TRUE(file.SaveToFile(kFile));

    std::string text = ReadFile(kFile);
    // Position 0 shows that admin kept its place as the first line; the search for "\nvar" shows
    // that the new user starts a line of its own.
    EXPECT_EQ(0u, text.find("admin:$6$"));
    EXPECT_NE(std::string::npos, text.find("\nvar:$6$"));
    // Refused names left no line; "bad" alone may occur inside a random salt.
    EXPECT_NE(0u, text.find("bad"));
    EXPECT_EQ(std::string::npos, text.find("\nbad"));
    EXPECT_EQ(std::string::npos, text.find("N3w-pass"));

    filePassword again(kFile);
    EXPECT_EQ(1, again.IsRightUserPassword("admin", "N3w-pass"));
    EXPECT_EQ(0, again.IsRightUserPassword("admin", "old"));
    EXPECT_EQ(1, again.IsRightUserPassword("var", "V4r-pass"));
    EXPECT_FALSE(AppearsInAnyEvent("N3w-pass"));
    EXPECT_FALSE(AppearsInAnyEvent("V4r-pass"));

    // Two hashes of one password differ by their random salts.
    filePassword twice(kFile);
    // Starts from the file just saved and sets the same password again. The var line is carried
    // over, so the salt of admin is what makes the two files differ.
    ASSERT_TRUE(twice.SetUserPassword("admin", "N3w-pass"));
    ASSERT_TRUE(twice.SaveToFile("/config/data/htpasswd2"));
    EXPECT_NE(ReadFile(kFile), ReadFile("/config/data/htpasswd2"));
}

TEST_F(PasswordFileTest, AFailedSaveKeepsTheOldFile) {
    WriteFile(kFile, "admin:" + HashOf("old", "$6$saltsalt$") + "\n");
    std::string before = ReadFile(kFile);
    filePassword file(kFile);
    ASSERT_TRUE(file.SetUserPassword("admin", "N3w-pass"));
    // Makes the rename fail, the step that would put the new text in place of the old. The old
    // file must then still be there byte for byte, and the caller must learn of the failure.
    hostfs::FailNext(hostfs::Fault::Rename, "htpasswd");
    EXPECT_FALSE(file.SaveToFile(kFile));
    EXPECT_EQ(before, ReadFile(kFile));
    EXPECT_FALSE(file.SaveToFile("/elsewhere/htpasswd"));
}

}  // namespace
