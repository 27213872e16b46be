/*
 * Hands the action's URL, alert text and save path to a download helper it owns, then keeps the
 * outcome as a ring index or a local file path. The read flag picks the direction in Exec(), and
 * the helper's code becomes the action's error type, with 0 as success.
 */
#include "RingFileAction.h"

#include "TaskActionDownload.h"
#include "plat/plat_fs.h"

namespace NS_TA {

CRingFileAction::CRingFileAction(const std::string& remoteUrl)
    : m_strRemoteUrl(remoteUrl), m_pDownloadHelper(CreateDownloadHelper()) {
    m_nRequestType = 4;
}

CRingFileAction::~CRingFileAction() { DestroyDownloadHelper(m_pDownloadHelper); }

bool CRingFileAction::Exec() { return IsRead() ? Download() : Upload(); }

bool CRingFileAction::Download() {
    if (!m_pDownloadHelper) {
        SetTaskActionErrorType(TA_OUT_OF_MEMORY);
        return false;
    }
    // Clears the results of an earlier run, so a failure can't leave an old ring behind.
    m_nRingIndex = -1;
    m_strLocalSavedPath.clear();
    m_pDownloadHelper->SetRemoteFilePath(m_strRemoteUrl);
    m_pDownloadHelper->SetExtraInfo(m_strExtraInfo);
    m_pDownloadHelper->SetSavedFilePath(m_strSavePath);
    // The flag's address is passed, so a later Abandon() reaches a transfer already running.
    m_pDownloadHelper->SetAbandonFlag(&m_bAbandoned);
    int code = m_pDownloadHelper->DownloadRingFile(&m_nRingIndex, &m_strLocalSavedPath);
    // The requester may have given up while the file was being renamed into
    // place; it no longer removes it, so this side does.
    if (m_bAbandoned.load()) {
        if (!m_strLocalSavedPath.empty()) plat_fs::Remove(m_strLocalSavedPath.c_str());
        m_strLocalSavedPath.clear();
        m_nRingIndex = -1;
        code = TA_FAILED;
    }
    SetTaskActionErrorType((TaskActionErrorType)code);
    return code == 0;
}

bool CRingFileAction::Upload() {
    SetTaskActionErrorType(TA_OPERATION_NOT_SUPPORTED);
    return false;
}

}  // namespace NS_TA
