// Browsing the remote phonebooks on the scripted downloads: lists and their
// windows, entering, leaving and soft keys, the positions that open and copy
// an entry, and the paged list of a page request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Directory/directory_api.h"
#include "remote_fixture.h"

using host::testkit::CountSeen;
using host::testkit::Transcript;
using NS_DIRECTORY::ContactRemoteListData;
using namespace remotetest;

namespace {

// Each address is also the key of its node in the model's tree, so the tests hand the same string
// to the scripted routes, to StatusOf and to the comparison with GetCurrentUrl.
const char* const kBook = "http://pb.test/book.xml";
const char* const kSales = "http://pb.test/sales.xml";
const char* const kSupport = "http://pb.test/support.xml";
const char* const kGone = "http://pb.test/gone.xml";
const char* const kNext = "http://pb.test/p2.xml";
const char* const kPrev = "http://pb.test/p0.xml";
const char* const kDial = "http://pb.test/dial.xml";
const char* const kList2 = "http://pb.test/list2.xml";
const char* const kList0 = "http://pb.test/list0.xml";

// A page key carries its label in Item, where an ordinary menu link from MenuItem has Name. Page
// keys become children of the page's node but are left out of its listing and of the total.
std::string PageKey(const std::string& name, const std::string& url) {
    return "<MenuItem><Item>" + name + "</Item><URL>" + url + "</URL></MenuItem>";
}
// The tests reach a soft key by the initial of its name: 'D' opens "Dial".
std::string SoftKey(const std::string& name, const std::string& url) {
    return "<SoftKeyItem><Name>" + name + "</Name><URL>" + url + "</URL></SoftKeyItem>";
}
// Pads to two digits because a loaded page is sorted by name byte by byte: a plain E2 would come
// after E10, while E02 keeps its numeric place.
std::string Numbered(int i) { return (i < 10 ? "E0" : "E") + std::to_string(i); }

// Asks for at most count entries beginning at position from. Positions count listed entries, not
// the children of the node.
ContactRemoteListData Window(int from, int count) {
    ContactRemoteListData list;
    list.m_nIndexFrom = from;
    list.m_nCountToGet = count;
    return list;
}

// "name/" for a menu, "name n1 n2" for an entry.
std::vector<std::string> Listed(const ContactRemoteListData& list) {
    std::vector<std::string> out;
    for (const NS_DIRECTORY::ContactRemoteItemData& item : list.m_listData) {
        // Type 1 is a menu link. It has no numbers, so the slash is what tells it from an entry in
        // the expected lists.
        std::string s = item.m_strName + (item.m_nType == 1 ? "/" : "");
        for (const std::string& n : item.m_listNumber) s += " " + n;
        out.push_back(s);
    }
    return out;
}

class RemoteBrowseTest : public ScriptedRemoteTest {
protected:
    static void Serve(const std::string& url, const std::string& body) { ServeScripted(url, body); }
    static void Fail(const std::string& url) { FailScripted(url); }
    // A menu of three: a paged directory of 12 entries (Alice with four
    // numbers, Bob with one, then E02 to E11) between its page keys and a
    // soft key, a directory of one and a page that fails.
    void ServeBook() {
        // The soft key stands between Bob and E02 in the text, so the positions the tests use come
        // out only once the model has moved it behind the entries.
        std::string sales = PageKey("next-page", kNext) + PageKey("previous-page", kPrev) +
                            "<DirectoryEntry><Name>Alice</Name><Telephone>101</Telephone><Telephone>102</Telephone>"
                            "<Telephone>103</Telephone><Telephone>104</Telephone></DirectoryEntry>" +
                            Entry("Bob", "105") + SoftKey("Dial", kDial) + "<Title>Sales</Title>";
        // Starts at 2 because Alice and Bob take positions 0 and 1. From there position i holds
        // the entry numbered 200 + i, so position 3 is E03 with 203.
        for (int i = 2; i < 12; ++i) sales += Entry(Numbered(i), std::to_string(200 + i));
        Serve(kBook, Page("TestIPPhoneMenu", "<Title>Company</Title>" + MenuItem("Sales", kSales) +
                                                 MenuItem("Support", kSupport) + MenuItem("Gone", kGone)));
        Serve(kSales, Page("TestIPPhoneDirectory", sales));
        Serve(kSupport, Page("TestIPPhoneDirectory", Entry("Carl", "301")));
        Serve(kDial, Page("TestIPPhoneDirectory", Entry("Carl", "301")));
        Fail(kGone);
        Fail(kNext);
        Fail(kPrev);
        WriteFile("/config/data/remote_phonebook_list.xml", List({kBook}));
    }
    // The order matters: the first Model() call creates the model, which reads the phonebook list
    // and queues its downloads, so list and routes have to be in place before it. The pages
    // themselves arrive only while the host runs.
    void LoadBook() {
        ServeBook();
        Model();
        host::RunUntilIdle();
        ASSERT_EQ(Status(3), StatusOf(kSales)) << Dump();
    }
};

// Walks one phonebook from its first, still empty view down to a soft key's page and back out.
// Each step depends on the current page the one before it left, so the order of the calls can't be
// changed.
TEST_F(RemoteBrowseTest, ListsEnterAndLeave) {
    ServeBook();
    ContactRemoteListData list = Window(0, 10);
    // Nothing has run yet, so the phonebook's page is still out: the call gives 1 and an empty
    // list, but already makes the phonebook current. The same call gives 0 once the download has
    // been notified.
    EXPECT_EQ(1, Model()->GetContactListByClickAction(&list, "remote_phonebook_0"));
    EXPECT_TRUE(list.m_listData.empty());
    EXPECT_EQ(kBook, Model()->GetCurrentUrl());
    // The mark limits the count to what is logged from here on.
    const uint64_t mark = host::Mark();
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen("notify 0x71E DIRECTORY_REMOTE_DOWNLOAD flag=0 w=0 l=0", mark)) << Transcript(mark);
    EXPECT_EQ(0, Model()->GetContactListByClickAction(&list, "remote_phonebook_0"));
    // Sorted by name, not in the page's order of Sales, Support, Gone. The indexes given to
    // EnterContactByIndex below follow this order.
    EXPECT_EQ((std::vector<std::string>{"Gone/", "Sales/", "Support/"}), Listed(list));
    EXPECT_EQ(3, list.m_nTotalCount);
    EXPECT_EQ("Company", Model()->GetTitle());

    // No phonebook at the index, an empty URL.
    EXPECT_EQ(4, Model()->GetContactListByClickAction(&list, "remote_phonebook_7"));
    EXPECT_EQ(5, Model()->GetContactListByClickAction(&list, "remote_phonebook_1"));
    // A missing list is answered with 11, the same result as a window that starts past the
    // children.
    EXPECT_EQ(11, Model()->GetContactListByClickAction(nullptr, "remote_phonebook_0"));

    int status = -1;
    // The failed page had status 4. Entering it reports 2, the status of a page whose download is
    // queued, and the current page stays where it was.
    EXPECT_EQ(0, Model()->EnterContactByIndex(0, &status)) << "the failed menu";
    EXPECT_EQ(2, status);
    EXPECT_EQ(kBook, Model()->GetCurrentUrl());
    // Three menus have the indexes 0 to 2, so 3 is the first one outside and gives 2. An index
    // below zero gives 0 instead, and neither moves the current page.
    EXPECT_EQ(2, Model()->EnterContactByIndex(3, &status)) << "past the last child";
    EXPECT_EQ(0, Model()->EnterContactByIndex(-1, &status));
    // Index 1 is Sales in the sorted order. Its page was fetched along with the phonebook, so it
    // opens at once with 1.
    EXPECT_EQ(1, Model()->EnterContactByIndex(1, &status));
    EXPECT_EQ(kSales, Model()->GetCurrentUrl());
    EXPECT_EQ("Sales", Model()->GetTitle());

    // Twelve entries, two page keys and a soft key: from 10 the last two.
    list = Window(10, 10);
    EXPECT_EQ(0, Model()->GetContactList(&list, ""));
    EXPECT_EQ((std::vector<std::string>{"E10 210", "E11 211"}), Listed(list));
    EXPECT_EQ(12, list.m_nTotalCount);
    // The two page keys lead the node's children, yet a window from 0 starts at Alice: they're
    // skipped before positions are counted.
    list = Window(0, 2);
    EXPECT_EQ(0, Model()->GetContactList(&list, ""));
    EXPECT_EQ((std::vector<std::string>{"Alice 101 102 103 104", "Bob 105"}), Listed(list));
    // Twelve entries, two page keys and one soft key make 15 children with the indexes 0 to 14, so
    // 15 is the first start that is refused.
    list = Window(15, 2);
    EXPECT_EQ(11, Model()->GetContactList(&list, "")) << "a window past the children";

    list = Window(0, 10);
    // No soft key of the page begins with X. The refusal must leave Sales current, or the next key
    // would be looked for on another page.
    EXPECT_EQ(5, Model()->GetContactListBySoftkey(&list, 'X'));
    EXPECT_EQ(kSales, Model()->GetCurrentUrl());
    // The soft key's page came in with the phonebook, so its list is filled by this very call and
    // no second one is needed.
    EXPECT_EQ(0, Model()->GetContactListBySoftkey(&list, 'D'));
    EXPECT_EQ(kDial, Model()->GetCurrentUrl());
    EXPECT_EQ((std::vector<std::string>{"Carl 301"}), Listed(list));

    EXPECT_TRUE(Model()->LeaveBack(0));
    EXPECT_EQ(kSales, Model()->GetCurrentUrl()) << "a soft key's page lies below its own";
    EXPECT_TRUE(Model()->LeaveBack(0));
    EXPECT_EQ(kBook, Model()->GetCurrentUrl());
    // With 0 the way back ends at the phonebook's own first page. With 1 the same step goes on to
    // the node above all phonebooks, whose key is the "<URL>All" seen below.
    EXPECT_FALSE(Model()->LeaveBack(0)) << "a phonebook's first page";
    EXPECT_EQ(kBook, Model()->GetCurrentUrl());
    EXPECT_TRUE(Model()->LeaveBack(1));
    EXPECT_EQ("<URL>All", Model()->GetCurrentUrl());
    list = Window(0, 10);
    EXPECT_EQ(0, Model()->GetContactList(&list, ""));
    EXPECT_TRUE(list.m_listData.empty());
    EXPECT_EQ(0, list.m_nTotalCount);
    EXPECT_TRUE(Model()->LeaveOut());
    // After LeaveOut there is no current page, and an empty URL then gives 5. At the node above
    // the phonebooks the same call still gave 0 with an empty list.
    EXPECT_EQ(5, Model()->GetContactList(&list, ""));
}

// One position has to mean the same entry for listing, opening, copying and blocking, even though
// the node's children start with two page keys.
TEST_F(RemoteBrowseTest, ListedPositionsOpenAndCopyTheListedEntry) {
    WriteFile("/config/data/contact_group_list.xml", dirtest::kGroups);
    // The local model reads its groups when it is created, so the group file is written first. The
    // copies made below end up in this model.
    NS_DIRECTORY::CContactGeneralModel::GetInstance();
    LoadBook();
    // Jumps straight to the page instead of entering it. The positions in the calls that follow
    // are relative to it.
    Model()->SetCurrentUrl(kSales);
    // The page keys come first among the children; position 0 is still Alice.
    NS_DIRECTORY::ContactRemoteItemData first;
    ASSERT_TRUE(Model()->GetUnitContactByIndex(&first, 0));
    EXPECT_EQ("Alice", first.m_strName);
    // Alice is an entry, not a menu, so there is nothing to enter: the result is 2 and the current
    // page stays. The status pointer may be null.
    EXPECT_EQ(2, Model()->EnterContactByIndex(0, nullptr));
    EXPECT_EQ(kSales, Model()->GetCurrentUrl());

    const uint64_t mark = host::Mark();
    EXPECT_EQ(0, Model()->Remote2Local(0));
    // One notification for the whole copy, not one for each number.
    EXPECT_EQ(1, CountSeen("notify 0x6B8 DIRECTORY_LOCAL_CHANGED *", mark));
    ContactGeneralItemData stored;
    // Found by her second number. The numbers fill mobile, office and other in the order of the
    // page, 101, 102 and 103.
    ASSERT_TRUE(Directory_GetContactDataByNumber(&stored, "102"));
    EXPECT_EQ("Alice", stored.m_strDisplayName);
    EXPECT_EQ("101", stored.m_strMobileNumber);
    EXPECT_EQ("102", stored.m_strOfficeNumber);
    EXPECT_EQ("103", stored.m_strOtherNumber);
    EXPECT_EQ("", Directory_GetContactNameByNumber("104")) << "a fourth number is dropped";

    // The result is the entry's place in the local list, so any value from 0 up counts as success
    // and only a negative one as a refusal.
    EXPECT_LE(0, Model()->Remote2Local(1)) << "the local model's place for it";
    ASSERT_TRUE(Directory_GetContactDataByNumber(&stored, "105"));
    EXPECT_EQ("105", stored.m_strMobileNumber);
    // With a single number only the first field, mobile, is filled. The rest stay empty rather
    // than repeating it.
    EXPECT_EQ("", stored.m_strOfficeNumber);

    EXPECT_FALSE(Directory_IsBlackContact("203"));
    EXPECT_LE(0, Model()->Remote2Black(3));
    EXPECT_TRUE(Directory_IsBlackContact("203")) << "position 3 is E03";
    // Positions run from 0 to 11 for the twelve entries. The node has 15 children, so 12 would
    // still hit one if keys weren't left out.
    EXPECT_EQ(-1, Model()->Remote2Local(12));
    EXPECT_EQ(-1, Model()->Remote2Local(-1));
}

// Adds the page request, whose result is kept apart from the tree: MyExecLoadPaging asks for a
// page, notification 0x720 reports it, and GetPageListData reads windows of it.
class RemotePagedListTest : public RemoteBrowseTest {
protected:
    // Entry i is named by Numbered(i) and has the number i. Each page key is put in only when
    // asked for, so the two flags of the list can be checked one by one.
    static std::string Paged(int n, bool next, bool prev) {
        std::string body = next ? PageKey("next-page", kNext) : "";
        for (int i = 0; i < n; ++i) body += Entry(Numbered(i), std::to_string(i));
        if (prev) body += PageKey("previous-page", kPrev);
        return Page("TestIPPhoneDirectory", body);
    }
    static bool PageList(ContactRemoteListData& list) { return Model()->GetPageListData(&list); }
};

// Follows three page requests and two that overlap. Only one page is held at a time, and what the
// list returns is that of the newest request.
TEST_F(RemotePagedListTest, PagesReplaceEachOtherAndOnlyTheNewestIsRead) {
    LoadBook();
    Serve(kList2, Paged(20, true, true));
    Serve(kList0, Paged(3, false, true));
    uint64_t mark = host::Mark();
    // 2 means the request is on its way. The page can be read only after the host has run and the
    // notification has come.
    EXPECT_EQ(2, Model()->MyExecLoadPaging(kList2, false));
    ContactRemoteListData list = Window(0, 50);
    EXPECT_FALSE(PageList(list)) << "still out";
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen("notify 0x720 DIRECTORY_REMOTE_PAGE flag=0 w=0 l=0", mark)) << Transcript(mark);
    EXPECT_EQ(kList2, Model()->GetCurrentUrl());
    // A flag set on the way in changes nothing.
    list.m_bHasNextPage = true;
    ASSERT_TRUE(PageList(list));
    // Twenty entries for a window of 50. The two page keys show up only as the flags, neither in
    // the list nor in the total.
    EXPECT_EQ(20u, list.m_listData.size());
    EXPECT_EQ(20, list.m_nTotalCount);
    EXPECT_TRUE(list.m_bHasNextPage);
    EXPECT_TRUE(list.m_bHasPrevPage);
    // Five are asked for from position 18, but only 18 and 19 are left, so the window comes back
    // shorter instead of failing.
    list = Window(18, 5);
    ASSERT_TRUE(PageList(list));
    EXPECT_EQ((std::vector<std::string>{"E18 18", "E19 19"}), Listed(list));

    // A second page replaces the first; an older request still out is
    // dropped unread; a phonebook download meanwhile changes nothing.
    mark = host::Mark();
    // The second request is made before the host has run, so the first is still out and its answer
    // is too old by the time it comes.
    EXPECT_EQ(2, Model()->MyExecLoadPaging(kList2, false));
    EXPECT_EQ(2, Model()->MyExecLoadPaging(kList0, false));
    EXPECT_EQ(2, Model()->ReDownload(kBook));
    host::RunUntilIdle();
    // The pattern with the star counts any outcome, the next one only success. Both being 1 shows
    // that the dropped request was not reported as a failure either.
    EXPECT_EQ(1, CountSeen("notify 0x720 DIRECTORY_REMOTE_PAGE *", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("notify 0x720 DIRECTORY_REMOTE_PAGE flag=0 w=0 l=0", mark));
    list = Window(0, 50);
    ASSERT_TRUE(PageList(list));
    EXPECT_EQ((std::vector<std::string>{"E00 0", "E01 1", "E02 2"}), Listed(list));
    EXPECT_EQ(3, list.m_nTotalCount);
    EXPECT_FALSE(list.m_bHasNextPage);
    EXPECT_TRUE(list.m_bHasPrevPage);

    // Long texts are kept whole.
    const std::string longName(100000, 'n'), longNumber(10000, '7');
    Serve("http://pb.test/long.xml", Page("TestIPPhoneDirectory", Entry(longName, longNumber)));
    EXPECT_EQ(2, Model()->MyExecLoadPaging("http://pb.test/long.xml", false));
    host::RunUntilIdle();
    list = Window(0, 5);
    ASSERT_TRUE(PageList(list));
    ASSERT_EQ(1u, list.m_listData.size());
    EXPECT_EQ(longName, list.m_listData.front().m_strName);
    EXPECT_EQ(std::list<std::string>{longNumber}, list.m_listData.front().m_listNumber);

    // 4 is the refusal, for a synchronous request as well as for an empty URL. A request that was
    // taken gives 2.
    EXPECT_EQ(4, Model()->MyExecLoadPaging(kNext, true)) << "a synchronous request is refused";
    EXPECT_EQ(4, Model()->MyExecLoadPaging("", false));
    // The page read last has neither page key, so there is nothing to page to.
    EXPECT_EQ(0, Model()->ReqPagingList(true));
}

// Each bad page is reported once as failed and gives no list. The phonebooks loaded before must
// keep exactly their nodes.
TEST_F(RemotePagedListTest, PagesThatFailLeaveTheTreeAlone) {
    // Each level repeats the one below ten times: lol3 is 10 times lol2, so 100 times three
    // letters, 300 characters. That is far below any size limit, so the page has to fail for its
    // entities.
    const std::string laughs =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n"
        "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
        "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n]>\n"
        "<TestIPPhoneDirectory><DirectoryEntry><Name>&lol3;</Name><Telephone>1</Telephone></DirectoryEntry>"
        "</TestIPPhoneDirectory>";
    // The entity's text would have to be fetched from a second URL. The check at the end looks for
    // that request.
    const std::string external =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE d [<!ENTITY ext SYSTEM \"http://pb.test/entity.txt\">]>\n"
        "<TestIPPhoneDirectory><DirectoryEntry><Name>&ext;</Name><Telephone>1</Telephone></DirectoryEntry>"
        "</TestIPPhoneDirectory>";
    // When fail is set the route answers 404 and the body goes unused. In the other cases the
    // download succeeds and the page has to be refused by its content.
    struct {
        const char* what;
        bool fail;
        // The cut keeps 50 characters: the XML declaration and its line break take 39, so the text
        // ends eleven characters into the root tag. The oversized page is valid XML, with 1024 *
        // 1024 spaces after its markup.
        std::string body;
    } cases[] = {
        {"404", true, ""},
        {"not a directory", false, Page("TestIPPhoneMenu", MenuItem("A", kBook))},
        {"cut", false, Paged(3, true, false).substr(0, 50)},
        {"over 1 MiB", false, Paged(1, false, false) + std::string(1024 * 1024, ' ')},
        {"billion laughs", false, laughs},
        {"external entity", false, external},
    };
    LoadBook();
    // Counted once after the load. A node added by any of the cases would also show in the cases
    // after it.
    const int nodes = NodeCount();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A route stays in force for the rest of the test, so each case gets a page of its own,
        // from paged0 to paged5.
        const std::string url = "http://pb.test/paged" + std::to_string(n++) + ".xml";
        if (c.fail)
            Fail(url);
        else
            Serve(url, c.body);
        const uint64_t mark = host::Mark();
        EXPECT_EQ(2, Model()->MyExecLoadPaging(url, false));
        host::RunUntilIdle();
        // l=1 marks the failure, where a page that was read gives l=0.
        EXPECT_EQ(1, CountSeen("notify 0x720 DIRECTORY_REMOTE_PAGE flag=0 w=0 l=1", mark)) << Transcript(mark);
        ContactRemoteListData list = Window(0, 10);
        EXPECT_FALSE(Model()->GetPageListData(&list));
        EXPECT_EQ(nodes, NodeCount());
    }
    // Counted without a mark, so over the whole test.
    EXPECT_EQ(0, CountSeen("http GET url=\"http://pb.test/entity.txt\" *")) << "nothing fetched";
}

}  // namespace
