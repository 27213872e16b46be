/*
 * Feeds XML held in memory to the remote phonebook parsers and checks the pages, nodes and
 * configuration lists that come back. The page tests wrap a body with Menu, parse it with Read,
 * and then tell the typed items apart by the Base2 casts, which give null for an item of another
 * type. The two node readers and the configuration reader are called directly, since they fill
 * objects the caller passes in. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Directory/ContactRemoteParser.h"
#include "Directory/RemotePageReader.h"

using namespace NS_DIRECTORY;

namespace {

// The expectation does not stop the test: on a mismatch the page is still returned and the
// caller's own checks run on it. The XML is added to the failure text because many callers differ
// only in that.
RemotePage Read(const std::string& text, bool expect = true) {
    RemotePage page;
    EXPECT_EQ(expect, ReadRemotePage(text.data(), text.size(), page)) << text;
    return page;
}

// The root name goes in unchecked, so the same helper builds menus, directories, phonebooks and
// the roots that must be refused.
std::string Menu(const std::string& root, const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<" + root + ">" + body + "</" + root + ">";
}

}  // namespace

// The kind follows from how the root's name ends, so any prefix is allowed, even none:
// CorpIPPhoneMenu and IPPhoneMenu are both menus. IPPhoneMenuList has the mask in the middle and
// ipphonemenu differs in case, so both are refused.
TEST(RemotePages, RootsByCaseSensitiveEnding) {
    struct {
        const char* root;
        RemotePageKind kind;
    } cases[] = {
        {"CorpIPPhoneMenu", REMOTE_PAGE_MENU},        {"IPPhoneMenu", REMOTE_PAGE_MENU},
        {"TestIPPhoneDirectory", REMOTE_PAGE_DIRECTORY}, {"TestIPPhoneBook", REMOTE_PAGE_BOOK},
        {"IPPhoneMenuList", REMOTE_PAGE_NONE},        {"ipphonemenu", REMOTE_PAGE_NONE},
        {"Menu", REMOTE_PAGE_NONE},
    };
    for (const auto& c : cases) {
        // The body is empty here, so a known root alone is enough for success; a page without
        // items is not an error.
        RemotePage page = Read(Menu(c.root, ""), c.kind != REMOTE_PAGE_NONE);
        EXPECT_EQ(c.kind, page.kind) << c.root;
    }
    // Empty input, a root never closed, plain text and a document cut inside a title must each
    // make the reader return false.
    for (const char* bad : {"", "<TestIPPhoneMenu>", "not xml", "<TestIPPhoneMenu><Title>cut"}) Read(bad, false);
    pugi::xml_document empty;
    // A document without a root gives a null node, which tests as false.
    EXPECT_FALSE(FindRootNodeByMask(empty, "IPPhoneMenu"));
    EXPECT_EQ("-12", IntToString(-12));
}

// Six elements could become items and three do: Sales, the tab name and the soft key. A blank or
// absent Name drops the item, and a MenuItem below Other is not looked at because only direct
// children of the root count.
TEST(RemotePages, MenuPageItemsTrimmedAndStatused) {
    RemotePage page = Read(Menu("TestIPPhoneMenu",
                                "<Title>First</Title>"
                                "<MenuItem><Name>  Sales  </Name><URL> http://h/a.xml </URL></MenuItem>"
                                "<MenuItem><Name>   </Name><URL>http://h/b.xml</URL></MenuItem>"
                                "<MenuItem><URL>http://h/c.xml</URL></MenuItem>"
                                "<MenuItem><Name>\tTab</Name></MenuItem>"
                                "<Other><MenuItem><Name>Nested</Name></MenuItem></Other>"
                                "<SoftKeyItem><Name>Exit</Name><URL>http://h/x.xml</URL></SoftKeyItem>"
                                "<Title> Second </Title>"));
    // With two titles the later one wins, and unlike item names it keeps its surrounding blanks.
    EXPECT_EQ(" Second ", page.title);
    ASSERT_EQ(3u, page.items.size());
    const ContactRemoteMenu* sales = Base2Menu(page.items[0].item.get());
    ASSERT_NE(nullptr, sales);
    EXPECT_EQ("Sales", sales->m_strName);
    EXPECT_EQ("http://h/a.xml", sales->m_strUrl);
    EXPECT_EQ(1, page.items[0].status);
    const ContactRemoteMenu* tab = Base2Menu(page.items[1].item.get());
    ASSERT_NE(nullptr, tab);
    // Trimming takes spaces but not tabs, so a name that begins with a tab keeps it.
    EXPECT_EQ("\tTab", tab->m_strName);
    // This item has no URL and gets status 7, where Sales, which has one, got 1.
    EXPECT_EQ(7, page.items[1].status);
    const ContactRemoteHotKey* exit = Base2HotKey(page.items[2].item.get());
    ASSERT_NE(nullptr, exit);
    EXPECT_EQ(1, page.items[2].status);
    // Soft keys and page keys are separate types even though both carry a name and a URL, so the
    // wrong cast must give null.
    EXPECT_EQ(nullptr, Base2PageKey(page.items[2].item.get()));
    EXPECT_EQ(nullptr, Base2Menu(static_cast<ContactRemoteItemBase*>(nullptr)));
}

// Of four directory entries and page keys that stay, Ann and Bob are units and the two MenuItem
// elements become page keys. The entry with a number but no name is dropped.
TEST(RemotePages, DirectoryPageEntriesAndPageKeys) {
    RemotePage page = Read(Menu("TestIPPhoneDirectory",
                                "<DirectoryEntry><Name>Ann</Name><Telephone>101</Telephone>"
                                "<Telephone>  </Telephone><Telephone> 102 </Telephone></DirectoryEntry>"
                                "<DirectoryEntry><Name>Bob</Name></DirectoryEntry>"
                                "<DirectoryEntry><Telephone>1</Telephone></DirectoryEntry>"
                                "<MenuItem><Item>next-page</Item><URL>http://h/p2.xml</URL></MenuItem>"
                                "<MenuItem><Item>previous-page</Item></MenuItem>"));
    ASSERT_EQ(4u, page.items.size());
    const ContactRemoteUnit* ann = Base2Unit(page.items[0].item.get());
    ASSERT_NE(nullptr, ann);
    // Ann has three Telephone elements: the blank one is skipped and 102 loses its spaces, which
    // leaves two numbers in document order.
    EXPECT_EQ((std::list<std::string>{"101", "102"}), ann->m_listNumber);
    EXPECT_EQ(3, page.items[0].status);
    // A missing number does not drop an entry; Bob stays with an empty list.
    EXPECT_TRUE(Base2Unit(page.items[1].item.get())->m_listNumber.empty());
    const ContactRemotePageKey* next = Base2PageKey(page.items[2].item.get());
    ASSERT_NE(nullptr, next);
    EXPECT_EQ("next-page", next->m_strName);
    EXPECT_EQ(3, page.items[2].status);
    // As on a menu page, a key without a URL gets status 7; the one with a URL got 3.
    EXPECT_EQ(7, page.items[3].status);
    // The element is called MenuItem on both kinds of page, but in a directory it yields a page
    // key, so the menu cast fails.
    EXPECT_EQ(nullptr, Base2Menu(page.items[2].item.get()));
}

// The node readers the menu and directory parsers share: each child read only
// when present, blanks trimmed, the name decides.
TEST(RemotePages, SoftKeyAndPageKeyNodes) {
    // One node goes to both readers in each row. The soft key takes its name from Name and the
    // page key from Item, while URL serves both, so a single expected url is enough.
    struct {
        const char* xml;
        bool softOk;
        const char* softName;
        bool pageOk;
        const char* pageName;
        const char* url;
    } cases[] = {
        // A missing child leaves the old text ("old").
        {"<K><Name>  Exit  </Name><URL> http://h/x.xml </URL></K>", true, "Exit", true, "old", "http://h/x.xml"},
        {"<K><Item> next-page </Item><URL>http://h/2.xml</URL></K>", true, "old", true, "next-page", "http://h/2.xml"},
        {"<K><Name>   </Name><Item></Item><URL>u</URL></K>", false, "", false, "", "u"},
        {"<K><Name>\tTab</Name><Item>\tTab</Item></K>", true, "\tTab", true, "\tTab", "old"},
    };
    for (const auto& c : cases) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(c.xml)) << c.xml;
        ContactRemoteHotKey soft;
        ContactRemotePageKey page;
        // The preset text tells a field that was never touched from one that was read and found
        // blank. In the first row there is no Item, so the page key keeps "old" and still
        // succeeds; in the third the blank children overwrite it with "" and both readers fail.
        soft.m_strName = page.m_strName = soft.m_strUrl = page.m_strUrl = "old";
        EXPECT_EQ(c.softOk, ParseSoftKeyNode(&soft, doc.first_child())) << c.xml;
        EXPECT_EQ(c.pageOk, ParsePageKeyNode(&page, doc.first_child())) << c.xml;
        EXPECT_EQ(c.softName, soft.m_strName) << c.xml;
        EXPECT_EQ(c.pageName, page.m_strName) << c.xml;
        // The URL is stored even when the name makes the reader fail, as "u" in the third row
        // shows, so a false result does not mean the object is unchanged.
        EXPECT_EQ(c.url, soft.m_strUrl) << c.xml;
        EXPECT_EQ(c.url, page.m_strUrl) << c.xml;
    }
    pugi::xml_document doc;
    // The node is a good one, so the null target alone must cause the refusal.
    doc.load_string("<K><Name>Exit</Name></K>");
    EXPECT_FALSE(ParseSoftKeyNode(nullptr, doc.first_child()));
    EXPECT_FALSE(ParsePageKeyNode(nullptr, doc.first_child()));
    ContactRemoteHotKey soft;
    ContactRemotePageKey page;
    EXPECT_FALSE(ParseSoftKeyNode(&soft, pugi::xml_node()));
    EXPECT_FALSE(ParsePageKeyNode(&page, pugi::xml_node()));
}

// A phonebook page fills menus instead of items and skips Title and SoftKeyItem. Of four Menu
// elements three stay: the one whose Name is present but empty is dropped, while the one with no
// Name attribute is kept.
TEST(RemotePages, PhonebookPageMenusAndUnits) {
    RemotePage page = Read(Menu("TestIPPhoneBook",
                                "<Title>ignored</Title><SoftKeyItem><Name>k</Name></SoftKeyItem>"
                                "<Menu Name=\"Sales\"><Unit Name=\"Bob\" Phone1=\"\" Phone2=\"123\"/><Unit/>"
                                "<Other Name=\"x\"/></Menu>"
                                "<Menu Name=\"\"><Unit Name=\"dropped\"/></Menu>"
                                "<Menu Name=\"Sales\"><Unit Name=\"Cy\" Phone1=\"1\" Phone2=\"2\" Phone3=\"3\"/></Menu>"
                                "<Menu/>"));
    EXPECT_FALSE(page.hasTitle);
    EXPECT_TRUE(page.items.empty());
    ASSERT_EQ(3u, page.menus.size());
    EXPECT_EQ("Sales", page.menus[0].name);
    // Bob and the bare Unit count; the Other element inside the menu does not.
    ASSERT_EQ(2u, page.menus[0].units.size());
    // The empty Phone1 is passed over, so Phone2 becomes the first number.
    EXPECT_EQ((std::list<std::string>{"123"}), page.menus[0].units[0].m_listNumber);
    EXPECT_EQ("", page.menus[0].units[1].m_strName);
    // The second Sales menu is a menu of its own and is not merged into the first; its unit keeps
    // three numbers in one list.
    EXPECT_EQ(3u, page.menus[1].units[0].m_listNumber.size());
    EXPECT_EQ("", page.menus[2].name);
}

// Expanded in full, lol9 would stand for a billion copies of "lol", about three billion
// characters. The names must stay under 64, and the pages must still parse.
TEST(RemotePages, HostilePagesExpandNothing) {
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE TestIPPhoneMenu [\n <!ENTITY lol \"lol\">\n";
    laughs += " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n";
    // Each level refers ten times to the level before, so lol2 is a hundred copies, lol3 a
    // thousand, and so on.
    for (int i = 2; i <= 9; ++i) {
        std::string prev = "&lol" + std::to_string(i - 1) + ";";
        std::string value;
        for (int j = 0; j < 10; ++j) value += prev;
        laughs += " <!ENTITY lol" + std::to_string(i) + " \"" + value + "\">\n";
    }
    laughs += "]>\n<TestIPPhoneMenu><MenuItem><Name>&lol9;</Name></MenuItem>"
              "<MenuItem><Name>Plain</Name></MenuItem></TestIPPhoneMenu>";
    RemotePage page = Read(laughs);
    // At least one item is asked for, not two, so the test leaves open whether the item named by
    // the entity is kept.
    ASSERT_GE(page.items.size(), 1u);
    for (const RemotePageItem& it : page.items)
        EXPECT_LT(Base2Menu(it.item.get())->m_strName.size(), 64u);

    RemotePage ext = Read(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE TestIPPhoneDirectory [\n"
        "  <!ENTITY ext SYSTEM \"http://127.0.0.1:9/entity.txt\">\n]>\n"
        "<TestIPPhoneDirectory><DirectoryEntry><Name>&ext;</Name></DirectoryEntry>"
        "<DirectoryEntry><Name>Ok</Name></DirectoryEntry></TestIPPhoneDirectory>");
    // The plain entry after the reference must survive, so the entity may not spoil the rest of
    // the page.
    ASSERT_FALSE(ext.items.empty());
    EXPECT_EQ("Ok", Base2Unit(ext.items.back().item.get())->m_strName);
    for (const RemotePageItem& it : ext.items)
        EXPECT_EQ(std::string::npos, Base2Unit(it.item.get())->m_strName.find("entity"));

    // A name of 102400 characters must come back whole, which guards against a fixed buffer or a
    // silent cut.
    const std::string longName(100 * 1024, 'n');
    RemotePage big = Read(Menu("TestIPPhoneDirectory", "<DirectoryEntry><Name>" + longName + "</Name></DirectoryEntry>"));
    ASSERT_EQ(1u, big.items.size());
    EXPECT_EQ(longName, Base2Unit(big.items[0].item.get())->m_strName);
}

// The item list has five places whatever the file holds: seven items are cut to n0 to n4, and two
// are filled up with empty ones.
TEST(RemotePages, ConfigurationList) {
    std::string seven = "<root_remote_phonebook display_name=\"Corp\">";
    for (int i = 0; i < 7; ++i)
        seven += "<item name=\"n" + std::to_string(i) + "\" url=\"http://h/" + std::to_string(i) + ".xml\"/>";
    seven += "</root_remote_phonebook>";
    std::string display;
    std::vector<RemoteConfigItem> items;
    ASSERT_TRUE(ReadRemoteConfig(seven.data(), seven.size(), display, items));
    EXPECT_EQ("Corp", display);
    ASSERT_EQ(5u, items.size());
    EXPECT_EQ("n4", items[4].m_strName);

    const std::string two = "<root_remote_phonebook><item name=\"A\" url=\"http://h/a.xml\"/>"
                            "<item name=\"S\" url=\"http://h/x/search.php?k=#SEARCH\"/></root_remote_phonebook>";
    ASSERT_TRUE(ReadRemoteConfig(two.data(), two.size(), display, items));
    // The second file has no display_name, so a successful read clears the "Corp" left from the
    // first.
    EXPECT_EQ("", display);
    ASSERT_EQ(5u, items.size());
    EXPECT_FALSE(items[0].m_bSearch);
    EXPECT_EQ("", items[0].m_strFullUrl);
    // The #SEARCH macro marks an item as a search. Its URL is then kept without the query, and the
    // whole text goes to m_strFullUrl, which stays empty for an ordinary item.
    EXPECT_TRUE(items[1].m_bSearch);
    EXPECT_EQ("http://h/x/search.php", items[1].m_strUrl);
    EXPECT_EQ("http://h/x/search.php?k=#SEARCH", items[1].m_strFullUrl);
    EXPECT_EQ("", items[2].m_strName + items[4].m_strUrl);

    // A failed read must leave both outputs as they were, so the caller can keep its old list.
    for (const std::string bad : {"", "<other/>", "<root_remote_phonebook>"}) {
        display = "kept";
        EXPECT_FALSE(ReadRemoteConfig(bad.data(), bad.size(), display, items)) << bad;
        EXPECT_EQ("kept", display);
        EXPECT_EQ(5u, items.size());
    }

    const std::string tmpl = RenderRemoteConfigTemplate("Corp");
    EXPECT_EQ(0u, tmpl.find("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    EXPECT_NE(std::string::npos, tmpl.find("\n\t<item name=\"\" url=\"\" />"));
    // The rendered template must be readable by the reader it is meant for: its display name comes
    // back and the list again has five places.
    ASSERT_TRUE(ReadRemoteConfig(tmpl.data(), tmpl.size(), display, items));
    EXPECT_EQ("Corp", display);
    EXPECT_EQ(5u, items.size());
}
