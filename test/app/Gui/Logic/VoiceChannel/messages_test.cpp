// The voice module's message catalogue, and what the GUI's readiness holds back.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gui/app_hooks.h"
#include "voice_test_support.h"

using host::testkit::EventMatch;
using host::testkit::Find;
using voicetest::Joined;
using voicetest::Sent;
using voicetest::VoiceTest;

namespace {

// Checks the messages posted to "vaServer" down to their parameters and attached bytes, and the
// cases in which none may go out. Requests enter through the handler or through the voice_
// functions, and the posted events are then searched from a mark. The handler remembers the real
// channel it last opened and the manager the media block of each call, so the order of requests
// inside a test matters.
class VoiceMessagesTest : public VoiceTest {};

// Takes a length so that zero bytes inside a struct or an int survive; a string built from the
// pointer alone would end at the first one.
std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

// The struct is compared byte for byte, so it is zeroed first; otherwise the space behind the
// short strings would hold leftover stack data. Callers must pass a codec name that fits its
// field, since strcpy does not check.
VOICE_PARAM Media(const char* codec) {
    VOICE_PARAM p;
    std::memset(&p, 0, sizeof p);
    std::strcpy(p.szLocalIP, "10.0.0.2");
    std::strcpy(p.szAudioEncodeCodec, codec);
    p.iAudioLocalPort = 11780;
    return p;
}

// The four bytes as they lie in memory, which is how the DTMF direction travels as extra data.
std::string Int32(int32_t v) { return Bytes(&v, sizeof v); }

}  // namespace

TEST_F(VoiceMessagesTest, EachRequestIsOneMessageWithItsExactBytes) {
    Start();
    CVPMMSGHandlerSIP* h = Handler();
    VOICE_PARAM media = Media("PCMU");
    // The block far mute is expected to send: the same media with only the send and receive mode
    // changed to 1.
    VOICE_PARAM farMuted = media;
    farMuted.iAudioSendRecvMode = 1;
    int ids[3] = {4, 9, 12};
    const std::string path = "/phone/resource/sysdata/sound/Ring1.wav";
    struct Row {
        const char* what;
        // The actions capture the locals above by reference, so those have to outlive the table.
        std::function<void()> act;
        UINT id;
        intptr_t w, l;
        bool hasExtra;
        std::string extra;
    };
    // Rows run in order against one handler, which drops a request for the channel already open.
    // That is why the handset row opens the headset first: the handset is already the real channel
    // after start-up. The tables' limits show in the values: volume 20 goes out as 15 and -3 as 0,
    // three conference ids make 12 bytes and two make 8, and a tone type the module does not know
    // goes out as -1.
    const Row rows[] = {
        {"start talk", [&] { h->StartTalk(7, &media, false, 0); }, VPM_MSG_TALK, 7, 1, true, Bytes(&media, sizeof media)},
        {"stop talk", [&] { h->StopTalk(7); }, VPM_MSG_TALK, 7, 0, false, ""},
        {"reset", [&] { h->ResetVPM(); }, VPM_MSG_TALK, -2, 0, false, ""},
        {"ring mute", [&] { h->SetMuteVoice(-1, true); }, VPM_MSG_MUTE, -1, 1, false, ""},
        {"unmute", [&] { h->SetMuteVoice(3, false); }, VPM_MSG_MUTE, 3, 0, false, ""},
        {"hold", [&] { h->SetCallHold(5); }, VPM_MSG_HOLD, 5, 1, false, ""},
        {"conference", [&] { h->StartConf(3, ids, -1, false); }, VPM_MSG_CONFERENCE, 3, 1, true, Bytes(ids, 12)},
        {"conference end", [&] { h->StopConf(2, ids, -1); }, VPM_MSG_CONFERENCE, 2, 0, true, Bytes(ids, 8)},
        {"remote DTMF", [&] { h->SendRemoteDTMF(6, '5', DTMF_DIR_REMOTE); }, VPM_MSG_REMOTE_DTMF, 6, 69, true, Int32(2)},
        {"local DTMF", [&] { h->SendRemoteDTMF(-1, '#', DTMF_DIR_LOCAL); }, VPM_MSG_REMOTE_DTMF, -1, 79, true, Int32(1)},
        {"key tone", [&] { h->PlayDTMF('*'); }, VPM_MSG_KEY_TONE, 0, 14, false, ""},
        {"tone", [&] { h->PlayTone(TONE_BUSY, 2); }, VPM_MSG_TONE, 20, 2, false, ""},
        {"unknown tone", [&] { h->PlayTone((TONE_TYPE)16, 1); }, VPM_MSG_TONE, -1, 1, false, ""},
        {"tone stop", [&] { h->StopTone(); }, VPM_MSG_TONE, 0, 0, false, ""},
        // The path goes with its terminating NUL.
        {"ring", [&] { h->PlayRing(path); }, VPM_MSG_RING, 1, 1, true, path + '\0'},
        {"ring stop", [&] { h->StopRing(); }, VPM_MSG_RING, 0, 0, false, ""},
        {"handset", [&] { h->OpenChannel(REAL_CHANNEL_HEADSET), h->OpenChannel(REAL_CHANNEL_HANDSET); },
         VPM_MSG_HANDSET, 1, 0, false, ""},
        {"hands-free", [&] { h->OpenChannel(REAL_CHANNEL_HANDFREE); }, VPM_MSG_HANDFREE, 1, 0, false, ""},
        {"headset", [&] { h->OpenChannel(REAL_CHANNEL_HEADSET); }, VPM_MSG_HEADSET, 1, 0, false, ""},
        {"group by headset", [&] { h->OpenChannel(REAL_CHANNEL_GROUP_HEADSET); }, VPM_MSG_GROUP, 1, 1, false, ""},
        {"group by handset", [&] { h->OpenChannel(REAL_CHANNEL_GROUP_HANDSET); }, VPM_MSG_GROUP, 1, 0, false, ""},
        {"two headsets", [&] { h->OpenChannel(REAL_CHANNEL_2HEADSET); }, VPM_MSG_GROUP, 1, 2, false, ""},
        {"channel 7", [&] { h->OpenChannel(REAL_CHANNEL_7); }, VPM_MSG_CHANNEL7, 1, 0, false, ""},
        {"open group", [&] { h->OpenGroup(GROUP_HEADSET); }, VPM_MSG_GROUP, 1, 1, false, ""},
        {"echo enter", [&] { voice_EnterEchoTest(); }, VPM_MSG_ECHO_TEST, 1, 0, false, ""},
        {"echo record", [&] { voice_RecordEchoTest(); }, VPM_MSG_ECHO_TEST, 2, 0, false, ""},
        {"echo play", [&] { voice_PlayEchoTest(); }, VPM_MSG_ECHO_TEST, 3, 0, false, ""},
        {"echo exit", [&] { voice_ExitEchoTest(); }, VPM_MSG_ECHO_TEST, 0, 0, false, ""},
        {"volume", [&] { h->SetVolumeToVPM(VT_RING, 20); }, VPM_MSG_VOLUME, 1, 15, false, ""},
        {"volume below", [&] { h->SetVolumeToVPM(VT_RING, -3); }, VPM_MSG_VOLUME, 1, 0, false, ""},
        {"network", [&] { h->SetupNetwork(8, &media); }, VPM_MSG_NETWORK_PARAM, 8, 1, true, Bytes(&media, sizeof media)},
        {"far mute", [&] { h->SetFarMute(8, &media, true); }, VPM_MSG_NETWORK_PARAM, 8, 1, true,
         Bytes(&farMuted, sizeof farMuted)},
        {"far unmute", [&] { h->SetFarMute(8, &media, false); }, VPM_MSG_NETWORK_PARAM, 8, 1, true,
         Bytes(&media, sizeof media)},
    };
    for (const Row& r : rows) {
        uint64_t mark = host::Mark();
        r.act();
        EventMatch m = EventMatch::PostedTo("vaServer", r.id).W(r.w).L(r.l);
        // No attached data and attached data of length zero are different expectations, hence a
        // flag and not a test for an empty string.
        if (r.hasExtra)
            m.Extra(r.extra);
        else
            m.NoExtra();
        // Counts only messages that match in full, so the extra headset message of the handset row
        // does no harm, while a request sent twice fails.
        EXPECT_EQ(1u, Find(m, mark).size()) << r.what << ": " << m.Describe() << "\n"
                                            << host::testkit::Transcript(mark);
    }
    // The caller's block goes unchanged: far mute works on a copy.
    EXPECT_EQ(0, media.iAudioSendRecvMode);
}

TEST_F(VoiceMessagesTest, ChannelRequestsSendOnlyChangesAndMuteAroundChannelEight) {
    uint64_t mark = Start();
    CVPMMSGHandlerSIP* h = Handler();
    // Opens hands-free and mutes it, two messages. The repeat sends none. Leaving for the handset
    // unmutes before the new channel opens, so the mute does not carry over, and the last repeat
    // is silent again.
    h->OpenChannel(REAL_CHANNEL_HANDFREE_MUTE);
    h->OpenChannel(REAL_CHANNEL_HANDFREE_MUTE);
    h->OpenChannel(REAL_CHANNEL_HANDSET);
    h->OpenChannel(REAL_CHANNEL_HANDSET);
    EXPECT_EQ((std::vector<std::string>{"0x7000D 1 0", "0x70002 1 1", "0x70002 1 0", "0x7000C 1 0"}), Sent(mark))
        << Joined(Sent(mark));
    // A Bluetooth headset takes the headset channel's message.
    mark = host::Mark();
    host::Post("app_Dalmor", BLUETOOTH_HS_STATUS_CHANGED, 1, 0);
    host::RunUntilIdle();
    h->OpenChannel(REAL_CHANNEL_HEADSET);
    EXPECT_EQ((std::vector<std::string>{"0x70017 1 0"}), Sent(mark)) << Joined(Sent(mark));
}

TEST_F(VoiceMessagesTest, NothingGoesOutBeforeTheGuiIsReadyAndNothingIsLost) {
    // Cleared before voice_Init(), so that what the start-up itself wants to send is held back as
    // well.
    g_bAfterInit = 0;
    uint64_t before = host::Mark();
    voice_Init();
    voice_PlayTone(TONE_DIAL, 0, CHANNEL_AUTO, 1);
    voice_StopTone(TONE_NONE);
    // The post reports failure, which lets a caller tell that the request did not go out.
    EXPECT_FALSE(Handler()->PostMSGToVPM(VPM_MSG_TONE, 0, 0));
    EXPECT_EQ(0u, Sent(before).size()) << Joined(Sent(before));
    EXPECT_EQ(CHANNEL_IDLE, voice_GetCurrentChannel());

    // Ready: the handset the idle channel chose, and its volume, go out now.
    g_bAfterInit = 1;
    // Idle was already the channel, so this is a repeated request. It must still send, which means
    // a held-back request may not be recorded as done.
    uint64_t mark = host::Mark();
    voice_SwitchChannel(CHANNEL_IDLE);
    EXPECT_EQ((std::vector<std::string>{"0x7000C 1 0", "0x70014 1 8"}), Sent(mark)) << Joined(Sent(mark));

    // Forgetting the channel sends the same request again.
    mark = host::Mark();
    // Sends nothing itself, as the list below holds one entry only. It clears the remembered
    // channel, so the next handset request counts as a change.
    Handler()->OpenChannel(REAL_CHANNEL_NONE);
    EXPECT_EQ(REAL_CHANNEL_NONE, Handler()->GetRealChannel());
    VM()->OpenRealChannel(REAL_CHANNEL_HANDSET);
    EXPECT_EQ((std::vector<std::string>{"0x7000C 1 0"}), Sent(mark, voicetest::kChannelIds));
}

TEST_F(VoiceMessagesTest, TalkMediaIsRecordedPerCallAndRefusedWithoutABlock) {
    Start();
    VOICE_PARAM first = Media("PCMU"), second = Media("G722");
    voice_StartTalk(3, &first, false, 0);
    voice_StartTalk(3, &second, false, 0);
    // Compares addresses: the manager keeps the caller's pointer, not a copy, so the block has to
    // live until the talk is stopped. The second start still posts its own message, as the count
    // of two shows.
    EXPECT_EQ(&first, VM()->CallMedia(3)) << "the first block stays recorded";
    EXPECT_EQ(2u, Find(EventMatch::PostedTo("vaServer", VPM_MSG_TALK).W(3).L(1)).size());
    voice_StopTalk(3);
    EXPECT_EQ(nullptr, VM()->CallMedia(3));

    uint64_t mark = host::Mark();
    int ids[2] = {1, 2};
    // Each call below breaks one precondition: no media block, a conference of 0 or -1 members, no
    // id array, or a negative call id. All must return without a message.
    voice_StartTalk(4, nullptr, false, 0);
    voice_ResetTalk(nullptr, 4);
    voice_StartConf(0, ids, -1, false);
    voice_StopConf(-1, ids, -1);
    voice_StartConf(2, nullptr, -1, false);
    voice_SetFarMute(-1, &first, true);
    voice_SetFarMute(4, nullptr, true);
    EXPECT_FALSE(voice_SetupNetwork(4, nullptr));
    EXPECT_EQ(0u, Sent(mark).size()) << Joined(Sent(mark));
    // Call 4 must not be left behind with an empty record, nor may the refused far mute touch the
    // local voice mute.
    EXPECT_EQ(0u, VM()->CallMediaCount());
    EXPECT_EQ(0, voice_GetMute(MUTE_VOICE));
}

TEST_F(VoiceMessagesTest, PreviewVideoIsTakenOnlyToSwitchOffDuringACall) {
    Start();
    // The arguments are edges, not sizes: 640 - 160 gives the width 480 and 400 - 32 the height
    // 368.
    chRect rect(160, 32, 640, 400);
    EXPECT_EQ(480, rect.Width());
    EXPECT_EQ(368, rect.Height());
    VOICE_PARAM media = Media("PCMU");
    voice_StartTalk(1, &media, false, 0);
    uint64_t mark = host::Mark();
    // Switching on returns 0 without the warning, and switching off gets as far as logging it.
    // Both checks share one mark, so the negative one has to come first.
    EXPECT_EQ(0, voice_PreviewVideo(1, rect));
    EXPECT_FALSE(host::testkit::Seen("log warning 4 \"*[VOICE] PreviewVideo can not used for SIP Phone!\"", mark));
    voice_PreviewVideo(0, rect);
    EXPECT_TRUE(host::testkit::Seen("log warning 4 \"*[VOICE] PreviewVideo can not used for SIP Phone!\"", mark));
}
