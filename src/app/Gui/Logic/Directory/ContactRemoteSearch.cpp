// Search of the remote phonebooks: text search as the user types (on
// "app_Dalmor" or on a worker), the server search of a "search.php" item and
// the look-ups by number.
#include "ContactRemoteSearch.h"

#include <strings.h>

#include <cctype>

#include "CommonUnits/common_units_api.h"
#include "ContactRemoteModel.h"
#include "SectionLock.h"
#include "TaskAction/taskaction_api.h"
#include "config/config_parser.h"
#include "download/dl_api.h"
#include "gui/common_api.h"
#include "rir/rir_misc.h"

namespace NS_DIRECTORY {

namespace {
const int kLogModule = 6;
const int kLogLevel = 6;
// Stands in the place of a page url and means all phonebooks. It is remembered as the last url
// like any other, so results for all books can be reused too.
const char* const kAllUrl = "<URL>All";

bool Matches(const std::string& text, const std::string& key, bool flag) {
    return CommonAPI_StringMatch(text, key, flag, STRING_MATCH_CONTAIN);
}

// Tries the name in its key string form first, then each number as it is written; the first match
// ends the test.
template <typename Numbers>
bool KeypadMatches(const std::string& name, const Numbers& numbers, const std::string& key, bool flag) {
    if (Matches(CommonUnits_ToKeyString(name), key, flag)) return true;
    for (const std::string& number : numbers)
        if (Matches(number, key, flag)) return true;
    return false;
}
}  // namespace

// ---- the helper ----

bool CContactRemoteSearchHelper::MyIsMatched(const ContactRemoteUnit* unit, const std::string& key, bool flag) const {
    // m_nSearchKind has to be set before this is called, as SearchLocal does. Kind 2 looks at the
    // name only and ignores flag, kind 1 tests the name's key string and the numbers, and another
    // value matches nothing.
    if (!unit) return false;
    if (m_nSearchKind == 2) return Matches(unit->m_strName, key, false);
    if (m_nSearchKind == 1) return KeypadMatches(unit->m_strName, unit->m_listNumber, key, flag);
    return false;
}

// Applies the rules of MyIsMatched to a stored hit. The two must stay in step, or narrowing an old
// result would keep other entries than a fresh walk of the tree.
bool CContactRemoteSearchHelper::MyIsMatchedItem(const RemoteSearchItemData& item, const std::string& key) const {
    if (m_nSearchKind == 2) return Matches(item.m_strName, key, false);
    if (m_nSearchKind == 1) return KeypadMatches(item.m_strName, item.m_vecNumber, key, false);
    return false;
}

// Walks depth first: units below the page are tested, menus are entered, and other items are
// passed over. node must point to a CContactRemoteModel::Node, since the cast cannot check it;
// null, as for a page not in the tree, simply adds no hits.
void CContactRemoteSearchHelper::SearchNode(const std::string& key, void* node) {
    CContactRemoteModel::Node* page = static_cast<CContactRemoteModel::Node*>(node);
    if (!page) return;
    for (CContactRemoteModel::Node* child : page->GetChildren()) {
        ContactRemoteItemBase* item = child->GetData()->m_pItem;
        if (!item) continue;
        if (ContactRemoteUnit* unit = Base2Unit(item)) {
            if (!MyIsMatched(unit, key, false)) continue;
            CRU2RSID(&NewHit(), unit);
        } else if (Base2Menu(item)) {
            SearchNode(key, child);
        }
    }
}

// Answers in the cheapest way that fits: the same key again copies from the stored hits, a key one
// character longer filters them, and anything else walks the tree. After "ab", the key "AB" is
// copied, "abc" is filtered and "abcd" is searched anew. The lock covers the whole call because
// the hits, the last key and the search kind are shared state.
bool CContactRemoteSearchHelper::SearchLocal(RemoteSearchListData* list, const std::string& url) {
    if (!list || url.empty()) return false;
    SectionLock lock(m_lock);
    CContactRemoteModel* model = CContactRemoteModel::PeekInstance();
    // A result of an older tree is never answered from.
    const bool sameTree = model && model->GetTreeGeneration() == m_nTreeGeneration;
    if (sameTree && !m_strLastKey.empty() && strcasecmp(m_strLastKey.c_str(), list->m_strKey.c_str()) == 0 &&
        m_strLastUrl == url)
        return MyCopyResult(list, url);
    // The kind follows the new key and must be set before either path below, since both match by
    // it.
    m_nSearchKind = CommonAPI_IsSearchByT9(list->m_strKey) ? 1 : 2;
    if (sameTree && MyIsFromLastSearch(list->m_strKey, url)) return MySearchFromResult(list, url);
    return MyReSearchLocal(list, url);
}

// Takes a used list node from m_listSpare when there is one, which saves an allocation. Such an
// entry still holds its old values, so the caller must overwrite every field, as CRU2RSID does.
RemoteSearchItemData& CContactRemoteSearchHelper::NewHit() {
    if (m_listSpare.empty())
        m_listLastResult.emplace_back();
    else
        m_listLastResult.splice(m_listLastResult.end(), m_listSpare, m_listSpare.begin());
    return m_listLastResult.back();
}

// With an empty last key neither shortcut in SearchLocal applies, so the next search walks the
// tree.
void CContactRemoteSearchHelper::ResetKey() {
    SectionLock lock(m_lock);
    m_strLastKey.clear();
    DropLastResult();
}

bool CContactRemoteSearchHelper::MyReSearchLocal(RemoteSearchListData* list, const std::string& url) {
    if (!list || url.empty()) return false;
    // The old hits go before the model is looked up, so without a model the result is empty rather
    // than stale.
    DropLastResult();
    CContactRemoteModel* model = CContactRemoteModel::PeekInstance();
    if (model) {
        model->WithTree([&](CContactRemoteModel::Tree& tree) {
            app_log(kLogModule, kLogLevel, "CContactRemoteSearchHelper::MyReSearchLocal begin\n");
            // Noted in the same WithTree call that walks the tree. SearchLocal compares this
            // number later to tell whether the stored hits still belong to the current tree.
            m_nTreeGeneration = model->GetTreeGeneration();
            // SearchNode tests the children of the node it is given. Starting it on each child of
            // the root enters every phonebook whatever item that child carries, and such a child
            // is not itself tested as a hit.
            if (url == kAllUrl) {
                if (CContactRemoteModel::Node* root = tree.GetRoot())
                    for (CContactRemoteModel::Node* child : root->GetChildren()) SearchNode(list->m_strKey, child);
            } else {
                SearchNode(list->m_strKey, tree.Find(url));
            }
        });
    }
    // Stored even when nothing was found, so repeating the key gives the empty result without
    // another walk until the tree generation changes.
    m_strLastKey = list->m_strKey;
    m_strLastUrl = url;
    app_log(kLogModule, kLogLevel, "CContactRemoteSearchHelper::MyReSearchLocal end\n");
    return MyCopyResult(list, url);
}

bool CContactRemoteSearchHelper::MyIsFromLastSearch(const std::string& key, const std::string& url) const {
    // True for exactly one character appended. With "ab" stored, "abc" gives 3 - 1 = 2 leading
    // characters equal to "ab"; "abcd" compares "abc" and fails. The test for an empty key comes
    // first because size() - 1 would wrap around. Unlike the repeat test in SearchLocal, this
    // comparison heeds case.
    return !m_strLastKey.empty() && !key.empty() && key.compare(0, key.size() - 1, m_strLastKey) == 0 &&
           key.size() - 1 == m_strLastKey.size() && url == m_strLastUrl;
}

// Counts the hits, copies the wanted window and, when narrow is set, drops hits that no longer
// match, all in one pass. Hits are numbered from 0 and the window runs from from up to but not
// including to. With from 0, to 2 and the names Ann, an empty one, Bob and Cy, it copies Ann and
// Bob and sets the total to 3.
bool CContactRemoteSearchHelper::WalkResult(RemoteSearchListData* list, const std::string& url, bool narrow) {
    if (!list || url.empty() || list->m_strKey.empty()) return false;
    int from = 0, to = 0;
    // A refused window returns before any hit is moved, so the stored hits still fit m_strLastKey.
    // The size given here is taken before narrowing and counts nameless hits, so it is only an
    // upper bound; the true total is number.
    if (!CommonAPI_GetFromAndToIndex(&from, &to, list->m_nIndexFrom, list->m_nCountToGet,
                                     (int)m_listLastResult.size()))
        return false;
    int number = 0;
    for (std::list<RemoteSearchItemData>::iterator it = m_listLastResult.begin(); it != m_listLastResult.end();) {
        // Nameless hits are kept but never numbered.
        if (it->m_strName.empty()) {
            ++it;
            continue;
        }
        if (narrow && !MyIsMatchedItem(*it, list->m_strKey)) {
            // it++ steps on before the splice moves the node. Stepping afterwards would carry the
            // loop into m_listSpare.
            m_listSpare.splice(m_listSpare.end(), m_listLastResult, it++);
            continue;
        }
        // Hits are appended to whatever the list already holds. The action's Read clears its list
        // first; callers of CContactRemoteModel::Search have to see to that themselves.
        if (number >= from && number < to) list->m_listData.push_back(*it);
        ++number;
        ++it;
    }
    list->m_nTotalCount = number;
    return true;
}

bool CContactRemoteSearchHelper::MySearchFromResult(RemoteSearchListData* list, const std::string& url) {
    if (!WalkResult(list, url, true)) return false;
    // Changed only after a successful pass, when the remaining hits are those of the new key. The
    // last url needs no update, because MyIsFromLastSearch has already required it to be equal.
    m_strLastKey = list->m_strKey;
    return true;
}

bool CContactRemoteSearchHelper::MyCopyResult(RemoteSearchListData* list, const std::string& url) {
    return WalkResult(list, url, false);
}

// ---- the action ----

CContactRemoteSearchHelper CContactRemoteSearchAction::staSearchHelper;

CContactRemoteSearchAction::CContactRemoteSearchAction() : m_pResult(new RemoteSearchListData()) {
    m_nRequestType = 8;
    SetRead(true);
}

// The action owns its result; the getters hand out copies, which stay valid after the action is
// gone.
CContactRemoteSearchAction::~CContactRemoteSearchAction() { delete m_pResult; }

bool CContactRemoteSearchAction::Exec() { return IsRead() ? Read() : Write(); }

bool CContactRemoteSearchAction::Read() {
    if (!m_pResult) {
        SetTaskActionErrorType(NS_TA::TA_OUT_OF_MEMORY);
        return false;
    }
    m_pResult->m_listData.clear();
    if (!m_bSearchLocal) return false;
    // The helper is static and shared by all actions, so a key typed later can narrow the hits of
    // an earlier action. A true result means the window was served, even with no hits in it; an
    // empty key or url gives false.
    const bool found = staSearchHelper.SearchLocal(m_pResult, m_strUrl);
    // The search ran: the requester gets error 0 with its hits (or none).
    SetTaskActionErrorType(NS_TA::TA_OK);
    return found;
}

bool CContactRemoteSearchAction::Write() {
    SetTaskActionErrorType(NS_TA::TA_OPERATION_NOT_SUPPORTED);
    return false;
}

void CContactRemoteSearchAction::SetFromIndex(int index) {
    if (m_pResult) m_pResult->m_nIndexFrom = index;
}
int CContactRemoteSearchAction::GetFromIndex() const { return m_pResult ? m_pResult->m_nIndexFrom : 0; }
void CContactRemoteSearchAction::SetCountToGet(int count) {
    if (m_pResult) m_pResult->m_nCountToGet = count;
}
int CContactRemoteSearchAction::GetCountToGet() const { return m_pResult ? m_pResult->m_nCountToGet : 0; }
void CContactRemoteSearchAction::SetTotalCount(int total) {
    if (m_pResult) m_pResult->m_nTotalCount = total;
}
int CContactRemoteSearchAction::GetTotalCount() const { return m_pResult ? m_pResult->m_nTotalCount : 0; }
void CContactRemoteSearchAction::SetKey(const std::string& key) {
    if (m_pResult) m_pResult->m_strKey = key;
}
std::string CContactRemoteSearchAction::GetKey() const { return m_pResult ? m_pResult->m_strKey : std::string(); }
std::list<RemoteSearchItemData> CContactRemoteSearchAction::GetResultList() const {
    return m_pResult ? m_pResult->m_listData : std::list<RemoteSearchItemData>();
}
RemoteSearchListData CContactRemoteSearchAction::GetResultListData() const {
    return m_pResult ? *m_pResult : RemoteSearchListData();
}
void CContactRemoteSearchAction::SetResultList(const std::list<RemoteSearchItemData>& items) {
    if (m_pResult) m_pResult->m_listData = items;
}

bool CRM2RSID(RemoteSearchItemData* item, const ContactRemoteMenu* menu) {
    // Sets only name and type; numbers already in the item stay, unlike in CRU2RSID, which
    // replaces them.
    if (!item || !menu) return false;
    item->m_strName = menu->m_strName;
    item->m_nType = 1;
    return true;
}

bool CRU2RSID(RemoteSearchItemData* item, ContactRemoteUnit* unit) {
    if (!item || !unit) return false;
    item->m_strName = unit->m_strName;
    item->m_nType = 2;
    item->m_vecNumber.assign(unit->m_listNumber.begin(), unit->m_listNumber.end());
    return true;
}

// ---- the model's search ----

bool CContactRemoteModel::IsSearchOn() { return configParser_GetConfigInt("SearchNameFromRemoteSwitch") == 1; }

bool CContactRemoteModel::IsSearchType(const std::string& clickAction) {
    // item points into the configuration, so the lock is held until its flag has been read. A
    // click action without a configured item gives false.
    SectionLock lock(m_lock);
    const RemoteConfigItem* item =
        MyGetRemoteConfigDataByIndex(CommonAPI_ParseIdByClickAction(clickAction, "remote_phonebook_x"));
    return item && item->m_bSearch;
}

std::string CContactRemoteModel::MyAddSearchKey(const std::string& url, const std::string& key) {
    // For example, the url "search.php" with the key "ann" becomes "search.php?ann"; an empty key
    // leaves the url without a question mark.
    return key.empty() ? url : url + "?" + key;
}

bool CContactRemoteModel::Search(RemoteSearchListData* list, int index, bool all) {
    // The current page is the default. all takes precedence over index, and an index without a
    // configured item falls back to the current page. The search runs within this call, unlike
    // SearchAsync.
    std::string node = m_strCurrentUrl;
    if (all) {
        node = kAllUrl;
    } else if (index >= 0 && MyGetRemoteConfigDataByIndex(index)) {
        node = ConfigUrlOf(index);
    }
    return m_pSearchHelper && m_pSearchHelper->SearchLocal(list, node);
}

bool CContactRemoteModel::SearchAsync(const std::string& key, int from, int count,
                                      NS_TA::CTaskActionCallbackBase* callback, std::string& clickAction, bool all) {
    // Chooses the page as Search does, but finds the index from the click action. A true result
    // only means that the action was accepted; the hits come later through the callback.
    std::string node = m_strCurrentUrl;
    if (all) {
        node = kAllUrl;
    } else if (!clickAction.empty()) {
        const int index = CommonAPI_ParseIdByClickAction(clickAction, "remote_phonebook_x");
        if (MyGetRemoteConfigDataByIndex(index)) node = ConfigUrlOf(index);
    }
    return MySearchLocal(key, from, count, callback, node);
}

bool CContactRemoteModel::MySearchLocal(const std::string& key, int from, int count,
                                        NS_TA::CTaskActionCallbackBase* callback, std::string& url) {
    CContactRemoteSearchAction* action = TaskAction_CreateRemoteContactSearchAction();
    if (!action) {
        app_log(kLogModule, kLogLevel, "CContactRemoteModel::MySearchLocal pTaskAction == NULL\n");
        return false;
    }
    // Entered before the action is started, so that even an early completion finds its requester.
    // The action reports to the model, not to the requester, which is what lets CancelSearch cut
    // the link between them.
    m_mapCallBack[action] = callback;
    action->SetKey(key);
    action->SetFromIndex(from);
    action->SetCountToGet(count);
    action->SetCallback(this);
    action->SetUrl(url);
    action->SetSearchLocal(true);
    action->SetSync(false);
    if (TaskAction_ExecAction(action)) return true;
    // No completion comes for a refused action.
    m_mapCallBack.erase(action);
    TaskAction_DestroyRemoteContactSearchAction(action);
    return false;
}

void CContactRemoteModel::CancelSearch(NS_TA::CTaskActionCallbackBase* callback) {
    if (!callback) return;
    // Only the link to the requester is removed; the action itself runs on, and MySearchCallBack
    // then finds nobody to tell. The walk goes through the whole map because one callback may be
    // waiting for several searches.
    for (std::map<NS_TA::CTaskAction*, NS_TA::CTaskActionCallbackBase*>::iterator it = m_mapCallBack.begin();
         it != m_mapCallBack.end();) {
        if (it->second == callback)
            it = m_mapCallBack.erase(it);
        else
            ++it;
    }
}

bool CContactRemoteModel::MySearchCallBack(CContactRemoteSearchAction* action) {
    if (!action) {
        app_log(kLogModule, kLogLevel, "CContactRemoteModel::MySearchCallBack pTaskAction == NULL\n");
        return false;
    }
    std::map<NS_TA::CTaskAction*, NS_TA::CTaskActionCallbackBase*>::iterator it = m_mapCallBack.find(action);
    NS_TA::CTaskActionCallbackBase* caller = it == m_mapCallBack.end() ? nullptr : it->second;
    // Erased before the requester is called, so it may start or cancel searches from inside its
    // callback without disturbing an iterator in use here.
    if (it != m_mapCallBack.end()) m_mapCallBack.erase(it);
    CContactRemoteSearchAction* copy = TaskAction_CreateRemoteContactSearchAction();
    if (!copy) return false;
    copy->SetKey(action->GetKey());
    copy->SetFromIndex(action->GetFromIndex());
    copy->SetCountToGet(action->GetCountToGet());
    copy->SetTotalCount(action->GetTotalCount());
    copy->SetResultList(action->GetResultList());
    copy->SetUrl(action->GetUrl());
    copy->SetTaskActionErrorType(action->GetTaskActionErrorType());
    copy->SetSync(false);
    if (caller) {
        app_log(kLogModule, kLogLevel, "CContactRemoteModel::MySearchCallBack begin to callback UI\n");
        // The requester sees a copy that is destroyed as soon as the callback returns. It must
        // take what it needs during the call and not keep the pointer.
        caller->OnTaskActionCallback(copy);
    }
    TaskAction_DestroyRemoteContactSearchAction(copy);
    return true;
}

// ---- server search ----

int CContactRemoteModel::GetSearchListByClickAction(ContactRemoteListData* list, const std::string& clickAction,
                                                    const std::string& key, bool download) {
    // Returns 0 when the loaded hits were copied, 1 when a download was started, 4 for an unknown
    // item and 5 for an item without a url. Bad arguments, an item that is not a search, a page
    // missing from the tree and a failed copy or start give 11; other download states are
    // translated by FileDownStatus2GetListStatus.
    app_log(kLogModule, kLogLevel, "GetSearchList[%s]-Key[%s]-Download[%d]\n", clickAction.c_str(), key.c_str(),
            (int)download);
    if (!list || clickAction.empty()) return 11;
    std::string url;
    {
        SectionLock lock(m_lock);
        const RemoteConfigItem* item =
            MyGetRemoteConfigDataByIndex(CommonAPI_ParseIdByClickAction(clickAction, "remote_phonebook_x"));
        if (!item) return 4;
        if (item->m_strUrl.empty()) return 5;
        if (!item->m_bSearch) return 11;
        // Copied out because item must not be used once the lock is released.
        url = item->m_strUrl;
    }
    // From here on the search page is the current page, so Search and SearchAsync use it when no
    // other is named.
    m_strCurrentUrl = url;
    int result = 11;
    FileDownloadStatus status = FDS_NONE;
    {
        SectionLock lock(m_lock);
        app_log(kLogModule, kLogLevel, "CContactRemoteModel::GetContactList find node[%s] begin\n",
                dl_url_for_log(url).c_str());
        Node* node = m_tree.Find(url);
        app_log(kLogModule, kLogLevel, "CContactRemoteModel::GetContactList find end\n");
        if (!node) {
            app_log(kLogModule, kLogLevel, "--Remote model: GetContactList end\n");
            return 11;
        }
        if (download) {
            // A new key: the hits of the old one go, and so does any answer
            // of it still out (a new generation of the item).
            ReleaseItemsBelow(node);
            // The items are released while their nodes still hang below this one; once the
            // children are removed, nothing here leads to them any more.
            node->RemoveChildren();
            TreeChanged();
            NewGeneration(url);
            // This state sends the same call into the download branch below. A page that is
            // already in it is downloaded even when download is false.
            node->GetData()->m_eStatus = FDS_READY;
        }
        // The state is copied under the lock and acted on after it is released, so the download is
        // not started from inside this locked block.
        status = node->GetData()->m_eStatus;
        if (status == FDS_LOADED) result = MyCopyItemList(list, node) ? 0 : 11;
    }
    if (status == FDS_READY) {
        // The key is set first, so that it is in place when the download starts.
        SetSearchKey(key);
        result = MyExecDownload(url, false, true) == FDS_STARTED ? 1 : 11;
    } else if (status != FDS_LOADED) {
        result = FileDownStatus2GetListStatus(status);
    }
    app_log(kLogModule, kLogLevel, "--Remote model: GetContactList end\n");
    return result;
}

// ---- look-ups by number ----

std::string CContactRemoteModel::GetContactNameByNumber(const std::string& number) {
    if (number.empty() || !IsSearchOn()) return std::string();
    SectionLock lock(m_lock);
    // Looks through the whole tree, not just the current page, and the first loaded entry with a
    // name wins. The number must be equal in full: "1234" does not find "01234". Nameless entries
    // are skipped, so a later one with the same number can still supply the name.
    for (Tree::iterator it = m_tree.begin(); it != m_tree.end(); ++it) {
        const ItemData& data = *it;
        const ContactRemoteUnit* unit = Base2Unit(data.m_pItem);
        if (data.m_eStatus != FDS_LOADED || !unit || unit->m_strName.empty()) continue;
        for (const std::string& n : unit->m_listNumber)
            if (n == number) return unit->m_strName;
    }
    return std::string();
}

bool CContactRemoteModel::SearchByNumber(RemoteSearchListData* list, bool multi) {
    if (!list) return false;
    const std::string& key = list->m_strKey;
    // 0 every entry, 1 by number, 2 by name; keypad forms play no part.
    const int kind = key.empty() ? 0 : (isdigit((unsigned char)key[0]) || key[0] == '*' || key[0] == '#') ? 1 : 2;
    int from = 0, to = 0;
    // The number of hits is not known before the walk, so a large fixed limit is passed in place
    // of a list size.
    if (!CommonAPI_GetFromAndToIndex(&from, &to, list->m_nIndexFrom, list->m_nCountToGet, 0xFFFFFF)) return false;
    if (multi) app_log(kLogModule, kLogLevel, "SearchWithMultNumber search [%s] begin\n", key.c_str());
    int hits = 0;
    SectionLock lock(m_lock);
    for (Tree::iterator it = m_tree.begin(); it != m_tree.end(); ++it) {
        if (multi && hits % 100 == 0) app_log(kLogModule, kLogLevel, "RCTree iterate nIndex[%d]\n", hits);
        const ItemData& data = *it;
        const ContactRemoteUnit* unit = Base2Unit(data.m_pItem);
        if (data.m_eStatus != FDS_LOADED || !unit) continue;
        const std::string* matched = nullptr;
        // The first character decides: "12" and "*5" are compared with the numbers, "Ann" and also
        // "+49" with the name. matched points into the unit's own list and is used only while the
        // lock is held.
        if (kind == 1) {
            for (const std::string& n : unit->m_listNumber)
                if (Matches(n, key, false)) {
                    matched = &n;
                    break;
                }
            if (!matched) continue;
        } else if (kind == 2 && !Matches(unit->m_strName, key, false)) {
            continue;
        }
        // Tested before hits is raised, so the first hit has number 0. Every hit is counted,
        // inside the window or not, which makes m_nTotalCount the full total.
        const bool inside = hits >= from && hits < to;
        ++hits;
        // The two modes fill the list differently. With three hits A, B and C and a window from 1
        // to 2, the single form adds only B, while the multi form adds all three names but gives
        // numbers to B alone.
        if (!multi && !inside) continue;
        RemoteSearchItemData item;
        item.m_strName = unit->m_strName;
        // The single form always stores exactly one number: the one that matched, or an empty
        // string when the search was by name or without a key.
        if (!multi)
            item.m_vecNumber.push_back(matched ? *matched : std::string());
        else if (inside)
            item.m_vecNumber.assign(unit->m_listNumber.begin(), unit->m_listNumber.end());
        list->m_listData.push_back(std::move(item));
    }
    list->m_nTotalCount = hits;
    return true;
}

bool CContactRemoteModel::SearchWithOneNumber(RemoteSearchListData* list) { return SearchByNumber(list, false); }

bool CContactRemoteModel::SearchWithMultNumber(RemoteSearchListData* list) { return SearchByNumber(list, true); }

}  // namespace NS_DIRECTORY

NS_DIRECTORY::CContactRemoteSearchAction* TaskAction_CreateRemoteContactSearchAction() {
    return NS_TA::CreateObject<NS_DIRECTORY::CContactRemoteSearchAction>();
}

void TaskAction_DestroyRemoteContactSearchAction(NS_DIRECTORY::CContactRemoteSearchAction* action) {
    // Gives back an action made by TaskAction_CreateRemoteContactSearchAction; null is accepted.
    // The model calls this for an action that was refused and for the copy shown to a requester.
    if (action) action->Release();
}
