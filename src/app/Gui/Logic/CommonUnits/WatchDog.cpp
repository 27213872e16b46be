/*
 * Runs one thread object that feeds the hardware watchdog from a timer and re-reads its settings
 * when they change. Update turns the settings into either a timer period or a close, and both the
 * launch and a configuration change lead to it. A broadcast close request goes straight to
 * CloseWatchDog and holds until the next Update.
 */
#include "WatchDog.h"

#include "common_units_log.h"
#include "config/config_parser.h"
#include "device/watchdog.h"
#include "msgdefs/msgdefs.h"

namespace {
const char* const kSystemIni = "/config/system/system.ini";
const char* const kSection = "WatchDog";
constexpr int kMaxTime = 15;
}  // namespace

CWatchDog* CWatchDog::s_pWatchDog = nullptr;

void CWatchDog::CreateWatchDogThread() {
    if (s_pWatchDog) return;
    s_pWatchDog = new CWatchDog();
    rirGetProcessLocal()->LaunchLocalThread(s_pWatchDog);
}

void CWatchDog::DestoryWatchDogThread() {
    if (!s_pWatchDog) return;
    // The thread works on this object, so it is shut down before the delete.
    rirGetProcessLocal()->ShutdownLocalThread(s_pWatchDog);
    delete s_pWatchDog;
    s_pWatchDog = nullptr;
}

CWatchDog::CWatchDog() : chThreadLocal("app_WatchDog") {}

CWatchDog::~CWatchDog() {
    m_timer.KillTimer();
    UnregisterMonitors();
}

void CWatchDog::AfterThreadLaunched() {
    RegisterMonitor(kSystemIni, kSection, this, &CWatchDog::OnConfigChange);
    Update();
}

int CWatchDog::TryThreadMessage(msgObject& msg) {
    switch (msg.message) {
        case BROAD_MSG_CLOSE_WATCHDOG:
            return CloseWatchDog();
        case TM_IDLE:
            return OnIdle(msg);
        default:
            return chThreadLocal::TryThreadMessage(msg);
    }
}

void CWatchDog::Update() {
    m_bEnabled = configParser_GetConfigInt("EnableWatchDog") != 0;
    int time = configParser_GetConfigInt("WatchDogTime");
    // A time out of range is clamped: 20 becomes 15, a feed every 1500 ms, and -3 becomes 0, which
    // closes the watchdog just as the switch does.
    if (!m_bEnabled)
        time = 0;
    else if (time > kMaxTime)
        time = kMaxTime;
    else if (time < 0)
        time = 0;
    m_iTime = time;
    CU_INFO("Update WatchDog Interval(%d).\n", m_iTime);
    if (m_iTime < 1)
        CloseWatchDog();
    else
        m_timer.SetTimer(m_iTime * 100, nullptr, this, &CWatchDog::OnTimerOut);
}

int CWatchDog::OnConfigChange() {
    Update();
    return 1;
}

int CWatchDog::OnTimerOut(msgObject&) {
    // A tick still queued when CloseWatchDog ran finds the flag cleared and feeds nothing.
    if (m_bEnabled) feed_watch_dog(m_iTime);
    return 1;
}

int CWatchDog::CloseWatchDog() {
    m_bEnabled = false;
    close_watch_dog();
    m_timer.KillTimer();
    return 1;
}

int CWatchDog::OnIdle(msgObject& msg) {
    // Time 0 would give an idle time of 0, so 1000 stands in for it.
    msg.lResult = m_iTime > 0 ? m_iTime * 250 : 1000;
    return 1;
}
