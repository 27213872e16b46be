// The voice processing module's messages: one request of the voice manager,
// one message to "vaServer". The module answers nothing.
#pragma once

#include <string>

#include "msgdefs/voice_param.h"
#include "rir/rir_types.h"
#include "voice_api.h"

// Carries the voice manager's requests to the voice module behind an abstract interface, with a
// SIP implementation that overrides each pure request. The manager calls through a base pointer,
// so it depends on no message format. Besides the requests, the base keeps the real channel last
// noted, which the manager reads to detect Bluetooth use and can overwrite to force a channel to
// be opened again. Device facts such as key codes and volume limits come from the same interface.
class CVPMMSGHandler {
public:
    virtual ~CVPMMSGHandler() = default;

    // False means the timer was not claimed. The manager asks here last, after its own tone timer
    // and the wireless headset.
    virtual bool OnTimer(UINT_PTR) { return false; }
    virtual void OpenChannel(REAL_CHANNEL real) = 0;
    virtual void OpenGroup(GROUP_TYPE type) = 0;
    virtual void PlayTone(TONE_TYPE tone, int param) = 0;
    virtual void StopTone() = 0;
    virtual void PlayToneInTalk(TONE_TYPE tone, int durationMs, CHANNEL_MODE channel) = 0;
    virtual void StopToneInTalk(TONE_TYPE tone) = 0;
    virtual void PlayRing(const std::string& path) = 0;
    virtual void StopRing() = 0;
    virtual void PlayDTMF(int key) = 0;
    virtual void SendRemoteDTMF(int callId, int key, DTMF_DIR dir) = 0;
    virtual void StartTalk(int callId, void* param, bool, int) = 0;
    virtual void StopTalk(int callId) = 0;
    virtual void SetCallHold(int callId) = 0;
    virtual void StartConf(int count, int* callIds, int, bool) = 0;
    virtual void StopConf(int count, int* callIds, int) = 0;
    virtual void SetConfMode(bool on, chRect rect) = 0;
    virtual void SetMuteVoice(int callId, bool mute) = 0;
    virtual void SetMuteVideo(int callId, bool mute) = 0;
    virtual void SetMute(MUTE_TYPE type, int value) = 0;
    virtual bool SetupNetwork(int callId, VOICE_PARAM* param) = 0;
    virtual void SetdownNetwork(int callId) = 0;
    virtual int ResizeVideoRect(int callId, void* rect) = 0;
    virtual int PreviewVideo(bool preview, chRect rect) = 0;
    virtual void ResendIFrame(int callId) = 0;
    virtual void EnterEchoTest() = 0;
    virtual void ExitEchoTest() = 0;
    // The empty bodies let a handler without recording or playback leave these two out, while
    // entering and leaving the echo test must be implemented.
    virtual void RecordEchoTest() {}
    virtual void PlayEchoTest() {}
    virtual void ResetVPM() = 0;
    // True when the volume went out.
    virtual bool SetVolumeToVPM(VOLUME_TYPE type, int volume) = 0;
    virtual int GetMinLogicVolume() = 0;
    virtual int GetMaxLogicVolume() = 0;
    virtual const char* GetKeyboardDeviceName() = 0;
    virtual int GetHandsetCode() = 0;
    virtual int GetHeadsetCode() = 0;
    virtual void SetFarMute(int callId, VOICE_PARAM* param, bool farMute) = 0;

    REAL_CHANNEL GetRealChannel() const { return m_eRealChannel; }
    // Changes the remembered value and sends nothing. The manager sets REAL_CHANNEL_NONE here
    // before it opens the same channel again.
    void SetRealChannel(REAL_CHANNEL real) { m_eRealChannel = real; }
    bool IsRealPlayRing() const { return m_bRealPlayRing; }

protected:
    // A fresh handler knows no open channel. A reset assigns a new handler over the old one and so
    // returns to this value.
    REAL_CHANNEL m_eRealChannel = REAL_CHANNEL_NONE;
    bool m_bRealPlayRing = false;
};

// The manager holds this object by value and resets it by assignment, so members added here must
// stay assignable.
class CVPMMSGHandlerSIP : public CVPMMSGHandler {
public:
    void OpenChannel(REAL_CHANNEL real) override;
    void OpenGroup(GROUP_TYPE type) override;
    void PlayTone(TONE_TYPE tone, int param) override;
    void StopTone() override;
    void PlayToneInTalk(TONE_TYPE tone, int durationMs, CHANNEL_MODE channel) override;
    void StopToneInTalk(TONE_TYPE tone) override;
    void PlayRing(const std::string& path) override;
    void StopRing() override;
    void PlayDTMF(int key) override;
    void SendRemoteDTMF(int callId, int key, DTMF_DIR dir) override;
    void StartTalk(int callId, void* param, bool, int) override;
    void StopTalk(int callId) override;
    void SetCallHold(int callId) override;
    void StartConf(int count, int* callIds, int, bool) override;
    void StopConf(int count, int* callIds, int) override;
    void SetConfMode(bool on, chRect rect) override;
    void SetMuteVoice(int callId, bool mute) override;
    void SetMuteVideo(int callId, bool mute) override;
    void SetMute(MUTE_TYPE type, int value) override;
    bool SetupNetwork(int callId, VOICE_PARAM* param) override;
    void SetdownNetwork(int callId) override;
    int ResizeVideoRect(int callId, void* rect) override;
    int PreviewVideo(bool preview, chRect rect) override;
    void ResendIFrame(int callId) override;
    void EnterEchoTest() override;
    void ExitEchoTest() override;
    void RecordEchoTest() override;
    void PlayEchoTest() override;
    void ResetVPM() override;
    bool SetVolumeToVPM(VOLUME_TYPE type, int volume) override;
    int GetMinLogicVolume() override { return 0; }
    // Logic volumes run from 0 to 15, which makes 16 steps with 8 as the middle value used below.
    int GetMaxLogicVolume() override { return 15; }
    const char* GetKeyboardDeviceName() override { return "/dev/keypad0"; }
    // The bit number looked up in the keypad's key state: 89 is bit 25 of 32-bit word 2.
    int GetHandsetCode() override { return 89; }
    // A negative code means there is no such key: GetKeyState returns -1 before it opens the
    // device, so the headset never reads as plugged in.
    int GetHeadsetCode() override { return -1; }
    void SetFarMute(int callId, VOICE_PARAM* param, bool farMute) override;

    // False when nothing went out (the GUI not ready, no module thread).
    bool PostMSGToVPM(UINT msg, WPARAM wParam, LPARAM lParam);
    bool PostMSGToVPMEx(UINT msg, WPARAM wParam, LPARAM lParam, int size, const void* data);
    static int MapToneType(TONE_TYPE tone);
    static int MapKeyToneCode(int key);
    static int MapDTMFCode(int key);
    // Works on the caller's variable through the reference, so pass a copy if the original value
    // is still needed.
    static void ValidVolumeToVPM(int& volume);
    static int GetSpkMidVolume(VOLUME_TYPE) { return 8; }
    static int GetMicMidVolume(VOLUME_TYPE) { return 8; }
};
