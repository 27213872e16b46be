// The voice-mail indication on the real accounts, status list and call
// control: icon, pop-up guard, tones and notifications on the virtual
// clock, the delayed first tone, the message key and the numbers.
#include <string>
#include <vector>

#include "VoiceChannel/voice_api.h"
#include "VoiceMailController.h"
#include "host/clock.h"
#include "msghandler/rir_msg_handler.h"
#include "setting_call_support.h"
#include "talk_sessions.h"

using namespace NS_SETTING;
using host::testkit::CountSeen;
using host::testkit::Transcript;

namespace {

// Drives the voice-mail indication by message and reads its effects from the host transcript.
// Waiting posts an account's unread count as the SIP stack does, while Changed sends the resulting
// account message directly; both run the queue until idle. A test takes a mark, sends a message,
// moves the virtual clock and counts status-list lines, tone posts and notifications since the
// mark. The owed first tone and the pop-up guard last from one message to the next, so the time
// and messages before a step decide its result.
const char kTone[] = "post app_Dalmor->vaServer 0x70007 VPM_MSG_TONE w=38 l=1";
const char kPopup[] = "notify 0x262 PHONESTATE_POPUP flag=0 w=0 l=0";

class VoiceMailTest : public settest::CallPagesTest {
protected:
    void SetUp() override {
        CallPagesTest::SetUp();
        voice_Init();  // tones end after their time
        // The tone tests rely on the switch being on; the step table below sets it anew for each
        // step.
        configParser_SetConfigInt("EnableVoiceMailTone", 1);
    }
    void TearDown() override {
        // Calls end while the fixture's platform is still up, including one left behind by a
        // failed assertion.
        talktest::EndAllCalls();
        CallPagesTest::TearDown();
    }
    // The SIP stack's message-waiting count of an account; the accounts tell 0x84A.
    static void Waiting(int account, int unread) {
        host::Post("app_Dalmor", PHONE_MSG_NEW_VOICE_MESSAGE, (WPARAM)account, unread, nullptr, 0, "sip");
        host::RunUntilIdle();
    }
    // 0x84A as the accounts send it.
    static void Changed(int wParam) {
        RirMsgHandler_NotifyApp(false, ACCOUNT_VOICE_MAIL_CHANGED, (WPARAM)wParam, 0);
        host::RunUntilIdle();
    }
    static int Notified(int value, uint64_t mark) {
        // The value tells whether messages wait, not how many: two or three unread give 1, none
        // gives 0.
        return CountSeen("notify 0xA4C SETTING_VOICEMAIL_UNREAD_CHANGED flag=1 w=" + std::to_string(value) + " l=0", mark);
    }
    static void Call() {
        talkLogic_CallOut("3001", "", 0);
        host::RunUntilIdle();
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(talkLogic_SessionExist(true));
    }
};

TEST_F(VoiceMailTest, TheFirstToneSinceLoadingComesASecondLate) {
    uint64_t mark = host::Mark();
    Waiting(0, 2);
    EXPECT_EQ(1, CountSeen("log 22 6 \"CStatusManager: add 13, 2\"", mark)) << Transcript(mark);
    EXPECT_EQ(1, Notified(1, mark));
    // The delay is pinned to the millisecond: nothing after 999, the tone after one more. The post
    // with w=0 l=0 must follow the start and the 500 ms sleep.
    host::Advance(999);
    EXPECT_EQ(0, CountSeen(kTone, mark));
    host::Advance(1);
    EXPECT_TRUE(host::testkit::SeenInOrder({kTone, "sleep 500", "post app_Dalmor->vaServer 0x70007 VPM_MSG_TONE w=0 l=0"}, mark))
        << Transcript(mark);
    // From now on at once.
    host::Advance(1000);
    mark = host::Mark();
    // No clock step follows this message, so the tone has to be posted while the queue drains.
    Waiting(1, 1);
    EXPECT_EQ(1, CountSeen(kTone, mark)) << Transcript(mark);
}

TEST_F(VoiceMailTest, ACallStartedDuringTheDelayGetsNoTone) {
    uint64_t mark = host::Mark();
    Waiting(0, 2);
    // The call begins after the tone was scheduled, so the tone must be dropped when the delay
    // runs out and not only when the message arrives.
    Call();
    host::Advance(2000);
    EXPECT_EQ(0, CountSeen(kTone, mark)) << Transcript(mark);
    talktest::EndAllCalls();
    // Still owed: the next one is late again.
    mark = host::Mark();
    // A dropped tone does not count as the first one, so this message waits the full second again.
    Waiting(1, 1);
    EXPECT_EQ(0, CountSeen(kTone, mark));
    host::Advance(1000);
    EXPECT_EQ(1, CountSeen(kTone, mark)) << Transcript(mark);
}

TEST_F(VoiceMailTest, IconPopUpToneAndNotificationsFollowTheMessages) {
    // The delayed first tone out of the way, the guard expired.
    Waiting(0, 2);
    host::Advance(2000);
    // The steps share one controller and run in order, so a step's guard comes from those before
    // it. Step two comes 300 ms after an icon was added and gets only the pop-up notice; step
    // three, 1000 ms later, adds the icon again.
    struct Step {
        const char* name;
        int advance;  // ms before the message
        // With 1 the message passes the guard: 600 ms after the last icon it still adds one, where
        // 0 at 300 ms did not.
        int wParam;
        // With wParam 0, state 1 adds the icon and sounds the tone, while state 3 only refreshes
        // the line and sends the pop-up notice.
        int popup;  // pop-up state of status 13 set first; -1 as it is
        bool call;
        int toneSwitch;
        const char* icon;  // the status-list line since the step, "" none
        bool tone;
        int notified;  // 0xA4C's value, -1 none
        bool popupNotice;
    } steps[] = {
        {"pop-up due", 0, 0, 1, false, 1, "add 13, 2", true, 1, false},
        {"300 ms later: guarded", 300, 0, -1, false, 1, "", false, -1, true},
        {"guard over", 1000, 0, -1, false, 1, "add 13, 2", true, 1, false},
        {"forced while guarded", 600, 1, -1, false, 1, "add 13, 2", true, 1, false},
        {"no pop-up due", 1100, 0, 3, false, 1, "Refresh 13, 2", false, -1, true},
        {"during a call", 1100, 1, -1, true, 1, "add 13, 2", false, 1, false},
        {"tone switched off", 1100, 1, -1, false, 0, "add 13, 2", false, 1, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        host::Advance(s.advance ? s.advance : 1);
        if (s.popup >= 0) CommonUnits_SetPopupStatus(13, s.popup);
        if (s.call) Call();
        configParser_SetConfigInt("EnableVoiceMailTone", s.toneSwitch);
        // Taken after the call and the switch are set up, so their own lines are not counted.
        uint64_t mark = host::Mark();
        Changed(s.wParam);
        // The wildcard counts every status line for 13 with two messages, so an extra refresh
        // beside the expected add would fail.
        EXPECT_EQ(*s.icon ? 1 : 0, CountSeen(std::string("log 22 6 \"CStatusManager: *13, 2\""), mark));
        if (*s.icon) {
            EXPECT_EQ(1, CountSeen(std::string("log 22 6 \"CStatusManager: ") + s.icon + "\"", mark));
        }
        EXPECT_EQ(s.tone ? 1 : 0, CountSeen(kTone, mark)) << Transcript(mark);
        EXPECT_EQ(s.notified == 1 ? 1 : 0, Notified(1, mark));
        EXPECT_EQ(s.popupNotice ? 1 : 0, CountSeen(kPopup, mark));
        // A call left open would silence the tone of the next step.
        if (s.call) talktest::EndAllCalls();
    }
    // None left: the icon goes, whatever the pop-up state.
    uint64_t mark = host::Mark();
    Waiting(0, 0);
    EXPECT_EQ(1, Notified(0, mark)) << Transcript(mark);
    // The last state set above was 3; a count of zero must bring it back to 0.
    EXPECT_EQ(0, CommonUnits_GetPopupStatus(13));
}

TEST_F(VoiceMailTest, TheMessageKeyAndTheLinesCallTheRegisteredAccounts) {
    // Account 0 gets no number, so the rows can tell a missing number from a missing account.
    configParser_SetConfigString(configParser_GetAccountConfigName("AccountVoiceMailNumber", 1).c_str(), "*97");
    configParser_SetConfigString(configParser_GetAccountConfigName("AccountVoiceMailNumber", 2).c_str(), "*98");
    struct Row {
        const char* name;
        // In these rows 2 stands for registered and 3 for not registered.
        int states[3];  // registration of accounts 0 to 2
        int defaultAccount;  // -1 none
        int clicked;
        const char* keyCall;    // SettingUI_VoiceMailCallOut, "" none
        const char* clickCall;  // talkLogic_CallOut's number, "" none
    } rows[] = {
        {"account 1 default", {2, 2, 2}, 1, 1, "account=1", "*97"},
        {"registered, not default", {2, 2, 2}, 2, 1, "account=2", "*97"},
        {"default, no number", {2, 2, 2}, 0, 0, "account=0", ""},
        {"none default, unregistered", {3, 3, 3}, -1, 2, "", ""},
        {"no such account", {2, 2, 2}, 2, 4, "account=2", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (int id = 0; id < 3; ++id) Register(id, r.states[id]);
        if (r.defaultAccount >= 0) {
            CAccountManager::GetInstance()->SetDefaultAccount(r.defaultAccount);
        } else {
            CAccountManager::GetInstance()->SetDefaultAccount((CAccount*)nullptr);
        }
        host::RunUntilIdle();
        uint64_t mark = host::Mark();
        // True in each row, even with no default account: the key counts as handled though no call
        // is asked for.
        EXPECT_TRUE(Setting_OnMsgKeyPress());
        EXPECT_EQ(*r.keyCall ? 1 : 0, CountSeen("gui SettingUI_VoiceMailCallOut *", mark));
        if (*r.keyCall) {
            EXPECT_EQ(1, CountSeen(std::string("gui SettingUI_VoiceMailCallOut ") + r.keyCall, mark));
        }
        CVoiceMailController::GetInstance()->ClickInfoByIndex(r.clicked);
        host::RunUntilIdle();
        if (*r.clickCall) {
            // The last bracket holds the clicked index, so this checks the account along with the
            // number.
            EXPECT_LE(1, CountSeen(std::string("log 3 6 \"talk_CallOut [") + r.clickCall + "][][" +
                                       std::to_string(r.clicked) + "]\"",
                                   mark))
                << Transcript(mark);
        } else {
            EXPECT_EQ(0, CountSeen("log 3 6 \"talk_CallOut *", mark)) << Transcript(mark);
        }
        talktest::EndAllCalls();
    }

    VoiceMailConfigListData eight;
    // Eight entries go in and six are kept: 90 to 95 land on accounts 0 to 5, and 96, which would
    // belong to account 6, is not stored.
    for (int i = 0; i < 8; ++i) {
        VoiceMailConfigData c;
        c.m_strMailNumber = "9" + std::to_string(i);
        eight.m_listConfig.push_back(c);
    }
    CVoiceMailController::GetInstance()->SetConfigList(eight);
    VoiceMailConfigListData read;
    ASSERT_TRUE(CVoiceMailController::GetInstance()->GetConfigList(&read));
    std::vector<std::string> numbers;
    for (const VoiceMailConfigData& c : read.m_listConfig) numbers.push_back(c.m_strMailNumber);
    EXPECT_EQ((std::vector<std::string>{"90", "91", "92", "93", "94", "95"}), numbers);
    EXPECT_EQ("", settest::Stored(configParser_GetAccountConfigName("AccountVoiceMailNumber", 6)));

    VoiceMailInfoListData lines;
    EXPECT_FALSE(Setting_GetVoiceMailList(nullptr));
    ASSERT_TRUE(Setting_GetVoiceMailList(&lines));
    ASSERT_EQ(6u, lines.m_listInfo.size());
    EXPECT_EQ(-1, lines.m_listInfo.back().m_nAccountState) << "no account 5: an empty line";
}

TEST_F(VoiceMailTest, NoGuardTimerFiresAfterTheRelease) {
    Waiting(0, 2);  // the pop-up guard and the delayed tone both armed
    uint64_t mark = host::Mark();
    Setting_Final();
    // Three seconds outlast both the one-second tone delay and the guard, so a timer that survived
    // the release would show here.
    host::Advance(3000);
    EXPECT_EQ(0, CountSeen(kTone, mark)) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("post * TM_TIMER *", mark) + CountSeen("* 0x8113 *", mark)) << Transcript(mark);
    Setting_Init();
    host::RunUntilIdle();
    mark = host::Mark();
    Waiting(0, 3);
    // A handler still registered from before the release would add a second line.
    EXPECT_EQ(1, CountSeen("log 22 6 \"CStatusManager: add 13, 3\"", mark)) << "one reaction";
    EXPECT_EQ(1, Notified(1, mark));
}

}  // namespace
