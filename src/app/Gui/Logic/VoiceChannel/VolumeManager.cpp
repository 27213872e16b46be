/*
 * Works out which of nine stored loudness settings fits the present channel, ring and call state,
 * clamps it to the handler's range and hands it to the voice module. Both SetVolume forms end in
 * SetVolumeToVPM, which drops repeats and remembers the last pair the handler accepted. Channel,
 * device flags and ring state are read from the CVoiceManager singleton, so they must be up to
 * date before an automatic type is resolved. A ring volume of zero also stops the ring, and a
 * later nonzero one starts it again.
 */
#include "VolumeManager.h"

#include "Talk/talklogic_api.h"
#include "VPMMSGHandler.h"
#include "VoiceManager.h"
#include "config/config_parser.h"
#include "voice_log.h"

namespace {
// VT_AUTO passes this test although it has no key of its own; callers replace it with a real type
// before they touch the configuration.
bool KnownType(int type) { return type >= VT_AUTO && type <= VT_GROUP; }
}  // namespace

// The table is indexed by the enum value, so its order must follow VOLUME_TYPE: VT_TALK_HANDSET is
// 4 and picks "VolumeTalkOutputHandset". The result is never null, so callers dereference it
// without a check.
const char* CVolumeManager::KeyOf(VOLUME_TYPE type) {
    static const char* const kKeys[] = {"",
                                        "VolumeRing",
                                        "VolumeColorRingback",
                                        "VolumeTalkOutputHandfree",
                                        "VolumeTalkOutputHandset",
                                        "VolumeTalkOutputHeadset",
                                        "VolumeToneHandfree",
                                        "VolumeToneHandset",
                                        "VolumeToneHeadset",
                                        "VolumeOutputGroup"};
    return type > VT_AUTO && type <= VT_GROUP ? kKeys[type] : "";
}

CVPMMSGHandler* CVolumeManager::Handler() { return CVoiceManager::GetInstance()->GetHandler(); }

VOLUME_TYPE CVolumeManager::GetVolumeType(bool bTalk) {
    bool talking = false, colour = false;
    talkLogic_GetTalkAndColorRingbackStatus(talking, colour);
    // bTalk can only add the talk state; false leaves the answer of the talk logic standing.
    return GetVolumeTypeByChannel(talking || bTalk, colour);
}

VOLUME_TYPE CVolumeManager::GetVolumeTypeByChannel(bool bTalk, bool) {
    CVoiceManager* vm = CVoiceManager::GetInstance();
    // A playing ring outranks the channel only while the talk logic reports all sessions ringing;
    // otherwise the channel below decides.
    if (vm->IsPlayingRing() && talkLogic_IsAllSessionRinging()) return VT_RING;
    bool headset = vm->GetHeadsetStatus(), handset = vm->GetHandsetStatus();
    switch (vm->GetCurrentChannel()) {
    case CHANNEL_AUTO:
        // CHANNEL_AUTO names no device, so the flags choose: headset first, then handset, then
        // hands-free.
        if (bTalk) return headset ? VT_TALK_HEADSET : handset ? VT_TALK_HANDSET : VT_TALK_HANDFREE;
        return headset ? VT_TONE_HEADSET : handset ? VT_TONE_HANDSET : VT_TONE_HANDFREE;
    case CHANNEL_IDLE:
        // Idle ignores bTalk. Without a headset, a playing tone takes the hands-free type, and
        // silence the handset type.
        return headset ? VT_TONE_HEADSET : vm->IsPlayingTone() ? VT_TONE_HANDFREE : VT_TONE_HANDSET;
    case CHANNEL_RING:
        return VT_RING;
    case CHANNEL_HANDSET:
        return bTalk ? VT_TALK_HANDSET : VT_TONE_HANDSET;
    case CHANNEL_HANDFREE:
    case CHANNEL_HANDFREE_MUTE:
    case CHANNEL_HANDFREE_7:
        return bTalk ? VT_TALK_HANDFREE : VT_TONE_HANDFREE;
    case CHANNEL_HEADSET:
    case CHANNEL_2HEADSET:
        return bTalk ? VT_TALK_HEADSET : VT_TONE_HEADSET;
    case CHANNEL_GROUP:
        return VT_GROUP;
    default:
        VOICE_WARN("[VOICE] GetVolumeTypeByChannel, can't get correct channel!");
        return VT_TONE_HANDSET;
    }
}

int CVolumeManager::GetSpkVolume(VOLUME_TYPE type) {
    const char* key = KeyOf(type);
    return *key ? configParser_GetConfigInt(key) : 0;
}

void CVolumeManager::SetSpkVolume(VOLUME_TYPE type, int volume) {
    const char* key = KeyOf(type);
    if (*key) configParser_SetConfigInt(key, volume);
}

// Clamps in place: with limits 0 and 15, 20 becomes 15. Without a handler the limits are unknown
// and the value stays as it is.
void CVolumeManager::ValidLogicVolume(int& volume) {
    CVPMMSGHandler* h = Handler();
    if (!h) return;
    int before = volume;
    if (volume < h->GetMinLogicVolume()) volume = h->GetMinLogicVolume();
    if (volume > h->GetMaxLogicVolume()) volume = h->GetMaxLogicVolume();
    VOICE_INFO("%d, %d\n", before, volume);
}

void CVolumeManager::SetVolume(int volume, VOLUME_TYPE type, bool save) {
    if (!KnownType(type)) {
        VOICE_WARNING_LOG("[VOICE] SetVolume: unknown volume type %d\n", (int)type);
        return;
    }
    // Must come before the save, because VT_AUTO has no key and the volume would not be stored.
    if (type == VT_AUTO) type = GetVolumeType(false);
    ValidLogicVolume(volume);
    if (save) SetSpkVolume(type, volume);
    SetVolumeToVPM(type, volume);
}

// Re-sends the configured value after a state change. The clamp affects only what is sent; the
// configuration is not rewritten.
void CVolumeManager::SetVolume(bool bTalk) {
    VOLUME_TYPE type = GetVolumeType(bTalk);
    int volume = GetSpkVolume(type);
    ValidLogicVolume(volume);
    VOICE_INFO("[VOICE] CVolumeManager::SetVolume iVolume=%d eType=%d\n", volume, (int)type);
    SetVolumeToVPM(type, volume);
}

int CVolumeManager::GetVolume(VOLUME_TYPE type) {
    if (!KnownType(type)) return 0;
    if (type == VT_AUTO) type = GetVolumeType(false);
    int volume = GetSpkVolume(type);
    ValidLogicVolume(volume);
    return volume;
}

void CVolumeManager::SetVolumeToVPM(VOLUME_TYPE type, int volume) {
    // Runs ahead of the repeat check, so an unchanged volume of 0 still stops a ring that began
    // since the last call.
    if (type == VT_RING) ProcessZeroVolumeOfRing(volume);
    if (type == m_iLastType && volume == m_iLastVolume && type != VT_TALK_HEADSET && type != VT_TONE_HEADSET) {
        VOICE_INFO("[VOICE] Volume is same as before!\n");
        return;
    }
    int sent = volume;
    if (sent <= 0 && type != VT_RING) sent = 0;
    CVPMMSGHandler* h = Handler();
    if (!h) return;
    VOICE_INFO("[CVolumeManager::SetVolumeToVPM] eType=%d, Logic Volume=%d\n", (int)type, sent);
    // Only a volume that went out counts as sent: the first one after the GUI
    // is ready is never taken for a repeat.
    if (h->SetVolumeToVPM(type, sent)) {
        m_iLastType = type;
        // Keeps the value from before the floor at 0, since that is what the repeat check
        // compares: a tone volume of -1 goes out as 0, and a second -1 is still seen as a repeat.
        m_iLastVolume = volume;
    }
}

void CVolumeManager::ProcessZeroVolumeOfRing(int volume) {
    CVPMMSGHandler* h = Handler();
    if (!h) return;
    CVoiceManager* vm = CVoiceManager::GetInstance();
    if (volume == 0) {
        if (vm->IsPlayingRing()) {
            VOICE_INFO("CVolumeManager::ProcessZeroVolumeOfRing StopRing\n");
            // Goes to the handler and not to CVoiceManager::StopRing, because the restart below
            // relies on the manager still counting the ring as playing.
            h->StopRing();
        }
        return;
    }
    if (vm->IsPlayingRing() && !h->IsRealPlayRing()) {
        VOICE_INFO("CVolumeManager::ProcessZeroVolumeOfRing PlayRing\n");
        std::string path = vm->GetCurrentRingFile();
        // A path of 100 characters exceeds the limit of 99 and is replaced by the configured ring.
        if (path.size() > CVoiceManager::kMaxRingPath) path = CVoiceManager::ResolveConfiguredRing();
        h->PlayRing(path);
    }
}
