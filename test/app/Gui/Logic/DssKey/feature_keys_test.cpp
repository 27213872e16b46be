// The call-feature keys against the real call control and forward/DND: what
// a press reaches, the DTMF key on the virtual clock, the feature lamps.
#include <gtest/gtest.h>

#include "Setting/setting_api.h"
#include "TextMessageController.h"
#include "config/config_parser.h"
#include "dsskey_test_support.h"
#include "host/clock.h"
#include "host/download.h"
#include "host/gui_state.h"
#include "records.h"

using dsskeytest::DsskeyTest;
using dsskeytest::KeyItem;
using host::testkit::CountSeen;
using host::testkit::Transcript;

namespace {

// Presses the call-feature keys (hold, transfer, conference, DTMF, record, messages, forward, DND)
// with and without a call and checks the effect on the call, the GUI and the stored settings. The
// tests mostly set up a call, set a key, take a mark, press, move the virtual clock and then count
// the events recorded since the mark. The key manager is started in SetUp because the DTMF key
// types its characters from timer ticks. A derived fixture loads a fixed set of keys for the
// forward and DND lamps and can start the platform again to see what is remembered.
class FeatureKeyTest : public DsskeyTest {
protected:
    // The key manager started: its timer handler reaches the keys.
    void SetUp() override {
        DsskeyTest::SetUp();
        dsskey_Init();
        host::RunUntilIdle();
    }
    static int Invites(uint64_t mark, const std::string& target = "*") {
        return CountSeen("post app_Dalmor->app_sipClient0 0x40003 SIP_MSG_INVITE w=* l=* text=\"sip:" + target + "@*\"",
                         mark);
    }
    static int ReturnsToIdle(uint64_t mark) { return CountSeen("gui UIManager_ReturnToIdle *", mark); }
    // The keys typed into the GUI's input since the mark, with their times
    // after `start`.
    static std::vector<std::pair<std::string, int64_t>> Typed(uint64_t mark, int64_t start) {
        // Pairs each key code with its time since start, so one comparison checks the characters,
        // their order and their spacing.
        std::vector<std::pair<std::string, int64_t>> typed;
        for (const host::Event& e : host::EventsSince(mark))
            if (e.name == "inputHook_SendKey") typed.emplace_back(e.Arg("key"), e.t - start);
        return typed;
    }
    // An outgoing call on account 0 whose ringback carries early media.
    void EarlyMediaCall() {
        talkLogic_CallOut("1001", "", 0);
        host::RunUntilIdle();
        VOICE_PARAM media = host::testkit::MediaBlock();
        // The media block is what makes this call fit for DTMF before it is answered; a ringing
        // call without it is refused.
        ForCall(0xA0005, 1, &media, (int)sizeof media);
    }
};

using Typing = std::vector<std::pair<std::string, int64_t>>;

TEST_F(FeatureKeyTest, TheDTMFKeyTypesItsKeypadCharactersOneIntervalApart) {
    Talking(5);
    // "a" is not a keypad character. It is skipped without using up an interval: 0x31 ("1") comes
    // at 180 ms, 0x32 ("2") at 360 and 0x23 ("#") at 540, not at 720.
    CDssKey* key = SetKey(4, DT_DTMF, "12a#");
    uint64_t mark = host::Mark();
    int64_t start = host::Now();
    EXPECT_TRUE(dsskey_OnDssKeyClick(DSSKEYINFO(DMT_LINEKEY_MODULE, 4, -1)));
    host::Advance(600);
    EXPECT_EQ((Typing{{"0x31", 180}, {"0x32", 360}, {"0x23", 540}}), Typed(mark, start)) << Transcript(mark);
    // Further ticks would show up in this second; the count must stay at three.
    host::Advance(1000);
    EXPECT_EQ(3u, Typed(mark, start).size());
    // Done: the next press starts from the first character again.
    mark = host::Mark();
    start = host::Now();
    EXPECT_TRUE(key->OnKeyPress());
    // Room for the first tick at 180 ms but not for the second at 360.
    host::Advance(200);
    EXPECT_EQ((Typing{{"0x31", 180}}), Typed(mark, start));
}

TEST_F(FeatureKeyTest, TheDTMFKeySendsOnlyToACallThatCanTakeIt) {
    struct Row {
        const char* name;
        int call;  // 0 none, 1 ringing, 2 early media, 3 talking
        const char* value;
        bool handled;
    } rows[] = {
        {"no call", 0, "12", false},
        {"an empty value", 3, "", false},
        {"a ringing call without early media", 1, "12", false},
        {"early media", 2, "12", true},
        {"talking", 3, "12", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Fresh(&r == rows);
        if (r.call == 1) Income(5);
        if (r.call == 2) EarlyMediaCall();
        if (r.call == 3) Talking(5);
        CDssKey* key = SetKey(4, DT_DTMF, r.value);
        uint64_t mark = host::Mark();
        int64_t start = host::Now();
        EXPECT_EQ(r.handled, key->OnKeyPress());
        // Two characters need 360 ms, so 600 is enough for the whole value, and in the refused
        // rows it proves that nothing comes late.
        host::Advance(600);
        EXPECT_EQ(r.handled ? 2u : 0u, Typed(mark, start).size()) << Transcript(mark);
    }
}

TEST_F(FeatureKeyTest, AFarEndHoldStopsTheSequenceAtTheNextTick) {
    Talking(5);
    CDssKey* key = SetKey(4, DT_DTMF, "123");
    uint64_t mark = host::Mark();
    int64_t start = host::Now();
    EXPECT_TRUE(key->OnKeyPress());
    // Past the first tick at 180 ms and before the second at 360, so the hold arrives in the
    // middle of the sequence.
    host::Advance(200);
    SipMessage(0xA0008, 5, 1);
    // Makes sure that the far-end hold has taken effect; otherwise the silence that follows would
    // prove nothing.
    ASSERT_EQ(2, Call()->m_iTalkState);
    host::Advance(1000);
    EXPECT_EQ((Typing{{"0x31", 180}}), Typed(mark, start)) << Transcript(mark);
    // Stopped with its position reset: resumed, the next press starts over.
    SipMessage(0xA0008, 5, 0);
    mark = host::Mark();
    start = host::Now();
    EXPECT_TRUE(key->OnKeyPress());
    host::Advance(400);
    EXPECT_EQ((Typing{{"0x31", 180}, {"0x32", 360}}), Typed(mark, start)) << Transcript(mark);
}

TEST_F(FeatureKeyTest, ADTMFKeyReconfiguredWhileItSendsLeavesNoTimer) {
    Talking(5);
    CDssKey* key = SetKey(4, DT_DTMF, "123456");
    key->OnKeyPress();
    host::Advance(200);
    // Counted while the sequence still runs: after 200 ms one of the six characters is out, so the
    // key's timer is among the live ones.
    size_t timers = host::LiveTimerCount();
    SetKey(4, DT_HOLD);
    // Exactly one fewer: replacing the key must stop its timer, or a tick would arrive for a key
    // that is gone.
    EXPECT_EQ(timers - 1, host::LiveTimerCount());
    uint64_t mark = host::Mark();
    host::Advance(1000);
    EXPECT_EQ(0, CountSeen("gui inputHook_SendKey *", mark)) << Transcript(mark);
}

TEST_F(FeatureKeyTest, TheHoldFamilyActsOnTheFocusedCall) {
    struct Row {
        const char* name;
        int type;
        bool talking;
        bool handled;
        int talkState;  // of the call after the press
    } rows[] = {
        {"hold without call", DT_HOLD, false, false, -1},
        {"hold", DT_HOLD, true, true, 1},
        {"private hold", DT_PRIVATEHOLD, true, true, 1},
        {"group listening", DT_GROUPLISTEN, true, true, 0},
        {"group listening without call", DT_GROUPLISTEN, false, false, -1},
        // Type 19 is built as the key without function.
        {"public hold on a call", DT_PUBLICHOLD, true, false, 0},
        {"public hold without call", DT_PUBLICHOLD, false, true, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Fresh(&r == rows);
        if (r.talking) Talking(5);
        CDssKey* key = SetKey(4, r.type);
        uint64_t mark = host::Mark();
        EXPECT_EQ(r.handled, key->OnKeyPress());
        host::RunUntilIdle();
        // -1 marks the rows without a call, where Call() has no state to read.
        if (r.talkState >= 0) {
            EXPECT_EQ(r.talkState, Call()->m_iTalkState);
        }
        // The return to idle needs both a handled press and a call. Public hold without a call
        // answers true and still must not cause one.
        EXPECT_EQ(r.handled && r.talking ? 1 : 0, ReturnsToIdle(mark)) << Transcript(mark);
    }
    // A held call: group listening is refused; hold resumes it.
    Fresh(false);
    Talking(5);
    // The first press holds the call; the second one below brings the talk state back from 1 to 0.
    SetKey(4, DT_HOLD)->OnKeyPress();
    EXPECT_FALSE(SetKey(5, DT_GROUPLISTEN)->OnKeyPress());
    EXPECT_TRUE(Key(4)->OnKeyPress());
    EXPECT_EQ(0, Call()->m_iTalkState);
    EXPECT_TRUE(dynamic_cast<CDssKeyNA*>(SetKey(6, DT_PUBLICHOLD)));
}

TEST_F(FeatureKeyTest, TransferAndConferenceKeys) {
    struct Row {
        const char* name;
        int type;
        const char* value;
        bool talking;
        bool handled;
        // Counts the talking call too, so 2 means that a dial screen or a new call stands beside
        // it.
        int sessions;        // after the press
        const char* called;  // an invite to it, or null
    } rows[] = {
        {"transfer without call", DT_TRAN, "1005", false, false, 0, nullptr},
        // Action 16: the pre-transfer dial screen beside the call.
        {"transfer without value", DT_TRAN, "", true, true, 2, nullptr},
        {"conference with a value and no call calls it", DT_CONF, "2001", false, true, 1, "2001"},
        {"conference without value or call", DT_CONF, "", false, true, 0, nullptr},
        // Action 17: the conference's dial screen.
        {"conference without value", DT_CONF, "", true, true, 2, nullptr},
        // The talking call takes the key and calls the value.
        {"conference with a value", DT_CONF, "2001", true, true, 2, "2001"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Fresh(&r == rows);
        if (r.talking) Talking(5);
        CDssKey* key = SetKey(4, r.type, r.value);
        uint64_t mark = host::Mark();
        EXPECT_EQ(r.handled, key->OnKeyPress());
        host::Advance(200);
        EXPECT_EQ(r.sessions, Sessions()) << Transcript(mark);
        // Checked in each row, so the ones that merely open a dial screen also prove that nothing
        // was called.
        EXPECT_EQ(r.called ? 1 : 0, Invites(mark)) << Transcript(mark);
        if (r.called) {
            EXPECT_EQ(1, Invites(mark, r.called)) << Transcript(mark);
        }
    }
}

TEST_F(FeatureKeyTest, ATransferKeyTheCallDoesNotTakeFallsBackToTheTransferAction) {
    // Transfers by key only when the call allows one: a call held by the far
    // end does not, so the key asks for action 16, which refuses too.
    configParser_SetConfigInt("TransferModeViaDsskey", 1);
    Talking(5);
    SipMessage(0xA0008, 5, 1);
    CDssKey* key = SetKey(4, DT_TRAN, "1005");
    uint64_t mark = host::Mark();
    EXPECT_FALSE(key->OnKeyPress());
    host::Advance(200);
    EXPECT_EQ(1, Sessions());
    EXPECT_EQ(0, ReturnsToIdle(mark));
    // Resumed by the far end, action 16 opens the transfer screen.
    SipMessage(0xA0008, 5, 0);
    // With the setting off and no value on the key, the press goes to the transfer action; the
    // second session is the transfer screen beside the resumed call.
    configParser_SetConfigInt("TransferModeViaDsskey", 0);
    SetKey(5, DT_TRAN, "")->OnKeyPress();
    host::Advance(200);
    EXPECT_EQ(2, Sessions());
}

TEST_F(FeatureKeyTest, PrefixCallReturnAndSMSKeys) {
    CDssKey* prefix = SetKey(4, DT_PREFIX, "9");
    DssKeyLogicData data;
    prefix->GetDataForUI(&data);
    // Without a label of its own, the prefix key builds one from a fixed word and its value and
    // sets the flag to 7; with a label it shows that label and sets 0.
    EXPECT_EQ("Prefix:9", data.label);
    EXPECT_EQ(7, data.labelFlag);
    EXPECT_FALSE(SetKey(5, DT_PREFIX, "")->OnKeyPress());
    uint64_t mark = host::Mark();
    EXPECT_TRUE(prefix->OnKeyPress());
    // At least one, because the dial window may be updated more than once for a single press.
    EXPECT_LE(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgDialingUI\" * mode=0 number=\"9\" *", mark))
        << Transcript(mark);
    // Ends the dial screen so that the call-return key starts without a session.
    SM()->ExitAllSession(nullptr);
    host::Advance(2);

    configParser_SetConfigString("CallReturnNumber", "3003");
    mark = host::Mark();
    EXPECT_TRUE(SetKey(6, DT_CALLRETURN)->OnKeyPress());
    host::Advance(200);
    EXPECT_EQ(1, Invites(mark, "3003")) << Transcript(mark);
    SM()->ExitAllSession(nullptr);
    host::Advance(2);

    // Unread messages lead to the inbox, with onlyOne telling one from several, and the press
    // answers false. Without any, the message page is entered and the answer is whether it opened.
    struct Row {
        int unread;
        bool pageOpens;
        bool handled;
        const char* expected;
    } rows[] = {
        {1, true, false, "gui MessageUI_GotoInboxMessageDlg onlyOne=1"},
        {3, true, false, "gui MessageUI_GotoInboxMessageDlg onlyOne=0"},
        {0, true, true, "gui CMenuController::EnterPageByType page=111 index=0 flag=0 *"},
        {0, false, false, "gui CMenuController::EnterPageByType page=111 index=0 flag=0 *"},
    };
    CDssKey* sms = SetKey(7, DT_SMS);
    Setting_Init();
    auto* messages = NS_SETTING::CTextMessageController::GetInstance();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.unread);
        // The inbox emptied, then the unread messages received.
        messages->RemoveAllMessage("OpenSubPage(text_message_inbox)");
        for (int i = 0; i < r.unread; ++i) {
            std::string extra = host::testkit::TextMessageExtra("hi", "Bob", "bob", "pbx.test");
            host::Post("app_Dalmor", 0xA0010, 0, 2, extra.data(), (int)extra.size(), "sip");
            host::RunUntilIdle();
        }
        // Ties the row to what was really stored, since the choice of page depends on this count.
        ASSERT_EQ(r.unread, Setting_GetTotalUnReadMessage());
        host::gui::state().pageOpens = r.pageOpens;
        mark = host::Mark();
        EXPECT_EQ(r.handled, sms->OnKeyPress());
        EXPECT_EQ(1, CountSeen(r.expected, mark)) << Transcript(mark);
        // The popup flag is cleared once however many messages are unread, and left alone when
        // there are none.
        EXPECT_EQ(r.unread ? 1 : 0, CountSeen("gui CIdleScreenController::ClearPopupFlag status=14", mark));
    }
    Talking(5);
    EXPECT_FALSE(sms->OnKeyPress());
    Setting_Final();
}

TEST_F(FeatureKeyTest, RecordKeysReachTheCallByTheirAbsoluteIndex) {
    EXPECT_FALSE(SetKey(6, DT_RECORD)->OnKeyPress());
    Talking(5);
    CDssKey* record = SetKey(6, DT_RECORD);
    // The same key starts and then stops recording: the message carries l=1 and then l=0.
    for (int on : {1, 0}) {
        SCOPED_TRACE(on);
        uint64_t mark = host::Mark();
        EXPECT_TRUE(record->OnKeyPress());
        host::RunUntilIdle();
        EXPECT_EQ(1, CountSeen("post * 0x4001B * w=5 l=" + std::to_string(on) + "*", mark)) << Transcript(mark);
        EXPECT_EQ(on, CountSeen("gui dsskeyUI_TurnOnLight key=6 *", mark)) << Transcript(mark);
        // The call remembers the index of the key that records it, 6 here, and goes back to -1
        // when recording stops.
        EXPECT_EQ(on ? 6 : -1, Call()->m_iRecordKey);
    }
    EXPECT_FALSE(SetKey(7, DT_URLRECORD, "")->OnKeyPress());
    host::download::UseScripted(true);
    // The answer is queued before the press, so the request finds it and no network is needed.
    host::download::Push({0, 0, "", "<Record/>", ""});
    uint64_t mark = host::Mark();
    EXPECT_TRUE(SetKey(7, DT_URLRECORD, "rec.example/start")->OnKeyPress());
    host::RunUntilIdle();
    // The key's value has no scheme; the request goes out with http put in front.
    EXPECT_EQ(1, CountSeen("http GET url=\"http://rec.example/start\" *", mark)) << Transcript(mark);
    EXPECT_EQ(7, Call()->m_iURLRecordKey);
}

TEST_F(FeatureKeyTest, KeyRecordsFollowTheLabelRule) {
    struct Row {
        int type;
        const char* label;
        const char* value;
        const char* shown;
        int flag;
        const char* valueShown;
    } rows[] = {
        {DT_HOLD, "", "x", "Hold", -1, ""},
        {DT_HOLD, "Mine", "x", "Mine", 0, ""},
        {DT_CONF, "", "2001", "Conference", -1, "2001"},
        {DT_DTMF, "", "12", "DTMF", -1, "12"},
        {DT_NA, "", "", "", 0, ""},
        {DT_PREFIX, "Out", "9", "Out", 0, "9"},
        {DT_URLRECORD, "", "u", "URL Record", -1, "u"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shown);
        KeyItem item = Item(r.type, r.value, -1, r.label);
        LoadLines({item});
        // The flag is left as constructed, so -1 in the table means that the key did not touch it.
        DssKeyLogicData data;
        Key(0)->GetDataForUI(&data);
        EXPECT_EQ(r.type, (int)data.type);
        EXPECT_EQ(r.shown, data.label);
        EXPECT_EQ(r.flag, data.labelFlag);
        // Hold has no use for a value and reports an empty one although the file held "x"; the
        // conference, DTMF, prefix and URL keys pass theirs on.
        EXPECT_EQ(r.valueShown, data.value);
    }
}

// Works on a fixed layout that the tests address by index: 0 line, 1 speed dial, 2 forward, 3 and
// 4 DND. StartKeys must follow Restart, because Restart brings back forward and DND but does not
// start the keys.
class FeatureLampTest : public FeatureKeyTest {
protected:
    void StartKeys() {
        // The file is written before dsskey_Init, so starting the keys finds this set.
        WriteFile("/config/data/linekey.xml",
                  dsskeytest::KeyFileText({Item(DT_LINE, "", 0), Item(DT_SPEEDDIAL, "2000", 0), Item(DT_FWD, "2000"),
                                           Item(DT_DND), Item(DT_DND)}));
        dsskey_Init();
        host::RunUntilIdle();
    }
    // Forward and DND start again with the keys, as in the fixture's start.
    static void Restart() {
        host::ResetPlatform();
        dsskeytest::InstallDsskeySnapshot();
        fwd_dnd_Init();
    }
};

TEST_F(FeatureLampTest, TheDNDKeySwitchesDNDAndLightsItsLampUntilOff) {
    StartKeys();
    for (int on : {1, 0}) {
        SCOPED_TRACE(on);
        uint64_t mark = host::Mark();
        EXPECT_TRUE(dsskey_OnDssKeyClick(DSSKEYINFO(DMT_LINEKEY_MODULE, 4, -1)));
        host::RunUntilIdle();
        EXPECT_EQ(on, configParser_GetConfigInt("DndStatus"));
        EXPECT_EQ(on == 1, dnd_IsDNDOn(-1));
        // Both DND keys show it, whichever was pressed.
        for (int key : {3, 4}) {
            std::string lamp = on ? "gui dsskeyUI_TurnOnLight key=" + std::to_string(key) + " *"
                                  : "gui dsskeyUI_TurnOffLight key=" + std::to_string(key) + " *";
            // At least one, as a lamp may be set again with the same state while the change is
            // passed on.
            EXPECT_LE(1, CountSeen(lamp, mark)) << Transcript(mark);
        }
    }
    // The pressed key is remembered across a restart.
    EXPECT_TRUE(dsskey_OnDssKeyClick(DSSKEYINFO(DMT_LINEKEY_MODULE, 4, -1)));
    host::RunUntilIdle();  // its action-URL GET ends before the restart
    // The index of the pressed key is stored, 4 and not 3, although both keys light up.
    EXPECT_EQ(4, configParser_GetConfigInt("MemoryLightDND"));
    Restart();
    StartKeys();
    // Key 3 is the first DND key, so getting 4 shows that the stored index was used and not a
    // search from the start.
    EXPECT_EQ(4, Manager()->GetCurrentDNDKeyIndex());
    EXPECT_EQ(Key(4), Manager()->GetCurrentDNDKey());
    EXPECT_TRUE(dnd_IsDNDOn(-1));
}

TEST_F(FeatureLampTest, TheForwardKeySwitchesForwardAndLightsItsLampUntilOff) {
    StartKeys();
    hostcfg::Set("AlwaysForwardTarget", "2000");
    // Announces the changed target, so that forward knows it before the key is pressed.
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, 1, 0);
    host::RunUntilIdle();
    uint64_t mark = host::Mark();
    EXPECT_TRUE(Key(2)->OnKeyPress());
    host::RunUntilIdle();
    EXPECT_TRUE(fwd_IsForwardOn(-1, 0));
    EXPECT_EQ(1, configParser_GetConfigInt("AlwaysForwardSwitch"));
    EXPECT_EQ(2, configParser_GetConfigInt("MemoryLightFWD"));
    EXPECT_LE(1, CountSeen("gui dsskeyUI_TurnOnLight key=2 *", mark)) << Transcript(mark);
    mark = host::Mark();
    EXPECT_TRUE(Key(2)->OnKeyPress());
    host::RunUntilIdle();
    EXPECT_FALSE(fwd_IsForwardOn(-1, 0));
    // Turning forward off also clears the remembered key, so a later start has none to light.
    EXPECT_EQ(-1, configParser_GetConfigInt("MemoryLightFWD"));
    EXPECT_EQ("gui dsskeyUI_TurnOffLight key=2 module=-1", LastLamp(mark)) << Transcript(mark);
}

TEST_F(FeatureLampTest, AForwardKeyOnARingingCallForwardsItUnlessTheTargetIsRefused) {
    StartKeys();
    // International numbers may not be forward targets.
    hostcfg::Set("ForwardInternationalNumber", "00");
    hostcfg::Set("ForwardInternationalEnable", 0);
    host::Broadcast(BROAD_MSG_CONFIG_CHANGE, 1, 0);
    host::RunUntilIdle();
    LoadLines({Item(DT_LINE, "", 0), Item(DT_FWD, "002000"), Item(DT_FWD, "2000")});
    Income(5);
    uint64_t mark = host::Mark();
    // The press answers true although the target is refused; the refusal shows in the log and in
    // the call that is still ringing.
    EXPECT_TRUE(Key(1)->OnKeyPress());
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen("log 27 6 \"Account:0 No allow FWD to 002000\"", mark)) << Transcript(mark);
    // The pattern would match either target, so no SIP message may carry one of them yet.
    EXPECT_EQ(0, CountSeen("post * SIP_MSG_* * text=\"*2000*\"", mark)) << Transcript(mark);
    EXPECT_EQ(1, Sessions());
    EXPECT_TRUE(Key(2)->OnKeyPress());
    host::Advance(50);
    // The allowed target takes the ringing call away, which leaves no session.
    EXPECT_EQ(0, Sessions()) << Transcript(mark);
}

}  // namespace
