/*
 * Chooses the audio path of the phone and turns hook, headset, ring, tone and call events into
 * requests to the voice module's handler. Key presses and SwitchChannel lead to the opening
 * functions, which set the logical channel, flags, lamp and icons, then send the real channel and
 * reapply the volume. Rings and tones borrow the channel: they note the current one in
 * CChannelForResume, and stopping them goes back to it. The wireless headset can be swapped at any
 * time and is therefore reached under its own mutex. Init must run first, because it registers the
 * timer and headset callbacks.
 */
#include "VoiceManager.h"

#include <fcntl.h>
#include <linux/input.h>

#include <cstdio>
#include <cstring>

#include "CommonUnits/common_units_api.h"
#include "RIRLib.h"
#include "Talk/talk_utility.h"
#include "Talk/talklogic_api.h"
#include "config/config_parser.h"
#include "device/device.h"
#include "device/devio.h"
#include "gui/app_hooks.h"
#include "gui/common_api.h"
#include "gui/talk_ui.h"
#include "gui/ui_manager.h"
#include "host/host.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "plat/plat_fs.h"
#include "rir/rir_timer.h"
#include "voice_log.h"

namespace {
// One id serves both adding and removing the headset status, so the two calls always refer to the
// same entry.
constexpr int kHeadsetStatus = 17;

// Nothing is cached here, so a changed setting is asked for again at the next request.
int ConfigInt(const char* key) { return configParser_GetConfigInt(key); }

// While a test is running the lamp is left alone, so channel changes do not disturb it.
void HeadsetLamp(bool on) {
    if (!TestMode_IsTestRunning()) ledlamp::ledlamp_PostEvent(ledlamp::LAMP_EVENTTYPE_HEADSET, on);
}
}  // namespace

// ---- hook state ------------------------------------------------------------

bool testbit(int bit, const volatile uint32_t* words) { return (words[bit / 32] >> (bit % 32)) & 1u; }

// Returns 1 for a pressed key, 0 for a released one and -1 when the state cannot be read. Callers
// must compare with the exact value they need, because -1 would pass as true.
int GetKeyState(const char* device, int key) {
    if (key < 0) return -1;
    int fd = devio_open(device, O_RDWR);
    if (fd < 0) {
        rirWarningMessage(0, __FILE__, __LINE__, RIR_StringHelper::fmtString("Fail Open Keyboad Device(%s)", device));
        return -1;
    }
    uint32_t words[64] = {};  // 256 bytes, word-aligned
    int rc = devio_ioctl(fd, EVIOCGKEY(sizeof words), words);
    devio_close(fd);
    // The array holds 64 * 32 = 2048 bits, so keys 0 to 2047 are valid. The test must come before
    // testbit, which indexes without a check of its own.
    if (rc < 0 || key >= (int)(sizeof words * 8)) return -1;
    return testbit(key, words) ? 1 : 0;
}

bool CVoiceManager::GetHandsetState() {
    if (!m_pHandler) return false;
    // A lifted handset releases the hook key; a failed read counts as on-hook.
    return GetKeyState(m_pHandler->GetKeyboardDeviceName(), m_pHandler->GetHandsetCode()) == 0;
}

// The polarity is the reverse of the handset's: a pressed key means plugged in. A failed read
// gives -1 and counts as no headset.
bool CVoiceManager::GetHeadsetState() {
    if (!m_pHandler) return false;
    return GetKeyState(m_pHandler->GetKeyboardDeviceName(), m_pHandler->GetHeadsetCode()) == 1;
}

// ---- remembered channels ---------------------------------------------------

CChannelForResume& CChannelForResume::GetInstance() {
    // The object is never replaced, only assigned over on a reset, so references to it stay valid.
    static CChannelForResume instance;
    return instance;
}

namespace {
// Goes back to a remembered channel once. CHANNEL_AUTO is what PlayTone stores when the tone moved
// nothing, so there is nothing to undo. CHANNEL_IDLE is skipped while a session exists, because
// opening idle would reset the module and drop the noted call media. Group is asked for with
// force, so that SetGroup does not take its toggle branch.
void Resume(int& remembered) {
    int channel = remembered;
    // Cleared before the switch, so a second stop cannot return to the same channel again.
    remembered = 0;
    CVoiceManager* vm = CVoiceManager::GetInstance();
    if (channel == CHANNEL_GROUP)
        vm->SetGroup(true);
    else if (channel == CHANNEL_AUTO || channel == CHANNEL_RING)
        return;
    else if (channel == CHANNEL_IDLE && talkLogic_SessionExist(false))
        return;
    else
        vm->SwitchChannel((CHANNEL_MODE)channel);
}
}  // namespace

void CChannelForResume::ResumeAfterRing() {
    VOICE_INFO("[VOICE] CChannelForResume::ResumeAfterRing() m_eChannelBeforeRing=%d\n", m_eChannelBeforeRing);
    Resume(m_eChannelBeforeRing);
}

void CChannelForResume::ResumeAfterTone() {
    VOICE_INFO("[VOICE] CChannelForResume::ResumeAfterTone() m_eChannelBeforeTone=%d\n", m_eChannelBeforeTone);
    Resume(m_eChannelBeforeTone);
}

// A key has chosen a channel, so the end of a ring or tone must not go back to the one in use
// before the key.
void CChannelForResume::ChannelKeyPress() {
    m_eChannelBeforeRing = 0;
    m_eChannelBeforeTone = 0;
}

// ---- the manager -----------------------------------------------------------

const char* const CVoiceManager::kBuiltInRing = "/phone/resource/sysdata/sound/Ring1.wav";

// Both statics are initialised on the first call only, so the reset hook is added once however
// often the manager is fetched. The instance is built before the hook that refers to it.
CVoiceManager* CVoiceManager::GetInstance() {
    static CVoiceManager instance;
    // A platform reset kills the tone and headset timers and ends every call:
    // the manager starts again as loaded, or a tone left playing would stay
    // "playing" for good and swallow every later request for it.
    static const bool hooked = (host::AddResetHook([] { instance.ForgetAll(); }), true);
    (void)hooked;
    return &instance;
}

// Puts the state back in place without going through Init. The handler is assigned over rather
// than replaced, so m_pHandler keeps pointing at a valid object.
void CVoiceManager::ForgetAll() {
    CWirelessHeadset* ehs;
    {
        // The pointer is only detached under the lock and deleted after it, so the headset's
        // destructor never runs with the mutex held. EHSInsert and EHSRemove follow the same
        // pattern.
        std::lock_guard<std::mutex> lock(m_ehsMutex);
        ehs = m_pEHS;
        m_pEHS = nullptr;
    }
    delete ehs;
    m_volume = CVolumeManager();
    m_handlerSIP = CVPMMSGHandlerSIP();
    m_bHandset = m_bHeadset = m_bHandfree = false;
    m_iGroupByHeadset = 0;
    m_eChannel = CHANNEL_IDLE;
    m_bPlayTone = false;
    m_bPlayRing = false;
    m_iCurrentTone = TONE_NONE;
    m_strRingFile.clear();
    m_bPreviewVideo = false;
    // Drops the pointers without freeing them, since the media parameters belong to the callers of
    // StartTalk.
    m_mapCallMedia.clear();
    m_bBTHS = false;
    CChannelForResume::GetInstance() = CChannelForResume();
}

// The handler is a member of the manager, so m_pHandler is never deleted. The wireless headset is
// the one object owned through a raw pointer here.
CVoiceManager::CVoiceManager() : m_pHandler(&m_handlerSIP) {}

CVoiceManager::~CVoiceManager() { delete m_pEHS; }

bool CVoiceManager::SessionExist() { return talkLogic_SessionExist(false); }

bool CVoiceManager::IsCallCenterMode() { return ConfigInt("HeadsetTrainingSwitch") != 0; }

void CVoiceManager::Init() {
    // Warm the module up on every path, then make the handler forget its
    // channel so that the next request always goes out.
    m_pHandler->OpenChannel(REAL_CHANNEL_HEADSET);
    m_pHandler->SetVolumeToVPM(VT_TONE_HEADSET, 0);
    m_pHandler->PlayDTMF('1');
    m_pHandler->OpenChannel(REAL_CHANNEL_HANDSET);
    m_pHandler->OpenChannel(REAL_CHANNEL_HANDFREE);
    m_pHandler->OpenChannel(REAL_CHANNEL_NONE);
    m_volume.SetVolume(false);
    ResetVPM();
    // Both states must be known before the idle channel is opened, because OpenIdleChannel chooses
    // the path by m_bHeadset.
    m_bHeadset = GetHeadsetState();
    m_bHandset = GetHandsetState();
    SwitchChannel(CHANNEL_IDLE);
    if (m_bHeadset) CommonUnits_AddStatus(kHeadsetStatus, "");
    // The callbacks are registered last, once the channel and the hook states have their starting
    // values.
    RirMsgHandler_RegisterMsgHandle(TM_TIMER, TM_TIMER, voice_ProcessTimer);
    RirMsgHandler_RegisterMsgHandle(PHONE_MSG_EHS_INSERT, PHONE_MSG_EHS_REMOVE, voice_OnRavoStatusChange);
    RirMsgHandler_RegisterMsgHandle(BLUETOOTH_HS_STATUS_CHANGED, BLUETOOTH_HS_STATUS_CHANGED, voice_OnBTHSMSG);
}

// Notes the state only; the audio path moves in the opening functions. The handsfree key relies on
// this: it flips the flag first and then opens a path according to the new value.
void CVoiceManager::SetHandfreeStatus(bool on) {
    if (m_bHandfree == on) return;
    m_bHandfree = on;
    VOICE_INFO("[VOICE] SetHandfreeStatus = %d\n", on ? 1 : 0);
}

// These are the keys OnChannelKeyPress has cases for outside call centre mode. A key added there
// as a channel key belongs here too.
bool CVoiceManager::IsChannelKey(int key) {
    switch (key) {
    case VOICE_KEY_HANDFREE:
    case VOICE_KEY_HEADSET:
    case VOICE_KEY_ONHOOK:
    case VOICE_KEY_OFFHOOK:
    case VOICE_KEY_EHS_OPEN:
    case VOICE_KEY_EHS_CLOSE:
        return true;
    default:
        return false;
    }
}

// Maps a requested mode to an opening function. CHANNEL_AUTO calls itself once with talk or idle,
// so it goes no deeper than one level. An unknown mode changes nothing.
void CVoiceManager::SwitchChannel(CHANNEL_MODE channel) {
    switch (channel) {
    case CHANNEL_AUTO:
        SwitchChannel(SessionExist() ? CHANNEL_TALK : CHANNEL_IDLE);
        break;
    case CHANNEL_IDLE:
        OpenIdleChannel();
        break;
    case CHANNEL_RING:
        OpenRingChannel();
        break;
    case CHANNEL_HANDSET:
        OpenHandset();
        break;
    case CHANNEL_HANDFREE:
    case CHANNEL_HANDFREE_MUTE:
    case CHANNEL_HANDFREE_7:
        OpenHandfree(channel);
        break;
    case CHANNEL_HEADSET:
        OpenHeadset(false, false);
        break;
    case CHANNEL_GROUP:
        // This is a toggle: asking for the group channel while it is open goes back to the handset
        // or headset it was opened from.
        SetGroup(false);
        break;
    // Picks the path for a call by priority: a playing ring, then the headset, then a lifted
    // handset, then handsfree. With the headset on and the handset lifted this gives the headset
    // alone, but in call centre mode OpenHeadset(false, true), the two-headset channel.
    case CHANNEL_TALK:
        if (m_bPlayRing)
            OpenRingChannel();
        else if (IsCallCenterMode())
            m_bHeadset ? OpenHeadset(false, m_bHandset) : OpenHandfree(CHANNEL_HANDFREE);
        else if (m_bHeadset)
            OpenHeadset(false, false);
        else if (m_bHandset)
            OpenHandset();
        else
            OpenHandfree(CHANNEL_HANDFREE);
        break;
    case CHANNEL_2HEADSET:
        OpenHeadset(false, true);
        break;
    default:
        break;
    }
}

// The volume is applied after the path has changed, so each opening ends with the levels set anew.
void CVoiceManager::OpenRealChannel(REAL_CHANNEL real) {
    m_pHandler->OpenChannel(real);
    m_volume.SetVolume(false);
}

void CVoiceManager::OpenIdleChannel() {
    // Coming from any other channel the module starts afresh, which also forgets the noted call
    // media. A repeated idle request skips this.
    if (m_eChannel != CHANNEL_IDLE) ResetVPM();
    bool prior = ConfigInt("HeadsetPriorSwitch") != 0;
    bool last = ConfigInt("LastHeadSet") != 0;
    VOICE_INFO("[CVoiceManager::OpenIdleChannel] [%d][%d][%d]\n", m_bHeadset ? 1 : 0, prior ? 1 : 0, last ? 1 : 0);
    // Must be set before a path is opened. If the channel were still CHANNEL_HEADSET, OpenHeadset
    // would take the headset for already open and return without sending anything.
    m_eChannel = CHANNEL_IDLE;
    if (m_bHeadset)
        OpenHeadset(false, false);
    else if (prior && last)
        OpenHeadset(true, false);
    else
        OpenHandset();
    // The opening functions have just set the channel to headset or handset. It is put back, so
    // idle means no call although a real path is open.
    m_eChannel = CHANNEL_IDLE;
    talkUI_UpdateChannelIcon();
}

// Leaves m_bHeadset as it is, so a headset that is switched on still wins when CHANNEL_TALK is
// next resolved.
void CVoiceManager::OpenHandset() {
    if (m_eChannel == CHANNEL_HANDSET) {
        VOICE_WARN("[VOICE] current channel is already handset!");
        return;
    }
    VOICE_INFO("[CVoiceManager::OpenHandset]\n");
    m_eChannel = CHANNEL_HANDSET;
    SetHandfreeStatus(false);
    HeadsetLamp(false);
    OpenRealChannel(REAL_CHANNEL_HANDSET);
    talkUI_UpdateChannelIcon();
}

// Handsfree and headset exclude each other, so the headset flag and status are cleared here. The
// three handsfree modes count as different channels, so moving between them reopens the path.
void CVoiceManager::OpenHandfree(CHANNEL_MODE mode) {
    if (mode == m_eChannel) {
        VOICE_WARNING_LOG("[Warning] current channel is already handfree!\n");
        // The handsfree key may have cleared the flag while the channel stayed open, so it is set
        // even when nothing needs opening.
        SetHandfreeStatus(true);
        return;
    }
    VOICE_INFO("[CVoiceManagerOpenHandfree] eChannel=%d\n", (int)mode);
    m_eChannel = mode;
    m_bHeadset = false;
    SetHandfreeStatus(true);
    HeadsetLamp(false);
    CommonUnits_RemoveStatus(kHeadsetStatus);
    OpenRealChannel(mode == CHANNEL_HANDFREE_MUTE ? REAL_CHANNEL_HANDFREE_MUTE
                    : mode == CHANNEL_HANDFREE_7  ? REAL_CHANNEL_7
                                                  : REAL_CHANNEL_HANDFREE);
    talkUI_UpdateChannelIcon();
}

// Opens the headset alone or, with b2HeadsetMode, the two-headset channel. Each mode checks only
// for itself, so changing from one to the other reopens the path. It also marks the headset as on,
// even when the idle path opened it because of the remembered setting.
void CVoiceManager::OpenHeadset(bool bOpenEHS, bool b2HeadsetMode) {
    if (!b2HeadsetMode && m_eChannel == CHANNEL_HEADSET) {
        VOICE_WARN("[VOICE] current channel is already headset!");
        return;
    }
    if (b2HeadsetMode && m_eChannel == CHANNEL_2HEADSET) {
        VOICE_INFO("[Warning] current channel is already 2headset!\n");
        return;
    }
    VOICE_INFO("[CVoiceManager::OpenHeadset] b2HeadsetMode = %d\n", b2HeadsetMode ? 1 : 0);
    m_eChannel = b2HeadsetMode ? CHANNEL_2HEADSET : CHANNEL_HEADSET;
    SetHandfreeStatus(false);
    m_bHeadset = true;
    // The wireless headset is opened only on request and during a session. The idle path also
    // passes true, but has no effect on it without a session.
    if (bOpenEHS && HasEHS() && SessionExist()) OpenEHS();
    HeadsetLamp(true);
    CommonUnits_AddStatus(kHeadsetStatus, "");
    OpenRealChannel(b2HeadsetMode ? REAL_CHANNEL_2HEADSET : REAL_CHANNEL_HEADSET);
    talkUI_UpdateChannelIcon();
    // Remembers headset use for the idle path, which reopens the headset when HeadsetPriorSwitch
    // is set too. The value is written only when it changes.
    if (ConfigInt("LastHeadSet") == 0) configParser_SetConfigInt("LastHeadSet", 1);
}

// RingerDevice 1 rings in the headset and 2 in the headset's group channel. Any other value, or a
// headset that is off, leaves the ring on handsfree.
bool CVoiceManager::IsRingHeadset() {
    if (!m_bHeadset) return false;
    int device = ConfigInt("RingerDevice");
    return device == 1 || device == 2;
}

void CVoiceManager::OpenRingChannel() {
    REAL_CHANNEL real = REAL_CHANNEL_HANDFREE;
    if (IsRingHeadset()) {
        ledlamp::ledlamp_PostEvent(ledlamp::LAMP_EVENTTYPE_HEADSET, true);
        real = ConfigInt("RingerDevice") == 2 ? REAL_CHANNEL_GROUP_HEADSET : REAL_CHANNEL_HEADSET;
    }
    // While all sessions are still ringing the flag is cleared, so the next handsfree key turns
    // handsfree on instead of off.
    if (m_bHandfree && talkLogic_IsAllSessionRinging()) SetHandfreeStatus(false);
    // The logical channel is ring whichever device sounds. There is no check for an open ring
    // channel, so each call sends the request again.
    m_eChannel = CHANNEL_RING;
    OpenRealChannel(real);
    talkUI_UpdateChannelIcon();
}

// Opens the group channel or, without force, closes it again. Example: from CHANNEL_HEADSET the
// source becomes 1 and REAL_CHANNEL_GROUP_HEADSET opens; a second call finds CHANNEL_GROUP and
// returns to the headset.
void CVoiceManager::SetGroup(bool bForceToOpen) {
    VOICE_INFO("[CVoiceManager::SetGroup] bForceToOpen=%d, bCancel=%d\n", bForceToOpen ? 1 : 0,
               m_eChannel == CHANNEL_GROUP ? 1 : 0);
    if (IsBluetoothMode()) {
        VOICE_WARNING_LOG("Not support group mode while channel is bluetooth headset\n");
        return;
    }
    // Call centre mode has no group channel: the request only widens a plain headset channel to
    // the two-headset one.
    if (IsCallCenterMode()) {
        if (m_eChannel == CHANNEL_HEADSET) OpenHeadset(false, true);
        return;
    }
    if (m_eChannel == CHANNEL_GROUP && !bForceToOpen) {
        if (m_iGroupByHeadset == 0)
            OpenHandset();
        else
            OpenHeadset(false, false);
        talkUI_UpdateChannelIcon();
        return;
    }
    // The source is the current handset or headset channel, otherwise a lifted handset. From any
    // other state the request is refused and the channel stays.
    int byHeadset;
    if (m_eChannel == CHANNEL_HANDSET)
        byHeadset = 0;
    else if (m_eChannel == CHANNEL_HEADSET)
        byHeadset = 1;
    else if (m_bHandset)
        byHeadset = 0;
    else {
        VOICE_WARN("[VOICE] Invalid to open group!");
        return;
    }
    m_iGroupByHeadset = byHeadset;
    // Group counts as handsfree. When it was opened from the handset, the next handsfree key
    // therefore turns the flag off and returns to the lifted handset.
    SetHandfreeStatus(true);
    m_eChannel = CHANNEL_GROUP;
    OpenRealChannel(byHeadset ? REAL_CHANNEL_GROUP_HEADSET : REAL_CHANNEL_GROUP_HANDSET);
    talkUI_UpdateChannelIcon();
}

// Needs a path for a tone with no session, so the headset is used if it is on, otherwise
// handsfree. A lifted handset matters only in call centre mode, where it adds the second headset.
void CVoiceManager::SwitchChannelToPlayToneOnIdle() {
    if (IsCallCenterMode())
        m_bHeadset ? OpenHeadset(false, m_bHandset) : OpenHandfree(CHANNEL_HANDFREE);
    else
        m_bHeadset ? OpenHeadset(false, false) : OpenHandfree(CHANNEL_HANDFREE);
}

void CVoiceManager::CloseHeadsetOnIdle() {
    // Both this setting and the flag must be cleared before going idle, because OpenIdleChannel
    // would open the headset again on account of either.
    if (ConfigInt("LastHeadSet") != 0) configParser_SetConfigInt("LastHeadSet", 0);
    m_bHeadset = false;
    SwitchChannel(CHANNEL_IDLE);
}

// Returns 1 when the key was taken as a channel key and 0 otherwise. The return for other keys
// comes before ChannelKeyPress, so typing digits during a ring or tone keeps the channel to go
// back to.
int CVoiceManager::OnChannelKeyPress(int key) {
    // With the setting at 0, a talk with the headset on ignores each key passed here, digits
    // included: not even a key tone is played.
    if (ConfigInt("HeadSetKeyInTalkSwitch") == 0 && m_bHeadset && talkLogic_IsSessionInTalking()) return 0;
    if (IsCallCenterMode()) return OnKeyPressForCallCenter(key);
    switch (key) {
    case VOICE_KEY_ONHOOK:
        // Replacing the handset records the hook state and moves no channel.
        m_bHandset = false;
        break;
    case VOICE_KEY_OFFHOOK:
        m_bHandset = true;
        OpenHandset();
        break;
    case VOICE_KEY_HANDFREE:
        // A group opened from the headset goes to plain handsfree. The toggle below would turn the
        // flag off instead, since group mode has set it.
        if (m_eChannel == CHANNEL_GROUP && m_iGroupByHeadset == 1) {
            OpenHandfree(CHANNEL_HANDFREE);
            break;
        }
        // Turning handsfree off goes back to the handset only if it is lifted. With the handset
        // down no path is opened here.
        SetHandfreeStatus(!m_bHandfree);
        if (m_bHandfree)
            OpenHandfree(CHANNEL_HANDFREE);
        else if (m_bHandset)
            OpenHandset();
        break;
    case VOICE_KEY_HEADSET:
        if (!m_bHeadset) {
            m_bHeadset = true;
            OpenHeadset(true, false);
            // OpenHeadset has set the channel to CHANNEL_HEADSET. Without a session, the idle
            // switch resets the module and reopens the headset path with the channel at idle.
            if (!SessionExist()) SwitchChannel(CHANNEL_IDLE);
            break;
        }
        CommonUnits_RemoveStatus(kHeadsetStatus);
        // The headset was already on. If it is the current channel, the key leaves it; at idle it
        // is switched off; from another channel, such as ring or group, the key moves to the
        // headset, and OpenHeadset puts the status back.
        if (m_eChannel == CHANNEL_HEADSET) {
            // Cleared by hand because OpenHandset does not touch the flag.
            m_bHeadset = false;
            m_bHandset ? OpenHandset() : OpenHandfree(CHANNEL_HANDFREE);
        } else if (m_eChannel == CHANNEL_IDLE) {
            CloseHeadsetOnIdle();
        } else {
            OpenHeadset(true, false);
        }
        break;
    case VOICE_KEY_EHS_OPEN:
        OpenHeadset(true, false);
        break;
    // Opens nothing but still counts as a channel key, so the remembered channels are dropped
    // below.
    case VOICE_KEY_EHS_CLOSE:
        break;
    default:
        PlayDTMF(key, false);
        return 0;
    }
    CChannelForResume::GetInstance().ChannelKeyPress();
    return 1;
}

// Call centre variant, in which the handset joins the headset instead of replacing it. During an
// active call with the headset on, lifting the handset changes CHANNEL_HEADSET to
// CHANNEL_2HEADSET, and replacing it changes back. While all sessions are only ringing, the hook
// just updates its flag.
int CVoiceManager::OnKeyPressForCallCenter(int key) {
    VOICE_INFO("[VOICE] CVoiceManager::OnKeyPressForCallCenter iKey=%d\n", key);
    switch (key) {
    case VOICE_KEY_OFFHOOK:
        m_bHandset = true;
        if (SessionExist() && !talkLogic_IsAllSessionRinging()) {
            VOICE_INFO("[VOICE] CVoiceManager::OnKeyPressForCallCenter m_bHeadset=%d\n", m_bHeadset ? 1 : 0);
            if (m_bHeadset) OpenHeadset(false, true);
        }
        break;
    case VOICE_KEY_ONHOOK:
        m_bHandset = false;
        if (SessionExist() && !talkLogic_IsAllSessionRinging() && m_bHeadset) OpenHeadset(false, false);
        break;
    case VOICE_KEY_HANDFREE:
        if (m_eChannel == CHANNEL_GROUP && m_iGroupByHeadset == 1) {
            OpenHandfree(CHANNEL_HANDFREE);
            break;
        }
        SetHandfreeStatus(!m_bHandfree);
        // Switching handsfree off opens no other path here, whether or not the handset is lifted.
        if (m_bHandfree) OpenHandfree(CHANNEL_HANDFREE);
        break;
    case VOICE_KEY_HEADSET:
        if (!m_bHeadset) {
            m_bHeadset = true;
            // Without a session the idle path opens the headset by itself, since the flag is
            // already set. During one, a lifted handset is taken along through the second
            // argument.
            if (!SessionExist())
                SwitchChannel(CHANNEL_IDLE);
            else
                OpenHeadset(true, m_bHandset);
            break;
        }
        CommonUnits_RemoveStatus(kHeadsetStatus);
        if (m_eChannel == CHANNEL_HEADSET || m_eChannel == CHANNEL_2HEADSET) {
            m_bHeadset = false;
            // Leaving the headset leads to handsfree even with the handset lifted, unlike in the
            // normal key handling.
            OpenHandfree(CHANNEL_HANDFREE);
        } else if (m_eChannel == CHANNEL_IDLE) {
            CloseHeadsetOnIdle();
        } else {
            OpenHeadset(true, false);
        }
        break;
    case VOICE_KEY_EHS_OPEN:
        OpenHeadset(true, false);
        break;
    default:
        PlayDTMF(key, false);
        return 0;
    }
    CChannelForResume::GetInstance().ChannelKeyPress();
    return 1;
}

// ---- Bluetooth headset -------------------------------------------------------

bool CVoiceManager::IsBluetoothMode() const {
    // A connected Bluetooth headset uses the ordinary headset's real channel, so being connected
    // is not enough: that channel must also be open.
    return m_bBTHS && m_pHandler->GetRealChannel() == REAL_CHANNEL_HEADSET;
}

// Notes the connection in any case, but touches the audio path only if the headset's real channel
// is open. A repeated report of the same state is ignored.
void CVoiceManager::SetBTHSStatus(bool connected) {
    if (connected == m_bBTHS) return;
    m_bBTHS = connected;
    if (m_pHandler->GetRealChannel() != REAL_CHANNEL_HEADSET) return;
    if (connected) {
        // The module is told again, now as the Bluetooth headset's channel.
        m_pHandler->SetRealChannel(REAL_CHANNEL_NONE);
        // Reopens only the real channel, so the logical one, for example ring or idle, stays as it
        // was.
        OpenRealChannel(REAL_CHANNEL_HEADSET);
    } else if (m_bHeadset) {
        CommonUnits_RemoveStatus(kHeadsetStatus);
        // Must be cleared before the automatic switch, which would otherwise choose the headset
        // again.
        m_bHeadset = false;
        SwitchChannel(CHANNEL_AUTO);
    }
}

// ---- rings -------------------------------------------------------------------

std::string CVoiceManager::ResolveConfiguredRing() {
    std::string name = configParser_GetConfigString("CurrentRing");
    // No ring configured: a resource folder is no ring.
    if (name.empty()) return kBuiltInRing;
    // A bare name is looked up among the resources: "Ring2.wav" becomes "Resource:Ring2.wav". The
    // names "default" and "common", in any case, and names with a colon or slash go on unchanged.
    if (name.find_first_of(":/") == std::string::npos) {
        std::string lower = CommonAPI_StringConvert(name, STRING_CONVERT_TO_LOWER);
        if (lower != "default" && lower != "common") name = "Resource:" + name;
    }
    name = CommonUnits_Hide2Real(name, PHFILE_RING);
    // Checked after the conversion, because that is the path the module would receive. An empty or
    // overlong result falls back to the built-in ring.
    if (name.empty() || name.size() > kMaxRingPath) return kBuiltInRing;
    return name;
}

void CVoiceManager::PlayRing(const std::string& path) {
    if (path.empty()) {
        VOICE_WARNING_LOG("[VOICE] PlayRing: no ring file\n");
        return;
    }
    // The module cannot take a longer path: the configured ring plays instead,
    // resolved once (never handed back here).
    std::string fallback;
    const std::string* file = &path;
    if (path.size() > kMaxRingPath) {
        VOICE_WARNING_LOG("[VOICE] PlayRing: ring path too long (%u), playing the default ring\n",
                          (unsigned)path.size());
        fallback = ResolveConfiguredRing();
        file = &fallback;
    }
    // Asking for the ring already playing changes nothing. Another ring first stops the old one,
    // which returns to the channel from before it; otherwise CHANNEL_RING would be remembered, and
    // Resume ignores that.
    if (m_bPlayRing) {
        if (*file == m_strRingFile) return;
        StopRing(false);
    }
    // Must be noted before OpenRingChannel sets the channel to CHANNEL_RING.
    CChannelForResume::GetInstance().SetChannelBeforeRing(m_eChannel);
    OpenRingChannel();
    // Assigned after the possible StopRing above, which clears this member.
    m_strRingFile = *file;
    bool allRinging = talkLogic_IsAllSessionRinging();
    if (allRinging) PlayEHSRing();
    // Voice is muted for the ring only if the user has not muted it already. StopRing makes the
    // same check, so it does not lift the user's own mute.
    if (!talkLogic_GetMuteStatus()) SetMuteVoice(-1, true);
    if (m_bBTHS && allRinging) Bluetooth_HSPlayRing();
    m_bPlayRing = true;
    VOICE_INFO("[VOICE]CVoiceManager::PlayRing: strRingFile=[%s]\n", m_strRingFile.c_str());
    m_pHandler->PlayRing(m_strRingFile);
    // OpenRingChannel applied the volume before m_bPlayRing was set. It is applied again now that
    // the ring counts as playing.
    m_volume.SetVolume(false);
}

void CVoiceManager::StopRing(bool bInMenu) {
    if (!m_bPlayRing) return;
    // A stop from a menu must not silence an incoming call, so it is ignored while all sessions
    // are ringing.
    if (bInMenu && talkLogic_IsAllSessionRinging()) return;
    StopEHSRing();
    if (!talkLogic_GetMuteStatus()) SetMuteVoice(-1, false);
    if (m_bBTHS) Bluetooth_HSStopRing();
    // Cleared before the resume below, since CHANNEL_TALK would open the ring channel again while
    // the flag is set.
    m_bPlayRing = false;
    m_pHandler->StopRing();
    VOICE_INFO("[VOICE]CVoiceManager::StopRing\n");
    m_strRingFile.clear();
    CChannelForResume::GetInstance().ResumeAfterRing();
    talkUI_UpdateChannelIcon();
}

void CVoiceManager::PlayDefaultRing() {
    std::string name = ResolveConfiguredRing();
    VOICE_INFO("%s\n", name.c_str());
    PlayRing(name);
}

bool CVoiceManager::IsRingFile(const char* path) {
    if (!path || !RIR_MiscHelper::pathFileExist(path)) return false;
    FILE* f = plat_fs::Open(path, "rb");
    if (!f) return false;
    // Holds the 8 leading bytes that are not compared and the 26 that are: 8 + 26 = 34. Zero
    // filling gives the comparison defined bytes even when the file is shorter.
    unsigned char head[34] = {};
    size_t n = fread(head, 1, sizeof head, f);
    plat_fs::Close(f);
    if (n == 0) return false;
    // RIFF/WAVE of a mono 8 kHz mu-law file; the sizes and the bits per sample are not checked.
    static const unsigned char kFormat[26] = {'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 18, 0, 0, 0, 7,
                                              0,   1,   0,   0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0};
    return std::memcmp(head + 8, kFormat, sizeof kFormat) == 0;
}

// ---- tones and key tones -----------------------------------------------------

void CVoiceManager::PlayTone(int tone, int durationMs, CHANNEL_MODE channel, int param) {
    bool send = true;
    if (m_bPlayTone) {
        // The same tone on the same channel, or with CHANNEL_AUTO, is ignored and its timer is not
        // extended. With another channel the path moves and the tone is not sent twice. A
        // different tone stops the old one first, which also gives its channel back.
        if (tone == m_iCurrentTone) {
            if (channel == CHANNEL_AUTO || channel == m_eChannel) return;
            send = false;  // only the channel moves
        } else {
            StopTone(TONE_NONE);
        }
    }
    CChannelForResume& resume = CChannelForResume::GetInstance();
    if (channel == m_eChannel || (channel == CHANNEL_AUTO && SessionExist())) {
        // The tone stays on the current channel, so the marker tells Resume that there is nothing
        // to go back to.
        resume.SetChannelBeforeTone(CHANNEL_AUTO);
    } else if (channel == CHANNEL_AUTO) {
        // Noted before the switch changes it. Example: an idle phone without a headset remembers
        // CHANNEL_IDLE and plays over handsfree, and StopTone then returns to idle.
        resume.SetChannelBeforeTone(m_eChannel);
        SwitchChannelToPlayToneOnIdle();
    } else {
        resume.SetChannelBeforeTone(m_eChannel);
        SwitchChannel(channel);
    }
    m_bPlayTone = true;
    // The member's address serves as the timer id, which OnTimer compares against. With a duration
    // of zero or less no timer is set and the tone plays until StopTone.
    if (durationMs > 0) timerSetThreadTimer((UINT_PTR)&m_iToneTimer, durationMs);
    m_volume.SetVolume(false);
    if (send) {
        m_pHandler->PlayTone((TONE_TYPE)tone, param);
        m_iCurrentTone = tone;
    }
}

// TONE_NONE stops whatever tone is playing. Any other value must match the current tone, so a late
// stop for an earlier tone cannot cut off the new one.
void CVoiceManager::StopTone(int tone) {
    if (!m_bPlayTone || (tone != TONE_NONE && tone != m_iCurrentTone)) return;
    // Without this, a timer left from this tone could end the next one early.
    timerKillThreadTimer((UINT_PTR)&m_iToneTimer);
    m_pHandler->StopTone();
    m_bPlayTone = false;
    m_iCurrentTone = TONE_NONE;
    CChannelForResume::GetInstance().ResumeAfterTone();
}

void CVoiceManager::PlayToneInTalk(TONE_TYPE tone, int durationMs, CHANNEL_MODE channel) {
    // Bypasses the tone state, the tone timer and the remembered channel, so StopTone does not
    // affect such a tone. The handler receives the duration itself.
    m_pHandler->PlayToneInTalk(tone, durationMs, channel);
}

void CVoiceManager::StopToneInTalk(TONE_TYPE tone) { m_pHandler->StopToneInTalk(tone); }

// Plays a key tone if the situation allows it. A ring or a volume key rules it out. During a
// session the talk screen must be up and the talk logic must agree. Without one, only digits on
// the idle screen stay silent. The force argument overrides this choice but not the
// VolumeButtonSoundOn setting.
void CVoiceManager::PlayDTMF(int key, bool force) {
    if (ConfigInt("VolumeButtonSoundOn") == 0) return;
    bool play;
    if (m_bPlayRing || key == VOICE_KEY_VOLUME_DOWN || key == VOICE_KEY_VOLUME_UP)
        play = false;
    else if (SessionExist())
        play = UIManager_IsInTalk() && talkLogic_IsPlayKeyDTMF(key);
    else
        play = !(UIManager_IsInIdle() && IsDigitKey(key));
    if (!play && !force) return;
    // A running tone ends first, which can also move the channel back before the key tone is sent.
    StopTone(TONE_NONE);
    m_pHandler->PlayDTMF(key);
}

void CVoiceManager::SendRemoteDTMF(int callId, int key, DTMF_DIR dir) { m_pHandler->SendRemoteDTMF(callId, key, dir); }

// Offers the timer to the tone, then the wireless headset, then the handler, and returns whether
// one of them took it.
bool CVoiceManager::OnTimer(UINT_PTR id) {
    if (id == (UINT_PTR)&m_iToneTimer) {
        StopTone(TONE_NONE);
        return true;
    }
    // Starts as false, so the handler is still asked if the headset callback does not run.
    bool claimed = false;
    WithEHS([&](CWirelessHeadset& h, EHSOutbox& out) { claimed = h.OnTimer(id, out); });
    return claimed || m_pHandler->OnTimer(id);
}

void CVoiceManager::ResetVPM() {
    m_pHandler->ResetVPM();
    // The noted media must go with the reset; left in place, they would keep PreviewVideo from
    // switching on.
    m_mapCallMedia.clear();
}

// ---- EHS headset -------------------------------------------------------------

bool CVoiceManager::HeadsetInUse() const {
    // At idle the headset path can be open while the channel reads CHANNEL_IDLE, so the flag
    // decides there.
    return m_eChannel == CHANNEL_HEADSET || (m_eChannel == CHANNEL_IDLE && m_bHeadset);
}

// The answer can be out of date as soon as the lock is released, so it serves as a hint before an
// action that takes the lock itself.
bool CVoiceManager::HasEHS() {
    std::lock_guard<std::mutex> lock(m_ehsMutex);
    return m_pEHS != nullptr;
}

void CVoiceManager::OpenEHS() {
    WithEHS([](CWirelessHeadset& h, EHSOutbox& out) { h.Open(false, out); });
}

void CVoiceManager::PlayEHSRing() {
    WithEHS([](CWirelessHeadset& h, EHSOutbox& out) { h.PlayRing(out); });
}

void CVoiceManager::StopEHSRing() {
    std::lock_guard<std::mutex> lock(m_ehsMutex);
    if (m_pEHS) m_pEHS->StopRing(false);
}

// Builds the new headset outside the lock and swaps it in under it, so a second insert simply
// replaces the first. The collected messages are delivered last, when the new object can be
// reached and the old one is gone.
void CVoiceManager::EHSInsert(int port) {
    VOICE_INFO("[voice_EHSInsert]\n");
    EHSOutbox out;
    CWirelessHeadset* fresh = new CWirelessHeadset(port, HeadsetInUse(), out);
    CWirelessHeadset* old;
    {
        std::lock_guard<std::mutex> lock(m_ehsMutex);
        old = m_pEHS;
        m_pEHS = fresh;
    }
    delete old;
    out.Deliver();
}

// The port is ignored because there is at most one headset. With none present the delete gets a
// null pointer and does nothing.
void CVoiceManager::EHSRemove(int) {
    VOICE_INFO("[voice_EHSRemove]\n");
    CWirelessHeadset* old;
    {
        std::lock_guard<std::mutex> lock(m_ehsMutex);
        old = m_pEHS;
        m_pEHS = nullptr;
    }
    delete old;
}

void CVoiceManager::EHSOnKeyPressed() {
    VOICE_INFO("[voice_EHSOnKeyPressed]\n");
    WithEHS([](CWirelessHeadset& h, EHSOutbox& out) { h.OnKeyPressed(false, out); });
}

void CVoiceManager::CloseEHS() {
    WithEHS([](CWirelessHeadset& h, EHSOutbox& out) { h.Close(false, out); });
}

void CVoiceManager::SwitchEHSStatus() {
    // Read before entering WithEHS and captured by value, so the callback needs no access to the
    // manager's channel state.
    bool inUse = HeadsetInUse();
    WithEHS([inUse](CWirelessHeadset& h, EHSOutbox& out) {
        VOICE_INFO("[voice_SwitchEHSStatus]\n");
        h.SwitchEHSStatus(inUse, out);
    });
}

// Returns -1 when no wireless headset is present.
int CVoiceManager::GetEHSIndex() {
    std::lock_guard<std::mutex> lock(m_ehsMutex);
    return m_pEHS ? m_pEHS->GetIndex() : -1;
}

// ---- talk media ----------------------------------------------------------------

void CVoiceManager::StartTalk(int callId, void* param, bool b, int i) {
    VOICE_INFO("CVoiceManager::StartTalk iCallID=[0x%x]\n", (unsigned)callId);
    // Ends a running preview before the call's media start. Switching off is accepted in any
    // state.
    PreviewVideo(0, chRect(160, 32, 640, 400));
    m_pHandler->StartTalk(callId, param, b, i);
    // Stores the pointer, not a copy, so the caller must keep the parameters alive until StopTalk
    // or a module reset. An id already present keeps its first pointer.
    m_mapCallMedia.emplace(callId, static_cast<VOICE_PARAM*>(param));
    m_volume.SetVolume(true);
}

void CVoiceManager::StopTalk(int callId) {
    VOICE_INFO("CVoiceManager::StopTalk iCallID=[0x%x]\n", (unsigned)callId);
    m_pHandler->StopTalk(callId);
    // Once the last entry is gone, the video preview can be switched on again.
    m_mapCallMedia.erase(callId);
}

// Returns null for a call without noted media. The pointer is the one given to StartTalk and is
// not owned here.
const VOICE_PARAM* CVoiceManager::CallMedia(int callId) const {
    auto it = m_mapCallMedia.find(callId);
    return it == m_mapCallMedia.end() ? nullptr : it->second;
}

void CVoiceManager::Hold(int callId) { m_pHandler->SetCallHold(callId); }

void CVoiceManager::StartConf(int count, int* callIds, int i, bool b) { m_pHandler->StartConf(count, callIds, i, b); }

void CVoiceManager::StopConf(int count, int* callIds, int i) { m_pHandler->StopConf(count, callIds, i); }

void CVoiceManager::SetMuteVoice(int callId, bool mute) {
    VOICE_INFO("SetMuteVoice iCallID=%d bMute=%d\n", callId, mute ? 1 : 0);
    m_pHandler->SetMuteVoice(callId, mute);
}

bool CVoiceManager::SetupNetwork(int callId, void* param) {
    // The cast is unchecked, so the caller must pass a VOICE_PARAM pointer.
    return m_pHandler->SetupNetwork(callId, static_cast<VOICE_PARAM*>(param));
}

// Sets the network up again for a running call without touching the noted media, so CallMedia goes
// on returning the StartTalk parameters.
void CVoiceManager::ResetTalk(void* param, int callId) {
    VOICE_INFO("CVoiceManager::ResetTalk iCallID=[0x%x]\n", (unsigned)callId);
    m_pHandler->SetupNetwork(callId, static_cast<VOICE_PARAM*>(param));
    m_volume.SetVolume(true);
}

void CVoiceManager::SetFarMute(int callId, void* param, bool farMute) {
    m_pHandler->SetFarMute(callId, static_cast<VOICE_PARAM*>(param), farMute);
}

void CVoiceManager::SetdownNetwork(int callId) { m_pHandler->SetdownNetwork(callId); }

// ---- echo test and video ---------------------------------------------------------

void CVoiceManager::EnterEchoTest() { m_pHandler->EnterEchoTest(); }
void CVoiceManager::RecordEchoTest() { m_pHandler->RecordEchoTest(); }
void CVoiceManager::PlayEchoTest() { m_pHandler->PlayEchoTest(); }

void CVoiceManager::ExitEchoTest() {
    // Clears the headset flag without switching a channel, so it takes effect when the next path
    // is chosen.
    m_bHeadset = false;
    m_pHandler->ExitEchoTest();
}

// A preview value of -1 toggles, 0 switches off and any other value switches on. Example: with
// media running and the preview off, -1 resolves to on, so the call returns 0 and the state stays
// off.
int CVoiceManager::PreviewVideo(int preview, chRect rect) {
    bool on = preview == -1 ? !m_bPreviewVideo : preview != 0;
    // While a call's media runs only switching the preview off is taken.
    if (on && !m_mapCallMedia.empty()) return 0;
    m_bPreviewVideo = on;
    return m_pHandler->PreviewVideo(on, rect);
}

int CVoiceManager::ResizeVideoRect(int callId, void* rect) {
    VOICE_INFO("ResizeVideoRect iCallId=%d\n", callId);
    return m_pHandler->ResizeVideoRect(callId, rect);
}

void CVoiceManager::SetMuteVideo(int callId, bool mute) {
    VOICE_INFO("SetMuteVideo iCallID=%d bMute=%d\n", callId, mute ? 1 : 0);
    m_pHandler->SetMuteVideo(callId, mute);
}

// The same 640 by 480 area is passed for switching on and off.
void CVoiceManager::SetConfMode(bool on) { m_pHandler->SetConfMode(on, chRect(0, 0, 640, 480)); }

void CVoiceManager::ResendIFrame(int callId) { m_pHandler->ResendIFrame(callId); }
