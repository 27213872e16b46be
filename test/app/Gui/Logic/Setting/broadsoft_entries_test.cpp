// The BroadSoft server entries: the two models over the configuration store,
// the directory page over the real BroadSoft phonebook model, the call-log
// page over the GUI call log.
#include <functional>
#include <string>
#include <vector>

#include "BroadSoftEntryControllers.h"
#include "Directory/ContactBroadSoftModel.h"
#include "config/config_parser.h"
#include "host/device_state.h"
#include "host/gui_state.h"
#include "setting_test_support.h"

using host::testkit::CountSeen;
using host::testkit::SeenInOrder;
using host::testkit::Transcript;
using namespace NS_SETTING;

namespace {

// Drives BroadSoft server entries through the models and the pages and checks what reaches the
// store, the listeners and the log. The two models write configuration keys and send one
// notification per field, even for an unchanged record. The page routes turn an action such as
// item_1 into an index and hand the record to the phonebook model or the GUI call log, without a
// notification. Entry puts a tag into its values so that one found in the wrong place can be told
// apart. Transcripts are searched to show that passwords stay out of the log.
BroadSoftDirectoryData Entry(const std::string& tag) {
    BroadSoftDirectoryData d;
    d.m_strDisplayName = "Name " + tag;
    d.m_strServer = "xsi-" + tag + ".test";
    d.m_strPort = "8443";
    d.m_strUserName = "user-" + tag;
    d.m_strPassword = "Bs-secret-" + tag;
    return d;
}

// The order is a contract: index f here has to match the key names and the notification ids in the
// model test, with the password last at 4.
std::vector<std::string> Fields(const BroadSoftDirectoryData& d) {
    return {d.m_strDisplayName, d.m_strServer, d.m_strPort, d.m_strUserName, d.m_strPassword};
}

class BroadSoftEntriesTest : public settest::SettingTest {
protected:
    // The instances outlive a test body. Without the release, records edited by one test would
    // still be there for the next.
    void TearDown() override {
        CBroadSoftDirectoryController::ReleaseInstance();
        CBroadSoftCallLogController::ReleaseInstance();
        NS_DIRECTORY::CContactBroadSoftModel::ReleaseInstance();
        settest::SettingTest::TearDown();
    }

    // Account 0's XSI interface with the group and enterprise directories:
    // "All Contact", "Group", "Enterprise".
    static void ThreePhonebooks() {
        host::device::SetNetworkReady(false);
        const char* const keys[][2] = {{"AccountBroadsoftXSIServerType", "http"},
                                       {"AccountBroadsoftXSIHostAddr", "xsi.test"},
                                       {"AccountBroadsoftXSIUserID", "u0"},
                                       {"AccountBroadsoftXSIPassword", "xsi-pw0"}};
        for (const auto& k : keys)
            configParser_SetConfigString(configParser_GetAccountConfigName(k[0], 0).c_str(), k[1]);
        // The group and enterprise switches add two phonebooks to All Contact, which gives the
        // three entries, indexes 0 to 2, that the directory test counts on.
        configParser_SetConfigInt("BSFTActive", 1);
        configParser_SetConfigInt("BsftGroup", 1);
        configParser_SetConfigInt("BsftEnterprise", 1);
    }
};

// One table over both models: prefix, first notification id, setter, getter.
struct ModelCase {
    // Keys are built from prefix, entry index and field name, for example Account2Server.
    const char* prefix;
    // Five ids, one per field, in the order of Fields.
    std::vector<std::string> ids;
    // The two functions hide the different method names of the models, so one loop can run both.
    std::function<void(int, const BroadSoftDirectoryData&)> set;
    std::function<bool(BroadSoftDirectoryData*, int)> get;
};

// The notifications of these ids with entry 2.
int Told(const std::vector<std::string>& ids, uint64_t mark) {
    // The pattern demands l=2, so notifications for other entries do not count. One complete save
    // adds up to 5.
    int n = 0;
    for (const std::string& id : ids) n += CountSeen("notify " + id + " * l=2 *", mark);
    return n;
}

TEST_F(BroadSoftEntriesTest, ModelsWriteEveryFieldAndTellEveryTime) {
    CBroadSoftDirectoryController* dir = CBroadSoftDirectoryController::GetInstance();
    CBroadSoftCallLogModel callLog;
    const ModelCase cases[] = {
        {"Account", {"0x4BE", "0x4BF", "0x4C0", "0x4C1", "0x4C2"},
         [dir](int i, const BroadSoftDirectoryData& d) { dir->SetBroadSoftDataByAccountId(i, d); },
         [dir](BroadSoftDirectoryData* d, int i) { return dir->GetBroadSoftDataByAccountId(d, i); }},
        {"CallLog", {"0x4D1", "0x4D2", "0x4D3", "0x4D4", "0x4D5"},
         [&callLog](int i, const BroadSoftDirectoryData& d) { callLog.SetBroadSoftDataById(i, d); },
         [&callLog](BroadSoftDirectoryData* d, int i) { return callLog.GetBroadSoftDataById(d, i); }},
    };
    const char* const names[] = {"DisplayName", "Server", "Port", "UserName", "Password"};
    for (const ModelCase& c : cases) {
        const std::string prefix = c.prefix;
        BroadSoftDirectoryData want = Entry(prefix);
        uint64_t mark = host::Mark();
        c.set(2, want);
        std::vector<std::string> values = Fields(want), told;
        for (int f = 0; f < 5; ++f) {
            EXPECT_EQ(values[f], hostcfg::GetString(prefix + "2" + names[f])) << prefix << names[f];
            // The notification carries the entry index in l and the value with its terminator as
            // text; the password, field 4, must show as asterisks. For Account and field 1 that is
            // 0x4BF with xsi-Account.test.
            told.push_back("notify " + c.ids[f] + " * flag=0 w=0 l=2 text=\"" +
                           (f == 4 ? std::string("***") : values[f]) + "\\0\"");
        }
        // The ordered match proves that the five arrive in field order, the count that there is no
        // extra one.
        EXPECT_TRUE(SeenInOrder(told, mark)) << Transcript(mark);
        EXPECT_EQ(5, Told(c.ids, mark)) << Transcript(mark);
        // The other model's keys stay as they were.
        const std::string other = prefix == "Account" ? "CallLog" : "Account";
        EXPECT_NE(values[1], hostcfg::GetString(other + "2Server"));

        BroadSoftDirectoryData got;
        ASSERT_TRUE(c.get(&got, 2)) << prefix;
        EXPECT_EQ(values, Fields(got));
        // Index 5 is the last one accepted. The record still holds entry 2 from the read before,
        // so empty fields show that the getter overwrites old values.
        EXPECT_TRUE(c.get(&got, 5));
        EXPECT_EQ(std::vector<std::string>(5, ""), Fields(got)) << "unset keys read empty";

        // The same record again is told again.
        mark = host::Mark();
        c.set(2, want);
        EXPECT_EQ(5, Told(c.ids, mark)) << Transcript(mark);

        // Just outside the accepted indexes nothing is stored, nobody is told and the getter
        // reports false.
        for (int bad : {-1, 6}) {
            mark = host::Mark();
            c.set(bad, Entry("bad"));
            EXPECT_EQ(0, CountSeen("notify *", mark)) << bad;
            EXPECT_EQ("", hostcfg::GetString(prefix + std::to_string(bad) + "Server"));
            EXPECT_FALSE(c.get(&got, bad)) << bad;
        }
        EXPECT_FALSE(c.get(nullptr, 2));
        EXPECT_EQ(std::string::npos, Transcript().find(want.m_strPassword)) << prefix;
    }
}

TEST_F(BroadSoftEntriesTest, DirectoryEditKeepsThePhonebooksUrl) {
    ThreePhonebooks();
    NS_DIRECTORY::CContactBroadSoftModel* model = NS_DIRECTORY::CContactBroadSoftModel::GetInstance();
    ASSERT_EQ(3, model->GetTotalConfigurableItemCount());
    // Copied before the edit, because the edit works on the model's own record.
    const std::string url = model->GetConfigDataByIndex(1)->m_strUrl;
    ASSERT_NE("", url);
    const std::string enterprise = model->GetConfigDataByIndex(2)->m_strDisplayName;

    CBroadSoftDirectoryController* page = CBroadSoftDirectoryController::GetInstance();
    uint64_t mark = host::Mark();
    BroadSoftDirectoryData edit = Entry("dir");
    // This addresses index 1, the group phonebook. The edit replaces the five fields but must keep
    // the URL, since the model also finds records by it: the lookup by URL below has to return the
    // same object.
    page->SetBroadSoftDataByClickAction("item_1", edit);
    EXPECT_EQ(0, CountSeen("notify *", mark)) << Transcript(mark);

    BroadSoftDirectoryData got;
    ASSERT_TRUE(page->GetBroadSoftDataByClickAction(&got, "item_1"));
    EXPECT_EQ(Fields(edit), Fields(got));
    EXPECT_EQ(url, model->GetConfigDataByIndex(1)->m_strUrl);
    EXPECT_EQ(model->GetConfigDataByIndex(1), model->GetConfigDataByUrl(url));
    EXPECT_EQ(url, model->GetCofigUrl("broadsoft_phonebook_1"));
    EXPECT_EQ("Name dir", model->GetConfiguredItemName(1));
    EXPECT_EQ(enterprise, model->GetConfiguredItemName(2));

    // No index, or one beyond the list: nothing changes, the getter says no.
    for (const char* action : {"", "item_", "account_1", "item_3", "item_-1"}) {
        // account_1 has a usable number behind the wrong prefix. If the prefix went unchecked, the
        // record would overwrite item 1 and the name check after the loop would fail.
        page->SetBroadSoftDataByClickAction(action, Entry("x"));
        EXPECT_FALSE(page->GetBroadSoftDataByClickAction(&got, action)) << action;
    }
    EXPECT_EQ(3, model->GetTotalConfigurableItemCount());
    EXPECT_EQ("Name dir", model->GetConfigDataByIndex(1)->m_strDisplayName);
    EXPECT_EQ(enterprise, model->GetConfigDataByIndex(2)->m_strDisplayName);
    EXPECT_FALSE(page->GetBroadSoftDataByClickAction(nullptr, "item_1"));
    EXPECT_EQ(std::string::npos, Transcript().find(edit.m_strPassword));
}

TEST_F(BroadSoftEntriesTest, CallLogPageGoesThroughTheCallLog) {
    host::gui::state().bsCallLogLists[0] = {"Missed", "s", "80", "u", "Cl-secret-0", "missed-url"};
    CBroadSoftCallLogController* page = CBroadSoftCallLogController::GetInstance();
    BroadSoftDirectoryData got;
    ASSERT_TRUE(page->GetCallLogByClickAction(&got, "item_0"));
    EXPECT_EQ((std::vector<std::string>{"Missed", "s", "80", "u", "Cl-secret-0"}), Fields(got));
    EXPECT_FALSE(page->GetCallLogById(&got, 1));
    EXPECT_FALSE(page->GetCallLogById(nullptr, 0));

    uint64_t mark = host::Mark();
    BroadSoftDirectoryData edit = Entry("log");
    page->SetCallLogByClickAction(edit, "item_0");
    // The index goes on unchecked; the call log keeps only what it has.
    page->SetCallLogById(edit, 7);
    page->SetCallLogByClickAction(edit, "");
    page->SetCallLogByClickAction(edit, "line_0");
    // Two calls arrive, for index 0 and index 7. The empty action and line_0 yield no index and
    // stop in the page.
    EXPECT_EQ(2, CountSeen("gui CBSCallLogModel::SetConfigDataByIndex *", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("gui CBSCallLogModel::SetConfigDataByIndex index=7 *", mark));
    EXPECT_EQ(0, CountSeen("notify *", mark));
    ASSERT_TRUE(page->GetCallLogById(&got, 0));
    EXPECT_EQ(Fields(edit), Fields(got));
    // The save to index 7 must not have created an entry.
    EXPECT_EQ(1u, host::gui::state().bsCallLogLists.size());
    EXPECT_EQ(std::string::npos, Transcript().find(edit.m_strPassword));
    EXPECT_EQ(std::string::npos, Transcript().find("Cl-secret-0"));
}

}  // namespace
