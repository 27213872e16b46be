// Keypad letters, emergency numbers, error texts, the crypt hash and the
// password check.
#include <crypt.h>

#include <string>

#include "CommonUnits/common_units_api.h"
#include "config/config_parser.h"
#include "config/hostcfg.h"
#include "host_test.h"

using host::testkit::HostTest;

namespace {

// Checks the text and lookup helpers of the common units: keypad digits, emergency numbers, error
// texts, the crypt hash and the password check. Expected hashes come from the system's own
// crypt_r, so the helper is measured against the library and not against stored strings. The
// emergency manager caches its list and the error functions remember the last id, so in those
// tests the order of the calls is part of what is checked.
class CommonUnitsTextsTest : public HostTest {};

// Upper and lower case give the same key, so "QSWZ" and "qswz" both become 7799. Characters
// without a key pass through unchanged, including bytes above 127.
TEST_F(CommonUnitsTextsTest, KeypadLettersBecomeTheirDigits) {
    struct Row {
        const char* text;
        const char* keys;
    } rows[] = {
        {"Ab 9z", "22099"},  // the blank is the 0 key
        {"QSWZ", "7799"},
        {"qswz", "7799"},
        {"abcdefghijklmnopqrstuvwxyz", "22233344455566677778889999"},
        {"+*#1-_.", "+*#1-_."},
        {"", ""},
        {"\xe4\xf6", "\xe4\xf6"},
    };
    for (const Row& r : rows) EXPECT_EQ(r.keys, CommonUnits_ToKeyString(r.text)) << r.text;
}

// The rows build on each other, since a null list keeps the one set earlier. With an empty setting
// 119 and 999 still match; once "112,,911" is set, 119 no longer does.
TEST_F(CommonUnitsTextsTest, EmergencyNumbersFollowTheirListsLazily) {
    NS_CU::CEmergencyManager* em = NS_CU::CEmergencyManager::GetInstance();
    struct Row {
        const char* list;  // nullptr: leave the setting as it is
        const char* number;
        // When true, a number that begins with a list entry counts as well: "1190" begins with
        // "119". The reverse does not hold, so "11" is refused.
        bool prefix;
        bool emergency;
    } rows[] = {
        {"", "119", false, true},      {nullptr, "1190", false, false}, {nullptr, "1190", true, true},
        {nullptr, "999", false, true}, {nullptr, "", true, false},      {nullptr, "11", true, false},
        // A changed list counts at the next lookup; empty entries never match.
        {"112,,911", "112", false, true}, {nullptr, "119", false, false}, {nullptr, "1", true, false},
        {nullptr, "9110", true, true},   {",", "", false, false},
    };
    for (const Row& r : rows) {
        if (r.list) configParser_SetConfigString("EmergencyNumberList", r.list);
        EXPECT_EQ(r.emergency, em->IsEmergencyNumber(r.number, r.prefix))
            << (r.list ? r.list : "") << " " << r.number << " " << r.prefix;
    }
    // Built with the instance, then once per changed text at a lookup.
    EXPECT_EQ(2, host::testkit::CountSeen("log 22 6 \"[Emergency] Reload emergency number list.\""))
        << host::testkit::Transcript();
}

// The whole number must equal an entry: with "112" listed, "1120" fails, and "11" fails against
// "911,112". An empty list does not let 112 through even with the switch on.
TEST_F(CommonUnitsTextsTest, DndEmergencyCallersPassOnlyWhileTheSwitchIsOn) {
    struct Row {
        int sw;
        const char* list;
        const char* number;
        bool passes;
    } rows[] = {
        {1, "911,112", "112", true}, {1, "911,112", "911", true}, {1, "911,112", "11", false},
        {1, "911,112", "", false},   {0, "911,112", "112", false}, {1, "", "112", false},
        {1, "112", "1120", false},
    };
    for (const Row& r : rows) {
        configParser_SetConfigInt("DNDEmergencySwitch", r.sw);
        configParser_SetConfigString("DNDEmergencyNumberList", r.list);
        EXPECT_EQ(r.passes, CommonUnits_IsIncomingEmergency(r.number)) << r.sw << " " << r.list << " " << r.number;
    }
}

// Setting an id returns the one before it, hence 0, then -8, then -6. For -6, which has no text,
// the last-error call gives an empty string while the lookup by id gives "Undefined Error!". The
// lookups in between leave the last error alone, as the final -6 shows.
TEST_F(CommonUnitsTextsTest, ErrorTextsByIdAndTheLastError) {
    EXPECT_EQ(0, CommonUnits_SetErrorId(-8));
    EXPECT_EQ("Sorry,Only 30 Blacklists are allowed!", CommonUnits_GetErrorInfo());
    EXPECT_EQ(-8, CommonUnits_SetErrorId(-6));
    EXPECT_EQ("", CommonUnits_GetErrorInfo());
    EXPECT_EQ("Undefined Error!", CommonUnits_RGetStringByErrorId(-6));
    EXPECT_EQ("Undefined Error!", CommonUnits_RGetStringByErrorId(0));
    EXPECT_EQ("Args Error!", CommonUnits_RGetStringByErrorId(-100));
    EXPECT_EQ(-6, CommonUnits_SetErrorId(-1));
    EXPECT_EQ("Group name already existed!", CommonUnits_GetErrorInfo());
}

// crypt_r needs its work area zeroed before first use and returns a pointer into it, so the result
// is copied into a string before data goes out of scope. The salt must be one that crypt accepts.
std::string Crypt(const std::string& key, const char* salt) {
    struct crypt_data data = {};
    return crypt_r(key.c_str(), salt, &data);
}

// Nine characters make two pieces, "abcdefgh" and "i", each hashed with the same salt: 2 x 13 =
// 26.
TEST_F(CommonUnitsTextsTest, TheHashHasThirteenCharactersPerEightOfText) {
    std::string h = CommonUnits_EncryptedText("abcdefghi", "xy");
    ASSERT_EQ(26u, h.size());
    EXPECT_EQ(Crypt("abcdefgh", "xy"), h.substr(0, 13));
    EXPECT_EQ(Crypt("i", "xy"), h.substr(13));

    // Empty or null text still counts as one piece, and exactly eight characters do not start a
    // second one.
    EXPECT_EQ(13u, CommonUnits_EncryptedText("", "ab").size());
    EXPECT_EQ(Crypt("", "ab"), CommonUnits_EncryptedText(nullptr, "ab"));
    EXPECT_EQ(Crypt("12345678", "ab"), CommonUnits_EncryptedText("12345678", "ab"));

    // An empty salt: random characters, the same two for every piece.
    std::string r = CommonUnits_EncryptedText("abcdefghijklmnopq", "");
    // Seventeen characters split into 8, 8 and 1, so 3 x 13 = 39. A traditional crypt hash begins
    // with its two salt characters, which lets the test read the random salt back and recompute
    // the first piece.
    ASSERT_EQ(39u, r.size());
    EXPECT_EQ(r.substr(0, 2), r.substr(13, 2));
    EXPECT_EQ(r.substr(0, 2), r.substr(26, 2));
    EXPECT_EQ(Crypt("abcdefgh", r.substr(0, 2).c_str()), r.substr(0, 13));

    // Salts that crypt refuses give nothing, not its failure token.
    EXPECT_EQ("", CommonUnits_EncryptedText("secret", "$$"));
    EXPECT_EQ("", CommonUnits_EncryptedText("secret", "$apr1$abcdefgh$"));
}

TEST_F(CommonUnitsTextsTest, PasswordsAreCheckedForTheLoginNameOfTheLevel) {
    WriteFile("/config/data/htpasswd", "admin:" + Crypt("Adm1n-pw", "$6$saltsalt$") + "\n" +
                                          "boss:" + Crypt("B0ss-pw", "$6$saltsalt$") + "\n" +
                                          "user:*0\n");
    EXPECT_TRUE(CommonUnits_IsPasswordMatched("admin", "Adm1n-pw"));
    EXPECT_FALSE(CommonUnits_IsPasswordMatched("admin", "B0ss-pw"));
    // The stored "*0" is not a hash, so typing the same text must not count as a match.
    EXPECT_FALSE(CommonUnits_IsPasswordMatched("user", "*0"));
    // No line of the file belongs to this name, which must refuse and not fall back to another
    // entry.
    EXPECT_FALSE(CommonUnits_IsPasswordMatched("var", "anything"));
    // The level stays "admin", but its login name is now "boss", so the lookup moves to the other
    // line and the password refused above is accepted.
    hostcfg::Set("UserNameAdmin", "boss");
    EXPECT_TRUE(CommonUnits_IsPasswordMatched("admin", "B0ss-pw"));
    for (const std::string& line : host::testkit::Lines()) {
        EXPECT_EQ(std::string::npos, line.find("Adm1n-pw")) << line;
        EXPECT_EQ(std::string::npos, line.find("B0ss-pw")) << line;
    }

    std::string missing = "/config/data/htpasswd";
    ASSERT_EQ(0, plat_fs::Remove(missing.c_str()));
    // The same pair passed a moment ago, so the refusal comes from the missing file alone.
    EXPECT_FALSE(CommonUnits_IsPasswordMatched("admin", "B0ss-pw"));
}

TEST_F(CommonUnitsTextsTest, TheListsSurviveARestart) {
    configParser_SetConfigString("EmergencyNumberList", "112");
    configParser_SetConfigInt("DNDEmergencySwitch", 1);
    configParser_SetConfigString("DNDEmergencyNumberList", "2000");
    // The manager is released and the settings are reset before the next GetInstance, so neither
    // the cached list nor values in memory can answer. That 119 fails shows the stored list was
    // read in place of the numbers valid for an empty setting.
    NS_CU::CEmergencyManager::ReleaseInstance();
    hostcfg::Reset();
    NS_CU::CEmergencyManager* em = NS_CU::CEmergencyManager::GetInstance();
    EXPECT_TRUE(em->IsEmergencyNumber("112", false));
    EXPECT_FALSE(em->IsEmergencyNumber("119", false));
    EXPECT_TRUE(CommonUnits_IsIncomingEmergency("2000"));
    EXPECT_NE(std::string::npos, ReadFile("/config/user/user.ini").find("[Emergency]"));
}

}  // namespace
