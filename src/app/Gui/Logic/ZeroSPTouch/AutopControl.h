// The provisioning driver: finds the provisioning server through the redirect
// service, probes it and hands provisioning over to "autoServer".
#pragma once

#include <string>

#include "TaskAction.h"
#include "ZeroUrls.h"

class CAutopControl : public NS_TA::CTaskActionCallbackBase {
public:
    CAutopControl();
    ~CAutopControl() override;
    void OnTaskActionCallback(NS_TA::CTaskAction* action) override;

    // Handler of BROAD_MSG_AUTOP_RESULT for the driver in g_pControler.
    static int ProcessRedirectMsg(msgObject& msg);

    void Init();
    int Exit();
    int WaitingForNetwork();
    int ReadyRedirect();
    int ReadyToConnect(const char* url);
    int ConnectServer();
    int ConnectWithCfg(const char* url);
    int ConnectWithMac(const char* url);
    void PacketCfg(std::string& url, const std::string& file) { zero::PacketCfg(m_url, url, file); }
    std::string PacketRedirectURL() const { return zero::PacketRedirectURL(m_url); }
    int ParseUserName(const char* url);
    std::string GetConfigFileByPhone() const;
    std::string GetConfigMacFile() const;
    int LaunchAutoP();

    void SetAutopNow(int now);
    int IsAutopNow() const { return m_bProvisioningNow ? 1 : 0; }
    void SetRebootByAutop(int reboot) { m_bRebootByAutop = reboot != 0; }
    int IsRebootByAutop() const { return m_bRebootByAutop ? 1 : 0; }
    void SetUserName(const char* user);
    void SetPassword(const char* password);
    int IsRedirectEnable() const;
    void StartZero() { m_bZeroStarted = true; }
    int IsZeroStart() const { return m_bZeroStarted ? 1 : 0; }

    const zero::UrlState& Urls() const { return m_url; }
    const std::string& RequestUrl() const { return m_strRequestUrl; }
    int ProbesInFlight() const { return m_nInFlight; }

private:
    friend void ExitAutop();
    // The common file (true) or the MAC file appended to url, then probed.
    int ConnectWithFile(const char* url, bool common);
    void HoldPassword(const std::string& password);
    void Fail(const char* why);
    void Unregister();
    int HandleResult(msgObject& msg);
    void OnProbeResult(NS_TA::CTaskAction* action);

    bool m_bRedirectEnable = false;
    zero::UrlState m_url;  // current URL, user, password, ask on 401, file appended
    unsigned m_nRetry = 0;
    std::string m_strRequestUrl;
    bool m_bUseCommonFile = true;
    bool m_bStartedAutoServer = false;
    bool m_bProvisioningNow = false;
    bool m_bFirstConnect = true;
    bool m_bZeroStarted = false;
    bool m_bRebootByAutop = false;
    // 302 answers in this run; the library's own bound ends a redirect loop.
    int m_nRedirects = 0;
    // Probes started and not yet back; ExitAutop defers the delete until 0.
    int m_nInFlight = 0;
    bool m_bExiting = false;
    bool m_bRegistered = false;
};

extern CAutopControl* g_pControler;
CAutopControl* GetAutopController();
// Ends the driver's life (a probe in flight defers the delete until its call-back).
void ExitAutop();
