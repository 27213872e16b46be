// The remote phonebooks' refresh on call control's phone: an expiry during a
// call is skipped, the next one refreshes.
#include <gtest/gtest.h>

#include "Directory/ContactRemoteModel.h"
#include "Talk/talklogic_api.h"
#include "host/download.h"
#include "remote_fixture.h"
#include "talk_test_support.h"

using host::testkit::CountSeen;
using host::testkit::Transcript;
using NS_DIRECTORY::CContactRemoteModel;

namespace {

// Sets call control and the remote phonebooks up on one phone: the scripted download library
// answers the pages, while the call fixture supplies the calls that hold back a refresh or are
// started from an entry.
class RemoteCallTest : public talktest::TalkTest {
protected:
    void TearDown() override {
        CContactRemoteModel::ReleaseInstance();
        talktest::TalkTest::TearDown();
    }
};

// Simulated time is advanced by hand around a call, so that exactly one expiry of the refresh
// timer falls inside it and the next one after it.
TEST_F(RemoteCallTest, AnExpiryDuringACallIsSkippedAndTheNextRefreshes) {
    const char* const book = "http://pb.test/book.xml";
    host::download::UseScripted(true);
    host::download::Reply page;
    page.body = remotetest::Page("TestIPPhoneDirectory", remotetest::Entry("A", "1"));
    host::download::Route(book, page);
    WriteFile("/config/data/remote_phonebook_list.xml", remotetest::List({book}));
    CContactRemoteModel::GetInstance();
    // Takes the first download out of the way. It starts with the model itself and would otherwise
    // be counted below.
    host::RunUntilIdle();
    Talking(7);
    uint64_t mark = host::Mark();
    // The refresh interval is 120000 ms when nothing is configured. At 119000 the call is checked
    // to be still up, and the next 1000 then bring the expiry.
    host::Advance(119000);
    ASSERT_TRUE(talkLogic_SessionExist(false));
    host::Advance(1000);
    EXPECT_EQ(0, CountSeen("http GET *", mark)) << Transcript(mark);
    talkLogic_ExitFocusSession();
    // Past the finished screen.
    for (int i = 0; i < 20 && talkLogic_SessionExist(false); ++i) {
        // At most 20 rounds of 1000 ms, so 20000 at the worst. The next expiry is 120000 after the
        // last one and can't fall into this loop.
        talkLogic_ExitFocusSession();
        host::Advance(1000);
    }
    ASSERT_FALSE(talkLogic_SessionExist(false));
    mark = host::Mark();
    // One whole interval from here holds exactly one expiry, wherever the loop above stopped.
    host::Advance(120000);
    EXPECT_EQ(1, CountSeen("http GET url=\"http://pb.test/book.xml\" *", mark)) << Transcript(mark);
}

TEST_F(RemoteCallTest, TheFirstListedEntryOfAPagedDirectoryIsCalled) {
    const char* const book = "http://pb.test/paged.xml";
    // Zoe comes before Amy in the text and a page key before both, so neither the order of the
    // page nor that of the children gives the right entry.
    dirtest::SeedRemotePage(book, remotetest::Page("TestIPPhoneDirectory",
                                                   "<MenuItem><Item>next-page</Item><URL>http://pb.test/p2</URL></MenuItem>" +
                                                       remotetest::Entry("Zoe", "4002") + remotetest::Entry("Amy", "4001")));
    CContactRemoteModel* model = CContactRemoteModel::GetInstance();
    NS_DIRECTORY::ContactRemoteListData list;
    list.m_nCountToGet = 10;
    model->SetCurrentUrl(book);
    ASSERT_EQ(0, model->GetContactList(&list, ""));
    ASSERT_EQ("Amy", list.m_listData.front().m_strName);
    NS_DIRECTORY::ContactRemoteItemData entry;
    ASSERT_TRUE(model->GetUnitContactByIndex(&entry, 0));
    ASSERT_EQ("Amy", entry.m_strName);
    const uint64_t mark = host::Mark();
    // The number goes out as it stands in the entry looked up at position 0. The INVITE shows that
    // it is 4001, Amy's, and not Zoe's.
    EXPECT_EQ(1, model->CallOut(entry.m_listNumber.front(), entry.m_strName, 0));
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen("post app_Dalmor->app_sipClient0 0x40003 SIP_MSG_INVITE * text=\"sip:4001@pbx.example\\0\"", mark))
        << Transcript(mark);
}

}  // namespace
