// The directory's entry points, its two handlers and the reloads, driven as
// the GUI application and call control drive them.
#include <list>
#include <string>

#include "CommonUnits/common_units_api.h"
#include "CommonUnits/media_api.h"
#include "Directory/ContactGeneralModel.h"
#include "Directory/ContactLocalSaveAction.h"
#include "Directory/DirectoryControllers.h"
#include "Directory/directory_api.h"
#include "directory_fixture.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_fs.h"

namespace {

using NS_DIRECTORY::CContactGeneralModel;

using dirtest::kGroups;

// Carol and Bob share the number 2000 on purpose, one as office number and the other as mobile
// number, so a lookup has to pick between them. The group_id_name values point at id_name in
// kGroups: 2 is Work, which has a ring, and 1 is Blacklist, which has none.
const char* const kContacts =
    "<root_contact>"
    "<contact display_name=\"Carol\" office_number=\"2000\" group_id_name=\"2\" default_photo=\"/tmp/carol.png\"/>"
    "<contact display_name=\"Bob\" mobile_number=\"2000\" ring=\"/tmp/bob.wav\" group_id_name=\"2\"/>"
    "<contact display_name=\"Spam\" other_number=\"666\" group_id_name=\"1\"/>"
    "<contact display_name=\"Ham\" other_number=\"777\" group_id_name=\"2\"/>"
    "</root_contact>";

// SetUp puts both lists on the disk but loads nothing. A test calls Directory_PreLoadConfigureFile
// itself once its extra files are in place, or leaves the loading to the model.
class DirectoryEntriesTest : public dirtest::DirectoryTest {
protected:
    void SetUp() override {
        dirtest::DirectoryTest::SetUp();
        WriteFile("/config/data/contact_group_list.xml", kGroups);
        WriteFile("/config/data/contact_list.xml", kContacts);
    }
    // Only the id and the LPARAM are compared, so a notice with another LPARAM under the same id
    // is not counted. Pass a host::Mark() as since to leave out what earlier steps sent.
    static int Count(UINT id, LPARAM l, uint64_t since = 0) {
        int n = 0;
        for (const host::Event& e : host::Events())
            if (e.seq > since && e.kind == host::EvKind::Notify && e.id == id && e.l == l) ++n;
        return n;
    }
    // The group is given by name and the number goes into the office field. A test that adds such
    // a contact needs a group called Work in the loaded list.
    static ContactGeneralItemData Contact(const char* name, const char* number) {
        ContactGeneralItemData d;
        d.m_strDisplayName = name;
        d.m_strGroupName = "Work";
        d.m_strOfficeNumber = number;
        return d;
    }
    // Reads the mark file a reload leaves behind. It is unrelated to host::Mark(), which gives a
    // position in the event log.
    std::string Mark() { return ReadFile("/tmp/contact_update_mark.ini"); }
};

TEST_F(DirectoryEntriesTest, CallControlsLookUps) {
    // Bob's ring is handed out only while its file exists, so the file has to be there before the
    // lookups below.
    WriteFile("/tmp/bob.wav", "RIFF");
    WriteFile("/tmp/carol.png", "PNG");
    ASSERT_TRUE(Directory_PreLoadConfigureFile());
    const std::string image = CommonUnits_GetDefaultContactImage();
    // Numbers match exactly: a leading plus or a trailing blank makes 2000 unknown. An unknown
    // number gives an empty name and ring, is not black, and gets the default image.
    const struct {
        const char* number;
        const char* name;
        bool black;
        const char* ring;
        std::string photo;
    } rows[] = {
        {"2000", "Bob", false, "/tmp/bob.wav", image},  // Bob's mobile before Carol's office
        {"666", "Spam", true, "", image},                // the blacklist's group has no ring
        {"777", "Ham", false, "/tmp/work.wav", image},   // no ring of its own: the group's
        {"+2000", "", false, "", image},
        {"2000 ", "", false, "", image},
        {"9", "", false, "", image},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.number);
        EXPECT_EQ(r.name, Directory_GetContactNameByNumber(r.number));
        EXPECT_EQ(r.black, Directory_IsBlackContact(r.number));
        EXPECT_EQ(r.ring, Directory_GetContactRingByNumber(r.number, "pbx.test"));
        EXPECT_EQ(r.photo, Directory_GetContactImageByNumber(r.number, "pbx.test"));
    }
    // A null number is answered like an unknown one.
    EXPECT_EQ("", Directory_GetContactNameByNumber(nullptr));
    EXPECT_FALSE(Directory_IsBlackContact(nullptr));
    EXPECT_EQ(image, Directory_GetContactImageByNumber(nullptr, ""));

    // Carol's own photo while its file exists; her ring is the group's.
    ContactGeneralItemData d;
    // The name is stored as Carol and asked for as carol, so the lookup by name ignores case.
    ASSERT_TRUE(Directory_GetContactDataByName(&d, "carol"));
    EXPECT_EQ("2000", d.m_strOfficeNumber);
    EXPECT_FALSE(Directory_GetContactDataByName(&d, nullptr));
    // With Bob's own ring gone the answer falls back to the ring of his group, Work. The group's
    // path is returned although this test never creates that file.
    plat_fs::Remove("/tmp/bob.wav");
    EXPECT_EQ("/tmp/work.wav", Directory_GetContactRingByNumber("2000", ""));

    // Indexes do not follow the file. Work is the second group in kGroups but sits at index 2,
    // behind All Contacts and Family, and the blacklist comes last at index 3. Index 4 is one past
    // the end and gives an empty name.
    EXPECT_EQ(4, Directory_GetLocalGroupCount());
    EXPECT_EQ("Work", Directory_GetGroupNameByIndex(2));
    EXPECT_EQ("", Directory_GetGroupNameByIndex(4));
    EXPECT_TRUE(Directory_IsBlacklistIndex(3));
    EXPECT_EQ(2, Directory_GetGIdByGName("Work"));
    ContactGroupListData groups;
    // Asks for more groups than exist, so the three returned are the whole list and not a page cut
    // short.
    groups.m_nCountToGet = 10;
    ASSERT_TRUE(Directory_GetGroupList(&groups));
    EXPECT_EQ(3u, groups.m_list.size());  // without the blacklist
    ContactGroupData g;
    // The prefix decides whether the action is accepted, and the number after it picks the group.
    // For Work the index and the id are both 2, so this check does not tell which of them is used.
    EXPECT_TRUE(NS_DIRECTORY::CContactGroupController::GetInstance()->GetGroupDataByClickAction(&g, "local_contact_2"));
    EXPECT_EQ("Work", g.m_strDisplayName);
    EXPECT_FALSE(NS_DIRECTORY::CContactGroupController::GetInstance()->GetGroupDataByClickAction(&g, "line_2"));
    EXPECT_EQ(-1, NS_DIRECTORY::CContactEditorController::GetInstance()->AddContact(Contact("X", "1")));
    // Each kind of icon is kept by itself: setting the contact's leaves the group's empty.
    Directory_SetDefaultIcon(DDIT_CONTACT_GENERAL, "/icons/contact.png");
    EXPECT_EQ("/icons/contact.png", Directory_GetContactGeneralImage());
    EXPECT_EQ("", Directory_GetGroupGeneralImage());
}

TEST_F(DirectoryEntriesTest, ConfigurationChangesAndTheTimer) {
    ASSERT_TRUE(Directory_RegisterMessage());
    ASSERT_TRUE(Directory_PreLoadConfigureFile());
    // An area the directory does not know, 99, is still answered, with 0 and without a notice.
    // Only the blacklist's display announces a change of the local lists.
    const struct {
        WPARAM area;
        int reply;
        int changed;  // 0x6B8
    } rows[] = {
        {50, 0, 1},  // the blacklist's display
        {46, 1, 0},  // an import without an exchange file
        {47, 1, 0},  // the remote phonebooks' settings, reloaded
        {99, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.area);
        // Taken anew for each row, so notices of the preload and of earlier rows do not count.
        const uint64_t mark = host::Mark();
        host::SendResult res = host::Send("app_Dalmor", BROAD_MSG_CONFIG_CHANGE, r.area, 0);
        host::RunUntilIdle();
        EXPECT_TRUE(res.answered);
        EXPECT_EQ(r.reply, res.value);
        EXPECT_EQ(r.changed, Count(DIRECTORY_LOCAL_CHANGED, 0, mark));
    }
    // Has to stand before the contacts' area is sent, because that one writes the mark file.
    EXPECT_FALSE(plat_fs::Exists("/tmp/contact_update_mark.ini"));

    // The contacts' area: a reload of both files, mark 3.
    WriteFile("/config/data/contact_list.xml",
              "<root_contact><contact display_name=\"Outsider\" office_number=\"4000\"/></root_contact>");
    // The queue is deliberately not run after this send. The reload has started but its result has
    // not been taken over, which is the state the next checks need.
    host::SendResult res = host::Send("app_Dalmor", BROAD_MSG_CONFIG_CHANGE, 8, 0);
    EXPECT_EQ(1, res.value);
    EXPECT_NE(std::string::npos, Mark().find("type=3"));
    EXPECT_EQ(1, Count(DIRECTORY_LOCAL_RELOAD, 1));
    // Until the worker's result is taken over, edits are refused.
    CContactGeneralModel* m = CContactGeneralModel::GetInstance();
    EXPECT_TRUE(m->IsReloadGroupAndItemByHttp());
    EXPECT_EQ(-1, m->AddContact(Contact("Eve", "5")));
    EXPECT_EQ(CommonUnits_RGetStringByErrorId(-13), CommonUnits_GetErrorInfo());
    EXPECT_FALSE(m->RemoveGroup("Work"));
    host::RunUntilIdle();
    EXPECT_FALSE(m->IsReloadGroupAndItemByHttp());
    // The new file replaces the list as a whole: 4000 is found and the old 2000 is gone.
    EXPECT_EQ("Outsider", Directory_GetContactNameByNumber("4000"));
    EXPECT_EQ("", Directory_GetContactNameByNumber("2000"));
    EXPECT_EQ(1, Count(DIRECTORY_LOCAL_RELOAD, 2));
    EXPECT_GE(m->AddContact(Contact("Eve", "5")), 0);

    // The handler takes a message only if both its type and its timer id fit. The two variants
    // below change one of them at a time, and each is answered with -1.
    RIR_MsgQueueHelper::msgObject timer(TM_TIMER, 0x144EB, 0);
    EXPECT_EQ(0, NS_DIRECTORY::OnTimerOut(timer));  // both lists clean: both saves answer true
    timer.wParam = 0x144EA;
    EXPECT_EQ(-1, NS_DIRECTORY::OnTimerOut(timer));
    RIR_MsgQueueHelper::msgObject other(0x8114, 0x144EB, 0);
    EXPECT_EQ(-1, NS_DIRECTORY::OnTimerOut(other));
}

TEST_F(DirectoryEntriesTest, AReloadOfAMissingFileChangesNothing) {
    ASSERT_TRUE(Directory_RegisterMessage());
    ASSERT_TRUE(Directory_PreLoadConfigureFile());
    plat_fs::Remove("/config/data/contact_list.xml");
    const uint64_t mark = host::Mark();
    host::Send("app_Dalmor", BROAD_MSG_CONFIG_CHANGE, 8, 0);
    host::RunUntilIdle();
    // The end notice follows the start notice even when there was nothing to read, so whoever
    // waits for the end is released. Only the notice of changed lists stays away.
    EXPECT_EQ(1, Count(DIRECTORY_LOCAL_RELOAD, 1, mark));
    EXPECT_EQ(1, Count(DIRECTORY_LOCAL_RELOAD, 2, mark));
    EXPECT_EQ(0, Count(DIRECTORY_LOCAL_CHANGED, 0, mark));
    EXPECT_EQ("Bob", Directory_GetContactNameByNumber("2000"));
    EXPECT_FALSE(CContactGeneralModel::GetInstance()->IsReloadGroupAndItemByHttp());

    // The synchronous reload likewise keeps the lists when a file is unreadable.
    WriteFile("/config/data/contact_group_list.xml", "<root_group><group");
    // The contacts' file is still missing from above, so neither file can be read here, and both
    // lists keep their old content.
    EXPECT_FALSE(Directory_ReloadConfigureFile());
    EXPECT_EQ(4, Directory_GetLocalGroupCount());
    EXPECT_EQ("Bob", Directory_GetContactNameByNumber("2000"));
    WriteFile("/config/data/contact_group_list.xml", kGroups);
    WriteFile("/config/data/contact_list.xml", "<root_contact><contact display_name=\"New\" office_number=\"1\"/></root_contact>");
    EXPECT_TRUE(Directory_ReloadConfigureFile());
    EXPECT_EQ("New", Directory_GetContactNameByNumber("1"));
}

TEST_F(DirectoryEntriesTest, OverlappingReloadsKeepEditsRefusedUntilTheLast) {
    ASSERT_TRUE(Directory_RegisterMessage());
    ASSERT_TRUE(Directory_PreLoadConfigureFile());
    CContactGeneralModel* m = CContactGeneralModel::GetInstance();
    // The asynchronous reader's take-over keeps the model reader's rules.
    WriteFile("/config/data/contact_list.xml",
              "<root_contact><contact display_name=\"Amy\" office_number=\"1\" group_id_name=\"9\"/>"
              "<contact display_name=\"amy\" office_number=\"2\"/>"
              "<contact display_name=\"Zed\" office_number=\"3\" group_id_name=\"1\"/></root_contact>");
    // Both reloads start before the queue runs, so two results are out at the same time.
    ASSERT_TRUE(m->ReloadGroupAndItemByHttp());
    ASSERT_TRUE(m->ReloadGroupAndItemByHttp());
    EXPECT_EQ(2, Count(DIRECTORY_LOCAL_RELOAD, 1));
    // One result back, one still out: still refused.
    while (Count(DIRECTORY_LOCAL_RELOAD, 2) == 0 && host::PumpOne()) {
    }
    // The loop above stops at the first end notice. A plain flag would be cleared by now; the
    // refusal has to last until as many results are back as were started.
    EXPECT_TRUE(m->IsReloadGroupAndItemByHttp());
    EXPECT_EQ(-1, m->AddContact(Contact("Eve", "5")));
    host::RunUntilIdle();
    EXPECT_EQ(2, Count(DIRECTORY_LOCAL_RELOAD, 2));
    EXPECT_FALSE(m->IsReloadGroupAndItemByHttp());
    EXPECT_EQ(0, m->GetContactGroupId("Amy"));  // unknown group: group 0
    // Amy came first in the file, so the later amy is dropped together with its number.
    EXPECT_EQ("", Directory_GetContactNameByNumber("2"));  // a duplicate without case
    EXPECT_TRUE(Directory_IsBlackContact("3"));
    EXPECT_EQ(1, m->GetCurrentBlackCount());
}

TEST_F(DirectoryEntriesTest, UnInitWritesWhatAFailedSaveLeftDirty) {
    ASSERT_TRUE(Directory_RegisterMessage());
    ASSERT_TRUE(Directory_PreLoadConfigureFile());
    CContactGeneralModel* m = CContactGeneralModel::GetInstance();
    // The save ends in a rename, so failing it leaves the old file whole. The add itself still
    // succeeds: Eve is in the list, which stays dirty.
    hostfs::FailNext(hostfs::Fault::Rename, "contact_list");
    EXPECT_GE(m->AddContact(Contact("Eve", "5")), 0);
    EXPECT_TRUE(m->MyGetContactDirty());
    // A failed group save beside the dirty contacts keeps the timer.
    hostfs::FailNext(hostfs::Fault::Rename, "contact_group_list");
    hostfs::FailNext(hostfs::Fault::Rename, "contact_list");
    ContactGroupData g;
    g.m_strDisplayName = "Golf";
    EXPECT_GE(m->AddGroup(g), 0);
    host::Advance(5000);  // the contacts fail again, the groups are written
    EXPECT_FALSE(m->MyGetGroupDirty());
    EXPECT_TRUE(m->MyGetContactDirty());
    EXPECT_EQ(std::string::npos, ReadFile("/config/data/contact_list.xml").find("Eve"));
    // No fault is left by now, so this save goes through and Eve reaches the disk.
    EXPECT_TRUE(Directory_UnInit());
    EXPECT_FALSE(m->MyGetContactDirty());
    EXPECT_NE(std::string::npos, ReadFile("/config/data/contact_list.xml").find("Eve"));
    // The first fault is used up by the save inside AddContact and leaves Fay unsaved. The second
    // meets the save in Directory_UnInit, which then reports the failure. The model still takes
    // edits after the first Directory_UnInit.
    hostfs::FailNext(hostfs::Fault::Rename, "contact_list");
    EXPECT_GE(m->AddContact(Contact("Fay", "6")), 0);
    hostfs::FailNext(hostfs::Fault::Rename, "contact_list");
    EXPECT_FALSE(Directory_UnInit());
}

TEST_F(DirectoryEntriesTest, AnOlderReloadResultComingBackLastIsDropped) {
    CContactGeneralModel* m = CContactGeneralModel::GetInstance();
    // Builds what a worker hands back after a good read. Only the contacts are filled in and
    // marked, and the serial tells which reload the result belongs to.
    auto result = [](unsigned serial, const char* name) {
        NS_DIRECTORY::CContactLocalSaveAction* a = Directory_CreateLocalSaveAction();
        std::list<NS_DIRECTORY::LocalItemData> items(1);
        items.front().m_strDisplayName = name;
        items.front().m_strOfficeNumber = "1";
        items.front().m_nGroupId = 0;
        a->SetItemList(items);
        a->SetItemDirty(true);
        a->SetSerial(serial);
        a->SetTaskActionErrorType(NS_TA::TA_OK);
        return a;
    };
    // Handed over directly, without workers, so the order is certain: serial 2 arrives first and
    // serial 1 is then out of date. Both contacts have the number 1, so the name found shows whose
    // list was kept.
    m->OnTaskActionCallback(result(2, "Newer"));
    m->OnTaskActionCallback(result(1, "Older"));
    EXPECT_EQ("Newer", Directory_GetContactNameByNumber("1"));
    EXPECT_EQ(1, Count(DIRECTORY_LOCAL_CHANGED, 0));
    // A dropped result still sends its end notice, though no notice of a change.
    EXPECT_EQ(2, Count(DIRECTORY_LOCAL_RELOAD, 2));
    EXPECT_EQ(4, Directory_GetLocalGroupCount());  // the groups were no part of it
}

}  // namespace
