// Call control's waits on the task-action workers and the LDAP module: a
// caller's name, a caller's picture and the URL-record request. Each helper
// remembers which call a pending action belongs to; a call that ends is
// forgotten at once, so a late result changes nothing.
#pragma once

#include <list>
#include <map>
#include <string>

#include "FileAction.h"
#include "LdapAction.h"
#include "TaskAction.h"

class CCallInfo;

struct LDAPSearchInfo {
    int iSessionId = -1;
    int iType = 8;
    std::string strSearch;
};

class CHelperLDAPInTalk : public NS_TA::CTaskActionCallbackBase {
public:
    static CHelperLDAPInTalk* GetInstance();
    void OnTaskActionCallback(NS_TA::CTaskAction* action) override;
    void SetSearchCallInfo(CCallInfo* call, LDAPSearchInfo* info);
    bool RemoveCallInfo(CCallInfo* call);
    ~CHelperLDAPInTalk() override;

private:
    CHelperLDAPInTalk() = default;
    std::map<CCallInfo*, LDAPSearchInfo*> m_mapSearch;
};

class CSipPicAction : public NS_TA::CNetworkFileAction {
public:
    CSipPicAction(const std::string& localFile, const std::string& url);
    bool Exec() override;
};

class CHelperImageFromSIP : public NS_TA::CTaskActionCallbackBase {
public:
    static CHelperImageFromSIP* GetInstance();
    void OnTaskActionCallback(NS_TA::CTaskAction* action) override;
    void SetCallID(CSipPicAction* action, int callId);
    void ForgetCall(int callId);

private:
    CHelperImageFromSIP() = default;
    std::map<CSipPicAction*, int> m_mapPending;
};

class CHelperURLRecord : public NS_TA::CTaskActionCallbackBase {
public:
    static CHelperURLRecord* GetInstance();
    void OnTaskActionCallback(NS_TA::CTaskAction* action) override;
    void SetRecordCallID(NS_TA::CNetworkFileAction* action, int callId);
    void ForgetCall(int callId);

private:
    CHelperURLRecord() = default;
    std::map<NS_TA::CNetworkFileAction*, int> m_mapPending;
};

CSipPicAction* talklogic_CreateSipPicAction(const char* localFile, const char* url);
void talklogic_DestroySipPicAction(CSipPicAction* action);
