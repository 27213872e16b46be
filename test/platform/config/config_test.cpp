/*
 * Drives the configuration store through its int and string getters and setters and checks three
 * things: the returned value, the INI file left on disk and the events in the transcript. A key
 * names a place in an INI file, with the account id after an "@" for per-account keys, and a
 * setter returns 1 when the effective value changed and 0 otherwise. Reads are answered from
 * memory until a stimulus lets the store look at its files again, so tests that write a file
 * directly have to raise one before they expect the new value. The last test leaves the store
 * aside and checks the parser of the key tables.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "config/config_mapper.h"
#include "config/config_parser.h"
#include "config/hostcfg.h"
#include "host/stimulus.h"
#include "host_test.h"
#include "key_table.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"
#include "rir/rir_registry.h"
#include "rir/rir_timer.h"

using host::testkit::CountSeen;
using host::testkit::HostTest;
using host::testkit::Transcript;

namespace {

class ConfigTest : public HostTest {};

// Joins a key name and an account id, for instance "AccountEnable" and 3 into "AccountEnable@3".
// The result is a temporary string, so callers take c_str() inside the call that uses it and don't
// keep the pointer.
std::string Acc(const char* key, int id) { return configParser_GetAccountConfigName(key, id); }

TEST_F(ConfigTest, UnsetKeysReadTheirDefaults) {
    struct Row {
        // Owns its text, because the rows built with Acc would leave a plain pointer dangling once
        // the array is initialised.
        std::string key;
        int want;
    } ints[] = {
        {"NormalRefuseCode", 486},    {"DNDRefuseCode", 480},         {"FWDRefuseCode", 302},
        {"AutoRefuseTime", -1},       {"CallWaitingSwitch", 0},       {"EnableWatchDog", 0},
        {Acc("AccountEnable", 0), 0}, {Acc("AccountCallMode", 5), 0},
    };
    for (const Row& r : ints) EXPECT_EQ(r.want, configParser_GetConfigInt(r.key.c_str())) << r.key;
    EXPECT_EQ("", configParser_GetConfigString("HttpUserAgent"));
    // An int key can be read as text too: its default 486 comes back in decimal.
    EXPECT_EQ("486", configParser_GetConfigString("NormalRefuseCode"));
    EXPECT_EQ("", configParser_GetConfigString(Acc("AccountUserName", 1).c_str()));
    EXPECT_NOT_SEEN("log config *");
}

// The rows of both tables run in order against one store, so each expected result depends on the
// rows before it. CallWaitingSwitch leaves the first table at 0, which is why text "1" counts as a
// change in the second.
TEST_F(ConfigTest, SettersReportWhetherTheEffectiveValueChanged) {
    struct Step {
        const char* key;
        int value;
        int changed;
    } ints[] = {
        {"CallWaitingSwitch", 0, 0},   // the default is in force
        {"CallWaitingSwitch", 1, 1},   //
        {"CallWaitingSwitch", 1, 0},   //
        {"CallWaitingSwitch", 0, 1},   // back to the default, now written
        {"NormalRefuseCode", 486, 0},  // a default other than 0
        {"NormalRefuseCode", 0, 1},    //
        {"AutoRefuseTime", -1, 0},     //
    };
    for (const Step& s : ints)
        EXPECT_EQ(s.changed, configParser_SetConfigInt(s.key, s.value)) << s.key << "=" << s.value;
    struct StrStep {
        const char* key;
        const char* value;
        int changed;
    } strs[] = {
        {"HttpUserAgent", "", 0},
        {"HttpUserAgent", "Phone $FW_VER", 1},
        {"HttpUserAgent", "Phone $FW_VER", 0},
        {"HttpUserAgent", nullptr, 1},  // null writes the empty text
        {"CallWaitingSwitch", "1", 1},  // an int key set from a text
        {"CallWaitingSwitch", "1", 0},
        {"CallWaitingSwitch", "on", 0},  // not a number: refused
        {"CallWaitingSwitch", "2", 1},
    };
    for (const StrStep& s : strs)
        EXPECT_EQ(s.changed, configParser_SetConfigString(s.key, s.value))
            << s.key << "=" << (s.value ? s.value : "null");
    // The refused "on" left the 1 in place, so the last row's "2" was a change and is what
    // remains.
    EXPECT_EQ(2, configParser_GetConfigInt("CallWaitingSwitch"));
    EXPECT_SEEN("log config 3 \"*CallWaitingSwitch takes a number*\"");

    // Every write of the logic is recorded with the value written and whether
    // it changed, the refused one too.
    EXPECT_SEEN_IN_ORDER("config CallWaitingSwitch=\"0\" changed=0", "config CallWaitingSwitch=\"1\" changed=1",
                         "config CallWaitingSwitch=\"1\" changed=0", "config CallWaitingSwitch=\"0\" changed=1",
                         "config HttpUserAgent=\"Phone $FW_VER\" changed=1",
                         "config HttpUserAgent=\"Phone $FW_VER\" changed=0", "config HttpUserAgent=\"\" changed=1",
                         "config CallWaitingSwitch=\"1\" changed=1", "config CallWaitingSwitch=\"1\" changed=0",
                         "config CallWaitingSwitch=\"on\" changed=0", "config CallWaitingSwitch=\"2\" changed=1");
    // Four writes come from the int table and four from the text table; refused and unchanged
    // writes count as well.
    EXPECT_EQ(8, CountSeen("config CallWaitingSwitch=* changed=*"));
}

TEST_F(ConfigTest, ValuesLiveInTheIniFilesOfTheTable) {
    configParser_SetConfigInt("EnableWatchDog", 1);
    configParser_SetConfigInt("WatchDogTime", 12);
    // Reads the file directly, past the store, to prove the section and key that the table
    // assigns. The fallback of 0 differs from both written values, so a missing entry can't pass.
    EXPECT_EQ(1, rirGetRegistryInt("/config/system/system.ini", "WatchDog", "EnableWatchDog", 0));
    EXPECT_EQ(12, rirGetRegistryInt("/config/system/system.ini", "WatchDog", "WatchDogTime", 0));

    // Written by someone else, read by the store.
    WriteFile("/config/user/user.ini", "[CallFeature]\nCallWaitingSwitch = 1\nDNDRefuseCode=603\n");
    EXPECT_EQ(1, configParser_GetConfigInt("CallWaitingSwitch"));
    EXPECT_EQ(603, configParser_GetConfigInt("DNDRefuseCode"));
    // The value already stands in the file, so nothing changes even though 603 isn't the default.
    EXPECT_EQ(0, configParser_SetConfigInt("DNDRefuseCode", 603));
    EXPECT_EQ(1, configParser_SetConfigInt("DNDRefuseCode", 480));
    // A set replaces only the line of its own key; the neighbour keeps its spaces around the
    // equals sign.
    EXPECT_EQ("[CallFeature]\nCallWaitingSwitch = 1\nDNDRefuseCode=480\n", ReadFile("/config/user/user.ini"));

    // An int key holding no number reads its default.
    WriteFile("/config/user/user.ini", "[CallFeature]\nNormalRefuseCode=busy\n");
    EXPECT_EQ(486, configParser_GetConfigInt("NormalRefuseCode"));
}

// Each case changes the file unseen, checks that the store still gives the old value, fires one
// kind of stimulus and checks that the new value arrives. With the first case the file goes from 0
// to 1, reads stay at 0, and the post makes them 1.
TEST_F(ConfigTest, AFileChangedOutsideIsSeenAtTheNextStimulusNotAtEachRead) {
    const char* user = "/config/user/user.ini";
    // Written behind the platform's back: no stimulus.
    auto writeBehind = [&](int v) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the next read.
        std::ofstream(HostPath(user), std::ios::binary) << "[CallFeature]\nCallWaitingSwitch=" << v << "\n";
    };
    // Captured by reference, so the last two cases write the number of the current pass, 7 and 8,
    // not the 0 it holds when the table is built.
    int n = 0;
    struct Case {
        const char* what;
        std::function<void()> stimulus;
    } cases[] = {
        {"outside post", [] { host::Post("vaServer", 0x70001, 0, 0); }},
        {"outside send", [] { host::Send("app_Dalmor", 0x3FFF0, 0, 0); }},
        {"outside broadcast", [] { host::Broadcast(0x3FFF1, 0, 0); }},
        {"a step of Advance",
         [] {
             // Gives Advance a timer to reach within its 10 units; it is killed afterwards so that
             // it can't fire during later cases.
             timerSetThreadTimer(77, 10);
             host::Advance(10);
             timerKillThreadTimer(77);
         }},
        {"a file written through the wrappers", [] { plat_fs::WriteFile("/tmp/other", "x", 1); }},
        {"a file the test kit writes", [this] { WriteFile("/tmp/other", "y"); }},
        {"an INI write", [&n] { rirSetRegistryInt("/config/user/other.ini", "S", "k", n); }},
        {"a configuration write", [&n] { configParser_SetConfigInt("EnableWatchDog", n); }},
    };
    writeBehind(0);
    // Writing through the test kit is itself a stimulus, so the first pass starts from the 0 just
    // put in the file.
    WriteFile("/tmp/other", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This read also loads the value into memory; without it the next read could be the first
        // look at the file and would see the new text.
        int before = configParser_GetConfigInt("CallWaitingSwitch");
        writeBehind(++n);
        EXPECT_EQ(before, configParser_GetConfigInt("CallWaitingSwitch"));  // from memory: no look at the file
        // The text getter has to answer from the same remembered state as the int getter.
        EXPECT_EQ(std::to_string(before), configParser_GetConfigString("CallWaitingSwitch"));
        c.stimulus();
        EXPECT_EQ(n, configParser_GetConfigInt("CallWaitingSwitch"));
        EXPECT_EQ(std::to_string(n), configParser_GetConfigString("CallWaitingSwitch"));
    }
}

// Keys of one file share its look at each stimulus; each still reads the
// document it has not seen, whichever key looked first and in which step.
TEST_F(ConfigTest, KeysOfOneFileEachSeeItsChangesInAnyOrder) {
    namespace fs = std::filesystem;
    const char* user = "/config/user/user.ini";
    const char* keys[] = {"CallWaitingSwitch", "DNDRefuseCode"};
    const int defaults[] = {0, 480};
    auto writeBehind = [&](int v) {
        std::ofstream(HostPath(user), std::ios::binary)
            << "[CallFeature]\nCallWaitingSwitch=" << v << "\nDNDRefuseCode=" << v << "\n";
    };
    for (int first = 0; first < 2; ++first) {
        SCOPED_TRACE(keys[first]);
        const char* a = keys[first];
        const char* b = keys[1 - first];
        writeBehind(1);
        // The direct write raises no stimulus of its own, so one is noted by hand.
        host::NoteStimulus();
        EXPECT_EQ(1, configParser_GetConfigInt(a));
        EXPECT_EQ(1, configParser_GetConfigInt(b));
        writeBehind(2);
        host::NoteStimulus();
        EXPECT_EQ(2, configParser_GetConfigInt(a));
        // A second stimulus passes before the other key reads. The file hasn't changed since the
        // first key's look, yet this key last saw 1 and must still get 2.
        host::NoteStimulus();
        EXPECT_EQ(2, configParser_GetConfigInt(b));
        // The file moved out of the root and linked back: both read their defaults.
        const std::string at = root_ + user, away = root_ + "-user.ini";
        fs::rename(at, away);
        fs::create_symlink(away, at);
        host::NoteStimulus();
        EXPECT_EQ(defaults[first], configParser_GetConfigInt(a));
        EXPECT_EQ(defaults[1 - first], configParser_GetConfigInt(b));
        // Removes the link and not the file it points to, which is then moved back to its place.
        fs::remove(at);
        fs::rename(away, at);
        host::NoteStimulus();
        // The key that looked second so far now looks first, so the return of the file is checked
        // in the other order too.
        EXPECT_EQ(2, configParser_GetConfigInt(b));
        EXPECT_EQ(2, configParser_GetConfigInt(a));
        host::ClearEvents();
    }
}

// Another writer replaces a value within one stimulus: a set of the value
// the store last read (the default included) is written again.
TEST_F(ConfigTest, ASetComparesWithTheFileAsAnotherWriterLeftIt) {
    const char* user = "/config/user/user.ini";
    auto writeBehind = [&](int v) {
        std::ofstream(HostPath(user), std::ios::binary) << "[CallFeature]\nCallWaitingSwitch=" << v << "\n";
    };
    // The 0 is also the default, so the second pass covers a set that equals both the remembered
    // value and the default.
    for (int v : {1, 0}) {
        SCOPED_TRACE(v);
        writeBehind(v);
        host::NoteStimulus();
        EXPECT_EQ(v, configParser_GetConfigInt("CallWaitingSwitch"));
        // No stimulus follows, so the store still remembers v while the file holds 7. A setter
        // that compared with memory would return 0 and leave the 7 in place.
        writeBehind(7);
        EXPECT_EQ(1, configParser_SetConfigInt("CallWaitingSwitch", v));
        EXPECT_EQ("[CallFeature]\nCallWaitingSwitch=" + std::to_string(v) + "\n", ReadFile(user));
        EXPECT_EQ(v, configParser_GetConfigInt("CallWaitingSwitch"));
        // The file now holds v, so repeating the set is no change.
        EXPECT_EQ(0, configParser_SetConfigInt("CallWaitingSwitch", v));
    }
}

// A setter whose save fails returns 0, the same as for an unchanged value, and the old value has
// to survive both in memory and on disk.
TEST_F(ConfigTest, AFailedSaveChangesNothing) {
    EXPECT_EQ(1, configParser_SetConfigInt("CallWaitingSwitch", 1));
    for (hostfs::Fault f : {hostfs::Fault::Rename, hostfs::Fault::Write, hostfs::Fault::Close}) {
        // Arms one fault for user.ini, which the next set uses up; each pass has to arm its own.
        hostfs::FailNext(f, "user.ini");
        EXPECT_EQ(0, configParser_SetConfigInt("CallWaitingSwitch", 0)) << (int)f;
        EXPECT_EQ(1, configParser_GetConfigInt("CallWaitingSwitch")) << (int)f;
        // The fallback of -1 tells a lost file or entry apart from a stored value.
        EXPECT_EQ(1, rirGetRegistryInt("/config/user/user.ini", "CallFeature", "CallWaitingSwitch", -1));
    }
    EXPECT_EQ(3, CountSeen("config CallWaitingSwitch=\"0\" changed=0"));
    EXPECT_EQ(3, CountSeen("log config 3 \"*failed*\""));
    // With no fault left, the same write goes through, so the failed attempts left nothing behind
    // that blocks a later save.
    EXPECT_EQ(1, configParser_SetConfigInt("CallWaitingSwitch", 0));
    EXPECT_EQ("[CallFeature]\nCallWaitingSwitch=0\n", ReadFile("/config/user/user.ini"));
}

TEST_F(ConfigTest, PerAccountKeysLiveInTheAccountFile) {
    EXPECT_EQ("AccountEnable@3", Acc("AccountEnable", 3));
    EXPECT_EQ("AccountPassword@-2", Acc("AccountPassword", -2));

    // The id picks the file, here sipAccount3.cfg. The first set creates the file and its section,
    // and the second adds a line below, so the expected text depends on the order of these two
    // calls.
    EXPECT_EQ(1, configParser_SetConfigString(Acc("AccountUserName", 3).c_str(), "1003"));
    EXPECT_EQ(1, configParser_SetConfigInt(Acc("AccountEnable", 3).c_str(), 1));
    EXPECT_EQ("[account]\nUserName=1003\nEnable=1\n", ReadFile("/config/user/voip/sipAccount3.cfg"));
    EXPECT_EQ("", configParser_GetConfigString(Acc("AccountUserName", 2).c_str()));
    EXPECT_EQ("1003", configParser_GetConfigString(Acc("AccountUserName", 3).c_str()));

    // The sections the account file shares with the SIP stack stay untouched.
    WriteFile("/config/user/voip/sipAccount0.cfg",
              "[sipserver1]\nserver=pbx.test\n[account]\nSIPServerHost=h\n");
    EXPECT_EQ("h", configParser_GetConfigString(Acc("AccountSIPServerHost", 0).c_str()));
    // An empty text is stored as an entry with nothing after the equals sign; the line isn't
    // removed.
    configParser_SetConfigString(Acc("AccountSIPServerHost", 0).c_str(), "");
    EXPECT_EQ("[sipserver1]\nserver=pbx.test\n[account]\nSIPServerHost=\n",
              ReadFile("/config/user/voip/sipAccount0.cfg"));

    // Ids without an account file (the PSTN account, 7 and above) stay in memory.
    EXPECT_EQ(1, configParser_SetConfigInt(Acc("AccountEnableHoteling", -2).c_str(), 1));
    EXPECT_EQ(1, configParser_GetConfigInt(Acc("AccountEnableHoteling", -2).c_str()));
    EXPECT_EQ(1, configParser_SetConfigInt(Acc("AccountEnable", 7).c_str(), 1));
    std::vector<std::string> names;
    plat_fs::ListDir("/config/user/voip", names);
    // Reading account 2 created no file, and neither did the writes to -2 and 7.
    EXPECT_EQ((std::vector<std::string>{"sipAccount0.cfg", "sipAccount3.cfg"}), names);
}

TEST_F(ConfigTest, TheAccountFolderIsCreatedWhenMissing) {
    std::string voip = HostPath("/config/user/voip");
    // Stops the test before the recursive delete below if the path didn't resolve.
    ASSERT_FALSE(voip.empty());
    std::filesystem::remove_all(voip);
    ASSERT_FALSE(plat_fs::IsDir("/config/user/voip"));
    EXPECT_EQ(1, configParser_SetConfigString(Acc("AccountLabel", 0).c_str(), "Office"));
    EXPECT_EQ("[account]\nLabel=Office\n", ReadFile("/config/user/voip/sipAccount0.cfg"));
}

// Collects platform failures instead of failing the test.
class FailureCatcher {
public:
    FailureCatcher() {
        host::SetFailureHandler([this](const std::string& what) { failures.push_back(what); });
    }
    ~FailureCatcher() {
        // Installs a handler that fails the test again. It doesn't bring back whichever handler
        // was set before, so an inner catcher would cut off an outer one.
        host::SetFailureHandler([](const std::string& what) { ADD_FAILURE() << "platform: " << what; });
    }
    std::vector<std::string> failures;
};

TEST_F(ConfigTest, AKeyTheTableLacksFailsTheTestAndReadsZeroEvenAfterASet) {
    FailureCatcher caught;
    // Names the store never hands out: a key nobody listed, a per-account key
    // without its account, a phone-wide key with one, ids that are no account
    // file's (a leading zero, a sign on zero, no digits), an empty name.
    const char* names[] = {"NoSuchKey",           "AccountEnable",     "CallWaitingSwitch@0", "AccountEnable@03",
                           "AccountEnable@00",    "AccountEnable@-02", "AccountEnable@-0",    "AccountEnable@x",
                           "AccountEnable@+1",    ""};
    for (const char* key : names) {
        SCOPED_TRACE(key);
        // Each name starts from an empty list, so the counts of 1 below belong to that name alone.
        caught.failures.clear();
        EXPECT_EQ(0, configParser_GetConfigInt(key));
        ASSERT_EQ(1u, caught.failures.size());
        EXPECT_NE(std::string::npos, caught.failures[0].find(std::string("\"") + key + "\""));
        // The set is refused: the value 9 can't be read back afterwards as a number or as text.
        EXPECT_EQ(0, configParser_SetConfigInt(key, 9));
        EXPECT_EQ(0, configParser_GetConfigInt(key));
        EXPECT_EQ("", configParser_GetConfigString(key));
        EXPECT_EQ(1u, caught.failures.size());  // reported once per key
        // The log line also comes once per key, although the key was used four times.
        EXPECT_EQ(1, CountSeen(std::string("log config 4 \"unknown configuration key \\\"") + key + "\\\"*\""));
    }
    // None of these names led to a file being touched.
    EXPECT_NOT_SEEN("file *");
    // The same ids as account file names take them are keys.
    caught.failures.clear();
    // An id may have a minus sign and several digits, as in -2 and 10, but no leading zero or plus
    // sign. Account 10 is a key although the store keeps it in memory only.
    for (const char* key : {"AccountEnable@0", "AccountEnable@6", "AccountEnable@-2", "AccountEnable@10"})
        EXPECT_EQ(0, configParser_GetConfigInt(key)) << key;
    EXPECT_TRUE(caught.failures.empty());

    // A test that declares the key gets the log line and no failure; a reset
    // forgets the declaration.
    hostcfg::Reset();
    hostcfg::ExpectUnknownKey("NoSuchKey");
    EXPECT_EQ(0, configParser_SetConfigInt("NoSuchKey", 9));
    EXPECT_EQ(0, configParser_GetConfigInt("NoSuchKey"));
    EXPECT_TRUE(caught.failures.empty());
    // One line dates from the loop above and one from the calls after the reset, which made the
    // store forget that it had already reported this key.
    EXPECT_EQ(2, CountSeen("log config 4 \"*\\\"NoSuchKey\\\"*\""));
    host::ResetPlatform();
    configParser_GetConfigString("NoSuchKey");
    EXPECT_EQ(1u, caught.failures.size());
}

// Secrets are masked in two ways: the store's own record shows stars in place of the value, and
// other log lines are scrubbed of password values the store has met.
TEST_F(ConfigTest, PasswordsNeverReachALogOrTheTranscript) {
    const std::string pw = "Pa55-word!";
    EXPECT_EQ(1, configParser_SetConfigString(Acc("AccountPassword", 0).c_str(), pw.c_str()));
    EXPECT_EQ(pw, configParser_GetConfigString(Acc("AccountPassword", 0).c_str()));
    EXPECT_SEEN("config AccountPassword@0=*** changed=1");
    app_log(11, 6, "register with %s\n", pw.c_str());  // a careless log line

    // A password put in the file by provisioning is scrubbed once the store read it.
    const std::string prov = "pr0v1s10ned";
    WriteFile("/config/user/voip/sipAccount1.cfg", "[account]\nPassword=" + prov + "\n");
    // This read has to come before the log line below, because it is how the store learns the
    // value to scrub.
    EXPECT_EQ(prov, configParser_GetConfigString(Acc("AccountPassword", 1).c_str()));
    app_log(11, 6, "account 1 uses %s\n", prov.c_str());

    // A key missing from the table is judged by its name.
    hostcfg::ExpectUnknownKey("UnlistedServicePassword");
    configParser_SetConfigString("UnlistedServicePassword", "xm1pass");

    std::string t = Transcript();
    for (const std::string& secret : {pw, prov, std::string("xm1pass")}) {
        EXPECT_EQ(std::string::npos, t.find(secret)) << t;
        // Calls the scrubber directly as well, with the secret in the middle of other text, so the
        // check doesn't rest on the transcript alone.
        EXPECT_EQ(std::string::npos, host::Scrub("x " + secret + " y").find(secret));
    }
    EXPECT_SEEN("log 11 6 \"register with ***\"");
}

// Values set through the test helpers are read back by the logic's getters but leave no "config"
// record, so a test can prepare its state without disturbing checks on what the logic writes.
TEST_F(ConfigTest, TestSettersAreSilentOrNotify) {
    hostcfg::Set("CallWaitingSwitch", 1);
    hostcfg::Set(Acc("AccountUserName", 0), "1001");
    EXPECT_EQ(1, configParser_GetConfigInt("CallWaitingSwitch"));
    EXPECT_EQ("1001", configParser_GetConfigString(Acc("AccountUserName", 0).c_str()));
    EXPECT_EQ("1001", hostcfg::GetString(Acc("AccountUserName", 0)));
    EXPECT_EQ(1, hostcfg::GetInt("CallWaitingSwitch"));
    EXPECT_NOT_SEEN("config *");

    // The last two numbers travel in the broadcast as w and l; when the second is left out, as in
    // the next call, l is 0.
    hostcfg::SetAndNotify(Acc("AccountEnable", 2), 1, 3, 2);
    hostcfg::SetAndNotify("CurrentRing", "Ring2.wav", 7);
    EXPECT_EQ(1, configParser_GetConfigInt(Acc("AccountEnable", 2).c_str()));
    EXPECT_EQ("Ring2.wav", configParser_GetConfigString("CurrentRing"));
    EXPECT_SEEN_IN_ORDER("broadcast * 0x10007 * w=3 l=2", "broadcast * 0x10007 * w=7 l=0");
    EXPECT_NOT_SEEN("config *");
}

TEST_F(ConfigTest, TheMapperListsThePasswordFields) {
    std::list<CIniConfigInfo*> fields;
    ASSERT_TRUE(CConfigMapper::GetAllEncryptConfig(fields));
    CIniConfigInfo* account = nullptr;
    for (CIniConfigInfo* f : fields) {
        EXPECT_TRUE(f->bEncrypt);
        // Section and key are compared together, since a password field may sit in another
        // section.
        if (f->strKey == "Password" && f->strSection == "account") account = f;
    }
    ASSERT_NE(nullptr, account);
    EXPECT_TRUE(account->bPerAccount);
    // The record describes the field for every account, so its path keeps the "<id>" placeholder.
    EXPECT_EQ("/config/user/voip/sipAccount<id>.cfg", account->strFile);
    EXPECT_EQ("", account->strDefault);
    std::list<CIniConfigInfo*> again;
    CConfigMapper::GetAllEncryptConfig(again);
    EXPECT_EQ(fields, again);  // the same records, owned by the mapper
}

// Rows from several tables share one space of names and of places. A bad row is dropped with an
// error giving its file and line, and parsing goes on with the next row.
TEST(KeyTableTest, FilesAreReadAsOneTable) {
    // The comment line yields no row and no error, and the last row is accepted in spite of its
    // carriage return.
    const char* account =
        "# comment\n"
        "AccountEnable\tint\t0\t/config/user/voip/sipAccount<id>.cfg\taccount\tEnable\t1\t0\n"
        "Both\tint\t0\t/config/user/user.ini\tS\tBoth\t0\t0\r\n";
    // The first five lines are each wrong in one way and the sixth is good, so error i belongs to
    // line i + 1 and only "Refuse" survives.
    const char* talk =
        "Both\tstring\t\t/config/user/user.ini\tT\tBoth\t0\t0\n"           // name of another file's row
        "Place\tint\t0\t/config/user/user.ini\tS\tBoth\t0\t0\n"            // place of another file's row
        "Short\tint\t0\n"                                                  // columns
        "BadInt\tint\tx\t/config/user/user.ini\tS\tBadInt\t0\t0\n"         // default
        "NoId\tint\t0\t/config/user/voip/sipAccount.cfg\taccount\tNoId\t1\t0\n"  // per-account without <id>
        "Refuse\tint\t486\t/config/user/user.ini\tCallFeature\tRefuse\t0\t0\n";
    std::vector<std::string> errors;
    // Order matters: "Both" is taken from the first table, so the clash is reported against the
    // second.
    std::vector<plat_config::KeyRow> rows = plat_config::ParseKeyTable({{"Account.tsv", account}, {"Talk.tsv", talk}}, errors);
    std::vector<std::string> names;
    for (const auto& r : rows) names.push_back(r.source + ":" + r.name);
    EXPECT_EQ((std::vector<std::string>{"Account.tsv:AccountEnable", "Account.tsv:Both", "Talk.tsv:Refuse"}), names);
    ASSERT_EQ(5u, errors.size());
    // A find result of 0 means that the message begins with this text.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(0u, errors[(size_t)i].find("Talk.tsv line " + std::to_string(i + 1) + ": ")) << errors[(size_t)i];
    EXPECT_EQ(486, rows[2].defInt);

    // The tables the store is built with are clean, one file per subsystem.
    errors.clear();
    // Many rows share a source, and the set reduces them to the distinct file names. Adding or
    // removing a table means changing the list below as well.
    std::set<std::string> files;
    for (const auto& r : plat_config::ParseKeyTables(errors)) files.insert(r.source);
    // The message is built only when the check fails, so front() isn't called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ((std::set<std::string>{"Account.tsv", "ActionUR.tsv", "BroadSoftSCA.tsv", "CommonUnits.tsv", "Directory.tsv", "DssKey.tsv",
                                      "FWD_DND.tsv", "Platform.tsv", "Setting.tsv", "Talk.tsv", "VoiceChannel.tsv",
                                      "XSIActionHelper.tsv", "XmlBrowser.tsv", "ZeroSPTouch.tsv"}),
              files);
}

}  // namespace
