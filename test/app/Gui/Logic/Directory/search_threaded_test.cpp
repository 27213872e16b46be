// Searches on "ThreadLocalContactSearch" while "app_Dalmor" edits the contacts.
#include <atomic>
#include <string>

#include "Directory/ContactGeneralModel.h"
#include "Directory/LocalContactSearch.h"
#include "directory_fixture.h"

namespace {

using NS_DIRECTORY::CContactGeneralModel;

// Counts finished searches and checks their results. The counters are atomic because a callback
// may raise them on another thread than the one reading them. The cast holds since only the two
// search calls below are given this object.
class Counter : public NS_TA::CTaskActionCallbackBase {
public:
    void OnTaskActionCallback(NS_TA::CTaskAction* action) override {
        auto* a = static_cast<NS_DIRECTORY::CLocalContactSearchAction*>(action);
        // A finished page: every contact in it matches the key.
        for (const auto& c : a->GetResult()->m_listData)
            if (c.m_strMobileNumber.find("52") == std::string::npos) ++wrong;
        ++done;
    }
    std::atomic<int> done{0};
    std::atomic<int> wrong{0};
};

class SearchThreadedTest : public dirtest::DirectoryTest {
protected:
    // Pending tasks have to finish before the base class takes down what they work on.
    void TearDown() override {
        EXPECT_TRUE(host::WaitIdle(10000));
        dirtest::DirectoryTest::TearDown();
    }
};

// Every number is "52" followed by the index, so both keys, "52" and "521", can only match numbers
// containing "52". A result without it would mean that a search read a contact while it was being
// changed.
TEST_F(SearchThreadedTest, SearchesRunWhileTheListChanges) {
    WriteFile("/config/data/contact_group_list.xml", dirtest::kGroups);
    host::SetMode(host::Mode::Threaded);
    CContactGeneralModel* m = CContactGeneralModel::GetInstance();
    ASSERT_TRUE(host::WaitIdle(10000));
    Counter cb;
    ContactGeneralSearchItemListData page;
    page.m_nCountToGet = 20;
    int posted = 0;
    for (int i = 0; i < 200; ++i) {
        ContactGeneralItemData d;
        d.m_strDisplayName = "C" + std::to_string(i);
        d.m_strMobileNumber = "52" + std::to_string(i);
        d.m_strGroupName = "All Contacts";
        ASSERT_GE(m->AddContactById(0, d), 0);
        // Only accepted searches are counted, as a refused one brings no callback.
        if (Directory_SearchWithMutlNumberAsync(&page, "All Contacts", "52", &cb)) ++posted;
        if (m->SearchAsync("local_contact_0", "521", 0, 10, &cb)) ++posted;
        // The rename and the removal follow the posts at once, so they can overlap with the
        // searches. Contact 6 becomes R6 and is removed; contact 7 becomes R7 and stays.
        ContactGeneralItemData renamed = d;
        renamed.m_strDisplayName = "R" + std::to_string(i);
        ASSERT_GE(m->UpdateContactData(d.m_strDisplayName, renamed), 0);
        if (i % 3 == 0) {
            ASSERT_TRUE(m->RemoveContact(renamed.m_strDisplayName));
        }
    }
    // The counts are final only once idle, and cb and page must outlive the searches using them.
    ASSERT_TRUE(host::WaitIdle(10000));
    EXPECT_EQ(posted, cb.done.load());
    EXPECT_EQ(0, cb.wrong.load());
}

}  // namespace
