// The model's side of the local search: the snapshot and the entry points.
#include "CommonUnits/common_units_api.h"
#include "ContactGeneralModel.h"
#include "LocalContactSearch.h"
#include "TaskAction/taskaction_api.h"
#include "gui/common_api.h"
#include "rir/rir_misc.h"

namespace NS_DIRECTORY {

namespace {
const int kLogModule = 6;
const int kLogInfo = 6;
const char kGroupPattern[] = "local_contact_x";
}  // namespace

// The cached snapshot serves for as long as the generation it was built at is still the model's:
// built at 5, it is returned again until a change moves the model to 6, and the next call then
// builds a new one. Callers must not alter it, since several searches may share it.
ContactSnapshotPtr CContactGeneralModel::MySnapshot() {
    if (m_snapshot && m_snapshot->generation == m_nGeneration) return m_snapshot;
    auto snap = std::make_shared<ContactSnapshot>();
    snap->generation = m_nGeneration;
    snap->contacts.reserve(m_listContact.size());
    for (const ItemData* c : m_listContact) {
        SearchContact s;
        // A contact that cannot be converted is left out, and the search goes on without it; the
        // half-filled entry never reaches the list.
        if (!MyID2CGID(&s.item, *c)) continue;
        s.nameIndex = c->m_strNameIndex;
        s.groupId = c->m_nGroupId;
        snap->contacts.push_back(std::move(s));
    }
    // Only the model's reference is replaced. A posted search that still holds the earlier
    // snapshot keeps it alive and goes on over the contacts as they were when it was asked.
    m_snapshot = std::move(snap);
    return m_snapshot;
}

bool CContactGeneralModel::MySearch(ContactGeneralSearchItemListData* result, const std::string& groupAction,
                                    const std::string& key, bool multNumber) {
    // Error id -13 marks a refusal because of a reload. The other refusals below return false
    // without setting an id here.
    if (m_bReloading) {
        CommonUnits_SetErrorId(-13);
        return false;
    }
    const int groupId = CommonAPI_ParseIdByClickAction(groupAction, kGroupPattern);
    if (groupId < 0 || !m_pSearchHelper) return false;
    // The helper gets the snapshot before every search, so it sees the latest edits; while nothing
    // has changed this passes on the same pointer and copies no contact.
    m_pSearchHelper->SetSnapshot(MySnapshot());
    return m_pSearchHelper->Search(result, groupId, key, multNumber);
}

bool CContactGeneralModel::Search(ContactGeneralSearchItemListData* result, const std::string& groupAction,
                                  const std::string& key) {
    return MySearch(result, groupAction, key, false);
}

bool CContactGeneralModel::SearchWithMutlNumber(ContactGeneralSearchItemListData* result,
                                                const std::string& groupAction, const std::string& key) {
    return MySearch(result, groupAction, key, true);
}

namespace {
// Each request gets an action of its own, so a second requester never takes
// over the first one's parameters, result or call-back; the queue and the
// hand-over hold their own references.
bool PostSearch(ContactSnapshotPtr snapshot, int groupId, const std::string& key, int begin, int count,
                bool multNumber, NS_TA::CTaskActionCallbackBase* callback) {
    CLocalContactSearchAction* action = TaskAction_CreateLocalContactSearchAction();
    if (!action) return false;
    action->SetSync(false);
    action->SetRead(true);
    action->SetCallback(callback);
    action->SetSnapshot(std::move(snapshot));
    action->SetSearchString(key);
    action->SetShowMutlNumber(multNumber);
    action->SetSearchGroupId(groupId);
    action->SetSearchBeginIndex(begin);
    action->SetSearchCount(count);
    // Everything is set before this call, because an asynchronous action may start running as soon
    // as it is handed over. The answer says only whether it was accepted; what was found goes to
    // the call-back.
    const bool ok = TaskAction_ExecAction(action);
    TaskAction_DestroyLocalContactSearchAction(action);
    return ok;
}
}  // namespace

bool CContactGeneralModel::SearchAsync(const std::string& groupAction, const std::string& key, int beginIndex,
                                       int count, NS_TA::CTaskActionCallbackBase* callback) {
    if (m_bReloading) {
        CommonUnits_SetErrorId(-13);
        return false;
    }
    const int groupId = CommonAPI_ParseIdByClickAction(groupAction, kGroupPattern);
    // The member action is only tested for presence here; the request itself runs on the new
    // action that PostSearch makes.
    if (groupId < 0 || !m_pSearchAction) return false;
    app_log(kLogModule, kLogInfo, "Local contact: search group id %d\n", groupId);
    return PostSearch(MySnapshot(), groupId, key, beginIndex, count, false, callback);
}

bool CContactGeneralModel::SearchWithMutlNumberAsync(ContactGeneralSearchItemListData* page,
                                                     const std::string& groupName, const std::string& key,
                                                     NS_TA::CTaskActionCallbackBase* callback) {
    if (m_bReloading) {
        CommonUnits_SetErrorId(-13);
        return false;
    }
    // This form takes a group name where SearchAsync takes a click action, so the id comes from
    // the group list.
    const int groupId = MyGName2Id(groupName);
    if (groupId < 0 || !m_pSearchAction || !page) return false;
    // Only the page's start index and count are passed on: 20 and 10 ask for ten entries from
    // index 20. The page is neither filled here nor handed to the action, so the caller has to
    // take the result from the call-back.
    return PostSearch(MySnapshot(), groupId, key, page->m_nIndexFrom, page->m_nCountToGet, true, callback);
}

}  // namespace NS_DIRECTORY

// The null tests come first because the two texts become std::string arguments, which must not be
// built from a null pointer.
extern "C" bool Directory_SearchWithMutlNumberAsync(ContactGeneralSearchItemListData* out, const char* groupName,
                                                    const char* key, NS_TA::CTaskActionCallbackBase* callback) {
    if (!out || !groupName || !key || !callback) return false;
    NS_DIRECTORY::CContactGeneralModel* model = NS_DIRECTORY::CContactGeneralModel::GetInstance();
    if (!model) return false;
    return model->SearchWithMutlNumberAsync(out, groupName, key, callback);
}
