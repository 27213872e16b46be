// The call feature pages, the auto-answer icon and the anonymous call page.
#include <functional>

#include "AccountController.h"
#include "AnonymousCallController.h"
#include "CallFeatureControllers.h"
#include "setting_call_support.h"

using namespace NS_SETTING;
using host::testkit::CountSeen;
using host::testkit::Transcript;

namespace {

// Exercises the call feature pages by saving records and watching the stored configuration keys,
// the notifications and posts, and the codes dialled as INVITEs. A typical test loads a record
// through a getter, changes a field, takes a mark and saves, then counts the log lines after that
// mark. Account messages are queued, so RunUntilIdle has to run before their effects, such as the
// auto-answer icon, can be checked. The second fixture builds on this one and adds helpers for
// anonymous call records, dialled codes and status messages.
class CallFeatureTest : public settest::CallPagesTest {
protected:
    // The auto-answer icon is the entry with id 3 in the top status list.
    static bool IconShown() {
        for (int id : cutest::TopStatusIds())
            if (id == 3) return true;
        return false;
    }
    static int Notices(uint64_t mark) { return CountSeen("notify *", mark); }
};

// One field changed, one key written, its notice (or none) with the value.
struct FeatureRow {
    const char* key;
    // Edits one field of a shared record and saves the whole record, so the page itself has to
    // find what changed.
    std::function<void()> change;
    // Saves the same record once more, unedited; nothing may be written or sent.
    std::function<void()> again;
    const char* stored;
    const char* notice;  // "" for none
};

TEST_F(CallFeatureTest, EachFieldWritesItsKeyAndNotifiesItsValue) {
    auto* adv = CAdvancedCallFeatureController::GetInstance();
    auto* cw = CCallWaitingController::GetInstance();
    auto* ic = CIntercomController::GetInstance();
    AdvancedCallFeatureAutoRedialData redial;
    AdvancedCallFeatureHotlineData hot;
    AdvancedCallFeatureGeneralData gen;
    IntercomData inter;
    CallWaitingData wait;
    AdvancedCallFeatureCallCompletionData cc;
    // The records are loaded first so that a later save differs from the store in the edited field
    // alone. A record with other defaults could write further keys and break the count of one.
    ASSERT_TRUE(adv->GetAutoRedialData(&redial));
    ASSERT_TRUE(adv->GetHotlineData(&hot));
    ASSERT_TRUE(adv->GetGeneralData(&gen));
    ASSERT_TRUE(ic->GetIntercomData(&inter));
    ASSERT_TRUE(cw->GetCallWaitingData(&wait));
    // The capture is by reference, so the lambda saves the record as it stands at the call,
    // including edits made by earlier rows.
    auto saveRedial = [&] { adv->SetAutoRedialData(redial); };
    auto saveHot = [&] { adv->SetHotlineData(hot); };
    auto saveGen = [&] { adv->SetGeneralData(gen); };
    auto saveIc = [&] { ic->SetIntercomData(inter); };
    auto saveCw = [&] { cw->SetCallWaitingData(wait); };
    auto saveCc = [&] { adv->SetCallCompletionData(cc); };
    // Edits pile up down the table. At the AutoRedialTimes row the record also holds the switch
    // and the interval of 30 from the rows before, yet just the times key may be written. Notices
    // carry the new value in l, except that the hotline number travels as text with l=0 and
    // KeyAsSendSwitch sends none.
    const FeatureRow rows[] = {
        {"CallCompletionSwitch", [&] { cc.m_bCallCompletionOn = true; saveCc(); }, saveCc, "1",
         "notify 0x460 SETTING_CALL_COMPLETION_CHANGED flag=0 w=0 l=1"},
        {"AutoRedialSwitch", [&] { redial.m_bAutoRedialOn = true; saveRedial(); }, saveRedial, "1",
         "notify 0x45D * w=0 l=1"},
        {"AutoRedialInterval", [&] { redial.m_nRedialInterval = 30; saveRedial(); }, saveRedial, "30",
         "notify 0x45E * w=0 l=30"},
        {"AutoRedialTimes", [&] { redial.m_nRedialTimes = 7; saveRedial(); }, saveRedial, "7",
         "notify 0x45F SETTING_AUTO_REDIAL_TIMES_CHANGED flag=0 w=0 l=7"},
        {"HotlineNumber", [&] { hot.m_strHotlineNumber = "4711"; saveHot(); }, saveHot, "4711",
         "notify 0x45B SETTING_HOTLINE_NUMBER_CHANGED flag=0 w=0 l=0 text=\"4711\\0\""},
        {"HotlineDelay", [&] { hot.m_nHotlineDelay = 4; saveHot(); }, saveHot, "4", "notify 0x45C * w=0 l=4"},
        {"KeyAsSendSwitch", [&] { gen.m_nKeyAsSend = 2; saveGen(); }, saveGen, "2", ""},
        {"SaveCallLogSwitch", [&] { gen.m_bSaveCallLogOn = true; saveGen(); }, saveGen, "1", "notify 0x45A * w=0 l=1"},
        {"IntercomAllowance", [&] { inter.m_bAllowed = true; saveIc(); }, saveIc, "1", "notify 0x3F4 * w=0 l=1"},
        {"IntercomMuteSwitch", [&] { inter.m_bMute = true; saveIc(); }, saveIc, "1", "notify 0x3F5 * w=0 l=1"},
        {"IntercomToneSwitch", [&] { inter.m_bTone = true; saveIc(); }, saveIc, "1", "notify 0x3F6 * w=0 l=1"},
        {"IntercomBargeSwitch", [&] { inter.m_bBarge = true; saveIc(); }, saveIc, "1", "notify 0x3F7 * w=0 l=1"},
        {"CallWaitingSwitch", [&] { wait.m_bOn = true; saveCw(); }, saveCw, "1",
         "notify 0x38F SETTING_CALL_WAITING_CHANGED flag=0 w=0 l=1"},
        {"CallWaitingToneSwitch", [&] { wait.m_bPlayTone = true; saveCw(); }, saveCw, "1", "notify 0x390 * w=0 l=1"},
    };
    for (const FeatureRow& row : rows) {
        uint64_t mark = host::Mark();
        row.change();
        EXPECT_EQ(row.stored, settest::Stored(row.key)) << row.key;
        // The two counts work together: one key changed in total, and it is the row's key.
        EXPECT_EQ(1, CountSeen("config * changed=1", mark)) << row.key << Transcript(mark);
        EXPECT_EQ(1, CountSeen(std::string("config ") + row.key + "=* changed=1", mark)) << row.key;
        EXPECT_EQ(*row.notice ? 1 : 0, Notices(mark)) << row.key << Transcript(mark);
        if (*row.notice) {
            EXPECT_EQ(1, CountSeen(row.notice, mark)) << row.key << Transcript(mark);
        }
        mark = host::Mark();
        row.again();
        // Counts cannot be negative, so a sum of 0 rules out writes, notifications and posts
        // alike. Config lines count here even without changed=1.
        EXPECT_EQ(0, CountSeen("config *", mark) + Notices(mark) + CountSeen("post *", mark)) << row.key;
    }
    AdvancedCallFeatureAutoRedialData r2;
    AdvancedCallFeatureHotlineData h2;
    AdvancedCallFeatureGeneralData g2;
    IntercomData i2;
    CallWaitingData w2;
    AdvancedCallFeatureCallCompletionData c2;
    ASSERT_TRUE(adv->GetAutoRedialData(&r2) && adv->GetHotlineData(&h2) && adv->GetGeneralData(&g2) &&
                ic->GetIntercomData(&i2) && cw->GetCallWaitingData(&w2) && adv->GetCallCompletionData(&c2));
    EXPECT_TRUE(r2.m_bAutoRedialOn && r2.m_nRedialInterval == 30 && r2.m_nRedialTimes == 7);
    EXPECT_TRUE(h2.m_strHotlineNumber == "4711" && h2.m_nHotlineDelay == 4);
    EXPECT_TRUE(g2.m_nKeyAsSend == 2 && g2.m_bSaveCallLogOn);
    EXPECT_TRUE(i2.m_bAllowed && i2.m_bMute && i2.m_bTone && i2.m_bBarge);
    EXPECT_TRUE(w2 == wait);
    EXPECT_TRUE(c2.m_bCallCompletionOn);
}

TEST_F(CallFeatureTest, ForwardInternationalBroadcastsOnlyAChange) {
    auto* page = CFWDInternationalController::GetInstance();
    // The stored 3 reads as enabled. Saving the record unedited must leave it alone, so the page
    // has to compare switches, not numbers: 1 against 3 would look like a change.
    hostcfg::Set("ForwardInternationalEnable", 3);
    FWDInternationalData d;
    ASSERT_TRUE(page->GetFWDInternationalData(&d));
    EXPECT_TRUE(d.m_bEnabled);
    uint64_t mark = host::Mark();
    page->SetFWDInternationalData(d);
    EXPECT_EQ(0, CountSeen("config *", mark) + settest::ConfigBroadcasts(1, mark));
    d.m_bEnabled = false;
    page->SetFWDInternationalData(d);
    EXPECT_EQ("0", settest::Stored("ForwardInternationalEnable"));
    // The mark dates from before the first save, so one broadcast is the total for both saves.
    EXPECT_EQ(1, settest::ConfigBroadcasts(1, mark, "0")) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("notify *", mark));
}

TEST_F(CallFeatureTest, CallWaitingCodesEachAgainstItsOwn) {
    auto* page = CCallWaitingController::GetInstance();
    const char* post = "post * 0x10007 BROAD_MSG_CONFIG_CHANGE w=11 l=0";
    hostcfg::Set("CallWaitingOnCode", "*71");
    hostcfg::Set("CallWaitingOffCode", "*72");
    CallWaitingData d;
    ASSERT_TRUE(page->GetCallWaitingData(&d));
    // The new on code equals the old off code. If the page compared it with the wrong stored code,
    // *72 would look unchanged and the on code would stay *71.
    d.m_strOnCode = "*72";
    d.m_strOffCode = "*73";
    uint64_t mark = host::Mark();
    page->SetCallWaitingData(d);
    EXPECT_EQ("*72", settest::Stored("CallWaitingOnCode"));
    EXPECT_EQ("*73", settest::Stored("CallWaitingOffCode"));
    // Both codes changed, yet one post covers them.
    EXPECT_EQ(1, CountSeen(post, mark)) << Transcript(mark);

    mark = host::Mark();
    page->SetCallWaitingData(d);
    EXPECT_EQ(0, CountSeen("post *", mark) + CountSeen("config *", mark));

    d.m_bOn = !d.m_bOn;
    mark = host::Mark();
    page->SetCallWaitingData(d);
    EXPECT_EQ(1, CountSeen(post, mark));
    EXPECT_EQ(1, CountSeen("notify 0x38F *", mark));

    // Only the tone: the code sender has nothing new to hear.
    d.m_bPlayTone = !d.m_bPlayTone;
    mark = host::Mark();
    page->SetCallWaitingData(d);
    EXPECT_EQ(0, CountSeen(post, mark));
    EXPECT_EQ(1, CountSeen("notify 0x390 *", mark));
}

TEST_F(CallFeatureTest, DefaultAccountAndUsableAccounts) {
    auto* page = CAdvancedCallFeatureController::GetInstance();
    page->SetDefaultAccount(2);
    host::RunUntilIdle();
    EXPECT_EQ(2, page->GetDefaultAccountID());
    AccountItemListData list;
    AccountData kept;
    kept.m_strName = "kept";
    // An entry already in the list shows that the getter appends and does not clear: it stays in
    // front, with the -1 that a fresh AccountData carries as its id.
    list.m_listAccount.push_back(kept);
    ASSERT_TRUE(page->GetValidAccountList(&list));
    std::vector<std::string> names;
    for (const AccountData& a : list.m_listAccount) names.push_back(a.m_strName + "#" + std::to_string(a.m_nAccountId));
    EXPECT_EQ((std::vector<std::string>{"kept#-1", "alice@pbx.test#0", "bob@pbx.test#1", "carol@pbx.test#2"}), names);
    EXPECT_FALSE(page->GetValidAccountList(nullptr));
}

TEST_F(CallFeatureTest, AutoAnswerIconFollowsTheDefaultAccount) {
    auto* page = CAutoAnswerController::GetInstance();
    CAdvancedCallFeatureController::GetInstance()->SetDefaultAccount(1);
    host::RunUntilIdle();
    // The icon depends on the default account, so the test stops here if the move to account 1
    // failed.
    ASSERT_EQ(1, CAccountManager::GetInstance()->GetDefaultAccountID());
    EXPECT_FALSE(IconShown());

    AutoAnswerData d;
    ASSERT_TRUE(page->GetAutoAnswerDataByClickAction(&d, "line_1"));
    EXPECT_EQ(1, d.m_nLineIndex);
    d.m_bAutoAnswer[1] = true;
    page->SetAutoAnswerDataByClickAction("line_1", d);
    host::RunUntilIdle();
    EXPECT_TRUE(IconShown());
    EXPECT_EQ("1", settest::Stored(settest::Acct("AccountAutoAnswerSwitch", 1)));

    // Another line: its switch only.
    ASSERT_TRUE(page->GetAutoAnswerDataByClickAction(&d, "line_2"));
    d.m_bAutoAnswer[2] = false;
    d.m_bAutoAnswer[1] = false;
    page->SetAutoAnswerDataByClickAction("line_2", d);
    host::RunUntilIdle();
    EXPECT_TRUE(IconShown());
    EXPECT_EQ("0", settest::Stored(settest::Acct("AccountAutoAnswerSwitch", 2)));

    // The default moves to account 2, whose switch is off.
    CAccountManager::GetInstance()->SaveDefaultAccount(2);
    host::RunUntilIdle();
    // No auto-answer record was saved for this; the change of default by itself has to refresh the
    // icon.
    EXPECT_FALSE(IconShown());

    // Reading line 3: six entries of line 3's switch.
    hostcfg::Set(settest::Acct("AccountAutoAnswerSwitch", 3), 1);
    ASSERT_TRUE(page->GetAutoAnswerDataByClickAction(&d, "line_3"));
    EXPECT_EQ(3, d.m_nLineIndex);
    for (bool b : d.m_bAutoAnswer) EXPECT_TRUE(b);

    // A reload (ST_ACCOUNT, here of another account) refreshes the icon: the
    // account page writes the switch and announces only that.
    hostcfg::Set(settest::Acct("AccountAutoAnswerSwitch", 2), 1);
    // The message names account 0 while the default is 2, so the refresh must not depend on the id
    // it carries.
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, ST_ACCOUNT, 0, "config");
    host::RunUntilIdle();
    ASSERT_EQ(2, CAdvancedCallFeatureController::GetInstance()->GetDefaultAccountID());
    EXPECT_TRUE(IconShown());

    // The account page switches it off on the default account, which is
    // reloaded and registers again: the icon follows.
    AccountDetailData account;
    ASSERT_TRUE(CAccountController::GetInstance()->GetAccountByClickAction(&account, "account_2"));
    account.m_bAutoAnswer = false;
    CAccountController::GetInstance()->SetAccountByClickAction("account_2", account);
    host::RunUntilIdle();
    Register(2);
    // The default must still be 2 after the reload and the registration, or the icon would speak
    // for a different account.
    EXPECT_EQ(2, CAdvancedCallFeatureController::GetInstance()->GetDefaultAccountID());
    EXPECT_FALSE(IconShown());
    // The way back, with the switch on, rules out that the icon merely got lost in the reload.
    account.m_bAutoAnswer = true;
    CAccountController::GetInstance()->SetAccountByClickAction("account_2", account);
    host::RunUntilIdle();
    Register(2);
    EXPECT_EQ(2, CAdvancedCallFeatureController::GetInstance()->GetDefaultAccountID());
    EXPECT_TRUE(IconShown());

    uint64_t mark = host::Mark();
    for (int line : {-1, 6}) {
        // The action names a valid line, but the record's own index is out of range, and that must
        // be enough to stop the save.
        d.m_nLineIndex = line;
        page->SetAutoAnswerDataByClickAction("line_2", d);
    }
    EXPECT_EQ(0, CountSeen("config *", mark));
    EXPECT_FALSE(page->GetAutoAnswerDataByClickAction(&d, "line_6"));
    EXPECT_FALSE(page->GetAutoAnswerDataByClickAction(nullptr, "line_2"));
}

TEST_F(CallFeatureTest, AutoAnswerIconRightFromStart) {
    // The settings are shut down first, so the key changes while they are not running. The icon
    // must then come from the start itself, as the test posts no account message.
    Setting_Final();
    hostcfg::Set(settest::Acct("AccountAutoAnswerSwitch", 0), 1);
    ASSERT_EQ(0, CAccountManager::GetInstance()->GetDefaultAccountID());
    EXPECT_FALSE(IconShown());
    Setting_Init();
    host::RunUntilIdle();
    EXPECT_TRUE(IconShown());
}

// ---- anonymous call ----------------------------------------------------------

class AnonymousCallTest : public CallFeatureTest {
protected:
    CAnonymousCallController* Page() { return CAnonymousCallController::GetInstance(); }
    // Takes the array by reference so that sizeof yields 100; a longer text is cut to 99
    // characters plus the terminator.
    static void Fill(char (&field)[100], const std::string& text) { snprintf(field, sizeof field, "%s", text.c_str()); }
    // The codes come in a fixed order: anonymous on, anonymous off, rejection on, rejection off.
    static AnonymousCallData Record(bool anonOn, bool anonSend, bool rejOn, bool rejSend, const char* codes[4]) {
        AnonymousCallData d;
        d.m_bAnonymousCallOn = anonOn;
        d.m_bSendAnonymousCode = anonSend;
        d.m_bRejectionOn = rejOn;
        d.m_bSendRejectionCode = rejSend;
        Fill(d.m_anonymousCodes.m_szOnCode, codes[0]);
        Fill(d.m_anonymousCodes.m_szOffCode, codes[1]);
        Fill(d.m_rejectionCodes.m_szOnCode, codes[2]);
        Fill(d.m_rejectionCodes.m_szOffCode, codes[3]);
        return d;
    }
    // Matches the code together with the account's SIP client, app_sipClient2 by default, so a
    // code dialled through another account does not count.
    static int Dialled(const std::string& code, uint64_t mark, int account = 2) {
        return CountSeen(cutest::Invite(code, "app_sipClient" + std::to_string(account)), mark);
    }
    // The account id goes into the first parameter and the previous status into the second. The
    // queue is drained so that callers can check the result at once.
    static void StatusChanged(int id, int previous) {
        host::Post("app_Dalmor", ACCOUNT_STATUS_CHANGED, RIR_WPARAM_OF(id), previous, nullptr, 0, "account");
        host::RunUntilIdle();
    }
};

// The send flag picks the code, not the feature switch. In the first row anonymous call is on with
// its flag off, so the off code *62 goes out; the second row has the reverse and sends *61. With
// the flags on but empty codes, as in the last row, nothing is dialled.
TEST_F(AnonymousCallTest, SaveSendsTheCodeTheSendFlagChooses) {
    const char* codes[4] = {"*61", "*62", "*77", "*78"};
    const char* none[4] = {"", "", "", ""};
    struct Row {
        bool anonOn, anonSend, rejOn, rejSend;
        const char** codes;
        const char* anonSent;  // "" none
        const char* rejSent;
    };
    const Row rows[] = {
        {true, false, false, false, codes, "*62", "*78"}, {false, true, false, true, codes, "*61", "*77"},
        {true, true, true, false, codes, "*61", "*78"},   {true, true, true, true, none, "", ""},
    };
    for (const Row& r : rows) {
        // Each save reloads the account; the server takes it back.
        Register(2);
        uint64_t mark = host::Mark();
        Page()->SetAnonymousCallDataByClickAction("line_2", Record(r.anonOn, r.anonSend, r.rejOn, r.rejSend, r.codes));
        host::RunUntilIdle();
        int expected = (*r.anonSent ? 1 : 0) + (*r.rejSent ? 1 : 0);
        EXPECT_EQ(expected, CountSeen(cutest::kAnyInvite, mark)) << r.anonSent << Transcript(mark);
        if (*r.anonSent) {
            EXPECT_EQ(1, Dialled(r.anonSent, mark)) << Transcript(mark);
        }
        if (*r.rejSent) {
            EXPECT_EQ(1, Dialled(r.rejSent, mark));
        }
        EXPECT_TRUE(host::testkit::SeenInOrder({"broadcast * 0x10007 * w=3 l=2", "notify 0x10007 * w=3 l=2"}, mark));
        // Four of the record's eight fields are compared in the store and the other four through
        // the getter, so together the checks cover the whole record.
        EXPECT_EQ(r.anonOn ? "1" : "0", settest::Stored(settest::Acct("AccountAnonymousCallSwitch")));
        EXPECT_EQ(r.rejSend ? "1" : "0", settest::Stored(settest::Acct("AccountSendAnonymousRejection")));
        EXPECT_EQ(r.codes[0], settest::Stored(settest::Acct("AccountAnonymousCallOnCode")));
        EXPECT_EQ(r.codes[3], settest::Stored(settest::Acct("AccountRejectAnonymousRejectOffCode")));
        AnonymousCallData back;
        ASSERT_TRUE(Page()->GetAnonymousCallDataByLineId(&back, 2));
        EXPECT_EQ(r.anonSend, back.m_bSendAnonymousCode);
        EXPECT_EQ(r.rejOn, back.m_bRejectionOn);
        EXPECT_STREQ(r.codes[1], back.m_anonymousCodes.m_szOffCode);
        EXPECT_STREQ(r.codes[2], back.m_rejectionCodes.m_szOnCode);
    }
    uint64_t mark = host::Mark();
    AnonymousCallData d;
    for (int line : {-1, 6}) Page()->SetAnonymousCallDataByLineId(line, d);
    Page()->SetAnonymousCallDataByClickAction("line_x", d);
    EXPECT_EQ(0, CountSeen("config *", mark) + CountSeen("broadcast *", mark));
    EXPECT_FALSE(Page()->GetAnonymousCallDataByLineId(&d, 6));
    EXPECT_FALSE(Page()->GetAnonymousCallDataByClickAction(&d, "account_2"));
}

TEST_F(AnonymousCallTest, RegistrationResyncsByTheSwitches) {
    // Account 3 comes up after start-up, so its first registration is the
    // one the sender skips.
    WriteAccount(3, "dave");
    // This switch is on and the rejection switch is left unset, so the resync must dial *61 and
    // *78. The send flag is set to 0 below: a save goes by that flag, the resync by the switch.
    hostcfg::Set(settest::Acct("AccountAnonymousCallSwitch", 3), 1);
    hostcfg::Set(settest::Acct("AccountAnonymousCallOnCode", 3), "*61");
    hostcfg::Set(settest::Acct("AccountAnonymousCallOffCode", 3), "*62");
    hostcfg::Set(settest::Acct("AccountRejectAnonymousRejectOnCode", 3), "*77");
    hostcfg::Set(settest::Acct("AccountRejectAnonymousRejectOffCode", 3), "*78");
    hostcfg::Set(settest::Acct("AccountSendAnonymous", 3), 0);
    CAccountManager::GetInstance()->InitializeObject();
    host::RunUntilIdle();

    uint64_t mark = host::Mark();
    Register(3);
    EXPECT_EQ(1, CountSeen("log 8 6 \"Skip Anonymous code sending on init. LineId[3]\"", mark)) << Transcript(mark);
    EXPECT_EQ(0, Dialled("*61", mark, 3) + Dialled("*62", mark, 3) + Dialled("*78", mark, 3));

    mark = host::Mark();
    // With 3 as the previous status both codes go out; with 2 or 5, tried next, nothing is
    // dialled.
    StatusChanged(3, 3);
    EXPECT_EQ(1, Dialled("*61", mark, 3)) << Transcript(mark);
    EXPECT_EQ(1, Dialled("*78", mark, 3));
    EXPECT_EQ(2, CountSeen(cutest::kAnyInvite, mark));

    mark = host::Mark();
    StatusChanged(3, 2);
    StatusChanged(3, 5);
    EXPECT_EQ(0, CountSeen(cutest::kAnyInvite, mark));

    // A direct-IP account is no server account.
    hostcfg::Set(settest::Acct("AccountDirectIP", 1), 1);
    CAccountManager::GetInstance()->LoadLineAccountById(1);
    host::RunUntilIdle();
    mark = host::Mark();
    // The previous status is 3, the value that triggered the resync for account 3, so the refusal
    // here comes from the kind of account.
    StatusChanged(1, 3);
    EXPECT_EQ(1, CountSeen("log 8 6 \"anoymous config sync, but account(1) is error!\"", mark)) << Transcript(mark);
    EXPECT_EQ(0, CountSeen(cutest::kAnyInvite, mark));
}

TEST_F(AnonymousCallTest, LongCodeReadsCutAndSurvivesAnUnchangedSave) {
    std::string code(150, '7');
    hostcfg::Set(settest::Acct("AccountAnonymousCallOnCode"), code);
    AnonymousCallData d;
    ASSERT_TRUE(Page()->GetAnonymousCallDataByClickAction(&d, "line_2"));
    EXPECT_EQ(std::string(99, '7'), d.m_anonymousCodes.m_szOnCode);
    // The record holds 99 characters, the store 150. The save must allow for the cut when it
    // compares; taking the cut code for an edit would shorten the stored one by 51 characters.
    Page()->SetAnonymousCallDataByLineId(2, d);
    EXPECT_EQ(code, settest::Stored(settest::Acct("AccountAnonymousCallOnCode")));
    // An edit to a shorter code is an edit.
    d.m_anonymousCodes.m_szOnCode[50] = 0;
    Page()->SetAnonymousCallDataByLineId(2, d);
    EXPECT_EQ(std::string(50, '7'), settest::Stored(settest::Acct("AccountAnonymousCallOnCode")));
}

TEST_F(AnonymousCallTest, RestartedSettingsHandleEachMessageOnce) {
    // A handler that survived the shutdown would log the account message twice after the restart.
    Setting_Final();
    Setting_Init();
    host::RunUntilIdle();
    // With the default account's switch on, a refresh has an icon to add, which makes refreshes
    // countable in the status log below.
    hostcfg::Set(settest::Acct("AccountAutoAnswerSwitch", 0), 1);
    uint64_t mark = host::Mark();
    StatusChanged(2, 3);
    EXPECT_EQ(1, CountSeen("log 8 6 \"CAnonymousCallController::MyHandleAccountStatusMessage\"", mark));
    mark = host::Mark();
    host::Post("app_Dalmor", ACCOUNT_DEFAULT_CHANGED, 0, 0, nullptr, 0, "account");
    host::RunUntilIdle();
    EXPECT_TRUE(IconShown());
    // One refresh: the icon added once.
    EXPECT_EQ(1, CountSeen("log 22 6 \"CStatusManager: add 3, \"", mark)) << Transcript(mark);
}

}  // namespace
