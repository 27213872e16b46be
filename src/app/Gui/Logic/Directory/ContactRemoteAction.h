// One remote phonebook page downloaded and parsed on a task-action worker
// (request type 12). It carries the phonebook and generation it was started
// for, so a completion of a tree that was replaced meanwhile changes nothing.
#pragma once

#include <string>

#include "TaskAction/FileAction.h"

namespace NS_DIRECTORY {

class CContactRemoteAction : public NS_TA::CNetworkFileAction {
public:
    CContactRemoteAction(const std::string& localFile, const std::string& remoteUrl);
    ~CContactRemoteAction() override;

    bool Exec() override;
    void SetSendMesg(bool send) { m_bSendMesg = send; }
    bool IsSendMesg() const { return m_bSendMesg; }

    void SetGeneration(const std::string& topUrl, unsigned generation) {
        m_strTopUrl = topUrl;
        m_nGeneration = generation;
    }
    const std::string& GetTopUrl() const { return m_strTopUrl; }
    unsigned GetGeneration() const { return m_nGeneration; }

private:
    bool m_bSendMesg = false;
    std::string m_strTopUrl;
    unsigned m_nGeneration = 0;
};

}  // namespace NS_DIRECTORY
