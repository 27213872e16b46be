// The XSI-Actions request layer: builds each request's URL from its account's
// settings and runs it as a network file action; one per process.
#pragma once

#include <list>
#include <set>
#include <string>

#include "FileAction.h"
#include "LoadUrl.h"
#include "TaskAction.h"
#include "XSIActionCmdBase.h"
#include "XsiRequestForms.h"
#include "rir/rir_msg.h"

class CXSIActionHelper : public NS_TA::CTaskActionCallbackBase {
public:
    struct SActionMeta {
        SActionMeta(CXSIActionCmdBase* cmd, NS_TA::CNetworkFileAction* action) : m_pCmd(cmd), m_pAction(action) {}
        ~SActionMeta();
        SActionMeta(const SActionMeta&) = delete;
        SActionMeta& operator=(const SActionMeta&) = delete;

        int m_nRequestId = 0;
        std::string m_strGroupName;
        CXSIActionCmdBase* m_pCmd;
        NS_TA::CNetworkFileAction* m_pAction;
        std::string m_strLocalFile;
        // Dropped (cancelled or failed by network loss): the command is gone and
        // only the late completion is awaited, to free the file and its name.
        bool m_bDropped = false;
        int m_nFileNumber = -1;
    };

    static CXSIActionHelper& GetInstance();
    ~CXSIActionHelper() override;

    int DoAction(CXSIActionCmdBase* cmd, const RIR_StringHelper::chReferenceStringT<char>& group, int& id, int lineId);
    void CancelSpecificRequest(int id);
    void CancelGroupRequest(const RIR_StringHelper::chReferenceStringT<char>& group);
    void CancelAllRequest();
    bool OnNetworkException();

    void GetUserInfo(int lineId);
    void SetUserId(const std::string& user);
    void SetPassword(const std::string& password) { m_strPassword = password; }
    void SetHost(const std::string& host);
    void SetPort(unsigned port);
    void SetTemporalDirPath(const std::string& dir) { m_strTmpDir = dir; }
    std::string GetFullURL(CXSIActionCmdBase* cmd);

    void OnTaskActionCallback(NS_TA::CTaskAction* action) override;
    static int OnProcessNetworkMsg(msgObject& msg);

private:
    CXSIActionHelper();
    void UpdateCmdURLPrefix();
    // A free "xsiaction_cmd%d" number, reserved until released.
    int GetUniqueTmpFileName();
    std::list<SActionMeta*>::iterator FindAction(NS_TA::CTaskAction* action);
    // Drops a pending record: no call to its command.
    void Drop(SActionMeta* meta);
    void Finish(SActionMeta* meta, bool removeFile);

    std::string m_strUserId;
    std::string m_strPassword;
    std::string m_strHost;
    unsigned m_nPort = 80;
    std::string m_strURLPrefix;
    std::string m_strTmpDir = "/tmp/";
    std::list<SActionMeta*> m_listAction;
    xsiforms::TmpNames m_names;
    unsigned m_nFileCounter = 0;
    int m_nNextRequestId = 1;
};

// C entry points; each builds the layer on its first call.
int XSIActionHelper_DoAction(CXSIActionCmdBase* cmd, const RIR_StringHelper::chReferenceStringT<char>& group, int& id,
                             int lineId);
void XSIActionHelper_CancelSpecificRequest(int id);
void XSIActionHelper_CancelGroupRequest(const char* group);
void XSIActionHelper_CancelAllRequest();
void XSIActionHelper_SetUserInfo(const char* user, const char* password, const char* host, unsigned port);
