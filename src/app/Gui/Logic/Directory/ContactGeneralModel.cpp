/*
 * Keeps the local contacts and groups in memory as two lists that own their entries, and mirrors
 * each list to its own XML file. Loading passes the records through a selection that applies the
 * limits. An edit checks duplicates and limits, changes the list and then marks it dirty, which
 * writes the file and notifies the app in the same call; a failed write arms a timer for another
 * try. While a background reload is in flight, edits that ask Refused() fail, because its result
 * replaces the lists. The blacklist and favourite counters have to be kept in step with the
 * contact list.
 */
#include "ContactGeneralModel.h"

#include <strings.h>

#include <algorithm>
#include <map>
#include <memory>

#include "CommonUnits/common_units_api.h"
#include "CommonUnits/media_api.h"
#include "ContactLocalSaveAction.h"
#include "LocalContactSearch.h"
#include "LocalDirectoryForm.h"
#include "LocalDirectoryLoad.h"
#include "TaskAction/taskaction_api.h"
#include "Talk/talklogic_api.h"
#include "directory_api.h"
#include "gui/calllog.h"
#include "host/host.h"
#include "gui/common_api.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"
#include "rir/rir_timer.h"

namespace {
const int kLogModule = 6;
const int kLogInfo = 6;
const int kLogError = 3;
// One timer serves both files. Each timeout handler checks this id and then writes only if its own
// list is still dirty.
const unsigned kSaveTimer = 0x144EB;
const int kSaveRetryMs = 5000;

// The map is built on first use, so an icon can be registered before any model exists, whatever
// the order of static initialisation.
std::map<int, std::string>& DefaultIcons() {
    static std::map<int, std::string> icons;
    return icons;
}
}  // namespace

void Directory_SetDefaultIcon(EDirectoryDefaultIconType type, const std::string& path) { DefaultIcons()[type] = path; }

// A type that was never registered gives an empty path. find is used so that asking does not add
// an entry, as operator[] would.
std::string Directory_GetDefaultIcon(EDirectoryDefaultIconType type) {
    auto it = DefaultIcons().find(type);
    return it == DefaultIcons().end() ? std::string() : it->second;
}

namespace NS_DIRECTORY {

CContactGeneralModel* CContactGeneralModel::s_pInstance = nullptr;

// Creates and loads the model on the first call, and again on the first call after a release or a
// reset. The reset hook sits behind a function static, so it is added once however often the model
// is recreated, and it returns early if no model exists at that moment.
CContactGeneralModel* CContactGeneralModel::GetInstance() {
    if (!s_pInstance) {
        // A reset of the platform drops the model (recording nothing); the
        // next call loads it again from the root's files.
        static const bool hooked = (host::AddResetHook([] {
                                        if (!s_pInstance) return;
                                        s_pInstance->FreeAll();
                                        delete s_pInstance;
                                        s_pInstance = nullptr;
                                    }),
                                    true);
        (void)hooked;
        // Set before MyInit, so code reached from it finds this instance.
        s_pInstance = new CContactGeneralModel();
        s_pInstance->MyInit();
    }
    return s_pInstance;
}

// The next GetInstance after this builds a new model from the files, so pointers into the old one
// must not be kept.
void CContactGeneralModel::ReleaseInstance() {
    if (!s_pInstance) return;
    s_pInstance->MyFinal();
    delete s_pInstance;
    s_pInstance = nullptr;
}

// Takes the result of a background reload started by ReloadGroupAndItemByHttp. Success or not, a
// reload action is counted down, announced as ended and destroyed here, so edits are allowed again
// once the last one has returned. With serial 5 already taken, a late result with serial 4 changes
// no list but still goes through those closing steps.
void CContactGeneralModel::OnTaskActionCallback(NS_TA::CTaskAction* action) {
    app_log(kLogModule, kLogInfo, "CContactGeneralModel::OnTaskActionCallback begin\n");
    // The cast below is valid only for this request type; other actions are left to whoever owns
    // them.
    if (!action || action->GetRequestType() != 10) return;
    auto* reload = static_cast<CContactLocalSaveAction*>(action);
    // A result older than one already taken would bring back older files.
    if (reload->IsOperationSucceed() && reload->IsRead() && reload->GetSerial() > m_nAppliedSerial) {
        m_nAppliedSerial = reload->GetSerial();
        // Groups go in before contacts, because SetContacts tests each contact's group against the
        // group list as it stands at that moment.
        if (reload->IsGroupDirty()) {
            MyClearGroupList();
            MyLoadGroupFromTaskAction(reload);
        }
        if (reload->IsItemDirty()) {
            MyClearContactList();
            MyLoadContactFromTaskAction(reload);
        }
        RirMsgHandler_NotifyApp(false, DIRECTORY_LOCAL_CHANGED, 0, 0);
    }
    if (m_nReloadsInFlight > 0) --m_nReloadsInFlight;
    // Several reloads can overlap, so the flag that blocks edits falls only when none is left in
    // flight.
    m_bReloading = m_nReloadsInFlight > 0;
    RirMsgHandler_NotifyApp(false, DIRECTORY_LOCAL_RELOAD, 0, 2);
    Directory_DestroyLocalSaveAction(reload);
}

// The swap leaves the old limit in n, so the caller gets back the previous value: with 50 set,
// passing 80 returns 50. Entries already held are not trimmed when the limit goes down. The two
// setters below work the same way.
int CContactGeneralModel::SetMaxGroupCount(int n) {
    std::swap(n, m_nMaxGroupCount);
    return n;
}
int CContactGeneralModel::SetMaxContactCount(int n) {
    std::swap(n, m_nMaxContactCount);
    return n;
}
int CContactGeneralModel::SetMaxBlackCount(int n) {
    std::swap(n, m_nMaxBlackCount);
    return n;
}

// Helpers are created only where missing, so a second call does not leak them. The result is false
// if either file did not load completely, yet the model stays usable with what it has.
bool CContactGeneralModel::MyInit() {
    if (!m_pMenuList) m_pMenuList = new std::list<MenuItemData*>();
    if (!m_pSearchHelper) m_pSearchHelper = new CContactGeneralSearchHelper();
    if (!m_pSearchAction) m_pSearchAction = TaskAction_CreateLocalContactSearchAction();
    if (!m_pIdGenerator) m_pIdGenerator = new CRIdGenerator();
    // The limits must be set before the loads, which pass them to the selection of groups and
    // contacts.
    m_nMaxGroupCount = 50;
    m_nMaxContactCount = 1000;
    m_nMaxBlackCount = 30;
    // The contact load asks which group ids exist, so the groups have to be in the list first.
    // Both loads run even if the first one fails.
    const bool groups = MyLoadGroupFromXmlFile("contact_group_list.xml");
    const bool contacts = MyLoadContactFromXmlFile("contact_list.xml");
    return groups && contacts;
}

// Each pointer is nulled after it is freed, so running this twice is harmless for the deleted ones
// and later code can test for a missing generator.
void CContactGeneralModel::FreeHelpers() {
    delete m_pIdGenerator;
    m_pIdGenerator = nullptr;
    delete m_pSearchHelper;
    m_pSearchHelper = nullptr;
    TaskAction_DestroyLocalContactSearchAction(m_pSearchAction);
    m_pSearchAction = nullptr;
    m_snapshot.reset();
}

// The silent way out used by the reset hook: it frees the lists, menu and helpers without telling
// the call log, unlike MyFinal, which goes through the clear methods. The counters are not reset,
// as the hook deletes the model straight after.
void CContactGeneralModel::FreeAll() {
    for (ItemData* item : m_listContact) delete item;
    ++m_nGeneration;
    m_listContact.clear();
    for (GroupData* group : m_listGroup) delete group;
    m_listGroup.clear();
    if (m_pMenuList)
        for (MenuItemData* item : *m_pMenuList) delete item;
    delete m_pMenuList;
    m_pMenuList = nullptr;
    FreeHelpers();
}

// The retry timer is stopped before the lists are emptied; a late timeout with the dirty flag
// still set would otherwise write an empty list over the file.
bool CContactGeneralModel::MyFinal() {
    FreeHelpers();
    timerKillThreadTimer(kSaveTimer);
    const bool contacts = MyClearContactList();
    const bool groups = MyClearGroupList();
    const bool menu = MyClearMenuList();
    return contacts && groups && menu;
}

// Frees the contacts and zeroes both counters, so a caller that refills the list has to set the
// counters after this call and not before. The call log's contact names are reset too, since the
// contacts behind them are gone.
bool CContactGeneralModel::MyClearContactList() {
    for (ItemData* item : m_listContact) delete item;
    ++m_nGeneration;
    m_listContact.clear();
    CallLog_ResetLogContactName();
    m_nBlackCount = 0;
    m_nFavorateCount = 0;
    return true;
}

bool CContactGeneralModel::MyClearGroupList() {
    for (GroupData* group : m_listGroup) delete group;
    ++m_nGeneration;
    m_listGroup.clear();
    return true;
}

// Deletes the list object as well as its items, so a pointer handed out by MyGenLocalMenuList is
// dead afterwards. Returns false when there was no list.
bool CContactGeneralModel::MyClearMenuList() {
    if (!m_pMenuList) return false;
    for (MenuItemData* item : *m_pMenuList) delete item;
    delete m_pMenuList;
    m_pMenuList = nullptr;
    return true;
}

bool CContactGeneralModel::MyLoadGroupFromXmlFile(const std::string& file) { return LoadGroups(file, false); }

// Writes the built-in groups to the given path and leaves the list in memory alone; LoadGroups
// fills that itself.
bool CContactGeneralModel::CreateContactGroupList(const std::string& path) {
    std::vector<LocalGroupData> defaults;
    for (const LocalGroupData& g : DefaultGroups()) defaults.push_back(ToFileForm(g));
    return m_store.Write(path, RenderGroupFile(defaults));
}

// Replaces the whole group list and restarts the id generator from the highest id in use. The
// floor of 1 keeps the built-in ids 0 and 1 covered: a highest id of 0 starts it at 1, while 7
// stays 7.
void CContactGeneralModel::SetGroups(const std::vector<LocalGroupData>& groups, int highestId) {
    MyClearGroupList();
    for (const LocalGroupData& g : groups) m_listGroup.push_back(new GroupData(g));
    if (m_pIdGenerator) m_pIdGenerator->SetBegin(std::max(highestId, 1));
}

// Loads groups in one of three ways. A missing file is created from the defaults, a readable one
// is parsed and selected, and an unreadable one either leaves the current groups alone
// (keepOnFailure) or falls back to what the selection makes of an empty list. Only the first case,
// and a read where every group was taken, return true.
bool CContactGeneralModel::LoadGroups(const std::string& file, bool keepOnFailure) {
    const std::string path = DataPath(file);
    std::vector<LocalGroupData> groups;
    if (!RIR_MiscHelper::pathFileExist(path.c_str())) {
        // The defaults hold in memory even when their file cannot be written.
        CreateContactGroupList(path);
        GroupTake take = TakeGroups(DefaultGroups(), m_nMaxGroupCount, groups);
        SetGroups(groups, take.highestId);
        return true;
    }
    std::string text;
    std::vector<LocalGroupData> records;
    bool result = true;
    // The order matters: parsing runs only on text that was really read.
    if (!m_store.Read(path, text) || !ParseGroupFile(text.data(), text.size(), records)) {
        app_log(kLogModule, kLogError, "Local directory: %s has no group list\n", path.c_str());
        m_store.NoteUnreadable(path);
        if (keepOnFailure) return false;
        // Only the built-in groups, so the blacklist and the menu stay
        // right; the file is kept until a real change.
        records.clear();
        result = false;
    }
    // File form is turned into model form before the selection, so the groups chosen below are
    // already what memory holds.
    for (LocalGroupData& r : records) ToModelForm(r);
    GroupTake take = TakeGroups(records, m_nMaxGroupCount, groups);
    if (take.lastError) CommonUnits_SetErrorId(take.lastError);
    SetGroups(groups, take.highestId);
    result = result && take.all;
    // A list the selection changed is written back only after a full success. After a failed or
    // partial load, writing would replace the file with less than it contains.
    if (result && take.changed) MySetGroupDirty(true);
    return result;
}

// Returns a test that carries its own sorted copy of the ids. It therefore stays valid if the
// group list changes, but does not see that change; make a new one after loading groups. The id
// -1, which means no group, is always refused.
std::function<bool(int)> CContactGeneralModel::GroupExists() const {
    std::vector<int> ids;
    for (const GroupData* g : m_listGroup) ids.push_back(g->m_nGroupId);
    std::sort(ids.begin(), ids.end());
    return [ids = std::move(ids)](int id) { return id != -1 && std::binary_search(ids.begin(), ids.end(), id); };
}

// Replaces all contacts with the selection from the given records. The selection is finished
// before the old list is cleared, and the return value tells whether every record was taken.
bool CContactGeneralModel::SetContacts(std::vector<LocalItemData>& records, bool tellCallLog) {
    std::vector<LocalItemData> kept;
    ContactTake take = TakeContacts(records, GroupExists(), m_nMaxContactCount, m_nMaxBlackCount, kept);
    if (take.lastError) CommonUnits_SetErrorId(take.lastError);
    // Paths and keypad keys only for what is kept: the take reads neither.
    ToModelForm(kept);
    MyClearContactList();
    std::list<SuperSearchItemData> names;
    for (LocalItemData& c : kept) {
        m_listContact.push_back(new ItemData(std::move(c)));
        const ItemData& taken = *m_listContact.back();
        if (!tellCallLog) continue;
        // The call log gets one entry per number that is filled in: a contact with a mobile and an
        // office number but no other number adds two entries with the same name.
        for (const std::string* n : {&taken.m_strMobileNumber, &taken.m_strOfficeNumber, &taken.m_strOtherNumber}) {
            if (n->empty()) continue;
            SuperSearchItemData d;
            d.m_strDisplayName = taken.m_strDisplayName;
            d.m_strNumber = *n;
            names.push_back(d);
        }
    }
    // Set after MyClearContactList, which zeroed them.
    m_nBlackCount = take.blackCount;
    m_nFavorateCount = take.favoriteCount;
    // All names are handed over in one call once the list is complete, rather than one call per
    // contact.
    if (tellCallLog) NS_CALLLOG::CCallLogModel::GetInstance()->UpdateDispName(names);
    return take.all;
}

// Reads the contact file into the list. The old contacts are cleared only after the text was read
// and parsed to the end, so a missing or damaged file returns false and leaves the list as it was.
bool CContactGeneralModel::MyLoadContactFromXmlFile(const std::string& file) {
    const std::string path = DataPath(file);
    std::string text;
    if (!m_store.Read(path, text)) return false;
    // Each contact is chosen as it is read and, when taken, copied once
    // straight into its record while it is fresh in the cache; the records
    // are listed in sorted order after the last one.
    ContactChooser chooser(GroupExists(), m_nMaxContactCount, m_nMaxBlackCount);
    PathResolver rings(PHFILE_RING), photos(PHFILE_CONTACT_IMAGE);
    std::vector<std::unique_ptr<ItemData>> items;
    LocalContactViews contacts;
    if (!contacts.Parse(text, [&](LocalItemView& v) {
            // items.size() is the index the record will have if it is taken, which lets the
            // chooser refer to it later. Nothing may be added to items except on a yes, or those
            // indexes would no longer match.
            if (chooser.Offer(v.m_strDisplayName, v.m_nGroupId, v.m_bFavorite, items.size()))
                items.push_back(ToModelForm(v, rings, photos));
        })) {
        app_log(kLogModule, kLogError, "Local directory: %s has no contact list\n", path.c_str());
        m_store.NoteUnreadable(path);
        return false;
    }
    std::vector<size_t> order;
    const ContactTake take = chooser.Finish(order);
    if (take.lastError) CommonUnits_SetErrorId(take.lastError);
    MyClearContactList();
    // Finish gives indexes into items in list order. If Bob was read as 0 and Ann as 1, the order
    // is 1, 0 and the list becomes Ann, Bob. Records that the order leaves out are freed with
    // items.
    for (size_t at : order) {
        m_listContact.push_back(items[at].get());
        // Released only after the list holds the pointer, so if push_back throws, the record still
        // has an owner.
        items[at].release();
    }
    m_nBlackCount = take.blackCount;
    m_nFavorateCount = take.favoriteCount;
    return take.all;
}

bool CContactGeneralModel::ReloadContactXml() {
    // The search keys are reset here once the local search exists.
    return MyLoadContactFromXmlFile("contact_list.xml");
}

// Unlike the first load, a reload that finds the file unreadable keeps the groups already in
// memory.
bool CContactGeneralModel::ReloadGroupXml() { return LoadGroups("contact_group_list.xml", true); }

// Starts a background read of both files, with OnTaskActionCallback taking the result. From a
// successful start until that callback, edits are refused.
bool CContactGeneralModel::ReloadGroupAndItemByHttp() {
    CContactLocalSaveAction* action = Directory_CreateLocalSaveAction();
    if (!action) return false;
    action->SetSync(false);
    action->SetRead(true);
    action->SetCallback(this);
    action->SetGroupDirty(true);
    action->SetGroupFilePath(DataPath("contact_group_list.xml"));
    action->SetItemDirty(true);
    action->SetItemFilePath(DataPath("contact_list.xml"));
    // The serial is only proposed here and is counted after the start succeeded, so a failed start
    // uses none up.
    action->SetSerial(m_nReloadSerial + 1);
    if (!TaskAction_ExecAction(action)) {
        // An action that did not start will not reach the callback, so it has to be destroyed
        // here. Once started, the callback destroys it.
        Directory_DestroyLocalSaveAction(action);
        return false;
    }
    ++m_nReloadSerial;
    ++m_nReloadsInFlight;
    m_bReloading = true;
    RirMsgHandler_NotifyApp(false, DIRECTORY_LOCAL_RELOAD, 0, 1);
    return true;
}

// Works on a copy of the action's groups, because the conversion to model form changes the records
// in place. The caller has cleared the list already, and SetGroups clearing it again does no harm.
bool CContactGeneralModel::MyLoadGroupFromTaskAction(CContactLocalSaveAction* action) {
    if (!action) return false;
    std::vector<LocalGroupData> records(action->GetGroupList().begin(), action->GetGroupList().end());
    for (LocalGroupData& r : records) ToModelForm(r);
    std::vector<LocalGroupData> groups;
    GroupTake take = TakeGroups(records, m_nMaxGroupCount, groups);
    SetGroups(groups, take.highestId);
    return true;
}

bool CContactGeneralModel::MyLoadContactFromTaskAction(CContactLocalSaveAction* action) {
    if (!action) return false;
    std::vector<LocalItemData> records(action->GetItemList().begin(), action->GetItemList().end());
    // Passing true hands the new names to the call log, whose contact names were reset when the
    // old list was cleared.
    SetContacts(records, true);
    return true;
}

// Compares without regard to ASCII case, the same way the insert rejects duplicates, so at most
// one inserted contact can match. The pointer belongs to the list and dies with the entry. An
// empty name finds nothing.
CContactGeneralModel::ItemData* CContactGeneralModel::MyFindContact(const std::string& name) {
    if (name.empty()) return nullptr;
    for (ItemData* c : m_listContact)
        if (strcasecmp(c->m_strDisplayName.c_str(), name.c_str()) == 0) return c;
    return nullptr;
}

// Numbers are compared as plain text in all three fields, so 5551234 does not find 555-1234. If
// several contacts share a number, the first in list order wins. An empty number is refused, as it
// would match any contact with an unused field.
CContactGeneralModel::ItemData* CContactGeneralModel::MyFindContactByNumber(const std::string& number,
                                                                            const std::string& /*server*/) {
    if (number.empty()) return nullptr;
    for (ItemData* c : m_listContact)
        if (c->m_strMobileNumber == number || c->m_strOfficeNumber == number || c->m_strOtherNumber == number)
            return c;
    return nullptr;
}

// Callers use -1 for no group, so it is turned away before the search.
CContactGeneralModel::GroupData* CContactGeneralModel::MyFindGroupById(int id) {
    if (id == -1) return nullptr;
    for (GroupData* g : m_listGroup)
        if (g->m_nGroupId == id) return g;
    return nullptr;
}

// This match is exact, while MyInsertGroup ignores case when it looks for clashes: with Friends in
// the list, friends is not found here, yet cannot be added either.
CContactGeneralModel::GroupData* CContactGeneralModel::MyFindGroupByDisplayName(const std::string& name) {
    if (name.empty()) return nullptr;
    for (GroupData* g : m_listGroup)
        if (g->m_strDisplayName == name) return g;
    return nullptr;
}

CContactGeneralModel::GroupData* CContactGeneralModel::MyFindGDataByIndex(int index) {
    if (index < 0 || index >= (int)m_listGroup.size()) return nullptr;
    auto it = m_listGroup.begin();
    std::advance(it, index);
    return *it;
}

// Gives an empty name for an unknown id. MyID2CGID relies on this to recognise a contact without a
// listed group.
std::string CContactGeneralModel::MyGId2Name(int id) {
    GroupData* g = MyFindGroupById(id);
    return g ? g->m_strDisplayName : std::string();
}

// Copies a stored contact into the form callers see, with the group's name in place of its id. It
// fails before writing anything if the group has no name to show.
bool CContactGeneralModel::MyID2CGID(ContactGeneralItemData* out, const ItemData& in) {
    if (!out) return false;
    const std::string group = MyGId2Name(in.m_nGroupId);
    if (group.empty()) return false;
    out->m_strDisplayName = in.m_strDisplayName;
    out->m_strGroupName = group;
    out->m_strOfficeNumber = in.m_strOfficeNumber;
    out->m_strMobileNumber = in.m_strMobileNumber;
    out->m_strOtherNumber = in.m_strOtherNumber;
    // A ring whose file is gone is shown as none and a missing photo as the default image; the
    // stored record keeps its own paths.
    out->m_strRing = CommonUnits_IsRingExist(in.m_strRing) ? in.m_strRing : std::string();
    out->m_strPhoto =
        CommonUnits_IsContactImageExist(in.m_strPhoto) ? in.m_strPhoto : CommonUnits_GetDefaultContactImage();
    out->m_nLine = in.m_nLine;
    out->m_nSelectedPhoto = in.m_nSelectedPhoto;
    return true;
}

// Fills a record from caller data, but neither checks that the group exists nor sets
// m_strNameIndex. Callers look the group up first and compute the key afterwards.
bool CContactGeneralModel::MyCGID2ID(ItemData* out, int groupId, const ContactGeneralItemData& in, bool favourite) {
    if (!out || groupId == -1) {
        CommonUnits_SetErrorId(-100);
        return false;
    }
    out->m_strDisplayName = in.m_strDisplayName;
    out->m_strOfficeNumber = in.m_strOfficeNumber;
    out->m_strMobileNumber = in.m_strMobileNumber;
    out->m_strOtherNumber = in.m_strOtherNumber;
    out->m_strRing = in.m_strRing;
    out->m_strPhoto = in.m_strPhoto;
    out->m_nLine = in.m_nLine;
    out->m_nSelectedPhoto = in.m_nSelectedPhoto;
    out->m_nGroupId = groupId;
    out->m_bFavorite = favourite;
    return true;
}

bool CContactGeneralModel::MyCGD2GD(GroupData* out, int id, const ContactGroupData& in) {
    if (!out) {
        CommonUnits_SetErrorId(-100);
        return false;
    }
    if (id < 0) {
        CommonUnits_SetErrorId(-3);
        return false;
    }
    out->m_nGroupId = id;
    out->m_strDisplayName = in.m_strDisplayName;
    out->m_strRing = in.m_strRing;
    // Whether a group is read-only follows from its id alone, so callers cannot set it through
    // their data.
    out->m_bReadOnly = MyIsGroupReadOnly(id);
    return true;
}

bool CContactGeneralModel::MyGD2CGD(ContactGroupData* out, const GroupData& in) {
    if (!out) return false;
    out->m_strDisplayName = in.m_strDisplayName;
    out->m_strRing = CommonUnits_IsRingExist(in.m_strRing) ? in.m_strRing : std::string();
    return true;
}

bool CContactGeneralModel::IsContactExist(const std::string& name) { return MyFindContact(name) != nullptr; }

// Returns -1 for an unknown name. Local2Black, Black2Local and UpdateContactData build on that
// value.
int CContactGeneralModel::GetContactGroupId(const std::string& name) {
    ItemData* c = MyFindContact(name);
    return c ? c->m_nGroupId : -1;
}

bool CContactGeneralModel::GetContactData(ContactGeneralItemData* out, const std::string& name) {
    ItemData* c = MyFindContact(name);
    return c && MyID2CGID(out, *c);
}

bool CContactGeneralModel::GetContactDataByNumber(ContactGeneralItemData* out, const char* number) {
    if (!out || !number) return false;
    ItemData* c = MyFindContactByNumber(number, std::string());
    return c && MyID2CGID(out, *c);
}

std::string CContactGeneralModel::GetContactNameByPhoneNumber(const char* number) {
    if (!number) return std::string();
    ItemData* c = MyFindContactByNumber(number, std::string());
    return c ? c->m_strDisplayName : std::string();
}

// The contact's own ring wins if its file exists; otherwise the ring of its group is returned as
// stored. The result is empty when no contact has the number or its group is not listed.
std::string CContactGeneralModel::GetContactRingByNumber(const char* number, const char* server) {
    std::string result;
    ItemData* c = number ? MyFindContactByNumber(number, server ? server : "") : nullptr;
    if (c) {
        app_log(kLogModule, kLogInfo, "pItemData->m_strRing = %s\n", c->m_strRing.c_str());
        GroupData* g = nullptr;
        if (!c->m_strRing.empty() && RIR_MiscHelper::pathFileExist(c->m_strRing.c_str())) {
            result = c->m_strRing;
            app_log(kLogModule, kLogInfo, "The ring path in contact is: %s\n", result.c_str());
        } else if ((g = MyFindGroupById(c->m_nGroupId)) != nullptr) {
            result = g->m_strRing;
            app_log(kLogModule, kLogInfo, "The ring path in group is: %s\n", result.c_str());
        }
    }
    app_log(kLogModule, kLogInfo, "After locate ring, the path is: %s\n", result.c_str());
    return result;
}

std::string CContactGeneralModel::GetContactImageByNumber(const char* number, const char* server) {
    ItemData* c = number ? MyFindContactByNumber(number, server ? server : "") : nullptr;
    return c ? c->m_strPhoto : std::string();
}

// Searches the whole list instead of using MyFindContactByNumber, which stops at the first contact
// with the number. If an ordinary contact and a blacklisted one share it, the number still counts
// as blacklisted.
bool CContactGeneralModel::IsBlackContactNumber(const char* number) {
    if (!number) return false;
    const std::string n(number);
    for (const ItemData* c : m_listContact)
        if (c->m_nGroupId == 1 && (c->m_strMobileNumber == n || c->m_strOfficeNumber == n || c->m_strOtherNumber == n))
            return true;
    return false;
}

std::string CContactGeneralModel::GetGroupRingByContact(const std::string& name) {
    ItemData* c = MyFindContact(name);
    return c ? MyGId2Name(c->m_nGroupId) : std::string();
}

bool CContactGeneralModel::IsGroupExist(const std::string& name) { return MyFindGroupByDisplayName(name) != nullptr; }

int CContactGeneralModel::MyGName2Id(const std::string& name) {
    GroupData* g = MyFindGroupByDisplayName(name);
    return g ? g->m_nGroupId : -1;
}

bool CContactGeneralModel::GetGroupDataById(ContactGroupData* out, int id) {
    if (!out || id < 0) return false;
    GroupData* g = MyFindGroupById(id);
    return g && MyGD2CGD(out, *g);
}

std::string CContactGeneralModel::GetGroupNameByIndex(int index) {
    GroupData* g = MyFindGDataByIndex(index);
    return g ? g->m_strDisplayName : std::string();
}

int CContactGeneralModel::MyGetContactCountByGroupId(int id) {
    if (id == 0) return (int)m_listContact.size();
    int n = 0;
    for (const ItemData* c : m_listContact)
        if (c->m_nGroupId == id) ++n;
    return n;
}

namespace {
// One page of a list: the eligible elements at running positions [from, to)
// are handed to add. The walk stops at to unless wholeWalk (to count them
// all); the count of eligible elements passed is returned, -1 when the window
// does not fit base.
template <class Source, class Page, class Eligible, class Add>
int WalkPage(const Source& source, const Page& out, int base, bool wholeWalk, Eligible eligible, Add add) {
    int from = 0, to = 0;
    // Turns the page's start and size into a window within base. If that fails, nothing is added
    // and the callers return false.
    if (!CommonAPI_GetFromAndToIndex(&from, &to, out.m_nIndexFrom, out.m_nCountToGet, base)) return -1;
    int pos = 0;
    for (const auto* e : source) {
        // For a window of [2, 4), eligible elements 0 and 1 are only counted, 2 and 3 are added,
        // and the walk ends at the next element. Without wholeWalk the result can thus be short of
        // the full count, so callers take the total from elsewhere.
        if (!wholeWalk && pos >= to) break;
        if (!eligible(*e)) continue;
        if (pos >= from && pos < to) add(*e);
        ++pos;
    }
    return pos;
}
}  // namespace

bool CContactGeneralModel::GetGroupList(ContactGroupListData* out, bool withBlacklist) {
    if (!out) return false;
    const int size = (int)m_listGroup.size();
    const int n = WalkPage(
        m_listGroup, *out, size, false, [&](const GroupData& g) { return withBlacklist || g.m_nGroupId != 1; },
        [&](const GroupData& g) {
            ContactGroupData d;
            MyGD2CGD(&d, g);
            out->m_list.push_back(d);
        });
    if (n < 0) return false;
    // Computed from the list size because the walk may stop early. Leaving out the blacklist takes
    // off exactly one, which relies on one group with id 1 being in the list.
    out->m_nTotalCount = size - (withBlacklist ? 0 : 1);
    return true;
}

bool CContactGeneralModel::GetGroupSimpleList(ContactGroupSimpleListData* out) {
    if (!out) return false;
    const int size = (int)m_listGroup.size();
    const int n = WalkPage(
        m_listGroup, *out, size, false, [](const GroupData& g) { return g.m_nGroupId != 1; },
        [&](const GroupData& g) {
            ContactGroupSimpleData d;
            d.m_strDisplayName = g.m_strDisplayName;
            d.m_nGroupId = g.m_nGroupId;
            out->m_list.push_back(d);
        });
    if (n < 0) return false;
    out->m_nTotalCount = size - 1;
    return true;
}

// Pages through one group's contacts. Group 0 stands for all contacts outside the blacklist, not
// just those whose own group id is 0.
bool CContactGeneralModel::GetContactListById(ContactGeneralItemListData* out, int groupId) {
    if (!out || groupId < 0 || !MyFindGroupById(groupId)) return false;
    const std::string icon = Directory_GetDefaultIcon(DDIT_CONTACT_LIST);
    // The whole list is walked even after the page is full, because the number of matching
    // contacts is known only at the end and becomes the total.
    const int n = WalkPage(
        m_listContact, *out, (int)m_listContact.size(), true,
        [&](const ItemData& c) { return groupId == 0 ? c.m_nGroupId != 1 : c.m_nGroupId == groupId; },
        [&](const ItemData& c) {
            ContactGeneralItemData d;
            if (!MyID2CGID(&d, c)) return;  // skipped, still counted
            // The list shows one common icon, replacing the contact's own photo that MyID2CGID has
            // just filled in.
            d.m_strPhoto = icon;
            out->m_list.push_back(d);
        });
    if (n < 0) return false;
    out->m_nTotalCount = n;
    return true;
}

bool CContactGeneralModel::GetContactList(ContactGeneralItemListData* out, const std::string& groupName) {
    if (!out || groupName.empty()) return false;
    const int id = MyGName2Id(groupName);
    return id >= 0 && GetContactListById(out, id);
}

bool CContactGeneralModel::GetContactListByClickAction(ContactGeneralItemListData* out,
                                                       const std::string& clickAction) {
    if (!out || clickAction.empty()) return false;
    // The pattern fits the names MyGenLocalMenuList builds, such as local_contact_5 for group 5.
    // The value -1 means no id was found.
    const int id = CommonAPI_ParseIdByClickAction(clickAction, "local_contact_x");
    return id != -1 && GetContactListById(out, id);
}

bool CContactGeneralModel::GetFavorateList(ContactGeneralItemListData* out) {
    if (!out) return false;
    const int n = WalkPage(
        m_listContact, *out, (int)m_listContact.size(), false, [](const ItemData& c) { return c.m_bFavorite; },
        [&](const ItemData& c) {
            ContactGeneralItemData d;
            if (MyID2CGID(&d, c)) out->m_list.push_back(d);
        });
    if (n < 0) return false;
    // The page walk may stop early, so the total comes from the counter. This is why each change
    // of a favourite flag must adjust m_nFavorateCount.
    out->m_nTotalCount = m_nFavorateCount;
    return true;
}

// Rebuilds the menu from the current groups, leaving out the blacklist. The model keeps ownership,
// and the next call frees these items, so callers must not delete them or hold on to them. Group 5
// gets the action OpenSubPage(local_contact_5).
std::list<MenuItemData*>* CContactGeneralModel::MyGenLocalMenuList() {
    if (!m_pMenuList) m_pMenuList = new std::list<MenuItemData*>();
    for (MenuItemData* item : *m_pMenuList) delete item;
    m_pMenuList->clear();
    for (const GroupData* g : m_listGroup) {
        if (g->m_nGroupId == 1) continue;
        MenuItemData* item = new MenuItemData();
        item->m_strIdName = "local_contact_" + std::to_string(g->m_nGroupId);
        item->m_strDisplayName = g->m_strDisplayName;
        item->m_strClickAction = "OpenSubPage(" + item->m_strIdName + ")";
        m_pMenuList->push_back(item);
    }
    return m_pMenuList;
}

int CContactGeneralModel::CallOut(const std::string& number, const std::string& name, int account) {
    return talkLogic_CallOut(number, name, account, nullptr);
}

// Tells the call log which name goes with up to three numbers. An empty name is what DropContact
// passes when the contact behind the numbers goes away.
void CContactGeneralModel::TellCallLog(const std::string& n1, const std::string& n2, const std::string& n3,
                                       const std::string& name) {
    CallLogUpdateData d;
    d.m_strNumber1 = n1;
    d.m_strNumber2 = n2;
    d.m_strNumber3 = n3;
    d.m_strDisplayName = name;
    CallLog_UpdateLog(d);
}

// Written and announced on every call, not only when the flag changes: after
// a failed write a later change must still reach the file.
void CContactGeneralModel::MySetContactDirty(bool dirty) {
    // The flag must be set before the save, since SaveContactToXml returns at once when it is
    // clear. With false, only the flag changes: nothing is written or announced.
    m_bContactDirty = dirty;
    if (!dirty) return;
    ++m_nGeneration;
    SaveContactToXml();
    // Sent even if the write failed, because the list in memory has changed either way.
    RirMsgHandler_NotifyApp(false, DIRECTORY_LOCAL_CHANGED, 0, 0);
}

void CContactGeneralModel::MySetGroupDirty(bool dirty) {
    m_bGroupDirty = dirty;
    if (!dirty) return;
    ++m_nGeneration;
    SaveGroupToXml();
    RirMsgHandler_NotifyApp(false, DIRECTORY_LOCAL_CHANGED, 0, 0);
}

// A failure of either file arms the shared retry timer. It is stopped only when both lists are
// clean, so saving the groups does not cancel a retry the contacts still need.
void CContactGeneralModel::SaveDone(bool ok) {
    if (!ok)
        timerSetThreadTimer(kSaveTimer, kSaveRetryMs);
    else if (!m_bContactDirty && !m_bGroupDirty)
        timerKillThreadTimer(kSaveTimer);
}

// Writes the whole list in file form. The dirty flag is cleared only after a successful write, so
// the retry finds it still set; when it is clear there is nothing to do and the result is true.
bool CContactGeneralModel::SaveContactToXml() {
    if (!m_bContactDirty) return true;
    std::vector<LocalItemData> out;
    out.reserve(m_listContact.size());
    for (const ItemData* c : m_listContact) out.push_back(ToFileForm(*c));
    const bool ok = m_store.Write(DataPath("contact_list.xml"), RenderContactFile(out));
    if (ok) {
        m_bContactDirty = false;
        SetContactUpdateMark(1);
    }
    SaveDone(ok);
    return ok;
}

bool CContactGeneralModel::SaveGroupToXml() {
    if (!m_bGroupDirty) return true;
    std::vector<LocalGroupData> out;
    for (const GroupData* g : m_listGroup) out.push_back(ToFileForm(*g));
    const bool ok = m_store.Write(DataPath("contact_group_list.xml"), RenderGroupFile(out));
    if (ok) {
        m_bGroupDirty = false;
        SetContactUpdateMark(2);
    }
    SaveDone(ok);
    return ok;
}

// Shares its timer id with OnTimeoutSaveGroup. If only the groups are unsaved, this returns true
// without writing.
bool CContactGeneralModel::OnTimeoutSaveContact(unsigned int timerId) {
    return timerId == kSaveTimer && SaveContactToXml();
}

bool CContactGeneralModel::OnTimeoutSaveGroup(unsigned int timerId) {
    return timerId == kSaveTimer && SaveGroupToXml();
}

// Inserts a copy of the record at its sorted place, or returns -1 with an error id: -7 for a full
// contact list, -8 for a full blacklist, -2 for a name already present in any group. The caller
// must have made sure that the group exists. With save false the change stays in memory.
int CContactGeneralModel::MyInsertContactNoCheckGroup(const ItemData& record, bool save) {
    const bool black = record.m_nGroupId == 1;
    if (!black && GetCurrentContactCount() >= GetMaxContactCount()) {
        CommonUnits_SetErrorId(-7);
        return -1;
    }
    if (black && GetMaxBlackCount() <= GetCurrentBlackCount()) {
        CommonUnits_SetErrorId(-8);
        return -1;
    }
    int position = 0;
    auto at = m_listContact.begin();
    for (; at != m_listContact.end(); ++at) {
        if ((*at)->m_nGroupId == record.m_nGroupId || record.m_nGroupId == 0) ++position;
        const int c = strcasecmp((*at)->m_strDisplayName.c_str(), record.m_strDisplayName.c_str());
        if (c == 0) {
            CommonUnits_SetErrorId(-2);
            return -1;
        }
        // Stopping at the first greater name gives the insert position and also ends the duplicate
        // search. Both depend on the list being sorted by strcasecmp; in an unsorted list a
        // duplicate further on would be missed.
        if (c > 0) break;
    }
    ++m_nGeneration;
    m_listContact.insert(at, new ItemData(record));
    TellCallLog(record.m_strOfficeNumber, record.m_strMobileNumber, record.m_strOtherNumber,
                record.m_strDisplayName);
    if (record.m_bFavorite) ++m_nFavorateCount;
    if (black) ++m_nBlackCount;
    if (save) MySetContactDirty(true);
    return position;
}

int CContactGeneralModel::MyInsertContact(const ItemData& record, bool save) {
    ItemData copy = record;
    // A contact whose group is not listed goes to group 0 instead of being refused.
    if (!MyFindGroupById(copy.m_nGroupId)) copy.m_nGroupId = 0;
    return MyInsertContactNoCheckGroup(copy, save);
}

// Checks the group and the matching limit before building the record. The insert tests the limits
// again, so the checks here only end a hopeless call early.
int CContactGeneralModel::AddContactById(int groupId, const ContactGeneralItemData& data) {
    if (Refused()) return -1;
    if (!MyFindGroupById(groupId)) {
        CommonUnits_SetErrorId(-3);
        return -1;
    }
    if (groupId == 1) {
        if (GetMaxBlackCount() <= GetCurrentBlackCount()) {
            CommonUnits_SetErrorId(-8);
            return -1;
        }
    } else {
        app_log(kLogModule, kLogInfo, "Local contact: current contact count: %d\n", GetCurrentContactCount());
        if (GetMaxContactCount() <= GetCurrentContactCount()) {
            CommonUnits_SetErrorId(-7);
            return -1;
        }
    }
    ItemData record;
    MyCGID2ID(&record, groupId, data, false);
    // The conversion does not set this key, so it has to be computed from the name before the
    // record is stored.
    record.m_strNameIndex = CommonUnits_ToKeyString(record.m_strDisplayName);
    return MyInsertContactNoCheckGroup(record, true);
}

int CContactGeneralModel::AddContact(const ContactGeneralItemData& data) {
    if (Refused()) return -1;
    const int id = MyGName2Id(data.m_strGroupName);
    if (id < 0) {
        CommonUnits_SetErrorId(-4);
        return -1;
    }
    return AddContactById(id, data);
}

bool CContactGeneralModel::RemoveContact(const std::string& name) {
    if (Refused()) return false;
    // Matched exactly, unlike the look-ups by name.
    auto it = std::find_if(m_listContact.begin(), m_listContact.end(),
                           [&](const ItemData* c) { return c->m_strDisplayName == name; });
    if (it == m_listContact.end()) {
        CommonUnits_SetErrorId(-5);
        return false;
    }
    DropContact(it, true);
    MySetContactDirty(true);
    return true;
}

// The one place where a single contact is removed: it adjusts the counters, takes the name off its
// numbers in the call log and frees the record. It returns the next iterator, which lets callers
// remove inside a loop. It does not save, so the caller marks the list dirty once at the end.
std::list<CContactGeneralModel::ItemData*>::iterator CContactGeneralModel::DropContact(
    std::list<ItemData*>::iterator it, bool mobileFirst) {
    ItemData* c = *it;
    if (c->m_nGroupId == 1) --m_nBlackCount;
    if (c->m_bFavorite) --m_nFavorateCount;
    if (mobileFirst)
        TellCallLog(c->m_strMobileNumber, c->m_strOfficeNumber, c->m_strOtherNumber, std::string());
    else
        TellCallLog(c->m_strOfficeNumber, c->m_strMobileNumber, c->m_strOtherNumber, std::string());
    // Everything that reads the contact must come before this line; the erase below only drops the
    // pointer.
    delete c;
    ++m_nGeneration;
    return m_listContact.erase(it);
}

bool CContactGeneralModel::RemoveContactList(std::list<std::string>& names) {
    if (Refused()) return false;
    app_log(kLogModule, kLogInfo, "Local contact: remove from memory!\n");
    // A working copy, so the caller's list stays unchanged. A name is crossed off when found,
    // which ends the walk as soon as none is left.
    std::list<std::string> left = names;
    bool removed = false;
    for (auto it = m_listContact.begin(); it != m_listContact.end() && !left.empty();) {
        auto name = std::find(left.begin(), left.end(), (*it)->m_strDisplayName);
        if (name == left.end()) {
            ++it;
            continue;
        }
        left.erase(name);
        it = DropContact(it, true);
        removed = true;
    }
    app_log(kLogModule, kLogInfo, "Local contact: save to XML begin!\n");
    // One write for the whole batch. Names that match no contact are passed over, and the call
    // still returns true.
    if (removed) MySetContactDirty(true);
    app_log(kLogModule, kLogInfo, "Local contact: save to XML end!\n");
    return true;
}

// Removes in one pass and saves once afterwards, so a large group does not cause a write per
// contact. It returns true even when no contact matched.
bool CContactGeneralModel::RemoveAllContactsByClickAction(const std::string& clickAction) {
    if (Refused()) return false;
    const int id = CommonAPI_ParseIdByClickAction(clickAction, "local_contact_x");
    bool removed = false;
    for (auto it = m_listContact.begin(); it != m_listContact.end();) {
        if (id != 0 && (*it)->m_nGroupId != id) {
            ++it;
            continue;
        }
        it = DropContact(it, false);
        removed = true;
    }
    if (removed) MySetContactDirty(true);
    return true;
}

// Asked first by the edits: a change made during a reload would be lost when the result replaces
// the lists. Sets error -13, so callers only need to return their own failure value.
bool CContactGeneralModel::Refused() {
    if (!m_bReloading) return false;
    CommonUnits_SetErrorId(-13);
    return true;
}

// Changes the group and keeps the blacklist counter right, reading the old group before it is
// overwritten. The list is sorted by name and not by group, so the entry keeps its place and
// iterators stay valid. Saving is left to the caller, which allows many moves with one write.
void CContactGeneralModel::MoveContact(ItemData& c, int groupId) {
    if (c.m_nGroupId == 1) --m_nBlackCount;
    if (groupId == 1) ++m_nBlackCount;
    ++m_nGeneration;
    c.m_nGroupId = groupId;
}

bool CContactGeneralModel::SetContactGroupId(const std::string& name, int groupId) {
    if (Refused()) return false;
    ItemData* c = MyFindContact(name);
    if (!c) {
        CommonUnits_SetErrorId(-5);
        return false;
    }
    if (!MyFindGroupById(groupId)) {
        CommonUnits_SetErrorId(-4);
        return false;
    }
    // Already in that group: false is returned without an error id, and nothing is written.
    if (c->m_nGroupId == groupId) return false;
    MoveContact(*c, groupId);
    MySetContactDirty(true);
    return true;
}

// An unknown name has group -1, passes this test and is refused by SetContactGroupId with -5. In
// Black2Local an unknown name already fails the first test, with -12.
bool CContactGeneralModel::Local2Black(const std::string& name) {
    if (GetContactGroupId(name) == 1) {
        CommonUnits_SetErrorId(-10);
        return false;
    }
    return SetContactGroupId(name, 1);
}

bool CContactGeneralModel::Black2Local(const std::string& name) {
    if (GetContactGroupId(name) != 1) {
        CommonUnits_SetErrorId(-12);
        return false;
    }
    return SetContactGroupId(name, 0);
}

// Moves all contacts of one group to another and writes once, or not at all if the group was
// empty. It does not check that the new id exists.
bool CContactGeneralModel::MyUpdateAllContactGroupId(int oldId, int newId) {
    if (oldId == newId) return true;
    bool moved = false;
    for (ItemData* c : m_listContact)
        if (c->m_nGroupId == oldId) {
            MoveContact(*c, newId);
            moved = true;
        }
    if (moved) MySetContactDirty(true);
    return true;
}

// Sets or clears the favourite flag for the named contacts, matched exactly. A contact already in
// the wanted state is crossed off but not counted: with 3 favourites, adding one existing and one
// new favourite gives 4 and a single write.
bool CContactGeneralModel::SetFavorites(const std::list<std::string>& names, bool favourite, const char* log) {
    if (Refused()) return false;
    app_log(kLogModule, kLogInfo, "%s", log);
    std::list<std::string> left = names;
    bool changed = false;
    for (ItemData* c : m_listContact) {
        if (left.empty()) break;
        auto it = std::find(left.begin(), left.end(), c->m_strDisplayName);
        if (it == left.end()) continue;
        left.erase(it);
        if (c->m_bFavorite == favourite) continue;
        c->m_bFavorite = favourite;
        m_nFavorateCount += favourite ? 1 : -1;
        changed = true;
    }
    app_log(kLogModule, kLogInfo, "Local contact: save XML begin!\n");
    if (changed) MySetContactDirty(true);
    app_log(kLogModule, kLogInfo, "Local contact: save XML end!\n");
    return true;
}

bool CContactGeneralModel::ToFavorateList(std::list<std::string>& names) {
    return SetFavorites(names, true, "Local contact: change contact favorate from memory!\n");
}

bool CContactGeneralModel::RemoveFavorateList(std::list<std::string>& names) {
    return SetFavorites(names, false, "Local contact: remove favorate list from memory!\n");
}

bool CContactGeneralModel::RemoveAllFavorates() {
    if (Refused()) return false;
    bool changed = false;
    for (ItemData* c : m_listContact) {
        // The old flag has to be read before the next line clears it, otherwise no change would be
        // noticed and nothing saved.
        changed = changed || c->m_bFavorite;
        c->m_bFavorite = false;
    }
    m_nFavorateCount = 0;
    if (changed) MySetContactDirty(true);
    return true;
}

int CContactGeneralModel::AddGroup(const ContactGroupData& data) {
    if (Refused()) return -1;
    return MyAddGroup(data, -1);
}

// Adds a group under a new id when id is -1, or under the given one, which must be free.
// UpdateGroupData uses the second form to rename a group and keep its id, so contacts pointing to
// it stay attached.
int CContactGeneralModel::MyAddGroup(const ContactGroupData& data, int id) {
    if (MyFindGroupByDisplayName(data.m_strDisplayName)) {
        CommonUnits_SetErrorId(-1);
        return -1;
    }
    if (GetCurrentGroupCount() >= GetMaxGroupCount()) {
        CommonUnits_SetErrorId(-9);
        return -1;
    }
    if (id == -1) {
        id = m_pIdGenerator ? m_pIdGenerator->GenId() : -1;
        if (id < 0) {
            CommonUnits_SetErrorId(-3);
            return -1;
        }
    } else if (MyFindGroupById(id)) {
        CommonUnits_SetErrorId(-1);
        return -1;
    }
    GroupData record;
    if (!MyCGD2GD(&record, id, data)) return -1;
    return MyInsertGroup(record, true);
}

// Keeps the list in order: group 0 at the front, group 1 at the end, the others sorted by name
// without regard to case. Returns the index where the group landed, or -1.
int CContactGeneralModel::MyInsertGroup(const GroupData& record, bool save) {
    const std::string& name = record.m_strDisplayName;
    if (name.empty() || GetCurrentGroupCount() >= GetMaxGroupCount()) return -1;
    if ((!m_listGroup.empty() && m_listGroup.front()->m_strDisplayName == "All Contacts" && name == "All Contacts") ||
        (m_listGroup.size() >= 2 && m_listGroup.back()->m_strDisplayName == "Blacklist" && name == "Blacklist")) {
        CommonUnits_SetErrorId(-1);
        return -1;
    }
    int position = 0;
    auto at = m_listGroup.begin();
    for (; at != m_listGroup.end(); ++at) {
        if ((*at)->m_nGroupId == 0) {
            ++position;
            continue;
        }
        // Reaching the blacklist ends the search, so a new group is placed before it at the
        // latest. With All Contacts, Friends, Work and Blacklist listed, Home passes the first
        // two, stops at Work and gets index 2.
        if ((*at)->m_nGroupId == 1) break;
        const int c = strcasecmp((*at)->m_strDisplayName.c_str(), name.c_str());
        if (c == 0) {
            CommonUnits_SetErrorId(-1);
            return -1;
        }
        if (c > 0) break;
        ++position;
    }
    GroupData* g = new GroupData(record);
    if (record.m_nGroupId == 0) {
        m_listGroup.push_front(g);
        position = 0;
    } else if (record.m_nGroupId == 1) {
        position = (int)m_listGroup.size();
        m_listGroup.push_back(g);
    } else {
        m_listGroup.insert(at, g);
    }
    if (save) MySetGroupDirty(true);
    return position;
}

}  // namespace NS_DIRECTORY

namespace NS_DIRECTORY {

// Looks up many names in one walk, with exact matches and in list order rather than in the order
// of the names; unknown names are skipped. The pointers are valid only until a contact is removed,
// so callers may move the entries but not drop them.
std::vector<CContactGeneralModel::ItemData*> CContactGeneralModel::MyFindListed(const std::list<std::string>& names) {
    std::list<std::string> left = names;
    std::vector<ItemData*> found;
    for (ItemData* c : m_listContact) {
        if (left.empty()) break;
        auto it = std::find(left.begin(), left.end(), c->m_strDisplayName);
        if (it == left.end()) continue;
        left.erase(it);
        found.push_back(c);
    }
    return found;
}

// Updates a contact in place, or replaces it when the new name differs by more than case, because
// the sort position may change. All checks come before the first change. The error is -5 for an
// unknown contact, -4 for an unknown group and -2 for a name in use.
int CContactGeneralModel::UpdateContactData(const std::string& name, const ContactGeneralItemData& data) {
    if (Refused()) return -1;
    if (name.empty()) {
        CommonUnits_SetErrorId(-100);
        return -1;
    }
    const int oldGroup = GetContactGroupId(name);
    if (oldGroup == -1) {
        CommonUnits_SetErrorId(-5);
        return -1;
    }
    const int newGroup = MyGName2Id(data.m_strGroupName);
    if (newGroup < 0) {
        CommonUnits_SetErrorId(-4);
        return -1;
    }
    const bool renamed = strcasecmp(data.m_strDisplayName.c_str(), name.c_str()) != 0;
    if (renamed && MyFindContact(data.m_strDisplayName)) {
        CommonUnits_SetErrorId(-2);
        return -1;
    }
    int position = 0;
    auto it = m_listContact.begin();
    for (; it != m_listContact.end(); ++it) {
        const bool counts = newGroup == 0 || (*it)->m_nGroupId == newGroup;
        if (strcasecmp((*it)->m_strDisplayName.c_str(), name.c_str()) == 0) {
            if (counts) ++position;
            break;
        }
        if (counts) ++position;
    }
    if (it == m_listContact.end()) return -1;
    // The limits matter only when the contact crosses into or out of the blacklist; a move between
    // two ordinary groups changes neither count.
    if (oldGroup != 1 && newGroup == 1 && GetCurrentBlackCount() >= GetMaxBlackCount()) {
        CommonUnits_SetErrorId(-8);
        return -1;
    }
    if (oldGroup == 1 && newGroup != 1 && GetCurrentContactCount() >= GetMaxContactCount()) {
        CommonUnits_SetErrorId(-7);
        return -1;
    }
    ItemData& c = **it;
    if (renamed) {
        // The new record exists before the old one goes; should the insert
        // still fail, the old contact is put back as it was.
        ItemData record;
        MyCGID2ID(&record, newGroup, data, c.m_bFavorite);
        record.m_strNameIndex = CommonUnits_ToKeyString(record.m_strDisplayName);
        // A full copy, because DropContact frees the record that c refers to. Neither c nor it may
        // be used after that call.
        const ItemData old = c;
        DropContact(it, true);
        // The old contact goes first so that it does not take up a place under the limit. The
        // insert writes the file only on success; on failure the file still holds the old contact,
        // which is why putting it back needs no save.
        const int placed = MyInsertContactNoCheckGroup(record, true);
        if (placed < 0) MyInsertContactNoCheckGroup(old, false);
        return placed;
    }
    bool changed = false;
    auto number = [&](std::string& field, const std::string& value) {
        if (field == value) return;
        // The old number loses its name in the call log before the new one receives it, and field
        // must still hold the old value at that point.
        TellCallLog(field, std::string(), std::string(), std::string());
        TellCallLog(value, std::string(), std::string(), c.m_strDisplayName);
        field = value;
        changed = true;
    };
    number(c.m_strOfficeNumber, data.m_strOfficeNumber);
    number(c.m_strMobileNumber, data.m_strMobileNumber);
    number(c.m_strOtherNumber, data.m_strOtherNumber);
    auto take = [&](auto& field, const auto& value) {
        if (field == value) return;
        field = value;
        changed = true;
    };
    take(c.m_strRing, data.m_strRing);
    take(c.m_strPhoto, data.m_strPhoto);
    take(c.m_nSelectedPhoto, data.m_nSelectedPhoto);
    take(c.m_nLine, data.m_nLine);
    if (c.m_nGroupId != newGroup) {
        MoveContact(c, newGroup);
        changed = true;
    }
    // All field changes share one write, and an update with identical data causes none.
    if (changed) MySetContactDirty(true);
    return position;
}

// Tells whether the whole batch fits, without changing anything. Only contacts crossing the
// blacklist boundary take up room: with a blacklist limit of 30 and 28 in use, moving 3 ordinary
// contacts there gives -8, while names already on the list cost nothing.
int CContactGeneralModel::IsListCanMove(std::list<std::string>& names, const std::string& groupName) {
    if (Refused()) return -1;
    const int target = MyGName2Id(groupName);
    if (target < 0) return -4;
    const int room = target == 1 ? GetMaxBlackCount() - GetCurrentBlackCount()
                                 : GetMaxContactCount() - GetCurrentContactCount();
    int crossing = 0;
    for (const ItemData* c : MyFindListed(names))
        if ((c->m_nGroupId == 1) != (target == 1)) ++crossing;
    if (crossing > room) return target == 1 ? -8 : -7;
    return 0;
}

int CContactGeneralModel::MoveListToGroup(std::list<std::string>& names, const std::string& groupName) {
    if (Refused()) return -1;
    // Checked for the whole batch first, so either all the listed contacts move or none does. The
    // result code is also set as the error id.
    const int r = IsListCanMove(names, groupName);
    if (r != 0) {
        CommonUnits_SetErrorId(r);
        return r;
    }
    const int target = MyGName2Id(groupName);
    app_log(kLogModule, kLogInfo, "Local contact: change contact group from memory!\n");
    bool changed = false;
    for (ItemData* c : MyFindListed(names)) {
        if (c->m_nGroupId == target) continue;
        MoveContact(*c, target);
        changed = true;
    }
    app_log(kLogModule, kLogInfo, "Local contact: save XML begin!\n");
    if (changed) MySetContactDirty(true);
    app_log(kLogModule, kLogInfo, "Local contact: save XML end!\n");
    return 0;
}

int CContactGeneralModel::UpdateGroupData(const std::string& name, const ContactGroupData& data) {
    if (Refused()) return -1;
    if (name.empty()) return -1;
    int index = 0;
    auto it = m_listGroup.begin();
    for (; it != m_listGroup.end() && (*it)->m_strDisplayName != name; ++it) ++index;
    if (it == m_listGroup.end()) return -1;
    GroupData* g = *it;
    // With the name unchanged only the ring can differ, so the group stays where it is and is
    // saved only if the ring really changed.
    if (data.m_strDisplayName == name) {
        if (g->m_strRing != data.m_strRing) {
            g->m_strRing = data.m_strRing;
            MySetGroupDirty(true);
        }
        return index;
    }
    // The new name is checked before the group goes: a clash changes nothing.
    for (const GroupData* other : m_listGroup)
        if (other != g && strcasecmp(other->m_strDisplayName.c_str(), data.m_strDisplayName.c_str()) == 0) {
            CommonUnits_SetErrorId(-1);
            return -1;
        }
    const GroupData old = *g;
    delete g;
    m_listGroup.erase(it);
    // The old group must be gone by now, as MyAddGroup refuses an id already in use and counts
    // towards the group limit. Reusing the id keeps the contacts in the renamed group.
    const int placed = MyAddGroup(data, old.m_nGroupId);
    if (placed < 0) {
        auto at = m_listGroup.begin();
        // The list is one shorter now, and if adding failed it still is. An index of 3 in a former
        // list of 4 becomes the end position, which restores the old order.
        std::advance(at, std::min(index, (int)m_listGroup.size()));
        m_listGroup.insert(at, new GroupData(old));
    }
    return placed;
}

bool CContactGeneralModel::RemoveGroup(const std::string& name) {
    if (Refused()) return false;
    auto it = std::find_if(m_listGroup.begin(), m_listGroup.end(),
                           [&](const GroupData* g) { return g->m_strDisplayName == name; });
    if (it == m_listGroup.end() || name.empty()) {
        CommonUnits_SetErrorId(-4);
        return false;
    }
    const int id = (*it)->m_nGroupId;
    if (MyIsGroupReadOnly(id)) {
        CommonUnits_SetErrorId(-6);
        return false;
    }
    // Contacts move to group 0 before their group is deleted, so none is left with an id that no
    // longer exists. The contact file is written here, ahead of the group file below.
    MyUpdateAllContactGroupId(id, 0);
    delete *it;
    m_listGroup.erase(it);
    MySetGroupDirty(true);
    return true;
}

// Removes each group that is not read-only and moves its contacts to group 0 first. It calls
// MoveContact directly because MyUpdateAllContactGroupId would write the file once per group. If
// there was no such group, it fails with -4.
bool CContactGeneralModel::RemoveAllGroup() {
    if (Refused()) return false;
    bool removed = false, moved = false;
    for (auto it = m_listGroup.begin(); it != m_listGroup.end();) {
        const int id = (*it)->m_nGroupId;
        if (MyIsGroupReadOnly(id)) {
            ++it;
            continue;
        }
        for (ItemData* c : m_listContact)
            if (c->m_nGroupId == id) {
                MoveContact(*c, 0);
                moved = true;
            }
        delete *it;
        it = m_listGroup.erase(it);
        removed = true;
    }
    // One write per list, however many groups went.
    if (moved) MySetContactDirty(true);
    if (!removed) {
        CommonUnits_SetErrorId(-4);
        return false;
    }
    MySetGroupDirty(true);
    return true;
}

// Adds the read-only defaults in memory without saving. A default already in its place is refused
// by MyInsertGroup, so a repeated call does not duplicate it.
bool CContactGeneralModel::MyCreateDefaultGroup() {
    const std::vector<LocalGroupData>& defaults = DefaultGroups();
    for (const LocalGroupData& g : defaults)
        if (MyIsGroupReadOnly(g.m_nGroupId)) MyInsertGroup(g, false);
    if (m_pIdGenerator) m_pIdGenerator->SetBegin(1);
    return true;
}

}  // namespace NS_DIRECTORY
