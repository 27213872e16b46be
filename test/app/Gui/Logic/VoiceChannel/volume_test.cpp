// Volumes: storage per kind, the current kind, and repeats not re-sent.
#include <string>
#include <vector>

#include "VolumeManager.h"
#include "config/config_parser.h"
#include "voice_test_support.h"

using host::testkit::CountSeen;
using voicetest::Joined;
using voicetest::Sent;
using voicetest::VoiceTest;

namespace {
class VoiceVolumeTest : public VoiceTest {};
}  // namespace

TEST_F(VoiceVolumeTest, EachKindIsStoredUnderItsOwnKeyAndClamped) {
    Start();
    for (int type = VT_RING; type <= VT_GROUP; ++type) {
        SCOPED_TRACE(type);
        const char* key = CVolumeManager::KeyOf((VOLUME_TYPE)type);
        EXPECT_EQ(8, voice_GetVolume((VOLUME_TYPE)type)) << "never provisioned: the middle";
        uint64_t mark = host::Mark();
        voice_SetVolume(type, (VOLUME_TYPE)type, true);
        EXPECT_EQ(type, configParser_GetConfigInt(key));
        EXPECT_EQ((std::vector<std::string>{"0x70014 1 " + std::to_string(type)}), Sent(mark, {VPM_MSG_VOLUME}));
        // Without save: sent, not stored.
        mark = host::Mark();
        voice_SetVolume(12, (VOLUME_TYPE)type, false);
        EXPECT_EQ(type, voice_GetVolume((VOLUME_TYPE)type));
        EXPECT_EQ((std::vector<std::string>{"0x70014 1 12"}), Sent(mark, {VPM_MSG_VOLUME}));
    }
    uint64_t mark = host::Mark();
    voice_SetVolume(20, VT_TALK_HANDSET, true);
    voice_SetVolume(-4, VT_TALK_HANDFREE, true);
    EXPECT_EQ(15, configParser_GetConfigInt("VolumeTalkOutputHandset"));
    EXPECT_EQ(0, configParser_GetConfigInt("VolumeTalkOutputHandfree"));
    EXPECT_EQ((std::vector<std::string>{"0x70014 1 15", "0x70014 1 0"}), Sent(mark, {VPM_MSG_VOLUME}));

    // An unknown kind is refused: nothing stored, nothing sent, read as 0.
    mark = host::Mark();
    voice_SetVolume(5, (VOLUME_TYPE)10, true);
    voice_SetVolume(5, (VOLUME_TYPE)-1, true);
    EXPECT_EQ(0u, Sent(mark).size()) << Joined(Sent(mark));
    EXPECT_EQ(0, CountSeen("config *", mark));
    EXPECT_EQ(0, voice_GetVolume((VOLUME_TYPE)10));
}

TEST_F(VoiceVolumeTest, RepeatsAreNotResentExceptTheHeadsetKinds) {
    Start();
    struct Row {
        VOLUME_TYPE type;
        size_t sent;  // of two equal requests
    };
    const Row rows[] = {{VT_TALK_HANDSET, 1}, {VT_TALK_HEADSET, 2}, {VT_TONE_HANDFREE, 1},
                        {VT_TONE_HEADSET, 2}, {VT_GROUP, 1},         {VT_RING, 1}};
    for (const Row& r : rows) {
        uint64_t mark = host::Mark();
        voice_SetVolume(11, r.type, false);
        voice_SetVolume(11, r.type, false);
        EXPECT_EQ(r.sent, Sent(mark, {VPM_MSG_VOLUME}).size()) << r.type;
    }
}

TEST_F(VoiceVolumeTest, TheCurrentKindFollowsChannelAndCalls) {
    Start();
    // Distinct stored volumes tell the kinds apart.
    for (int type = VT_RING; type <= VT_GROUP; ++type)
        hostcfg::Set(CVolumeManager::KeyOf((VOLUME_TYPE)type), type);
    EXPECT_EQ(VT_TONE_HANDSET, voice_GetVolume(VT_AUTO)) << "idle";
    voice_PlayTone(TONE_DIAL, 0, CHANNEL_IDLE, 1);
    EXPECT_EQ(VT_TONE_HANDFREE, voice_GetVolume(VT_AUTO)) << "idle with a tone";
    voice_StopTone(TONE_NONE);

    // A call that ended shows its end screen: off hook, the tone's volume.
    ASSERT_TRUE(talktest::PutCall(1, ROUTINE_FINISHED));
    voice_OnChannelKeyPress(VOICE_KEY_OFFHOOK);
    EXPECT_EQ(VT_TONE_HANDSET, voice_GetVolume(VT_AUTO));
    ASSERT_TRUE(talktest::PutCall(2));
    EXPECT_EQ(VT_TALK_HANDSET, voice_GetVolume(VT_AUTO));
    voice_SwitchChannel(CHANNEL_GROUP);
    EXPECT_EQ(VT_GROUP, voice_GetVolume(VT_AUTO));
    voice_OnChannelKeyPress(VOICE_KEY_HEADSET);
    EXPECT_EQ(VT_TALK_HEADSET, voice_GetVolume(VT_AUTO));

    // Every call rings and the ring plays: the ring volume, whatever the channel.
    talktest::EndAllCalls();
    uint64_t mark = host::Mark();
    ASSERT_TRUE(talktest::PutCall(3, ROUTINE_RINGING));  // it plays its ring
    EXPECT_EQ(VT_RING, voice_GetVolume(VT_AUTO));
    // The ring channel's own volume goes first; the ring's is the one left.
    std::vector<std::string> volumes = Sent(mark, {VPM_MSG_VOLUME});
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ("0x70014 1 1", volumes.back()) << Joined(volumes);

    // Talk media applies the talk volume.
    talktest::EndAllCalls();
    voice_OnChannelKeyPress(VOICE_KEY_HANDFREE);
    VOICE_PARAM media = {};
    mark = host::Mark();
    voice_StartTalk(2, &media, false, 0);
    EXPECT_EQ((std::vector<std::string>{"0x70014 1 3"}), Sent(mark, {VPM_MSG_VOLUME})) << host::testkit::Transcript(mark);
}
