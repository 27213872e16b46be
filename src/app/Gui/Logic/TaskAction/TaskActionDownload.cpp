// The download adapter: transfers of network and ring actions, and the
// download library's set-up when the pool is created.
#include "TaskActionDownload.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "FileAction.h"
#include "LoadUrl.h"
#include "RingFileAction.h"
#include "TaskActionThread.h"
#include "config/config_parser.h"
#include "device/device.h"
#include "download/dl_api.h"
#include "host/recorder.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"
#include "rir/rir_registry.h"

namespace NS_TA {

namespace {

const int kReadChunk = 4096;
// Counts the closing NUL, so the longest URL that fits has 499 characters.
const size_t kUrlBuffer = 500;
const char* const kUserIni = "/config/user/user.ini";

void Log(int level, const char* text) { app_log(TA_LOG_MODULE, level, "%s", text); }

// A URL as the log shows it: no user information, no query value.
std::string ForLog(const std::string& url) { return NS_TA::MaskQueryValues(dl_url_for_log(url)); }

// Uses malloc to match the free calls in ~UrlInfo; the result is null when memory runs out.
char* Dup(const std::string& s) {
    char* p = static_cast<char*>(malloc(s.size() + 1));
    if (p) memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// A URL information record with its own copies of the texts.
struct UrlInfo {
    dl_url_info_t* info = nullptr;
    // Returns false if an allocation fails; the destructor then frees what was copied so far. Call
    // it once per object, since a second call would lose the first record.
    bool Fill(int method, const std::string& url, const std::string& user, const std::string& password) {
        // The zeroed record leaves header and body null, so a download sends neither; TA_PostFile
        // sets them itself.
        info = static_cast<dl_url_info_t*>(calloc(1, sizeof(dl_url_info_t)));
        if (!info) return false;
        info->method = method;
        info->url = Dup(url);
        info->user = Dup(user);
        info->password = Dup(password);
        return info->url && info->user && info->password;
    }
    // The header and body pointers are left alone: they are borrowed from TA_PostFile's own
    // buffers and must not be freed here. A copy that failed is null, which free accepts.
    ~UrlInfo() {
        if (!info) return;
        free(info->url);
        free(info->user);
        free(info->password);
        free(info);
    }
};

// No CR, LF or NUL: the text goes into a request line or header as it is.
bool NoLineBreak(const std::string& text) {
    // The length 3 is needed because a string built from the bare literal would end at its NUL and
    // leave that byte out of the search.
    return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

// The library takes texts up to their NUL: one inside would send a cut text
// (CR and LF the library refuses itself).
bool NoNul(const std::string& text) { return text.find('\0') == std::string::npos; }

// Library codes the adapter reports as HTTP answers; a file over the size cap
// is 81; everything else is 80.
int MapCode(int code) {
    // Codes from 1 to 501 pass through, so 404 stays 404 and the adapter's own 42 stays 42, while
    // -5 or 503 becomes 80. The size code is tested before the range check so that it keeps its
    // own meaning.
    if (code == 0) return 0;
    if (code == DL_ERR_TOO_LARGE) return TA_FILE_TOO_LARGE;
    if (code < 0 || code > 501) return TA_FAILED;
    return code;
}

// Forces an end on both texts before they are logged or copied, even if the library filled them to
// the last byte.
void Terminate(char* redirect, dl_error_t& err) {
    redirect[DL_REDIRECT_SIZE - 1] = 0;
    err.text[sizeof err.text - 1] = 0;
}

int PortOf(const std::string& port) {
    // Five digits at most keep atoi within int, and the digit test refuses the signs and blanks
    // atoi would accept. "65535" gives 65535 and "00080" gives 80, while "0", "65536" and "+80"
    // give -1.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return -1;
    int p = atoi(port.c_str());
    return p >= 1 && p <= 65535 ? p : -1;
}

// A refused option is logged and then passed over, so the set-up goes on with the rest. What value
// points to depends on the option: a text, an int or a ring record.
void SetOption(int id, const void* value, const char* name, int level = 4) {
    if (dl_set_option(id, value) != 0) app_log(TA_LOG_MODULE, level, "set DL_OPTIONS_%s ERR!\n", name);
}

// Replaces the first occurrence only.
void ReplaceFirst(std::string& text, const std::string& var, const std::string& value) {
    size_t at = text.find(var);
    if (at != std::string::npos) text.replace(at, var.size(), value);
}

}  // namespace

// A failed allocation gives null instead of an exception; CRingFileAction::Download() reports that
// as TA_OUT_OF_MEMORY.
CNetworkFileActionDownloadHelper* CreateDownloadHelper() { return new (std::nothrow) CNetworkFileActionDownloadHelper(); }

void DestroyDownloadHelper(CNetworkFileActionDownloadHelper* helper) { delete helper; }

// ---------------------------------------------------------------------------
// Helper

bool CNetworkFileActionDownloadHelper::IsRightAsciiUrl() const {
    // The unsigned type matters: where char is signed, bytes from 0x80 on would be negative and
    // pass the test.
    for (unsigned char c : m_strRemoteFilePath)
        if (c >= 0x80) return false;
    return true;
}

bool CNetworkFileActionDownloadHelper::ParseUserInfoFromURL() {
    const std::string& url = m_strRemoteFilePath;
    size_t scheme = url.find("://");
    size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    size_t slash = url.find('/', start);
    // The search runs backwards from the first slash after the scheme, so an "@" in the path is
    // not taken for the end of the credentials, and an unencoded "@" inside the password stays
    // part of it.
    size_t at = slash == std::string::npos ? url.rfind('@') : url.rfind('@', slash);
    if (at == std::string::npos || at < start) return false;
    // The first colon splits, so further colons belong to the password. A colon behind the "@"
    // introduces the port and does not count.
    size_t colon = url.find(':', start);
    if (colon == std::string::npos || colon >= at) return false;
    // Decoded after the split, so an encoded "@", ":" or "/" is data.
    m_strFileUserName = UrlDecodeUserInfo(url.substr(start, colon - start));
    m_strFilePassword = UrlDecodeUserInfo(url.substr(colon + 1, at - colon - 1));
    m_strRemoteFilePath = url.substr(0, start) + url.substr(at + 1);
    return true;
}

// Credentials in the URL replace those the action set. They are split off first, because the
// checks below must see the decoded texts: "%00" in a password turns into a NUL only then. The
// password is registered as a secret before the first log line. The transfer functions return raw
// codes, which are mapped at the end.
int CNetworkFileActionDownloadHelper::DownloadFile() {
    ParseUserInfoFromURL();
    if (!m_strFilePassword.empty()) host::AddSecret(m_strFilePassword);
    if (!IsRightAsciiUrl() || !NoNul(m_strRemoteFilePath) || !NoNul(m_strFileUserName) ||
        !NoNul(m_strFilePassword)) {
        Log(4, "DownloadFile: TA_FILE_INVALID_PATH\n");
        return TA_FILE_INVALID_PATH;
    }
    int protocol = GetNetworkFileProtocolType(m_strRemoteFilePath);
    if (protocol < 1 || protocol > 4) {
        Log(4, "DownloadFile: TA_PROTOCOL_NOT_SUPPORTED\n");
        return TA_PROTOCOL_NOT_SUPPORTED;
    }
    Log(6, "DownloadFile: eProtocolType\n");
    int code = 0;
    switch (protocol) {
        case 1: code = HttpDownload(0); break;
        case 2: code = HttpsDownload(0); break;
        case 3: code = FtpDownload(0); break;
        default: code = TftpDownload(0); break;
    }
    return MapCode(code);
}

int CNetworkFileActionDownloadHelper::HttpDownload(int) {
    // Forgets the target of an earlier transfer, so GetRedirectURL() can't report it for this one.
    m_strRedirectURL.clear();
    if (m_strRemoteFilePath.empty() || m_strSavedFilePath.empty()) return TA_FILE_INVALID_PATH;
    app_log(TA_LOG_MODULE, 6, "Http download file: '%s' start.\n", ForLog(m_strRemoteFilePath).c_str());
    UrlInfo info;
    if (!info.Fill(DL_METHOD_GET, m_strRemoteFilePath, m_strFileUserName, m_strFilePassword)) {
        Log(4, "malloc url_info err!\n");
        return TA_OUT_OF_MEMORY;
    }
    char redirect[DL_REDIRECT_SIZE] = {0};
    dl_error_t err;
    memset(&err, 0, sizeof err);
    int ret = dl_http_recv_to_file(info.info, m_strSavedFilePath.c_str(), redirect, &err);
    Terminate(redirect, err);
    if (ret != 0) {
        app_log(TA_LOG_MODULE, 4, "dl_http_recv_to_file err! ret_response = %d, %s\n\n", err.code, err.text);
        // The function returns err.code and not ret, so a failure that carries no code would
        // otherwise read as success.
        if (err.code == 0) err.code = TA_FAILED;
    }
    if (redirect[0]) m_strRedirectURL = redirect;
    // Translated here because MapCode() would turn the negative code into 80 and the caller could
    // not tell it from other failures.
    return err.code == -11 ? 401 : err.code;
}

// Unlike HttpDownload(), where the library writes the file, this collects the body in memory and
// touches the saved file after the read loop. Running out of memory on the way therefore leaves
// the existing file as it was.
int CNetworkFileActionDownloadHelper::HttpsDownload(int) {
    m_strRedirectURL.clear();
    if (m_strRemoteFilePath.empty() || m_strSavedFilePath.empty()) return TA_FILE_INVALID_PATH;
    Log(6, "HttpsDownload start\n");
    UrlInfo info;
    if (!info.Fill(DL_METHOD_GET, m_strRemoteFilePath, m_strFileUserName, m_strFilePassword)) {
        Log(4, "HttpsDownload malloc url_info err!\n");
        return TA_OUT_OF_MEMORY;
    }
    char redirect[DL_REDIRECT_SIZE] = {0};
    dl_error_t err;
    memset(&err, 0, sizeof err);
    dl_handle_t handle = nullptr;
    int code;
    if (dl_http_open(&handle, info.info, redirect, &err) == 0) {
        code = 0;
        std::string body;
        char* buf = static_cast<char*>(malloc(kReadChunk));
        if (!buf) {
            Log(4, "HttpsDownload malloc buf err!\n");
            code = TA_OUT_OF_MEMORY;
        }
        while (buf) {
            memset(&err, 0, sizeof err);
            int n = dl_http_read(handle, buf, kReadChunk, &err);
            if (n < 1) break;
            // An exception leaving this function would skip the free and the close below, so it is
            // turned into a code.
            try {
                body.append(buf, (size_t)n);
            } catch (const std::bad_alloc&) {
                Log(4, body.empty() ? "HttpsDownload malloc ram err!\n" : "HttpsDownload realloc ram err!\n");
                code = TA_OUT_OF_MEMORY;
                break;
            }
        }
        if (buf && code == 0) {
            if (body.empty()) {
                // Nothing received: no file, and no old one passed off as fresh.
                plat_fs::Remove(m_strSavedFilePath.c_str());
            } else {
                plat_fs::TempFile tmp(m_strSavedFilePath.c_str());
                if (!tmp.File()) {
                    Log(4, "HttpsDownload open file err!\n\n");
                    code = TA_FILE_OPEN_FAILED;
                } else if (!tmp.Write(body.data(), body.size()) || !tmp.Commit()) {
                    Log(4, "HttpsDownload write file err!\n\n");
                    code = TA_FILE_OPEN_FAILED;
                }
            }
        }
        free(buf);
    } else {
        code = err.code != 0 ? err.code : TA_FAILED;
    }
    dl_http_close(handle);
    Terminate(redirect, err);
    Log(6, "HttpsDownload end\n");
    if (code == -11) code = 401;
    // A redirect is reported as 302, which MapCode() lets through, and its target is kept below
    // for GetRedirectURL().
    if (code == -17) code = 302;
    if (redirect[0]) m_strRedirectURL = redirect;
    return code;
}

int CNetworkFileActionDownloadHelper::FtpDownload(int) {
    m_strRedirectURL.clear();
    if (m_strRemoteFilePath.empty() || m_strSavedFilePath.empty()) return TA_FILE_INVALID_PATH;
    std::string user, password, host, path, port;
    // The user and password split here are not used; the login takes the helper's own fields,
    // which DownloadFile() has already decoded. Port 21 stands in when the URL names none.
    ParserURLPath(m_strRemoteFilePath, user, password, host, path, port, "21");
    int portNumber = PortOf(port);
    if (host.empty() || path.empty() || portNumber < 0) return TA_FILE_INVALID_PATH;
    dl_error_t err;
    memset(&err, 0, sizeof err);
    app_log(TA_LOG_MODULE, 6, "dl_ftp_recv_to_file[RemoteFile[%s], user = %s, port = %s\n",
            ForLog(m_strRemoteFilePath).c_str(), m_strFileUserName.c_str(), port.c_str());
    int ret = dl_ftp_recv_to_file(host.c_str(), portNumber, m_strFileUserName.c_str(), m_strFilePassword.c_str(),
                                  path.c_str(), m_strSavedFilePath.c_str(), &err);
    err.text[sizeof err.text - 1] = 0;
    if (ret != 0) {
        app_log(TA_LOG_MODULE, 4, "FtpDownload err! res = %d, %s\n\n", err.code, err.text);
        if (err.code == 0) err.code = TA_FAILED;
    }
    // For FTP it is -19 that becomes 401, in place of the -11 of the HTTP functions.
    return err.code == -19 ? 401 : err.code;
}

// TFTP has no login, so no credentials are passed on and no code is translated to 401.
int CNetworkFileActionDownloadHelper::TftpDownload(int) {
    m_strRedirectURL.clear();
    if (m_strRemoteFilePath.empty() || m_strSavedFilePath.empty()) return TA_FILE_INVALID_PATH;
    std::string user, password, host, path, port;
    ParserURLPath(m_strRemoteFilePath, user, password, host, path, port, "69");
    int portNumber = PortOf(port);
    if (host.empty() || path.empty() || portNumber < 0) return TA_FILE_INVALID_PATH;
    Log(6, "TftpDownload begin\n");
    dl_error_t err;
    memset(&err, 0, sizeof err);
    int ret = dl_tftp_recv_to_file(host.c_str(), portNumber, path.c_str(), m_strSavedFilePath.c_str(), &err);
    err.text[sizeof err.text - 1] = 0;
    if (ret != 0) {
        app_log(TA_LOG_MODULE, 4, "TftpDownload err! res = %d, %s\n\n", err.code, err.text);
        if (err.code == 0) err.code = TA_FAILED;
    }
    Log(6, "TftpDownload end\n");
    return err.code;
}

// Sends the saved file's content as the request body. Opening the handle yields the outcome, and
// it is closed without reading the answer's body. Unlike DownloadFile(), this leaves credentials
// inside the URL where they are; the login comes from the fields the action set.
int CNetworkFileActionDownloadHelper::TA_PostFile(int method) {
    app_log(TA_LOG_MODULE, 6, "TA_PostFile(%d)\n", method);
    if (!m_strFilePassword.empty()) host::AddSecret(m_strFilePassword);
    if (!IsRightAsciiUrl() || !NoNul(m_strRemoteFilePath) || !NoNul(m_strFileUserName) ||
        !NoNul(m_strFilePassword))
        return TA_FILE_INVALID_PATH;
    // The charset goes into the Content-Type line.
    if (!NoLineBreak(m_strCharset)) {
        Log(4, "TA_PostFile: charset with a line break refused\n");
        return TA_FAILED;
    }
    // A cut URL would name another resource (a cut DELETE removes it).
    if (m_strRemoteFilePath.size() > kUrlBuffer - 1) {
        app_log(TA_LOG_MODULE, 4, "TA_PostFile: URL longer than %zu characters refused\n", kUrlBuffer - 1);
        return TA_FILE_INVALID_PATH;
    }
    const std::string url = EncodeHttp(m_strRemoteFilePath);
    std::string body;
    // A DELETE or a missing file leaves the body empty, and the request then goes out with
    // Content-Length:0.
    if (method != DL_METHOD_DELETE && plat_fs::Exists(m_strSavedFilePath.c_str()) &&
        plat_fs::ReadFile(m_strSavedFilePath.c_str(), body)) {
        // The record gets the body as a bare pointer without a length, so the text is cut at its
        // first NUL to keep Content-Length in step: "ab", NUL, "cd" is announced as 2 bytes.
        size_t zero = body.find('\0');
        if (zero != std::string::npos) body.resize(zero);
    }
    char headers[512];
    int headerLength =
        snprintf(headers, sizeof headers, "Content-Type:application/xml;charset=%s\r\nContent-Length:%d\r\n",
                 m_strCharset.c_str(), (int)body.size());
    // A cut block would lose its Content-Length or end inside a line.
    if (headerLength < 0 || headerLength >= (int)sizeof headers) {
        Log(4, "TA_PostFile: header lines too long\n");
        return TA_FAILED;
    }
    app_log(TA_LOG_MODULE, 6, "PostFile: \n remotePath[%s]\n\n", ForLog(url).c_str());
    UrlInfo info;
    if (!info.Fill(method, url, m_strFileUserName, m_strFilePassword)) {
        Log(4, "post:malloc url_info err!\n");
        return TA_FAILED;
    }
    // The record borrows these two local buffers. They must stay unchanged until the handle is
    // closed, after which the pointers are taken out again.
    info.info->header = headers;
    info.info->body = body.empty() ? nullptr : &body[0];
    char redirect[DL_REDIRECT_SIZE] = {0};
    dl_error_t err;
    memset(&err, 0, sizeof err);
    dl_handle_t handle = nullptr;
    int code = 0;
    if (dl_http_open(&handle, info.info, redirect, &err) != 0) {
        code = err.code != 0 ? err.code : TA_FAILED;
        if (code == -11) code = 401;
    }
    dl_http_close(handle);
    info.info->header = nullptr;
    info.info->body = nullptr;
    app_log(TA_LOG_MODULE, 6, "IRet = %d\n", code);
    return MapCode(code);
}

int CNetworkFileActionDownloadHelper::DownloadRingFile(int* index, std::string* path) const {
    // RingFileDownload() writes through both pointers without a check of its own.
    if (!index || !path) return TA_FAILED;
    return RingFileDownload(index, path);
}

// Lets the library resolve the URL and the alert text, with three outcomes. A saved path means a
// ring file: path is set, index is -1 and the result is 0. No path and a return of 1 means a
// built-in ring: index keeps what the library wrote and the result is 0. Otherwise path is empty,
// index is -1 and the result is 80.
int CNetworkFileActionDownloadHelper::RingFileDownload(int* index, std::string* path) const {
    char url[kUrlBuffer] = {0};
    char text[kUrlBuffer] = {0};
    char saved[kUrlBuffer] = {0};
    // A cut URL would fetch another file.
    if (m_strRemoteFilePath.size() > kUrlBuffer - 1 || !NoNul(m_strRemoteFilePath)) {
        app_log(TA_LOG_MODULE, 4, "RingFileDownload: URL of %zu characters refused\n",
                m_strRemoteFilePath.size());
        path->clear();
        *index = -1;
        return TA_FAILED;
    }
    snprintf(url, sizeof url, "%s", m_strRemoteFilePath.c_str());
    // An alert text above 499 characters is shortened, not refused as the URL is.
    snprintf(text, sizeof text, "%s", m_strExtraInfo.c_str());
    int ret = dl_ringtone_download_to(url, text, index, saved, (int)sizeof saved, m_strSavedFilePath.c_str(),
                                      m_pAbandon);
    saved[sizeof saved - 1] = 0;
    app_log(TA_LOG_MODULE, 6, "distinctive_ringtone_download: return %d\n", ret);
    // A filled path decides, whatever ret says; the test for 1 applies when there is no file.
    if (saved[0]) {
        *path = saved;
        *index = -1;
        return 0;
    }
    path->clear();
    if (ret == 1) return 0;
    *index = -1;
    return TA_FAILED;
}

// ---------------------------------------------------------------------------
// Network file action

// The helper takes this action's paths and credentials for one transfer.
CNetworkFileActionDownloadHelper* CNetworkFileAction::PrepareHelper() {
    CNetworkFileActionDownloadHelper* h = m_pDownloadHelper;
    // DownloadFile() rewrites the helper's URL and possibly its credentials, so they must be set
    // afresh before another transfer.
    h->SetRemoteFilePath(m_strFilePathRemote);
    h->SetSavedFilePath(m_strFilePath);
    h->SetFileUsername(m_strUserName);
    h->SetFilePassword(m_strPassword);
    h->SetCharset(m_strCharset);
    return h;
}

// Works in two stages: the helper fetches into m_strFilePath, then the file is read back and
// passed to TakeContent(), whose answer is the result.
bool CNetworkFileAction::Download() {
    CNetworkFileActionDownloadHelper* h = PrepareHelper();
    int code = h->DownloadFile();
    if (code != 0) {
        SetTaskActionErrorType((TaskActionErrorType)code);
        Log(6, "download Fail\n");
        return false;
    }
    std::string data;
    // An HTTPS answer without a body counts as a successful transfer but removes the file, so it
    // ends here as 43. A file that exists with no bytes in it gives 45 below.
    if (!plat_fs::Exists(m_strFilePath.c_str()) || !plat_fs::ReadFile(m_strFilePath.c_str(), data)) {
        SetTaskActionErrorType(TA_FILE_OPEN_FAILED);
        return false;
    }
    if (data.empty()) {
        SetTaskActionErrorType(TA_FILE_EMPTY);
        return false;
    }
    // The error type is not set on this path, so success has to be recorded by TakeContent().
    return TakeContent(data);
}

bool CNetworkFileAction::Upload() {
    CNetworkFileActionDownloadHelper* h = PrepareHelper();
    // The delete flag wins over the put flag.
    int code = m_bDelete ? h->TA_DeleteFile() : h->TA_PostFile(m_bPut);
    SetTaskActionErrorType((TaskActionErrorType)code);
    return code == 0;
}

std::string CNetworkFileAction::GetUserName() {
    std::string out;
    // This is the helper's name, which after a download may come from the URL and differ from the
    // action's own m_strUserName.
    if (m_pDownloadHelper) m_pDownloadHelper->GetFileUsername(out);
    return out;
}

std::string CNetworkFileAction::GetPassword() {
    std::string out;
    if (m_pDownloadHelper) m_pDownloadHelper->GetFilePassword(out);
    return out;
}

void CNetworkFileAction::GetRedirectURL(std::string& out) {
    // Without a helper, out keeps its old content.
    if (m_pDownloadHelper) m_pDownloadHelper->GetRedirectURL(out);
}

// ---------------------------------------------------------------------------
// Library set-up

void CTaskActionThreadManager::InitDownloadLib(const std::string& caPath, const std::string& serverCertFile) {
    dl_config_init();
    dl_log_init(2, 0);
    dl_set_log_module_level(0, 7);
    SetDownloadLibUserAgent();
    // These two paths come from the caller, while the two "USE" options below are chosen by
    // configuration values.
    SetOption(DL_OPTIONS_SSL_CA_TRUST_PATH, caPath.c_str(), "SSL_CA_TRUST_PATH");
    SetOption(DL_OPTIONS_SSL_CA_SERVER_FILE, serverCertFile.c_str(), "SSL_CA_SERVER_FILE");

    char path[100];
    int ca = configParser_GetConfigInt("HttpsCaCert");
    // A value of 0 gives "/config//certs/phoneca", 2 gives "/config//certs/ca", and other values
    // give the bare "/config//certs".
    snprintf(path, sizeof path, "%s%s", "/config//certs", ca == 0 ? "/phoneca" : ca == 2 ? "/ca" : "");
    SetOption(DL_OPTIONS_SSL_CA_TRUST_USE_PATH, path, "SSL_CA_TRUST_USE_PATH");
    int dev = configParser_GetConfigInt("HttpsDevCert");
    // The numbering differs from HttpsCaCert: the second choice here is 1, not 2.
    snprintf(path, sizeof path, "%s%s", "/config//certs",
             dev == 0 ? "/phonedev/WebServer.pem" : dev == 1 ? "/server/WebServer.pem" : "");
    SetOption(DL_OPTIONS_SSL_CA_SERVER_USE_FILE, path, "SSL_CA_SERVER_USE_FILE");

    int value = configParser_GetConfigInt("HttpsCNValidation");
    // Number options are passed by address, and value is reused for the next one. This relies on
    // dl_set_option reading the number before it returns.
    SetOption(DL_OPTIONS_SSL_CHECK_CN, &value, "SSL_CHECK_CN");
    value = 0;
    SetOption(DL_OPTIONS_SSL_METHOD, &value, "SSL_METHOD");
    SetOption(DL_OPTIONS_SSL_TRUST, &value, "SSL_TRUST");
    // Read on the first set-up of the process only.
    static const int ipv6 = configParser_GetConfigInt("NetworkIPAddressMode") != 0 ? 1 : 0;
    value = ipv6;
    SetOption(DL_OPTIONS_USEIPV6, &value, "USEIPV6");
    value = 5;
    SetOption(DL_OPTIONS_MAX_REDIRECT, &value, "MAX_REDIRECT");
    value = 5;
    SetOption(DL_OPTIONS_TIMEOUT, &value, "TIMEOUT");
    // 0x100000 is 1048576, the same size as Load_URL's kBookBodyLimit. MapCode() reports the
    // library's too-large code as 81.
    value = 0x100000;
    SetOption(DL_OPTIONS_MAX_FILESIZE, &value, "MAX_FILESIZE");
    reload_distinct_ring();
    Log(6, "InitDownloadLib end\n");
}

// Fills the placeholders of the configured text with the firmware version, hardware version and
// MAC address, then sets the result as the library's User-Agent. If the text is refused for a NUL,
// the option is left as it was.
void CTaskActionThreadManager::SetDownloadLibUserAgent() {
    std::string agent = configParser_GetConfigString("HttpUserAgent");
    ReplaceFirst(agent, "$FW_VER", configParser_GetConfigString("PhoneFirmware"));
    ReplaceFirst(agent, "$HW_VER", str_dev_get_hardware_version());
    std::string mac = netGetMACText(':', 0);
    std::string bare;
    for (char c : mac)
        if (c != ':') bare += c;
    // The longer name must be replaced first, because "$MAC" is also its beginning. In the other
    // order "$MAC_NO_COLON" would turn into "00:11:22:33:44:55_NO_COLON".
    ReplaceFirst(agent, "$MAC_NO_COLON", bare);
    ReplaceFirst(agent, "$MAC", mac);
    // A NUL would send a cut value; the library refuses CR and LF itself.
    if (agent.find('\0') != std::string::npos) {
        Log(4, "set DL_OPTIONS_USER_AGENT ERR!\n");
        return;
    }
    SetOption(DL_OPTIONS_USER_AGENT, agent.c_str(), "USER_AGENT");
}

// Passes ten ring records, read from the sections AlertInfo0 to AlertInfo9 of the user settings,
// to the library. A section without entries still yields a record, with ring 1 and an empty text,
// and so overwrites what that index held before.
void CTaskActionThreadManager::reload_distinct_ring() {
    dl_ring_cfg_t record;
    for (int i = 0; i < 10; ++i) {
        // Cleared on each round, so a short text can't be followed by the rest of a longer one
        // from the previous record.
        memset(&record, 0, sizeof record);
        record.index = (unsigned char)i;
        char section[24];
        snprintf(section, sizeof section, "AlertInfo%d", i);
        // The ring field holds one byte, so the mask keeps the low eight bits: 257 is stored as 1.
        record.ring = (unsigned char)(rirGetRegistryInt(kUserIni, section, "Ringer", 1) & 0xff);
        // At most 125 characters; the rest of the record stays zero.
        rirGetRegistryString(kUserIni, section, "Text", record.text, 126, "");
        // A refused record is logged and the loop goes on, so one bad entry does not cost the
        // others.
        if (dl_set_option(DL_OPTIONS_RING_CFG, &record) != 0) Log(6, "set DL_OPTIONS_RING_CFG ERR!\n");
    }
}

}  // namespace NS_TA
