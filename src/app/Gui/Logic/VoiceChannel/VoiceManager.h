// The single owner of the phone's audio-path state: which channel is open,
// rings, tones and key tones, the Bluetooth and EHS headsets, and the channel
// to restore after a ring or a tone. Runs on "app_Dalmor"; only the EHS
// hooks also serve the key-scan thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "VPMMSGHandler.h"
#include "VolumeManager.h"
#include "WirelessHeadset.h"
#include "msgdefs/voice_param.h"
#include "voice_api.h"

// 1 key down, 0 up, -1 no key or no device.
int GetKeyState(const char* device, int key);
// Bit `bit % 32` of 32-bit word `bit / 32` of a key map.
bool testbit(int bit, const volatile uint32_t* words);

// The channels a ring and a tone took over, restored when they end.
class CChannelForResume {
public:
    static CChannelForResume& GetInstance();
    void SetChannelBeforeRing(CHANNEL_MODE channel) { m_eChannelBeforeRing = channel; }
    void SetChannelBeforeTone(CHANNEL_MODE channel) { m_eChannelBeforeTone = channel; }
    void ResumeAfterRing();
    void ResumeAfterTone();
    // A user's channel choice wins over the restore.
    void ChannelKeyPress();
    int GetChannelBeforeRing() const { return m_eChannelBeforeRing; }
    int GetChannelBeforeTone() const { return m_eChannelBeforeTone; }

private:
    int m_eChannelBeforeRing = 0;
    int m_eChannelBeforeTone = 0;
};

class CVoiceManager {
public:
    static CVoiceManager* GetInstance();
    // The module takes ring paths of at most this many characters.
    static constexpr size_t kMaxRingPath = 99;
    static const char* const kBuiltInRing;
    // The configured ring ("CurrentRing") as the module can play it: a bare
    // name is a resource, the alias is resolved, and an empty or over-long
    // result gives the built-in ring.
    static std::string ResolveConfiguredRing();

    void Init();

    void SwitchChannel(CHANNEL_MODE channel);
    CHANNEL_MODE GetCurrentChannel() const { return m_eChannel; }
    void SetCurrentChannel(CHANNEL_MODE channel) { m_eChannel = channel; }
    bool GetHandsetStatus() const { return m_bHandset; }
    bool GetHandfreeStatus() const { return m_bHandfree; }
    bool GetHeadsetStatus() const { return m_bHeadset; }
    void SetHandfreeStatus(bool on);
    static bool IsChannelKey(int key);
    int OnChannelKeyPress(int key);
    int OnKeyPressForCallCenter(int key);
    bool IsCallCenterMode();

    void OpenIdleChannel();
    void OpenHandset();
    void OpenHandfree(CHANNEL_MODE mode);
    void OpenHeadset(bool bOpenEHS, bool b2HeadsetMode);
    void OpenRingChannel();
    void SetGroup(bool bForceToOpen);
    void SwitchChannelToPlayToneOnIdle();
    void CloseHeadsetOnIdle();
    void OpenRealChannel(REAL_CHANNEL real);

    void SetBTHSStatus(bool connected);
    bool GetBTHSStatus() const { return m_bBTHS; }
    bool IsBluetoothMode() const;
    bool IsRingHeadset();

    void PlayRing(const std::string& path);
    void StopRing(bool bInMenu);
    void PlayDefaultRing();
    bool IsPlayingRing() const { return m_bPlayRing; }
    bool IsRingInMenu() const { return false; }
    static bool IsRingFile(const char* path);
    const std::string& GetCurrentRingFile() const { return m_strRingFile; }

    void PlayTone(int tone, int durationMs, CHANNEL_MODE channel, int param);
    void StopTone(int tone);
    bool IsPlayingTone() const { return m_bPlayTone; }
    void PlayToneInTalk(TONE_TYPE tone, int durationMs, CHANNEL_MODE channel);
    void StopToneInTalk(TONE_TYPE tone);
    void PlayDTMF(int key, bool force);
    void SendRemoteDTMF(int callId, int key, DTMF_DIR dir);

    bool OnTimer(UINT_PTR id);
    bool GetHandsetState();
    bool GetHeadsetState();
    void ResetVPM();

    // EHS wireless headset.
    void EHSInsert(int port);
    void EHSRemove(int port);
    void EHSOnKeyPressed();
    void CloseEHS();
    void SwitchEHSStatus();
    int GetEHSIndex();

    // Talk media; param is the call's VOICE_PARAM (not owned).
    void StartTalk(int callId, void* param, bool b, int i);
    void StopTalk(int callId);
    void Hold(int callId);
    void StartConf(int count, int* callIds, int i, bool b);
    void StopConf(int count, int* callIds, int i);
    void SetMuteVoice(int callId, bool mute);
    bool SetupNetwork(int callId, void* param);
    void ResetTalk(void* param, int callId);
    void SetFarMute(int callId, void* param, bool farMute);
    void SetdownNetwork(int callId);
    size_t CallMediaCount() const { return m_mapCallMedia.size(); }
    const VOICE_PARAM* CallMedia(int callId) const;

    void EnterEchoTest();
    void RecordEchoTest();
    void PlayEchoTest();
    void ExitEchoTest();

    int PreviewVideo(int preview, chRect rect);
    int ResizeVideoRect(int callId, void* rect);
    void SetMuteVideo(int callId, bool mute);
    void SetConfMode(bool on);
    void ResendIFrame(int callId);

    int GetVolume(VOLUME_TYPE type) { return m_volume.GetVolume(type); }
    void SetVolume(int volume, VOLUME_TYPE type, bool save) { m_volume.SetVolume(volume, type, save); }
    CVolumeManager& GetVolumeManager() { return m_volume; }
    CVPMMSGHandler* GetHandler() { return m_pHandler; }

private:
    CVoiceManager();
    ~CVoiceManager();
    CVoiceManager(const CVoiceManager&) = delete;
    CVoiceManager& operator=(const CVoiceManager&) = delete;

    // Back to the state of a freshly loaded library (the platform's reset).
    void ForgetAll();
    bool SessionExist();
    // The channel uses the headset: headset, or idle with the headset active.
    bool HeadsetInUse() const;
    // The EHS operations of the manager itself; each delivers after unlocking.
    bool HasEHS();
    void OpenEHS();
    void PlayEHSRing();
    void StopEHSRing();
    // Runs fn(headset, outbox) under the EHS mutex when a headset exists,
    // then delivers the outbox outside it.
    template <class Fn>
    void WithEHS(Fn fn) {
        EHSOutbox out;
        {
            std::lock_guard<std::mutex> lock(m_ehsMutex);
            if (m_pEHS) fn(*m_pEHS, out);
        }
        out.Deliver();
    }

    CVolumeManager m_volume;
    CWirelessHeadset* m_pEHS = nullptr;  // guarded by m_ehsMutex
    CVPMMSGHandlerSIP m_handlerSIP;
    CVPMMSGHandler* m_pHandler;
    bool m_bHandset = false;
    bool m_bHeadset = false;
    bool m_bHandfree = false;
    int m_iGroupByHeadset = 0;
    CHANNEL_MODE m_eChannel = CHANNEL_IDLE;
    bool m_bPlayTone = false;
    int m_iToneTimer = 0;  // the address is the timer id
    bool m_bPlayRing = false;
    int m_iCurrentTone = TONE_NONE;
    std::string m_strRingFile;
    bool m_bPreviewVideo = false;
    std::map<int, VOICE_PARAM*> m_mapCallMedia;
    bool m_bBTHS = false;
    // Guards the EHS headset object, its open flag and its port.
    std::mutex m_ehsMutex;
};
