/*
 * Puts two XML rule files in place, runs TranslateV4XDataFiles and parses what comes out with
 * ParseDialRules, so translator and parser are checked against each other. ReadBack hands over a
 * list of raw CRuleData pointers, and the test gives each list to ReleaseDialRules once its checks
 * are done.
 */
#include <list>
#include <string>

#include "DialRuleController.h"
#include "V4XData.h"
#include "host_test.h"

using host::testkit::HostTest;

namespace {

class DialRulesConvertTest : public HostTest {
protected:
    // The new file as call control's reader takes it.
    std::list<CRuleData*> ReadBack(DIAL_RULE kind, const char* path) {
        std::string data = ReadFile(path);
        std::list<CRuleData*> rules;
        // A fatal ASSERT can't be used in a function that returns a value, so a failed parse is
        // reported with the file's text and the list still goes back.
        EXPECT_TRUE(ParseDialRules(kind, data.data(), data.size(), rules)) << data;
        return rules;
    }
};

TEST_F(DialRulesConvertTest, ConvertedRulesReadBackThroughCallControl) {
    WriteFile("/config/data/dialplan.xml",
              "<DialRule><Data Prefix=\"00\" Replace=\"+\" Account=\"1,2\"/>"
              "<Data Prefix=\"9xx\" Replace=\"&amp;x\" Account=\"\"/></DialRule>");
    WriteFile("/config/data/dialnow.xml",
              "<DialNow><Data DialNowRule=\"110\" Account=\"1\"/><Data DialNowRule=\"112\" Account=\"3\"/></DialNow>");
    ASSERT_TRUE(TranslateV4XDataFiles());

    std::list<CRuleData*> plan = ReadBack(DIAL_RULE_REPLACE, "/config/data/DialPlan.xml");
    // Stops the test on a wrong count, because front() and back() on an empty list are undefined.
    ASSERT_EQ(2u, plan.size());
    EXPECT_EQ("00", plan.front()->m_strPattern);
    EXPECT_EQ("+", plan.front()->m_strReplace);
    EXPECT_EQ((std::list<int>{1, 2}), plan.front()->m_listLineId);
    EXPECT_EQ("&x", plan.back()->m_strReplace);
    EXPECT_TRUE(plan.back()->m_listLineId.empty());
    ReleaseDialRules(plan);

    std::list<CRuleData*> now = ReadBack(DIAL_RULE_DIALNOW, "/config/data/DialNow.xml");
    ASSERT_EQ(2u, now.size());
    EXPECT_EQ("110", now.front()->m_strPattern);
    EXPECT_EQ("112", now.back()->m_strPattern);
    EXPECT_EQ((std::list<int>{3}), now.back()->m_listLineId);
    ReleaseDialRules(now);
}

}  // namespace
