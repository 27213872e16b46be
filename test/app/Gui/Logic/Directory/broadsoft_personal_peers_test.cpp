// The BroadSoft phonebook against the XSI server on loopback: the queries of
// server searches as the server decodes them, and the Personal directory
// added to, edited and deleted from, checked against the server's own state.
#include <string>
#include <utility>
#include <vector>

#include "CommonUnits/common_units_api.h"
#include "broadsoft_xsi_fixture.h"
#include "host/device_state.h"
#include "plat/plat_fs.h"

namespace {

using NS_DIRECTORY::CContactBroadSoftModel;
using NS_DIRECTORY::ContactBroadSoftPersonal;
using Entries = dirtest::BroadSoftEntries;

// Checks server searches and changes to the Personal directory by comparing the model's list, the
// requests sent and the server's own state. Each test calls Load() first, which downloads both
// directories and then clears the recorded requests, so request indexes start at 0. A change shows
// in the model's list at once, while its requests go out only when the host loop runs; many checks
// therefore stand on both sides of host::RunUntilIdle().
class BroadSoftPersonalTest : public dirtest::BroadSoftXsiTest {
protected:
    // Group (index 1) and Personal (index 2) from the server, loaded.
    void Load(const Entries& group, const Entries& personal) {
        configParser_SetConfigInt("BsftGroup", 1);
        configParser_SetConfigInt("BsftPersonal", 1);
        ASSERT_TRUE(Directory("Group", group));
        ASSERT_TRUE(Directory("Personal", personal));
        Model();
        host::RunUntilIdle();
        // The ASSERT macros return from the enclosing function, which is why Load is void. Local()
        // dereferences the same lookup, so Personal has to be known to the model by now.
        ASSERT_EQ(CContactBroadSoftModel::LIST_LOADED, Model()->MyFindItemData(Personal())->m_nStatus);
        ASSERT_TRUE(xsi_.Clear());
    }
    std::string Personal() const { return Base() + "Personal"; }
    // The entries as the model and as the server hold them, "name=number" each.
    std::vector<std::string> Local() {
        std::vector<std::string> out;
        // Keeps the order of the model's list, so comparisons with Local() also check where an
        // entry was inserted.
        for (const NS_DIRECTORY::ContactBroadSoftItemBase* e : Model()->MyFindItemData(Personal())->m_listData) {
            const ContactBroadSoftPersonal* p = NS_DIRECTORY::Base2Personal(e);
            out.push_back(p->m_strName + "=" + p->m_strNumber);
        }
        return out;
    }
    // Returns the server's state as text. Callers search it for literal pairs such as ["Bob",
    // "99"], so the space after the comma matters.
    std::string Server() { return xsi_.Control("{\"op\":\"directories\",\"user\":\"u0\"}"); }
    static ContactBroadSoftPersonal Entry(const std::string& name, const std::string& number) {
        ContactBroadSoftPersonal p;
        p.m_strName = name;
        p.m_strNumber = number;
        return p;
    }
    // The methods and raw paths below the user of the recorded requests.
    std::vector<std::string> Requests() {
        std::vector<std::string> out;
        // Cut off each path to keep the expectations short. The raw path retains its
        // percent-encoding, giving for example "DELETE directories/Personal/Bob%20B 200".
        const std::string prefix = "/com.broadsoft.xsi-actions/v2.0/user/u0/";
        for (int i = 0, n = xsi_.RequestCount(); i < n; ++i)
            out.push_back(xsi_.Field(i, "method") + " " + xsi_.Field(i, "rawPath").substr(prefix.size()) + " " +
                          xsi_.Field(i, "status"));
        return out;
    }
};

TEST_F(BroadSoftPersonalTest, SearchQueriesAsTheServerDecodesThem) {
    // The Group entries overlap on purpose: all three match Berg and contain 12 in their number
    // (123, 912, 12), so in the first row only the first name singles out Anna Berg.
    Load({{"Anna Berg", "123"}, {"Anne Bergman", "912"}, {"Bo Berg", "12"}},
         {{"Anna", "1"}, {"Hanna", "2"}, {"Bob", "3"}, {"a b&c", "4"}, {"Müller", "5"}});
    // One search and its outcome. A Group name is split at the comma into firstName and lastName,
    // while a Personal name goes out whole as name. Names and numbers are wrapped in asterisks
    // with /i added, a mobile gets only the /i, and a department is sent as typed.
    struct Row {
        int index;  // 1 Group, 2 Personal
        std::string name, number, mobile, department;
        // Lists just the parameters that should be set; the others checked below must be empty.
        std::vector<std::pair<std::string, std::string>> query;
        std::vector<std::string> found;
    } rows[] = {
        {1, "Anna,Berg", "12", "", "",
         {{"firstName", "*Anna*/i"}, {"lastName", "*Berg*/i"}, {"number", "*12*/i"}}, {"Anna,Berg"}},
        {2, "Ann", "", "", "", {{"name", "*Ann*/i"}}, {"Anna", "Hanna"}},
        {1, "", "", "", "Sales Dept", {{"department", "Sales Dept"}}, {}},
        {1, "", "", "912", "", {{"mobile", "912/i"}}, {"Anne,Bergman"}},
        {2, "a b&c", "", "", "", {{"name", "*a b&c*/i"}}, {"a b&c"}},
        {2, "Müller", "", "", "", {{"name", "*Müller*/i"}}, {"Müller"}},
    };
    for (const Row& r : rows) {
        // Drops the previous row's request, so that index 0 is the search made by this row.
        ASSERT_TRUE(xsi_.Clear());
        ContactBroadSoftItemData c;
        c.m_strName = r.name, c.m_strNumber = r.number, c.m_strMobile = r.mobile, c.m_strDepartment = r.department;
        ContactBroadSoftListData page;
        page.m_nCountToGet = 10;
        const std::string action = "broadsoft_phonebook_" + std::to_string(r.index);
        // The first call returns 1 with the search still to be sent. The answer arrives during
        // RunUntilIdle(), and the same call made again below picks it up.
        EXPECT_EQ(1, Model()->GetContactListByClickAction(&page, action, c, false, true)) << r.name;
        host::RunUntilIdle();
        ASSERT_EQ(1, xsi_.RequestCount()) << r.name;
        // The last two names appear in no row, so they have to be empty for each search.
        const std::vector<std::string> names = {"name", "firstName", "lastName", "number", "mobile", "department",
                                                "searchCriteriaModeOr", "c"};
        for (const std::string& n : names) {
            // Stays empty for a parameter the row does not list, which makes an unexpected one
            // fail too.
            std::string want;
            for (const auto& q : r.query)
                if (q.first == n) want = q.second;
            EXPECT_EQ(want, xsi_.Field(0, "query." + n)) << r.name << " " << n;
        }
        // The server's answer to the search is the page the GUI gets next.
        page = ContactBroadSoftListData();
        // The fresh page has lost its count, and starting from a new one ensures the names found
        // come from the second call.
        page.m_nCountToGet = 10;
        // An empty answer has no page to copy (11).
        EXPECT_EQ(r.found.empty() ? 11 : 0, Model()->GetContactListByClickAction(&page, action, c, false, true))
            << r.name;
        std::vector<std::string> found;
        for (const ContactBroadSoftItemData& rec : page.m_list) found.push_back(rec.m_strName);
        EXPECT_EQ(r.found, found) << r.name;
    }
}

TEST_F(BroadSoftPersonalTest, AddsGoIntoTheListInOrderAndToTheServer) {
    Load({}, {{"Anna", "1"}, {"Carl", "3"}});
    ContactBroadSoftPersonal berta = Entry("berta", "22");
    EXPECT_TRUE(Model()->AddContact2Personal(&berta));
    // The entry is in place before any request has run. Order ignores case: by byte value "berta"
    // would sort after "Carl".
    EXPECT_EQ((std::vector<std::string>{"Anna=1", "berta=22", "Carl=3"}), Local());
    host::RunUntilIdle();
    EXPECT_EQ((std::vector<std::string>{"POST directories/Personal 200"}), Requests());
    EXPECT_EQ("application/xml;charset=UTF-8", xsi_.Field(0, "header.Content-Type"));
    EXPECT_NE(std::string::npos, Server().find("[\"berta\", \"22\"]")) << Server();
    std::string file;
    ASSERT_TRUE(plat_fs::ReadFile("/config/data/Personal.xml", file));
    // A find result of 0 means the saved file begins with the XML declaration, directly followed
    // by the root element.
    EXPECT_EQ(0u, file.find("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Personal xmlns=")) << file;
    EXPECT_NE(std::string::npos, file.find("\n\t<entry>\n\t\t<name>berta</name>")) << file;

    ContactBroadSoftPersonal zora = Entry("Zora", "9");
    EXPECT_TRUE(Model()->AddContact2Personal(&zora));
    host::RunUntilIdle();
    EXPECT_EQ("Zora=9", Local().back());

    // Refused before any request: a name in another case, an empty number.
    ASSERT_TRUE(xsi_.Clear());
    // Differs from the stored "Anna" only in case, which is enough to count as a duplicate.
    ContactBroadSoftPersonal anna = Entry("ANNA", "5");
    EXPECT_FALSE(Model()->AddContact2Personal(&anna));
    EXPECT_EQ("Contact name already existed!", CommonUnits_GetErrorInfo());
    ContactBroadSoftPersonal empty = Entry("Eve", "");
    EXPECT_FALSE(Model()->AddContact2Personal(&empty));
    EXPECT_FALSE(Model()->AddContact2Personal(nullptr));
    host::RunUntilIdle();
    EXPECT_EQ(0, xsi_.RequestCount());
    // Anna, berta, Carl and Zora remain; none of the three refused calls left an entry behind.
    EXPECT_EQ(4u, Local().size());

    // A POST the server refuses: the list is downloaded again and told.
    ASSERT_TRUE(xsi_.Answer("POST", "directories/Personal", 500, "", 1));
    const uint64_t mark = host::Mark();
    ContactBroadSoftPersonal dora = Entry("Dora", "4");
    // True means only that the entry was accepted locally. The list holds five entries until the
    // 500 arrives, and the download that follows takes it back to the server's four.
    EXPECT_TRUE(Model()->AddContact2Personal(&dora));
    EXPECT_EQ(5u, Local().size());
    host::RunUntilIdle();
    EXPECT_EQ((std::vector<std::string>{"POST directories/Personal 500", "GET directories/Personal 200"}), Requests());
    EXPECT_EQ((std::vector<std::string>{"Anna=1", "berta=22", "Carl=3", "Zora=9"}), Local());
    // A reload after a refused change is announced with w=3, where the notices for loading and
    // reloading the configuration carry w=2.
    EXPECT_TRUE(host::testkit::Seen("notify 0x780 DIRECTORY_BSFT_RESULT * w=3 l=1 *", mark));
}

TEST_F(BroadSoftPersonalTest, AnEditIsADeleteThenThePostOfTheNewEntry) {
    Load({}, {{"Anna", "1"}, {"Bob", "2"}});
    // Renaming Bob to "anna" collides with the existing "Anna", as the comparison ignores case
    // here as well.
    ContactBroadSoftPersonal renamed = Entry("anna", "7");
    EXPECT_FALSE(Model()->EditPersonalContact("broadsoft_phonebook_2", "Bob", renamed));
    EXPECT_EQ("Contact name already existed!", CommonUnits_GetErrorInfo());
    // Index 1 is the Group directory, because Load() switches on both.
    EXPECT_FALSE(Model()->EditPersonalContact("broadsoft_phonebook_1", "Bob", renamed)) << "not a Personal URL";
    ContactBroadSoftPersonal bob = Entry("Bob", "99");
    // An edit needs an existing entry under the old name; it does not turn into an add.
    EXPECT_FALSE(Model()->EditPersonalContact("broadsoft_phonebook_2", "Nobody", bob));
    host::RunUntilIdle();
    EXPECT_EQ(0, xsi_.RequestCount());
    EXPECT_EQ((std::vector<std::string>{"Anna=1", "Bob=2"}), Local());

    // Keeping the name Bob is no duplicate, since the entry holding it is the one being replaced.
    EXPECT_TRUE(Model()->EditPersonalContact("broadsoft_phonebook_2", "Bob", bob));
    EXPECT_EQ((std::vector<std::string>{"Anna=1"}), Local());
    // Until the DELETE is answered the edit waits under a key made of the directory URL, a slash
    // and the old name. Bob is meanwhile absent from the local list.
    EXPECT_EQ(1u, Model()->GetPendingEdits().count(Personal() + "/Bob"));
    host::RunUntilIdle();
    EXPECT_EQ((std::vector<std::string>{"DELETE directories/Personal/Bob 200", "POST directories/Personal 200"}),
              Requests());
    EXPECT_EQ((std::vector<std::string>{"Anna=1", "Bob=99"}), Local());
    EXPECT_NE(std::string::npos, Server().find("[\"Bob\", \"99\"]")) << Server();
    // Finding the new pair is not enough: the old one must be gone, or the server would hold Bob
    // twice.
    EXPECT_EQ(std::string::npos, Server().find("[\"Bob\", \"2\"]")) << Server();
    EXPECT_TRUE(Model()->GetPendingEdits().empty());
}

TEST_F(BroadSoftPersonalTest, ARefusedEditDeletePostsOnlyWhenTheEntryWasGone) {
    Load({}, {{"Anna", "1"}, {"Bob", "2"}});
    struct Row {
        // The answer to the DELETE decides what follows. A 500 means the old entry may still
        // exist, so nothing is posted and the download restores Bob=2. A 404 means it was already
        // gone, so the new entry is posted, and the list is then downloaded as well.
        int status;
        std::vector<std::string> requests;
        std::vector<std::string> local;
    } rows[] = {
        {500, {"DELETE directories/Personal/Bob 500", "GET directories/Personal 200"}, {"Anna=1", "Bob=2"}},
        {404,
         {"DELETE directories/Personal/Bob 404", "POST directories/Personal 200", "GET directories/Personal 200"},
         {"Anna=1", "Bob=2", "Bob=99"}},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(xsi_.Clear());
        ASSERT_TRUE(xsi_.Answer("DELETE", "directories/Personal/Bob", r.status, "", 1));
        // Both rows expect the same notice, so the second must not be satisfied by the first one's
        // line.
        const uint64_t mark = host::Mark();
        ContactBroadSoftPersonal bob = Entry("Bob", "99");
        ASSERT_TRUE(Model()->EditPersonalContact("broadsoft_phonebook_2", "Bob", bob)) << r.status;
        host::RunUntilIdle();
        EXPECT_EQ(r.requests, Requests()) << r.status;
        EXPECT_EQ(r.local, Local()) << r.status << ": the server's list";
        EXPECT_TRUE(host::testkit::Seen("notify 0x780 DIRECTORY_BSFT_RESULT * w=3 l=1 *", mark)) << r.status;
        // The scripted 404 left the old entry on the server beside the new one.
        ASSERT_TRUE(Directory("Personal", {{"Anna", "1"}, {"Bob", "2"}}));
    }
}

TEST_F(BroadSoftPersonalTest, DeletesGoOneAfterAnother) {
    // The space and the slash in these names test the encoding of the last path segment.
    Load({}, {{"Anna", "1"}, {"Bob B", "2"}, {"A/B", "3"}, {"Carl", "4"}});
    std::list<std::string> names = {"Anna", "Bob B", "A/B"};
    EXPECT_TRUE(Model()->DeleteContactsInPersonal(names, "broadsoft_phonebook_2"));
    // The call empties the caller's list, so the names cannot be read from it afterwards.
    EXPECT_TRUE(names.empty());
    EXPECT_EQ((std::vector<std::string>{"Carl=4"}), Local());
    // One DELETE out at a time: a name leaves the queue only after the
    // previous DELETE reached the server.
    int steps = 0;
    // Pumps one step at a time to look between the requests; the limit of 1000 ends the loop if
    // the host never becomes idle.
    while (host::PumpOne() && ++steps < 1000) {
        // Counts the names that have left the queue. With two still pending and no request
        // recorded, 1 - 0 = 1 is allowed; with one pending and none recorded, 2 would mean that
        // two DELETEs overlap.
        const int sent = 3 - (int)Model()->GetPendingDeletes().size();
        EXPECT_LE(sent - xsi_.RequestCount(), 1) << "step " << steps;
    }
    EXPECT_EQ((std::vector<std::string>{"DELETE directories/Personal/Anna 200", "DELETE directories/Personal/Bob%20B 200",
                                        "DELETE directories/Personal/A%2FB 200"}),
              Requests());
    // This field shows the path decoded, so %2F reads as a plain slash here; the raw path above
    // proves that it was sent encoded.
    EXPECT_EQ("directories/Personal/A/B", xsi_.Field(2, "below"));
    EXPECT_NE(std::string::npos, Server().find("\"Personal\": [[\"Carl\", \"4\"]]")) << Server();
    EXPECT_SEEN("log 6 6 \"CContactBroadSoftModel::RetryMyExecDelete,strUrl = " + Personal() + ",strName = Anna\"");
    std::list<std::string> none;
    // An empty list is refused rather than treated as a successful delete of nothing.
    EXPECT_FALSE(Model()->DeleteContactsInPersonal(none, "broadsoft_phonebook_2"));
}

TEST_F(BroadSoftPersonalTest, WithoutNetworkNothingChanges) {
    Load({}, {{"Anna", "1"}, {"Bob", "2"}});
    // Has to come after Load(), which needs the network for its downloads.
    host::device::SetNetworkReady(false);
    // -14 has no text of its own: the text of the last id changes from -2's.
    const std::string taken = "Contact name already existed!";
    CommonUnits_SetErrorId(-2);
    ContactBroadSoftPersonal carl = Entry("Carl", "3");
    EXPECT_FALSE(Model()->AddContact2Personal(&carl));
    EXPECT_NE(taken, CommonUnits_GetErrorInfo());
    // Set again because the refused add has already replaced the id; without this the check after
    // the edit would pass whatever the edit did.
    CommonUnits_SetErrorId(-2);
    ContactBroadSoftPersonal bob = Entry("Bob", "9");
    EXPECT_FALSE(Model()->EditPersonalContact("broadsoft_phonebook_2", "Bob", bob));
    EXPECT_NE(taken, CommonUnits_GetErrorInfo());
    std::list<std::string> names = {"Anna"};
    EXPECT_FALSE(Model()->DeleteContactsInPersonal(names, "broadsoft_phonebook_2"));
    host::RunUntilIdle();
    // Changes normally reach the local list before any request, so an unchanged list shows that
    // the network is checked before the list is touched.
    EXPECT_EQ((std::vector<std::string>{"Anna=1", "Bob=2"}), Local());
    EXPECT_EQ(0, xsi_.RequestCount());
}

}  // namespace
