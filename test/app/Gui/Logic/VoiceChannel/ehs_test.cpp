// The EHS wireless headset: insert and remove by message, hook commands, ring
// pulses on the virtual clock and the headset's own button.
#include <string>
#include <vector>

#include "DssKey/dsskey_api.h"
#include "gui/app_hooks.h"
#include "host/device_state.h"
#include "host/clock.h"
#include "voice_test_support.h"

using host::testkit::EventMatch;
using host::testkit::Find;
using voicetest::VoiceTest;

namespace {

class VoiceEhsTest : public VoiceTest {
protected:
    // The expansion port's device with the key library on it: the hook
    // commands reach the device as EHS control (command 51).
    uint64_t Start() {
        host::device::AttachRavo({});
        dsskey_Init();
        return VoiceTest::Start();
    }
    void Insert(int port) {
        host::Post("app_Dalmor", PHONE_MSG_EHS_INSERT, RIR_WPARAM_OF(port), 0);
        host::RunUntilIdle();
    }
    void Remove(int port) {
        host::Post("app_Dalmor", PHONE_MSG_EHS_REMOVE, RIR_WPARAM_OF(port), 0);
        host::RunUntilIdle();
    }
};

EventMatch EhsControl() { return EventMatch::DeviceCalled("ravo_ioctl").Arg("nr", 51); }

// The EHS control commands on the device since the mark, as "port:op".
std::vector<std::string> Ctrl(uint64_t since) {
    std::vector<std::string> out;
    for (const host::Event& e : Find(EhsControl(), since)) out.push_back(e.Arg("module") + ":" + e.Arg("value"));
    return out;
}

size_t Pulses(uint64_t since) { return Find(EhsControl().Arg("value", 2), since).size(); }

}  // namespace

TEST_F(VoiceEhsTest, InsertCommandsTheHookThatFitsTheChannel) {
    Start();
    uint64_t mark = host::Mark();
    Insert(2);
    EXPECT_EQ(2, voice_GetEHSIndex());
    EXPECT_EQ((std::vector<std::string>{"2:1"}), Ctrl(mark)) << "idle on the handset: closed";

    // Idle on the headset: the next adapter replaces the first, opened.
    voice_OnChannelKeyPress(VOICE_KEY_HEADSET);
    mark = host::Mark();
    Insert(3);
    EXPECT_EQ(3, voice_GetEHSIndex());
    EXPECT_EQ((std::vector<std::string>{"3:0"}), Ctrl(mark));
    voice_SwitchEHSStatus();
    EXPECT_EQ((std::vector<std::string>{"3:0"}), Ctrl(mark)) << "already open";

    // Any port removes the one headset.
    Remove(7);
    EXPECT_EQ(-1, voice_GetEHSIndex());

    // A negative port makes no device call.
    mark = host::Mark();
    Insert(-1);
    voice_CloseEHS();
    EXPECT_EQ(0u, Ctrl(mark).size());

    // Before the GUI is ready only the recorded hook changes.
    Remove(0);
    g_bAfterInit = 0;
    mark = host::Mark();
    Insert(4);
    EXPECT_EQ(0u, Ctrl(mark).size());
}

TEST_F(VoiceEhsTest, RingPulsesEveryThreeSecondsUntilAnsweredAndStopWhenRemoved) {
    Start();
    Insert(1);
    uint64_t mark = host::Mark();
    CSingleSession* call = talktest::PutCall(1, ROUTINE_RINGING);  // it plays its ring
    ASSERT_TRUE(call);
    EXPECT_EQ(1u, Pulses(mark)) << "one pulse at once";
    host::Advance(2999);
    EXPECT_EQ(1u, Pulses(mark));
    host::Advance(1);
    EXPECT_EQ(2u, Pulses(mark));
    host::Advance(6000);
    EXPECT_EQ(4u, Pulses(mark));

    // Answered on the headset key: the ring stops, the hook is opened, and
    // 500 ms later the hook is commanded again to its recorded state.
    call->EnterRoutine(ROUTINE_TALKING, call->GetCallInfo(), nullptr, false);
    voice_StopRing();
    mark = host::Mark();
    voice_OnChannelKeyPress(VOICE_KEY_EHS_OPEN);
    host::Advance(500);
    EXPECT_EQ((std::vector<std::string>{"1:0", "1:0"}), Ctrl(mark));
    host::Advance(6000);
    EXPECT_EQ(0u, Pulses(mark));

    // A ring that is still pulsing ends with the headset's removal.
    talktest::EndAllCalls();
    ASSERT_TRUE(talktest::PutCall(2, ROUTINE_RINGING));
    mark = host::Mark();
    Remove(1);
    host::Advance(9000);
    EXPECT_EQ(0u, Pulses(mark));
    EXPECT_EQ(0u, Ctrl(mark).size());
}

TEST_F(VoiceEhsTest, TheHeadsetButtonTogglesTheHookAndPostsTheKey) {
    Start();
    Insert(0);
    uint64_t mark = host::Mark();
    voice_EHSOnKeyPressed();
    voice_EHSOnKeyPressed();
    auto keys = Find(EventMatch::PostedTo("app_Dalmor", PHONE_MSG_RAVO_KEY).L(0), mark);
    ASSERT_EQ(2u, keys.size()) << host::testkit::Transcript(mark);
    EXPECT_EQ((WPARAM)VOICE_KEY_EHS_OPEN, keys[0].w);
    EXPECT_EQ((WPARAM)VOICE_KEY_EHS_CLOSE, keys[1].w);
    host::RunUntilIdle();
    // Without a headset the button does nothing.
    voice_EHSRemove(0);
    mark = host::Mark();
    voice_EHSOnKeyPressed();
    EXPECT_TRUE(Find(EventMatch::PostedTo("app_Dalmor", PHONE_MSG_RAVO_KEY), mark).empty());
}
