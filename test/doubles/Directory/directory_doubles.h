// Controls of the directory double: its contacts. Every call is recorded as a
// "logic" event.
#pragma once

#include <string>

namespace doubles {
// The directory's contacts: local (name, photo, ring), remote and BroadSoft
// phonebook names, blacklist. Photos default to the default contact image.
struct Contact {
    std::string name, image, ring;
};
void SetContact(const std::string& number, const Contact& contact);
void SetRemoteContact(const std::string& number, const std::string& name);
void SetBstContact(const std::string& number, const std::string& name);
void SetBlackContact(const std::string& number);
// Directory_IsLdapContactConfigured answers this (default false).
void SetLdapConfigured(bool on);
}  // namespace doubles
