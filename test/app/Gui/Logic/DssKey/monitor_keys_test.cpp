// The monitored-extension keys (BLF, BLF list, intercom) against the real key
// manager and call control: the lamps from the SIP stack's status array, the
// numbers a press dials, the ringing call a press takes, the key records.
#include <gtest/gtest.h>

#include "DsskeyBindManager.h"
#include "config/config_parser.h"
#include "dsskey_test_support.h"
#include "msgdefs/msgdefs.h"

using dsskeytest::DsskeyTest;
using dsskeytest::KeyItem;
using host::testkit::CountSeen;
using host::testkit::Transcript;

namespace {

class MonitorKeyTest : public DsskeyTest {
protected:
    // Line key 0 of account 0 and the key under test as key 1, through the
    // manager's start-up so that the status array reaches it.
    void StartKeys(const KeyItem& key) {
        WriteFile("/config/data/linekey.xml", dsskeytest::KeyFileText({Item(DT_LINE, "", 0, "L0"), key}));
        dsskey_Init();
        host::RunUntilIdle();
    }
    // The SIP stack's status array with key 1's byte, through the debounce.
    static void Array(unsigned char status) {
        std::string a(270, '\0');
        a[1] = (char)status;
        host::Post("app_Dalmor", PHONE_MSG_BLF_STATUS_UPDATE, 0, 0, a.data(), (int)a.size(), "sip");
        host::RunUntilIdle();
        host::Advance(300);
    }
    static std::vector<host::Event> Invites(uint64_t mark) {
        return host::testkit::Find(host::testkit::EventMatch::PostedTo("app_sipClient0", 0x40003), mark);
    }
    static std::string Text(const host::Event& e) { return std::string(e.extra.begin(), e.extra.end()).c_str(); }
    // The one invite's target since the mark, else how many there were.
    static std::string Target(uint64_t mark) {
        auto found = Invites(mark);
        return found.size() == 1 ? Text(found[0]) : std::to_string(found.size()) + " invites";
    }
    static CDssKeyBLFBase* Monitor(int index) { return dynamic_cast<CDssKeyBLFBase*>(Key(index)); }
};

TEST_F(MonitorKeyTest, TheBLFLampFollowsTheStatusArrayAsATable) {
    struct Row {
        const char* name;
        unsigned char status;
        int notifyType, offInIdle;  // "BLfNotifyType", "BLFLedOffInIdle"
        const char* lamp;           // the lamp lit after the turn-off; "": off; nullptr: untouched
        int page;                   // 1 on, 0 off, -1 untouched
        int uiStatus;               // -1: no redraw
    } rows[] = {
        {"idle", 0x00, 0, 0, "colour=1 flash=0", 0, 0},
        {"idle, notify type set", 0x00, 1, 0, "", 0, 0},
        {"idle, dark when idle", 0x00, 0, 1, "", 0, 0},
        {"idle in mode 0x20", 0x20, 0, 0, "", 0, 0},
        {"idle in mode 0x40", 0x40, 0, 0, "", 0, 0},
        {"ringing", 0x01, 0, 0, "colour=0 flash=4", 1, 1},
        {"ringing in mode 0x40", 0x41, 0, 0, "colour=1 flash=2", 1, 1},
        {"talking", 0x02, 0, 0, "colour=0 flash=0", 0, 2},
        {"talking in mode 0x40", 0x42, 0, 0, "colour=1 flash=0", 0, 2},
        {"calling out", 0x14, 0, 0, "colour=0 flash=0", 0, 2},
        {"status 19", 0x13, 0, 0, "colour=0 flash=1", 0, 4},
        {"parked", 0x15, 0, 0, "colour=0 flash=1", -1, 5},
        {"unknown", 0x03, 0, 0, "", 0, 3},
        {"an appearance state", 0x05, 0, 0, nullptr, -1, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Fresh(&r == rows);
        configParser_SetConfigInt("BLfNotifyType", r.notifyType);
        configParser_SetConfigInt("BLFLedOffInIdle", r.offInIdle);
        StartKeys(Item(DT_BLF, "2001", 0));
        // From a status other than the row's, so that the row's byte is news.
        Array(r.status == 0x02 ? 0x01 : 0x02);
        uint64_t mark = host::Mark();
        Array(r.status);
        if (r.lamp) {
            EXPECT_EQ(1, CountSeen("gui dsskeyUI_TurnOffLight key=1 module=-1", mark)) << Transcript(mark);
            EXPECT_EQ(*r.lamp ? 1 : 0, CountSeen("gui dsskeyUI_TurnOnLight key=1 *", mark)) << Transcript(mark);
            if (*r.lamp) {
                EXPECT_EQ(1, CountSeen(std::string("gui dsskeyUI_TurnOnLight key=1 ") + r.lamp + " mode=0 module=-1",
                                       mark))
                    << Transcript(mark);
            }
        } else {
            EXPECT_EQ(0, CountSeen("gui dsskeyUI_TurnO*Light key=1 *", mark)) << Transcript(mark);
        }
        EXPECT_EQ(r.page == 1 ? 1 : 0, CountSeen("gui dsskeyUI_TurnOnPageBtnLight * colour=0 flash=3 mode=2", mark))
            << Transcript(mark);
        EXPECT_EQ(r.page == 0 ? 1 : 0, CountSeen("gui dsskeyUI_TurnOffPageBtnLight *", mark)) << Transcript(mark);
        if (r.uiStatus >= 0) {
            EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey type=16 key=1 * status=" + std::to_string(r.uiStatus),
                                   mark))
                << Transcript(mark);
        } else {
            EXPECT_EQ(0, CountSeen("gui dsskeyUI_RefreshDsskey *", mark)) << Transcript(mark);
        }
        // The same array again: nothing at all.
        mark = host::Mark();
        Array(r.status);
        EXPECT_EQ(0, CountSeen("gui dsskeyUI_*", mark)) << Transcript(mark);
    }
}

TEST_F(MonitorKeyTest, AKeyWithoutValueIgnoresEveryStatus) {
    StartKeys(Item(DT_BLF, "", 0));
    uint64_t mark = host::Mark();
    Array(0x01);
    Array(0x02);
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_*", mark)) << Transcript(mark);
    DssKeyLogicData data;
    Key(1)->GetDataForUI(&data);
    EXPECT_EQ(3, data.status) << "still unknown";
}

TEST_F(MonitorKeyTest, TheBLFPressDialsAsATable) {
    struct Row {
        const char* name;
        unsigned char status;
        int dialogPickup;  // "AccountDialogPickup" of account 0
        const char* extension;
        int onlyCode;  // "IsBLFPickupOnlySendCode"
        const char* target;
        bool bound;
    } rows[] = {
        {"idle: the value", 0x00, 0, "", 0, "sip:2001@pbx.example", true},
        {"ringing: the directed code and the value", 0x01, 0, "", 0, "sip:*97*2001@pbx.example", false},
        {"ringing: the extension and the value", 0x01, 0, "*88", 0, "sip:*882001@pbx.example", false},
        {"ringing: the code alone", 0x01, 0, "", 1, "sip:*97*@pbx.example", false},
        {"ringing: the extension alone", 0x01, 0, "*88", 1, "sip:*88@pbx.example", false},
        {"ringing, dialog pickup without the flag: a code", 0x01, 1, "", 0, "sip:*97*2001@pbx.example", false},
        {"ringing with the flag, no dialog pickup: a code", 0x81, 0, "*88", 0, "sip:*882001@pbx.example", false},
        {"ringing with the flag, dialog pickup: the key's index", 0x81, 1, "*88", 0,
         "sip:2001@pbx.example;BLF-Index=1", false},
        {"ringing in mode 0x40: a call", 0x41, 1, "*88", 0, "sip:2001@pbx.example", true},
        {"talking: the value", 0x02, 1, "*88", 0, "sip:2001@pbx.example", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Fresh(&r == rows);
        configParser_SetConfigString("DPickupCode", "*97*");
        configParser_SetConfigInt("IsBLFPickupOnlySendCode", r.onlyCode);
        SetAccount(0, "AccountDialogPickup", r.dialogPickup);
        KeyItem item = Item(DT_BLF, "2001", 0);
        item.extension = r.extension;
        StartKeys(item);
        Array(r.status);
        uint64_t mark = host::Mark();
        EXPECT_TRUE(Key(1)->OnKeyPress());
        host::Advance(200);
        EXPECT_EQ(r.target, Target(mark)) << Transcript(mark);
        CBaseSession* bound = CDsskeyBindManager::GetInstance()->GetSessionByDsskey(Key(1));
        EXPECT_EQ(r.bound, bound != nullptr);
    }
}

TEST_F(MonitorKeyTest, ABLFPressWithoutValueIsTakenAndPlacesNothing) {
    StartKeys(Item(DT_BLF, "", 0));
    uint64_t mark = host::Mark();
    EXPECT_TRUE(Key(1)->OnKeyPress());
    host::Advance(200);
    EXPECT_EQ("0 invites", Target(mark));
    EXPECT_FALSE(SM()->GetFocusedSession());
}

TEST_F(MonitorKeyTest, APressWhileACallRingsGoesToTheRingingCall) {
    // The key watches the caller on the call's line: the call is answered for the key.
    StartKeys(Item(DT_BLF, "1001", 0));
    Income(5);
    CBaseSession* ringing = SM()->GetFocusedSession();
    ASSERT_TRUE(ringing);
    uint64_t mark = host::Mark();
    EXPECT_TRUE(Key(1)->OnKeyPress());
    host::Advance(50);
    EXPECT_EQ(1, CountSeen("post app_Dalmor->app_sipClient0 0x40007 *", mark)) << Transcript(mark);
    EXPECT_EQ("0 invites", Target(mark));
    EXPECT_EQ(ringing, CDsskeyBindManager::GetInstance()->GetSessionByDsskey(Key(1)));
    EXPECT_EQ(1, CountSeen("gui UIManager_ReturnToIdle *", mark)) << Transcript(mark);

    // Another party: the ringing call is forwarded to the watched number.
    Fresh(false);
    StartKeys(Item(DT_BLF, "3000", 0));
    Income(5);
    mark = host::Mark();
    EXPECT_TRUE(Key(1)->OnKeyPress());
    host::Advance(50);
    EXPECT_EQ(1, CountSeen("post app_Dalmor->app_sipClient0 0x40009 * w=5 * text=\"3000\\0\"", mark)) << Transcript(mark);
    EXPECT_EQ("0 invites", Target(mark));

    // Forwarding forbidden: the press falls through to a call of its own.
    Fresh(false);
    configParser_SetConfigInt("ForbidBLFFWDIncoming", 1);
    StartKeys(Item(DT_BLF, "3000", 0));
    Income(5);
    mark = host::Mark();
    EXPECT_FALSE(Monitor(1)->CDssKeyBLFBase::OnKeyPress());
    EXPECT_EQ(0, CountSeen("post * 0x40009 *", mark)) << Transcript(mark);
}

TEST_F(MonitorKeyTest, TheBLFListKeyRedrawsRepeatsAndDialsItsCodes) {
    StartKeys(Item(DT_BLFLIST, "2001", 0));
    auto* member = dynamic_cast<CDssKeyBLFList*>(Key(1));
    ASSERT_TRUE(member);
    // The status array passes the BLF-list keys by: their status comes with the list.
    uint64_t mark = host::Mark();
    Array(0x01);
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_*", mark)) << Transcript(mark);

    member->UpdateRemoteStatus(0x15);
    // The same status again redraws the key without the turn-off; parked still lights.
    mark = host::Mark();
    member->UpdateRemoteStatus(0x15);
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_TurnOffLight *", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_TurnOnLight key=1 colour=0 flash=1 *", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey type=39 key=1 * status=5", mark)) << Transcript(mark);
    mark = host::Mark();
    member->UpdateRemoteStatus(0x02);
    member->UpdateRemoteStatus(0x02);
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_TurnOnLight *", mark)) << Transcript(mark);
    EXPECT_EQ(2, CountSeen("gui dsskeyUI_RefreshDsskey type=39 key=1 * status=2", mark)) << Transcript(mark);

    // The numbers: codes of the account, else the directed pickup code.
    configParser_SetConfigString("DPickupCode", "*97*");
    struct Row {
        unsigned char status;
        const char* listCode;
        const char* bargeIn;
        const char* extension;
        const char* number;
    } rows[] = {
        {0x01, "*34", "*33", "", "*342001"},   {0x01, "", "*33", "", "*97*2001"},
        {0x01, "*34", "*33", "301", "*34301"}, {0x02, "*34", "*33", "301", "*33301"},
        {0x02, "*34", "", "", "2001"},         {0x00, "*34", "*33", "301", "301"},
        {0x00, "*34", "*33", "", "2001"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.number);
        SetAccount(0, "AccountBLFListCode", std::string(r.listCode));
        SetAccount(0, "AccountBLFListBargeInCode", std::string(r.bargeIn));
        member->SetExt(r.extension);
        member->UpdateRemoteStatus((char)r.status);
        EXPECT_EQ(r.number, member->GetCallOutNumber());
        // Only a ringing member is picked up; the type does not stay for the next call.
        EXPECT_EQ(r.status == 0x01 ? TCT_PICKUP : TCT_NORMAL, member->m_tCallOutParam.iCallOutType);
    }
    member->SetExt("");
    member->UpdateRemoteStatus(0x00);
    mark = host::Mark();
    EXPECT_TRUE(member->OnKeyPress());
    host::Advance(200);
    EXPECT_EQ("sip:2001@pbx.example", Target(mark)) << Transcript(mark);
}

TEST_F(MonitorKeyTest, ABLFListKeyIsResetToAnEmptyMemberWhenTheCableIsPulled) {
    StartKeys(Item(DT_BLFLIST, "2001", 0, "Alice"));
    auto* member = dynamic_cast<CDssKeyBLFList*>(Key(1));
    ASSERT_TRUE(member);
    member->SetRemoteName("Alice Smith");
    member->SetExt("301");
    member->UpdateRemoteStatus(0x02);
    uint64_t mark = host::Mark();
    host::Broadcast(BROAD_MSG_CABLE_DISCONNECTED, 0, 0, "device");
    host::RunUntilIdle();
    // Unknown is shown while the value is still set; then the member is gone.
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey type=39 key=1 * status=3", mark)) << Transcript(mark);
    EXPECT_EQ("", member->GetValue());
    EXPECT_EQ("", member->GetExtension());
    EXPECT_STREQ("Alice Smith", member->GetRemoteName());
    DssKeyLogicData data;
    member->GetDataForUI(&data);
    EXPECT_EQ("BLF List", data.label);
    EXPECT_FALSE(member->OnKeyPress()) << "an empty member places nothing";
}

TEST_F(MonitorKeyTest, TheIntercomKeyDialsAndShowsByItsSwitches) {
    KeyItem item = Item(DT_INTERCOM, "2001", 0);
    item.extension = "*90";
    StartKeys(item);
    auto* intercom = Monitor(1);
    ASSERT_TRUE(intercom);
    EXPECT_EQ("2001", intercom->GetCallOutNumber());
    configParser_SetConfigInt("IntercomLedEnable", 1);
    EXPECT_EQ("*902001", intercom->GetCallOutNumber());
    configParser_SetConfigInt("IntercomLedEnable", 2);
    EXPECT_EQ("2001", intercom->GetCallOutNumber()) << "only 1 puts the extension first";

    // Shown only when subscribed; otherwise idle, and the stored byte goes with it.
    Array(0x02);
    DssKeyLogicData data;
    intercom->GetDataForUI(&data);
    EXPECT_EQ(0, data.status);
    EXPECT_EQ(0, intercom->GetRemoteStatus());
    configParser_SetConfigInt("SubscribeIntercom", 1);
    Array(0x01);
    intercom->GetDataForUI(&data);
    EXPECT_EQ(1, data.status);
    EXPECT_EQ(1, intercom->GetRemoteStatus());

    // A press is an intercom call (flag 1, bit 2 of the invite's flags).
    uint64_t mark = host::Mark();
    EXPECT_TRUE(intercom->OnKeyPress());
    host::Advance(200);
    auto invites = Invites(mark);
    ASSERT_EQ(1u, invites.size()) << Transcript(mark);
    EXPECT_EQ("sip:2001@pbx.example", Text(invites[0]));
    EXPECT_EQ(4, invites[0].l & 4) << Transcript(mark);
}

TEST_F(MonitorKeyTest, KeyRecordStatusesAndExtension) {
    // Unknown at first; an intercom key not subscribed shows idle. (Labels:
    // with the dialling keys' records.)
    for (int type : {DT_BLF, DT_BLFLIST, DT_INTERCOM}) {
        SCOPED_TRACE(type);
        KeyItem item = Item(type, "2001", 1);
        item.extension = "*88";
        LoadLines({item});
        DssKeyLogicData data;
        Key(0)->GetDataForUI(&data);
        EXPECT_EQ(type == DT_INTERCOM ? 0 : 3, data.status);
        EXPECT_EQ(type == DT_BLF ? "*88" : "", data.extension);
    }
    // The key screen's statuses of the remote states.
    CDssKeyBLFBase* key = Monitor(0);
    const std::pair<int, int> ui[] = {{0, 0}, {1, 1}, {2, 2}, {20, 2}, {19, 4}, {21, 5}, {3, 3}, {5, 3}, {0x41, 3}};
    for (const auto& p : ui) EXPECT_EQ(p.second, key->MapStatusToUI(p.first)) << p.first;
}

}  // namespace
