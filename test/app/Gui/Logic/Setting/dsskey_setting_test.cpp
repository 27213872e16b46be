// The key settings page over the real DSS keys: what it writes is read back
// through the key manager after the posted reload.
#include <string>
#include <vector>

#include "DssKeySettingController.h"
#include "dsskey_test_support.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_fs.h"

using host::testkit::CountSeen;
using host::testkit::Seen;
using NS_SETTING::CDssKeyController;

namespace {

// Drives the key settings controller against a started set of DSS keys and checks each result from
// several sides. A test saves a DssKeyData by key number or by click action, then looks at the XML
// key file, the ini copy of the key and the messages logged since a mark. The reload is posted, so
// host::RunUntilIdle has to run between a save and a dsskey_GetDataForUI call that should see it.
// Key numbers count from 0, while the ini sections count from 1.
const char* kMem = "/config/data/memkey.xml";
const char* kLines = "/config/data/linekey.xml";
const char* kDalmor = "/config/user/Dalmor.ini";

class DssKeySettingTest : public dsskeytest::StartedDsskeyTest {
protected:
    void TearDown() override {
        // The controller is a singleton, so it is released before the base fixture takes down the
        // keys it works on; otherwise its state would carry into the next test.
        CDssKeyController::ReleaseInstance();
        StartedDsskeyTest::TearDown();
    }
    static CDssKeyController* Page() { return CDssKeyController::GetInstance(); }
    // Fields without a parameter, such as label, extension, index and lockType, keep the
    // DssKeyData defaults, and tests that need them set them afterwards.
    static DssKeyData Key(int type, const std::string& value = "", int line = 0, int keyEvent = 0) {
        DssKeyData d;
        d.type = type;
        d.keyEvent = keyEvent;
        d.value = value;
        d.line = line;
        return d;
    }
    // Key i gets the value 1000 + i, so a value read back tells which slot it came from: "1029"
    // can only be key 29.
    std::vector<dsskeytest::KeyItem> Items(int n) {
        std::vector<dsskeytest::KeyItem> items;
        for (int i = 0; i < n; ++i) items.push_back(Item(13, std::to_string(1000 + i), 0, "k" + std::to_string(i)));
        return items;
    }
    bool Exists(const char* path) const { return plat_fs::Exists(path); }
};

TEST_F(DssKeySettingTest, EveryNamedEntryRoundTripsThroughTheKeyFile) {
    hostcfg::Set("BSFTActive", 1);
    LoadLines(Items(2));
    struct Entry {
        int type, keyEvent;
    };
    std::vector<Entry> entries;
    // Types here are positions in the page's list, not stored numbers. Type 1 is left out because
    // it stands for the key events added below, and 8 because it has no stored type, which the end
    // of this test covers.
    for (int i = 0; i <= 16; ++i)
        if (i != 1 && i != 8) entries.push_back({i, 0});
    for (int e = 0; e < 28; ++e) entries.push_back({1, e});
    for (const Entry& e : entries) {
        DssKeyData data = Key(e.type, "2001", 0, e.keyEvent);
        // Every entry overwrites line key 1, so each pass also changes the key from the type of
        // the pass before.
        ASSERT_TRUE(Page()->SetDssKeyDataById(data, 1, DMT_LINEKEY_MODULE, -1)) << e.type << "/" << e.keyEvent;
        // The flag picks the list that the index is looked up in: true for key events, false for
        // plain types.
        const std::string name = Page()->GetDssKeyNameByType(e.type == 1 ? e.keyEvent : e.type, e.type == 1);
        // The name leads to the number kept in the file, which differs from the list position;
        // list type 2, for example, is stored as 13.
        const int written = Page()->GetDssKeyType(name);
        EXPECT_NE(std::string::npos, ReadFile(kLines).find("<item type=\"" + std::to_string(written) + "\"")) << name;
        host::RunUntilIdle();
        DssKeyLogicData logic;
        ASSERT_TRUE(dsskey_GetDataForUI(DMT_LINEKEY_MODULE, 1, logic, -1));
        // The DSS keys themselves drop Redial and PublicHold keys to N/A.
        if (written == DT_REDIAL || written == DT_PUBLICHOLD) continue;
        // Starts at -2 because -1 is a real answer, the one for an unknown type; an output left
        // untouched therefore still fails the check.
        int listIndex = -2;
        bool isEvent = Page()->MapDssKeyTypeToUI((int)logic.type, listIndex);
        EXPECT_EQ(e.type == 1, isEvent) << name << " stored " << (int)logic.type;
        EXPECT_EQ(e.type == 1 ? e.keyEvent : e.type, listIndex) << name;
    }

    int listIndex = 0;
    // An unknown stored type returns true with index -1, so the result alone does not prove that a
    // key event was found.
    EXPECT_TRUE(Page()->MapDssKeyTypeToUI(21, listIndex));
    EXPECT_EQ(-1, listIndex);
    EXPECT_TRUE(Page()->MapDssKeyTypeToUI(99, listIndex));
    EXPECT_EQ(-1, listIndex);
    EXPECT_EQ(0, Page()->GetDssKeyType("ShareLine"));
    EXPECT_EQ(19, Page()->GetDssKeyType("PublicHold"));

    // "ShareLine" has no type to write: the key stays what it was.
    ASSERT_TRUE(Page()->SetDssKeyDataById(Key(2, "3003"), 1, DMT_LINEKEY_MODULE, -1));
    const std::string before = ReadFile(kLines);
    // The result is not checked here; what counts is that the file keeps the bytes of the type 2
    // key saved just before.
    Page()->SetDssKeyDataById(Key(8, "x"), 1, DMT_LINEKEY_MODULE, -1);
    EXPECT_EQ(before, ReadFile(kLines));
}

TEST_F(DssKeySettingTest, TheWriterAsGoldenFiles) {
    WriteFile(kMem, dsskeytest::KeyFileText(Items(3)));
    const std::string head = ReadFile(kMem);
    DssKeyData data = Key(2, "2001", 1);
    data.label = "Bob";
    data.extension = "7";
    data.index = 3;
    // The file holds keys 0 to 2. Saving key 5 fills 3 and 4 with empty items and appends the new
    // key last, which is why the search text runs up to the closing tag.
    ASSERT_TRUE(Page()->SetDssKeyDataById(data, 5, DMT_MEMKEY_MODULE, -1));
    const std::string grown = ReadFile(kMem);
    const std::string key5 = "\t<item type=\"13\">\n\t\t<itemdata value=\"2001\" extension=\"7\" label=\"Bob\" "
                             "selectedindex=\"3\" line=\"1\" />\n\t</item>\n";
    EXPECT_NE(std::string::npos, grown.find("\t<item />\n\t<item />\n" + key5 + "</dsskey>")) << grown;

    // An index of -1 drops the selectedindex attribute altogether instead of writing -1.
    data.index = -1;
    ASSERT_TRUE(Page()->SetDssKeyDataById(data, 5, DMT_MEMKEY_MODULE, -1));
    EXPECT_NE(std::string::npos, ReadFile(kMem).find("<itemdata value=\"2001\" extension=\"7\" label=\"Bob\" line=\"1\" />"))
        << ReadFile(kMem);

    // For list type 4 the value attribute carries the lock type, so "ignored" is lost and "2" is
    // written, under stored type 15.
    DssKeyData line = Key(4, "ignored", 0);
    line.lockType = 2;
    ASSERT_TRUE(Page()->SetDssKeyDataById(line, 5, DMT_MEMKEY_MODULE, -1));
    EXPECT_NE(std::string::npos, ReadFile(kMem).find("<item type=\"15\">\n\t\t<itemdata value=\"2\" extension=\"\" label=\"\" line=\"0\" />"))
        << ReadFile(kMem);

    // Type 0 writes an item with no itemdata but keeps its place, so the keys around it do not
    // shift.
    ASSERT_TRUE(Page()->SetDssKeyDataById(Key(0), 5, DMT_MEMKEY_MODULE, -1));
    EXPECT_NE(std::string::npos, ReadFile(kMem).find("\t<item />\n\t<item />\n\t<item type=\"0\" />\n</dsskey>"))
        << ReadFile(kMem);
    // Key 5 is section memory6. The default of -1 tells a stored 0 from a missing entry.
    EXPECT_EQ(0, rirGetProfileInt(kDalmor, "memory6", "DKtype", -1));

    // A key file that is not there is never created, nor anything told.
    uint64_t mark = host::Mark();
    EXPECT_FALSE(Page()->SetDssKeyDataById(data, 0, DMT_RAVO38_MODULE, 0));
    EXPECT_FALSE(Exists("/config/data/ravokey0.xml"));
    EXPECT_EQ(0, CountSeen("post * 0x10007 *", mark)) << host::testkit::Transcript(mark);
}

TEST_F(DssKeySettingTest, TargetsAndMessages) {
    struct Row {
        int set, key, module;
        const char* xml;
        const char* ini;
        const char* section;
        const char* post;  // the post to "app_Dalmor"
        int item;          // the broadcast's lParam
    };
    // The two payload bytes hold the key number plus one, low byte first: key 0 gives 0100 and key
    // 7 gives 0800.
    const Row rows[] = {
        {DMT_LINEKEY_MODULE, 0, -1, kLines, kDalmor, "memory1", "post *->app_Dalmor 0x10007 * w=2 l=0 size=2 hex=0100", 0},
        {DMT_MEMKEY_MODULE, 0, -1, kMem, kDalmor, "memory1", "post *->app_Dalmor 0x10007 * w=2 l=1 size=2 hex=0100", 0},
        {DMT_RAVO38_MODULE, 7, 1, "/config/data/ravokey1.xml", "/config/user/Ulmo52_00000000000002.cfg", "Key7",
         "post *->app_Dalmor 0x10007 * w=25 l=1 size=2 hex=0800", 77},
    };
    for (const Row& r : rows) {
        WriteFile(r.xml, dsskeytest::KeyFileText(Items(8)));
        // The ini file must exist, or the save would copy the whole set. Rewriting it for each row
        // also removes the memory1 section that the line key row leaves for the memory key row.
        WriteFile(kDalmor, "[memory9]\nDKtype=1\n");
        uint64_t mark = host::Mark();
        ASSERT_TRUE(Page()->SetDssKeyDataById(Key(2, "55" + std::to_string(r.key), 2), r.key, r.set, r.module)) << r.xml;
        EXPECT_NE(std::string::npos, ReadFile(r.xml).find("value=\"55" + std::to_string(r.key) + "\"")) << r.xml;
        EXPECT_EQ(13, rirGetProfileInt(r.ini, r.section, "DKtype", -1)) << r.xml;
        char buf[32];
        rirGetProfileString(r.ini, r.section, "Line", buf, sizeof buf, "");
        EXPECT_STREQ("2", buf) << r.xml;
        EXPECT_TRUE(Seen(r.post, mark)) << r.xml << "\n" << host::testkit::Transcript(mark);
        EXPECT_TRUE(Seen("broadcast * 0x10007 * w=10 l=" + std::to_string(r.item) + "*", mark))
            << host::testkit::Transcript(mark);
        // Delivers this row's posts before the next row replaces the files they refer to.
        host::RunUntilIdle();
    }
    // Without Dalmor.ini every item of the set is copied.
    plat_fs::Remove(kDalmor);
    WriteFile(kMem, dsskeytest::KeyFileText(Items(3)));
    // Changes the middle one of three keys, so the copy has to show 13, 0, 13: the new type in
    // memory2 and the file's own keys on both sides.
    ASSERT_TRUE(Page()->SetDssKeyDataById(Key(0), 1, DMT_MEMKEY_MODULE, -1));
    EXPECT_EQ(13, rirGetProfileInt(kDalmor, "memory1", "DKtype", -1));
    EXPECT_EQ(0, rirGetProfileInt(kDalmor, "memory2", "DKtype", -1));
    EXPECT_EQ(13, rirGetProfileInt(kDalmor, "memory3", "DKtype", -1));
    host::RunUntilIdle();
    DssKeyLogicData logic;
    EXPECT_TRUE(dsskey_GetDataForUI(DMT_MEMKEY_MODULE, 2, logic, -1));
    EXPECT_EQ("1002", logic.value);
}

TEST_F(DssKeySettingTest, FailuresAndRefusalsChangeNothing) {
    WriteFile(kMem, dsskeytest::KeyFileText(Items(3)));
    WriteFile(kDalmor, "[memory1]\nDKtype=13\nValue=1000\nLine=0\n");
    const std::string xml = ReadFile(kMem), ini = ReadFile(kDalmor);
    uint64_t mark = host::Mark();
    // Makes the rename onto the memory key file fail, so the save stops at its last step and both
    // the old XML and its ini copy must survive.
    hostfs::FailNext(hostfs::Fault::Rename, "memkey");
    EXPECT_FALSE(Page()->SetDssKeyDataById(Key(2, "9"), 0, DMT_MEMKEY_MODULE, -1));
    WriteFile(kLines, dsskeytest::KeyFileText(Items(30)));
    const std::string lines = ReadFile(kLines);
    // The file has 30 keys, and a save past its end would normally grow it; 64, 255 and 300 are
    // refused instead of padded.
    EXPECT_FALSE(Page()->SetDssKeyDataById(Key(2, "9"), 64, DMT_LINEKEY_MODULE, -1));
    EXPECT_FALSE(Page()->SetDssKeyDataById(Key(2, "9"), 300, DMT_LINEKEY_MODULE, -1));
    EXPECT_FALSE(Page()->SetDssKeyDataById(Key(2, "9"), 255, DMT_LINEKEY_MODULE, -1));
    EXPECT_FALSE(Page()->SetDssKeyDataById(Key(2, "9"), 0, DMT_RAVO38_MODULE, 6));
    EXPECT_EQ(xml, ReadFile(kMem));
    EXPECT_EQ(ini, ReadFile(kDalmor));
    EXPECT_EQ(lines, ReadFile(kLines));
    // The leading wildcard takes in posts as well as broadcasts.
    EXPECT_EQ(0, CountSeen("* 0x10007 *", mark)) << host::testkit::Transcript(mark);
}

TEST_F(DssKeySettingTest, LockedLineKeysSpreadOnlyFromTheFirstPage) {
    LoadLines(Items(30));
    DssKeyData locked = Key(4, "", 0);
    locked.lockType = 2;
    locked.index = 0;
    // The number at the end of the action text is the key number, counted from 0 as in the calls
    // by id.
    Page()->SetDssKeyDataByClickAction(locked, "OpenPage(line_key_item_3)", -1);
    host::RunUntilIdle();
    // Copies of a first-page key lie 9 apart: 3, 3 + 9 = 12 and 3 + 18 = 21.
    for (int k : {3, 12, 21}) {
        DssKeyLogicData logic;
        ASSERT_TRUE(dsskey_GetDataForUI(DMT_LINEKEY_MODULE, k, logic, -1));
        EXPECT_EQ(DT_LINE, logic.type) << k;
    }
    // A key past the first page has no copies: key 29 stays as it was.
    Page()->SetDssKeyDataByClickAction(locked, "OpenPage(line_key_item_11)", -1);
    host::RunUntilIdle();
    DssKeyLogicData logic;
    // Key 29 is 11 + 18, where a copy of key 11 would land if it were spread like key 3.
    ASSERT_TRUE(dsskey_GetDataForUI(DMT_LINEKEY_MODULE, 29, logic, -1));
    EXPECT_EQ(DT_SPEEDDIAL, logic.type);
    EXPECT_EQ("1029", logic.value);

    // Key 3 no longer locked: its copies become N/A.
    Page()->SetDssKeyDataByClickAction(Key(5, "200"), "OpenPage(line_key_item_3)", -1);
    host::RunUntilIdle();
    // The copies are cleared, not given back the 1012 and 1021 they held before key 3 was locked.
    ASSERT_TRUE(dsskey_GetDataForUI(DMT_LINEKEY_MODULE, 12, logic, -1));
    EXPECT_EQ(DT_NA, logic.type);
    ASSERT_TRUE(dsskey_GetDataForUI(DMT_LINEKEY_MODULE, 21, logic, -1));
    EXPECT_EQ(DT_NA, logic.type);
}

TEST_F(DssKeySettingTest, ASaveOfWhatIsStoredWritesNothing) {
    LoadLines(Items(3));
    DssKeyData stored;
    ASSERT_TRUE(Page()->GetDssKeyDataById(&stored, 1, DMT_LINEKEY_MODULE, -1));
    // Reading turns the stored 13 back into list type 2, so the record can be passed straight to a
    // save.
    EXPECT_EQ(2, stored.type);
    EXPECT_EQ("1001", stored.value);
    // A lock type means nothing for a type 2 key, so a different one must not count as a change.
    stored.lockType += 7;
    const std::string before = ReadFile(kLines);
    uint64_t mark = host::Mark();
    Page()->SetDssKeyDataByClickAction(stored, "OpenPage(line_key_item_1)", -1);
    EXPECT_EQ(before, ReadFile(kLines));
    EXPECT_EQ(0, CountSeen("* 0x10007 *", mark)) << host::testkit::Transcript(mark);
    DssKeyData none;
    EXPECT_FALSE(Page()->GetDssKeyDataByClickAction(&none, "OpenPage(nothing)", -1));
}

}  // namespace
