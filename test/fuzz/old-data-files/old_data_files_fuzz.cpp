// The translation tool's readers of the old data files over any bytes: the
// first byte's remainder of 7 picks the reader (0 contacts, 1 replace rules,
// 2 dial-now rules, 3 memory keys, 4 door phones, 5 the key-copy table, 6 the
// remote phonebook list, converted whole), the
// rest is the file. Records come only from a file that read; no text of a
// record is longer than the file (nothing expanded, nothing from outside);
// the contacts keep their caps and their groups, a door phone's model is an
// index of the model list.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <set>
#include <string>

#include "OldFiles.h"
#include "host/log.h"
#include "host/recorder.h"

namespace {

// Length of the file part of the current input, without the leading picker byte. The entry
// function sets it before it calls a checker, because Text compares against it and takes no length
// of its own.
size_t g_size = 0;

// A broken rule ends the process with abort, which the fuzzer reports as a crash and keeps the
// input for.
void Check(bool ok, const char* what) {
    if (ok) return;
    fprintf(stderr, "old-data-files: %s\n", what);
    abort();
}

void Text(const std::string& s) { Check(s.size() <= g_size, "a text longer than the file"); }

void Contacts(const char* data, size_t size) {
    std::list<ContactRecord> contacts;
    std::list<ContactGroupRecord> groups;
    std::string error;
    v4x::Read r = v4x::ParseContacts(data, size, contacts, groups, &error);
    // The early return also protects the code below: front() and back() on an empty group list
    // would be undefined.
    if (r != v4x::Read::Ok) {
        Check(contacts.empty() && groups.empty(), "records out of a file that did not read");
        return;
    }
    Check(contacts.size() <= v4x::kMaxContacts, "more contacts than the cap");
    // The two fixed groups come on top of the cap, hence the + 2. The lower bound of 2 is what
    // makes front() and back() valid in the next checks.
    Check(groups.size() >= 2 && groups.size() <= v4x::kMaxGroups + 2, "groups beyond the cap");
    Check(groups.front().nId == 0 && groups.front().strDisplayName == "All", "\"All\" not first");
    Check(groups.back().nId == 1 && groups.back().strDisplayName == "Black List", "\"Black List\" not last");
    std::set<int> ids;
    for (const ContactGroupRecord& g : groups) {
        // The fixed names go through this check too, so a file that reads Ok must be at least 10
        // bytes long, the length of "Black List".
        Text(g.strDisplayName);
        // insert gives false in second when the id is already in the set. The finished set then
        // serves the contact loop, so this loop has to run first.
        Check(ids.insert(g.nId).second, "two groups with one id");
        // Ids 0 and 1 belong to the fixed groups, which leaves 2 to kMaxGroups + 1 for the groups
        // of the file.
        Check(g.nId >= 0 && g.nId <= (int)v4x::kMaxGroups + 1, "a group id out of range");
    }
    for (const ContactRecord& c : contacts) {
        Check(!c.strDisplayName.empty(), "a contact without a name");
        Check(ids.count(c.nGroupId) == 1, "a contact of no group");
        for (const std::string* s : {&c.strDisplayName, &c.strOfficeNumber, &c.strMobileNumber, &c.strOtherNumber,
                                     &c.strPhoto})
            Text(*s);
        // Compares at most the first 9 characters, the length of "/rundata/". An empty or shorter
        // path compares unequal and passes.
        Check(c.strPhoto.compare(0, 9, "/rundata/") != 0, "a photo path left in the old folder");
    }
}

// The dial plan and dial-now parsers share this signature and record type, so one checker takes
// either as a function pointer.
void Rules(v4x::Read (*parse)(const char*, size_t, std::list<DialRuleRecord>&), const char* data, size_t size) {
    std::list<DialRuleRecord> rules;
    v4x::Read r = parse(data, size, rules);
    Check(r == v4x::Read::Ok || rules.empty(), "rules out of a file that did not read");
    for (const DialRuleRecord& d : rules) {
        Text(d.rule);
        Text(d.replace);
        Text(d.lines);
    }
}

void Keys(const char* data, size_t size) {
    std::list<DssKeyRecord> keys;
    v4x::Read r = v4x::ParseDssKeys(data, size, keys);
    Check(r == v4x::Read::Ok || keys.empty(), "keys out of a file that did not read");
    for (const DssKeyRecord& k : keys) {
        for (const std::string* s : {&k.strType, &k.strValue, &k.strLabel, &k.strExtension}) Text(*s);
        if (k.strType == "N/A")
            Check(k.nLine == -1 && k.strValue.empty() && k.strLabel.empty(), "data read for an empty key");
    }
}

void DoorPhones(const char* data, size_t size) {
    std::list<DoorPhoneRecord> phones;
    bool converted = false;
    v4x::Read r = v4x::ParseDoorPhones(data, size, phones, &converted);
    Check(r == v4x::Read::Ok || phones.empty(), "door phones out of a file that did not read");
    // A converted file may still read as Ok, so the flag is checked apart from the result.
    Check(!converted || phones.empty(), "records out of a file already converted");
    for (const DoorPhoneRecord& p : phones) {
        Check(p.nDeviceModel >= 0 && p.nDeviceModel <= 3, "a device model outside the list");
        for (const std::string* s : {&p.strIdName, &p.strDisplayName, &p.strPhoneNumber, &p.strUnlockPin}) Text(*s);
    }
}

void Table(const char* data, size_t size) {
    std::list<TranslateRule> rules;
    v4x::Read r = v4x::ParseTranslateTable(data, size, rules);
    Check(r == v4x::Read::Ok || rules.empty(), "rules out of a table that did not read");
    for (const TranslateRule& t : rules) {
        for (const std::string* s : {&t.srcFile, &t.srcSec, &t.srcKey, &t.dstFile, &t.dstSec, &t.dstKey}) Text(*s);
        // The rule runs one way: without hasSource all three texts must be empty, but with it any
        // of them may be.
        Check(t.hasSource || (t.srcFile.empty() && t.srcSec.empty() && t.srcKey.empty()), "half a source");
        Check(t.hasTarget || (t.dstFile.empty() && t.dstSec.empty() && t.dstKey.empty()), "half a target");
    }
}

// The output can outgrow its input, so Text does not fit here. A file of 100 bytes may give up to
// 6 * 100 + 256 = 856 bytes.
void RemoteBook(const char* data, size_t size) {
    std::string converted;
    v4x::Read r = v4x::ConvertRemoteBook(data, size, converted);
    Check(r == v4x::Read::Ok || converted.empty(), "a list out of a file that did not read");
    if (r != v4x::Read::Ok) return;
    Check(converted.find("<root_remote_phonebook") != std::string::npos, "the root not renamed");
    // Padding adds at most six short items; escaping at most multiplies the text.
    Check(converted.size() <= 6 * size + 256, "a list longer than its file can give");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static initialiser runs once per process, so logging and recording are switched off on the
    // first input only.
    static const bool quiet = (host::SetStderrLogLevel(-1), host::SetRecording(false), true);
    (void)quiet;
    if (size == 0) return 0;
    // With a size of 1 this points just past the data and g_size is 0. The bytes have no
    // terminating NUL, so readers must go by the length.
    const char* file = reinterpret_cast<const char*>(data) + 1;
    g_size = size - 1;
    // A first byte of 9 gives 2, the dial-now rules; 13 gives 6, which falls to default.
    switch (data[0] % 7) {
        case 0: Contacts(file, g_size); break;
        case 1: Rules(v4x::ParseDialPlan, file, g_size); break;
        case 2: Rules(v4x::ParseDialNow, file, g_size); break;
        case 3: Keys(file, g_size); break;
        case 4: DoorPhones(file, g_size); break;
        case 5: Table(file, g_size); break;
        default: RemoteBook(file, g_size); break;
    }
    return 0;
}
