// The local contact model: loading at creation, the look-ups call control
// uses, and the GUI's list queries.
#include <list>
#include <string>
#include <vector>

#include "CommonUnits/common_units_api.h"
#include "CommonUnits/media_api.h"
#include "Directory/ContactGeneralModel.h"
#include "Directory/LocalDirectoryForm.h"
#include "Directory/LocalDirectoryLoad.h"
#include "directory_fixture.h"

namespace {

using NS_DIRECTORY::CContactGeneralModel;

using dirtest::kGroups;

// Drives the local contact model through its files. A test writes the group and contact XML first
// and then takes the singleton, which reads them as it is created; a later change of a file shows
// only after a reload or a new instance. Edits go through the model's calls, and the tests compare
// what a call returns with the lists in memory, the saved file and the number of change
// notifications, since a refused edit must leave all three alone. The last tests hold the model's
// direct reading of the file against the separate record reader.
const char* const kContacts =
    "<root_contact>"
    "<contact display_name=\"Carol\" office_number=\"2000\" group_id_name=\"2\"/>"
    "<contact display_name=\"bob\" mobile_number=\"2000\" ring=\"/tmp/bob.wav\" group_id_name=\"3\""
    " is_favorate=\"1\"/>"
    "<contact display_name=\"Alice\" office_number=\"1001\" group_id_name=\"2\" default_photo=\"/tmp/gone.png\"/>"
    "<contact display_name=\"Spam\" other_number=\"666\" group_id_name=\"1\"/>"
    "<contact display_name=\"Dave\" mobile_number=\"666x\" group_id_name=\"9\"/>"
    "</root_contact>";

class ContactModelTest : public dirtest::DirectoryTest {
protected:
    // A null text leaves its file absent, which the model treats differently from an unreadable
    // one. The texts must be written before the singleton is taken, as it loads on first use.
    CContactGeneralModel* Load(const char* groups, const char* contacts) {
        if (groups) WriteFile("/config/data/contact_group_list.xml", groups);
        if (contacts) WriteFile("/config/data/contact_list.xml", contacts);
        return CContactGeneralModel::GetInstance();
    }
    template <typename L>
    static L Page(int from, int count) {
        L l;
        l.m_nIndexFrom = from;
        l.m_nCountToGet = count;
        return l;
    }
};

TEST_F(ContactModelTest, BothFilesMissingGiveTheDefaultGroupsAndTheLimits) {
    CContactGeneralModel* m = Load(nullptr, nullptr);
    EXPECT_EQ(5, m->GetCurrentGroupCount());
    EXPECT_EQ(0, m->GetCurrentContactCount());
    EXPECT_EQ(50, m->GetMaxGroupCount());
    EXPECT_EQ(1000, m->GetMaxContactCount());
    EXPECT_EQ(30, m->GetMaxBlackCount());
    EXPECT_EQ("All Contacts", m->GetGroupNameByIndex(0));
    EXPECT_EQ("Blacklist", m->GetGroupNameByIndex(4));
    EXPECT_TRUE(m->IsBlacklistIndex(m->GetCurrentGroupCount() - 1));
    EXPECT_NE(std::string::npos, ReadFile("/config/data/contact_group_list.xml").find("Friend"));
    // The setter returns the limit it replaces, so 1000 comes back while 3 takes effect.
    EXPECT_EQ(1000, m->SetMaxContactCount(3));
    EXPECT_EQ(3, m->GetMaxContactCount());
}

TEST_F(ContactModelTest, AnUnreadableGroupFileGivesTheBuiltInGroupsAndStaysUntouched) {
    // The damaged group file costs the groups but not the contacts: Spam's group 1 is the built-in
    // blacklist, so its number still counts as black. Nothing is saved over the damaged file.
    CContactGeneralModel* m = Load("<root_group><group", kContacts);
    EXPECT_EQ(2, m->GetCurrentGroupCount());
    EXPECT_EQ("Blacklist", m->GetGroupNameByIndex(1));
    EXPECT_TRUE(m->IsBlackContactNumber("666"));
    EXPECT_EQ("<root_group><group", ReadFile("/config/data/contact_group_list.xml"));
}

TEST_F(ContactModelTest, LookUpsByNameAndNumber) {
    WriteFile("/tmp/bob.wav", "r");
    CContactGeneralModel* m = Load(kGroups, kContacts);
    // Five records are read; Spam is counted apart, and Dave stays although his group 9 does not
    // exist, moving to group 0.
    EXPECT_EQ(4, m->GetCurrentContactCount());
    EXPECT_EQ(1, m->GetCurrentBlackCount());
    EXPECT_EQ(1, m->GetCurrentFavorateCount());

    // Numbers are compared as whole strings: a plus or a trailing blank finds nothing, and 666 is
    // Spam's although Dave has 666x. When two contacts share a number, the first in sorted order
    // answers.
    const struct {
        const char* number;
        const char* name;
    } byNumber[] = {
        {"2000", "bob"},  // office of Carol, mobile of bob: bob sorts first
        {"1001", "Alice"}, {"+1001", ""}, {"1001 ", ""}, {"", ""}, {"666", "Spam"},
    };
    for (const auto& c : byNumber) EXPECT_EQ(c.name, m->GetContactNameByPhoneNumber(c.number)) << c.number;
    EXPECT_EQ("", m->GetContactNameByPhoneNumber(nullptr));

    // Case is ignored when a contact is looked up, but not for a group. Removing a contact is
    // stricter than looking it up and wants the exact name.
    EXPECT_TRUE(m->IsContactExist("BOB"));
    EXPECT_TRUE(m->IsGroupExist("Family"));
    EXPECT_FALSE(m->IsGroupExist("family"));
    EXPECT_EQ(3, m->GetGroupIdByGroupName("Family"));
    EXPECT_EQ(0, m->GetContactGroupId("Dave"));  // its group is gone
    // What comes back is the name of the contact's group, not the path of a ring.
    EXPECT_EQ("Family", m->GetGroupRingByContact("Bob"));

    EXPECT_TRUE(m->IsBlackContactNumber("666"));
    EXPECT_FALSE(m->IsBlackContactNumber("Spam"));
    EXPECT_FALSE(m->IsBlackContactNumber("2000"));
    EXPECT_FALSE(m->IsBlackContactNumber(nullptr));

    // Own ring while its file exists, else the group's, even when empty.
    EXPECT_EQ("/tmp/bob.wav", m->GetContactRingByNumber("2000", ""));
    EXPECT_EQ("/tmp/work.wav", m->GetContactRingByNumber("1001", ""));
    plat_fs::Remove("/tmp/bob.wav");
    EXPECT_EQ("", m->GetContactRingByNumber("2000", ""));
    EXPECT_EQ("", m->GetContactRingByNumber("9", ""));
    // This look-up returns the stored path as it is, while the full record below gets the default
    // image in its place.
    EXPECT_EQ("/tmp/gone.png", m->GetContactImageByNumber("1001", "pbx"));

    ContactGeneralItemData d;
    ASSERT_TRUE(m->GetContactDataByNumber(&d, "1001"));
    EXPECT_EQ("Work", d.m_strGroupName);
    EXPECT_EQ(CommonUnits_GetDefaultContactImage(), d.m_strPhoto);  // not a known image
    EXPECT_FALSE(m->GetContactData(&d, "nobody"));
}

TEST_F(ContactModelTest, ListPagesAndTheMenu) {
    CContactGeneralModel* m = Load(kGroups, kContacts);
    Directory_SetDefaultIcon(DDIT_CONTACT_LIST, "/icons/c.png");

    auto all = Page<ContactGeneralItemListData>(0, 10);
    ASSERT_TRUE(m->GetContactListById(&all, 0));
    EXPECT_EQ(4, all.m_nTotalCount);
    std::string names;
    // The separator carries a check: a comma says the contact shows the default icon, a question
    // mark that it has another photo. The expected text thus fixes order, membership and photos at
    // once. Spam is missing because All Contacts leaves the blacklist out.
    for (const auto& c : all.m_list) names += c.m_strDisplayName + (c.m_strPhoto == "/icons/c.png" ? "," : "?");
    EXPECT_EQ("Alice,bob,Carol,Dave,", names);

    auto page = Page<ContactGeneralItemListData>(1, 1);
    ASSERT_TRUE(m->GetContactListByClickAction(&page, "local_contact_2"));
    // Work holds Alice and Carol, so one entry from index 1 is Carol and the total stays 2.
    ASSERT_EQ(1u, page.m_list.size());
    EXPECT_EQ("Carol", page.m_list.front().m_strDisplayName);
    EXPECT_EQ(2, page.m_nTotalCount);
    EXPECT_FALSE(m->GetContactListByClickAction(&page, "line_2"));
    EXPECT_FALSE(m->GetContactListById(&page, 7));

    auto black = Page<ContactGeneralItemListData>(0, 10);
    ASSERT_TRUE(m->GetContactList(&black, "Blacklist"));
    ASSERT_EQ(1u, black.m_list.size());
    EXPECT_EQ("Spam", black.m_list.front().m_strDisplayName);

    auto bad = Page<ContactGeneralItemListData>(9, 1);
    // The odd value is a marker: a window starting past the single favourite must be refused and
    // leave the caller's total untouched.
    bad.m_nTotalCount = -5;
    EXPECT_FALSE(m->GetFavorateList(&bad));
    EXPECT_EQ(-5, bad.m_nTotalCount);
    auto fav = Page<ContactGeneralItemListData>(0, 10);
    ASSERT_TRUE(m->GetFavorateList(&fav));
    ASSERT_EQ(1u, fav.m_list.size());
    EXPECT_EQ("bob", fav.m_list.front().m_strDisplayName);

    auto groups = Page<ContactGroupListData>(0, 10);
    ASSERT_TRUE(m->GetGroupList(&groups, false));
    EXPECT_EQ(3, groups.m_nTotalCount);
    EXPECT_EQ(3u, groups.m_list.size());
    EXPECT_EQ("Work", groups.m_list.back().m_strDisplayName);
    auto simple = Page<ContactGroupSimpleListData>(1, 1);
    ASSERT_TRUE(m->GetGroupSimpleList(&simple));
    ASSERT_EQ(1u, simple.m_list.size());
    EXPECT_EQ(3, simple.m_list.front().m_nGroupId);  // Family sorts before Work

    // The menu's text carries the group id twice, in the item's id and in its action; the same
    // local_contact id is what GetContactListByClickAction takes.
    std::string menu;
    for (const MenuItemData* i : *m->MyGenLocalMenuList())
        menu += i->m_strIdName + "=" + i->m_strDisplayName + "=" + i->m_strClickAction + ";";
    EXPECT_EQ(
        "local_contact_0=All Contacts=OpenSubPage(local_contact_0);local_contact_3=Family=OpenSubPage(local_contact_3);"
        "local_contact_2=Work=OpenSubPage(local_contact_2);",
        menu);
    EXPECT_EQ(3u, m->MyGenLocalMenuList()->size());  // rebuilt, not appended
}

// Counts the change notifications recorded so far, not those since the last call, so the expected
// numbers in a test grow as it goes on.
int Changes() {
    int n = 0;
    for (const host::Event& e : host::Events())
        if (e.kind == host::EvKind::Notify && e.id == 0x6B8) ++n;
    return n;
}

// Sets three fields and leaves the others as a fresh record has them. This matters for updates,
// where the whole record is passed and not just the changed field.
ContactGeneralItemData Contact(const char* name, const char* group, const char* number) {
    ContactGeneralItemData d;
    d.m_strDisplayName = name;
    d.m_strGroupName = group;
    d.m_strOfficeNumber = number;
    return d;
}

TEST_F(ContactModelTest, AddingAndRemovingContacts) {
    CContactGeneralModel* m = Load(kGroups, kContacts);
    // Four contacts stand outside the blacklist and one in it, so these limits leave one free
    // place outside and none inside.
    m->SetMaxContactCount(5);
    m->SetMaxBlackCount(1);
    const std::string before = ReadFile("/config/data/contact_list.xml");
    // The errors tell the reasons apart: -2 for a name taken, compared without case, -4 for an
    // unknown group and -8 for a full blacklist.
    const struct {
        ContactGeneralItemData data;
        int error;
    } refused[] = {
        {Contact("ALICE", "Work", "1"), -2},
        {Contact("Eve", "Nowhere", "1"), -4},
        {Contact("Eve", "Blacklist", "1"), -8},
    };
    // A failing call returns -1 and leaves its reason behind as the error text, so that text is
    // compared with the one for the expected id.
    for (const auto& r : refused) {
        SCOPED_TRACE(r.data.m_strDisplayName + "/" + r.data.m_strGroupName);
        EXPECT_EQ(-1, m->AddContact(r.data));
        EXPECT_EQ(CommonUnits_RGetStringByErrorId(r.error), CommonUnits_GetErrorInfo());
    }
    // Given by id, an unknown group has its own error, -3, where the same mistake by name gives
    // -4.
    EXPECT_EQ(-1, m->AddContactById(7, Contact("Eve", "", "1")));
    EXPECT_EQ(CommonUnits_RGetStringByErrorId(-3), CommonUnits_GetErrorInfo());
    EXPECT_EQ(before, ReadFile("/config/data/contact_list.xml"));
    EXPECT_EQ(0, Changes());

    // Bob into {Alice, Carol} of group Work goes to position 2.
    EXPECT_EQ(2, m->AddContact(Contact("Bob2", "Work", "3000")));
    EXPECT_EQ(1, Changes());
    EXPECT_EQ("Bob2", m->GetContactNameByPhoneNumber("3000"));
    EXPECT_EQ(-1, m->AddContact(Contact("Zed", "Work", "1")));  // five outside the blacklist
    EXPECT_EQ(CommonUnits_RGetStringByErrorId(-7), CommonUnits_GetErrorInfo());

    EXPECT_FALSE(m->RemoveContact("BOB2"));  // exact names only
    EXPECT_EQ(CommonUnits_RGetStringByErrorId(-5), CommonUnits_GetErrorInfo());
    EXPECT_TRUE(m->RemoveContact("Spam"));
    EXPECT_EQ(0, m->GetCurrentBlackCount());
    EXPECT_EQ(2, Changes());

    // What the file holds is what a fresh model reads.
    CContactGeneralModel::ReleaseInstance();
    m = CContactGeneralModel::GetInstance();
    EXPECT_EQ("Bob2", m->GetContactNameByPhoneNumber("3000"));
    EXPECT_FALSE(m->IsBlackContactNumber("666"));
}

TEST_F(ContactModelTest, AFailedSaveStaysDirtyAndTheRetryWritesEveryEdit) {
    CContactGeneralModel* m = Load(kGroups, kContacts);
    const std::string before = ReadFile("/config/data/contact_list.xml");
    // The two saves fail at different steps, the first when the file is renamed, the second while
    // it is written. The additions still succeed in memory and are announced; the old file stays
    // whole and no update mark is made.
    hostfs::FailNext(hostfs::Fault::Rename, "contact_list");
    EXPECT_EQ(1, m->AddContact(Contact("Aaron", "Work", "5001")));  // the contact after it counts
    hostfs::FailNext(hostfs::Fault::Write, "contact_list", 10);
    EXPECT_GE(m->AddContact(Contact("Zoe", "Family", "5002")), 0);
    EXPECT_EQ(2, Changes());  // the memory changed
    EXPECT_TRUE(m->MyGetContactDirty());
    EXPECT_EQ(before, ReadFile("/config/data/contact_list.xml"));
    EXPECT_FALSE(plat_fs::Exists("/tmp/contact_update_mark.ini"));

    // The retry answers to its own timer id and refuses this other one. It writes the whole list,
    // so one run saves both Aaron and Zoe and clears the dirty state.
    EXPECT_FALSE(m->OnTimeoutSaveContact(0x144EA));
    EXPECT_TRUE(m->OnTimeoutSaveContact(0x144EB));
    EXPECT_FALSE(m->MyGetContactDirty());
    const std::string after = ReadFile("/config/data/contact_list.xml");
    EXPECT_NE(std::string::npos, after.find("Aaron"));
    EXPECT_NE(std::string::npos, after.find("Zoe"));
    EXPECT_NE(std::string::npos, ReadFile("/tmp/contact_update_mark.ini").find("type=1"));
}

TEST_F(ContactModelTest, AGroupFileWithoutTheBlacklistIsRepairedAndAnnounced) {
    // Group 0 has another name and there is no blacklist. Loading corrects both, puts the
    // blacklist last, at index 2 after Work, saves the file and announces once. The update mark
    // has type 2 for groups, where a contact save gives type 1.
    CContactGeneralModel* m = Load(
        "<root_group><group id_name=\"0\" display_name=\"Everyone\"/>"
        "<group id_name=\"2\" display_name=\"Work\"/></root_group>",
        nullptr);
    EXPECT_EQ("All Contacts", m->GetGroupNameByIndex(0));
    EXPECT_EQ("Blacklist", m->GetGroupNameByIndex(2));
    EXPECT_EQ(1, Changes());
    const std::string file = ReadFile("/config/data/contact_group_list.xml");
    EXPECT_NE(std::string::npos, file.find("Blacklist"));
    EXPECT_NE(std::string::npos, file.find("All Contacts"));
    EXPECT_NE(std::string::npos, ReadFile("/tmp/contact_update_mark.ini").find("type=2"));
}

TEST_F(ContactModelTest, MovesAndFavourites) {
    CContactGeneralModel* m = Load(kGroups, kContacts);
    m->SetMaxBlackCount(1);
    // The refusals come first, while nothing has changed: Spam is in the blacklist already, Alice
    // is not in it, group 7 does not exist, and a move to the group a contact is in counts as a
    // failure.
    EXPECT_FALSE(m->Local2Black("spam"));
    EXPECT_EQ(CommonUnits_RGetStringByErrorId(-10), CommonUnits_GetErrorInfo());
    EXPECT_FALSE(m->Black2Local("Alice"));
    EXPECT_EQ(CommonUnits_RGetStringByErrorId(-12), CommonUnits_GetErrorInfo());
    EXPECT_FALSE(m->SetContactGroupId("Alice", 7));
    EXPECT_EQ(CommonUnits_RGetStringByErrorId(-4), CommonUnits_GetErrorInfo());
    EXPECT_FALSE(m->SetContactGroupId("Alice", 2));  // already there
    EXPECT_EQ(0, Changes());

    EXPECT_TRUE(m->Local2Black("ALICE"));  // a single move checks no limit
    EXPECT_EQ(2, m->GetCurrentBlackCount());
    EXPECT_TRUE(m->IsBlackContactNumber("1001"));
    EXPECT_TRUE(m->Black2Local("spam"));
    EXPECT_EQ(0, m->GetContactGroupId("Spam"));
    // Moves the contacts of group 2 together. Alice has already left it, so Carol alone moves, and
    // the blacklist ends with two although its limit is 1.
    EXPECT_TRUE(m->MyUpdateAllContactGroupId(2, 1));  // Carol joins Alice
    EXPECT_EQ(2, m->GetCurrentBlackCount());
    EXPECT_EQ(3, Changes());

    // Unknown names and names in another case are skipped without failing the call. Alice and
    // Carol join bob, who was a favourite already, which makes three.
    std::list<std::string> names = {"Carol", "Alice", "carol", "nobody", "bob"};
    EXPECT_TRUE(m->ToFavorateList(names));
    EXPECT_EQ(3, m->GetCurrentFavorateCount());  // "carol" is no exact name; bob was one
    EXPECT_EQ(5u, names.size());
    std::list<std::string> drop = {"Alice"};
    EXPECT_TRUE(m->RemoveFavorateList(drop));
    EXPECT_EQ(2, m->GetCurrentFavorateCount());
    EXPECT_TRUE(m->RemoveAllFavorates());
    EXPECT_EQ(0, m->GetCurrentFavorateCount());
    // Three moves and three edits of the favourites make six; clearing an empty set of favourites
    // succeeds without an announcement.
    EXPECT_EQ(6, Changes());
    EXPECT_TRUE(m->RemoveAllFavorates());  // nothing to clear: nothing written
    EXPECT_EQ(6, Changes());
    EXPECT_EQ(std::string::npos, ReadFile("/config/data/contact_list.xml").find("is_favorate=\"1\""));
}

TEST_F(ContactModelTest, AddingGroups) {
    CContactGeneralModel* m = Load(kGroups, kContacts);
    m->SetMaxGroupCount(5);
    ContactGroupData g;
    const struct {
        const char* name;
        int error;
    } refused[] = {{"Work", -1}, {"Blacklist", -1}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        g.m_strDisplayName = r.name;
        EXPECT_EQ(-1, m->AddGroup(g));
        EXPECT_EQ(CommonUnits_RGetStringByErrorId(r.error), CommonUnits_GetErrorInfo());
    }
    // Refused after taking an id: ids are never handed out twice.
    g.m_strDisplayName = "";
    EXPECT_EQ(-1, m->AddGroup(g));
    // An exact match is refused before an id is taken, a match without case after it, so this
    // attempt uses up an id where "Work" did not.
    g.m_strDisplayName = "work";  // equal without case
    EXPECT_EQ(-1, m->AddGroup(g));
    EXPECT_EQ(CommonUnits_RGetStringByErrorId(-1), CommonUnits_GetErrorInfo());
    EXPECT_EQ(0, Changes());

    g.m_strDisplayName = "Golf";
    EXPECT_EQ(2, m->AddGroup(g));  // after All Contacts and Family
    EXPECT_EQ(1, Changes());
    EXPECT_EQ(6, m->GetGIdByGName("Golf"));  // the highest id read was 3; 4 and 5 went to the refusals
    EXPECT_EQ("Blacklist", m->GetGroupNameByIndex(4));
    g.m_strDisplayName = "More";
    EXPECT_EQ(-1, m->AddGroup(g));
    EXPECT_EQ(CommonUnits_RGetStringByErrorId(-9), CommonUnits_GetErrorInfo());
    EXPECT_NE(std::string::npos, ReadFile("/config/data/contact_group_list.xml").find("Golf"));
}

TEST_F(ContactModelTest, RemovingSeveralContacts) {
    CContactGeneralModel* m = Load(kGroups, kContacts);
    std::list<std::string> names = {"nobody", "carol"};
    EXPECT_TRUE(m->RemoveContactList(names));  // exact names only: nothing removed
    EXPECT_EQ(0, Changes());
    // Carol is named twice and is already gone the second time, yet the call succeeds. One
    // announcement covers the whole list, and Spam's removal empties the blacklist.
    names = {"Carol", "Spam", "Carol"};
    EXPECT_TRUE(m->RemoveContactList(names));
    EXPECT_EQ(3u, names.size());  // the caller's list is left alone
    EXPECT_EQ(1, Changes());
    EXPECT_EQ(0, m->GetCurrentBlackCount());
    EXPECT_EQ(3, m->GetCurrentContactCount());

    EXPECT_TRUE(m->RemoveAllContactsByClickAction("local_contact_3"));
    EXPECT_FALSE(m->IsContactExist("bob"));
    EXPECT_EQ(0, m->GetCurrentFavorateCount());
    EXPECT_TRUE(m->IsContactExist("Alice"));
    // Clearing All Contacts removes the contacts it lists, here Alice and Dave. The file has no
    // contact left because Spam was removed before.
    EXPECT_TRUE(m->RemoveAllContactsByClickAction("local_contact_0"));
    EXPECT_EQ(0, m->GetCurrentContactCount());
    EXPECT_EQ(3, Changes());
    EXPECT_EQ(std::string::npos, ReadFile("/config/data/contact_list.xml").find("<contact "));
}

TEST_F(ContactModelTest, ChangingContacts) {
    CContactGeneralModel* m = Load(kGroups, kContacts);
    const std::string before = ReadFile("/config/data/contact_list.xml");
    ContactGeneralItemData eve = Contact("Eve", "Work", "1");
    ContactGeneralItemData carol = Contact("carol", "Work", "1");
    // In order: an empty name, a name nobody has, an unknown target group, and a new name that
    // belongs to another contact, Carol, when case is ignored.
    const struct {
        const char* name;
        ContactGeneralItemData data;
        int error;
    } refused[] = {
        {"", eve, -100},
        {"nobody", eve, -5},
        {"Alice", Contact("Alice", "Nowhere", "1"), -4},
        {"Alice", carol, -2},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(-1, m->UpdateContactData(r.name, r.data));
        EXPECT_EQ(CommonUnits_RGetStringByErrorId(r.error), CommonUnits_GetErrorInfo());
    }
    EXPECT_EQ(before, ReadFile("/config/data/contact_list.xml"));
    EXPECT_EQ(0, Changes());

    // Found without case; a name differing only in case is not taken.
    EXPECT_EQ(1, m->UpdateContactData("alice", Contact("ALICE", "Work", "1111")));
    EXPECT_EQ("Alice", m->GetContactNameByPhoneNumber("1111"));
    EXPECT_EQ("", m->GetContactNameByPhoneNumber("1001"));
    EXPECT_EQ(1, Changes());
    // Data equal to what is stored still returns the position, but is not announced again.
    EXPECT_EQ(1, m->UpdateContactData("Alice", Contact("Alice", "Work", "1111")));  // nothing changed
    EXPECT_EQ(1, Changes());

    // A new name into a full blacklist: refused, the contact as it was.
    m->SetMaxBlackCount(1);
    // The change is taken whole or not at all: the full blacklist stops it, so the new name is not
    // used and Carol stays in group 2.
    EXPECT_EQ(-1, m->UpdateContactData("Carol", Contact("Zara", "Blacklist", "2000")));
    EXPECT_EQ(CommonUnits_RGetStringByErrorId(-8), CommonUnits_GetErrorInfo());
    EXPECT_EQ(2, m->GetContactGroupId("Carol"));
    EXPECT_FALSE(m->IsContactExist("Zara"));

    // A renamed favourite keeps its flag and takes its sorted place.
    EXPECT_EQ(0, m->UpdateContactData("bob", Contact("Robert", "Family", "7000")));  // alone in Family
    EXPECT_FALSE(m->IsContactExist("bob"));
    EXPECT_EQ("Robert", m->GetContactNameByPhoneNumber("7000"));
    // The record passed in came from Contact(), which sets no flag; the favourite mark is carried
    // over from bob. Removing Robert then lowers the count to 0.
    EXPECT_EQ(1, m->GetCurrentFavorateCount());
    EXPECT_EQ(4, m->GetCurrentContactCount());
    EXPECT_EQ(2, Changes());
    EXPECT_TRUE(m->RemoveContact("Robert"));
    EXPECT_EQ(0, m->GetCurrentFavorateCount());

    // Out of the blacklist with the contact list full.
    m->SetMaxContactCount(3);
    // Alice, Carol and Dave fill the three places, so Spam cannot come out and stays in the
    // blacklist.
    EXPECT_EQ(-1, m->UpdateContactData("Spam", Contact("Spam", "Work", "666")));
    EXPECT_EQ(CommonUnits_RGetStringByErrorId(-7), CommonUnits_GetErrorInfo());
    EXPECT_EQ(1, m->GetCurrentBlackCount());
}

TEST_F(ContactModelTest, MovingListsWithinTheLimits) {
    CContactGeneralModel* m = Load(kGroups, kContacts);
    m->SetMaxBlackCount(2);
    std::list<std::string> two = {"Alice", "Carol"};
    // IsListCanMove gives the verdict without moving anything. Spam holds one of two places, and
    // two more contacts would make 3, so the answer is -8. MoveListToGroup returns the same code
    // itself, where the calls for one contact return -1.
    EXPECT_EQ(-8, m->IsListCanMove(two, "Blacklist"));
    EXPECT_EQ(-8, m->MoveListToGroup(two, "Blacklist"));
    EXPECT_EQ(CommonUnits_RGetStringByErrorId(-8), CommonUnits_GetErrorInfo());
    EXPECT_EQ(-4, m->IsListCanMove(two, "Nowhere"));
    EXPECT_EQ(0, Changes());

    std::list<std::string> one = {"Alice", "Spam"};  // Spam is in the blacklist already
    // Only newcomers need room: Alice makes 1 + 1 = 2, which fits, and Spam takes no new place.
    EXPECT_EQ(0, m->MoveListToGroup(one, "Blacklist"));
    EXPECT_EQ(2, m->GetCurrentBlackCount());
    EXPECT_TRUE(m->IsBlackContactNumber("1001"));
    EXPECT_EQ(1, Changes());

    m->SetMaxContactCount(3);  // bob, Carol and Dave: no room
    EXPECT_EQ(-7, m->MoveListToGroup(one, "Work"));
    std::list<std::string> local = {"Carol", "bob"};
    EXPECT_EQ(0, m->MoveListToGroup(local, "Family"));  // no crossing needs no room
    EXPECT_EQ(3, m->GetContactGroupId("Carol"));
    EXPECT_EQ(2, Changes());
}

TEST_F(ContactModelTest, ChangingAndRemovingGroups) {
    CContactGeneralModel* m = Load(kGroups, kContacts);
    const std::string groups = ReadFile("/config/data/contact_group_list.xml");
    ContactGroupData g;
    g.m_strDisplayName = "family";  // clashes with Family without case
    EXPECT_EQ(-1, m->UpdateGroupData("Work", g));
    EXPECT_EQ(CommonUnits_RGetStringByErrorId(-1), CommonUnits_GetErrorInfo());
    EXPECT_EQ(-1, m->UpdateGroupData("work", g));  // exact names only
    EXPECT_EQ(2, m->GetGIdByGName("Work"));
    EXPECT_EQ(groups, ReadFile("/config/data/contact_group_list.xml"));
    EXPECT_EQ(0, Changes());

    // A rename keeps the id, so the group keeps its contacts.
    g.m_strDisplayName = "Zoo";
    EXPECT_EQ(2, m->UpdateGroupData("Work", g));
    EXPECT_EQ(2, m->GetGIdByGName("Zoo"));
    EXPECT_EQ("Zoo", m->GetGroupNameByIndex(2));
    // Contacts refer to their group by id, so Alice and Carol are still counted under 2 after the
    // rename.
    EXPECT_EQ(2, m->MyGetContactCountByGroupId(2));
    g.m_strRing = "/tmp/zoo.wav";
    EXPECT_EQ(2, m->UpdateGroupData("Zoo", g));
    EXPECT_EQ(2, Changes());
    EXPECT_NE(std::string::npos, ReadFile("/config/data/contact_group_list.xml").find("Zoo"));

    EXPECT_FALSE(m->RemoveGroup("Blacklist"));
    // Setting the id to 0 returns the one left by the failed call, which is how -6 can be checked
    // without comparing a text.
    EXPECT_EQ(-6, CommonUnits_SetErrorId(0));  // an id without a text of its own
    EXPECT_FALSE(m->RemoveGroup("Nowhere"));
    EXPECT_EQ(CommonUnits_RGetStringByErrorId(-4), CommonUnits_GetErrorInfo());
    EXPECT_EQ(2, Changes());

    // Its contacts go to group 0: both files written, two announcements.
    EXPECT_TRUE(m->RemoveGroup("Zoo"));
    EXPECT_EQ(4, Changes());
    EXPECT_EQ(0, m->GetContactGroupId("Alice"));
    EXPECT_EQ(std::string::npos, ReadFile("/config/data/contact_group_list.xml").find("Zoo"));
    EXPECT_EQ(std::string::npos, ReadFile("/config/data/contact_list.xml").find("group_id_name=\"2\""));

    // This too makes two announcements, since bob moves to group 0 as Family goes. The built-in
    // pair is then left, and a second call fails with -4 because there is nothing to remove.
    EXPECT_TRUE(m->RemoveAllGroup());  // Family and bob
    EXPECT_EQ(6, Changes());
    EXPECT_EQ(2, m->GetCurrentGroupCount());
    EXPECT_EQ(0, m->GetContactGroupId("bob"));
    EXPECT_FALSE(m->RemoveAllGroup());
    EXPECT_EQ(CommonUnits_RGetStringByErrorId(-4), CommonUnits_GetErrorInfo());

    // The built-in pair again, without a write; new groups count from 2.
    m->MyClearGroupList();
    EXPECT_TRUE(m->MyCreateDefaultGroup());
    EXPECT_TRUE(m->MyCreateDefaultGroup());
    EXPECT_EQ(2, m->GetCurrentGroupCount());
    EXPECT_EQ("Blacklist", m->GetGroupNameByIndex(1));
    EXPECT_EQ(6, Changes());
    g.m_strDisplayName = "New";
    EXPECT_EQ(1, m->AddGroup(g));
    // Ids 0 and 1 belong to the built-in pair, so counting resumes after them and gives 2,
    // although 2 and 3 were in use earlier in the test.
    EXPECT_EQ(2, m->GetGIdByGName("New"));
}

// The model reads its file straight into its records; the records' path (the
// asynchronous reload's) must give the same list: order, refusals, fields.
TEST_F(ContactModelTest, TheFileLoadEqualsTheRecordsTakenOver) {
    // The records strain the reading rules: numbers with blanks, signs, trailing letters or many
    // digits, attributes given twice, a group that does not exist, names that differ in case or
    // extend one another, and two black contacts where one will be allowed.
    const std::string file =
        "<root_contact>"
        "<contact display_name=\"contact number 0002 b\" line=\" 7\" selected_photo=\"-3\" group_id_name=\"3\""
        " ring=\"Config:a.wav\" default_photo=\"Default:c.png\"/>"
        "<contact display_name=\"Contact Number 0002 A\" line=\"12345678901\" group_id_name=\"+2\""
        " ring=\"Config:b.wav\" default_photo=\"Default:c.png\" is_favorate=\"1\"/>"
        "<contact display_name=\"CONTACT NUMBER 0002 B\" office_number=\"1\"/>"
        "<contact display_name=\"contact number 000\" group_id_name=\"9\" ring=\"Config:a.wav\"/>"
        "<contact display_name=\"contact number 0002\" line=\"4x\" name_index=\"stale\" group_id_name=\"2\"/>"
        "<contact display_name=\"Spam\" other_number=\"666\" group_id_name=\"1\"/>"
        "<contact display_name=\"Ham\" other_number=\"777\" group_id_name=\"1\"/>"
        "<contact display_name=\"\xc3\xa9t\xc3\xa9\" mobile_number=\"5\" mobile_number=\"6\" group_id_name=\"2\""
        " group_id_name=\"3\" ring=\"Config:b.wav\" selected_photo=\"999999999\"/>"
        "<contact display_name=\"\" office_number=\"8\" group_id_name=\"0\"/>"
        "</root_contact>";
    CContactGeneralModel* m = Load(kGroups, file.c_str());
    // The first load ran under the default limit; the reload has room for one black contact. False
    // reports the refused records, while the others are still taken, which the counts below rely
    // on.
    m->SetMaxBlackCount(1);
    EXPECT_FALSE(m->ReloadContactXml());  // a name twice, one black contact too many

    std::vector<NS_DIRECTORY::LocalItemData> records, want;
    ASSERT_TRUE(NS_DIRECTORY::ParseContactFile(file.data(), file.size(), records));
    // The group test and the limits repeat the model's state: ids 0 to 3 exist, with room for 1000
    // contacts outside the blacklist and 1 inside. ToModelForm then brings the records into the
    // form the model stores, with ring paths resolved.
    NS_DIRECTORY::TakeContacts(records, [](int id) { return id >= 0 && id <= 3; }, 1000, 1, want);
    NS_DIRECTORY::ToModelForm(want);
    // Nine records, less the second spelling of one name and less one of Spam and Ham, leave
    // seven. Sorted, the unnamed one comes first and "contact number 000" second, which is why
    // index 1 has the ring a.wav.
    ASSERT_EQ(7u, want.size());
    EXPECT_EQ("/data/userdata/sound/a.wav", want[1].m_strRing);  // resolved, in the sorted place
    EXPECT_EQ((int)want.size() - 1, m->GetCurrentContactCount());
    EXPECT_EQ(1, m->GetCurrentBlackCount());
    EXPECT_EQ(1, m->GetCurrentFavorateCount());
    std::vector<std::string> outside, black;
    for (const NS_DIRECTORY::LocalItemData& w : want) {
        (w.m_nGroupId == 1 ? black : outside).push_back(w.m_strDisplayName);
        if (w.m_strDisplayName.empty()) continue;  // no look-up finds it
        const NS_DIRECTORY::LocalItemData* got = m->MyFindContact(w.m_strDisplayName);
        ASSERT_NE(nullptr, got) << w.m_strDisplayName;
        EXPECT_TRUE(*got == w) << w.m_strDisplayName;
    }
    // The look-ups above show neither order nor extra entries, and they skip the unnamed contact;
    // comparing the complete name lists of All Contacts and the blacklist covers these.
    for (int id : {0, 1}) {
        auto page = Page<ContactGeneralItemListData>(0, 100);
        ASSERT_TRUE(m->GetContactListById(&page, id));
        std::vector<std::string> names;
        for (const ContactGeneralItemData& d : page.m_list) names.push_back(d.m_strDisplayName);
        EXPECT_EQ(id == 0 ? outside : black, names);
    }
}

// Read in place, pugixml would take the NUL byte for the end of the text and
// accept the unclosed tag; the file is unreadable, as the copying reader says.
TEST_F(ContactModelTest, AContactFileWithANulByteReadsAsTheRecordsReaderReadsIt) {
    const char bytes[] = "<root_contact><contact display_name=\"A\"/></root_contact\0>";
    // The length is given because a string built from the pointer alone would end at the NUL; the
    // 1 taken off is the literal's own terminator.
    const std::string file(bytes, sizeof bytes - 1);
    std::vector<NS_DIRECTORY::LocalItemData> records;
    ASSERT_FALSE(NS_DIRECTORY::ParseContactFile(file.data(), file.size(), records));
    CContactGeneralModel* m = Load(kGroups, nullptr);
    // Written once the model exists, so that ReloadContactXml is what reads it and its result can
    // be checked.
    WriteFile("/config/data/contact_list.xml", file);
    EXPECT_FALSE(m->ReloadContactXml());
    EXPECT_EQ(0, m->GetCurrentContactCount());
    // Parsed whole, a NUL byte after the root's end changes nothing.
    WriteFile("/config/data/contact_list.xml", std::string(bytes, sizeof bytes - 3) + ">\0");
    EXPECT_TRUE(m->ReloadContactXml());
    EXPECT_EQ(1, m->GetCurrentContactCount());
}

TEST(RIdGeneratorTest, HandsOutIdsAfterTheSeed) {
    NS_DIRECTORY::CRIdGenerator fresh;
    EXPECT_EQ(0, fresh.GenId());
    NS_DIRECTORY::CRIdGenerator seeded;
    // The seed counts as used, so 4 gives 5, while an unseeded generator starts at 0.
    seeded.SetBegin(4);
    EXPECT_EQ(5, seeded.GenId());
}

}  // namespace
