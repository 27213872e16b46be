/*
 * Keeps the stack of elements and gives the screens their behaviour. A finished load enters at
 * CElementManager::OnLoadFile, which builds an element from parsed data or passes an image result
 * to the element that asked for it. GUI actions enter at CElementManager::OnAction, go to the
 * element with the given id, and fall through to CElementHaveUIBase when the screen has no case
 * for them. Handlers report through refresh whether a redraw is wanted. The manager owns the
 * elements on the stack, the elements own their parsed data, and an action may delete the very
 * element that handles it.
 */
#include "XmlElements.h"

#include <atomic>

#include "LoadUrl.h"
#include "XmlObjectParse.h"
#include "dsskey_api.h"
#include "gui/idle_screen.h"
#include "host/recorder.h"
#include "msgdefs/msgdefs.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"
#include "rir/rir_timer.h"
#include "talklogic_api.h"

namespace {
// Ids are never addresses: a late result never reaches a newer element.
int NextElementId() {
    static std::atomic<int> counter{0};
    int id = ++counter;
    // -1 means no element elsewhere, as in GetTopElementID on an empty stack. Atomic arithmetic
    // wraps, so after 2147483647 the ids go on from -2147483648 and would reach -1.
    if (id == -1) id = ++counter;
    return id;
}

// compare clips to the length of s, so "ht" is false and does not throw. Case counts: "http" and
// "https" pass, "HTTP" does not.
bool StartsWithHttp(const std::string& s) { return s.compare(0, 4, "http") == 0; }

CURIProcesser* URI() { return GetURIProcesserInstance(); }
CXMLBrowserManager* Mng() { return CXMLBrowserManager::GetInstance(); }

template <typename T>
T* ItemAt(const QPList<T*>& list, int index) {
    // Covers m_nFocusIndex, which starts at -1. An index past the end, such as 3 in a list of
    // three, leaves the loop and gives nullptr too, so callers must test the result.
    if (index < 0) return nullptr;
    int i = 0;
    for (auto* n = list.begin(); n != list.end(); n = n->next, ++i)
        if (i == index) return n->value;
    return nullptr;
}

// The line key's account, for a call out of an item; -2: not a line key.
int LineKeyAccount(int key) {
    CDssKey* dss = dsskey_GetDsskeyAction(key);
    if (!dss || (int)dss->GetDsskeyType() != 15) return -2;
    // A line key that is not a CDssKeyBindSession gives -1, and unlike -2 the call is still placed
    // with it.
    auto* bound = dynamic_cast<CDssKeyBindSession*>(dss);
    return bound ? bound->GetRealAccount() : -1;
}

// A line key pressed on an item (data: the key, then the item's index): the
// number numberAt gives for the index is called on the key's account.
template <typename NumberAt>
bool CallOutOnLineKey(const void* data, NumberAt numberAt) {
    if (!data) {
        app_log(XB_LOG_MODULE, 3, "Unexpected NULL pointer ! File:[%s] Line:[%d]\n", __FILE__, __LINE__);
        return false;
    }
    const int* pair = (const int*)data;
    const std::string* number = numberAt(pair[1]);
    if (!number) return false;
    int account = LineKeyAccount(pair[0]);
    if (account == -2) return true;
    talklogic_CallOut(number->c_str(), "", account);
    // Has to come after the call: Exit deletes the element running this handler, and number points
    // into its data. Nothing after it may use the element.
    Mng()->Exit();
    return true;
}
}  // namespace

// ---- bases ----

CElementBase::CElementBase() : m_nID(NextElementId()) {}

CElementBase::~CElementBase() { ReleaseData(); }

bool CElementBase::OnAction(XB_ACTION_TYPE, void*, bool&, bool&) { return false; }

// The payload passes to the caller, and clearing m_pData keeps ReleaseData from reaching it.
// GetType still works, while GetData gives null from now on.
void* CElementBase::TakeoutData() {
    if (!m_pXMLData) return nullptr;
    void* d = m_pXMLData->m_pData;
    m_pXMLData->m_pData = nullptr;
    return d;
}

void CElementBase::ReleaseData() {
    ReleaseParseData(m_pXMLData);
    m_pXMLData = nullptr;
}

// An empty url fails the test as well, so a screen without a done action ends in the message box.
void CElementBase::ProcessLegalURL(std::string& url) {
    if (StartsWithHttp(url)) {
        URI()->ProcessURI(url);
        return;
    }
    app_log(XB_LOG_MODULE, 4, "error! not http(s) uri.\n");
    Mng()->ShowMessageBox(XB_TIP_NOT_HTTP, 3000);
}

bool CElementHaveUIBase::AfterCreate() {
    Mng()->ExitMessageBox();
    if (IsNeedPlayBeep()) Mng()->PlayBeep();
    return true;
}

bool CElementHaveUIBase::OnAction(XB_ACTION_TYPE action, void* data, bool&, bool& refresh) {
    switch (action) {
        case XB_ACTION_EXIT:
            // Deletes this object. After it only refresh is written, which belongs to the caller,
            // so do not touch a member below.
            refresh = CElementManager::GetInstance()->DeleteElement(GetID());
            return true;
        case XB_ACTION_12:
        case XB_ACTION_99:
            return true;
        case XB_ACTION_URI:
            if (!data) return false;
            URI()->ProcessURI(std::string((const char*)data));
            return true;
        case XB_ACTION_FOCUS:
            if (data) {
                refresh = false;
                m_nFocusIndex = *(int*)data;
            }
            return true;
        default:
            return false;
    }
}

void CElementHaveUIBase::AddSelectionToURI(std::string& uri, const std::string& selection) {
    if (selection.empty()) return;
    // A URI that already has a query gets another pair: with selection 2, "menu" becomes
    // "menu?selection=2" and "menu?x=1" becomes "menu?x=1&selection=2".
    uri += uri.find('?') != std::string::npos ? "&selection=" : "?selection=";
    uri += selection;
}

// ---- the element stack ----

CElementManager* CElementManager::GetInstance() {
    static CElementManager manager;
    return &manager;
}

CElementManager::~CElementManager() {
    while (m_listElement.size() > 0) {
        CElementHaveUIBase* e = m_listElement.begin()->value;
        m_listElement.erase(m_listElement.begin());
        delete e;
    }
}

bool CElementManager::LoadElement(const char* path, int options) {
    return CXMLBrowserLoadMng::GetInstance()->LoadFile(path, options, LOAD_FILE_XML, -1, nullptr);
}

bool CElementManager::LoadImage(int id, const char* path, int options, void* param) {
    return CXMLBrowserLoadMng::GetInstance()->LoadFile(path, options, LOAD_FILE_IMAGE, id, param);
}

CElementBase* CElementManager::CreateElementIns(int type) {
    switch (type) {
        case XMT_TEXTMENU: return new CElementTextMenu();
        case XMT_TEXTSCREEN: return new CElementTextScreen();
        case XMT_INPUT: return new CElementInputScreen();
        case XMT_DIRECTORY: return new CElementDirectory();
        case XMT_EXECUTE: return new CElementExecute();
        case XMT_STATUS: return new CElementStatus();
        case XMT_CONFIG: return new CElementConfig();
        case XMT_IMAGEMENU:
        case XMT_IMAGESCREEN: return new CElementImageScreen();
        case XMT_FORMATTEDTEXT: return new CElementFormattedText();
        default: return nullptr;
    }
}

CElementBase* CElementManager::CreateElement(XMLParseData* data) {
    if (!data) return nullptr;
    CElementBase* e = CreateElementIns(data->m_eType);
    if (!e) {
        app_log(XB_LOG_MODULE, 3, "Create XMLElement Failed !\n");
        return nullptr;
    }
    e->InitData(data);
    return e;
}

bool CElementManager::OnLoadFile(int options, int id, void* data) {
    // This bit decides before the others. Enter loads with download and parse set, and its result
    // must build an element; an image load has download or scale alone and goes on below.
    if (options & LOAD_OPT_PARSE) {
        CElementBase* e = CreateElement((XMLParseData*)data);
        if (!e) {
            app_log(XB_LOG_MODULE, 3, "XMLBrowser: create element object failed .\n");
            return false;
        }
        if (auto* ui = dynamic_cast<CElementHaveUIBase*>(e)) {
            // On the stack before AfterCreate, because an image screen starts its download there
            // and the result finds it by id.
            AddElement(ui);
            ui->AfterCreate();
            Mng()->UpdateWnd();
        } else {
            e->AfterCreate();
            // This element was not put on the stack, so a later result cannot find it by id; its
            // work must not count on one.
            delete e;
        }
        return true;
    }
    if (options & (LOAD_OPT_SCALE | LOAD_OPT_DOWNLOAD)) {
        if (id == -1) {
            app_log(XB_LOG_MODULE, 4, "Invalid element load task.\n");
            return false;
        }
        // The screen may have been closed while its image was loading; the result is then dropped.
        CElementBase* e = GetElement(id);
        if (!e) {
            app_log(XB_LOG_MODULE, 4, "Cant find element !\n");
            return false;
        }
        bool reserved = false, refresh = false;
        e->OnAction((options & LOAD_OPT_SCALE) ? XB_ACTION_COMPRESS_DONE : XB_ACTION_DOWNLOAD_DONE, data, reserved,
                    refresh);
        if (refresh) Mng()->UpdateWnd();
        return true;
    }
    return false;
}

void CElementManager::AddElement(CElementHaveUIBase* element) {
    if (!element) return;
    m_csLock.Lock();
    m_listElement.push_back(element);
    m_csLock.Unlock();
    app_log(XB_LOG_MODULE, 6, "XMLBrowser: add element [0x%X]\n", (unsigned)element->GetID());
}

bool CElementManager::RemoveElement(int id) {
    m_csLock.Lock();
    for (auto* n = m_listElement.begin(); n != m_listElement.end(); n = n->next) {
        if (n->value->GetID() == id) {
            // The node is gone after erase, so the loop must not step on from n. Just the link
            // goes; deleting the element is left to DeleteElement.
            m_listElement.erase(n);
            break;
        }
    }
    m_csLock.Unlock();
    app_log(XB_LOG_MODULE, 6, "XMLBrowser: remove element [0x%X]\n", (unsigned)id);
    return true;
}

CElementBase* CElementManager::GetElement(int id) {
    CElementBase* found = nullptr;
    m_csLock.Lock();
    for (auto* n = m_listElement.begin(); n != m_listElement.end(); n = n->next)
        if (n->value->GetID() == id) {
            found = n->value;
            break;
        }
    m_csLock.Unlock();
    return found;
}

int CElementManager::GetTopElementID() {
    m_csLock.Lock();
    // end() is the node after the last one, so its prev is the top element. On an empty list there
    // is none, hence the size test.
    int id = m_listElement.size() > 0 ? m_listElement.end()->prev->value->GetID() : -1;
    m_csLock.Unlock();
    return id;
}

bool CElementManager::GetToUIData(XMLLogicToUIData& data) {
    int id = data.m_nID == -1 ? GetTopElementID() : data.m_nID;
    CElementBase* e = id == -1 ? nullptr : GetElement(id);
    if (!e) return false;
    // Written back so that a caller who asked with -1 learns which element it got and can address
    // actions to it. m_pData stays the element's own and is valid until the element is deleted.
    data.m_nID = id;
    data.m_eType = e->GetType();
    data.m_pData = e->GetData();
    return true;
}

bool CElementManager::OnAction(int id, XB_ACTION_TYPE action, void* data) {
    CElementBase* e = GetElement(id);
    if (!e) return false;
    bool reserved = false, refresh = false;
    // The element may be deleted by the time this returns, as on exit or a line key call, so just
    // the local flags are read afterwards.
    if (!e->OnAction(action, data, reserved, refresh)) return false;
    if (refresh) Mng()->UpdateWnd();
    return true;
}

bool CElementManager::DeleteElement(int id) {
    CElementBase* e = GetElement(id);
    if (!e) return false;
    // The order matters: BeforeDestroy needs the data, the list must lose the pointer before it is
    // freed, and the GUI hears last, when a lookup of the id already fails.
    e->BeforeDestroy();
    RemoveElement(id);
    delete e;
    Mng()->OnDeleteElement(id);
    return true;
}

void CElementManager::DeleteAllElement() {
    // The top id is read afresh each round because DeleteElement changes the list; -1 ends the
    // loop.
    for (int id = GetTopElementID(); id != -1; id = GetTopElementID()) DeleteElement(id);
}

// ---- screens ----

MenuItem* CElementTextMenu::GetItem(int index) { return ItemAt(_GetXData()->m_listItem, index); }

void CElementTextMenu::UpdateURI(std::string& uri, int index) {
    MenuItem* item = GetItem(index);
    if (item && (uri.find("http://") != std::string::npos || uri.find("https://") != std::string::npos))
        AddSelectionToURI(uri, item->m_strSelection);
}

bool CElementTextMenu::OnAction(XB_ACTION_TYPE action, void* data, bool& reserved, bool& refresh) {
    switch (action) {
        case XB_ACTION_SELECT:
        case XB_ACTION_OK: {
            if (!data) return true;
            int index = *(int*)data;
            MenuItem* item = GetItem(index);
            if (item && !item->m_strURI.empty()) {
                // A copy, because UpdateURI appends to it; working on the item would add the
                // selection again at each press.
                std::string uri = item->m_strURI;
                UpdateURI(uri, index);
                if (StartsWithHttp(uri))
                    URI()->ProcessURI(uri);
                else
                    Mng()->ShowMessageBox(XB_TIP_NOT_HTTP, 2000);
            }
            refresh = false;
            return true;
        }
        case XB_ACTION_LINEKEY:
            return CallOutOnLineKey(data, [this](int i) {
                MenuItem* item = GetItem(i);
                return item ? &item->m_strDial : nullptr;
            });
        case XB_ACTION_DIAL_ITEM:
        case XB_ACTION_DIAL_ITEM2: {
            // With m_bLockIn set the item is not dialled, yet the action counts as handled.
            if (_GetXData()->m_attr.m_bLockIn || !data) return true;
            MenuItem* item = GetItem(*(int*)data);
            if (item && !item->m_strDial.empty()) URI()->ProcessDial(item->m_strDial.c_str());
            return true;
        }
        default:
            return CElementHaveUIBase::OnAction(action, data, reserved, refresh);
    }
}

bool CElementTextScreen::OnAction(XB_ACTION_TYPE action, void* data, bool& reserved, bool& refresh) {
    if (action != XB_ACTION_OK) return CElementHaveUIBase::OnAction(action, data, reserved, refresh);
    std::string done = _GetXData()->m_attr.m_strDoneAction;
    ProcessLegalURL(done);
    refresh = false;
    return true;
}

bool CElementFormattedText::OnAction(XB_ACTION_TYPE action, void* data, bool& reserved, bool& refresh) {
    if (action != XB_ACTION_OK) return CElementHaveUIBase::OnAction(action, data, reserved, refresh);
    std::string done = _GetXData()->m_attr.m_strDoneAction;
    ProcessLegalURL(done);
    refresh = false;
    return true;
}

bool CElementInputScreen::OnAction(XB_ACTION_TYPE action, void* data, bool& reserved, bool& refresh) {
    if (action == XB_ACTION_OK && data) {
        refresh = false;
        Submit((const std::map<int, std::string>*)data);
    }
    return CElementHaveUIBase::OnAction(action, data, reserved, refresh);
}

bool CElementInputScreen::Submit(const std::map<int, std::string>* values) {
    if (!values) return false;
    XBInputData* d = _GetXData();
    std::string url = d->m_attr.m_strURL;
    // Taken before the typed values go in, so the log line below cannot show them.
    const std::string shown = url;
    bool first = true;
    for (const auto& entry : *values) {
        InputField* field = ItemAt(d->m_listField, entry.first);
        // Typed text is one query value each: it cannot add pairs or a path.
        if (field && field->m_bPassword && !entry.second.empty()) host::AddSecret(entry.second);
        // The map runs in field order. "form" with values 1 and 2 for fields u and p becomes
        // "form?u=1&p=2"; a URL that has a query already starts with & instead.
        url += first ? (url.find('?') != std::string::npos ? "&" : "?") : "&";
        url += (field ? field->m_strParameter : std::string()) + "=" + NS_TA::UrlEncodeQueryValue(entry.second);
        first = false;
    }
    InputField* focused = ItemAt(d->m_listField, m_nFocusIndex);
    // No focus yet, or a field without a selection, adds nothing. The test for '?' is needed again
    // because the map may be empty.
    if (focused && !focused->m_strSelection.empty())
        url += (url.find('?') != std::string::npos ? "&selection=" : "?selection=") + focused->m_strSelection;
    app_log(XB_LOG_MODULE, 6, "CElementInputScreen::Submit(%s)\n", XbMaskUrl(shown).c_str());
    URI()->ProcessURI(url);
    return true;
}

DirMenuItem* CElementDirectory::GetItem(int index) { return ItemAt(_GetXData()->m_listItem, index); }

bool CElementDirectory::OnAction(XB_ACTION_TYPE action, void* data, bool& reserved, bool& refresh) {
    XBDirectoryData* d = _GetXData();
    switch (action) {
        case XB_ACTION_DIAL:
        case XB_ACTION_OK: {
            if (!data) return false;
            DirMenuItem* item = GetItem(*(int*)data);
            // In a directory the item's m_strURI is dialled, not opened.
            if (item && !item->m_strURI.empty()) URI()->ProcessDial(item->m_strURI.c_str());
            return true;
        }
        case XB_ACTION_LINEKEY:
            return CallOutOnLineKey(data, [this](int i) {
                DirMenuItem* item = GetItem(i);
                return item ? &item->m_strURI : nullptr;
            });
        case XB_ACTION_PREVIOUS:
            // Without a previous page the key does nothing but still counts as handled.
            if (!d->m_attr.m_strPrevious.empty()) {
                std::string url = d->m_attr.m_strPrevious;
                ProcessLegalURL(url);
            }
            return true;
        case XB_ACTION_NEXT:
            if (!d->m_attr.m_strNext.empty()) {
                std::string url = d->m_attr.m_strNext;
                ProcessLegalURL(url);
            }
            return true;
        default:
            return CElementHaveUIBase::OnAction(action, data, reserved, refresh);
    }
}

// Works on the first image in the list; an empty list gives null.
ImageItem* CElementImageScreen::GetImageItem() { return ItemAt(_GetXData()->m_listImage, 0); }

bool CElementImageScreen::AfterCreate() {
    // The return value is not needed: false also means the image needs no download, and a failed
    // start is kept in m_eLoadState.
    DownloadImage();
    return CElementHaveUIBase::AfterCreate();
}

void CElementImageScreen::BeforeDestroy() {
    // Only the copy this element made: a "bin" image names a file it never wrote.
    ImageItem* item = GetImageItem();
    if (!m_bCopied || !item) return;
    if (plat_fs::Exists(item->m_strLocalPath.c_str())) {
        plat_fs::Remove(item->m_strLocalPath.c_str());
        app_log(XB_LOG_MODULE, 6, "delete image (%s)\n", item->m_strLocalPath.c_str());
    }
}

// m_eLoadState runs from 0, download under way, to 1, scaling under way, to 4, ready. 2 means the
// download failed, 3 that the copy or the scaling failed.
bool CElementImageScreen::DownloadImage() {
    ImageItem* item = GetImageItem();
    if (!item || !item->m_bDownload) return false;
    item->m_eLoadState =
        CElementManager::GetInstance()->LoadImage(GetID(), item->m_strURL.c_str(), LOAD_OPT_DOWNLOAD, nullptr) ? 0 : 2;
    return true;
}

bool CElementImageScreen::OnDownloadDone(const char* path) {
    ImageItem* item = GetImageItem();
    if (!item) return false;
    if (!path) {
        item->m_eLoadState = 2;
        return true;
    }
    plat_fs::MakeDirs(XB_IMAGE_FOLDER);
    // The target comes first. m_bCopied also tells BeforeDestroy that the file is this element's
    // to remove.
    m_bCopied = rirCopyFile(item->m_strLocalPath.c_str(), path);
    CompressImgParam param;
    param.m_strFile = item->m_strLocalPath;
    param.m_nWidth = 480;
    param.m_nHeight = 272;
    param.m_nMaxSize = 0x500000;
    if (!m_bCopied || !CompressImage(&param)) item->m_eLoadState = 3;
    return true;
}

// True means m_eLoadState was set, even to 3, so the action handler redraws on failure too.
bool CElementImageScreen::CompressImage(CompressImgParam* param) {
    ImageItem* item = GetImageItem();
    if (!param || !item) return false;
    item->m_eLoadState =
        CElementManager::GetInstance()->LoadImage(GetID(), item->m_strLocalPath.c_str(), LOAD_OPT_SCALE, param) ? 1
                                                                                                               : 3;
    return true;
}

bool CElementImageScreen::OnCompressDone(CompressImgParam* param) {
    ImageItem* item = GetImageItem();
    if (!param || !item) return false;
    item->m_eLoadState = param->m_bResult ? 4 : 3;
    return true;
}

bool CElementImageScreen::OnAction(XB_ACTION_TYPE action, void* data, bool& reserved, bool& refresh) {
    XBImageScreenData* d = _GetXData();
    switch (action) {
        case XB_ACTION_KEY: {
            if (!data) {
                app_log(XB_LOG_MODULE, 3, "error! no digit key data.\n");
                return false;
            }
            char key = (char)(*(int*)data & 0xFF);
            for (auto* n = d->m_uriList.m_listURI.begin(); n != d->m_uriList.m_listURI.end(); n = n->next) {
                // Just the first character of m_strKey counts, and the break below lets the first
                // match win. A data value of 53 is the key '5'.
                if (!n->value->m_strKey.empty() && n->value->m_strKey[0] == key) {
                    const std::string& uri = n->value->m_strURI;
                    // A relative URI is put behind the base: "pages/" and "a" give "pages/a".
                    URI()->ProcessURI(uri.find("://") != std::string::npos ? uri : d->m_uriList.m_strBase + uri);
                    break;
                }
            }
            refresh = false;
            return true;
        }
        case XB_ACTION_OK: {
            std::string done = d->m_attr.m_strDoneAction;
            ProcessLegalURL(done);
            refresh = false;
            return true;
        }
        case XB_ACTION_DOWNLOAD_DONE:
            // A failed download needs a redraw as well, since it changes m_eLoadState to 2.
            refresh = true;
            OnDownloadDone((const char*)data);
            return true;
        case XB_ACTION_COMPRESS:
            refresh = CompressImage((CompressImgParam*)data);
            return true;
        case XB_ACTION_COMPRESS_DONE:
            refresh = OnCompressDone((CompressImgParam*)data);
            return true;
        default:
            return CElementHaveUIBase::OnAction(action, data, reserved, refresh);
    }
}
