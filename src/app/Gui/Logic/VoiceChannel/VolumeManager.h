// One configured loudness per use of the audio path, sent to the module
// after every channel, tone, ring and talk change.
#pragma once

#include "voice_api.h"

class CVPMMSGHandler;

class CVolumeManager {
public:
    // type 0: the current type. A type outside 0..9 is refused.
    void SetVolume(int volume, VOLUME_TYPE type, bool save);
    // The stored volume of the current type; bTalk forces a talk type.
    void SetVolume(bool bTalk);
    int GetVolume(VOLUME_TYPE type);
    VOLUME_TYPE GetVolumeType(bool bTalk);
    VOLUME_TYPE GetVolumeTypeByChannel(bool bTalk, bool bColorRingback);
    // Types outside 0..9 have no key: read as 0, never stored.
    int GetSpkVolume(VOLUME_TYPE type);
    void SetSpkVolume(VOLUME_TYPE type, int volume);
    void ValidLogicVolume(int& volume);
    // Suppresses repeats, except of the headset types.
    void SetVolumeToVPM(VOLUME_TYPE type, int volume);
    void ProcessZeroVolumeOfRing(int volume);

    static const char* KeyOf(VOLUME_TYPE type);

private:
    CVPMMSGHandler* Handler();
    int m_iLastType = 0;
    int m_iLastVolume = -1;
};
