// The voice channel: audio paths, rings, tones, key tones, DTMF, talk media
// and volumes, through the voice processing module "vaServer". Every entry
// point is for "app_Dalmor", except voice_EHSOnKeyPressed and
// voice_GetEHSIndex, which the expansion-module key-scan thread also calls.
#pragma once

#include <string>

#include "rir/rir_msg.h"
#include "rir/rir_types.h"

// The logical channel.
enum CHANNEL_MODE {
    CHANNEL_AUTO = 0,  // the talk channel when a call exists, else idle
    CHANNEL_IDLE = 1,
    CHANNEL_RING = 2,
    CHANNEL_NULL = 3,
    CHANNEL_HANDSET = 4,
    CHANNEL_HANDFREE = 5,
    CHANNEL_HEADSET = 6,
    CHANNEL_GROUP = 7,  // loudspeaker together with handset or headset
    CHANNEL_TALK = 8,   // chosen from ring, headset and hook state
    CHANNEL_2HEADSET = 9,
    CHANNEL_HANDFREE_MUTE = 10,
    CHANNEL_HANDFREE_7 = 11,
};

// What is asked of the module.
enum REAL_CHANNEL {
    REAL_CHANNEL_NONE = 0,
    REAL_CHANNEL_HANDSET = 1,
    REAL_CHANNEL_HEADSET = 2,
    REAL_CHANNEL_HANDFREE = 3,
    REAL_CHANNEL_GROUP_HEADSET = 4,
    REAL_CHANNEL_GROUP_HANDSET = 5,
    REAL_CHANNEL_2HEADSET = 6,
    REAL_CHANNEL_7 = 7,
    REAL_CHANNEL_HANDFREE_MUTE = 8,
};

enum TONE_TYPE {
    TONE_NONE = -1,
    TONE_DIAL = 0,
    TONE_RINGBACK = 1,
    TONE_TALK_WARNING = 2,  // intercom and auto-answer warning
    TONE_BUSY = 3,
    TONE_XML_BEEP = 4,
    TONE_PAGING = 5,
    TONE_6 = 6,
    TONE_7 = 7,
    TONE_8 = 8,
    TONE_VOICE_MAIL = 9,
    TONE_TEXT_MESSAGE = 10,  // text message and pickup alert
    TONE_TRANSFER_FAILED = 11,
    TONE_PARK_HOLD = 12,
    TONE_PARTITION_DIAL = 13,
    TONE_RINGBACK2 = 14,
    TONE_15 = 15,
};

enum VOLUME_TYPE {
    VT_AUTO = 0,  // the current type, from channel and call state
    VT_RING = 1,
    VT_COLOR_RINGBACK = 2,
    VT_TALK_HANDFREE = 3,
    VT_TALK_HANDSET = 4,
    VT_TALK_HEADSET = 5,
    VT_TONE_HANDFREE = 6,
    VT_TONE_HANDSET = 7,
    VT_TONE_HEADSET = 8,
    VT_GROUP = 9,
};

enum DTMF_DIR {
    DTMF_DIR_LOCAL = 1,   // local tone only
    DTMF_DIR_REMOTE = 2,  // in-band to the far end
    DTMF_DIR_BOTH = 3,
};

enum GROUP_TYPE {
    GROUP_HANDSET = 0,
    GROUP_HEADSET = 1,
};

enum MUTE_TYPE {
    MUTE_VOICE = 0,
    MUTE_VIDEO = 1,
};

// Channel keys as the GUI passes them.
constexpr int VOICE_KEY_HANDFREE = 0x1000039;
constexpr int VOICE_KEY_HEADSET = 0x1000040;
constexpr int VOICE_KEY_ONHOOK = 0x2000080;
constexpr int VOICE_KEY_OFFHOOK = 0x2000081;
constexpr int VOICE_KEY_EHS_OPEN = 0x2000084;
constexpr int VOICE_KEY_EHS_CLOSE = 0x2000085;
constexpr int VOICE_KEY_VOLUME_DOWN = 0x100003d;
constexpr int VOICE_KEY_VOLUME_UP = 0x100003e;

// Start-up (once) and the message handlers it registers.
void voice_Init();
int voice_ProcessTimer(msgObject& msg);
int voice_OnRavoStatusChange(msgObject& msg);
int voice_OnBTHSMSG(msgObject& msg);

// Channels and keys.
void voice_SwitchChannel(CHANNEL_MODE channel);
CHANNEL_MODE voice_GetCurrentChannel();
bool voice_GetHandsetStatus();
bool voice_GetHandfreeStatus();
bool voice_GetHeadsetStatus();
bool voice_IsChannelKey(int key);
// 1 when the key was consumed.
int voice_OnChannelKeyPress(int key);
bool voice_IsCallCenterMode();
bool voice_IsBluetoothMode();

// Rings, tones, key tones and DTMF.
void voice_PlayRing(const std::string& path);
void voice_PlayDefaultRing();
void voice_StopRing();
// Stops a preview ring, never the ring of ringing calls.
void voice_StopRingInMenu();
bool voice_IsPlayingRing();
bool voiceIsRingHeadset();
// durationMs 0: until stopped; channel 0: the current channel with a call, the idle tone channel without.
void voice_PlayTone(TONE_TYPE tone, int durationMs, CHANNEL_MODE channel, int param);
void voice_PlayToneInTalk(TONE_TYPE tone, int durationMs, CHANNEL_MODE channel);
// -1 stops whatever tone plays.
void voice_StopTone(TONE_TYPE tone);
void voice_StopToneInTalk(TONE_TYPE tone);
void voice_PlayDTMF(int key, bool force);
void voice_SendRemoteDTMF(int callId, int key, DTMF_DIR dir);

// Talk media. param is the call's 1124-byte VOICE_PARAM.
void voice_StartTalk(int callId, void* param, bool, int);
void voice_StopTalk(int callId);
void voice_Hold(int callId);
void voice_StartConf(int count, int* callIds, int, bool);
void voice_StopConf(int count, int* callIds, int);
void voice_SetMuteVoice(int callId, bool mute);
bool voice_SetupNetwork(int callId, void* param);
void voice_ResetTalk(void* param, int callId);
void voice_SetFarMute(int callId, void* param, bool farMute);
void voice_SetdownNetwork(int callId);

// Volumes 0..15.
int voice_GetVolume(VOLUME_TYPE type);
void voice_SetVolume(int volume, VOLUME_TYPE type, bool save);

// EHS wireless headset.
void voice_EHSInsert(int port);
void voice_EHSRemove(int port);
void voice_EHSOnKeyPressed();
void voice_CloseEHS();
void voice_SwitchEHSStatus();
int voice_GetEHSIndex();

// Echo test.
void voice_EnterEchoTest();
void voice_RecordEchoTest();
void voice_PlayEchoTest();
void voice_ExitEchoTest();

// Video, mute-kind and analogue-line operations: inert on the SIP phone.
int voice_PreviewVideo(int preview, chRect rect);
int voice_ResizeVideoRect(int callId, void* rect);
void voice_SetMuteVideo(int callId, bool mute);
void voice_SetConfMode(bool on);
void voice_ResendIFrame(int callId);
void voice_PlayVideo(const std::string& path);
void voice_PauseVideo();
void voice_StopVideo();
void voice_SetMute(MUTE_TYPE type, int value);
int voice_GetMute(MUTE_TYPE type);
void voice_SetPSTNMode(bool on);
void voice_SetPSTNBusy(bool busy);
