// The screen keys: what a press reaches in the GUI, the directory, the XML
// browser and call control, with and without a call; the group keys' labels.
#include <gtest/gtest.h>

#include "Directory/directory_api.h"
#include "Directory/ContactBroadSoftModel.h"
#include "Directory/ContactRemoteModel.h"
#include "config/config_parser.h"
#include "dsskey_test_support.h"
#include "host/device_state.h"
#include "host/gui_state.h"
#include "plat/plat_fs.h"

using dsskeytest::StartedDsskeyTest;
using host::testkit::CountSeen;
using host::testkit::Transcript;

namespace {

class ScreenKeyTest : public StartedDsskeyTest {
protected:
    // Reads the label the way the GUI gets it, through GetDataForUI, so a default put in for a
    // missing name is seen too.
    static std::string Label(CDssKey* key) {
        DssKeyLogicData data;
        key->GetDataForUI(&data);
        return data.label;
    }
};

TEST_F(ScreenKeyTest, EachScreenKeyOpensItsScreen) {
    // The count and the answer are checked apart because they can differ: hot desking in a call
    // answers true yet opens nothing, while zero touch in a call opens nothing and answers false.
    // A count of 0 with a wide pattern asserts that the screen stayed closed.
    struct Row {
        const char* name;
        int type;
        const char* value;
        int line;
        bool call;
        const char* reached;  // an event pattern
        int count;            // how often it is seen
        bool answer;
    } rows[] = {
        {"remote group", DT_XMLGROUP, "", 2, false, "gui DM_EnterRemoteDir group=2 mode=1 idle=1 ret=1", 1, true},
        {"remote group in a call", DT_XMLGROUP, "", 2, true, "gui DM_EnterRemoteDir group=2 mode=1 idle=0 *", 1, true},
        {"local group 0", DT_LOCALGROUP, "", 0, false, "gui DM_EnterLocalDir group=0 mode=1 idle=1 *", 1, true},
        {"local group -1", DT_LOCALGROUP, "", -1, false, "gui DM_EnterLocalDir *", 0, false},
        {"BroadSoft group", DT_BSGROUP, "", 1, false, "gui DM_EnterBroadSoftUI group=1 mode=1 idle=1 *", 1, true},
        {"LDAP", DT_LDAP, "", -1, false, "gui DM_EnterLDAPDir group=0 mode=0 idle=1 *", 1, true},
        {"LDAP in a call", DT_LDAP, "", -1, true, "gui DM_EnterLDAPDir group=0 mode=0 idle=0 *", 1, true},
        {"XML browser", DT_XMLBROWSER, "http://xml.test/a.xml", -1, false,
         "log 39 6 \"Download [http://xml.test/a.xml]\"", 1, true},
        {"XML browser, no value", DT_XMLBROWSER, "", -1, false, "log 39 6 \"Download *", 0, false},
        {"hot desking", DT_HOTDESKING, "", -1, false, "gui hotDesking_Enter text=null index=-1", 1, true},
        {"hot desking in a call", DT_HOTDESKING, "", -1, true, "gui hotDesking_Enter *", 0, true},
        {"zero touch", DT_ZERO_TOUCH, "", -1, false, "gui CMenuController::EnterPageByType page=115 index=0 flag=1 *", 1,
         true},
        {"zero touch in a call", DT_ZERO_TOUCH, "", -1, true, "gui CMenuController::EnterPageByType *", 0, false},
        {"key guard", DT_KEYGUARD, "", -1, false, "gui keyGuard_Lock *", 1, true},
        {"directories", DT_FAVORITES, "", -1, false, "gui CMenuController::EnterPageByType page=121 index=0 flag=1 *", 1,
         true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The argument is true for the first row alone, found by comparing the row's address with
        // the start of the array.
        Fresh(&r == rows);
        // The guard and the BroadSoft switch are set again for each row, after Fresh and before
        // SetKey, so that no row depends on what an earlier one left behind.
        host::gui::state().keyGuardEnabled = true;
        configParser_SetConfigInt("BSFTActive", 1);  // else the key file drops BroadSoft groups
        // The call is set up before the mark, so the events it causes itself are not counted as
        // the key's.
        if (r.call) Talking(5);
        SetKey(4, r.type, r.value, r.line);
        uint64_t mark = host::Mark();
        EXPECT_EQ(r.answer, Press(4)) << Transcript(mark);
        EXPECT_EQ(r.count, CountSeen(r.reached, mark)) << Transcript(mark);
    }
}

TEST_F(ScreenKeyTest, PressesThatDoNotApplyOpenNothing) {
    // The key guard locks only from the idle screen and when it is enabled.
    SetKey(4, DT_KEYGUARD);
    // One mark spans both refusals: first the guard is disabled, then it is enabled but a menu is
    // on top. The single count of 0 therefore covers both, and both presses still answer true.
    host::gui::state().keyGuardEnabled = false;
    uint64_t mark = host::Mark();
    EXPECT_TRUE(Press(4));
    host::gui::state().keyGuardEnabled = true;
    host::gui::state().top = host::gui::Window::Menu;
    EXPECT_TRUE(Press(4));
    EXPECT_EQ(0, CountSeen("gui keyGuard_Lock *", mark)) << Transcript(mark);
    // The directory menu answers what the page did.
    host::gui::state().pageOpensByPage[121] = false;
    // Page 121 is the one the directories key opens in the table above. With that page made to
    // fail, the press must answer false, which shows that the key passes the page's result on.
    SetKey(5, DT_FAVORITES);
    EXPECT_FALSE(Press(5));
}

TEST_F(ScreenKeyTest, RetrieveParkRetrievesItsNumberOrOpensTheDialScreen) {
    // XSI is armed before the press because the first half expects a retrieve request for the
    // number, not a call; the session count of 0 confirms that no call was started.
    ArmXsi();
    SetKey(4, DT_RETRIEVE_PARK, "701", 0);
    uint64_t mark = host::Mark();
    EXPECT_TRUE(Press(4));
    EXPECT_EQ(1, RetrievesOf("701", mark)) << Transcript(mark);
    EXPECT_EQ(0, Sessions());

    SetKey(4, DT_RETRIEVE_PARK, "", 0);
    // A new mark leaves the first press out, so the dialling screen must come from the key without
    // a number.
    mark = host::Mark();
    EXPECT_TRUE(Press(4));
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgDialingUI\" * mode=7 *", mark)) << Transcript(mark);
    // The key was set without a label, so the text shown is the default of its type.
    EXPECT_EQ("RetrievePark", Label(Key(4)));
}

TEST_F(ScreenKeyTest, GroupKeysShowTheDirectorysNameElseTheirDefault) {
    // The second remote phonebook is named, the third is not; the BroadSoft
    // directories are the combined one and Enterprise. The models read their
    // configuration offline, so nothing is downloaded.
    ASSERT_TRUE(plat_fs::WriteFileAtomic("/config/data/remote_phonebook_list.xml",
                                         "<root_remote_phonebook display_name=\"\"><item name=\"\" url=\"\"/>"
                                         "<item name=\"Sales\" url=\"\"/></root_remote_phonebook>"));
    configParser_SetConfigInt("BSFTActive", 1);
    configParser_SetConfigInt("BsftEnterprise", 1);
    const char* const xsi[][2] = {{"AccountBroadsoftXSIServerType", "http"},
                                  {"AccountBroadsoftXSIHostAddr", "xsi.test"},
                                  {"AccountBroadsoftXSIUserID", "u0"}};
    // These three settings belong to account 0. They are written before the models are built
    // further down, since the models read their configuration when they are made.
    for (const auto& kv : xsi) configParser_SetConfigString(configParser_GetAccountConfigName(kv[0], 0).c_str(), kv[1]);
    // The order matters here. The network is down while the models are built, so they use the
    // files and settings written above; releasing them first makes GetInstance build new ones
    // instead of returning those of an earlier test. The network comes back once both exist.
    host::device::SetNetworkReady(false);
    NS_DIRECTORY::CContactRemoteModel::ReleaseInstance();
    NS_DIRECTORY::CContactBroadSoftModel::ReleaseInstance();
    NS_DIRECTORY::CContactRemoteModel::GetInstance();
    NS_DIRECTORY::CContactBroadSoftModel::GetInstance();
    host::device::SetNetworkReady(true);
    // The directory's last local group is its blacklist.
    const int n = Directory_GetLocalGroupCount();
    // With at least two local groups, n - 2 is a valid index that differs from the blacklist at n
    // - 1.
    ASSERT_GE(n, 2);
    const std::string beforeLast = Directory_GetGroupNameByIndex(n - 2);
    ASSERT_FALSE(beforeLast.empty());
    // Indexes count from 0: remote group 1 is the second item, "Sales", and group 2 lies past the
    // two items in the file, so it shows the default. In the same way BroadSoft group 3 and local
    // group -1 have no name to show, and the blacklist's own name is not used.
    struct Row {
        int type, group;
        std::string label;
    } rows[] = {
        {DT_XMLGROUP, 1, "Sales"},          {DT_XMLGROUP, 2, "XML Group"},
        {DT_BSGROUP, 0, "All Contact"},     {DT_BSGROUP, 1, "Enterprise"},
        {DT_BSGROUP, 3, "BroadSoft Group"},
        {DT_LOCALGROUP, n - 2, beforeLast}, {DT_LOCALGROUP, n - 1, "Local Group"},
        {DT_LOCALGROUP, -1, "Local Group"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.type) + " group " + std::to_string(r.group));
        CDssKey* key = SetKey(4, r.type, "", r.group);
        ASSERT_TRUE(key);
        DssKeyLogicData data;
        key->GetDataForUI(&data);
        EXPECT_EQ(r.label, data.label);
        // The group is handed to the GUI unchanged even where the label fell back to the default,
        // -1 included.
        EXPECT_EQ(r.group, data.selectedIndex);
    }
    // Index N - 2 opens; N - 1, the blacklist, does not.
    uint64_t mark = host::Mark();
    SetKey(4, DT_LOCALGROUP, "", n - 2);
    EXPECT_TRUE(Press(4));
    SetKey(4, DT_LOCALGROUP, "", n - 1);
    EXPECT_FALSE(Press(4));
    // One mark covers both presses, so a count of 1 together with the two answers shows that the
    // first opened the directory and the second did not.
    EXPECT_EQ(1, CountSeen("gui DM_EnterLocalDir *", mark)) << Transcript(mark);
}

}  // namespace
