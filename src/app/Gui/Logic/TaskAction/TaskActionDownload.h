// The download adapter: each network or ring action's helper, the only place
// that calls the download library.
#pragma once

#include <atomic>
#include <string>

namespace NS_TA {

class CNetworkFileActionDownloadHelper {
public:
    void SetRemoteFilePath(const std::string& url) {
        if (url != m_strRemoteFilePath) m_strRemoteFilePath = url;
    }
    void SetSavedFilePath(const std::string& path) {
        if (path != m_strSavedFilePath) m_strSavedFilePath = path;
    }
    void SetFileUsername(const std::string& user) {
        if (user != m_strFileUserName) m_strFileUserName = user;
    }
    void SetFilePassword(const std::string& password) {
        if (password != m_strFilePassword) m_strFilePassword = password;
    }
    void SetExtraInfo(const std::string& info) {
        if (info != m_strExtraInfo) m_strExtraInfo = info;
    }
    void SetCharset(const std::string& charset) { m_strCharset = charset; }
    // A ring download stops once the flag turns true (null: never).
    void SetAbandonFlag(const std::atomic<bool>* flag) { m_pAbandon = flag; }
    void GetFileUsername(std::string& out) const { out = m_strFileUserName; }
    void GetFilePassword(std::string& out) const { out = m_strFilePassword; }
    void GetRedirectURL(std::string& out) const { out = m_strRedirectURL; }
    const std::string& GetRemoteFilePath() const { return m_strRemoteFilePath; }

    // Each answers a TaskActionErrorType code; 0 is success.
    int DownloadFile();
    int TA_PostFile(bool put) { return TA_PostFile(put ? 2 : 1); }
    int TA_DeleteFile() { return TA_PostFile(3); }
    int TA_PostFile(int method);
    int DownloadRingFile(int* index, std::string* path) const;

    // Moves credentials written into the URL into the helper.
    bool ParseUserInfoFromURL();
    bool IsRightAsciiUrl() const;
    int HttpDownload(int unused);
    int HttpsDownload(int unused);
    int FtpDownload(int unused);
    int TftpDownload(int unused);

private:
    int RingFileDownload(int* index, std::string* path) const;

    std::string m_strExtraInfo;
    std::string m_strSavedFilePath;
    std::string m_strRemoteFilePath;
    std::string m_strFileUserName;
    std::string m_strFilePassword;
    std::string m_strCharset;
    std::string m_strRedirectURL;
    const std::atomic<bool>* m_pAbandon = nullptr;
};

CNetworkFileActionDownloadHelper* CreateDownloadHelper();
void DestroyDownloadHelper(CNetworkFileActionDownloadHelper* helper);

}  // namespace NS_TA
