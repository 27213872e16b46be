// Browsing the remote phonebooks: the page on screen, its entries as the GUI
// lists them, entries opened, called and copied into the local directory, and
// the paged list of a page request.
#include <memory>

#include "ContactGeneralModel.h"
#include "ContactRemoteModel.h"
#include "RemotePageList.h"
#include "TaskAction/FileAction.h"
#include "TaskAction/taskaction_api.h"
#include "Talk/talklogic_api.h"
#include "download/dl_api.h"
#include "gui/common_api.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"

namespace NS_DIRECTORY {

namespace {
const int kLogModule = 6;
const int kLogLevel = 6;
// Must equal the key MyInit gives the root, because LeaveBack makes it the current page.
const char* const kAllUrl = "<URL>All";
const char* const kPageFile = "/tmp/RemotePage.xml";

std::string ForLog(const std::string& url) { return dl_url_for_log(url); }

// Menus and contact entries are listed; soft keys, page keys and nodes
// without an item are not.
bool IsListed(const ContactRemoteItemBase* item) {
    return item && (item->GetType() == 1 || item->GetType() == 2);
}
}  // namespace

// ---- the page on screen ----

std::string CContactRemoteModel::MyGetUrl(const std::string& url) { return url.empty() ? m_strCurrentUrl : url; }

// With the current URL empty, GetContactList without a URL of its own answers 5 until another page
// is opened.
bool CContactRemoteModel::LeaveOut() {
    m_strCurrentUrl.clear();
    return true;
}

// Moves one page up, or straight to the root when toTop is not 0. From a phonebook's first page
// the parent is the root, so the step is refused with false and the page on screen stays.
bool CContactRemoteModel::LeaveBack(int toTop) {
    app_log(kLogModule, kLogLevel, "LeaveBack[%s]\n", ForLog(m_strCurrentUrl).c_str());
    if (toTop != 0) {
        m_strCurrentUrl = kAllUrl;
        return true;
    }
    SectionLock lock(m_lock);
    Node* node = m_tree.Find(m_strCurrentUrl);
    Node* parent = node ? node->GetParent() : nullptr;
    if (!parent || parent == m_tree.GetRoot()) return false;
    m_strCurrentUrl = parent->GetKey();
    app_log(kLogModule, kLogLevel, "goto[%s]\n", ForLog(m_strCurrentUrl).c_str());
    return true;
}

// Acts on the row at index and returns 1 when a loaded menu was entered, 2 for a contact entry and
// also when no row has that index, and 0 when nothing was opened. listStatus is written only for a
// menu whose page is not loaded, so the caller must set it beforehand.
int CContactRemoteModel::EnterContactByIndex(int index, int* listStatus, const std::string& url) {
    if (index < 0) return 0;
    const std::string page = MyGetUrl(url);
    if (page.empty()) return 0;
    app_log(kLogModule, kLogLevel, "EnterContactByIndex[%d],  Url[%s]\n", index, ForLog(page).c_str());
    int result = 0;
    {
        // Held until the item has been used: data is a copy, but its m_pItem still points to the
        // object owned by the tree.
        SectionLock lock(m_lock);
        ItemData data;
        if (!MyFindNodeDataByIndex(&data, index, page)) {
            result = 2;
        } else {
            app_log(kLogModule, kLogLevel, "..node found..\n");
            const int type = data.m_pItem ? data.m_pItem->GetType() : -1;
            if (type == 1) {
                // Only a loaded page becomes the current one; for the others the screen stays and
                // the caller learns the reason through listStatus.
                if (data.m_eStatus == FDS_LOADED) {
                    m_strCurrentUrl = data.m_strUrl;
                    result = 1;
                } else if (listStatus) {
                    *listStatus = FileDownStatus2GetListStatus(data.m_eStatus);
                }
            } else if (type == 2) {
                SetSelectedIndex(index);
                result = 2;
            } else if (type == 3) {
                result = 3;
            } else {
                app_log(kLogModule, kLogLevel, "EnterContactByIndex Invalid type\n");
            }
        }
    }
    app_log(kLogModule, kLogLevel, "CurUrl IS %s\n", ForLog(m_strCurrentUrl).c_str());
    return result;
}

std::string CContactRemoteModel::GetTitle() {
    SectionLock lock(m_lock);
    Node* node = m_tree.Find(m_strCurrentUrl);
    return node ? node->GetData()->m_strTitle : std::string();
}

int CContactRemoteModel::SetSelectedIndex(int) { return 0; }

int CContactRemoteModel::GetSelectedIndex() { return 0; }

// ---- lists ----

int CContactRemoteModel::FileDownStatus2GetListStatus(FileDownloadStatus status) {
    // These numbers are what GetContactList returns, with 0 meaning the list can be shown. A page
    // still queued for a download slot is FDS_READY, so it takes the default branch and gives 11.
    switch (status) {
        case FDS_STARTED: return 1;
        case FDS_FAILED: return 2;
        case FDS_NOT_DOWNLOADABLE: return 3;
        case FDS_CANCELLED: return 8;
        case FDS_TOO_DEEP: return 9;
        case FDS_LOADED: return 0;
        default:
            app_log(kLogModule, kLogLevel, "CContactRemoteModel::FileDownStatus2GetListStatus Other status[%d]\n",
                    (int)status);
            return 11;
    }
}

// Only type and name are passed on. The GUI opens a menu by its row index, so the URL is not
// needed in the entry.
bool CContactRemoteModel::MyCRM2CRID(ContactRemoteItemData* out, const ContactRemoteMenu* menu) {
    if (!out || !menu) return false;
    out->m_nType = 1;
    out->m_strName = menu->m_strName;
    return true;
}

bool CContactRemoteModel::MyCRU2CRID(ContactRemoteItemData* out, const ContactRemoteUnit* unit) {
    if (!out || !unit) return false;
    out->m_nType = 2;
    out->m_strName = unit->m_strName;
    out->m_listNumber = unit->m_listNumber;
    return true;
}

bool CContactRemoteModel::MyCRP2CRID(ContactRemoteItemData*, const ContactRemotePageKey*) { return true; }

// Copies the requested window of rows and counts them all. Positions count listed children only:
// with menu A, a soft key, then units B and C, the rows are A=0, B=1, C=2, so a window from 1 to 3
// copies B and C and the total is 3. Entries are appended; the list is not emptied first. The
// caller holds the tree lock.
bool CContactRemoteModel::MyCopyItemList(ContactRemoteListData* list, Node* node) {
    if (!list || !node) return false;
    int from = 0, to = 0;
    if (!CommonAPI_GetFromAndToIndex(&from, &to, list->m_nIndexFrom, list->m_nCountToGet, node->GetChildCount()))
        return false;
    app_log(kLogModule, kLogLevel, "CopyListCount[%d]\n", node->GetChildCount());
    int position = 0;
    for (Node* child : node->GetChildren()) {
        const ContactRemoteItemBase* item = child->GetData()->m_pItem;
        if (!IsListed(item)) continue;
        if (position >= from && position < to) {
            ContactRemoteItemData entry;
            if (const ContactRemoteMenu* menu = Base2Menu(item))
                MyCRM2CRID(&entry, menu);
            else
                MyCRU2CRID(&entry, Base2Unit(item));
            list->m_listData.push_back(std::move(entry));
        }
        // Counted outside the window too, because the final position is the total reported below.
        ++position;
    }
    list->m_nSelectedIndex = GetSelectedIndex();
    list->m_nTotalCount = position;
    return true;
}

// Returns 0 with the rows copied, 5 when no page is given or current, 11 for a null list or a page
// not in the tree, and otherwise the code of the page's download status. An empty url means the
// page on screen.
int CContactRemoteModel::GetContactList(ContactRemoteListData* list, const std::string& url) {
    if (!list) return 11;
    const std::string page = MyGetUrl(url);
    if (page.empty()) return 5;
    app_log(kLogModule, kLogLevel, "GetContactList[%s]\n", ForLog(page).c_str());
    SectionLock lock(m_lock);
    Node* node = m_tree.Find(page);
    if (!node) return 11;
    const FileDownloadStatus status = node->GetData()->m_eStatus;
    if (status == FDS_LOADED) return MyCopyItemList(list, node) ? 0 : 11;
    return FileDownStatus2GetListStatus(status);
}

std::string CContactRemoteModel::ConfigUrlOf(int index) {
    SectionLock lock(m_lock);
    const RemoteConfigItem* item = MyGetRemoteConfigDataByIndex(index);
    return item ? item->m_strUrl : std::string();
}

// Opens the phonebook whose index is in the click action. An index outside the configured list
// gives 4, a phonebook without a URL gives 5.
int CContactRemoteModel::GetContactListByClickAction(ContactRemoteListData* list, const std::string& clickAction,
                                                     const std::string&, bool) {
    if (!list || clickAction.empty()) return 11;
    const int index = CommonAPI_ParseIdByClickAction(clickAction, "remote_phonebook_x");
    if (!MyGetRemoteConfigDataByIndex(index)) return 4;
    // Fetched as a copy made under the lock, since a reload deletes the configured items.
    const std::string url = ConfigUrlOf(index);
    if (url.empty()) return 5;
    // Set even if the page is still loading: OnTaskActionCallback notifies the GUI only for the
    // page that is current when the download ends.
    m_strCurrentUrl = url;
    return GetContactList(list, url);
}

// Follows the soft key of the current page whose name begins with the character key; a name "1"
// answers to key '1', code 49. The first match wins, and 5 is returned when there is none or its
// URL is empty.
int CContactRemoteModel::GetContactListBySoftkey(ContactRemoteListData* list, int key) {
    if (!list || m_strCurrentUrl.empty()) return 5;
    std::string url;
    {
        SectionLock lock(m_lock);
        Node* node = m_tree.Find(m_strCurrentUrl);
        if (!node) return 5;
        for (Node* child : node->GetChildren()) {
            const ContactRemoteHotKey* hot = Base2HotKey(child->GetData()->m_pItem);
            if (hot && !hot->m_strName.empty() && hot->m_strName[0] == key) {
                url = hot->m_strUrl;
                break;
            }
        }
        if (url.empty()) return 5;
    }
    m_strCurrentUrl = url;
    return GetContactList(list, url);
}

// ---- entries ----

ContactRemoteItemBase* CContactRemoteModel::MyFindContactByIndex(int index, const std::string& url) {
    // Takes no lock, so the caller must hold it for as long as it uses the result, which the tree
    // owns. Rows are counted as in MyCopyItemList, so an index from the GUI's list finds the same
    // child here.
    if (index < 0) return nullptr;
    Node* node = m_tree.Find(MyGetUrl(url));
    if (!node) return nullptr;
    int position = 0;
    for (Node* child : node->GetChildren()) {
        ContactRemoteItemBase* item = child->GetData()->m_pItem;
        if (!IsListed(item)) continue;
        if (position++ == index) return item;
    }
    return nullptr;
}

// Counts rows like MyFindContactByIndex but copies the whole node record, which also gives the URL
// and status. The copied m_pItem is not a copy of the item and needs the lock as well.
bool CContactRemoteModel::MyFindNodeDataByIndex(ItemData* out, int index, const std::string& url) {
    if (!out || index < 0) return false;
    Node* node = m_tree.Find(MyGetUrl(url));
    if (!node) return false;
    int position = 0;
    for (Node* child : node->GetChildren()) {
        if (!IsListed(child->GetData()->m_pItem)) continue;
        if (position++ == index) {
            *out = *child->GetData();
            return true;
        }
    }
    return false;
}

bool CContactRemoteModel::GetUnitContactByIndex(ContactRemoteUnit* out, int index, const std::string& url) {
    if (!out || index < 0) return false;
    SectionLock lock(m_lock);
    // A menu row makes Base2Unit return null, so the call fails for it. The unit is copied before
    // the lock is given up.
    ContactRemoteUnit* unit = Base2Unit(MyFindContactByIndex(index, url));
    if (!unit) return false;
    *out = *unit;
    return true;
}

bool CContactRemoteModel::GetUnitContactByIndex(ContactRemoteItemData* out, int index) {
    if (!out || index < 0) return false;
    ContactRemoteUnit unit;
    if (!GetUnitContactByIndex(&unit, index, std::string())) return false;
    return MyCRU2CRID(out, &unit);
}

// Copies one entry of the current page into the local directory or its blacklist, and returns -1
// if the row is no contact or there is no local model. The tree lock is already released when the
// local model is called, because the unit was copied out first.
int CContactRemoteModel::CopyToLocal(int index, bool black) {
    ContactRemoteUnit unit;
    if (!GetUnitContactByIndex(&unit, index, std::string())) return -1;
    ContactGeneralItemData record;
    record.Reset();
    record.m_strDisplayName = unit.m_strName;
    // Numbers fill the slots in page order: an entry with five numbers keeps the first as mobile,
    // the second as office, the third as other, and the last two are left out.
    std::string* slots[] = {&record.m_strMobileNumber, &record.m_strOfficeNumber, &record.m_strOtherNumber};
    size_t n = 0;
    for (const std::string& number : unit.m_listNumber) {
        if (n == 3) break;
        *slots[n++] = number;
    }
    if (!CContactGeneralModel::HasInstance()) return -1;
    CContactGeneralModel* local = CContactGeneralModel::GetInstance();
    return black ? local->AddBlackContact(record) : local->AddContactById(0, record);
}

int CContactRemoteModel::Remote2Local(int index) { return CopyToLocal(index, false); }

int CContactRemoteModel::Remote2Black(int index) { return CopyToLocal(index, true); }

int CContactRemoteModel::CallOut(const std::string& number, const std::string& name, int account) {
    return talkLogic_CallOut(number, name, account, nullptr) ? 1 : 0;
}

// ---- the paged list ----

int CContactRemoteModel::ReqPagingList(bool) { return 0; }

// Starts the download of one page of a paged list; OnPageLoaded finishes it. The page goes to its
// own list and not into the tree, and m_ePageStatus tracks it.
int CContactRemoteModel::MyExecLoadPaging(const std::string& url, bool sync) {
    rirTrace(2, "ExecLoadPage[%s]", ForLog(url).c_str());
    rirTrace(3, "CContactRemoteModel::MyExecLoadPaging");
    if (url.empty()) {
        rirTrace(3, "url empty");
        return FDS_FAILED;
    }
    if (sync) {
        // A synchronous transfer would block "app_Dalmor" for the whole download.
        app_log(kLogModule, kLogLevel, "CContactRemoteModel::MyExecLoadPaging [%s] sync refused\n",
                ForLog(url).c_str());
        return FDS_FAILED;
    }
    NS_TA::CNetworkFileAction* action = TaskAction_CreateNetworkFileAction(kPageFile, url.c_str());
    if (!action) return FDS_FAILED;
    m_ePageStatus = FDS_STARTED;
    action->SetRead(true);
    action->SetSync(false);
    action->SetCallback(this);
    // An earlier request still out is dropped when it completes.
    m_pPageAction = action;
    // The action and status are set before this call so that a completion finds them. If the start
    // is refused both are put back and the action is destroyed here, leaving no pointer to it.
    if (!TaskAction_ExecAction(action)) {
        m_pPageAction = nullptr;
        m_ePageStatus = FDS_FAILED;
        TaskAction_DestroyNetworkFileAction(action);
        return FDS_FAILED;
    }
    return FDS_STARTED;
}

// Accepts only the newest request that is still running. CancelDownload changes just the status
// and leaves the pointer, so both are compared. Either way the action is destroyed here.
void CContactRemoteModel::OnPageLoaded(NS_TA::CNetworkFileAction* action) {
    if (action != m_pPageAction || m_ePageStatus != FDS_STARTED) {
        TaskAction_DestroyNetworkFileAction(action);
        return;
    }
    m_pPageAction = nullptr;
    if (action->IsOperationSucceed() && MyPrasePageFile(action->GetFilePath())) {
        rirTrace(3, "____________________FILE_DOWNLOADED_OK");
        rirTrace(2, "Url = %s", ForLog(action->GetFilePathRemote()).c_str());
        m_ePageStatus = FDS_LOADED;
        // Moved only on success, so after a failed page the current URL is unchanged.
        m_strCurrentUrl = action->GetFilePathRemote();
    } else {
        m_ePageStatus = FDS_FAILED;
    }
    RirMsgHandler_NotifyApp(false, DIRECTORY_REMOTE_PAGE, 0, m_ePageStatus == FDS_LOADED ? 0 : 1);
    TaskAction_DestroyNetworkFileAction(action);
}

void CContactRemoteModel::MyClearPageList() {
    for (ContactRemoteItemBase* item : m_listPageItems) delete item;
    m_listPageItems.clear();
    m_strNextPageUrl.clear();
    m_strPrevPageUrl.clear();
}

// Returns false with an empty page list if the file cannot be read or parsed, since the old
// entries are cleared first.
bool CContactRemoteModel::MyPrasePageFile(const std::string& localFile) {
    rirTrace(3, "CContactRemoteModel::MyPrasePageFile");
    // A new page never follows the entries of an older one.
    MyClearPageList();
    std::string data;
    RemotePageList page;
    if (!plat_fs::ReadFile(localFile.c_str(), data) || !ReadRemotePageList(data.data(), data.size(), page))
        return false;
    // Ownership passes from the unique_ptr to the raw list, and MyClearPageList deletes the items
    // later.
    for (std::unique_ptr<ContactRemoteItemBase>& item : page.items) m_listPageItems.push_back(item.release());
    m_strNextPageUrl = page.nextUrl;
    m_strPrevPageUrl = page.prevUrl;
    return true;
}

// Copies a window of the loaded page's entries. Page keys are not rows: they only set the next and
// previous flags. With m_nIndexFrom 2 and m_nCountToGet 3, the entries at positions 2, 3 and 4 are
// appended.
bool CContactRemoteModel::GetPageListData(ContactRemoteListData* list) {
    app_log(kLogModule, kLogLevel, "CContactRemoteModel::GetPageListData,m_ePageStatus[%d]\n", (int)m_ePageStatus);
    if (!list || m_ePageStatus != FDS_LOADED) return false;
    list->m_bHasNextPage = false;
    list->m_bHasPrevPage = false;
    int total = (int)m_listPageItems.size();
    app_log(kLogModule, kLogLevel, "Total:%d\n", total);
    int remaining = list->m_nCountToGet;
    int position = 0;
    for (const ContactRemoteItemBase* item : m_listPageItems) {
        if (const ContactRemotePageKey* key = Base2PageKey(item)) {
            if (key->m_strName == "next-page") list->m_bHasNextPage = true;
            if (key->m_strName == "previous-page") list->m_bHasPrevPage = true;
            continue;
        }
        // The increment comes first in the condition, so skipped entries are counted as well.
        if (position++ < list->m_nIndexFrom || remaining <= 0) continue;
        ContactRemoteItemData entry;
        if (MyCRU2CRID(&entry, Base2Unit(item))) {
            list->m_listData.push_back(std::move(entry));
            --remaining;
        }
    }
    // The total began as the size of the whole list, page keys included: 12 items with both links
    // give 10 entries.
    if (list->m_bHasNextPage) --total;
    if (list->m_bHasPrevPage) --total;
    list->m_nTotalCount = total;
    return true;
}

}  // namespace NS_DIRECTORY
