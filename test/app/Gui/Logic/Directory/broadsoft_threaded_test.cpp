// Eight directory downloads held by the XSI server and released together,
// completing on the workers and read into the lists on "app_Dalmor" while
// another thread walks them under the model's lock.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "TaskAction/TaskActionThread.h"
#include "broadsoft_xsi_fixture.h"

namespace {

const char* const kKinds[] = {"Group", "Enterprise", "GroupCommon", "EnterpriseCommon", "Personal",
                              "CustomContact/A", "CustomContact/B", "CustomContact/C"};

class BroadSoftThreadedTest : public dirtest::BroadSoftXsiTest {
protected:
    void SetUp() override {
        BroadSoftXsiTest::SetUp();
        for (const char* sw : {"BsftGroup", "BsftEnterprise", "BsftGroupCommon", "BsftEnterpriseCommon", "BsftPersonal",
                               "BsftCustom"})
            configParser_SetConfigInt(sw, 1);
        configParser_SetConfigString("BsftCustomListUse", "A,B,C");
        configParser_SetConfigString("BsftCustomListAll", "A,B,C");
        for (const char* kind : kKinds) {
            // Group and Enterprise names split at the blank: the last name is the kind.
            ASSERT_TRUE(Directory(kind, {{std::string("x ") + kind, "1"}}));
        }
        host::SetMode(host::Mode::Threaded);
        NS_TA::CTaskActionThreadManager::GetInstance();
        ASSERT_TRUE(host::WaitIdle(10000));
    }
};

TEST_F(BroadSoftThreadedTest, HeldAnswersReleasedTogetherFillTheirOwnLists) {
    ASSERT_TRUE(xsi_.Hold("directories/"));
    NS_DIRECTORY::CContactBroadSoftModel* m = Model();
    for (int tries = 0; tries < 500 && xsi_.Held() < 5; ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(xsi_.Held(), 5);  // five general workers
    const std::string base = Base();
    // Another thread walks the lists under the model's lock, as the search
    // does, while "app_Dalmor" reads the answers into them.
    std::atomic<bool> done{false};
    size_t walked = 0;
    std::thread reader([&] {
        while (!done) {
            m->GetLock().Lock();
            for (const char* kind : kKinds)
                if (NS_DIRECTORY::CContactBroadSoftModel::ListItemData* list = m->MyFindItemData(base + kind))
                    for (const NS_DIRECTORY::ContactBroadSoftItemBase* item : list->m_listData) walked += item->GetType();
            m->GetLock().Unlock();
            std::this_thread::yield();
        }
    });
    EXPECT_TRUE(xsi_.Release());
    for (int tries = 0; tries < 100 && xsi_.RequestCount() < 8; ++tries) EXPECT_TRUE(host::WaitIdle(20000));
    EXPECT_TRUE(host::WaitIdle(20000));
    done = true;
    reader.join();
    EXPECT_EQ(8, xsi_.RequestCount());
    for (const char* kind : kKinds) {
        NS_DIRECTORY::CContactBroadSoftModel::ListItemData* list = m->MyFindItemData(base + kind);
        ASSERT_NE(nullptr, list) << kind;
        ASSERT_EQ(1u, list->m_listData.size()) << kind;
        ContactBroadSoftItemData r;
        NS_DIRECTORY::BroadSoftItemToRecord(list->m_listData.front(), r);
        EXPECT_NE(std::string::npos, r.m_strName.find(kind)) << kind << ": " << r.m_strName;
    }
}

}  // namespace
