// Readers of the previous generation's data files and of the key-copy table
// over bytes: the text in, the records out. They touch no file and no
// platform state, so the tool's conversions and the fuzz target share them.
#pragma once

#include <cstddef>
#include <list>
#include <string>

class TiXmlElement;

struct ContactRecord {
    std::string strDisplayName, strOfficeNumber, strMobileNumber, strOtherNumber, strPhoto;
    int nGroupId = 0;
};

struct ContactGroupRecord {
    int nId = 0;
    std::string strDisplayName, strRing;
    bool bReadOnly = false;
};

struct DialRuleRecord {
    std::string rule, replace, lines;
};

struct DssKeyRecord {
    std::string strType, strValue;
    int nLine = -1;
    std::string strLabel, strExtension;
};

struct DoorPhoneRecord {
    std::string strIdName;
    int nDeviceModel = 0;
    std::string strDisplayName, strPhoneNumber, strUnlockPin;
    bool bSendAudio = true, bSendVideo = true, bFullScreen = true;
};

// One rule of the key-copy table; a missing attribute leaves its flag false.
struct TranslateRule {
    std::string srcFile, srcSec, srcKey, dstFile, dstSec, dstKey;
    bool hasSource = false, hasTarget = false;
};

namespace v4x {

// The caps of the old contact file: at most this many contacts (the
// blacklist counted) and ordinary groups besides "All" and "Black List".
const size_t kMaxContacts = 1001;
const size_t kMaxGroups = 50;

// What reading an old file's bytes gave.
enum class Read {
    Ok,         // the records are out
    NotLoaded,  // not a well-formed document; error holds the XML library's description
    WrongRoot,  // a document without the old root element
};

Read ParseContacts(const char* data, size_t size, std::list<ContactRecord>& contacts,
                   std::list<ContactGroupRecord>& groups, std::string* error = nullptr);
Read ParseDialPlan(const char* data, size_t size, std::list<DialRuleRecord>& rules);
Read ParseDialNow(const char* data, size_t size, std::list<DialRuleRecord>& rules);
Read ParseDssKeys(const char* data, size_t size, std::list<DssKeyRecord>& keys);
// A file whose items carry "id_name" is already in the new form: alreadyNew
// is set and no record is read.
Read ParseDoorPhones(const char* data, size_t size, std::list<DoorPhoneRecord>& phones, bool* alreadyNew = nullptr);
// The old remote phonebook list as the new one: the root renamed
// "root_remote_phonebook", padded with empty items ("name" and "url") to six,
// everything else kept as it was, printed into converted.
Read ConvertRemoteBook(const char* data, size_t size, std::string& converted);
// The key-copy table: one rule per child element of the root, in document
// order; WrongRoot for a document without a root element.
Read ParseTranslateTable(const char* data, size_t size, std::list<TranslateRule>& rules);

}  // namespace v4x

// The index of an exact match in the door-phone device models; 0 for no
// match, an empty text or none.
int GetDoorPhoneModelIndex(const char* text);
