// The dial plan.
#include "DialRuleController.h"

#include "config/config_parser.h"
#include "talk_log.h"
#include "talk_utility.h"

// Keeps the dial plan in memory and answers questions about a number: whether to dial it now,
// whether it is blocked, and what replacement or area code applies. Replace, dial-now and
// block-out rules are lists loaded from rule files, while the area code is a single rule read from
// the configuration. Each loader empties its own kind before filling it, and the lookups only
// read. Lookups take an account id counted from 0 and add 1 to get the line id the rules use.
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
    // The old rules go first, so that a reload doesn't leave them beside the new ones.
    ReleaseDialRuleByType(DIAL_RULE_REPLACE);
    LoadDialRuleFile(DIAL_RULE_REPLACE, m_listReplace);
    return 1;
}

int CDialRuleController::LoadDialNow() {
    ReleaseDialRuleByType(DIAL_RULE_DIALNOW);
    LoadDialRuleFile(DIAL_RULE_DIALNOW, m_listDialNow);
    return 1;
}

int CDialRuleController::LoadBlockOut() {
    ReleaseDialRuleByType(DIAL_RULE_BLOCKOUT);
    LoadDialRuleFile(DIAL_RULE_BLOCKOUT, m_listBlockOut);
    return 1;
}

// The area code has no rule file. A length limit left at 0 switches it off in GetAreaCodeNumber.
int CDialRuleController::LoadAreaCode() {
    ReleaseDialRuleByType(DIAL_RULE_AREACODE);
    m_areaCode.m_strPattern = configParser_GetConfigString("AreaCode");
    m_iAreaCodeMinLen = configParser_GetConfigInt("AreaCodeMinLen");
    m_iAreaCodeMaxLen = configParser_GetConfigInt("AreaCodeMaxLen");
    m_areaCode.SetLineId(configParser_GetConfigString("AreaCodeAccount"));
    return 1;
}

void CDialRuleController::ReleaseDialRuleByType(DIAL_RULE kind) {
    if (kind == DIAL_RULE_ALL || kind == DIAL_RULE_REPLACE) ReleaseDialRules(m_listReplace);
    if (kind == DIAL_RULE_ALL || kind == DIAL_RULE_DIALNOW) ReleaseDialRules(m_listDialNow);
    if (kind == DIAL_RULE_ALL || kind == DIAL_RULE_AREACODE) {
        m_areaCode.m_strPattern.clear();
        m_areaCode.m_strReplace.clear();
        m_iAreaCodeMinLen = 0;
        m_iAreaCodeMaxLen = 0;
    }
    if (kind == DIAL_RULE_ALL || kind == DIAL_RULE_BLOCKOUT) ReleaseDialRules(m_listBlockOut);
}

bool CDialRuleController::IsDialNowNumber(const std::string& number, int accountId) const {
    // No account means no match here, whereas IsBlockOutNumber falls back to the first account.
    if (accountId == -1) return false;
    return FirstDialRuleMatch(m_listDialNow, number, accountId + 1) != nullptr;
}

bool CDialRuleController::IsBlockOutNumber(const std::string& number, int accountId) const {
    if (number.empty()) return false;
    if (accountId == -1) accountId = 0;
    return FirstDialRuleMatch(m_listBlockOut, number, accountId + 1) != nullptr;
}

bool CDialRuleController::GetReplaceNumber(const std::string& number, std::string& result, bool,
                                           int accountId) const {
    // The result is filled before any test, so the caller can use it even when false is returned.
    // The unnamed flag has no effect.
    result = number;
    if (accountId == -1) return false;
    const CRuleData* rule = FirstDialRuleMatch(m_listReplace, number, accountId + 1);
    if (!rule) return false;
    result = ReplaceByDialRule(*rule, number);
    TALK_INFO("Replace Dialnum  [%s]-->[%s]\n", HidePSW(number).c_str(), HidePSW(result).c_str());
    return true;
}

bool CDialRuleController::GetAreaCodeNumber(const std::string& number, std::string& result, int accountId) const {
    // On this early return the result is left untouched; later ones leave it equal to the number.
    if (number.empty() || accountId < 0) return false;
    result = number;
    if (!m_areaCode.IsValidLineId(accountId + 1) || m_areaCode.m_strPattern.empty() || m_iAreaCodeMinLen == 0 ||
        m_iAreaCodeMaxLen == 0)
        return false;
    int length = (int)number.size();
    // Both limits are inclusive. With area code \"020\" and limits 5 and 8, \"123456\" becomes
    // \"020123456\", while the three digits of \"911\" stay as they are.
    if (length < m_iAreaCodeMinLen || length > m_iAreaCodeMaxLen) return false;
    result.insert(0, m_areaCode.m_strPattern);
    TALK_INFO("Replace Dialarea code [%s]-->[%s]\n", HidePSW(number).c_str(), HidePSW(result).c_str());
    return true;
}

CDialRuleController* GetControllerInstance() {
    // Created on the first call and shared by all callers, who must not delete it. It starts
    // without loading rules here, so LoadDialRule has to be called to fill it.
    static CDialRuleController controller;
    return &controller;
}
