#include "V4XData.h"

#include <tinyxml.h>

#include "plat/plat_fs.h"
#include "plat/plat_tinyxml.h"
#include "rir/rir_misc.h"

namespace {

const char kDataDir[] = "/config/data/";

std::string AttrOf(const TiXmlElement* e, const char* name) {
    const char* v = e->Attribute(name);
    return v ? v : "";
}

// Old dial-rule file: root `root`, "Data" elements. False when the file is
// missing or does not load; a wrong root gives no rules.
bool ReadRules(const char* path, const char* root, const char* ruleAttr, bool withReplace,
               std::list<DialRuleRecord>& rules) {
    if (!path || !plat_fs::Exists(path)) {
        rirTrace(4, "The file [%s] is not found !!", path ? path : "");
        return false;
    }
    TiXmlDocument doc;
    if (!plat_fs::LoadTinyXml(doc, path)) {
        rirErrorMessage(0, "xmlTranslator", __LINE__, (std::string("The file [") + path + "] can't be loaded !").c_str());
        return false;
    }
    const TiXmlElement* top = doc.RootElement();
    if (!top || top->ValueStr() != root) return false;
    for (const TiXmlElement* d = top->FirstChildElement("Data"); d; d = d->NextSiblingElement("Data")) {
        DialRuleRecord r;
        r.rule = AttrOf(d, ruleAttr);
        if (withReplace) r.replace = AttrOf(d, "Replace");
        r.lines = AttrOf(d, "Account");
        rules.push_back(r);
    }
    return true;
}

// Written in call control's own names, which its reader takes.
bool WriteRules(const std::list<DialRuleRecord>& rules, const char* path, const char* root, const char* ruleAttr,
                bool withReplace) {
    if (!path) return false;
    TiXmlDocument doc;
    TiXmlElement* top = new TiXmlElement(root);
    doc.LinkEndChild(top);
    for (const DialRuleRecord& r : rules) {
        TiXmlElement* d = new TiXmlElement("Data");
        d->SetAttribute(ruleAttr, r.rule.c_str());
        if (withReplace) d->SetAttribute("Replace", r.replace.c_str());
        d->SetAttribute("LineID", r.lines.c_str());
        top->LinkEndChild(d);
    }
    return plat_fs::SaveTinyXml(doc, path);
}

template <class Read, class Write>
Converted Convert(const char* name, const char* oldPath, const char* newPath, Read read, Write write) {
    rirTrace(7, "%s enter", name);
    Converted c = Converted::Nothing;
    std::list<DialRuleRecord> rules;
    if (!oldPath || !newPath)
        c = Converted::Failed;
    else if (!plat_fs::Exists(oldPath))
        c = Converted::Nothing;
    else if (!read(oldPath, rules))
        c = Converted::Failed;
    else
        c = write(rules, newPath) ? Converted::Done : Converted::Failed;
    rirTrace(7, "%s leave", name);
    return c;
}

}  // namespace

bool ReadV4XDialPlan(const char* path, std::list<DialRuleRecord>& rules) {
    return ReadRules(path, "DialRule", "Prefix", true, rules);
}

bool ReadV4XDialNow(const char* path, std::list<DialRuleRecord>& rules) {
    return ReadRules(path, "DialNow", "DialNowRule", false, rules);
}

bool WriteV50DialPlan(const std::list<DialRuleRecord>& rules, const char* path) {
    return WriteRules(rules, path, "dialrule", "Prefix", true);
}

bool WriteV50DialNow(const std::list<DialRuleRecord>& rules, const char* path) {
    return WriteRules(rules, path, "dialnow", "DialNowRule", false);
}

Converted DialPlanV4XToV50(const char* oldPath, const char* newPath) {
    return Convert("DialPlanV4XToV50", oldPath, newPath, ReadV4XDialPlan, WriteV50DialPlan);
}

Converted DialNowV4XToV50(const char* oldPath, const char* newPath) {
    return Convert("DialNowV4XToV50", oldPath, newPath, ReadV4XDialNow, WriteV50DialNow);
}

bool TranslateV4XDataFiles() {
    std::string dir = kDataDir;
    bool ok = DialPlanV4XToV50((dir + "dialplan.xml").c_str(), (dir + "DialPlan.xml").c_str()) != Converted::Failed;
    ok = DialNowV4XToV50((dir + "dialnow.xml").c_str(), (dir + "DialNow.xml").c_str()) != Converted::Failed && ok;
    return ok;
}
