// The dial plan.
#include "DialRuleController.h"

#include <cstdlib>
#include <cstring>

#include "config/config_parser.h"
#include "gui/regexp.h"
#include "plat/plat_fs.h"
#include "plat/plat_xml.h"
#include "talk_log.h"
#include "talk_utility.h"

namespace {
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
const RuleFile kDialBlock = {"/config/data/DialBlock.xml", "dialblock", "data", "rule", nullptr, "lines",
                             "create new dialblock xml file\n"};

void LoadFile(const RuleFile& file, std::list<CRuleData*>& rules) {
    if (!plat_fs::Exists(file.path)) {
        TALK_INFO("%s", file.createLog);
        pugi::xml_document doc;
        doc.append_child(file.root);
        plat_fs::SaveXml(doc, file.path, "\t", pugi::format_indent);
        return;
    }
    pugi::xml_document doc;
    // A file that does not parse is left as it is: replacing it would lose the user's rules.
    if (!plat_fs::LoadXml(doc, file.path)) {
        TALK_WARNING("%s does not parse, no rules\n", file.path);
        return;
    }
    pugi::xml_node root = doc.first_child();
    while (root && root.type() != pugi::node_element) root = root.next_sibling();
    if (!root || strcmp(root.name(), file.root) != 0) return;
    for (pugi::xml_node e = root.child(file.element); e; e = e.next_sibling(file.element)) {
        std::string pattern = e.attribute(file.pattern).value();
        std::string replace = file.replace ? e.attribute(file.replace).value() : "";
        CDialRuleController::TransformString(pattern);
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
    int r = regExp_IsMatchedExact(rule.m_strPattern.c_str(), number.c_str());
    if (r < 0) TALK_WARNING("dial rule [%s] is invalid, skipped\n", rule.m_strPattern.c_str());
    return r == 0;
}
}  // namespace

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

CDialRuleController::~CDialRuleController() { ReleaseDialRuleByType(DIAL_RULE_ALL); }

int CDialRuleController::LoadDialRule(DIAL_RULE kind) {
    switch (kind) {
        case DIAL_RULE_ALL:
            LoadDialPlan();
            LoadDialNow();
            LoadAreaCode();
            LoadBlockOut();
            break;
        case DIAL_RULE_REPLACE:
            LoadDialPlan();
            break;
        case DIAL_RULE_DIALNOW:
            LoadDialNow();
            break;
        case DIAL_RULE_AREACODE:
            LoadAreaCode();
            break;
        case DIAL_RULE_BLOCKOUT:
            LoadBlockOut();
            break;
    }
    return 1;
}

int CDialRuleController::LoadDialPlan() {
    ReleaseDialRuleByType(DIAL_RULE_REPLACE);
    LoadFile(kDialPlan, m_listReplace);
    return 1;
}

int CDialRuleController::LoadDialNow() {
    ReleaseDialRuleByType(DIAL_RULE_DIALNOW);
    LoadFile(kDialNow, m_listDialNow);
    return 1;
}

int CDialRuleController::LoadBlockOut() {
    ReleaseDialRuleByType(DIAL_RULE_BLOCKOUT);
    LoadFile(kDialBlock, m_listBlockOut);
    return 1;
}

int CDialRuleController::LoadAreaCode() {
    ReleaseDialRuleByType(DIAL_RULE_AREACODE);
    m_areaCode.m_strPattern = configParser_GetConfigString("AreaCode");
    m_iAreaCodeMinLen = configParser_GetConfigInt("AreaCodeMinLen");
    m_iAreaCodeMaxLen = configParser_GetConfigInt("AreaCodeMaxLen");
    m_areaCode.SetLineId(configParser_GetConfigString("AreaCodeAccount"));
    return 1;
}

void CDialRuleController::ReleaseListData(std::list<CRuleData*>& rules) {
    for (CRuleData* r : rules) delete r;
    rules.clear();
}

void CDialRuleController::ReleaseDialRuleByType(DIAL_RULE kind) {
    if (kind == DIAL_RULE_ALL || kind == DIAL_RULE_REPLACE) ReleaseListData(m_listReplace);
    if (kind == DIAL_RULE_ALL || kind == DIAL_RULE_DIALNOW) ReleaseListData(m_listDialNow);
    if (kind == DIAL_RULE_ALL || kind == DIAL_RULE_AREACODE) {
        m_areaCode.m_strPattern.clear();
        m_areaCode.m_strReplace.clear();
        m_iAreaCodeMinLen = 0;
        m_iAreaCodeMaxLen = 0;
    }
    if (kind == DIAL_RULE_ALL || kind == DIAL_RULE_BLOCKOUT) ReleaseListData(m_listBlockOut);
}

void CDialRuleController::TransformString(std::string& pattern) {
    ReplaceSubString(pattern, "*", "\\*");
    ReplaceSubString(pattern, ".", ".*");
    ReplaceSubString(pattern, "x", ".");
}

const CRuleData* CDialRuleController::FirstMatch(const std::list<CRuleData*>& rules, const std::string& number,
                                                 int lineId) {
    for (const CRuleData* r : rules)
        if (r->IsValidLineId(lineId) && Matches(*r, number)) return r;
    return nullptr;
}

bool CDialRuleController::IsDialNowNumber(const std::string& number, int accountId) const {
    if (accountId == -1) return false;
    return FirstMatch(m_listDialNow, number, accountId + 1) != nullptr;
}

bool CDialRuleController::IsBlockOutNumber(const std::string& number, int accountId) const {
    if (number.empty()) return false;
    if (accountId == -1) accountId = 0;
    return FirstMatch(m_listBlockOut, number, accountId + 1) != nullptr;
}

bool CDialRuleController::GetReplaceNumber(const std::string& number, std::string& result, bool,
                                           int accountId) const {
    result = number;
    if (accountId == -1) return false;
    const CRuleData* rule = FirstMatch(m_listReplace, number, accountId + 1);
    if (!rule) return false;
    char buffer[1024];
    if (regExp_Replace(rule->m_strPattern.c_str(), number.c_str(), rule->m_strReplace.c_str(), buffer,
                       (int)sizeof buffer) == 0)
        result = buffer;
    TALK_INFO("Replace Dialnum  [%s]-->[%s]\n", HidePSW(number).c_str(), HidePSW(result).c_str());
    return true;
}

bool CDialRuleController::GetAreaCodeNumber(const std::string& number, std::string& result, int accountId) const {
    if (number.empty() || accountId < 0) return false;
    result = number;
    if (!m_areaCode.IsValidLineId(accountId + 1) || m_areaCode.m_strPattern.empty() || m_iAreaCodeMinLen == 0 ||
        m_iAreaCodeMaxLen == 0)
        return false;
    int length = (int)number.size();
    if (length < m_iAreaCodeMinLen || length > m_iAreaCodeMaxLen) return false;
    result.insert(0, m_areaCode.m_strPattern);
    TALK_INFO("Replace Dialarea code [%s]-->[%s]\n", HidePSW(number).c_str(), HidePSW(result).c_str());
    return true;
}

CDialRuleController* GetControllerInstance() {
    static CDialRuleController controller;
    return &controller;
}
