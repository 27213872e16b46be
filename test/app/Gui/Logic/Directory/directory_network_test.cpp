// The directory's entries of the network phonebooks and the shortcuts, and
// the configuration changes that reload them, driven as the GUI drives them.
#include <string>
#include <vector>

#include "Directory/ContactBroadSoftModel.h"
#include "Directory/ContactRemoteAction.h"
#include "Directory/ContactRemoteModel.h"
#include "Directory/DirectoryShortcut.h"
#include "Directory/DirectoryShortcutReader.h"
#include "Directory/directory_api.h"
#include "config/config_parser.h"
#include "directory_fixture.h"
#include "host/clock.h"
#include "host/device_state.h"
#include "host/gui_state.h"
#include "msgdefs/msgdefs.h"

namespace {

using host::testkit::CountSeen;
using host::testkit::SeenInOrder;
using host::testkit::Transcript;
using NS_DIRECTORY::CContactRemoteModel;
using NS_DIRECTORY::ReadDirectoryShortcuts;
using NS_DIRECTORY::ShortcutRecord;

// The fixture writes neither file, so each test decides whether they exist and what they hold.
const char* const kShortcutFile = "/config/data/favorite_setting.xml";
const char* const kRemoteList = "/config/data/remote_phonebook_list.xml";

std::string Item(const std::string& attrs) { return "<item " + attrs + "/>"; }
// The reader insists on this root element; a list under another root is refused as a whole.
std::string Shortcuts(const std::string& items) { return "<root_favorite_set>" + items + "</root_favorite_set>"; }
// A remote phonebook list naming one phonebook without a URL (nothing to download), or none.
std::string RemoteList(const std::string& name) {
    // An empty name still writes an item, but the model counts it as no phonebook. RemoteList("")
    // therefore stands for a list that is present and offers nothing.
    return "<root_remote_phonebook display_name=\"\"><item name=\"" + name + "\" url=\"\"/></root_remote_phonebook>";
}

class DirectoryNetworkTest : public dirtest::DirectoryTest {
protected:
    // The network models go first, while the contact model, the task-action pool and the platform
    // are still there. The base class takes those down afterwards.
    void TearDown() override {
        CContactRemoteModel::ReleaseInstance();
        NS_DIRECTORY::CContactBroadSoftModel::ReleaseInstance();
        dirtest::DirectoryTest::TearDown();
    }
    // The ids handed out for the page, "" when refused.
    static std::string Page(int begin, int count, int* returned = nullptr) {
        // A refused page gives the word refused and leaves returned untouched, which keeps it
        // apart from an answered page without entries, which gives an empty string. For every
        // answered page the count reported is checked against the list's length.
        DirShortcutListData list;
        list.m_nBeginIndex = begin;
        list.m_nCount = count;
        if (!Directory_GetShortcutList(&list)) return "refused";
        std::string ids;
        for (const DirShortcutData& d : list.m_listShortcut) ids += (ids.empty() ? "" : " ") + d.m_strIdName;
        if (returned) *returned = list.m_nRetCount;
        EXPECT_EQ((int)list.m_listShortcut.size(), list.m_nRetCount);
        return ids;
    }
    // The reply is there as soon as the message is sent, but notices may still be queued. Running
    // the queue before returning lets callers count them straight away.
    static host::SendResult Change(WPARAM area, LPARAM l = 0) {
        host::SendResult res = host::Send("app_Dalmor", BROAD_MSG_CONFIG_CHANGE, area, l);
        host::RunUntilIdle();
        return res;
    }
};

TEST(DirectoryShortcutReaderTest, RecordsOutOfBytes) {
    std::vector<ShortcutRecord> out;
    // The element that is not an item is skipped, leaving four records. A missing priority counts
    // as 0, so d comes before a with its 7. A missing enable counts as disabled, so c is hidden
    // along with b, whose priority of 1 does not help it.
    const std::string file = Shortcuts(Item("id_name=\"a\" display_name=\"A\" enable=\"1\" priority=\"7\"") +
                                       Item("id_name=\"b\" enable=\"0\" priority=\"1\"") + Item("id_name=\"c\"") +
                                       "<other id_name=\"x\" enable=\"1\"/>" + Item("id_name=\"d\" enable=\"1\""));
    ASSERT_TRUE(ReadDirectoryShortcuts(file.data(), file.size(), out));
    ASSERT_EQ(4u, out.size());
    // Enabled first by priority; the others hidden, in file order.
    EXPECT_EQ("d", out[0].idName);
    EXPECT_EQ(0, out[0].priority);
    EXPECT_EQ("a", out[1].idName);
    EXPECT_EQ("A", out[1].displayName);
    EXPECT_TRUE(out[1].enabled);
    EXPECT_EQ("b", out[2].idName);
    EXPECT_EQ("c", out[3].idName);
    EXPECT_EQ(NS_DIRECTORY::kShortcutHidden, out[3].priority);
    EXPECT_FALSE(out[3].enabled);

    // Many equal priorities keep their file order (a sort that is not stable
    // reorders a list this long).
    std::string items;
    // Priorities go round 0, 1, 2, so each is shared by twenty ids: 0, 3, 6 up to 57 for the
    // first, then 1, 4, 7 and so on.
    for (int i = 0; i < 60; ++i)
        items += Item("id_name=\"" + std::to_string(i) + "\" enable=\"1\" priority=\"" + std::to_string(i % 3) + "\"");
    const std::string many = Shortcuts(items);
    // The vector still holds the four records from above. Finding exactly sixty shows that a read
    // replaces the content and does not append.
    ASSERT_TRUE(ReadDirectoryShortcuts(many.data(), many.size(), out));
    ASSERT_EQ(60u, out.size());
    // k / 20 is the priority and k % 20 the place within it. Position 0 is id 0, position 20 is id
    // 1, and position 59 is 2 + 3 * 19, id 59.
    for (size_t k = 0; k < out.size(); ++k)
        EXPECT_EQ(std::to_string((k / 20) + 3 * (k % 20)), out[k].idName) << k;

    for (const std::string& bad : {std::string(""), std::string("<root_favorite_set><item"),
                                  std::string("<root_favorite><item id_name=\"a\" enable=\"1\"/></root_favorite>")}) {
        // Starts with one record in the vector, so that finding it empty proves a failed read
        // clears it. The inputs are no bytes at all, a file cut off, and a well-formed file with
        // the wrong root.
        out.assign(1, ShortcutRecord());
        EXPECT_FALSE(ReadDirectoryShortcuts(bad.data(), bad.size(), out)) << bad;
        EXPECT_TRUE(out.empty());
    }
}

TEST_F(DirectoryNetworkTest, ShortcutsShownAndTheirOrder) {
    // No phonebook is configured, so remotedirectory stays hidden through all the rows although it
    // is enabled.
    WriteFile(kRemoteList, RemoteList(""));
    // The file is out of order on purpose. nopriority counts as 0 and leads; two and mine share
    // priority 2 and keep their file order; off is disabled; never is enabled, but the priority
    // 65535 hides it. The remaining four also depend on a switch or a list outside this file.
    WriteFile(kShortcutFile,
              Shortcuts(Item("id_name=\"off\" enable=\"0\" priority=\"1\"") +
                        Item("id_name=\"three\" enable=\"1\" priority=\"3\"") +
                        Item("id_name=\"broadsoftdirectory\" enable=\"1\" priority=\"4\"") +
                        Item("id_name=\"one\" enable=\"1\" priority=\"1\"") +
                        Item("id_name=\"never\" enable=\"1\" priority=\"65535\"") +
                        Item("id_name=\"two\" enable=\"1\" priority=\"2\"") +
                        Item("id_name=\"networkcalllog\" enable=\"1\" priority=\"4\"") +
                        Item("id_name=\"mine\" enable=\"1\" priority=\"2\"") +
                        Item("id_name=\"ldap\" enable=\"1\" priority=\"5\"") +
                        Item("id_name=\"remotedirectory\" enable=\"1\" priority=\"6\"") +
                        Item("id_name=\"nopriority\" enable=\"1\"")));
    // The switches are read at every call, with no message between.
    const struct {
        int bsft, ldap;
        const char* ids;
    } rows[] = {
        {0, 0, "nopriority one two mine three"},
        {1, 0, "nopriority one two mine three broadsoftdirectory networkcalllog"},
        {1, 1, "nopriority one two mine three broadsoftdirectory networkcalllog ldap"},
        {0, 1, "nopriority one two mine three ldap"},
    };
    // BSFTActive governs both broadsoftdirectory and networkcalllog, LDAPSwitch only ldap. The
    // last row leaves the first off and the second on, which the expectations after the loop build
    // on.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.ids);
        configParser_SetConfigInt("BSFTActive", r.bsft);
        configParser_SetConfigInt("LDAPSwitch", r.ldap);
        EXPECT_EQ(r.ids, Page(0, 20));
    }

    // The remote phonebook shortcut follows the remote phonebook list once it is reloaded.
    ASSERT_TRUE(Directory_RegisterMessage());
    WriteFile(kRemoteList, RemoteList("Sales"));
    // Unlike the switches, the phonebook list is not read again at each call. The new file has no
    // effect until area 47 is announced.
    EXPECT_EQ("nopriority one two mine three ldap", Page(0, 20));
    EXPECT_EQ(1, Change(47, 0).value);
    EXPECT_EQ("nopriority one two mine three ldap remotedirectory", Page(0, 20));
    WriteFile(kRemoteList, RemoteList(""));
    Change(47, 0);
    EXPECT_EQ("nopriority one two mine three ldap", Page(0, 20));
}

TEST_F(DirectoryNetworkTest, ShortcutPagesAndUnreadableFiles) {
    // Hides networkcalllog, which by its priority would stand between a and b.
    configParser_SetConfigInt("BSFTActive", 0);
    // Hidden shortcuts take no place in the window.
    WriteFile(kShortcutFile, Shortcuts(Item("id_name=\"a\" enable=\"1\" priority=\"1\"") +
                                       Item("id_name=\"networkcalllog\" enable=\"1\" priority=\"1\"") +
                                       Item("id_name=\"b\" enable=\"1\" priority=\"2\"") +
                                       Item("id_name=\"x\" enable=\"0\"") +
                                       Item("id_name=\"c\" enable=\"1\" priority=\"3\"")));
    int n = -1;
    // If the hidden networkcalllog took a place, this page would hold only a. The next page starts
    // at visible shortcut 2, and the reported count is what was found, not what was asked for.
    EXPECT_EQ("a b", Page(0, 2, &n));
    EXPECT_EQ(2, n);
    EXPECT_EQ("c", Page(2, 2, &n));
    EXPECT_EQ(1, n);
    // Three shortcuts are visible, so index 3 is past the end and refused, as is a page of no
    // entries.
    EXPECT_EQ("refused", Page(3, 2));
    EXPECT_EQ("refused", Page(0, 0));
    EXPECT_FALSE(Directory_GetShortcutList(nullptr));

    // No file: no shortcuts, answered; a file that is no shortcut list: the
    // same, with one log line each time it is read.
    plat_fs::Remove(kShortcutFile);
    // Set back to -1 so that the 0 below must come from the call. Index 0 of an empty list is
    // answered, while an index past the end of a filled list is refused.
    n = -1;
    EXPECT_EQ("", Page(0, 5, &n));
    EXPECT_EQ(0, n);
    for (const char* bad : {"<root_favorite_set><item id_name=\"a\" enable=\"1\"", "<favorites/>"}) {
        SCOPED_TRACE(bad);
        WriteFile(kShortcutFile, bad);
        // Limits the count to this file, so each bad file must account for a log line of its own.
        const uint64_t mark = host::Mark();
        EXPECT_EQ("", Page(0, 5));
        EXPECT_EQ(1, CountSeen("log 6 3 \"Directory shortcut: *\"", mark)) << Transcript(mark);
    }
}

TEST_F(DirectoryNetworkTest, ConfigurationChangesOfTheNetworkPhonebooksAndShortcuts) {
    ASSERT_TRUE(Directory_RegisterMessage());
    ASSERT_TRUE(Directory_PreLoadConfigureFile());
    WriteFile(kShortcutFile, Shortcuts(Item("id_name=\"a\" enable=\"1\"")));

    // The remote phonebooks' settings: the title, then both notices.
    uint64_t mark = host::Mark();
    // This test has written no remote phonebook list, so the title is the default one. It has to
    // be set before the notices, so that whoever reacts to them finds it in place.
    EXPECT_EQ(1, Change(47, 0).value);
    EXPECT_TRUE(SeenInOrder({"gui CMenuTitleManager::SetTitle action=\"OpenDirectoryPage(remote_contact_list.xml)\" "
                             "title=\"Remote DIR\"",
                             "notify 0x71D DIRECTORY_REMOTE_CONFIG_CHANGED flag=0 w=0 l=0",
                             "notify 0x6B9 DIRECTORY_SHORTCUT_CHANGED flag=0 w=0 l=0"},
                            mark))
        << Transcript(mark);
    EXPECT_EQ("Remote DIR", host::gui::state().menuTitles["OpenDirectoryPage(remote_contact_list.xml)"]);
    // The title comes from the list's display_name even when the list offers no phonebook.
    WriteFile(kRemoteList, "<root_remote_phonebook display_name=\"Books\"><item name=\"\" url=\"\"/></root_remote_phonebook>");
    mark = host::Mark();
    Change(47, 0);
    EXPECT_EQ(1, CountSeen("gui CMenuTitleManager::SetTitle * title=\"Books\"", mark)) << Transcript(mark);

    // The automatic update: the refresh timer starts again from now.
    configParser_SetConfigInt("SRemoteNameFlashTime", 200);
    Change(47, 0);
    // The idle workers' own timers would make a long advance a storm.
    NS_TA::CTaskActionThreadManager::RemoveInstance();
    host::Advance(150 * 1000);
    mark = host::Mark();
    // With LPARAM 1 the change only restarts the timer, and the reply is 0 instead of 1. Here 150
    // of the 200 seconds have passed; without the restart the timer would fire 50 seconds into the
    // next advance.
    EXPECT_EQ(0, Change(47, 1).value);
    host::Advance(150 * 1000);
    host::RunUntilIdle();
    EXPECT_EQ(0, CountSeen("log 6 6 \"CContactRemoteModel::OnTimeout *\"", mark));
    // 150 and 50 seconds make the full 200 since the restart, so exactly one timeout is due.
    host::Advance(50 * 1000);
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen("log 6 6 \"CContactRemoteModel::OnTimeout *\"", mark)) << Transcript(mark);
    // Neither the restart nor the timeout announces a change of settings or shortcuts.
    EXPECT_EQ(0, CountSeen("notify 0x71D *", mark) + CountSeen("notify 0x6B9 *", mark));

    // The BroadSoft phonebook's areas: 0x781 after every reload, the reply the
    // reload's own (-14 without network); only 54 forgets the custom lists in use.
    const struct {
        WPARAM area;
        bool network;
        int reply;
        const char* use;
    } rows[] = {
        {49, true, 0, "Team"}, {49, false, -14, "Team"}, {55, true, 0, "Team"},
        {55, false, -14, "Team"}, {54, true, 0, ""}, {54, false, -14, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.area) + (r.network ? " online" : " offline"));
        // Set again for each row, because area 54 empties it and later rows would otherwise start
        // without it.
        configParser_SetConfigString("BsftCustomListUse", "Team");
        host::device::SetNetworkReady(r.network);
        mark = host::Mark();
        // Being offline changes only the reply. The title, the notice and what happens to the
        // custom lists are the same as online.
        EXPECT_EQ(r.reply, Change(r.area).value);
        EXPECT_EQ(r.use, std::string(configParser_GetConfigString("BsftCustomListUse")));
        EXPECT_TRUE(SeenInOrder({"gui CMenuTitleManager::SetTitle action=\"OpenDirectoryPage(broadsoft_contact_list.xml)\" "
                                 "title=\"BroadSoft PhoneBook\"",
                                 "notify 0x781 DIRECTORY_BSFT_CONFIG_CHANGED flag=0 w=0 l=0"},
                                mark))
            << Transcript(mark);
        EXPECT_EQ(r.area == 54 ? 1 : 0, CountSeen("log 6 6 \"Begin to reload broadsoft config file!\"", mark));
    }
    // The last row left the network off.
    host::device::SetNetworkReady(true);

    // The shortcuts' areas.
    for (WPARAM area : {35, 52, 56}) {
        // The three areas have the same effect and differ only in the line they log, which shows
        // which branch took the message.
        SCOPED_TRACE(area);
        mark = host::Mark();
        EXPECT_EQ(0, Change(area).value);
        EXPECT_EQ(1, CountSeen("notify 0x6B9 DIRECTORY_SHORTCUT_CHANGED flag=0 w=0 l=0", mark)) << Transcript(mark);
        EXPECT_EQ(1, CountSeen(area == 56 ? "log 6 6 \"OnDirectoryMessage ST_FAVORITE_CONFIG\""
                                          : "log 6 6 \"OnDirectoryMessage Handle ST_SUPERSEARCH\"",
                               mark));
    }

    // Without a menu module no title is set; the rest goes on.
    host::gui::state().menuAvailable = false;
    mark = host::Mark();
    Change(49);
    EXPECT_EQ(0, CountSeen("gui CMenuTitleManager::SetTitle *", mark));
    EXPECT_EQ(1, CountSeen("notify 0x781 *", mark));
}

TEST_F(DirectoryNetworkTest, BroadSoftAreasDoNothingWithoutTheModel) {
    // Only the messages are registered. Without the preload nothing creates the model, and the
    // areas that reload it in the test above are answered with 0 here.
    ASSERT_TRUE(Directory_RegisterMessage());
    configParser_SetConfigString("BsftCustomListUse", "Team");
    const uint64_t mark = host::Mark();
    for (WPARAM area : {49, 54, 55}) EXPECT_EQ(0, Change(area).value);
    // Handling the messages must not create the model either. Even area 54 leaves the custom lists
    // in use alone.
    EXPECT_FALSE(NS_DIRECTORY::CContactBroadSoftModel::HasInstance());
    EXPECT_EQ("Team", std::string(configParser_GetConfigString("BsftCustomListUse")));
    EXPECT_EQ(0, CountSeen("notify 0x781 *", mark));
}

TEST_F(DirectoryNetworkTest, WhichOtherDirectoriesExist) {
    // Makes queries such as Ldap_IsOn show up in the transcript. Without it the count of 0 below
    // would prove nothing.
    ShowQueries();
    // A remote phonebook: LDAP is not asked.
    WriteFile(kRemoteList, RemoteList("Sales"));
    uint64_t mark = host::Mark();
    // Nothing has loaded the phonebook list yet, so the question itself has to bring it in. The
    // first kind found ends the search.
    EXPECT_TRUE(Directory_IsOtherLocalContactConfigured());
    EXPECT_EQ(0, CountSeen("gui Ldap_IsOn *", mark)) << Transcript(mark);

    // None: every kind is asked, LDAP last.
    WriteFile(kRemoteList, RemoteList(""));
    // The list is already in memory, and rewriting the file alone would leave Sales configured.
    CContactRemoteModel::GetInstance()->ReloadConfigure();
    mark = host::Mark();
    EXPECT_FALSE(Directory_IsOtherLocalContactConfigured());
    EXPECT_EQ(1, CountSeen("gui Ldap_IsOn ret=0", mark)) << Transcript(mark);
    // LDAP alone is enough for the combined answer, while the questions about the other kinds stay
    // false.
    host::gui::state().ldapOn = true;
    EXPECT_TRUE(Directory_IsOtherLocalContactConfigured());
    EXPECT_TRUE(Directory_IsLdapContactConfigured());
    EXPECT_FALSE(Directory_IsRemoteContactConfigured());
    EXPECT_FALSE(Directory_IsBroadSoftContactConfigured());
}

TEST_F(DirectoryNetworkTest, RemotePhonebookNamesAndActions) {
    // Has to come first: the null list is refused before the remote model is created, and
    // PeekInstance can show that only while nothing else has created it.
    EXPECT_FALSE(Directory_GetAllConfiguredItemName(nullptr));
    EXPECT_EQ(nullptr, CContactRemoteModel::PeekInstance());

    WriteFile(kRemoteList,
              "<root_remote_phonebook display_name=\"Books\"><item name=\"Sales\" url=\"\"/><item name=\"\" url=\"\"/>"
              "<item name=\"Support\" url=\"\"/></root_remote_phonebook>");
    // The entry already in the list must be gone afterwards, so the call replaces the content.
    std::list<std::string> names{"stale"};
    ASSERT_TRUE(Directory_GetAllConfiguredItemName(&names));
    EXPECT_EQ((std::list<std::string>{"Sales", "Support"}), names);
    EXPECT_EQ("Books", Directory_GetRemoteDisplayName());
    // The index counts every item in the file, including the unnamed one: Sales is 0, the unnamed
    // item 1 and Support 2. The list of names skips that item and has Support in second place, so
    // a position in it is not a valid index here.
    EXPECT_EQ("Support", Directory_GetRemoteGroupName(2));
    EXPECT_EQ("", Directory_GetRemoteGroupName(1));
    EXPECT_EQ("", Directory_GetRemoteGroupName(-1));

    NS_DIRECTORY::CContactRemoteAction* action = Directory_CreateContactRemoteAction("/tmp/page.xml", "http://r.test/a");
    ASSERT_NE(nullptr, action);
    EXPECT_EQ("http://r.test/a", action->GetFilePathRemote());
    // A new action starts with one reference, held by the caller, so AddRef gives 2 and Release
    // goes back to 1. That last one is left for Directory_DestroyContactRemoteAction; releasing it
    // here as well would free the action too early.
    EXPECT_EQ(2, action->AddRef());
    EXPECT_EQ(1, action->Release());
    Directory_DestroyContactRemoteAction(action);  // freed: ASan sees a leak otherwise
    Directory_DestroyContactRemoteAction(nullptr);
}

}  // namespace
