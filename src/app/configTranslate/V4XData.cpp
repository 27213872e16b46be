/*
 * Converts the previous generation's contact, dial rule, key, door phone and remote phonebook
 * files into the current XML forms. The bytes of an old file go through a v4x parser into record
 * lists, a TiXmlDocument is built from the records, and plat_fs saves it; the remote phonebook
 * skips the records and goes from text to text. TranslateV4XDataFiles runs the six conversions in
 * turn and joins their results. A missing old file counts as nothing to do, and one that fails to
 * load ends its conversion before the new path is touched.
 */
#include "V4XData.h"

#include <tinyxml.h>

#include <cstdio>

#include "plat/plat_fs.h"
#include "plat/plat_tinyxml.h"
#include "rir/rir_misc.h"

namespace {

const int kLogModule = 60;
const int kTraceLevel = 2;
// The trailing slash matters: TranslateV4XDataFiles appends bare file names to this.
const char kDataDir[] = "/config/data/";
// The memory-key set holds this many keys.
const size_t kMaxMemoryKeys = 18;

// The key sets' type names (the settings and web pages use them) and ids.
struct NamedType {
    const char* name;
    int id;
};
// DssKeyTypeId compares these names exactly, case and punctuation included, and takes the first
// match. The names are distinct, so the order of the rows does not affect the result.
const NamedType kKeyTypes[] = {
    {"N/A", 0},         {"Line", 15},          {"SpeedDial", 13},       {"BLF", 16},          {"BLFList", 39},
    {"VoiceMail", 12},  {"PickUp", 9},         {"GroupPickUp", 23},     {"CallPark", 10},     {"Intercom", 14},
    {"DTMF", 11},       {"Prefix", 40},        {"LocalGroup", 45},      {"XMLGroup", 22},     {"XMLBrowser", 27},
    {"LDAP", 38},       {"BroadSoftGroup", 46}, {"Conference", 1},      {"Forward", 2},       {"Transfer", 3},
    {"Hold", 4},        {"DND", 5},            {"Redial", 6},           {"CallReturn", 7},    {"SMS", 8},
    {"Record", 25},     {"URLRecord", 35},     {"Paging", 24},          {"GroupListen", 18},  {"PublicHold", 19},
    {"PrivateHold", 20}, {"ShareLine", 21},    {"ACD", 42},             {"Zero-SP-Touch", 41}, {"URL", 17},
    {"HotDesking", 34}, {"Directories", 61},   {"Meet-me", 55},         {"Hoteling", 57},     {"Trace", 58},
    {"DispCode", 59},   {"Emergency", 60},
};

// The returned string is a copy, because the printer's buffer goes away with the printer.
std::string Print(const TiXmlDocument& doc) {
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return printer.CStr();
}

// LinkEndChild hands the new element to the document, which deletes it. The returned pointer is
// for filling in, must not be deleted, and is good for as long as the document lives.
TiXmlElement* AddRoot(TiXmlDocument& doc, const char* name) {
    TiXmlElement* root = new TiXmlElement(name);
    doc.LinkEndChild(root);
    return root;
}

// Ownership passes to the parent in the same way as in AddRoot.
TiXmlElement* AddChild(TiXmlElement* parent, const char* name) {
    TiXmlElement* e = new TiXmlElement(name);
    parent->LinkEndChild(e);
    return e;
}

// TinyXML copies the value and escapes it when the document is printed, so callers pass raw text
// and must not escape it themselves.
void SetText(TiXmlElement* e, const char* name, const std::string& value) { e->SetAttribute(name, value.c_str()); }

// The old file's bytes through its reader. Messages as the old tool gave
// them; missing and unloaded texts take the path where they have a "%s".
template <class Parse>
bool ReadOld(const char* path, const char* missing, const char* notLoaded, Parse parse) {
    std::string data;
    if (!path || !plat_fs::Exists(path)) {
        // A null text means a missing file is not traced; the contact and remote phonebook readers
        // use that.
        if (missing) rirTrace(kTraceLevel, missing, path ? path : "");
        return false;
    }
    std::string error;
    // A file that exists but can't be read is treated like one that doesn't parse; the error text
    // is then still empty.
    v4x::Read r = plat_fs::ReadFile(path, data) ? parse(data, error) : v4x::Read::NotLoaded;
    // The path comes first and the parser's error second, so a text may use both, the path alone
    // or neither. A result other than Ok and NotLoaded gives false without a trace from here.
    if (r == v4x::Read::NotLoaded) rirTrace(kTraceLevel, notLoaded, path, error.c_str());
    return r == v4x::Read::Ok;
}

// Shared by the conversions that have one record list and separate old and new paths. The caller
// supplies the empty list, which also lets the compiler deduce Record.
template <class Read, class Write, class Record>
Converted Convert(const char* name, const char* oldPath, const char* newPath, Read read, Write write,
                  std::list<Record>& records) {
    chTraceStack trace(name);
    if (!oldPath || !newPath) return Converted::Failed;
    // The readers answer false both for a missing file and for one that won't load, so absence is
    // tested first to tell Nothing from Failed.
    if (!plat_fs::Exists(oldPath)) return Converted::Nothing;
    if (!read(oldPath, records)) return Converted::Failed;
    // An old file that reads well but yields no records still reaches the writer, unlike the
    // contacts, where an empty list stops the conversion.
    return write(records, newPath) ? Converted::Done : Converted::Failed;
}

// Serves both rule files, which differ in root name, rule attribute and the Replace attribute. For
// example, a dial-now rule "xxx" for lines "1" becomes a Data element with DialNowRule "xxx" and
// LineID "1", without Replace. An empty list saves a file with just the root.
bool WriteRules(const std::list<DialRuleRecord>& rules, const char* path, const char* rootName, const char* ruleAttr,
                bool withReplace) {
    if (!path) return false;
    TiXmlDocument doc;
    TiXmlElement* root = AddRoot(doc, rootName);
    for (const DialRuleRecord& r : rules) {
        // Written in call control's own names, which its reader takes.
        TiXmlElement* d = AddChild(root, "Data");
        SetText(d, ruleAttr, r.rule);
        if (withReplace) SetText(d, "Replace", r.replace);
        SetText(d, "LineID", r.lines);
    }
    return plat_fs::SaveTinyXml(doc, path);
}

// Building is kept apart from saving so that ContactV4XToV50 can prepare the contact and group
// documents before it replaces either file.
void ContactsDocument(const std::list<ContactRecord>& contacts, TiXmlDocument& doc) {
    TiXmlElement* root = AddRoot(doc, "root_contact");
    for (const ContactRecord& c : contacts) {
        TiXmlElement* e = AddChild(root, "contact");
        SetText(e, "display_name", c.strDisplayName);
        SetText(e, "office_number", c.strOfficeNumber);
        SetText(e, "mobile_number", c.strMobileNumber);
        SetText(e, "other_number", c.strOtherNumber);
        // The line and the ring are the same for every contact and are not taken from the record.
        e->SetAttribute("line", "0");
        e->SetAttribute("ring", "");
        // Despite its name this attribute carries the group's number. It has to match an id_name
        // written by GroupsDocument, which is why the two files belong together.
        e->SetAttribute("group_id_name", c.nGroupId);
        SetText(e, "default_photo", c.strPhoto);
    }
}

void GroupsDocument(const std::list<ContactGroupRecord>& groups, TiXmlDocument& doc) {
    TiXmlElement* root = AddRoot(doc, "root_group");
    for (const ContactGroupRecord& g : groups) {
        TiXmlElement* e = AddChild(root, "group");
        e->SetAttribute("id_name", g.nId);
        SetText(e, "display_name", g.strDisplayName);
        e->SetAttribute("ring", "");
        e->SetAttribute("read_only", g.bReadOnly ? "1" : "0");
    }
}

// A file already in the new form reads as true with converted set and no
// record.
bool ReadDoorPhoneFile(const char* path, std::list<DoorPhoneRecord>& phones, bool& converted) {
    return ReadOld(path, "DoorPhone file not exist !", "Can't load the DoorPhone file [%s]!",
                   [&](const std::string& d, std::string&) {
                       return v4x::ParseDoorPhones(d.data(), d.size(), phones, &converted);
                   });
}

// The flush pushes buffered bytes out, so that a write error such as a full disk shows up here,
// while both target files are still the old ones, rather than after one has been replaced.
bool FlushedWrite(plat_fs::TempFile& file, const std::string& text) {
    return file.Write(text.data(), text.size()) && fflush(file.File()) == 0;
}

}  // namespace

bool GetV4XContactData(const char* path, std::list<ContactRecord>& contacts, std::list<ContactGroupRecord>& groups) {
    chTraceStack trace("GetV4XContactData");
    // This reader passes the parser's error on, which fills the second "%s" of its text.
    return ReadOld(path, nullptr, "Fail to load file [%s]. Error Desc [%s]", [&](const std::string& d, std::string& e) {
        return v4x::ParseContacts(d.data(), d.size(), contacts, groups, &e);
    });
}

bool ReadV4XDialPlan(const char* path, std::list<DialRuleRecord>& rules) {
    return ReadOld(path, "The file [%s] is not found !!", "The file [%s] can't be loaded !",
                   [&](const std::string& d, std::string&) { return v4x::ParseDialPlan(d.data(), d.size(), rules); });
}

bool ReadV4XDialNow(const char* path, std::list<DialRuleRecord>& rules) {
    return ReadOld(path, "The file [%s] is not found !!", "The file [%s] can't be loaded !",
                   [&](const std::string& d, std::string&) { return v4x::ParseDialNow(d.data(), d.size(), rules); });
}

bool ReadV4XDssKey(const char* path, std::list<DssKeyRecord>& keys) {
    return ReadOld(path, "DSSKey file not exist !", "Can't load the dsskey file [%s]!",
                   [&](const std::string& d, std::string&) { return v4x::ParseDssKeys(d.data(), d.size(), keys); });
}

bool ReadV4XDoorPhone(const char* path, std::list<DoorPhoneRecord>& phones) {
    bool converted = false;
    // A file already in the new form parses well but gives no records, so it is answered with
    // false; otherwise a caller could take it for an old file without phones.
    return ReadDoorPhoneFile(path, phones, converted) && !converted;
}

bool WriteV50Contacts(const std::list<ContactRecord>& contacts, const char* path) {
    // An empty list is refused so that it can't replace an existing contact list with a bare root.
    if (contacts.empty()) {
        rirTrace(kTraceLevel, "Contact list is empty !!");
        return false;
    }
    TiXmlDocument doc;
    ContactsDocument(contacts, doc);
    return plat_fs::SaveTinyXml(doc, path);
}

bool WriteV50ContactGroups(const std::list<ContactGroupRecord>& groups, const char* path) {
    // The same refusal applies to groups here, but ContactV4XToV50 doesn't go through this writer:
    // contacts without any groups still produce a group file there.
    if (groups.empty()) {
        rirTrace(kTraceLevel, "Group data is empty!!");
        return false;
    }
    TiXmlDocument doc;
    GroupsDocument(groups, doc);
    return plat_fs::SaveTinyXml(doc, path);
}

bool WriteV50DialPlan(const std::list<DialRuleRecord>& rules, const char* path) {
    return WriteRules(rules, path, "dialrule", "Prefix", true);
}

bool WriteV50DialNow(const std::list<DialRuleRecord>& rules, const char* path) {
    return WriteRules(rules, path, "dialnow", "DialNowRule", false);
}

int DssKeyTypeId(const std::string& oldName) {
    // The two names with a space are brought to the table's spelling first: "BLF List" becomes
    // "BLFList" and gives 39. Another spelling, such as "blf", matches no row and is logged and
    // written as 0.
    std::string name = oldName == "Speed Dial" ? "SpeedDial" : oldName == "BLF List" ? "BLFList" : oldName;
    for (const NamedType& t : kKeyTypes)
        if (name == t.name) return t.id;
    app_log(kLogModule, 4, "unknown key type [%s] written as N/A\n", oldName.c_str());
    return 0;
}

bool WriteV50DssKey(const std::list<DssKeyRecord>& keys, const char* path) {
    if (!path) return false;
    TiXmlDocument doc;
    TiXmlElement* root = AddRoot(doc, "dsskey");
    size_t n = 0;
    for (const DssKeyRecord& k : keys) {
        // The test uses the count before the increment: keys 1 to 18 see 0 to 17 and are written,
        // the 19th sees 18 and ends the loop. Further keys are dropped without a trace.
        if (n++ == kMaxMemoryKeys) break;
        TiXmlElement* item = AddChild(root, "item");
        item->SetAttribute("type", DssKeyTypeId(k.strType));
        // An unassigned key keeps its empty item, so the items stay in step with the key list. The
        // test is on the old name and not on the id, so an unknown type is written as 0 but keeps
        // its line, value, label and extension.
        if (k.strType == "N/A") continue;
        TiXmlElement* data = AddChild(item, "itemdata");
        data->SetAttribute("line", k.nLine);
        SetText(data, "value", k.strValue);
        SetText(data, "label", k.strLabel);
        SetText(data, "extension", k.strExtension);
    }
    return plat_fs::SaveTinyXml(doc, path);
}

// An empty list is saved as a bare root. DoorPhoneV4XToV50 passes the path it has just read, so
// this replaces the old file with its new form.
bool WriteV50DoorPhone(const std::list<DoorPhoneRecord>& phones, const char* path) {
    if (!path) return false;
    TiXmlDocument doc;
    TiXmlElement* root = AddRoot(doc, "DoorPhone");
    for (const DoorPhoneRecord& p : phones) {
        TiXmlElement* item = AddChild(root, "item");
        SetText(item, "id_name", p.strIdName);
        item->SetAttribute("device_model", p.nDeviceModel);
        SetText(item, "display_name", p.strDisplayName);
        SetText(item, "phone_number", p.strPhoneNumber);
        SetText(item, "unlock_pin", p.strUnlockPin);
        item->SetAttribute("send_audio", p.bSendAudio ? "1" : "0");
        item->SetAttribute("send_video", p.bSendVideo ? "1" : "0");
        item->SetAttribute("full_screen", p.bFullScreen ? "1" : "0");
    }
    return plat_fs::SaveTinyXml(doc, path);
}

Converted ContactV4XToV50(const char* oldPath, const char* contactPath, const char* groupPath) {
    chTraceStack trace("ContactV4XToV50");
    // All three paths are checked before any work, because the contact and group files have to be
    // written as a pair.
    if (!oldPath || !contactPath || !groupPath) return Converted::Failed;
    if (!plat_fs::Exists(oldPath)) return Converted::Nothing;
    std::list<ContactRecord> contacts;
    std::list<ContactGroupRecord> groups;
    if (!GetV4XContactData(oldPath, contacts, groups)) return Converted::Failed;
    if (contacts.empty()) {
        // Nothing to bring over; the current files stay as they are.
        rirTrace(kTraceLevel, "Contact list is empty !!");
        return Converted::Nothing;
    }
    TiXmlDocument contactDoc, groupDoc;
    ContactsDocument(contacts, contactDoc);
    GroupsDocument(groups, groupDoc);
    // Both files are written before either replaces its old one, so the
    // contacts never point at another group file's ids.
    plat_fs::TempFile contactFile(contactPath), groupFile(groupPath);
    if (!FlushedWrite(contactFile, Print(contactDoc)) || !FlushedWrite(groupFile, Print(groupDoc))) {
        rirTrace(kTraceLevel, "Fail to save file [%s] !!", contactPath);
        return Converted::Failed;
    }
    std::string oldContacts;
    // The old bytes must be taken before the commit replaces them. hadContacts selects the undo
    // step below: write these bytes back, or remove the new file.
    bool hadContacts = plat_fs::ReadFile(contactPath, oldContacts);
    // The contacts go first. If this commit fails, the group file hasn't been replaced and there
    // is nothing to undo.
    if (!contactFile.Commit()) {
        rirTrace(kTraceLevel, "Fail to save file [%s] !!", contactPath);
        return Converted::Failed;
    }
    if (!groupFile.Commit()) {
        rirTrace(kTraceLevel, "Fail to save file [%s] !!", groupPath);
        // Put the contact list back, so the pair stays as it was.
        if (hadContacts ? !plat_fs::WriteFileAtomic(contactPath, oldContacts) : plat_fs::Remove(contactPath) != 0)
            rirTrace(kTraceLevel, "Fail to restore file [%s] !!", contactPath);
        // The conversion has failed here even when the contact list was put back.
        return Converted::Failed;
    }
    return Converted::Done;
}

Converted DialPlanV4XToV50(const char* oldPath, const char* newPath) {
    std::list<DialRuleRecord> rules;
    return Convert("DialPlanV4XToV50", oldPath, newPath, ReadV4XDialPlan, WriteV50DialPlan, rules);
}

Converted DialNowV4XToV50(const char* oldPath, const char* newPath) {
    std::list<DialRuleRecord> rules;
    return Convert("DialNowV4XToV50", oldPath, newPath, ReadV4XDialNow, WriteV50DialNow, rules);
}

Converted DSSKeyV4XToV50(const char* oldPath, const char* newPath) {
    std::list<DssKeyRecord> keys;
    return Convert("DSSKeyV4XToV50", oldPath, newPath, ReadV4XDssKey, WriteV50DssKey, keys);
}

// This one converts in place, with one path for the old and the new form, so it can't use Convert
// and depends on the converted flag.
Converted DoorPhoneV4XToV50(const char* path) {
    chTraceStack trace("DoorPhoneV4XToV50");
    if (!path) return Converted::Failed;
    if (!plat_fs::Exists(path)) return Converted::Nothing;
    std::list<DoorPhoneRecord> phones;
    bool converted = false;
    if (!ReadDoorPhoneFile(path, phones, converted)) return Converted::Failed;
    // A later run finds the new form and stops here; without this test it would write the file
    // again from an empty list and lose the phones.
    if (converted) return Converted::Nothing;
    return WriteV50DoorPhone(phones, path) ? Converted::Done : Converted::Failed;
}

Converted RemoteBookV4XToV50(const char* oldPath, const char* newPath) {
    chTraceStack trace("RemoteBookV4XToV50");
    if (!oldPath || !newPath) return Converted::Failed;
    if (!plat_fs::Exists(oldPath)) return Converted::Nothing;
    std::string converted;
    // The parser writes its output into a local string, so a remote phonebook that doesn't load
    // leaves the file at newPath as it was.
    if (!ReadOld(oldPath, nullptr, "Fail to load remote phonebook !!", [&](const std::string& d, std::string&) {
            return v4x::ConvertRemoteBook(d.data(), d.size(), converted);
        }))
        return Converted::Failed;
    if (!plat_fs::WriteFileAtomic(newPath, converted)) {
        rirTrace(kTraceLevel, "Fail to save file [%s] !!", newPath);
        return Converted::Failed;
    }
    return Converted::Done;
}

bool TranslateV4XDataFiles() {
    std::string dir = kDataDir;
    // Returns a new string by value. The c_str() pointers taken from it below last until the end
    // of the full call expression, which covers the conversion; they must not be kept.
    auto at = [&](const char* name) { return dir + name; };
    bool ok = ContactV4XToV50(at("contactData.xml").c_str(), at("contact_list.xml").c_str(),
                              at("contact_group_list.xml").c_str()) != Converted::Failed;
    // The call stands before "&& ok", so it runs even when an earlier conversion failed; "ok &&"
    // in front would skip it. The old and new names here differ only in case, as they do for
    // dialnow.xml, so the folder needs a case-sensitive file system.
    ok = DialPlanV4XToV50(at("dialplan.xml").c_str(), at("DialPlan.xml").c_str()) != Converted::Failed && ok;
    ok = DialNowV4XToV50(at("dialnow.xml").c_str(), at("DialNow.xml").c_str()) != Converted::Failed && ok;
    ok = DSSKeyV4XToV50(at("dsskey.xml").c_str(), at("memkey.xml").c_str()) != Converted::Failed && ok;
    ok = DoorPhoneV4XToV50(at("doorphonedata.xml").c_str()) != Converted::Failed && ok;
    ok = RemoteBookV4XToV50(at("remotebook.xml").c_str(), at("remote_phonebook_list.xml").c_str()) !=
             Converted::Failed &&
         ok;
    return ok;
}
