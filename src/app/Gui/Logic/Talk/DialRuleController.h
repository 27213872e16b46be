// The dial plan: replace, dial-now and block-out rules from /config/data and
// the area code from the configuration.
#pragma once

#include <cstddef>
#include <list>
#include <string>

enum DIAL_RULE { DIAL_RULE_ALL = 0, DIAL_RULE_REPLACE = 1, DIAL_RULE_DIALNOW = 2, DIAL_RULE_AREACODE = 3,
                 DIAL_RULE_BLOCKOUT = 4 };

class CRuleData {
public:
    std::string m_strPattern;
    std::string m_strReplace;
    std::list<int> m_listLineId;  // 1-based account numbers; empty: every account

    void SetLineId(std::string text);
    bool IsValidLineId(int lineId) const;
};

class CDialRuleController {
public:
    CDialRuleController() = default;
    virtual ~CDialRuleController();
    CDialRuleController(const CDialRuleController&) = delete;
    CDialRuleController& operator=(const CDialRuleController&) = delete;

    int LoadDialRule(DIAL_RULE kind);
    void UnLoadDialRule(DIAL_RULE kind) { ReleaseDialRuleByType(kind); }
    int LoadDialPlan();
    int LoadDialNow();
    int LoadAreaCode();
    int LoadBlockOut();
    void ReleaseDialRuleByType(DIAL_RULE kind);

    static void TransformString(std::string& pattern);

    bool IsDialNowNumber(const std::string& number, int accountId) const;
    bool IsBlockOutNumber(const std::string& number, int accountId) const;
    bool GetReplaceNumber(const std::string& number, std::string& result, bool unused, int accountId) const;
    bool GetAreaCodeNumber(const std::string& number, std::string& result, int accountId) const;

private:
    std::list<CRuleData*> m_listReplace;
    std::list<CRuleData*> m_listDialNow;
    CRuleData m_areaCode;
    std::list<CRuleData*> m_listBlockOut;
    int m_iAreaCodeMinLen = 0;
    int m_iAreaCodeMaxLen = 0;
};

CDialRuleController* GetControllerInstance();

// One dial-rule file's bytes (kind: replace, dial-now or block-out) parsed
// into rules appended to `rules`, which the caller owns and frees with
// ReleaseDialRules. False, adding nothing, when the bytes are no XML document.
bool ParseDialRules(DIAL_RULE kind, const char* data, size_t size, std::list<CRuleData*>& rules);
// The file of the kind read into `rules`; a missing file is created empty.
void LoadDialRuleFile(DIAL_RULE kind, std::list<CRuleData*>& rules);
void ReleaseDialRules(std::list<CRuleData*>& rules);
// The first rule for the line (1-based) whose pattern matches the whole number.
const CRuleData* FirstDialRuleMatch(const std::list<CRuleData*>& rules, const std::string& number, int lineId);
// The number rewritten by a replace rule; the number itself when that fails.
std::string ReplaceByDialRule(const CRuleData& rule, const std::string& number);
