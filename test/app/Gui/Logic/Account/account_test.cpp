// The account value object: settings read from the store, loading from the
// account files, and registration reports.
#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Account.h"
#include "FWD_DND/fwd_dnd_api.h"
#include "account_test_support.h"
#include "config/config_parser.h"
#include "config/hostcfg.h"
#include "host/gui_state.h"

using accounttest::AccountTest;
using accounttest::SignalsAre;
using accounttest::kFailed;
using accounttest::kLogOff;
using accounttest::kLogOn;

namespace {

// Flags become text so that every getter in the table fits one function type and one string
// comparison.
std::string B(bool v) { return v ? "1" : "0"; }
std::string I(int v) { return std::to_string(v); }

using Settings = std::vector<std::pair<std::string, std::string>>;

// The name is turned into the account's own key, so one settings list serves several accounts.
void Apply(const Settings& settings, int id) {
    for (const auto& s : settings) hostcfg::Set(configParser_GetAccountConfigName(s.first.c_str(), id), s.second);
}

class AccountGetterTest : public AccountTest {};

struct GetterCase {
    const char* what;
    Settings settings;  // set for the SIP account and for the PSTN account alike
    std::function<std::string(const CAccount&)> get;
    std::string sip;
    std::string pstn;
};

}  // namespace

// Runs each row against account 1 and the PSTN account with the same settings. The PSTN column
// shows which settings that account ignores: it is enabled with AccountEnable at 0, has call mode
// 3 in all three rows, and keeps auto answer off. Pickup codes, hoteling, ACD and the BLF list URL
// are read for both.
TEST_F(AccountGetterTest, SettingsAndTheirFallBacksForSipAndPstn) {
    auto enable = [](const CAccount& a) { return B(a.IsAccountEnable()); };
    // Seconds become milliseconds. With the switch on, 0 and -5 give the minimum of 100; 2147483
    // gives 2147483000, while 2147484 would pass INT_MAX and is held there. With the switch off
    // the time is 0.
    auto autoTime = [](const CAccount& a) { return I(a.GetAutoAnswerTime()); };
    // A stored -1 reads as 1, while 0 and 2 come back as they are.
    auto callMode = [](const CAccount& a) { return I(a.GetDefaultCallMode()); };
    // An empty display name falls back to the user name, but without a user name the result is
    // empty even if Alice is stored.
    auto display = [](const CAccount& a) { return a.GetDisplayName(); };
    // An empty label falls back to the display name, and so to an empty text when the account has
    // no user name.
    auto label = [](const CAccount& a) { return a.GetLabel(); };
    const GetterCase cases[] = {
        {"enable on", {{"AccountEnable", "1"}}, enable, "1", "1"},
        {"enable off", {{"AccountEnable", "0"}}, enable, "0", "1"},
        {"enable any non-zero", {{"AccountEnable", "5"}}, enable, "1", "1"},
        {"hoteling 1", {{"AccountEnableHoteling", "1"}}, [](const CAccount& a) { return B(a.GetHotelingSwitch()); }, "1", "1"},
        {"hoteling 2", {{"AccountEnableHoteling", "2"}}, [](const CAccount& a) { return B(a.GetHotelingSwitch()); }, "0", "0"},
        {"acd 1", {{"AccountEnableACD", "1"}}, [](const CAccount& a) { return B(a.GetACDSwitch()); }, "1", "1"},
        {"miss call log 1", {{"AccountMissCallLog", "1"}}, [](const CAccount& a) { return B(a.IsSaveMissCallLog()); }, "1", "1"},
        {"miss call log 2", {{"AccountMissCallLog", "2"}}, [](const CAccount& a) { return B(a.IsSaveMissCallLog()); }, "0", "1"},
        {"tls 2", {{"AccountTransport", "2"}}, [](const CAccount& a) { return B(a.IsTLSEncrypt()); }, "1", "0"},
        {"tls 1", {{"AccountTransport", "1"}}, [](const CAccount& a) { return B(a.IsTLSEncrypt()); }, "0", "0"},
        {"conf type", {{"AccountConfType", "3"}}, [](const CAccount& a) { return I(a.GetConfType()); }, "3", "0"},
        {"bla type", {{"AccountBLAType", "2"}}, [](const CAccount& a) { return I(a.GetBLAType()); }, "2", "0"},
        {"call mode -1", {{"AccountCallMode", "-1"}}, callMode, "1", "3"},
        {"call mode 2", {{"AccountCallMode", "2"}}, callMode, "2", "3"},
        {"call mode 0", {{"AccountCallMode", "0"}}, callMode, "0", "3"},
        {"dtmf type", {{"AccountDTMFType", "1"}}, [](const CAccount& a) { return I(a.GetDTMFType()); }, "1", "2"},
        {"camera", {{"AccountActiveCamera", "1"}}, [](const CAccount& a) { return B(a.IsOpenLocalVideo()); }, "1", "0"},
        {"auto answer", {{"AccountAutoAnswerSwitch", "1"}}, [](const CAccount& a) { return B(a.IsAutoAnswerEnable()); }, "1", "0"},
        {"auto answer off", {{"AccountAutoAnswerSwitch", "0"}, {"AccountAutoAnswerTimeout", "3"}}, autoTime, "0", "0"},
        {"auto answer 0 s", {{"AccountAutoAnswerSwitch", "1"}, {"AccountAutoAnswerTimeout", "0"}}, autoTime, "100", "0"},
        {"auto answer 3 s", {{"AccountAutoAnswerSwitch", "1"}, {"AccountAutoAnswerTimeout", "3"}}, autoTime, "3000", "0"},
        {"auto answer negative", {{"AccountAutoAnswerSwitch", "1"}, {"AccountAutoAnswerTimeout", "-5"}}, autoTime, "100", "0"},
        {"auto answer largest", {{"AccountAutoAnswerSwitch", "1"}, {"AccountAutoAnswerTimeout", "2147483"}}, autoTime,
         "2147483000", "0"},
        {"auto answer clamped", {{"AccountAutoAnswerSwitch", "1"}, {"AccountAutoAnswerTimeout", "2147484"}}, autoTime,
         I(INT_MAX), "0"},
        {"blf list url", {{"AccountBLFListURL", "http://blf"}}, [](const CAccount& a) { return a.GetBLFListURL(); },
         "http://blf", "http://blf"},
        {"conf uri", {{"AccountConfURI", "conf@pbx"}}, [](const CAccount& a) { return a.GetConfURI(); }, "conf@pbx", ""},
        {"group pickup", {{"AccountGPickupCode", "*97"}, {"AccountDPickupCode", "*98"}},
         [](const CAccount& a) { return a.GetPickupCode(0); }, "*97", "*97"},
        {"directed pickup", {{"AccountGPickupCode", "*97"}, {"AccountDPickupCode", "*98"}},
         [](const CAccount& a) { return a.GetPickupCode(1); }, "*98", "*98"},
        {"pickup type 2", {{"AccountGPickupCode", "*97"}, {"AccountDPickupCode", "*98"}},
         [](const CAccount& a) { return a.GetPickupCode(2); }, "", ""},
        {"barge-in code", {{"AccountBLFListBargeInCode", "*33"}}, [](const CAccount& a) { return a.GetBLFListBargeInCode(); },
         "*33", ""},
        {"blf list code", {{"AccountBLFListCode", "*34"}}, [](const CAccount& a) { return a.GetBLFListCode(); }, "*34", ""},
        {"bla number", {{"AccountBLANumber", "555"}}, [](const CAccount& a) { return a.GetBLANumber(); }, "555", ""},
        {"ring file", {{"AccountRingFile", "Ring3.wav"}}, [](const CAccount& a) { return a.GetRingFile(); }, "Ring3.wav", ""},
        {"voice mail", {{"AccountVoiceMailNumber", "*86"}}, [](const CAccount& a) { return a.GetVoiceMailNumber(); },
         "*86", ""},
        {"register name", {{"AccountRegisterName", "reg"}}, [](const CAccount& a) { return a.GetRegisterName(); }, "reg",
         "PSTN"},
        {"user name", {{"AccountUserName", "100"}}, [](const CAccount& a) { return a.GetUserName(); }, "100", "PSTN"},
        {"display name set", {{"AccountUserName", "100"}, {"AccountDisplayName", "Alice"}}, display, "Alice", "PSTN"},
        {"display name empty", {{"AccountUserName", "100"}, {"AccountDisplayName", ""}}, display, "100", "PSTN"},
        {"display without user", {{"AccountUserName", ""}, {"AccountDisplayName", "Alice"}}, display, "", "PSTN"},
        {"label set", {{"AccountLabel", "Office"}, {"AccountUserName", "100"}}, label, "Office", "PSTN"},
        {"label from display", {{"AccountLabel", ""}, {"AccountUserName", "100"}, {"AccountDisplayName", "Alice"}}, label,
         "Alice", "PSTN"},
        {"label without user", {{"AccountLabel", ""}, {"AccountUserName", ""}, {"AccountDisplayName", "Alice"}}, label, "",
         "PSTN"},
        {"direct ip", {{"AccountDirectIP", "1"}}, [](const CAccount& a) { return B(a.IsDirectIPAccount()); }, "1", "1"},
        {"special", {{"AccountDirectIP", "1"}}, [](const CAccount& a) { return B(a.IsSpecialAccount()); }, "1", "1"},
        {"not special", {{"AccountDirectIP", "0"}}, [](const CAccount& a) { return B(a.IsSpecialAccount()); }, "0", "1"},
    };
    for (const GetterCase& c : cases) {
        // A row starts with a reset store and no account file, so a switch set by one row cannot
        // decide the next.
        hostcfg::Reset();
        plat_fs::Remove(AccountFile(1).c_str());
        CAccount sip, pstn;
        ASSERT_TRUE(sip.LoadAccountFromConfig(AccountFile(1).c_str(), 1));
        ASSERT_TRUE(pstn.LoadAccountFromPSTN());
        // Stored after both loads, so a getter that kept a value from loading would fail here.
        Apply(c.settings, 1);
        Apply(c.settings, -2);
        EXPECT_EQ(c.sip, c.get(sip)) << c.what;
        EXPECT_EQ(c.pstn, c.get(pstn)) << c.what << " (PSTN)";
    }
}

// Changes the store under a loaded account and expects each next call to follow, without a reload.
TEST_F(AccountGetterTest, EveryGetterReadsTheStoreAgain) {
    CAccount a;
    ASSERT_TRUE(a.LoadAccountFromConfig(AccountFile(2).c_str(), 2));
    hostcfg::Set("AccountUserName@2", "100");
    hostcfg::Set("AccountAutoAnswerSwitch@2", 1);
    hostcfg::Set("AccountAutoAnswerTimeout@2", 2);
    EXPECT_EQ("100", a.GetUserName());
    EXPECT_EQ(2000, a.GetAutoAnswerTime());
    hostcfg::Set("AccountUserName@2", "200");
    hostcfg::Set("AccountAutoAnswerTimeout@2", 5);
    EXPECT_EQ("200", a.GetUserName());
    // No display name is stored, so the new user name shows through here.
    EXPECT_EQ("200", a.GetDisplayName());
    EXPECT_EQ(5000, a.GetAutoAnswerTime());
    // A copy reads the same store: nothing is held in the object.
    CAccount copy(a);
    // Written after the copy was made, so 300 can only have come from the store.
    hostcfg::Set("AccountUserName@2", "300");
    EXPECT_EQ("300", copy.GetUserName());
}

// The guest's name replaces the label only if all four hold: hoteling is on, its account is this
// one, its status is 1 and the name is not empty. Rows two to five break one condition each and
// get Office back; the last has no label either and reaches the display name.
TEST_F(AccountGetterTest, LabelWhileAHotelingGuestIsLoggedIn) {
    struct Case {
        bool on;
        int account;
        int status;
        const char* name;
        const char* label;
        const char* expect;
    } cases[] = {
        {true, 1, 1, "Guest", "Office", "Guest"},  // logged in on this account
        {true, 1, 1, "", "Office", "Office"},      // no hoteling name
        {true, 2, 1, "Guest", "Office", "Office"}, // another account
        {true, 1, 0, "Guest", "Office", "Office"}, // not logged in
        {false, 1, 1, "Guest", "Office", "Office"},
        {false, 1, 1, "Guest", "", "Alice"},       // display name fall-back
    };
    CAccount a;
    ASSERT_TRUE(a.LoadAccountFromConfig(AccountFile(1).c_str(), 1));
    // Needed for the last row: a display name counts only beside a user name.
    hostcfg::Set("AccountUserName@1", "100");
    hostcfg::Set("AccountDisplayName@1", "Alice");
    for (const Case& c : cases) {
        // This state lives outside the account, so all four fields are set again in each row.
        host::gui::State& g = host::gui::state();
        g.hotelingOn = c.on;
        g.hotelingAccount = c.account;
        g.hotelingStatus = c.status;
        g.hotelingDisplayName = c.name;
        hostcfg::Set("AccountLabel@1", c.label);
        EXPECT_EQ(c.expect, a.GetLabel()) << c.on << " " << c.account << " " << c.status << " " << c.name;
    }
}

// ---- loading ---------------------------------------------------------------

class AccountLoadTest : public AccountTest {};

// With id -1 the id is parsed from the file name, which must be sipAccount, a plain decimal number
// and .cfg, with nothing before or after. So 12 loads, while 03, -1, +1 and a number too large for
// an int are refused. A directory in front is optional.
TEST_F(AccountLoadTest, TheIdComesFromAWholeFileName) {
    struct Case {
        const char* path;
        int id;
        bool loads;
        int expectId;
        const char* thread;
    } cases[] = {
        {"/config/user/voip/sipAccount3.cfg", -1, true, 3, "app_sipClient3"},
        {"/config/user/voip/sipAccount12.cfg", -1, true, 12, "app_sipClient12"},
        {"sipAccount0.cfg", -1, true, 0, "app_sipClient0"},
        {"/config/user/voip/sipAccount03.cfg", -1, false, -1, ""},  // one spelling per id
        {"/config/user/voip/sipAccount00.cfg", -1, false, -1, ""},
        {"/config/user/voip/sipAccount3_old.cfg", -1, false, -1, ""},
        {"/config/user/voip/sipAccount.cfg", -1, false, -1, ""},
        {"/config/user/voip/sipAccount-1.cfg", -1, false, -1, ""},
        {"/config/user/voip/sipAccount+1.cfg", -1, false, -1, ""},
        {"/config/user/voip/sipAccount3.cfg.bak", -1, false, -1, ""},
        {"/config/user/voip/oldsipAccount3.cfg", -1, false, -1, ""},
        {"/config/user/voip/sipAccount99999999999.cfg", -1, false, -1, ""},
        {"/elsewhere/any.cfg", 4, true, 4, "app_sipClient4"},  // a given id loads, file or not
        {nullptr, 2, false, -1, ""},
        {nullptr, -2, true, -2, "app_PSTN"},
    };
    for (const Case& c : cases) {
        CAccount a;
        EXPECT_EQ(c.loads, a.LoadAccountFromConfig(c.path, c.id)) << (c.path ? c.path : "null");
        // A refused load leaves the id at -1 and the thread name empty.
        EXPECT_EQ(c.expectId, a.GetAccountId()) << (c.path ? c.path : "null");
        EXPECT_EQ(c.thread, a.GetLineThreadName()) << (c.path ? c.path : "null");
        // The PSTN row has a null path, which cannot be compared as a string.
        if (c.loads && c.id != -2) {
            EXPECT_EQ(c.path, a.GetConfigPath());
        }
    }
}

// Checks the state a load sets and that it raises no signal. Disabled wins over direct IP, an
// enabled direct IP account counts as registered at once, and other enabled accounts wait in
// LS_REGISTERING.
TEST_F(AccountLoadTest, LoadedStateWithoutAnnouncement) {
    struct Case {
        int enable, directIp;
        LINE_STATE expect;
    } cases[] = {{0, 0, LS_DISABLE}, {1, 0, LS_REGISTERING}, {1, 1, LS_REGISTERED}, {0, 1, LS_DISABLE}};
    for (const Case& c : cases) {
        WriteAccount(2, "Enable=" + I(c.enable) + "\nDirectIP=" + I(c.directIp) + "\nUserName=100\n");
        // Marked after the file is written, so only the load's own signals are looked at.
        uint64_t mark = host::Mark();
        CAccount a;
        ASSERT_TRUE(a.LoadAccountFromConfig(AccountFile(2).c_str(), -1));
        EXPECT_EQ(c.expect, a.GetAccountState()) << c.enable << c.directIp;
        EXPECT_TRUE(SignalsAre(mark, {})) << "loading announces nothing";
    }
    CAccount pstn;
    uint64_t mark = host::Mark();
    ASSERT_TRUE(pstn.LoadAccountFromConfig(nullptr, -2));
    EXPECT_EQ(LS_REGISTERED, pstn.GetAccountState());
    EXPECT_EQ("PSTN", pstn.GetServerName());
    EXPECT_TRUE(pstn.IsPSTNAccount());
    EXPECT_TRUE(SignalsAre(mark, {})) << "the PSTN account is special";
}

// With CorrectAccount set, loading an enabled account that has no user name writes AccountEnable 0
// and broadcasts the change. That broadcast leads to another load, so the correction must not
// repeat, or load and broadcast would chase each other.
TEST_F(AccountLoadTest, CorrectAccountSwitchesOffAnAccountWithoutUserNameOnce) {
    hostcfg::Set("CorrectAccount", 1);
    WriteAccount(5, "Enable=1\n");
    CAccount a;
    ASSERT_TRUE(a.LoadAccountFromConfig(AccountFile(5).c_str(), -1));
    EXPECT_EQ(LS_DISABLE, a.GetAccountState());
    // The correction reaches the store, not just the object's state.
    EXPECT_EQ(0, hostcfg::GetInt("AccountEnable@5"));
    EXPECT_SEEN("config AccountEnable@5=\"0\" changed=1");
    EXPECT_EQ(1, host::testkit::CountSeen("broadcast * 0x10007 BROAD_MSG_CONFIG_CHANGE w=3 l=5"));

    // The reload that the broadcast causes finds it disabled: no second write.
    CAccount again;
    ASSERT_TRUE(again.LoadAccountFromConfig(AccountFile(5).c_str(), -1));
    EXPECT_EQ(LS_DISABLE, again.GetAccountState());
    // Counted over the whole test: the one write and the one broadcast are those of the first
    // load.
    EXPECT_EQ(1, host::testkit::CountSeen("config AccountEnable@5=* *"));
    EXPECT_EQ(1, host::testkit::CountSeen("broadcast * 0x10007 *"));

    // With a user name, or without the switch, the account stays enabled.
    WriteAccount(4, "Enable=1\nUserName=104\n");
    WriteAccount(3, "Enable=1\n");
    CAccount named, unswitched;
    // Account 4 loads while the switch is still on, so only its user name keeps it enabled;
    // account 3 has no user name and loads after the switch is cleared.
    ASSERT_TRUE(named.LoadAccountFromConfig(AccountFile(4).c_str(), -1));
    EXPECT_EQ(LS_REGISTERING, named.GetAccountState());
    hostcfg::Set("CorrectAccount", 0);
    ASSERT_TRUE(unswitched.LoadAccountFromConfig(AccountFile(3).c_str(), -1));
    EXPECT_EQ(LS_REGISTERING, unswitched.GetAccountState());
    // Still one, so neither of these loads broadcast a change.
    EXPECT_EQ(1, host::testkit::CountSeen("broadcast * 0x10007 *"));
}

TEST_F(AccountLoadTest, ServerNameFromTheServerSectionsOfTheIdsFile) {
    struct Case {
        const char* server1;
        const char* server2;
        const char* expect;
    } cases[] = {
        {"pbx1", "pbx2", "pbx1"},
        {"", "pbx2", "pbx2"},
        {"0.0.0.0", "pbx2", "pbx2"},
        {"0.0.0.0", "0.0.0.0", "host.from.store"},
        {"", "", "host.from.store"},
    };
    for (const Case& c : cases) {
        WriteFile(AccountFile(1), std::string("[account]\nEnable=1\nSIPServerHost=host.from.store\n[sipserver1]\nserver=") +
                                      c.server1 + "\n[sipserver2]\nserver=" + c.server2 + "\n");
        CAccount a;
        // The sections are read from the id's own file, not the path given.
        ASSERT_TRUE(a.LoadAccountFromConfig("/config/user/voip/elsewhere.cfg", 1));
        EXPECT_EQ(c.expect, a.GetServerName()) << c.server1 << "/" << c.server2;
    }
    // Nothing has been written for id 6, so there is no source for a name; the load still succeeds
    // because the id is given.
    CAccount none;
    ASSERT_TRUE(none.LoadAccountFromConfig(AccountFile(6).c_str(), 6));
    EXPECT_EQ("", none.GetServerName()) << "no file, no setting";
    // A null name is accepted and reads back as empty.
    none.SetServerName(nullptr);
    EXPECT_EQ("", none.GetServerName());
    none.SetServerName("new.pbx");
    EXPECT_EQ("new.pbx", none.GetServerName());
}

// Loading starts the sync only if the server type is 2, BSFTActive is 1 and at least one of ACD
// and hoteling is on. The first two rows show that either feature suffices; the other three each
// break one condition.
TEST_F(AccountLoadTest, CallCentreSynchronisationOnLoad) {
    struct Case {
        int serverType, bsft, acd, hoteling;
        bool sync;
    } cases[] = {
        {2, 1, 1, 0, true}, {2, 1, 0, 1, true}, {2, 1, 0, 0, false}, {1, 1, 1, 1, false}, {2, 0, 1, 1, false},
    };
    for (const Case& c : cases) {
        hostcfg::Set("BSFTActive", c.bsft);
        WriteAccount(0, "Enable=1\nUserName=100\nSIPServerType=" + I(c.serverType) + "\nEnableACD=" + I(c.acd) +
                            "\nEnableHoteling=" + I(c.hoteling) + "\n");
        // Earlier rows may have synced already, so the count starts at this mark.
        uint64_t mark = host::Mark();
        CAccount a;
        ASSERT_TRUE(a.LoadAccountFromConfig(AccountFile(0).c_str(), -1));
        EXPECT_EQ(c.serverType, a.GetServerType());
        EXPECT_EQ(c.sync ? 1 : 0, host::testkit::CountSeen("gui ACD_Sync_On*", mark))
            << c.serverType << c.bsft << c.acd << c.hoteling;
    }
}

// ---- registration reports --------------------------------------------------

class AccountReportTest : public AccountTest {};

// Sends one report to an account in a known state and checks events, result and new state. A
// change notifies 0x849 with the number of the state left, not the one reported: both reports from
// LS_REGISTERING carry l=4, and the two changes from LS_REGISTERED carry l=2. A repeated state is
// accepted silently. A disabled account refuses the report and keeps its state; it raises only the
// log-off event, and that only for LS_DISABLE.
TEST_F(AccountReportTest, EventsAndStateOfAReport) {
    struct Case {
        bool enabled;
        LINE_STATE from, report;
        bool result;
        // An empty list demands silence. Log-on appears when LS_REGISTERING turns to
        // LS_REGISTERED, but not when LS_DEFAULT_ACCOUNT does, nor does log-off when an enabled
        // account goes to LS_DISABLE.
        std::vector<std::string> signals;
        LINE_STATE to;
    } cases[] = {
        {true, LS_REGISTERING, LS_REGISTERED, true, {kLogOn, "notify 0x849 * w=1 l=4"}, LS_REGISTERED},
        {true, LS_REGISTERED, LS_REGISTER_FAILED, true, {kFailed, "notify 0x849 * w=1 l=2"}, LS_REGISTER_FAILED},
        {true, LS_REGISTERED, LS_DISABLE, true, {"notify 0x849 * w=1 l=2"}, LS_DISABLE},
        {true, LS_DEFAULT_ACCOUNT, LS_REGISTERED, true, {"notify 0x849 * w=1 l=5"}, LS_REGISTERED},
        {true, LS_REGISTERED, LS_REGISTERED, true, {}, LS_REGISTERED},
        {true, LS_REGISTER_FAILED, LS_REGISTER_FAILED, true, {}, LS_REGISTER_FAILED},
        {true, LS_REGISTERING, LS_SIP_STATE_9, true, {"notify 0x849 * w=1 l=4"}, LS_SIP_STATE_9},
        {false, LS_DISABLE, LS_REGISTERED, false, {}, LS_DISABLE},
        {false, LS_DISABLE, LS_DISABLE, false, {kLogOff}, LS_DISABLE},
    };
    for (const Case& c : cases) {
        WriteAccount(1, std::string("Enable=") + (c.enabled ? "1" : "0") + "\nUserName=100\n", "pbx");
        CAccount a;
        ASSERT_TRUE(a.LoadAccountFromConfig(AccountFile(1).c_str(), 1));
        // Loading leaves an enabled account in LS_REGISTERING, so the row's starting state is
        // forced here, ahead of the mark.
        a.SetAccountState(c.from);
        // Set to true so that a report that clears it can be told from one that leaves it.
        a.SetSyncSubscribeResult(true);
        // The server controls account 1's DND and always forward.
        dnd_SyncDNDData(1, 1);
        fwd_SyncForwardData(1, FWD_TYPE_ALWAYS, 1, "2000", 0);
        // Without this check the later expectations of a cleared flag could pass with flags that
        // were not set in the first place.
        ASSERT_TRUE(dnd_IsDNDSync(1) && fwd_IsForwardSync(1, FWD_TYPE_ALWAYS));
        host::RunUntilIdle();  // the GETs of the sync itself go before the mark
        uint64_t mark = host::Mark();
        EXPECT_EQ(c.result, a.LineStateChange(c.report, nullptr)) << c.from << "->" << c.report;
        EXPECT_TRUE(SignalsAre(mark, c.signals)) << c.from << "->" << c.report;
        EXPECT_EQ(c.to, a.GetAccountState());
        // Every report of an enabled account hands the feature flags back to the phone.
        EXPECT_EQ(!c.enabled, dnd_IsDNDSync(1)) << c.from << "->" << c.report;
        EXPECT_EQ(!c.enabled, fwd_IsForwardSync(1, FWD_TYPE_ALWAYS)) << c.from << "->" << c.report;
        // Cleared with the two flags above even when the state did not change; a disabled account
        // keeps all three.
        EXPECT_EQ(!c.enabled, a.GetSyncSubscribeResult());
    }
}

// Pins the order inside one report: the action URL is posted, the sync flags are cleared, then the
// notice is sent. The URL is filled from the account itself, user 100 and server pbx giving
// sip:100@pbx.
TEST_F(AccountReportTest, TheActionUrlCarriesTheAccountAndGoesFirst) {
    WriteEnabled(1, "100", "pbx");
    CAccount a;
    ASSERT_TRUE(a.LoadAccountFromConfig(AccountFile(1).c_str(), 1));
    dnd_SyncDNDData(1, 1);
    fwd_SyncForwardData(1, FWD_TYPE_BUSY, 1, "2000", 0);
    // Drops the events of the setup, so the order below is matched against this report alone.
    host::ClearEvents();
    // Leaving LS_REGISTERING, the state after loading, is what gives l=4 in the notice.
    a.LineStateChange(LS_REGISTERED, nullptr);
    // The forward flags are cleared (and logged) between the URL's start and the notice.
    EXPECT_SEEN_IN_ORDER("post app_Dalmor->* 0x8000 TM_TASK_ACTION *",
                         "log 29 6 \"FWD: Sync Status-- account:1 CFA:0 CFB:0 CFNA:0*\"",
                         "notify 0x849 ACCOUNT_STATUS_CHANGED flag=1 w=1 l=4");
    // The URL was only posted so far; the request goes out when the queued work runs.
    host::RunUntilIdle();
    EXPECT_SEEN_IN_ORDER("http GET url=\"http://au.test/e2?active_url=sip:100@pbx&active_user=100&active_host=pbx&*\" *");
    EXPECT_FALSE(dnd_IsDNDSync(1));
    EXPECT_FALSE(fwd_IsForwardSync(1, FWD_TYPE_BUSY));
}

// Reads failid and failreason out of the report's text. Blanks before the number are skipped, a
// missing end of the tag does not matter, and too large a number is held at INT_MAX. Text without
// a number keeps the old id but empties the reason, even if a reason is given; a null text sets
// the id to 0.
TEST_F(AccountReportTest, FailureTextOfAReport) {
    struct Case {
        const char* text;
        int expectId;
        std::string expectInfo;
    } cases[] = {
        {"<info failid=\"403\" failreason=\"Forbidden\"/>", 403, "Forbidden"},
        {"<info  failid=\" 408\"   failreason=\"Request Timeout\"/>", 408, "Request Timeout"},
        {"<info failid=\"-1\" failreason=\"x\"", -1, "x"},
        {"<info failid=\"500\"/>", 500, ""},
        {"<info failid=\"99999999999\" failreason=\"big\"/>", INT_MAX, "big"},
        {"<info failid=\"\" failreason=\"Forbidden\"/>", 7, ""},  // no number: the id stays
        {"garbage", 7, ""},
        {"", 7, ""},
        {nullptr, 0, ""},
    };
    WriteEnabled(1, "100", "pbx");
    for (const Case& c : cases) {
        CAccount a;
        ASSERT_TRUE(a.LoadAccountFromConfig(AccountFile(1).c_str(), 1));
        // Seeds id 7 and the reason "before", so a row shows whether each was replaced, kept or
        // cleared.
        a.LineStateChange(LS_REGISTER_FAILED, "<info failid=\"7\" failreason=\"before\"/>");
        ASSERT_EQ(7, a.GetRegisterFailId());
        // The state is already LS_REGISTER_FAILED, so this also shows that the text is read when
        // the state does not change.
        a.LineStateChange(LS_REGISTER_FAILED, c.text);
        EXPECT_EQ(c.expectId, a.GetRegisterFailId()) << (c.text ? c.text : "null");
        EXPECT_EQ(c.expectInfo, a.GetRegisterFailInfo()) << (c.text ? c.text : "null");
    }
    EXPECT_SEEN("log 11 6 \"Account Id: 1, Fail Id: 403, Fail Info: Forbidden\"");

    // The reason is cut to 255 characters.
    CAccount a;
    ASSERT_TRUE(a.LoadAccountFromConfig(AccountFile(1).c_str(), 1));
    // 300 characters against the limit of 255, so the last 45 are lost.
    std::string longText = "<info failid=\"1\" failreason=\"" + std::string(300, 'r') + "\"/>";
    a.LineStateChange(LS_REGISTER_FAILED, longText.c_str());
    EXPECT_EQ(std::string(255, 'r'), a.GetRegisterFailInfo());
}
