// Resolves a call's alert information into a ring file or a built-in ring.
#pragma once

#include <atomic>
#include <string>

#include "TaskAction.h"

namespace NS_TA {

class CNetworkFileActionDownloadHelper;

class CRingFileAction : public CTaskAction {
public:
    explicit CRingFileAction(const std::string& remoteUrl);
    ~CRingFileAction() override;
    // Download() when the read flag is set, else Upload().
    bool Exec() override;

    void SetExtraInfo(const std::string& info) { m_strExtraInfo = info; }
    // The file a fetched ring goes into (empty: the download library's own).
    void SetSavePath(const std::string& path) { m_strSavePath = path; }
    // From any thread: a running download stops, a finished one's file is
    // removed, and the action fails.
    void Abandon() { m_bAbandoned.store(true); }
    bool IsAbandoned() const { return m_bAbandoned.load(); }
    int GetRingIndex() const { return m_nRingIndex; }
    std::string GetLocalSavedPath() const { return m_strLocalSavedPath; }

    bool Download();
    // Uploading a ring is not supported: 46.
    bool Upload();

private:
    std::string m_strExtraInfo;
    std::string m_strRemoteUrl;
    std::string m_strLocalSavedPath;
    std::string m_strSavePath;
    std::atomic<bool> m_bAbandoned{false};
    int m_nRingIndex = -1;
    CNetworkFileActionDownloadHelper* m_pDownloadHelper = nullptr;
};

}  // namespace NS_TA
