// The converted contacts, memory keys and door phones, read back through the
// readers of the libraries that own the new files.
#include <list>
#include <string>
#include <vector>

#include "ConfigTranslate.h"
#include "DssKeyManager.h"
#include "KeyFile.h"
#include "LocalDirectoryFile.h"
#include "LocalDirectoryLoad.h"
#include "RemotePageReader.h"
#include "V4XData.h"
#include "host/host.h"
#include "host/recorder.h"
#include "host/stimulus.h"
#include "host_test.h"

using host::testkit::HostTest;
using host::testkit::Seen;
using namespace NS_DIRECTORY;

namespace {

const char kOldContacts[] = "/config/data/contactData.xml";
const char kContacts[] = "/config/data/contact_list.xml";
const char kGroups[] = "/config/data/contact_group_list.xml";

std::string Contact(const std::string& name, const std::string& extra = "") {
    return "<contact sLocalRename=\"" + name + "\" sOfficeNumber=\"1" + name.substr(0, 1) + "\" " + extra + "/>";
}

class DataFilesTest : public HostTest {
protected:
    // The directory's loader over the converted files.
    void LoadDirectory(std::vector<LocalGroupData>& groups, std::vector<LocalItemData>& contacts) {
        std::string g = ReadFile(kGroups), c = ReadFile(kContacts);
        std::vector<LocalGroupData> groupRecords;
        std::vector<LocalItemData> contactRecords;
        ASSERT_TRUE(ParseGroupFile(g.data(), g.size(), groupRecords)) << g;
        ASSERT_TRUE(ParseContactFile(c.data(), c.size(), contactRecords)) << c;
        TakeGroups(groupRecords, 60, groups);
        auto exists = [&](int id) {
            for (const LocalGroupData& r : groups)
                if (r.m_nGroupId == id) return true;
            return false;
        };
        TakeContacts(contactRecords, exists, 2000, 2000, contacts);
    }
    static const LocalItemData* Find(const std::vector<LocalItemData>& contacts, const std::string& name) {
        for (const LocalItemData& c : contacts)
            if (c.m_strDisplayName == name) return &c;
        return nullptr;
    }
};

TEST_F(DataFilesTest, ContactsReadBackThroughTheDirectory) {
    WriteFile(kOldContacts,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><contactData>"
              "<group sGroupName=\"Friends\">" +
                  Contact("M\xc3\xbcller", "sMobilNumber=\"0171\" sPrivateNumber=\"030\" "
                                           "sImagePath=\"/rundata/photo/m.jpg\"") +
                  Contact("Ann", "sImagePath=\"/rundatax/a.jpg\" sOtherNumber=\"040\"") +
                  Contact("", "sMobilNumber=\"999\"") + Contact("Bob", "sPrivateNumber=\"\" sOtherNumber=\"050\"") +
                  "</group><group sGroupName=\"Anonymous\">" + Contact("Cid") + Contact("Dan") +
                  "</group><group sGroupName=\"Black List\">" + Contact("Eve") + "</group></contactData>");
    ASSERT_TRUE(TranslateV4XDataFiles());

    // Written in the Part's order: "All", the ordinary groups, "Black List".
    std::string g = ReadFile(kGroups);
    EXPECT_LT(g.find("\"All\""), g.find("\"Friends\""));
    EXPECT_LT(g.find("\"Friends\""), g.find("\"Black List\""));
    EXPECT_EQ(std::string::npos, g.find("<?xml")) << g;

    std::vector<LocalGroupData> groups;
    std::vector<LocalItemData> contacts;
    LoadDirectory(groups, contacts);
    ASSERT_EQ(3u, groups.size());
    EXPECT_EQ("All Contacts", groups[0].m_strDisplayName);
    EXPECT_EQ(0, groups[0].m_nGroupId);
    EXPECT_EQ("Friends", groups[1].m_strDisplayName);
    EXPECT_EQ(2, groups[1].m_nGroupId);
    EXPECT_FALSE(groups[1].m_bReadOnly);
    EXPECT_EQ("Blacklist", groups[2].m_strDisplayName);
    EXPECT_EQ(1, groups[2].m_nGroupId);

    ASSERT_EQ(6u, contacts.size());  // the nameless one dropped
    const LocalItemData* m = Find(contacts, "M\xc3\xbcller");
    ASSERT_TRUE(m);
    EXPECT_EQ(2, m->m_nGroupId);
    EXPECT_EQ("0171", m->m_strMobileNumber);
    EXPECT_EQ("030", m->m_strOtherNumber);
    EXPECT_EQ("/data/photo/m.jpg", m->m_strPhoto);
    EXPECT_EQ("/rundatax/a.jpg", Find(contacts, "Ann")->m_strPhoto);
    EXPECT_EQ("040", Find(contacts, "Ann")->m_strOtherNumber);  // the older dialect's name
    EXPECT_EQ("", Find(contacts, "Bob")->m_strOtherNumber);     // present, though empty
    EXPECT_EQ(0, Find(contacts, "Cid")->m_nGroupId);
    EXPECT_EQ(0, Find(contacts, "Dan")->m_nGroupId);
    EXPECT_EQ(1, Find(contacts, "Eve")->m_nGroupId);
    EXPECT_EQ("1E", Find(contacts, "Eve")->m_strOfficeNumber);
}

TEST_F(DataFilesTest, ContactAndGroupCaps) {
    std::string many = "<contactData><group sGroupName=\"G\">";
    for (int i = 0; i < 1200; ++i) many += Contact("c" + std::to_string(i));
    WriteFile(kOldContacts, many + "</group></contactData>");
    ASSERT_TRUE(TranslateV4XDataFiles());
    std::string c = ReadFile(kContacts);
    std::vector<LocalItemData> records;
    ASSERT_TRUE(ParseContactFile(c.data(), c.size(), records));
    EXPECT_EQ(1001u, records.size());
    EXPECT_EQ("c1000", records.back().m_strDisplayName);

    // 60 groups: ids 2 to 51 written, the contacts of the rest in group 0.
    std::string groupsText = "<contactData>";
    for (int i = 0; i < 60; ++i)
        groupsText += "<group sGroupName=\"g" + std::to_string(i) + "\">" + Contact("c" + std::to_string(i)) + "</group>";
    WriteFile(kOldContacts, groupsText + "<group sGroupName=\"Black List\">" + Contact("late") + "</group></contactData>");
    ASSERT_TRUE(TranslateV4XDataFiles());
    std::string g = ReadFile(kGroups);
    std::vector<LocalGroupData> groups;
    ASSERT_TRUE(ParseGroupFile(g.data(), g.size(), groups));
    ASSERT_EQ(52u, groups.size());
    EXPECT_EQ(2, groups[1].m_nGroupId);
    EXPECT_EQ("g49", groups[50].m_strDisplayName);
    EXPECT_EQ(51, groups[50].m_nGroupId);
    EXPECT_EQ(1, groups[51].m_nGroupId);
    c = ReadFile(kContacts);
    ASSERT_TRUE(ParseContactFile(c.data(), c.size(), records));
    ASSERT_EQ(61u, records.size());
    EXPECT_EQ(51, records[49].m_nGroupId);
    EXPECT_EQ(0, records[50].m_nGroupId);
    EXPECT_EQ(0, records[59].m_nGroupId);
    EXPECT_EQ(1, records[60].m_nGroupId);  // the blacklist past the cap still is one
}

TEST_F(DataFilesTest, AFailedSecondWriteKeepsBothContactFiles) {
    const std::string contacts = "<root_contact><contact display_name=\"Kept\" group_id_name=\"5\"/></root_contact>";
    const std::string groups = "<root_group><group id_name=\"5\" display_name=\"Mine\"/></root_group>";
    for (hostfs::Fault fault : {hostfs::Fault::Write, hostfs::Fault::Rename}) {
        WriteFile(kOldContacts, "<contactData><group sGroupName=\"New\">" + Contact("x") + "</group></contactData>");
        WriteFile(kContacts, contacts);
        WriteFile(kGroups, groups);
        hostfs::FailNext(fault, "contact_group_list.xml.");
        EXPECT_FALSE(TranslateV4XDataFiles());
        hostfs::ClearFaults();
        EXPECT_EQ(contacts, ReadFile(kContacts)) << (int)fault;
        EXPECT_EQ(groups, ReadFile(kGroups)) << (int)fault;
    }
}

TEST_F(DataFilesTest, MemoryKeysReadBackThroughTheKeySets) {
    const char* types[] = {"Speed Dial", "BLF List", "N/A", "DTMF", "Bogus"};
    std::string old = "<DssKey>";
    for (int i = 0; i < 25; ++i) {
        old += std::string("<Item Type=\"") + types[i % 5] + "\">";
        // Key 3 has no data, key 5 no line.
        if (i != 3) old += "<ItemData" + (i == 5 ? std::string() : " Line=\"" + std::to_string(i % 3 + 1) + "\"") +
                           " Value=\"v" + std::to_string(i) + "\" Label=\"L&amp;" + std::to_string(i) +
                           "\" Extension=\"e\"/>";
        old += "</Item>";
    }
    WriteFile("/config/data/dsskey.xml", old + "</DssKey>");
    ASSERT_TRUE(TranslateV4XDataFiles());
    EXPECT_TRUE(Seen("log 60 4 \"unknown key type [Bogus]*\""));

    std::string file = ReadFile("/config/data/memkey.xml");
    KeyFileContent keys;
    ReadKeyFile(file.data(), file.size(), DMT_MEMKEY_MODULE, -1, false, keys);
    ASSERT_TRUE(keys.parsed);
    ASSERT_EQ(18u, keys.records.size());
    const int wanted[] = {13, 39, 0, 11, 0};
    for (int i = 0; i < 18; ++i) EXPECT_EQ(wanted[i % 5], (int)keys.records[i].type) << i;
    EXPECT_EQ("v0", keys.records[0].value);
    EXPECT_EQ("L&0", keys.records[0].label);
    EXPECT_EQ(1, keys.records[0].line);
    EXPECT_EQ(2, keys.records[1].line);
    EXPECT_EQ(0, keys.records[5].line);  // read as 0 without its attribute
    EXPECT_EQ("e", keys.records[1].extension);
    EXPECT_EQ(-1, keys.records[3].line);  // a DTMF key without its data
    EXPECT_EQ("", keys.records[2].value);  // "N/A" written with its type alone
    EXPECT_EQ(std::string::npos, file.find("\"N/A\""));
}

TEST_F(DataFilesTest, KeyTypeNamesMatchTheKeySets) {
    const char* names[] = {"N/A",         "Line",        "SpeedDial",  "BLF",        "BLFList",    "VoiceMail",
                           "PickUp",      "GroupPickUp", "CallPark",   "Intercom",   "DTMF",       "Prefix",
                           "LocalGroup",  "XMLGroup",    "XMLBrowser", "LDAP",       "BroadSoftGroup", "Conference",
                           "Forward",     "Transfer",    "Hold",       "DND",        "Redial",     "CallReturn",
                           "SMS",         "Record",      "URLRecord",  "Paging",     "GroupListen", "PublicHold",
                           "PrivateHold", "ShareLine",   "ACD",        "Zero-SP-Touch", "URL",     "HotDesking",
                           "Directories", "Meet-me",     "Hoteling",   "Trace",      "DispCode",   "Emergency"};
    for (const char* name : names) {
        EXPECT_EQ((int)CDssKeyManager::GetDssKeyType(name), DssKeyTypeId(name)) << name;
        EXPECT_TRUE(DssKeyTypeId(name) != 0 || std::string(name) == "N/A") << name;
    }
    EXPECT_EQ(13, DssKeyTypeId("Speed Dial"));
    EXPECT_EQ(39, DssKeyTypeId("BLF List"));
}

TEST_F(DataFilesTest, DoorPhonesConvertInPlaceOnce) {
    const char kDoor[] = "/config/data/doorphonedata.xml";
    WriteFile(kDoor,
              "<DoorPhone>"
              "<item title=\"Gate\"><DeviceModel>Custom</DeviceModel><DisplayName>Front</DisplayName>"
              "<PhoneNumber>201</PhoneNumber><UnlockPIN>#12</UnlockPIN></item>"
              "<item title=\"Back\"><DeviceModel>custom</DeviceModel></item>"
              "<item><DeviceModel>2N</DeviceModel></item>"
              "<item title=\"Bare\"/>"
              "</DoorPhone>");
    ASSERT_TRUE(TranslateV4XDataFiles());
    const std::string converted = ReadFile(kDoor);
    EXPECT_EQ("<DoorPhone>\n"
              "    <item id_name=\"Gate\" device_model=\"3\" display_name=\"Front\" phone_number=\"201\" "
              "unlock_pin=\"#12\" send_audio=\"1\" send_video=\"1\" full_screen=\"1\" />\n"
              "    <item id_name=\"Back\" device_model=\"0\" display_name=\"\" phone_number=\"\" unlock_pin=\"\" "
              "send_audio=\"1\" send_video=\"1\" full_screen=\"1\" />\n"
              "    <item id_name=\"\" device_model=\"1\" display_name=\"\" phone_number=\"\" unlock_pin=\"\" "
              "send_audio=\"1\" send_video=\"1\" full_screen=\"1\" />\n"
              "    <item id_name=\"Bare\" device_model=\"0\" display_name=\"\" phone_number=\"\" unlock_pin=\"\" "
              "send_audio=\"1\" send_video=\"1\" full_screen=\"1\" />\n"
              "</DoorPhone>\n",
              converted);
    // Already in the new form: left as it is.
    EXPECT_EQ(Converted::Nothing, DoorPhoneV4XToV50(kDoor));
    EXPECT_EQ(converted, ReadFile(kDoor));
}

TEST_F(DataFilesTest, RemotePhonebooksReadBackThroughTheDirectory) {
    const char kOld[] = "/config/data/remotebook.xml";
    const char kNew[] = "/config/data/remote_phonebook_list.xml";
    WriteFile(kOld,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<RemotePhoneBook><!-- sales first -->"
              "<item name=\"Sales\" url=\"http://pb.test/sales.xml\" extra=\"kept\"/>"
              "<item name=\"Search\" url=\"http://pb.test/search.php?k=#SEARCH\"/>"
              "</RemotePhoneBook>");
    ASSERT_TRUE(TranslateV4XDataFiles());
    const std::string text = ReadFile(kNew);
    EXPECT_EQ(0u, text.find("<?xml version=\"1.0\" encoding=\"UTF-8\"")) << "the old declaration stays";
    EXPECT_NE(std::string::npos, text.find("<!-- sales first -->")) << text;
    EXPECT_NE(std::string::npos, text.find("extra=\"kept\"")) << text;
    size_t items = 0;
    for (size_t at = text.find("<item"); at != std::string::npos; at = text.find("<item", at + 1)) ++items;
    EXPECT_EQ(6u, items) << "padded to six";
    std::string displayName;
    std::vector<RemoteConfigItem> read;
    ASSERT_TRUE(ReadRemoteConfig(text.data(), text.size(), displayName, read)) << text;
    ASSERT_EQ(5u, read.size());
    EXPECT_EQ("Sales", read[0].m_strName);
    EXPECT_EQ("http://pb.test/sales.xml", read[0].m_strUrl);
    EXPECT_TRUE(read[1].m_bSearch);
    EXPECT_EQ("http://pb.test/search.php?k=#SEARCH", read[1].m_strFullUrl);
    for (size_t i = 2; i < read.size(); ++i) EXPECT_EQ("", read[i].m_strName + read[i].m_strUrl) << i;
    // Seven items stay seven: only a short list is padded.
    std::string seven = "<RemotePhoneBook>";
    for (int i = 0; i < 7; ++i) seven += "<item name=\"B" + std::to_string(i) + "\" url=\"http://pb.test/\"/>";
    WriteFile(kOld, seven + "</RemotePhoneBook>");
    EXPECT_EQ(Converted::Done, RemoteBookV4XToV50(kOld, kNew));
    EXPECT_EQ(std::string::npos, ReadFile(kNew).find("name=\"\"")) << ReadFile(kNew);
}

TEST_F(DataFilesTest, BrokenOrHostileOldFilesLeaveTheNewFilesAlone) {
    struct Form {
        const char* oldFile;
        const char* newFile;
        const char* root;
        const char* trace;  // the loader's trace line
    } forms[] = {
        {"contactData.xml", "contact_list.xml", "contactData", "Fail to load file [/config/data/contactData.xml]*"},
        {"dialplan.xml", "DialPlan.xml", "DialRule", "The file [/config/data/dialplan.xml] can't be loaded !"},
        {"dialnow.xml", "DialNow.xml", "DialNow", "The file [/config/data/dialnow.xml] can't be loaded !"},
        {"dsskey.xml", "memkey.xml", "DssKey", "Can't load the dsskey file [/config/data/dsskey.xml]!"},
        {"doorphonedata.xml", "doorphonedata.xml", "DoorPhone",
         "Can't load the DoorPhone file [/config/data/doorphonedata.xml]!"},
        {"remotebook.xml", "remote_phonebook_list.xml", "RemotePhoneBook", "Fail to load remote phonebook !!"},
    };
    const char kLaughs[] = "<!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                           "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>";
    const char kSystem[] = "<!DOCTYPE d [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>";
    for (const Form& f : forms) {
        const std::string oldPath = std::string("/config/data/") + f.oldFile;
        const std::string newPath = std::string("/config/data/") + f.newFile;
        const std::string root = f.root;
        const std::string body = "<group sGroupName=\"&c;\"><contact sLocalRename=\"&c;&x;\"/></group>"
                                 "<Data Prefix=\"&c;&x;\" DialNowRule=\"&c;\"/><Item Type=\"DTMF\">"
                                 "<ItemData Value=\"&c;&x;\"/></Item><item title=\"&c;&x;\"/>";
        struct Case {
            std::string text;
            bool loads;
        } cases[] = {
            {"<" + root + "><Data Prefix=\"0\"", false},
            {"<Other/>", true},
            {kLaughs + ("<" + root + ">" + body + "</" + root + ">"), true},
            {kSystem + ("<" + root + ">" + body + "</" + root + ">"), true},
        };
        for (const Case& c : cases) {
            const std::string kept = "<kept/>";
            WriteFile(oldPath, c.text);
            if (newPath != oldPath) WriteFile(newPath, kept);
            uint64_t mark = host::Mark();
            bool ok = TranslateV4XDataFiles();
            std::string now = ReadFile(newPath);
            const std::string& before = newPath == oldPath ? c.text : kept;
            if (!c.loads) {
                EXPECT_FALSE(ok) << f.oldFile;
                EXPECT_EQ(before, now) << f.oldFile;
                EXPECT_TRUE(Seen(std::string("log trace 2 \"") + f.trace + "\"", mark)) << f.oldFile;
            } else if (c.text == "<Other/>") {
                EXPECT_FALSE(ok) << f.oldFile;
                EXPECT_EQ(before, now) << f.oldFile;
            } else if (!ok) {
                EXPECT_EQ(before, now) << f.oldFile;
            } else {
                // Converted as literal text: never expanded, nothing from outside.
                EXPECT_EQ(std::string::npos, now.find("aaaaaaaaaa")) << f.oldFile << now;
                EXPECT_EQ(std::string::npos, now.find("root:")) << f.oldFile << now;
            }
        }
        plat_fs::Remove(oldPath.c_str());
        plat_fs::Remove(newPath.c_str());
    }
}

TEST_F(DataFilesTest, MissingOldFilesAreNothingToDo) {
    const char* kept[] = {"contact_list.xml", "contact_group_list.xml", "DialNow.xml", "memkey.xml"};
    for (const char* name : kept) WriteFile(std::string("/config/data/") + name, "<kept/>");
    EXPECT_TRUE(TranslateV4XDataFiles());
    for (const char* name : kept) EXPECT_EQ("<kept/>", ReadFile(std::string("/config/data/") + name)) << name;
    EXPECT_FALSE(plat_fs::Exists("/config/data/DialPlan.xml"));
    EXPECT_FALSE(plat_fs::Exists("/config/data/doorphonedata.xml"));
    // A contact file without contacts replaces nothing either.
    WriteFile(kOldContacts, "<contactData><group sGroupName=\"G\"/></contactData>");
    EXPECT_TRUE(TranslateV4XDataFiles());
    EXPECT_EQ("<kept/>", ReadFile(kContacts));
    EXPECT_EQ("<kept/>", ReadFile(kGroups));
}

TEST_F(DataFilesTest, ASecondRunKeepsWhatTheUserChanged) {
    WriteFile("/config/version.ini", "[SyncConfig]\nbEnableFromOld=1\n");
    WriteFile("/config/user/user.ini", "[PhoneSetting]\nEnLock=0\n");
    WriteFile("/phone/factory/user/user.ini", "[PhoneSetting]\nEnLock=0\n");
    WriteFile(kOldContacts, "<contactData><group sGroupName=\"G\">" + Contact("Ann") + "</group></contactData>");
    WriteFile("/config/data/dsskey.xml", "<DssKey><Item Type=\"N/A\"/></DssKey>");
    host::NoteStimulus();
    ASSERT_EQ(0, RunConfigTranslate("config-translate", "all"));
    ASSERT_NE(std::string::npos, ReadFile(kContacts).find("Ann"));
    WriteFile(kContacts, "<root_contact/>");
    WriteFile("/config/data/memkey.xml", "<dsskey/>");
    host::NoteStimulus();
    EXPECT_EQ(0, RunConfigTranslate("config-translate", "all"));
    EXPECT_EQ("<root_contact/>", ReadFile(kContacts));
    EXPECT_EQ("<dsskey/>", ReadFile("/config/data/memkey.xml"));
}

}  // namespace
