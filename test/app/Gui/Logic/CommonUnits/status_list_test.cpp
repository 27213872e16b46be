// The status icon list: groups and order, notifications, pop-ups, and the
// network and system messages it follows by itself.
#include <string>
#include <vector>

#include "common_units_test_support.h"
#include "host/gui_state.h"

using namespace cutest;
using host::testkit::CountSeen;
using host::testkit::Seen;

namespace {

// Drives the status list by direct calls and by broadcast messages, then reads back the listed
// ids, texts, pop-up states and recorded device events. The list holds one status per group,
// normally with the latest addition in front, and keeps changing while it is turned off; only its
// notifications wait for it to be on. For a status with a notice, pop-up state 1 means due, 2
// shown and 3 cleared, while 0 means not listed. Two tables feed the parameterised tests, one with
// sequences of steps and one with network messages.
class StatusListTest : public CommonUnitsTest {
protected:
    void SetUp() override {
        CommonUnitsTest::SetUp();
        CommonUnits_Init();
        host::RunUntilIdle();
    }
};

// With add false the step removes, and the removal acts on the whole group of the id.
struct Step {
    int id;
    bool add;
};
struct OrderRow {
    const char* name;
    std::vector<Step> steps;
    // The number of statuses asked for, not the number expected; zero or less asks for five.
    int count;
    std::vector<int> listed;
};

// Statuses 23 and 24 share a group. Adding 24, 2 and then 23 drops 24 and puts 23 in front, giving
// 23, 2; removing 24 while 23 is listed takes 23 away. In the last row 16 ids are added but 15 are
// listed for the same reason.
const OrderRow kOrderRows[] = {
    {"NewestFirst", {{2, true}, {4, true}, {17, true}}, 20, {17, 4, 2}},
    {"BluetoothOnReplacesTheHeadsetOfItsGroup", {{24, true}, {2, true}, {23, true}}, 20, {23, 2}},
    {"ReAddingMovesToTheFront", {{2, true}, {4, true}, {2, true}}, 20, {2, 4}},
    {"RemoveTakesTheStatusOfTheGroup", {{23, true}, {4, true}, {24, false}}, 20, {4}},
    {"AnIdWithoutARowIsIgnored", {{99, true}, {11, true}, {2, true}, {99, false}}, 20, {2}},
    {"CountZeroGivesFive",
     {{2, true}, {3, true}, {4, true}, {5, true}, {6, true}, {7, true}, {8, true}},
     0,
     {8, 7, 6, 5, 4}},
    {"CountBelowZeroGivesFive",
     {{2, true}, {3, true}, {4, true}, {5, true}, {6, true}, {7, true}},
     -3,
     {7, 6, 5, 4, 3}},
    {"CountThree", {{2, true}, {3, true}, {4, true}, {5, true}}, 3, {5, 4, 3}},
    {"CountThirtyGivesEveryGroup",
     {{2, true},
      {3, true},
      {4, true},
      {5, true},
      {6, true},
      {7, true},
      {8, true},
      {10, true},
      {12, true},
      {13, true},
      {14, true},
      {15, true},
      {17, true},
      {18, true},
      {23, true},
      {24, true}},
     30,
     {24, 18, 17, 15, 14, 13, 12, 10, 8, 7, 6, 5, 4, 3, 2}},
};

class StatusOrderTest : public StatusListTest, public ::testing::WithParamInterface<OrderRow> {};

// The list is never turned on here, so these rows also show that order and grouping do not depend
// on notifications.
TEST_P(StatusOrderTest, GroupsAndOrder) {
    for (const Step& s : GetParam().steps)
        if (s.add)
            CommonUnits_AddStatus(s.id, "");
        else
            CommonUnits_RemoveStatus(s.id);
    EXPECT_EQ(GetParam().listed, TopStatusIds(GetParam().count));
}

INSTANTIATE_TEST_SUITE_P(Sequences, StatusOrderTest, ::testing::ValuesIn(kOrderRows),
                         [](const ::testing::TestParamInfo<OrderRow>& i) {
                             // The row name becomes part of the test name, so it must be unique in
                             // its table and hold only letters, digits and underscores.
                             return std::string(i.param.name);
                         });

// Status 13 has a notice, so adding the same text while it is still due is dropped. The running
// count is 1 after the first pair, 2 after the cleared flag, 3 after the new text, 5 after two
// adds of status 2 and 7 after two removes.
TEST_F(StatusListTest, TheSameTextWithANoticeDueNotifiesOnceAndAgainAfterTheFlagIsCleared) {
    CommonUnits_TurnOnStatusMgr();
    uint64_t mark = host::Mark();
    CommonUnits_AddStatus(13, "2 new");
    CommonUnits_AddStatus(13, "2 new");
    EXPECT_EQ(1, CountSeen(kListChanged, mark));
    EXPECT_EQ(1, CommonUnits_GetPopupStatus(13));
    // Clearing moves the state from 1 to 3, which makes the same text count as news again and sets
    // the state back to 1.
    CommonUnits_ClearPopupFlag(13);
    EXPECT_EQ(3, CommonUnits_GetPopupStatus(13));
    CommonUnits_AddStatus(13, "2 new");
    EXPECT_EQ(2, CountSeen(kListChanged, mark));
    EXPECT_EQ(1, CommonUnits_GetPopupStatus(13));
    CommonUnits_AddStatus(13, "3 new");
    EXPECT_EQ(3, CountSeen(kListChanged, mark)) << "a new text notifies";
    // Statuses without a notice notify every time.
    CommonUnits_AddStatus(2, "");
    CommonUnits_AddStatus(2, "");
    EXPECT_EQ(5, CountSeen(kListChanged, mark));
    // A remove notifies whether or not it erased.
    CommonUnits_RemoveStatus(4);
    CommonUnits_RemoveStatus(99);
    EXPECT_EQ(7, CountSeen(kListChanged, mark));
}

TEST_F(StatusListTest, OffTheListChangesSilentlyAndTurningOnNotifiesOnce) {
    uint64_t mark = host::Mark();
    CommonUnits_AddStatus(2, "");
    CommonUnits_RemoveStatus(2);
    CommonUnits_AddStatus(4, "");
    EXPECT_EQ(0, CountSeen(kListChanged, mark));
    // The three silent changes did reach the list: 2 came and went, and 4 remains.
    EXPECT_EQ(std::vector<int>{4}, TopStatusIds());
    CommonUnits_TurnOnStatusMgr();
    // The second call finds the list already on and must not notify again.
    CommonUnits_TurnOnStatusMgr();
    EXPECT_EQ(1, CountSeen(kListChanged, mark));
    CommonUnits_TurnOffStatusMgr();
    CommonUnits_AddStatus(2, "");
    EXPECT_EQ(1, CountSeen(kListChanged, mark));
}

TEST_F(StatusListTest, PopUpStatesAndTexts) {
    CommonUnits_AddStatus(13, "1 new");
    // 4 and 0 lie just outside the accepted range, so the state stays at the 1 that the add gave
    // it.
    CommonUnits_SetPopupStatus(13, 4);
    CommonUnits_SetPopupStatus(13, 0);
    EXPECT_EQ(1, CommonUnits_GetPopupStatus(13)) << "states outside 1..3 are ignored";
    CommonUnits_SetPopupStatus(13, 3);
    EXPECT_EQ(3, CommonUnits_GetPopupStatus(13));
    EXPECT_EQ(0, CommonUnits_GetPopupStatus(14)) << "not listed";
    uint64_t mark = host::Mark();
    CommonUnits_TurnOnStatusMgr();
    // Turning on notifies by itself, so the mark is taken again afterwards to keep that out of the
    // count.
    mark = host::Mark();
    CommonUnits_RefreshStatus(13, "5 new");
    EXPECT_EQ("5 new", StatusText(13));
    EXPECT_EQ(0, CountSeen(kListChanged, mark)) << "a refresh does not notify";
    // A null list is refused with false and not written to.
    EXPECT_FALSE(CommonUnits_GetTopStateList(nullptr));
}

TEST_F(StatusListTest, ANoticePopsUpOnlyOverTheIdleScreen) {
    CommonUnits_AddStatus(13, "1 new");
    // With the menu on top nothing is shown and the state stays 1, so the notice remains due. The
    // same call over the idle screen then shows it and moves the state to 2.
    host::gui::state().top = host::gui::Window::Menu;
    uint64_t mark = host::Mark();
    CommonUnits_PopupStatus(13);
    EXPECT_EQ(1, CommonUnits_GetPopupStatus(13));
    EXPECT_FALSE(Seen("gui IdleScreenUI_PopupVoiceMailMessageBox", mark));
    host::gui::state().top = host::gui::Window::Idle;
    CommonUnits_PopupStatus(13);
    EXPECT_EQ(2, CommonUnits_GetPopupStatus(13));
    EXPECT_TRUE(Seen("gui IdleScreenUI_PopupVoiceMailMessageBox", mark));
    // Each notice of the table, 11 sharing the network's; others have none.
    struct Row {
        int id;
        const char* notice;
    } rows[] = {{10, "IdleScreenUI_PopupNetWorkMessage"}, {11, "IdleScreenUI_PopupNetWorkMessage"},
                {12, "IdleScreenUI_PopupMissCall"},       {14, "IdleScreenUI_PopupNewMessage"},
                {15, "IdleScreenUI_PopupCallForward"},    {18, "IdleScreenUI_PopupRemoteFailedMissionMes"}};
    for (const Row& r : rows) {
        // A mark for each row is needed because 10 and 11 expect the same notice; with one shared
        // mark the first would satisfy the second. The loop lists none of these ids beforehand, so
        // the notice does not depend on that.
        mark = host::Mark();
        CommonUnits_PopupStatus(r.id);
        EXPECT_TRUE(Seen(std::string("gui ") + r.notice, mark)) << r.id;
    }
    mark = host::Mark();
    // Status 2 has no notice, and clicking 13 must not open its notice either.
    CommonUnits_PopupStatus(2);
    CommonUnits_ClickStatus(13);
    EXPECT_FALSE(Seen("gui IdleScreenUI_*", mark));
}

// The network and system messages: the state the device layer reports, a
// status listed before, the message, and what follows.
struct NetRow {
    const char* name;
    UINT msg;
    WPARAM w;
    LPARAM l;
    // What the device layer reports when the message arrives. The message alone does not decide:
    // 0x2001 lists status 10 when ready is false and removes it when ready is true.
    bool cable, ready;
    int before;  // status listed before the message (0: none)
    bool testMode;
    std::vector<int> listed;
    // Also empty when status 10 is not listed, so rows without it use "".
    const char* text10;   // text of status 10 when listed
    int lamp, backlight;  // -1 none, else on (1) or off (0)
    bool ipChangedUrl;
};

// For 0x2005 both parameters count. 1 with 0 lists "IP conflict" and switches lamp and backlight
// on; 2 with 1 lists "IP Conflicted" and touches neither. An unknown value in either place, such
// as 3 with 0 or 1 with 5, changes nothing, which the status 2 listed beforehand makes visible.
const NetRow kNetRows[] = {
    {"NetworkDown", 0x2001, 0, 0, true, false, 0, false, {10}, "Network Unavailable", 1, 1, false},
    {"NetworkBack", 0x2001, 0, 0, true, true, 10, false, {}, "", 0, 0, false},
    {"IpChangedSendsTheUrl", 0x2002, 0, 0, true, true, 10, false, {}, "", 0, 0, true},
    {"IpChangedWithoutNetwork",
     0x2002,
     0,
     0,
     true,
     false,
     0,
     false,
     {10},
     "Network Unavailable",
     1,
     1,
     false},
    {"CableOut", 0x2004, 0, 0, false, true, 0, false, {10}, "Cable Disconnect", 1, 1, false},
    {"CableIn", 0x2003, 0, 0, true, true, 2, false, {2}, "", -1, -1, false},
    {"ConflictOver", 0x2005, 0, 0, true, true, 10, false, {}, "", 0, 0, false},
    {"ConflictOverWithoutCable", 0x2005, 0, 0, false, true, 2, false, {2}, "", -1, -1, false},
    {"ConflictFound", 0x2005, 1, 0, true, true, 0, false, {10}, "IP conflict", 1, 1, false},
    {"ConflictStillThere", 0x2005, 2, 1, true, true, 0, false, {10}, "IP Conflicted", -1, -1, false},
    {"ConflictWithAnUnknownKind", 0x2005, 3, 0, true, true, 2, false, {2}, "", -1, -1, false},
    {"ConflictWithAnUnknownState", 0x2005, 1, 5, true, true, 2, false, {2}, "", -1, -1, false},
    {"NetworkNotice", 0x2008, 1, 1, true, true, 2, false, {2}, "", -1, -1, false},
    {"Status5On", 0xA35, 1, 0, true, true, 0, false, {5}, "", -1, -1, false},
    {"Status5Off", 0xA35, 0, 0, true, true, 5, false, {}, "", -1, -1, false},
    {"VpnUp", 0x10102, 1, 0, true, true, 0, false, {8}, "", -1, -1, false},
    {"VpnDown", 0x10102, 0, 0, true, true, 8, false, {}, "", -1, -1, false},
    {"TestModeSparesTheLamp", 0x2001, 0, 0, true, false, 0, true, {10}, "Network Unavailable", -1, 1, false},
};

class NetworkMessageTest : public StatusListTest, public ::testing::WithParamInterface<NetRow> {};

TEST_P(NetworkMessageTest, ListLampBacklightAndUrl) {
    const NetRow& r = GetParam();
    // The earlier status and the device state are set before the mark and the message, so that
    // only effects of the message itself are counted.
    if (r.before) CommonUnits_AddStatus(r.before, "");
    host::device::SetCableConnected(r.cable);
    host::device::SetNetworkReady(r.ready);
    host::gui::state().testRunning = r.testMode;
    uint64_t mark = host::Mark();
    Broadcast(r.msg, r.w, r.l);
    EXPECT_EQ(r.listed, TopStatusIds()) << host::testkit::Transcript(mark);
    EXPECT_EQ(r.text10, StatusText(10));
    const char* lamps[] = {"device ledlamp_PostEvent lamp=7 on=0", "device ledlamp_PostEvent lamp=7 on=1"};
    const char* lights[] = {"device backlight_RegisterEvent type=4 on=0",
                            "device backlight_RegisterEvent type=4 on=1"};
    for (int on = 0; on < 2; ++on) {
        // A value of -1 equals neither 0 nor 1, so both events must be absent. A value of 1
        // demands the "on" event exactly once and no "off" event.
        EXPECT_EQ(r.lamp == on ? 1 : 0, CountSeen(lamps[on], mark)) << lamps[on];
        EXPECT_EQ(r.backlight == on ? 1 : 0, CountSeen(lights[on], mark)) << lights[on];
    }
    EXPECT_EQ(r.ipChangedUrl ? 1 : 0, autest::Sent("http GET url=\"http://au.test/e38?*\" *", mark));
    // Counts the requests to the whole server and takes off the one expected above, so a request
    // for any other event makes the result differ from 0.
    EXPECT_EQ(0, autest::Sent("http GET url=\"http://au.test/*\" *", mark) - (r.ipChangedUrl ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Messages, NetworkMessageTest, ::testing::ValuesIn(kNetRows),
                         [](const ::testing::TestParamInfo<NetRow>& i) { return std::string(i.param.name); });

// The first broadcast lists the status and notifies; the second carries the same text and is
// dropped with a log line, so both counts are 1. The skip is tied to that wording, as adding "IP
// conflict" twice logs no skip.
TEST_F(StatusListTest, ARepeatedIpConflictedIsSkippedButIpConflictIsNot) {
    CommonUnits_TurnOnStatusMgr();
    uint64_t mark = host::Mark();
    Broadcast(0x2005, 1, 1);
    Broadcast(0x2005, 1, 1);
    EXPECT_EQ(1, CountSeen(kListChanged, mark));
    EXPECT_EQ(1, CountSeen("log 22 6 \"Status manager: skip duplicated ip-conflicated message!\"", mark));
    mark = host::Mark();
    CommonUnits_AddStatus(10, "IP conflict");
    CommonUnits_AddStatus(10, "IP conflict");
    EXPECT_EQ(0, CountSeen("log 22 6 \"Status manager: skip *", mark));
}

// Without a conflict the call sends no lamp event at all, not even "off", so it cannot be used to
// switch the lamp off.
TEST_F(StatusListTest, RefreshNetStatusOnlySwitchesTheLampOn) {
    uint64_t mark = host::Mark();
    CommonUnits_RefreshNetStatus();
    EXPECT_EQ(0, CountSeen("device ledlamp_PostEvent *", mark));
    host::device::SetIPConflict(true);
    CommonUnits_RefreshNetStatus();
    EXPECT_EQ(1, CountSeen("device ledlamp_PostEvent lamp=7 on=1", mark));
}

// Unlike the other fixtures here, this one leaves CommonUnits_Init to the test, because files and
// device state must be in place before start-up reads them.
class StatusStartTest : public CommonUnitsTest {};

TEST_F(StatusStartTest, TheStartStateListsTheNetworkTroubleAndTheVpn) {
    // The blank at the end belongs to the file name.
    WriteFile("/tmp/openvpn_status ", "[link_status]\nlink=1\n");
    host::device::SetCableConnected(false);
    host::device::SetIPConflict(true);
    uint64_t mark = host::Mark();
    CommonUnits_Init();
    host::RunUntilIdle();
    // The missing cable and the IP conflict share status 10, so two troubles give one entry, one
    // lamp event and one backlight event. The VPN's status 8 stands in front of it.
    EXPECT_EQ((std::vector<int>{8, 10}), TopStatusIds());
    EXPECT_EQ("", StatusText(10));
    EXPECT_EQ(1, CountSeen("device ledlamp_PostEvent lamp=7 on=1", mark));
    EXPECT_EQ(1, CountSeen("device backlight_RegisterEvent type=4 on=1", mark));
    EXPECT_EQ(0, CountSeen(kListChanged, mark)) << "the list starts off";
}

TEST_F(StatusStartTest, AnUnreadableVpnFileReadsAsDown) {
    // The valid link=1 stands before the section header and so is not part of link_status; the
    // value inside the section is not a number. Neither may list the VPN as up.
    WriteFile("/tmp/openvpn_status ", "link=1\n[link_status]\nlink=up\n");
    CommonUnits_Init();
    host::RunUntilIdle();
    EXPECT_TRUE(TopStatusIds().empty());
}

}  // namespace
