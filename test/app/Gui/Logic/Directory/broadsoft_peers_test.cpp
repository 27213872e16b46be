// The BroadSoft phonebook against the XSI server on loopback: credentials,
// answer files, paging, encoded names, Latin-1 and hostile answers.
#include <string>
#include <utility>
#include <vector>

#include "broadsoft_xsi_fixture.h"

namespace {

using NS_DIRECTORY::CContactBroadSoftModel;

using Entries = dirtest::BroadSoftEntries;

// Runs the BroadSoft phonebook model against a loopback XSI server and checks both sides of the
// exchange. Each test sets the config switches and publishes directories on the server before it
// calls Model(), then lets host::RunUntilIdle() carry the downloads to their end. Results are read
// from the server's recorded requests, the host's log lines and the names the model hands to the
// GUI. Phonebook actions are numbered over the enabled directories, so the index for Personal
// depends on which switches a test sets.
class BroadSoftPeersTest : public dirtest::BroadSoftXsiTest {
protected:
    // Entries run from P1/1001 upwards, so Numbered(120) ends with P120/1120 and a lost or
    // repeated page shows in the count or in the last name.
    static Entries Numbered(int n) {
        Entries out;
        for (int i = 1; i <= n; ++i) out.emplace_back("P" + std::to_string(i), std::to_string(1000 + i));
        return out;
    }
    // Reads what is already loaded, with empty criteria and room for 1000 records, more than these
    // tests publish. A non-zero result gives an empty vector, so a failed lookup shows up as
    // missing names.
    static std::vector<std::string> Names(const char* action) {
        ContactBroadSoftListData page;
        page.m_nCountToGet = 1000;
        ContactBroadSoftItemData criteria;
        std::vector<std::string> out;
        if (Model()->GetContactListByClickAction(&page, action, criteria, false, false) != 0) return out;
        for (const ContactBroadSoftItemData& r : page.m_list) out.push_back(r.m_strName);
        return out;
    }
};

TEST_F(BroadSoftPeersTest, PersonalWithCredentialsAndItsAnswerFile) {
    configParser_SetConfigInt("BsftPersonal", 1);
    ASSERT_TRUE(Directory("Personal", {{"Ann", "1234"}, {"Bob", "200"}}));
    Model();
    host::RunUntilIdle();
    EXPECT_EQ("GET", xsi_.Field(-1, "method"));
    EXPECT_EQ("directories/Personal", xsi_.Field(-1, "below"));
    EXPECT_EQ("Basic dTA6cHcw", xsi_.Field(-1, "header.Authorization"));  // u0:pw0
    EXPECT_SEEN("file remove /tmp/BroadSoftDirectory_1.xml");
    // The answer file is temporary: it must be gone from the disk once the list is loaded, not
    // only logged as removed.
    EXPECT_FALSE(plat_fs::Exists("/tmp/BroadSoftDirectory_1.xml"));
    const std::string url = Base() + "Personal";
    EXPECT_SEEN("notify 0x780 DIRECTORY_BSFT_RESULT flag=0 w=2 l=1 text=\"" + url + "\\0\"");
    EXPECT_EQ((std::vector<std::string>{"Ann", "Bob"}), Names("broadsoft_phonebook_1"));
    for (const std::string& line : host::testkit::Lines()) EXPECT_EQ(std::string::npos, line.find("pw0")) << line;
}

TEST_F(BroadSoftPeersTest, PagesFollowTheServersCounters) {
    configParser_SetConfigInt("BsftPersonal", 1);
    ASSERT_TRUE(Directory("Personal", Numbered(120), ",\"pageSize\":50"));
    Model();
    host::RunUntilIdle();
    ASSERT_EQ(3, xsi_.RequestCount());
    // The first request carries no range. The server's page size of 50 then sets the later ones:
    // 120 entries need starts 51 and 101, and the last page holds 20.
    EXPECT_EQ("", xsi_.Field(0, "rawQuery"));
    EXPECT_EQ("start=51&results=50", xsi_.Field(1, "rawQuery"));
    EXPECT_EQ("start=101&results=50", xsi_.Field(2, "rawQuery"));
    const std::vector<std::string> names = Names("broadsoft_phonebook_1");
    ASSERT_EQ(120u, names.size());
    EXPECT_EQ("P120", names.back());
}

TEST_F(BroadSoftPeersTest, EncodedUserAndCustomNamesLatin1AndHostileAnswers) {
    ASSERT_TRUE(xsi_.AddUser("a b", "pw1"));
    SetXsi("http", "127.0.0.1", std::to_string(xsi_.Port()), "a b", "pw1");
    configParser_SetConfigInt("BsftCustom", 1);
    configParser_SetConfigInt("BsftPersonal", 1);
    // The slash belongs to one custom name, so it has to travel as %2F; left raw it would split
    // into two path segments.
    ASSERT_TRUE(Directory("CustomContact/Sales/EU", {{"Cy Do", "5"}}, "", "a b"));
    ASSERT_TRUE(Directory("CustomContact/a b", {{"Di Ek", "6"}}, "", "a b"));
    ASSERT_TRUE(Directory("Personal", {{"Ren\xC3\xA9", "7"}}, ",\"encoding\":\"ISO-8859-1\"", "a b"));
    Model();
    host::RunUntilIdle();
    EXPECT_EQ("Sales/EU,a b", configParser_GetConfigString("BsftCustomListAll"));
    std::vector<std::string> paths;
    for (int i = 0; i < xsi_.RequestCount(); ++i) paths.push_back(xsi_.Field(i, "rawPath"));
    const std::string p = "/com.broadsoft.xsi-actions/v2.0/user/a%20b/directories/";
    // The custom names are known only once the CustomContact list is answered, so their two
    // requests come after Personal.
    EXPECT_EQ((std::vector<std::string>{p + "CustomContact", p + "Personal", p + "CustomContact/Sales%2FEU",
                                        p + "CustomContact/a%20b"}),
              paths);
    // The server sends this name as ISO-8859-1, yet it comes out as the UTF-8 bytes C3 A9.
    EXPECT_EQ((std::vector<std::string>{"Ren\xC3\xA9"}), Names("broadsoft_phonebook_1"));
    EXPECT_EQ((std::vector<std::string>{"Cy,Do"}), Names("broadsoft_phonebook_2"));
    EXPECT_EQ((std::vector<std::string>{"Di,Ek"}), Names("broadsoft_phonebook_3"));

    for (const char* form : {"truncated", "otherRoot", "laughs", "big"}) {
        // With one entry per page, three entries would call for further pages if the broken answer
        // were accepted.
        ASSERT_TRUE(Directory("Personal", Numbered(3), std::string(",\"pageSize\":1,\"form\":\"") + form + "\"", "a b"));
        const int before = xsi_.RequestCount();
        // The mark limits the search to this round, since each form produces the same failure
        // line.
        const uint64_t mark = host::Mark();
        EXPECT_EQ(0, Model()->ReloadConfigure());
        host::RunUntilIdle();
        EXPECT_TRUE(host::testkit::Seen("notify 0x780 DIRECTORY_BSFT_RESULT flag=0 w=2 l=0 *", mark)) << form;
        EXPECT_EQ(CContactBroadSoftModel::LIST_FAILED,
                  Model()->MyFindItemData("http://127.0.0.1:" + std::to_string(xsi_.Port()) + p + "Personal")->m_nStatus)
            << form;
        // The reload fetches the list and the three directories once each: no next page.
        EXPECT_EQ(before + 4, xsi_.RequestCount()) << form;
    }
}

}  // namespace
