/*
 * Runs the browser's downloads, XML parses and image scalings as asynchronous actions and passes
 * each result to the element that asked for it. LoadFile starts an action and then records a
 * LoadParam under its URL or path; OnTaskActionCallback later finds that record by name and calls
 * CElementManager::OnLoadFile. A downloaded XML file goes through a second action, the parse,
 * under the same record renamed to the local file. A result whose record is gone counts as
 * cancelled and is dropped. A record also owns its temporary file: freeing the record deletes the
 * file.
 */
#include <cstdio>
#include <mutex>

#include "FileAction.h"
#include "LoadUrl.h"
#include "XmlBrowserManager.h"
#include "XmlObjectParse.h"
#include "config/config_parser.h"
#include "plat/plat_fs.h"
#include "plat/plat_proc.h"
#include "rir/rir_misc.h"
#include "taskaction_api.h"

namespace {
const char* const kScaleProgram = "/phone/scripts/imageScale.sh";
const char* const kScaleOut = "/tmp/imageScale.out";
// The scaling program gets this long; a run still going then counts as failed.
const int kScaleTimeoutMs = 30000;

// One scaling at a time: every run writes the same output file.
std::mutex& ScaleMutex() {
    static std::mutex mu;
    return mu;
}

// Takes the pending load's reference when the action is handed to a worker.
template <typename T>
T* Prepare(T* action, NS_TA::CTaskActionCallbackBase* callback) {
    // This reference is dropped by OnTaskActionCallback when the action is done, or by the
    // starting method when the action could not be started.
    action->AddRef();
    action->SetCreatFlag(true);
    action->SetSync(false);
    action->SetCallback(callback);
    return action;
}
}  // namespace

// Gives -1 when the file cannot be opened or measured, so 0 means a file that is really empty.
long XbFileSize(const std::string& path) {
    FILE* f = plat_fs::Open(path.c_str(), "rb");
    if (!f) return -1;
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
    plat_fs::Close(f);
    return size;
}

std::string XbMaskUrl(const std::string& url) {
    std::string out = url;
    size_t scheme = out.find("://");
    size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    // The user part can only stand before the first slash, question mark or hash, so the search
    // for the last @ runs backwards from there. With "u:p@host/x" hostStart is 0, pathStart 8 and
    // at 3, which gives "***@host/x". An @ further on in the path is not touched.
    size_t pathStart = out.find_first_of("/?#", hostStart);
    size_t at = out.rfind('@', pathStart == std::string::npos ? std::string::npos : pathStart);
    if (at != std::string::npos && at >= hostStart) {
        out.replace(hostStart, at - hostStart, "***");
    }
    return NS_TA::MaskQueryValues(out);
}

std::string xGetUniqueLoadName() {
    static std::mutex mu;
    static int counter = 0;
    std::lock_guard<std::mutex> lock(mu);
    // Numbers run from 1 to 200 and then start again at 1, so a name comes back after 200 calls.
    if (counter > 199) counter = 0;
    ++counter;
    std::string name = "/tmp/XmlBrowserFile" + std::to_string(counter) + ".xml";
    app_log(XB_LOG_MODULE, 6, "GetFileName(%s)\n", name.c_str());
    return name;
}

CImageCompressAction::CImageCompressAction(std::string file, const CompressImgParam& param)
    : CXMLBrowserAction(LOAD_OPT_SCALE), m_strImageFile(std::move(file)), m_param(param) {}

CImageCompressAction::~CImageCompressAction() = default;

// The outcome is in m_nErrorCode: 0 done, 1 no such file, 2 bad size, 3 resolution too high, 4
// other failure. A scaling that ran and failed still returns true with TA_OK, so callers must look
// at the code or at m_bResult.
bool CImageCompressAction::Exec() {
    m_param.m_bResult = false;
    if (m_param.m_nWidth < 1 || m_param.m_nHeight < 1) {
        app_log(XB_LOG_MODULE, 3, "Invalid compress param.\n");
        m_nErrorCode = 2;
        return false;
    }
    if (!plat_fs::Exists(m_strImageFile.c_str())) {
        m_nErrorCode = 1;
        return false;
    }
    {
        // Held from the removal until the output is read, so another run cannot replace the answer
        // in between. Removing the old output first keeps an earlier answer from being taken for
        // this run's.
        std::lock_guard<std::mutex> lock(ScaleMutex());
        plat_fs::Remove(kScaleOut);
        // Started directly: the file name is one argument, never shell text.
        plat_proc::SpawnResult run = plat_proc::Spawn(
            {kScaleProgram, m_strImageFile, std::to_string(m_param.m_nWidth), std::to_string(m_param.m_nHeight),
             m_param.m_strFile, std::to_string(m_param.m_nMaxSize)},
            kScaleTimeoutMs);
        std::string out;
        if (!run.started || run.timedOut || run.exitCode != 0 || !plat_fs::ReadFile(kScaleOut, out)) {
            m_nErrorCode = 4;
        } else if (out == "1") {
            m_nErrorCode = 0;
        } else if (out == "2") {
            app_log(XB_LOG_MODULE, 4, "Too hight of resolution!\n");
            m_nErrorCode = 3;
        } else {
            m_nErrorCode = 4;
        }
    }
    m_param.m_bResult = m_nErrorCode == 0;
    SetTaskActionErrorType(NS_TA::TA_OK);
    return true;
}

CXMLBrowserLoadMng* CXMLBrowserLoadMng::GetInstance() {
    // Only the pointer is static, so the object is not destroyed at program exit.
    static CXMLBrowserLoadMng* mng = [] {
        auto* m = new CXMLBrowserLoadMng();
        return m;
    }();
    return mng;
}

CXMLBrowserLoadMng::~CXMLBrowserLoadMng() { ReleaseLoadParam(); }

// Starts one action, chosen by the first option bit that matches in the order download, parse,
// scale. With download and parse both set only the download starts here; OnDownloadDone chains the
// parse by file type. All option bits are kept in the record and handed to OnLoadFile. The record
// is added last, so a failed start leaves none behind.
bool CXMLBrowserLoadMng::LoadFile(const char* path, int options, LOAD_FILE_TYPE type, int id, void* param) {
    if (!path) {
        app_log(XB_LOG_MODULE, 3, "Unexpected NULL pointer ! File:[%s] Line:[%d]\n", __FILE__, __LINE__);
        return false;
    }
    if (options == 0) {
        app_log(XB_LOG_MODULE, 3, "XMLBrowser: not specified load option !\n");
        return false;
    }
    std::string name = path;
    if (options & LOAD_OPT_DOWNLOAD) {
        if (!Download(name)) {
            app_log(XB_LOG_MODULE, 3, "XMLBrowser: download failed !\n");
            return false;
        }
    } else if (options & LOAD_OPT_PARSE) {
        if (type != LOAD_FILE_XML) {
            app_log(XB_LOG_MODULE, 3, "XMLBrowser: not support file type to parse !\n");
            return false;
        }
        if (!ParseXml(name)) return false;
    } else if (options & LOAD_OPT_SCALE) {
        if (type != LOAD_FILE_IMAGE) {
            app_log(XB_LOG_MODULE, 3, "XMLBrowser: not support file type to compress !\n");
            return false;
        }
        if (!param) {
            app_log(XB_LOG_MODULE, 3, "Unexpected NULL pointer ! File:[%s] Line:[%d]\n", __FILE__, __LINE__);
            return false;
        }
        if (!CompressImage(name, (CompressImgParam*)param)) return false;
    } else {
        return false;
    }
    // Loads are keyed by name and element: two elements loading one image both get it.
    return AddLoadParam(name, options, type, id);
}

// Running actions are not stopped. Their records go, for all elements at once, and the callbacks
// then drop the results.
bool CXMLBrowserLoadMng::CancelLoad() { return ReleaseLoadParam(); }

// Ties the loaded file's life to its record: it is deleted when the record is freed. Without a
// record of that name nothing happens.
void CXMLBrowserLoadMng::OwnFile(const std::string& name) {
    LoadParam* p = GetLoadParam(name);
    if (p) p->m_strLocalFile = name;
}

bool CXMLBrowserLoadMng::Download(std::string& url) {
    app_log(XB_LOG_MODULE, 6, "Download [%s]\n", XbMaskUrl(url).c_str());
    // Each download writes to its own temporary name, while the record is kept under the URL until
    // the parse starts.
    std::string name = xGetUniqueLoadName();
    NS_TA::CNetworkFileAction* action = TaskAction_CreateNetworkFileAction(name.c_str(), url.c_str());
    if (!action) return false;
    action->SetUsername(configParser_GetConfigString("XmlBrowserUser"));
    action->SetPassword(configParser_GetConfigString("XmlBrowserPassword"));
    action->SetSync(false);
    action->SetRead(true);
    action->SetCallback(this);
    if (!TaskAction_ExecAction(action)) {
        action->Release();
        return false;
    }
    return true;
}

bool CXMLBrowserLoadMng::ParseXml(const std::string& path) {
    auto* action = Prepare(new CXMLParseAction(path.c_str()), this);
    if (!TaskAction_ExecAction(action)) {
        action->Release();
        return false;
    }
    return true;
}

bool CXMLBrowserLoadMng::CompressImage(const std::string& path, CompressImgParam* param) {
    // The action gets its own copy of the parameters, so the caller's need not outlive this call.
    auto* action = Prepare(new CImageCompressAction(path, *param), this);
    if (!TaskAction_ExecAction(action)) {
        action->Release();
        return false;
    }
    return true;
}

void CXMLBrowserLoadMng::OnTaskActionCallback(NS_TA::CTaskAction* action) {
    if (!action) return;
    // The casts in this branch are unchecked, so type 9 must mean a CXMLBrowserAction and its load
    // type must fit the class. Whatever is not type 9 is taken for a download.
    if (action->GetRequestType() == 9) {
        auto* xb = static_cast<CXMLBrowserAction*>(action);
        if (xb->GetLoadActionType() == LOAD_OPT_PARSE) OnParseXmlDone(static_cast<CXMLParseAction*>(xb));
        if (xb->GetLoadActionType() == LOAD_OPT_SCALE) OnCompressImageDone(static_cast<CImageCompressAction*>(xb));
    } else {
        OnDownloadDone(action);
    }
    // Comes last because the handlers use data inside the action, such as the pointer from
    // GetParam().
    action->Release();
}

void CXMLBrowserLoadMng::OnDownloadDone(NS_TA::CTaskAction* action) {
    auto* net = dynamic_cast<NS_TA::CNetworkFileAction*>(action);
    if (!net) return;
    int error = (int)net->GetTaskActionErrorType();
    app_log(XB_LOG_MODULE, 6, "NetworkFile download result id: %d\n", error);
    const std::string url = net->GetFilePathRemote();
    const std::string file = net->GetFilePath();
    LoadParam* p = GetLoadParam(url);
    // No record owns the file of a cancelled load, so it is deleted here.
    if (!p) {
        app_log(XB_LOG_MODULE, 6, "abandon download result [%s]\n", XbMaskUrl(url).c_str());
        plat_fs::Remove(file.c_str());
        return;
    }
    auto* mng = CXMLBrowserManager::GetInstance();
    // Copied out because the record may be deleted before these are used.
    const int options = p->m_nOption, id = p->m_nElementID, type = p->m_eFileType;
    // From here on the record owns the file, so each DeleteLoadParam(url) below removes it too.
    p->m_strLocalFile = file;
    if (error != 0) {
        DeleteLoadParam(url);
        if (type == LOAD_FILE_XML) {
            mng->ExitMessageBox();
            mng->ShowMessageBox(error == NS_TA::TA_FILE_TOO_LARGE ? XB_TIP_TOO_LARGE : XB_TIP_DOWNLOAD_FAIL, 3000);
        }
        CElementManager::GetInstance()->OnLoadFile(options, id, nullptr);
        return;
    }
    if (type == LOAD_FILE_XML) {
        if (XbFileSize(file) > XB_MAX_OBJECT_SIZE) {
            mng->ExitMessageBox();
            mng->ShowMessageBox(XB_TIP_TOO_LARGE, 3000);
            DeleteLoadParam(url);
            return;
        }
        if (!ParseXml(file)) {
            DeleteLoadParam(url);
            mng->ExitMessageBox();
            mng->ShowMessageBox(XB_TIP_PARSE_FAIL, 3000);
            return;
        }
        // The parse reports under the local file name, so the record changes its key from the URL
        // to that name for OnParseXmlDone to find it.
        p->m_strLoadName = file;
        return;
    }
    std::string path = file.substr(0, 511);
    // The pointer is good only during this call and the file is deleted right after it, so the
    // element must copy or move what it needs before returning.
    CElementManager::GetInstance()->OnLoadFile(options, id, (void*)path.c_str());
    DeleteLoadParam(url);
}

void CXMLBrowserLoadMng::OnParseXmlDone(CXMLParseAction* action) {
    const std::string name = *action->GetFileName();
    if (action->GetErrorCode() != 0) {
        app_log(XB_LOG_MODULE, 4, "Parse XML Error. [%d]\n", action->GetErrorCode());
        auto* mng = CXMLBrowserManager::GetInstance();
        // A cancelled load has no record and so fails without a message.
        if (GetLoadParam(name)) {
            mng->ExitMessageBox();
            mng->ShowMessageBox(XB_TIP_PARSE_FAIL, 3000);
        }
        DeleteLoadParam(name);
        return;
    }
    LoadParam* p = GetLoadParam(name);
    if (!p) {
        app_log(XB_LOG_MODULE, 6, "abandon parsed task [%s]\n", name.c_str());
        return;
    }
    const int options = p->m_nOption, id = p->m_nElementID;
    // The record goes first: an element's own loads may run while it is made.
    LoadParam held = *p;
    // Emptied so that freeing the record leaves the file alone; it is removed at the end through
    // the held copy. The path is empty when the caller passed its own file for parsing, and that
    // file stays.
    p->m_strLocalFile.clear();
    DeleteLoadParam(name);
    XMLParseData* data = action->TakeoutData();
    // The taken data belongs to this method until OnLoadFile accepts it; a false result means it
    // must be freed here.
    if (!CElementManager::GetInstance()->OnLoadFile(options, id, data)) ReleaseParseData(data);
    if (!held.m_strLocalFile.empty()) plat_fs::Remove(held.m_strLocalFile.c_str());
}

void CXMLBrowserLoadMng::OnCompressImageDone(CImageCompressAction* action) {
    if (action->GetErrorCode() != 0) app_log(XB_LOG_MODULE, 4, "Compress error [%d]\n", action->GetErrorCode());
    const std::string name = action->GetImageFile();
    LoadParam* p = GetLoadParam(name);
    if (!p) {
        app_log(XB_LOG_MODULE, 6, "abandon parsed task [%s]\n", name.c_str());
        return;
    }
    const int options = p->m_nOption, id = p->m_nElementID;
    DeleteLoadParam(name);
    // Failures are passed on as well, with m_bResult false in the parameters. The pointer leads
    // into the action and ends with its release.
    CElementManager::GetInstance()->OnLoadFile(options, id, action->GetParam());
}

bool CXMLBrowserLoadMng::AddLoadParam(const std::string& name, int options, int type, int id) {
    // A repeated load of the same name and element keeps the first record. The first result uses
    // it up and the second is dropped as abandoned.
    for (auto* n = m_listLoadParam.begin(); n != m_listLoadParam.end(); n = n->next)
        if (n->value->m_strLoadName == name && n->value->m_nElementID == id) return true;
    auto* p = new LoadParam();
    p->m_strLoadName = name;
    p->m_nOption = options;
    p->m_eFileType = type;
    p->m_nElementID = id;
    m_listLoadParam.push_back(p);
    return true;
}

// Gives the oldest match. When two elements wait for one name, the first result serves and removes
// the older record, and the next result finds the other.
LoadParam* CXMLBrowserLoadMng::GetLoadParam(const std::string& name) {
    for (auto* n = m_listLoadParam.begin(); n != m_listLoadParam.end(); n = n->next)
        if (n->value->m_strLoadName == name) return n->value;
    return nullptr;
}

// Removes only the first match, the same one GetLoadParam gives, so that other elements waiting
// for this name keep theirs.
void CXMLBrowserLoadMng::DeleteLoadParam(const std::string& name) {
    for (auto* n = m_listLoadParam.begin(); n != m_listLoadParam.end(); n = n->next) {
        if (n->value->m_strLoadName == name) {
            LoadParam* p = n->value;
            m_listLoadParam.erase(n);
            FreeParam(p);
            return;
        }
    }
}

bool CXMLBrowserLoadMng::ReleaseLoadParam() {
    while (m_listLoadParam.size() > 0) {
        LoadParam* p = m_listLoadParam.begin()->value;
        // Unlinked before it is freed, so the list never holds a dead pointer.
        m_listLoadParam.erase(m_listLoadParam.begin());
        FreeParam(p);
    }
    return true;
}

void CXMLBrowserLoadMng::FreeParam(LoadParam* param) {
    if (!param) return;
    if (!param->m_strLocalFile.empty() && plat_fs::Exists(param->m_strLocalFile.c_str()))
        plat_fs::Remove(param->m_strLocalFile.c_str());
    delete param;
}
