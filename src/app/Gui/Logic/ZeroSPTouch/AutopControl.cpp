/*
 * Drives a provisioning run: it asks a redirect service for a server, probes that server for the
 * common or the MAC file, and after a good probe posts the URL to the autoServer thread.
 * ReadyRedirect picks the next URL and ReadyToConnect starts an asynchronous probe. The result
 * comes back through OnTaskActionCallback to OnProbeResult, which goes round again, asks for
 * credentials, fails or calls LaunchAutoP. The URL and credentials in m_url are carried from step
 * to step. The outcome of the provisioning itself arrives later as BROAD_MSG_AUTOP_RESULT.
 */
#include "AutopControl.h"

#include <cstdio>
#include <cstring>

#include "FileAction.h"
#include "LoadUrl.h"
#include "ZeroController.h"
#include "config/config_parser.h"
#include "device/device.h"
#include "gui/zero_ui.h"
#include "host/recorder.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "plat/plat_fs.h"
#include "plat/plat_proc.h"
#include "rir/rir_msg.h"
#include "rir/rir_registry.h"
#include "rir/rir_timer.h"
#include "taskaction_api.h"
#include "zero_log.h"

// Null until GetAutopController is first called and again from the start of ExitAutop, so
// ProcessRedirectMsg has to test it.
CAutopControl* g_pControler = nullptr;

namespace {

const char* const kProbeFile = "/tmp/xxx.cfg";
const char* const kUserIni = "/config/user/user.ini";
const char* const kSystemIni = "/config/system/system.ini";
const char* const kFactoryIni = "/phone/factory/system/system.ini";
// The fixed start command: nothing of a provisioning value ever joins it.
const char* const kStartAutoServer = "/boot/" "bin/autoServer.exx &";
// With a poll every 100 ms, this allows up to 100 looks for the autoServer thread.
const int kAutoServerWaitMs = 10000;
const int kAutoServerPollMs = 100;
const int kRetryDelayMs = 3000;
// The first and second failure are retried; the third opens the failure page.
const unsigned kMaxRetries = 2;
// The download library follows at most five hops; more in one run is a loop.
const int kMaxRedirects = 5;

bool StartsWith(const std::string& s, const char* head) { return s.compare(0, strlen(head), head) == 0; }
bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = strlen(tail);
    // The size test comes first because s.size() - n would wrap round for a string shorter than
    // the tail.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

void OpenPage(const char* page) { ZeroSPTouch_OpenDlg(page, false); }

}  // namespace

namespace zero {
void Sleep(int ms) {
    RIR_MsgQueueHelper::chThreadLocal* thread = msgGetCurrentThreadObject();
    if (thread) thread->Dogsleep(ms);
    else rirSleep(ms);
}
}  // namespace zero

CAutopControl* GetAutopController() {
    if (g_pControler == nullptr) g_pControler = new CAutopControl();
    return g_pControler;
}

void ExitAutop() {
    CAutopControl* driver = g_pControler;
    if (driver == nullptr) return;
    // Cleared before the driver is shut down, so a result message finds no driver and a later
    // GetAutopController makes a new one, even while the old one still waits for its probe.
    g_pControler = nullptr;
    driver->Exit();
    if (driver->m_nInFlight > 0) {
        // The worker still holds a probe: its call-back comes back to this
        // object, which goes then. Until then it handles no result.
        ZERO_INFO("redirect exit deferred, %d probe(s) in flight\n", driver->m_nInFlight);
        driver->m_bExiting = true;
        driver->Unregister();
        return;
    }
    delete driver;
}

CAutopControl::CAutopControl() {
    Init();
    m_bRegistered = RirMsgHandler_RegisterMsgHandle(BROAD_MSG_AUTOP_RESULT, BROAD_MSG_AUTOP_RESULT,
                                                    &CAutopControl::ProcessRedirectMsg);
}

CAutopControl::~CAutopControl() { Unregister(); }

// The flag makes a second call do nothing. A deferred exit needs that: ExitAutop unregisters at
// once, and the destructor that runs later must not take away the handler a newer driver may have
// registered.
void CAutopControl::Unregister() {
    if (!m_bRegistered) return;
    RirMsgHandler_UnregisterMsgHandle(BROAD_MSG_AUTOP_RESULT, BROAD_MSG_AUTOP_RESULT, &CAutopControl::ProcessRedirectMsg);
    m_bRegistered = false;
}

// Called where the configuration, a setter, a URL or a probe supplies a password. The encoded form
// is added only if it differs from the plain one.
void CAutopControl::HoldPassword(const std::string& password) {
    if (password.empty()) return;
    host::AddSecret(password);
    // URLs carry it encoded.
    const std::string encoded = NS_TA::UrlEncodeUserInfo(password);
    if (encoded != password) host::AddSecret(encoded);
}

// Prepares a run; called by the constructor and again by CZeroController::ProcessRedirect. The
// current URL and the request URL are not reset, so a run restarted on the same driver goes on
// from the URL it had reached.
void CAutopControl::Init() {
    m_bRedirectEnable = configParser_GetConfigInt("RedirectEnable") == 1;
    const std::string user = configParser_GetConfigString("RedirectUser");
    m_url.strUser = user;
    m_url.bAskOn401 = true;
    if (!user.empty()) {
        m_url.strPassword = configParser_GetConfigString("RedirectPassword");
        HoldPassword(m_url.strPassword);
        // With a stored user, the first 401 leads to one more try and only the next one asks for
        // credentials. Without a stored user, the first 401 asks.
        m_url.bAskOn401 = false;
    }
    m_nRetry = 0;
    m_url.bFileAppended = false;
    m_bUseCommonFile = true;
    m_bStartedAutoServer = false;
    m_bProvisioningNow = false;
    m_bFirstConnect = true;
    m_bZeroStarted = false;
    m_nRedirects = 0;
}

// Ends the run and forgets URLs and credentials, but leaves the object alive; ExitAutop is what
// deletes it.
int CAutopControl::Exit() {
    ZERO_INFO("redirect exit\n");
    // Only an autoServer that this driver started is told to quit, and not when its result
    // announced a reboot.
    if (m_bStartedAutoServer && !m_bRebootByAutop) {
        ZERO_INFO("PostMsg To Autop TM_QUIT\n");
        msgPostMsgToThread(msgGetThreadByName("autoServer"), TM_QUIT, 0, 0);
        m_bStartedAutoServer = false;
    }
    m_bUseCommonFile = true;
    m_url.bFileAppended = false;
    m_url.bAskOn401 = true;
    m_url.strUser.clear();
    m_url.strPassword.clear();
    m_url.strCurrentUrl.clear();
    m_strRequestUrl.clear();
    m_bRedirectEnable = false;
    m_nRetry = 0;
    m_bZeroStarted = false;
    m_nRedirects = 0;
    // GetInstance would create a wizard merely to mark it as not launched, hence Existing and the
    // null test.
    if (CZeroController* wizard = CZeroController::Existing()) wizard->SetZeroLaunched(false);
    return 1;
}

// Needs both a launched wizard and the configured switch. Clearing either one also makes
// OnTaskActionCallback drop a probe result that arrives later.
int CAutopControl::IsRedirectEnable() const {
    return CZeroController::GetInstance()->IsZeroLaunched() && m_bRedirectEnable ? 1 : 0;
}

void CAutopControl::SetUserName(const char* user) {
    // Null keeps the present name, while an empty string replaces it.
    if (user) m_url.strUser = user;
}

void CAutopControl::SetPassword(const char* password) {
    if (!password) return;
    m_url.strPassword = password;
    HoldPassword(m_url.strPassword);
}

// Also stored in user.ini, so the request survives a reboot; CZeroController::Enter reads it
// there.
void CAutopControl::SetAutopNow(int now) {
    m_bProvisioningNow = now != 0;
    rirSetRegistryInt(kUserIni, "Zero", "bAutopNow", now ? 1 : 0);
}

int CAutopControl::ParseUserName(const char* url) {
    const int result = zero::ParseUserName(m_url, url);
    HoldPassword(m_url.strPassword);
    return result;
}

// Blocks the calling thread until there is a WAN address or the tries run out. Without a cable it
// gives up at once.
int CAutopControl::WaitingForNetwork() {
    if (!netIsCableConnected()) {
        ZERO_INFO("Not get IP Address!\n");
        return 0;
    }
    int tries = configParser_GetConfigInt("RedirectWaitTimes");
    int delay = configParser_GetConfigInt("RedirectDelayTime");
    // One value below 1 is enough to replace both, which gives 5 tries of 1000 ms, about five
    // seconds at most.
    if (tries < 1 || delay < 1) {
        tries = 5;
        delay = 1000;
    }
    for (int i = 0; i < tries; ++i) {
        char ip[64] = {0};
        if (netGetWanIP(ip, sizeof ip) && ip[0]) {
            ZERO_INFO("WAN IP = %s\n", ip);
            return 1;
        }
        zero::Sleep(delay);
    }
    ZERO_INFO("Not get IP Address!\n");
    return 0;
}

void CAutopControl::Fail(const char* why) {
    ZERO_WARN("%s\n", why);
    OpenPage("zero_updatefail");
}

// Chooses the target by what is known so far. With no current URL it builds the address of the
// redirect service; with the service's own URL it connects to that unchanged; any other URL is a
// provisioning server, to which ConnectServer adds a file name.
int CAutopControl::ReadyRedirect() {
    OpenPage("zero_redirector_note");
    if (m_url.strCurrentUrl.empty()) {
        const std::string mac = netGetMACText('-', 0);
        char server[512] = {0};
        rirGetProfileString(kFactoryIni, "Redirect", "Server", server, sizeof server, "");
        std::string url;
        if (server[0]) {
            url = std::string(server) + "/" + "service.do" + "?method=redirect&mac=" + mac;
        } else {
            // A placeholder until the phone is provisioned with its service.
            url = "https://" + configParser_GetConfigString("RedirectServiceHost") + "/service.do?method=redirect&mac=" +
                  mac;
        }
        if (url.size() > zero::kMaxUrl) {
            Fail("redirect service URL too long");
            return 1;
        }
        m_strRequestUrl = url;
        return ReadyToConnect(m_strRequestUrl.c_str());
    }
    if (m_url.strCurrentUrl == m_strRequestUrl) return ReadyToConnect(m_strRequestUrl.c_str());
    return ConnectServer();
}

// Starts one asynchronous probe and returns without its result. A return of 1 means the call was
// dealt with, which includes failures already shown on the failure page.
int CAutopControl::ReadyToConnect(const char* url) {
    if (url == nullptr) return 0;
    ZERO_INFO("connect server, url = %s\n", zero::WithoutUserInfo(url).c_str());
    NS_TA::CNetworkFileAction* action = TaskAction_CreateNetworkFileAction(kProbeFile, url);
    if (action == nullptr) {
        Fail("connect server failed: no action");
        return 1;
    }
    action->SetRead(true);
    action->SetSync(false);
    action->SetCallback(this);
    // Counted before the start, so that a call-back arriving early finds the count already raised.
    ++m_nInFlight;
    if (!TaskAction_ExecAction(action)) {
        --m_nInFlight;
        // No call-back is expected after a failed start, so the count is taken back and the action
        // destroyed here. A started action is released in OnTaskActionCallback.
        TaskAction_DestroyNetworkFileAction(action);
        Fail("connect server failed: the probe did not start");
    }
    return 1;
}

int CAutopControl::ConnectServer() {
    // The first connect to an ftp URL uses it exactly as received. Later connects, and other
    // schemes from the start, go through PacketRedirectURL. Init sets the first-connect flag
    // again.
    const std::string url = m_bFirstConnect && StartsWith(m_url.strCurrentUrl, "ftp://") ? m_url.strCurrentUrl
                                                                                          : PacketRedirectURL();
    m_bFirstConnect = false;
    ZERO_INFO("Connect server = %s\n", zero::WithoutUserInfo(url).c_str());
    if (url.empty()) {
        Fail("server URL too long");
        return 0;
    }
    return m_bUseCommonFile ? ConnectWithCfg(url.c_str()) : ConnectWithMac(url.c_str());
}

int CAutopControl::ConnectWithCfg(const char* url) { return ConnectWithFile(url, true); }

int CAutopControl::ConnectWithMac(const char* url) { return ConnectWithFile(url, false); }

int CAutopControl::ConnectWithFile(const char* url, bool common) {
    if (url == nullptr || url[0] == 0) return 0;
    // Remembered because a retry in OnProbeResult switches to the other file.
    m_bUseCommonFile = common;
    std::string target = url;
    PacketCfg(target, common ? GetConfigFileByPhone() : GetConfigMacFile());
    ZERO_INFO(common ? "now try connect cfg config\n" : "now try connect mac config\n");
    if (target.empty()) {
        Fail("server URL too long");
        return 1;
    }
    return ReadyToConnect(target.c_str());
}

// Looks in the system settings first, then in the factory settings, and falls back to "common.cfg"
// if both are empty.
std::string CAutopControl::GetConfigFileByPhone() const {
    char name[256] = {0};
    rirGetProfileString(kSystemIni, "AutoProvision", "strCommName", name, sizeof name, "");
    if (!name[0]) rirGetProfileString(kFactoryIni, "AutoProvision", "strCommName", name, sizeof name, "");
    return name[0] ? name : "common.cfg";
}

std::string CAutopControl::GetConfigMacFile() const { return netGetMACText(0, 0) + ".cfg"; }

void CAutopControl::OnTaskActionCallback(NS_TA::CTaskAction* action) {
    if (action == nullptr) return;
    --m_nInFlight;
    // It holds the server's provisioning data, which the driver never reads.
    plat_fs::Remove(kProbeFile);
    if (m_bExiting) {
        ZERO_INFO("redirect result dropped: the driver has exited\n");
        action->Release();
        // The last outstanding probe deletes the driver that ExitAutop left behind; no member may
        // be used after this line.
        if (m_nInFlight == 0) delete this;
        return;
    }
    if (IsRedirectEnable()) OnProbeResult(action);
    action->Release();
}

// Sorts the probe result into redirect, login needed, other failure or success. A redirect
// location, if there is one, becomes the current URL before the result code is looked at.
void CAutopControl::OnProbeResult(NS_TA::CTaskAction* action) {
    NS_TA::CNetworkFileAction* probe = static_cast<NS_TA::CNetworkFileAction*>(action);
    std::string location;
    probe->GetRedirectURL(location);
    if (!location.empty()) {
        if (!zero::IsSupportedLocation(location)) {
            ZERO_WARN("redirect to an unsupported scheme refused: %s\n", zero::WithoutUserInfo(location).c_str());
            OpenPage("zero_updatefail");
            // Leaves before the current URL is touched, and without counting as a retry.
            return;
        }
        zero::SetCurrentUrl(m_url, location);
    }
    int error = action->GetTaskActionErrorType();
    ZERO_INFO("redirect result = %d\n", error);
    // The count goes up only on a 302. Five are followed, and the sixth in a run is turned into
    // TA_FAILED.
    if (error == 302 && ++m_nRedirects > kMaxRedirects) {
        ZERO_WARN("more than %d redirects in one run\n", kMaxRedirects);
        error = NS_TA::TA_FAILED;
    }
    if (error == 302) {
        if (!location.empty()) ParseUserName(location.c_str());
        // For ftp the next 401 asks only if no user is known, so credentials that came with the
        // URL get a try first; for other schemes it asks straight away.
        m_url.bAskOn401 = StartsWith(m_url.strCurrentUrl, "ftp://") ? m_url.strUser.empty() : true;
        ReadyRedirect();
    } else if (error == 401) {
        if (!location.empty()) ParseUserName(location.c_str());
        if (m_url.bAskOn401) {
            OpenPage("zero_redirector_config");
        } else {
            m_url.bAskOn401 = true;
            ReadyRedirect();
        }
    } else if (error != 0) {
        // Starting with the common file, the first failure waits three seconds and switches to the
        // MAC file, the second switches back, and the third ends on the failure page.
        ++m_nRetry;
        ZERO_INFO("retry connect times = %d\n", (int)m_nRetry);
        if (m_nRetry > kMaxRetries) {
            OpenPage("zero_updatefail");
            return;
        }
        zero::Sleep(kRetryDelayMs);
        m_bUseCommonFile = !m_bUseCommonFile;
        ReadyRedirect();
    } else {
        if (m_url.bFileAppended && EndsWith(m_url.strCurrentUrl, ".cfg")) {
            const size_t slash = m_url.strCurrentUrl.rfind('/');
            if (slash != std::string::npos) m_url.strCurrentUrl.erase(slash);
        }
        // An anonymous success keeps the credentials in hand.
        const std::string user = probe->GetUserName();
        const std::string password = probe->GetPassword();
        if (!user.empty()) {
            m_url.strUser = user;
            // Saved to the configuration, where Init finds the user and password for a later run.
            configParser_SetConfigString("RedirectUser", user.c_str());
        }
        if (!password.empty()) {
            m_url.strPassword = password;
            HoldPassword(password);
            configParser_SetConfigString("RedirectPassword", password.c_str());
        }
        LaunchAutoP();
    }
}

// Hands over to autoServer, starting it first if its thread does not exist. The calling thread is
// held for up to ten seconds while the new thread comes up.
int CAutopControl::LaunchAutoP() {
    OpenPage("zero_updating");
    RIR_MsgQueueHelper::chThreadBase* server = msgGetThreadByName("autoServer");
    if (server == nullptr) {
        plat_proc::System(kStartAutoServer);
        for (int waited = 0; server == nullptr && waited < kAutoServerWaitMs; waited += kAutoServerPollMs) {
            zero::Sleep(kAutoServerPollMs);
            server = msgGetThreadByName("autoServer");
        }
        m_bStartedAutoServer = true;
    }
    bool posted = false;
    if (server != nullptr) {
        // The first parameter tells the two starts apart: 1 comes with the URL and its terminating
        // zero, 0 comes without a URL.
        if (IsRedirectEnable()) {
            const std::string url = PacketRedirectURL();
            posted = msgPostMsgToThreadEx(server, AUTOP_MSG_START_REDIRECT, 1, 0, (int)url.size() + 1, url.c_str());
        } else {
            posted = msgPostMsgToThread(server, AUTOP_MSG_START_REDIRECT, 0, 0);
        }
    }
    ZERO_INFO("PostMsg2Autop = %d\n", posted ? 1 : 0);
    if (!posted) Fail(server ? "autoServer refused the start" : "autoServer did not start");
    return 1;
}

// Returns 0 for a message that is not its own, and 1 for a result even if no driver is left to
// handle it.
int CAutopControl::ProcessRedirectMsg(msgObject& msg) {
    if (msg.message != BROAD_MSG_AUTOP_RESULT) return 0;
    if (g_pControler == nullptr) return 1;
    return g_pControler->HandleResult(msg);
}

int CAutopControl::HandleResult(msgObject& msg) {
    ZERO_INFO("redirect done msg = %d, reboot = %d\n", (int)msg.wParam, (int)msg.lParam);
    // A result that arrives while another window is on top changes nothing, neither the page nor
    // the settings.
    if (!LogicUIManager_IsTopWndZero()) {
        ZERO_INFO("But current ui is not zero\n");
        return 1;
    }
    OpenPage(msg.wParam == 1 ? "zero_updatefinish" : "zero_updatefail");
    // Switching the setting off after a success keeps the next Init from starting another redirect
    // run.
    if (msg.wParam == 1 && IsRedirectEnable()) configParser_SetConfigInt("RedirectEnable", 0);
    // Exit reads this flag and then spares autoServer the quit message.
    SetRebootByAutop(msg.lParam == 1);
    return 1;
}
