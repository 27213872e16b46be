// Dial screens: the typed number, its timers, tones and send keys, the keys
// pressed while typing, and the entries that open the dial, predial and
// retrieve-park screens.
#include <cstring>
#include <string>
#include <vector>

#include "CommonUnits/common_units_api.h"
#include "DialRoutine.h"
#include "DialRuleController.h"
#include "DsskeyBindManager.h"
#include "FinishedRoutine.h"
#include "Setting/setting_api.h"
#include "config/config_parser.h"
#include "event_match.h"
#include "host/clock.h"
#include "host/device_state.h"
#include "host/gui_state.h"
#include "records.h"
#include "talk_test_support.h"

using host::testkit::CountSeen;
using host::testkit::EventMatch;
using host::testkit::Find;
using host::testkit::Transcript;
using talktest::TalkTest;

namespace {
// Posted to the SIP client thread of the calling account to place a call. The target is in the
// message's extra bytes.
const UINT kInvite = 0x40003;
// The w value tells the tones apart: 18 is the dial tone, 19 the second dial tone, and 0 with l=0
// stops whatever is playing.
const char* const kDialTone = "post app_Dalmor->vaServer 0x70007 VPM_MSG_TONE w=18 l=1";

class DialTest : public TalkTest {
protected:
    // Loads the rule file directly instead of announcing a change, so the rule is in force when
    // this returns.
    void DialNowRule(const std::string& rule) {
        WriteFile("/config/data/DialNow.xml", "<dialnow><Data DialNowRule=\"" + rule + "\"/></dialnow>");
        GetControllerInstance()->LoadDialRule(DIAL_RULE_DIALNOW);
    }
    // An empty dial screen, as the off-hook key opens it.
    static CDialRoutine* Open() {
        // The -1 names no account. With the accounts as the fixture leaves them, the screen opens
        // on account 0.
        talkLogic_EnterDialUI("", -1, TCT_NORMAL);
        host::RunUntilIdle();
        return Dial();
    }
    // Null without a focused session and on other kinds of screen. The retrieve-park screen passes
    // this cast too, so a result proves a screen for typing a number and not the state. Use
    // State() where the exact state matters.
    static CDialRoutine* Dial() {
        CSingleSession* s = Focused();
        return s ? dynamic_cast<CDialRoutine*>(s->GetRoutine()) : nullptr;
    }
    static std::string FinishedText() {
        // A missing finished screen yields a text of its own, so a failed comparison says what was
        // wrong and no null pointer is followed.
        auto* f = Focused() ? dynamic_cast<CFinishedRoutine*>(Focused()->GetRoutine()) : nullptr;
        return f ? f->GetData().strText : "(no finished screen)";
    }
    // The talk UI's text changes to text (action 2), as the GUI reports typing.
    static void Type(const std::string& text) {
        // The GUI's input field and the action's argument both get the text, so the logic sees the
        // same number whichever of the two it reads. The argument has to be a changeable string,
        // hence the copy.
        host::gui::state().input = text;
        std::string copy = text;
        Action(talkLogic_GetFocusedSessionID(), TALK_ACTION_TEXT_CHANGE, 0, 0, &copy);
    }
    static int Key(int key) {
        std::string label;
        return Action(talkLogic_GetFocusedSessionID(), TALK_ACTION_KEYPRESS, (unsigned)key, 0, &label);
    }
    // Gathers the targets of the invites posted to one thread since the mark, in order. The extra
    // bytes are read as a C string, so a target ends at its first zero byte. The default thread
    // belongs to account 0; a call on account 1 shows on app_sipClient1 and is missed here unless
    // that name is passed.
    static std::vector<std::string> Targets(uint64_t mark, const std::string& thread = "app_sipClient0") {
        std::vector<std::string> out;
        for (const host::Event& e : Find(EventMatch::PostedTo(thread, kInvite), mark))
            out.push_back(std::string(e.extra.begin(), e.extra.end()).c_str());
        return out;
    }
    // One and None let a check compare the whole list, so a second, unexpected invite fails it
    // just as a missing one does.
    static std::vector<std::string> One(const std::string& target) { return {target}; }
    static std::vector<std::string> None() { return {}; }
    static int Retrieves(const std::string& extension, uint64_t mark) {
        return RetrievesOf(extension, mark);
    }
};
}  // namespace

// ---- the typed number and its timers

TEST_F(DialTest, TheTypedNumberIsDialledAfterTheInterDigitTimeOrNever) {
    struct Row {
        const char* name;
        int interDigit;  // -1: unset
        bool dials;
    } rows[] = {{"unset: 4 s", -1, true}, {"0: inter-digit dialling off", 0, false}, {"2 s", 2, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // True for the first row alone, which follows the fixture's own set-up. Later rows pass
        // false to start over, as tests do in their middle. Settings, keys and rules have to be
        // made after this call, because a fresh start drops them.
        Fresh(&row == rows);
        if (row.interDigit >= 0) configParser_SetConfigInt("InterDigitTime", row.interDigit);
        // The timer needs one millisecond beyond the configured time: unset means 4 s and so 4001,
        // and 2 gives 2001.
        int wait = row.interDigit < 0 ? 4001 : row.interDigit * 1000 + 1;
        ASSERT_TRUE(Open());
        Type("1");
        Type("12");
        // Time passes between the earlier digits and the last. If the last change did not start
        // the timer again, the call would go out 1000 ms too soon and the first check below would
        // see it.
        host::Advance(1000);
        uint64_t mark = host::Mark();
        Type("123");
        EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgDialingUI\" * number=\"123\" *", mark))
            << "the screen shows the typed number";
        if (row.dials) {
            host::Advance(wait - 1);
            EXPECT_EQ(None(), Targets(mark)) << "not before the last change's full pause";
            host::Advance(1);
            EXPECT_EQ(One("sip:123@pbx.example"), Targets(mark)) << Transcript(mark);
            EXPECT_EQ(ROUTINE_CONNECTING, State());
        } else {
            // With inter-digit dialling off, the quit timer is what ends the screen. It too starts
            // again on a change, so the end comes 15000 ms after "123" and 16000 ms after the
            // first digits.
            host::Advance(14999);
            EXPECT_EQ(1, Sessions());
            host::Advance(1);
            EXPECT_EQ(0, Sessions()) << "the screen quits 15 s after the last change";
            EXPECT_EQ(None(), Targets(mark));
        }
    }
}

TEST_F(DialTest, AnEmptyScreenDialsNothingAndQuitsAfter15Seconds) {
    ASSERT_TRUE(Open());
    uint64_t mark = host::Mark();
    host::Advance(14999);
    EXPECT_EQ(1, Sessions());
    host::Advance(1);
    EXPECT_EQ(0, Sessions());
    EXPECT_EQ(None(), Targets(mark));
    // Giving up on an empty screen leaves no entry in the call log either.
    EXPECT_EQ(0, CountSeen("call log *", mark));
}

TEST_F(DialTest, ADialNowMatchDialsItsDelayAfterTheLastChange) {
    // The after column is the pause in milliseconds plus one: a delay of 1 s gives 1001, while a
    // delay of 0 still waits 500 ms and gives 501, with IsPellam on or off.
    struct Row {
        const char* name;
        int delay, pellam, after;
    } rows[] = {{"DialNowDelay 1", 1, 0, 1001}, {"IsPellam", 0, 1, 501}, {"DialNowDelay 0", 0, 0, 501}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(&row == rows);
        DialNowRule("112");
        configParser_SetConfigInt("DialNowDelay", row.delay);
        configParser_SetConfigInt("IsPellam", row.pellam);
        ASSERT_TRUE(Open());
        Type("11");
        host::Advance(600);  // an earlier check ran and found no match
        Type("112");
        uint64_t mark = host::Mark();
        // The inter-digit time is left unset and would need 4001 ms, so a call this early can come
        // from nothing but the dial-now rule.
        host::Advance(row.after - 1);
        EXPECT_EQ(None(), Targets(mark));
        host::Advance(1);
        EXPECT_EQ(One("sip:112@pbx.example"), Targets(mark)) << Transcript(mark);
    }
}

TEST_F(DialTest, SendKeys) {
    // Switch value 1 makes '#' the send key, 2 makes it '*', and 0 leaves both as digits. A send
    // key needs something to send: on an empty screen, or after a lone "#", pressing '#' places no
    // call.
    struct Row {
        int keyAsSend, sendPound;
        const char* text;
        int key;
        bool sends;
    } rows[] = {
        {1, 0, "12", '#', true},  {1, 1, "12", '#', true},  {1, 1, "#", '#', false}, {2, 0, "12", '*', true},
        {2, 0, "12", '#', false}, {0, 0, "12", '#', false}, {1, 0, "", '#', false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " key " + (char)row.key + " switch " +
                     std::to_string(row.keyAsSend) + " pound " + std::to_string(row.sendPound));
        Fresh(&row == rows);
        configParser_SetConfigInt("KeyAsSendSwitch", row.keyAsSend);
        configParser_SetConfigInt("EnableSendPoundKey", row.sendPound);
        ASSERT_TRUE(Open());
        // For the row without text no change is reported at all, so the key meets an untouched
        // screen.
        if (*row.text) Type(row.text);
        uint64_t mark = host::Mark();
        Key(row.key);
        // The clock has not moved since the key, so the call is the key's own work and not that of
        // a timer. The target holds the typed text alone: "12" and then '#' calls 12, not 12#.
        EXPECT_EQ(row.sends ? One(std::string("sip:") + row.text + "@pbx.example") : None(), Targets(mark));
    }
}

TEST_F(DialTest, HotlineDialsAfterItsDelayUnlessSomethingIsTyped) {
    configParser_SetConfigString("HotlineNumber", "999");
    // Switches off inter-digit dialling, so that an invite seen in this test can come from the
    // hotline alone.
    configParser_SetConfigInt("InterDigitTime", 0);
    uint64_t mark = host::Mark();
    ASSERT_TRUE(Open());
    host::Advance(1);
    EXPECT_EQ(One("sip:999@pbx.example"), Targets(mark)) << "HotlineDelay 0 dials at once";

    Fresh(false);
    configParser_SetConfigString("HotlineNumber", "999");
    configParser_SetConfigInt("HotlineDelay", 2);
    configParser_SetConfigInt("InterDigitTime", 0);
    mark = host::Mark();
    ASSERT_TRUE(Open());
    host::Advance(1000);
    Type("5");
    // This takes the clock to 6000 ms, far past the 2 s delay but short of the 15 s after which
    // the screen would quit.
    host::Advance(5000);
    EXPECT_EQ(None(), Targets(mark)) << "a typed digit stops the hotline";
}

TEST_F(DialTest, DialAndMessageTones) {
    // The dial tone comes 1 ms after the focus; the redial tone number keeps it.
    configParser_SetConfigString("ReDialtoneNumber", "9");
    uint64_t mark = host::Mark();
    ASSERT_TRUE(Open());
    EXPECT_EQ(0, CountSeen(kDialTone, mark));
    host::Advance(1);
    EXPECT_EQ(1, CountSeen(kDialTone, mark)) << Transcript(mark);
    mark = host::Mark();
    // "9" equals the redial tone number, so the tone goes on. "91" no longer equals it, and the
    // stop message follows. One mark serves both checks, so the count moves from 0 to 1.
    Type("9");
    EXPECT_EQ(0, CountSeen("post * VPM_MSG_TONE w=0 l=0", mark)) << "9 keeps the dial tone";
    Type("91");
    EXPECT_EQ(1, CountSeen("post * VPM_MSG_TONE w=0 l=0", mark)) << "91 stops it";

    // An account that cannot call plays the second dial tone when partition tones are on.
    Fresh(false);
    configParser_SetConfigInt("EnablePartitionTone", 1);
    // With both accounts unregistered the screen would turn into the "Invalid account" screen.
    // Direct IP calling lets it open without a usable account, which is the case that has the
    // second dial tone.
    configParser_SetConfigInt("EnableDirectIPCall", 1);
    Unregister(0);
    Unregister(1);
    mark = host::Mark();
    ASSERT_TRUE(Open());
    host::Advance(1);
    EXPECT_EQ(1, CountSeen("post app_Dalmor->vaServer 0x70007 VPM_MSG_TONE w=19 l=1", mark))
        << Transcript(mark);
    EXPECT_EQ(0, CountSeen(kDialTone, mark));

    // Unread text messages: the message tone first, the dial tone 300 ms later.
    Fresh(false);
    // The dial screens above made the store on the platform before; it
    // registers its handlers again on this one.
    Setting_Final();
    Setting_Init();
    for (const char* text : {"hi", "there"}) {
        std::string extra = host::testkit::TextMessageExtra(text, "Bob", "bob", "pbx.test");
        // The LPARAM is the length of the text alone, while the last argument is the size of the
        // whole extra block around it.
        SipMessage(0xA0010, 0, (LPARAM)strlen(text), extra.data(), (int)extra.size());
    }
    ASSERT_EQ(2, Setting_GetAccountUnRead(0));
    host::Advance(600);  // their own tone is over
    mark = host::Mark();
    ASSERT_TRUE(Open());
    // At 299 ms just the message tone has been posted. The dial tone, which otherwise comes after
    // 1 ms, follows at exactly 300 ms.
    host::Advance(299);
    EXPECT_EQ(1, CountSeen("post app_Dalmor->vaServer 0x70007 VPM_MSG_TONE w=82 l=1", mark))
        << Transcript(mark);
    EXPECT_EQ(0, CountSeen(kDialTone, mark)) << "the focus timer waits for the message tone";
    host::Advance(1);
    EXPECT_EQ(1, CountSeen(kDialTone, mark)) << Transcript(mark);
    // Balances the Setting_Init above, so the message store is not left registered for whatever
    // runs next.
    Setting_Final();
}

TEST_F(DialTest, NewVoiceMailAndTextMessagesPlayTheirToneOnlyOnAFocusedDialScreen) {
    // Both tones are recognised by the number in the log line: 9 for voice mail, 10 for a text
    // message.
    const std::string voiceMail = "log * \"CVPMMSGHandlerSIP::PlayTone(9)\"";
    const std::string text = "log * \"CVPMMSGHandlerSIP::PlayTone(10)\"";
    // Idle: nothing to play on.
    uint64_t mark = host::Mark();
    SipMessage(0xA000F, 0, 2);
    SipMessage(0xA0010, 0, 0);
    EXPECT_EQ(0, CountSeen(voiceMail, mark) + CountSeen(text, mark)) << Transcript(mark);

    // The screen opens with the voice-mail tone already (the account has two), for 300 ms.
    ASSERT_TRUE(Open());
    // Steps past the tone that the screen itself plays on opening, so it cannot be taken for the
    // one a new message causes.
    host::Advance(301);
    mark = host::Mark();
    // The last argument is the number of waiting voice mails. With 0 the message is news that
    // nothing is waiting, and no tone is due.
    SipMessage(0xA000F, 0, 0);
    EXPECT_EQ(0, CountSeen(voiceMail, mark)) << "no unread voice mail";
    SipMessage(0xA000F, 0, 2);
    EXPECT_EQ(1, CountSeen(voiceMail, mark)) << Transcript(mark);
    SipMessage(0xA0010, 0, 0);
    EXPECT_EQ(1, CountSeen(text, mark)) << Transcript(mark);
}

TEST_F(DialTest, KeyTonesOfTheDialScreen) {
    EXPECT_FALSE(talkLogic_IsPlayKeyDTMF('5')) << "no dial screen";
    configParser_SetConfigInt("KeyAsSendSwitch", 1);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(talkLogic_IsPlayKeyDTMF('5'));
    EXPECT_TRUE(talkLogic_IsPlayKeyDTMF('#')) << "a send key with nothing typed is a digit";
    EXPECT_FALSE(talkLogic_IsPlayKeyDTMF(0x1000004));
    // With "12" typed, '#' changes its role from a digit to the send key and falls silent. The
    // same key on the empty screen was audible.
    Type("12");
    EXPECT_FALSE(talkLogic_IsPlayKeyDTMF('#'));
    // This setting governs the sound of keys that send, so it brings back both '#' and the other
    // key at once.
    configParser_SetConfigInt("VolumeSendKeySoundOn", 1);
    EXPECT_TRUE(talkLogic_IsPlayKeyDTMF('#'));
    EXPECT_TRUE(talkLogic_IsPlayKeyDTMF(0x1000004));
}

// ---- keys while typing

TEST_F(DialTest, DssKeysWhileTyping) {
    // The typed "0" shows the difference: a speed dial or BLF number is added to it, giving 0555
    // or 0556, while a call park key ignores it and calls 700.
    struct Row {
        const char* name;
        DssKey_Type type;
        const char* value;
        const char* target;  // "" no invite
    } rows[] = {
        {"speed dial appends its number", DT_SPEEDDIAL, "555", "sip:0555@pbx.example"},
        {"BLF appends its number", DT_BLF, "556", "sip:0556@pbx.example"},
        {"call park dials its own number", DT_CALLPARK, "700", "sip:700@pbx.example"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(&row == rows);
        CDssKeyBindSession* key = BindKey(5, row.type, row.value, 0);
        ASSERT_TRUE(Open());
        Type("0");
        uint64_t mark = host::Mark();
        bool handled = true;
        // The key goes straight to the focused session, as it does when it is bound to no session.
        EXPECT_TRUE(Focused()->ProcessNoBindDsskey(key, handled));
        host::RunUntilIdle();
        EXPECT_EQ(One(row.target), Targets(mark)) << Transcript(mark);
        EXPECT_EQ(1, Sessions()) << "the dial screen gave way to the call";
    }
}

TEST_F(DialTest, ALineKeyReopensTheScreenOnItsLineAndAPrefixKeyFillsIn) {
    Register(1);
    CDssKeyLine* line1 = LineKey(1, 1);
    ASSERT_TRUE(Open());
    EXPECT_EQ(0, Focused()->GetCallInfo()->GetAccountID());
    Type("42");
    bool handled = true;
    // The screen is on account 0 and the key belongs to account 1, so a new screen on account 1
    // replaces the old one and takes the typed "42" along. The old session is gone afterwards,
    // which is why Focused() and Dial() are asked for again.
    EXPECT_TRUE(Focused()->ProcessNoBindDsskey(line1, handled));
    host::RunUntilIdle();
    ASSERT_TRUE(Dial());
    EXPECT_EQ(1, Sessions());
    EXPECT_EQ(1, Focused()->GetCallInfo()->GetAccountID());
    EXPECT_EQ("42", Dial()->GetDialedNumber());
    EXPECT_EQ(line1, CDsskeyBindManager::GetInstance()->GetDsskeyBySession(Focused(), true))
        << "bound as first key";

    CDssKey* prefix = SetKey(6, DT_PREFIX, "00", -1);
    EXPECT_TRUE(Focused()->ProcessNoBindDsskey(prefix, handled));
    // The prefix takes the place of the typed number: the result is "00" and neither "0042" nor
    // "4200".
    EXPECT_EQ("00", Dial()->GetDialedNumber());
    EXPECT_EQ(1, Sessions());
}

TEST_F(DialTest, RedialShowsTheLastNumberFirstThenDialsIt) {
    configParser_SetConfigString("RedialNumber", "777");
    configParser_SetConfigString("RedialName", "Carol");
    ASSERT_TRUE(Open());
    Type("555");
    uint64_t mark = host::Mark();
    // The same action has two effects. The first press replaces "555" by the stored number and
    // shows it. The second finds that number already on the screen and dials it.
    Action(talkLogic_GetFocusedSessionID(), 29);
    EXPECT_EQ(None(), Targets(mark));
    EXPECT_EQ("777", Dial()->GetDialedNumber());
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * number=\"777\" *", mark)) << Transcript(mark);
    Action(talkLogic_GetFocusedSessionID(), 29);
    EXPECT_EQ(One("sip:777@pbx.example"), Targets(mark));
    // The stored name goes with the stored number, although the number alone was shown on the
    // screen.
    EXPECT_EQ("Carol", Focused()->GetCallInfo()->m_tRemoteInfo.m_strDisplayName);
}

TEST_F(DialTest, ChangingTheAccountMovesTheLineKeyAndDialsATypedNumberOnce) {
    Register(1);
    CDssKeyLine* line0 = LineKey(0, 0);
    CDssKeyLine* line1 = LineKey(1, 1);
    CDsskeyBindManager* binder = CDsskeyBindManager::GetInstance();
    ASSERT_TRUE(Open());
    EXPECT_EQ(line0, binder->GetDsskeyBySession(Focused(), true));
    uint64_t mark = host::Mark();
    // The value after the action is the new account id. The line key of the old account is given
    // up and that of the new one takes its place in the same step.
    Action(talkLogic_GetFocusedSessionID(), 35, 1);
    EXPECT_EQ(line1, binder->GetDsskeyBySession(Focused(), true));
    EXPECT_EQ(1, Focused()->GetCallInfo()->GetAccountID());
    EXPECT_EQ(None(), Targets(mark, "app_sipClient1")) << "nothing typed, nothing dialled";
    Action(talkLogic_GetFocusedSessionID(), 35, 9);
    EXPECT_EQ(1, Focused()->GetCallInfo()->GetAccountID()) << "an id outside 0..5 changes nothing";

    // Back to account 0 first, so the next change to account 1 is a real one.
    Action(talkLogic_GetFocusedSessionID(), 35, 0);
    Type("2001");
    mark = host::Mark();
    Action(talkLogic_GetFocusedSessionID(), 35, 1);
    // One invite on account 1's thread shows that the number went out once. The check that follows
    // rules out a second one from the account that was left.
    EXPECT_EQ(One("sip:2001@pbx.example"), Targets(mark, "app_sipClient1")) << Transcript(mark);
    EXPECT_EQ(None(), Targets(mark));
}

// ---- the entries

TEST_F(DialTest, ANumberForAFocusedDialScreenGoesIntoItWhole) {
    ASSERT_TRUE(Open());
    CSingleSession* screen = Focused();
    // False although the number is taken over: the answer tells that no new screen was opened, and
    // the existing one was used.
    EXPECT_FALSE(CTalklogicManager::GetInstance()->EnterDialUI("1234", -1, TCT_NORMAL));
    EXPECT_EQ(screen, Focused());
    EXPECT_EQ(1, Sessions());
    EXPECT_EQ("1234", Dial()->GetDialedNumber());

    // A SIP URI keeps its user part; a long number is not cut.
    std::string digits(300, '7');
    // The host part of the URI is dropped, so the call below goes to the account's own server and
    // not to other.example. The 300 digits are more than a 256-byte buffer could hold.
    talkLogic_EnterDialUI("sip:" + digits + "@other.example", -1, TCT_NORMAL);
    EXPECT_EQ(1, Sessions());
    EXPECT_EQ(digits, Dial()->GetDialedNumber());
    uint64_t mark = host::Mark();
    // Action 3 dials what is on the screen at once, without waiting for a timer.
    Action(talkLogic_GetFocusedSessionID(), 3);
    EXPECT_EQ(One("sip:" + digits + "@pbx.example"), Targets(mark));
}

TEST_F(DialTest, AScreenThatCannotDialBecomesAnErrorScreenTheAccountTestFirst) {
    // The first row has both faults together, and the account text has to win. The second leaves
    // the network as the single fault.
    struct Row {
        const char* name;
        bool usable, network;
        const char* error;  // "" the screen opens
    } rows[] = {
        {"no usable account and no network", false, false, "Invalid account"},
        {"no network", true, false, "Network Unavailable"},
        {"both", true, true, ""},
    };
    for (const Row& row : rows) {
        // Entry 0 is the dial screen, 1 predial and 2 retrieve park. Predial opens with '5'
        // because '*' could begin a code, and such a screen opens even without a usable account.
        for (int entry = 0; entry < 3; ++entry) {
            SCOPED_TRACE(std::string(row.name) + " entry " + std::to_string(entry));
            Fresh(&row == rows && entry == 0);
            if (!row.usable) {
                Unregister(0);
                Unregister(1);
            }
            host::device::SetNetworkReady(row.network);
            bool opened = entry == 0   ? CTalklogicManager::GetInstance()->EnterDialUI(0)
                          : entry == 1 ? CTalklogicManager::GetInstance()->EnterPredialUI('5', -1)
                                       : CTalklogicManager::GetInstance()->EnterRetrieveParkUI("", 0);
            host::RunUntilIdle();
            ASSERT_EQ(1, Sessions());
            if (*row.error) {
                EXPECT_EQ(ROUTINE_FINISHED, State());
                EXPECT_EQ(row.error, FinishedText());
                // On an error the answer is checked for predial and retrieve park alone. For the
                // dial screen the finished state and its text are the whole check.
                if (entry != 0) {
                    EXPECT_FALSE(opened);
                }
            } else {
                EXPECT_EQ(entry == 0   ? ROUTINE_DIALING
                          : entry == 1 ? ROUTINE_PREDIAL
                                       : ROUTINE_RETRIEVE_PARK,
                          State());
                EXPECT_TRUE(opened);
            }
        }
    }
}

TEST_F(DialTest, ADialScreenFromAKeyIsBoundToIt) {
    CDssKeyLine* line = LineKey(2, 0);
    CDssKeyBindSession* speed = BindKey(5, DT_SPEEDDIAL, "", 0);
    CDsskeyBindManager* binder = CDsskeyBindManager::GetInstance();
    CTalklogicManager* tm = CTalklogicManager::GetInstance();
    EXPECT_TRUE(tm->EnterDialUI(line, ""));
    EXPECT_EQ(line, binder->GetDsskeyBySession(Focused(), true));
    // The earlier screen ends first and so frees the line key. The new session can then hold two
    // keys: the speed dial key that opened it in the second place and the freed line key in the
    // first.
    EXPECT_TRUE(tm->DialByDsskey(speed, false)) << "a key without a number opens a dial screen";
    EXPECT_EQ(1, Sessions()) << "the earlier dial screen gave way";
    EXPECT_EQ(speed, binder->GetDsskeyBySession(Focused(), false));
    EXPECT_EQ(line, binder->GetDsskeyBySession(Focused(), true))
        << "the account's free line key as first key";
}

TEST_F(DialTest, ADialScreenWaitsWhileACallIsConnecting) {
    talkLogic_CallOut("2000", "", -1, nullptr);
    host::RunUntilIdle();
    ASSERT_EQ(1, Sessions());
    // A call that is still connecting is not ended to make room: the entry answers false and the
    // list stays as it was.
    EXPECT_FALSE(CTalklogicManager::GetInstance()->EnterDialUI("", -1, TCT_NORMAL));
    EXPECT_EQ(1, Sessions());
}

TEST_F(DialTest, OffHookOpensAnEmptyDialScreenOnlyWithTheHandsetLifted) {
    EXPECT_FALSE(talkLogic_OnKeyPress(VOICE_KEY_OFFHOOK)) << "handset on hook, hands-free off";
    EXPECT_EQ(0, Sessions());
    // The voice side has to learn of the lifted handset first. talkLogic_OnKeyPress does not lift
    // it, as the refused call above shows with the very same key.
    voice_OnChannelKeyPress(VOICE_KEY_OFFHOOK);
    EXPECT_TRUE(talkLogic_OnKeyPress(VOICE_KEY_OFFHOOK));
    host::RunUntilIdle();
    ASSERT_TRUE(Dial());
    EXPECT_EQ(ROUTINE_DIALING, State());
    EXPECT_FALSE(talkLogic_OnKeyPress(VOICE_KEY_OFFHOOK)) << "a call exists";
    EXPECT_EQ(1, Sessions());
}

TEST_F(DialTest, OffHookOnAParkNoticeOpensADialScreenAndTheNoticeStays) {
    ParkNotice(0, 1, "7001", "Parked");
    ASSERT_EQ(1, Sessions());
    // Kept because the new screen takes the focus, after which the notice can be found by its id
    // alone.
    int notice = talkLogic_GetFocusedSessionID();
    voice_OnChannelKeyPress(VOICE_KEY_OFFHOOK);
    // The key is sent to the notice, which does not use it up. It opens the dial screen instead of
    // ending or answering the notice.
    Key(VOICE_KEY_OFFHOOK);
    EXPECT_EQ(2, Sessions());
    EXPECT_TRUE(SM()->GetSession(notice));
    EXPECT_EQ(ROUTINE_DIALING, State());
}

TEST_F(DialTest, ANewCallFromTheFinishedScreenOpensADialScreen) {
    host::device::SetNetworkReady(false);
    ASSERT_TRUE(CTalklogicManager::GetInstance()->EnterDialUI(0));
    ASSERT_EQ("Network Unavailable", FinishedText());
    // The network has to be back before the new call, or the dial screen would end in the same
    // error again.
    host::device::SetNetworkReady(true);
    Action(talkLogic_GetFocusedSessionID(), TALK_ACTION_NEWCALL);
    // The finished screen is replaced and not kept beside the new one, which stays on the account
    // of the failed attempt.
    EXPECT_EQ(1, Sessions());
    ASSERT_TRUE(Dial());
    EXPECT_EQ(0, Focused()->GetCallInfo()->GetAccountID());
}

// ---- predial

TEST_F(DialTest, PredialClassifiesWhatIsTyped) {
    // A complete code ends the screen, hence 0 sessions. The beginning of a code keeps it open
    // even without a line, since it may still become one. "123" cannot become a code, so the
    // missing line is reported as soon as it is typed.
    struct Row {
        const char* name;
        const char* text;
        bool usable;
        int sessions;
        bool testMode;
        int notices;  // 0x9DC
        const char* error;
    } rows[] = {
        {"the whole enter code", "**781**", true, 0, false, 1, ""},
        {"a whole configured code, with no line", "*99#", false, 0, false, 1, ""},
        {"the beginning of one, with no line", "*99", false, 1, false, 0, ""},
        {"the test-mode code", "*#6", true, 0, true, 0, ""},
        {"its beginning, with no line", "*#", false, 1, false, 0, ""},
        {"a plain number", "123", true, 1, false, 0, ""},
        {"a plain number, no line", "123", false, 1, false, 0, "Invalid account"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(&row == rows);
        // The parser takes its codes in at Init, so the file has to be written before that call.
        WriteFile("/config/system/autop_code.cfg", "[autoprovision1]\ncode = *99#\n");
        GetParserInstance()->Init();
        if (!row.usable) {
            Unregister(0);
            Unregister(1);
        }
        CTalklogicManager::GetInstance()->EnterPredialUI('*', -1);
        host::RunUntilIdle();
        ASSERT_EQ(1, Sessions());
        ASSERT_EQ(ROUTINE_PREDIAL, State()) << "'*' begins a code: no error screen";
        // Nothing below advances the clock, so a later time can come from the logic's own pause
        // alone. The test-mode code waits 100 ms in this way.
        int64_t before = host::Now();
        uint64_t mark = host::Mark();
        Type(row.text);
        EXPECT_EQ(row.sessions, Sessions());
        EXPECT_EQ(row.testMode, host::gui::state().testRunning);
        if (row.testMode) {
            EXPECT_EQ(100, host::Now() - before) << "a pause before the test mode";
        }
        // The notice goes out once for a complete code and not at all for a beginning, a plain
        // number or the test-mode code.
        EXPECT_EQ(row.notices, CountSeen("notify 0x9DC *", mark)) << Transcript(mark);
        if (*row.error) {
            EXPECT_EQ(row.error, FinishedText());
        } else if (row.sessions == 1) {
            EXPECT_EQ(ROUTINE_PREDIAL, State());
        }
    }
}

TEST_F(DialTest, PredialDialsByItsInterDigitTimerOnlyWhenAskedAndCanAlwaysQuit) {
    // Both settings have to agree. Without PredialAutodial the number is not dialled by itself,
    // and an InterDigitTime of 0 prevents it even with PredialAutodial on. The quit after 15 s
    // works in either case.
    struct Row {
        const char* name;
        int autodial, interDigit;  // -1: unset
        bool dials;
    } rows[] = {
        {"PredialAutodial 0", 0, -1, false},
        {"PredialAutodial 1", 1, -1, true},
        {"PredialAutodial 1, InterDigitTime 0", 1, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh(&row == rows);
        configParser_SetConfigInt("PredialAutodial", row.autodial);
        if (row.interDigit >= 0) configParser_SetConfigInt("InterDigitTime", row.interDigit);
        CTalklogicManager::GetInstance()->EnterPredialUI('1', -1);
        host::RunUntilIdle();
        ASSERT_EQ(ROUTINE_PREDIAL, State());
        Type("12");
        uint64_t mark = host::Mark();
        if (row.dials) {
            // The time is unset in this row, so the same 4 s hold as on the dial screen, plus the
            // one millisecond.
            host::Advance(4001);
            EXPECT_EQ(One("sip:12@pbx.example"), Targets(mark)) << Transcript(mark);
        } else {
            host::Advance(14999);
            EXPECT_EQ(1, Sessions());
            host::Advance(1);
            EXPECT_EQ(0, Sessions());
            EXPECT_EQ(None(), Targets(mark));
        }
    }
}

TEST_F(DialTest, PredialPlaysItsOpeningKeyAndSendsOnlyWhatEndsNoCode) {
    configParser_SetConfigInt("KeyAsSendSwitch", 1);
    configParser_SetConfigInt("VolumeButtonSoundOn", 1);
    host::gui::state().top = host::gui::Window::Talk;
    uint64_t mark = host::Mark();
    talkLogic_EnterPredialUI('*', 0);
    // The opening key is already in the number when the screen is first drawn. 42 is the character
    // code of '*'.
    EXPECT_EQ(
        1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgDialingUI\" * mode=1 number=\"*\" key=42 *", mark))
        << Transcript(mark);
    host::Advance(1);
    EXPECT_EQ(1, CountSeen("post app_Dalmor->vaServer * VPM_MSG_KEY_TONE *", mark)) << Transcript(mark);
    // '*' sends from here; the enter code "**781**" is made of it.
    configParser_SetConfigInt("KeyAsSendSwitch", 2);
    // "**781" and one more '*' make "**781*", which is still the beginning of "**781**". Sending
    // here would make that code impossible to type.
    Type("**781");
    mark = host::Mark();
    EXPECT_EQ(0, Key('*')) << "'*' continues the code: it is typed";
    EXPECT_EQ(None(), Targets(mark));
    Type("5");
    // No code begins with "5", so '*' is free to act as the send key. The answer 1 tells that it
    // was used up, while 0 above meant it was left to be typed.
    EXPECT_EQ(1, Key('*'));
    EXPECT_EQ(One("sip:5@pbx.example"), Targets(mark));
}

// ---- retrieve park

TEST_F(DialTest, RetrievePark) {
    // Made ready before the first retrieve. A fresh start drops it, so tests that start over call
    // it again.
    ArmXsi();
    uint64_t mark = host::Mark();
    talkLogic_EnterRetrieveParkUI("701", 0);
    EXPECT_EQ(1, Retrieves("701", mark));
    EXPECT_EQ(0, Sessions()) << "a number opens no screen";
    EXPECT_EQ(0, CountSeen("gui talkUI_UpdateWnd *", mark));

    talkLogic_EnterRetrieveParkUI("", 0);
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgDialingUI\" * mode=7 *", mark))
        << Transcript(mark);
    EXPECT_EQ(5, talkLogic_GetSessionStateBySessionID(talkLogic_GetFocusedSessionID()));
    // Typing alone retrieves nothing. The request follows with action 3, which on this screen asks
    // for the parked call instead of dialling, and then the screen ends.
    Type("702");
    mark = host::Mark();
    Action(talkLogic_GetFocusedSessionID(), 3);
    EXPECT_EQ(1, Retrieves("702", mark));
    EXPECT_EQ(0, Sessions());
    EXPECT_EQ(None(), Targets(mark)) << "no SIP call";

    // Nothing typed: the call parked against the line's own name.
    talkLogic_EnterRetrieveParkUI("", 0);
    mark = host::Mark();
    Action(talkLogic_GetFocusedSessionID(), TALK_ACTION_RETRIEVE_PARK);
    EXPECT_EQ(1, Retrieves("alice", mark)) << Transcript(mark);
    EXPECT_EQ(0, Sessions());
}

TEST_F(DialTest, TheRetrieveParkScreenPlaysItsDialTone100MsAfterEveryFocusGain) {
    talkLogic_EnterRetrieveParkUI("", 0);
    CBaseSession* park = SM()->GetFocusedSession();
    uint64_t mark = host::Mark();
    // The delay runs from the moment the screen gets the focus: nothing at 99 ms, one tone at 100
    // ms. On an ordinary dial screen it is 1 ms.
    host::Advance(99);
    EXPECT_EQ(0, CountSeen(kDialTone, mark));
    host::Advance(1);
    EXPECT_EQ(1, CountSeen(kDialTone, mark));

    ParkNotice(0, 1, "7001", "Parked");  // a second session to move the focus to
    ASSERT_EQ(2, Sessions());
    // The new session is at the end of the list, so back() is the notice and not the park screen.
    CBaseSession* other = SM()->GetSessionList().back();
    SM()->SetFocusSession(other);
    // Longer than the 100 ms delay, so a tone still due from before cannot fall after the mark.
    host::Advance(200);
    mark = host::Mark();
    // The tone is tied to the focus and not to the opening of the screen, so returning to it
    // starts a full new delay.
    SM()->SetFocusSession(park);
    host::Advance(99);
    EXPECT_EQ(0, CountSeen(kDialTone, mark));
    host::Advance(1);
    EXPECT_EQ(1, CountSeen(kDialTone, mark)) << Transcript(mark);
}

TEST_F(DialTest, KeysOnTheRetrieveParkScreen) {
    ArmXsi();
    CDssKeyBindSession* speed = BindKey(5, DT_SPEEDDIAL, "555", 0);
    CDssKey* prefix = SetKey(6, DT_PREFIX, "*8", -1);
    talkLogic_EnterRetrieveParkUI("", 0);
    uint64_t mark = host::Mark();
    bool handled = true;
    // The key answers true, so it counts as dealt with, although on this screen it neither dials
    // nor changes the number.
    EXPECT_TRUE(Focused()->ProcessNoBindDsskey(speed, handled));
    host::RunUntilIdle();
    EXPECT_EQ(1, Sessions()) << "speed dial does nothing here";
    EXPECT_EQ(None(), Targets(mark));
    EXPECT_TRUE(Focused()->ProcessNoBindDsskey(prefix, handled));
    EXPECT_EQ("*8", Dial()->GetDialedNumber());

    // Off-hook and EHS with a number typed retrieve the park; no SIP call is placed from here.
    for (int key : {VOICE_KEY_OFFHOOK, VOICE_KEY_EHS_OPEN}) {
        SCOPED_TRACE(key);
        Fresh(false);
        ArmXsi();
        talkLogic_EnterRetrieveParkUI("", 0);
        Type("701");
        mark = host::Mark();
        // Starts as false, so the true found below must have been set by the routine.
        handled = false;
        EXPECT_TRUE(Focused()->ProcessChannelKey(key, handled));
        host::RunUntilIdle();
        EXPECT_TRUE(handled);
        EXPECT_EQ(1, Retrieves("701", mark)) << Transcript(mark);
        EXPECT_EQ(None(), Targets(mark));
        EXPECT_EQ(0, Sessions());
    }
}

// ---- shared line

TEST_F(DialTest, ASharedLineDialScreenSeizesItsAppearanceFirst) {
    // No free appearance: the screen ends at its first tick, without a dial tone.
    configParser_SetConfigInt("AccountBLAType@0", 1);
    uint64_t mark = host::Mark();
    ASSERT_TRUE(Open());
    host::Advance(1);
    EXPECT_EQ(ROUTINE_FINISHED, State());
    EXPECT_EQ("Share line unavailable", FinishedText());
    EXPECT_EQ(0, CountSeen(kDialTone, mark)) << Transcript(mark);

    // A granted seize: the number goes out on the seized appearance at once.
    Fresh(false);
    configParser_SetConfigInt("AccountBLAType@0", 1);
    // Set after the fresh start, which drops the earlier appearances, and before the screen opens,
    // because opening it sends the seize request.
    Appearances(0, 1, 1);
    mark = host::Mark();
    ASSERT_TRUE(Open());
    EXPECT_EQ(1, Seizes(0, 1, mark)) << Transcript(mark);
    // The flag is set as soon as the request is out, before the answer below arrives.
    EXPECT_TRUE(Call()->m_bLineSeized);
    // This message is the server's answer to the seize: its last value is 1 for granted and 0 for
    // refused. It has to come before the number is sent.
    SipMessage(0xA001C, 0, 1);
    Type("1001");
    Action(talkLogic_GetFocusedSessionID(), 3);
    EXPECT_EQ(One("sip:1001@pbx.example;appearance-index=2"), Targets(mark)) << Transcript(mark);
    EXPECT_EQ(ROUTINE_CONNECTING, State());

    // An abandoned screen gives the appearance back; a refused seize ends the screen.
    Fresh(false);
    configParser_SetConfigInt("AccountBLAType@0", 1);
    Appearances(0, 1, 1);
    ASSERT_TRUE(Open());
    mark = host::Mark();
    Action(talkLogic_GetFocusedSessionID(), TALK_ACTION_CANCEL);
    // The second argument separates the two requests: 1 seizes and 0 releases. Without the release
    // the appearance would stay taken after the screen is gone.
    EXPECT_EQ(1, Seizes(0, 0, mark)) << Transcript(mark);
    EXPECT_EQ(0, Sessions());
    ASSERT_TRUE(Open());
    SipMessage(0xA001C, 0, 0);
    EXPECT_EQ(ROUTINE_FINISHED, State());
    EXPECT_EQ("Share line unavailable", FinishedText());
}

TEST_F(DialTest, PickupRetrieveAndVoiceMailActions) {
    configParser_SetConfigString("DPickupCode", "*97");
    configParser_SetConfigString("GPickupCode", "*98");
    ASSERT_TRUE(Open());
    uint64_t mark = host::Mark();
    DataActionNumber none;
    // Without a number the action has nobody to pick up from, so the screen changes to pickup
    // entry, mode=5, and waits.
    Action(talkLogic_GetFocusedSessionID(), 4, 0, 0, &none);
    EXPECT_EQ(1, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgDialingUI\" * mode=5 *", mark))
        << Transcript(mark);
    DataActionNumber bob{"1001", "Bob"};
    Action(talkLogic_GetFocusedSessionID(), 4, 0, 0, &bob);
    // The code and the party's number are joined: "*97" and "1001" give "*971001". The mark lies
    // before the action without a number, so this single invite also shows that the first action
    // called nobody.
    EXPECT_EQ(One("sip:*971001@pbx.example"), Targets(mark)) << "directed pickup of the party";
    EXPECT_EQ(TCT_PICKUP, Focused()->GetCallInfo()->m_eTalkCallOutType);

    Fresh(false);
    configParser_SetConfigString("GPickupCode", "*98");
    ASSERT_TRUE(Open());
    mark = host::Mark();
    // Group pickup needs no party, so the code is dialled on its own and right away.
    Action(talkLogic_GetFocusedSessionID(), 5);
    EXPECT_EQ(One("sip:*98@pbx.example"), Targets(mark)) << "group pickup";

    Fresh(false);
    ArmXsi();
    ASSERT_TRUE(Open());
    mark = host::Mark();
    Action(talkLogic_GetFocusedSessionID(), TALK_ACTION_RETRIEVE_PARK);
    EXPECT_EQ(1, Retrieves("alice", mark)) << Transcript(mark);
    EXPECT_EQ(0, Sessions());
    // The retrieve ended the previous screen, so the next action needs a new one.
    ASSERT_TRUE(Open());
    // This action hands over to the settings UI with the account number and closes the dial
    // screen. No call is placed from here.
    Action(talkLogic_GetFocusedSessionID(), 46);
    EXPECT_EQ(1, CountSeen("gui SettingUI_VoiceMailCallOut account=0", mark)) << Transcript(mark);
    EXPECT_EQ(0, Sessions());
    EXPECT_EQ(None(), Targets(mark));
}
