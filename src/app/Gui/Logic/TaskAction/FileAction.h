// File actions: local reads and writes, network transfers and the URL check.
#pragma once

#include <string>

#include "TaskAction.h"

namespace NS_TA {

class CFileAction : public CTaskAction {
public:
    explicit CFileAction(const std::string& path) : m_strFilePath(path) {}
    ~CFileAction() override;
    // Read() when the read flag is set, else Write().
    bool Exec() override;
    virtual bool Read() = 0;
    virtual bool Write() = 0;

    const std::string& GetFilePath() const { return m_strFilePath; }
    void SetFilePath(const std::string& path) {
        if (path != m_strFilePath) m_strFilePath = path;
    }
    const std::string& GetFileContent() const { return m_strFileContent; }
    void SetFileContent(const std::string& content) {
        if (content != m_strFileContent) m_strFileContent = content;
    }

protected:
    // Takes a read file as this action's content (text: it ends at the first
    // zero byte) and reports success.
    bool TakeContent(std::string& data);
    std::string m_strFilePath;
    std::string m_strFileContent;
};

class CLocalFileAction : public CFileAction {
public:
    explicit CLocalFileAction(const std::string& path);
    ~CLocalFileAction() override;
    bool Read() override;
    bool Write() override;
};

class CNetworkFileActionDownloadHelper;

class CNetworkFileAction : public CFileAction {
public:
    CNetworkFileAction(const std::string& path, const std::string& remoteUrl);
    ~CNetworkFileAction() override;
    bool Read() override;
    bool Write() override;

    const std::string& GetFilePathRemote() const { return m_strFilePathRemote; }
    void SetUsername(const std::string& user) {
        if (user != m_strUserName) m_strUserName = user;
    }
    void SetPassword(const std::string& password) {
        if (password != m_strPassword) m_strPassword = password;
    }
    void SetCharset(const std::string& charset) {
        if (charset != m_strCharset) m_strCharset = charset;
    }
    void SetDelete(bool del) { m_bDelete = del; }
    bool IsDelete() const { return m_bDelete; }
    void SetPut(bool put) { m_bPut = put; }
    bool IsPut() const { return m_bPut; }
    void SetCheckUrl(bool check) { m_bCheckUrl = check; }
    void SetSendMess2UI(bool send) { m_bSendMess2UI = send; }
    bool IsSendMess2UI() const { return m_bSendMess2UI; }

    // The credentials and the redirect of the last transfer, held by the download helper.
    std::string GetUserName();
    std::string GetPassword();
    void GetRedirectURL(std::string& out);

    // Only asks the URL for a short verdict; the outcome is in the error type.
    bool CheckUrl();

private:
    // The transfers of the download adapter.
    bool Download();
    bool Upload();
    CNetworkFileActionDownloadHelper* PrepareHelper();

    std::string m_strFilePathRemote;
    std::string m_strUserName;
    std::string m_strPassword;
    std::string m_strCharset = "UTF-8";
    bool m_bCheckUrl = false;
    bool m_bDelete = false;
    bool m_bPut = false;
    bool m_bSendMess2UI = true;
    CNetworkFileActionDownloadHelper* m_pDownloadHelper = nullptr;
};

}  // namespace NS_TA
