/*
 * Replaces or extends the local directory from a contact file, and writes it out again. A request
 * is mapped to its keep and capacity options, the factory picks a reader by the file's type, and
 * the shared frame parses the file, clears what is not kept, lets the reader insert groups and
 * contacts, and marks both lists dirty. The parsed file stays in the reader between these steps,
 * so it is read once. Groups go in before contacts, because contacts are tied to them by name or
 * by position. Inserts do not save; the write follows from the dirty marks at the end.
 */
#include "ContactImport.h"

#include <memory>

#include "CommonUnits/common_units_api.h"
#include "CommonUnits/media_api.h"
#include "ContactGeneralModel.h"
#include "gui/common_api.h"
#include "msgdefs/msgdefs.h"
#include "msghandler/rir_msg_handler.h"
#include "plat/plat_fs.h"
#include "rir/rir_misc.h"

namespace NS_DIRECTORY {

namespace {
const int kLogModule = 6;
const int kLogInfo = 6;
const int kLogError = 3;

// Null and empty both mean the default, which DataPath turns into
// "/config/data/contact_xported.xml".
std::string PathOrDefault(const char* path) {
    return path && *path ? std::string(path) : CContactGeneralModel::DataPath("contact_xported.xml");
}

// Paths from a file name only files the media lists know: anything else
// (another folder, "..", a file never listed) is dropped.
std::string KnownRing(std::string ring) {
    if (ring.empty()) return ring;
    // The text is converted in place, so the list is asked about the real path and that path is
    // what gets stored.
    CommonUnits_Hide2Real(ring, PHFILE_RING);
    return CommonUnits_IsRingExist(ring) ? ring : std::string();
}

// An unknown photo becomes the default image, whereas KnownRing turns an unknown ring into an
// empty text. An empty photo stays empty, and the default image is accepted without asking the
// list.
std::string KnownPhoto(std::string photo) {
    const std::string fallback = CommonUnits_GetDefaultContactImage();
    if (photo.empty()) return photo;
    CommonUnits_Hide2Real(photo, PHFILE_CONTACT_IMAGE);
    return photo == fallback || CommonUnits_IsContactImageExist(photo) ? photo : fallback;
}
}  // namespace

int CXPortBase::Import(const char* path, bool keepContacts, bool keepGroups, bool checkCapacity) {
    const std::string file = PathOrDefault(path);
    CContactGeneralModel* m = CContactGeneralModel::GetInstance();
    // Without a model the one-argument form answers for the frame: each reader returns 17 for a
    // usable path.
    if (!m) return Import(file.c_str());
    if (checkCapacity) {
        // The check gets the file and the maxima, not the present contents; the request that asks
        // for it (4) also clears both lists. A nonzero answer goes back to the caller unchanged,
        // before anything is cleared.
        const int fits = CommonAPI_CanContactFileImported(file, m->GetMaxGroupCount(), m->GetMaxContactCount(),
                                                          m->GetMaxBlackCount());
        if (fits != 0) {
            app_log(kLogModule, kLogError, "Local contact: [%s] does not fit the directory (%d), nothing imported.\n",
                    file.c_str(), fits);
            return fits;
        }
    }
    // A file that cannot be used must not cost the directory its contents.
    if (!MyReadFile(file.c_str())) return 1;
    // From here the old contents may be gone. The reader's own MyReadFile call returns at once,
    // because the frame has already filled m_file and set m_bRead.
    BeforeImport(keepContacts, keepGroups);
    const int result = Import(file.c_str());
    // Runs whatever the result, since the lists may already have been cleared or partly filled.
    AfterImport();
    return result;
}

bool CXPortBase::BeforeImport(bool keepContacts, bool keepGroups) {
    CContactGeneralModel* m = CContactGeneralModel::GetInstance();
    if (!m) return false;
    if (!keepContacts) m->MyClearContactList();
    if (!keepGroups) {
        // The default groups must be back before the reader inserts anything: contacts without a
        // usable group name fall to group 0.
        m->MyClearGroupList();
        m->MyCreateDefaultGroup();
    }
    return true;
}

bool CXPortBase::AfterImport() {
    CContactGeneralModel* m = CContactGeneralModel::GetInstance();
    if (!m) return false;
    // The inserts were made with saving off, so these marks are what gets the imported lists
    // written, once per list and not once per record.
    m->MySetGroupDirty(true);
    m->MySetContactDirty(true);
    return true;
}

int CXPortBase::Export(const char* path) {
    CContactGeneralModel* m = CContactGeneralModel::GetInstance();
    if (!m) return 1;
    const std::string file = PathOrDefault(path);
    if (m->ExportContactAndGroup(file)) return 0;
    app_log(kLogModule, kLogError, "Local contact: export to [%s] failed.\n", file.c_str());
    return 1;
}

bool CXPortBase::MyReadFile(const char* path) {
    // The flag is set only after the file was both read and accepted, and the readers reset it
    // when they finish, so a later import on the same object parses anew.
    if (m_bRead) return true;
    std::string text;
    if (!path || !*path || !plat_fs::ReadFile(path, text)) {
        app_log(kLogModule, kLogError, "Local contact: cannot read [%s], nothing imported.\n", path ? path : "");
        return false;
    }
    if (!Read(text, m_file)) {
        app_log(kLogModule, kLogError, "Local contact: [%s] is broken or of another kind, nothing imported.\n", path);
        return false;
    }
    m_bRead = true;
    return true;
}

int CXPortBase::MyAddGroup(CContactGeneralModel* m, const std::string& name, const std::string& ring) {
    CContactGeneralModel::GroupData g;
    g.m_strDisplayName = name;
    g.m_strRing = KnownRing(ring);
    g.m_bReadOnly = false;
    // The id is drawn before the insert, so a refused group still uses one up and the next group
    // gets a higher id.
    g.m_nGroupId = m->MyNewGroupId();
    return m->MyInsertGroup(g, false) < 0 ? -1 : g.m_nGroupId;
}

// If two contacts name "Sales" and the file lists no such group, the first one creates it without
// a ring and the second finds it. A group that cannot be made sends its contacts to group 0, so
// they are not lost.
int CXPortBase::MyGroupByName(CContactGeneralModel* m, const std::string& name) {
    if (name.empty()) return 0;
    const int id = m->MyGName2Id(name);
    if (id >= 0) return id;
    const int made = MyAddGroup(m, name, "");
    return made < 0 ? 0 : made;
}

void CXPortBase::MyAddContact(CContactGeneralModel* m, LocalItemData item) {
    item.m_strRing = KnownRing(item.m_strRing);
    // The index key is always rebuilt from the display name and the favourite mark cleared,
    // whatever the file says.
    item.m_strNameIndex = CommonUnits_ToKeyString(item.m_strDisplayName);
    item.m_bFavorite = false;
    // The answer is ignored, so one refused contact does not end the import. The group was settled
    // by the caller, hence the insert without a group check.
    m->MyInsertContactNoCheckGroup(item, false);
}

bool CXPortV50::Read(const std::string& text, XportFile& out) { return ReadXportV50(text.data(), text.size(), out); }

int CXPortV50::Import(const char* path) {
    if (!path || !*path) return 7;
    CContactGeneralModel* m = CContactGeneralModel::GetInstance();
    if (!m) return 17;
    if (!MyReadFile(path)) return 1;
    // Groups first: they then exist with their rings when the contacts look them up. The other way
    // round, MyGroupByName would create them with no ring.
    int result = MyImportGroup(m);
    if (result == 0) result = MyImportContact(m);
    m_bRead = false;
    return result;
}

int CXPortV50::MyImportGroup(CContactGeneralModel* m) {
    // A refused group is passed over; its contacts try the name again later and end in group 0 if
    // it is refused once more.
    for (const XportGroup& g : m_file.m_groups) MyAddGroup(m, g.m_strName, g.m_strRing);
    return 0;
}

int CXPortV50::MyImportContact(CContactGeneralModel* m) {
    for (const XportContact& x : m_file.m_contacts) {
        LocalItemData item = x.m_item;
        // A path from the file is checked by KnownPhoto; without one, the contact takes the image
        // that belongs to its photo index.
        item.m_strPhoto =
            item.m_strPhoto.empty() ? CommonUnits_GetImagePathByIndex(x.m_nPhotoIndex) : KnownPhoto(item.m_strPhoto);
        item.m_nGroupId = MyGroupByName(m, x.m_strGroupName);
        MyAddContact(m, std::move(item));
    }
    return 0;
}

bool CXPortV40::Read(const std::string& text, XportFile& out) { return ReadXportV40(text.data(), text.size(), out); }

int CXPortV40::Import(const char* path) {
    if (!path || !*path) return 1;
    CContactGeneralModel* m = CContactGeneralModel::GetInstance();
    if (!m) return 17;
    if (!MyReadFile(path)) return 1;
    std::vector<int> ids;
    for (const XportGroup& g : m_file.m_groups) {
        const int id = MyAddGroup(m, g.m_strName, g.m_strRing);
        // One entry is pushed for each group, refused ones included, so that positions match the
        // file. If the first group gets id 5 and the second is refused, ids is {5, 0} and a
        // contact with index 1 goes to group 0.
        ids.push_back(id < 0 ? 0 : id);
    }
    // A negative index means that the contact names no listed group but carries a group id itself;
    // if that is negative too, the contact is skipped.
    for (const XportContact& x : m_file.m_contacts)
        MyImportContacct(m, x, x.m_nGroupIndex < 0 ? x.m_item.m_nGroupId : ids[x.m_nGroupIndex]);
    m_bRead = false;
    return 0;
}

void CXPortV40::MyImportContacct(CContactGeneralModel* m, const XportContact& x, int groupId) {
    if (groupId < 0) return;
    LocalItemData item = x.m_item;
    item.m_strPhoto = KnownPhoto(item.m_strPhoto);
    item.m_nGroupId = groupId;
    MyAddContact(m, std::move(item));
}

bool CXPortK5S::Read(const std::string& text, XportFile& out) { return ReadXportK5S(text.data(), text.size(), out); }

int CXPortK5S::Import(const char* path) {
    CContactGeneralModel* m = CContactGeneralModel::GetInstance();
    if (!m) return 17;
    // Null and empty paths are refused here as well, with 1.
    if (!MyReadFile(path)) return 1;
    MyImportGroup(m);
    MyImportContact(m);
    m_bRead = false;
    return 0;
}

int CXPortK5S::MyImportGroup(CContactGeneralModel* m) {
    for (const XportGroup& g : m_file.m_groups) MyAddGroup(m, g.m_strName, g.m_strRing);
    return 0;
}

int CXPortK5S::MyImportContact(CContactGeneralModel* m) {
    for (const XportContact& x : m_file.m_contacts) {
        LocalItemData item = x.m_item;
        // The prefixed form has to become a path before MyAddContact, which looks the ring up in
        // the ring list and would drop it otherwise.
        item.m_strRing = K5SRingPath(item.m_strRing);
        // The photo comes from the index alone here; any photo text in the record is overwritten.
        item.m_strPhoto = CommonUnits_GetImagePathByIndex(x.m_nPhotoIndex);
        if (item.m_strPhoto.empty())
            item.m_strPhoto = CommonUnits_GetDefaultContactImage();
        else
            CommonUnits_Hide2Real(item.m_strPhoto, PHFILE_CONTACT_IMAGE);
        item.m_nGroupId = MyGroupByName(m, x.m_strGroupName);
        MyAddContact(m, std::move(item));
    }
    return 0;
}

std::string K5SRingPath(const std::string& text) {
    std::string prefix, name;
    if (!SplitK5SRing(text, &prefix, &name)) return text;
    std::string folder = prefix == "Config" ? CommonUnits_GetUserUploadRingFolder() : CommonUnits_GetDefaultRingFolder();
    // Folder "/x/ring" and name "a.wav" give "/x/ring/a.wav", with or without a closing slash on
    // the folder. An empty folder leaves the bare name and does not turn it into a path from the
    // root.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + name;
}

int XPortFactory::ImportByPath(const char* path, bool keepContacts, bool keepGroups, bool checkCapacity) {
    const std::string file = PathOrDefault(path);
    std::unique_ptr<CXPortBase> reader;
    // Each import gets a new reader, so nothing parsed earlier can be taken for this file.
    switch (CommonAPI_ParseContactFileType(file)) {
        case kContactFileV40:
            reader.reset(new CXPortV40());
            break;
        case kContactFileV50:
            reader.reset(new CXPortV50());
            break;
        case kContactFileK5S:
            reader.reset(new CXPortK5S());
            break;
        default:
            app_log(kLogModule, kLogError, "Local contact: [%s] is no contact file, nothing imported.\n", file.c_str());
            return 1;
    }
    return reader->Import(file.c_str(), keepContacts, keepGroups, checkCapacity);
}

int XPortFactory::ExportToPath(const char* path) {
    // Any reader would do: Export belongs to the base, which is abstract, and the model does the
    // writing.
    CXPortV50 exporter;
    return exporter.Export(PathOrDefault(path).c_str());
}

int OnContactXportRequest(long lParam) {
    // Refused with 12 while a reload is in flight, because its result would replace the lists the
    // import had just filled.
    if (CContactGeneralModel::GetInstance()->IsReloadGroupAndItemByHttp()) return 12;
    app_log(kLogModule, kLogInfo, "Local contact: begin to xport contact. (%d)\n", (int)lParam);
    int result = 0;
    // 0 and 3 replace the directory, 2 adds to it, 4 replaces it only if the file fits, and 1
    // exports.
    switch (lParam) {
        case 0:
            result = XPortFactory::ImportByPath(nullptr, false, false, false);
            app_log(kLogModule, kLogInfo, "Local contact: imported result (%d)\n", result);
            break;
        case 1:
            result = XPortFactory::ExportToPath(nullptr);
            app_log(kLogModule, kLogInfo, "Local contact: exported result (%d)\n", result);
            break;
        case 2:
            result = XPortFactory::ImportByPath(nullptr, true, true, false);
            app_log(kLogModule, kLogInfo, "Local contact: append csv result (%d)\n", result);
            break;
        case 3:
            result = XPortFactory::ImportByPath(nullptr, false, false, false);
            app_log(kLogModule, kLogInfo, "Local contact: insert csv result (%d)\n", result);
            break;
        case 4:
            result = XPortFactory::ImportByPath(nullptr, false, false, true);
            app_log(kLogModule, kLogInfo, "Local contact: imported result (%d)\n", result);
            break;
        default:
            // Nothing was done: a success would have the GUI redraw for nothing.
            app_log(kLogModule, kLogError, "Local contact: unknown xport request (%d).\n", (int)lParam);
            return 1;
    }
    // A successful export is announced too, as it also ends with 0.
    if (result == 0) RirMsgHandler_NotifyApp(false, DIRECTORY_LOCAL_CHANGED, 0, 0);
    return result;
}

}  // namespace NS_DIRECTORY
