/*
 * Downloads one page, then hands the file to the model to be parsed into the tree on the same
 * worker. The action counts as successful only if both steps worked, and that outcome decides the
 * page's status in OnTaskActionCallback.
 */
#include "ContactRemoteAction.h"

#include "ContactRemoteModel.h"
#include "download/dl_api.h"
#include "rir/rir_misc.h"

namespace NS_DIRECTORY {

CContactRemoteAction::CContactRemoteAction(const std::string& localFile, const std::string& remoteUrl)
    : NS_TA::CNetworkFileAction(localFile, remoteUrl) {
    // OnTaskActionCallback casts to this class on seeing this number, so the two must agree.
    m_nRequestType = 12;
}

CContactRemoteAction::~CContactRemoteAction() = default;

bool CContactRemoteAction::Exec() {
    const bool downloaded = NS_TA::CNetworkFileAction::Exec();
    const NS_TA::TaskActionErrorType error = GetTaskActionErrorType();
    bool parsed = false;
    CContactRemoteModel* model = CContactRemoteModel::PeekInstance();
    if (IsRead() && downloaded && model)
        parsed = model->ParseDownloadedFile(GetFilePath(), GetFilePathRemote(), GetFileContent(), m_nGeneration);
    if (parsed) {
        SetTaskActionErrorType(NS_TA::TA_OK);
    } else if (error == NS_TA::TA_FILE_TOO_LARGE) {
        // Kept apart from the other failures: the page is over the download cap.
        app_log(6, 6, "CContactRemoteAction::Exec [%s] too large, not parsed\n",
                dl_url_for_log(GetFilePathRemote()).c_str());
    } else {
        // Also reached when the download worked but there was no model or the page was not taken.
        SetTaskActionErrorType(NS_TA::TA_FAILED);
    }
    return parsed;
}

}  // namespace NS_DIRECTORY
