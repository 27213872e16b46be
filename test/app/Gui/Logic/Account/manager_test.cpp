// The account manager: loading, the default account over registration
// reports, network changes, reloads, voice mail, the state file and the
// look-ups other libraries use.
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "AccountManager.h"
#include "account_api.h"
#include "account_test_support.h"
#include "config/config_parser.h"
#include "config/hostcfg.h"
#include "host/device_state.h"
#include "host/host.h"
#include "msgdefs/msgdefs.h"
#include "msgdefs/sip_records.h"
#include "rir/rir_registry.h"

using accounttest::AccountTest;
using accounttest::SignalsAre;
using accounttest::kDefaultChanged;
using accounttest::kFailed;
using accounttest::kLineLost;
using accounttest::kLogOn;
using host::testkit::CountSeen;

namespace {

// Shared fixture of the tests below. A test writes account files and settings first, calls Init to
// load them, then feeds messages to the manager and compares what it answers, logs and notifies.
// Files written after Init take effect through a configuration change message or a full reload.
class AccountManagerTest : public AccountTest {
protected:
    CAccountManager* M() { return CAccountManager::GetInstance(); }

    // InitializeObject loads the accounts and queues messages such as the register requests.
    // Running until idle delivers them here, so a mark taken after Init does not count traffic of
    // the loading itself.
    void Init() {
        M()->InitializeObject();
        host::RunUntilIdle();
    }
    // The file holds the event URLs too: they are set again over it.
    void Preferred(int id) {
        // The tests call this before Init. The id is a preference, not the current default: an
        // account becomes the default when it has registered.
        WriteFile("/config/user/user.ini", "[Account]\nnDefaultAccount=" + std::to_string(id) + "\n");
        autest::RouteEvents();
    }

    // A registration report of the SIP stack.
    void Report(int id, int state, const std::string& text = "") {
        // The size is that of the text without its terminating NUL, so the receiver has to respect
        // the size. An empty text is sent as a null pointer with size 0, the form of a report
        // without details.
        host::Post("app_Dalmor", BROAD_MSG_LINE_STATE, RIR_WPARAM_OF(id), state, text.empty() ? nullptr : text.data(),
                   (int)text.size(), "sip");
        host::RunUntilIdle();
    }
    // Reads through the flat API, so the look-up rules apply: an id that is not loaded, or a
    // direct-IP account hidden by its switch, gives -1 and not a state.
    int State(int id) { return acc_GetState(id); }
    // With false the list also holds the analogue line -2 and direct-IP accounts, even those the
    // look-ups hide. The ids keep the order of the list, so comparing with a vector checks the
    // sorting as well.
    std::vector<int> Ids() {
        std::list<CAccount> all;
        M()->GetAccountList(all, false);
        std::vector<int> ids;
        for (const CAccount& a : all) ids.push_back(a.GetAccountId());
        return ids;
    }
};

// Message words wider than an int exist only where the words have 64 bits
// (the host); on the phone's 32-bit words those cases cannot arise.
constexpr bool kWordsWiderThanInt = sizeof(LPARAM) > sizeof(int);
// Builds a word whose low 32 bits are a plausible value: AboveInt(2) is 4294967298, which becomes
// 2 when narrowed to an int. A handler that narrows before it checks the range would then act on
// account 2 or on state 2. Callers test kWordsWiderThanInt first, because in a 32-bit word the
// upper part is lost.
LPARAM AboveInt(unsigned low) { return (LPARAM)((1ULL << 32) + low); }

}  // namespace

// ---- loading ---------------------------------------------------------------

TEST_F(AccountManagerTest, TakesAtMostSevenAccountsInTheOrderOfTheSearch) {
    // Eleven files come in the order 0, 1, 10, 2, 3 and so on. Id 10 is rejected without using up
    // one of the seven places, so the list is full after id 6.
    for (int id = 0; id <= 10; ++id) WriteEnabled(id, "10" + std::to_string(id), "pbx");
    Init();
    // Sorted by name, sipAccount10.cfg comes second: loaded, too large, not counted.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6}), Ids());
    EXPECT_SEEN("log 11 6 \"[Account] Ignore the account. Id[10]\"");
    // Id 7 is as much out of range as 10, but the search ends once seven accounts are loaded and
    // does not reach its file. The missing log line is what shows this.
    EXPECT_NOT_SEEN("log 11 6 \"[Account] Ignore the account. Id[7]\"");
    EXPECT_SEEN("log 11 6 \"Account List Size(7)\"");
    // Each loaded account is announced with its loaded state, then asked to register.
    EXPECT_SEEN_IN_ORDER("notify 0x849 ACCOUNT_STATUS_CHANGED flag=1 w=0 l=4",
                         "notify 0x849 ACCOUNT_STATUS_CHANGED flag=1 w=1 l=4",
                         "notify 0x849 ACCOUNT_STATUS_CHANGED flag=1 w=6 l=4",
                         "post app_Dalmor->app_sipClient0 0x40002 SIP_MSG_REFRESH_REGISTER w=0 l=0",
                         "post app_Dalmor->app_sipClient5 0x40002 SIP_MSG_REFRESH_REGISTER w=5 l=0");
    EXPECT_EQ(6, CountSeen("post app_Dalmor->* 0x40002 *")) << "app_sipClient6 does not exist";
    EXPECT_SEEN("device backlight_RegisterEvent type=2 on=1");
}

TEST_F(AccountManagerTest, OnlyPlainDecimalFileNamesNameAnAccount) {
    // Id 3 is left out on purpose. Six accounts leave one of the seven places free, so a wrongly
    // accepted name would show up in the list and not be hidden by the limit.
    for (int id : {0, 1, 2, 4, 5, 6}) WriteEnabled(id, "10" + std::to_string(id), "pbx");
    // Read as numbers, 03 and 00 would give the ids 3 and 0. The first would add an account, the
    // second would compete with the real account 0, which is why the path of account 0 is checked
    // below.
    for (const char* name : {"sipAccount03.cfg", "sipAccount00.cfg", "sipAccount3_old.cfg", "sipAccountX.cfg"})
        WriteFile(std::string("/config/user/voip/") + name, "[account]\nEnable=1\nUserName=103\n");
    Init();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 4, 5, 6}), Ids()) << "sipAccount03.cfg is not account 3";
    EXPECT_EQ(AccountFile(0), M()->GetAccountByAccountId(0)->GetConfigPath());
    // These names are dropped before an id is taken from them, unlike sipAccount10.cfg, whose id
    // is read and then logged as ignored.
    EXPECT_NOT_SEEN("log 11 6 \"[Account] Ignore the account.*");
}

TEST_F(AccountManagerTest, AFileTheSearchSkipsCausesNothing) {
    // Each skipped file would be switched off and would start the call-centre
    // synchronisation if it were loaded.
    hostcfg::Set("CorrectAccount", 1);
    hostcfg::Set("BSFTActive", 1);
    // Enabled but without a user name: the combination that the settings above would act on.
    // Server type and ACD are set too, so one text can provoke both side effects.
    const std::string unnamed = "Enable=1\nSIPServerType=2\nEnableACD=1\n";
    WriteEnabled(0, "100", "pbx");
    WriteAccount(2, unnamed + "DirectIP=1\n");  // direct IP while direct IP calls are off
    for (int id : {7, 10}) {                   // outside 0 to 6: only the store holds their settings
        WriteAccount(id, unnamed);
        hostcfg::Set(configParser_GetAccountConfigName("AccountEnable", id), 1);
        hostcfg::Set(configParser_GetAccountConfigName("AccountSIPServerType", id), 2);
        hostcfg::Set(configParser_GetAccountConfigName("AccountEnableACD", id), 1);
    }
    Init();
    EXPECT_EQ((std::vector<int>{0}), Ids());
    EXPECT_SEEN("log 11 6 \"[Account] Ignore the account. Id[7]\"");
    EXPECT_SEEN("log 11 6 \"[Account] Ignore the account. Id[10]\"");
    // Switching an account off would write its enable key and broadcast a configuration change.
    // The pattern covers writes for any id, so the checks also hold for account 2 and for the ids
    // outside the range.
    EXPECT_NOT_SEEN("config AccountEnable@*");
    EXPECT_NOT_SEEN("broadcast * 0x10007 *");
    EXPECT_NOT_SEEN("gui ACD_Sync_On*");
    EXPECT_EQ(1, hostcfg::GetInt("AccountEnable@2"));
}

TEST_F(AccountManagerTest, WithoutAccountFilesThePhoneRunsWithoutAccounts) {
    Init();
    EXPECT_SEEN("log warning 4 \"*Can't find any account file, please check it!\"");
    EXPECT_TRUE(Ids().empty());
    EXPECT_EQ(-1, acc_GetState(0));
    EXPECT_EQ(nullptr, M()->GetDefaultAccount());
    EXPECT_EQ(nullptr, M()->GetUsableAccount(false));
    uint64_t mark = host::Mark();
    Report(0, LS_REGISTERED);
    // A value of -1 alone could be mistaken for a request nobody handled. Checking answered as
    // well shows that the manager replies even when its list is empty.
    host::SendResult r = host::Send("app_Dalmor", PHONE_MSG_GET_ACCOUNT_STATE, 0, 0);
    EXPECT_TRUE(r.answered);
    EXPECT_EQ(-1, r.value);
    EXPECT_TRUE(SignalsAre(mark, {}));
}

TEST_F(AccountManagerTest, DirectIpAccountsFollowTheDirectIpSwitch) {
    WriteEnabled(0, "100", "pbx");
    WriteAccount(2, "Enable=1\nDirectIP=1\n");
    Init();
    EXPECT_EQ((std::vector<int>{0}), Ids()) << "not loaded while direct IP calls are off";

    // A configuration change of its id loads it, but look-ups hide it.
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, ST_ACCOUNT, 2);
    host::RunUntilIdle();
    // Ids reads the raw list while the next checks go through look-ups. The account is therefore
    // loaded, and it is the look-ups that filter it by the direct IP switch.
    EXPECT_EQ((std::vector<int>{0, 2}), Ids());
    EXPECT_EQ(nullptr, M()->GetAccountByAccountId(2));
    EXPECT_EQ(nullptr, M()->GetDirectIPAccount());
    EXPECT_EQ(-1, acc_GetState(2));

    // No reload follows this change. The account already in the list becomes visible at once, so
    // the look-ups must read the switch when they are called and not keep the value from loading
    // time.
    hostcfg::Set("EnableDirectIPCall", 1);
    ASSERT_NE(nullptr, M()->GetAccountByAccountId(2));
    EXPECT_EQ(M()->GetAccountByAccountId(2), M()->GetDirectIPAccount());
    EXPECT_EQ(LS_REGISTERED, acc_GetState(2)) << "direct IP counts as registered when loaded";
    // True counts SIP accounts alone, which leaves account 0. False adds the direct-IP account and
    // gives 2.
    EXPECT_EQ(1, M()->GetAccountNum(true));
    EXPECT_EQ(2, M()->GetAccountNum(false));
    EXPECT_EQ(0, M()->GetUsableAccountCount()) << "special accounts are not counted";
    EXPECT_NOT_SEEN("notify 0x849 * w=2 *");
}

// ---- the default account ---------------------------------------------------

namespace {

// The states are the LS_ values as plain numbers: 0 disabled, 2 registered, 3 registration failed,
// 4 registering, 5 default account. A report carries 0, 2 or 3 here; 4 comes from loading, and 5
// is given by the manager when it picks the default.
struct ReportStep {
    int id, state;
};
// One row of the table: the preferred id, the reports in order, the signals they must cause and
// the result. The signals are compared as SignalsAre does it, so the place of an action-URL line
// among the notifications is not checked, only its order among the other URL lines. The last
// vector holds the final states of accounts 0 and 1.
struct DefaultScenario {
    const char* name;
    int preferred;
    std::vector<ReportStep> steps;
    std::vector<std::string> signals;
    int defaultId;  // -1: none
    std::vector<int> states;
};

// Test names and failure messages show the scenario by its name.
void PrintTo(const DefaultScenario& s, std::ostream* os) { *os << s.name; }

// Accounts 0 and 1, freshly loaded, then the reports of the SIP stack.
class DefaultAccountTest : public AccountManagerTest, public ::testing::WithParamInterface<DefaultScenario> {};

// In a state change, w is the account and l the state it leaves. First row: account 0 registers (4
// to 2) and, with no default yet, takes the role (2 to 5), giving l=4 and l=2. Preferred account 1
// registers (4 to 2), account 0 steps down (5 to 2) and account 1 takes over (2 to 5), giving l=4,
// l=5 and l=2. An account that is not preferred gets the role only while it is vacant, as the
// fourth row shows.
const DefaultScenario kDefaultScenarios[] = {
    {"PreferredRegistersAfterAnother", 1, {{0, 2}, {1, 2}},
     {kLogOn, "notify 0x849 * w=0 l=4", "notify 0x849 * w=0 l=2", kDefaultChanged,
      kLogOn, "notify 0x849 * w=1 l=4", "notify 0x849 * w=0 l=5", "notify 0x849 * w=1 l=2", kDefaultChanged},
     1, {2, 5}},
    {"PreferredFails", 1, {{1, 3}, {0, 2}},
     {kFailed, "notify 0x849 * w=1 l=4", kLineLost,
      kLogOn, "notify 0x849 * w=0 l=4", "notify 0x849 * w=0 l=2", kDefaultChanged},
     0, {5, 3}},
    {"DefaultReRegisters", 0, {{0, 2}, {0, 2}},
     {kLogOn, "notify 0x849 * w=0 l=4", "notify 0x849 * w=0 l=2", kDefaultChanged,
      "notify 0x849 * w=0 l=5", "notify 0x849 * w=0 l=2"},
     0, {5, 4}},
    {"DefaultFailsAndAnotherTakesOver", 0, {{0, 2}, {1, 2}, {0, 3}},
     {kLogOn, "notify 0x849 * w=0 l=4", "notify 0x849 * w=0 l=2", kDefaultChanged,
      kLogOn, "notify 0x849 * w=1 l=4",
      kFailed, "notify 0x849 * w=0 l=5", "notify 0x849 * w=1 l=2", kDefaultChanged, kLineLost},
     1, {3, 5}},
    {"PreferredComesBack", 0, {{1, 2}, {0, 2}},
     {kLogOn, "notify 0x849 * w=1 l=4", "notify 0x849 * w=1 l=2", kDefaultChanged,
      kLogOn, "notify 0x849 * w=0 l=4", "notify 0x849 * w=1 l=5", "notify 0x849 * w=0 l=2", kDefaultChanged},
     0, {5, 2}},
    {"OnlyUsableAccountLogsOff", 0, {{0, 2}, {0, 0}},
     {kLogOn, "notify 0x849 * w=0 l=4", "notify 0x849 * w=0 l=2", kDefaultChanged,
      "notify 0x849 * w=0 l=5", kDefaultChanged, kLineLost},
     -1, {0, 4}},
};

}  // namespace

TEST_P(DefaultAccountTest, OverRegistrationReports) {
    const DefaultScenario& s = GetParam();
    Preferred(s.preferred);
    WriteEnabled(0, "100", "pbx");
    WriteEnabled(1, "101", "pbx");
    Init();
    // Taken after Init, so the announcements made while loading are not counted. SignalsAre
    // demands an exact number of signals and would fail on them.
    uint64_t mark = host::Mark();
    for (const ReportStep& step : s.steps) Report(step.id, step.state);
    EXPECT_TRUE(SignalsAre(mark, s.signals));
    CAccount* def = M()->GetDefaultAccount();
    EXPECT_EQ(s.defaultId, def ? def->GetAccountId() : -1);
    // The id outlives the account object. In the one scenario that ends without a default the
    // preferred id is 0, and 0 is still answered although GetDefaultAccount returns null.
    EXPECT_EQ(s.defaultId < 0 ? 0 : s.defaultId, M()->GetDefaultAccountID());
    EXPECT_EQ(s.defaultId < 0 ? 0 : s.defaultId, acc_GetDefaultAccountID());
    EXPECT_EQ(s.states, (std::vector<int>{State(0), State(1)}));
}

// The scenario name becomes the last part of the test name, so one row can be run by a filter.
// Google Test requires these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scenarios, DefaultAccountTest, ::testing::ValuesIn(kDefaultScenarios),
                         [](const ::testing::TestParamInfo<DefaultScenario>& info) { return info.param.name; });

TEST_F(AccountManagerTest, NetworkLossAndReturn) {
    Preferred(0);
    WriteEnabled(0, "100", "pbx");
    WriteEnabled(1, "101", "pbx");
    WriteAccount(2, "Enable=1\nDirectIP=1\n");
    hostcfg::Set("EnableDirectIPCall", 1);
    Init();
    Report(0, LS_REGISTERED);
    Report(1, LS_REGISTERED);
    // The direct-IP account is loaded as registered too, but the count leaves it out. The 2 are
    // the SIP accounts 0 and 1.
    ASSERT_EQ(2, M()->GetUsableAccountCount());

    uint64_t mark = host::Mark();
    // The device state is changed before it is announced. The message only says that something
    // changed, so the handler has to find the new state already in place.
    host::device::SetNetworkReady(false);
    host::device::Announce(BROAD_MSG_NETWORK_CHANGED);
    host::RunUntilIdle();
    // The l values are the states being left: 5 for the default account 0 and 2 for account 1. The
    // direct-IP account also falls to 3 but sends no status change, and the network loss causes no
    // action-URL event.
    EXPECT_TRUE(SignalsAre(mark, {"notify 0x849 * w=0 l=5", "notify 0x849 * w=1 l=2", kDefaultChanged, kLineLost}));
    EXPECT_SEEN("device backlight_RegisterEvent type=2 on=1");
    EXPECT_EQ((std::vector<int>{3, 3, 3}), (std::vector<int>{State(0), State(1), State(2)}));
    EXPECT_EQ(nullptr, M()->GetDefaultAccount());
    EXPECT_EQ(0, M()->GetUsableAccountCount()) << "the count follows the state changes";

    // A report while the network is down reads as a failure.
    mark = host::Mark();
    Report(1, LS_REGISTERED);
    // Account 1 is already in state 3, so reading the report as a failure changes no state. That
    // leaves out the status change and the failure event, and only the line-lost notification
    // remains.
    EXPECT_TRUE(SignalsAre(mark, {kLineLost}));
    EXPECT_EQ(LS_REGISTER_FAILED, State(1));

    // Back: every SIP account re-registers, the direct-IP account is usable at once.
    mark = host::Mark();
    host::device::SetNetworkReady(true);
    host::device::Announce(BROAD_MSG_NETWORK_CHANGED);
    host::RunUntilIdle();
    EXPECT_SEEN_IN_ORDER("post app_Dalmor->app_sipClient0 0x40002 SIP_MSG_REFRESH_REGISTER w=0 l=0",
                         "post app_Dalmor->app_sipClient1 0x40002 SIP_MSG_REFRESH_REGISTER w=1 l=0");
    // Two requests for three accounts: the direct-IP account has no registration to refresh and
    // goes straight back to registered.
    EXPECT_EQ(2, CountSeen("post * 0x40002 *", mark));
    EXPECT_EQ(LS_REGISTERED, State(2));
    // The mark is from before the network came back, so this covers the whole return: the
    // direct-IP account changes to registered without a signal, and no default is chosen until a
    // report arrives.
    EXPECT_TRUE(SignalsAre(mark, {})) << "the reports choose the default again";
    Report(0, LS_REGISTERED);
    EXPECT_EQ(LS_DEFAULT_ACCOUNT, State(0));

    // With the cable out a report is a failure too.
    host::device::Announce(BROAD_MSG_CABLE_DISCONNECTED);
    host::RunUntilIdle();
    Report(1, LS_REGISTERED);
    EXPECT_EQ(LS_REGISTER_FAILED, State(1));
}

TEST_F(AccountManagerTest, ReloadingTheDefaultAccountDropsTheReference) {
    Preferred(0);
    WriteEnabled(0, "100", "pbx");
    WriteEnabled(1, "101", "pbx");
    Init();
    Report(0, LS_REGISTERED);
    Report(1, LS_REGISTERED);
    // Kept to compare the address after the reload. The manager hands out pointers into its own
    // list, so reloading has to update the element and not replace it.
    CAccount* held = M()->GetDefaultAccount();
    ASSERT_EQ(0, held->GetAccountId());

    // Twice in a row, as hot desking sends it.
    uint64_t mark = host::Mark();
    // The account has no label of its own, so GetLabel falls back to the display name. The new
    // value shows up only if the reload really read the settings again.
    hostcfg::Set("AccountDisplayName@0", "Alice");
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, ST_ACCOUNT, 0);
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, ST_ACCOUNT, 0);
    host::RunUntilIdle();
    EXPECT_EQ(2, CountSeen("log 11 6 \"LoadLineAccountById(0)\"", mark));
    // A reload announces the state just loaded, so l=4 stands here for the new state and not for
    // the one left. Losing the default through a reload sends no default-changed notification
    // either.
    EXPECT_TRUE(SignalsAre(mark, {"notify 0x849 * w=0 l=4", "notify 0x849 * w=0 l=4"}));
    EXPECT_EQ(2, CountSeen("post app_Dalmor->app_sipClient0 0x40002 *", mark));
    EXPECT_EQ(nullptr, M()->GetDefaultAccount());
    EXPECT_EQ(0, M()->GetDefaultAccountID()) << "the id is kept";
    EXPECT_EQ(1, M()->GetUsableAccount(false)->GetAccountId());
    EXPECT_EQ(1, M()->GetUsableAccountCount());
    EXPECT_EQ((std::vector<int>{0, 1}), Ids());
    CAccount* reloaded = M()->GetAccountBySIPName("100", "pbx");
    ASSERT_EQ(held, reloaded) << "reloaded in place";
    EXPECT_EQ(LS_REGISTERING, reloaded->GetAccountState());
    EXPECT_EQ("Alice", reloaded->GetLabel());

    // The next report applies the rule again.
    mark = host::Mark();
    Report(0, LS_REGISTERED);
    // Reloading put account 0 back to registering, so this counts as a fresh log-on and sends the
    // event again. As the preferred account it also regains the role, while account 1 stays at 2.
    EXPECT_TRUE(SignalsAre(mark, {kLogOn, "notify 0x849 * w=0 l=4", "notify 0x849 * w=0 l=2", kDefaultChanged}));
    EXPECT_EQ(reloaded, M()->GetDefaultAccount());
    EXPECT_EQ(LS_REGISTERED, State(1));

    // Erasing it or reloading everything drops it as well.
    EXPECT_TRUE(M()->EraseAccountById(0));
    EXPECT_EQ(nullptr, M()->GetDefaultAccount());
    EXPECT_FALSE(M()->EraseAccountById(0));
    // The preferred id is still 0, but that account is no longer in the list. The role is vacant,
    // so the report of account 1 is enough to make it the default.
    Report(1, LS_REGISTERED);
    EXPECT_EQ(1, M()->GetDefaultAccount()->GetAccountId());
    // Erasing took account 0 out of the list but left its file, so loading everything brings it
    // back. That is why the next report for id 0 finds an account.
    M()->LoadAllLineAccount();
    EXPECT_EQ(nullptr, M()->GetDefaultAccount());
    Report(0, LS_REGISTERED);
    EXPECT_EQ(0, M()->GetDefaultAccount()->GetAccountId());
    M()->EraseAllAccount();
    EXPECT_TRUE(Ids().empty());
    EXPECT_EQ(nullptr, M()->GetDefaultAccount());
    EXPECT_EQ(nullptr, M()->GetUsableAccount(false));
}

TEST_F(AccountManagerTest, AnAccountKeepsItsAddressOverReloads) {
    Preferred(0);
    WriteEnabled(0, "100", "pbx");
    WriteEnabled(2, "102", "pbx");
    Init();
    Report(2, LS_REGISTERED);
    // Held the way a call record holds its account while reloads arrive.
    CAccount* zero = M()->GetAccountByAccountId(0);
    CAccount* two = M()->GetAccountByAccountId(2);
    ASSERT_NE(nullptr, zero);
    ASSERT_EQ(two, M()->GetDefaultAccount());

    hostcfg::Set("AccountLabel@0", "Front desk");
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, ST_ACCOUNT, 0);
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, ST_ACCOUNT, 0);
    // New accounts sort in before and between the held ones.
    WriteEnabled(1, "101", "pbx");
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, ST_ACCOUNT, 1);
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, ST_ACCOUNT, -2);
    host::RunUntilIdle();
    EXPECT_EQ((std::vector<int>{-2, 0, 1, 2}), Ids());
    EXPECT_EQ(zero, M()->GetAccountByAccountId(0));
    EXPECT_EQ(two, M()->GetAccountByAccountId(2));
    EXPECT_EQ(two, M()->GetDefaultAccount()) << "the others' reloads leave the default alone";

    // Read through the old pointers: a freed element shows under the address sanitizer.
    EXPECT_EQ(0, zero->GetAccountId());
    EXPECT_EQ(LS_REGISTERING, zero->GetAccountState());
    EXPECT_EQ("Front desk", zero->GetLabel());
    EXPECT_EQ("app_sipClient0", zero->GetLineThreadName());
    EXPECT_EQ(LS_DEFAULT_ACCOUNT, two->GetAccountState());
    uint64_t mark = host::Mark();
    // The call uses the thread name stored in the account, so the post shows that the old pointer
    // still leads to a complete, working object. Exactly one post means nothing else is sent with
    // it.
    EXPECT_TRUE(zero->CallHangUp(4));
    EXPECT_SEEN("post app_Dalmor->app_sipClient0 0x40004 SIP_MSG_HANGUP w=4 l=0");
    EXPECT_EQ(1, CountSeen("post *", mark));
}

TEST_F(AccountManagerTest, ConfigurationChangesNamingNoAccountAreIgnored) {
    WriteEnabled(0, "100", "pbx");
    Init();
    uint64_t mark = host::Mark();
    // The values lie right beside the accepted ones: 7 follows the range 0 to 6, and -1 and -3
    // surround -2. Narrowed to an int, the wide words would name the loaded account 0 and the
    // unused id 2.
    std::vector<LPARAM> ls = {7, -1, -3};
    if (kWordsWiderThanInt) ls.insert(ls.end(), {AboveInt(0), AboveInt(2)});
    for (LPARAM l : ls) {
        host::Broadcast(BROAD_MSG_CONFIG_CHANGE, ST_ACCOUNT, l);
        host::RunUntilIdle();
    }
    // The other half of the message: id 0 is valid here, but the kind of change is not an account
    // change, so no account may be reloaded.
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, ST_DSSKEY, 0);
    host::RunUntilIdle();
    EXPECT_EQ(0, CountSeen("log 11 6 \"LoadLineAccountById*", mark));
    EXPECT_EQ((std::vector<int>{0}), Ids());

    // -2 names the analogue line.
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, ST_ACCOUNT, -2);
    host::RunUntilIdle();
    EXPECT_EQ((std::vector<int>{-2, 0}), Ids());
    EXPECT_EQ(LS_REGISTERED, acc_GetState(-2));
    EXPECT_EQ(1, M()->GetAccountNum(true));
    // The mark is from the start of the test, so this also shows that loading the analogue line is
    // silent: unlike a SIP account, it sends no status change.
    EXPECT_TRUE(SignalsAre(mark, {}));
}

TEST_F(AccountManagerTest, RegistrationReportsForNoAccountChangeNothing) {
    WriteEnabled(0, "100", "pbx");
    Init();
    uint64_t mark = host::Mark();
    // Id 4 is in the valid range but not loaded, so it has to be stopped by the look-up and not by
    // a range check.
    Report(4, LS_REGISTERED);
    if (kWordsWiderThanInt) {
        // Narrowed to an int, this would report account 0 as registered. The next post does the
        // same with the state, whose low part is 2. Either one would move account 0 out of
        // registering and send signals.
        host::Post("app_Dalmor", BROAD_MSG_LINE_STATE, (WPARAM)AboveInt(0), LS_REGISTERED);  // id wider than an int
        host::Post("app_Dalmor", BROAD_MSG_LINE_STATE, 0, AboveInt(2));                     // state wider than an int
    }
    host::RunUntilIdle();
    EXPECT_TRUE(SignalsAre(mark, {}));
    EXPECT_EQ(LS_REGISTERING, State(0));
}

TEST_F(AccountManagerTest, FailureTextOfAReportIsReadWithinItsSize) {
    WriteEnabled(0, "100", "pbx");
    Init();
    // No terminating NUL inside the size.
    Report(0, LS_REGISTER_FAILED, "<info failid=\"403\" failreason=\"Forbidden\"/>");
    CAccount* a = M()->GetAccountByAccountId(0);
    EXPECT_EQ(403, a->GetRegisterFailId());
    EXPECT_EQ("Forbidden", a->GetRegisterFailInfo());
    // The element takes 38 bytes, the NUL one and the rest four, 43 in total. The size must be
    // given, since a string built from the literal alone would end at the NUL and the bytes behind
    // it would never be sent.
    Report(0, LS_REGISTER_FAILED, std::string("<info failid=\"404\" failreason=\"Gone\"/>\0junk", 43));
    EXPECT_EQ(404, a->GetRegisterFailId());
    EXPECT_EQ("Gone", a->GetRegisterFailInfo());
    // A successful registration clears the failure id and text, so an old reason cannot be shown
    // for an account that works again.
    Report(0, LS_REGISTERED);
    EXPECT_EQ(0, a->GetRegisterFailId());
    EXPECT_EQ("", a->GetRegisterFailInfo());
    EXPECT_SEEN("log 11 6 \"OnLineStateChange(ServerId:0, State:3)\"");
}

TEST_F(AccountManagerTest, SavingTheDefaultAccount) {
    Preferred(0);
    WriteEnabled(0, "100", "pbx");
    WriteEnabled(1, "101", "pbx");
    Init();
    Report(0, LS_REGISTERED);

    uint64_t mark = host::Mark();
    EXPECT_TRUE(M()->SaveDefaultAccount(0));
    EXPECT_SEEN("ini /config/user/user.ini section=Account key=nDefaultAccount value=\"0\"");
    EXPECT_TRUE(SignalsAre(mark, {})) << "the current default only writes the file";

    // Account 1 cannot register yet: the default goes, the chosen id stays,
    // and account 0 steps down at once, so no account shows state 5.
    mark = host::Mark();
    // Choosing account 1 takes effect even though it is still registering. Account 0 goes from 5
    // to 2, which gives the single status change with l=5, and the role stays vacant until account
    // 1 reports.
    EXPECT_TRUE(M()->SaveDefaultAccount(1));
    EXPECT_TRUE(SignalsAre(mark, {"notify 0x849 * w=0 l=5", kDefaultChanged}));
    EXPECT_EQ(nullptr, M()->GetDefaultAccount());
    EXPECT_EQ(1, M()->GetDefaultAccountID());
    EXPECT_EQ(1, rirGetRegistryInt("/config/user/user.ini", "Account", "nDefaultAccount", -1));
    EXPECT_EQ((std::vector<int>{LS_REGISTERED, LS_REGISTERING}), (std::vector<int>{State(0), State(1)}));
    EXPECT_EQ(0, M()->GetUsableAccount(false)->GetAccountId()) << "still usable, only not the default";

    // Account 1 registers and becomes the default; account 0 has nothing left to step down from.
    mark = host::Mark();
    Report(1, LS_REGISTERED);
    EXPECT_TRUE(SignalsAre(mark, {kLogOn, "notify 0x849 * w=1 l=4", "notify 0x849 * w=1 l=2", kDefaultChanged}));
    EXPECT_EQ(1, M()->GetDefaultAccount()->GetAccountId());
    EXPECT_EQ((std::vector<int>{LS_REGISTERED, LS_DEFAULT_ACCOUNT}), (std::vector<int>{State(0), State(1)}));
}

// ---- messages from outside -------------------------------------------------

TEST_F(AccountManagerTest, VoiceMailComparesAccountIdsNotPositions) {
    WriteEnabled(2, "102", "pbx");
    WriteEnabled(5, "105", "pbx");
    Init();
    // In the notification, w tells whether any account still has unread mail and l whether the
    // report is for the account that last received new mail. After the first step that is account
    // 5, so the second step, for account 2, gives w=1 l=0. Ids 2 and 5 stand at places 0 and 1 of
    // the list, so a mix-up of id and place would show.
    struct Step {
        int id;
        int unread;
        int extraSize;  // 0, 4 or 8 bytes
        unsigned read;
        std::vector<std::string> signals;
        int lastVMail;
    } steps[] = {
        {5, 2, 8, 7, {"notify 0x84A * w=1 l=1"}, 5},
        {2, 0, 0, 0, {"notify 0x84A * w=1 l=0"}, 5},  // account 5 still has new mail
        {5, 0, 4, 0, {"notify 0x84A * w=0 l=1"}, 5},  // nobody: the last account's id is 5
        {2, 3, 8, 1, {"notify 0x84A * w=1 l=1"}, 2},
        {5, 0, 8, 4, {"notify 0x84A * w=1 l=0"}, 2},
        {4, 1, 8, 1, {}, 2},  // no such account
    };
    for (const Step& s : steps) {
        // The unread count travels in the message word and the read count in the second word of
        // the extra data. The 99 matches no expected value, so taking the first word by mistake
        // would be noticed. With a size of 4 the second word is outside the data and the read
        // count must be 0, whatever the array holds.
        unsigned words[2] = {99, s.read};
        uint64_t mark = host::Mark();
        host::Post("app_Dalmor", PHONE_MSG_NEW_VOICE_MESSAGE, s.id, s.unread, s.extraSize ? words : nullptr,
                   s.extraSize);
        host::RunUntilIdle();
        EXPECT_TRUE(SignalsAre(mark, s.signals)) << "account " << s.id << " unread " << s.unread;
        EXPECT_EQ(s.lastVMail, M()->GetLastVMailAccountId());
        // The last step names account 4, which is not loaded. It has no counters to compare, and
        // what counts there is that no signal is sent and the last voice mail id stays 2.
        if (CAccount* a = M()->GetAccountByAccountId(s.id)) {
            EXPECT_EQ((unsigned)s.unread, a->GetUnReadVoiceMailCount());
            EXPECT_EQ(s.extraSize >= 8 ? s.read : 0u, a->GetReadedVoiceMailCount());
        }
    }
}

TEST_F(AccountManagerTest, AccountStatesForOtherProcesses) {
    Preferred(0);
    WriteEnabled(0, "100", "pbx");
    WriteAccount(2, "Enable=0\n");
    WriteEnabled(3, "103", "pbx");
    Init();
    Report(0, LS_REGISTERED);

    // Three SIP accounts: places 0 to 2; account 1 is missing, account 3 is beyond.
    host::Post("app_Dalmor", PHONE_MSG_WRITE_ACCOUNT_STATE, 0, 0);
    host::RunUntilIdle();
    // Place 0 holds 5 for the default account, place 1 is empty because no such account is loaded,
    // and place 2 holds 0 for the disabled one. The number of places is the number of SIP accounts
    // and not the highest id, so the state of account 3 does not appear.
    EXPECT_EQ("5,,0", RIR_SubClass::rirGetRegistryString("/tmp/tmpAllAccountState", "Account", "strAllState", "?"));

    struct Query {
        WPARAM id;
        int expect;
    };
    // Account 3 can be asked for although the written list leaves it out. The analogue line gives
    // -1 because it was not loaded here, and the wide word must give -1 and not the 5 of account
    // 0.
    std::vector<Query> queries = {{0, 5}, {2, 0}, {3, 4}, {1, -1}, {RIR_WPARAM_OF(-2), -1}};
    if (kWordsWiderThanInt) queries.push_back({(WPARAM)AboveInt(0), -1});
    for (const Query& q : queries) {
        host::SendResult r = host::Send("app_Dalmor", PHONE_MSG_GET_ACCOUNT_STATE, q.id, 0);
        EXPECT_TRUE(r.answered);
        EXPECT_EQ(q.expect, r.value) << (long)q.id;
    }
}

TEST_F(AccountManagerTest, TheSipStackChangesTheServer) {
    WriteEnabled(0, "100", "pbx");
    Init();
    // The cases build on each other: the last one sends no data and expects the abc left by the
    // second. Changing their order changes what is expected.
    struct Case {
        std::string extra;
        const char* expect;
    } cases[] = {
        {"new.pbx", "new.pbx"},                      // no NUL inside the size
        {std::string("abc\0def", 7), "abc"},
        {"", "abc"},                                 // no extra data: unchanged
    };
    for (const Case& c : cases) {
        host::Post("app_Dalmor", PHONE_MSG_SIP_SERVER_CHANGE, 0, 0, c.extra.empty() ? nullptr : c.extra.data(),
                   (int)c.extra.size());
        host::Post("app_Dalmor", PHONE_MSG_SIP_SERVER_CHANGE, 3, 0, "other", 5);  // no account 3
        host::RunUntilIdle();
        EXPECT_EQ(c.expect, M()->GetAccountByAccountId(0)->GetServerName());
    }
    EXPECT_SEEN("log 11 6 \"Change Account[0] SIP Server to new.pbx\"");
    EXPECT_EQ(0, M()->GetAccountByAccountId(0)->GetAccountId());
    // The look-up by full name uses the changed server name and not the pbx of the account file,
    // so the change reaches the search as well as the getter.
    EXPECT_EQ(M()->GetAccountByAccountId(0), M()->GetAccountByFullName("100@abc"));
}

// ---- look-ups and the flat API ---------------------------------------------

TEST_F(AccountManagerTest, LookUps) {
    Preferred(0);
    WriteEnabled(0, "100", "pbx");
    WriteAccount(1, "Enable=1\nUserName=101\nEnableHoteling=1\nEnableACD=1\n", "pbx2");
    WriteAccount(2, "Enable=0\nUserName=102\n");
    Init();
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, ST_ACCOUNT, -2);
    host::RunUntilIdle();

    // A null server matches any server, so 100 is found without one, while 101 with pbx fails
    // because its server is pbx2. An empty or null user finds nothing, although the analogue line
    // and account 2 are loaded too.
    struct ByName {
        const char* user;
        const char* server;
        int expect;
    } names[] = {
        {"100", "pbx", 0}, {"100", nullptr, 0}, {"101", "pbx", -1}, {"101", "pbx2", 1},
        {"", nullptr, -1}, {nullptr, nullptr, -1}, {"PSTN", "PSTN", -2}, {"999", nullptr, -1},
    };
    for (const ByName& n : names)
        EXPECT_EQ(n.expect, acc_GetAccountIDByName(n.user, n.server))
            << (n.user ? n.user : "null") << "@" << (n.server ? n.server : "null");

    EXPECT_EQ(1, M()->GetAccountByFullName("101@pbx2")->GetAccountId());
    EXPECT_EQ(nullptr, M()->GetAccountByFullName("101@pbx"));
    EXPECT_EQ(1, M()->GetAccountByServerName("pbx2")->GetAccountId());
    EXPECT_EQ(nullptr, M()->GetAccountByServerName(nullptr));

    sipua_user_info_t party = MakeSipUserInfo("Bob", "100", "pbx");
    EXPECT_EQ(0, M()->GetAccountByUserInfo(&party)->GetAccountId());
    EXPECT_EQ(nullptr, M()->GetAccountByUserInfo(nullptr));
    // A user field without its NUL is read only to the end of the field.
    memset(party.user_name, '1', sizeof party.user_name);
    EXPECT_EQ(nullptr, M()->GetAccountByUserInfo(&party));
    // Account 2 now has a user name of ones like the party, but the party still names pbx and
    // account 2 has no server, so the user alone is not enough for a match.
    hostcfg::Set("AccountUserName@2", std::string(100, '1'));
    EXPECT_EQ(nullptr, M()->GetAccountByUserInfo(&party)) << "account 2 has no server pbx";
    // A NUL in the first byte makes the server name empty. The server then no longer rules out
    // account 2, and the long user name decides.
    memcpy(party.server, "\0", 1);
    EXPECT_EQ(2, M()->GetAccountByUserInfo(&party)->GetAccountId());

    EXPECT_EQ(0, M()->GetNoEmptyServerAccount()->GetAccountId());
    EXPECT_EQ(-1, M()->GetHotelingAccountId()) << "account 1 is not registered yet";
    EXPECT_FALSE(M()->IsAllAccountDisable());
    EXPECT_EQ(6, M()->GetMaxAccountNum(true));
    EXPECT_EQ(7, M()->GetMaxAccountNum(false));

    Report(0, LS_REGISTERED);
    Report(1, LS_REGISTERED);
    EXPECT_EQ(1, M()->GetHotelingAccountId());
    EXPECT_EQ(1, M()->GetACDAccountId());
    // The search walks the list in order and stops at the first account that is usable and has ACD
    // on. The analogue line and account 0 are usable but lack ACD, so both are logged before
    // account 1 is taken.
    EXPECT_SEEN_IN_ORDER("log 11 6 \"accountId = -2,IsAccountUsable : 1, acd:0\"",
                         "log 11 6 \"accountId = 0,IsAccountUsable : 1, acd:0\"",
                         "log 11 6 \"accountId = 1,IsAccountUsable : 1, acd:1\"");
    EXPECT_EQ(0, M()->GetUsableAccount(false)->GetAccountId());
    EXPECT_EQ(0, M()->GetUsableAccount(true)->GetAccountId());
    // The counts differ by what they admit: 2 usable or valid accounts are 0 and 1, 3 SIP accounts
    // include the disabled 2, and 4 accounts include the analogue line.
    EXPECT_EQ(2, M()->GetUsableAccountCount());
    std::list<CAccount> valid, sip;
    EXPECT_TRUE(M()->GetValidAccountList(valid));
    EXPECT_EQ(2u, valid.size());
    M()->GetAccountList(sip, true);
    EXPECT_EQ(3u, sip.size());
    EXPECT_EQ(3, M()->GetAccountNum(true));
    EXPECT_EQ(4, M()->GetAccountNum(false));
    EXPECT_EQ(6, acc_AccountNum());

    // Only the analogue line and disabled accounts left: the PSTN account counts as enabled.
    hostcfg::Set("AccountEnable@0", 0);
    hostcfg::Set("AccountEnable@1", 0);
    EXPECT_FALSE(M()->IsAllAccountDisable());
    M()->EraseAccountById(-2);  // outside 0 to 6: nothing
    EXPECT_EQ(4, M()->GetAccountNum(false));
}

TEST_F(AccountManagerTest, PickupCodesFallBackToThePhoneWideCodes) {
    WriteAccount(0, "Enable=1\nUserName=100\nDPickupCode=*99\n");
    hostcfg::Set("GPickupCode", "*8");
    hostcfg::Set("DPickupCode", "*9");
    Init();
    // Type 0 is the group code and type 1 the directed one. Account 0 sets only its directed code,
    // so type 1 gives *99 and type 0 falls back to *8. An id without an account gets both
    // phone-wide codes, and a type other than 0 or 1 gives an empty text.
    struct Case {
        int id, type;
        const char* expect;
    } cases[] = {{0, 0, "*8"}, {0, 1, "*99"}, {0, 2, ""}, {0, -1, ""}, {4, 0, "*8"}, {4, 1, "*9"}};
    for (const Case& c : cases) EXPECT_EQ(c.expect, acc_GetPickupCodeByType(c.id, c.type)) << c.id << "/" << c.type;
}

// ---- provisioning and hot desking ------------------------------------------

TEST_F(AccountManagerTest, AutomaticNameOfAccountZeroHappensOnce) {
    hostcfg::Set("EnableAutoSetAccount", 1);
    // Longer than the part that is used: the first 256 characters are kept and twelve digits are
    // added, so the name has 268 characters and the digits at its end are not cut off.
    hostcfg::Set("AutoConfigAccountPrefix", std::string(300, 'p'));
    WriteAccount(0, "Enable=1\n");
    Init();
    std::string name = std::string(256, 'p') + "020000000001";
    EXPECT_EQ(name, hostcfg::GetString("AccountUserName@0"));
    EXPECT_EQ(name, hostcfg::GetString("AccountRegisterName@0"));
    // The switch is cleared after the naming, which is what makes it happen once. The second Init
    // below finds it off and neither writes the name nor broadcasts.
    EXPECT_EQ(0, hostcfg::GetInt("EnableAutoSetAccount"));
    EXPECT_EQ(1, CountSeen("broadcast app_Dalmor 0x10007 BROAD_MSG_CONFIG_CHANGE w=3 l=0"));
    EXPECT_EQ(name, M()->GetAccountByAccountId(0)->GetUserName());
    EXPECT_EQ(LS_REGISTERING, State(0)) << "loaded after the naming";

    uint64_t mark = host::Mark();
    Init();
    EXPECT_EQ(0, CountSeen("broadcast * 0x10007 *", mark));
    EXPECT_EQ(0, CountSeen("config AccountUserName@0=* *", mark));
}

TEST_F(AccountManagerTest, HotDeskingClearsWhatItsSwitchesName) {
    WriteFile(AccountFile(0),
              "[account]\nEnable=1\nUserName=100\nRegisterName=r100\nPassword=Sup3rSecret\nLabel=L\nDisplayName=D\n"
              "SIPServerHost=h\nOutboundSwitch=1\nOutboundProxy=op\nIsHotDeskAccount=1\n"
              "[sipserver1]\nserver=pbx1\n[sipserver2]\nserver=pbx2\n[outboundProxy1]\nserver=proxy\n");
    WriteAccount(1, "Enable=1\nUserName=101\nLabel=L1\n", "pbx1");
    WriteAccount(2, "Enable=0\nUserName=102\n");
    Init();

    // Switches off: only the enable flag, label and display name.
    uint64_t mark = host::Mark();
    EXPECT_TRUE(M()->EmptyAccountById(1));
    EXPECT_EQ(0, hostcfg::GetInt("AccountEnable@1"));
    EXPECT_EQ("", hostcfg::GetString("AccountLabel@1"));
    EXPECT_EQ("101", hostcfg::GetString("AccountUserName@1"));
    // The fallback text differs from the stored and from the empty value. It therefore tells a
    // cleared key, which reads as empty, from one that is not in the file at all.
    EXPECT_EQ("pbx1", RIR_SubClass::rirGetRegistryString(AccountFile(1).c_str(), "sipserver1", "server", "?"));
    // The change is announced twice: posted to the manager's own thread, so that it reloads the
    // account, and broadcast for the other listeners.
    EXPECT_SEEN("post app_Dalmor->app_Dalmor 0x10007 BROAD_MSG_CONFIG_CHANGE w=3 l=1");
    EXPECT_SEEN("broadcast app_Dalmor 0x10007 BROAD_MSG_CONFIG_CHANGE w=3 l=1");
    host::RunUntilIdle();
    EXPECT_EQ(LS_DISABLE, State(1)) << "reloaded by its own handler";
    // At least one and not exactly one, because the same change is both posted and broadcast and
    // may reach the handler more than once.
    EXPECT_GE(CountSeen("log 11 6 \"LoadLineAccountById(1)\"", mark), 1);

    // Each switch adds a group of settings to what is cleared: server, outbound proxy, user name
    // or password. With all four on, account 0 loses the values its file was filled with above.
    for (const char* s : {"HotDeskingSipServer", "HotDeskingOutbound", "HotDeskingUserName", "HotDeskingPassword"})
        hostcfg::Set(s, 1);
    EXPECT_TRUE(M()->EmptyAccountById(0));
    EXPECT_EQ(0, hostcfg::GetInt("AccountIsHotDeskAccount@0"));
    for (const char* key : {"AccountLabel@0", "AccountDisplayName@0", "AccountSIPServerHost@0", "AccountOutboundProxy@0",
                            "AccountUserName@0", "AccountRegisterName@0", "AccountPassword@0"})
        EXPECT_EQ("", hostcfg::GetString(key)) << key;
    EXPECT_EQ(0, hostcfg::GetInt("AccountOutboundSwitch@0"));
    for (const char* section : {"sipserver1", "sipserver2", "outboundProxy1"})
        EXPECT_EQ("", RIR_SubClass::rirGetRegistryString(AccountFile(0).c_str(), section, "server", "?")) << section;
    // Covers the whole transcript, so neither loading the account nor clearing its password may
    // write the old password to a log or configuration line.
    EXPECT_NOT_SEEN("*Sup3rSecret*");

    // An id without a file has nothing to clear: no file appears for the next search to find.
    mark = host::Mark();
    EXPECT_FALSE(M()->EmptyAccountById(3));
    // Going over all accounts must skip ids without a file. Writing an empty value would create
    // the file, and the next search would load it as an account.
    EXPECT_TRUE(M()->EmptyAllAccount());
    for (int id : {3, 4, 5}) EXPECT_FALSE(plat_fs::Exists(AccountFile(id).c_str())) << id;
    EXPECT_EQ(0, CountSeen("config *@3=*", mark));
    EXPECT_EQ(0, CountSeen("ini /config/user/voip/sipAccount3.cfg *", mark));

    // A disabled account, or an id outside 0 to 6, posts nothing.
    mark = host::Mark();
    // The return value tells whether there was an account to clear, not whether a message was
    // sent. Account 2 has a file and gives true, but it was already disabled, so no reload is
    // asked for.
    EXPECT_TRUE(M()->EmptyAccountById(2));
    EXPECT_FALSE(M()->EmptyAccountById(7));
    EXPECT_EQ(0, CountSeen("* 0x10007 *", mark));
    EXPECT_EQ(0, CountSeen("config *@7=* *", mark));
}
