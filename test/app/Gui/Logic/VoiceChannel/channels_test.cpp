// Hook state, channel keys, the talk rule and the channel restored after a
// ring or a tone.
#include <ostream>
#include <string>
#include <vector>

#include "config/config_parser.h"
#include "host/device_state.h"
#include "voice_test_support.h"

using host::testkit::CountSeen;
using host::testkit::Seen;
using voicetest::Joined;
using voicetest::kChannelIds;
using voicetest::Sent;
using voicetest::VoiceTest;

namespace {

// Feeds hook states, key codes, channel switches and posted messages into the voice module, then
// compares the channel messages it sent with the channel and flags it reports. Messages are
// counted from a mark, taken after the setup so that only the step under test shows up. Key
// sequences and the return from a ring or tone are tables run as parameterised tests, and the
// remaining scenarios stand alone. The call state has to be set before Start() in the scenarios
// that need a call.
class VoiceChannelsTest : public VoiceTest {};

const char* const kIcon = "gui talkUI_UpdateChannelIcon";

}  // namespace

TEST_F(VoiceChannelsTest, HookStateComesFromTheKeypad) {
    struct Row {
        const char* what;
        bool lifted, removed, offHook;
    };
    // The row that removes the device stays last, as nothing in the loop puts it back. It also
    // lifts the handset, which shows that a missing keypad reads as on-hook whatever the handset
    // does.
    const Row rows[] = {
        {"handset lifted", true, false, true},
        {"handset resting", false, false, false},
        {"no keypad", true, true, false},
    };
    for (const Row& r : rows) {
        host::device::SetHandsetLifted(r.lifted);
        if (r.removed) host::device::RemoveFake("/dev/keypad0");
        uint64_t mark = host::Mark();
        EXPECT_EQ(r.offHook, VM()->GetHandsetState()) << r.what;
        EXPECT_FALSE(VM()->GetHeadsetState()) << r.what << ": the module has no headset hook key";
        // Compared with r.removed, so the warning must appear without the device and must be
        // absent while the device is there.
        EXPECT_EQ(r.removed, Seen("log warning 4 \"*Fail Open Keyboad Device(/dev/keypad0)\"", mark)) << r.what;
    }
    // At start-up the state is read once.
    host::ResetPlatform();
    // Has to precede Start(), which is where the hook is read. A handset already lifted sets the
    // flag only: the channel stays idle, unlike after an off-hook key.
    host::device::SetHandsetLifted(true);
    Start();
    EXPECT_TRUE(voice_GetHandsetStatus());
    EXPECT_FALSE(voice_GetHeadsetStatus());
    EXPECT_EQ(CHANNEL_IDLE, voice_GetCurrentChannel());
}

// Each row runs in a process of its own, so the manager starts clean.
namespace {
// Written as Sent() renders a message: id, then the two parameters. 1 opens the channel.
const char* const kHandset = "0x7000C 1 0";
const char* const kHandfree = "0x7000D 1 0";
const char* const kHeadset = "0x7000E 1 0";

// One key sequence with the messages and the final state it must lead to. The three flags are read
// after the last key, not after each one.
struct KeyRow {
    const char* name;
    bool call;
    std::vector<int> keys;
    std::vector<std::string> sent;  // channel messages after start-up
    CHANNEL_MODE channel;
    bool handset, handfree, headset;
};

// HandsFreeOffLifted, traced: off-hook sends nothing because the idle module already has the
// handset as its real channel, the first hands-free key sends 0x7000D, and the second goes back
// with 0x7000C. In HeadsetInIdle the real channel opens although the reported channel stays
// CHANNEL_IDLE, so messages and channel have to be checked separately.
const KeyRow kKeyRows[] = {
    {"OffHookInIdle", false, {VOICE_KEY_OFFHOOK}, {}, CHANNEL_HANDSET, true, false, false},
    {"HandsFreeInIdle", false, {VOICE_KEY_HANDFREE}, {kHandfree}, CHANNEL_HANDFREE, false, true, false},
    {"HandsFreeOffOnHook", false, {VOICE_KEY_HANDFREE, VOICE_KEY_HANDFREE}, {kHandfree}, CHANNEL_HANDFREE, false,
     false, false},
    {"HandsFreeOffLifted", false, {VOICE_KEY_OFFHOOK, VOICE_KEY_HANDFREE, VOICE_KEY_HANDFREE}, {kHandfree, kHandset},
     CHANNEL_HANDSET, true, false, false},
    {"HeadsetInIdle", false, {VOICE_KEY_HEADSET}, {kHeadset}, CHANNEL_IDLE, false, false, true},
    {"HeadsetDroppedInIdle", false, {VOICE_KEY_HEADSET, VOICE_KEY_HEADSET}, {kHeadset, kHandset}, CHANNEL_IDLE,
     false, false, false},
    {"HeadsetInACall", true, {VOICE_KEY_HEADSET}, {kHeadset}, CHANNEL_HEADSET, false, false, true},
    {"HeadsetDroppedInACall", true, {VOICE_KEY_HEADSET, VOICE_KEY_HEADSET}, {kHeadset, kHandfree}, CHANNEL_HANDFREE,
     false, true, false},
    {"HeadsetDroppedLifted", true, {VOICE_KEY_OFFHOOK, VOICE_KEY_HEADSET, VOICE_KEY_HEADSET}, {kHeadset, kHandset},
     CHANNEL_HANDSET, true, false, false},
    {"OnHookInHandsFree", true, {VOICE_KEY_OFFHOOK, VOICE_KEY_HANDFREE, VOICE_KEY_ONHOOK}, {kHandfree},
     CHANNEL_HANDFREE, false, true, false},
    {"EhsOpenedAndClosed", true, {VOICE_KEY_EHS_OPEN, VOICE_KEY_EHS_CLOSE}, {kHeadset}, CHANNEL_HEADSET, false, false,
     true},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyRow.
// Without it a failure would print the row's raw bytes.
void PrintTo(const KeyRow& r, std::ostream* os) { *os << r.name; }

class VoiceKeySequenceTest : public VoiceTest, public ::testing::WithParamInterface<KeyRow> {};
}  // namespace

TEST_P(VoiceKeySequenceTest, OpensTheRealChannels) {
    const KeyRow& r = GetParam();
    SetCall(r.call);
    // With 0 here a talking headset would refuse further keys, and rows such as
    // HeadsetDroppedInACall would stop after their first message.
    hostcfg::Set("HeadSetKeyInTalkSwitch", 1);
    uint64_t mark = Start();
    for (int key : r.keys) {
        // A mark for each key, beside the one for the whole sequence, ties the icon update to the
        // key that caused it.
        uint64_t keyMark = host::Mark();
        CHANNEL_MODE before = voice_GetCurrentChannel();
        EXPECT_EQ(1, voice_OnChannelKeyPress(key));
        // The icon follows every change of the channel.
        if (before != voice_GetCurrentChannel() || !Sent(keyMark, kChannelIds).empty()) {
            // A message alone also calls for an icon: HeadsetInIdle sends 0x7000E while the
            // channel stays idle. The second key of HandsFreeOffOnHook changes neither, so nothing
            // is asked of it.
            EXPECT_GT(CountSeen(kIcon, keyMark), 0) << std::hex << key;
        }
    }
    EXPECT_EQ(r.sent, Sent(mark, kChannelIds)) << Joined(Sent(mark, kChannelIds));
    EXPECT_EQ(r.channel, voice_GetCurrentChannel());
    EXPECT_EQ(r.handset, voice_GetHandsetStatus());
    EXPECT_EQ(r.handfree, voice_GetHandfreeStatus());
    EXPECT_EQ(r.headset, voice_GetHeadsetStatus());
}

// The row's name becomes the end of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, VoiceKeySequenceTest, ::testing::ValuesIn(kKeyRows),
                         [](const ::testing::TestParamInfo<KeyRow>& i) { return std::string(i.param.name); });

// The headset flag and the stored "LastHeadSet" are separate: the flag can go while the setting
// stays 1, and only the second headset key clears the setting.
TEST_F(VoiceChannelsTest, HeadsetInIdleIsRememberedUntilDropped) {
    hostcfg::Set("HeadsetPriorSwitch", 1);
    Start();
    CommonUnits_TurnOnStatusMgr();
    voice_OnChannelKeyPress(VOICE_KEY_HEADSET);
    EXPECT_EQ(1, configParser_GetConfigInt("LastHeadSet"));
    voice_ExitEchoTest();  // drops the headset flag without its icon
    uint64_t mark = host::Mark();
    // Going through hands-free first makes the real channel differ from the headset. Otherwise the
    // return to idle would have no change to send.
    voice_SwitchChannel(CHANNEL_HANDFREE);
    voice_SwitchChannel(CHANNEL_IDLE);
    // Prior switch and last headset both on: idle opens the headset again.
    EXPECT_EQ((std::vector<std::string>{"0x7000D 1 0", "0x7000E 1 0"}), Sent(mark, kChannelIds));
    EXPECT_TRUE(voice_GetHeadsetStatus());
    EXPECT_EQ(std::vector<int>{17}, cutest::TopStatusIds());
    uint64_t beforeDrop = host::Mark();
    voice_OnChannelKeyPress(VOICE_KEY_HEADSET);
    EXPECT_EQ(0, configParser_GetConfigInt("LastHeadSet"));
    EXPECT_FALSE(voice_GetHeadsetStatus());
    EXPECT_TRUE(cutest::TopStatusIds().empty());
    EXPECT_TRUE(Seen("notify 0x261 PHONESTATE_TOP_LIST_CHANGED *", beforeDrop));
}

TEST_F(VoiceChannelsTest, ChannelKeysAreIgnoredOnATalkingHeadsetUnlessAllowed) {
    SetCall(true);
    Start();
    voice_OnChannelKeyPress(VOICE_KEY_HEADSET);
    // Changed after Start(), so the module must read the switch at each key press and not keep a
    // copy from start-up.
    hostcfg::Set("HeadSetKeyInTalkSwitch", 0);
    uint64_t mark = host::Mark();
    for (int key : {VOICE_KEY_HANDFREE, VOICE_KEY_HEADSET, VOICE_KEY_OFFHOOK, VOICE_KEY_ONHOOK})
        EXPECT_EQ(0, voice_OnChannelKeyPress(key)) << std::hex << key;
    // No id filter here: a refused key may not send a mute or volume message either.
    EXPECT_EQ(0u, Sent(mark).size());
    EXPECT_EQ(CHANNEL_HEADSET, voice_GetCurrentChannel());
    hostcfg::Set("HeadSetKeyInTalkSwitch", 1);
    EXPECT_EQ(1, voice_OnChannelKeyPress(VOICE_KEY_HANDFREE));
    EXPECT_EQ(CHANNEL_HANDFREE, voice_GetCurrentChannel());
}

TEST_F(VoiceChannelsTest, TalkRuleAndGroupListening) {
    SetCall(true);
    Start();
    voice_SwitchChannel(CHANNEL_AUTO);
    EXPECT_EQ(CHANNEL_HANDFREE, voice_GetCurrentChannel()) << "on-hook, no headset";
    voice_OnChannelKeyPress(VOICE_KEY_OFFHOOK);
    voice_SwitchChannel(CHANNEL_TALK);
    EXPECT_EQ(CHANNEL_HANDSET, voice_GetCurrentChannel());

    uint64_t mark = host::Mark();
    // The same request toggles. The first opens the group with second parameter 0, the value for
    // the handset, and the second returns to the handset with 0x7000C.
    voice_SwitchChannel(CHANNEL_GROUP);
    voice_SwitchChannel(CHANNEL_GROUP);  // leaves it again
    EXPECT_EQ((std::vector<std::string>{"0x70011 1 0", "0x7000C 1 0"}), Sent(mark, kChannelIds));

    // Group listening needs the handset or the headset.
    voice_OnChannelKeyPress(VOICE_KEY_ONHOOK);
    // Leaves neither handset nor headset in use, which is the state in which a group is refused.
    voice_SwitchChannel(CHANNEL_HANDFREE);
    mark = host::Mark();
    voice_SwitchChannel(CHANNEL_GROUP);
    EXPECT_TRUE(Seen("log warning 4 \"*[VOICE] Invalid to open group!\"", mark));
    EXPECT_EQ(CHANNEL_HANDFREE, voice_GetCurrentChannel());
    EXPECT_EQ(0u, Sent(mark).size());
}

TEST_F(VoiceChannelsTest, BluetoothHeadsetTakesAndLeavesTheHeadsetChannel) {
    SetCall(true);
    Start();
    voice_OnChannelKeyPress(VOICE_KEY_HEADSET);
    uint64_t mark = host::Mark();
    // The first parameter is 1 for connected and 0 for gone. The post is only queued, so
    // RunUntilIdle() has to follow before anything is checked.
    host::Post("app_Dalmor", BLUETOOTH_HS_STATUS_CHANGED, 1, 0);
    host::RunUntilIdle();
    EXPECT_EQ((std::vector<std::string>{"0x70017 1 0"}), Sent(mark, kChannelIds));
    EXPECT_TRUE(voice_IsBluetoothMode());
    mark = host::Mark();
    host::Post("app_Dalmor", BLUETOOTH_HS_STATUS_CHANGED, 0, 0);
    host::RunUntilIdle();
    // The flag was set by the headset key, not by Bluetooth, yet the disconnect clears it. With
    // the handset resting, the call then falls to hands-free.
    EXPECT_FALSE(voice_GetHeadsetStatus());
    EXPECT_EQ(CHANNEL_HANDFREE, voice_GetCurrentChannel()) << "re-chosen by calls";
    EXPECT_EQ((std::vector<std::string>{"0x7000D 1 0"}), Sent(mark, kChannelIds));
}

namespace {
// A state before the ring or tone, an optional key during it, and what stopping it must send. A
// keyDuring of 0 means no key.
struct ResumeRow {
    const char* name;
    bool call;
    std::vector<int> keysBefore;
    bool tone;  // a tone in place of the ring
    int keyDuring;
    std::vector<std::string> sentAfterStop;
    CHANNEL_MODE channel;
};

// A key pressed meanwhile wins: it has already moved the channel, so stopping sends nothing and
// the handset stays. RingOverIdleDuringACall has no earlier channel to return to during a call and
// remains on CHANNEL_RING.
const ResumeRow kResumeRows[] = {
    {"RingInIdle", false, {}, false, 0, {kHandset}, CHANNEL_IDLE},
    {"RingOnTheHandsetOfACall", true, {VOICE_KEY_OFFHOOK}, false, 0, {kHandset}, CHANNEL_HANDSET},
    {"RingOverIdleDuringACall", true, {}, false, 0, {}, CHANNEL_RING},
    {"ChannelKeyDuringTheRing", true, {}, false, VOICE_KEY_OFFHOOK, {}, CHANNEL_HANDSET},
    {"ToneInIdle", false, {}, true, 0, {kHandset}, CHANNEL_IDLE},
    {"ToneDuringACall", true, {VOICE_KEY_OFFHOOK}, true, 0, {}, CHANNEL_HANDSET},
    {"ChannelKeyDuringTheTone", false, {}, true, VOICE_KEY_OFFHOOK, {}, CHANNEL_HANDSET},
};

void PrintTo(const ResumeRow& r, std::ostream* os) { *os << r.name; }

class VoiceResumeTest : public VoiceTest, public ::testing::WithParamInterface<ResumeRow> {};
}  // namespace

TEST_P(VoiceResumeTest, RestoresTheChannelBefore) {
    const ResumeRow& r = GetParam();
    SetCall(r.call);
    Start();
    for (int key : r.keysBefore) voice_OnChannelKeyPress(key);
    if (r.tone)
        voice_PlayTone(TONE_DIAL, 0, CHANNEL_AUTO, 1);
    else
        voice_PlayRing("/phone/resource/sysdata/sound/Ring1.wav");
    if (r.keyDuring) voice_OnChannelKeyPress(r.keyDuring);
    // Taken after the ring or tone has opened its own channel, so only what the stop sends is
    // compared.
    uint64_t mark = host::Mark();
    if (r.tone)
        voice_StopTone(TONE_NONE);
    else
        voice_StopRing();
    EXPECT_EQ(r.sentAfterStop, Sent(mark, kChannelIds)) << Joined(Sent(mark, kChannelIds));
    EXPECT_EQ(r.channel, voice_GetCurrentChannel());
}

INSTANTIATE_TEST_SUITE_P(Resume, VoiceResumeTest, ::testing::ValuesIn(kResumeRows),
                         [](const ::testing::TestParamInfo<ResumeRow>& i) { return std::string(i.param.name); });

// Since a second group request would leave the group, the restore must open it afresh. The one
// message has second parameter 0 because the handset is still lifted.
TEST_F(VoiceChannelsTest, GroupListeningBeforeARingComesBackFromTheCurrentState) {
    SetCall(true);
    Start();
    voice_OnChannelKeyPress(VOICE_KEY_OFFHOOK);
    voice_SwitchChannel(CHANNEL_GROUP);
    voice_PlayRing("/phone/resource/sysdata/sound/Ring1.wav");
    uint64_t mark = host::Mark();
    voice_StopRing();
    EXPECT_EQ((std::vector<std::string>{"0x70011 1 0"}), Sent(mark, kChannelIds));
    EXPECT_EQ(CHANNEL_GROUP, voice_GetCurrentChannel());
}
