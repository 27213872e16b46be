// A wireless headset on an EHS adapter of an expansion-module port: its hook
// (open = audio link up) and its ring pulses.
//
// The object is touched from "app_Dalmor" and from the key-scan thread, so
// every member is guarded by the voice manager's EHS mutex. Under that mutex
// nothing calls another subsystem or posts: the operations collect the device
// commands and the key in an EHSOutbox, which the caller delivers after
// releasing the mutex.
#pragma once

#include "rir/rir_types.h"

struct EHSOutbox {
    // dsskey_EHSCtrl calls: port and operation (0 open, 1 close, 2 ring pulse).
    struct Ctrl {
        int port, op;
    };
    Ctrl ctrl[4];
    int count = 0;
    int key = 0;  // a headset key to deliver, 0 = none
    bool directKey = false;
    void Add(int port, int op) {
        if (count < (int)(sizeof ctrl / sizeof ctrl[0])) ctrl[count++] = {port, op};
    }
    // Outside the mutex.
    void Deliver();
};

class CWirelessHeadset {
public:
    // openAtStart: the voice channel uses the headset (InitStatus).
    CWirelessHeadset(int port, bool openAtStart, EHSOutbox& out);
    // Kills both timers.
    ~CWirelessHeadset();
    CWirelessHeadset(const CWirelessHeadset&) = delete;
    CWirelessHeadset& operator=(const CWirelessHeadset&) = delete;

    int GetIndex() const { return m_iPort; }
    bool IsOpen() const { return m_bOpen; }
    bool IsRinging() const { return m_bRinging; }
    void Open(bool force, EHSOutbox& out);
    void Close(bool force, EHSOutbox& out);
    void PlayRing(EHSOutbox& out);
    void StopRing(bool);
    void SendRingMsgToDev(EHSOutbox& out);
    bool OnTimer(UINT_PTR id, EHSOutbox& out);
    // Opens the EHS when the channel uses the headset; never closes.
    void SwitchEHSStatus(bool headsetInUse, EHSOutbox& out);
    void InitStatus(bool headsetInUse, EHSOutbox& out);
    void OnKeyPressed(bool direct, EHSOutbox& out);

private:
    bool m_bOpen = false;
    bool m_bRinging = false;
    int m_iRingTimer = 3000;  // pulse interval; the address is the timer id
    int m_iStopDelayTimer = 0;
    int m_iPort;
};
