// Reloads parsed on the workers while "app_Dalmor" keeps trying to edit.
#include <string>

#include "CommonUnits/common_units_api.h"
#include "Directory/ContactGeneralModel.h"
#include "Directory/directory_api.h"
#include "directory_fixture.h"

namespace {

using NS_DIRECTORY::CContactGeneralModel;

// Runs the contact model's reloads on real worker threads and checks, from the thread that owns
// the model, that edits stay refused meanwhile. Teardown waits for the workers first, so no reload
// is still running when the base fixture takes the platform down.
class ReloadThreadedTest : public dirtest::DirectoryTest {
protected:
    void TearDown() override {
        EXPECT_TRUE(host::WaitIdle(10000));
        dirtest::DirectoryTest::TearDown();
    }
};

TEST_F(ReloadThreadedTest, EditsAreRefusedUntilEveryReloadIsBack) {
    std::string file = "<root_contact>";
    for (int i = 0; i < 300; ++i)
        file += "<contact display_name=\"C" + std::to_string(i) + "\" office_number=\"" + std::to_string(1000 + i) +
                "\"/>";
    WriteFile("/config/data/contact_list.xml", file + "</root_contact>");
    host::SetMode(host::Mode::Threaded);
    CContactGeneralModel* m = CContactGeneralModel::GetInstance();
    ASSERT_TRUE(host::WaitIdle(10000));
    ContactGeneralItemData d;
    d.m_strGroupName = "All Contacts";
    for (int round = 0; round < 10; ++round) {
        // Both requests are accepted although the second comes before the first has been handed
        // back. No WaitIdle stands between them and the edit, so neither result can have reached
        // the model yet.
        ASSERT_TRUE(m->ReloadGroupAndItemByHttp());
        ASSERT_TRUE(m->ReloadGroupAndItemByHttp());
        d.m_strDisplayName = "New" + std::to_string(round);
        // The results reach the model only on this thread: refused until then.
        EXPECT_EQ(-1, m->AddContact(d));
        EXPECT_EQ(CommonUnits_RGetStringByErrorId(-13), CommonUnits_GetErrorInfo());
        ASSERT_TRUE(host::WaitIdle(10000));
        EXPECT_FALSE(m->IsReloadGroupAndItemByHttp());
        // Doubled results would give 600, and an accepted "New" entry 301. Number 1007 is 1000 +
        // 7, hence C7.
        EXPECT_EQ(300, m->GetCurrentContactCount());
        EXPECT_EQ("C7", Directory_GetContactNameByNumber("1007"));
    }
}

}  // namespace
