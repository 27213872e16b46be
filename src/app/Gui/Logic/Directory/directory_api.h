// Services of the directory that call control calls.
#pragma once

#include <string>

bool Directory_IsBlackContact(const char* number);
// "" when no local contact has the number.
std::string Directory_GetContactNameByNumber(const char* number);
// Whether the LDAP directory search is switched on.
bool Directory_IsLdapContactConfigured();
std::string Directory_GetRemoteContactNameByNumber(const std::string& number);
std::string Directory_GetBstContactNameByNumber(const std::string& number);
// The contact's photo, the default contact image when there is none.
std::string Directory_GetContactImageByNumber(const char* number, const char* name);
// The contact's ring, its group's, else defaultRing.
std::string Directory_GetContactRingByNumber(const char* number, const char* defaultRing);
