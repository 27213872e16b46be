// The key manager and the dsskey_ interface: start-up, the remote-status
// debounce, the messages it handles, key guard, long press and lamps.
#include <gtest/gtest.h>

#include <string>

#include "DssKey/KeyList.h"
#include "config/config_parser.h"
#include "dsskey_snapshot.h"
#include "dsskey_test_support.h"
#include "host/clock.h"
#include "host/gui_state.h"
#include "msgdefs/msgdefs.h"
#include "rir/rir_registry.h"

using dsskeytest::DsskeyTest;
using dsskeytest::KeyItem;
using host::testkit::CountSeen;
using host::testkit::Transcript;

namespace {

class ManagerTest : public DsskeyTest {
protected:
    // Line key 0 of account 0, BLF keys 1 and 2, a speed dial 3.
    void StartKeys(std::vector<KeyItem> items = {}) {
        if (items.empty())
            items = {Item(DT_LINE, "", 0, "L0"), Item(DT_BLF, "1001", 0), Item(DT_BLF, "1002", 0),
                     Item(DT_SPEEDDIAL, "2000", 0)};
        WriteFile("/config/data/linekey.xml", dsskeytest::KeyFileText(items));
        dsskey_Init();
        host::RunUntilIdle();
    }
    // The SIP stack's remote-status array: key 1 takes `status`.
    static void Array(char status, int size = 270) {
        std::string a((size_t)size, '\0');
        if (size > 2) a[1] = a[2] = status;
        host::Post("app_Dalmor", PHONE_MSG_BLF_STATUS_UPDATE, 0, 0, a.data(), (int)a.size(), "sip");
        host::RunUntilIdle();
    }
    // The platform re-created over the same root, as after a power cycle.
    static void Restart() {
        host::ResetPlatform();
        dsskeytest::InstallDsskeySnapshot();
    }
    // Key 1 redrawn with a status from the array.
    static int Applied(uint64_t mark) { return CountSeen("gui dsskeyUI_RefreshDsskey type=16 key=1 *", mark); }
    // What the manager's handler answers for one message.
    static int Reply(UINT id, WPARAM w, LPARAM l, const std::string& data = "", bool withData = false) {
        msgObject msg(id, w, l);
        if (withData) msg.SetExtra(data.data(), (int)data.size());
        int r = dsskey_ManagerMSG(msg);
        host::RunUntilIdle();
        return r;
    }
};

TEST_F(ManagerTest, ABurstOfArraysIsAppliedOnceAfterItSettlesOrAfterASecond) {
    StartKeys();
    // Three arrays 200 ms apart: applied 300 ms after the third.
    uint64_t mark = host::Mark();
    Array(1);
    host::Advance(200);
    Array(1);
    host::Advance(200);
    Array(1);
    host::Advance(299);
    EXPECT_EQ(0, Applied(mark)) << Transcript(mark);
    host::Advance(1);
    EXPECT_EQ(1, Applied(mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey type=16 key=1 * status=1", mark));
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_TurnOnLight key=1 colour=0 flash=4 *", mark));
    host::Advance(2000);
    EXPECT_EQ(1, Applied(mark));

    // An array every 200 ms for two seconds: applied at 1000 ms, and the next
    // array starts a cycle of its own (with a status of its own, so that the
    // key shows it).
    mark = host::Mark();
    for (int t = 0; t < 2000; t += 200) {
        Array(t < 1000 ? 2 : 0);
        if (t == 800) {
            host::Advance(199);
            EXPECT_EQ(0, Applied(mark));
            host::Advance(1);
            EXPECT_EQ(1, Applied(mark)) << Transcript(mark);
        } else {
            host::Advance(200);
        }
    }
    // The second cycle's slow timer, armed at 1000 ms, ends it at 2000 ms.
    EXPECT_EQ(2, Applied(mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey type=16 key=1 * status=0", mark));
    host::Advance(1000);
    EXPECT_EQ(2, Applied(mark));

    // An array of another size arms nothing and changes no key.
    mark = host::Mark();
    size_t timers = host::LiveTimerCount();
    Array(3, 269);
    Array(3, 271);
    EXPECT_EQ(timers, host::LiveTimerCount());
    host::Advance(2000);
    EXPECT_EQ(0, Applied(mark));
}

TEST_F(ManagerTest, StartUpLoadsCopiesAsksAndAnnounces) {
    GetDsskeyManagerInstance();
    size_t before = host::HandlerRegistrationCount();
    uint64_t mark = host::Mark();
    StartKeys();
    // The SIP range, the timer, nine single ids or ranges of the manager, the
    // range of the expansion-module driver's key-scan posts, the BLF list's
    // query, web change and network loss, and the ACD and hoteling status
    // handlers (three ids), and the pickup menu's key-status records.
    EXPECT_EQ(before + 19, host::HandlerRegistrationCount());
    EXPECT_EQ(1, CountSeen("post app_Dalmor->app_sipServer 0x4000E SIP_MSG_QUERY_BLF *", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("broadcast app_Dalmor 0x10007 BROAD_MSG_CONFIG_CHANGE w=2 l=0*", mark));
    EXPECT_EQ(1, CountSeen("broadcast app_Dalmor 0x10007 BROAD_MSG_CONFIG_CHANGE w=10 l=0*", mark));
    EXPECT_EQ(15, rirGetRegistryInt("/config/user/Dalmor.ini", "memory1", "DKtype", -1));
    EXPECT_EQ(16, rirGetRegistryInt("/config/user/Dalmor.ini", "memory2", "DKtype", -1));
    EXPECT_EQ(10, dsskey_GetPerPageCount());
    // The BLF-list NOTIFY reaches both handlers: the SIP handler answers 0 for
    // an unbind-all, the manager's handler 0 for an id it does not handle.
    EXPECT_EQ(0, Reply(PHONE_MSG_BLF_LIST_UPDATE, 0, 2));
}

TEST_F(ManagerTest, CableAccountAndExtensionMessages) {
    StartKeys();
    Array(1);
    host::Advance(300);
    uint64_t mark = host::Mark();
    host::Broadcast(BROAD_MSG_CABLE_DISCONNECTED, 0, 0, "device");
    host::RunUntilIdle();
    // Both BLF keys go to unknown; the line key and the speed dial do not follow the remote side.
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey type=16 key=1 * status=3", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey type=16 key=2 * status=3", mark));
    EXPECT_EQ(2, CountSeen("gui dsskeyUI_RefreshDsskey *", mark));
    EXPECT_EQ(2, CountSeen("gui dsskeyUI_TurnOffLight *", mark));
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_TurnOnLight *", mark));
    EXPECT_EQ(0, CountSeen("post * 0x4000E *", mark));
    host::Broadcast(BROAD_MSG_CABLE_CONNECTED, 0, 0, "device");
    host::RunUntilIdle();
    EXPECT_EQ(1, CountSeen("post app_Dalmor->app_sipServer 0x4000E *", mark));

    // Between the two registered states nothing moves.
    mark = host::Mark();
    ASSERT_EQ(LS_DEFAULT_ACCOUNT, CAccountManager::GetInstance()->GetAccountByAccountId(0)->GetAccountState());
    EXPECT_EQ(0, Reply(ACCOUNT_STATUS_CHANGED, 0, LS_REGISTERED));
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_RefreshDsskey *", mark));
    EXPECT_EQ(0, CountSeen("post * 0x4000E *", mark));
    EXPECT_EQ(0, Reply(ACCOUNT_STATUS_CHANGED, 9, LS_REGISTERING));
    // Another change redraws the account's line key and asks for the array.
    EXPECT_EQ(1, Reply(ACCOUNT_STATUS_CHANGED, 0, LS_REGISTERING));
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey type=15 key=0 *", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("post app_Dalmor->app_sipServer 0x4000E *", mark));

    // No module, no EHS adapter: kind 255 × 16.
    EXPECT_EQ(4080, host::Send("app_Dalmor", PHONE_MSG_ENUM_EXTENSION, 0, 0).value);
}

TEST_F(ManagerTest, AKeyListReReadsOnlyItsKeysWithinItsData) {
    StartKeys();
    CDssKey* before0 = Key(0);
    uint64_t mark = host::Mark();
    EXPECT_EQ(1, Reply(BROAD_MSG_CONFIG_CHANGE, ST_DSSKEY, 0, std::string("\x02\x00", 2), true));
    // Key 1 alone is rebuilt and redrawn; key 0 keeps its object.
    EXPECT_EQ(before0, Key(0));
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey *", mark)) << Transcript(mark);
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey type=16 key=1 *", mark));
    EXPECT_EQ(0, Reply(BROAD_MSG_CONFIG_CHANGE, ST_DSSKEY, 0));
    EXPECT_EQ(0, Reply(BROAD_MSG_CONFIG_CHANGE, ST_DSSKEY, 7, std::string("\x01", 1), true));
    // The memory keys are not loaded: nothing to re-read.
    EXPECT_EQ(1, Reply(BROAD_MSG_CONFIG_CHANGE, ST_DSSKEY, 1, std::string("\x01\x03", 2), true));
    EXPECT_EQ(0, Reply(BROAD_MSG_CONFIG_CHANGE, ST_RAVO_KEY, 0));
    EXPECT_EQ(1, Reply(BROAD_MSG_CONFIG_CHANGE, ST_RAVO_KEY, 0, std::string("\x01", 1), true));

    struct Row {
        std::string bytes;
        std::vector<int> keys;
    } rows[] = {{std::string("\x01\x03\x00\x05", 4), {0, 2}},
                {std::string("\x02\x04", 2), {1, 3}},  // no NUL: read within the data
                {std::string("\x80\xff", 2), {127, 254}},
                {"", {}}};
    for (const Row& r : rows) EXPECT_EQ(r.keys, ReadKeyList(r.bytes.data(), r.bytes.size()));
    EXPECT_TRUE(ReadKeyList(nullptr, 4).empty());
}

TEST_F(ManagerTest, TheCurrentForwardAndDNDKeysAreStoredAndSurviveARestart) {
    StartKeys({Item(DT_LINE, "", 0), Item(DT_FWD), Item(DT_DND)});
    CDssKeyManager* m = Manager();
    // Forward is off: key 0 is no forward key, so the unset 0 is cleared at
    // the first lamp update.
    EXPECT_EQ(0, m->GetCurrentFWDKeyIndex());
    dsskey_UpdateFWDLight();
    EXPECT_EQ(-1, m->GetCurrentFWDKeyIndex());
    EXPECT_EQ(-1, configParser_GetConfigInt("MemoryLightFWD"));
    m->SetCurrentDNDKeyIndex(DSSKEYINFO(DMT_LINEKEY_MODULE, 2, -1));
    EXPECT_EQ(2, configParser_GetConfigInt("MemoryLightDND"));
    m->SetCurrentFWDKeyIndex(DSSKEYINFO(DMT_LINEKEY_MODULE, 1, -1));
    m->SetCurrentFWDKeyIndex(DSSKEYINFO());
    EXPECT_EQ(-1, configParser_GetConfigInt("MemoryLightFWD"));

    Restart();
    StartKeys({Item(DT_LINE, "", 0), Item(DT_FWD), Item(DT_DND)});
    EXPECT_EQ(2, Manager()->GetCurrentDNDKeyIndex());
    EXPECT_EQ(Key(2), Manager()->GetCurrentDNDKey());
}

TEST_F(ManagerTest, KeyGuardRefusesEveryKeyInput) {
    StartKeys();
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "allowed");
        host::gui::state().keyGuardEnabled = locked;
        host::gui::state().keyGuardLocked = locked;
        uint64_t mark = host::Mark();
        EXPECT_EQ(!locked, dsskey_OnDssKeyLongClick(DSSKEYINFO(DMT_LINEKEY_MODULE, 3, -1)));
        EXPECT_EQ(locked ? 0 : 1, CountSeen("gui dsskeyUI_EnterDssKeyConfigPage *", mark));
        // The press places the speed-dial key's call.
        EXPECT_EQ(!locked, dsskey_OnDssKeyClick(DSSKEYINFO(DMT_LINEKEY_MODULE, 3, -1)));
        EXPECT_EQ(locked ? 0 : 1, CountSeen("post app_Dalmor->app_sipClient0 0x40003 SIP_MSG_INVITE *", mark))
            << Transcript(mark);
        // No module: the driver takes nothing even when allowed.
        EXPECT_FALSE(dsskey_OnRavoKeyRelease(DSSKEYINFO(DMT_RAVO40_MODULE, 2, 0)));
        dsskey_OnRavoKeyPress(DSSKEYINFO(DMT_RAVO40_MODULE, 2, 0));
    }
}

TEST_F(ManagerTest, ALongPressOpensTheSharedLineMenuOrTheSettingsPage) {
    StartKeys();
    struct Row {
        const char* what;
        int key;
        bool scaOpens, inCall, result, page, asked;
    } rows[] = {
        {"line key, menu opens", 0, true, false, true, false, true},
        {"line key, no menu, idle", 0, false, false, true, true, true},
        {"line key, no menu, in a call", 0, false, true, false, false, true},
        {"BLF key never asks for the menu", 1, true, false, true, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The menu opens on a shared line with an active appearance.
        SetAccount(0, "AccountBLAType", r.scaOpens ? 1 : 0);
        if (r.scaOpens) Appearances(0, 1, 1);
        if (r.inCall) Talking(5, "1001");
        uint64_t mark = host::Mark();
        EXPECT_EQ(r.result, dsskey_OnDssKeyLongClick(DSSKEYINFO(DMT_LINEKEY_MODULE, r.key, -1)));
        EXPECT_EQ(r.page ? 1 : 0,
                  CountSeen("gui dsskeyUI_EnterDssKeyConfigPage * key=" + std::to_string(r.key) + " module=-1*", mark))
            << Transcript(mark);
        EXPECT_EQ(r.asked ? 1 : 0, CountSeen("log 53 * \"[SCA] Try to show SCA MenuUI. AccountID[0]\"", mark))
            << Transcript(mark);
        EXPECT_EQ(r.asked && r.scaOpens ? 1 : 0, CountSeen("gui talkUI_EnterSCAMenu *", mark));
        if (r.inCall) talkLogic_ExitSession(5);
        host::RunUntilIdle();
    }
}

TEST_F(ManagerTest, LampsValuesAndBounds) {
    StartKeys({Item(DT_LINE, "", 0), Item(DT_BLF, "1001", 0), Item(DT_MEET_ME, "3000", 0), Item(DT_DND),
               Item(DT_FWD), Item(DT_SPEEDDIAL, "2000", 0), Item(DT_HOLD)});
    uint64_t mark = host::Mark();
    dsskey_RavoLightCtrl(6, 0, 1);
    dsskey_RavoLightCtrl(0, 41, 1);
    EXPECT_EQ(2, CountSeen("log 27 * \"*Invalid ravo index*\"", mark)) << Transcript(mark);
    dsskey_RavoLightCtrl(0, 40, 1);
    EXPECT_EQ(1, CountSeen("log 27 * \"*Null dsskey pointer*\"", mark));
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_TurnOnLight *", mark));
    dsskey_LightCtrl(5, 9);
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_TurnOnLight key=5 colour=1 flash=3 *", mark));

    struct Row {
        int key;
        bool known;
        const char* value;
    } rows[] = {{1, true, "1001"}, {2, true, "3000"}, {5, true, "2000"}, {3, false, "kept"}, {6, false, "kept"}};
    for (const Row& r : rows) {
        std::string v = "kept";
        EXPECT_EQ(r.known, dsskey_GetDsskeyValue(Key(r.key), v)) << r.key;
        EXPECT_EQ(r.value, v) << r.key;
    }
    std::string v = "kept";
    EXPECT_FALSE(dsskey_GetDsskeyValue(nullptr, v));

    // The DND and forward keys light with their features.
    for (bool on : {true, false}) {
        mark = host::Mark();
        if (on) {
            dnd_On(-1);
        } else {
            dnd_Off(-1);
        }
        host::RunUntilIdle();
        EXPECT_EQ(on ? 1 : 0, CountSeen("gui dsskeyUI_TurnOnLight key=3 colour=1 *", mark)) << Transcript(mark);
        EXPECT_LE(1, CountSeen("gui dsskeyUI_TurnOffLight key=3 *", mark));
    }
    mark = host::Mark();
    dsskey_UpdateFWDLight();
    EXPECT_EQ(0, CountSeen("gui dsskeyUI_TurnOnLight key=4 *", mark));
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_TurnOffLight key=4 *", mark)) << Transcript(mark);
    EXPECT_TRUE(dsskey_UpdateStatusByDNDOrFWDChanged(-1));
    EXPECT_EQ(1, CountSeen("gui dsskeyUI_RefreshDsskey type=15 key=0 *", mark));
}

}  // namespace
