// The remote XML phonebooks: the configured phonebooks, the tree of their
// pages and entries, and the downloads that fill it. Pages are downloaded and
// parsed on the task-action workers while "app_Dalmor" reads the tree, so
// every use of the tree, the configured items and the search key holds the
// tree lock; the lock is never held while an action is handed to a worker.
#pragma once

#include <atomic>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ContactRemoteItems.h"
#include "ContactRemoteRecords.h"
#include "RemotePageReader.h"
#include "SectionLock.h"
#include "TaskAction/TaskAction.h"
#include "TinyTree.h"
#include "rir/rir_sync.h"

namespace NS_TA {
class CNetworkFileAction;
}

namespace NS_DIRECTORY {

class CContactRemoteAction;
class CContactRemoteSearchAction;
class CContactRemoteSearchHelper;

class CContactRemoteModel : public NS_TA::CTaskActionCallbackBase {
public:
    enum FileDownloadStatus {
        FDS_NONE = 0,
        FDS_READY = 1,
        FDS_STARTED = 2,
        FDS_LOADED = 3,
        FDS_FAILED = 4,
        FDS_CANCELLED = 5,
        FDS_TOO_DEEP = 6,
        FDS_NOT_DOWNLOADABLE = 7,
    };

    typedef NS_DIRECTORY::RemoteConfigItem RemoteConfigItem;

    struct ItemData {
        std::string m_strTitle;
        std::string m_strUrl;
        FileDownloadStatus m_eStatus;
        ContactRemoteItemBase* m_pItem;
        int m_nLevel;
        ItemData() { Reset(); }
        void Reset() {
            m_strTitle.clear();
            m_strUrl.clear();
            m_eStatus = FDS_NONE;
            m_pItem = nullptr;
            m_nLevel = -1;
        }
    };
    typedef TinyTree<ItemData, std::string> Tree;
    typedef Tree::TinyNode Node;

    // Any generation: the tree operations called from outside a download.
    static constexpr unsigned kAnyGeneration = 0;
    // Non-entry nodes the tree holds at most, and downloads in flight per phonebook.
    static constexpr int kNodeLimit = 5000;
    static constexpr int kInFlightLimit = 8;

    static CContactRemoteModel* GetInstance();
    static void ReleaseInstance();
    // The model when it exists; never creates it.
    static CContactRemoteModel* PeekInstance() { return m_pInst.load(); }

    // Configuration.
    bool ReloadConfigure();
    void ProcessAutoUpdate();
    int GetTotalConfigurableItemCount();
    RemoteConfigItem* MyGetRemoteConfigDataByIndex(int index);
    bool IsItemConfigured(int index);
    bool IsRemotePhoneBookConfigured();
    bool GetConfiguredList(std::list<std::string>* names);
    std::string GetConfiguredItemName(int index);
    std::string GetConfiguredItemUrl(int index);
    std::string GetDisplayName();
    bool IsSearchContact(const std::string& url);
    std::string GetFulUrl(const std::string& url);
    void SetSearchKey(const std::string& key);
    std::string GetSearchKey();

    // Downloads.
    int ReDownload(const std::string& url);
    int Update(bool all);
    int MyExecDownload(const std::string& url, bool sync, bool sendMessage);
    bool MyExecDownloadTopChildren();
    bool ParseDownloadedFile(const std::string& localFile, const std::string& url, const std::string& content,
                             unsigned generation = kAnyGeneration);
    bool MyLoadDataFromFile(const std::string& localFile, const std::string& url, const std::string& content,
                            unsigned generation = kAnyGeneration);
    void OnTaskActionCallback(NS_TA::CTaskAction* action) override;
    bool CancelDownload(const std::string& url);
    bool MyCancelDownload(const std::string& url);
    bool GetFailedMissonList(std::list<std::string>* urls) { return MyGetFailedStatusList(urls); }
    bool MyGetFailedStatusList(std::list<std::string>* urls);
    bool MySetStatusByUrl(const std::string& url, FileDownloadStatus status);
    FileDownloadStatus MyFindStatusByUrl(const std::string& url);
    void MyClearStatusMap();
    void RepalceUrl(std::string& url);
    static int OnMessage(msgObject& msg);
    int OnTimeout(msgObject& msg);

    // The tree.
    bool MyAddNodeByUrl(const std::string& parentUrl, const ItemData& data, unsigned generation = kAnyGeneration);
    bool MyAddNodeByUrl(const std::string& parentUrl, ItemData&& data, unsigned generation = kAnyGeneration);
    int MyAddMenuContact(ContactRemoteMenu& menu, FileDownloadStatus status, const std::string& parentUrl,
                         unsigned generation = kAnyGeneration);
    int MyAddHotKeyContact(ContactRemoteHotKey& key, FileDownloadStatus status, const std::string& parentUrl,
                           unsigned generation = kAnyGeneration);
    int MyAddPageKeyContact(const ContactRemotePageKey& key, FileDownloadStatus status, const std::string& parentUrl,
                            unsigned generation = kAnyGeneration);
    int MyAddUnitContact(ContactRemoteUnit& unit, const std::string& parentUrl, unsigned generation = kAnyGeneration);
    // The same taking the parsed unit over instead of copying it.
    int MyAddUnitContact(std::unique_ptr<ContactRemoteUnit> unit, const std::string& parentUrl,
                         unsigned generation = kAnyGeneration);
    // A phonebook page's menu: its unique name ("Sales", "Sales(1)") found and
    // the menu added in one step; false when refused, else key is its key.
    bool MyAddMixedMenuContact(const std::string& name, const std::string& parentUrl, std::string& key,
                               unsigned generation = kAnyGeneration);
    bool MyInitTopChildren();
    bool MyReleaseTree(const std::string& url);
    bool MyClear1stLevelChildren();
    void MySortChildrenByUrl(const std::string& url);
    int MySetTitle(const std::string& title, const std::string& url);
    int MyFindMixedUrlTimes(const std::string& name);
    std::string MyGetTopChildUrl(const std::string& url);

    // Browsing (on "app_Dalmor"). Entry positions count menus and contact
    // entries only, as the lists give them.
    std::string MyGetUrl(const std::string& url);
    bool LeaveOut();
    bool LeaveBack(int toTop);
    int EnterContactByIndex(int index, int* listStatus, const std::string& url = std::string());
    std::string GetTitle();
    int SetSelectedIndex(int index);
    int GetSelectedIndex();
    int GetContactList(ContactRemoteListData* list, const std::string& url);
    int GetContactListByClickAction(ContactRemoteListData* list, const std::string& clickAction,
                                    const std::string& unused = std::string(), bool unusedFlag = false);
    int GetContactListBySoftkey(ContactRemoteListData* list, int key);
    bool MyCopyItemList(ContactRemoteListData* list, Node* node);
    int FileDownStatus2GetListStatus(FileDownloadStatus status);
    // Neither takes the lock: their callers hold it.
    bool MyFindNodeDataByIndex(ItemData* out, int index, const std::string& url);
    ContactRemoteItemBase* MyFindContactByIndex(int index, const std::string& url);
    bool GetUnitContactByIndex(ContactRemoteUnit* out, int index, const std::string& url);
    bool GetUnitContactByIndex(ContactRemoteItemData* out, int index);
    int Remote2Local(int index);
    int Remote2Black(int index);
    int CallOut(const std::string& number, const std::string& name, int account);
    static bool MyCRM2CRID(ContactRemoteItemData* out, const ContactRemoteMenu* menu);
    static bool MyCRU2CRID(ContactRemoteItemData* out, const ContactRemoteUnit* unit);
    static bool MyCRP2CRID(ContactRemoteItemData* out, const ContactRemotePageKey* key);

    // The paged list of a page request.
    int ReqPagingList(bool flag);
    int MyExecLoadPaging(const std::string& url, bool sync);
    bool MyPrasePageFile(const std::string& localFile);
    bool GetPageListData(ContactRemoteListData* list);

    // Search.
    bool IsSearchOn();
    bool IsSearchType(const std::string& clickAction);
    std::string MyAddSearchKey(const std::string& url, const std::string& key);
    int GetSearchListByClickAction(ContactRemoteListData* list, const std::string& clickAction,
                                   const std::string& key, bool download);
    bool Search(RemoteSearchListData* list, int index, bool all);
    bool SearchAsync(const std::string& key, int from, int count, NS_TA::CTaskActionCallbackBase* callback,
                     std::string& clickAction, bool all);
    // A requester that may go before its answer withdraws: it is never called.
    void CancelSearch(NS_TA::CTaskActionCallbackBase* callback);
    std::string GetContactNameByNumber(const std::string& number);
    bool SearchWithOneNumber(RemoteSearchListData* list);
    bool SearchWithMultNumber(RemoteSearchListData* list);
    // Changes with every change of the tree's nodes, and never repeats in a
    // process (a model made again starts past its predecessor): remembered
    // search results of another generation are stale.
    static unsigned GetTreeGeneration() { return s_nTreeGeneration.load(); }

    std::string GetCurrentUrl() const { return m_strCurrentUrl; }
    void SetCurrentUrl(const std::string& url) { m_strCurrentUrl = url; }
    int GetEntryCount();
    FileDownloadStatus GetPageStatus() const { return m_ePageStatus; }
    // Calls f(tree) under the tree lock.
    template <typename F>
    void WithTree(F f) {
        SectionLock lock(m_lock);
        f(m_tree);
    }

private:
    CContactRemoteModel();
    ~CContactRemoteModel() override;

    // Per phonebook: its generation, the downloads in flight and those waiting.
    struct Book {
        unsigned generation = 0;
        int inFlight = 0;
        std::deque<std::string> waiting;
    };

    bool MyInit();
    bool MyFinal();
    bool MyLoadDataFromConfigXml(const std::string& name);
    bool MyPreLoadConfigure(const std::string& path);
    bool MyCreateConfigure(const std::string& path);
    void MyClearConfigVector();
    // Under the lock.
    Node* TopOf(Node* node);
    const RemoteConfigItem* ConfigByUrl(const std::string& url) const;
    void FreeAll();
    bool CurrentLocked(unsigned generation, Node* parent);
    void NewGeneration(const std::string& topUrl);
    void ReleaseItemsBelow(Node* node);
    void StartWaiting(const std::string& topUrl);
    static void TreeChanged() { ++s_nTreeGeneration; }
    bool IsSupersededSearch(const std::string& key, const std::string& remoteUrl);
    void MyClearPageList();
    void OnPageLoaded(NS_TA::CNetworkFileAction* action);
    int CopyToLocal(int index, bool black);
    bool MySearchLocal(const std::string& key, int from, int count, NS_TA::CTaskActionCallbackBase* callback,
                       std::string& url);
    bool MySearchCallBack(CContactRemoteSearchAction* action);
    bool SearchByNumber(RemoteSearchListData* list, bool multi);
    std::string ConfigUrlOf(int index);

    static std::atomic<CContactRemoteModel*> m_pInst;

    Tree m_tree;
    std::vector<RemoteConfigItem*> m_vecConfig;
    std::string m_strCurrentUrl;
    std::string m_strDisplayName;
    int m_nEntryCount = 0;
    int m_nEntryLimit = 5000;
    int m_nLevelLimit = 4;
    int m_nNodeCount = 0;  // non-entry nodes below the top level
    bool m_bNodeLimitLogged = false;
    RIR_BaseHelper::chCriticalSection m_lock;
    std::map<NS_TA::CTaskAction*, NS_TA::CTaskActionCallbackBase*> m_mapCallBack;
    std::string m_strSearchKey;
    // Per search item, the URL its newest download asked for.
    std::map<std::string, std::string> m_mapSearchUrl;
    FileDownloadStatus m_ePageStatus = FDS_READY;
    std::list<ContactRemoteItemBase*> m_listPageItems;
    // The newest page request: only its completion is read.
    NS_TA::CNetworkFileAction* m_pPageAction = nullptr;
    std::string m_strNextPageUrl;
    std::string m_strPrevPageUrl;
    CContactRemoteSearchHelper* m_pSearchHelper = nullptr;
    unsigned m_nGenerationSeq = 0;
    static std::atomic<unsigned> s_nTreeGeneration;
    std::map<std::string, Book> m_mapBook;
};

}  // namespace NS_DIRECTORY
