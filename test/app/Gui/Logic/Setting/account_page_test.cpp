// The account page: fields to keys and the account file, the announcement,
// the fallback reads, refused indexes, the password and a failed save.
#include <functional>

#include "AccountController.h"
#include "plat/plat_fs.h"
#include "setting_call_support.h"

using namespace NS_SETTING;
using host::testkit::CountSeen;
using host::testkit::Transcript;

namespace {

// Saves and reads account 2 through the page controller and compares the result with the account
// file and the logged events. A test usually reads the present data, changes one field, saves it
// and looks at the file, the announcement and a second read. An announcement is a broadcast
// followed by a notify, so one effective save counts as 2 and a save without a change as 0. The
// remaining tests cover where missing values are read from, refused indexes, the hidden password
// and a save that fails.
class AccountPageTest : public settest::CallPagesTest {
protected:
    CAccountController* Page() { return CAccountController::GetInstance(); }
    // A refused read is recorded as a failure and returns default data, so the calling test goes
    // on.
    AccountDetailData Read(const std::string& action = "account_2") {
        AccountDetailData d;
        EXPECT_TRUE(Page()->GetAccountByClickAction(&d, action));
        return d;
    }
    // Adds broadcasts and notifies, which makes 2 the number for a single announcement.
    static int Announced(uint64_t mark, int account = 2) {
        std::string l = std::to_string(account);
        return CountSeen("broadcast * 0x10007 * w=3 l=" + l, mark) + CountSeen("notify 0x10007 * w=3 l=" + l, mark);
    }
};

struct Storage {
    const char* section;  // of the account file
    const char* key;
};

// Field -> where the account file holds it; the bools stored as 0 or 1.
struct FieldRow {
    const char* name;
    // Changes one field of data just read, so the other fields are saved back with their present
    // values.
    std::function<void(AccountDetailData&)> edit;
    Storage where;
    const char* stored;
};

// The order fixes the positions in Snapshot(). A place that is missing here would not be compared,
// so a new field needs an entry both here and in the rows of the test below.
const Storage kAll[] = {{"account", "Label"},          {"account", "DisplayName"},     {"account", "RegisterName"},
                        {"account", "UserName"},       {"account", "Password"},        {"outboundProxy1", "server"},
                        {"sipserver1", "server"},      {"sipserver2", "server"},       {"account", "StunServerHost"},
                        {"account", "AutoAnswerSwitch"}, {"account", "Enable"},        {"account", "OutboundSwitch"},
                        {"account", "StunSwitch"}};

std::vector<std::string> Snapshot() {
    std::vector<std::string> v;
    for (const Storage& s : kAll) v.push_back(settest::FileText(settest::kAccount2File, s.section, s.key));
    return v;
}

TEST_F(AccountPageTest, EachFieldWritesItsPlaceAndAnnouncesOnce) {
    const FieldRow rows[] = {
        {"label", [](AccountDetailData& d) { d.m_strLabel = "Desk"; }, {"account", "Label"}, "Desk"},
        {"display", [](AccountDetailData& d) { d.m_strDisplayName = "Carol C"; }, {"account", "DisplayName"}, "Carol C"},
        {"register", [](AccountDetailData& d) { d.m_strRegisterName = "c2"; }, {"account", "RegisterName"}, "c2"},
        {"user", [](AccountDetailData& d) { d.m_strUserName = "carol2"; }, {"account", "UserName"}, "carol2"},
        {"password", [](AccountDetailData& d) { d.m_strPassword = "Tr0ub4dor&3"; }, {"account", "Password"},
         "Tr0ub4dor&3"},
        {"proxy", [](AccountDetailData& d) { d.m_strOutboundProxy = "proxy.test"; }, {"outboundProxy1", "server"},
         "proxy.test"},
        {"server1", [](AccountDetailData& d) { d.m_strSipServer1 = "pbx2.test"; }, {"sipserver1", "server"},
         "pbx2.test"},
        {"server2", [](AccountDetailData& d) { d.m_strSipServer2 = "pbx3.test"; }, {"sipserver2", "server"},
         "pbx3.test"},
        {"stun", [](AccountDetailData& d) { d.m_strStunServer = "stun.test"; }, {"account", "StunServerHost"},
         "stun.test"},
        {"autoanswer", [](AccountDetailData& d) { d.m_bAutoAnswer = true; }, {"account", "AutoAnswerSwitch"}, "1"},
        {"enable", [](AccountDetailData& d) { d.m_bEnabled = false; }, {"account", "Enable"}, "0"},
        {"proxyon", [](AccountDetailData& d) { d.m_bOutboundProxyOn = true; }, {"account", "OutboundSwitch"}, "1"},
        {"stunon", [](AccountDetailData& d) { d.m_bStunOn = true; }, {"account", "StunSwitch"}, "1"},
    };
    // Every place written once, so the snapshot compares like with like.
    Page()->SetAccountByClickAction("account_2", Read());
    for (const FieldRow& row : rows) {
        // Read again for each row, because the edits of earlier rows stay in the file.
        AccountDetailData d = Read();
        row.edit(d);
        std::vector<std::string> before = Snapshot();
        uint64_t mark = host::Mark();
        Page()->SetAccountByClickAction("account_2", d);
        std::vector<std::string> after = Snapshot();
        for (size_t i = 0; i < before.size(); ++i) {
            // Wrapped in std::string because comparing two const char* would compare addresses and
            // not the text.
            bool mine = std::string(kAll[i].section) == row.where.section && std::string(kAll[i].key) == row.where.key;
            if (mine)
                EXPECT_EQ(row.stored, after[i]) << row.name;
            else
                EXPECT_EQ(before[i], after[i]) << row.name << ": " << kAll[i].section << " " << kAll[i].key;
        }
        EXPECT_TRUE(host::testkit::SeenInOrder({"broadcast * 0x10007 * w=3 l=2", "notify 0x10007 * w=3 l=2"}, mark))
            << row.name << Transcript(mark);
        EXPECT_EQ(2, Announced(mark)) << row.name;
        // Closes the circle: what was saved has to come back equal in every field the comparison
        // covers.
        EXPECT_TRUE(Read() == d) << row.name;

        // The same data saved again changes nothing, so there must be no announcement and no file
        // put in place by a rename.
        mark = host::Mark();
        Page()->SetAccountByClickAction("account_2", d);
        EXPECT_EQ(0, Announced(mark)) << row.name;
        EXPECT_EQ(0, CountSeen("file rename *", mark)) << row.name;
    }
}

TEST_F(AccountPageTest, FallbackReadsAndStrictSwitches) {
    // Servers only in keys: the keys show, even with a proxy in the file.
    WriteFile(settest::kAccount2File,
              "[account]\nEnable=2\nUserName=carol\nSIPServerHost=keys.test\nOutboundProxy=keyproxy.test\n"
              "[outboundProxy1]\nserver=fileproxy.test\n[sipserver1]\nserver=\n");
    // sipserver1 is there but empty, so no server is set in the sections. The older keys then
    // supply the server and also the proxy, which hides fileproxy.test. Enable=2 reads as off,
    // since just 1 means on.
    AccountDetailData d = Read();
    EXPECT_EQ("keys.test", d.m_strSipServer1);
    EXPECT_EQ("keyproxy.test", d.m_strOutboundProxy);
    EXPECT_EQ("", d.m_strSipServer2);
    EXPECT_FALSE(d.m_bEnabled);

    // Saved unchanged: the key values move into the file and are read from there.
    Page()->SetAccountByClickAction("account_2", d);
    EXPECT_EQ("keys.test", settest::FileText(settest::kAccount2File, "sipserver1", "server"));
    EXPECT_EQ("keyproxy.test", settest::FileText(settest::kAccount2File, "outboundProxy1", "server"));
    EXPECT_EQ("0", settest::FileText(settest::kAccount2File, "account", "Enable"));
    // Once the section holds a server, the setting is no longer asked.
    hostcfg::Set(settest::Acct("AccountSIPServerHost"), "ignored.test");
    EXPECT_EQ("keys.test", Read().m_strSipServer1);

    // Only sipserver2: the proxy from the file, server 1 empty.
    WriteFile(settest::kAccount2File,
              "[account]\nSIPServerHost=keys.test\nOutboundProxy=keyproxy.test\n[outboundProxy1]\nserver=fileproxy.test\n"
              "[sipserver2]\nserver=two.test\n");
    // A single filled server section is enough to switch to the sections altogether: server 1
    // stays empty and does not fall back to keys.test, and the proxy is fileproxy.test.
    d = Read();
    EXPECT_EQ("", d.m_strSipServer1);
    EXPECT_EQ("two.test", d.m_strSipServer2);
    EXPECT_EQ("fileproxy.test", d.m_strOutboundProxy);

    // No file at all: empty texts, switches off.
    d = Read("account_4");
    EXPECT_TRUE(d == AccountDetailData());
}

TEST_F(AccountPageTest, IndexesOutsideTheAccountsAreRefused) {
    uint64_t mark = host::Mark();
    AccountDetailData d;
    d.m_strLabel = "Stray";
    // Past the last account, negative, a wrong prefix, empty, not a number, and too large for an
    // index. Reading must answer false and saving must do nothing.
    for (const char* action : {"account_6", "account_-1", "line_2", "", "account_x", "account_99999999999"}) {
        EXPECT_FALSE(Page()->GetAccountByClickAction(&d, action)) << action;
        Page()->SetAccountByClickAction(action, d);
    }
    EXPECT_FALSE(Page()->GetAccountByClickAction(nullptr, "account_2"));
    // Shows that the refused save did not create a file for a seventh account.
    EXPECT_FALSE(plat_fs::Exists("/config/user/voip/sipAccount6.cfg"));
    EXPECT_EQ(0, CountSeen("config *", mark) + CountSeen("ini *", mark) + CountSeen("broadcast *", mark))
        << Transcript(mark);
}

TEST_F(AccountPageTest, PasswordNeverShown) {
    AccountDetailData d = Read();
    d.m_strPassword = "Zq9-unseen-Pw";
    uint64_t mark = host::Mark();
    Page()->SetAccountByClickAction("account_2", d);
    // The page itself still returns the real password; hiding it concerns the log alone.
    EXPECT_EQ("Zq9-unseen-Pw", Read().m_strPassword);
    EXPECT_EQ(2, Announced(mark));
    EXPECT_EQ(std::string::npos, Transcript().find("Zq9-unseen-Pw"));
    // Looks at the events from the very start, one by one, in addition to the joined transcript
    // above.
    for (const host::Event& e : host::EventsSince(0)) EXPECT_EQ(std::string::npos, e.Render().find("Zq9-unseen-Pw"));
    // Proves that the password did reach its setting, so the two searches above did not pass
    // merely because nothing was logged.
    EXPECT_EQ(1, CountSeen("config AccountPassword@2=*** changed=1", mark));
}

TEST_F(AccountPageTest, FailedSaveKeepsTheFileAndAnnouncesNothing) {
    AccountDetailData d = Read();
    // Saved once first, so that the file already has the form the page writes and the comparison
    // below shows the failed save alone.
    Page()->SetAccountByClickAction("account_2", d);
    std::string before = ReadFile(settest::kAccount2File);
    d.m_strSipServer1 = "moved.test";
    // The new content takes its place by a rename, so failing that step leaves the old file whole.
    hostfs::FailNext(hostfs::Fault::Rename, "sipAccount2");
    uint64_t mark = host::Mark();
    Page()->SetAccountByClickAction("account_2", d);
    EXPECT_EQ(before, ReadFile(settest::kAccount2File));
    EXPECT_EQ(0, Announced(mark)) << Transcript(mark);
    // The next read gives the old server, so the page keeps no copy of the data it could not save.
    EXPECT_EQ("pbx.test", Read().m_strSipServer1);
}

}  // namespace
