/*
 * Keeps the hook and ring state of one wireless headset and turns each change into queued port
 * commands or a headset key. A ring is a pulse repeated by one timer; stopping it arms a second
 * timer, after which the hook command is sent again. Callers pass in the outbox and deliver it
 * once the operation is over.
 */
#include "WirelessHeadset.h"

#include "DssKey/dsskey_api.h"
#include "gui/app_hooks.h"
#include "msgdefs/msgdefs.h"
#include "rir/rir_msg.h"
#include "rir/rir_timer.h"
#include "voice_api.h"
#include "voice_log.h"

namespace {
constexpr int kStopDelayMs = 500;
UINT_PTR IdOf(const int& member) { return (UINT_PTR)&member; }
}  // namespace

void EHSOutbox::Deliver() {
    for (int i = 0; i < count; ++i) dsskey_EHSCtrl(ctrl[i].port, ctrl[i].op);
    count = 0;
    if (!key) return;
    // A direct key is handled at once on the calling thread; otherwise it is posted, so that the
    // channel change runs on "app_Dalmor".
    if (directKey)
        voice_OnChannelKeyPress(key);
    else
        msgPostMsgToThread(msgGetThreadByName("app_Dalmor"), PHONE_MSG_RAVO_KEY, RIR_WPARAM_OF(key), 0);
    key = 0;
}

CWirelessHeadset::CWirelessHeadset(int port, bool openAtStart, EHSOutbox& out) : m_iPort(port) {
    InitStatus(openAtStart, out);
}

CWirelessHeadset::~CWirelessHeadset() {
    // The timer ids are addresses inside this object, so no timer may outlive it.
    timerKillThreadTimer(IdOf(m_iRingTimer));
    timerKillThreadTimer(IdOf(m_iStopDelayTimer));
}

void CWirelessHeadset::Open(bool force, EHSOutbox& out) {
    if (!force && m_bOpen) {
        VOICE_INFO("[VOICE] EHS is already opened\n");
        return;
    }
    // The state is recorded even before g_bAfterInit is 1; only the command is held back.
    m_bOpen = true;
    if (g_bAfterInit == 1 && m_iPort >= 0) {
        out.Add(m_iPort, 0);
        VOICE_INFO("[VOICE] EHS Open\n");
    }
}

void CWirelessHeadset::Close(bool force, EHSOutbox& out) {
    if (!force && !m_bOpen) {
        VOICE_INFO("[VOICE] EHS is already closed\n");
        return;
    }
    if (m_iPort < 0) return;
    m_bRinging = false;
    timerKillThreadTimer(IdOf(m_iRingTimer));
    m_bOpen = false;
    if (g_bAfterInit == 1) out.Add(m_iPort, 1);
}

void CWirelessHeadset::PlayRing(EHSOutbox& out) {
    // A repeated call must not add a pulse or restart the interval: the first pulse goes out at
    // once, the next after 3000 ms.
    if (m_bRinging) return;
    m_bRinging = true;
    SendRingMsgToDev(out);
    timerSetThreadTimer(IdOf(m_iRingTimer), m_iRingTimer);
}

void CWirelessHeadset::StopRing(bool) {
    if (!m_bRinging) return;
    m_bRinging = false;
    timerKillThreadTimer(IdOf(m_iRingTimer));
    timerSetThreadTimer(IdOf(m_iStopDelayTimer), kStopDelayMs);
}

void CWirelessHeadset::SendRingMsgToDev(EHSOutbox& out) {
    if (m_iPort >= 0) out.Add(m_iPort, 2);
}

bool CWirelessHeadset::OnTimer(UINT_PTR id, EHSOutbox& out) {
    if (id == IdOf(m_iRingTimer)) {
        SendRingMsgToDev(out);
        return true;
    }
    if (id == IdOf(m_iStopDelayTimer)) {
        VOICE_INFO("time out to stop ring...\n");
        timerKillThreadTimer(IdOf(m_iStopDelayTimer));
        // m_bOpen already holds the wanted state, so without force both calls would return early
        // and send nothing.
        if (m_bOpen)
            Open(true, out);
        else
            Close(true, out);
    }
    return false;
}

void CWirelessHeadset::SwitchEHSStatus(bool headsetInUse, EHSOutbox& out) {
    if (headsetInUse) Open(false, out);
}

void CWirelessHeadset::InitStatus(bool headsetInUse, EHSOutbox& out) {
    if (headsetInUse) {
        VOICE_INFO("CWirelessHeadset::InitStatus Open\n");
        Open(true, out);
    } else {
        VOICE_INFO("CWirelessHeadset::InitStatus Close\n");
        Close(true, out);
    }
}

void CWirelessHeadset::OnKeyPressed(bool direct, EHSOutbox& out) {
    // The flag flips before the key is delivered, so the key names the new state: closed becomes
    // open and gives VOICE_KEY_EHS_OPEN.
    m_bOpen = !m_bOpen;
    out.key = m_bOpen ? VOICE_KEY_EHS_OPEN : VOICE_KEY_EHS_CLOSE;
    out.directKey = direct;
}
