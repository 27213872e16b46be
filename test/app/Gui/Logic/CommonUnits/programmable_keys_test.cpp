// The programmable keys over "/config/data/programkey.xml": the names the GUI
// shows, what a press reaches in call control, forward/DND and the GUI, and
// the file's limits.
#include <gtest/gtest.h>

#include "CommonUnits/ProgramKeyFile.h"
#include "CommonUnits/ProgrammableKeyManager.h"
#include "CommonUnits/common_units_api.h"
#include "config/config_parser.h"
#include "Setting/setting_api.h"
#include "host/gui_state.h"
#include "records.h"
#include "talk_test_support.h"

using host::testkit::CountSeen;
using host::testkit::Transcript;

namespace {

// The four soft keys have consecutive codes and belong to slots 0 to 3, the first four items of
// the file.
const int kSoft1 = 0x1000030, kSoft2 = 0x1000031, kSoft3 = 0x1000032, kSoft4 = 0x1000033;
// The fixed keys of slots 4 to 7.
const int kSlot4 = 0x1000013, kSlot5 = 0x1000015, kSlot6 = 0x1000012;

// The texts go into the XML without escaping, so they must not hold quotes, ampersands or angle
// brackets. The defaults let a row leave out line, which is then written as -1, and data.
struct Item {
    int type;
    std::string label, value, extension;
    int line = -1;
    bool data = true;  // with "itemdata"
};

// The order of the items is what assigns them to keys: the first one lands in slot 0, the key of
// kSoft1. No slot number is written.
std::string FileText(const std::vector<Item>& items) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<programkey>\n";
    for (const Item& i : items) {
        text += "\t<item type=\"" + std::to_string(i.type) + "\">";
        // With data false only the type is written, and the item's label, line, value and
        // extension are dropped.
        if (i.data)
            text += "<itemdata label=\"" + i.label + "\" line=\"" + std::to_string(i.line) + "\" value=\"" + i.value +
                    "\" extension=\"" + i.extension + "\"/>";
        text += "</item>\n";
    }
    return text + "</programkey>\n";
}

struct Info {
    int ret;
    std::string name, action;
    bool defaultName;
};
Info Ask(int code) {
    // The presets show whether the call wrote its outputs: "unchanged" means a string was left
    // alone, "" means it was set to empty. A false defaultName cannot be told apart that way.
    Info i{0, "unchanged", "unchanged", false};
    i.ret = CommonUnits_GetProgramablekeyInfo(code, i.name, i.action, i.defaultName);
    return i;
}

class ProgrammableKeyTest : public talktest::TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        Register(1);
        // The manager keeps the keys it has read, so one left from before would hide the file a
        // test writes.
        NS_CU::CProgrammableKeyManager::ReleaseInstance();
    }
    void TearDown() override {
        // Released here as well, so that the keys of this test do not reach the next one.
        NS_CU::CProgrammableKeyManager::ReleaseInstance();
        TalkTest::TearDown();
    }
    // The file written and read by a new manager.
    void Load(const std::vector<Item>& items) {
        // The order matters: the file has to be in place before GetInstance, and the old manager
        // has to be gone, or its earlier keys would stay in use.
        WriteFile("/config/data/programkey.xml", FileText(items));
        NS_CU::CProgrammableKeyManager::ReleaseInstance();
        NS_CU::CProgrammableKeyManager::GetInstance();
    }
    // One key on soft key 1, pressed.
    int Press(const Item& item) {
        Load({item});
        // The return value is taken before time moves on, so it is the answer of the press itself.
        // The advance then lets the effects of the press reach the transcript that callers search.
        int r = CommonUnits_OnProgramablekeyProcess(kSoft1);
        host::Advance(200);
        return r;
    }
    // The account is recognised by the number at the end of the receiving app's name, so account 1
    // is app_sipClient1. The target must be followed by "@", which keeps "3001" from matching a
    // longer number.
    static int InvitesFrom(int account, const std::string& target, uint64_t mark) {
        return CountSeen("post app_Dalmor->app_sipClient" + std::to_string(account) +
                             " 0x40003 SIP_MSG_INVITE w=* l=* text=\"sip:" + target + "@*\"",
                         mark);
    }
};

TEST_F(ProgrammableKeyTest, NamesAndActionsOfOneFile) {
    // The seven items fill slots 0 to 6. The first two share type 2 and differ only in the label,
    // which separates a name from the file from a default name.
    Load({{2, "Fwd", "", ""},
          {2, "", "", ""},
          {0, "Blank", "", ""},
          {14, "", "2001", ""},
          {5, "Mine", "", ""},
          {28, "", "", "", 0, false},
          {61, "", "", ""}});
    // With the label "Fwd" slot 0 gives that name and defaultName false. Slot 1 has no label, so
    // its action text "FWD" serves as the name and defaultName is true. The label "Mine" in slot 4
    // is ignored, yet defaultName stays false there.
    struct Row {
        int code;
        int ret;
        const char* name;
        const char* action;
        bool defaultName;
    } rows[] = {
        {kSoft1, 1, "Fwd", "FWD", false},
        {kSoft2, 1, "FWD", "FWD", true},
        {kSoft3, 1, "", "", true},
        // The intercom key has neither name nor action text.
        {kSoft4, 0, "unchanged", "", true},
        // Labels are read for the soft keys only.
        {kSlot4, 1, "DND", "DND", false},
        // Without "itemdata" the type stays, its action text is not set.
        {kSlot5, 1, "History_Idle", "", false},
        {kSlot6, 1, "Directories", "Favorite", false},
        {0x1234, 0, "unchanged", "unchanged", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        Info i = Ask(r.code);
        EXPECT_EQ(r.ret, i.ret);
        EXPECT_EQ(r.name, i.name);
        EXPECT_EQ(r.action, i.action);
        EXPECT_EQ(r.defaultName, i.defaultName);
    }
}

TEST_F(ProgrammableKeyTest, PressesReachCallControl) {
    configParser_SetConfigString("DPickupCode", "*97*");
    configParser_SetConfigString("GPickupCode", "*98*");
    struct Row {
        const char* name;
        Item item;
        int bsft;
        // ret and called are independent: meet-me without the server features returns 1 although
        // no invite goes out, while retrieve park returns 0.
        int ret;
        int account;         // of the invite
        const char* called;  // null: no invite
        int callOutType;     // of the call made, -1 no call
    } rows[] = {
        {"directed pickup", {9, "", "8001", "", 1}, 0, 1, 1, "*97*8001", TCT_PICKUP},
        {"group pickup without value", {23, "", "", "", 1}, 0, 1, 1, "*98*", TCT_PICKUP},
        {"speed dial", {13, "", "3001", "", 0}, 0, 1, 0, "3001", TCT_NORMAL},
        {"meet-me", {55, "", "6000", "1234#", 0}, 1, 1, 0, "6000", TCT_NORMAL},
        {"meet-me without the server features", {55, "", "6000", "1234#", 0}, 0, 1, 0, nullptr, -1},
        {"intercom", {14, "", "2001", "", 0}, 0, 1, 0, "2001", TCT_NORMAL},
        {"retrieve park", {56, "", "7000", "", 0}, 0, 0, 0, nullptr, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The argument is true for the first row only. Registration, both pickup codes and
        // BSFTActive are then set for each row, before the key is loaded and pressed.
        Fresh(&r == rows);
        NS_CU::CProgrammableKeyManager::ReleaseInstance();
        Register(1);
        configParser_SetConfigString("DPickupCode", "*97*");
        configParser_SetConfigString("GPickupCode", "*98*");
        configParser_SetConfigInt("BSFTActive", r.bsft);
        // Marked after the registration, so that only events from the key press on are counted.
        uint64_t mark = host::Mark();
        EXPECT_EQ(r.ret, Press(r.item));
        // A std::string must not be built from a null pointer, and called is null for the rows
        // without an invite.
        std::string target = r.called ? r.called : "";
        // This counts invites to any account, and the check below asks for one from the right
        // account to the right target. Together they rule out a second invite elsewhere. For
        // directed pickup the code "*97*" and the value "8001" join to "*97*8001", sent from
        // account 1.
        EXPECT_EQ(r.called ? 1 : 0, CountSeen("post * 0x40003 SIP_MSG_INVITE *", mark)) << Transcript(mark);
        if (r.called) {
            EXPECT_EQ(1, InvitesFrom(r.account, target, mark)) << Transcript(mark);
            // Stops the test here if there is no call, because the next lines dereference it.
            ASSERT_TRUE(Call());
            EXPECT_EQ(r.callOutType, (int)Call()->m_eTalkCallOutType);
            // Only meet-me (55) hands its extension on to the call; for the other types the field
            // must stay empty.
            EXPECT_EQ(r.item.type == 55 ? "1234#" : "", Call()->m_strPreDTMF);
            // The intercom flag (1) sits above the call type's two bits.
            for (const host::Event& e : host::EventsSince(mark))
                if (e.kind == host::EvKind::Post && e.id == 0x40003) {
                    // The flag 1 moved up by two bits is 4, so this bit must be set for type 14
                    // and clear for the other calls.
                    EXPECT_EQ(r.item.type == 14, (e.l & 4) != 0);
                }
        }
    }
    // A pickup key without a value opens account 1's dial screen in pickup mode.
    Fresh(false);
    NS_CU::CProgrammableKeyManager::ReleaseInstance();
    uint64_t mark = host::Mark();
    // Unlike group pickup, which dials its bare code "*98*" at once, directed pickup needs a
    // number. With an empty value the press still returns 1 but only opens the dial screen, and no
    // invite is sent.
    EXPECT_EQ(1, Press({9, "", "", "", 1}));
    EXPECT_EQ(0, CountSeen("post * 0x40003 SIP_MSG_INVITE *", mark));
    ASSERT_TRUE(Call()) << Transcript(mark);
    EXPECT_EQ(ROUTINE_DIALING, State());
    EXPECT_EQ(TCT_PICKUP, Call()->m_eTalkCallOutType);
    EXPECT_EQ(1, Call()->GetAccountID());
}

TEST_F(ProgrammableKeyTest, PressesOpenTheirPages) {
    // The history rows that expect page 106 expect this 4 as the index, whereas redial opens the
    // same page at index 2.
    host::gui::state().pageIndex[116] = 4;
    ShowQueries();  // the LDAP key asks the LDAP module
    struct Row {
        const char* name;
        Item item;
        std::vector<std::pair<const char*, int>> config;
        int ret;
        const char* expected;
    } rows[] = {
        {"history on line 1 with the server's call log", {28, "", "", "", 1}, {{"BWCallLogandDir", 1}}, 1,
         "gui CMenuController::EnterPageByType page=107 index=0 flag=1 *"},
        {"history on line 1, server features and network call log", {28, "", "", "", 1},
         {{"BSFTActive", 1}, {"NetworkCalllogSwitch", 1}}, 1,
         "gui CMenuController::EnterPageByType page=107 index=0 flag=1 *"},
        {"history on line 1, server features only", {28, "", "", "", 1}, {{"BSFTActive", 1}}, 1,
         "gui CMenuController::EnterPageByType page=106 index=4 flag=1 *"},
        {"history on line 0", {28, "", "", "", 0}, {{"BWCallLogandDir", 1}}, 1,
         "gui CMenuController::EnterPageByType page=106 index=4 flag=1 *"},
        {"redial", {6, "", "", ""}, {}, 1, "gui CMenuController::EnterPageByType page=106 index=2 flag=1 *"},
        {"local group", {45, "", "", "", 3}, {}, 1, "gui CMenuController::EnterPageByType page=100 index=3 flag=1 *"},
        {"favourites", {61, "", "", ""}, {}, 1, "gui CMenuController::EnterPageByType page=121 index=0 flag=1 *"},
        {"main menu", {30, "", "", ""}, {}, 1, "gui CIdleScreenController::EnterMainMenu"},
        {"next account", {31, "", "", ""}, {}, 1, "gui CIdleScreenController::SwitchDefaultAccount next=1"},
        {"account up", {51, "", "", ""}, {}, 1, "gui CIdleScreenController::SwitchDefaultAccount next=0"},
        {"status", {33, "", "", ""}, {}, 1, "gui SettingUI_OpenStatus"},
        {"hot desking", {34, "", "", ""}, {}, 1, "gui hotDesking_Enter text=null index=-1"},
        {"XML browser", {27, "", "http://xml.test/a", ""}, {}, 1,
         "log 39 6 \"Download [http://xml.test/a]\""},
        {"prefix", {40, "", "9", ""}, {}, 1, "gui talkUI_UpdateWnd * dialog=\"CDlgDialingUI\" * number=\"9\" *"},
        {"empty prefix", {40, "", "", ""}, {}, 1, "log 22 6 \"[ProgrammableKey] Error: Empty prefix value !\""},
        {"LDAP not configured", {38, "", "", ""}, {}, 0, "gui Ldap_IsOn ret=0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (auto& c : r.config) configParser_SetConfigInt(c.first, c.second);
        uint64_t mark = host::Mark();
        EXPECT_EQ(r.ret, Press(r.item));
        EXPECT_LE(1, CountSeen(r.expected, mark)) << Transcript(mark);
        // The switches go back to 0 for the next row. If BWCallLogandDir stayed on after the first
        // row, the row with server features only would no longer show that BSFTActive alone leads
        // to page 106.
        for (auto& c : r.config) configParser_SetConfigInt(c.first, 0);
        // Some keys, such as the prefix key, leave a dial screen open, which must not carry over
        // into the next row.
        SM()->ExitAllSession(nullptr);
        host::Advance(2);
    }
    // The same key that returned 0 in the last row must now return 1 and open page 103.
    host::gui::state().ldapOn = true;
    uint64_t mark = host::Mark();
    EXPECT_EQ(1, Press({38, "", "", ""}));
    EXPECT_EQ(1, CountSeen("gui CMenuController::EnterPageByType page=103 index=0 flag=1 *", mark));
}

TEST_F(ProgrammableKeyTest, TheMessageKeyOpensTheInboxOnlyWithUnreadMessages) {
    Setting_Final();  // the dial screens of the fixture made the store on an earlier platform
    Setting_Init();
    uint64_t mark = host::Mark();
    EXPECT_EQ(1, Press({8, "", "", ""}));
    EXPECT_EQ(1, CountSeen("gui CMenuController::EnterPageByType page=111 index=0 flag=0 *", mark)) << Transcript(mark);
    std::string extra = host::testkit::TextMessageExtra("hi", "Bob", "bob", "pbx.test");
    host::Post("app_Dalmor", 0xA0010, 0, 2, extra.data(), (int)extra.size(), "sip");
    // The message has to be handled before the key is pressed, or the press would still find
    // nothing unread.
    host::RunUntilIdle();
    // A new mark keeps the page opened by the first press out of the second count.
    mark = host::Mark();
    EXPECT_EQ(1, Press({8, "", "", ""}));
    EXPECT_EQ(1, CountSeen("gui CMenuController::EnterPageByType page=114 index=0 flag=1 *", mark)) << Transcript(mark);
    Setting_Final();
}

TEST_F(ProgrammableKeyTest, ADirectoryPageThatDoesNotOpenFallsBackToTheGUIsDirectory) {
    // Page 100 is made to refuse opening. The press then returns 0 even though the fallback action
    // runs, so 0 does not mean that nothing happened.
    host::gui::state().pageOpensByPage[100] = false;
    uint64_t mark = host::Mark();
    EXPECT_EQ(0, Press({29, "", "", ""}));
    EXPECT_EQ(1, CountSeen("gui CMenuController::DoAction action=\"OpenDynamic(directory)\"", mark)) << Transcript(mark);
    host::gui::state().pageOpensByPage[100] = true;
    mark = host::Mark();
    EXPECT_EQ(1, Press({29, "", "", ""}));
    // The fallback belongs to the failed case only; with page 100 opening again it must not run in
    // addition.
    EXPECT_EQ(0, CountSeen("gui CMenuController::DoAction *", mark));
}

TEST_F(ProgrammableKeyTest, TheKeyGuardKeyLocksAnUnlockedGuardOnce) {
    host::gui::state().keyGuardEnabled = true;
    uint64_t mark = host::Mark();
    EXPECT_EQ(1, Press({50, "", "", ""}));
    EXPECT_EQ(1, CountSeen("gui keyGuard_Lock lock=1", mark));
    EXPECT_TRUE(host::gui::state().keyGuardLocked);
    mark = host::Mark();
    // Pressed directly, without loading the file again, while the guard is already locked. The key
    // still returns 1, but no second lock call may follow.
    EXPECT_EQ(1, CommonUnits_OnProgramablekeyProcess(kSoft1));
    EXPECT_EQ(0, CountSeen("gui keyGuard_Lock *", mark));
}

TEST_F(ProgrammableKeyTest, ForwardAndDNDKeysSwitchTheirFeature) {
    uint64_t mark = host::Mark();
    EXPECT_EQ(1, Press({5, "", "", ""}));
    // The stored setting and the running DND state are checked separately, since the key has to
    // change both.
    EXPECT_EQ(1, configParser_GetConfigInt("DndStatus"));
    EXPECT_TRUE(dnd_IsDNDOn(-1));
    // The forward key is pressed only after its target is in the configuration and the change has
    // been broadcast and handled.
    hostcfg::Set("AlwaysForwardTarget", "2000");
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, 1, 0);
    host::RunUntilIdle();
    EXPECT_EQ(1, Press({2, "", "", ""}));
    EXPECT_TRUE(fwd_IsForwardOn(-1, 0)) << Transcript(mark);
    EXPECT_EQ(1, configParser_GetConfigInt("AlwaysForwardSwitch"));
    // The second press on the same loaded key switches forwarding off again, so the key toggles.
    EXPECT_EQ(1, CommonUnits_OnProgramablekeyProcess(kSoft1));
    EXPECT_FALSE(fwd_IsForwardOn(-1, 0));
}

TEST_F(ProgrammableKeyTest, AMissingOrBrokenFileLeavesEveryKeyWithoutFunction) {
    // The missing file has to come first, because the later rounds leave a file behind. The cast
    // gives the list elements one type; a bare nullptr beside string literals would not compile.
    // The other two texts are an unclosed document and one with a different root element.
    for (const char* text : {(const char*)nullptr, "<programkey><item type=\"2\">", "<other><item type=\"2\"/></other>"}) {
        SCOPED_TRACE(text ? text : "missing");
        if (text) WriteFile("/config/data/programkey.xml", text);
        // No new manager is made here, unlike in Load, so the first press has to cope with the
        // file by itself.
        NS_CU::CProgrammableKeyManager::ReleaseInstance();
        uint64_t mark = host::Mark();
        for (int code : {kSoft1, kSoft2, kSlot4, 0x1000037}) {
            EXPECT_EQ(0, CommonUnits_OnProgramablekeyProcess(code));
            EXPECT_EQ(0, Ask(code).ret);
        }
        EXPECT_EQ(0, CountSeen("file * /config/data/programkey.xml*", mark)) << Transcript(mark);
    }
}

TEST_F(ProgrammableKeyTest, TheReaderFillsFifteenSlotsAtMost) {
    std::vector<Item> items;
    // Item i carries label "L" plus i, value 1000 + i and line i, so the contents of a slot show
    // which item it came from.
    for (int i = 0; i < 20; ++i) items.push_back({13, "L" + std::to_string(i), std::to_string(1000 + i), "", i});
    std::string text = FileText(items);
    NS_CU::ProgrammableKey keys[NS_CU::PROGRAMMABLE_KEY_SLOTS];
    ASSERT_TRUE(NS_CU::ReadProgramKeyFile(text.data(), text.size(), keys));
    EXPECT_EQ("1014", keys[14].m_strValue);
    EXPECT_EQ(14, keys[14].m_iLineId);
    EXPECT_EQ("SpeedDial_Idle", keys[14].m_strAction);
    EXPECT_EQ("L3", keys[3].m_strLabel);
    // Item 4 has the label "L4" in the file, but labels are kept only for slots 0 to 3.
    EXPECT_EQ("", keys[4].m_strLabel);
    // A type that is no number reads 0; a type without action text keeps none.
    std::string odd = "<programkey><item type=\"x\"><itemdata value=\"5\"/></item><item type=\"14\"><itemdata/></item>"
                      "</programkey>";
    // A second array, so that values from the first read cannot satisfy the checks below.
    NS_CU::ProgrammableKey more[NS_CU::PROGRAMMABLE_KEY_SLOTS];
    ASSERT_TRUE(NS_CU::ReadProgramKeyFile(odd.data(), odd.size(), more));
    EXPECT_EQ(0, more[0].m_nDssKeyType);
    EXPECT_EQ("5", more[0].m_strValue);
    EXPECT_EQ(14, more[1].m_nDssKeyType);
    EXPECT_EQ("", more[1].m_strAction);
    // A slot without an item keeps type -1, which sets it apart from an item whose type reads 0.
    EXPECT_EQ(-1, more[2].m_nDssKeyType);
}

using StartUpTest = host::testkit::HostTest;

TEST_F(StartUpTest, CommonUnitsInitReadsTheProgrammableKeysOnce) {
    WriteFile("/config/data/programkey.xml", FileText({{5, "", "", ""}}));
    CommonUnits_Init();
    host::RunUntilIdle();
    // Overwritten before the first question, so the "DND" below proves that the keys were read
    // during the start. Reading them on demand would give "FWD".
    WriteFile("/config/data/programkey.xml", FileText({{2, "", "", ""}}));
    EXPECT_EQ("DND", Ask(kSoft1).name);
    // After this the old keys are gone, and the next question reads the file anew and finds type
    // 2.
    CommonUnits_Final();
    EXPECT_EQ("FWD", Ask(kSoft1).name);
    // The question after CommonUnits_Final brought up a manager again, which would otherwise
    // outlive this test.
    NS_CU::CProgrammableKeyManager::ReleaseInstance();
}

}  // namespace
