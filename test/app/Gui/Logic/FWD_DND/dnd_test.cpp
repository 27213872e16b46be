// DND: the state and its two stores, the manager end to end through the
// dnd_* functions and the messages it handles.
#include <string>

#include "DND.h"
#include "fwd_dnd_test_support.h"

namespace fwdtest {
namespace {

using host::testkit::SeenInOrder;

const std::string kOnCall = "*78";

// A null code means that none was given and the old one stays. Turning DND on marks everything as
// pending, both codes included, although neither changed; a new off code alone marks just that
// code. Giving the stored values again returns 0 and marks nothing.
TEST(DNDDataTest, ChangesMarkTheSendsTheyMakeDue) {
    struct Row {
        const char* what;
        int on;
        const char *onCode, *offCode;
        int result, pending, needOn, needOff;
    } rows[] = {
        {"off to on", 1, nullptr, nullptr, 1, 255, 1, 1},
        {"a new off code alone", 0, nullptr, "*80", 1, 2, 0, 1},
        {"nothing new", 0, "*78", "*79", 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CDNDData d;
        d.SetDNDData(0, "*78", "*79");
        // Setting the starting values marks sends as due as well, so the flags are cleared before
        // the change under test.
        d.m_codes.CleanSendFlag();
        d.m_iPending = 0;
        EXPECT_EQ(r.result, d.SetDNDData(r.on, r.onCode, r.offCode));
        EXPECT_EQ(r.pending, d.m_iPending);
        EXPECT_EQ(r.needOn, d.m_codes.NeedSendOn());
        EXPECT_EQ(r.needOff, d.m_codes.NeedSendOff());
    }
}

class DNDStoreTest : public FwdDndTest {};

// The phone-wide store has one state and one code for all lines: the server is told and a page is
// requested for each line, but the code is dialled once.
TEST_F(DNDStoreTest, PhoneWideSendsGoLineByLineAndTheSharedCodeOnce) {
    Register(1);
    hostcfg::Set("DndOnCode", "*78");
    CGlobalDND store;
    store.ReloadConfig();
    ASSERT_EQ(1, store.Switch(0, 1, 0));
    uint64_t mark = host::Mark();
    EXPECT_EQ(1, store.SendSyncStatus(255, 4369, 1));
    std::vector<std::string> order = {Sync(0), "post app_Dalmor->app_sipClient0 0x40003 *", autest::kStarted,
                                      Sync(1), autest::kStarted};
    std::vector<std::string> gets = {"http GET url=\"http://au.test/e18?active_url=sip:alice@pbx.test&*\" *",
                                     "http GET url=\"http://au.test/e18?active_url=sip:bob@pbx.test&*\" *"};
    for (int line = 2; line < 6; ++line) {
        order.push_back(Sync(line));
        order.push_back(autest::kStarted);
        gets.push_back("http GET url=\"http://au.test/e18?*\" *");
    }
    EXPECT_TRUE(SeenInOrder(order, mark)) << Transcript(mark);
    // The requests are checked apart from the order above, as each started action shows there
    // without its address.
    EXPECT_TRUE(autest::SentInOrder(gets, mark)) << Transcript(mark);
    EXPECT_EQ(6, autest::Sent("http GET url=\"http://au.test/*\" *", mark));
    EXPECT_EQ(1, Dialled(kOnCall, mark));
    // The first count finds the on code, the second finds all dialled codes; both being 1 excludes
    // any other code.
    EXPECT_EQ(1, AllDials(mark));
    EXPECT_EQ(0, store.GetDNDData(0)->m_iPending);
    // Nothing is due any more, and types 0 send nothing even forced.
    mark = host::Mark();
    // The sends above cleared the pending flags, so this unforced call with all types finds
    // nothing to do.
    store.SendSyncStatus(255, 4369, 0);
    store.SendSyncStatus(0, 0, 1);
    EXPECT_EQ(0, CountSeen("logic *", mark)) << Transcript(mark);
}

TEST_F(DNDStoreTest, PerAccountSwitchWritesTheSectionsOfItsLines) {
    CAccountDND store;
    uint64_t mark = host::Mark();
    // Three values are written, all in the section of account 3. Comparing that count with the
    // count of all ini writes shows that no other section was touched.
    EXPECT_EQ(1, store.Switch(3, 1, 1));
    EXPECT_EQ(3, CountSeen("ini /config/user/user.ini section=DNDAccount3 *", mark)) << Transcript(mark);
    EXPECT_EQ(3, CountSeen("ini *", mark)) << Transcript(mark);
    EXPECT_EQ(1, Ini("DNDAccount3", "DND"));
    EXPECT_EQ(0, store.IsDNDOn(2));

    mark = host::Mark();
    // This call reaches all six lines: three writes in each section, 18 in total.
    EXPECT_EQ(1, store.Switch(4369, 0, 1));
    for (int line = 0; line < 6; ++line)
        EXPECT_EQ(3, CountSeen("ini * section=DNDAccount" + std::to_string(line) + " *", mark)) << line;
    EXPECT_EQ(18, CountSeen("ini *", mark));
    EXPECT_EQ(0, Ini("DNDAccount3", "DND"));

    mark = host::Mark();
    // Valid lines are 0 to 5. Both 7 and -1 are refused with 0 and nothing is written; the log
    // pattern names 7, so it counts the first refusal alone.
    EXPECT_EQ(0, store.Switch(7, 1, 1));
    EXPECT_EQ(0, store.SaveDNDData(-1));
    EXPECT_EQ(1, CountSeen("log 29 6 \"Invalid LineId [7], NUM[6]! File:[DND.cpp] *\"", mark)) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("ini *", mark));
}

// DND is stored as on but locked, and both are set before the start. A start that ignored the lock
// would therefore show DND as on.
class DNDForbiddenTest : public FwdDndTest {
    void BeforeInit() override {
        hostcfg::Set("DndForbidden", 1);
        hostcfg::Set("DndStatus", 1);
    }
};

TEST_F(DNDForbiddenTest, NothingWorksUntilTheLockIsLifted) {
    EXPECT_FALSE(dnd_IsDNDActive());
    EXPECT_FALSE(dnd_IsDNDOn(0));
    uint64_t mark = host::Mark();
    EXPECT_EQ(0, dnd_OnDssKeyPress(0));
    EXPECT_EQ(0, dnd_On(0));
    // The refused key press and the refused dnd_On must not write the stored state either, or the
    // unlocking below would find a different value.
    EXPECT_EQ(0, CountSeen("config *", mark));
    // A server's DND on is not applied; the phone's own state goes back.
    EXPECT_EQ(0, dnd_SyncDNDData(0, 1));
    EXPECT_EQ(1, CountSeen(Sync(0), mark)) << Transcript(mark);
    EXPECT_FALSE(dnd_IsDNDSync(0));

    EXPECT_FALSE(Listed(2));
    hostcfg::Set("DndForbidden", 0);
    // Once the lock is off and the change is announced, the stored DND on takes effect and the
    // icon appears without a press.
    ConfigChange(28);
    EXPECT_TRUE(dnd_IsDNDActive());
    EXPECT_TRUE(dnd_IsDNDOn(0));
    EXPECT_TRUE(Listed(2));
}

// The on code must be there before the start, and the feature keys are loaded so that the DND key
// has a lamp to light.
class DNDPhoneWideTest : public FwdDndTest {
    void BeforeInit() override {
        hostcfg::Set("DndOnCode", "*78");
        LoadFeatureKeys();
    }
};

TEST_F(DNDPhoneWideTest, TheKeyTurnsEveryLineOnAndTellsEveryone) {
    uint64_t mark = host::Mark();
    EXPECT_EQ(1, dnd_OnDssKeyPress(0));
    EXPECT_EQ(1, CountSeen("config DndStatus=\"1\" changed=1", mark)) << Transcript(mark);
    EXPECT_TRUE(Listed(2));
    // The DND key lit green.
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_TurnOnLight key=0 colour=1 *", mark)) << Transcript(mark);
    // The order is checked for each line on its own: first the sync, then a page request. The
    // total of six below rules out repeats.
    for (int line = 0; line < 6; ++line)
        EXPECT_TRUE(autest::SentInOrder({Sync(line),
                                 "http GET url=\"http://au.test/e18?*\" *"},
                                mark))
            << line;
    EXPECT_EQ(6, autest::Sent("http GET url=\"http://au.test/e18?*\" *", mark));
    EXPECT_EQ(1, Dialled(kOnCall, mark)) << Transcript(mark);
    EXPECT_TRUE(dnd_IsDNDOn(-1) && dnd_IsDNDOn(1));

    // Off again: the icon goes, waiting pages are offered again.
    mark = host::Mark();
    // The same key now switches off, because the press toggles the current state. The page
    // requested changes from e18 for on to e19 for off, again once per line.
    EXPECT_EQ(1, dnd_OnDssKeyPress(0));
    EXPECT_EQ(1, CountSeen("config DndStatus=\"0\" changed=1", mark));
    EXPECT_FALSE(Listed(2));
    EXPECT_EQ(6, autest::Sent("http GET url=\"http://au.test/e19?*\" *", mark));
    EXPECT_FALSE(dnd_IsDNDOn(0));
}

// Everything the start should find is prepared here: account 0 registered and subscribed, DND
// stored as on and an on code. The mark is taken at the end of this preparation, so the traffic of
// the start itself is what the test sees.
class DNDStartTest : public FwdDndTest {
    void BeforeInit() override {
        Register(0);
        // Made before the start, so that the subscription counts for it.
        NS_CU::CFeatureSyncManager::GetInstance();
        Subscribe(0);
        hostcfg::Set("DndStatus", 1);
        hostcfg::Set("DndOnCode", "*78");
        mark_ = host::Mark();
    }

protected:
    uint64_t mark_ = 0;
};

TEST_F(DNDStartTest, TheStartSendsTheStateButDialsNoCode) {
    // Each line's DND state goes to the server (the forward kinds' too).
    for (int line = 0; line < 6; ++line) {
        std::string l = std::to_string(line);
        // The log line carries the line number, so the sync that follows it can be tied to that
        // line's own send.
        EXPECT_TRUE(SeenInOrder({"log 29 6 \"CDNDData::SendSyncStatus([253],[" + l + "],[1]) [255]\"", Sync(line)}, mark_))
            << line << Transcript(mark_);
    }
    EXPECT_EQ(1, CountSeen(Sync(0), mark_));
    EXPECT_EQ(6, autest::Sent("http GET url=\"http://au.test/e18?*\" *", mark_));
    // Account 0 is registered and the on code is set, so a dial would be possible here; the count
    // of 0 shows that the start holds it back.
    EXPECT_EQ(0, AllDials(mark_)) << Transcript(mark_);
    EXPECT_TRUE(Listed(2));
}

class DNDPerAccountTest : public FwdDndTest {
    void BeforeInit() override {
        hostcfg::Set("DndMode", 1);
        // Only account 1 gets an on code, so a dialled code in these tests can be traced to that
        // account.
        rirSetRegistryString(kUserIni, "DNDAccount1", "DND_On_Code", "*78");
        LoadFeatureKeys();
    }
};

TEST_F(DNDPerAccountTest, TheKeyOpensTheMenuAndChangesNothing) {
    uint64_t mark = host::Mark();
    // The answer 2 tells the menu case apart from 1, a switch made, and 0, a refusal.
    EXPECT_EQ(2, dnd_OnDssKeyPress(0));
    EXPECT_EQ(1, CountSeen("gui CMenuController::EnterPageByType page=110 index=0 flag=1 *", mark)) << Transcript(mark);
    // Counts cannot be negative, so a sum of 0 means that each of the three is 0.
    EXPECT_EQ(0, CountSeen("ini *", mark) + CountSeen("config *", mark) + CountSeen("logic *", mark))
        << Transcript(mark);
}

// The pending code outlives the first registration, which is skipped as part of the start. The
// trace is: DND on while unregistered, 0 dials; registered, 0 dials; lost, 0 dials; registered
// again, 1 dial.
TEST_F(DNDPerAccountTest, ARegistrationChangeDialsThePendingCodeAfterTheFirst) {
    uint64_t mark = host::Mark();
    EXPECT_EQ(1, dnd_On(1));  // account 1 is not registered: the code stays due
    EXPECT_EQ(0, AllDials(mark));
    EXPECT_EQ(1, Ini("DNDAccount1", "DND"));

    mark = host::Mark();
    Register(1);
    EXPECT_EQ(1, CountSeen("log 29 6 \"Skip DND code sending on init. LineId[1]*\"", mark)) << Transcript(mark);
    EXPECT_EQ(0, AllDials(mark));
    Register(1, 3);  // lost: tried, but an account that is not registered dials nothing
    EXPECT_EQ(0, AllDials(mark));
    mark = host::Mark();
    Register(1);
    EXPECT_EQ(1, Dialled(kOnCall, mark, 1)) << Transcript(mark);
    // Still registered (2 -> 5): nothing to do.
    mark = host::Mark();
    // The status is posted directly, so the state moves from one registered value to another
    // without being lost in between. Neither a dial nor a send attempt may follow, which the
    // missing log line confirms.
    host::Post("app_Dalmor", ACCOUNT_STATUS_CHANGED, 1, 5);
    host::RunUntilIdle();
    EXPECT_EQ(0, AllDials(mark));
    EXPECT_EQ(0, CountSeen("log 29 6 \"CDNDData::SendSyncStatus*\"", mark)) << Transcript(mark);
}

TEST_F(DNDPerAccountTest, ADefaultAccountChangeMovesTheIconAndSendsNothing) {
    Register(1);
    EXPECT_EQ(1, dnd_On(1));
    // The icon follows the default account, and that is not account 1 yet, so DND on account 1
    // does not show.
    EXPECT_FALSE(Listed(2));
    host::RunUntilIdle();  // the GET of dnd_On goes before the mark
    uint64_t mark = host::Mark();
    ASSERT_TRUE(CAccountManager::GetInstance()->SetDefaultAccount(1));
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen("notify 0x848 *", mark)) << Transcript(mark);
    EXPECT_TRUE(Listed(2));
    // The move changes which account the icon stands for, not the state of any account, so neither
    // the pages nor the server hear of it.
    EXPECT_EQ(0, autest::Sent("http GET url=\"http://au.test/*\" *", mark));
    EXPECT_EQ(0, Syncs(mark));
}

// A state that came from the server is stored and the page is requested, but it is not sent back
// to the server, which would only return its own news.
TEST_F(DNDPerAccountTest, AServerStateIsAppliedSavedAndOnlyAnnounced) {
    uint64_t mark = host::Mark();
    EXPECT_EQ(1, dnd_SyncDNDData(2, 1));
    EXPECT_TRUE(dnd_IsDNDOn(2));
    EXPECT_FALSE(dnd_IsDNDOn(1));
    EXPECT_TRUE(dnd_IsDNDSync(2));
    EXPECT_EQ(1, Ini("DNDAccount2", "DND"));
    EXPECT_EQ(1, autest::Sent("http GET url=\"http://au.test/e18?*\" *", mark)) << Transcript(mark);
    EXPECT_EQ(0, Syncs(mark));
    // Only account 2's line key redraws.
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey type=15 *", mark)) << Transcript(mark);
    // The count of all type 15 redraws and the count for key 3 are both 1, so it is the same event
    // and no other line key was redrawn.
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey type=15 key=3 *", mark));
    EXPECT_EQ(1, dnd_ResetSyncStatus(2));
    EXPECT_FALSE(dnd_IsDNDSync(2));
    EXPECT_EQ(0, dnd_ResetSyncStatus(6));
}

// The two stores are made to differ first: phone-wide DND is on for all lines, while in the
// per-account store account 1 alone is on. What is sent after the change shows which store it came
// from.
TEST_F(DNDPhoneWideTest, AModeChangeSendsEverythingFromThePerAccountStore) {
    ASSERT_EQ(1, dnd_On(4369));
    rirSetRegistryInt(kUserIni, "DNDAccount1", "DND", 1);
    hostcfg::Set("DndMode", 1);
    host::RunUntilIdle();  // the GET of dnd_On goes before the mark
    uint64_t mark = host::Mark();
    // The mode is read when the change is announced, so the setting and account 1's state must be
    // written before this call.
    ConfigChange(30);
    EXPECT_TRUE(dnd_IsCustomMode());
    EXPECT_TRUE(dnd_IsDNDOn(1));
    EXPECT_FALSE(dnd_IsDNDOn(0));
    EXPECT_EQ(6, Syncs(mark)) << Transcript(mark);
    // One "on" page for account 1 and five "off" pages for the others make up the six lines,
    // matching the six syncs.
    EXPECT_EQ(1, autest::Sent("http GET url=\"http://au.test/e18?*\" *", mark));
    EXPECT_EQ(5, autest::Sent("http GET url=\"http://au.test/e19?*\" *", mark));
    // Every line key redraws.
    EXPECT_EQ(3, CountSeen("gui dsskeyUI_RefreshDsskey type=15 *", mark)) << Transcript(mark);
    // The phone-wide store is left as it was: nothing switched off or saved.
    EXPECT_EQ(0, CountSeen("config *", mark));
    EXPECT_EQ(1, hostcfg::GetInt("DndStatus"));
    // The icon goes although the phone-wide DND is still stored as on, because account 0 is off in
    // the store now in use.
    EXPECT_FALSE(Listed(2));
}

}  // namespace
}  // namespace fwdtest

namespace fwdtest {
namespace {

// DND and the busy forward are both switched on first, so each has a state to lose and regain.
// Items 2 and 4 of the list are their icons.
TEST_F(DNDPhoneWideTest, DisablingSwitchesOffInMemoryAndEnablingReloads) {
    ASSERT_EQ(1, dnd_On(4369));
    ASSERT_EQ(1, fwd_SetPhoneCfg("Forward_busy_enable=1&Forward_busy_target=300"));
    uint64_t mark = host::Mark();
    dnd_DisabledDND();
    EXPECT_EQ(1, fwd_DisabledFWD());
    EXPECT_FALSE(dnd_IsDNDActive() || fwd_IsForwadActive());
    EXPECT_FALSE(dnd_IsDNDOn(0));
    EXPECT_FALSE(Listed(2) || Listed(4));
    // Nothing is written while disabling, so the stored settings still say on. Enabling can
    // therefore bring both states and both icons back without a new switch.
    EXPECT_EQ(0, CountSeen("config *", mark)) << Transcript(mark);
    dnd_EnabledDND();
    EXPECT_EQ(1, fwd_EnabledFWD());
    EXPECT_TRUE(dnd_IsDNDOn(0));
    EXPECT_TRUE(fwd_IsForwardOn(0, 2));
    EXPECT_TRUE(Listed(2) && Listed(4));
}

}  // namespace
}  // namespace fwdtest
