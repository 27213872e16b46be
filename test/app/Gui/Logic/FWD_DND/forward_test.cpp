// Forward: the kinds of one scope, the two stores, the manager end to end
// through the fwd_* functions and its messages, and what survives a restart.
#include <functional>
#include <string>

#include "DND.h"
#include "FWD.h"
#include "fwd_dnd_test_support.h"

namespace fwdtest {
namespace {

using host::testkit::SeenInOrder;

// Drives call forwarding from the bottom up: one set of kinds in a bare CFWDData, then the
// phone-wide and per-account stores built directly, then the running manager through the fwd_*
// calls and config change messages. Checks of side effects take host::Mark() first and count the
// events logged after it, so the place of a mark decides which steps are counted. Kinds are bits,
// 1 always, 2 busy and 4 no answer, and both the changed type and the forward type are sums of
// them. Settings outlive a store, so the table loops write again what their rows depend on.
class FWDDataTest : public host::testkit::HostTest {};

// Each row prepares one kind in a fresh CFWDData and then makes the one measured call. A refused
// call has to leave everything as it was: clearing the target of an enabled busy kind returns 0
// and keeps it on with "200", while clearing the target together with on=0 is accepted and reports
// change 2.
TEST_F(FWDDataTest, SetForwardElemNeverLeavesAKindOnWithoutATarget) {
    const int three = 3;
    struct Row {
        const char* what;
        ForwardType kind;
        const char* stored;  // target before, null: none
        int storedOn;
        int on;
        // Null leaves the stored target alone, whereas an empty string asks to clear it; the rows
        // that start from "200" tell the two apart.
        const char* target;
        const int* delay;
        int result, changed, enabled;
        const char* targetAfter;
        bool warned;
    } rows[] = {
        {"enable, no target anywhere", FWD_TYPE_ALWAYS, nullptr, 0, 1, "", nullptr, 0, 0, 0, "", true},
        {"enable, null target, none stored", FWD_TYPE_ALWAYS, nullptr, 0, 1, nullptr, nullptr, 0, 0, 0, "", true},
        {"enable with the stored target", FWD_TYPE_ALWAYS, "200", 0, 1, nullptr, nullptr, 1, 1, 1, "200", false},
        {"enable with an empty target over a stored one", FWD_TYPE_BUSY, "200", 0, 1, "", nullptr, 0, 0, 0, "200", true},
        {"clear the target of an enabled kind", FWD_TYPE_BUSY, "200", 1, 1, "", nullptr, 0, 0, 1, "200", true},
        {"clear the target and switch off", FWD_TYPE_BUSY, "200", 1, 0, "", nullptr, 1, 2, 0, "", false},
        {"the no-answer delay alone", FWD_TYPE_NO_ANSWER, "400", 1, 1, nullptr, &three, 1, 4, 1, "400", false},
        {"kind 3", (ForwardType)3, nullptr, 0, 1, "200", nullptr, 0, 0, 0, "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CFWDData d;
        const int five = 5;
        FWDElem* e = d.GetForwardElem(r.kind);
        // 3 is the sum of two kind bits and no kind itself, so there may be no element to prepare.
        // The measured call still runs for it and must be refused without the warning.
        if (e) {
            // The target goes in while the kind is off and the switch follows with a null target,
            // because enabling a kind that has no target is refused.
            d.SetForwardElem(r.kind, 0, r.stored ? r.stored : "", nullptr, &five);
            d.SetForwardElem(r.kind, r.storedOn, nullptr, nullptr, nullptr);
            e->codes.CleanSendFlag();
        }
        // The preparing calls count as changes too. Without clearing both values here, a refused
        // row could still show a changed kind and a pending 255.
        d.RemainFwdType();
        d.m_iPending = 0;
        uint64_t mark = host::Mark();
        EXPECT_EQ(r.result, d.SetForwardElem(r.kind, r.on, r.target, nullptr, r.delay));
        EXPECT_EQ(r.changed, d.GetChangedType());
        EXPECT_EQ(r.result ? 255 : 0, d.m_iPending);
        EXPECT_EQ(r.warned ? 1 : 0, CountSeen("log 29 6 \"Warning! Try to enable no target forward !*\"", mark));
        if (!e) continue;
        EXPECT_EQ(r.enabled, e->enabled);
        EXPECT_EQ(r.targetAfter, e->target);
    }
}

class ForwardStoreTest : public FwdDndTest {};

TEST_F(ForwardStoreTest, APhoneWideSaveWritesOnlyTheChangedKinds) {
    hostcfg::Set("AlwaysForwardTarget", "200");
    CGlobalFWD store;
    store.ReloadConfig();
    EXPECT_EQ(5, store.GetFWDELemData(0, FWD_TYPE_NO_ANSWER)->delay);
    EXPECT_EQ(5, store.GetFwdData(0)->GetChangedType());  // the loaded always target and delay
    // Loading has marked always as changed, so the mark is cleared; otherwise the save below would
    // have a reason to write the Always settings as well.
    store.GetFwdData(0)->RemainFwdType();
    const int three = 3;
    EXPECT_EQ(1, store.GetFwdData(0)->SetForwardElem(FWD_TYPE_NO_ANSWER, 0, nullptr, nullptr, &three));
    EXPECT_EQ(4, store.GetFwdData(0)->GetChangedType());
    uint64_t mark = host::Mark();
    // Bit 4 alone is set, so the delay is written and the Always and Busy settings stay untouched.
    // ForwardTypeLastSaved must not move either, since this change switched no kind on.
    store.SaveForwardData(4369);
    EXPECT_EQ(1, CountSeen("config NoAnswerForwardDelayTime=\"3\" changed=1", mark)) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("config Always*", mark) + CountSeen("config Busy*", mark)) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("config ForwardTypeLastSaved=*", mark));
}

// The key brings back the last saved kinds, limited to those with a target. In the first row 6
// asks for busy and no answer, but just busy has a target: the mask becomes 2 and sub-page 2 opens
// for the missing no-answer target. Last values 0 and 9 both give always alone, and 1 without an
// always target switches nothing on and opens sub-page 0.
TEST_F(ForwardStoreTest, TheForwardKeyRestoresTheKindsLastSaved) {
    struct Row {
        int last;
        const char *always, *busy, *noAnswer;
        int mask;
        int page;  // sub-page of 108 opened, -1 none
    } rows[] = {
        {6, "", "300", "", 2, 2}, {0, "200", "", "", 1, -1}, {9, "200", "300", "", 1, -1},
        {7, "200", "300", "400", 7, -1}, {1, "", "300", "", 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.last);
        hostcfg::Set("AlwaysForwardTarget", r.always);
        hostcfg::Set("BusyForwardTarget", r.busy);
        hostcfg::Set("NoAnswerForwardTarget", r.noAnswer);
        // Settings outlive the store of the previous row. A switch left at 1 would load as a kind
        // that is already on, and the key would then switch off instead of restoring.
        for (const char* k : {"AlwaysForwardSwitch", "BusyForwardSwitch", "NoAnswerForwardSwitch"}) hostcfg::Set(k, 0);
        CGlobalFWD store;
        store.ReloadConfig();
        // Set after the reload, so the result shows that the key press itself reads the value.
        hostcfg::Set("ForwardTypeLastSaved", r.last);
        uint64_t mark = host::Mark();
        EXPECT_EQ(1, store.ProcessFWDKeyPress());
        EXPECT_EQ(r.mask, store.GetForwardType(0));
        EXPECT_EQ(r.mask & 2 ? 1 : 0, CountSeen("config BusyForwardSwitch=\"1\" changed=1", mark));
        EXPECT_EQ(r.page < 0 ? 0 : 1,
                  CountSeen("gui CMenuController::EnterPageByType page=108 index=" + std::to_string(r.page) + " *", mark))
            << Transcript(mark);
        // The success line and the sub-page exclude each other: a restore that lacks the target of
        // a kind opens the page for it and does not report success.
        EXPECT_EQ(r.page < 0 ? 1 : 0, CountSeen("log 29 6 \"FWD: Restore Success !*\"", mark));
        // Pressed again while on: everything goes off and is saved.
        if (r.mask) {
            // Pressed again just for rows that got a kind on; with mask 0 the second press would
            // be another restore, not a switch-off.
            EXPECT_EQ(1, store.ProcessFWDKeyPress());
            EXPECT_EQ(0, store.GetForwardType(0));
        }
    }
}

// The URLs stand for a kind and a direction: e22 and e23 for busy on and off, e24 and e25 for no
// answer on and off. A send reports the difference between the store's present and previous kinds,
// so the outcome depends on when a store refreshes the previous ones.
TEST_F(ForwardStoreTest, ActionUrlsFollowThePreviousKindsOfEachStore) {
    hostcfg::Set("BusyForwardSwitch", 1);
    hostcfg::Set("BusyForwardTarget", "300");
    CGlobalFWD global;
    uint64_t mark = host::Mark();
    global.ReloadConfig();
    // No kind was on before the reload, so the previous kinds are 0 and the present ones 2: a
    // single URL, busy on.
    global.SendSyncStatus(1, 0, 1);
    EXPECT_EQ(1, autest::Sent("http GET url=\"http://au.test/e22?active_url=sip:alice@pbx.test&*\" *",
                           mark))
        << Transcript(mark);
    EXPECT_EQ(1, autest::Sent("http GET url=\"http://au.test/*\" *", mark));

    // A change, then two sends: the previous kinds stay those of the reload.
    const int two = 2;
    ASSERT_EQ(1, global.GetFwdData(0)->SetForwardElem(FWD_TYPE_NO_ANSWER, 1, "400", nullptr, &two));
    // Busy's 2 from the reload is still present beside no answer's 4, so the send in between did
    // not clear the changed type.
    EXPECT_EQ(6, global.GetFwdData(0)->GetChangedType());
    // Previous is still 0 and present is now 6, so both kinds are reported as on, and the second
    // send repeats the first.
    for (int send = 0; send < 2; ++send) {
        mark = host::Mark();
        global.SendSyncStatus(1, 0, 1);
        EXPECT_EQ(1, autest::Sent("http GET url=\"http://au.test/e22?*\" *", mark)) << send;
        EXPECT_EQ(1, autest::Sent("http GET url=\"http://au.test/e24?*\" *",
                               mark))
            << Transcript(mark);
    }
    // The phone-wide switch-off refreshes them: each kind that was on says off.
    mark = host::Mark();
    // Previous becomes 6 and present 0, which turns the next send into the two off URLs and
    // nothing else.
    global.Off(4369, 0);
    global.SendSyncStatus(1, 0, 1);
    EXPECT_EQ(1, autest::Sent("http GET url=\"http://au.test/e23?*\" *", mark)) << Transcript(mark);
    EXPECT_EQ(1, autest::Sent("http GET url=\"http://au.test/e25?*\" *", mark));
    EXPECT_EQ(2, autest::Sent("http GET url=\"http://au.test/*\" *", mark));

    // The per-account store refreshes them only at its reload.
    rirSetRegistryInt(kUserIni, "Account0", "BF_Enable", 1);
    rirSetRegistryString(kUserIni, "Account0", "BF_Target", "300");
    CAccountFWD account;
    account.ReloadConfig();
    mark = host::Mark();
    account.SendSyncStatus(1, 0, 1);
    EXPECT_EQ(1, autest::Sent("http GET url=\"http://au.test/e22?*\" *", mark))
        << Transcript(mark);
    mark = host::Mark();
    // Previous is still 0 from the reload and Off brings the present kinds to 0 as well. The two
    // are equal, so the send has no URL to give.
    account.Off(0, 0);
    account.SendSyncStatus(1, 0, 1);
    EXPECT_EQ(0, autest::Sent("http GET url=\"http://au.test/*\" *", mark)) << Transcript(mark);
}

// The no-answer delay has the bare key Timeout, while the other keys checked here carry the prefix
// of their kind, AF_, BF_ or TF_. A key type outside the known ones yields an empty name.
TEST_F(ForwardStoreTest, PerAccountKeysAndTheirDefaults) {
    EXPECT_EQ("Timeout", CAccountFWD::GetFWDKeyName(FWD_TYPE_NO_ANSWER, FWD_KEY_TIMEOUT));
    EXPECT_EQ("BF_Target", CAccountFWD::GetFWDKeyName(FWD_TYPE_BUSY, FWD_KEY_TARGET));
    EXPECT_EQ("AF_Enable", CAccountFWD::GetFWDKeyName(FWD_TYPE_ALWAYS, FWD_KEY_ENABLE));
    EXPECT_EQ("TF_Off_Code", CAccountFWD::GetFWDKeyName(FWD_TYPE_NO_ANSWER, FWD_KEY_OFF_CODE));
    EXPECT_EQ("", CAccountFWD::GetFWDComKeyName((FWD_KEY_TYPE)5));
    rirSetRegistryString(kUserIni, "Account3", "TF_Target", "400");
    rirSetRegistryInt(kUserIni, "Account3", "TF_Enable", 2);  // on only when exactly 1
    CAccountFWD store;
    store.ReloadConfig();
    // No Timeout was written for account 3, so the delay falls back to 5. The target is loaded
    // even though Enable=2 leaves the kind off.
    EXPECT_EQ(5, store.GetFWDELemData(3, FWD_TYPE_NO_ANSWER)->delay);
    EXPECT_EQ("400", std::string(store.GetForwardTarget(3, FWD_TYPE_NO_ANSWER)));
    EXPECT_EQ(0, store.GetForwardType(3));
    // Accounts run from 0 to 5: index 6 gives null, so callers have to test the pointer, and a
    // save for account -1 answers 0.
    EXPECT_EQ(nullptr, store.GetFwdData(6));
    EXPECT_EQ(0, store.SaveForwardData(-1));
}

// Phone-wide forward as the settings give it, applied by ST_FORWARD.
void PhoneWide(int kind, const std::string& target, const std::string& offCode = "") {
    // Pass 4 for no answer; a number other than 1 or 2 ends up there.
    const char* name = kind == 1 ? "Always" : kind == 2 ? "Busy" : "NoAnswer";
    hostcfg::Set(std::string(name) + "ForwardTarget", target);
    // Written even when empty, so that an off code from an earlier call does not stay behind. The
    // three settings take effect at the next ConfigChange(1).
    hostcfg::Set(std::string(name) + "ForwardOffCode", offCode);
    hostcfg::Set(std::string(name) + "ForwardSwitch", 1);
}

class ForwardManagerTest : public FwdDndTest {};

// A target is blocked when it begins with the set prefix and international forwarding is not
// allowed. With "00" and 0, "0044123" is refused and "2000" passes; an empty prefix blocks
// nothing.
TEST_F(ForwardManagerTest, TheInternationalBlock) {
    struct Row {
        const char* prefix;
        int allowed;
        const char* target;
        int result;
    } rows[] = {{"00", 0, "0044123", 0}, {"00", 1, "0044123", 1}, {"00", 0, "2000", 1}, {"", 0, "0044123", 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.prefix) + " " + std::to_string(r.allowed) + " " + r.target);
        hostcfg::Set("ForwardInternationalNumber", r.prefix);
        hostcfg::Set("ForwardInternationalEnable", r.allowed);
        PhoneWide(1, r.target);
        uint64_t mark = host::Mark();
        ConfigChange(1);
        // Starts non-empty to show that a refusal clears the caller's string.
        std::string target = "old";
        EXPECT_EQ(r.result, fwd_GetCallForwardTarget(0, 1, target));
        EXPECT_EQ(r.result ? r.target : "", target);
        EXPECT_EQ(r.result, fwd_BeAllowForwardTo(r.target));
        // Two queries were made, the target lookup and the direct permission check, so a refused
        // number is logged twice.
        EXPECT_EQ(r.result ? 0 : 2, CountSeen(std::string("log 29 6 \"no allow fwd to:") + r.target + "*\"", mark));
    }
}

// A kind switched on by the server counts as on, yet the phone gets no target for a call as long
// as the synchronised mark stands. The reset lifts the mark and keeps the state, after which the
// same lookup returns "2000".
TEST_F(ForwardManagerTest, AServerControlledKindGivesNoTargetUntilReset) {
    EXPECT_EQ(1, fwd_SyncForwardData(0, FWD_TYPE_ALWAYS, 1, "2000", 0));
    EXPECT_TRUE(fwd_IsForwardOn(0, 1));
    EXPECT_TRUE(fwd_IsForwardSync(0, FWD_TYPE_ALWAYS));
    EXPECT_FALSE(fwd_IsForwardSync(0, FWD_TYPE_BUSY));
    std::string target;
    EXPECT_FALSE(fwd_GetCallForwardTarget(0, 1, target));
    EXPECT_EQ(1, fwd_ResetSyncStatus(0));
    EXPECT_TRUE(fwd_GetCallForwardTarget(0, 1, target));
    EXPECT_EQ("2000", target);
    EXPECT_EQ(0, fwd_ResetSyncStatus(6));
    EXPECT_EQ(0, fwd_ForwardIncomingCall(0, 5, FWD_TYPE_ALWAYS));
}

TEST_F(ForwardManagerTest, TheKeySwitchesEverythingOffAndSendsEachOffCodeOnce) {
    PhoneWide(1, "2000", "*73");
    PhoneWide(2, "3000", "*91");
    ConfigChange(1);
    // Account -1 asks about the accounts together and kind 0 about the kinds together.
    ASSERT_TRUE(fwd_IsForwardOn(-1, 0));
    EXPECT_TRUE(Listed(4));
    uint64_t mark = host::Mark();
    EXPECT_EQ(1, fwd_OnDssKeyPress(0, nullptr));
    EXPECT_FALSE(fwd_IsForwardOn(0, 0));
    EXPECT_FALSE(Listed(4));
    EXPECT_EQ(1, CountSeen("config AlwaysForwardSwitch=\"0\" changed=1", mark));
    EXPECT_EQ(1, CountSeen("config BusyForwardSwitch=\"0\" changed=1", mark));
    // Each line gets the synchronisation of both kinds before the action URLs. What Sync() expects
    // depends on the line's subscription: a request to the SIP client, or the refusal line in the
    // log.
    for (int line = 0; line < 6; ++line) {
        std::string l = std::to_string(line);
        EXPECT_TRUE(autest::SentInOrder({Sync(line, 1), Sync(line, 2),
                                 "http GET url=\"http://au.test/e21?*\" *",
                                 "http GET url=\"http://au.test/e23?*\" *"},
                                mark))
            << line << Transcript(mark);
    }
    // No answer was never on, so it is neither synchronised nor reported by its off URL.
    EXPECT_EQ(0, CountSeen(Sync(0, 4), mark));
    EXPECT_EQ(0, autest::Sent("http GET url=\"http://au.test/e25?*\" *", mark));
    // The off codes are dialled once through account 0 although six lines were synchronised; the
    // total of 2 rules out dials from other accounts.
    EXPECT_EQ(1, Dialled("*73", mark));
    EXPECT_EQ(1, Dialled("*91", mark));
    EXPECT_EQ(2, AllDials(mark));
}

TEST_F(ForwardManagerTest, AModeChangeSwitchesThePhoneWideKindsOffInMemoryOnly) {
    PhoneWide(1, "2000");
    ConfigChange(1);
    rirSetRegistryInt(kUserIni, "Account1", "AF_Enable", 1);
    rirSetRegistryString(kUserIni, "Account1", "AF_Target", "500");
    hostcfg::Set("ForwardMode", 1);
    // Taken after the test's own settings, so a config event counted below can come just from the
    // mode change.
    uint64_t mark = host::Mark();
    ConfigChange(1);
    EXPECT_TRUE(fwd_IsCustomMode());
    // One always-off URL for each of the six accounts, followed by the always-on URL for the kind
    // that account 1 has in its own settings.
    EXPECT_EQ(6, autest::Sent("http GET url=\"http://au.test/e21?*\" *", mark)) << Transcript(mark);
    EXPECT_TRUE(autest::SentInOrder({"http GET url=\"http://au.test/e21?*\" *",
                             "http GET url=\"http://au.test/e20?*\" *"},
                            mark))
        << Transcript(mark);
    // The saved switch stays 1 although the kind is off in memory, so the phone-wide choice is not
    // lost by changing the mode.
    EXPECT_EQ(1, hostcfg::GetInt("AlwaysForwardSwitch"));
    EXPECT_EQ(0, CountSeen("config *", mark));
    EXPECT_TRUE(fwd_IsForwardOn(1, 1));
    EXPECT_FALSE(fwd_IsForwardOn(0, 1));
    std::string target;
    EXPECT_TRUE(fwd_GetCallForwardTarget(1, 1, target));
    EXPECT_EQ("500", target);
}

// Per-account mode and account 0's busy forward have to be in place before the managers start,
// since they read them there.
class ForwardPerAccountTest : public FwdDndTest {
    void BeforeInit() override {
        hostcfg::Set("ForwardMode", 1);
        rirSetRegistryInt(kUserIni, "Account0", "BF_Enable", 1);
        rirSetRegistryString(kUserIni, "Account0", "BF_Target", "300");
    }
};

// In this mode the key does not toggle: it opens page 109, and forward stays on with nothing
// written.
TEST_F(ForwardPerAccountTest, TheKeyOpensTheMenuAndAnswersOneWhileForwardIsOn) {
    ASSERT_TRUE(fwd_IsForwardOn(-1, 2));
    uint64_t mark = host::Mark();
    EXPECT_EQ(1, fwd_OnDssKeyPress(0, nullptr));
    EXPECT_EQ(1, CountSeen("gui CMenuController::EnterPageByType page=109 index=0 flag=1 *", mark)) << Transcript(mark);
    EXPECT_TRUE(fwd_IsForwardOn(0, 2));
    EXPECT_EQ(0, CountSeen("ini *", mark) + CountSeen("config *", mark));
    // Off by the server's word, the key answers what the menu store does.
    ASSERT_EQ(1, fwd_SyncForwardData(0, FWD_TYPE_BUSY, 0, "300", 0));
    // The server's state reaches the user file through the synchronisation itself, with no
    // separate save.
    EXPECT_EQ(0, Ini("Account0", "BF_Enable"));
    EXPECT_EQ(2, fwd_OnProgrammableKeyPress());
}

class ForwardForbiddenTest : public FwdDndTest {
    void BeforeInit() override { hostcfg::Set("ForwardForbidden", 1); }
};

// While forward is forbidden, the server's state, the key and the settings text are each answered
// with 0. The element can still be fetched, but it must not have taken over the server's "on".
TEST_F(ForwardForbiddenTest, AServerStateIsSentBackAndNotApplied) {
    EXPECT_FALSE(fwd_IsForwadActive());
    uint64_t mark = host::Mark();
    EXPECT_EQ(0, fwd_SyncForwardData(3, FWD_TYPE_BUSY, 1, "300", 0));
    EXPECT_EQ(0, fwd_OnDssKeyPress(0, nullptr));
    EXPECT_EQ(0, fwd_SetPhoneCfg("Forward_busy_enable=1&Forward_busy_target=300"));
    EXPECT_FALSE(fwd_IsForwardSync(3, FWD_TYPE_BUSY));
    FWDElem* busy = fwd_GetFWDElemData(3, FWD_TYPE_BUSY);
    ASSERT_TRUE(busy);
    EXPECT_EQ(0, busy->enabled);
    EXPECT_EQ(1, CountSeen("log 29 6 \"FWD: Sync Forward Data [TYPE=2, ON=1] On FWD Disabled !*\"", mark));
    // The phone's own state (nothing changed here) goes back for account 3.
    EXPECT_EQ(1, CountSeen("log 29 6 \"CFWDData::SendSyncStatus([4],[3],[1],[0])*\"", mark)) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("config *", mark));
}

// Phone-wide values are given first, while both modes are still phone-wide; once ForwardMode is 1,
// a settings text without an account is refused. The per-account values follow after both mode
// changes were announced.
TEST_F(ForwardStoreTest, SettingsSurviveARestart) {
    EXPECT_EQ(1, dnd_On(4369));
    EXPECT_EQ(1, fwd_SetPhoneCfg("Forward_busy_enable=1&Forward_busy_target=300"));
    hostcfg::Set("DndMode", 1);
    hostcfg::Set("ForwardMode", 1);
    ConfigChange(30);
    ConfigChange(1);
    EXPECT_EQ(1, dnd_On(3));
    EXPECT_EQ(1, fwd_SetPhoneCfg("account=2&Forward_busy_enable=1&Forward_busy_target=301"));

    // The stores of a new start read the same root.
    hostcfg::Reset();
    // Fresh stores hold nothing from the earlier steps, so what they report after ReloadConfig()
    // was really saved.
    CGlobalDND globalDND;
    CAccountDND accountDND;
    CGlobalFWD globalFWD;
    CAccountFWD accountFWD;
    globalDND.ReloadConfig();
    accountDND.ReloadConfig();
    globalFWD.ReloadConfig();
    accountFWD.ReloadConfig();
    EXPECT_EQ(1, globalDND.IsDNDOn(0));
    EXPECT_EQ(1, accountDND.IsDNDOn(3));
    EXPECT_EQ(0, accountDND.IsDNDOn(2));
    // Both sets survive side by side: phone-wide busy to 300 is still stored although the mode was
    // changed afterwards.
    EXPECT_EQ(2, globalFWD.GetForwardType(0));
    EXPECT_EQ("300", std::string(globalFWD.GetForwardTarget(0, FWD_TYPE_BUSY)));
    EXPECT_EQ(2, accountFWD.GetForwardType(2));
    EXPECT_EQ("301", std::string(accountFWD.GetForwardTarget(2, FWD_TYPE_BUSY)));
    // Account 0 stays off, so the phone-wide busy forward did not spill into the per-account
    // settings.
    EXPECT_EQ(0, accountFWD.GetForwardType(0));
}

}  // namespace
}  // namespace fwdtest
