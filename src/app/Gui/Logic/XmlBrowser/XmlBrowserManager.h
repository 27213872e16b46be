// The XML browser: its front door, the load manager, the element stack and
// the elements, and the processor of the URIs that objects carry.
#pragma once

#include <string>

#include "QPList.h"
#include "TaskAction.h"
#include "XmlBrowserAction.h"
#include "XmlBrowserData.h"
#include "rir/rir_msg.h"
#include "rir/rir_sync.h"
#include "xmlbrowser_api.h"

// Message boxes the GUI shows.
enum XB_TIP_TYPE : int {
    // These numbers go to XmlBrowserUI_ShowMessage unchanged, gaps included, so a value here
    // cannot change without the GUI.
    XB_TIP_LOADING = 1,
    XB_TIP_DOWNLOAD_FAIL = 3,
    XB_TIP_PARSE_FAIL = 6,
    XB_TIP_NOT_HTTP = 8,
    XB_TIP_TOO_LARGE = 9,
    XB_TIP_RESETTING = 15,
    XB_TIP_REBOOTING = 16,
};

enum LOAD_FILE_TYPE : int { LOAD_FILE_XML = 1, LOAD_FILE_IMAGE = 2 };

// Largest object the browser parses, in bytes.
constexpr long XB_MAX_OBJECT_SIZE = 1048576;

// Has no data members: what is on the stack and what is loading lives in CElementManager and
// CXMLBrowserLoadMng, so its calls matter for their effect on those two.
class CXMLBrowserManager {
public:
    static CXMLBrowserManager* GetInstance();
    void Init();
    void Enter(const char* url, bool exitOthers);
    void Exit();
    bool OnAction(int id, XB_ACTION_TYPE action, void* data);
    bool GetData(XMLLogicToUIData& data);
    bool IsAllowShowXML();
    void UpdateWnd();
    void ShowMessageBox(XB_TIP_TYPE tip, unsigned ms);
    void ExitMessageBox();
    void OnDeleteElement(int id);
    void PlayBeep();
    void StopBeep();
    bool CancelDownLoad();
    static int OnTimer(msgObject& msg);
    static int ProcessMSG(msgObject& msg);

private:
    static int Handle(msgObject& msg);
};

struct LoadParam {
    std::string m_strLoadName;
    std::string m_strLocalFile;
    int m_nOption = 0;
    // -1 stands for no element, as when a new object is loaded; NextElementId skips that value.
    int m_nElementID = -1;
    int m_eFileType = 0;
};

struct CompressImgParam {
    std::string m_strFile;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nMaxSize = 0;
    // Read by CElementImageScreen::OnCompressDone; the false default makes work that did not run
    // count as failed.
    bool m_bResult = false;
};

class CImageCompressAction : public CXMLBrowserAction {
public:
    CImageCompressAction(std::string file, const CompressImgParam& param);
    ~CImageCompressAction() override;
    bool Exec() override;
    std::string GetImageFile() const { return m_strImageFile; }
    CompressImgParam* GetParam() { return &m_param; }
    int GetErrorCode() const { return m_nErrorCode; }

private:
    std::string m_strImageFile;
    CompressImgParam m_param;
    int m_nErrorCode = 0;
};

// The next object file name, "/tmp/XmlBrowserFile<1..200>.xml".
std::string xGetUniqueLoadName();

class CXMLBrowserLoadMng : public NS_TA::CTaskActionCallbackBase {
public:
    static CXMLBrowserLoadMng* GetInstance();
    ~CXMLBrowserLoadMng() override;
    // Callers take true as under way, not finished: Enter then puts up the loading box and an
    // image screen goes to state 0 or 1. The id names the element that waits for an image, and is
    // -1 for an object.
    bool LoadFile(const char* path, int options, LOAD_FILE_TYPE type, int id, void* param);
    bool CancelLoad();
    // The pending load of name removes its file when it is dropped.
    void OwnFile(const std::string& name);
    void OnTaskActionCallback(NS_TA::CTaskAction* action) override;

private:
    bool Download(std::string& url);
    bool ParseXml(const std::string& path);
    bool CompressImage(const std::string& path, CompressImgParam* param);
    void OnDownloadDone(NS_TA::CTaskAction* action);
    void OnParseXmlDone(CXMLParseAction* action);
    void OnCompressImageDone(CImageCompressAction* action);
    bool AddLoadParam(const std::string& name, int options, int type, int id);
    LoadParam* GetLoadParam(const std::string& name);
    void DeleteLoadParam(const std::string& name);
    bool ReleaseLoadParam();
    void FreeParam(LoadParam* param);

    QPList<LoadParam*> m_listLoadParam;
};

// Owns its parsed data from InitData to ReleaseData, which the destructor calls. Outside code
// should keep the id and look the element up again, because an action can delete it.
class CElementBase {
public:
    CElementBase();
    virtual ~CElementBase();
    // OnLoadFile calls this after InitData, and for an element with a screen once it is on the
    // stack, so data and id can be used here.
    virtual bool AfterCreate() = 0;
    // Called by DeleteElement while the data is still there. It is not called when OnLoadFile
    // deletes an element without a screen, nor when the manager itself is destroyed.
    virtual void BeforeDestroy() = 0;
    virtual bool IsNeedPlayBeep() = 0;
    virtual std::string GetItemNumberByIndex(unsigned) { return std::string(); }
    // True means the action was taken. Setting refresh as well makes the manager call UpdateWnd
    // afterwards.
    virtual bool OnAction(XB_ACTION_TYPE action, void* data, bool& reserved, bool& refresh);

    // Does not release an earlier pointer, so call it once per element.
    void InitData(XMLParseData* data) { m_pXMLData = data; }
    void* GetData() const { return m_pXMLData ? m_pXMLData->m_pData : nullptr; }
    void* TakeoutData();
    void ReleaseData();
    int GetID() const { return m_nID; }
    int GetType() const { return m_pXMLData ? m_pXMLData->m_eType : XMT_UNKNOWN; }
    void ProcessLegalURL(std::string& url);

protected:
    int m_nID;
    XMLParseData* m_pXMLData = nullptr;
};

// Deriving from this class is what puts an element on the stack: OnLoadFile tests for it with
// dynamic_cast and deletes others right after AfterCreate.
class CElementHaveUIBase : public CElementBase {
public:
    bool AfterCreate() override;
    bool OnAction(XB_ACTION_TYPE action, void* data, bool& reserved, bool& refresh) override;
    virtual void UpdateURI(std::string&, int) {}
    virtual bool ProcessSoftkey(XB_SOFTKEY_TYPE, int, bool&) { return false; }
    void AddSelectionToURI(std::string& uri, const std::string& selection);

protected:
    int m_nFocusIndex = -1;
};

class CElementManager {
public:
    static CElementManager* GetInstance();
    // At the end of the process: the elements go without a word to the GUI.
    ~CElementManager();
    bool LoadElement(const char* path, int options);
    bool LoadImage(int id, const char* path, int options, void* param);
    bool OnLoadFile(int options, int id, void* data);
    CElementBase* CreateElement(XMLParseData* data);
    CElementBase* CreateElementIns(int type);
    void AddElement(CElementHaveUIBase* element);
    bool RemoveElement(int id);
    CElementBase* GetElement(int id);
    int GetTopElementID();
    bool GetToUIData(XMLLogicToUIData& data);
    bool OnAction(int id, XB_ACTION_TYPE action, void* data);
    bool DeleteElement(int id);
    void DeleteAllElement();

private:
    // The back of the list is the top of the stack.
    QPList<CElementHaveUIBase*> m_listElement;
    // Held for single list operations and released while an element's handlers run, so a handler
    // can call back into the manager, as the exit action does with DeleteElement.
    RIR_BaseHelper::chCriticalSection m_csLock;
};

class CURIProcesser {
public:
    void ProcessURI(const std::string& uri);
    void ProcessDial(const char* number);
    void ProcessHttp(const std::string& uri);
};

CURIProcesser* GetURIProcesserInstance();

// The size of a file in bytes, -1 when it cannot be read.
long XbFileSize(const std::string& path);

// Logging form of a URL: user information and query values masked.
std::string XbMaskUrl(const std::string& url);
