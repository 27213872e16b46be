// The BroadSoft phonebook's searches and look-ups over lists read from
// scripted answers: search as you type against a brute-force filter, the
// server search's refusals and hostile answers, the look-ups by number and by
// name and the copies into the local directory.
#include <string>
#include <vector>

#include "CommonUnits/common_units_api.h"
#include "Directory/ContactBroadSoftSearch.h"
#include "Directory/directory_api.h"
#include "broadsoft_fixture.h"
#include "gui/common_api.h"
#include "host/device_state.h"
#include "host/download.h"

namespace {

using NS_DIRECTORY::CContactBroadSoftModel;

// Answers the BroadSoft phonebook's downloads from scripted pages and checks what the model makes
// of them. A test sets the directory switches and serves its pages first, then creates the model
// and runs the host until idle, because the lists are requested under the configuration and routes
// in force at that time. Searches and look-ups then work on the loaded lists, with BruteForce as
// an independent measure of the expected names. A server search turns its criteria into a query on
// the directory's address, and the answer lands in a list of its own.
const std::string kBase = "http://xsi.test/com.broadsoft.xsi-actions/v2.0/user/u0/directories/";

struct User {
    std::string first, last, number, extension, mobile;
};
struct Named {
    std::string name, number;
};

std::string UserPage(const char* root, const std::vector<User>& users) {
    std::string out = std::string("<") + root + ">";
    for (const User& u : users)
        out += "<entry><firstName>" + u.first + "</firstName><lastName>" + u.last + "</lastName><number>" + u.number +
               "</number><extension>" + u.extension + "</extension><mobile>" + u.mobile + "</mobile></entry>";
    return out + "</" + root + ">";
}
std::string NamedPage(const char* root, const char* tag, const std::vector<Named>& entries) {
    std::string out = std::string("<") + root + ">";
    for (const Named& e : entries)
        out += std::string("<") + tag + "><name>" + e.name + "</name><number>" + e.number + "</number></" + tag + ">";
    return out + "</" + root + ">";
}

class BroadSoftSearchTest : public dirtest::BroadSoftTest {
protected:
    void SetUp() override {
        BroadSoftTest::SetUp();
        host::download::UseScripted(true);
        SetXsi("http", "xsi.test", "", "u0", "pw0");
    }
    static void Serve(const std::string& kind, const std::string& body) {
        host::download::Route(kBase + kind, {0, 0, "", body, ""});
    }
    // Group (index 1) and Personal (index 2) loaded.
    void LoadGroupAndPersonal(const std::vector<User>& group, const std::vector<Named>& personal) {
        configParser_SetConfigInt("BsftGroup", 1);
        configParser_SetConfigInt("BsftPersonal", 1);
        Serve("Group", UserPage("Group", group));
        Serve("Personal", NamedPage("Personal", "entry", personal));
        Model();
        host::RunUntilIdle();
    }
    // What a search must find: every record of the directory that matches,
    // by the records' own fields.
    static std::vector<std::string> BruteForce(const std::string& url, const std::string& key) {
        CContactBroadSoftModel* m = Model();
        std::list<std::string> urls;
        m->GetConfigureUrlList(&urls);
        // The combined list is built from the separate ones, so it is made afresh before it is
        // read; otherwise it could lag behind them.
        if (url == "All Contact") m->ReCreatAllContactList(urls);
        const CContactBroadSoftModel::ListItemData* list =
            url == "All Contact" ? m->GetAllContactList() : m->MyFindItemData(url);
        std::vector<std::string> out;
        // The kind of key decides the fields: a keypad key looks in number, mobile, extension and
        // the name's digits, another key in the name alone.
        const bool keypad = CommonAPI_IsSearchByT9(key);
        auto has = [&key](const std::string& text) {
            std::string a = CommonAPI_StringConvert(text, STRING_CONVERT_TO_LOWER);
            std::string b = CommonAPI_StringConvert(key, STRING_CONVERT_TO_LOWER);
            return !a.empty() && a.find(b) != std::string::npos;
        };
        for (const NS_DIRECTORY::ContactBroadSoftItemBase* item : list->m_listData) {
            ContactBroadSoftItemData r;
            NS_DIRECTORY::BroadSoftItemToRecord(item, r);
            if (r.m_strName.empty()) continue;
            // Jan gives 526 on the keypad, so "52" hits his name and "527" does not.
            const bool hit = keypad ? has(CommonAPI_TrimString(r.m_strNumber, "+", TRIM_LEFT)) || has(r.m_strMobile) ||
                                          has(r.m_strExtension) || has(CommonUnits_ToKeyString(r.m_strName))
                                    : has(r.m_strName);
            if (hit) out.push_back(r.m_strName);
        }
        return out;
    }
    // Runs one search and returns the names on its page. The total, when asked for, counts the
    // matches beyond the window too. Passing a helper keeps its state between calls, which the
    // test of typed keys needs to read the matched count after a search.
    static std::vector<std::string> Search(const std::string& url, const std::string& key, int from = 0,
                                           int count = 1000, int* total = nullptr,
                                           NS_DIRECTORY::CContactBSTSearchHelper* helper = nullptr) {
        ContactBroadSoftListData page;
        page.m_nIndexFrom = from;
        page.m_nCountToGet = count;
        if (helper)
            helper->Search(&page, url, key, false);
        else
            Model()->Search(&page, url, key);
        if (total) *total = page.m_nTotalCount;
        std::vector<std::string> out;
        for (const ContactBroadSoftItemData& r : page.m_list) out.push_back(r.m_strName);
        return out;
    }
};

// A key reaches these entries by different fields. "Karl,Jaspers" is 5275 and 5277377 on the
// keypad, so "527" hits both of his names while "5277" hits the last one alone.
const std::vector<User> kGroup = {
    {"Jan", "Kowal", "+4930123", "", ""},      // keypad 526: "52" through the name
    {"Ext", "Only", "999", "527", ""},         // through its extension alone
    {"Lars", "Ap", "111", "", "5270"},       // mobile
    {"Anna", "Berg", "4930555", "10", "777"},  // number without "+"
    {"Karl", "Jaspers", "5", "", ""},
    {"Zed", "Q", "+4930", "", ""},
    {"Mo", "Zz", "4935", "2", ""},             // "52" only across number and mobile: no match
};
const std::vector<Named> kPersonal = {{"Jakob", "52"}, {"", "527"}, {"Lea", "+52"}, {"Bob", "200"}};

TEST_F(BroadSoftSearchTest, TypedKeysAgreeWithABruteForceFilter) {
    LoadGroupAndPersonal(kGroup, kPersonal);
    const std::string group = kBase + "Group", personal = kBase + "Personal";
    // A key that lengthens the one before it in the same directory may narrow the kept entries,
    // and a repeat reuses them. Another directory, a shorter key or a different beginning needs
    // the whole list again. "kar" after "Ka" is expected to walk too, as its first letter differs
    // in case. Moving a step can therefore change the right value of walks for the next.
    struct Step {
        std::string url, key;
        bool walks;  // a whole directory is matched again
    } steps[] = {
        {group, "5", true},         {group, "52", false},   {group, "527", false},
        {group, "527", false},      {group, "52", true},    {personal, "52", true},
        {"All Contact", "5", true}, {"All Contact", "52", false}, {"All Contact", "4930", true},
        {group, "ja", true},        {group, "jas", false},  {group, "+4930", true},
        {group, "Ka", true},        {group, "kar", true},   {group, "l,j", true},
        // Narrowed in the texts after the ones the shorter keys occur in:
        // "5" in Karl's number, "52" and "527" in his first name, "5277" in his last.
        {group, "5", true},         {group, "52", false},   {group, "527", false},
        {group, "5277", false},     {personal, "", false},
    };
    // The model's search, on a helper of the test's own to read its counts.
    NS_DIRECTORY::CContactBSTSearchHelper helper(Model());
    size_t last = 0;  // the entries the last search kept
    for (const Step& s : steps) {
        int total = -1;
        const std::vector<std::string> found = Search(s.url, s.key, 0, 1000, &total, &helper);
        const size_t matched = helper.GetMatchedCount();
        if (s.key.empty()) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        const std::vector<std::string> want = BruteForce(s.url, s.key);
        EXPECT_EQ(want, found) << s.url << " " << s.key;
        EXPECT_EQ((int)want.size(), total) << s.key;
        // A full search matches every entry of the directory; a narrowing at
        // most the named entries kept, a repeated key none.
        const NS_DIRECTORY::BroadSoftItemList& entries =
            (s.url == "All Contact" ? Model()->GetAllContactList() : Model()->MyFindItemData(s.url))->m_listData;
        // Counts the entries without a name, which a search can keep without showing. An entry for
        // which Base2Personal gives null is taken as named.
        size_t unnamed = 0;
        for (const NS_DIRECTORY::ContactBroadSoftItemBase* e : entries) {
            const NS_DIRECTORY::ContactBroadSoftPersonal* p = NS_DIRECTORY::Base2Personal(e);
            if (p && p->m_strName.empty()) ++unnamed;
        }
        // A narrowing may match no more entries than the last search showed. After "527" in Group
        // three names remain, so the repeat may match at most 3 of the seven entries, while going
        // back to "52" must match all seven again.
        if (s.walks) EXPECT_EQ(entries.size(), matched) << s.key;
        else EXPECT_LE(matched, last - unnamed) << s.key << " narrows or copies";
        last = want.size() + unnamed;
    }
    // The cases the filter must get right, spelled out.
    EXPECT_EQ((std::vector<std::string>{"Ext,Only", "Lars,Ap", "Karl,Jaspers"}), Search(group, "527"));
    EXPECT_EQ((std::vector<std::string>{"Jan,Kowal", "Anna,Berg", "Zed,Q"}), Search(group, "4930"));
    EXPECT_TRUE(Search(group, "+4930").empty()) << "a name key never matches numbers";
    EXPECT_EQ((std::vector<std::string>{"Karl,Jaspers"}), Search(group, "l,j")) << "across the comma";
    // The unnamed Personal entry matches through its number but is not shown.
    EXPECT_EQ((std::vector<std::string>{"Jakob", "Lea"}), Search(personal, "52"));
    // Windows of the last result; a begin past the matches is refused.
    int total = 0;
    EXPECT_EQ((std::vector<std::string>{"Lea"}), Search(personal, "52", 1, 5, &total));
    EXPECT_EQ(2, total);
    ContactBroadSoftListData page;
    page.m_nIndexFrom = 9;
    page.m_nCountToGet = 1;
    EXPECT_FALSE(Model()->Search(&page, personal, "52"));
    EXPECT_FALSE(Model()->Search(nullptr, personal, "52"));
    EXPECT_FALSE(Model()->Search(&page, "", "52"));
}

TEST_F(BroadSoftSearchTest, AChangedListIsSearchedAgain) {
    LoadGroupAndPersonal(kGroup, kPersonal);
    const std::string group = kBase + "Group";
    EXPECT_EQ((std::vector<std::string>{"Jan,Kowal", "Karl,Jaspers"}), Search(group, "ja"));
    // An appended page: the same key, and the next one, see the new entry.
    const std::string file = "/tmp/extra_page.xml";
    ASSERT_TRUE(plat_fs::WriteFile(file.c_str(), UserPage("Group", {{"Jacky", "New", "3", "", ""}}).data(),
                                   UserPage("Group", {{"Jacky", "New", "3", "", ""}}).size()));
    ASSERT_TRUE(Model()->MyLoadDataFromFile(group, file));
    EXPECT_EQ((std::vector<std::string>{"Jan,Kowal", "Karl,Jaspers", "Jacky,New"}), Search(group, "ja"));
    EXPECT_EQ((std::vector<std::string>{"Jacky,New"}), Search(group, "jac"));
    // The list freed and made again: nothing found in a directory without entries.
    Search(group, "ja");
    // The search just before leaves a result for "ja" behind. Once the list is freed, the same key
    // must not be answered from entries that belonged to it.
    Model()->MyRemoveListByUrl(group);
    EXPECT_TRUE(Search(group, "ja").empty());
    Model()->MyMakeReadyForDownload(group);
    EXPECT_TRUE(Search(group, "ja").empty());
}

TEST_F(BroadSoftSearchTest, SearchLocalTakesTheDirectoryOfTheClickAction) {
    LoadGroupAndPersonal(kGroup, kPersonal);
    ContactBroadSoftListData page;
    page.m_nCountToGet = 10;
    // The number at the end of the action picks the directory, here the second one, Personal. A
    // success also makes it the current directory, while an unknown number or another kind of
    // action is refused.
    EXPECT_TRUE(Model()->SearchLocal(&page, "broadsoft_phonebook_2", "bob"));
    ASSERT_EQ(1u, page.m_list.size());
    EXPECT_EQ("200", page.m_list.front().m_strNumber);
    EXPECT_EQ(kBase + "Personal", Model()->GetCurrentUrl());
    EXPECT_FALSE(Model()->SearchLocal(&page, "broadsoft_phonebook_9", "bob"));
    EXPECT_FALSE(Model()->SearchLocal(&page, "nothing", "bob"));
}

TEST_F(BroadSoftSearchTest, LookUpsByNumberAndName) {
    configParser_SetConfigInt("BsftGroupCommon", 1);
    Serve("GroupCommon", NamedPage("GroupCommon", "commonPhoneEntry", {{"Lobby", "400"}, {"Desk", "600"}}));
    // The same extension in Group and number in Personal, the Personal entry
    // sorting before and after the Group one: Personal wins; otherwise the
    // last match of the combined list.
    LoadGroupAndPersonal({{"Anna", "Berg", "300", "100", "7001"}, {"Zoe", "Last", "300", "", ""},
                          {"Yan", "Aab", "", "101", ""}},
                         {{"Aaron", "100"}, {"Zack", "101"}, {"Paula", "400"}});
    // 100 is Anna's extension and Aaron's number, and Personal wins; 300 is the number of both
    // Anna and Zoe, and the later match stays. Numbers are compared whole and as written, so +300
    // and 30 find nothing. An empty number finds nobody, although Zoe's extension is empty.
    struct Row {
        const char *number, *name;
    } rows[] = {
        {"100", "Aaron"}, {"101", "Zack"}, {"400", "Paula"}, {"300", "Zoe,Last"}, {"7001", "Anna,Berg"},
        {"600", "Desk"},  {"+300", ""},    {"30", ""},       {"", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(r.name, Directory_GetBstContactNameByNumber(r.number)) << r.number;
    // With the Enterprise directory loaded the Group list is left out.
    configParser_SetConfigInt("BsftEnterprise", 1);
    Serve("Enterprise", UserPage("Enterprise", {{"Ed", "Ent", "500", "", ""}}));
    // The instance is dropped and created again so that the new switch and route take effect. The
    // actions below then count Group as 1 and Enterprise as 2.
    CContactBroadSoftModel::ReleaseInstance();
    Model();
    host::RunUntilIdle();
    EXPECT_EQ("Ed,Ent", Directory_GetBstContactNameByNumber("500"));
    // 7001 is Anna's mobile in Group, which the look-up by number now passes over. Group can still
    // be opened as a directory, and the look-up by name below finds her there.
    EXPECT_EQ("", Directory_GetBstContactNameByNumber("7001"));
    EXPECT_EQ("Aaron", Directory_GetBstContactNameByNumber("100"));

    // By name in the directory the GUI shows, and copies into the local directory.
    ContactBroadSoftListData page;
    page.m_nCountToGet = 10;
    ContactBroadSoftItemData criteria;
    ASSERT_EQ(0, Model()->GetContactListByClickAction(&page, "broadsoft_phonebook_1", criteria, false, false));
    EXPECT_NE(nullptr, Model()->GetBroadSoftContactByName("Anna,Berg"));
    EXPECT_EQ(nullptr, Model()->GetBroadSoftContactByName("Berg,Anna"));
    EXPECT_EQ(nullptr, Model()->GetBroadSoftContactByName(""));
    // The copy turns the name round, from "Anna,Berg" to "Berg,Anna". Anna's mobile 7001 arrives
    // as the office number and her number 300 as the mobile one. A result of 0 or more means
    // success, -1 that the name is not in the directory shown.
    EXPECT_GE(Model()->BroadSoft2Local("Anna,Berg"), 0);
    ContactGeneralItemData local;
    ASSERT_TRUE(Directory_GetContactDataByName(&local, "Berg,Anna"));
    EXPECT_EQ("7001", local.m_strOfficeNumber);
    EXPECT_EQ("300", local.m_strMobileNumber);
    EXPECT_EQ(-1, Model()->BroadSoft2Local("Nobody,Here"));
    // An Enterprise entry does not go to the blacklist.
    ASSERT_EQ(0, Model()->GetContactListByClickAction(&page, "broadsoft_phonebook_2", criteria, false, false));
    ASSERT_NE(nullptr, Model()->GetBroadSoftContactByName("Ed,Ent"));
    EXPECT_EQ(-1, Model()->BroadSoft2Black("Ed,Ent"));
    EXPECT_FALSE(Directory_IsBlackContact("500"));

    CContactBroadSoftModel::ReleaseInstance();
    EXPECT_EQ("", Directory_GetBstContactNameByNumber("100")) << "no model";
}

TEST_F(BroadSoftSearchTest, ServerSearchRefusals) {
    configParser_SetConfigInt("BsftCustom", 1);
    configParser_SetConfigString("BsftCustomListUse", "Team");
    configParser_SetConfigString("BsftCustomListAll", "Team");
    Serve("CustomContact/Team", "<Directory><contacts/></Directory>");
    LoadGroupAndPersonal(kGroup, kPersonal);
    // A comma alone counts as no name; an extension is no criterion for Personal, and an e-mail
    // address alone none for the custom directory. ",Berg" has an empty first name, so lastName
    // alone is asked. Group accepts "Anna", without a comma, but adds no query for it, whereas
    // Personal drops the commas of ",Ann," and asks for the plain name.
    struct Row {
        std::string url;
        std::string name, number, extension, email;
        bool ok;
        std::string query;
    } rows[] = {
        {kBase + "Group", ",", "", "", "", false, ""},
        {kBase + "Group", "", "", "", "", false, ""},
        {kBase + "Personal", "", "", "10", "", false, ""},
        {kBase + "CustomContact/Team", "", "", "", "a@b", false, ""},
        {kBase + "CustomContact/Team", "", "", "7", "", true, "?extension=*7*/i"},
        {kBase + "Group", "Anna", "", "", "", true, ""},
        {kBase + "Group", ",Berg", "", "", "", true, "?lastName=*Berg*/i"},
        {kBase + "Personal", ",Ann,", "", "", "", true, "?name=*Ann*/i"},
        {kBase + "Nowhere", "Ann", "", "", "", false, ""},
    };
    for (const Row& r : rows) {
        ContactBroadSoftItemData c;
        c.m_strName = r.name, c.m_strNumber = r.number, c.m_strExtension = r.extension, c.m_strEmailAddress = r.email;
        // PreSearchProcess extends the address in place, so it gets a copy; after a refusal the
        // copy must still equal the original, which the empty query in those rows checks.
        std::string url = r.url;
        EXPECT_EQ(r.ok, Model()->PreSearchProcess(url, c)) << r.url << " " << r.name;
        EXPECT_EQ(r.url + r.query, url);
    }
    // The status is set by hand because the served page loaded well. The name used next is a valid
    // one, so the failed status alone can be the reason for the refusal.
    Model()->MyFindItemData(kBase + "Personal")->m_nStatus = CContactBroadSoftModel::LIST_FAILED;
    ContactBroadSoftItemData c;
    c.m_strName = "Ann";
    std::string url = kBase + "Personal";
    EXPECT_FALSE(Model()->PreSearchProcess(url, c)) << "a failed list";
    // A refused search is answered 0 and asks the server nothing.
    const uint64_t mark = host::Mark();
    ContactBroadSoftListData page;
    page.m_nCountToGet = 10;
    c.m_strName = ",";
    // Zero is also what opening a loaded directory returns, so the value alone does not show a
    // refusal; the missing GET after the mark does.
    EXPECT_EQ(0, Model()->GetContactListByClickAction(&page, "broadsoft_phonebook_1", c, false, true));
    EXPECT_EQ(0, host::testkit::CountSeen("http GET *", mark));
}

TEST_F(BroadSoftSearchTest, HostileSearchAnswersFailTheSearchOnly) {
    const std::string valid = NamedPage("Personal", "entry", {{"Ann", "1"}});
    // The entity b stands for five times ten letters, 50 in all; the empty list checked below
    // shows that no entry with the expanded name was kept.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE Personal [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
        "<Personal><entry><name>&b;</name><number>1</number></entry></Personal>";
    // Four ways to fail: a page cut in half, a wrong root element, a declared entity, and a page
    // whose entry is valid but whose trailing comment adds 1 MiB.
    const std::string answers[] = {valid.substr(0, valid.size() / 2), "<Other><entry><name>Ann</name></entry></Other>",
                                   laughs, valid + "<!--" + std::string(1 << 20, 'x') + "-->"};
    // The searches' routes go first: the first matching one answers.
    for (int i = 0; i < 4; ++i) Serve("Personal?name=*Ann" + std::to_string(i) + "*/i", answers[i]);
    LoadGroupAndPersonal(kGroup, kPersonal);
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        const std::string q = "?name=*Ann" + std::to_string(n) + "*/i";
        ContactBroadSoftListData page;
        page.m_nCountToGet = 10;
        ContactBroadSoftItemData c;
        c.m_strName = "Ann" + std::to_string(n++);
        const uint64_t mark = host::Mark();
        // The 1 says that a request is under way; the outcome comes with the notification once the
        // host has run.
        EXPECT_EQ(1, Model()->GetContactListByClickAction(&page, "broadsoft_phonebook_2", c, false, true));
        host::RunUntilIdle();
        EXPECT_TRUE(host::testkit::Seen("notify 0x780 DIRECTORY_BSFT_RESULT * w=3 l=0 *", mark))
            << host::testkit::Transcript(mark);
        // The answer's list is kept under the address with its query, apart from the directory's
        // own list, which still has its four entries, the unnamed one included.
        const CContactBroadSoftModel::ListItemData* search = Model()->MyFindItemData(kBase + "Personal" + q);
        ASSERT_NE(nullptr, search);
        EXPECT_EQ(CContactBroadSoftModel::LIST_FAILED, search->m_nStatus);
        EXPECT_TRUE(search->m_listData.empty()) << "nothing expanded or kept";
        EXPECT_EQ(4u, Model()->MyFindItemData(kBase + "Personal")->m_listData.size()) << "the directory untouched";
    }
}

}  // namespace
