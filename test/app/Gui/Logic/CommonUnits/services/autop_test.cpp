// The auto-provision codes: loading "/config/system/autop_code.cfg" and the
// classification of what the user has dialled.
#include <cstring>
#include <string>

#include "Account/AccountManager.h"
#include "CommonUnits/common_units_api.h"
#include "host_test.h"
#include "msgdefs/msgdefs.h"
#include "rir/rir_msg.h"

using host::testkit::HostTest;

namespace {

// Writes auto-provision code files, loads them through the shared parser and checks how dialled
// text is classified: 1 for a complete code, 0 for text that may still grow into one, -1 for no
// match. The answer depends on the loaded entries and on the line state of the account, so tests
// write the file, call Init and set the line state before they match. A match leaves state in the
// parser, which IsEnterByCfgCode and GetMatchedAutopData read until a later match replaces it.
const char* kFile = "/config/system/autop_code.cfg";

class AutoProvisionTest : public HostTest {
protected:
    // Old account files go before the account manager initialises, so that account 0 with its own
    // text is the one account on disk and no leftover account can count as a usable line.
    void SetUp() override {
        HostTest::SetUp();
        std::vector<std::string> names;
        plat_fs::ListDir("/config/user/voip", names);
        for (const std::string& n : names) plat_fs::Remove(("/config/user/voip/" + n).c_str());
        WriteFile("/config/user/voip/sipAccount0.cfg",
                  "[account]\nEnable=1\nUserName=alice\n[sipserver1]\nserver=pbx.example\n");
        CAccountManager::GetInstance()->InitializeObject();
        host::RunUntilIdle();
    }
    // The broadcast is queued, so the queues run until idle here; a match made straight after the
    // post could still see the previous line state.
    void LineState(int state) {
        host::Post("app_Dalmor", BROAD_MSG_LINE_STATE, RIR_WPARAM_OF(0), state, nullptr, 0, "sip");
        host::RunUntilIdle();
    }
    CAutoPCodePaser* Parser() { return GetParserInstance(); }
};

TEST_F(AutoProvisionTest, DialledTextsAreClassifiedByTheEnterCodeAndTheConfiguredOnes) {
    WriteFile(kFile,
              "[autoprovision1]\ncode = *12\nserver_address = http://one.example/\nuser = u1\n"
              "[autoprovision2]\ncode = *1\nserver_address = http://two.example/\n"
              "[autoprovision3]\ncode = 55\nuser = u3\npassword = P4ss-three\nName = third\nAES = 0123456789abcdef\n"
              "MAC_AES = fedcba9876543210\n");
    // Init has to come after WriteFile, because the entries are read from the file at this call
    // and not at each match.
    Parser()->Init();
    struct Row {
        bool usable;
        const char* dialled;
        int result;
        // An empty string is not the same as nullptr here: "55" matches an entry without
        // server_address, so data must exist and its server must be "".
        const char* matchedServer;  // nullptr: no matched data
        bool byCfgCode;
    } rows[] = {
        // The enter code works whether or not a line is usable.
        {true, "*", 0, nullptr, false},
        {true, "**781**", 1, nullptr, false},
        {false, "**781**", 1, nullptr, false},
        {true, "**781**1", -1, nullptr, false},
        {true, "", -1, nullptr, false},
        // Configured codes only without a usable line.
        {true, "*12", -1, nullptr, false},
        {false, "*12", 1, "http://one.example/", true},
        // "*1" begins the first entry "*12": that entry decides.
        {false, "*1", 0, nullptr, false},
        {false, "55", 1, "", true},
        {false, "5", 0, nullptr, false},
        {false, "9", -1, nullptr, false},
        {false, "*123", -1, nullptr, false},
    };
    // With no usable line, "5" gives 0 because "55" begins with it, "55" gives 1, and "*123" gives
    // -1 because it is longer than every code it resembles.
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.usable ? "usable " : "no line ") + r.dialled);
        LineState(r.usable ? 2 : LS_REGISTER_FAILED);
        EXPECT_EQ(r.result, Parser()->MatchAutoProvisionPrefix(r.dialled));
        // The source of the code is compared only for a complete match; for the other rows the
        // byCfgCode column has no effect.
        if (r.result == 1) {
            EXPECT_EQ(r.byCfgCode, Parser()->IsEnterByCfgCode());
        }
        if (r.matchedServer) {
            autop_info* info = Parser()->GetMatchedAutopData();
            ASSERT_NE(nullptr, info);
            EXPECT_STREQ(r.matchedServer, info->server_address);
        }
    }
    // The data of the last configured match; credentials stay out of every line.
    autop_info* info = Parser()->GetMatchedAutopData();
    // The row "55" had set matched data, and the rows after it match nothing in full, so a null
    // here shows that an earlier match does not outlive later failing text.
    ASSERT_EQ(nullptr, info) << "the last text matched nothing";
    LineState(LS_REGISTER_FAILED);
    ASSERT_EQ(1, Parser()->MatchAutoProvisionPrefix("55"));
    info = Parser()->GetMatchedAutopData();
    ASSERT_NE(nullptr, info);
    EXPECT_STREQ("u3", info->user);
    EXPECT_STREQ("P4ss-three", info->password);
    EXPECT_STREQ("third", info->name);
    EXPECT_STREQ("0123456789abcdef", info->aes);
    EXPECT_STREQ("fedcba9876543210", info->mac_aes);
    // The password and both keys were loaded and matched by now, so each recorded line is searched
    // for all three.
    for (const std::string& line : host::testkit::Lines())
        for (const char* secret : {"P4ss-three", "0123456789abcdef", "fedcba9876543210"})
            EXPECT_EQ(std::string::npos, line.find(secret)) << line;
}

// The code has seven characters: the first six steps must give 0 and the seventh 1, with and
// without a usable line. A -1 on the way would end the input before the code is complete.
TEST_F(AutoProvisionTest, TheEnterCodeTypedOneCharacterAtATime) {
    Parser()->Init();
    for (bool usable : {true, false}) {
        LineState(usable ? 2 : LS_REGISTER_FAILED);
        std::string code = "**781**", typed;
        for (size_t i = 0; i < code.size(); ++i) {
            typed += code[i];
            EXPECT_EQ(i + 1 == code.size() ? 1 : 0, Parser()->MatchAutoProvisionPrefix(typed)) << typed;
        }
        EXPECT_FALSE(Parser()->IsEnterByCfgCode());
    }
}

// Section 3 is absent, yet "44" from section 4 must match, so a gap does not end the loading.
TEST_F(AutoProvisionTest, LoadingSkipsMissingSectionsAndEmptyCodesAndCutsLongValues) {
    std::string longServer(300, 's');
    WriteFile(kFile,
              "[autoprovision1]\ncode = 11\n"
              "[autoprovision2]\ncode = 22\nserver_address = " + longServer + "\nAES = " + std::string(40, 'k') +
                  "\n"
              "[autoprovision4]\ncode = 44\n"
              "[autoprovision5]\ncode =\nuser = nobody\nserver_address = http://five.example/\n");
    Parser()->Init();
    LineState(LS_REGISTER_FAILED);
    for (const char* code : {"11", "22", "44"}) EXPECT_EQ(1, Parser()->MatchAutoPCodePrefix(code)) << code;
    EXPECT_EQ(-1, Parser()->MatchAutoPCodePrefix("3"));
    EXPECT_EQ(-1, Parser()->MatchAutoPCodePrefix("5"));

    ASSERT_EQ(1, Parser()->MatchAutoPCodePrefix("22"));
    autop_info* info = Parser()->GetMatchedAutopData();
    ASSERT_NE(nullptr, info);
    // strnlen is bounded by the array, so a value stored without its terminator fails the check
    // instead of being read past its end. The 300 characters are cut to 255, and the 40 of the AES
    // value to 31.
    EXPECT_EQ(255u, strnlen(info->server_address, sizeof info->server_address));
    EXPECT_EQ(std::string(255, 's'), info->server_address);
    EXPECT_EQ(31u, strnlen(info->aes, sizeof info->aes));

    // A missing file leaves only the enter code.
    ASSERT_EQ(0, plat_fs::Remove(kFile));
    // A second Init replaces the earlier entries: "11" matched before and must now give -1.
    Parser()->Init();
    EXPECT_EQ(-1, Parser()->MatchAutoProvisionPrefix("11"));
    EXPECT_EQ(nullptr, Parser()->GetMatchedAutopData());
    EXPECT_EQ(1, Parser()->MatchAutoProvisionPrefix("**781**"));
}

}  // namespace
