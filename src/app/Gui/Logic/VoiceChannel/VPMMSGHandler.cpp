/*
 * Turns voice requests from the GUI into messages for the "vaServer" thread: channel, tone, ring,
 * talk, conference, mute and volume. They go through PostMSGToVPM or, with a data block,
 * PostMSGToVPMEx, and both drop the request until g_bAfterInit is 1. The object remembers the open
 * channel and whether a ring was started, so that repeated opens and needless ring stops post
 * nothing. In-talk tones go to CVoiceManager instead, and the video, SetMute and conference-mode
 * calls only log a warning.
 */
#include "VPMMSGHandler.h"

#include <cstdint>
#include <cstring>

#include "VoiceManager.h"
#include "gui/app_hooks.h"
#include "msgdefs/msgdefs.h"
#include "rir/rir_msg.h"
#include "voice_log.h"

namespace {
// Looked up by name for each post, so no thread pointer is kept between messages.
RIR_MsgQueueHelper::chThreadBase* Module() { return msgGetThreadByName("vaServer"); }
}  // namespace

// False means dropped or not posted; OpenChannel relies on this answer to decide whether to
// remember the channel.
bool CVPMMSGHandlerSIP::PostMSGToVPM(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (g_bAfterInit != 1) return false;
    VOICE_INFO("PostMSGToVPM: Post Msg[%x] to VPM[%d][%d]!\n", msg, (int)wParam, (int)lParam);
    return msgPostMsgToThread(Module(), msg, wParam, lParam);
}

bool CVPMMSGHandlerSIP::PostMSGToVPMEx(UINT msg, WPARAM wParam, LPARAM lParam, int size, const void* data) {
    if (g_bAfterInit != 1) return false;
    VOICE_INFO("PostMSGToVPMEx: Post Msg[%x] to VPM[%d][%d]!\n", msg, (int)wParam, (int)lParam);
    return msgPostMsgToThreadEx(Module(), msg, wParam, lParam, size, data);
}

void CVPMMSGHandlerSIP::OpenChannel(REAL_CHANNEL real) {
    if (m_eRealChannel == real) return;
    // Undoes the mute that opening this channel set, before the next channel is requested;
    // otherwise call 1 would stay muted on it.
    if (m_eRealChannel == REAL_CHANNEL_HANDFREE_MUTE) SetMuteVoice(1, false);
    bool sent = false;
    switch (real) {
    case REAL_CHANNEL_HANDSET:
        sent = PostMSGToVPM(VPM_MSG_HANDSET, 1, 0);
        break;
    case REAL_CHANNEL_HEADSET:
        sent = PostMSGToVPM(CVoiceManager::GetInstance()->GetBTHSStatus() ? VPM_MSG_BT_HEADSET : VPM_MSG_HEADSET, 1, 0);
        break;
    case REAL_CHANNEL_HANDFREE:
        sent = PostMSGToVPM(VPM_MSG_HANDFREE, 1, 0);
        break;
    case REAL_CHANNEL_GROUP_HEADSET:
        // The last argument tells the group variants apart: 0 is handset, 1 headset and 2 two
        // headsets.
        sent = PostMSGToVPM(VPM_MSG_GROUP, 1, 1);
        break;
    case REAL_CHANNEL_GROUP_HANDSET:
        sent = PostMSGToVPM(VPM_MSG_GROUP, 1, 0);
        break;
    case REAL_CHANNEL_2HEADSET:
        sent = PostMSGToVPM(VPM_MSG_GROUP, 1, 2);
        break;
    case REAL_CHANNEL_7:
        sent = PostMSGToVPM(VPM_MSG_CHANNEL7, 1, 0);
        break;
    case REAL_CHANNEL_HANDFREE_MUTE:
        // Same message as the plain hands-free channel; only the mute that follows makes the
        // difference.
        sent = PostMSGToVPM(VPM_MSG_HANDFREE, 1, 0);
        SetMuteVoice(1, true);
        break;
    default:
        break;
    }
    // A request dropped before the GUI was ready is not remembered, so that
    // the same request goes out later; 0 (or nonsense) forgets the channel.
    if (sent)
        m_eRealChannel = real;
    else if (real == REAL_CHANNEL_NONE || real > REAL_CHANNEL_HANDFREE_MUTE)
        m_eRealChannel = REAL_CHANNEL_NONE;
}

void CVPMMSGHandlerSIP::OpenGroup(GROUP_TYPE type) {
    if (type == GROUP_HANDSET)
        PostMSGToVPM(VPM_MSG_GROUP, 1, 0);
    else if (type == GROUP_HEADSET)
        PostMSGToVPM(VPM_MSG_GROUP, 1, 1);
}

// The tone value is the index into the table, so the order of the entries must follow TONE_TYPE:
// tone 2 gives 80. Values outside the 16 entries give -1.
int CVPMMSGHandlerSIP::MapToneType(TONE_TYPE tone) {
    static const int kIds[] = {18, 32, 80, 20, 40, 41, 42, 43, 38, 38, 82, 38, 38, 19, 46, 40};
    return tone >= 0 && tone < (int)(sizeof kIds / sizeof kIds[0]) ? kIds[tone] : -1;
}

// Code for the locally played key tone. 'A' has no case of its own and gets 10 from the default,
// as does any unknown key.
int CVPMMSGHandlerSIP::MapKeyToneCode(int key) {
    if (key >= '0' && key <= '9') return key - '0';
    switch (key) {
    case 'B': return 11;
    case 'C': return 12;
    case 'D': return 13;
    case '*': return 14;
    case '#': return 15;
    default: return 10;
    }
}

// Code for the digit sent to the far end, a different numbering from MapKeyToneCode: '5' gives 64
// + 5 = 69 and 'C' gives 74 + 2 = 76. Unknown keys, lower-case letters included, give 0.
int CVPMMSGHandlerSIP::MapDTMFCode(int key) {
    if (key >= '0' && key <= '9') return 64 + key - '0';
    if (key >= 'A' && key <= 'D') return 74 + key - 'A';
    if (key == '*') return 78;
    if (key == '#') return 79;
    return 0;
}

void CVPMMSGHandlerSIP::PlayTone(TONE_TYPE tone, int param) {
    VOICE_INFO("CVPMMSGHandlerSIP::PlayTone(%d)\n", (int)tone);
    PostMSGToVPM(VPM_MSG_TONE, RIR_WPARAM_OF(MapToneType(tone)), param);
}

// Shares the message with PlayTone; a first argument of 0 means stop, which is why no tone in the
// table maps to 0.
void CVPMMSGHandlerSIP::StopTone() { PostMSGToVPM(VPM_MSG_TONE, 0, 0); }

void CVPMMSGHandlerSIP::PlayToneInTalk(TONE_TYPE tone, int durationMs, CHANNEL_MODE channel) {
    CVoiceManager::GetInstance()->PlayTone(tone, durationMs, channel, 1);
}

void CVPMMSGHandlerSIP::StopToneInTalk(TONE_TYPE tone) { CVoiceManager::GetInstance()->StopTone(tone); }

void CVPMMSGHandlerSIP::PlayRing(const std::string& path) {
    if (path.empty()) return;
    m_bRealPlayRing = true;
    // The size counts the ending zero, so the receiver gets a complete C string: "a.wav" is sent
    // as 6 bytes.
    PostMSGToVPMEx(VPM_MSG_RING, 1, 1, (int)path.size() + 1, path.c_str());
}

// Posts only after a PlayRing, and once per start: the flag is cleared first, so a second stop
// does nothing.
void CVPMMSGHandlerSIP::StopRing() {
    if (!m_bRealPlayRing) return;
    m_bRealPlayRing = false;
    PostMSGToVPM(VPM_MSG_RING, 0, 0);
}

void CVPMMSGHandlerSIP::PlayDTMF(int key) { PostMSGToVPM(VPM_MSG_KEY_TONE, 0, MapKeyToneCode(key)); }

void CVPMMSGHandlerSIP::SendRemoteDTMF(int callId, int key, DTMF_DIR dir) {
    // The direction is copied into a fixed 32-bit integer, so the data block is 4 bytes whatever
    // size the enum has.
    int32_t d = dir;
    PostMSGToVPMEx(VPM_MSG_REMOTE_DTMF, RIR_WPARAM_OF(callId), MapDTMFCode(key), sizeof d, &d);
}

// The untyped param must point to a whole VOICE_PARAM, since that many bytes are posted. The last
// two arguments are ignored.
void CVPMMSGHandlerSIP::StartTalk(int callId, void* param, bool, int) {
    PostMSGToVPMEx(VPM_MSG_TALK, RIR_WPARAM_OF(callId), 1, sizeof(VOICE_PARAM), param);
}

void CVPMMSGHandlerSIP::StopTalk(int callId) { PostMSGToVPM(VPM_MSG_TALK, RIR_WPARAM_OF(callId), 0); }

void CVPMMSGHandlerSIP::SetCallHold(int callId) { PostMSGToVPM(VPM_MSG_HOLD, RIR_WPARAM_OF(callId), 1); }

// callIds must hold at least count entries of 32 bits: 3 calls make a block of 12 bytes. StopConf
// sends the same block with 0 in place of 1.
void CVPMMSGHandlerSIP::StartConf(int count, int* callIds, int, bool) {
    PostMSGToVPMEx(VPM_MSG_CONFERENCE, RIR_WPARAM_OF(count), 1, count * (int)sizeof(int32_t), callIds);
}

void CVPMMSGHandlerSIP::StopConf(int count, int* callIds, int) {
    PostMSGToVPMEx(VPM_MSG_CONFERENCE, RIR_WPARAM_OF(count), 0, count * (int)sizeof(int32_t), callIds);
}

void CVPMMSGHandlerSIP::SetConfMode(bool, chRect) { VOICE_WARN("[VOICE] SetConfMode can not used for SIP Phone!"); }

void CVPMMSGHandlerSIP::SetMuteVoice(int callId, bool mute) {
    PostMSGToVPM(VPM_MSG_MUTE, RIR_WPARAM_OF(callId), mute ? 1 : 0);
}

void CVPMMSGHandlerSIP::SetMuteVideo(int, bool) { VOICE_WARN("[VOICE] SetMuteVideo can not used for SIP Phone!"); }

void CVPMMSGHandlerSIP::SetMute(MUTE_TYPE, int) { VOICE_WARN("[VOICE] SetMute can not used for SIP Phone!"); }

// True says only that param was given; the result of the post is not passed on.
bool CVPMMSGHandlerSIP::SetupNetwork(int callId, VOICE_PARAM* param) {
    if (!param) return false;
    PostMSGToVPMEx(VPM_MSG_NETWORK_PARAM, RIR_WPARAM_OF(callId), 1, sizeof(VOICE_PARAM), param);
    return true;
}

void CVPMMSGHandlerSIP::SetdownNetwork(int) {}

int CVPMMSGHandlerSIP::ResizeVideoRect(int, void*) {
    VOICE_WARN("[VOICE] ResizeVideoRect can not used for SIP Phone!");
    return 0;
}

int CVPMMSGHandlerSIP::PreviewVideo(bool, chRect) {
    VOICE_WARN("[VOICE] PreviewVideo can not used for SIP Phone!");
    return 0;
}

void CVPMMSGHandlerSIP::ResendIFrame(int) { VOICE_WARN("[VOICE] ResendIFrame can not used for SIP Phone!"); }

// The four echo-test calls share one message, and its first argument selects the step: 1 enter, 0
// exit, 2 record, 3 play.
void CVPMMSGHandlerSIP::EnterEchoTest() { PostMSGToVPM(VPM_MSG_ECHO_TEST, 1, 0); }
void CVPMMSGHandlerSIP::ExitEchoTest() { PostMSGToVPM(VPM_MSG_ECHO_TEST, 0, 0); }
void CVPMMSGHandlerSIP::RecordEchoTest() { PostMSGToVPM(VPM_MSG_ECHO_TEST, 2, 0); }
void CVPMMSGHandlerSIP::PlayEchoTest() { PostMSGToVPM(VPM_MSG_ECHO_TEST, 3, 0); }

// Uses the stop-talk message with -2 in place of a call id.
void CVPMMSGHandlerSIP::ResetVPM() { PostMSGToVPM(VPM_MSG_TALK, RIR_WPARAM_OF(-2), 0); }

void CVPMMSGHandlerSIP::ValidVolumeToVPM(int& volume) {
    if (volume < 0) volume = 0;
    if (volume > 15) volume = 15;
}

// The level is shifted by how far the type's middle volume lies from 8, then clamped to 0..15.
// With a middle of 10, level 7 becomes 9 and level 15 becomes 17, sent as 15.
bool CVPMMSGHandlerSIP::SetVolumeToVPM(VOLUME_TYPE type, int volume) {
    volume += GetSpkMidVolume(type) - 8;
    ValidVolumeToVPM(volume);
    return PostMSGToVPM(VPM_MSG_VOLUME, 1, volume);
}

void CVPMMSGHandlerSIP::SetFarMute(int callId, VOICE_PARAM* param, bool farMute) {
    if (callId == -1 || !param) return;
    // The mode is changed in a copy, so the caller's parameters keep their own value and a later
    // call with farMute false sends them as they were.
    VOICE_PARAM copy;
    std::memcpy(&copy, param, sizeof copy);
    if (farMute) copy.iAudioSendRecvMode = 1;
    PostMSGToVPMEx(VPM_MSG_NETWORK_PARAM, RIR_WPARAM_OF(callId), 1, sizeof copy, &copy);
}
