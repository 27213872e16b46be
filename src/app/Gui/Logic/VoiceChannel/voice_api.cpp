/*
 * Gives the rest of the phone plain functions for the voice channel and passes them on to the
 * single CVoiceManager, which holds all the state. Timer, expansion-module and Bluetooth messages
 * are unpacked here into ordinary calls. Some talk and conference calls are checked first and
 * dropped with a warning when their media or call list is absent. The last functions have empty
 * bodies or a fixed result.
 */
#include "voice_api.h"

#include "VoiceManager.h"
#include "msgdefs/msgdefs.h"
#include "voice_log.h"

namespace {
CVoiceManager* VM() { return CVoiceManager::GetInstance(); }
}  // namespace

void voice_Init() { VM()->Init(); }

// wParam carries the timer id, which for the voice timers is the address of a member variable. 1
// reports that the manager claimed the timer.
int voice_ProcessTimer(msgObject& msg) { return VM()->OnTimer((UINT_PTR)msg.wParam) ? 1 : 0; }

// For both messages wParam is the port of the adapter. Other messages are ignored, and the result
// is 0 in every case.
int voice_OnRavoStatusChange(msgObject& msg) {
    if (msg.message == PHONE_MSG_EHS_INSERT)
        voice_EHSInsert((int)msg.wParam);
    else if (msg.message == PHONE_MSG_EHS_REMOVE)
        voice_EHSRemove((int)msg.wParam);
    return 0;
}

int voice_OnBTHSMSG(msgObject& msg) {
    // Only a wParam of 1 means connected; every other value counts as disconnected.
    VM()->SetBTHSStatus(msg.wParam == 1);
    return 0;
}

void voice_SwitchChannel(CHANNEL_MODE channel) { VM()->SwitchChannel(channel); }
CHANNEL_MODE voice_GetCurrentChannel() { return VM()->GetCurrentChannel(); }
bool voice_GetHandsetStatus() { return VM()->GetHandsetStatus(); }
bool voice_GetHandfreeStatus() { return VM()->GetHandfreeStatus(); }
bool voice_GetHeadsetStatus() { return VM()->GetHeadsetStatus(); }
bool voice_IsChannelKey(int key) { return CVoiceManager::IsChannelKey(key); }
// Also reached from EHSOutbox::Deliver for a direct headset key, by then outside the EHS mutex, so
// the manager can take that mutex again while it handles the key.
int voice_OnChannelKeyPress(int key) { return VM()->OnChannelKeyPress(key); }
bool voice_IsCallCenterMode() { return VM()->IsCallCenterMode(); }
bool voice_IsBluetoothMode() { return VM()->IsBluetoothMode(); }

void voice_PlayRing(const std::string& path) { VM()->PlayRing(path); }
void voice_PlayDefaultRing() { VM()->PlayDefaultRing(); }
void voice_StopRing() { VM()->StopRing(false); }
// Shares the manager's StopRing with voice_StopRing; the flag alone tells a menu preview from the
// ring of a call.
void voice_StopRingInMenu() { VM()->StopRing(true); }
bool voice_IsPlayingRing() { return VM()->IsPlayingRing(); }
bool voiceIsRingHeadset() { return VM()->IsRingHeadset(); }
void voice_PlayTone(TONE_TYPE tone, int durationMs, CHANNEL_MODE channel, int param) {
    VM()->PlayTone(tone, durationMs, channel, param);
}
// Takes the same path as voice_PlayTone with param fixed at 1, so voice_StopTone and
// voice_StopToneInTalk end it alike.
void voice_PlayToneInTalk(TONE_TYPE tone, int durationMs, CHANNEL_MODE channel) {
    VM()->PlayTone(tone, durationMs, channel, 1);
}
void voice_StopTone(TONE_TYPE tone) { VM()->StopTone(tone); }
void voice_StopToneInTalk(TONE_TYPE tone) { VM()->StopTone(tone); }
void voice_PlayDTMF(int key, bool force) { VM()->PlayDTMF(key, force); }
void voice_SendRemoteDTMF(int callId, int key, DTMF_DIR dir) { VM()->SendRemoteDTMF(callId, key, dir); }

void voice_StartTalk(int callId, void* param, bool b, int i) {
    // Stops a call without media here, before the manager can enter it among the running ones.
    if (!param) {
        VOICE_WARNING_LOG("[VOICE] StartTalk iCallID=%d without media\n", callId);
        return;
    }
    VM()->StartTalk(callId, param, b, i);
}
void voice_StopTalk(int callId) { VM()->StopTalk(callId); }
void voice_Hold(int callId) { VM()->Hold(callId); }
void voice_StartConf(int count, int* callIds, int i, bool b) {
    // A conference needs at least one call id, so a count of 0 is refused even with a valid array.
    if (count <= 0 || !callIds) {
        VOICE_WARNING_LOG("[VOICE] StartConf without calls (%d)\n", count);
        return;
    }
    VM()->StartConf(count, callIds, i, b);
}
// Applies the same test as voice_StartConf, so the manager gets a non-null list and a positive
// count from both.
void voice_StopConf(int count, int* callIds, int i) {
    if (count <= 0 || !callIds) {
        VOICE_WARNING_LOG("[VOICE] StopConf without calls (%d)\n", count);
        return;
    }
    VM()->StopConf(count, callIds, i);
}
void voice_SetMuteVoice(int callId, bool mute) { VM()->SetMuteVoice(callId, mute); }
bool voice_SetupNetwork(int callId, void* param) { return VM()->SetupNetwork(callId, param); }
// Here the media comes before the call id, the reverse of voice_StartTalk.
void voice_ResetTalk(void* param, int callId) {
    VOICE_INFO("[voice_ResetTalk] iCallID=%d\n", callId);
    if (!param) {
        VOICE_WARNING_LOG("[VOICE] ResetTalk iCallID=%d without media\n", callId);
        return;
    }
    VM()->ResetTalk(param, callId);
}
void voice_SetFarMute(int callId, void* param, bool farMute) {
    VOICE_INFO("[voice_SetFarMute] iCallID=%d bFarMute=%d\n", callId, farMute ? 1 : 0);
    VM()->SetFarMute(callId, param, farMute);
}
void voice_SetdownNetwork(int callId) { VM()->SetdownNetwork(callId); }

// VT_AUTO reads the volume of whatever is in use now; a type outside 0..9 gives 0.
int voice_GetVolume(VOLUME_TYPE type) { return VM()->GetVolume(type); }
// With save false the new loudness is sent but the stored one stays, so the next refresh from the
// configuration brings the old value back.
void voice_SetVolume(int volume, VOLUME_TYPE type, bool save) { VM()->SetVolume(volume, type, save); }

void voice_EHSInsert(int port) { VM()->EHSInsert(port); }
void voice_EHSRemove(int port) { VM()->EHSRemove(port); }
void voice_EHSOnKeyPressed() { VM()->EHSOnKeyPressed(); }
void voice_CloseEHS() { VM()->CloseEHS(); }
void voice_SwitchEHSStatus() { VM()->SwitchEHSStatus(); }
int voice_GetEHSIndex() { return VM()->GetEHSIndex(); }

void voice_EnterEchoTest() { VM()->EnterEchoTest(); }
void voice_RecordEchoTest() { VM()->RecordEchoTest(); }
void voice_PlayEchoTest() { VM()->PlayEchoTest(); }
void voice_ExitEchoTest() { VM()->ExitEchoTest(); }

int voice_PreviewVideo(int preview, chRect rect) { return VM()->PreviewVideo(preview, rect); }
int voice_ResizeVideoRect(int callId, void* rect) { return VM()->ResizeVideoRect(callId, rect); }
void voice_SetMuteVideo(int callId, bool mute) { VM()->SetMuteVideo(callId, mute); }
void voice_SetConfMode(bool on) { VM()->SetConfMode(on); }
void voice_ResendIFrame(int callId) { VM()->ResendIFrame(callId); }
void voice_PlayVideo(const std::string&) {}
void voice_PauseVideo() {}
void voice_StopVideo() {}
void voice_SetMute(MUTE_TYPE, int) {}
// Gives 0 for either kind, whatever was passed to voice_SetMute, because no mute value is kept
// here.
int voice_GetMute(MUTE_TYPE) { return 0; }
void voice_SetPSTNMode(bool) {}
void voice_SetPSTNBusy(bool) {}
