// Conversions of the previous generation's data files into the current forms.
// Each reads the old file into records and writes the new file in the form
// its reader reads; an old file that does not load leaves the new file alone.
#pragma once

#include <list>
#include <string>

#include "OldFiles.h"

// What a conversion did: nothing to convert (no old file, or nothing in it
// to write), converted, or failed (the old file exists but did not load, or
// the new one was not saved).
enum class Converted { Nothing, Done, Failed };

// Path readers: false when the file is missing, does not load or lacks its
// root (each traced as the old tool traced it).
bool GetV4XContactData(const char* path, std::list<ContactRecord>& contacts, std::list<ContactGroupRecord>& groups);
bool ReadV4XDialPlan(const char* path, std::list<DialRuleRecord>& rules);
bool ReadV4XDialNow(const char* path, std::list<DialRuleRecord>& rules);
bool ReadV4XDssKey(const char* path, std::list<DssKeyRecord>& keys);
bool ReadV4XDoorPhone(const char* path, std::list<DoorPhoneRecord>& phones);

// Writers: the result of saving.
bool WriteV50Contacts(const std::list<ContactRecord>& contacts, const char* path);
bool WriteV50ContactGroups(const std::list<ContactGroupRecord>& groups, const char* path);
bool WriteV50DialPlan(const std::list<DialRuleRecord>& rules, const char* path);
bool WriteV50DialNow(const std::list<DialRuleRecord>& rules, const char* path);
bool WriteV50DssKey(const std::list<DssKeyRecord>& keys, const char* path);
bool WriteV50DoorPhone(const std::list<DoorPhoneRecord>& phones, const char* path);

// The decimal key type the key sets read for a type name of the old file
// ("Speed Dial" and "BLF List" renamed first); 0 for an unknown name.
int DssKeyTypeId(const std::string& oldName);

// The contact list and the group list are replaced together or not at all.
Converted ContactV4XToV50(const char* oldPath, const char* contactPath, const char* groupPath);
Converted DialPlanV4XToV50(const char* oldPath, const char* newPath);
Converted DialNowV4XToV50(const char* oldPath, const char* newPath);
Converted DSSKeyV4XToV50(const char* oldPath, const char* newPath);
Converted DoorPhoneV4XToV50(const char* path);
Converted RemoteBookV4XToV50(const char* oldPath, const char* newPath);

// The six conversions in order; false when one failed.
bool TranslateV4XDataFiles();
