// The forward, DND and video pages, and one table of how every page reads
// its stored switches.
#include <functional>

#include "AccountController.h"
#include "AnonymousCallController.h"
#include "CallFeatureControllers.h"
#include "ForwardDndControllers.h"
#include "VideoController.h"
#include "setting_call_support.h"

using namespace NS_SETTING;
using host::testkit::CountSeen;
using host::testkit::Transcript;

namespace {

// Checks the forward, DND and video pages by saving records through their controllers and
// comparing the stored text, the logged messages and the record read back. For forward and DND,
// account -1 means the phone-wide configuration keys and other accounts mean sections of user.ini.
// Those saves return true and broadcast when something changed, and return false in silence when
// nothing did. Messages are counted from a mark, so it has to be taken right before the call under
// test. One table stores raw numbers behind the pages' backs to pin how each switch is read.
class ForwardPagesTest : public settest::CallPagesTest {
protected:
    CCallForwardController* Fwd() { return CCallForwardController::GetInstance(); }
    CDndController* Dnd() { return CDndController::GetInstance(); }
    static std::string Ini(const char* section, const char* key) {
        return settest::FileText(settest::kUserIni, section, key);
    }
};

// Where one field of a forward kind is stored: a key (account -1) or a key of
// a user.ini section.
struct ForwardPlace {
    // Cast to ForwardType: 1 is always, 2 is busy and 4 is no answer. The values are separate
    // bits, so 7 in a later test asks about all three.
    int kind;
    int account;
    std::function<void(ForwardData&)> edit;
    const char* section;  // null: a configuration key
    const char* key;
    // Compared as text, so a switch is "1" and a delay of 12 is "12".
    const char* stored;
};

TEST_F(ForwardPagesTest, EachFieldWritesItsPlaceAndBroadcastsOnce) {
    // The rows run in order on one store, and what a row saves stays for the next. That is
    // harmless because each row reads the current record first and then edits a single field.
    const ForwardPlace rows[] = {
        {1, -1, [](ForwardData& d) { d.m_bEnabled = true; }, nullptr, "AlwaysForwardSwitch", "1"},
        {1, -1, [](ForwardData& d) { d.m_strTarget = "2000"; }, nullptr, "AlwaysForwardTarget", "2000"},
        {2, -1, [](ForwardData& d) { d.m_strOnCode = "*90"; }, nullptr, "BusyForwardOnCode", "*90"},
        {2, -1, [](ForwardData& d) { d.m_strOffCode = "*91"; }, nullptr, "BusyForwardOffCode", "*91"},
        {4, -1, [](ForwardData& d) { d.m_nDelay = 12; }, nullptr, "NoAnswerForwardDelayTime", "12"},
        {4, -1, [](ForwardData& d) { d.m_strTarget = "3000"; }, nullptr, "NoAnswerForwardTarget", "3000"},
        {1, 2, [](ForwardData& d) { d.m_bEnabled = true; }, "Account2", "AF_Enable", "1"},
        {1, 2, [](ForwardData& d) { d.m_strTarget = "2002"; }, "Account2", "AF_Target", "2002"},
        {2, 2, [](ForwardData& d) { d.m_strOffCode = "*93"; }, "Account2", "BF_Off_Code", "*93"},
        {4, 2, [](ForwardData& d) { d.m_nDelay = 9; }, "Account2", "Timeout", "9"},
        {4, 2, [](ForwardData& d) { d.m_strOnCode = "*94"; }, "Account2", "TF_On_Code", "*94"},
    };
    for (const ForwardPlace& r : rows) {
        // A new record for each row, so no field of another kind or account can slip into the
        // save.
        ForwardData d;
        ASSERT_TRUE(Fwd()->GetForwardDataByType(&d, (ForwardType)r.kind, r.account)) << r.key;
        // The fields as read, written once, so only the edit is new.
        Fwd()->SetForwardDataByType((ForwardType)r.kind, d, r.account);
        r.edit(d);
        // Taken after the first save, whose own messages must not be counted.
        uint64_t mark = host::Mark();
        EXPECT_TRUE(Fwd()->SetForwardDataByType((ForwardType)r.kind, d, r.account)) << r.key;
        // A null section sends the lookup to the configuration; otherwise the key is read from
        // user.ini.
        EXPECT_EQ(r.stored, r.section ? Ini(r.section, r.key) : settest::Stored(r.key)) << r.key;
        EXPECT_EQ(1, settest::ConfigBroadcasts(ST_FORWARD, mark, "0")) << r.key << Transcript(mark);
        // One key changed, or one save of user.ini for a section.
        EXPECT_EQ(1, CountSeen(r.section ? "file rename *" : "config * changed=1", mark)) << r.key << Transcript(mark);
        mark = host::Mark();
        // The same record a second time: the save finds no difference, returns false, and neither
        // renames a file nor tells anyone.
        EXPECT_FALSE(Fwd()->SetForwardDataByType((ForwardType)r.kind, d, r.account)) << r.key;
        EXPECT_EQ(0, CountSeen("broadcast *", mark) + CountSeen("file rename *", mark)) << r.key;
        ForwardData back;
        ASSERT_TRUE(Fwd()->GetForwardDataByType(&back, (ForwardType)r.kind, r.account));
        // Compares the whole record, so an edit that disturbed a neighbouring field would show
        // here.
        EXPECT_TRUE(back == d) << r.key;
    }
    // DND, phone-wide and per account.
    struct DndRow {
        int account;
        std::function<void(DndData&)> edit;
        const char* section;
        const char* key;
        const char* stored;
    };
    // DND of account 2 lives in its own section, DNDAccount2, and not in the Account2 section that
    // holds the forward keys.
    const DndRow dnd[] = {
        {-1, [](DndData& d) { d.m_bOn = true; }, nullptr, "DndStatus", "1"},
        {-1, [](DndData& d) { d.m_strOffCode = "*79"; }, nullptr, "DndOffCode", "*79"},
        {2, [](DndData& d) { d.m_bOn = true; }, "DNDAccount2", "DND", "1"},
        {2, [](DndData& d) { d.m_strOnCode = "*78"; }, "DNDAccount2", "DND_On_Code", "*78"},
    };
    for (const DndRow& r : dnd) {
        DndData d;
        ASSERT_TRUE(Dnd()->GetDndData(&d, r.account));
        // Settles the stored record before the edit, as in the forward loop. The result is ignored
        // because it depends on whether anything was missing from the store.
        Dnd()->SetDndData(d, r.account);
        r.edit(d);
        uint64_t mark = host::Mark();
        EXPECT_TRUE(Dnd()->SetDndData(d, r.account)) << r.key;
        EXPECT_EQ(r.stored, r.section ? Ini(r.section, r.key) : settest::Stored(r.key)) << r.key;
        EXPECT_EQ(1, settest::ConfigBroadcasts(ST_DND, mark, "0")) << r.key << Transcript(mark);
        mark = host::Mark();
        EXPECT_FALSE(Dnd()->SetDndData(d, r.account));
        EXPECT_EQ(0, CountSeen("broadcast *", mark));
        DndData back;
        ASSERT_TRUE(Dnd()->GetDndData(&back, r.account));
        EXPECT_TRUE(back == d) << r.key;
    }
}

TEST_F(ForwardPagesTest, KindsAccountsAndQueries) {
    ForwardData d;
    // A marker that a refused read has to leave in place.
    d.m_strTarget = "caller";
    // A bad kind or account reads false and leaves the record.
    EXPECT_FALSE(Fwd()->GetForwardDataByType(&d, (ForwardType)8, -1));
    EXPECT_FALSE(Fwd()->GetForwardDataByType(&d, FWD_TYPE_ALWAYS, 6));
    EXPECT_FALSE(Fwd()->GetForwardDataByType(&d, FWD_TYPE_ALWAYS, -2));
    EXPECT_EQ("caller", d.m_strTarget);
    uint64_t mark = host::Mark();
    // Kind 3 joins the bits of always and busy. A save needs a single kind, so it is refused even
    // though the account is valid.
    EXPECT_FALSE(Fwd()->SetForwardDataByType((ForwardType)3, d, -1));
    EXPECT_FALSE(Fwd()->SetForwardDataByType(FWD_TYPE_ALWAYS, d, 6));
    EXPECT_FALSE(Dnd()->SetDndData(DndData(), 6));
    DndData dd;
    EXPECT_FALSE(Dnd()->GetDndData(&dd, 7));
    // One count covers the refused saves of both pages: no key set, no ini write and no broadcast.
    EXPECT_EQ(0, CountSeen("config *", mark) + CountSeen("ini *", mark) + CountSeen("broadcast *", mark));
    EXPECT_EQ("<none>", Ini("Account6", "AF_Enable"));

    // Busy leaves the delay; the per-account no-answer default is the forward library's 5.
    ForwardData fresh;
    // The delay belongs to the no-answer kind alone, so a busy read leaves the record's initial
    // -1. The same record then goes into the no-answer read, which does fill it.
    ASSERT_TRUE(Fwd()->GetForwardDataByType(&fresh, FWD_TYPE_BUSY, 2));
    EXPECT_EQ(-1, fresh.m_nDelay);
    ASSERT_TRUE(Fwd()->GetForwardDataByType(&fresh, FWD_TYPE_NO_ANSWER, 2));
    EXPECT_EQ(5, fresh.m_nDelay);

    hostcfg::Set("NoAnswerForwardSwitch", 1);
    struct Q {
        int type;
        bool on;
    };
    // Only no answer is on, so 4 is true, and so is 7, since one enabled kind is enough for a
    // combined query. The single kinds 1 and 2 stay false.
    for (Q q : {Q{1, false}, Q{2, false}, Q{4, true}, Q{7, true}, Q{3, false}, Q{8, false}})
        EXPECT_EQ(q.on, Fwd()->IsForwardEnable((ForwardType)q.type, -1)) << q.type;
    hostcfg::Set("NoAnswerForwardSwitch", 0);
    // With the last enabled kind switched off, the combined query turns false too.
    EXPECT_FALSE(Fwd()->IsForwardEnable((ForwardType)7, -1));
}

TEST_F(ForwardPagesTest, LongTargetReadsWholeAndSurvivesAnUnchangedSave) {
    // Four characters of "sip:", fifty letters and nine of "@pbx.test" make 63, long enough to
    // show a read that cuts the text short.
    std::string target = "sip:" + std::string(50, 'a') + "@pbx.test";
    ASSERT_EQ(63u, target.size());
    // Written straight into user.ini, so the target does not depend on the page's own save.
    rirSetRegistryString(settest::kUserIni, "Account2", "AF_Target", target.c_str());
    ForwardData d;
    ASSERT_TRUE(Fwd()->GetForwardDataByType(&d, FWD_TYPE_ALWAYS, 2));
    EXPECT_EQ(target, d.m_strTarget);
    // The first save adds the kind's missing keys; the target stays whole.
    Fwd()->SetForwardDataByType(FWD_TYPE_ALWAYS, d, 2);
    EXPECT_EQ(target, Ini("Account2", "AF_Target"));
    ASSERT_TRUE(Fwd()->GetForwardDataByType(&d, FWD_TYPE_ALWAYS, 2));
    EXPECT_EQ(target, d.m_strTarget);
    // By now all keys of the kind exist and the target was read whole, so nothing differs and the
    // save returns false.
    EXPECT_FALSE(Fwd()->SetForwardDataByType(FWD_TYPE_ALWAYS, d, 2));
}

TEST_F(ForwardPagesTest, TheForwardLibraryAppliesWhatThePageSaved) {
    ForwardData d;
    d.m_bEnabled = true;
    d.m_strTarget = "2000";
    ASSERT_TRUE(Fwd()->SetForwardDataByType(FWD_TYPE_ALWAYS, d, -1));
    // The save only announces the change; the forward library takes it up when the queued messages
    // run.
    host::RunUntilIdle();
    EXPECT_TRUE(fwd_IsForwardOn(0, FWD_TYPE_ALWAYS));
    std::string target;
    EXPECT_TRUE(fwd_GetCallForwardTarget(0, FWD_TYPE_ALWAYS, target));
    EXPECT_EQ("2000", target);

    // Per account, in the per-account mode.
    hostcfg::Set("ForwardMode", 1);
    // Setting the mode key directly does not go through a page, so the broadcast a page would send
    // is made by hand for the library to notice the new mode.
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, ST_FORWARD, 0, "config");
    host::RunUntilIdle();
    // The switch is still on from the phone-wide save, so only the target changes before the
    // record goes to account 2 as busy.
    d.m_strTarget = "sip:" + std::string(40, 'b') + "@pbx.test";
    ASSERT_TRUE(Fwd()->SetForwardDataByType(FWD_TYPE_BUSY, d, 2));
    host::RunUntilIdle();
    EXPECT_TRUE(fwd_IsForwardOn(2, FWD_TYPE_BUSY));
    EXPECT_TRUE(fwd_GetCallForwardTarget(2, FWD_TYPE_BUSY, target));
    EXPECT_EQ(d.m_strTarget, target);
    // Busy alone is on for account 2, and the combined query is true for an account just as it is
    // phone-wide.
    EXPECT_TRUE(Fwd()->IsForwardEnable((ForwardType)7, 2));

    DndData dnd;
    dnd.m_bOn = true;
    ASSERT_TRUE(Dnd()->SetDndData(dnd, -1));
    host::RunUntilIdle();
    // DND was saved phone-wide, so the mode goes back to 0 before the library is asked about
    // account 0.
    hostcfg::Set("ForwardMode", 0);
    EXPECT_TRUE(dnd_IsDNDOn(0));
}

// Every page reads its switch by its own key's rule.
TEST_F(ForwardPagesTest, StoredSwitchesReadByEachKeysRule) {
    // Pairs a way to put a raw number in the store with a way to read the switch through its page,
    // so that keys of different kinds fit one loop.
    struct Rule {
        const char* name;
        std::function<void(int)> store;
        std::function<bool()> read;
        bool on[4];  // missing (as every key starts), 0, 1, 2
    };
    // The inner function holds its own copy of the key name, because the text from settest::Acct
    // is a temporary that is gone before the loop calls store.
    auto key = [](const std::string& k) { return [k](int v) { hostcfg::Set(k, v); }; };
    auto ini = [](const char* section, const char* k) {
        return [section, k](int v) { rirSetRegistryInt(settest::kUserIni, section, k, v); };
    };
    auto* adv = CAdvancedCallFeatureController::GetInstance();
    // Two rules appear in the table. Most switches are on for exactly 1, so a stored 2 reads as
    // off; ForwardInternationalEnable, DndStatus and DND are on for 2 as well. Moving a page from
    // one rule to the other changes what such a stored value means.
    const Rule rules[] = {
        {"CallCompletionSwitch", key("CallCompletionSwitch"),
         [adv] {
             AdvancedCallFeatureCallCompletionData d;
             adv->GetCallCompletionData(&d);
             return d.m_bCallCompletionOn;
         },
         {false, false, true, false}},
        {"IntercomAllowance", key("IntercomAllowance"),
         [] {
             IntercomData d;
             CIntercomController::GetInstance()->GetIntercomData(&d);
             return d.m_bAllowed;
         },
         {false, false, true, false}},
        {"AccountAutoAnswerSwitch", key(settest::Acct("AccountAutoAnswerSwitch")),
         [] {
             AutoAnswerData d;
             CAutoAnswerController::GetInstance()->GetAutoAnswerDataByClickAction(&d, "line_2");
             return d.m_bAutoAnswer[0];
         },
         {false, false, true, false}},
        {"AccountStunSwitch", key(settest::Acct("AccountStunSwitch")),
         [] {
             AccountDetailData d;
             // This page takes actions of the form "account_2", where the auto-answer and video
             // pages take "line_2".
             CAccountController::GetInstance()->GetAccountByClickAction(&d, "account_2");
             return d.m_bStunOn;
         },
         {false, false, true, false}},
        {"AccountAnonymousCallSwitch", key(settest::Acct("AccountAnonymousCallSwitch")),
         [] {
             AnonymousCallData d;
             CAnonymousCallController::GetInstance()->GetAnonymousCallDataByLineId(&d, 2);
             return d.m_bAnonymousCallOn;
         },
         {false, false, true, false}},
        {"AccountActiveCamera", key(settest::Acct("AccountActiveCamera")),
         [] {
             VideoLineData d;
             CVideoController::GetInstance()->GetVideoData(&d, 2);
             return d.m_bLocalCameraActive;
         },
         {false, false, true, false}},
        {"ForwardInternationalEnable", key("ForwardInternationalEnable"),
         [] {
             FWDInternationalData d;
             CFWDInternationalController::GetInstance()->GetFWDInternationalData(&d);
             return d.m_bEnabled;
         },
         {false, false, true, true}},
        {"AlwaysForwardSwitch", key("AlwaysForwardSwitch"), [this] { return Fwd()->IsAlwaysForwardEnable(-1); },
         {false, false, true, false}},
        {"AF_Enable", ini("Account2", "AF_Enable"), [this] { return Fwd()->IsAlwaysForwardEnable(2); },
         {false, false, true, false}},
        {"DndStatus", key("DndStatus"),
         [this] {
             DndData d;
             Dnd()->GetDndData(&d, -1);
             return d.m_bOn;
         },
         {false, false, true, true}},
        {"DND", ini("DNDAccount2", "DND"),
         [this] {
             DndData d;
             Dnd()->GetDndData(&d, 2);
             return d.m_bOn;
         },
         {false, false, true, true}},
    };
    // The -100 is never stored; it only labels the missing case in a failure message.
    const int stored[4] = {-100, 0, 1, 2};
    for (const Rule& r : rules)
        for (int i = 0; i < 4; ++i) {
            // The missing case has to come first, since nothing here removes a key once it is
            // stored. For the same reason each rule needs a key that no earlier rule has set.
            if (i > 0) r.store(stored[i]);
            EXPECT_EQ(r.on[i], r.read()) << r.name << " stored " << stored[i];
        }
}

// ---- video -------------------------------------------------------------------

class VideoPageTest : public settest::CallPagesTest {
protected:
    CVideoController* Page() { return CVideoController::GetInstance(); }
};

TEST_F(VideoPageTest, TvRecordRoundTripsAndIsPhoneWide) {
    // Includes 7 to see that an unusual stored number still gives a stable record: what is read,
    // saved and read again must be equal.
    for (int stored : {0, 1, 2, 7}) {
        hostcfg::Set("AccountTvOutputSwitch", stored);
        hostcfg::Set("AccountTvOutputFormat", stored);
        VideoTVData first, second;
        // Set before the read, and left out of the second record, so that a read which failed to
        // fill the format could show up as a difference.
        first.m_nTvFormat = 5;
        ASSERT_TRUE(Page()->GetTvData(&first));
        uint64_t mark = host::Mark();
        Page()->SetTvData(first);
        // The record was saved just as it was read, yet both notifications go out, so unlike the
        // forward pages this save does not keep quiet about unchanged data.
        EXPECT_EQ(1, CountSeen("notify 0x588 SETTING_TV_OUTPUT_CHANGED *", mark)) << stored;
        EXPECT_EQ(1, CountSeen("notify 0x589 SETTING_TV_FORMAT_CHANGED *", mark)) << stored;
        ASSERT_TRUE(Page()->GetTvData(&second));
        EXPECT_TRUE(first == second) << stored << " " << first.m_nTvOutput << "/" << first.m_nTvFormat << " vs "
                                     << second.m_nTvOutput << "/" << second.m_nTvFormat;
    }
    hostcfg::Set("AccountTvOutputSwitch", 0);
    VideoTVData d;
    ASSERT_TRUE(Page()->GetTvData(&d));
    // A stored 0 reads as 2: the record does not carry the raw switch number, so the two must not
    // be compared directly.
    EXPECT_EQ(2, d.m_nTvOutput);
    // Despite their prefix these keys are not kept per account, so neither spelling of the switch
    // may turn up in the file of account 2.
    EXPECT_EQ("<none>", settest::FileText(settest::kAccount2File, "account", "TvOutputSwitch"));
    EXPECT_EQ("<none>", settest::FileText(settest::kAccount2File, "account", "AccountTvOutputSwitch"));
    EXPECT_FALSE(Page()->GetTvData(nullptr));
}

TEST_F(VideoPageTest, LineFieldsToAccountKeys) {
    VideoLineData d;
    d.m_nPreferredCallType = 1;
    d.m_nVideoFormat = 3;
    d.m_nBandwidth = 512;
    d.m_nFrameRate = 2;
    d.m_bLocalCameraActive = true;
    uint64_t mark = host::Mark();
    // The action "line_2" leads to account 2, whose file holds the fields under shorter names such
    // as CallMode and Bandwidth.
    Page()->SetVideoDataByClickAction("line_2", d);
    // Line fields are stored without telling anyone, in contrast to the TV record.
    EXPECT_EQ(0, CountSeen("notify *", mark) + CountSeen("broadcast *", mark));
    EXPECT_EQ("1", settest::FileText(settest::kAccount2File, "account", "CallMode"));
    EXPECT_EQ("3", settest::FileText(settest::kAccount2File, "account", "VideoFormat"));
    EXPECT_EQ("512", settest::FileText(settest::kAccount2File, "account", "Bandwidth"));
    EXPECT_EQ("2", settest::FileText(settest::kAccount2File, "account", "FrameRate"));
    EXPECT_EQ("1", settest::FileText(settest::kAccount2File, "account", "ActiveCamera"));
    VideoLineData back;
    ASSERT_TRUE(Page()->GetVideoDataByClickAction(&back, "line_2"));
    EXPECT_TRUE(back.m_nPreferredCallType == 1 && back.m_nVideoFormat == 3 && back.m_nBandwidth == 512 &&
                back.m_nFrameRate == 2 && back.m_bLocalCameraActive);

    mark = host::Mark();
    // Account 6 is out of range and "account_2" is not an action this page accepts; both saves
    // drop the record without touching a key.
    Page()->SetVideoData(6, d);
    Page()->SetVideoDataByClickAction("account_2", d);
    EXPECT_EQ(0, CountSeen("config *", mark));
    // Line video has no phone-wide record, so -1 is refused here although the forward and DND
    // pages accept it.
    EXPECT_FALSE(Page()->GetVideoData(&back, -1));
    EXPECT_FALSE(Page()->GetVideoDataByClickAction(&back, ""));
}

}  // namespace
