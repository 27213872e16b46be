// The local directory in memory: groups, contacts, the blacklist (group 1)
// and the favourites, with the look-ups call control and the GUI use.
#pragma once

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "DirectoryRecords.h"
#include "LocalDirectoryFile.h"
#include "LocalDirectoryStore.h"
#include "LocalContactSearch.h"
#include "TaskAction/TaskAction.h"
#include "gui/menu.h"

namespace NS_DIRECTORY {

class CRIdGenerator {
public:
    int SetBegin(int id) { return m_nLast = id; }
    int GenId() { return ++m_nLast; }

private:
    int m_nLast = -1;
};

class CContactGeneralSearchHelper;
class CContactLocalSaveAction;
class CLocalContactSearchAction;

class CContactGeneralModel : public NS_TA::CTaskActionCallbackBase {
public:
    using ItemData = LocalItemData;
    using GroupData = LocalGroupData;

    static CContactGeneralModel* GetInstance();
    static void ReleaseInstance();
    static bool HasInstance() { return s_pInstance != nullptr; }

    void OnTaskActionCallback(NS_TA::CTaskAction* action) override;

    int GetMaxGroupCount() const { return m_nMaxGroupCount; }
    int GetMaxContactCount() const { return m_nMaxContactCount; }
    int GetMaxBlackCount() const { return m_nMaxBlackCount; }
    int SetMaxGroupCount(int n);
    int SetMaxContactCount(int n);
    int SetMaxBlackCount(int n);
    int GetCurrentGroupCount() const { return (int)m_listGroup.size(); }
    int GetCurrentContactCount() const { return (int)m_listContact.size() - m_nBlackCount; }
    int GetCurrentBlackCount() const { return m_nBlackCount; }
    int GetCurrentFavorateCount() const { return m_nFavorateCount; }
    bool IsReloadGroupAndItemByHttp() const { return m_bReloading; }

    bool IsContactExist(const std::string& name);
    int GetContactGroupId(const std::string& name);
    bool GetContactData(ContactGeneralItemData* out, const std::string& name);
    bool GetContactDataByNumber(ContactGeneralItemData* out, const char* number);
    std::string GetContactNameByPhoneNumber(const char* number);
    std::string GetContactRingByNumber(const char* number, const char* server);
    std::string GetContactImageByNumber(const char* number, const char* server);
    bool IsBlackContactNumber(const char* number);
    // The name of the contact's group, not its ring: callers rely on it.
    std::string GetGroupRingByContact(const std::string& name);
    bool IsGroupExist(const std::string& name);
    int GetGIdByGName(const std::string& name) { return MyGName2Id(name); }
    int GetGroupIdByGroupName(const std::string& name) { return MyGName2Id(name); }
    int MyGName2Id(const std::string& name);
    bool GetGroupDataById(ContactGroupData* out, int id);
    std::string GetGroupNameByIndex(int index);
    bool IsBlacklistIndex(int index) const { return index == (int)m_listGroup.size() - 1; }
    int MyGetContactCountByGroupId(int id);
    bool GetGroupList(ContactGroupListData* out, bool withBlacklist);
    bool GetGroupSimpleList(ContactGroupSimpleListData* out);
    bool GetContactListById(ContactGeneralItemListData* out, int groupId);
    bool GetContactList(ContactGeneralItemListData* out, const std::string& groupName);
    bool GetContactListByClickAction(ContactGeneralItemListData* out, const std::string& clickAction);
    bool GetFavorateList(ContactGeneralItemListData* out);
    std::list<MenuItemData*>* MyGenLocalMenuList();
    int CallOut(const std::string& number, const std::string& name, int account);

    ItemData* MyFindContact(const std::string& name);
    ItemData* MyFindContactByNumber(const std::string& number, const std::string& server);
    GroupData* MyFindGroupById(int id);
    GroupData* MyFindGroupByDisplayName(const std::string& name);
    GroupData* MyFindGDataByIndex(int index);
    std::string MyGId2Name(int id);
    static bool MyIsGroupReadOnly(int id) { return id == 0 || id == 1; }
    bool MyID2CGID(ContactGeneralItemData* out, const ItemData& in);
    static bool MyCGID2ID(ItemData* out, int groupId, const ContactGeneralItemData& in, bool favourite);
    static bool MyCGD2GD(GroupData* out, int id, const ContactGroupData& in);
    static bool MyGD2CGD(ContactGroupData* out, const GroupData& in);

    bool MyClearContactList();
    bool MyClearGroupList();
    bool MyClearMenuList();
    bool MyInit();
    bool MyFinal();

    // The files are read from this folder.
    static std::string DataPath(const std::string& file) { return "/config/data/" + file; }
    bool MyLoadGroupFromXmlFile(const std::string& file);
    bool MyLoadContactFromXmlFile(const std::string& file);
    bool CreateContactGroupList(const std::string& path);

    // Reloads parse first and swap only when the file was read: an unreadable
    // file leaves the lists alone.
    bool ReloadContactXml();
    bool ReloadGroupXml();
    // Both files parsed on a worker; reloads in flight are counted, edits are
    // refused until the last one is back and only the newest result is taken.
    bool ReloadGroupAndItemByHttp();
    bool MyLoadGroupFromTaskAction(CContactLocalSaveAction* action);
    bool MyLoadContactFromTaskAction(CContactLocalSaveAction* action);

    // Editing. A refusal sets an error id and answers -1 (false).
    int AddContact(const ContactGeneralItemData& data);
    int AddContactById(int groupId, const ContactGeneralItemData& data);
    int AddBlackContact(const ContactGeneralItemData& data) { return AddContactById(1, data); }
    // A new name takes its own sorted place; a name that differs only in
    // letter case is not taken (the other fields are).
    int UpdateContactData(const std::string& name, const ContactGeneralItemData& data);
    bool RemoveContact(const std::string& name);
    bool RemoveContactList(std::list<std::string>& names);
    bool RemoveAllContactsByClickAction(const std::string& clickAction);
    // Single moves check no limit.
    bool SetContactGroupId(const std::string& name, int groupId);
    bool Local2Black(const std::string& name);
    bool Black2Local(const std::string& name);
    bool MyUpdateAllContactGroupId(int oldId, int newId);
    // 0, or -4, -7 or -8 when the moves into or out of the blacklist do not fit.
    int IsListCanMove(std::list<std::string>& names, const std::string& groupName);
    int MoveListToGroup(std::list<std::string>& names, const std::string& groupName);
    bool ToFavorateList(std::list<std::string>& names);
    bool RemoveFavorateList(std::list<std::string>& names);
    bool RemoveAllFavorates();
    int AddGroup(const ContactGroupData& data);
    int MyAddGroup(const ContactGroupData& data, int id);
    int MyInsertGroup(const GroupData& record, bool save);
    // A rename keeps the group's id, so its contacts stay in it. Built-in
    // groups can be renamed: loading names them back.
    int UpdateGroupData(const std::string& name, const ContactGroupData& data);
    bool RemoveGroup(const std::string& name);
    bool RemoveAllGroup();
    bool MyCreateDefaultGroup();
    int MyInsertContact(const ItemData& record, bool save);
    int MyInsertContactNoCheckGroup(const ItemData& record, bool save);
    // A fresh group id; -1 without the id generator.
    int MyNewGroupId() { return m_pIdGenerator ? m_pIdGenerator->GenId() : -1; }
    // The exchange file (empty path: the default one) with real paths and each
    // contact's group by name; false when it was not saved.
    bool ExportContactAndGroup(std::string path);

    // Search as you type; the asynchronous forms run each request on an
    // action of its own over the snapshot taken when it was asked.
    bool Search(ContactGeneralSearchItemListData* result, const std::string& groupAction, const std::string& key);
    bool SearchWithMutlNumber(ContactGeneralSearchItemListData* result, const std::string& groupAction,
                              const std::string& key);
    bool SearchAsync(const std::string& groupAction, const std::string& key, int beginIndex, int count,
                     NS_TA::CTaskActionCallbackBase* callback);
    bool SearchWithMutlNumberAsync(ContactGeneralSearchItemListData* page, const std::string& groupName,
                                   const std::string& key, NS_TA::CTaskActionCallbackBase* callback);
    // The contacts as the searches see them, rebuilt only after a change.
    ContactSnapshotPtr MySnapshot();
    // The two synchronous searches, apart only in listing every number.
    bool MySearch(ContactGeneralSearchItemListData* result, const std::string& groupAction, const std::string& key,
                  bool multNumber);

    // Saving: a change is written at once; a failed write keeps the list
    // dirty and is tried again on the delayed-save timer.
    void MySetContactDirty(bool dirty);
    void MySetGroupDirty(bool dirty);
    bool MyGetContactDirty() const { return m_bContactDirty; }
    bool MyGetGroupDirty() const { return m_bGroupDirty; }
    bool SaveContactToXml();
    bool SaveGroupToXml();
    bool OnTimeoutSaveContact(unsigned int timerId);
    bool OnTimeoutSaveGroup(unsigned int timerId);

private:
    CContactGeneralModel() = default;
    void SaveDone(bool ok);
    // Frees every record without telling anyone (a reset of the platform).
    void FreeAll();
    // The id generator, the search helper and action, the snapshot.
    void FreeHelpers();
    // The group file into the list; keepOnFailure leaves the list as it is
    // when the file cannot be read (a reload), else only the built-in groups
    // stay (start-up).
    bool LoadGroups(const std::string& file, bool keepOnFailure);
    void SetGroups(const std::vector<LocalGroupData>& groups, int highestId);
    // The take-over's rule for a contact's group: only the listed groups.
    std::function<bool(int)> GroupExists() const;
    // False when a record was refused.
    bool SetContacts(std::vector<LocalItemData>& records, bool tellCallLog);
    bool Refused();
    // Unlinks and frees the contact, with its counts and the call log's note.
    std::list<ItemData*>::iterator DropContact(std::list<ItemData*>::iterator it, bool mobileFirst);
    void MoveContact(ItemData& c, int groupId);
    // The listed contacts (exact names, each name once) in list order.
    std::vector<ItemData*> MyFindListed(const std::list<std::string>& names);
    bool SetFavorites(const std::list<std::string>& names, bool favourite, const char* log);
    static void TellCallLog(const std::string& n1, const std::string& n2, const std::string& n3,
                            const std::string& name);
    ~CContactGeneralModel() override = default;

    std::list<GroupData*> m_listGroup;
    std::list<ItemData*> m_listContact;
    CRIdGenerator* m_pIdGenerator = nullptr;
    CContactGeneralSearchHelper* m_pSearchHelper = nullptr;
    std::list<MenuItemData*>* m_pMenuList = nullptr;
    CLocalContactSearchAction* m_pSearchAction = nullptr;
    int m_nMaxGroupCount = -1;
    int m_nMaxContactCount = -1;
    int m_nMaxBlackCount = -1;
    int m_nBlackCount = 0;
    int m_nFavorateCount = 0;
    bool m_bGroupDirty = false;
    bool m_bContactDirty = false;
    bool m_bReloading = false;
    int m_nReloadsInFlight = 0;
    unsigned m_nReloadSerial = 0;   // of the newest reload handed out
    unsigned m_nAppliedSerial = 0;  // of the newest reload taken over
    CLocalFileStore m_store;
    unsigned m_nGeneration = 1;  // moves on every change of the lists
    ContactSnapshotPtr m_snapshot;

    static CContactGeneralModel* s_pInstance;
};

}  // namespace NS_DIRECTORY
