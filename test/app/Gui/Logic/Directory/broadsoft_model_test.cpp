// The BroadSoft phonebook model over the scripted download backend: the
// configured directories and URLs, downloads and their completion, the custom
// directory list, refresh, paging and the GUI's page requests.
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "broadsoft_fixture.h"
#include "host/device_state.h"
#include "host/download.h"

namespace {

using NS_DIRECTORY::CContactBroadSoftModel;
using ListItemData = CContactBroadSoftModel::ListItemData;

// Runs the phonebook model from its configuration to the GUI's pages, with every download answered
// by a script. A test sets the switches and prepares the answers first, because the first Model()
// call creates the model and starts its downloads. RunUntilIdle then carries them to their end,
// and the checks look at the lists, the pages and the recorded events. The prefix below matches
// the host and user given in SetUp, and the model finds its lists by these full URLs.
const std::string kBase = "http://xsi.test/com.broadsoft.xsi-actions/v2.0/user/u0/directories/";

class BroadSoftModelTest : public dirtest::BroadSoftTest {
protected:
    // The scripted backend is switched on before a model exists, since creating one may start a
    // download at once. Which directories are on is left to each test.
    void SetUp() override {
        BroadSoftTest::SetUp();
        host::download::UseScripted(true);
        SetXsi("http", "xsi.test", "", "u0", "pw0");
    }
    // A route answers every request whose URL begins with the given one, as often as it is asked.
    // Answers given with Push are used up one by one, in order, whatever the URL.
    static void Serve(const std::string& url, const std::string& body) { host::download::Route(url, {0, 0, "", body, ""}); }
    // Names and numbers go into the XML unescaped, so they must not contain markup characters.
    static std::string Personal(const std::vector<std::pair<std::string, std::string>>& entries) {
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Personal>";
        for (auto& e : entries) out += "<entry><name>" + e.first + "</name><number>" + e.second + "</number></entry>";
        return out + "</Personal>";
    }
    // A Group page of n entries numbered from first, with the counters.
    static std::string GroupPage(int first, int n, int records, int total) {
        std::string out = "<Group><totalAvailableRecords>" + std::to_string(total) +
                          "</totalAvailableRecords><numberOfRecords>" + std::to_string(records) + "</numberOfRecords>";
        for (int i = 0; i < n; ++i) out += "<entry><lastName>L" + std::to_string(first + i) + "</lastName></entry>";
        return out + "</Group>";
    }
    // Lists the display name and URL of each directory in index order, which is also the order of
    // the numbers in "broadsoft_phonebook_N". It creates the model if there is none.
    static std::vector<std::pair<std::string, std::string>> Configured() {
        std::vector<std::pair<std::string, std::string>> out;
        CContactBroadSoftModel* m = Model();
        for (int i = 0; i < m->GetTotalConfigurableItemCount(); ++i)
            out.emplace_back(m->GetConfigDataByIndex(i)->m_strDisplayName, m->GetConfigDataByIndex(i)->m_strUrl);
        return out;
    }
    static int Page(const char* action, int from, int count, ContactBroadSoftListData& page, bool search = false) {
        // Starts from an empty page each time, so entries and totals of an earlier request cannot
        // be mistaken for new ones.
        page = ContactBroadSoftListData();
        page.m_nIndexFrom = from;
        page.m_nCountToGet = count;
        ContactBroadSoftItemData criteria;
        return Model()->GetContactListByClickAction(&page, action, criteria, false, search);
    }
    static std::vector<std::string> Names(const ContactBroadSoftListData& page) {
        std::vector<std::string> out;
        for (const ContactBroadSoftItemData& r : page.m_list) out.push_back(r.m_strName);
        return out;
    }
};

TEST_F(BroadSoftModelTest, ConfigurationGivesTheDirectoriesAndUrls) {
    // Without a network, creating a model for each row starts no download; only the configuration
    // is looked at.
    host::device::SetNetworkReady(false);
    const char* const switches[] = {"BsftGroup", "BsftEnterprise", "BsftGroupCommon", "BsftEnterpriseCommon",
                                    "BsftPersonal"};
    const char* const names[] = {"NetworkDirectoryGroupDisplayname", "NetworkDirectoryEnterpriseDisplayname",
                                 "NetworkDirectoryGroupCommonDisplayname",
                                 "NetworkDirectoryEnterpriseCommonDisplayname", "NetworkDirectoryPersonalDisplayname"};
    const std::string p = "/com.broadsoft.xsi-actions/v2.0/user/";
    // The bits of "on" follow the order of the switches above: 1 << 4 is Personal alone, 0x1f is
    // all five. A null name is stored as "", which brings out the built-in display name, as in
    // "G-Common". An inactive feature, an empty host or an empty scheme leaves no directory at
    // all, not even "All Contact".
    struct Row {
        const char *scheme, *host, *port, *user;
        int active, on;  // on: bit k switches kind k
        const char* name[5];
        std::vector<std::pair<std::string, std::string>> want;
        bool enterprise;
    } rows[] = {
        {"http", "h", "", "u", 1, 1 << 4, {}, {{"All Contact", "All Contact"}, {"Personal", "http://h" + p + "u/directories/Personal"}}, false},
        {"https", "h", "443", "u@x.test", 1, 1 << 4, {"", "", "", "", "Mine"},
         {{"All Contact", "All Contact"}, {"Mine", "https://h:443" + p + "u@x.test/directories/Personal"}}, false},
        {"http", "h", "8080", "a b", 1, 0x1f, {},
         {{"All Contact", "All Contact"},
          {"Group", "http://h:8080" + p + "a%20b/directories/Group"},
          {"Enterprise", "http://h:8080" + p + "a%20b/directories/Enterprise"},
          {"G-Common", "http://h:8080" + p + "a%20b/directories/GroupCommon"},
          {"E-Common", "http://h:8080" + p + "a%20b/directories/EnterpriseCommon"},
          {"Personal", "http://h:8080" + p + "a%20b/directories/Personal"}},
         true},
        {"http", "h", "", "u", 1, 0, {}, {{"All Contact", "All Contact"}}, false},
        {"http", "h", "", "u", 0, 0x1f, {}, {}, false},
        {"http", "", "", "u", 1, 0x1f, {}, {}, false},
        {"", "h", "", "u", 1, 0x1f, {}, {}, false},
    };
    for (const Row& r : rows) {
        SetXsi(r.scheme, r.host, r.port, r.user, "pw0");
        configParser_SetConfigInt("BSFTActive", r.active);
        for (int k = 0; k < 5; ++k) {
            configParser_SetConfigInt(switches[k], (r.on >> k) & 1);
            configParser_SetConfigString(names[k], r.name[k] ? r.name[k] : "");
        }
        // The running model keeps what it read, so it is released and Configured() builds a new
        // one from this row's settings.
        CContactBroadSoftModel::ReleaseInstance();
        EXPECT_EQ(r.want, Configured()) << r.user << " " << r.on;
        EXPECT_EQ(r.enterprise, Model()->IsEnterpriseConfigured());
        // "All Contact" is listed even when no kind is switched on, so one entry alone does not
        // count as configured.
        EXPECT_EQ(r.want.size() > 1, Model()->IsBroadSoftPhoneBookConfigured());
    }
    // An action number past the end gives an empty URL, and an unknown URL gives index -1.
    EXPECT_EQ("", Model()->GetCofigUrl("broadsoft_phonebook_9"));
    EXPECT_EQ(-1, Model()->GetCofigIndexByFullUrl("http://elsewhere"));
}

TEST_F(BroadSoftModelTest, PersonalDownloadAndCompletion) {
    configParser_SetConfigInt("BsftPersonal", 1);
    // Queued before the model exists, because its creation asks for the list straight away.
    host::download::Push({0, 0, "", Personal({{"Ann", "1234"}, {"Bob", "200"}, {"Cy", "300"}}), ""});
    Model();
    // The status is already set when the creating call returns, before a single message has been
    // handled.
    EXPECT_EQ(CContactBroadSoftModel::LIST_DOWNLOADING, Model()->MyFindItemData(kBase + "Personal")->m_nStatus);
    host::RunUntilIdle();
    EXPECT_SEEN("http GET url=\"" + kBase + "Personal\" user=\"u0\" *");
    // In this notice l is the outcome: 1 for a loaded list, 401 for a refused login, 0 for another
    // failure.
    EXPECT_SEEN("notify 0x780 DIRECTORY_BSFT_RESULT * w=2 l=1 *");
    // The download goes through a temporary file, which must be gone once it has been read.
    EXPECT_FALSE(plat_fs::Exists("/tmp/BroadSoftDirectory_1.xml"));
    ContactBroadSoftListData page;
    EXPECT_EQ(0, Page("broadsoft_phonebook_1", 0, 10, page));
    EXPECT_EQ((std::vector<std::string>{"Ann", "Bob", "Cy"}), Names(page));
    EXPECT_EQ(3, page.m_nTotalCount);
    // The combined directory copies what is loaded.
    EXPECT_EQ(0, Page("broadsoft_phonebook_0", 1, 0, page));
    EXPECT_EQ((std::vector<std::string>{"Bob", "Cy"}), Names(page));

    // A refused login: 401 to the GUI, the list failed.
    host::download::Push({-1, -11, "auth", "", ""});
    const uint64_t mark = host::Mark();
    EXPECT_EQ(0, Model()->ReloadConfigure());
    host::RunUntilIdle();
    EXPECT_TRUE(host::testkit::Seen("notify 0x780 DIRECTORY_BSFT_RESULT * w=2 l=401 *", mark)) << host::testkit::Transcript(mark);
    EXPECT_EQ(CContactBroadSoftModel::LIST_FAILED, Model()->MyFindItemData(kBase + "Personal")->m_nStatus);
    // The password goes into the requests but must not turn up in any recorded line.
    for (const std::string& line : host::testkit::Lines()) EXPECT_EQ(std::string::npos, line.find("pw0")) << line;
}

TEST_F(BroadSoftModelTest, CustomDirectoryListStatusAndUseList) {
    configParser_SetConfigInt("BsftCustom", 1);
    const std::string list = "<CustomContact><directory><name>A</name></directory><directory><name>B</name>"
                             "</directory><directory><name>Sales/EU</name></directory><directory><name>x,y</name>"
                             "</directory></CustomContact>";
    host::download::Push({0, 0, "", list, ""});
    Model();
    // The stored status follows the fetch of the directory names: 2 while it runs, 3 when it has
    // succeeded and 4 when it has failed.
    EXPECT_EQ(2, configParser_GetConfigInt("BsftCustomListStatus"));
    EXPECT_EQ(kBase + "CustomContact", Model()->GetCurrentUrl());
    // No second fetch while it runs, also across a reload.
    EXPECT_EQ(0, Model()->ReloadConfigure());
    EXPECT_EQ(2, configParser_GetConfigInt("BsftCustomListStatus"));
    host::RunUntilIdle();
    EXPECT_EQ(1, host::testkit::CountSeen("http GET url=\"" + kBase + "CustomContact\" *"));
    EXPECT_EQ(3, configParser_GetConfigInt("BsftCustomListStatus"));
    EXPECT_EQ("A,B,Sales/EU", configParser_GetConfigString("BsftCustomListAll"));
    EXPECT_EQ("A,B,Sales/EU", configParser_GetConfigString("BsftCustomListUse"));
    // Each name becomes a directory of its own after "All Contact". The slash in "Sales/EU" is
    // escaped as %2F so that it stays within one path segment; the name with a comma is missing.
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"All Contact", "All Contact"},
                                                                {"A", kBase + "CustomContact/A"},
                                                                {"B", kBase + "CustomContact/B"},
                                                                {"Sales/EU", kBase + "CustomContact/Sales%2FEU"}}),
              Configured());
    // The completion downloads the new directories.
    EXPECT_SEEN("http GET url=\"" + kBase + "CustomContact/Sales%2FEU\" *");
    EXPECT_SEEN("log 6 4 \"BroadSoft: custom directory name with a comma skipped\"");

    // Each way to fail leaves its own reason text: a refused login, a failed transfer, and a
    // transfer that worked but brought the wrong root element. The texts are compared letter by
    // letter.
    struct Row {
        host::download::Reply reply;
        const char* reason;
    } rows[] = {
        {{-1, -11, "auth", "", ""}, "auth error"},
        {{-1, 404, "not found", "", ""}, "Load Fail"},
        {{0, 0, "", "<Other/>", ""}, "Prase Fail"},
    };
    for (const Row& r : rows) {
        host::download::Push(r.reply);
        EXPECT_EQ(0, Model()->ReloadConfigure());
        host::RunUntilIdle();
        EXPECT_EQ(4, configParser_GetConfigInt("BsftCustomListStatus")) << r.reason;
        EXPECT_EQ(r.reason, configParser_GetConfigString("BsftCustomListFailReason"));
    }
    // A stored 2 without a download of this process reads 0 at start-up.
    CContactBroadSoftModel::ReleaseInstance();
    configParser_SetConfigInt("BsftCustomListStatus", 2);
    configParser_SetConfigString("BsftCustomListUse", "A");
    configParser_SetConfigString("BsftCustomListAll", "A");
    // With the network off, no new fetch can set the status to 2 again, so the 0 seen below comes
    // from the start-up alone.
    host::device::SetNetworkReady(false);
    Model();
    EXPECT_EQ(0, configParser_GetConfigInt("BsftCustomListStatus"));
    // The stored names survive the restart: "All Contact" and "A".
    EXPECT_EQ(2, Model()->GetTotalConfigurableItemCount());
}

TEST_F(BroadSoftModelTest, RefreshPeriod) {
    configParser_SetConfigInt("BsftPersonal", 1);
    // The setting is in minutes: 60 * 60000 = 3600000 ms. Zero and negative values start no timer.
    // 100000 minutes would be 6000000000 ms, more than an int holds, so the period stops at
    // INT_MAX.
    struct Row {
        int minutes;
        int64_t period;  // 0: no timer
    } rows[] = {{60, 3600000}, {0, 0}, {-5, 0}, {100000, INT_MAX}};
    for (const Row& r : rows) {
        CContactBroadSoftModel::ReleaseInstance();
        host::RunUntilIdle();
        // Counted after the old model is released and its work is done, so the difference below is
        // the new model's timer alone.
        const size_t timers = host::LiveTimerCount();
        configParser_SetConfigInt("BstDirUpdateInterVal", r.minutes);
        Model();
        host::RunUntilIdle();
        EXPECT_EQ(timers + (r.period ? 1 : 0), host::LiveTimerCount()) << r.minutes;
        if (!r.period) continue;
        // Idle workers would tick through the long wait; the expiry makes new ones.
        NS_TA::CTaskActionThreadManager::RemoveInstance();
        const uint64_t mark = host::Mark();
        // The start-up download lies before the mark. One millisecond short of the period nothing
        // may be requested, and the last millisecond brings the refresh.
        host::Advance(r.period - 1);
        host::RunUntilIdle();
        EXPECT_FALSE(host::testkit::Seen("http GET *", mark));
        host::Advance(1);
        host::RunUntilIdle();
        EXPECT_TRUE(host::testkit::Seen("http GET url=\"" + kBase + "Personal\" *", mark)) << r.minutes;
    }
}

TEST_F(BroadSoftModelTest, PagingFollowsTheCountersWithinBounds) {
    configParser_SetConfigInt("BsftGroup", 1);
    // The plain Group URL is a prefix of the other two, so it is routed last; otherwise it would
    // answer for every page.
    Serve(kBase + "Group?start=101", GroupPage(101, 20, 50, 120));
    Serve(kBase + "Group?start=51", GroupPage(51, 50, 50, 120));
    Serve(kBase + "Group", GroupPage(1, 50, 50, 120));
    Model();
    host::RunUntilIdle();
    // The next start is one past what is loaded: 50 entries lead to start=51, 100 to start=101.
    // The last page brings 20, which reaches the total of 120, and no fourth request follows.
    EXPECT_SEEN_IN_ORDER("http GET url=\"" + kBase + "Group\" *",
                         "http GET url=\"" + kBase + "Group?start=51&results=50\" *",
                         "http GET url=\"" + kBase + "Group?start=101&results=50\" *");
    EXPECT_EQ(3, host::testkit::CountSeen("http GET *"));
    EXPECT_EQ(3, host::testkit::CountSeen("notify 0x780 DIRECTORY_BSFT_RESULT * w=2 l=1 *"));
    ContactBroadSoftListData page;
    // Asking for 50 entries from index 100 returns the 20 that are left. Indexes count from 0, so
    // the first of them is L101, while the total still tells the whole list's size.
    EXPECT_EQ(0, Page("broadsoft_phonebook_1", 100, 50, page));
    EXPECT_EQ(20u, page.m_list.size());
    EXPECT_EQ(120, page.m_nTotalCount);
    EXPECT_EQ(",L101", page.m_list.front().m_strName);
}

// In the first two rows one entry is loaded of a claimed nine, so the next page starts at 2.
// "1&x=y" is read as the number 1 and only that goes into the URL. In "equal" the records claimed
// for the page already match the total of 7, so a single request is enough although one entry
// came.
TEST_F(BroadSoftModelTest, PagingStopsOnEmptyPagesHostileCountersAndCancel) {
    configParser_SetConfigInt("BsftPersonal", 1);
    struct Row {
        const char* name;
        std::string first, second;
        int requests;
        const char* next;
    } rows[] = {
        // A second page that adds nothing ends paging whatever it says.
        {"empty", "<Personal><totalAvailableRecords>9</totalAvailableRecords><numberOfRecords>1</numberOfRecords>"
                  "<entry><name>a</name></entry></Personal>",
         "<Personal><totalAvailableRecords>9</totalAvailableRecords><numberOfRecords>1</numberOfRecords></Personal>", 2,
         "?start=2&results=1"},
        // The results asked for are our decimal number, never the server's text.
        {"injected", "<Personal><totalAvailableRecords>9</totalAvailableRecords><numberOfRecords>1&amp;x=y"
                     "</numberOfRecords><entry><name>a</name></entry></Personal>",
         "<Personal/>", 2, "?start=2&results=1"},
        {"equal", "<Personal><totalAvailableRecords>7</totalAvailableRecords><numberOfRecords>7</numberOfRecords>"
                  "<entry><name>a</name></entry></Personal>",
         "", 1, nullptr},
        {"truncated", "<Personal><totalAvailableRecords>9</totalAvailableRecords><numberOfRecords>1"
                      "</numberOfRecords><entry><name>a</name></entry>",
         "", 1, nullptr},
    };
    for (const Row& r : rows) {
        CContactBroadSoftModel::ReleaseInstance();
        host::download::Push({0, 0, "", r.first, ""});
        // A second answer is queued just for the rows that should ask for one.
        if (!r.second.empty()) host::download::Push({0, 0, "", r.second, ""});
        const uint64_t mark = host::Mark();
        Model();
        host::RunUntilIdle();
        EXPECT_EQ(r.requests, host::testkit::CountSeen("http GET *", mark)) << r.name;
        if (r.next) {
            EXPECT_TRUE(host::testkit::Seen("http GET url=\"" + kBase + "Personal" + r.next + "\" *", mark)) << r.name;
        }
        // Nothing left over shows that each prepared answer was fetched.
        EXPECT_EQ(0, host::download::Pending()) << r.name;
    }
    // The truncated answer is a failed list: 0 to the GUI.
    EXPECT_SEEN("notify 0x780 DIRECTORY_BSFT_RESULT * w=2 l=0 *");
    // This and the line before rely on the truncated row being the last of the table.
    EXPECT_EQ(CContactBroadSoftModel::LIST_FAILED, Model()->MyFindItemData(kBase + "Personal")->m_nStatus);

    // Cancel in the middle: the next page's answer is ignored.
    CContactBroadSoftModel::ReleaseInstance();
    host::download::Push({0, 0, "", rows[0].first, ""});
    host::download::Push({0, 0, "", "<Personal><entry><name>b</name></entry></Personal>", ""});
    Model();
    ContactBroadSoftListData page;
    // The answer is 1 because the download has started but nothing is loaded yet.
    EXPECT_EQ(1, Page("broadsoft_phonebook_1", 0, 10, page));
    // First answer read, its next page asked for; then the GUI cancels.
    while (host::download::Pending() == 2) host::PumpOne();
    while (Model()->MyFindItemData(kBase + "Personal")->m_listData.empty()) host::PumpOne();
    // The first loop has waited until the first answer was taken, the second until its entry was
    // stored. Handling one message at a time stops there, before the next page can be added, so
    // the cancel falls between the two.
    EXPECT_TRUE(Model()->CancelDownload());
    host::RunUntilIdle();
    // Entry "a" from before the cancel stays and "b" is dropped; a cancelled list keeps what it
    // had.
    EXPECT_EQ(1u, Model()->MyFindItemData(kBase + "Personal")->m_listData.size());
    EXPECT_EQ(CContactBroadSoftModel::LIST_CANCELLED, Model()->MyFindItemData(kBase + "Personal")->m_nStatus);
}

TEST_F(BroadSoftModelTest, AListHoldsAtMost20000Entries) {
    configParser_SetConfigInt("BsftGroup", 1);
    for (int page = 0; page < 30; ++page)
        host::download::Push({0, 0, "", GroupPage(page * 1000, 1000, 1000, 30000), ""});
    Model();
    host::RunUntilIdle();
    // The counters promise 30000 entries in pages of 1000. Paging ends after 20 pages at the
    // limit, so 10 of the 30 prepared answers are never fetched.
    EXPECT_EQ(20000u, Model()->MyFindItemData(kBase + "Group")->m_listData.size());
    EXPECT_EQ(20, host::testkit::CountSeen("http GET *"));
    EXPECT_EQ(10, host::download::Pending());
}

TEST_F(BroadSoftModelTest, OverlappingDownloadsKeepTheirOwnFiles) {
    configParser_SetConfigInt("BsftGroup", 1);
    configParser_SetConfigInt("BsftEnterprise", 1);
    configParser_SetConfigInt("BsftGroupCommon", 1);
    configParser_SetConfigInt("BsftEnterpriseCommon", 1);
    configParser_SetConfigInt("BsftPersonal", 1);
    configParser_SetConfigInt("BsftCustom", 1);
    // With the names stored beforehand, the three custom directories exist from the start and load
    // together with the five fixed kinds.
    configParser_SetConfigString("BsftCustomListUse", "A,B,C");
    configParser_SetConfigString("BsftCustomListAll", "A,B,C");
    // Routes match by prefix: the longer names first.
    const char* const segments[] = {"GroupCommon", "EnterpriseCommon", "Group", "Enterprise", "Personal",
                                    "CustomContact/A", "CustomContact/B", "CustomContact/C"};
    for (const char* s : segments) {
        const std::string name = s;
        std::string body;
        if (name == "Group" || name == "Enterprise")
            body = "<" + name + "><entry><lastName>" + name + "</lastName></entry></" + name + ">";
        else if (name.find("Common") != std::string::npos && name.find("Custom") == std::string::npos)
            body = "<" + name + "><commonPhoneEntry><name>" + name + "</name></commonPhoneEntry></" + name + ">";
        else if (name == "Personal")
            body = "<Personal><entry><name>Personal</name></entry></Personal>";
        else
            body = "<Directory><contacts><contact><lastName>" + name + "</lastName></contact></contacts></Directory>";
        // Each body carries the segment's own name, so an answer that lands in another download's
        // list can be noticed below.
        Serve(kBase + name, body);
    }
    Model();
    host::RunUntilIdle();
    for (const char* s : segments) {
        ListItemData* list = Model()->MyFindItemData(kBase + s);
        ASSERT_NE(nullptr, list) << s;
        ASSERT_EQ(1u, list->m_listData.size()) << s;
        ContactBroadSoftItemData r;
        NS_DIRECTORY::BroadSoftItemToRecord(list->m_listData.front(), r);
        const std::string name = s;
        // Searched for and not compared, because a record with only a last name begins with a
        // comma, as in ",Enterprise".
        EXPECT_NE(std::string::npos, r.m_strName.find(name)) << s;
    }
    // Eight downloads ran, and none of their numbered files may be left behind.
    for (int n = 0; n < 8; ++n) EXPECT_FALSE(plat_fs::Exists(("/tmp/BroadSoftDirectory_" + std::to_string(n) + ".xml").c_str()));
}

TEST_F(BroadSoftModelTest, ListsClearCombineAndDelete) {
    configParser_SetConfigInt("BsftGroup", 1);
    configParser_SetConfigInt("BsftEnterprise", 1);
    configParser_SetConfigInt("BsftPersonal", 1);
    Serve(kBase + "Group", "<Group><entry><lastName>g</lastName></entry></Group>");
    Serve(kBase + "Enterprise", "<Enterprise><entry><lastName>e</lastName></entry></Enterprise>");
    Serve(kBase + "Personal", "<Personal><entry><name>Bob</name></entry><entry><name>Bob</name></entry>"
                              "<entry><name>Carl</name></entry></Personal>");
    Model();
    host::RunUntilIdle();
    // Group is left out of the combined list while Enterprise is loaded.
    ContactBroadSoftListData page;
    EXPECT_EQ(0, Page("broadsoft_phonebook_0", 0, 0, page));
    // The entry shown as ",e" sorts by its key "e", without the comma, and so comes after "Carl".
    // The two entries named "Bob" are both kept.
    EXPECT_EQ((std::vector<std::string>{"Bob", "Bob", "Carl", ",e"}), Names(page));

    std::list<std::string> names{"Bob", "Bob"};
    // Takes the named entries out of the loaded list, moves the names to the pending deletes and
    // leaves the caller's list empty. The call also succeeds for "Dan", who is not in the list,
    // and his name is kept as pending all the same.
    EXPECT_TRUE(Model()->BeforeDeleteList(kBase + "Personal", names));
    EXPECT_TRUE(names.empty());
    names = {"Dan"};
    EXPECT_TRUE(Model()->BeforeDeleteList(kBase + "Personal", names));
    EXPECT_EQ((std::list<std::string>{"Bob", "Bob", "Dan"}), Model()->GetPendingDeletes());
    // The number follows the switched-on directories: 1 is Group, 2 is Enterprise, 3 is Personal.
    // Both entries named "Bob" are gone.
    EXPECT_EQ(0, Page("broadsoft_phonebook_3", 0, 10, page));
    EXPECT_EQ((std::vector<std::string>{"Carl"}), Names(page));

    // A search list is dropped by MyClearMap(true); MyClearMap(false) keeps only the emptied combined list.
    Model()->MyMakeReadyForDownload(kBase + "Group?firstName=*a*/i");
    ContactBroadSoftItemData criteria;
    page = ContactBroadSoftListData();
    page.m_nCountToGet = 10;
    // The fourth argument, true here, makes the request drop the search lists first. The plain
    // Group list has no search in its URL and stays, so the page is still answered with 0.
    EXPECT_EQ(0, Model()->GetContactListByClickAction(&page, "broadsoft_phonebook_1", criteria, true, false));
    EXPECT_EQ(nullptr, Model()->MyFindItemData(kBase + "Group?firstName=*a*/i"));
    EXPECT_NE(nullptr, Model()->MyFindItemData(kBase + "Group"));
    Model()->MyClearMap(false);
    EXPECT_EQ(nullptr, Model()->MyFindItemData(kBase + "Group"));
    ASSERT_NE(nullptr, Model()->MyFindItemData("All Contact"));
    EXPECT_TRUE(Model()->MyFindItemData("All Contact")->m_listData.empty());
}

// The result tells the GUI what to do with the page: 0 answered, 1 a download is running, 6 an
// action that names no configured directory, 7 no network, 11 an empty action or no page to fill.
TEST_F(BroadSoftModelTest, PageRequestResults) {
    configParser_SetConfigInt("BsftGroup", 1);
    // Switched off before the model is created, so the list is still unloaded when the first page
    // is asked for.
    host::device::SetNetworkReady(false);
    ContactBroadSoftListData page;
    EXPECT_EQ(7, Page("broadsoft_phonebook_1", 0, 10, page));
    // The refusal leaves the list ready and not failed, so the same request can start the download
    // once the network is back.
    EXPECT_EQ(CContactBroadSoftModel::LIST_READY, Model()->MyFindItemData(kBase + "Group")->m_nStatus);
    host::device::SetNetworkReady(true);
    host::download::Push({0, 0, "", "<Group><entry><lastName>g</lastName></entry></Group>", ""});
    EXPECT_EQ(1, Page("broadsoft_phonebook_1", 0, 10, page));
    // Asking again while the download runs gives 1 again and must not start another; the single
    // GET counted below shows it.
    EXPECT_EQ(1, Page("broadsoft_phonebook_1", 0, 10, page));
    host::RunUntilIdle();
    EXPECT_EQ(1, host::testkit::CountSeen("http GET *"));
    EXPECT_EQ(0, Page("broadsoft_phonebook_1", 0, 10, page));
    EXPECT_EQ(1u, page.m_list.size());
    EXPECT_EQ(6, Page("broadsoft_phonebook", 0, 10, page));
    EXPECT_EQ(6, Page("broadsoft_phonebook_7", 0, 10, page));
    EXPECT_EQ(11, Page("", 0, 10, page));
    ContactBroadSoftItemData criteria;
    EXPECT_EQ(11, Model()->GetContactListByClickAction(nullptr, "broadsoft_phonebook_1", criteria, false, false));
    // Searches are refused until the server search exists: 0, the page untouched.
    page = ContactBroadSoftListData();
    EXPECT_EQ(0, Page("broadsoft_phonebook_1", 0, 10, page, true));
    EXPECT_EQ(0, Page("broadsoft_phonebook_0", 0, 10, page, true));
    EXPECT_TRUE(page.m_list.empty());
    EXPECT_EQ(0, page.m_nTotalCount);
}

}  // namespace
