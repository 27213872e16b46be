// The hardware watchdog: the thread "app_WatchDog" feeds it on a period
// taken from the configuration, follows changes of its INI section, and
// closes it on request.
#pragma once

#include "rir/rir_msg.h"
#include "rir/rir_registry.h"
#include "rir/rir_timer.h"

class CWatchDog : public RIR_MsgQueueHelper::chThreadLocal, public RIR_RegistryHelper::chRegistryMonitor {
public:
    static void CreateWatchDogThread();
    // Stops feeding; the hardware watchdog stays open.
    static void DestoryWatchDogThread();
    static CWatchDog* GetExisting() { return s_pWatchDog; }

    int TryThreadMessage(msgObject& msg) override;
    ~CWatchDog() override;
    void AfterThreadLaunched() override;

private:
    CWatchDog();
    void Update();
    int OnConfigChange();
    int OnTimerOut(msgObject& msg);
    int CloseWatchDog();
    int OnIdle(msgObject& msg);

    RIR_MsgQueueHelper::chThreadTimer m_timer;
    bool m_bEnabled = false;
    int m_iTime = 3;  // 0 to 15: feed every time x 100 ms, idle time x 250 ms

    static CWatchDog* s_pWatchDog;
};
