// The directory's entry points. Call control calls the look-ups on every
// call; the GUI application starts and stops the directory.
#pragma once

#include <string>

#include "DirectoryRecords.h"

namespace NS_DIRECTORY {
class CContactLocalSaveAction;
}

// Start-up and shutdown, in the GUI application's order.
extern "C" bool Directory_RegisterMessage();
extern "C" bool Directory_PreLoadConfigureFile();
extern "C" bool Directory_ReloadConfigureFile();
// Writes what is still dirty; false when a write failed.
extern "C" bool Directory_UnInit();

int Directory_GetLocalGroupCount();
std::string Directory_GetGroupNameByIndex(int index);
bool Directory_IsBlacklistIndex(int index);
int Directory_GetGIdByGName(const std::string& name);
// The groups without the blacklist.
extern "C" bool Directory_GetGroupList(ContactGroupListData* out);
extern "C" bool Directory_IsBlackContact(const char* number);
// "" when no local contact has the number.
std::string Directory_GetContactNameByNumber(const char* number);
// The contact's ring while its file exists, else its group's ring; the
// second argument plays no role and there is no default-ring fallback.
std::string Directory_GetContactRingByNumber(const char* number, const char* server);
// The contact's photo, the default contact image when there is none or its
// file is gone; the server plays no role in the match.
std::string Directory_GetContactImageByNumber(const char* number, const char* server);
bool Directory_GetContactDataByNumber(ContactGeneralItemData* out, const char* number);
bool Directory_GetContactDataByName(ContactGeneralItemData* out, const char* name);
std::string Directory_GetGroupGeneralImage();
std::string Directory_GetContactGeneralImage();
NS_DIRECTORY::CContactLocalSaveAction* Directory_CreateLocalSaveAction();
void Directory_DestroyLocalSaveAction(NS_DIRECTORY::CContactLocalSaveAction* action);

// The network phonebooks' look-ups.
// Whether the LDAP directory search is switched on.
extern "C" bool Directory_IsLdapContactConfigured();
std::string Directory_GetRemoteContactNameByNumber(const std::string& number);
std::string Directory_GetBstContactNameByNumber(const std::string& number);
// The names of a remote phonebook and of a configured BroadSoft directory
// (counting configured ones only) for the directory keys; "" when there is none.
std::string Directory_GetRemoteGroupName(int index);
std::string Directory_GetBroadSoftConfiguredItemNameInConfigured(int index);

// Which directories besides the local one exist; the last asks them in the
// order remote, BroadSoft, LDAP and stops at the first.
extern "C" bool Directory_IsRemoteContactConfigured();
extern "C" bool Directory_IsBroadSoftContactConfigured();
extern "C" bool Directory_IsOtherLocalContactConfigured();

// The shortcuts of the directory menu shown now, the page the list asks for.
struct DirShortcutListData;
bool Directory_GetShortcutList(DirShortcutListData* out);

// The remote phonebooks' configuration; the configured names in index order.
std::string Directory_GetRemoteDisplayName();
bool Directory_GetAllConfiguredItemName(std::list<std::string>* out);
namespace NS_DIRECTORY {
class CContactRemoteAction;
}
// One reference, released by the destroy entry.
NS_DIRECTORY::CContactRemoteAction* Directory_CreateContactRemoteAction(const char* localFile, const char* remoteUrl);
void Directory_DestroyContactRemoteAction(NS_DIRECTORY::CContactRemoteAction* action);

// The BroadSoft phonebook's configuration.
std::string Directory_GetBroadSoftDisplayName();
std::string Directory_GetBroadSoftGroupName(int index);
// Whether the BroadSoft menu's click action names the Personal directory.
bool Directory_IsBroadSoftPersonal(const std::string& clickAction);
