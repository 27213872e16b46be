// Seeds the real local directory for tests of its callers: contacts with
// numbers, ring and photo, blacklisted numbers and groups are written into the
// root's directory files; a model that already exists reads them again. A
// seeded ring or photo must be a file the test writes: the look-ups check it.
#pragma once

#include <string>

namespace dirtest {

struct Contact {
    std::string name;
    std::string office, mobile, other;
    std::string ring, photo;
    int group = 0;  // 0 All Contacts, 1 the blacklist, else a seeded group
};

void SeedContact(const Contact& contact);
// A contact of the blacklist holding the number.
void SeedBlackContact(const std::string& number);
// A group beside the five default ones.
void SeedGroup(int id, const std::string& name, const std::string& ring);

// An entry of account 0's BroadSoft Personal directory, loaded into the
// BroadSoft model from an answer (no server, no download): the model is made
// again with the XSI keys it needs ("BSFTActive" and the network as they were).
void SeedBroadSoftPersonal(const std::string& number, const std::string& name);

}  // namespace dirtest
