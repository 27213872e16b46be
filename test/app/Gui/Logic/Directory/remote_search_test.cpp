// Searching the remote phonebooks on the scripted downloads: the typed keys
// against a brute-force filter, the cache and its narrowing, windows, the
// search on a worker and its call-back, the server search and the look-ups
// by number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "CommonUnits/common_units_api.h"
#include "Directory/ContactRemoteSearch.h"
#include "Directory/directory_api.h"
#include "host/gui_state.h"
#include "remote_fixture.h"

using host::testkit::CountSeen;
using host::testkit::Transcript;
using NS_DIRECTORY::RemoteSearchItemData;
using NS_DIRECTORY::RemoteSearchListData;
using namespace remotetest;

namespace {

const char* const kBook = "http://pb.test/book.xml";
const char* const kTeamA = "http://pb.test/a.xml";
const char* const kTeamB = "http://pb.test/b.xml";
const char* const kZed = "http://pb.test/zed.xml";
// Written without a query, as the model names the page: the full address goes into the list file,
// and GetCurrentUrl later gives back this shorter form.
const char* const kSearch = "http://pb.test/search.php";

// The same records build the served pages and feed the brute-force filter, so a changed person
// changes both sides together.
struct Person {
    const char* name;
    std::vector<std::string> numbers;
};

// Book 0: a menu of two directories; book 1: 25 "Zed" entries.
const Person kTeamAPeople[] = {
    {"Abby Abbott", {"1201", "5550"}}, {"abc Corp", {"3120"}},  {"ABC Trading", {"4000", "4001", "4002"}},
    {"Abdul Karim", {"1299"}},         {"Jas Smith", {"7001"}}, {"Jo Ng", {"8120"}},
    {"John Doe", {"8200", "8201"}},    {"Joan Ark", {"5270"}},  {"Bob Brown", {"2100"}},
};
// Several of these hold "ab" in the middle or at the end, such as Cabbie, Dabc and Kab, so a
// search that matched only the start of a name would be caught. Ebb has no a at all.
const Person kTeamBPeople[] = {
    {"Cabbie", {"6100"}},       {"Dabc", {"6200", "1212"}}, {"Rab Dabney", {"6300"}}, {"Kab", {"6400"}},
    {"Nabil", {"6500"}},        {"Zara", {"6600"}},         {"Ebb", {"6700"}},
};

// Writes one Telephone element per number, in the order given, which the tests on number lists
// depend on.
std::string Directory(const Person* begin, const Person* end) {
    std::string body;
    for (const Person* p = begin; p != end; ++p) {
        body += std::string("<DirectoryEntry><Name>") + p->name + "</Name>";
        for (const std::string& n : p->numbers) body += "<Telephone>" + n + "</Telephone>";
        body += "</DirectoryEntry>";
    }
    return Page("TestIPPhoneDirectory", body);
}

std::string Lower(std::string s) {
    // The cast is needed because tolower takes no negative values other than EOF, and a plain char
    // may be negative.
    for (char& c : s) c = (char)tolower((unsigned char)c);
    return s;
}

// The reference: every person of the given lists whose name holds the key
// (ignoring case), or for a keypad key whose keypad name or a number holds it.
std::vector<std::string> Brute(const std::vector<const Person*>& people, const std::string& key) {
    // A key counts as keypad only if it is not empty and holds nothing but digits, * and #. One
    // letter or space makes it a name key.
    const bool keypad = !key.empty() && key.find_first_not_of("0123456789*#") == std::string::npos;
    std::vector<std::string> names;
    for (const Person* p : people) {
        bool hit = keypad ? CommonUnits_ToKeyString(p->name).find(key) != std::string::npos
                          : Lower(p->name).find(Lower(key)) != std::string::npos;
        // Numbers are looked at for keypad keys alone. For "527" this adds Joan Ark through 5270,
        // while Jas Smith and Abdul Karim match by the keypad form of their names.
        for (const std::string& n : p->numbers) hit = hit || (keypad && n.find(key) != std::string::npos);
        if (hit) names.push_back(p->name);
    }
    // The result is sorted by bytes, so callers must sort the model's names before comparing.
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the model's own order, which the window checks need; tests that do not care sort the copy.
std::vector<std::string> Names(const RemoteSearchListData& list) {
    std::vector<std::string> names;
    for (const RemoteSearchItemData& item : list.m_listData) names.push_back(item.m_strName);
    return names;
}

// The default window of 1000 is far larger than the served lists, so a test that names no window
// sees each hit.
RemoteSearchListData Request(const std::string& key, int from = 0, int count = 1000) {
    RemoteSearchListData list;
    list.m_strKey = key;
    list.m_nIndexFrom = from;
    list.m_nCountToGet = count;
    return list;
}

// Setup loads the whole tree before each test, so the searches run on finished pages. The list
// order fixes the numbers used later: the menu book is 0, the Zed book 1 and the search address 2.
class RemoteSearchTest : public ScriptedRemoteTest {
protected:
    void SetUp() override {
        ScriptedRemoteTest::SetUp();
        std::string zed;
        // Names run from Zed00 to Zed24 with the zero filled in, numbers from 900 to 9024.
        // Position n in the list is therefore the entry named with n.
        for (int i = 0; i < 25; ++i) zed += Entry((i < 10 ? "Zed0" : "Zed") + std::to_string(i), "90" + std::to_string(i));
        Serve(kBook, Page("TestIPPhoneMenu", MenuItem("Team A", kTeamA) + MenuItem("Team B", kTeamB)));
        Serve(kTeamA, Directory(std::begin(kTeamAPeople), std::end(kTeamAPeople)));
        Serve(kTeamB, Directory(std::begin(kTeamBPeople), std::end(kTeamBPeople)));
        Serve(kZed, Page("TestIPPhoneDirectory", zed));
        WriteFile("/config/data/remote_phonebook_list.xml",
                  List({kBook, kZed, std::string(kSearch) + "?q=#SEARCH"}));
        Model();
        host::RunUntilIdle();
        // Team B is reached only through the menu, so its status shows that linked pages have been
        // loaded as well. A failure here stops the test before its body runs.
        ASSERT_EQ(Status(3), StatusOf(kTeamB)) << Dump();
        // Pointers into the static tables, so they stay valid for the whole run. The Zed entries
        // are left out, which makes this the expected content of book 0 alone.
        for (const Person& p : kTeamAPeople) bookPeople_.push_back(&p);
        for (const Person& p : kTeamBPeople) bookPeople_.push_back(&p);
    }
    static void Serve(const std::string& url, const std::string& body) { ServeScripted(url, body); }
    // An entry added straight to a page, as a parser adds it.
    static void AddUnit(const std::string& name, const std::string& number, const std::string& page) {
        NS_DIRECTORY::ContactRemoteUnit unit;
        unit.m_strName = name;
        unit.m_listNumber.push_back(number);
        ASSERT_EQ(0, Model()->MyAddUnitContact(unit, page));
    }
    std::vector<const Person*> bookPeople_;
};

// The steps depend on their order, since each is judged against the key before it. "a" has 12 hits
// among 16 people, so "ab" needs to look at those 12 only and leaves 9, and "abc" leaves 3. "abd"
// does not extend "ABC" and "527" does not extend "abd", so both start again.
TEST_F(RemoteSearchTest, TypedKeysAnswerAsABruteForceFilterAndNarrowTheCache) {
    enum Way { kWalk, kNarrow, kCopy };
    struct {
        const char* key;
        Way way;
    } steps[] = {{"a", kWalk},   {"ab", kNarrow},  {"abc", kNarrow},  {"ABC", kCopy},
                 {"abd", kWalk}, {"527", kWalk}, {"5270", kNarrow}, {"jas", kWalk}};
    size_t last = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        RemoteSearchListData list = Request(step.key);
        // The counter runs on through the test, so the cost of one search is the difference around
        // it.
        const long before = host::gui::StringMatchCalls();
        ASSERT_TRUE(Model()->Search(&list, 0, false)) << "book 0 by index";
        const long calls = host::gui::StringMatchCalls() - before;
        std::vector<std::string> names = Names(list);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(Brute(bookPeople_, step.key), names);
        EXPECT_EQ((int)names.size(), list.m_nTotalCount);
        // A walk matches every entry; narrowing only the last hits; a
        // repeated key (case ignored) only copies.
        if (step.way == kWalk) {
            // At least one match call per person. It may be more, since an entry can be tried by
            // name and by number.
            EXPECT_LE((long)bookPeople_.size(), calls);
        } else if (step.way == kNarrow) {
            // Being below the number of people shows that entries already ruled out are not tried
            // again.
            EXPECT_GT((long)bookPeople_.size(), calls) << "only the " << last << " hits before";
        } else {
            // "ABC" after "abc" is the same key once case is ignored, so no entry is matched at
            // all.
            EXPECT_EQ(0, calls);
        }
        last = names.size();
        for (const RemoteSearchItemData& item : list.m_listData) EXPECT_EQ(2, item.m_nType);
    }
    // A keypad key reaches names through their keypad form and numbers; a
    // name key names only.
    RemoteSearchListData list = Request("527076484");
    ASSERT_TRUE(Model()->Search(&list, 0, false));
    EXPECT_EQ(std::vector<std::string>{"Jas Smith"}, Names(list));
    list = Request("1212");
    ASSERT_TRUE(Model()->Search(&list, 0, false));
    EXPECT_EQ(std::vector<std::string>{"Dabc"}, Names(list));
    // The hit came through the second number, yet the item carries both numbers in their page
    // order.
    EXPECT_EQ((std::vector<std::string>{"6200", "1212"}), list.m_listData.front().m_vecNumber);
    list = Request("jas");
    ASSERT_TRUE(Model()->Search(&list, 0, false));
    // The key before was "jas", and this one must not be answered from its hits by name; it is
    // found through the number.
    list = Request("7001");
    ASSERT_TRUE(Model()->Search(&list, 0, false));
    EXPECT_EQ(std::vector<std::string>{"Jas Smith"}, Names(list));
    // The letters make this a name key, so 7001 is compared with names and finds nothing, though
    // Jas Smith has that number.
    list = Request("Smith 7001");
    EXPECT_FALSE(Model()->Search(&list, 0, false)) << "a name key never reaches numbers";
}

// The steps build on each other: entries added to the Zed page stay in the tree for the searches
// that follow.
TEST_F(RemoteSearchTest, NodesWindowsAndTreeChanges) {
    // The same key on another phonebook searches that one.
    RemoteSearchListData list = Request("a");
    ASSERT_TRUE(Model()->Search(&list, 0, false));
    EXPECT_EQ(Brute(bookPeople_, "a").size(), list.m_listData.size());
    // The key was just answered for book 0, so this fails if the cache is kept by key without the
    // phonebook.
    list = Request("a");
    EXPECT_FALSE(Model()->Search(&list, 1, false)) << "no Zed holds an a";
    EXPECT_EQ(0, list.m_nTotalCount);

    // From 10, ten of 25 hits; past the end nothing.
    list = Request("zed", 10, 10);
    // The window cuts the list to Zed10 through Zed19, while m_nTotalCount still gives the 25
    // hits, so a caller can page through them.
    ASSERT_TRUE(Model()->Search(&list, 1, false));
    EXPECT_EQ(10u, list.m_listData.size());
    EXPECT_EQ("Zed10", list.m_listData.front().m_strName);
    EXPECT_EQ("Zed19", list.m_listData.back().m_strName);
    EXPECT_EQ(25, list.m_nTotalCount);
    list = Request("zed", 30, 10);
    // An empty window makes the search return false even though the key has hits.
    EXPECT_FALSE(Model()->Search(&list, 1, false));
    EXPECT_TRUE(list.m_listData.empty());

    // An entry without a name is never returned or counted.
    AddUnit("", "9050", kZed);
    // The Zed numbers begin with 90, and so does the nameless entry's 9050; counting it would give
    // 26.
    list = Request("90");
    ASSERT_TRUE(Model()->Search(&list, 1, false));
    EXPECT_EQ(25, list.m_nTotalCount);

    // A changed tree is walked again, also for the key just answered.
    list = Request("zed");
    // Fills the cache with "zed" so that the next search for it would be a plain copy if the
    // change went unnoticed.
    ASSERT_TRUE(Model()->Search(&list, 1, false));
    EXPECT_EQ(25, list.m_nTotalCount);
    AddUnit("Zed99", "9099", kZed);
    list = Request("zed");
    ASSERT_TRUE(Model()->Search(&list, 1, false));
    EXPECT_EQ(26, list.m_nTotalCount);
    // Releasing the page takes its entries out of the tree, and the cached 26 hits must go with
    // them.
    EXPECT_TRUE(Model()->MyReleaseTree(kZed));
    list = Request("zed");
    EXPECT_FALSE(Model()->Search(&list, 1, false)) << "no hits left";
    EXPECT_EQ(0, list.m_nTotalCount);

    // Every phonebook at once, and the guards.
    list = Request("ab");
    // A node of -1 searches across the phonebooks. No Zed name holds "ab", so the expected names
    // are still those of book 0.
    ASSERT_TRUE(Model()->Search(&list, -1, true));
    EXPECT_EQ(Brute(bookPeople_, "ab").size(), list.m_listData.size());
    list = Request("");
    // An empty key is refused here, unlike in SearchWithOneNumber, where it matches each entry.
    EXPECT_FALSE(Model()->Search(&list, -1, true));
    EXPECT_FALSE(Model()->Search(nullptr, -1, true));
}

// Keeps what its call-back got.
class Requester : public NS_TA::CTaskActionCallbackBase {
public:
    // Withdraws its searches before the object goes away, so an answer still on its way cannot
    // reach freed memory.
    ~Requester() override { CContactRemoteModel::GetInstance()->CancelSearch(this); }
    void OnTaskActionCallback(NS_TA::CTaskAction* action) override {
        ++calls;
        thread = host::CurrentThreadName();
        // The cast is unchecked and holds because this object is handed to SearchAsync alone.
        auto* search = static_cast<NS_DIRECTORY::CContactRemoteSearchAction*>(action);
        // Copied into the requester, so the test can read the result after the call-back has
        // returned.
        answer = search->GetResultListData();
        error = search->GetTaskActionErrorType();
    }
    int calls = 0;
    std::string thread;
    RemoteSearchListData answer;
    // Starts at -1 so that a 0 seen by the test must have been written by the call-back.
    int error = -1;
};

TEST_F(RemoteSearchTest, SearchOnAWorkerCallsBackWithACopy) {
    Requester requester;
    std::string book = "remote_phonebook_0";
    ASSERT_TRUE(Model()->SearchAsync("ab", 1, 3, &requester, book, false));
    // The request only queues the search; nothing is delivered inside the call itself, and the
    // loop must run first.
    EXPECT_EQ(0, requester.calls) << "not before its completion";
    host::RunUntilIdle();
    ASSERT_EQ(1, requester.calls);
    // The name is taken inside the call-back, so it tells on which thread the answer is delivered,
    // not where the search ran.
    EXPECT_EQ("app_Dalmor", requester.thread);
    EXPECT_EQ(0, requester.error);
    EXPECT_EQ("ab", requester.answer.m_strKey);
    EXPECT_EQ(1, requester.answer.m_nIndexFrom);
    EXPECT_EQ(3, requester.answer.m_nCountToGet);
    // Nine people match "ab". From position 1 with a count of 3 the answer lists three of them and
    // still reports nine.
    EXPECT_EQ((int)Brute(bookPeople_, "ab").size(), requester.answer.m_nTotalCount);
    EXPECT_EQ(3u, requester.answer.m_listData.size());

    // No worker takes it: refused, the action released (LSan), no call-back.
    NS_TA::CTaskActionThreadManager::SetNoWorkerForTest(true);
    EXPECT_FALSE(Model()->SearchAsync("ab", 0, 3, &requester, book, false));
    NS_TA::CTaskActionThreadManager::SetNoWorkerForTest(false);
    host::RunUntilIdle();
    EXPECT_EQ(1, requester.calls);

    // A requester gone before the answer is never called (ASan).
    Requester* gone = new Requester();
    ASSERT_TRUE(Model()->SearchAsync("abc", 0, 3, gone, book, true));
    // Deleted between the request and the loop run, so the destructor's cancel has to take effect
    // while the search is outstanding.
    delete gone;
    host::RunUntilIdle();
}

TEST_F(RemoteSearchTest, ServerSearchKeepsOnlyTheNewestKeysAnswer) {
    // Each query is served as an address of its own, so the key must be filled into the macro
    // correctly to get any page.
    Serve(std::string(kSearch) + "?q=ann", Page("TestIPPhoneDirectory", Entry("Ann One", "1") + Entry("Ann Two", "2")));
    Serve(std::string(kSearch) + "?q=bob", Page("TestIPPhoneDirectory", Entry("Bob One", "3")));
    NS_DIRECTORY::ContactRemoteListData list;
    list.m_nCountToGet = 10;
    // Code 11 stands for two cases here, an item that is not a search and a search with no answer
    // so far; an index outside the list gives 4.
    EXPECT_EQ(11, Model()->GetSearchListByClickAction(&list, "remote_phonebook_0", "x", true)) << "not a search item";
    EXPECT_EQ(4, Model()->GetSearchListByClickAction(&list, "remote_phonebook_9", "x", true));
    EXPECT_EQ(11, Model()->GetSearchListByClickAction(&list, "remote_phonebook_2", "ann", false)) << "no answer yet";
    EXPECT_TRUE(Model()->IsSearchType("remote_phonebook_2"));
    EXPECT_FALSE(Model()->IsSearchType("remote_phonebook_0"));

    // The first answer still out when the second key goes: it adds nothing.
    const uint64_t mark = host::Mark();
    EXPECT_EQ(1, Model()->GetSearchListByClickAction(&list, "remote_phonebook_2", "ann", true));
    // Sent before the loop has run, so both requests are open together. Both reach the server, but
    // the answer for "ann" is thrown away when it arrives.
    EXPECT_EQ(1, Model()->GetSearchListByClickAction(&list, "remote_phonebook_2", "bob", true));
    EXPECT_EQ(kSearch, Model()->GetCurrentUrl());
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen("http GET url=\"http://pb.test/search.php?q=ann\" *", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("http GET url=\"http://pb.test/search.php?q=bob\" *", mark));
    // One notification for two requests: the outdated answer must not announce itself.
    EXPECT_EQ(1, CountSeen("notify 0x71E DIRECTORY_REMOTE_DOWNLOAD flag=0 w=0 l=0", mark));
    EXPECT_EQ(0, Model()->GetSearchListByClickAction(&list, "remote_phonebook_2", "bob", false));
    EXPECT_EQ(1, list.m_nTotalCount);
    ASSERT_EQ(1u, list.m_listData.size());
    EXPECT_EQ("Bob One", list.m_listData.front().m_strName);

    // Downloaded again, the same key asks the server again.
    EXPECT_EQ(1, Model()->GetSearchListByClickAction(&list, "remote_phonebook_2", "bob", true));
    host::RunUntilIdle();
    EXPECT_EQ(2, CountSeen("http GET url=\"http://pb.test/search.php?q=bob\" *", mark));
    EXPECT_EQ("u?k", Model()->MyAddSearchKey("u", "k"));
}

// Number look-ups match the whole number, while the search calls below accept a part of it.
TEST_F(RemoteSearchTest, LookUpsByNumber) {
    EXPECT_EQ("", Model()->GetContactNameByNumber("2100")) << "switched off";
    // The switch is read at each look-up, so it works on the model that already exists.
    configParser_SetConfigInt("SearchNameFromRemoteSwitch", 1);
    EXPECT_EQ("Bob Brown", Model()->GetContactNameByNumber("2100"));
    EXPECT_EQ("Bob Brown", Directory_GetRemoteContactNameByNumber("2100"));
    EXPECT_EQ("", Model()->GetContactNameByNumber(""));
    EXPECT_EQ("", Model()->GetContactNameByNumber("210")) << "numbers match whole";
    EXPECT_EQ("ABC Trading", Model()->GetContactNameByNumber("4002"));
    // An entry without a name does not end the look-up.
    AddUnit("", "7777", kZed);
    AddUnit("Seven", "7777", kZed);
    EXPECT_EQ("Seven", Model()->GetContactNameByNumber("7777"));

    RemoteSearchListData list = Request("12", 0, 100);
    // Covers both books: five people of the menu book and Zed12, whose number is 9012. "abc Corp"
    // sorts last because capitals come before small letters in byte order.
    ASSERT_TRUE(Directory_SearchRemoteWithOneNumber(&list));
    std::vector<std::string> names = Names(list);
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"Abby Abbott", "Abdul Karim", "Dabc", "Jo Ng", "Zed12", "abc Corp"}), names);
    for (const RemoteSearchItemData& item : list.m_listData) {
        // The number kept is the one that holds the key: Abby Abbott answers with 1201 and not
        // 5550, Dabc with 1212 and not 6200.
        ASSERT_EQ(1u, item.m_vecNumber.size()) << item.m_strName;
        EXPECT_NE(std::string::npos, item.m_vecNumber[0].find("12")) << item.m_strName;
        EXPECT_EQ(0, item.m_nType);
    }
    list = Request("Jo", 0, 100);
    ASSERT_TRUE(Model()->SearchWithOneNumber(&list));
    // Jo Ng, John Doe and Joan Ark. A name key picks out no number, so each item carries one empty
    // string in place of a missing list.
    EXPECT_EQ(3, list.m_nTotalCount);
    for (const RemoteSearchItemData& item : list.m_listData)
        EXPECT_EQ(std::vector<std::string>{""}, item.m_vecNumber) << item.m_strName;

    // Three hits, a window of two: every hit listed, numbers only inside.
    list = Request("Jo", 0, 2);
    // Unlike Search, this call does not cut the list to the window. The third item is present
    // without numbers, so a caller must not take the list size for the size of the window.
    ASSERT_TRUE(Directory_SearchRemoteWithMultNumber(&list));
    EXPECT_EQ(3, list.m_nTotalCount);
    ASSERT_EQ(3u, list.m_listData.size());
    int withNumbers = 0;
    for (const RemoteSearchItemData& item : list.m_listData) withNumbers += !item.m_vecNumber.empty();
    EXPECT_EQ(2, withNumbers);
    EXPECT_TRUE(list.m_listData.back().m_vecNumber.empty());
    list = Request("", 0, 1000);
    ASSERT_TRUE(Model()->SearchWithOneNumber(&list));
    // 16 people, 25 Zed entries and the two added above make 43.
    EXPECT_EQ((int)bookPeople_.size() + 25 + 2, list.m_nTotalCount) << "every entry, the nameless one too";
    EXPECT_FALSE(Model()->SearchWithMultNumber(nullptr));

    // The entries make the model again; before its downloads it knows nobody.
    CContactRemoteModel::ReleaseInstance();
    EXPECT_EQ("", Directory_GetRemoteContactNameByNumber("2100"));
    // PeekInstance does not make a model, so a result here proves that the look-up above did.
    ASSERT_NE(nullptr, CContactRemoteModel::PeekInstance());
    list = Request("12");
    // The result is not checked; what counts is that the list stays empty, since the loop has not
    // run and no page has been loaded.
    Directory_SearchRemoteWithOneNumber(&list);
    EXPECT_TRUE(list.m_listData.empty());
    EXPECT_EQ(0, list.m_nTotalCount);
}

}  // namespace
