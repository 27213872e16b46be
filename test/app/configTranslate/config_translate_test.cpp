#include "ConfigTranslate.h"

#include <string>

#include "config/config_parser.h"
#include "host/host.h"
#include "host/stimulus.h"
#include "host_test.h"
#include "password/pw_data.h"

using host::testkit::HostTest;

namespace {

const char kUser[] = "/config/user/user.ini";
const char kFactory[] = "/phone/factory/user/user.ini";
const char kVersion[] = "/config/version.ini";
const char kSystem[] = "/config/system/system.ini";

std::string Account(int id) { return "/config/user/voip/sipAccount" + std::to_string(id) + ".cfg"; }

class ConfigTranslateTest : public HostTest {
protected:
    void Modes(int user, int factory) {
        WriteFile(kUser, "[PhoneSetting]\nEnLock=" + std::to_string(user) + "\n");
        WriteFile(kFactory, "[PhoneSetting]\nEnLock=" + std::to_string(factory) + "\n");
    }
    // Account files 0, 4 and 6 and one secret key outside them.
    void Tree() {
        for (int id : {0, 4, 6})
            WriteFile(Account(id), "[account]\nPassword=pw-" + std::to_string(id) +
                                       "\nUserName=user" + std::to_string(id) + "\nBroadsoftXSIPassword=\n");
        WriteFile(kSystem, "[AutoProvision]\nAutoProvisionPassword=ap-secret\nAutoProvisionUser=ap\n");
    }
    static std::string Value(const std::string& file, const std::string& key) {
        size_t at = file.find("\n" + key + "=");
        if (at == std::string::npos) return "<none>";
        at += key.size() + 2;
        return file.substr(at, file.find('\n', at) - at);
    }
    static std::string Clear(const std::string& stored) {
        char out[PW_DATA_MAX];
        return pw_data_decrypt(stored.c_str(), out) == 0 ? out : "<no>";
    }
};

TEST_F(ConfigTranslateTest, PasswordSwitchBothWaysAndBack) {
    Modes(0, 1);
    Tree();
    std::string before[7], system = ReadFile(kSystem);
    for (int id : {0, 4, 6}) before[id] = ReadFile(Account(id));

    EXPECT_EQ(0, RunConfigTranslate("config-translate", "pwd"));
    for (int id : {0, 4, 6}) {
        std::string f = ReadFile(Account(id));
        EXPECT_EQ("pw-" + std::to_string(id), Clear(Value(f, "Password"))) << f;
        EXPECT_EQ("user" + std::to_string(id), Value(f, "UserName"));
        EXPECT_EQ("", Value(f, "BroadsoftXSIPassword"));  // an empty field stays empty
    }
    EXPECT_EQ("ap-secret", Clear(Value(ReadFile(kSystem), "AutoProvisionPassword")));
    EXPECT_EQ("ap", Value(ReadFile(kSystem), "AutoProvisionUser"));
    EXPECT_EQ("1", Value(ReadFile(kUser), "EnLock"));

    // One-shot: a second run finds equal modes and touches nothing.
    std::string sealed = ReadFile(Account(0));
    EXPECT_EQ(0, RunConfigTranslate("config-translate", "pwd"));
    EXPECT_EQ(sealed, ReadFile(Account(0)));

    // The libraries read the clear values while the files hold cipher text.
    host::NoteStimulus();
    EXPECT_EQ("pw-0", configParser_GetConfigString("AccountPassword@0"));
    EXPECT_EQ("ap-secret", configParser_GetConfigString("AutoProvisionPassword"));

    // Back to clear: byte for byte what was there.
    WriteFile(kFactory, "[PhoneSetting]\nEnLock=0\n");
    EXPECT_EQ(0, RunConfigTranslate("config-translate", "pwd"));
    for (int id : {0, 4, 6}) EXPECT_EQ(before[id], ReadFile(Account(id)));
    EXPECT_EQ(system, ReadFile(kSystem));
    EXPECT_EQ("0", Value(ReadFile(kUser), "EnLock"));
}

TEST_F(ConfigTranslateTest, MissingAccountFilesAreNeverCreated) {
    Modes(0, 1);
    Tree();
    EXPECT_EQ(0, RunConfigTranslate("config-translate", "pwd"));
    for (int id : {1, 2, 3, 5}) EXPECT_FALSE(plat_fs::Exists(Account(id).c_str())) << id;
}

TEST_F(ConfigTranslateTest, EncipheredValuesAreNotEncipheredTwice) {
    Modes(0, 1);
    char sealed[PW_DATA_MAX];
    ASSERT_EQ(0, pw_data_encrypt("pw-0", sealed));
    WriteFile(Account(0), std::string("[account]\nPassword=") + sealed + "\n");
    EXPECT_EQ(0, RunConfigTranslate("config-translate", "pwd"));
    EXPECT_EQ(sealed, Value(ReadFile(Account(0)), "Password"));
}

TEST_F(ConfigTranslateTest, AValueTooLongToEncipherIsLeftAndFailsTheStep) {
    Modes(0, 1);
    std::string longer(90, 'p');
    WriteFile(Account(0), "[account]\nPassword=" + longer + "\n");
    WriteFile(Account(4), "[account]\nPassword=pw-4\n");
    EXPECT_EQ(1, RunConfigTranslate("config-translate", "pwd"));
    EXPECT_EQ(longer, Value(ReadFile(Account(0)), "Password"));
    EXPECT_EQ("pw-4", Clear(Value(ReadFile(Account(4)), "Password")));
    // Not every field switched: the mode stays, so a later run tries again.
    EXPECT_EQ("0", Value(ReadFile(kUser), "EnLock"));
}

TEST_F(ConfigTranslateTest, EqualModesLeaveEveryFileAlone) {
    for (int mode : {0, 1}) {
        Modes(mode, mode);
        Tree();
        std::string a = ReadFile(Account(0)), s = ReadFile(kSystem), u = ReadFile(kUser);
        EXPECT_EQ(0, RunConfigTranslate("config-translate", "pwd"));
        EXPECT_EQ(a, ReadFile(Account(0)));
        EXPECT_EQ(s, ReadFile(kSystem));
        EXPECT_EQ(u, ReadFile(kUser));
    }
}

TEST_F(ConfigTranslateTest, ArgumentsAndTheOneShotFlagChooseTheSteps) {
    struct Case {
        const char* arg;
        int enableFromOld;
        int status;
        bool dataSteps, passwords;
    } cases[] = {
        {"all", 1, 0, true, true},  {"all", 0, 0, false, true}, {"dev", 1, 0, true, false},
        {"dev", 0, 0, false, false}, {"pwd", 1, 0, false, true}, {"xyz", 1, 2, false, false},
        {"", 1, 2, false, false},
    };
    for (const Case& c : cases) {
        Modes(0, 1);
        WriteFile(Account(0), "[account]\nPassword=pw-0\n");
        WriteFile(kVersion, "[SyncConfig]\nbEnableFromOld=" + std::to_string(c.enableFromOld) + "\n");
        WriteFile("/config/user/user.ini", "[PhoneSetting]\nEnLock=0\n[Backlight]\nnBacklightTime=30\n");
        host::NoteStimulus();
        EXPECT_EQ(c.status, RunConfigTranslate("config-translate", c.arg)) << c.arg;
        std::string user = ReadFile(kUser);
        EXPECT_EQ(c.dataSteps ? "1800" : "30", Value(user, "nBacklightTime")) << c.arg << c.enableFromOld;
        EXPECT_EQ(c.passwords, Value(ReadFile(Account(0)), "Password") != "pw-0") << c.arg << c.enableFromOld;
        EXPECT_EQ(c.dataSteps || c.enableFromOld == 0 ? "0" : "1", Value(ReadFile(kVersion), "bEnableFromOld"))
            << c.arg;
    }
}

TEST_F(ConfigTranslateTest, BacklightTimes) {
    struct Case {
        const char* stored;
        const char* after;
    } cases[] = {{"30", "1800"}, {nullptr, "60"}, {"0", "0"}, {"59", "3540"}, {"60", "60"}, {"120", "120"},
                 {"-2147483000", "-2147483648"}};
    for (const Case& c : cases) {
        WriteFile(kVersion, "[SyncConfig]\nbEnableFromOld=1\n");
        WriteFile(kUser, c.stored ? std::string("[Backlight]\nnBacklightTime=") + c.stored + "\n" : "[Backlight]\n");
        host::NoteStimulus();
        FixBacklightTime();
        EXPECT_EQ(c.after, Value(ReadFile(kUser), "nBacklightTime")) << (c.stored ? c.stored : "missing");
    }
}

TEST_F(ConfigTranslateTest, KeyCopyTakesOnlyValidRules) {
    WriteFile("/config/old.ini", "[Old]\nA=alpha\nB=beta\nEmpty=\n");
    WriteFile("/config/new.ini", "[New]\nA=keep\nB=keep\nC=keep\nE=keep\n");
    WriteFile("/phone/resource/configTranslate.xml",
              "<rules>"
              "<r srcFile=\"/config/old.ini\" srcSec=\"Old\" srcKey=\"A\" dstFile=\"/config/new.ini\" dstSec=\"New\" "
              "dstKey=\"A\"/>"
              "<r srcFile=\"/config/old.ini\" srcSec=\"Old\" srcKey=\"B\" dstFile=\"/config/new.ini\" dstSec=\"New\"/>"
              "<r srcFile=\"/config/old.ini\" srcSec=\"Old\" srcKey=\"Gone\" dstFile=\"/config/new.ini\" "
              "dstSec=\"New\" dstKey=\"C\"/>"
              "<r dstFile=\"/config/new.ini\" dstSec=\"New\" dstKey=\"C\"/>"
              "<r srcFile=\"/config/old.ini\" srcSec=\"Old\" srcKey=\"Empty\" dstFile=\"/config/new.ini\" "
              "dstSec=\"New\" dstKey=\"E\"/>"
              "</rules>");
    EXPECT_TRUE(SyncConfigByTranslateTable());
    std::string f = ReadFile("/config/new.ini");
    EXPECT_EQ("alpha", Value(f, "A"));
    EXPECT_EQ("keep", Value(f, "B"));
    EXPECT_EQ("keep", Value(f, "C"));
    EXPECT_EQ("", Value(f, "E"));  // an existing empty source is still copied
}

TEST_F(ConfigTranslateTest, BrokenOrHostileTablesCopyNothing) {
    // Hostile ones either fail to load or keep the entity as literal text,
    // which names no source key: their status is not checked.
    struct Case {
        const char* table;
        int ok;  // -1: either
    } cases[] = {
        {"<rules><r srcFile=\"/config/old.ini\" srcSec=\"Old\" srcKey=\"A\"", 0},
        {"<other/>", 1},
        {"<rules></rules>", 1},
        {"<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
         "<rules><r srcFile=\"/config/old.ini\" srcSec=\"Old\" dstFile=\"/config/new.ini\" "
         "dstSec=\"New\" dstKey=\"A\" srcKey=\"&c;\"/></rules>",
         -1},
        {"<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<rules><r srcFile=\"&x;\" srcSec=\"Old\" srcKey=\"A\" dstFile=\"/config/new.ini\" dstSec=\"New\" "
         "dstKey=\"A\"/></rules>",
         -1},
    };
    for (const Case& c : cases) {
        WriteFile("/config/old.ini", "[Old]\nA=alpha\n");
        WriteFile("/config/new.ini", "[New]\nA=keep\n");
        WriteFile("/phone/resource/configTranslate.xml", c.table);
        host::NoteStimulus();
        bool ok = SyncConfigByTranslateTable();
        if (c.ok >= 0) {
            EXPECT_EQ(c.ok == 1, ok) << c.table;
        }
        EXPECT_EQ("[New]\nA=keep\n", ReadFile("/config/new.ini")) << c.table;
    }
}

}  // namespace
