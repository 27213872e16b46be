// The BroadSoft phonebook: the directories of account 0's XSI interface,
// downloaded page by page into one list per request URL, merged on demand
// into the combined directory "All Contact", and refreshed periodically.
// Lives on "app_Dalmor"; the downloads run on the task-action workers.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BroadSoftConfigItem.h"
#include "ContactBroadSoftItems.h"
#include "TaskAction/TaskAction.h"
#include "rir/rir_sync.h"
#include "rir/rir_timer.h"

namespace NS_TA {
class CNetworkFileAction;
}

namespace NS_DIRECTORY {

class CContactBSTSearchHelper;

class CContactBroadSoftModel : public NS_TA::CTaskActionCallbackBase {
public:
    enum ListStatus {
        LIST_NEW = 0,
        LIST_READY = 1,
        LIST_DOWNLOADING = 2,
        LIST_LOADED = 3,
        LIST_FAILED = 4,
        LIST_CANCELLED = 5,
    };

    struct ListItemData {
        ListItemData() { Reset(); }
        void Reset() {
            m_listData.clear();
            m_nStatus = LIST_NEW;
            m_nTotalCount = 0;
            m_nRecordCount = 0;
            m_nPageCount = 0;
        }
        BroadSoftItemList m_listData;  // owned, except in the combined list
        int m_nStatus;
        int m_nTotalCount;   // "totalAvailableRecords" of the last answer
        int m_nRecordCount;  // "numberOfRecords" of the last answer
        int m_nPageCount;    // answers read into the list since it was made
    };

    // A list never holds more, nor reads more pages.
    static const int kMaxListEntries = 20000;
    static const int kMaxListPages = 400;

    static CContactBroadSoftModel* GetInstance();
    static bool HasInstance() { return s_pInstance != nullptr; }
    // Frees the model with its timer, lists and pending downloads.
    static void ReleaseInstance();

    void OnTaskActionCallback(NS_TA::CTaskAction* action) override;

    // Lifecycle and refresh.
    bool MyInit();
    bool MyFinal();
    int ReloadConfigure();
    int OnTimeoutMessage(RIR_MsgQueueHelper::msgObject& msg);
    bool Update();

    // Configured directories.
    int GetTotalConfigurableItemCount() const { return (int)m_vecConfig.size(); }
    BroadSoftConfigItem* GetConfigDataByIndex(int index);
    void SetConfigDataByIndex(int index, const BroadSoftConfigItem& item);
    bool IsItemConfigured(int index);
    bool IsItemConfigured(const std::string& url);
    BroadSoftConfigItem* GetConfigDataByUrl(const std::string& url);
    bool GetConfiguredList(std::list<std::string>* names);
    bool GetConfigureUrlList(std::list<std::string>* urls);
    std::string GetConfiguredItemName(int index);
    std::string GetConfiguredItemNameInConfigured(int n);
    bool IsBroadSoftPhoneBookConfigured();
    std::string GetDisplayName() const { return m_strDisplayName; }
    bool MyClearConfigVector();
    void MyInsertCustomConfig(const std::string& base, const std::string& names);
    void ClearCustomList(bool alsoUse);
    void ResetCustomListStatus();
    bool IsEnterpriseConfigured() const { return m_bEnterprise; }
    const std::string& GetCurrentUrl() const { return m_strCurrentUrl; }

    // Click actions and URLs.
    const std::string& GetCofigUrl(const std::string& clickAction);
    bool IsPersonalV2(const std::string& clickAction);
    bool IsCustomContact(const std::string& clickAction);
    int GetCofigIndexByFullUrl(const std::string& url);
    static bool IsCommonDir(const std::string& url);
    static bool IsPersonal(const std::string& url);
    static bool IsV1_0(const std::string& url);
    static void FilterParameters(std::string& url);
    bool IsOnlySearchEnterprise(const std::string& url);

    // Downloads.
    int MyMakeReadyForDownload(const std::string& url);
    int MyExecDownload(const std::string& url, bool sendToGui, bool sync);
    bool CancelDownload();

    // Entries.
    bool CallOut(const std::string& number, const std::string& name);
    int BroadSoft2Local(const std::string& name);
    int BroadSoft2Black(const std::string& name);

    // Search as you type over the lists, and the look-ups.
    bool Search(ContactBroadSoftListData* page, const std::string& url, const std::string& key);
    bool SearchLocal(ContactBroadSoftListData* page, const std::string& clickAction, const std::string& key);
    std::string GetContactNameByNumber(const std::string& number);
    ContactBroadSoftItemBase* GetBroadSoftContactByName(const std::string& name);
    // Counts every change of an entry list, so remembered results know they are stale.
    unsigned long GetListGeneration() const { return m_nListGeneration; }

    // Searches on the server: the query parameters of the criteria.
    bool PreSearchProcess(std::string& url, ContactBroadSoftItemData& criteria);
    void AddParameters(std::string& url, ContactBroadSoftItemData& criteria);
    // The value goes in percent-encoded as a query value; the wildcards and
    // "/i" stay literal.
    static void AddUrlParameter(std::string& url, const std::string& name, const std::string& value, bool wildcard,
                                bool caseSensitive);
    static void SetSearchCriteriaModeOr(std::string& url, bool on);

    // Personal entries on the server.
    bool AddContact2Personal(ContactBroadSoftPersonal* entry);
    bool EditPersonalContact(std::string clickAction, const std::string& oldName, ContactBroadSoftPersonal& entry);
    bool DeleteContactsInPersonal(std::list<std::string>& names, const std::string& clickAction);
    bool AddPersonal(const std::string& url, ContactBroadSoftPersonal& entry, bool fromEdit);
    bool EditPersonal(const std::string& url, const std::string& oldName, ContactBroadSoftPersonal& entry);
    bool DeletePersonal(const std::string& url);
    bool MyDeleteNext(const std::string& deleteUrl);
    bool SaveToFile(ContactBroadSoftPersonal& entry);
    int MyExecPost(const std::string& url, std::string& fileName, bool flag);
    int MyExecDelete(const std::string& url, const std::string& name, bool sync);
    const std::map<std::string, ContactBroadSoftPersonal>& GetPendingEdits() const { return m_mapPendingEdit; }

    // Lists.
    ListItemData* MyFindItemData(const std::string& url);
    int MyAddGroupItem(const std::string& url, const ContactBroadSoftGroup& entry);
    int MyAddPersonalItem(const std::string& url, const ContactBroadSoftPersonal& entry);
    int MyAddCommonItem(const std::string& url, const ContactBroadSoftCommon& entry);
    int MyAddEnterpriseItem(const std::string& url, const ContactBroadSoftEnterprise& entry);
    int MyAddCustomItem(const std::string& url, const ContactBroadSoftCustom& entry);
    bool MyRemoveListByUrl(const std::string& url);
    bool MyClearMap(bool keepConfigured);
    void ReCreatAllContactList(std::list<std::string>& urls);
    bool BeforeDeleteList(const std::string& url, std::list<std::string>& names);
    const std::list<std::string>& GetPendingDeletes() const { return m_listPendingDelete; }
    int GetContactListByClickAction(ContactBroadSoftListData* page, const std::string& clickAction,
                                    ContactBroadSoftItemData& criteria, bool reload, bool search);
    ListItemData* GetAllContactList() { return m_pAllContact; }

    // Answers.
    bool MyLoadDataFromFile(const std::string& url, const std::string& path);
    bool MyLoadCustomListFromFile(std::string& names, const std::string& path);
    bool MyCopyList(ContactBroadSoftListData* page, ListItemData* list);
    bool MyCopyList(ContactBroadSoftListData* page, std::list<std::string>& urls);

    // The lock the lists are read under from other threads.
    RIR_BaseHelper::chCriticalSection& GetLock() { return m_lock; }

private:
    CContactBroadSoftModel();
    ~CContactBroadSoftModel() override;

    void MyLoadDataFromConfig();
    std::string MyMakeUrl(const std::string& segment) const;
    // The answer file for a new download: the rotating number, skipping those in flight.
    std::string MyNextAnswerFile(int& number);
    NS_TA::CNetworkFileAction* MyCreateAction(const std::string& url, int& number);
    bool MyStartAction(NS_TA::CNetworkFileAction* action, int number);
    void MyDropAction(NS_TA::CNetworkFileAction* action);
    void MyCustomListDone(NS_TA::CNetworkFileAction* action);
    bool MyAcceptsAnswer(const ListItemData* list) const;
    template <typename Item>
    int MyAddItem(const std::string& url, const Item& entry);
    void MyListsChanged() { ++m_nListGeneration; }
    NS_TA::CNetworkFileAction* MyNewAction(const std::string& local, const std::string& remote, bool read);
    // The completion of a POST or DELETE of a Personal entry.
    void MyUploadDone(NS_TA::CNetworkFileAction* action);
    // Downloads the Personal list of url again once none of its changes is out.
    void MyResyncWhenIdle(const std::string& url);

    static CContactBroadSoftModel* s_pInstance;

    std::map<std::string, ListItemData*> m_mapList;
    std::vector<BroadSoftConfigItem*> m_vecConfig;
    std::string m_strDisplayName;
    std::string m_strCurrentUrl;
    ListItemData* m_pAllContact = nullptr;
    int m_nFileCounter = 0;
    std::list<std::string> m_listPendingDelete;
    std::map<std::string, ContactBroadSoftPersonal> m_mapPendingEdit;
    std::string m_strUserId;
    std::string m_strPassword;  // never logged
    std::string m_strPort;
    std::string m_strPrefix;
    RIR_MsgQueueHelper::chThreadTimer m_timer{0};
    bool m_bEnterprise = false;
    RIR_BaseHelper::chCriticalSection m_lock;
    // Our reference of every action still out, with its answer file number
    // (-1 for an upload, whose local file is not ours to remove).
    std::map<NS_TA::CNetworkFileAction*, int> m_mapInFlight;
    CContactBSTSearchHelper* m_pSearchHelper = nullptr;
    unsigned long m_nListGeneration = 0;
    // Personal URLs whose list is downloaded again after a refused change.
    std::set<std::string> m_setResync;
};

}  // namespace NS_DIRECTORY
