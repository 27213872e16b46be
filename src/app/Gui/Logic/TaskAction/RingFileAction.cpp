#include "RingFileAction.h"

#include "TaskActionDownload.h"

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
    m_nRingIndex = -1;
    m_strLocalSavedPath.clear();
    m_pDownloadHelper->SetRemoteFilePath(m_strRemoteUrl);
    m_pDownloadHelper->SetExtraInfo(m_strExtraInfo);
    int code = m_pDownloadHelper->DownloadRingFile(&m_nRingIndex, &m_strLocalSavedPath);
    SetTaskActionErrorType((TaskActionErrorType)code);
    return code == 0;
}

bool CRingFileAction::Upload() {
    SetTaskActionErrorType(TA_OPERATION_NOT_SUPPORTED);
    return false;
}

}  // namespace NS_TA
