// The dial-rule files: their parse from bytes, their load and the match of
// a rule's pattern against a number.
#include <cstdlib>
#include <cstring>

#include "DialRuleController.h"
#include "gui/regexp.h"
#include "plat/plat_fs.h"
#include "plat/plat_xml.h"
#include "talk_log.h"

namespace {
// The three rule files share one parser, and this table row holds everything that differs between
// them: where the file is, what its elements and attributes are called and what is logged on
// creation. A null replace name means both that no replacement is read and that a rule without one
// is accepted.
struct RuleFile {
    const char* path;
    const char* root;
    const char* element;
    const char* pattern;
    const char* replace;  // null: no replacement
    const char* lines;
    const char* createLog;
};
const RuleFile kDialPlan = {"/config/data/DialPlan.xml", "dialrule", "Data", "Prefix", "Replace", "LineID",
                            "create new dialrule xml file\n"};
const RuleFile kDialNow = {"/config/data/DialNow.xml", "dialnow", "Data", "DialNowRule", nullptr, "LineID",
                           "create new dialnow xml file\n"};
// XML names are compared with case, so the lower-case data, rule and lines here are not
// interchangeable with the names in the other two rows.
const RuleFile kDialBlock = {"/config/data/DialBlock.xml", "dialblock", "data", "rule", nullptr, "lines",
                             "create new dialblock xml file\n"};

// Kinds without a file of their own, such as the area code, give null, which both the parser and
// the loader take as nothing to do.
const RuleFile* FileOf(DIAL_RULE kind) {
    switch (kind) {
        case DIAL_RULE_REPLACE:
            return &kDialPlan;
        case DIAL_RULE_DIALNOW:
            return &kDialNow;
        case DIAL_RULE_BLOCKOUT:
            return &kDialBlock;
        default:
            return nullptr;
    }
}

// Appends to whatever the list already holds. A document with a different root element adds
// nothing, yet ParseDialRules still reports success for it.
void AddRules(const RuleFile& file, const pugi::xml_document& doc, std::list<CRuleData*>& rules) {
    pugi::xml_node root = doc.first_child();
    while (root && root.type() != pugi::node_element) root = root.next_sibling();
    if (!root || strcmp(root.name(), file.root) != 0) return;
    for (pugi::xml_node e = root.child(file.element); e; e = e.next_sibling(file.element)) {
        std::string pattern = e.attribute(file.pattern).value();
        std::string replace = file.replace ? e.attribute(file.replace).value() : "";
        CDialRuleController::TransformString(pattern);
        // A missing attribute reads as empty text, so this drops incomplete elements before a rule
        // is allocated. An empty replacement counts as incomplete for replace rules alone.
        if (pattern.empty() || (file.replace && replace.empty())) continue;
        CRuleData* rule = new CRuleData;
        rule->m_strPattern = pattern;
        rule->m_strReplace = replace;
        rule->SetLineId(e.attribute(file.lines).value());
        rules.push_back(rule);
    }
}

// A pattern that does not compile never matches; it is logged each time it is skipped.
bool Matches(const CRuleData& rule, const std::string& number) {
    // Zero means the whole number matched and a negative result means a bad pattern; a positive
    // one is a plain mismatch and is not logged.
    int r = regExp_IsMatchedExact(rule.m_strPattern.c_str(), number.c_str());
    if (r < 0) TALK_WARNING("dial rule [%s] is invalid, skipped\n", rule.m_strPattern.c_str());
    return r == 0;
}
}  // namespace

// Splits at commas and drops entries that read as 0, so "1,,3" gives 1 and 3. Text without a
// usable number leaves the list empty, which IsValidLineId takes as every account.
void CRuleData::SetLineId(std::string text) {
    m_listLineId.clear();
    while (!text.empty()) {
        size_t comma = text.find(',');
        int id = atoi(text.substr(0, comma).c_str());
        if (id != 0) m_listLineId.push_back(id);
        if (comma == std::string::npos) break;
        text.erase(0, comma + 1);
    }
}

bool CRuleData::IsValidLineId(int lineId) const {
    if (m_listLineId.empty()) return true;
    for (int id : m_listLineId)
        if (id == lineId) return true;
    return false;
}

// Must run once per pattern: "*9x." becomes "\*9..*", and a second run would widen the dots it
// made itself. Separate replacements in turn would have the same problem, as the dot made from "x"
// would then become ".*".
void CDialRuleController::TransformString(std::string& pattern) {
    // One pass: "*" is a digit key, "." any run of digits, "x" one digit.
    std::string out;
    out.reserve(pattern.size() * 2);
    for (char c : pattern) {
        if (c == '*')
            out += "\\*";
        else if (c == '.')
            out += ".*";
        else
            out += c == 'x' ? '.' : c;
    }
    pattern.swap(out);
}

// The caller's list is touched after the bytes have parsed, so a failed parse leaves earlier rules
// in place.
bool ParseDialRules(DIAL_RULE kind, const char* data, size_t size, std::list<CRuleData*>& rules) {
    const RuleFile* file = FileOf(kind);
    if (!file || (!data && size)) return false;
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size)) return false;
    AddRules(*file, doc, rules);
    return true;
}

void LoadDialRuleFile(DIAL_RULE kind, std::list<CRuleData*>& rules) {
    const RuleFile* file = FileOf(kind);
    if (!file) return;
    // A first start writes a file holding just the empty root element, and the list stays as it
    // was.
    if (!plat_fs::Exists(file->path)) {
        TALK_INFO("%s", file->createLog);
        pugi::xml_document doc;
        doc.append_child(file->root);
        plat_fs::SaveXml(doc, file->path, "\t", pugi::format_indent);
        return;
    }
    std::string data;
    // A file that does not parse is left as it is: replacing it would lose the user's rules.
    if (!plat_fs::ReadFile(file->path, data) || !ParseDialRules(kind, data.data(), data.size(), rules))
        TALK_WARNING("%s does not parse, no rules\n", file->path);
}

void ReleaseDialRules(std::list<CRuleData*>& rules) {
    for (CRuleData* r : rules) delete r;
    rules.clear();
}

// List order is priority, and that is the order of the elements in the file. The account is
// checked before the pattern, so rules for other accounts cost no regular expression and log no
// warning.
const CRuleData* FirstDialRuleMatch(const std::list<CRuleData*>& rules, const std::string& number, int lineId) {
    for (const CRuleData* r : rules)
        if (r->IsValidLineId(lineId) && Matches(*r, number)) return r;
    return nullptr;
}

std::string ReplaceByDialRule(const CRuleData& rule, const std::string& number) {
    char buffer[1024];
    // The result has to fit the 1024-byte buffer; any nonzero return falls through to the
    // unchanged number, so a caller always has something to dial.
    if (regExp_Replace(rule.m_strPattern.c_str(), number.c_str(), rule.m_strReplace.c_str(), buffer,
                       (int)sizeof buffer) == 0)
        return buffer;
    return number;
}
