// The web users' password file: htpasswd-style "user:hash" lines, the hashes
// in crypt(3) form. Passwords handed to it are registered as secrets with the
// recorder and never logged.
#pragma once

#include <string>
#include <utility>
#include <vector>

class filePassword {
public:
    // Reads the file (a phone path) once; a missing or unreadable file gives
    // no users.
    explicit filePassword(const char* path);

    // Non-zero when the user exists and crypt(3) of the password under the
    // stored hash gives that hash. A stored hash that crypt refuses (a
    // failure token such as "*0", a scheme the library lacks) never matches.
    int IsRightUserPassword(const char* user, const char* password);
    // Stores a new SHA-512 hash ("$6$", salt from the system's random source)
    // for the user, adding the user when new. False for a user name that the
    // file cannot hold (empty, ':' or a line break) or when hashing fails.
    bool SetUserPassword(const char* user, const char* password);
    // Writes every line to path through a temporary file and a rename; false
    // when any step failed (the old file is kept).
    bool SaveToFile(const char* path) const;

private:
    std::vector<std::pair<std::string, std::string>> m_users;
};
