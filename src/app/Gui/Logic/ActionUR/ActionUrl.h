// The action URL service: a GET to the URL configured for a phone event, a
// fixed path at the remote controller, and the phone-information report.
#pragma once

#include <map>
#include <string>

#include "TaskAction/TaskAction.h"
#include "action_url_api.h"
#include "rir/rir_timer.h"

namespace NS_AU {

class CActionUrl : public NS_TA::CTaskActionCallbackBase {
public:
    static CActionUrl* GetInstance();
    static void ReleaseInstance();

    bool Send(int event, const ActionUrlData& data) { return MySend(event, data); }
    bool Send(int event) { return MySend(event, ActionUrlData()); }
    void SendIpOk();
    void SendPhoneInfo();
    bool IsIPChange() const;
    // The template with every variable replaced by its value, encoded as a
    // query value, in one pass: an inserted value is never scanned again.
    std::string MyReplaceVar(const std::string& text, const ActionUrlData& data);
    static const char* GetOperationString(int event);
    static const char* GetEventKey(int event);

    void OnTaskActionCallback(NS_TA::CTaskAction* action) override;
    int OnTimeOut(RIR_MsgQueueHelper::msgObject& msg);

private:
    CActionUrl();
    ~CActionUrl() override;
    bool MyInit();
    bool MyFinal();
    bool MySend(int event, const ActionUrlData& data);
    void GetAccountList(std::string& out);
    bool Get(const std::string& url);

    static CActionUrl* m_pInst;
    std::map<int, std::string> m_mapEvent;
    std::string m_strLastWanIp;   // for "$ip"
    std::string m_strReportedIp;  // the address the last report carried
    bool m_bSetupPending = false;  // event 1 raised before the GUI was ready
    unsigned m_nFile = 0;
    RIR_MsgQueueHelper::chThreadTimer m_timer;
};

}  // namespace NS_AU
