#include "OldFiles.h"

#include <tinyxml.h>

#include <cstring>

#include "plat/plat_tinyxml.h"

namespace {

const char* const kDoorPhoneModels[] = {"Mobotix", "2N", "Linkcom", "Custom"};

// TinyXML expands only the predefined entities and loads nothing external:
// a DOCTYPE is kept as an unknown node and its entities stay literal text.
v4x::Read Load(TiXmlDocument& doc, const char* data, size_t size, std::string* error = nullptr) {
    std::string text(data ? data : "", data ? size : 0);
    doc.Parse(text.c_str());
    if (doc.Error()) {
        if (error) *error = doc.ErrorDesc() ? doc.ErrorDesc() : "";
        return v4x::Read::NotLoaded;
    }
    return doc.RootElement() ? v4x::Read::Ok : v4x::Read::WrongRoot;
}

const TiXmlElement* Root(const TiXmlDocument& doc, const char* name) {
    const TiXmlElement* root = doc.RootElement();
    return root && root->ValueStr() == name ? root : nullptr;
}

std::string Attr(const TiXmlElement* e, const char* name) { return TinyXml_GetStringAttr(e, name, ""); }

std::string ChildText(const TiXmlElement* e, const char* name) {
    const TiXmlElement* child = e->FirstChildElement(name);
    const char* text = child ? child->GetText() : nullptr;
    return text ? text : "";
}

// Where a contact of a group goes: 0 for the empty name and "Anonymous",
// 1 for "Black List", else the group's own id; past the group cap the
// contacts go to group 0, as the directory places an unknown group.
int GroupIdOf(const std::string& name, int& nextId, std::list<ContactGroupRecord>& groups) {
    if (name.empty() || name == "Anonymous") return 0;
    if (name == "Black List") return 1;
    if (groups.size() > v4x::kMaxGroups) return 0;
    ContactGroupRecord g;
    g.nId = nextId++;
    g.strDisplayName = name;
    groups.push_back(g);
    return g.nId;
}

ContactGroupRecord BuiltIn(int id, const char* name) {
    ContactGroupRecord g;
    g.nId = id;
    g.strDisplayName = name;
    g.bReadOnly = true;
    return g;
}

v4x::Read ParseRules(const char* data, size_t size, const char* rootName, const char* ruleAttr, bool withReplace,
                     std::list<DialRuleRecord>& rules) {
    rules.clear();
    TiXmlDocument doc;
    v4x::Read r = Load(doc, data, size);
    if (r != v4x::Read::Ok) return r;
    const TiXmlElement* root = Root(doc, rootName);
    if (!root) return v4x::Read::WrongRoot;
    for (const TiXmlElement* d = root->FirstChildElement("Data"); d; d = d->NextSiblingElement("Data")) {
        DialRuleRecord rule;
        rule.rule = Attr(d, ruleAttr);
        if (withReplace) rule.replace = Attr(d, "Replace");
        rule.lines = Attr(d, "Account");
        rules.push_back(rule);
    }
    return v4x::Read::Ok;
}

}  // namespace

int GetDoorPhoneModelIndex(const char* text) {
    if (!text || !*text) return 0;
    for (size_t i = 0; i < sizeof kDoorPhoneModels / sizeof kDoorPhoneModels[0]; ++i)
        if (strcmp(text, kDoorPhoneModels[i]) == 0) return (int)i;
    return 0;
}

namespace v4x {

Read ParseContacts(const char* data, size_t size, std::list<ContactRecord>& contacts,
                   std::list<ContactGroupRecord>& groups, std::string* error) {
    contacts.clear();
    groups.clear();
    TiXmlDocument doc;
    Read r = Load(doc, data, size, error);
    if (r != Read::Ok) return r;
    const TiXmlElement* root = Root(doc, "contactData");
    if (!root) return Read::WrongRoot;
    groups.push_back(BuiltIn(0, "All"));
    int nextId = 2;
    for (const TiXmlElement* g = root->FirstChildElement("group"); g; g = g->NextSiblingElement("group")) {
        int id = GroupIdOf(Attr(g, "sGroupName"), nextId, groups);
        for (const TiXmlElement* c = g->FirstChildElement("contact"); c && contacts.size() < kMaxContacts;
             c = c->NextSiblingElement("contact")) {
            ContactRecord contact;
            contact.strDisplayName = Attr(c, "sLocalRename");
            if (contact.strDisplayName.empty()) continue;
            contact.strOfficeNumber = Attr(c, "sOfficeNumber");
            contact.strMobileNumber = Attr(c, "sMobilNumber");
            // The older dialect names the private number so.
            contact.strOtherNumber = TinyXml_GetStringAttr(c, "sPrivateNumber", Attr(c, "sOtherNumber"));
            contact.strPhoto = Attr(c, "sImagePath");
            if (contact.strPhoto.compare(0, 9, "/rundata/") == 0) contact.strPhoto.replace(0, 9, "/data/");
            contact.nGroupId = id;
            contacts.push_back(contact);
        }
    }
    groups.push_back(BuiltIn(1, "Black List"));
    return Read::Ok;
}

Read ParseDialPlan(const char* data, size_t size, std::list<DialRuleRecord>& rules) {
    return ParseRules(data, size, "DialRule", "Prefix", true, rules);
}

Read ParseDialNow(const char* data, size_t size, std::list<DialRuleRecord>& rules) {
    return ParseRules(data, size, "DialNow", "DialNowRule", false, rules);
}

Read ParseDssKeys(const char* data, size_t size, std::list<DssKeyRecord>& keys) {
    keys.clear();
    TiXmlDocument doc;
    Read r = Load(doc, data, size);
    if (r != Read::Ok) return r;
    const TiXmlElement* root = Root(doc, "DssKey");
    if (!root) return Read::WrongRoot;
    for (const TiXmlElement* item = root->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item")) {
        DssKeyRecord key;
        key.strType = Attr(item, "Type");
        const TiXmlElement* itemData = item->FirstChildElement("ItemData");
        if (key.strType != "N/A" && itemData) {
            key.nLine = TinyXml_GetIntAttr(itemData, "Line", 0);
            key.strValue = Attr(itemData, "Value");
            key.strLabel = Attr(itemData, "Label");
            key.strExtension = Attr(itemData, "Extension");
        }
        keys.push_back(key);
    }
    return Read::Ok;
}

Read ParseDoorPhones(const char* data, size_t size, std::list<DoorPhoneRecord>& phones, bool* alreadyNew) {
    phones.clear();
    if (alreadyNew) *alreadyNew = false;
    TiXmlDocument doc;
    Read r = Load(doc, data, size);
    if (r != Read::Ok) return r;
    const TiXmlElement* root = Root(doc, "DoorPhone");
    if (!root) return Read::WrongRoot;
    for (const TiXmlElement* item = root->FirstChildElement("item"); item; item = item->NextSiblingElement("item")) {
        if (item->Attribute("id_name")) {
            // Converted before: rewriting it would empty every entry.
            phones.clear();
            if (alreadyNew) *alreadyNew = true;
            return Read::Ok;
        }
        DoorPhoneRecord phone;
        phone.strIdName = Attr(item, "title");
        phone.nDeviceModel = GetDoorPhoneModelIndex(ChildText(item, "DeviceModel").c_str());
        phone.strDisplayName = ChildText(item, "DisplayName");
        phone.strPhoneNumber = ChildText(item, "PhoneNumber");
        phone.strUnlockPin = ChildText(item, "UnlockPIN");
        phones.push_back(phone);
    }
    return Read::Ok;
}

Read ConvertRemoteBook(const char* data, size_t size, std::string& converted) {
    converted.clear();
    TiXmlDocument doc;
    Read r = Load(doc, data, size);
    if (r != Read::Ok) return r;
    TiXmlElement* root = doc.RootElement();
    if (root->ValueStr() != "RemotePhoneBook") return Read::WrongRoot;
    root->SetValue("root_remote_phonebook");
    int items = 0;
    for (const TiXmlElement* item = root->FirstChildElement("item"); item; item = item->NextSiblingElement("item"))
        ++items;
    for (; items < 6; ++items) {
        TiXmlElement* item = new TiXmlElement("item");
        item->SetAttribute("name", "");
        item->SetAttribute("url", "");
        root->LinkEndChild(item);
    }
    TiXmlPrinter printer;
    doc.Accept(&printer);
    converted = printer.CStr();
    return Read::Ok;
}

Read ParseTranslateTable(const char* data, size_t size, std::list<TranslateRule>& rules) {
    rules.clear();
    TiXmlDocument doc;
    Read r = Load(doc, data, size);
    if (r != Read::Ok) return r;
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
        TranslateRule rule;
        const char *sf = e->Attribute("srcFile"), *ss = e->Attribute("srcSec"), *sk = e->Attribute("srcKey");
        const char *df = e->Attribute("dstFile"), *ds = e->Attribute("dstSec"), *dk = e->Attribute("dstKey");
        if (sf && ss && sk) {
            rule.hasSource = true;
            rule.srcFile = sf;
            rule.srcSec = ss;
            rule.srcKey = sk;
        }
        if (df && ds && dk) {
            rule.hasTarget = true;
            rule.dstFile = df;
            rule.dstSec = ds;
            rule.dstKey = dk;
        }
        rules.push_back(rule);
    }
    return Read::Ok;
}

}  // namespace v4x
