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

class RemoteCallTest : public talktest::TalkTest {
protected:
    void TearDown() override {
        CContactRemoteModel::ReleaseInstance();
        talktest::TalkTest::TearDown();
    }
};

TEST_F(RemoteCallTest, AnExpiryDuringACallIsSkippedAndTheNextRefreshes) {
    const char* const book = "http://pb.test/book.xml";
    host::download::UseScripted(true);
    host::download::Reply page;
    page.body = remotetest::Page("TestIPPhoneDirectory", remotetest::Entry("A", "1"));
    host::download::Route(book, page);
    WriteFile("/config/data/remote_phonebook_list.xml", remotetest::List({book}));
    CContactRemoteModel::GetInstance();
    host::RunUntilIdle();
    Talking(7);
    uint64_t mark = host::Mark();
    host::Advance(119000);
    ASSERT_TRUE(talkLogic_SessionExist(false));
    host::Advance(1000);
    EXPECT_EQ(0, CountSeen("http GET *", mark)) << Transcript(mark);
    talkLogic_ExitFocusSession();
    // Past the finished screen.
    for (int i = 0; i < 20 && talkLogic_SessionExist(false); ++i) {
        talkLogic_ExitFocusSession();
        host::Advance(1000);
    }
    ASSERT_FALSE(talkLogic_SessionExist(false));
    mark = host::Mark();
    host::Advance(120000);
    EXPECT_EQ(1, CountSeen("http GET url=\"http://pb.test/book.xml\" *", mark)) << Transcript(mark);
}

}  // namespace
