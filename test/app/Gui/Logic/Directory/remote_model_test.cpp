// The remote phonebook model without sockets: the phonebook list, the refresh
// timer, the tree's operations and limits, generations, depth, cancel and the
// URL rules, the pages answered by the download library's scripted routes.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "config/hostcfg.h"
#include "remote_fixture.h"

using host::testkit::CountSeen;
using host::testkit::Transcript;
using namespace remotetest;

namespace {

// The phonebook most tests configure. The model keys its node by this address, and many checks
// below ask for the status or the children found under it.
const char* const kBook = "http://pb.test/book.xml";

host::download::Reply Body(const std::string& body) {
    host::download::Reply r;
    r.body = body;
    return r;
}

// Tests the model at two levels: with the network down it calls the tree's operations directly,
// and with scripted pages it lets the host run and looks at statuses, children and logged
// requests.
class RemoteModelTest : public RemoteTest {
protected:
    void SetUp() override {
        RemoteTest::SetUp();
        host::download::UseScripted(true);
    }
    // Takes effect only when the model is created next or told to reload; a running model keeps
    // its old list.
    void Configure(const std::list<std::string>& urls) {
        WriteFile("/config/data/remote_phonebook_list.xml", List(urls));
    }
    // A loaded phonebook of one directory page at kBook, the network down, so
    // the tree is changed only by the test.
    CContactRemoteModel* Offline() {
        // The network goes down before the model is created, or its first download would already
        // be queued.
        host::device::SetNetworkReady(false);
        Configure({kBook});
        CContactRemoteModel* model = Model();
        // Status 1: the node is there but nothing was downloaded for it. Tests that need another
        // status set it themselves.
        EXPECT_EQ(Status(1), StatusOf(kBook));
        return model;
    }
    static NS_DIRECTORY::ContactRemoteUnit Unit(const std::string& name) {
        NS_DIRECTORY::ContactRemoteUnit unit;
        unit.m_strName = name;
        return unit;
    }
    // Gives the children in the order of the tree with their kind in front, so one comparison
    // checks sorting and kind together.
    static std::vector<std::string> ChildNames(const std::string& url) {
        std::vector<std::string> names;
        Model()->WithTree([&](CContactRemoteModel::Tree& tree) {
            CContactRemoteModel::Node* node = tree.Find(url);
            // An unknown key gives the same empty list as a node without children.
            if (!node) return;
            for (CContactRemoteModel::Node* child : node->GetChildren()) {
                NS_DIRECTORY::ContactRemoteItemBase* item = child->GetData()->m_pItem;
                // Each conversion gives null for an item of another kind, so one of the four
                // replaces the mark. A node without an item would keep it.
                std::string name = "?";
                if (auto* m = NS_DIRECTORY::Base2Menu(item)) name = "menu:" + m->m_strName;
                if (auto* u = NS_DIRECTORY::Base2Unit(item)) name = "unit:" + u->m_strName;
                if (auto* k = NS_DIRECTORY::Base2HotKey(item)) name = "key:" + k->m_strName;
                if (auto* p = NS_DIRECTORY::Base2PageKey(item)) name = "page:" + p->m_strName;
                names.push_back(name);
            }
        });
        return names;
    }
};

// Three phonebook files one after the other: too many items, too few, and a wrong root. The model
// is released in between, because it reads the file when it is created.
TEST_F(RemoteModelTest, PhonebookListTable) {
    host::device::SetNetworkReady(false);
    std::string seven;
    for (int i = 0; i < 7; ++i)
        seven += "<item name=\"B" + std::to_string(i) + "\" url=\"http://pb.test/" + std::to_string(i) + "\"/>";
    WriteFile("/config/data/remote_phonebook_list.xml", "<root_remote_phonebook>" + seven + "</root_remote_phonebook>");
    // Of the seven items B0 to B6 the first five are kept, so B4 is the last, and index 5 gives an
    // empty name.
    EXPECT_EQ(5, Model()->GetTotalConfigurableItemCount());
    EXPECT_EQ("B4", Model()->GetConfiguredItemName(4));
    EXPECT_EQ("", Model()->GetConfiguredItemName(5));
    CContactRemoteModel::ReleaseInstance();

    WriteFile("/config/data/remote_phonebook_list.xml",
              "<root_remote_phonebook display_name=\"Corp\"><item name=\"A\" url=\"http://pb.test/a\"/>"
              "<item name=\"B\" url=\"http://pb.test/a\"/></root_remote_phonebook>");
    // Two items in the file still make five: the list is filled up with empty ones, which count
    // here but not as configured.
    EXPECT_EQ(5, Model()->GetTotalConfigurableItemCount());
    EXPECT_EQ("Corp", Model()->GetDisplayName());
    EXPECT_TRUE(Model()->IsItemConfigured(1));
    EXPECT_FALSE(Model()->IsItemConfigured(2));
    // The items have the indexes 0 to 4, so 5 is the first without data.
    EXPECT_EQ(nullptr, Model()->MyGetRemoteConfigDataByIndex(5));
    std::list<std::string> names;
    // The empty items are left out, while the two with the same URL are both listed: only the tree
    // merges them.
    EXPECT_TRUE(Model()->GetConfiguredList(&names));
    EXPECT_EQ((std::list<std::string>{"A", "B"}), names);
    // The same URL twice is one node, titled by the first; the three empty
    // items share the empty key once.
    Model()->WithTree([](CContactRemoteModel::Tree& tree) {
        ASSERT_EQ(2, tree.GetRoot()->GetChildCount());
        EXPECT_EQ("A", tree.Find("http://pb.test/a")->GetData()->m_strTitle);
        EXPECT_EQ(Status(7), tree.Find("")->GetData()->m_eStatus);
    });
    CContactRemoteModel::ReleaseInstance();

    // No root: the file is kept beside and the template takes its place.
    WriteFile("/config/data/remote_phonebook_list.xml", "<phonebooks><item name=\"X\" url=\"u\"/></phonebooks>");
    EXPECT_EQ(5, Model()->GetTotalConfigurableItemCount());
    // The template has its five items too, but none of them is filled in.
    EXPECT_FALSE(Model()->IsRemotePhoneBookConfigured());
    EXPECT_EQ("<phonebooks><item name=\"X\" url=\"u\"/></phonebooks>",
              ReadFile("/config/data/remote_phonebook_list.xml.unreadable"));
    EXPECT_NE(std::string::npos, ReadFile("/config/data/remote_phonebook_list.xml").find("<root_remote_phonebook"));
}

// The address of a search item is split at the question mark: the part before it is the key of the
// node, and the whole text is kept for GetFulUrl.
TEST_F(RemoteModelTest, SearchItemsAreSplitAndNotDownloadedAtRefresh) {
    Configure({"http://pb.test/search.php?k=#SEARCH"});
    host::download::Route("http://pb.test/", Body(Page("TestIPPhoneDirectory", Entry("A", "1"))));
    // 4 because the only phonebook is a search item, so the refresh finds nothing to download.
    EXPECT_EQ(Status(4), Model()->ReDownload("<URL>All"));
    EXPECT_TRUE(Model()->IsSearchContact("http://pb.test/search.php"));
    EXPECT_EQ("http://pb.test/search.php?k=#SEARCH", Model()->GetFulUrl("http://pb.test/search.php"));
    // The node counts as loaded from the start, though no page was ever fetched for it.
    EXPECT_EQ(Status(3), StatusOf("http://pb.test/search.php"));
    EXPECT_EQ(0, CountSeen("http GET *")) << Transcript();
}

// The setting is in seconds and the timer in milliseconds. Anything below 120, zero and negative
// values too, is raised to 120, so "60" gives 120000 while "600" gives 600000. 4000000000 seconds
// don't fit and end at INT_MAX.
TEST_F(RemoteModelTest, RefreshIntervalTable) {
    struct {
        const char* value;  // nullptr: unset
        long long ms;
    } cases[] = {
        {nullptr, 120000}, {"0", 120000}, {"-5", 120000}, {"60", 120000}, {"600", 600000},
        {"4000000000", INT_MAX},
    };
    host::device::SetNetworkReady(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        // The unset case has to stay first in the table, since nothing in the loop takes back a
        // value set by an earlier case.
        if (c.value) hostcfg::Set("SRemoteNameFlashTime", c.value);
        Model();
        // The idle workers' own timers would make a long advance a storm.
        NS_TA::CTaskActionThreadManager::RemoveInstance();
        const uint64_t mark = host::Mark();
        // One millisecond short of the interval nothing may have happened, and the last one then
        // brings exactly one expiry.
        host::Advance(c.ms - 1);
        EXPECT_EQ(0, CountSeen("log 6 6 \"CContactRemoteModel::OnTimeout *\"", mark));
        host::Advance(1);
        EXPECT_EQ(1, CountSeen("log 6 6 \"CContactRemoteModel::OnTimeout *\"", mark)) << Transcript(mark);
        // The next case needs a new model, because the timer is started with the value read at
        // that time.
        CContactRemoteModel::ReleaseInstance();
    }
}

// Fills one phonebook to its limit of 5000 entries, then checks when releasing it makes room
// again.
TEST_F(RemoteModelTest, EntryLimitAndRelease) {
    CContactRemoteModel* model = Offline();
    model->MySetStatusByUrl(kBook, Status(3));
    NS_DIRECTORY::ContactRemoteUnit unit = Unit("u");
    // The same entry 5000 times over is no duplicate: entries are keyed by the page's URL and an
    // index, as in the key below, not by their name.
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(0, model->MyAddUnitContact(unit, kBook)) << i;
    // The 5001st is refused and must not be counted.
    EXPECT_EQ(-1, model->MyAddUnitContact(unit, kBook));
    EXPECT_EQ(5000, model->GetEntryCount());
    const std::string someKey = std::string(kBook) + "<Index>17";
    // Released only from status 3.
    for (int status : {1, 2, 4}) {
        // In each of these statuses the release still reports true but leaves all entries in
        // place, so the result alone doesn't tell whether anything was freed.
        model->MySetStatusByUrl(kBook, Status(status));
        EXPECT_TRUE(model->MyReleaseTree(kBook));
        EXPECT_EQ(5000, model->GetEntryCount()) << status;
    }
    model->MySetStatusByUrl(kBook, Status(3));
    EXPECT_TRUE(model->MyReleaseTree(kBook));
    // After a real release the page is back at 1 and can be downloaded again. Its own node stays,
    // while the entries' keys are gone.
    EXPECT_EQ(Status(1), StatusOf(kBook));
    EXPECT_EQ(0, model->GetEntryCount());
    EXPECT_EQ(Status(0), StatusOf(someKey));
    // The count went back with the entries, so the limit no longer stands in the way.
    EXPECT_EQ(0, model->MyAddUnitContact(unit, kBook));
}

// A menu is keyed by its URL, which may occur only once in the tree. The second part checks how a
// parent given with a search text is found.
TEST_F(RemoteModelTest, AddsRefuseDuplicatesAndCutSearchParents) {
    CContactRemoteModel* model = Offline();
    NS_DIRECTORY::ContactRemoteMenu menu;
    menu.m_strName = "Sales";
    menu.m_strUrl = "http://pb.test/sales.xml";
    EXPECT_EQ(0, model->MyAddMenuContact(menu, Status(1), kBook));
    // The copy of a refused entry is deleted (ASan's leak check).
    EXPECT_EQ(-1, model->MyAddMenuContact(menu, Status(1), kBook));
    // The parent has to exist. The empty key does, as the node of the items not filled in, and is
    // refused as a parent all the same.
    EXPECT_EQ(-1, model->MyAddMenuContact(menu, Status(1), "http://pb.test/none.xml"));
    EXPECT_EQ(-1, model->MyAddMenuContact(menu, Status(1), ""));

    host::device::SetNetworkReady(false);
    CContactRemoteModel::ReleaseInstance();
    Configure({"http://pb.test/search.php?k=#SEARCH"});
    NS_DIRECTORY::ContactRemoteUnit unit = Unit("Found");
    // What follows the question mark is cut off before the parent is looked up, so the result of a
    // search for abc lands below the search item.
    EXPECT_EQ(0, Model()->MyAddUnitContact(unit, "http://pb.test/search.php?k=abc"));
    EXPECT_EQ((std::vector<std::string>{"unit:Found"}), ChildNames("http://pb.test/search.php"));
    // The title is set without that cut: no node has this full key, so it is refused.
    EXPECT_EQ(-1, Model()->MySetTitle("T", "http://pb.test/search.php?k=abc"));
}

// Covers how a second menu of the same name gets a key of its own, by a number in brackets behind
// it.
TEST_F(RemoteModelTest, MixedUrlTimesCountAnUnbrokenRun) {
    CContactRemoteModel* model = Offline();
    auto add = [model](const std::string& key) {
        NS_DIRECTORY::ContactRemoteMenu menu;
        menu.m_strName = menu.m_strUrl = key;
        return model->MyAddMenuContact(menu, Status(3), kBook);
    };
    // Counting starts at the plain key. With only "Sales(1)" there the run is broken at its start
    // and the count is 0.
    add("Sales(1)");
    EXPECT_EQ(0, model->MyFindMixedUrlTimes("Sales"));
    add("Sales");
    // Now "Sales" and "Sales(1)" follow each other, which makes two. That count is also the number
    // the next key gets, "Sales(2)".
    EXPECT_EQ(2, model->MyFindMixedUrlTimes("Sales"));
    std::string key;
    EXPECT_TRUE(model->MyAddMixedMenuContact("Sales", kBook, key));
    EXPECT_EQ("Sales(2)", key);
}


// Adds short names for the scripted answers. The tests set up routes and list, create the model
// and let the host run until all downloads are through.
class RemotePagesFlowTest : public RemoteModelTest {
protected:
    static void Serve(const std::string& url, const std::string& body) { ServeScripted(url, body); }
    static void Fail(const std::string& url) { FailScripted(url); }
};

// The elements are mixed up in the page on purpose, so each of the three groups has to be
// collected from several places.
TEST_F(RemotePagesFlowTest, OnePageIsSortedKeysFirstNamesByteWiseSoftKeysLast) {
    Configure({kBook});
    // A route answers for every URL that begins with it, so this one fails k1, k2 and k3 together.
    Fail("http://pb.test/k");
    Serve(kBook, Page("TestIPPhoneDirectory",
                      "<SoftKeyItem><Name>Dial</Name><URL>http://pb.test/k1</URL></SoftKeyItem>" + Entry("Bob", "1") +
                          "<MenuItem><Item>next-page</Item><URL>http://pb.test/p2</URL></MenuItem>" +
                          Entry("alice", "2") +
                          "<SoftKeyItem><Name>Back</Name><URL>http://pb.test/k2</URL></SoftKeyItem>" +
                          Entry("Carl", "3") + "<MenuItem><Item>previous-page</Item><URL>http://pb.test/p0</URL></MenuItem>" +
                          "<SoftKeyItem><Name>Exit</Name><URL>http://pb.test/k3</URL></SoftKeyItem><Title>One</Title>"));
    Model();
    host::RunUntilIdle();
    // Only the entries are sorted. Capitals come before small letters byte by byte, so alice
    // follows Carl. The keys keep the order of the page, which is why Dial stands before Back.
    EXPECT_EQ((std::vector<std::string>{"page:next-page", "page:previous-page", "unit:Bob", "unit:Carl", "unit:alice",
                                        "key:Dial", "key:Back", "key:Exit"}),
              ChildNames(kBook));
    EXPECT_EQ(Status(3), StatusOf(kBook));
    EXPECT_EQ(Status(3), StatusOf("http://pb.test/p2"));  // page keys are never downloaded
    // A soft key's page is downloaded like that of a menu, and this one ran into the failing
    // route.
    EXPECT_EQ(Status(4), StatusOf("http://pb.test/k1"));
    EXPECT_FALSE(TempFilesLeft());
}

// One bad page beside a good one in the same phonebook. Only the bad one may end up as failed, and
// it must leave no temporary file behind.
TEST_F(RemotePagesFlowTest, FailuresTable) {
    struct {
        const char* what;
        bool fail;
        // The cut body keeps 60 characters: 39 for the declaration line, 17 for the root tag and 4
        // of the first MenuItem tag, so the text breaks off inside a tag.
        std::string body;
    } cases[] = {
        {"404", true, ""},
        {"root IPPhoneMenuList", false, Page("IPPhoneMenuList", MenuItem("A", "http://pb.test/a"))},
        {"root ipphonemenu", false, Page("ipphonemenu", MenuItem("A", "http://pb.test/a"))},
        {"empty body", false, ""},
        {"cut body", false, Page("TestIPPhoneMenu", MenuItem("A", "http://pb.test/a")).substr(0, 60)},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Routes last until the platform resets: each case has its own page.
        const std::string page = "http://pb.test/page" + std::to_string(n++) + ".xml";
        // The counter has already moved on, so the first case uses page0 with book1. All that
        // matters is that no two cases share an address.
        const std::string book = "http://pb.test/book" + std::to_string(n) + ".xml";
        Configure({book});
        Serve(book, Page("TestIPPhoneMenu", MenuItem("Good", "http://pb.test/good.xml") + MenuItem("Bad", page)));
        Serve("http://pb.test/good.xml", Page("TestIPPhoneDirectory", Entry("A", "1")));
        if (c.fail)
            Fail(page);
        else
            Serve(page, c.body);
        // Makes the page current before it is even in the tree. The notification counted below
        // carries l=1 with this page current, whereas a current page that loads gives l=0.
        Model()->SetCurrentUrl(page);
        const uint64_t mark = host::Mark();
        host::RunUntilIdle();
        EXPECT_EQ(Status(4), StatusOf(page));
        // The good page must not be listed, nor the phonebook itself, which was read without
        // trouble.
        EXPECT_EQ((std::list<std::string>{page}), Failed()) << Dump();
        EXPECT_EQ(1, CountSeen("notify 0x71E DIRECTORY_REMOTE_DOWNLOAD flag=0 w=0 l=1", mark)) << Transcript(mark);
        EXPECT_FALSE(TempFilesLeft());
        CContactRemoteModel::ReleaseInstance();
        host::download::UseScripted(true);
    }
}

// Two limits on what a page can make the model fetch: how deep its links go and which schemes they
// may have.
TEST_F(RemotePagesFlowTest, MenusAreFollowedToLevelFourAndOnlyOverHttp) {
    Configure({kBook});
    std::string url = kBook;
    // Builds a chain in which each menu links to the next: the phonebook is level 1 and links to
    // l2, and so on until l5 links to l6, the directory served after the loop.
    for (int level = 2; level <= 6; ++level) {
        const std::string next = "http://pb.test/l" + std::to_string(level) + ".xml";
        Serve(url, Page("TestIPPhoneMenu", MenuItem("L" + std::to_string(level), next)));
        url = next;
    }
    Serve(url, Page("TestIPPhoneDirectory", Entry("Deep", "1")));
    Model();
    const uint64_t mark = host::Mark();
    host::RunUntilIdle();
    for (const char* page : {"book", "l2", "l3", "l4"})
        EXPECT_EQ(1, CountSeen(std::string("http GET url=\"http://pb.test/") + page + ".xml\" *", mark)) << page;
    EXPECT_EQ(Status(3), StatusOf("http://pb.test/l4.xml"));
    // The menu of level 4 was read, so its link is a node of the tree. It is marked with 6 and not
    // downloaded, and l6 never becomes known.
    EXPECT_EQ(Status(6), StatusOf("http://pb.test/l5.xml"));
    EXPECT_EQ(0, CountSeen("http GET url=\"http://pb.test/l5.xml\" *", mark)) << Transcript(mark);
    CContactRemoteModel::ReleaseInstance();

    // A page cannot make the phone read its own files or speak other schemes.
    const std::string book2 = "http://pb.test/book2.xml";
    Configure({book2});
    const uint64_t mark2 = host::Mark();
    // A file, another protocol and a relative address. The last one isn't completed from the
    // address of its page.
    Serve(book2, Page("TestIPPhoneMenu", MenuItem("Own", "file:///config/user/user.ini") +
                                             MenuItem("Ftp", "ftp://pb.test/x.xml") + MenuItem("Rel", "x.xml")));
    Model();
    host::RunUntilIdle();
    EXPECT_EQ(Status(4), StatusOf("file:///config/user/user.ini"));
    EXPECT_EQ(Status(4), StatusOf("ftp://pb.test/x.xml"));
    EXPECT_EQ(Status(4), StatusOf("x.xml"));
    // The only request is the one for the phonebook. The three links got their status 4 without
    // any.
    EXPECT_EQ(1, CountSeen("http GET *", mark2)) << Transcript(mark2);
}

// Stops the host in the middle of a refresh and cancels there. What was queued still runs to its
// end afterwards but may no longer change the menus.
TEST_F(RemotePagesFlowTest, CancelWhileQueuedLeavesMenusCancelledAndUnparsed) {
    Configure({kBook});
    Serve(kBook, Page("TestIPPhoneMenu", MenuItem("A", "http://pb.test/a.xml") + MenuItem("B", "http://pb.test/b.xml") +
                                             "<SoftKeyItem><Name>K</Name><URL>http://pb.test/k.xml</URL></SoftKeyItem>"));
    Serve("http://pb.test/a.xml", Page("TestIPPhoneDirectory", Entry("A", "1")));
    Serve("http://pb.test/b.xml", Page("TestIPPhoneDirectory", Entry("B", "2")));
    Serve("http://pb.test/k.xml", Page("TestIPPhoneDirectory", Entry("K", "3")));
    Model();
    // Up to the phonebook's page: its menus' downloads are queued.
    for (int i = 0; i < 100 && StatusOf("http://pb.test/a.xml") != Status(2); ++i) ASSERT_TRUE(host::PumpOne());
    // The host was moved on one step at a time, since running it until idle would have finished
    // the downloads that are to be cancelled.
    ASSERT_EQ(Status(2), StatusOf("http://pb.test/a.xml"));
    EXPECT_TRUE(Model()->CancelDownload(""));
    // The status changes with the call itself, and the check after the run shows that nothing sets
    // it back.
    EXPECT_EQ(Status(5), StatusOf("http://pb.test/a.xml"));
    host::RunUntilIdle();
    EXPECT_EQ(Status(5), StatusOf("http://pb.test/a.xml"));
    EXPECT_EQ(Status(5), StatusOf("http://pb.test/b.xml"));
    EXPECT_EQ(Status(3), StatusOf("http://pb.test/k.xml"));  // soft keys are not cancelled
    EXPECT_EQ(Status(3), StatusOf(kBook));
    EXPECT_TRUE(ChildNames("http://pb.test/a.xml").empty());
    // The one entry is K, from the soft key's page. Those of A and B never got into the tree.
    EXPECT_EQ(1, Model()->GetEntryCount());
    EXPECT_FALSE(TempFilesLeft());
}

// The reload comes before the host has run, so the page is asked for twice. The answer to the
// first request must be dropped.
TEST_F(RemotePagesFlowTest, AReloadWhileAPageIsQueuedDoublesNothing) {
    Configure({kBook});
    Serve(kBook, Page("TestIPPhoneDirectory", Entry("A", "1") + Entry("B", "2") + Entry("C", "3")));
    Model();
    Model()->ReloadConfigure();
    host::RunUntilIdle();
    // The model's own count and the children of the node are checked apart, as one could be
    // doubled without the other. Taking both answers would give 6.
    EXPECT_EQ(3, Model()->GetEntryCount());
    EXPECT_EQ(3, (int)ChildNames(kBook).size());
    EXPECT_EQ(Status(3), StatusOf(kBook));
    EXPECT_FALSE(TempFilesLeft());
}

// Reloads a part of the tree: first through a page below a phonebook, then a phonebook that had
// failed, then a few requests that can't be carried out.
TEST_F(RemotePagesFlowTest, ReDownloadOfOnePhonebookAndOfAFailedOne) {
    const std::string other = "http://pb.test/other.xml";
    Configure({kBook, other});
    Serve(kBook, Page("TestIPPhoneMenu", MenuItem("A", "http://pb.test/a.xml")));
    Serve("http://pb.test/a.xml", Page("TestIPPhoneDirectory", Entry("A", "1") + Entry("B", "2")));
    Fail(other);
    Model();
    host::RunUntilIdle();
    ASSERT_EQ(2, Model()->GetEntryCount());
    uint64_t mark = host::Mark();
    // A page inside a phonebook reloads the whole phonebook.
    EXPECT_EQ(Status(2), Model()->ReDownload("http://pb.test/a.xml"));
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen("notify 0x71F DIRECTORY_REMOTE_REDOWNLOAD *", mark));
    EXPECT_EQ(1, CountSeen("http GET url=\"http://pb.test/book.xml\" *", mark));
    // Still two, so the old entries were taken out before the new ones came in.
    EXPECT_EQ(2, Model()->GetEntryCount());
    mark = host::Mark();
    // The failed phonebook gives back its 4 at once, with a notification from within the call. The
    // host hasn't run since the mark, and no request has gone out.
    EXPECT_EQ(Status(4), Model()->ReDownload(other));
    EXPECT_EQ(1, CountSeen("notify 0x71E DIRECTORY_REMOTE_DOWNLOAD flag=0 w=0 l=0", mark));
    EXPECT_EQ(0, CountSeen("http GET *", mark));
    EXPECT_EQ(Status(4), Model()->ReDownload("http://pb.test/unknown"));
    EXPECT_EQ(Status(4), Model()->Update(false));
    host::device::SetNetworkReady(false);
    // With the network down the refresh of everything gives -14, which is none of the statuses.
    EXPECT_EQ(-14, Model()->ReDownload("<URL>All"));
}

}  // namespace

namespace {

// A page with four times as many links as the tree takes. It has to stop at the limit without
// failing as a whole.
TEST_F(RemotePagesFlowTest, APageOfTwentyThousandLinksStopsAtTheNodeLimit) {
    Configure({kBook});
    std::string body;
    // Not http: refused without a download, so only the limit is at work.
    for (int i = 0; i < 20000; ++i) body += MenuItem("M" + std::to_string(i), "ftp://pb.test/" + std::to_string(i));
    Serve(kBook, Page("TestIPPhoneMenu", body));
    Model();
    host::RunUntilIdle();
    // The page counts as loaded although 15000 of its links were left out.
    EXPECT_EQ(Status(3), StatusOf(kBook));
    EXPECT_EQ(CContactRemoteModel::kNodeLimit + 3, NodeCount());  // the root, the phonebook and the empty items' node
    // The links are numbered from 0, so 4999 is the last of 5000 to get a node, refused as it
    // isn't http. 5000 never became one and gives 0, the status of an unknown key.
    EXPECT_EQ(Status(4), StatusOf("ftp://pb.test/4999"));
    EXPECT_EQ(Status(0), StatusOf("ftp://pb.test/5000"));
    // One line in the log for all the links left over, not one for each.
    EXPECT_EQ(1, CountSeen("log 6 6 \"CContactRemoteModel::MyAddNodeByUrl * refused: 5000 nodes\""));
    EXPECT_EQ(1, CountSeen("http GET *"));
}

}  // namespace
