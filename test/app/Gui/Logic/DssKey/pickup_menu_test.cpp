// The BLF pickup menu fed by injected key-status arrays (0xA0041): the
// entries, the tone, the talk UI's menu, cancel, and records read within the
// message's size.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "DssKey/KeyStatusRecords.h"
#include "DssKey/PickupMenu.h"
#include "config/hostcfg.h"
#include "dsskey_test_support.h"
#include "host/gui_state.h"
#include "msgdefs/msgdefs.h"
#include "records.h"

using dsskeytest::StartedDsskeyTest;
using host::testkit::CountSeen;
using host::testkit::Transcript;

namespace {

key_status Rec(int key, const char* name, const char* remote, int status = 1, int line = 0) {
    host::testkit::KeyStatus k;
    k.key = key;
    k.line = line;
    k.status = status;
    k.name = name;
    k.remote = remote;
    return host::testkit::KeyStatusRecord(k);
}

class PickupMenuTest : public StartedDsskeyTest {
protected:
    void SetUp() override {
        StartedDsskeyTest::SetUp();
        hostcfg::Set("IndicationBLFPickup", 1);
        hostcfg::Set("PickupAllowBlfRing", 1);
    }
    // lParam 0 a reset, 1 changes.
    static void Records(LPARAM kind, const std::vector<key_status>& records) {
        host::Post("app_Dalmor", PHONE_MSG_KEY_STATUS_UPDATE, 0, kind, records.data(),
                   (int)(records.size() * sizeof(key_status)), "app_Dalmor");
        host::RunUntilIdle();
        // Past the 300 ms of a tone.
        host::Advance(500);
    }
    static std::vector<std::string> Menu() {
        QPList<std::string> lines;
        EXPECT_TRUE(dsskey_GetPickupMenuList(lines));
        std::vector<std::string> out;
        for (auto* n = lines.begin(); n != lines.end(); n = n->next) out.push_back(n->value);
        return out;
    }
    static int Tones(uint64_t mark) { return CountSeen("post app_Dalmor->vaServer 0x70007 VPM_MSG_TONE w=82 l=1", mark); }
};

TEST_F(PickupMenuTest, ResetsAndChangesKeepTheRingingPartiesAndToneForNewOnes) {
    uint64_t mark = host::Mark();
    Records(1, {Rec(5, "Alice", "Carl")});
    EXPECT_EQ(1, Tones(mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("gui talkUI_EnterPickupMenu entries=1 entry=\"Alice <- Carl\"", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("device backlight_RegisterEvent type=1 *", mark)) << Transcript(mark);

    // A reset with Alice's record again and a new ringing Bob: one tone.
    mark = host::Mark();
    Records(0, {Rec(5, "Alice", "Carl"), Rec(6, "Bob", "Dora"), Rec(7, "Eve", "Finn", 2)});
    EXPECT_EQ(1, Tones(mark));
    EXPECT_EQ((std::vector<std::string>{"Alice <- Carl", "Bob <- Dora"}), Menu());

    // The same parties ringing with another status byte: equal, no tone,
    // nothing changes.
    mark = host::Mark();
    Records(1, {Rec(5, "Alice", "Carl", 0x81)});
    EXPECT_EQ(0, Tones(mark));
    EXPECT_EQ(1, CountSeen("log 27 6 \"Nothing changed !!\"", mark)) << Transcript(mark);
    EXPECT_EQ(2u, Menu().size());

    // Key 5 stops ringing for Carl while Gil rings there in the same message.
    Records(1, {Rec(5, "Alice", "Gil")});
    mark = host::Mark();
    Records(1, {Rec(5, "Alice", "Carl", 2), Rec(5, "Alice", "Gil"), Rec(6, "Bob", "Hal", 2)});
    EXPECT_EQ(0, Tones(mark));
    EXPECT_EQ((std::vector<std::string>{"Alice <- Gil"}), Menu());

    // An empty first record ends a change message.
    mark = host::Mark();
    Records(1, {key_status{}, Rec(9, "Ivy", "Jon")});
    EXPECT_EQ(1u, Menu().size());
    EXPECT_EQ(1, CountSeen("log 27 6 \"Nothing changed !!\"", mark));

    // The last entry gone: the menu closes.
    mark = host::Mark();
    Records(1, {Rec(5, "Alice", "Gil", 0)});
    EXPECT_TRUE(Menu().empty());
    EXPECT_EQ(1, CountSeen("gui talkUI_ExitPickupMenu", mark)) << Transcript(mark);
}

TEST_F(PickupMenuTest, CancelCallsSettingsAndTheScreenDecideWhatShows) {
    Records(1, {Rec(5, "Alice", "")});
    EXPECT_EQ((std::vector<std::string>{"Alice <- Unknown"}), Menu());
    key_status item;
    ASSERT_TRUE(dsskey_GetPickupMenuItem(item, 0));
    EXPECT_EQ(5, item.key);
    EXPECT_FALSE(dsskey_GetPickupMenuItem(item, 1));
    EXPECT_FALSE(dsskey_GetPickupMenuItem(item, -1));

    EXPECT_TRUE(dsskey_BeNeedShowPickupMenu());
    EXPECT_TRUE(dsskey_CancelPickupMenuShow(0));
    EXPECT_FALSE(dsskey_BeNeedShowPickupMenu());
    EXPECT_TRUE(Menu().empty());
    Records(1, {Rec(6, "Bob", "Carl")});
    EXPECT_TRUE(dsskey_BeNeedShowPickupMenu());

    // Not on the idle screen: the talk UI's menu is refreshed, not opened.
    host::gui::state().top = host::gui::Window::Talk;
    uint64_t mark = host::Mark();
    Records(1, {Rec(7, "Eve", "Finn")});
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdatePickupMenu entries=2 *", mark)) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("gui talkUI_EnterPickupMenu *", mark));
    host::gui::state().top = host::gui::Window::Idle;

    // Opening the menu switched off: entries and tone stay, no menu.
    hostcfg::Set("IndicationBLFPickup", 0);
    mark = host::Mark();
    Records(1, {Rec(8, "Gil", "Hal")});
    EXPECT_EQ(1, Tones(mark));
    EXPECT_EQ(3u, Menu().size());
    EXPECT_FALSE(dsskey_BeNeedShowPickupMenu());
    EXPECT_EQ(0, CountSeen("gui talkUI_EnterPickupMenu *", mark));
    hostcfg::Set("IndicationBLFPickup", 1);

    // A call in progress: listed without a tone.
    Talking(3);
    mark = host::Mark();
    Records(1, {Rec(9, "Ivy", "Jon")});
    EXPECT_EQ(0, Tones(mark));
    EXPECT_EQ(4u, Menu().size());
}

TEST_F(PickupMenuTest, RecordsAreReadWithinTheMessage) {
    // 300 bytes: one whole record without a NUL in either text, then 88
    // bytes of a second one, in a buffer of exactly that size.
    std::unique_ptr<char[]> bytes(new char[300]);
    memset(bytes.get(), 'x', 300);
    key_status head = Rec(5, "", "");
    memcpy(bytes.get(), &head, 12);
    uint64_t mark = host::Mark();
    host::Post("app_Dalmor", PHONE_MSG_KEY_STATUS_UPDATE, 0, 1, bytes.get(), 300, "app_Dalmor");
    host::RunUntilIdle();
    std::vector<std::string> menu = Menu();
    ASSERT_EQ(1u, menu.size()) << Transcript(mark);
    EXPECT_EQ(std::string(99, 'x') + " <- " + std::string(99, 'x'), menu[0]);
    EXPECT_EQ(1, CountSeen("log 27 4 \"[PickupMenu] 88 bytes of a partial record ignored\"", mark)) << Transcript(mark);

    struct Row {
        size_t size;
        size_t records, trailing;
    } rows[] = {{0, 0, 0}, {211, 0, 211}, {212, 1, 0}, {424, 2, 0}, {500, 2, 76}};
    for (const Row& r : rows) {
        std::unique_ptr<unsigned char[]> data(new unsigned char[r.size ? r.size : 1]);
        memset(data.get(), 0, r.size ? r.size : 1);
        KeyStatusRead read = ReadKeyStatusRecords(data.get(), r.size);
        EXPECT_EQ(r.records, read.records.size()) << r.size;
        EXPECT_EQ(r.trailing, read.trailing) << r.size;
        EXPECT_EQ(0, read.unterminated);
    }
    EXPECT_TRUE(ReadKeyStatusRecords(nullptr, 212).records.empty());
}

}  // namespace
