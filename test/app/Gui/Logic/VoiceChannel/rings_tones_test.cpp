// Ring choice, ring state, tones on the virtual clock, key tones and DTMF codes.
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/gui_state.h"
#include "voice_test_support.h"

using host::testkit::CountSeen;
using host::testkit::EventMatch;
using host::testkit::Find;
using host::testkit::Seen;
using voicetest::Joined;
using voicetest::Sent;
using voicetest::VoiceTest;

namespace {

// Covers which file a ring request ends up playing, how the ring shares mute and channel with the
// rest of the module, and when tones, key tones and DTMF codes go out. Requests are checked by the
// messages posted to "vaServer" after a mark and by the module's own playing state. Tone lengths
// run on the virtual clock, so time passes only through host::Advance(). Config values and the top
// window are set directly, before the request that depends on them.
class VoiceRingTest : public VoiceTest {};

// Also the fallback: it plays when the configured value is empty or resolves to a path that is too
// long.
const char* const kBuiltIn = "/phone/resource/sysdata/sound/Ring1.wav";

// A start is first parameter 1 with the path attached. With the default mark of 0 it counts from
// the beginning of the record.
size_t RingStarts(const std::string& path, uint64_t since = 0) {
    return Find(EventMatch::PostedTo("vaServer", VPM_MSG_RING).W(1).L(1).ExtraText(path), since).size();
}
// Ignores the path, so a second ring started beside the expected one is noticed.
size_t AnyRingStarts(uint64_t since = 0) {
    return Find(EventMatch::PostedTo("vaServer", VPM_MSG_RING).W(1).L(1), since).size();
}

}  // namespace

TEST_F(VoiceRingTest, TheConfiguredRingIsResolvedByTheAliasRule) {
    // 94 characters. Behind the 21 of "/data/userdata/sound/" the path comes to 115, past the 99
    // the module accepts.
    const std::string longName = std::string(90, 'x') + ".wav";
    struct Row {
        std::string value;  // "CurrentRing"
        std::string plays;
    };
    // A bare file name gets the system sound folder in front, an absolute path stays as it is, and
    // a known prefix is replaced by its folder. "Default" and "common" without a colon pass
    // through unchanged.
    const Row rows[] = {
        {"Ring3.wav", "/phone/resource/sysdata/sound/Ring3.wav"},
        {"Default", "Default"},
        {"common", "common"},
        {"/data/userdata/sound/x.wav", "/data/userdata/sound/x.wav"},
        {"Resource:Ring2.wav", "/phone/resource/sysdata/sound/Ring2.wav"},
        {"Config:mine.wav", "/data/userdata/sound/mine.wav"},
        {"Default:soft.wav", "/phone/resource/sys-res/sound/soft.wav"},
        // An alias that climbs out of its folder is no ring file.
        {"Config:../../../config/system/system.ini", "Config:../../../config/system/system.ini"},
        // Resolved past the length the module takes: the built-in ring.
        {"Config:" + longName, kBuiltIn},
        {"", kBuiltIn},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        // Gives each row a fresh platform, so neither the ring setting nor the volume of the row
        // before can reach it.
        host::ResetPlatform();
        hostcfg::Set("CurrentRing", r.value);
        uint64_t mark = host::Mark();
        voice_PlayDefaultRing();
        EXPECT_EQ(1u, RingStarts(r.plays, mark)) << host::testkit::Transcript(mark);
        // Silenced by a ring volume of 0 and restarted by a later one: the same file.
        voice_SetVolume(0, VT_RING, false);
        EXPECT_EQ(1u, Find(EventMatch::PostedTo("vaServer", VPM_MSG_RING).W(0).L(0), mark).size());
        // Volume 0 sends a stop but keeps the ring state; that state is what lets a later volume
        // start the same file again.
        EXPECT_TRUE(voice_IsPlayingRing());
        voice_SetVolume(5, VT_RING, false);
        // Two because the mark is still the one from before the first start.
        EXPECT_EQ(2u, RingStarts(r.plays, mark));
        voice_StopRing();
    }
}

TEST_F(VoiceRingTest, AnOverLongPathPlaysTheConfiguredRingOnce) {
    Start();
    // 6 characters for the folder, 89 for the name and 4 for the ending: the longest path still
    // accepted.
    const std::string ok = "/data/" + std::string(89, 'a') + ".wav";  // 99 characters
    ASSERT_EQ(99u, ok.size());
    voice_PlayRing(ok);
    EXPECT_EQ(1u, RingStarts(ok));
    voice_StopRing();

    hostcfg::Set("CurrentRing", std::string("Ring5.wav"));
    uint64_t mark = host::Mark();
    // One character more, 100, is refused and the configured ring plays in its place.
    voice_PlayRing(ok + "b");
    EXPECT_EQ(1u, RingStarts("/phone/resource/sysdata/sound/Ring5.wav", mark));
    EXPECT_EQ(1u, AnyRingStarts(mark));
    voice_StopRing();

    // The configured ring is itself too long: the built-in ring, no hand back and forth.
    hostcfg::Set("CurrentRing", "/data/" + std::string(120, 'c') + ".wav");
    // The unary plus turns both lambdas into plain function pointers. Without it they have two
    // different types and the list would not compile.
    for (auto play : {+[] { voice_PlayDefaultRing(); }, +[] { voice_PlayRing("/data/" + std::string(200, 'd')); }}) {
        mark = host::Mark();
        play();
        EXPECT_EQ(1u, RingStarts(kBuiltIn, mark));
        EXPECT_EQ(1u, AnyRingStarts(mark));
        // The fallback may not run the start sequence twice, so the microphone is muted once only.
        EXPECT_EQ(1u, Find(EventMatch::PostedTo("vaServer", VPM_MSG_MUTE).W(-1).L(1), mark).size());
        voice_StopRing();
    }
    mark = host::Mark();
    // An empty path is dropped altogether and does not fall back to the configured ring.
    voice_PlayRing("");
    EXPECT_EQ(0u, Sent(mark).size());
    EXPECT_FALSE(voice_IsPlayingRing());
}

TEST_F(VoiceRingTest, RingStateMuteAndMenuStop) {
    Start();
    uint64_t mark = host::Mark();
    voice_PlayRing(kBuiltIn);
    voice_PlayRing(kBuiltIn);
    EXPECT_EQ(1u, AnyRingStarts(mark)) << "the same path is not restarted";
    EXPECT_EQ(1u, Find(EventMatch::PostedTo("vaServer", VPM_MSG_MUTE).W(-1).L(1), mark).size());
    EXPECT_EQ(CHANNEL_RING, voice_GetCurrentChannel());

    // Another path stops the first ring and restores its channel first.
    mark = host::Mark();
    voice_PlayRing("/data/userdata/sound/Other.wav");
    // The old ring is wound up completely before the new one begins: unmute, stop, handset
    // restored, then hands-free, mute and start. Were the order mixed, the unmute of the first
    // ring could cancel the mute of the second.
    EXPECT_EQ((std::vector<std::string>{"0x70002 -1 0", "0x70008 0 0", "0x7000C 1 0", "0x7000D 1 0", "0x70002 -1 1",
                                        "0x70008 1 1"}),
              Sent(mark, {VPM_MSG_MUTE, VPM_MSG_RING, VPM_MSG_HANDSET, VPM_MSG_HANDFREE}))
        << Joined(Sent(mark));

    // A menu cannot stop the ring of ringing calls.
    ASSERT_TRUE(talktest::PutCall(1, ROUTINE_RINGING));
    mark = host::Mark();
    // Refused because a call is ringing. voice_StopRing() below has no such condition and ends the
    // same ring.
    voice_StopRingInMenu();
    EXPECT_TRUE(voice_IsPlayingRing());
    EXPECT_EQ(0u, Sent(mark).size());
    voice_StopRing();
    EXPECT_FALSE(voice_IsPlayingRing());
    EXPECT_EQ(1u, Find(EventMatch::PostedTo("vaServer", VPM_MSG_RING).W(0).L(0), mark).size());

    // Call control muted the microphone itself: the ring leaves the mute alone.
    CTalklogicManager::GetInstance()->SetMuteStatus(true);
    // The mute was set before the ring, so neither its start nor its stop may post a mute message;
    // an unmute at the stop would open a microphone the user had closed.
    mark = host::Mark();
    voice_PlayRing(kBuiltIn);
    voice_StopRing();
    EXPECT_EQ(0u, Find(EventMatch::PostedTo("vaServer", VPM_MSG_MUTE), mark).size());
}

TEST_F(VoiceRingTest, IsRingFileChecksTheBinaryHeader) {
    // Builds a 36-byte header followed by 16 filler bytes. The fields are appended from memory, so
    // the result is a valid header on a little-endian host only. The rate is written twice because
    // one channel of one byte per sample makes the byte rate equal to the sample rate, 8000.
    auto wav = [](uint32_t riffSize, uint16_t format) {
        std::string h = "RIFF";
        h.append(reinterpret_cast<const char*>(&riffSize), 4);
        h += "WAVEfmt ";
        const uint32_t fmtSize = 18, rate = 8000;
        const uint16_t mono = 1, block = 1, bits = 8;
        h.append(reinterpret_cast<const char*>(&fmtSize), 4);
        h.append(reinterpret_cast<const char*>(&format), 2);
        h.append(reinterpret_cast<const char*>(&mono), 2);
        h.append(reinterpret_cast<const char*>(&rate), 4);
        h.append(reinterpret_cast<const char*>(&rate), 4);
        h.append(reinterpret_cast<const char*>(&block), 2);
        h.append(reinterpret_cast<const char*>(&bits), 2);
        return h + std::string(16, '\x7f');
    };
    // The stated size of 100 does not match the 52 bytes written, and the file is still accepted:
    // the check does not compare the size with the real length.
    WriteFile("/data/ring/ok.wav", wav(100, 7));
    // A reader that stops at line ends would break off inside the size field, before it reaches
    // the format.
    WriteFile("/data/ring/newline.wav", wav(0x0A0A, 7));  // size bytes hold 0x0A
    WriteFile("/data/ring/pcm.wav", wav(100, 1));
    WriteFile("/data/ring/short.wav", "RIFF");
    WriteFile("/data/ring/empty.wav", "");
    struct Row {
        const char* path;
        bool ring;
    };
    // Format 7 passes and format 1, PCM, does not, although the headers are otherwise alike.
    // Truncated, empty and missing files must give a plain false.
    const Row rows[] = {
        {kBuiltIn, true},
        {"/data/ring/ok.wav", true},
        {"/data/ring/newline.wav", true},
        {"/data/ring/pcm.wav", false},
        {"/data/ring/short.wav", false},
        {"/data/ring/empty.wav", false},
        {"/data/ring/missing.wav", false},
        {"/etc/passwd", false},
        {"/data/../../ring.wav", false},
    };
    for (const Row& r : rows) EXPECT_EQ(r.ring, CVoiceManager::IsRingFile(r.path)) << r.path;
    EXPECT_FALSE(CVoiceManager::IsRingFile(nullptr));
}

// ---- tones -------------------------------------------------------------------

class VoiceToneTest : public VoiceTest {};

TEST_F(VoiceToneTest, TheSameToneAgainChangesNothingOrOnlyMovesTheChannel) {
    Start();
    uint64_t mark = host::Mark();
    // Timeline: started at 0 for 1000 ms, repeated at 500, still playing at 999 and over at 1000.
    // Had the repeat restarted the timer, the tone would last until 1500.
    voice_PlayTone(TONE_BUSY, 1000, CHANNEL_AUTO, 1);
    host::Advance(500);
    voice_PlayTone(TONE_BUSY, 1000, CHANNEL_AUTO, 1);  // ignored: the timer is not re-armed
    host::Advance(499);
    EXPECT_TRUE(VM()->IsPlayingTone());
    host::Advance(1);
    EXPECT_FALSE(VM()->IsPlayingTone());
    EXPECT_EQ((std::vector<std::string>{"0x70007 20 1", "0x70007 0 0"}), Sent(mark, {VPM_MSG_TONE}));

    // On another channel: the channel moves and the timer restarts, but no second tone message.
    mark = host::Mark();
    voice_PlayTone(TONE_BUSY, 1000, CHANNEL_AUTO, 1);
    host::Advance(500);
    // Here the timer does start again at 500, so the tone ends at 1500. The tone message is not
    // repeated, since the tone itself never stopped.
    voice_PlayTone(TONE_BUSY, 1000, CHANNEL_HANDSET, 1);
    EXPECT_EQ(CHANNEL_HANDSET, voice_GetCurrentChannel());
    host::Advance(999);
    EXPECT_TRUE(VM()->IsPlayingTone());
    host::Advance(1);
    EXPECT_FALSE(VM()->IsPlayingTone());
    EXPECT_EQ((std::vector<std::string>{"0x70007 20 1", "0x70007 0 0"}), Sent(mark, {VPM_MSG_TONE}));

    // Another tone stops the first.
    mark = host::Mark();
    voice_PlayTone(TONE_BUSY, 0, CHANNEL_AUTO, 1);
    // A different tone is no repeat: the busy tone is stopped with its own message before the dial
    // tone starts.
    voice_PlayToneInTalk(TONE_DIAL, 0, CHANNEL_AUTO);
    voice_StopTone(TONE_BUSY);  // not the one playing
    EXPECT_TRUE(VM()->IsPlayingTone());
    voice_StopToneInTalk(TONE_DIAL);
    EXPECT_EQ((std::vector<std::string>{"0x70007 20 1", "0x70007 0 0", "0x70007 18 1", "0x70007 0 0"}),
              Sent(mark, {VPM_MSG_TONE}));
}

TEST_F(VoiceToneTest, AToneInIdleUsesTheHeadsetOrTheLoudspeaker) {
    Start();
    // In idle this opens the headset as the real channel while the reported channel stays idle.
    // The tone therefore moves only the reported channel and has nothing to send.
    voice_OnChannelKeyPress(VOICE_KEY_HEADSET);
    uint64_t mark = host::Mark();
    voice_PlayTone(TONE_DIAL, 0, CHANNEL_AUTO, 1);
    EXPECT_EQ(CHANNEL_HEADSET, voice_GetCurrentChannel());
    // TONE_NONE stops whatever is playing, while naming a particular tone stops that one only.
    voice_StopTone(TONE_NONE);
    EXPECT_EQ(CHANNEL_IDLE, voice_GetCurrentChannel());
    EXPECT_EQ(0u, Sent(mark, voicetest::kChannelIds).size()) << "the headset stays the real channel";
}

TEST_F(VoiceToneTest, KeyTonesFollowTheSettingTheRingAndTheScreen) {
    using host::gui::Window;
    // The conditions that together decide about a key tone, with the code that must go out. A code
    // of -1 expects no message at all.
    struct Row {
        const char* what;
        int soundOn;
        bool ring;
        ROUTINE_STATE call;  // ROUTINE_UNKNOWN: none
        Window top;
        int key;
        bool force;
        int code;  // key-tone code sent, -1 none
    };
    // The setting outranks everything: with 0 even a forced key is silent. On the idle screen a
    // digit needs force, but another key sounds with code 10. On the talk screen a digit sounds
    // while the call is dialing and not while it is talking, and the dialing call counts only if
    // the talk screen is on top.
    const Row rows[] = {
        {"no key tones at all", 0, false, ROUTINE_UNKNOWN, Window::Menu, '5', true, -1},
        {"digit on the idle screen", 1, false, ROUTINE_UNKNOWN, Window::Idle, '5', false, -1},
        {"digit on the idle screen, forced", 1, false, ROUTINE_UNKNOWN, Window::Idle, '5', true, 5},
        {"other key on the idle screen", 1, false, ROUTINE_UNKNOWN, Window::Idle, 0x1000004, false, 10},
        {"digit in a menu", 1, false, ROUTINE_UNKNOWN, Window::Menu, '#', false, 15},
        {"volume up", 1, false, ROUTINE_UNKNOWN, Window::Menu, VOICE_KEY_VOLUME_UP, false, -1},
        {"volume down", 1, false, ROUTINE_UNKNOWN, Window::Menu, VOICE_KEY_VOLUME_DOWN, false, -1},
        {"while the ring plays", 1, true, ROUTINE_UNKNOWN, Window::Menu, '1', false, -1},
        {"talk screen, a dial screen plays digits", 1, false, ROUTINE_DIALING, Window::Talk, '7', false, 7},
        {"talk screen, OK on an empty dial screen", 1, false, ROUTINE_DIALING, Window::Talk, 0x1000004, false,
         -1},
        {"talk screen, a talking call", 1, false, ROUTINE_TALKING, Window::Talk, '7', false, -1},
        {"dial screen, other screen on top", 1, false, ROUTINE_DIALING, Window::Menu, '7', false, -1},
    };
    Start();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        hostcfg::Set("VolumeButtonSoundOn", r.soundOn);
        // Removes the call of the row before, which would otherwise still be there for the rows
        // without one.
        talktest::EndAllCalls();
        if (r.call != ROUTINE_UNKNOWN) {
            ASSERT_TRUE(talktest::PutCall(1, r.call));
        }
        host::gui::state().top = r.top;
        if (r.ring) voice_PlayRing(kBuiltIn);
        // Taken after the ring and the call are in place, so the one thing left to observe is the
        // key.
        uint64_t mark = host::Mark();
        voice_PlayDTMF(r.key, r.force);
        std::vector<std::string> expect;
        if (r.code >= 0) expect.push_back("0x70006 0 " + std::to_string(r.code));
        EXPECT_EQ(expect, Sent(mark, {VPM_MSG_KEY_TONE}));
        // Ends the ring of the one row that plays it; left running, it would silence the rows
        // after it.
        voice_StopRing();
    }
    // A key tone stops a playing tone.
    host::gui::state().top = Window::Menu;
    SetCall(false);
    voice_PlayTone(TONE_DIAL, 0, CHANNEL_AUTO, 1);
    uint64_t mark = host::Mark();
    // Returns 0 because a digit is no channel key, yet the key tone is played on the way. The dial
    // tone is stopped first, so the two do not overlap.
    EXPECT_EQ(0, voice_OnChannelKeyPress('3'));
    EXPECT_EQ((std::vector<std::string>{"0x70007 0 0", "0x70006 0 3"}), Sent(mark, {VPM_MSG_TONE, VPM_MSG_KEY_TONE}));
}

TEST_F(VoiceToneTest, DtmfAndKeyToneCodes) {
    Start();
    hostcfg::Set("VolumeButtonSoundOn", 1);
    // With a menu on top the rules for the idle and talk screens do not interfere, and each key
    // reaches the code table.
    host::gui::state().top = host::gui::Window::Menu;
    struct Row {
        int key, dtmf, keyTone;
    };
    // A DTMF code is 64 plus the key-tone code: '5' gives 69 and 5, '#' gives 79 and 15. Keys
    // outside the sixteen part ways: DTMF sends 0 and the key tone 10. Letters are case-sensitive,
    // so 'a' counts as such a key while 'A' gives 74, and the message goes out in either case.
    const Row rows[] = {{'0', 64, 0}, {'5', 69, 5},  {'9', 73, 9},  {'A', 74, 10}, {'B', 75, 11}, {'C', 76, 12},
                        {'D', 77, 13}, {'*', 78, 14}, {'#', 79, 15}, {'a', 0, 10},  {'E', 0, 10},  {0x1000004, 0, 10}};
    for (const Row& r : rows) {
        uint64_t mark = host::Mark();
        voice_SendRemoteDTMF(9, r.key, DTMF_DIR_BOTH);
        voice_PlayDTMF(r.key, true);
        // The direction is no parameter of the message but four attached bytes, so it is matched
        // from memory.
        int32_t dir = DTMF_DIR_BOTH;
        EXPECT_EQ(1u, Find(EventMatch::PostedTo("vaServer", VPM_MSG_REMOTE_DTMF).W(9).L(r.dtmf).Extra(&dir, 4), mark)
                          .size())
            << std::hex << r.key;
        EXPECT_EQ(1u, Find(EventMatch::PostedTo("vaServer", VPM_MSG_KEY_TONE).W(0).L(r.keyTone), mark).size())
            << std::hex << r.key;
    }
}
