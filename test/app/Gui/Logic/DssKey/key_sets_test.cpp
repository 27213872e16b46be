// Key addresses and records, key files, pages, INI copies and the reload of
// one key.
#include <gtest/gtest.h>

#include "config/config_parser.h"
#include "dsskey_test_support.h"
#include "host/gui_state.h"
#include "records.h"
#include "rir/rir_registry.h"

using dsskeytest::DsskeyTest;
using dsskeytest::KeyItem;
using host::testkit::CountSeen;
using host::testkit::Transcript;

namespace {

// Pins the bit layout of an address: the module type sits in the top byte, the key index in the
// low six bits and the module index from bit 6 up. In 0x26000087 the top byte is 38, and 0x87 is 2
// * 64 + 7, so module 2 and key 7. An index of -1 fills its bits with ones, as in 0x00FFFFC3.
TEST(DsskeyAddressTest, PacksAndReadsBackAsATable) {
    struct Row {
        DSSKEYINFO address;
        unsigned raw;
        int type, key, ravo, absolute;
        bool valid;
    } rows[] = {
        {DSSKEYINFO(DMT_LINEKEY_MODULE, 3, -1), 0x00FFFFC3u, 0, 3, -1, 3, true},
        {DSSKEYINFO(DMT_MEMKEY_MODULE, 5, -1), 0x01FFFFC5u, 1, 5, -1, 5, true},
        {DSSKEYINFO(DMT_RAVO38_MODULE, 7, 2), 0x26000087u, 38, 7, 2, 117, true},
        {DSSKEYINFO(), 0xFF000000u, 255, 0, -1, 0, false},
        {DSSKEYINFO(35), 35u, 0, 35, -1, 35, true},
        {DSSKEYINFO(DMT_NON, 63, -1), 0xFFFFFFFFu, 255, 63, -1, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.raw);
        EXPECT_EQ(r.raw, (unsigned)(int)r.address);
        EXPECT_EQ(r.type, r.address.ModuleType());
        EXPECT_EQ(r.key, r.address.KeyIndex());
        // The line, memory and DMT_NON rows read back -1 even where the stored index bits are
        // zero, as in 35 and 0xFF000000. The reader therefore has to go by the module type and not
        // by the bits alone.
        EXPECT_EQ(r.ravo, r.address.RavoIndex());
        // For line and memory keys this equals the key index, while key 7 of module 2 gives 117.
        // Type 255 gives 0 whatever its key, so 0 alone does not tell an invalid address from key
        // 0.
        EXPECT_EQ(r.absolute, r.address.GetAbsoluteIndex());
        EXPECT_EQ(r.valid, r.address.valid());
    }
    EXPECT_TRUE(DSSKEYINFO::IsRavoModule(DMT_RAVO40_MODULE));
    EXPECT_FALSE(DSSKEYINFO::IsRavoModule(DMT_MEMKEY_MODULE));
}

TEST(DsskeyAddressTest, TheNameTableIsExactAndTheClearedRecordEmpty) {
    EXPECT_EQ(DT_BLFLIST, CDssKeyManager::GetDssKeyType("BLFList"));
    EXPECT_EQ(DT_MEET_ME, CDssKeyManager::GetDssKeyType("Meet-me"));
    EXPECT_EQ(DT_FAVORITES, CDssKeyManager::GetDssKeyType("Directories"));
    // The lookup is case-sensitive, and an unknown or empty name gives DT_NA.
    EXPECT_EQ(DT_NA, CDssKeyManager::GetDssKeyType("blflist"));
    EXPECT_EQ(DT_NA, CDssKeyManager::GetDssKeyType(""));
    // The sweep starts below zero and runs past the accepted types. Accepting one more type or
    // dropping one changes the sum, so 42 has to move with such a change.
    int valid = 0;
    for (int t = -1; t <= 70; ++t) valid += CDssKeyModule::IsValidDsskeyType((DssKey_Type)t) ? 1 : 0;
    EXPECT_EQ(42, valid);
    EXPECT_FALSE(CDssKeyModule::IsValidDsskeyType(DT_KEYGUARD));
    EXPECT_FALSE(CDssKeyModule::IsValidDsskeyType(DT_RETRIEVE_PARK));

    // The record is dirtied first, so that clear() has a type, a status list and an address to
    // undo. Indices go back to -1 because 0 is a real key and line; the lock type goes back to 0.
    DssKeyLogicData d;
    d.type = DT_LINE;
    d.lineStatuses.push_back(45);
    d.keyInfo = DSSKEYINFO(DMT_LINEKEY_MODULE, 1, -1);
    d.clear();
    EXPECT_EQ(-1, (int)d.type);
    EXPECT_EQ(DMT_NON, d.moduleType);
    EXPECT_EQ(-1, d.keyIndex);
    EXPECT_EQ(-1, d.line);
    EXPECT_EQ(-1, d.selectedIndex);
    EXPECT_EQ(0, d.lockType);
    EXPECT_EQ(0, d.lineStatuses.size());
    EXPECT_FALSE(d.keyInfo.valid());
}

// Keeps the items on one line with no white space added between them, so a newline followed by a
// tab in the reader's output can come from its own rewriting.
std::string File(const std::string& items) { return "<?xml version=\"1.0\"?>\n<dsskey>" + items + "</dsskey>\n"; }

// The buffer-in reader: contents -> records and the corrected file.
TEST(DsskeyFileTest, CorrectionsAsATable) {
    // The key field picks the record to look at, and an empty fileHas skips the search in the
    // corrected text. Rejected types fall to type 0 with line -1 and an empty value.
    struct Row {
        const char* name;
        const char* items;
        int key;
        bool bsft;
        bool changed;
        int type, line;
        const char* value;
        const char* fileHas;  // in the corrected file
    } rows[] = {
        {"shared line becomes a line key on line + 1", "<item type=\"21\"><itemdata value=\"0\" line=\"2\"/></item>", 0,
         false, true, 15, 3, "0", "type=\"15\""},
        {"a lock beyond key 3 is lifted, the account kept",
         "<item/><item/><item/><item/><item/><item type=\"15\"><itemdata value=\"2\" line=\"1\"/></item>", 5, false,
         true, 15, 1, "0", "value=\"0\" line=\"1\""},
        {"a lock on key 2 stays", "<item/><item/><item type=\"15\"><itemdata value=\"2\" line=\"1\"/></item>", 2, false,
         false, 15, 1, "2", ""},
        {"BroadSoft group without BroadSoft", "<item type=\"46\"><itemdata value=\"g\" line=\"4\"/></item>", 0, false,
         true, 0, -1, "", "line=\"-1\""},
        {"the same with BroadSoft", "<item type=\"46\"><itemdata value=\"g\" line=\"4\"/></item>", 0, true, false, 46,
         4, "g", ""},
        {"44 with BroadSoft stays", "<item type=\"44\"><itemdata value=\"g\" line=\"4\"/></item>", 0, true, false, 44,
         4, "g", ""},
        {"44 without BroadSoft", "<item type=\"44\"><itemdata value=\"g\" line=\"4\"/></item>", 0, false, true, 0, -1,
         "", ""},
        {"redial", "<item type=\"6\"><itemdata value=\"1\" line=\"0\"/></item>", 0, false, true, 0, -1, "", ""},
        {"beyond the table", "<item type=\"66\"><itemdata value=\"1\" line=\"0\"/></item>", 0, false, true, 0, -1, "",
         ""},
        {"negative", "<item type=\"-3\"><itemdata value=\"1\" line=\"0\"/></item>", 0, false, true, 0, -1, "", ""},
        {"a leading decimal and a missing line", "<item type=\"13abc\"><itemdata value=\"7\"/></item>", 0, false,
         false, 13, 0, "7", ""},
        {"no itemdata keeps the line at -1", "<item type=\"13\"/>", 0, false, false, 13, -1, "", ""},
        {"another name counts as a key", "<item type=\"13\"/><other type=\"15\"><itemdata value=\"0\" line=\"1\"/></other>",
         1, false, false, 15, 1, "0", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string text = File(r.items);
        KeyFileContent out;
        ReadKeyFile(text.data(), text.size(), DMT_LINEKEY_MODULE, -1, r.bsft, out);
        ASSERT_TRUE(out.parsed);
        // Ends the test before the index below could run past the records.
        ASSERT_LT(r.key, (int)out.records.size());
        const DssKeyLogicData& rec = out.records[r.key];
        EXPECT_EQ(r.changed, out.changed);
        EXPECT_EQ(r.type, (int)rec.type);
        EXPECT_EQ(r.line, rec.line);
        EXPECT_EQ(r.value, rec.value);
        // The key index is the element's position in the file. In the last row an element with
        // another name still takes index 1.
        EXPECT_EQ(r.key, rec.keyIndex);
        if (*r.fileHas) {
            EXPECT_NE(std::string::npos, out.text.find(r.fileHas)) << out.text;
        }
        if (r.changed) {
            EXPECT_NE(std::string::npos, out.text.find("\n\t<item")) << "tab indent";
        }
    }
    // A memory key may not be locked either.
    std::string mem = File("<item/><item/><item type=\"15\"><itemdata value=\"2\" line=\"1\"/></item>");
    // The table above keeps the same lock on key 2 of the line keys, so the outcome here depends
    // on the module type passed in, not on the items.
    KeyFileContent out;
    ReadKeyFile(mem.data(), mem.size(), DMT_MEMKEY_MODULE, -1, false, out);
    EXPECT_TRUE(out.changed);
    EXPECT_EQ(0, out.records[2].lockType);
}

class DsskeyFileLoadTest : public DsskeyTest {};

TEST_F(DsskeyFileLoadTest, TheUsersFileIsWrittenOnlyForACorrection) {
    // No correction: the file stays byte for byte (no indent of its own).
    std::string plain = File("<item type=\"15\"><itemdata value=\"0\" line=\"0\"/></item>");
    LoadLines(plain);
    EXPECT_EQ(plain, ReadFile("/config/data/linekey.xml"));
    EXPECT_TRUE(Line(0));

    // A file that does not parse is left alone and loads nothing.
    std::string broken = "<dsskey><item type=\"66\"><itemdata value=\"0\"";
    // The cut-off text holds type 66, which would be corrected in a file that parses. Finding it
    // unchanged shows that a failed parse saves no correction.
    CDssKeyModule* lines = LoadLines(broken);
    EXPECT_EQ(broken, ReadFile("/config/data/linekey.xml"));
    EXPECT_EQ(0, lines->GetAllDsskeyNum());
    EXPECT_FALSE(Key(0));

    // 65 items: 64 keys, and the 65th neither loaded nor the file rewritten for it.
    std::string many;
    for (int i = 0; i < 64; ++i) many += "<item type=\"13\"><itemdata value=\"1\" line=\"0\"/></item>";
    // Type 66 in the last item is a bait: among the first 64 it would be corrected and the file
    // rewritten. An unchanged file shows that reading stops before it.
    std::string big = File(many + "<item type=\"66\"/>");
    lines = LoadLines(big);
    EXPECT_EQ(64, lines->GetAllDsskeyNum());
    EXPECT_EQ(big, ReadFile("/config/data/linekey.xml"));
    // The last usable index is 63, which is also the largest value that the six key bits of an
    // address can hold.
    EXPECT_FALSE(lines->ReloadDssKeyAttrib(64));
    EXPECT_TRUE(lines->ReloadDssKeyAttrib(63));
}

TEST_F(DsskeyFileLoadTest, PagesLocksAndFloatsAsATable) {
    struct Row {
        const char* name;
        int beyondType;  // type of record 11
        int page;        // QueryDsskeyLocalPage(9)
        int perPage;
    } rows[] = {{"a key beyond the first page", 13, 2, 9}, {"nothing beyond it", 0, 1, 10}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<KeyItem> items(27);
        // Record 11 lies beyond a first page of ten. If it is in use, the page size drops from 10
        // to 9 and key 9 moves to the second page: 9 / 9 + 1 = 2. If it is empty, key 9 stays on
        // page 1, as 9 / 10 is 0. Pages count from 1.
        items[11].type = r.beyondType;
        CDssKeyModule* lines = LoadLines(items);
        lines->SetPerPageCount(10);
        EXPECT_EQ(r.perPage, lines->GetPerPageCount());
        EXPECT_EQ(r.page, lines->QueryDsskeyLocalPage(9, nullptr));
    }
    // There are 27 records, so 26 is the last index with a page; an index outside gives -1.
    EXPECT_EQ(-1, LineKeys()->QueryDsskeyLocalPage(-1, nullptr));
    EXPECT_EQ(-1, LineKeys()->QueryDsskeyLocalPage(27, nullptr));

    // Page size 9, a lock at 9 and a float at 18: the locked key of each column.
    // A file locks only keys 0 to 3, so the lock comes as the automatic
    // placement writes records.
    std::vector<KeyItem> items(27);
    // Keys 0, 9 and 18 share a column at nine keys a page. Record 11 is set to bring the page size
    // down to 9; without it the columns would fall elsewhere.
    items[0] = Item(15, "0", 0);
    items[18] = Item(15, "1", 0);
    items[11] = Item(13, "1");
    CDssKeyModule* lines = LoadLines(items);
    DssKeyLogicData locked;
    locked.type = DT_LINE;
    locked.lockType = 2;
    locked.line = 0;
    // Changes the record directly and so passes by the file reader, which would lift a lock on key
    // 9.
    ASSERT_TRUE(lines->ModifyDsskey(DSSKEYINFO(DMT_LINEKEY_MODULE, 9, -1), locked));
    lines->SetPerPageCount(10);
    ASSERT_EQ(9, lines->GetPerPageCount());
    // A start value that none of the queries is expected to give, so an output left unwritten is
    // noticed.
    int lock = -5;
    // Keys 18 and 0 both find the locked key 9 of their column, yet the output differs: 1 from key
    // 18 and 0 from key 0. Callers that pass no pointer still get the key.
    EXPECT_EQ(9, lines->QueryLockDssKey(18, &lock));
    EXPECT_EQ(1, lock);
    EXPECT_EQ(9, lines->QueryLockDssKey(0, &lock));
    EXPECT_EQ(0, lock);
    EXPECT_EQ(-1, lines->QueryLockDssKey(1, nullptr)) << "no lock in that column";
    EXPECT_EQ(3, lines->QueryIsFloatDssKey(18, &lock));
    EXPECT_EQ(-1, lines->QueryIsFloatDssKey(9, nullptr));
    EXPECT_EQ(18, lines->GetMaxVaildDsskeyIndex());
    // Keys 0, 11 and 18 come from the file and key 9 from the direct change, which makes four.
    EXPECT_EQ(4, lines->GetValidDssKeyNum());
}

TEST_F(DsskeyFileLoadTest, IniCopiesOfLineKeysAndOfAModule) {
    LoadLines({Item(15, "0", 1), Item(13, "2000", 0)});
    Manager()->CopyXMLConfigToINI(DMT_LINEKEY_MODULE, -1);
    // Sections for line keys count from 1, so key 0 is memory1. The default -9 is no expected
    // value, so a missing entry fails the check and cannot pass for a stored one.
    EXPECT_EQ(15, rirGetProfileInt("/config/user/Dalmor.ini", "memory1", "DKtype", -9));
    EXPECT_EQ(13, rirGetProfileInt("/config/user/Dalmor.ini", "memory2", "DKtype", -9));
    EXPECT_EQ(2000, rirGetProfileInt("/config/user/Dalmor.ini", "memory2", "Value", -9));
    EXPECT_EQ(1, rirGetProfileInt("/config/user/Dalmor.ini", "memory1", "Line", -9));

    EXPECT_EQ("/config/data/ravokey0.xml", Manager()->GetConfigFilePath(DMT_RAVO38_MODULE, 0));
    EXPECT_EQ("", Manager()->GetConfigFilePath(DMT_RAVO38_MODULE, -1));
    EXPECT_EQ("", Manager()->GetConfigFilePath((DSSKEY_MODULE_TYPE)7, 0));
    // The set keeps its records in memory, so the file has to be written before the refresh that
    // loads it.
    WriteFile("/config/data/ravokey0.xml", dsskeytest::KeyFileText({Item(0), Item(13, "3000", 1)}));
    Manager()->RefeshDssKeyCache(DMT_RAVO38_MODULE, 0);
    // Module sections carry the key index unshifted: key 1 goes to Key1, whereas line key 1 above
    // went to memory2. The file holds two records, so index 2 is refused.
    EXPECT_TRUE(Manager()->SaveConfigToINI(DMT_RAVO38_MODULE, 1, 0));
    EXPECT_EQ(3000, rirGetProfileInt("/config/user/Ulmo52_00000000000001.cfg", "Key1", "Value", -9));
    EXPECT_FALSE(Manager()->SaveConfigToINI(DMT_RAVO38_MODULE, 2, 0)) << "no such key";
    EXPECT_FALSE(Manager()->SaveConfigToINI(DMT_MEMKEY_MODULE, 0, -1)) << "the memory keys are not loaded";
}

TEST_F(DsskeyFileLoadTest, AReloadRebuildsOneKeyAndRedrawsItOnce) {
    std::vector<KeyItem> items = {Item(13, "2000", 0), Item(15, "0", 0)};
    CDssKeyModule* lines = LoadLines(items);
    CDssKey* line = Key(1);
    CDssKey* speed = Key(0);
    ASSERT_TRUE(line && speed);
    items[0] = Item(21, "0", 0);
    WriteFile("/config/data/linekey.xml", dsskeytest::KeyFileText(items));
    uint64_t mark = host::Mark();
    ASSERT_TRUE(lines->ReloadDssKeyAttrib(0));
    // Comparing the pointer shows that key 1 is the same object as before, so bindings and
    // pointers to it outlive a reload of key 0.
    EXPECT_EQ(line, Key(1)) << "the other key lives on";
    ASSERT_TRUE(Line(0));
    EXPECT_EQ(1, Line(0)->GetRealBindAccount());
    // The first count rules out extra redraws of any key, the second pins down what the single
    // redraw showed.
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey *", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey type=15 key=0 module=-1 * line=1 *", mark));
    EXPECT_NE(std::string::npos, ReadFile("/config/data/linekey.xml").find("type=\"15\"")) << "the correction saved";
    EXPECT_FALSE(lines->ReloadDssKeyAttrib(2)) << "beyond the file";
    EXPECT_FALSE(lines->ReloadDssKeyAttrib(-1));
}

TEST_F(DsskeyFileLoadTest, TheLongPressOpensTheSettingsPageOnlyWhenIdleAndUnlocked) {
    struct Row {
        const char* name;
        bool call;
        bool locked;
        int opens;
    } rows[] = {{"idle", false, false, 1}, {"during a call", true, false, 0}, {"keys locked", false, true, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Fresh(&r == rows);
        WriteFile("/config/data/ravokey0.xml", dsskeytest::KeyFileText({Item(0), Item(13, "3000", 1)}));
        Manager()->RefeshDssKeyCache(DMT_RAVO38_MODULE, 0);
        CDssKeyModule* module = Manager()->GetDssKeyModule(DMT_RAVO38_MODULE, 0);
        ASSERT_TRUE(module);
        // The call has to be there before the press, because the row checks that a call keeps the
        // page shut.
        if (r.call) Income(5);
        // Both flags are set together: the locked row needs the guard enabled as well as locked.
        host::gui::state().keyGuardEnabled = r.locked;
        host::gui::state().keyGuardLocked = r.locked;
        uint64_t mark = host::Mark();
        // The press just starts the timer. Whether the page opens shows after OnTimer, so the mark
        // is taken before both.
        module->StartLongPress(DSSKEYINFO(DMT_RAVO38_MODULE, 1, 0));
        EXPECT_TRUE(module->GetRavoLPTimerStatus());
        // The thread timer reaches the set as the key manager hands it on.
        EXPECT_TRUE(module->OnTimer(module->LongPressTimerId()));
        // The timer is spent in all three rows, also where the page stays shut; a refused press
        // leaves nothing running.
        EXPECT_FALSE(module->GetRavoLPTimerStatus());
        EXPECT_EQ(r.opens, CountSeen("gui dsskeyUI_EnterDssKeyConfigPage type=38 key=1 module=0", mark)) << Transcript(mark);
        // A foreign id gives false, which lets the caller tell that the timer belongs to someone
        // else.
        EXPECT_FALSE(module->OnTimer(module->LongPressTimerId() + 1)) << "not the set's timer";
    }
}

}  // namespace
