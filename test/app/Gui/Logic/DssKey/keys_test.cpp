// The key base class and its lamps, call-bound keys against the real call
// control, and line keys.
#include <gtest/gtest.h>

#include "DsskeyBindManager.h"
#include "config/config_parser.h"
#include "dsskey_test_support.h"
#include "host/gui_state.h"
#include "records.h"

using dsskeytest::DsskeyTest;
using dsskeytest::KeyItem;
using host::testkit::CountSeen;
using host::testkit::Transcript;

namespace {

class DsskeyLampTest : public DsskeyTest {};

// Runs the same light types on a phone key and on key 2 of a module. The two differ in key index
// and module index, so a lamp call that mixes up the address shows.
TEST_F(DsskeyLampTest, LightTypesOnAPhoneKeyAndAModuleKey) {
    LoadLines({Item(13, "2000", 0)});
    WriteFile("/config/data/ravokey0.xml", dsskeytest::KeyFileText({Item(0), Item(0), Item(13, "3000", 0)}));
    Manager()->RefeshDssKeyCache(DMT_RAVO38_MODULE, 0);
    CDssKey* phone = Key(0);
    CDssKey* module = Manager()->GetDssKeyModule(DMT_RAVO38_MODULE, 0)->GetDSSKey(2, false);
    ASSERT_TRUE(phone && module);
    // Indexed by light type, so light 9 is colour 1 with flash 3. Entry 0 is a filler, as light 0
    // turns nothing on; a new light type needs its entry at its own index.
    const struct {
        int colour, flash;
    } looks[16] = {{-1, -1}, {1, 0}, {0, 0}, {2, 0}, {0, 4}, {0, 3}, {0, 2}, {0, 1},
                   {1, 4},   {1, 3}, {1, 2}, {1, 1}, {2, 4}, {2, 3}, {2, 2}, {2, 1}};
    for (CDssKey* key : {phone, module}) {
        std::string where = "key=" + std::to_string(key->GetDsskeyID()) +
                            " * module=" + std::to_string(key->GetRavoModuleIndex());
        // Goes one step beyond the table at both ends: -1 and 16 have to leave the lamp off and
        // not reach a wrong look.
        for (int light = -1; light <= 16; ++light) {
            SCOPED_TRACE(where + " light " + std::to_string(light));
            uint64_t mark = host::Mark();
            // The qualified name calls the base class version even if the key's class overrides
            // it, so the shared mapping is tested without what a key type adds.
            key->CDssKey::LightCtrl(light, true);
            // Turning off is expected once for each light type, also for those that then turn the
            // lamp on.
            EXPECT_EQ(1, CountSeen("gui dsskeyUI_TurnOffLight " + where, mark)) << Transcript(mark);
            bool on = light >= 1 && light <= 15;
            EXPECT_EQ(on ? 1 : 0, CountSeen("gui dsskeyUI_TurnOnLight *", mark)) << Transcript(mark);
            // Keeps the table from being read at -1 or 16.
            if (on) {
                EXPECT_EQ(1, CountSeen("gui dsskeyUI_TurnOnLight key=" + std::to_string(key->GetDsskeyID()) +
                                           " colour=" + std::to_string(looks[light].colour) +
                                           " flash=" + std::to_string(looks[light].flash) +
                                           " mode=0 module=" + std::to_string(key->GetRavoModuleIndex()),
                                       mark));
            }
        }
    }
    EXPECT_EQ(0, module->GetRavoModuleIndex());
    EXPECT_EQ(DMT_RAVO38_MODULE, module->GetMouleType());
    // The address compares as one packed number, so type, key and module index are checked
    // together.
    EXPECT_EQ((int)DSSKEYINFO(DMT_RAVO38_MODULE, 2, 0), module->GetKeyInfo());
}

TEST_F(DsskeyLampTest, UpdateStatusRedrawsTheKeysRecordWithItsAddress) {
    // The key under test is the second one, so an address left at zero would not match. Type,
    // label and value come from its record, and status 5 from the call's argument.
    LoadLines({Item(0), Item(13, "2000", 0, "Bob")});
    uint64_t mark = host::Mark();
    Key(1)->UpdateStatus(5);
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey type=13 key=1 module=-1 label=\"Bob\" value=\"2000\" line=0 "
                           "status=5",
                           mark))
        << Transcript(mark);
}

// Redraws one after another, and one from inside the GUI's call: each record
// holds its own key's fields only.
TEST_F(DsskeyLampTest, EachRedrawCarriesItsOwnKeysRecord) {
    // The first key alone has an extension. If redraws shared a record that is not fully refilled,
    // its *88 would turn up in Bob's redraw.
    KeyItem blf = Item(16, "2001", 0, "Ann");
    blf.extension = "*88";
    LoadLines({blf, Item(13, "3000", 0, "Bob")});
    bool nested = false;
    // The callback turns the record passed to the GUI into the fields that are logged. It holds a
    // reference to the local flag, so it must be replaced before this test returns.
    host::gui::SetRecordSnapshot("dsskeyUI_RefreshDsskey", [&nested](const void* p) {
        const DssKeyLogicData* d = static_cast<const DssKeyLogicData*>(p);
        // The GUI redraws the other key before it reads this record.
        if (d->keyInfo.KeyIndex() == 0 && !nested) {
            // Set before the inner redraw, which comes back into this callback. The flag also
            // keeps the later redraw of key 0 from nesting again, so there is one inner redraw in
            // all.
            nested = true;
            Key(1)->UpdateStatus(7);
        }
        // The fields are read after the inner redraw has finished. A record shared by the two keys
        // would by now hold Bob's data and status 7 in place of Ann's.
        return host::gui::RecordFields{{"key", std::to_string(d->keyInfo.KeyIndex())},
                                       {"label", host::Quote(d->label)},
                                       {"value", host::Quote(d->value)},
                                       {"extension", host::Quote(d->extension)},
                                       {"status", std::to_string(d->status)}};
    });
    uint64_t mark = host::Mark();
    Key(0)->UpdateStatus(4);
    Key(1)->UpdateStatus(2);
    Key(0)->UpdateStatus(1);
    // The inner redraw comes first with status 7, because the outer one is logged after its
    // callback returns. Three direct calls and one nested call make four lines, compared in exact
    // order.
    EXPECT_EQ(std::vector<std::string>({
                  "gui dsskeyUI_RefreshDsskey key=1 label=\"Bob\" value=\"3000\" extension=\"\" status=7",
                  "gui dsskeyUI_RefreshDsskey key=0 label=\"Ann\" value=\"2001\" extension=\"*88\" status=4",
                  "gui dsskeyUI_RefreshDsskey key=1 label=\"Bob\" value=\"3000\" extension=\"\" status=2",
                  "gui dsskeyUI_RefreshDsskey key=0 label=\"Ann\" value=\"2001\" extension=\"*88\" status=1",
              }),
              host::testkit::Lines(mark))
        << Transcript(mark);
    // Puts the usual snapshot back, since the callback above refers to a local variable that is
    // about to go out of scope.
    dsskeytest::InstallDsskeySnapshot();
}

TEST_F(DsskeyLampTest, WhoseLampFollowsTheRemoteSide) {
    // The two shared-line types sit on different accounts, so keys 5 and 6 have the same key type
    // and differ in their account alone. Key 5 on account 1 follows the remote side; key 6 on
    // account 0 does not.
    SetAccount(1, "AccountBLAType", 1);
    SetAccount(0, "AccountBLAType", 2);
    LoadLines({Item(39), Item(16), Item(10), Item(14), Item(13), Item(15, "0", 1), Item(15, "0", 0), Item(15, "0", 4)});
    EXPECT_TRUE(Key(0)->IsStatusCtrlByRemote()) << "BLF list";
    EXPECT_TRUE(Key(1)->IsStatusCtrlByRemote()) << "BLF";
    EXPECT_TRUE(Key(2)->IsStatusCtrlByRemote()) << "call park";
    EXPECT_FALSE(Key(3)->IsStatusCtrlByRemote()) << "intercom without its lamp setting";
    // Set after the keys were loaded and with no reload in between, so a value kept from loading
    // time would fail the next check.
    configParser_SetConfigInt("IntercomLedEnable", 1);
    EXPECT_TRUE(Key(3)->IsStatusCtrlByRemote()) << "read at each call";
    EXPECT_FALSE(Key(4)->IsStatusCtrlByRemote()) << "speed dial";
    EXPECT_TRUE(Key(5)->IsStatusCtrlByRemote()) << "line key of a shared call appearance";
    EXPECT_FALSE(Key(6)->IsStatusCtrlByRemote()) << "line key of the other shared line";
    EXPECT_FALSE(Key(7)->IsStatusCtrlByRemote()) << "line key of an account that does not exist";
}

TEST_F(DsskeyLampTest, AReconfiguredLitKeyEndsDark) {
    std::vector<KeyItem> items = {Item(13, "2000", 0)};
    CDssKeyModule* lines = LoadLines(items);
    // Lights the lamp before the reload; light 9 is a flashing look. Without a lit lamp the final
    // check would prove nothing.
    Key(0)->LightCtrl(9, false);
    items[0] = Item(16, "2001", 0);
    WriteFile("/config/data/linekey.xml", dsskeytest::KeyFileText(items));
    uint64_t mark = host::Mark();
    ASSERT_TRUE(lines->ReloadDssKeyAttrib(0));
    // The lamp belongs to the key's position and outlasts the old key's configuration. The last
    // lamp event has to be a turn-off, or the new type would start with the old light.
    EXPECT_NE(std::string::npos, LastLamp(mark).find("gui dsskeyUI_TurnOffLight key=0 module=-1")) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_TurnOnLight *", mark));
}

// ---- call-bound keys

class DsskeyBindTest : public DsskeyTest {
protected:
    // Counts the INVITE messages posted to the SIP client since the mark, which stands for the
    // number of calls a press places.
    static int Invites(uint64_t mark) { return CountSeen("post app_Dalmor->app_sipClient0 0x40003 SIP_MSG_INVITE *", mark); }
};

TEST_F(DsskeyBindTest, CallOutByDsskeyRoutesThePressAsATable) {
    struct Row {
        const char* name;
        int focus;        // 0 none, 1 a talking call, 2 a hidden call, 3 a call being connected
        int bound;        // 0 none, 1 the focused call, 2 another call
        bool handled;
        int invites;
        int redraws;      // talk screen redraws after the press
    } rows[] = {
        {"no focused call places one", 0, 0, true, 1, 1},
        {"a hidden focused call counts as none", 2, 0, true, 1, 1},
        {"unbound while a call is connected: no new call", 3, 0, false, 0, 0},
        {"unbound with a call focused", 1, 0, true, 1, 1},
        {"bound to the focused call", 1, 1, true, 0, 1},
        {"bound to another call", 1, 2, true, 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Calls the reset helper for every row, with true for the first one, so that calls from
        // one row do not become the focus of the next.
        Fresh(&r == rows);
        CDssKeyBindSession* key = BindKey(3, DT_SPEEDDIAL, "2000", 0);
        ASSERT_TRUE(key);
        int other = -1;
        // The call to 3000 sends its own INVITE. It is placed and given time before the mark, so
        // it does not count as one made by the key.
        if (r.focus == 3) {
            ASSERT_TRUE(talkLogic_CallOut("3000", "", 0, nullptr));
            host::Advance(200);
        } else if (r.focus) {
            int focused = Talking(5);
            ASSERT_NE(-1, focused);
            // The first call is held, then a second one is answered and takes the focus. That
            // leaves the key's call in the background, and the press has to bring it back.
            if (r.bound == 2) {
                other = focused;
                Action(focused, 33);  // hold
                Income(6, "1002");
                talkLogic_AnswerCall(6);
                host::Advance(50);
            }
            if (r.focus == 2) SM()->GetFocusedSession()->SetHide(true);
        }
        if (r.bound == 1) CDsskeyBindManager::GetInstance()->AddBinder(SM()->GetFocusedSession(), key, false);
        if (r.bound == 2)
            CDsskeyBindManager::GetInstance()->AddBinder(SM()->GetSession(other), key, false);
        // Lets what the setup has queued run out, so that its redraws fall before the mark.
        host::Advance(2);
        uint64_t mark = host::Mark();
        EXPECT_EQ(r.handled, key->CallOutByDsskey());
        host::Advance(200);
        EXPECT_EQ(r.invites, Invites(mark)) << Transcript(mark);
        // The table gives a lower bound, as one press may redraw the screen several times. A bound
        // of 0 would pass with any count, so the rows without a redraw get the exact check below.
        EXPECT_LE(r.redraws, CountSeen("gui talkUI_UpdateWnd *", mark)) << Transcript(mark);
        if (!r.redraws) {
            EXPECT_EQ(0, CountSeen("gui talkUI_UpdateWnd *", mark)) << Transcript(mark);
        }
        if (r.bound == 2) {
            EXPECT_EQ(SM()->GetSession(other), SM()->GetFocusedSession()) << "the held call took it";
        }
    }
}

// Talk statuses replace one another, while a status outside the session range stays. Setting talk
// and then hold leaves 7 and 42, not three entries.
TEST_F(DsskeyBindTest, OneTalkStatusAtATime) {
    CDssKeyBindSession* key = BindKey(3, DT_SPEEDDIAL, "2000", 0);
    key->SetLineStatus((Dsskey_Status)7, (Dsskey_Status)1, (Dsskey_Status)9);
    // The qualified call runs the bind session's own version, whatever the key's class overrides.
    key->CDssKeyBindSession::SetTalkStatus(DS_SESSION_TALK);
    key->CDssKeyBindSession::SetTalkStatus(DS_SESSION_HOLD);
    std::vector<int> statuses;
    for (auto* n = key->GetLineStatuses().begin(); n != key->GetLineStatuses().end(); n = n->next)
        statuses.push_back(n->value);
    EXPECT_EQ((std::vector<int>{7, 42}), statuses);
    // Clears the session range alone: 42 goes and 7 stays, which leaves one entry.
    key->RemoveLineStatus(DS_SESSION_FIRST, DS_SESSION_END);
    EXPECT_EQ(1, key->GetLineStatuses().size());
}

// ---- line keys

class DsskeyLineTest : public DsskeyTest {
protected:
    // Forward always on account 0, kept per account.
    static void ForwardAlwaysOnAccount0() {
        // The settings are written straight to storage, so the broadcast has to announce the
        // change. Running until idle lets it be handled before the caller goes on.
        rirSetRegistryInt("/config/user/user.ini", "Account0", "AF_Enable", 1);
        rirSetProfileString("/config/user/user.ini", "Account0", "AF_Target", "1009");
        hostcfg::Set("ForwardMode", 1);
        host::Broadcast(BROAD_MSG_CONFIG_CHANGE, 1, 0);
        host::RunUntilIdle();
    }
};

TEST_F(DsskeyLineTest, LabelAndStatusThroughTheKeySetAsATable) {
    struct Row {
        const char* name;
        int line;
        int setup;  // 0 plain, 1 account 2 disabled, 2 custom forward and DND on, 3 no account, 4 a bound call
        const char* label;
        int status;
    } rows[] = {
        {"no stored line takes the first usable account", -1, 0, "alice", 2},
        {"a disabled account", 2, 1, "Line 3", 4},
        {"forward wins over DND", 0, 2, "alice", 5},
        {"no account", 5, 3, "Line 1", -1},
        {"a bound call", 0, 4, "alice", 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Fresh(&r == rows);
        SetAccount(0, "AccountLabel", std::string("alice"));
        SetAccount(1, "AccountLabel", std::string("bob"));
        if (r.setup == 1) {
            WriteFile(AccountFile(2), "[account]\nEnable=0\nUserName=carol\n[sipserver1]\nserver=pbx.example\n");
            CAccountManager::GetInstance()->InitializeObject();
            host::RunUntilIdle();
        }
        if (r.setup == 2) {
            ForwardAlwaysOnAccount0();
            talktest::SetAccountDND(0, true);
            // Both features have to be on; with one missing, status 5 would not show that forward
            // wins.
            ASSERT_TRUE(fwd_IsForwardOn(0, 0));
            ASSERT_TRUE(dnd_IsDNDOn(0));
        }
        CDssKeyLine* line = LineKey(0, r.line);
        ASSERT_TRUE(line);
        // The call comes after the key exists, so that there is a line key for it to be bound to.
        if (r.setup == 4) Talking(5);
        DssKeyLogicData d;
        line->GetDataForUI(&d);
        EXPECT_EQ(r.label, d.label);
        EXPECT_EQ(r.status, d.status);
        // In the first row the key shows account 0's label while the line stays -1. The choice of
        // account is not written back to the record.
        EXPECT_EQ(r.line, d.line) << "the stored line, not the account";
        EXPECT_EQ(0, d.labelFlag);
    }
}

TEST_F(DsskeyLineTest, SharedLinePressesAsATable) {
    struct Row {
        const char* name;
        int bla;
        int sca;  // status given by shared call appearance
        bool handled;
        int takeOver, dialScreens;
    } rows[] = {
        {"an active appearance is taken over", 1, 8, true, 1, 0},
        {"an idle appearance opens the dial screen", 1, 4, true, 0, 1},
        {"the other kind of shared line does nothing", 2, 8, true, 0, 0},
        {"a plain line key opens the dial screen", 0, 13, true, 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Fresh(&r == rows);
        SetAccount(0, "AccountBLAType", r.bla);
        SetAccount(0, "AccountBLANumber", std::string("5000"));
        // Appearance 2 is another phone's active call.
        Appearances(0, 2, 2);
        CDssKeyLine* line = LineKey(0, 0);
        ASSERT_TRUE(line);
        // Gives the key a shared-line status directly. With type 1 the status decides: 8 leads to
        // a takeover and 4 to the dial screen.
        line->SetLightStatus((BLF_STATUS_CODE)r.sca, true);
        uint64_t mark = host::Mark();
        EXPECT_EQ(r.handled, line->OnKeyPress());
        host::Advance(2);
        // The index in the INVITE has to be 2, the appearance set up above, so the key takes over
        // that call and not some other one.
        EXPECT_EQ(r.takeOver,
                  CountSeen("post * SIP_MSG_INVITE * text=\"sip:alice@pbx.example;appearance-index=2\\0\"", mark))
            << Transcript(mark);
        // A takeover has to leave exactly one session. Where a dial screen is expected the right
        // side is 0 whatever the number of sessions, so those rows do not check it.
        EXPECT_EQ(r.takeOver ? 1 : 0, Sessions() == 1 && !r.dialScreens ? 1 : 0) << Transcript(mark);
        // The count is reduced to 0 or 1, because the dial screen may be redrawn more than once.
        EXPECT_EQ(r.dialScreens, CountSeen("gui talkUI_UpdateWnd * dialog=\"CDlgDialingUI\" *", mark) ? 1 : 0)
            << Transcript(mark);
        EXPECT_EQ(r.bla == 2 ? "5000" : "", line->GetCallOutNumber());
    }
}

TEST_F(DsskeyLineTest, TheParkLampSurvivesAStatusUpdateAndGoesWithTheUnbinding) {
    SetAccount(0, "AccountBLAType", 1);
    CDssKeyLine* line = LineKey(0, 0);
    ASSERT_TRUE(line);
    uint64_t mark = host::Mark();
    // Sets the status first and then has the lamp worked out from it. The look expected below,
    // colour 0 with flash 1, is light 7 in the lamp table.
    line->SetLightStatus(CN_BLF_STATUS_PARKED, true);
    line->ProcessSCALight();
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_TurnOnLight key=0 colour=0 flash=1 mode=0 module=-1", mark));
    mark = host::Mark();
    // A registration update repaints the key. The last lamp event has to be the park look again,
    // or the account's own status would have hidden the parked call.
    line->UpdateLineStatus(LS_REGISTERED);
    EXPECT_NE(std::string::npos, LastLamp(mark).find("TurnOnLight key=0 colour=0 flash=1")) << Transcript(mark);
    // A call bound to the key and ended: the shared-line lamps are recomputed.
    int session = Talking(5);
    // The rest of the test watches an unbinding, so it stops here if the call was not bound to
    // this key.
    ASSERT_EQ(line, CDsskeyBindManager::GetInstance()->GetDsskeyBySession(SM()->GetSession(session), true));
    mark = host::Mark();
    SM()->GetSession(session)->ExitSession(true, true);
    host::Advance(2);
    // The park status is gone: the account's own status (idle, no appearance
    // told yet) took its place, with its lamp off.
    EXPECT_EQ(CN_BLA_STATUS_IDLE, line->GetSCAStatus());
    // The flag stays true although the last lamp event is a turn-off, so it must not be read as
    // the state of the lamp.
    EXPECT_TRUE(line->GetSCALightOn());
    EXPECT_EQ(1, CountSeen("log 53 * \"[SCA]: GetHighSCAStatus [4]\"", mark)) << Transcript(mark);
    // Compares from the GUI call onwards, leaving out whatever the log line has in front of it.
    EXPECT_EQ("gui dsskeyUI_TurnOffLight key=0 module=-1", LastLamp(mark).substr(LastLamp(mark).find("gui ")))
        << Transcript(mark);
    EXPECT_EQ(0, line->GetLineStatuses().size());
}

TEST_F(DsskeyLineTest, ALineKeyReconfiguredDuringItsCallLetsTheCallGoFirst) {
    CDssKeyLine* line = LineKey(0, 0);
    int session = Talking(5);
    ASSERT_EQ(line, CDsskeyBindManager::GetInstance()->GetDsskeyBySession(SM()->GetSession(session), true));
    uint64_t mark = host::Mark();
    // Changes the key's type while the call is still bound to it. The old pointer was last used
    // above, since the key may be rebuilt here.
    CDssKey* now = SetKey(0, DT_SPEEDDIAL, "2000", 0);
    ASSERT_TRUE(now);
    // The session must no longer lead to a key, or later events of the call would reach the
    // replaced line key.
    EXPECT_EQ(nullptr, CDsskeyBindManager::GetInstance()->GetDsskeyBySession(SM()->GetSession(session), true));
    // The line key's own unbinding ran on the whole line key: its account shown again.
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey type=15 key=0 module=-1 * status=2", mark))
        << Transcript(mark);
    host::Advance(2);
    EXPECT_EQ(1, Sessions()) << "the call goes on without its key";
}

TEST_F(DsskeyLineTest, TheFreeLineKeyOfAnAccountAndTheLineEvents) {
    // Key 0 is on account 1, keys 1 and 2 are on account 0, and key 3 is a speed dial. The search
    // for account 0 thus has to skip a key in front and still has a second one to fall back on.
    LoadLines({Item(15, "0", 1), Item(15, "0", 0), Item(15, "0", 0), Item(13, "1", 0)});
    CAccount* alice = CAccountManager::GetInstance()->GetAccountByAccountId(0);
    EXPECT_EQ(Key(1), Manager()->GetUnboundLineDsskey(alice));
    // No account gives no key.
    EXPECT_EQ(nullptr, Manager()->GetUnboundLineDsskey(nullptr));
    Talking(5);
    EXPECT_EQ(Key(2), Manager()->GetUnboundLineDsskey(alice)) << "the first is bound to the call";
    uint64_t mark = host::Mark();
    LineKeys()->UpdateLinekey(1);
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey *", mark)) << "account 1's key alone";
    mark = host::Mark();
    // With -1 the update covers all accounts, hence the three line keys; an account number as
    // above limits it to that account's keys.
    LineKeys()->UpdateLinekeyLable(-1);
    EXPECT_EQ(3, CountSeen("gui dsskeyUI_RefreshDsskey type=15 *", mark)) << Transcript(mark);
}

TEST_F(DsskeyLineTest, ARedrawOfEveryLineKeyShowsEachAccountsOwnLabelAndFeature) {
    Register(1);
    SetAccount(0, "AccountLabel", std::string("alice"));
    SetAccount(1, "AccountLabel", std::string("bob"));
    // Forward on account 0 and DND on account 1, both kept per account.
    ForwardAlwaysOnAccount0();
    talktest::SetAccountDND(1, true);
    // The accounts alternate from key to key, so a label or feature carried over from the key
    // before would show up on the wrong account.
    LoadLines({Item(15, "0", 0), Item(15, "0", 1), Item(15, "0", 0), Item(15, "0", 1)});
    uint64_t mark = host::Mark();
    EXPECT_TRUE(dsskey_UpdateStatusByDNDOrFWDChanged(-1));
    // Keys 0 and 2 show status 5 for forward and keys 1 and 3 status 6 for DND, each exactly once
    // in a single pass.
    for (int key : {0, 2})
        EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey type=15 key=" + std::to_string(key) +
                                   " module=-1 label=\"alice\" * status=5",
                               mark))
            << Transcript(mark);
    for (int key : {1, 3})
        EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey type=15 key=" + std::to_string(key) +
                                   " module=-1 label=\"bob\" * status=6",
                               mark))
            << Transcript(mark);
    // What one redraw read is read again by the next.
    SetAccount(1, "AccountLabel", std::string("carol"));
    talktest::SetAccountDND(1, false);
    mark = host::Mark();
    EXPECT_TRUE(dsskey_UpdateStatusByDNDOrFWDChanged(-1));
    // With DND off account 1 falls back to status 2 under its new label. Account 0 was not touched
    // and must repeat its earlier result.
    EXPECT_EQ(2, CountSeen("gui dsskeyUI_RefreshDsskey type=15 * label=\"carol\" * status=2", mark))
        << Transcript(mark);
    EXPECT_EQ(2, CountSeen("gui dsskeyUI_RefreshDsskey type=15 * label=\"alice\" * status=5", mark));
}

}  // namespace
