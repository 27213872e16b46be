/*
 * Runs one file action as a read or a write, chosen by the read flag in Exec. The local action
 * goes through stdio and a temporary file. The network action hands its transfers to a download
 * helper it owns, or only checks the URL through Load_URL. Path and content sit in the base class,
 * so a finished read leaves its text where a later write picks it up. Each outcome is stored as
 * the action's error type, which says more than the bool result.
 */
#include "FileAction.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "LoadUrl.h"
#include "TaskActionDownload.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"

namespace NS_TA {

CFileAction::~CFileAction() = default;

bool CFileAction::Exec() { return IsRead() ? Read() : Write(); }

// Swaps instead of copying, so the caller's string holds the previous content afterwards. The
// bytes "ab", zero, "cd" become "ab"; a file that starts with a zero byte gives empty content and
// still TA_OK.
bool CFileAction::TakeContent(std::string& data) {
    size_t zero = data.find('\0');
    if (zero != std::string::npos) data.resize(zero);
    m_strFileContent.swap(data);
    SetTaskActionErrorType(TA_OK);
    return true;
}

CLocalFileAction::CLocalFileAction(const std::string& path) : CFileAction(path) { m_nRequestType = 1; }

CLocalFileAction::~CLocalFileAction() = default;

bool CLocalFileAction::Read() {
    if (m_strFilePath.empty()) {
        SetTaskActionErrorType(TA_FILE_INVALID_PATH);
        return false;
    }
    FILE* f = plat_fs::Open(m_strFilePath.c_str(), "rb");
    if (!f) {
        app_log(TA_LOG_MODULE, 4, "TaskAction: cannot open %s for reading\n", m_strFilePath.c_str());
        SetTaskActionErrorType(TA_FILE_OPEN_FAILED);
        return false;
    }
    // A failed seek or ftell gives -1, which keeps it apart from size 0, the empty file reported
    // as TA_FILE_EMPTY below.
    long size = fseek(f, 0, SEEK_END) == 0 ? ftell(f) : -1;
    if (size <= 0 || fseek(f, 0, SEEK_SET) != 0) {
        plat_fs::Close(f);
        SetTaskActionErrorType(size == 0 ? TA_FILE_EMPTY : TA_FILE_OPEN_FAILED);
        return false;
    }
    std::string data;
    // The size comes from the file, so a huge one can exhaust memory; the exception is caught here
    // because the open file must still be closed.
    try {
        data.resize((size_t)size);
    } catch (const std::bad_alloc&) {
        plat_fs::Close(f);
        SetTaskActionErrorType(TA_OUT_OF_MEMORY);
        return false;
    }
    size_t got = fread(&data[0], 1, (size_t)size, f);
    plat_fs::Close(f);
    if (got != (size_t)size) {
        app_log(TA_LOG_MODULE, 4, "TaskAction: short read of %s (%zu of %ld bytes)\n", m_strFilePath.c_str(), got,
                size);
        SetTaskActionErrorType(TA_FILE_OPEN_FAILED);
        return false;
    }
    return TakeContent(data);
}

bool CLocalFileAction::Write() {
    if (m_strFilePath.empty()) {
        SetTaskActionErrorType(TA_FILE_INVALID_PATH);
        return false;
    }
    // Empty content is refused before the file is touched, so a write cannot empty an existing
    // file.
    if (m_strFileContent.empty()) {
        SetTaskActionErrorType(TA_FILE_CONTENT_EMPTY);
        return false;
    }
    // Written beside the file and renamed onto it: a failure or a second writer
    // never leaves a truncated file.
    plat_fs::TempFile tmp(m_strFilePath.c_str());
    // The order matters: Commit runs only after the file opened and every byte was written, so the
    // target keeps its old content on a failure.
    if (!tmp.File() || !tmp.Write(m_strFileContent.data(), m_strFileContent.size()) || !tmp.Commit()) {
        app_log(TA_LOG_MODULE, 4, "TaskAction: cannot write %s\n", m_strFilePath.c_str());
        SetTaskActionErrorType(TA_FILE_OPEN_FAILED);
        return false;
    }
    SetTaskActionErrorType(TA_OK);
    if (IsSync()) {
        // A synchronous write reports to its callback from here, on success only. The extra
        // reference keeps the action alive if the callback drops its own; after Release no member
        // may be used.
        if (CTaskActionCallbackBase* callback = GetCallback()) {
            AddRef();
            callback->OnTaskActionCallback(this);
            Release();
        }
    }
    return true;
}

CNetworkFileAction::CNetworkFileAction(const std::string& path, const std::string& remoteUrl)
    : CFileAction(path), m_strFilePathRemote(remoteUrl), m_pDownloadHelper(CreateDownloadHelper()) {
    m_nRequestType = 2;
}

CNetworkFileAction::~CNetworkFileAction() { DestroyDownloadHelper(m_pDownloadHelper); }

// The check comes before the helper test because CheckUrl does not use the helper, which may be
// null when its creation failed.
bool CNetworkFileAction::Read() {
    if (m_bCheckUrl) return CheckUrl();
    if (!m_pDownloadHelper) {
        SetTaskActionErrorType(TA_OUT_OF_MEMORY);
        return false;
    }
    return Download();
}

bool CNetworkFileAction::Write() {
    if (m_bCheckUrl) return CheckUrl();
    if (!m_pDownloadHelper) {
        SetTaskActionErrorType(TA_OUT_OF_MEMORY);
        return false;
    }
    return Upload();
}

// True means that the check ran, not that the URL passed; false is returned only when the client
// cannot be allocated.
bool CNetworkFileAction::CheckUrl() {
    Load_URL* client = new (std::nothrow) Load_URL();
    if (!client) {
        SetTaskActionErrorType(TA_OUT_OF_MEMORY);
        return false;
    }
    std::string url = EncodeHttp(m_strFilePathRemote);
    int verdict = -1;
    if (url.size() <= (size_t)Load_URL::kMaxUrl) {
        // http_receive needs a writable, zero-terminated copy because its parser writes into the
        // URL; the extra byte keeps the terminator at full length.
        char buffer[Load_URL::kMaxUrl + 1] = {0};
        memcpy(buffer, url.data(), url.size());
        // A zero byte inside the URL would check a different, cut URL.
        if (strlen(buffer) == url.size()) verdict = client->http_receive(buffer);
    } else {
        app_log(TA_LOG_MODULE, 4, "TaskAction: URL of %zu characters refused for the check\n", url.size());
    }
    switch (verdict) {
        case 0: SetTaskActionErrorType(TA_OK); break;
        case 1: SetTaskActionErrorType(TA_URL_CHECK_NOK); break;
        case 2: SetTaskActionErrorType(TA_URL_CHECK_UNKNOWN_ANSWER); break;
        case 3: SetTaskActionErrorType(TA_URL_CHECK_TIMEOUT); break;
        case -1: SetTaskActionErrorType(TA_URL_CHECK_FAILED); break;
        default: SetTaskActionErrorType(TA_FAILED); break;
    }
    delete client;
    return true;
}

}  // namespace NS_TA
