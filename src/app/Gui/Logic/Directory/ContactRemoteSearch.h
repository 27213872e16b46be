// Search of the remote phonebooks as the user types: a helper that walks one
// node of the tree once, keeps every hit and narrows them for a longer key,
// and the task action (request type 8) that runs it on a worker.
#pragma once

#include <list>
#include <string>

#include "ContactRemoteItems.h"
#include "ContactRemoteRecords.h"
#include "TaskAction/TaskAction.h"
#include "rir/rir_sync.h"

namespace NS_DIRECTORY {

class CContactRemoteSearchHelper {
public:
    CContactRemoteSearchHelper() = default;
    CContactRemoteSearchHelper(const CContactRemoteSearchHelper&) = delete;
    CContactRemoteSearchHelper& operator=(const CContactRemoteSearchHelper&) = delete;

    // The hits of list's key below the node url, the window of list filled
    // and its total set; false for a null list, an empty URL or key, or a
    // window that does not fit.
    bool SearchLocal(RemoteSearchListData* list, const std::string& url);
    void ResetKey();

private:
    bool MyIsMatched(const ContactRemoteUnit* unit, const std::string& key, bool flag) const;
    bool MyIsMatchedItem(const RemoteSearchItemData& item, const std::string& key) const;
    // Under the tree lock.
    void SearchNode(const std::string& key, void* node);
    bool MyReSearchLocal(RemoteSearchListData* list, const std::string& url);
    bool MyIsFromLastSearch(const std::string& key, const std::string& url) const;
    bool MySearchFromResult(RemoteSearchListData* list, const std::string& url);
    bool MyCopyResult(RemoteSearchListData* list, const std::string& url);
    // The window of the last hits copied into list; narrowing drops the hits
    // that no longer match list's key.
    bool WalkResult(RemoteSearchListData* list, const std::string& url, bool narrow);
    RemoteSearchItemData& NewHit();
    void DropLastResult() { m_listSpare.splice(m_listSpare.end(), m_listLastResult); }

    int m_nSearchKind = 0;  // 1 keypad digits, 2 name
    std::list<RemoteSearchItemData> m_listLastResult;
    // Hits no longer held, kept with their storage: a new walk assigns into
    // them instead of allocating every hit again.
    std::list<RemoteSearchItemData> m_listSpare;
    std::string m_strLastKey;
    std::string m_strLastUrl;
    // The tree's generation the last result was taken from: a changed tree
    // walks again.
    unsigned m_nTreeGeneration = 0;
    RIR_BaseHelper::chCriticalSection m_lock;
};

class CContactRemoteSearchAction : public NS_TA::CTaskAction {
public:
    CContactRemoteSearchAction();
    ~CContactRemoteSearchAction() override;

    bool Exec() override;
    bool Read();
    bool Write();

    void SetFromIndex(int index);
    int GetFromIndex() const;
    void SetCountToGet(int count);
    int GetCountToGet() const;
    void SetTotalCount(int total);
    int GetTotalCount() const;
    void SetKey(const std::string& key);
    std::string GetKey() const;
    void SetUrl(const std::string& url) { m_strUrl = url; }
    std::string GetUrl() const { return m_strUrl; }
    void SetSearchLocal(bool local) { m_bSearchLocal = local; }
    bool IsSearchLocal() const { return m_bSearchLocal; }
    std::list<RemoteSearchItemData> GetResultList() const;
    RemoteSearchListData GetResultListData() const;
    void SetResultList(const std::list<RemoteSearchItemData>& items);

    // Shared by every search action.
    static CContactRemoteSearchHelper staSearchHelper;

private:
    std::string m_strUrl;
    bool m_bSearchLocal = false;
    RemoteSearchListData* m_pResult;
};

bool CRM2RSID(RemoteSearchItemData* item, const ContactRemoteMenu* menu);
bool CRU2RSID(RemoteSearchItemData* item, ContactRemoteUnit* unit);

}  // namespace NS_DIRECTORY

extern "C" {
NS_DIRECTORY::CContactRemoteSearchAction* TaskAction_CreateRemoteContactSearchAction();
void TaskAction_DestroyRemoteContactSearchAction(NS_DIRECTORY::CContactRemoteSearchAction* action);
}
