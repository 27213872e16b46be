// The Anywhere request queue: runs each command as a network file action and
// hands the answer or the error to its model, on the thread that built it.
#pragma once

#include <string>
#include <vector>

#include "AnywhereCmdParser.h"
#include "TaskAction.h"
#include "XsiRequestForms.h"

namespace NS_TA {
class CNetworkFileAction;
}

class CAnywhereModel;

class CAnywhereHttpActionHelper : public NS_TA::CTaskActionCallbackBase {
public:
    struct SActionMeta {
        SActionMeta(IAnywhereCmdParser* cmd, NS_TA::CNetworkFileAction* action, const std::string& path)
            : m_pCmd(cmd), m_pAction(action), m_strLocalFilePath(path) {}
        ~SActionMeta();
        SActionMeta(const SActionMeta&) = delete;
        SActionMeta& operator=(const SActionMeta&) = delete;

        IAnywhereCmdParser* m_pCmd;
        NS_TA::CNetworkFileAction* m_pAction;
        std::string m_strLocalFilePath;
        // The file name number, reserved until the completion (-1: none).
        int m_nFileNumber = -1;
        int m_nActionType = 0;
        // Cancelled, failed by network loss or left by its model: the command
        // is gone and only the completion is awaited, to free file and name.
        bool m_bDropped = false;
    };

    explicit CAnywhereHttpActionHelper(CAnywhereModel* model);
    ~CAnywhereHttpActionHelper() override;

    void SetUserId(const std::string& user);
    void SetPassword(const std::string& password) { m_strPassword = password; }
    void SetHost(const std::string& host);
    void SetPort(unsigned port);
    void SetTemporalDirPath(const std::string& dir) { m_strTmpDir = dir; }
    std::string genFullURI(const IAnywhereCmdParser* cmd) const;

    // 1 queued, 2 refused, 3 failed; every error goes to the model first.
    int DoAction(IAnywhereCmdParser* cmd);
    void CancelLatestRequest();
    void CancelAllRequest();
    bool OnNetworkException();
    // The model goes: every command is dropped; the queue deletes itself
    // once the last completion is back (at once when none is pending).
    void Abandon();

    void OnTaskActionCallback(NS_TA::CTaskAction* action) override;

    // Queues left by their model and still awaiting completions.
    static void DeleteAbandoned();

private:
    void updateCmdURIPrefix();
    int genUniqueTmpFilename();
    std::vector<SActionMeta*>::iterator findAction(NS_TA::CTaskAction* action);
    void Finish(SActionMeta* meta, bool removeFile);
    void Drop(SActionMeta* meta);
    void ReportError(int type, NS_TA::TaskActionErrorType error);

    CAnywhereModel* m_pModel;
    std::string m_strUserId;
    std::string m_strPassword;
    std::string m_strHost;
    unsigned m_nPort = 80;
    std::string m_strURIPrefix;
    std::string m_strTmpDir = "/tmp/";
    std::vector<SActionMeta*> m_vecActions;
    xsiforms::TmpNames m_names;
};
