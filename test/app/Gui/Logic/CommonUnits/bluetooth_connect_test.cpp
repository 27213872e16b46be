// The Bluetooth headset's pairing and connections on the stack stand-in: a
// PIN asked of the user, waiting requests, automatic reconnection,
// disconnection, the headset's ring, calls and buttons, and call control and
// the voice channel asked on "app_Dalmor".
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "BluetoothRecords.h"
#include "SessionManager.h"
#include "TalklogicManager.h"
#include "bluetooth_support.h"
#include "common_units_test_support.h"
#include "records.h"
#include "talklogic_api.h"
#include "voice_api.h"

using namespace cutest;
using host::testkit::CountSeen;
using host::testkit::Seen;
using host::testkit::SeenInOrder;
using host::testkit::Transcript;

namespace {

const char* const kA = "00:11:22:33:44:55";
const char* const kB = "66:77:88:99:AA:BB";
const char* const kC = "CC:DD:EE:FF:00:11";
const char* const kFile = "/config/data//bluetoothconfig.xml";

// The pattern of the refresh sent to the screens: w carries the result code and l whether it
// succeeded, so Refresh(2, 0) matches "w=2 l=0".
std::string Refresh(int result, int success) {
    return "notify * BLUETOOTH_UI_REFRESH * w=" + std::to_string(result) + " l=" + std::to_string(success);
}
std::string Q(const char* mac) { return "\"" + std::string(mac) + "\""; }
std::string AutoLine(const char* mac) { return "log 22 6 \"Auto connect, mac = [" + std::string(mac) + "]\""; }

// Plays an event of the Bluetooth stack and lets the threads handle it. An ASSERT that fails here
// leaves only this helper, and the test goes on.
void Fire(uint32_t event, const char* mac = "", int flag = 0) {
    ASSERT_TRUE(host::bt::FireEvent(event, mac, flag));
    host::RunUntilIdle();
}
// The returned value is dropped on purpose: the request is carried out on the Bluetooth thread, so
// its outcome shows in the events and states after the queue has run.
void Request(const std::function<int()>& request) {
    request();
    host::RunUntilIdle();
}

// The tests play both neighbours of the Bluetooth thread: the user, through Request, and the
// stack, through Fire. A request usually brings the headset only to an intermediate state, and the
// stack's event completes it.
class BluetoothConnectTest : public CommonUnitsTest {
protected:
    void TearDown() override {
        // Sessions exist only if Start brought up call control. They are ended while it still
        // runs, and the short advance lets the ending be handled before the base fixture is taken
        // down.
        if (m_calls) {
            CSessionManager::GetInstance()->ExitAllSession(nullptr);
            host::Advance(2);
        }
        CommonUnitsTest::TearDown();
    }
    // Bluetooth on with an adapter and the given stack; with calls, the
    // voice channel and call control run on "app_Dalmor" too.
    void Start(const std::vector<host::bt::Device>& devices, bool calls = false) {
        m_calls = calls;
        if (calls) {
            // The voice channel and call control are up before Bluetooth starts, so that its first
            // messages to "app_Dalmor" find them there.
            voice_Init();
            CTalklogicManager::GetInstance()->Init();
            host::RunUntilIdle();
        }
        StartBluetooth(true, devices);
    }
    static BT_STATE State(const char* mac) {
        DeviceInfo d;
        // A MAC without a record gives -1.
        return Bluetooth_GetBluetoothInfoByMac(mac, d) ? d.m_eState : (BT_STATE)-1;
    }
    // Icon 24 stands for a connected headset and 23 for Bluetooth being on without one; with
    // Bluetooth off neither is shown.
    static bool HasStatus(int id) {
        for (int s : TopStatusIds())
            if (s == id) return true;
        return false;
    }
    // A paired headset connected by request.
    static void Connect(const char* mac) {
        // The request alone leaves the headset connecting; it counts as connected once the stack
        // has reported it.
        Request([mac] { return Bluetooth_ConnectDevice(mac); });
        Fire(BT_PF_HS_CONNECTED, mac);
        ASSERT_EQ(BT_STATE_CONNECTED, State(mac)) << Transcript();
    }
    // An incoming call from "Bob", ringing.
    static void Income(int callId) {
        PostIncomingCall(callId);
        host::RunUntilIdle();
    }
    bool m_calls = false;
};

TEST_F(BluetoothConnectTest, PairingWithAPinConnectsTheHeadsetAndNeverShowsThePin) {
    // The second argument of Headset is false for a headset that is not yet paired, which makes
    // the connect request start a pairing instead of a connection.
    Start({Headset(kA, false)});
    // The steps build on each other, each starting in the state that the one before left. A
    // pairing that succeeds goes on to the connection by itself: "paired" sets the profile and
    // connects without a second request.
    struct Step {
        const char* what;
        std::function<void()> act;
        BT_STATE state;
        std::vector<std::string> lines;
    } steps[] = {
        {"connect", [] { Request([] { return Bluetooth_ConnectDevice(kA); }); }, BT_STATE_PAIRING,
         {"device bt_create_paired_device bt=1 mac=" + Q(kA) + " ret=0"}},
        {"PIN asked", [] { Fire(BT_REQ_PIN, kA); }, BT_STATE_PAIRING, {"notify * BLUETOOTH_REQUEST_PIN * w=0 l=0"}},
        {"PIN given", [] { Request([] { return Bluetooth_AnswerPin(kA, "1234"); }); }, BT_STATE_ANSWER_PIN,
         {"device bt_answer_pin bt=1 pin=\"***\" ret=0"}},
        {"paired", [] { Fire(BT_DEV_PAIR_CHANGED, kA, 1); }, BT_STATE_CONNECTING,
         {"device bt_dev_set_profile bt=1 mac=" + Q(kA) + " profile=0x1108 ret=0", "device bt_pf_hs_connect ret=0"}},
        {"connected", [] { Fire(BT_PF_HS_CONNECTED, kA); }, BT_STATE_CONNECTED,
         {"notify * BLUETOOTH_HS_STATUS_CHANGED * w=1 l=0"}},
    };
    for (const Step& s : steps) {
        uint64_t mark = host::Mark();
        s.act();
        EXPECT_EQ(s.state, State(kA)) << s.what << "\n" << Transcript(mark);
        EXPECT_TRUE(SeenInOrder(s.lines, mark)) << s.what << "\n" << Transcript(mark);
    }
    EXPECT_TRUE(HasStatus(24));
    EXPECT_FALSE(HasStatus(23)) << "the connected icon takes the place of Bluetooth on";
    // The count goes over the whole test: the user is asked for the PIN once, although several
    // stack events follow.
    EXPECT_EQ(1, CountSeen("notify * BLUETOOTH_REQUEST_PIN *"));
    // The time passing here lets the record reach the file before it is read.
    host::Advance(5000);
    EXPECT_NE(std::string::npos, ReadFile(kFile).find(kA)) << "a paired headset is remembered";
    // The whole transcript is searched, so the PIN must be masked in the message between the
    // threads as well as in the call to the stack.
    EXPECT_EQ(std::string::npos, Transcript().find("1234")) << Transcript();
}

TEST_F(BluetoothConnectTest, APinRequestThePhoneDidNotStartIsRefusedWithoutAskingTheUser) {
    Start({Headset(kA), Headset(kB, false)});
    uint64_t mark = host::Mark();
    // kA is paired already and the second MAC has no record; with no pairing under way, both get
    // an empty PIN as the refusal.
    Fire(BT_REQ_PIN, kA);
    Fire(BT_REQ_PIN, "12:34:56:78:9A:BC");
    EXPECT_EQ(2, CountSeen("device bt_answer_pin bt=1 pin=\"\" ret=0", mark));
    EXPECT_FALSE(Seen("notify * BLUETOOTH_REQUEST_PIN *", mark));
    EXPECT_EQ(BT_STATE_PAIRED, State(kA)) << "the paired record stays paired";
    // Answers that do not fit the pairing under way are refused too.
    mark = host::Mark();
    Request([] { return Bluetooth_AnswerPin(kB, "0000"); });
    // This message is posted directly, because it holds only the MAC, with no "&" and no PIN. It
    // must be dropped before it reaches the stack.
    host::Post("bluetooththread", BLUETOOTH_MSG_ANSWER_PIN, 0, 0, kB, (int)strlen(kB) + 1);
    host::RunUntilIdle();
    EXPECT_FALSE(Seen("device bt_answer_pin *", mark)) << Transcript(mark);
    EXPECT_EQ(BT_STATE_INIT, State(kB));
    // A one-character PIN is masked where it stands as a word.
    Request([] { return Bluetooth_ConnectDevice(kB); });
    Fire(BT_REQ_PIN, kB);
    mark = host::Mark();
    Request([] { return Bluetooth_AnswerPin(kB, "7"); });
    EXPECT_EQ(BT_STATE_ANSWER_PIN, State(kB));
    EXPECT_TRUE(Seen("post * BLUETOOTH_MSG_ANSWER_PIN w=0 l=0 text=\"66:77:88:99:AA:BB&***\\0\"", mark))
        << Transcript(mark);
    EXPECT_TRUE(Seen("device bt_answer_pin bt=1 pin=\"***\" ret=0", mark)) << Transcript(mark);
    // Both places where the single digit could show are searched: after the "&" of the posted text
    // and between quotes as an argument.
    EXPECT_EQ(std::string::npos, Transcript().find("&7")) << Transcript();
    EXPECT_EQ(std::string::npos, Transcript().find("\"7\"")) << Transcript();
}

// One way for a pairing to fail: the steps that bring it about, the state that the headset is left
// in, and an event that proves the failure took the intended path.
struct FailRow {
    const char* what;
    std::function<void()> fail;
    BT_STATE state;
    const char* line;  // seen after the failure
};

// GoogleTest finds this function by its name and prints the row's description with it, instead of
// the raw bytes of the struct.
void PrintTo(const FailRow& r, std::ostream* os) { *os << r.what; }

class BluetoothFailureTest : public BluetoothConnectTest, public testing::WithParamInterface<FailRow> {};

// After each failure a new request for the headset is carried out at once.
TEST_P(BluetoothFailureTest, AFailedPairingLeavesTheWayOpen) {
    const FailRow& r = GetParam();
    Start({Headset(kA, false)});
    uint64_t mark = host::Mark();
    r.fail();
    // All rows expect the headset back in its first state: one left in a pairing state would make
    // the next request wait for a pairing that is already over.
    EXPECT_EQ(r.state, State(kA)) << Transcript(mark);
    EXPECT_TRUE(Seen(r.line, mark)) << Transcript(mark);
    // The first row makes the pairing call fail until told otherwise, so the result is put back to
    // 0 before the retry.
    host::bt::SetResult("bt_create_paired_device", 0);
    mark = host::Mark();
    Request([] { return Bluetooth_ConnectDevice(kA); });
    EXPECT_TRUE(Seen("device bt_create_paired_device bt=1 mac=" + Q(kA) + " ret=0", mark)) << Transcript(mark);
    EXPECT_EQ(BT_STATE_PAIRING, State(kA));
}

// The tests are named by the row's index, since the descriptions contain spaces, which a
// GoogleTest name may not have. The rows fail at successive points: at the pairing call, at the
// PIN, before the PIN and after it.
INSTANTIATE_TEST_SUITE_P(
    Rows, BluetoothFailureTest,
    testing::Values(
        FailRow{"pairing call fails",
                [] {
                    // A pairing call that fails is reported as w=2 l=0, unlike a cancel before the
                    // PIN, which gives w=1 l=1.
                    host::bt::SetResult("bt_create_paired_device", -1);
                    Request([] { return Bluetooth_ConnectDevice(kA); });
                },
                BT_STATE_INIT, "notify * BLUETOOTH_UI_REFRESH * w=2 l=0"},
        FailRow{"empty PIN",
                [] {
                    Request([] { return Bluetooth_ConnectDevice(kA); });
                    Fire(BT_REQ_PIN, kA);
                    // An empty PIN is passed on to the stack as a refusal and ends the pairing,
                    // without waiting for a cancel event.
                    Request([] { return Bluetooth_AnswerPin(kA, ""); });
                },
                BT_STATE_INIT, "device bt_answer_pin bt=1 pin=\"\" ret=0"},
        FailRow{"cancelled",
                [] {
                    Request([] { return Bluetooth_ConnectDevice(kA); });
                    Fire(BT_PAIR_CANCEL, kA);
                },
                BT_STATE_INIT, "notify * BLUETOOTH_UI_REFRESH * w=1 l=1"},
        FailRow{"cancelled after the PIN",
                [] {
                    Request([] { return Bluetooth_ConnectDevice(kA); });
                    Fire(BT_REQ_PIN, kA);
                    Request([] { return Bluetooth_AnswerPin(kA, "1234"); });
                    Fire(BT_PAIR_CANCEL, kA);
                },
                BT_STATE_INIT, "log 22 6 \"Change BT[00:11:22:33:44:55] State [BT_STATE_ANSWER_PIN]==>[BT_STATE_INIT]\""}),
    [](const testing::TestParamInfo<FailRow>& i) { return std::to_string(i.index); });

TEST_F(BluetoothConnectTest, ConnectsDuringAScanAndToUnknownMacsAreRefused) {
    Start({Headset(kA)});
    // The scan is still running when the connect request comes, which is the reason for its
    // refusal; the headset itself is paired and could be connected.
    Request([] { return Bluetooth_StartScanDevice(); });
    uint64_t mark = host::Mark();
    Request([] { return Bluetooth_ConnectDevice(kA); });
    EXPECT_TRUE(Seen("log 22 6 \"Connect not avaliable while device is scaning\"", mark));
    EXPECT_FALSE(Seen("device bt_pf_hs_connect *", mark));
    // The refusal's refresh waits like every refresh during the scan.
    host::Advance(5000);
    // Exactly one refresh comes once the scan's wait is over, so the one of the refusal is neither
    // lost nor sent twice.
    EXPECT_EQ(1, CountSeen("notify * BLUETOOTH_UI_REFRESH *", mark)) << Transcript(mark);
    EXPECT_TRUE(Seen(Refresh(1, 1), mark));
    // A MAC without a record: refused, and automatic reconnection goes on.
    mark = host::Mark();
    Request([] { return Bluetooth_ConnectDevice("12:34:56:78:9A:BC"); });
    EXPECT_TRUE(Seen(Refresh(2, 0), mark));
    // Reconnection runs on a tick of five seconds. Had the refused request been kept as a
    // connection under way, this tick would try nothing.
    host::Advance(5000);
    EXPECT_TRUE(Seen(AutoLine(kA), mark)) << Transcript(mark);
    EXPECT_TRUE(Seen("device bt_pf_hs_connect ret=0", mark));
    EXPECT_EQ(BT_STATE_CONNECTING, State(kA));
}

TEST_F(BluetoothConnectTest, OnlyTheLatestWaitingRequestIsCarriedOut) {
    Start({Headset(kA), Headset(kB), Headset(kC)});
    Request([] { return Bluetooth_ConnectDevice(kA); });
    // kA has to be connecting still, as that is what makes the next two requests wait.
    ASSERT_EQ(BT_STATE_CONNECTING, State(kA));
    uint64_t mark = host::Mark();
    Request([] { return Bluetooth_ConnectDevice(kB); });
    // There is room for one waiting request, so this one takes the place of the request for kB.
    Request([] { return Bluetooth_ConnectDevice(kC); });
    EXPECT_EQ(2, CountSeen("log 22 4 \"There is already one device connecting to device\"", mark));
    EXPECT_FALSE(Seen("device bt_pf_hs_connect *", mark));
    mark = host::Mark();
    Fire(BT_PF_HS_CONNECTED, kA);
    // As soon as kA is connected it is given up again: it is disconnected and its profile unset
    // before kC is tried. The order matters, as the phone goes on to the next headset only after
    // letting go of the last.
    EXPECT_TRUE(SeenInOrder({"device bt_pf_hs_disconnect ret=0",
                             "device bt_dev_unset_profile bt=1 mac=" + Q(kA) + " profile=0x1108 ret=0",
                             "log 22 6 \"Connect paired hs device mac=" + std::string(kC) + "\"",
                             "device bt_pf_hs_connect ret=0"},
                            mark))
        << Transcript(mark);
    EXPECT_FALSE(Seen("log 22 6 \"Connect paired hs device mac=" + std::string(kB) + "\"", mark));
    EXPECT_FALSE(Seen("notify * BLUETOOTH_HS_STATUS_CHANGED *", mark)) << "the waiting request goes first";
    EXPECT_EQ(BT_STATE_CONNECTING, State(kC));
    // kB was dropped while it waited and was not tried, so its record is still just paired.
    EXPECT_EQ(BT_STATE_PAIRED, State(kB));
}

TEST_F(BluetoothConnectTest, AWaitingRequestStartsWhenAPairingIsCancelled) {
    Start({Headset(kA, false), Headset(kB)});
    Request([] { return Bluetooth_ConnectDevice(kA); });
    // kB is paired and could connect at once, but the pairing of kA is under way, so the request
    // waits for its end.
    Request([] { return Bluetooth_ConnectDevice(kB); });
    uint64_t mark = host::Mark();
    Fire(BT_PAIR_CANCEL, kA);
    EXPECT_TRUE(Seen("device bt_pf_hs_connect ret=0", mark)) << Transcript(mark);
    EXPECT_EQ(BT_STATE_CONNECTING, State(kB));
    EXPECT_EQ(BT_STATE_INIT, State(kA));
    // A cancel nobody asked for changes nothing.
    mark = host::Mark();
    // kB is connecting, not pairing, so a cancel for it has nothing to end: its state stays and no
    // refresh is sent.
    Fire(BT_PAIR_CANCEL, kB);
    EXPECT_EQ(BT_STATE_CONNECTING, State(kB));
    EXPECT_FALSE(Seen(Refresh(1, 1), mark));
}

TEST_F(BluetoothConnectTest, AutomaticReconnectionTriesEachPairedPositionInTurn) {
    Start({Headset(kA), Headset(kB), Headset(kC)});
    Request([] { return Bluetooth_SetAutoConnect(kB, false); });
    // Every attempt fails at once, so no connection comes about that would stop the ticks, and
    // each tick moves on to the next position.
    host::bt::SetResult("bt_pf_hs_connect", -1);
    std::vector<std::string> tried;
    for (int tick = 0; tick < 4; ++tick) {
        uint64_t mark = host::Mark();
        host::Advance(5000);
        // The dash stands for a tick in which no headset was tried. kB keeps its position although
        // its automatic connection is off, so its turn passes unused: the four ticks give kA, "-",
        // kC and kA again.
        std::string mac = "-";
        for (const char* m : {kA, kB, kC})
            if (Seen(AutoLine(m), mark)) mac = m;
        tried.push_back(mac);
    }
    EXPECT_EQ((std::vector<std::string>{kA, "-", kC, kA}), tried) << Transcript();
    EXPECT_EQ(BT_STATE_PAIRED, State(kA)) << "a failed attempt leaves the record paired";
    // An attempt the stack takes stops the tries until that headset goes.
    host::bt::SetResult("bt_pf_hs_connect", 0);
    // Two ticks pass here. The last one tried kA, so the first falls on kB, which is skipped, and
    // the second on kC, which the stack now takes.
    host::Advance(10000);
    Fire(BT_PF_HS_CONNECTED, kC);
    uint64_t mark = host::Mark();
    host::Advance(10000);
    // Ten seconds are two ticks, and each says that reconnection is off: the timer keeps running
    // while a headset is connected, only the tries stop.
    EXPECT_EQ(2, CountSeen("log 22 6 \"auto connect disable\"", mark)) << Transcript(mark);
    EXPECT_FALSE(Seen("log 22 6 \"Begin auto connect*", mark));
    Fire(BT_PF_HS_DISCONNECTED, kC);
    mark = host::Mark();
    host::Advance(5000);
    // The count of 3 includes kB: it covers the paired headsets and not just those with automatic
    // connection on.
    EXPECT_TRUE(Seen("log 22 6 \"Begin auto connect, paried num is = 3\"", mark)) << Transcript(mark);
    EXPECT_TRUE(Seen(AutoLine(kA), mark)) << "the count starts again from the first position";
}

TEST_F(BluetoothConnectTest, TurningOffTheLastAutoConnectStopsTheTimer) {
    Start({Headset(kA), Headset(kB)});
    Request([] { return Bluetooth_SetAutoConnect(kA, false); });
    uint64_t mark = host::Mark();
    host::Advance(5000);
    EXPECT_TRUE(Seen("log 22 6 \"auto connect enable\"", mark)) << "B still has it";
    Request([] { return Bluetooth_SetAutoConnect(kB, false); });
    mark = host::Mark();
    // Three tick lengths pass without either the "enable" or the "disable" line, so the timer
    // itself has stopped, unlike with a connected headset, where the ticks go on.
    host::Advance(15000);
    EXPECT_FALSE(Seen("log 22 6 \"auto connect *\"", mark)) << Transcript(mark);
    // Turning one headset on again has to start the timer anew, and the next five seconds already
    // bring a try.
    Request([] { return Bluetooth_SetAutoConnect(kB, true); });
    mark = host::Mark();
    host::Advance(5000);
    EXPECT_TRUE(Seen(AutoLine(kB), mark)) << Transcript(mark);
    host::Advance(5000);
    std::string file = ReadFile(kFile);
    // The setting is stored with the headset's record, so the one turned off is in the file with
    // autoconnect "0".
    EXPECT_NE(std::string::npos, file.find("mac=\"00:11:22:33:44:55\" name=\"HS 00\" autoconnect=\"0\"")) << file;
}

TEST_F(BluetoothConnectTest, AutomaticReconnectionNeverStartsAPairing) {
    Start({Headset(kA), Headset(kB)});
    // The stack lost A's pairing without telling.
    host::bt::SetDevice(Headset(kA, false));
    uint64_t mark = host::Mark();
    host::Advance(5000);
    EXPECT_FALSE(Seen("device bt_create_paired_device *", mark)) << Transcript(mark);
    EXPECT_FALSE(Seen("device bt_pf_hs_connect *", mark));
    // The tick finds the pairing gone and corrects the record to unpaired. A pairing would ask the
    // user for a PIN that nobody wanted, so it is left to a request of the user.
    EXPECT_EQ(BT_STATE_INIT, State(kA));
    mark = host::Mark();
    host::Advance(5000);
    EXPECT_TRUE(Seen(AutoLine(kB), mark)) << Transcript(mark);
}

TEST_F(BluetoothConnectTest, TheHandsFreeProfileIsUsedWhenOfferedAndAFailedProfileStillConnects) {
    host::bt::Device handsFree = Headset(kA);
    // The headset offers both services, which shows the preference: 0x111E is set and 0x1108 is
    // not tried.
    handsFree.services = {BT_HEADSET_SVCLASS_ID, BT_HANDSFREE_SVCLASS_ID};
    Start({handsFree, Headset(kB)});
    uint64_t mark = host::Mark();
    Connect(kA);
    EXPECT_TRUE(Seen("device bt_dev_set_profile bt=1 mac=" + Q(kA) + " profile=0x111E ret=0", mark)) << Transcript(mark);
    EXPECT_FALSE(Seen("device bt_dev_set_profile * profile=0x1108 *", mark));
    host::bt::SetResult("bt_dev_set_profile", -1);
    mark = host::Mark();
    Request([] { return Bluetooth_ConnectDevice(kB); });
    // The profile unset is the one that was set for kA, 0x111E, even though the new headset uses
    // the other. The error for kB is logged and the connection is started after it.
    EXPECT_TRUE(SeenInOrder({"device bt_dev_unset_profile bt=1 mac=" + Q(kA) + " profile=0x111E ret=0",
                             "log 22 3 \"Set profile BT_HEADSET_SVCLASS_ID error\"", "device bt_pf_hs_connect ret=0"},
                            mark))
        << Transcript(mark);
    EXPECT_EQ(BT_STATE_PAIRED, State(kB)) << "the connection is tried all the same";
}

TEST_F(BluetoothConnectTest, ADisconnectedHeadsetGivesBackItsIconAndIsTriedAgain) {
    Start({Headset(kA)});
    Connect(kA);
    uint64_t mark = host::Mark();
    Request([] { return Bluetooth_DisconnectDevice(kA); });
    EXPECT_TRUE(SeenInOrder({"device bt_pf_hs_disconnect ret=0",
                             "device bt_dev_unset_profile bt=1 mac=" + Q(kA) + " profile=0x1108 ret=0"},
                            mark))
        << Transcript(mark);
    // The disconnect call returning 0 is not yet the end of the connection: state and icon change
    // with the stack's event.
    EXPECT_EQ(BT_STATE_CONNECTED, State(kA)) << "until the stack reports it";
    Fire(BT_PF_HS_DISCONNECTED, kA);
    // A headset that was connected goes to its own disconnected state and not back to the paired
    // one, yet the next tick still picks it up.
    EXPECT_EQ(BT_STATE_DISCONNECT, State(kA));
    EXPECT_TRUE(Seen("notify * BLUETOOTH_HS_STATUS_CHANGED * w=0 l=0", mark));
    EXPECT_FALSE(HasStatus(24));
    EXPECT_TRUE(HasStatus(23));
    mark = host::Mark();
    host::Advance(5000);
    EXPECT_TRUE(Seen(AutoLine(kA), mark)) << Transcript(mark);
    // A failed disconnect is reported.
    Fire(BT_PF_HS_CONNECTED, kA);
    // From here the stack refuses to disconnect; the user learns of it through a refresh with
    // result 4 and success 0.
    host::bt::SetResult("bt_pf_hs_disconnect", -1);
    mark = host::Mark();
    Request([] { return Bluetooth_DisconnectDevice(kA); });
    EXPECT_TRUE(Seen(Refresh(4, 0), mark)) << Transcript(mark);
}

TEST_F(BluetoothConnectTest, SwitchingOffOrDeletingDisconnectsTheConnectedHeadset) {
    Start({Headset(kA), Headset(kB)});
    Connect(kA);
    uint64_t mark = host::Mark();
    Request([] { return Bluetooth_DeleteDevice(kA); });
    // The connection is closed before the device is removed, while the stack still knows the
    // headset.
    EXPECT_TRUE(SeenInOrder({"device bt_pf_hs_disconnect ret=0", "device bt_remove_device bt=1 mac=" + Q(kA) + " ret=0"},
                            mark))
        << Transcript(mark);
    Fire(BT_PF_HS_DISCONNECTED, kA);
    EXPECT_TRUE(Seen("notify * BLUETOOTH_HS_STATUS_CHANGED * w=0 l=0", mark));
    EXPECT_FALSE(HasStatus(24));
    Connect(kB);
    ASSERT_TRUE(HasStatus(24));
    mark = host::Mark();
    EXPECT_EQ(1, Bluetooth_SetEnable(false));
    host::RunUntilIdle();
    // The headset is let go before the adapter is destroyed, as the calls for it need the adapter.
    // Here the status change comes without an event from the stack, unlike after the delete above.
    EXPECT_TRUE(SeenInOrder({"device bt_pf_hs_disconnect ret=0",
                             "device bt_dev_unset_profile bt=1 mac=" + Q(kB) + " profile=0x1108 ret=0",
                             "device bt_destroy bt=1 ret=0", "notify * BLUETOOTH_HS_STATUS_CHANGED * w=0 l=0"},
                            mark))
        << Transcript(mark);
    EXPECT_FALSE(HasStatus(24));
    EXPECT_FALSE(HasStatus(23));
}

TEST_F(BluetoothConnectTest, TheHeadsetRingsOnlyWhenConnectedAndHearsEveryCall) {
    Start({Headset(kA)});
    uint64_t mark = host::Mark();
    // No headset is connected yet, so the ring request must end without a call to the stack.
    Request(Bluetooth_HSPlayRing);
    EXPECT_FALSE(Seen("device bt_pf_hs_ring *", mark));
    // The call messages go to the stack connected or not.
    struct Row {
        std::function<int()> call;
        const char* line;
    } rows[] = {
        {[] { return Bluetooth_CallIn("bob"); }, "device bt_pf_hs_call_in number=\"bob\" ret=0"},
        {[] { return Bluetooth_Callout("200"); }, "device bt_pf_hs_call_out number=\"200\" ret=0"},
        {Bluetooth_AnswerCall, "device bt_pf_hs_call_ans ret=0"},
        {Bluetooth_EndCall, "device bt_pf_hs_call_end ret=0"},
    };
    for (const Row& r : rows) {
        mark = host::Mark();
        Request(r.call);
        EXPECT_TRUE(Seen(r.line, mark)) << r.line << "\n" << Transcript(mark);
    }
    // The result set here is positive: any failure test that looked only for negative values would
    // miss it, so 1 has to count as a failure too.
    host::bt::SetResult("bt_pf_hs_call_in", 1);
    mark = host::Mark();
    Request([] { return Bluetooth_CallIn("bob"); });
    EXPECT_TRUE(Seen("log 22 6 \"bt_pf_hs_call_in fail\"", mark));
    Connect(kA);
    mark = host::Mark();
    Request(Bluetooth_HSPlayRing);
    Request(Bluetooth_HSStopRing);
    EXPECT_TRUE(SeenInOrder({"device bt_pf_hs_ring on=1 ret=0", "device bt_pf_hs_ring on=0 ret=0"}, mark));
    // The headset's redial and hang-up go to call control.
    mark = host::Mark();
    // These two events come without a MAC: the buttons are passed on as messages and need no
    // record of the headset.
    Fire(BT_PF_HS_CALL_REDIAL);
    Fire(BT_PF_HS_CALL_TERMINATED);
    EXPECT_TRUE(SeenInOrder({"post bluetooththread->app_Dalmor 0x3002A PHONE_MSG_BT_HS_REDIAL w=0 l=0",
                             "post bluetooththread->app_Dalmor 0x3002B PHONE_MSG_BT_HS_TERMINATED w=0 l=0"},
                            mark))
        << Transcript(mark);
}

// The state of the phone when the button is pressed, and the key value that call control must
// receive for it.
struct ButtonRow {
    bool session, bluetoothMode;
    const char* key;
};

void PrintTo(const ButtonRow& r, std::ostream* os) {
    *os << (r.session ? "session" : "none") << "," << (r.bluetoothMode ? "bluetooth" : "other");
}

class BluetoothButtonTest : public BluetoothConnectTest, public testing::WithParamInterface<ButtonRow> {};

TEST_P(BluetoothButtonTest, TheButtonIsAHookKeyDecidedOnTheGuiThread) {
    const ButtonRow& r = GetParam();
    Start({Headset(kA)}, true);
    Connect(kA);
    // An established call takes three steps: it comes in, is answered, and the SIP stack confirms
    // it with its media block. The advance lets the voice channel start.
    if (r.session) {
        Income(7);
        talkLogic_AnswerCall(7);
        VOICE_PARAM media = host::testkit::MediaBlock();
        host::Post("app_Dalmor", PHONE_MSG_CALL_ESTABLISHED, 7, 0, &media, (int)sizeof media, "sip");
        host::Advance(50);
    }
    // The headset key switches the audio channel to Bluetooth. The two asserts below make sure
    // that the row's conditions really hold before a button is pressed.
    if (r.bluetoothMode) voice_OnChannelKeyPress(VOICE_KEY_HEADSET);
    host::RunUntilIdle();
    ASSERT_EQ(r.bluetoothMode, voice_IsBluetoothMode());
    ASSERT_EQ(r.session, talkLogic_SessionExist(false));
    // Both events of the headset's button have to give the same key. The first message goes to the
    // GUI thread, and the key is posted only from there, because the choice depends on the session
    // and the channel at that moment.
    for (uint32_t event : {BT_PF_HS_ANSWER_REQUEST, BT_PF_HS_CALL_ANSWER}) {
        uint64_t mark = host::Mark();
        Fire(event);
        EXPECT_TRUE(SeenInOrder({"post bluetooththread->app_Dalmor 0xA67 BLUETOOTH_MSG_GUI_REQUEST w=1 l=0",
                                 std::string("post app_Dalmor->app_Dalmor 0xA8006 PHONE_MSG_RAVO_KEY w=") + r.key +
                                     " l=0"},
                                mark))
            << Transcript(mark);
    }
}

// A headset found connected again while the call's audio is on it: the
// voice channel moves the audio off and back on, before 2646 arrives.
TEST_F(BluetoothConnectTest, AConnectionMovesTheCallsAudioWhenTheChannelIsTheBluetoothHeadset) {
    Start({Headset(kA)}, true);
    Connect(kA);
    Income(7);
    talkLogic_AnswerCall(7);
    VOICE_PARAM media = host::testkit::MediaBlock();
    host::Post("app_Dalmor", PHONE_MSG_CALL_ESTABLISHED, 7, 0, &media, (int)sizeof media, "sip");
    host::Advance(50);
    voice_OnChannelKeyPress(VOICE_KEY_HEADSET);
    host::RunUntilIdle();
    ASSERT_TRUE(voice_IsBluetoothMode());
    uint64_t mark = host::Mark();
    // The headset is connected already, so this request reports it as connected again without a
    // new event from the stack.
    Request([] { return Bluetooth_ConnectDevice(kA); });
    // The status change is told to the screens first, then the audio moves to the handset and from
    // there back to the headset. The order shows that the channel was really left and taken again,
    // as staying in Bluetooth mode would not.
    EXPECT_TRUE(SeenInOrder({"post bluetooththread->app_Dalmor 0xA67 BLUETOOTH_MSG_GUI_REQUEST w=2 l=0",
                             "notify 0xA56 BLUETOOTH_HS_STATUS_CHANGED * w=1 l=0",
                             "post app_Dalmor->vaServer 0x7000C VPM_MSG_HANDSET *",
                             "post app_Dalmor->vaServer 0x70017 VPM_MSG_BT_HEADSET *"},
                            mark))
        << Transcript(mark);
    EXPECT_TRUE(voice_IsBluetoothMode());
}

// Only a session together with Bluetooth mode gives 33554565; with either one missing the key is
// 33554564, as it is with neither.
INSTANTIATE_TEST_SUITE_P(Rows, BluetoothButtonTest,
                         testing::Values(ButtonRow{true, true, "33554565"}, ButtonRow{true, false, "33554564"},
                                         ButtonRow{false, true, "33554564"}, ButtonRow{false, false, "33554564"}));

TEST_F(BluetoothConnectTest, AnIncomingCallRingsOnTheHeadsetAndStopsTheReconnection) {
    Start({Headset(kA), Headset(kB)}, true);
    Connect(kA);
    uint64_t mark = host::Mark();
    Income(7);
    // The headset is told the caller's number before the test looks for the ring; both follow from
    // the incoming call, with no request made by the test.
    EXPECT_TRUE(Seen("device bt_pf_hs_call_in number=\"1001\" ret=0", mark)) << Transcript(mark);
    EXPECT_TRUE(Seen("device bt_pf_hs_ring on=1 ret=0", mark)) << Transcript(mark);
    // With a call session the ticks try nothing, even with A gone.
    Fire(BT_PF_HS_DISCONNECTED, kA);
    mark = host::Mark();
    host::Advance(10000);
    // Ten seconds are two ticks, each of them logging that a call exists. The timer therefore goes
    // on during a call and needs no restart afterwards.
    EXPECT_EQ(2, CountSeen("log 22 6 \"Talk exist, auto connect disable\"", mark)) << Transcript(mark);
    EXPECT_FALSE(Seen("device bt_pf_hs_connect *", mark));
    EXPECT_TRUE(Seen("post app_Dalmor->bluetooththread 0xA68 BLUETOOTH_MSG_SESSION_ANSWER w=1 l=0", mark));
    // Ending the sessions takes away the reason for the pause, so the next tick connects again.
    CSessionManager::GetInstance()->ExitAllSession(nullptr);
    host::Advance(2);
    mark = host::Mark();
    host::Advance(5000);
    EXPECT_TRUE(Seen("device bt_pf_hs_connect ret=0", mark)) << Transcript(mark);
}

TEST(BluetoothPinAnswer, ReadsTheMacAndThePinWithinTheirBounds) {
    // The bytes are split at the first "&", so "A&B&C" gives the PIN "B&C", and the PIN ends at
    // the first NUL, so "34" after it is left out. A PIN may have 16 characters but not 17, and
    // the MAC of 20 characters is refused while one of 17 is read. An empty PIN is accepted, an
    // empty MAC is not. The literal with "34" is written in two parts because "\034" would be read
    // as a single octal character.
    struct Row {
        std::string bytes;
        bool ok;
        const char* mac;
        const char* pin;
    } rows[] = {
        {std::string("00:11:22:33:44:55&1234\0", 23), true, "00:11:22:33:44:55", "1234"},
        {std::string("00:11:22:33:44:55&\0", 19), true, "00:11:22:33:44:55", ""},
        {"A&B&C", true, "A", "B&C"},
        {std::string("A&12\0" "34", 7), true, "A", "12"},
        {"00:11:22:33:44:55", false, "", ""},
        {"&1234", false, "", ""},
        {"00:11:22:33:44:55:66&1", false, "", ""},
        {"A&" + std::string(17, '9'), false, "", ""},
        {"A&" + std::string(16, '9'), true, "A", "9999999999999999"},
    };
    for (const Row& r : rows) {
        // Both strings start as "x", so a refused row also shows that they are emptied and not
        // left with old contents.
        std::string mac = "x", pin = "x";
        EXPECT_EQ(r.ok, btrec::ReadPinAnswer(r.bytes.data(), r.bytes.size(), mac, pin)) << r.bytes;
        EXPECT_EQ(r.mac, mac) << r.bytes;
        EXPECT_EQ(r.pin, pin) << r.bytes;
    }
    std::string mac, pin;
    // A null pointer is refused even when the size given with it is not 0.
    EXPECT_FALSE(btrec::ReadPinAnswer(nullptr, 4, mac, pin));
}

}  // namespace
