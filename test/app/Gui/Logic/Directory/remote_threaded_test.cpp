// The remote phonebooks on real worker threads against the HTTP server, with
// answers held at the server: the downloads in flight per phonebook, two
// phonebook pages parsed at once, a reload while a page is on its way.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "remote_threaded_fixture.h"

using host::testkit::Transcript;
using namespace remotetest;

namespace {

// Each of the 30 menu items links to a held page of its own with one entry, so the tree comes to
// 31 downloads: the phonebook's page and the 30 behind it. With a limit of eight, the phonebook's
// page takes one place and seven item pages the others, which leaves 31 - 8 = 23 nodes waiting.
TEST_F(RemoteThreadedTest, AtMostEightDownloadsOfAPhonebookAreInFlight) {
    const int kItems = 30;
    std::string menu;
    for (int i = 0; i < kItems; ++i) {
        const std::string path = "/m" + std::to_string(i) + ".xml";
        menu += MenuItem("M" + std::to_string(i), server_.Url(path));
        server_.Route(path, Ok(Page("TestIPPhoneDirectory", Entry("E" + std::to_string(i), "1"))));
        server_.Hold(path);
    }
    server_.Route("/book.xml", Ok(Page("TestIPPhoneMenu", menu)));
    // The list has to be on disk before Model() is called, as nothing here asks for a reload
    // afterwards.
    WriteFile("/config/data/remote_phonebook_list.xml", List({server_.Url("/book.xml")}));
    Model();
    // Workers wait at the server or hold queued downloads, and the
    // phonebook's own page counts until its completion is handled on
    // "app_Dalmor" (not run meanwhile): the rest wait in the model, ready.
    auto count = [this](int status) {
        int n = 0;
        Model()->WithTree([&](CContactRemoteModel::Tree& tree) {
            for (CContactRemoteModel::Tree::iterator it = tree.begin(); it != tree.end(); ++it)
                n += (*it).m_eStatus == Status(status);
        });
        return n;
    };
    // Polls for up to about three seconds until the limit is reached; a slower start shows up in
    // the expectations below.
    for (int i = 0; i < 300 && count(2) < CContactRemoteModel::kInFlightLimit; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Reaching the limit doesn't prove that it holds. The extra pause gives a ninth download time
    // to start and be counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(CContactRemoteModel::kInFlightLimit, count(2));
    EXPECT_EQ(kItems + 1 - CContactRemoteModel::kInFlightLimit, count(1));
    // An upper bound only: a download in flight may still be queued behind a busy worker and not
    // have reached the server.
    EXPECT_GE(CContactRemoteModel::kInFlightLimit - 1, server_.Waiting());
    for (int i = 0; i < kItems; ++i) server_.Release("/m" + std::to_string(i) + ".xml");
    // One idle wait may not be enough, since each finished page frees a place for a waiting one.
    // The rounds go on until all 30 entries are in.
    for (int i = 0; i < 100 && Model()->GetEntryCount() < kItems; ++i) ASSERT_TRUE(host::WaitIdle(20000));
    EXPECT_EQ(kItems, Model()->GetEntryCount()) << Dump();
    // One connection per page, 31 in all, so no page was fetched twice.
    EXPECT_EQ(1 + kItems, server_.Connections());
    EXPECT_TRUE(Failed().empty()) << Dump();
}

// Both pages carry a menu named "Sales", so the tree has to keep two nodes under different keys:
// the later one becomes "Sales(1)". Units ending up under the wrong menu, or lost, would show that
// the two parses shared state.
TEST_F(RemoteThreadedTest, TwoPhonebookPagesParsedTogetherKeepTheirMenusApart) {
    server_.Route("/one.xml", Ok(Page("TestIPPhoneBook", "<Menu Name=\"Sales\"><Unit Name=\"A1\" Phone1=\"1\"/>"
                                                          "<Unit Name=\"A2\" Phone1=\"2\"/></Menu>")));
    server_.Route("/two.xml", Ok(Page("TestIPPhoneBook", "<Menu Name=\"Sales\"><Unit Name=\"B1\" Phone1=\"3\"/>"
                                                          "<Unit Name=\"B2\" Phone1=\"4\"/></Menu>")));
    server_.Hold("/one.xml");
    server_.Hold("/two.xml");
    WriteFile("/config/data/remote_phonebook_list.xml", List({server_.Url("/one.xml"), server_.Url("/two.xml")}));
    Model();
    // Both requests must be at the server before either is released, or the first page could be
    // parsed before the second is even asked for.
    ASSERT_TRUE(WaitFor(2));
    server_.Release("/one.xml");
    server_.Release("/two.xml");
    ASSERT_TRUE(host::WaitIdle(20000));
    const std::set<std::string> first = UnitsBelow("Sales"), second = UnitsBelow("Sales(1)");
    // Either page may be parsed first and take the plain name, so both pairings pass, but a mixed
    // set such as A1 with B2 does not.
    EXPECT_TRUE((first == std::set<std::string>{"A1", "A2"} && second == std::set<std::string>{"B1", "B2"}) ||
                (first == std::set<std::string>{"B1", "B2"} && second == std::set<std::string>{"A1", "A2"}))
        << Dump();
    EXPECT_EQ(4, Model()->GetEntryCount());
}

TEST_F(RemoteThreadedTest, AReloadWhileAPageIsOnItsWayDoublesNothing) {
    server_.Route("/book.xml", Ok(Page("TestIPPhoneDirectory", Entry("A", "1") + Entry("B", "2") + Entry("C", "3"))));
    server_.Hold("/book.xml");
    WriteFile("/config/data/remote_phonebook_list.xml", List({server_.Url("/book.xml")}));
    Model();
    ASSERT_TRUE(WaitFor(1));
    EXPECT_TRUE(Model()->ReloadConfigure());
    // The second waiting request shows that the reload asked for the page again while the first
    // answer was still held.
    ASSERT_TRUE(WaitFor(2));
    server_.Release("/book.xml");
    ASSERT_TRUE(host::WaitIdle(20000));
    // An idle host doesn't mean that the server has sent both answers, so this repeats until none
    // is held. The wait after it lets the last answer be handled.
    for (int i = 0; i < 100 && server_.Waiting() > 0; ++i) ASSERT_TRUE(host::WaitIdle(20000));
    ASSERT_TRUE(host::WaitIdle(20000));
    // Two answers of three entries each arrive for the same page; adding both would give 6.
    EXPECT_EQ(3, Model()->GetEntryCount()) << Dump();
    EXPECT_EQ(3u, UnitsBelow(server_.Url("/book.xml")).size());
    EXPECT_EQ(Status(3), StatusOf(server_.Url("/book.xml")));
}

}  // namespace
