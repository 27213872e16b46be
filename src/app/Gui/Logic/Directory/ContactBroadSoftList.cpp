// The BroadSoft phonebook's lists: finding, filling and freeing them, the
// combined list, the GUI's page requests, and the answers read into them.
#include <cstdlib>

#include "BroadSoftDirectoryReader.h"
#include "ContactBroadSoftModel.h"
#include "DirectoryNetwork.h"
#include "config/config_parser.h"
#include "gui/common_api.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"

namespace NS_DIRECTORY {

namespace {
const int kLogModule = 6;
const int kLogWarning = 4;
const int kLogInfo = 6;
const char* const kAllContact = "All Contact";

// The tests run left to right, so the file is read only when the path is non-empty and exists.
// False covers a missing file as well as a failed read.
bool ReadAnswerFile(const std::string& path, std::string& bytes) {
    return !path.empty() && RIR_MiscHelper::pathFileExist(path.c_str()) && plat_fs::ReadFile(path.c_str(), bytes);
}
}  // namespace

// The lookup is by exact URL and never creates an entry. A caller holding a URL with paging
// parameters has to cut them off first, as MyExecDownload does with FilterParameters.
CContactBroadSoftModel::ListItemData* CContactBroadSoftModel::MyFindItemData(const std::string& url) {
    auto it = m_mapList.find(url);
    return it == m_mapList.end() ? nullptr : it->second;
}

// Stores a heap copy of the entry, which the list then owns and frees through the base pointer.
// The result is the zero-based position of the new entry, so the first one added gives 0, and -1
// means an empty or unknown URL.
template <typename Item>
int CContactBroadSoftModel::MyAddItem(const std::string& url, const Item& entry) {
    ListItemData* list = url.empty() ? nullptr : MyFindItemData(url);
    if (!list) return -1;
    m_lock.Lock();
    list->m_listData.push_back(new Item(entry));
    MyListsChanged();
    const int position = (int)list->m_listData.size() - 1;
    m_lock.Unlock();
    return position;
}

// The template's body is in this .cpp, so these typed methods are how other sources reach it. The
// entry's kind is not compared with the directory the URL names.
int CContactBroadSoftModel::MyAddGroupItem(const std::string& url, const ContactBroadSoftGroup& entry) {
    return MyAddItem(url, entry);
}
int CContactBroadSoftModel::MyAddPersonalItem(const std::string& url, const ContactBroadSoftPersonal& entry) {
    return MyAddItem(url, entry);
}
int CContactBroadSoftModel::MyAddCommonItem(const std::string& url, const ContactBroadSoftCommon& entry) {
    return MyAddItem(url, entry);
}
int CContactBroadSoftModel::MyAddEnterpriseItem(const std::string& url, const ContactBroadSoftEnterprise& entry) {
    return MyAddItem(url, entry);
}
int CContactBroadSoftModel::MyAddCustomItem(const std::string& url, const ContactBroadSoftCustom& entry) {
    return MyAddItem(url, entry);
}

// The combined list is refused because it only borrows its entries from the other lists, and
// deleting them through it would free them twice.
bool CContactBroadSoftModel::MyRemoveListByUrl(const std::string& url) {
    auto it = m_mapList.find(url);
    if (it == m_mapList.end() || !it->second || it->second == m_pAllContact) return false;
    m_lock.Lock();
    for (ContactBroadSoftItemBase* item : it->second->m_listData) delete item;
    delete it->second;
    m_mapList.erase(it);
    MyListsChanged();
    m_lock.Unlock();
    return true;
}

// With keepConfigured, a list whose URL is still in the configuration stays with its entries and
// status. Without it, only the combined list's object survives, emptied.
bool CContactBroadSoftModel::MyClearMap(bool keepConfigured) {
    m_lock.Lock();
    MyListsChanged();
    for (auto it = m_mapList.begin(); it != m_mapList.end();) {
        if (keepConfigured && IsItemConfigured(it->first)) {
            ++it;
        } else if (it->first == kAllContact && it->second) {
            // Only the pointers are dropped here: the entries belong to the directories' own
            // lists. The object itself stays in the map because m_pAllContact still points to it.
            it->second->m_listData.clear();
            ++it;
        } else {
            if (it->second) {
                for (ContactBroadSoftItemBase* item : it->second->m_listData) delete item;
                delete it->second;
            }
            // erase returns the following iterator, so the loop moves on without touching the
            // removed node.
            it = m_mapList.erase(it);
        }
    }
    m_lock.Unlock();
    return true;
}

// Rebuilds the combined list from scratch by merging one directory after another into it. It takes
// pointers only, so the result holds just as long as the source lists keep their entries.
// MyCopyList calls it with m_lock held.
void CContactBroadSoftModel::ReCreatAllContactList(std::list<std::string>& urls) {
    if (!m_pAllContact) return;
    m_pAllContact->m_listData.clear();
    for (const std::string& url : urls) {
        // The Group directory is left out once the Enterprise list is loaded.
        if (IsOnlySearchEnterprise(url)) continue;
        ListItemData* list = MyFindItemData(url);
        if (!list || list == m_pAllContact) continue;
        BroadSoftItemList merged;
        // The list built so far is passed second, and mergeList puts second's entry first on equal
        // keys. Entries with the same name therefore stay in the order of the URLs.
        mergeList(list->m_listData, m_pAllContact->m_listData, merged);
        m_pAllContact->m_listData.swap(merged);
    }
}

// Removes the named Personal entries from the local list and queues the names in
// m_listPendingDelete. Without a network, without names or without a loaded list it changes
// nothing and returns false.
bool CContactBroadSoftModel::BeforeDeleteList(const std::string& url, std::list<std::string>& names) {
    if (!IsNetworkConnected() || names.empty()) return false;
    ListItemData* list = MyFindItemData(url);
    if (!list) {
        app_log(kLogModule, kLogWarning, "pList == NULL\n");
        return false;
    }
    m_lock.Lock();
    for (const std::string& name : names) {
        for (auto it = list->m_listData.begin(); it != list->m_listData.end(); ++it) {
            const ContactBroadSoftPersonal* p = Base2Personal(*it);
            if (p && p->m_strName == name) {
                // One entry goes per name: with two entries called Ann, a single Ann in names
                // removes the first. The break is needed because erase has made the iterator
                // invalid.
                delete *it;
                list->m_listData.erase(it);
                MyListsChanged();
                break;
            }
        }
    }
    m_lock.Unlock();
    // The GUI's order: the names are not sorted, so a sorted merge is undefined.
    m_listPendingDelete.splice(m_listPendingDelete.end(), names);
    return true;
}

// Answers the GUI's request for a page, either from a loaded list or by starting a download. It
// returns 0 when the page is filled or a search is refused, 1 while a download runs, 2 when none
// could be started, 6 for an unknown directory, 7 without a network and 11 for bad arguments or a
// failed copy.
int CContactBroadSoftModel::GetContactListByClickAction(ContactBroadSoftListData* page, const std::string& clickAction,
                                                        ContactBroadSoftItemData& criteria, bool reload, bool search) {
    if (!page || clickAction.empty()) return 11;
    const int index = CommonAPI_ParseIdByClickAction(clickAction, "broadsoft_phonebook_x");
    if (reload) MyClearMap(true);
    BroadSoftConfigItem* item = GetConfigDataByIndex(index);
    if (!item) return 6;
    std::list<std::string> urls;
    int status = LIST_NEW;
    const bool all = item->m_strDisplayName == kAllContact;
    if (all) {
        GetConfigureUrlList(&urls);
        if (search) {
            for (auto it = urls.begin(); it != urls.end();) {
                if (!PreSearchProcess(*it, criteria) || IsOnlySearchEnterprise(*it)) {
                    // erase gives the next URL, so the iterator advances by hand only in the other
                    // branch.
                    it = urls.erase(it);
                } else {
                    status = MyMakeReadyForDownload(*it);
                    ++it;
                }
            }
            // No directory is searched: as for a refused search of one.
            if (urls.empty()) return 0;
        } else {
            // Without a search the combined list starts no download of its own: it shows whatever
            // the directories' lists hold now.
            status = LIST_LOADED;
        }
        m_strCurrentUrl = kAllContact;
    } else {
        std::string url = item->m_strUrl;
        if (url.empty()) return 6;
        if (search && !PreSearchProcess(url, criteria)) return 0;
        m_strCurrentUrl = url;
        status = MyMakeReadyForDownload(m_strCurrentUrl);
        urls.push_back(m_strCurrentUrl);
    }
    switch (status) {
        case LIST_DOWNLOADING:
            return 1;
        case LIST_LOADED: {
            const bool ok = all ? MyCopyList(page, urls) : MyCopyList(page, MyFindItemData(m_strCurrentUrl));
            return ok ? 0 : 11;
        }
        case LIST_READY: {
            if (!IsNetworkConnected()) return 7;
            int started = 4;
            for (const std::string& url : urls) started = MyExecDownload(url, true, false);
            return started == 2 ? 1 : 2;
        }
        default:
            return 11;
    }
}

// Appends one answer page to the list and asks for the next one if the server has more. The URL
// must come without start and results, since it is both the map key and the base of the next
// request.
bool CContactBroadSoftModel::MyLoadDataFromFile(const std::string& url, const std::string& path) {
    ListItemData* list = MyFindItemData(url);
    std::string bytes;
    if (!list || !ReadAnswerFile(path, bytes)) return false;
    BroadSoftAnswer answer;
    const bool read = ReadBroadSoftAnswer(bytes.data(), bytes.size(), answer);
    // The counters are taken over even when the answer as a whole could not be read. An element
    // that is absent leaves the earlier value in place.
    if (answer.hasRecords) list->m_nRecordCount = atoi(answer.recordsText.c_str());
    if (answer.hasTotal) list->m_nTotalCount = atoi(answer.totalText.c_str());
    if (!read) return false;

    size_t added = 0;
    m_lock.Lock();
    for (auto& entry : answer.entries) {
        if ((int)list->m_listData.size() >= kMaxListEntries) break;
        // release hands the entry to the list, which deletes it later. Entries beyond
        // kMaxListEntries stay with the answer.
        list->m_listData.push_back(entry.release());
        ++added;
    }
    if (added) MyListsChanged();
    m_lock.Unlock();
    ++list->m_nPageCount;
    if (added < answer.entries.size())
        app_log(kLogModule, kLogWarning, "BroadSoft: list full at %d entries, %d dropped\n", kMaxListEntries,
                (int)(answer.entries.size() - added));

    // The next page: only while the server's counters ask for one and this
    // page brought something; the size asked for is our own number.
    const int size = (int)list->m_listData.size();
    // The added > 0 test ends the chain when a server keeps announcing more entries but sends
    // none. Equal counter texts mean that one page held everything.
    const bool more = !answer.recordsText.empty() && !answer.totalText.empty() &&
                      answer.recordsText != answer.totalText && size < list->m_nTotalCount && added > 0 &&
                      list->m_nRecordCount > 0 && size < kMaxListEntries;
    if (more && list->m_nPageCount >= kMaxListPages) {
        app_log(kLogModule, kLogWarning, "BroadSoft: %d pages read, the rest dropped\n", kMaxListPages);
    } else if (more) {
        std::string next = url;
        // The start parameter counts from 1: with 50 entries held, 120 in total and 50 per page,
        // the next request has start=51 and results=50.
        AddUrlParameter(next, "start", std::to_string(size + 1), false, true);
        AddUrlParameter(next, "results", std::to_string(list->m_nRecordCount), false, true);
        // MyExecDownload starts only a list that is LIST_READY, and this one is still marked as
        // downloading or loaded.
        list->m_nStatus = LIST_READY;
        MyExecDownload(next, true, false);
    }
    app_log(kLogModule, kLogInfo, "BroadSoft: %d entries of %d\n", size, list->m_nTotalCount);
    return true;
}

// The configuration is written only after the answer has been read, so a failed read keeps the
// earlier names. The caller gets the names in use, not the full set.
bool CContactBroadSoftModel::MyLoadCustomListFromFile(std::string& names, const std::string& path) {
    std::string bytes;
    std::vector<std::string> all;
    if (!ReadAnswerFile(path, bytes) || !ReadBroadSoftCustomList(bytes.data(), bytes.size(), all)) return false;
    const std::string use = MakeCustomUseList(configParser_GetConfigString("BsftCustomListUse"), all);
    configParser_SetConfigString("BsftCustomListAll", JoinNames(all).c_str());
    configParser_SetConfigString("BsftCustomListUse", use.c_str());
    names = use;
    return true;
}

bool CContactBroadSoftModel::MyCopyList(ContactBroadSoftListData* page, ListItemData* list) {
    if (!page || !list || list->m_nStatus != LIST_LOADED) return false;
    int from = 0, to = 0;
    if (!CommonAPI_GetFromAndToIndex(&from, &to, page->m_nIndexFrom, page->m_nCountToGet,
                                     (int)list->m_listData.size()))
        return false;
    int position = 0;
    // The range is half open: from 10 and to 20 copy positions 10 to 19. Records are appended, so
    // what the page already holds stays.
    for (auto it = list->m_listData.begin(); it != list->m_listData.end() && position < to; ++it, ++position) {
        if (position < from) continue;
        ContactBroadSoftItemData record;
        BroadSoftItemToRecord(*it, record);
        page->m_list.push_back(record);
    }
    page->m_nTotalCount = (int)list->m_listData.size();
    return true;
}

bool CContactBroadSoftModel::MyCopyList(ContactBroadSoftListData* page, std::list<std::string>& urls) {
    if (!page) return false;
    // The lock spans both the rebuild and the copying, because the combined list points at entries
    // that other methods free under the same lock.
    m_lock.Lock();
    ReCreatAllContactList(urls);
    page->m_nTotalCount = (int)m_pAllContact->m_listData.size();
    int skip = page->m_nIndexFrom;
    int count = page->m_nCountToGet;
    for (ContactBroadSoftItemBase* item : m_pAllContact->m_listData) {
        // An index of 10 and a count of 5 skip ten entries and copy the next five. A count of 0
        // never meets the test below, so the rest of the list is copied.
        if (skip-- > 0) continue;
        ContactBroadSoftItemData record;
        BroadSoftItemToRecord(item, record);
        page->m_list.push_back(record);
        if (--count == 0) break;
    }
    m_lock.Unlock();
    return true;
}

}  // namespace NS_DIRECTORY
