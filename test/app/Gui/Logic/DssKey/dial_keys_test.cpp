// The keys that dial a number made from their value, against the real call
// control: what each press places, the numbers and the key UI records.
#include <gtest/gtest.h>

#include "DsskeyBindManager.h"
#include "config/config_parser.h"
#include "dsskey_test_support.h"
#include "rir/rir_registry.h"

using dsskeytest::DsskeyTest;
using dsskeytest::KeyItem;
using host::testkit::CountSeen;
using host::testkit::Transcript;

namespace {

// Presses keys that turn their value into a number and checks what call control then does, mostly
// through the messages posted to the SIP client since a mark. A test binds a key or loads a key
// file, presses it, advances the virtual clock so the call can go out, and compares the posted
// target, the focused session and the session tied to the key by the bind manager. The call-park
// tests first hand the key an orbit status byte, because the lamp and the choice between fetching,
// parking and holding depend on it. Further tests read the record a key fills for the UI.
class DialKeyTest : public DsskeyTest {
protected:
    // The "@" closes the number, so "3001" does not match a longer one that begins with it. Called
    // without a target it counts any invite, which lets a test show that the expected call was
    // also the only one.
    static int Invites(uint64_t mark, const std::string& target = "*") {
        return CountSeen("post app_Dalmor->app_sipClient0 0x40003 SIP_MSG_INVITE w=* l=* text=\"sip:" + target + "@*\"", mark);
    }
};

TEST_F(DialKeyTest, EachPressPlacesItsNumberAsATable) {
    struct Row {
        const char* name;
        int type;
        const char* value;
        int bsft;             // "BSFTActive"
        bool handled;
        const char* dialled;  // nullptr: nothing placed
    } rows[] = {
        {"speed dial", DT_SPEEDDIAL, "3001", 0, true, "3001"},
        {"speed dial without a value", DT_SPEEDDIAL, "", 0, false, nullptr},
        {"voice mail", DT_VOICEMAIL, "4000", 0, true, "4000"},
        {"voice mail without a value", DT_VOICEMAIL, "", 0, false, nullptr},
        {"pickup: the directed code and the value", DT_PICKUP, "2001", 0, true, "*97*2001"},
        {"group pickup: the value", DT_GROUPPICKUP, "5555", 0, true, "5555"},
        {"group pickup without a value: the group code", DT_GROUPPICKUP, "", 0, true, "*98*"},
        {"meet-me", DT_MEET_ME, "6000", 1, true, "6000"},
        {"meet-me while the server features are off", DT_MEET_ME, "6000", 0, false, nullptr},
        {"meet-me without a value", DT_MEET_ME, "", 1, false, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Fresh(&r == rows);
        // The directed code goes in front of the value, "*97*" and "2001" giving "*97*2001". The
        // group code is used alone and only when the key has no value, so "5555" is dialled as it
        // stands.
        configParser_SetConfigString("DPickupCode", "*97*");
        configParser_SetConfigString("GPickupCode", "*98*");
        configParser_SetConfigInt("BSFTActive", r.bsft);
        CDssKeyBindSession* key = BindKey(3, r.type, r.value, 0);
        ASSERT_TRUE(key);
        uint64_t mark = host::Mark();
        EXPECT_EQ(r.handled, key->OnKeyPress());
        // The invite is not expected at the moment OnKeyPress returns; the clock has to move
        // before it is counted, also in the rows that expect none.
        host::Advance(200);
        EXPECT_EQ(r.dialled ? 1 : 0, Invites(mark)) << Transcript(mark);
        if (r.dialled) {
            EXPECT_EQ(1, Invites(mark, r.dialled)) << Transcript(mark);
            // The placed call must be the one bound to this key, since later presses and the lamp
            // find the call through that binding.
            EXPECT_EQ(SM()->GetFocusedSession(), CDsskeyBindManager::GetInstance()->GetSessionByDsskey(key));
        }
    }
}

TEST_F(DialKeyTest, APickupKeyWithoutValueOpensTheDialScreenWithoutCall) {
    CDssKeyBindSession* key = BindKey(3, DT_PICKUP, "", 0);
    ASSERT_TRUE(key);
    // The empty number does not make the press fail, unlike a speed dial without a value: the key
    // answers true and a session takes the focus, but no invite is sent.
    EXPECT_EQ("", key->GetCallOutNumber());
    uint64_t mark = host::Mark();
    EXPECT_TRUE(key->OnKeyPress());
    host::Advance(200);
    EXPECT_EQ(0, Invites(mark)) << Transcript(mark);
    EXPECT_TRUE(SM()->GetFocusedSession()) << Transcript(mark);
}

TEST_F(DialKeyTest, TheVoiceMailNumberComesFromTheMessageSettingsOfItsLine) {
    rirSetRegistryString("/config/user/user.ini", "Message", "VoiceNumber1", "8001");
    rirSetRegistryString("/config/user/user.ini", "Message", "VoiceNumber6", "8006");
    EXPECT_EQ("8001", BindKey(3, DT_VOICEMAIL, "", 1)->GetCallOutNumber());
    EXPECT_EQ("", BindKey(4, DT_VOICEMAIL, "", 6)->GetCallOutNumber());
    EXPECT_EQ("", BindKey(5, DT_VOICEMAIL, "", -1)->GetCallOutNumber());
    EXPECT_EQ("7000", BindKey(6, DT_VOICEMAIL, "7000", 1)->GetCallOutNumber());
}

TEST_F(DialKeyTest, APagingKeySendsOnlyToAMulticastGroupWithPort) {
    // Three ways to fail: a multicast group without a port, a port on an address outside the
    // multicast range 224 to 239, and no value. Each must log the refusal once and leave no
    // session behind.
    for (const char* value : {"224.0.0.1", "192.168.1.20:10000", ""}) {
        SCOPED_TRACE(value);
        CDssKeyBindSession* key = BindKey(3, DT_PAGING, value, -1);
        uint64_t mark = host::Mark();
        EXPECT_FALSE(key->OnKeyPress());
        host::Advance(50);
        EXPECT_EQ(1, CountSeen("log 27 6 \"Invalid Multicat IP !\"", mark)) << Transcript(mark);
        EXPECT_EQ(0, CountSeen("device paging_start *", mark)) << Transcript(mark);
        EXPECT_FALSE(SM()->GetFocusedSession());
    }
    // Group and port are both present, so the device starts paging and the page's session is bound
    // to the key.
    CDssKeyBindSession* key = BindKey(3, DT_PAGING, "224.0.1.20:10020", -1);
    uint64_t mark = host::Mark();
    EXPECT_TRUE(key->OnKeyPress());
    host::Advance(50);
    EXPECT_EQ(1, CountSeen("device paging_start *", mark)) << Transcript(mark);
    EXPECT_EQ(SM()->GetFocusedSession(), CDsskeyBindManager::GetInstance()->GetSessionByDsskey(key));
}

TEST_F(DialKeyTest, TheMeetMeKeyHandsItsNumberAndDTMFToCallControl) {
    KeyItem item = Item(DT_MEET_ME, "6000", 0);
    // The digits travel in the key's extension field, apart from the value, so the number stays
    // "6000" and the digits are not dialled with it.
    item.extension = "1234#";
    LoadLines({Item(DT_LINE, "0", 0), item});
    auto* key = dynamic_cast<CDssKeyMeetMeConference*>(Key(1));
    ASSERT_TRUE(key);
    EXPECT_EQ("1234#", key->GetAutoDTMF());
    std::string value;
    EXPECT_TRUE(dsskey_GetDsskeyValue(key, value));
    EXPECT_EQ("6000", value);
    DssKeyLogicData data;
    key->GetDataForUI(&data);
    EXPECT_EQ("1234#", data.extension);
}

TEST_F(DialKeyTest, TheMeetMeDTMFIsSentOnceWhenTheCallTalks) {
    configParser_SetConfigInt("BSFTActive", 1);
    KeyItem item = Item(DT_MEET_ME, "6000", 0);
    item.extension = "12";
    LoadLines({Item(DT_LINE, "0", 0), item});
    ASSERT_TRUE(Key(1)->OnKeyPress());
    host::Advance(200);
    ASSERT_TRUE(Call());
    // The digits wait on the call itself from the press until it talks.
    EXPECT_EQ("12", Call()->m_strPreDTMF);
    uint64_t mark = host::Mark();
    VOICE_PARAM media = host::testkit::MediaBlock();
    // This message, with its media block, takes the call to talking, and that is what releases the
    // waiting digits.
    SipMessage(0xA0006, Call()->m_iCallId, 0, &media, (int)sizeof media);
    host::Advance(2000);
    EXPECT_EQ(ROUTINE_TALKING, State()) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("log * \"SendPreDTMF(12)\"", mark)) << Transcript(mark);
    // Emptied once sent, so a later change of state finds nothing to send again.
    EXPECT_EQ("", Call()->m_strPreDTMF);
}

TEST_F(DialKeyTest, KeyRecordLabelsAsATable) {
    struct Row {
        int type;
        const char* value;
        const char* label;
        const char* shown;
        int flag;  // -1: as stored
    } rows[] = {
        {DT_SPEEDDIAL, "3001", "", "3001", 0},        {DT_SPEEDDIAL, "3001", "Bob", "Bob", 0},
        {DT_VOICEMAIL, "", "", "Voice Mail", -1},     {DT_PICKUP, "1", "", "Pick Up", -1},
        {DT_GROUPPICKUP, "", "", "Group Pick Up", -1}, {DT_PAGING, "224.0.1.20:1", "", "224.0.1.20:1", 0},
        {DT_PAGING, "", "", "Paging", -1},            {DT_MEET_ME, "6000", "", "Meet-me", -1},
        {DT_MEET_ME, "6000", "Room", "Room", 0},      {DT_BLF, "2001", "", "2001", 0},
        {DT_BLF, "2001", "Alice", "Alice", 0},         {DT_BLFLIST, "2001", "", "BLF List", -1},
        {DT_BLFLIST, "2001", "Bob", "Bob", 0},         {DT_INTERCOM, "2001", "", "Intercom", -1},
        {DT_INTERCOM, "2001", "Desk", "Desk", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.type) + " " + r.shown);
        LoadLines({Item(r.type, r.value, 1, r.label)});
        DssKeyLogicData data;
        // Preset to a value that no row expects to be written, so a key that leaves the flag alone
        // (7 stays) can be told from one that sets it to 0.
        data.labelFlag = 7;
        Key(0)->GetDataForUI(&data);
        EXPECT_EQ(r.type, (int)data.type);
        EXPECT_EQ(0, data.keyIndex);
        EXPECT_EQ(1, data.line);
        EXPECT_EQ(r.value, data.value);
        EXPECT_EQ(r.shown, data.label);
        // In this table the flag becomes 0 where the label is the key's own or is taken from its
        // value, and is left alone where a fixed name such as "Voice Mail" is shown.
        EXPECT_EQ(r.flag == -1 ? 7 : r.flag, data.labelFlag);
    }
}

TEST_F(DialKeyTest, TheCallParkLampFollowsTheOrbitAsATable) {
    // The high bit changes the lamp: 0x02 is colour 0 and steady, 0x82 is colour 1 with flash 1.
    // 0x05 leaves lamp and page light alone, yet the key is still refreshed on screen.
    struct Row {
        int status;
        int offInIdle;     // "BLFLedOffInIdle"
        const char* lamp;  // "": unchanged
        const char* page;  // "on", "off", "": unchanged
        int uiStatus;
    } rows[] = {
        {0x00, 0, "gui dsskeyUI_TurnOnLight key=3 colour=1 flash=0 *", "off", 1},
        {0x00, 1, "gui dsskeyUI_TurnOffLight key=3 *", "off", 1},
        {0x01, 0, "gui dsskeyUI_TurnOnLight key=3 colour=0 flash=2 *", "off", 1},
        {0x82, 0, "gui dsskeyUI_TurnOnLight key=3 colour=1 flash=1 *", "", 1},
        {0x02, 0, "gui dsskeyUI_TurnOnLight key=3 colour=0 flash=0 *", "on", 1},
        {0x05, 0, "", "", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.status);
        Fresh(&r == rows);
        // Set before the status byte arrives, because the idle lamp depends on it: byte 0x00
        // lights the key with 0 and turns it off with 1.
        configParser_SetConfigInt("BLFLedOffInIdle", r.offInIdle);
        CDssKeyBindSession* key = BindKey(3, DT_CALLPARK, "700", 0);
        uint64_t mark = host::Mark();
        // Where char is signed, 0x82 arrives as a negative number, so the receiver has to test
        // bits or convert to unsigned before comparing.
        key->UpdateRemoteStatus((char)r.status);
        if (*r.lamp) {
            EXPECT_EQ(1, CountSeen(r.lamp, mark)) << Transcript(mark);
        } else {
            // The wildcard covers both TurnOnLight and TurnOffLight, so neither may be called for
            // this key.
            EXPECT_EQ(0, CountSeen("gui dsskeyUI_TurnO*Light key=3 *", mark)) << Transcript(mark);
        }
        EXPECT_EQ(std::string(r.page) == "on" ? 1 : 0, CountSeen("gui dsskeyUI_TurnOnPageBtnLight *", mark));
        EXPECT_EQ(std::string(r.page) == "off" ? 1 : 0, CountSeen("gui dsskeyUI_TurnOffPageBtnLight *", mark));
        EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey type=10 key=3 * status=" + std::to_string(r.uiStatus), mark))
            << Transcript(mark);
        // The same byte again changes nothing.
        mark = host::Mark();
        key->UpdateRemoteStatus((char)r.status);
        EXPECT_EQ(0, CountSeen("gui dsskeyUI_*", mark)) << Transcript(mark);
    }
    // Without a value every byte is ignored.
    CDssKeyBindSession* empty = BindKey(4, DT_CALLPARK, "", 0);
    uint64_t mark = host::Mark();
    empty->UpdateRemoteStatus(0x01);
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_*", mark)) << Transcript(mark);
    DssKeyLogicData data;
    empty->GetDataForUI(&data);
    // The ignored byte is not stored either: the record still shows status 0 and the default
    // label.
    EXPECT_EQ(0, data.status);
    EXPECT_EQ("Call Park", data.label);
}

TEST_F(DialKeyTest, TheCallParkPressParksRetrievesOrHolds) {
    // A call parked at the orbit: the orbit is dialled.
    CDssKeyBindSession* key = BindKey(3, DT_CALLPARK, "700", 0);
    key->UpdateRemoteStatus((char)0x82);
    uint64_t mark = host::Mark();
    EXPECT_TRUE(key->OnKeyPress());
    host::Advance(200);
    EXPECT_EQ(1, Invites(mark, "700")) << Transcript(mark);

    // Talking on the key's account, orbit idle: one blind transfer to the orbit, and the call is left.
    Fresh(false);
    // The key is bound again after Fresh, so the pointer from the part above is not used any more.
    key = BindKey(3, DT_CALLPARK, "700", 0);
    key->UpdateRemoteStatus(0x00);
    // A failed setup stops the test here; without a talking call the press would take another
    // path, and the checks below would mislead.
    ASSERT_NE(-1, Talking(5));
    mark = host::Mark();
    EXPECT_TRUE(key->OnKeyPress());
    host::Advance(50);
    // Counted twice on purpose: once for any message 0x4000A and once for the exact text, so that
    // no second transfer to another target goes unnoticed.
    EXPECT_EQ(1, CountSeen("post app_Dalmor->app_sipClient0 0x4000A *", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("post app_Dalmor->app_sipClient0 0x4000A SIP_MSG_TRANSFER w=5 l=-1 "
                           "text=\"sip:700@pbx.example\\0\"",
                           mark))
        << Transcript(mark);
    EXPECT_FALSE(SM()->GetFocusedSession());

    // Talking, the orbit busy without the pickup flag: the call is held and nothing is sent.
    Fresh(false);
    key = BindKey(3, DT_CALLPARK, "700", 0);
    key->UpdateRemoteStatus(0x02);
    ASSERT_NE(-1, Talking(5));
    mark = host::Mark();
    EXPECT_TRUE(key->OnKeyPress());
    host::Advance(50);
    // The hold message is allowed and subtracted; any other message to the SIP client, such as an
    // invite or a transfer, leaves a difference above 0.
    EXPECT_EQ(0, CountSeen("post app_Dalmor->app_sipClient0 *", mark) -
                     CountSeen("post app_Dalmor->app_sipClient0 * SIP_MSG_HOLD *", mark))
        << Transcript(mark);
    ASSERT_TRUE(Call());
    EXPECT_TRUE(Call()->m_bLocalHold) << Transcript(mark);
}


TEST_F(DialKeyTest, ABoundSpeedDialFollowsItsCallAndLetsGoAlone) {
    LoadLines({Item(DT_LINE, "", 0), Item(DT_SPEEDDIAL, "3001", 0), Item(DT_SPEEDDIAL, "3002", 0)});
    auto* speed = dynamic_cast<CDssKeyBindSession*>(Key(1));
    auto* other = dynamic_cast<CDssKeyBindSession*>(Key(2));
    ASSERT_TRUE(speed && other);
    uint64_t mark = host::Mark();
    ASSERT_TRUE(speed->OnKeyPress());
    host::RunUntilIdle();
    CBaseSession* call = SM()->GetFocusedSession();
    ASSERT_TRUE(call);
    CDsskeyBindManager* binder = CDsskeyBindManager::GetInstance();
    // A call has two places for keys, chosen by the last argument: true for the line key, false
    // for the key that placed the call. One press fills both.
    EXPECT_EQ(speed, binder->GetDsskeyBySession(call, false));
    EXPECT_EQ(Key(0), binder->GetDsskeyBySession(call, true));
    // The bind refresh on its 1 ms timer: the key in use by the call, lit as the call.
    host::Advance(1);
    // An assertion rather than an expectation, because the next line reads the first element,
    // which an empty collection does not have.
    ASSERT_EQ(1, speed->GetLineStatuses().size()) << Transcript(mark);
    EXPECT_EQ(DS_SESSION_NORMAL_USING, speed->GetLineStatuses().begin()->value);
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_TurnOnLight key=1 colour=1 flash=0 *", mark)) << Transcript(mark);

    // The call's second place is taken: another key is refused.
    EXPECT_FALSE(binder->AddBinder(call, other, false));
    EXPECT_EQ(nullptr, binder->GetSessionByDsskey(other));

    // Dropping the speed dial leaves the line key bound and lit.
    mark = host::Mark();
    EXPECT_TRUE(binder->DeleteBindByDsskey(speed));
    // The lamps are redrawn by the 1 ms refresh timer, so the clock must move before they are
    // counted.
    host::Advance(1);
    EXPECT_EQ(nullptr, binder->GetSessionByDsskey(speed));
    EXPECT_EQ(call, binder->GetSessionByDsskey(Key(0)));
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_TurnOnLight key=0 *", mark)) << Transcript(mark);
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_TurnOnLight key=1 *", mark)) << Transcript(mark);

    // The call's end turns the line key's lamp off.
    mark = host::Mark();
    SM()->ExitAllSession(nullptr);
    host::Advance(50);
    // Ending a call may change the lamp more than once, so the last line for key 0 decides.
    // LastLamp would not do here, as it does not tell keys apart.
    std::string last;
    for (const std::string& l : host::testkit::Lines(mark))
        if (l.find("gui dsskeyUI_TurnO") != std::string::npos && l.find(" key=0 ") != std::string::npos) last = l;
    EXPECT_NE(std::string::npos, last.find("dsskeyUI_TurnOffLight key=0")) << Transcript(mark);
}

TEST_F(DialKeyTest, WhenTheCallParkKeyMayFetchFromItsOrbit) {
    enum Calls { kNone, kDialing, kPredial, kTalking, kRinging };
    // Without a call a value is enough, whatever the status. With a call the status must be within
    // range, and a call ringing on the key's own account blocks the fetch, while one ringing on
    // another account does not.
    struct Row {
        const char* name;
        Calls calls;
        int line;  // the key's account
        const char* value;
        int status;
        bool fetch;
    } rows[] = {
        {"no call", kNone, 0, "700", 0x00, true},
        {"no call, an orbit status out of range", kNone, 0, "700", 0x05, true},
        {"no value", kNone, 0, "", 0x00, false},
        {"dialing on the key's account", kDialing, 0, "700", 0x01, true},
        {"predial on the key's account", kPredial, 0, "700", 0x01, true},
        {"talking on the key's account", kTalking, 0, "700", 0x02, true},
        {"ringing on the key's account", kRinging, 0, "700", 0x01, false},
        {"ringing on another account", kRinging, 1, "700", 0x01, true},
        {"a call, an orbit status out of range", kDialing, 0, "700", 0x05, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Fresh(&r == rows);
        // CanFetchPark belongs to the call-park class, so the cast also proves that the key was
        // built with the right type.
        auto* key = dynamic_cast<CDssKeyCallPark*>(BindKey(3, DT_CALLPARK, r.value, r.line));
        ASSERT_TRUE(key);
        // The status is given before the call is set up, so the key already knows its orbit when
        // CanFetchPark weighs the two together.
        key->UpdateRemoteStatus((char)r.status);
        switch (r.calls) {
            case kNone: break;
            case kDialing: CTalklogicManager::GetInstance()->EnterDialUI(0); break;
            case kPredial: CTalklogicManager::GetInstance()->EnterPredialUI('5', -1); break;
            case kTalking: ASSERT_NE(-1, Talking(5)); break;
            case kRinging: Income(5); break;
        }
        // Lets the messages of the dial screen or the call be handled before the question is
        // asked.
        host::RunUntilIdle();
        EXPECT_EQ(r.fetch, key->CanFetchPark());
    }
}

TEST_F(DialKeyTest, TheCallParkKeyParksARingingCallOfItsAccountOrATalkOfTheSameRegistration) {
    // Ringing: only on the key's own account.
    Income(5);
    EXPECT_TRUE(dynamic_cast<CDssKeyCallPark*>(BindKey(3, DT_CALLPARK, "700", 0))->IsCallParkUsable());
    EXPECT_FALSE(dynamic_cast<CDssKeyCallPark*>(BindKey(4, DT_CALLPARK, "700", 1))->IsCallParkUsable());

    // Talking on account 0 with the key on account 1: account 1 must be the same
    // registration, its register name and its server each alike.
    struct Row {
        const char* user;
        const char* server;
        bool usable;
    } rows[] = {
        {"alice", "pbx.example", true},
        {"alicep", "bx.example", false},  // the same text when joined
        {"alice", "other.example", false},
        {"bob", "pbx.example", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.user) + "@" + r.server);
        Fresh(false);
        WriteAccount(1, r.user, r.server);
        // Writing the account is not enough by itself; the broadcast announces the change, and it
        // is handled before the key and the call are made.
        host::Broadcast(BROAD_MSG_CONFIG_CHANGE, ST_ACCOUNT, 1);
        host::RunUntilIdle();
        auto* key = dynamic_cast<CDssKeyCallPark*>(BindKey(3, DT_CALLPARK, "700", 1));
        ASSERT_NE(-1, Talking(5));
        // Asked before a status byte has been given to the key; a new key does not count its orbit
        // as busy.
        EXPECT_EQ(r.usable, key->IsCallParkUsable());
        // A busy orbit takes no park.
        key->UpdateRemoteStatus(0x01);
        // Holds for the matching registration as well: there the answer turns from true to false
        // through the status byte alone.
        EXPECT_FALSE(key->IsCallParkUsable());
    }
}

TEST_F(DialKeyTest, TheCallParkKeyPicksUpARingingOrbitByCodeOrByDialog) {
    for (int dialog : {0, 1}) {
        SCOPED_TRACE(dialog);
        Fresh(dialog == 0);
        SetAccount(0, "AccountDialogPickup", dialog);
        CDssKeyBindSession* key = BindKey(3, DT_CALLPARK, "700", 0);
        // 0x81 is the ringing status 0x01 with the high bit set; the tests above use 0x01 alone
        // for an orbit that takes no park.
        key->UpdateRemoteStatus((char)0x81);
        uint64_t mark = host::Mark();
        EXPECT_TRUE(key->OnKeyPress());
        host::Advance(200);
        EXPECT_EQ(1, Invites(mark)) << Transcript(mark);
        // With dialog pickup the invite also names the key, BLF-Index=3 being the index given to
        // BindKey. The "\\0" is a backslash and a zero, the way the record writes the byte that
        // ends the text.
        const char* target = dialog ? "text=\"sip:700@pbx.example;BLF-Index=3\\0\"" : "text=\"sip:700@pbx.example\\0\"";
        EXPECT_EQ(1, CountSeen(std::string("post app_Dalmor->app_sipClient0 0x40003 * ") + target, mark))
            << Transcript(mark);
    }
}

TEST_F(DialKeyTest, WhileAPageIsOutOnlyItsOwnKeyReachesIt) {
    CDssKeyBindSession* first = BindKey(3, DT_PAGING, "224.0.1.20:10020", -1);
    CDssKeyBindSession* second = BindKey(4, DT_PAGING, "224.0.1.21:10020", -1);
    ASSERT_TRUE(first->OnKeyPress());
    host::Advance(50);
    CBaseSession* page = SM()->GetFocusedSession();
    ASSERT_TRUE(page);
    ASSERT_EQ(page, CDsskeyBindManager::GetInstance()->GetSessionByDsskey(first));
    uint64_t mark = host::Mark();
    // Refused while the first page is out. The wildcard below covers stopping as well as starting,
    // so the running page must not be disturbed either.
    EXPECT_FALSE(second->OnKeyPress());
    host::Advance(50);
    EXPECT_EQ(0, CountSeen("device paging_*", mark)) << Transcript(mark);
    EXPECT_EQ(page, SM()->GetFocusedSession());
    EXPECT_EQ(nullptr, CDsskeyBindManager::GetInstance()->GetSessionByDsskey(second));
    // The page's own key goes to its session: no second page starts.
    mark = host::Mark();
    // The answer is left unchecked; what counts is that the press does not start the device a
    // second time.
    first->OnKeyPress();
    host::Advance(50);
    EXPECT_EQ(0, CountSeen("device paging_start *", mark)) << Transcript(mark);
}

}  // namespace
