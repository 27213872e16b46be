// The BroadSoft Personal directory changed from the phone: an add is a POST of
// a one-entry Personal document, a delete a DELETE of the entry's URL, an edit
// a DELETE followed by the POST of the new entry once the DELETE has ended.
// Deletes of several names go out one after another.
#include <pugixml.hpp>

#include "CommonUnits/common_units_api.h"
#include "ContactBroadSoftModel.h"
#include "DirectoryNetwork.h"
#include "TaskAction/FileAction.h"
#include "TaskAction/LoadUrl.h"
#include "TaskAction/taskaction_api.h"
#include "XSIActionHelper/XsiXml.h"
#include "gui/common_api.h"
#include "plat/plat_xml.h"
#include "rir/rir_misc.h"

namespace NS_DIRECTORY {

namespace {
const int kLogModule = 6;
const int kLogWarning = 4;
const int kLogInfo = 6;
const char* const kPersonalFile = "Personal";
const char* const kDataFolder = "/config/data/";

std::string Lower(const std::string& s) { return CommonAPI_StringConvert(s, STRING_CONVERT_TO_LOWER); }

// Both tests must pass: a personal directory whose URL IsV1_0 accepts is refused for adding,
// editing and deleting alike.
bool IsPersonalUrl(const std::string& url) {
    return CContactBroadSoftModel::IsPersonal(url) && !CContactBroadSoftModel::IsV1_0(url);
}

// The result has two uses. It is the address of the DELETE, and it is the key under which
// EditPersonal parks the new entry, so MyUploadDone can find that entry by the remote path of the
// finished action. Both must come from here to stay identical.
std::string DeleteUrl(const std::string& url, const std::string& name) {
    return url + "/" + NS_TA::UrlEncodePathSegment(name);
}
}  // namespace

bool CContactBroadSoftModel::AddContact2Personal(ContactBroadSoftPersonal* entry) {
    if (!entry || entry->m_strName.empty() || entry->m_strNumber.empty()) return false;
    // The first configured directory that qualifies takes the entry. When its AddPersonal fails,
    // no later directory is tried.
    for (BroadSoftConfigItem* item : m_vecConfig) {
        if (!item || item->m_strUrl.empty() || !IsPersonalUrl(item->m_strUrl)) continue;
        return AddPersonal(item->m_strUrl, *entry, false);
    }
    return false;
}

bool CContactBroadSoftModel::EditPersonalContact(std::string clickAction, const std::string& oldName,
                                                 ContactBroadSoftPersonal& entry) {
    const std::string url = GetCofigUrl(clickAction);
    if (!IsPersonalUrl(url)) return false;
    return EditPersonal(url, oldName, entry);
}

bool CContactBroadSoftModel::DeleteContactsInPersonal(std::list<std::string>& names, const std::string& clickAction) {
    const std::string url = GetCofigUrl(clickAction);
    // The names travel through m_listPendingDelete, which DeletePersonal reads. One call sends a
    // single DELETE, and MyUploadDone starts the next as each one ends, so true means only that
    // the first request is out.
    if (!IsPersonalUrl(url) || !BeforeDeleteList(url, names)) return false;
    return DeletePersonal(url);
}

bool CContactBroadSoftModel::AddPersonal(const std::string& url, ContactBroadSoftPersonal& entry, bool) {
    app_log(kLogModule, kLogInfo, "CContactBroadSoftModel::AddPersonal\n");
    ListItemData* list = MyFindItemData(url);
    if (!list) {
        app_log(kLogModule, kLogWarning, "pList == NULL\n");
        return false;
    }
    // Nothing changes here unless the POST can go out.
    if (!IsNetworkConnected()) {
        CommonUnits_SetErrorId(-14);
        return false;
    }
    // Only a loaded list can be checked for a duplicate and shown with the new entry at once. In
    // any other state the POST goes out without either step.
    const bool loaded = list->m_nStatus == LIST_LOADED;
    BroadSoftItemList::iterator at = list->m_listData.end();
    if (loaded) {
        const std::string name = Lower(entry.m_strName);
        // The walk relies on the list being ordered by lower-case name. With "adam" and "carl"
        // present, "Bob" is compared as "bob", stops at "carl" and goes in before it, while "ADAM"
        // is refused with error -2. When no name sorts later, the position stays at the end.
        for (auto it = list->m_listData.begin(); it != list->m_listData.end(); ++it) {
            const ContactBroadSoftPersonal* p = Base2Personal(*it);
            if (!p) continue;
            const std::string other = Lower(p->m_strName);
            if (other == name) {
                CommonUnits_SetErrorId(-2);
                return false;
            }
            if (other > name) {
                at = it;
                break;
            }
        }
        app_log(kLogModule, kLogInfo, "AddPersonal:isSuc = %d\n", at != list->m_listData.end() ? 1 : 0);
    }
    // The document is written before the list is touched, so a failed write needs no undoing.
    if (!SaveToFile(entry)) return false;
    ContactBroadSoftItemBase* added = nullptr;
    if (loaded) {
        // Other threads read the lists under this lock, and the search helper remembers raw entry
        // pointers. The insertion and the new generation therefore belong in the same locked
        // section.
        m_lock.Lock();
        added = *list->m_listData.insert(at, new ContactBroadSoftPersonal(entry));
        MyListsChanged();
        m_lock.Unlock();
    }
    std::string file = kPersonalFile;
    if (MyExecPost(url, file, false)) return true;
    // The POST was not started, so the local copy is taken out again. The pointer is null when the
    // list was not loaded and nothing had been inserted.
    if (added) {
        m_lock.Lock();
        list->m_listData.remove(added);
        delete added;
        MyListsChanged();
        m_lock.Unlock();
    }
    return false;
}

bool CContactBroadSoftModel::EditPersonal(const std::string& url, const std::string& oldName,
                                          ContactBroadSoftPersonal& entry) {
    app_log(kLogModule, kLogInfo, "CContactBroadSoftModel::EditPersonal\n");
    if (!IsNetworkConnected()) {
        CommonUnits_SetErrorId(-14);
        return false;
    }
    ListItemData* list = MyFindItemData(url);
    if (!list) {
        app_log(kLogModule, kLogWarning, "pList == NULL\n");
        return false;
    }
    const std::string name = Lower(entry.m_strName);
    BroadSoftItemList::iterator old = list->m_listData.end();
    for (auto it = list->m_listData.begin(); it != list->m_listData.end(); ++it) {
        const ContactBroadSoftPersonal* p = Base2Personal(*it);
        if (!p) continue;
        // The entry being edited is exempt from the clash test, so "Bob" can become "BOB". A
        // different entry that already reads "bob" in lower case blocks the edit.
        if (p->m_strName != oldName && Lower(p->m_strName) == name) {
            CommonUnits_SetErrorId(-2);
            app_log(kLogModule, kLogInfo, "CContactBroadSoftModel::EditPersonal Found ReName Contact!\n");
            return false;
        }
        // The old name must match exactly, case included. The loop goes on after finding it,
        // because a clashing name may still follow.
        if (p->m_strName == oldName) old = it;
    }
    if (old == list->m_listData.end()) return false;
    // The local entry goes only once its DELETE is out.
    if (!MyExecDelete(url, oldName, false)) return false;
    m_lock.Lock();
    delete *old;
    list->m_listData.erase(old);
    MyListsChanged();
    m_lock.Unlock();
    // The new entry is stored by value, so the caller's object need not outlive the request.
    // MyUploadDone posts it when this DELETE comes back.
    m_mapPendingEdit.emplace(DeleteUrl(url, oldName), entry);
    return true;
}

bool CContactBroadSoftModel::DeletePersonal(const std::string& url) {
    app_log(kLogModule, kLogInfo, "CContactBroadSoftModel::DeletePersonal\n");
    if (m_listPendingDelete.empty()) return false;
    const std::string name = m_listPendingDelete.front();
    // The name leaves the queue before the request is made, so the completion of this DELETE finds
    // only the names still to be sent.
    m_listPendingDelete.pop_front();
    if (name.empty()) return false;
    if (MyExecDelete(url, name, false)) return true;
    // Not sent: it stays first in line for the next chain.
    m_listPendingDelete.push_front(name);
    return false;
}

bool CContactBroadSoftModel::MyDeleteNext(const std::string& deleteUrl) {
    const size_t slash = deleteUrl.rfind('/');
    if (slash == std::string::npos) return false;
    // Only the part before the last slash matters: "base/Personal/Bob" gives "base/Personal". The
    // cut-off name is merely logged, and the name deleted next comes from the queue.
    const std::string url = deleteUrl.substr(0, slash), name = deleteUrl.substr(slash + 1);
    app_log(kLogModule, kLogInfo, "CContactBroadSoftModel::RetryMyExecDelete,strUrl = %s,strName = %s\n", url.c_str(),
            name.c_str());
    return DeletePersonal(url);
}

bool CContactBroadSoftModel::SaveToFile(ContactBroadSoftPersonal& entry) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child("Personal");
    root.append_attribute("xmlns") = xsixml::kNamespace;
    // The three counters are fixed at 1 because the document carries exactly one entry.
    root.append_child("startIndex").text() = "1";
    root.append_child("numberOfRecords").text() = "1";
    root.append_child("totalAvailableRecords").text() = "1";
    pugi::xml_node item = root.append_child("entry");
    // The raw text goes in, because pugixml escapes characters such as & when it saves.
    item.append_child("name").text() = entry.m_strName.c_str();
    item.append_child("number").text() = entry.m_strNumber.c_str();
    // A document that could not be written is not posted: the old one would go out.
    const std::string path = std::string(kDataFolder) + kPersonalFile + ".xml";
    if (plat_fs::SaveXml(doc, path.c_str(), "\t", pugi::format_default, pugi::encoding_utf8)) return true;
    app_log(kLogModule, kLogWarning, "BroadSoft: %s not written\n", path.c_str());
    return false;
}

int CContactBroadSoftModel::MyExecPost(const std::string& url, std::string& fileName, bool) {
    if (!IsNetworkConnected()) return 0;
    // The path built here must equal the one SaveToFile wrote, so fileName is the bare name
    // without folder or extension. A result of 1 means the upload was started, and its outcome is
    // known only in MyUploadDone.
    NS_TA::CNetworkFileAction* action = MyNewAction(kDataFolder + fileName + ".xml", url, false);
    if (!action) return 0;
    action->SetSync(false);
    return MyStartAction(action, -1) ? 1 : 0;
}

int CContactBroadSoftModel::MyExecDelete(const std::string& url, const std::string& name, bool sync) {
    // An empty name would leave the URL of the directory itself with a slash behind it, so no
    // request is made for it.
    if (!IsNetworkConnected() || name.empty()) return 0;
    NS_TA::CNetworkFileAction* action = MyNewAction("xxx", DeleteUrl(url, name), false);
    if (!action) return 0;
    action->SetDelete(true);
    action->SetSync(sync);
    return MyStartAction(action, -1) ? 1 : 0;
}

void CContactBroadSoftModel::MyUploadDone(NS_TA::CNetworkFileAction* action) {
    // Everything needed later is copied out first, since the action must not be used once
    // MyDropAction has given up our reference.
    const std::string remote = action->GetFilePathRemote();
    const bool ok = action->IsOperationSucceed();
    const int error = action->GetTaskActionErrorType();
    const bool isDelete = action->IsDelete();
    MyDropAction(action);
    std::string url = remote;
    if (isDelete) {
        url = remote.substr(0, remote.rfind('/'));
        // The next queued DELETE starts whether or not this one succeeded. It starts before the
        // resync check at the end, so that check sees it as still out and waits.
        if (!m_listPendingDelete.empty()) MyDeleteNext(remote);
        auto edit = m_mapPendingEdit.find(remote);
        if (edit != m_mapPendingEdit.end()) {
            // Copied because the erase below destroys the stored entry.
            ContactBroadSoftPersonal entry = edit->second;
            m_mapPendingEdit.erase(edit);
            // Only a DELETE that went through, or found the entry already gone,
            // makes room for the new entry: else the server would hold both.
            if ((ok || error == 404) && !AddPersonal(url, entry, true))
                app_log(kLogModule, kLogWarning, "BroadSoft: edited entry not posted\n");
        }
    }
    // EditPersonal has already removed the old entry locally. If its DELETE fails with 500,
    // nothing is posted and the phone lacks an entry the server still has, so the list is marked
    // for a fresh download.
    if (!ok) m_setResync.insert(url);
    MyResyncWhenIdle(url);
}

void CContactBroadSoftModel::MyResyncWhenIdle(const std::string& url) {
    if (!m_setResync.count(url)) return;
    for (const auto& f : m_mapInFlight) {
        if (f.first->IsRead()) continue;
        const std::string& remote = f.first->GetFilePathRemote();
        // An add is out under the URL itself, a delete under the URL plus a slash and a name.
        // Comparing with the slash keeps "base/Personal2" from counting as a change of
        // "base/Personal". The last of these uploads to end gets past this loop.
        if (remote == url || remote.compare(0, url.size() + 1, url + "/") == 0) return;
    }
    m_setResync.erase(url);
    ListItemData* list = MyFindItemData(url);
    if (!list || !IsNetworkConnected() || list->m_nStatus == LIST_DOWNLOADING) return;
    // The server refused a change: its list is the one to show.
    m_lock.Lock();
    // The list holds owning pointers and Reset only clears the container, so the entries are freed
    // first. Raising the generation under the same lock stops the search helper from using its
    // pointers to them.
    for (ContactBroadSoftItemBase* item : list->m_listData) delete item;
    list->Reset();
    list->m_nStatus = LIST_READY;
    MyListsChanged();
    m_lock.Unlock();
    MyExecDownload(url, true, false);
}

}  // namespace NS_DIRECTORY
