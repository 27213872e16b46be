/*
 * Finds contacts by a typed key and copies one page of the matches. The action owns a helper and a
 * result page: Read passes the window and the key to Search, which picks one of three ways,
 * copying the remembered matches, narrowing them or scanning the whole snapshot. The matches are
 * kept as indexes into the snapshot, so both must change together. A snapshot and a group id of 0
 * or more have to be set before Read can succeed.
 */
#include "LocalContactSearch.h"

#include "gui/common_api.h"

namespace NS_DIRECTORY {

namespace {
std::string Lower(const std::string& key) { return CommonAPI_StringConvert(key, STRING_CONVERT_TO_LOWER); }
}  // namespace

void CContactGeneralSearchHelper::SetSnapshot(ContactSnapshotPtr snapshot) {
    // The same snapshot object keeps the remembered matches, so typing on stays cheap. Another one
    // must drop them, because their indexes would point at different contacts or past the end.
    if (snapshot == m_snapshot) return;
    m_snapshot = std::move(snapshot);
    ResetKey();
}

void CContactGeneralSearchHelper::ResetKey() {
    // An empty last key alone rules out narrowing, so m_nLastGroupId may keep its value here.
    m_strLastKey.clear();
    m_strCurrentKey.clear();
    m_lastResult.clear();
}

bool CContactGeneralSearchHelper::Matches(const SearchContact& c, int groupId, const std::string& key) const {
    // Group 0 stands for every group but 1: a contact of group 5 is found under 0 and 5, a contact
    // of group 1 only under 1.
    const bool inGroup = c.groupId == groupId || (groupId == 0 && c.groupId != 1);
    if (!inGroup) return false;
    // Mode 1 compares the three numbers and the name index, the other mode the display name alone.
    if (m_nMatchMode == 1)
        return CommonAPI_StringMatch(c.item.m_strOfficeNumber, key, false, STRING_MATCH_CONTAIN) ||
               CommonAPI_StringMatch(c.item.m_strMobileNumber, key, false, STRING_MATCH_CONTAIN) ||
               CommonAPI_StringMatch(c.item.m_strOtherNumber, key, false, STRING_MATCH_CONTAIN) ||
               CommonAPI_StringMatch(c.nameIndex, key, false, STRING_MATCH_CONTAIN);
    return CommonAPI_StringMatch(c.item.m_strDisplayName, key, false, STRING_MATCH_CONTAIN);
}

bool CContactGeneralSearchHelper::Search(ContactGeneralSearchItemListData* result, int groupId,
                                         const std::string& key, bool showMultNumber) {
    if (!result || groupId < 0 || !m_snapshot) return false;
    // An empty key succeeds without copying a contact and makes the next key start with a full
    // scan.
    if (key.empty()) {
        ResetKey();
        m_nLastGroupId = -1;
        return true;
    }
    m_strCurrentKey = key;
    const std::string lower = Lower(key);
    // Same key and group, typically another page: the matches are copied without comparing again,
    // so the match mode isn't needed.
    if (lower == m_strLastKey && groupId == m_nLastGroupId)
        return MyCopyResult(result, groupId, lower, showMultNumber);
    m_nMatchMode = CommonAPI_IsSearchByT9(key) ? 1 : 2;
    if (MyIsFromLastSearch(lower, groupId)) return MySearchFromResult(result, groupId, lower, showMultNumber);
    return MyReSearch(result, groupId, lower, showMultNumber);
}

bool CContactGeneralSearchHelper::MyIsFromLastSearch(const std::string& key, int groupId) const {
    // True for the last key plus exactly one character: after "jo", "joh" narrows, while "john" or
    // "j" scans again. The empty test comes before size() - 1, which would wrap around for an
    // empty key.
    return !m_strLastKey.empty() && !key.empty() && key.compare(0, key.size() - 1, m_strLastKey) == 0 &&
           key.size() - 1 == m_strLastKey.size() && groupId == m_nLastGroupId;
}

bool CContactGeneralSearchHelper::MyReSearch(ContactGeneralSearchItemListData* result, int groupId,
                                             const std::string& key, bool showMultNumber) {
    if (!result || groupId < 0 || key.empty() || !m_snapshot) return false;
    m_lastResult.clear();
    const auto& all = m_snapshot->contacts;
    // Indexes are gathered in ascending order, so the pages keep the order of the contact list.
    for (size_t i = 0; i < all.size(); ++i)
        if (Matches(all[i], groupId, key)) m_lastResult.push_back(i);
    // Remembered before the copy, so the matches can serve a later call even if this window is
    // refused.
    m_strLastKey = key;
    m_nLastGroupId = groupId;
    return MyCopyResult(result, groupId, key, showMultNumber);
}

// Narrows first and takes the page window from the narrowed total, so a page
// never counts contacts that no longer match.
bool CContactGeneralSearchHelper::MySearchFromResult(ContactGeneralSearchItemListData* result, int groupId,
                                                     const std::string& key, bool showMultNumber) {
    if (!result || groupId < 0 || key.empty() || !m_snapshot) return false;
    std::vector<size_t> narrowed;
    narrowed.reserve(m_lastResult.size());
    for (size_t i : m_lastResult)
        if (Matches(m_snapshot->contacts[i], groupId, key)) narrowed.push_back(i);
    m_lastResult.swap(narrowed);
    m_strLastKey = key;
    m_nLastGroupId = groupId;
    return MyCopyResult(result, groupId, key, showMultNumber);
}

bool CContactGeneralSearchHelper::MyCopyResult(ContactGeneralSearchItemListData* result, int groupId,
                                               const std::string& key, bool showMultNumber) {
    if (!result || groupId < 0 || key.empty() || !m_snapshot) return false;
    // The window is cut from three positions per match when showMultNumber is set.
    const int total = (int)m_lastResult.size() * (showMultNumber ? 3 : 1);
    int from = 0, to = 0;
    if (!CommonAPI_GetFromAndToIndex(&from, &to, result->m_nIndexFrom, result->m_nCountToGet, total)) return false;
    // With 4 matches and showMultNumber the total is 12, so the window may reach beyond 4; the
    // second bound keeps pos inside m_lastResult. Records are appended, which is why Read clears
    // the list first.
    for (int pos = from; pos < to && pos < (int)m_lastResult.size(); ++pos)
        result->m_listData.push_back(m_snapshot->contacts[m_lastResult[(size_t)pos]].item);
    // The key goes back as it was typed, not in lower case, and the total counts matching
    // contacts, not the tripled positions.
    result->m_strKey = m_strCurrentKey;
    result->m_nTotalCount = (int)m_lastResult.size();
    return true;
}

CLocalContactSearchAction::CLocalContactSearchAction()
    : m_pHelper(new CContactGeneralSearchHelper()), m_pResult(new ContactGeneralSearchItemListData()) {
    m_nRequestType = 5;
}

// The pointer that GetResult handed out ends with the action. The page holds its own copies of the
// records, so it doesn't depend on the helper's snapshot.
CLocalContactSearchAction::~CLocalContactSearchAction() {
    delete m_pHelper;
    delete m_pResult;
}

void CLocalContactSearchAction::SetSnapshot(ContactSnapshotPtr snapshot) {
    if (m_pHelper) m_pHelper->SetSnapshot(std::move(snapshot));
}

bool CLocalContactSearchAction::Exec() { return IsRead() ? Read() : Write(); }

bool CLocalContactSearchAction::Read() {
    if (!m_pHelper || !m_pResult) {
        SetTaskActionErrorType(NS_TA::TA_OUT_OF_MEMORY);
        return false;
    }
    m_pResult->m_nIndexFrom = m_nBeginIndex;
    m_pResult->m_nCountToGet = m_nCount;
    m_pResult->m_listData.clear();
    // Search also fails without a snapshot, with the initial group id of -1 or when the window is
    // refused; all of these are reported as TA_SEARCH_FAILED.
    const bool ok = m_pHelper->Search(m_pResult, m_nGroupId, m_strSearch, m_bShowMultNumber);
    SetTaskActionErrorType(ok ? NS_TA::TA_OK : NS_TA::TA_SEARCH_FAILED);
    return ok;
}

bool CLocalContactSearchAction::Write() {
    SetTaskActionErrorType(NS_TA::TA_OPERATION_NOT_SUPPORTED);
    return false;
}

void CLocalContactSearchAction::ResetKey() {
    if (m_pHelper) m_pHelper->ResetKey();
}

}  // namespace NS_DIRECTORY

NS_DIRECTORY::CLocalContactSearchAction* TaskAction_CreateLocalContactSearchAction() {
    return NS_TA::CreateObject<NS_DIRECTORY::CLocalContactSearchAction>();
}

void TaskAction_DestroyLocalContactSearchAction(NS_DIRECTORY::CLocalContactSearchAction* action) {
    // The action is given back through Release rather than deleted directly; null is accepted.
    if (action) action->Release();
}
