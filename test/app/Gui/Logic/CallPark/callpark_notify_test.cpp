// The park NOTIFY of the SIP stack becomes call control's park notice.
#include <string>

#include "CallPark/callpark_api.h"
#include "CallParkReaders.h"
#include "config/config_parser.h"
#include "host_test.h"
#include "Talk/talklogic_api.h"

using host::testkit::CountSeen;
using host::testkit::EventMatch;

namespace {

// Both switches are turned on before callPark_Init, so a test starts with notices enabled and
// turns off only what it wants to see blocked.
class CallParkNotifyTest : public host::testkit::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        configParser_SetConfigInt("CallParkVisualNotifySwitch", 1);
        configParser_SetConfigInt("BSFTActive", 1);
        callPark_Init();
    }
    static std::string Body(const std::string& identity) {
        return "<dialog><callpark><parked>" + identity + "</parked></callpark></dialog>";
    }
    // The size passed is that of the text alone, without a closing NUL, so the receiver has to
    // stay within the given size.
    static void Notify(const std::string& body, WPARAM w = 0) {
        host::Post("app_Dalmor", 0xA0044, w, 0, body.data(), static_cast<int>(body.size()), "sip");
    }
    // The notices posted since mark: lParam, number, display.
    static std::vector<std::string> Notices(uint64_t mark) {
        std::vector<std::string> out;
        for (const host::Event& e : host::testkit::Find(EventMatch::PostedTo("app_Dalmor", 0x9FD), mark)) {
            DataParkNotify n;
            if (!DecodeParkNotify(e.extra.data(), static_cast<int>(e.extra.size()), n)) {
                // A notice that cannot be decoded still takes its place in the list, so a
                // comparison fails on it instead of passing over a missing entry.
                out.push_back("undecodable");
                continue;
            }
            out.push_back(std::to_string(e.l) + " " + static_cast<const char*>(n.strNumber) + " " +
                          static_cast<const char*>(n.strDisplay));
        }
        return out;
    }
};

TEST_F(CallParkNotifyTest, TheIdentityBecomesTheNotice) {
    const std::string longNumber(300, '7');
    // The rows share one phone and their order matters. An identity with empty text gives an empty
    // number and lParam 0, whereas a body with no identity at all gives lParam 0 but keeps the
    // number of the row before it. That is why the last row expects the 255 sevens again. The 300
    // digits of the long number are cut to 255, and in "a@b sip:x@y" the number is taken after
    // "sip:", giving "x".
    struct Row {
        std::string identity, notice;
    } rows[] = {
        {"<identity display=\"Bob\">sip:4001@pbx.test</identity>", "1 4001 Bob"},
        {"<identity>4001</identity>", "1 4001 "},
        {"<identity display=\"X\"></identity>", "0  X"},
        {"<identity>a@b sip:x@y</identity>", "1 x "},
        {"<identity>sip:" + longNumber + "@h</identity>", "1 " + std::string(255, '7') + " "},
        {"", "0 " + std::string(255, '7') + " "},
    };
    for (auto& r : rows) {
        const uint64_t mark = host::Mark();
        Notify(Body(r.identity));
        host::RunUntilIdle();
        EXPECT_EQ(std::vector<std::string>{r.notice}, Notices(mark)) << r.identity;
    }
}

TEST_F(CallParkNotifyTest, EachNoticeKeepsItsOwnTextsAndTheSwitchesGateIt) {
    uint64_t mark = host::Mark();
    // Both bodies are posted before the queue runs. If the notices shared one text buffer, the
    // first would show 4002 by the time it is read.
    Notify(Body("<identity>sip:4001@h</identity>"));
    Notify(Body("<identity>sip:4002@h</identity>"));
    host::RunUntilIdle();
    EXPECT_EQ((std::vector<std::string>{"1 4001 ", "1 4002 "}), Notices(mark));
    // Each pass turns both switches on again before clearing one, so each is shown to block the
    // notice alone, with the other still on.
    for (const char* key : {"CallParkVisualNotifySwitch", "BSFTActive"}) {
        configParser_SetConfigInt("CallParkVisualNotifySwitch", 1);
        configParser_SetConfigInt("BSFTActive", 1);
        configParser_SetConfigInt(key, 0);
        mark = host::Mark();
        Notify(Body("<identity>sip:4003@h</identity>"));
        host::RunUntilIdle();
        EXPECT_TRUE(Notices(mark).empty()) << key;
    }
}

TEST_F(CallParkNotifyTest, AnswersThatDeclareEntitiesOrDoNotParseAreRefused) {
    std::vector<std::string> ids;
    // The second call has an empty callId and adds no entry, so the list holds just "c1".
    const std::string ok = "<Calls><call><callId>c1</callId></call><call><callId/></call></Calls>";
    EXPECT_TRUE(callpark::ReadCallsSummary(ok.data(), ok.size(), ids));
    EXPECT_EQ(std::vector<std::string>{"c1"}, ids);
    // The three refusals differ in kind: a document cut short, a well-formed one with the wrong
    // root element, and one with the right shape that declares an entity.
    for (const std::string& bad : {std::string("<Calls><call>"), std::string("<Other/>"),
                                  std::string("<!DOCTYPE l [<!ENTITY a \"x\">]><Calls><call><callId>&a;</callId>"
                                              "</call></Calls>")}) {
        ids.clear();
        EXPECT_FALSE(callpark::ReadCallsSummary(bad.data(), bad.size(), ids)) << bad;
    }
}

}  // namespace
