// Search as you type over the local contacts, at once on "app_Dalmor" or on
// the worker "ThreadLocalContactSearch" (request type 5). The worker never
// reads the model: a search runs over an immutable snapshot of the contacts
// that the model rebuilds only after its list changed.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "DirectoryRecords.h"
#include "TaskAction/TaskAction.h"

struct ContactGeneralSearchItemListData {
    std::list<ContactGeneralItemData> m_listData;
    std::string m_strKey;
    int m_nIndexFrom = 0;
    int m_nCountToGet = 0;
    int m_nTotalCount = 0;

    ContactGeneralSearchItemListData() { Reset(); }
    void Reset() {
        m_listData.clear();
        m_strKey.clear();
        m_nIndexFrom = m_nCountToGet = m_nTotalCount = 0;
    }
};

namespace NS_DIRECTORY {

// One contact as a search sees it: the page record already converted, so the
// worker needs nothing of the model.
struct SearchContact {
    ContactGeneralItemData item;
    std::string nameIndex;
    int groupId = -1;
};

// The contacts in list order, those whose group converts.
struct ContactSnapshot {
    std::vector<SearchContact> contacts;
    unsigned generation = 0;
};
using ContactSnapshotPtr = std::shared_ptr<const ContactSnapshot>;

class CContactGeneralSearchHelper {
public:
    // The contacts the next search runs over; a new snapshot forgets the
    // remembered result.
    void SetSnapshot(ContactSnapshotPtr snapshot);
    bool Search(ContactGeneralSearchItemListData* result, int groupId, const std::string& key, bool showMultNumber);
    void ResetKey();

    bool MyIsFromLastSearch(const std::string& key, int groupId) const;
    bool MyReSearch(ContactGeneralSearchItemListData* result, int groupId, const std::string& key, bool showMultNumber);
    bool MySearchFromResult(ContactGeneralSearchItemListData* result, int groupId, const std::string& key,
                            bool showMultNumber);
    bool MyCopyResult(ContactGeneralSearchItemListData* result, int groupId, const std::string& key,
                      bool showMultNumber);

private:
    bool Matches(const SearchContact& c, int groupId, const std::string& key) const;

    std::string m_strLastKey;
    std::string m_strCurrentKey;
    int m_nLastGroupId = -1;
    int m_nMatchMode = 0;
    // Indexes into m_snapshot, which the result keeps alive.
    std::vector<size_t> m_lastResult;
    ContactSnapshotPtr m_snapshot;
};

class CLocalContactSearchAction : public NS_TA::CTaskAction {
public:
    CLocalContactSearchAction();
    ~CLocalContactSearchAction() override;
    bool Exec() override;

    void SetSearchString(const std::string& s) { m_strSearch = s; }
    void SetSearchGroupId(int id) { m_nGroupId = id; }
    void SetSearchBeginIndex(int i) { m_nBeginIndex = i; }
    void SetSearchCount(int n) { m_nCount = n; }
    void SetShowMutlNumber(bool b) { m_bShowMultNumber = b; }
    void SetSnapshot(ContactSnapshotPtr snapshot);
    std::string GetSearchString() const { return m_strSearch; }
    int GetSearchGroupId() const { return m_nGroupId; }
    int GetSearchBeginIndex() const { return m_nBeginIndex; }
    int GetSearchCount() const { return m_nCount; }
    bool IsShowMutlNumber() const { return m_bShowMultNumber; }
    // The finished page; read it in the call-back.
    const ContactGeneralSearchItemListData* GetResult() const { return m_pResult; }

    bool Read();
    bool Write();
    void ResetKey();

private:
    CContactGeneralSearchHelper* m_pHelper;
    ContactGeneralSearchItemListData* m_pResult;
    std::string m_strSearch;
    int m_nGroupId = -1;
    int m_nBeginIndex = 0;
    int m_nCount = 0;
    bool m_bShowMultNumber = false;
};

}  // namespace NS_DIRECTORY

NS_DIRECTORY::CLocalContactSearchAction* TaskAction_CreateLocalContactSearchAction();
void TaskAction_DestroyLocalContactSearchAction(NS_DIRECTORY::CLocalContactSearchAction* action);

// False on a null argument or without the local model; else the model's
// SearchWithMutlNumberAsync. Runs on "app_Dalmor".
extern "C" bool Directory_SearchWithMutlNumberAsync(ContactGeneralSearchItemListData* out, const char* groupName,
                                                    const char* key, NS_TA::CTaskActionCallbackBase* callback);
