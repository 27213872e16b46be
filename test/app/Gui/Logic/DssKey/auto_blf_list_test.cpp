// The automatic BLF list: members placed on free keys in the configured
// order, the key files and their INI copies rewritten, the placement undone,
// and the keys left to the last call's end while a call exists. Every step is
// checked on the files' bytes.
#include <gtest/gtest.h>

#include <sstream>

#include <pugixml.hpp>

#include "DssKey/AutoBLFList.h"
#include "DssKey/RavoHelper.h"
#include "config/hostcfg.h"
#include "dsskey_test_support.h"
#include "host/device_state.h"
#include "msgdefs/msgdefs.h"
#include "rir/rir_registry.h"

using dsskeytest::BlfListBody;
using dsskeytest::DsskeyTest;
using dsskeytest::KeyItem;
using host::testkit::CountSeen;
using host::testkit::Transcript;

namespace {

const char* const kLines = "/config/data/linekey.xml";
const char* const kModule = "/config/data/ravokey0.xml";

class AutoBlfListTest : public DsskeyTest {
protected:
    void SetUp() override {
        DsskeyTest::SetUp();
        hostcfg::Set("AutoBlfListEnable", 1);
    }
    // The key files written, the modules attached and the keys started.
    void Start(const std::vector<KeyItem>& lines, const std::vector<KeyItem>& module = {}) {
        WriteFile(kLines, dsskeytest::KeyFileText(lines));
        if (!module.empty()) {
            WriteFile(kModule, dsskeytest::KeyFileText(module));
            host::device::AttachRavo({5});
        }
        dsskey_Init();
        host::RunUntilIdle();
    }
    static int Notify(const std::string& body, int lParam = 0, int line = 0) {
        int r = host::Send("app_Dalmor", PHONE_MSG_BLF_LIST_UPDATE, line, lParam, body.c_str(), (int)body.size() + 1,
                           "sip")
                    .value;
        host::RunUntilIdle();
        return r;
    }
    static void ConfigChange(int area) {
        host::Broadcast(BROAD_MSG_CONFIG_CHANGE, area, 0, "setting");
        host::RunUntilIdle();
    }
    // "type:line" of every key node of a file, in order.
    std::string Items(const char* path) const {
        pugi::xml_document doc;
        std::string text = ReadFile(path);
        doc.load_buffer(text.data(), text.size());
        std::ostringstream out;
        pugi::xml_node root = doc.child("dsskey");
        for (pugi::xml_node n = root.child("item"); n; n = n.next_sibling())
            out << (n == root.child("item") ? "" : " ") << n.attribute("type").value() << ":"
                << n.child("itemdata").attribute("line").value();
        return out.str();
    }
    static KeyItem LineItem(int account, const std::string& label = "", int lockType = 0) {
        return Item(DT_LINE, std::to_string(lockType), account, label);
    }
    // The text of a key file before its n-th item.
    static std::string UpToItem(const std::string& text, int n) {
        size_t at = 0;
        for (int i = 0; i <= n && at != std::string::npos; ++i) at = text.find("<item", at + 1);
        return text.substr(0, at);
    }
    static CDssKeyBLFList* Member(int index) { return dynamic_cast<CDssKeyBLFList*>(Key(index)); }
    static std::string ValueOf(int index) { return Member(index) ? Member(index)->GetValue() : "-"; }
};

// Items: line key of account 0 (registered), N/A, line key of account 1
// (registered in the rows that say so), N/A.
TEST_F(AutoBlfListTest, PlacementFollowsTheSequenceTypeAndPassesFullOrBrokenSets) {
    struct Row {
        const char* what;
        int sequence;
        bool withModule;
        bool breakModule;  // the module's file no longer parses at the NOTIFY
        std::vector<std::string> line0, line1;
        const char* lines;   // the line-key file after both lists
        const char* module;  // the module's file after both lists
    } rows[] = {
        {"type 0: free line keys first, line 0 before line 1, then the module", 0, true, false,
         {"3001:A", "3002:B"}, {"4001:C"}, "15:0 39:0 15:1 39:0", "39:1 0:0 0:0"},
        {"type 1: the module first", 1, true, false, {"3001:A", "3002:B"}, {"4001:C"}, "15:0 0:-1 15:1 0:-1",
         "39:0 39:0 39:1"},
        {"more members than free keys: the rest is not shown", 0, false, false, {"3001:A", "3002:B", "3003:C"},
         {"4001:D"}, "15:0 39:0 15:1 39:0", ""},
        {"a module file that does not load passes its members on", 1, true, true, {"3001:A"}, {"4001:C"},
         "15:0 39:0 15:1 39:1", "broken"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Fresh(&r == rows);
        hostcfg::Set("AutoBlfListSequenceType", r.sequence);
        Register(1);
        std::vector<KeyItem> module;
        if (r.withModule) module = {Item(DT_NA, "", 0), Item(DT_NA, "", 0), Item(DT_NA, "", 0)};
        Start({LineItem(0), Item(DT_NA), LineItem(1), Item(DT_NA)}, module);
        if (r.breakModule) WriteFile(kModule, "broken");
        Notify(BlfListBody(true, r.line0), 0, 0);
        Notify(BlfListBody(true, r.line1), 0, 1);
        EXPECT_EQ(r.lines, Items(kLines));
        if (r.breakModule) {
            EXPECT_EQ("broken", ReadFile(kModule));
        } else if (r.withModule) {
            EXPECT_EQ(r.module, Items(kModule));
        }
    }
}

TEST_F(AutoBlfListTest, TheFileAndItsCopyChangeOnlyWhenAnItemDoes) {
    Start({LineItem(0), LineItem(1), Item(DT_NA, "", 0)});
    uint64_t mark = host::Mark();
    Notify(BlfListBody(true, {"3001:Alice:early", "3002:Bob"}));
    EXPECT_EQ("15:0 39:0 39:0", Items(kLines));
    EXPECT_EQ(39, rirGetRegistryInt("/config/user/Dalmor.ini", "memory2", "DKtype", -1));
    EXPECT_EQ(39, rirGetRegistryInt("/config/user/Dalmor.ini", "memory3", "DKtype", -1));
    EXPECT_EQ(15, rirGetRegistryInt("/config/user/Dalmor.ini", "memory1", "DKtype", -1));
    ASSERT_TRUE(Member(1) && Member(2));
    EXPECT_EQ("Alice", Member(1)->GetLabel());
    EXPECT_EQ(CN_BLF_STATUS_RINGING, Member(1)->GetRemoteStatus());
    EXPECT_EQ("3002", ValueOf(2));
    EXPECT_EQ(1, CountSeen("notify * 0xA0041 PHONE_MSG_KEY_STATUS_UPDATE *", mark)) << Transcript(mark);
    std::string file = ReadFile(kLines), ini = ReadFile("/config/user/Dalmor.ini");
    CDssKey* alice = Key(1);

    mark = host::Mark();
    Notify(BlfListBody(false, {"3002:Bob"}));
    EXPECT_EQ(1, CountSeen("log 27 6 \"BlfList:[3002] nochange\"", mark)) << Transcript(mark);
    EXPECT_EQ(file, ReadFile(kLines));
    EXPECT_EQ(ini, ReadFile("/config/user/Dalmor.ini"));

    mark = host::Mark();
    Notify(BlfListBody(false, {"3001:Alice:confirmed"}));
    EXPECT_EQ(CN_BLF_STATUS_TALKING, Member(1)->GetRemoteStatus());
    EXPECT_EQ(alice, Key(1)) << "a status-only change rebuilt the key";
    EXPECT_NE(std::string::npos, LastLamp(mark).find("key=1")) << Transcript(mark);
    EXPECT_EQ(file, ReadFile(kLines));
    EXPECT_EQ(ini, ReadFile("/config/user/Dalmor.ini"));
}

TEST_F(AutoBlfListTest, UnbindingGivesTakenKeysBackAndFreesTheRest) {
    // Keys 1-6 are taken by other functions; 7 is a locked line key of the
    // absent account 3; 8 a BLF-list key the user set up.
    std::vector<KeyItem> lines = {LineItem(0)};
    for (int i = 1; i < 7; ++i) lines.push_back(Item(DT_SPEEDDIAL, "9" + std::to_string(i), 0, "S"));
    lines.push_back(LineItem(3, "Three", 1));
    lines.push_back(Item(DT_BLFLIST, "", 0, "Mine"));
    lines.push_back(Item(DT_NA, "", 0));
    const std::string original = dsskeytest::KeyFileText(lines);
    hostcfg::Set("AutoBlfListEnable", 0);
    Start(lines);
    EXPECT_EQ(original, ReadFile(kLines));

    // The feature off before and after: the user's BLF-list key stays.
    ConfigChange(ST_AUTO_BLF_LIST);
    EXPECT_EQ(original, ReadFile(kLines));

    // Switched on: the user's key is freed (index 8: N/A), then placed again.
    hostcfg::Set("AutoBlfListEnable", 1);
    ConfigChange(ST_AUTO_BLF_LIST);
    Notify(BlfListBody(true, {"3001:A", "3002:B", "3003:C"}));
    EXPECT_EQ("3001", ValueOf(7));
    EXPECT_EQ("3002", ValueOf(8));
    EXPECT_EQ("3003", ValueOf(9));

    // A full list unbinds first: key 9's member is gone and key 9 is N/A
    // as it was; key 7 is its line key again until placed once more.
    Notify(BlfListBody(true, {"3001:A", "3002:B"}));
    EXPECT_EQ("39:0 39:0 0:0", Items(kLines).substr(Items(kLines).size() - 13));
    EXPECT_EQ(DT_NA, Key(9)->GetDsskeyType());

    // Unbind-all of the line: the taken keys come back as they were; the
    // user's key at index 8 (no record: placed before the feature went on)
    // becomes N/A with line -1.
    Notify("", 2);
    DssKeyLogicData seven;
    ASSERT_TRUE(LineKeys()->GetDssKeyAttrib(7, seven));
    EXPECT_EQ(DT_LINE, seven.type);
    EXPECT_EQ(3, seven.line);
    EXPECT_EQ("Three", seven.label);
    EXPECT_EQ(1, seven.lockType);
    std::vector<KeyItem> freed = lines;
    freed[8] = Item(DT_NA, "", -1, "");
    EXPECT_EQ(dsskeytest::KeyFileText(freed), ReadFile(kLines));
}

TEST_F(AutoBlfListTest, SwitchingTheFeatureOffFreesThePlacedKeysOnce) {
    Start({LineItem(0), LineItem(1, "Bob", 0), Item(DT_NA, "", 0), Item(DT_BLFLIST, "", 0)});
    const std::string original = ReadFile(kLines);
    Notify(BlfListBody(true, {"3001:Alice", "3002:Bob", "3003:Carol"}));
    EXPECT_EQ("15:0 39:0 39:0 39:0", Items(kLines));
    hostcfg::Set("AutoBlfListEnable", 0);
    ConfigChange(ST_AUTO_BLF_LIST);
    // Items 1 and 2 as they stood; item 3, a BLF-list key at start-up, is
    // the line key of account 3 that the start-up's unbind made of it.
    EXPECT_EQ("15:0 15:1 0:0 15:3", Items(kLines));
    DssKeyLogicData one;
    ASSERT_TRUE(LineKeys()->GetDssKeyAttrib(1, one));
    EXPECT_EQ("Bob", one.label);
    EXPECT_EQ(0u, CAutoBLFList::GetInstance()->RememberedCount());
    std::string after = ReadFile(kLines);
    ConfigChange(ST_AUTO_BLF_LIST);
    EXPECT_EQ(after, ReadFile(kLines));
    EXPECT_EQ(UpToItem(original, 3), UpToItem(after, 3));
}

TEST_F(AutoBlfListTest, KeysPlacedAfterASilentSwitchOnAreFreedBySwitchingOff) {
    hostcfg::Set("AutoBlfListEnable", 0);
    Start({LineItem(0), Item(DT_NA, "", 0)});
    const std::string original = ReadFile(kLines);
    hostcfg::Set("AutoBlfListEnable", 1);
    Notify(BlfListBody(true, {"3001:Alice"}));
    EXPECT_EQ("15:0 39:0", Items(kLines));
    hostcfg::Set("AutoBlfListEnable", 0);
    ConfigChange(ST_AUTO_BLF_LIST);
    EXPECT_EQ(original, ReadFile(kLines));
}

TEST_F(AutoBlfListTest, ModuleKeysAreFreedToTheirOwnLine) {
    // Found as BLF-list keys at start-up: freed by the start-up unbind.
    Start({LineItem(0), Item(DT_BLFLIST, "", 0, "x"), Item(DT_NA), Item(DT_NA), Item(DT_NA), Item(DT_NA), Item(DT_NA),
           Item(DT_NA), Item(DT_BLFLIST, "7", 0, "y")},
          {Item(DT_NA, "", 0), Item(DT_BLFLIST, "3001", 0, "Alice")});
    EXPECT_EQ("15:0 15:1 0:-1 0:-1 0:-1 0:-1 0:-1 0:-1 0:-1", Items(kLines));
    EXPECT_EQ(dsskeytest::KeyFileText({Item(DT_NA, "", 0), Item(DT_NA, "", 2, "")}), ReadFile(kModule));
    EXPECT_EQ(0, rirGetRegistryInt("/config/user/Ulmo52_00000000000001.cfg", "Key1", "DKtype", -1));
}

TEST_F(AutoBlfListTest, AFullListDuringACallWaitsForTheLastCallToEnd) {
    Start({LineItem(0), Item(DT_NA, "", 0), Item(DT_NA, "", 0), Item(DT_NA, "", 0)});
    Notify(BlfListBody(true, {"3001:Alice", "3002:Bob"}));
    EXPECT_EQ("15:0 39:0 39:0 0:0", Items(kLines));
    const std::string placed = ReadFile(kLines);
    int session = Talking(7);
    ASSERT_GE(session, 0);
    Notify(BlfListBody(true, {"3003:Carol", "3001:Alice", "3004:Dan"}));
    // In place only: the file stays, the keys show the list in order.
    EXPECT_EQ(placed, ReadFile(kLines));
    EXPECT_EQ("3003", ValueOf(1));
    EXPECT_EQ("3001", ValueOf(2));
    EXPECT_EQ(DT_NA, Key(3)->GetDsskeyType());
    EXPECT_TRUE(dsskey_IsNeedUpdateBlfList());
    EXPECT_TRUE(CAutoBLFList::GetInstance()->IsNeedUnbound());

    uint64_t mark = host::Mark();
    talkLogic_ExitSession(7);
    host::Advance(100);
    EXPECT_EQ(0, Sessions());
    EXPECT_FALSE(CAutoBLFList::GetInstance()->IsNeedUnbound());
    EXPECT_EQ("15:0 39:0 39:0 39:0", Items(kLines)) << Transcript(mark);
    EXPECT_EQ("3003", ValueOf(1));
    EXPECT_EQ("3001", ValueOf(2));
    EXPECT_EQ("3004", ValueOf(3));
}

TEST_F(AutoBlfListTest, TheWalkCountsKeysAsTheLoaderDoes) {
    // A comment is not a key; a node of another name is.
    const std::string text =
        "<?xml version=\"1.0\"?>\n<dsskey>\n\t<item type=\"15\">\n\t\t<itemdata value=\"0\" line=\"0\" />\n\t</item>\n"
        "\t<!-- the second page -->\n\t<other type=\"0\" />\n\t<item type=\"0\">\n\t\t<itemdata line=\"0\" />\n\t</item>\n"
        "</dsskey>\n";
    WriteFile(kLines, text);
    dsskey_Init();
    host::RunUntilIdle();
    ASSERT_EQ(3, LineKeys()->GetAllDsskeyNum());
    Notify(BlfListBody(true, {"3001:Alice", "3002:Bob"}));
    EXPECT_EQ("3001", ValueOf(1));
    EXPECT_EQ("3002", ValueOf(2));
    std::string saved = ReadFile(kLines);
    EXPECT_NE(std::string::npos, saved.find("<!-- the second page -->")) << saved;
    EXPECT_NE(std::string::npos, saved.find("<other type=\"39\">")) << saved;
    EXPECT_EQ("15:0 39:0 39:0", Items(kLines)) << saved;
    // The keys the loader builds from the rewritten file are the placed ones.
    Manager()->RefeshDssKeyCache(DMT_LINEKEY_MODULE, -1);
    EXPECT_EQ(DT_BLFLIST, Key(1)->GetDsskeyType());
    EXPECT_EQ(DT_BLFLIST, Key(2)->GetDsskeyType());
}

}  // namespace
