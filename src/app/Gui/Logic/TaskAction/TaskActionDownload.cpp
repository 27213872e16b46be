// The download adapter's side of the file actions and the pool. There is no
// download library yet: no helper exists, so transfers answer 40 before they
// get here, and the set-up calls do nothing.
#include "FileAction.h"
#include "TaskActionDownload.h"
#include "TaskActionThread.h"

namespace NS_TA {

CNetworkFileActionDownloadHelper* CreateDownloadHelper() { return nullptr; }

void DestroyDownloadHelper(CNetworkFileActionDownloadHelper* helper) { (void)helper; }

bool CNetworkFileAction::Download() {
    SetTaskActionErrorType(TA_OUT_OF_MEMORY);
    return false;
}

bool CNetworkFileAction::Upload() {
    SetTaskActionErrorType(TA_OUT_OF_MEMORY);
    return false;
}

std::string CNetworkFileAction::GetUserName() { return ""; }

std::string CNetworkFileAction::GetPassword() { return ""; }

void CNetworkFileAction::GetRedirectURL(std::string& out) { (void)out; }

void CTaskActionThreadManager::InitDownloadLib(const std::string& caPath, const std::string& serverCertFile) {
    (void)caPath;
    (void)serverCertFile;
}

void CTaskActionThreadManager::SetDownloadLibUserAgent() {}

void CTaskActionThreadManager::reload_distinct_ring() {}

}  // namespace NS_TA
