// The shared list file reading, scanning, sorting and deleting of the media
// file lists.
#include "MediaFileList.h"

#include <pugixml.hpp>

#include "common_units_log.h"
#include "gui/common_api.h"
#include "plat/plat_fs.h"
#include "plat/plat_xml.h"
#include "rir/rir_misc.h"

namespace NS_CU {

namespace {
const char* const kListFolder = "/phone/resource/mediafile/";

// The folder a "path" value names: an alias word anywhere stands for the
// kind's folder of that family.
std::string ResolveFolder(const std::string& value, const char* kindFolder) {
    // These folders have no leading "/" because LoadFolder and FindConfigure put one in front. A
    // row added with its own "/" would give "//..." and match no normal path.
    static const struct {
        const char* word;
        const char* family;
    } kFamilies[] = {
        {"Resource:", "phone/resource/sysdata/"},
        {"Booked:", "phone/resource/vardata/"},
        {"Config:", "data/userdata/"},
    };
    // The rows are tried in table order and the first word found wins. The rest of the value is
    // dropped, so "Config:" and "Config:abc" with the kind folder "sound/" both give
    // "data/userdata/sound/".
    for (const auto& f : kFamilies)
        if (value.find(f.word) != std::string::npos) return std::string(f.family) + kindFolder;
    return value;
}
}  // namespace

// Walks the path one component at a time, from just behind the leading "/" to the last component.
bool IsNormalMediaPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    size_t start = 1;
    while (true) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // An empty part covers three cases: a doubled "/" ("/a//b"), a trailing "/" ("/a/") and
        // the bare "/", where the part starts at the end of the string.
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

// Items are appended to m_configure, so a second call needs ClearConfigure first, or each folder
// would be held twice. False means that nothing was read, because the file did not load or has
// another root; a root without a "Folder" element still gives true.
bool CMediaFileList::LoadConfigure() {
    std::string file = std::string(kListFolder) + m_kind.listFile;
    pugi::xml_document doc;
    pugi::xml_parse_result loaded = plat_fs::LoadXml(doc, file.c_str());
    if (!loaded) {
        // A missing list file is a phone without files of the kind.
        if (loaded.status != pugi::status_file_not_found)
            CU_WARN("Media list %s: %s at %d\n", file.c_str(), loaded.description(), (int)loaded.offset);
        return false;
    }
    pugi::xml_node root = doc.child(m_kind.rootElement);
    if (!root) return false;
    if (pugi::xml_node folder = root.child("Folder")) {
        m_configure.m_strFilter = folder.attribute("filter").value();
        // Letters follow the order of the elements in the file, and that order becomes the order
        // of the folders in the sorted list.
        char letter = 'A';
        // The first "Item" and every element after it, whatever its name.
        for (pugi::xml_node item = folder.child("Item"); item; item = item.next_sibling()) {
            // The unnamed next_sibling() also returns comments and text; they are passed over here
            // before they can use up a letter.
            if (item.type() != pugi::node_element) continue;
            ConfigureItem c;
            c.m_strPath = ResolveFolder(item.attribute("path").value(), m_kind.kindFolder);
            // Only the number 1 grants the right. A missing attribute, or a text such as "true",
            // reads as 0 and leaves the folder unreadable.
            c.m_bCanRead = item.attribute("can_read").as_int(0) == 1;
            c.m_bCanWrite = item.attribute("can_write").as_int(0) == 1;
            c.m_strShortName = item.attribute("short_name").value();
            // The prefix must stay exactly two characters long, since Path() and FindByPath cut
            // off that many to get back to the path.
            c.m_strSortIndex = std::string(1, letter) + "_";
            letter = (char)(letter + 1);
            m_configure.m_listItem.push_back(c);
        }
    }
    if (m_kind.readImport) {
        if (pugi::xml_node import = root.child("Import")) {
            m_import.m_strFilter = import.attribute("filter").value();
            // Only the first "Item" of the import is used. An alias in it replaces the whole value
            // by the sound folder, whatever the kind's own folder is.
            if (pugi::xml_node item = import.child("Item")) {
                m_import.m_strPath = item.attribute("path").value();
                if (m_import.m_strPath.find("Config:") != std::string::npos)
                    m_import.m_strPath = "data/userdata/sound/";
            }
        }
    }
    return true;
}

bool CMediaFileList::LoadList() {
    // "@" comes directly before "A" in byte order, so the default put at the front also fits the
    // order that Add relies on. Nothing here checks for an earlier default entry, so a reload
    // needs ClearList first.
    if (m_kind.defaultEntry) {
        MediaData d;
        d.m_strSortKey = "@_" + m_strDefault;
        m_listData.push_front(d);
    }
    bool ok = true;
    for (const ConfigureItem& c : m_configure.m_listItem)
        if (c.m_bCanRead && !LoadFolder(c.m_strPath, m_configure.m_strFilter)) ok = false;
    return ok;
}

bool CMediaFileList::LoadFolder(const std::string& folder, const std::string& filter) {
    // An empty folder is refused because the "/" put in front below would turn it into a scan from
    // the root.
    if (folder.empty()) return false;
    std::list<std::string> files;
    if (!CommonAPI_FindFilesInDirectory(files, "/" + folder, filter, true, false)) return false;
    bool ok = true;
    for (const std::string& path : files)
        if (!path.empty() && Add(path) < 0) ok = false;
    return ok;
}

// Returns the zero-based place of the new entry, -1 for an empty path or one not in normal form,
// and the kind's listedAdd when the same key is already there.
int CMediaFileList::Add(const std::string& path) {
    if (path.empty() || !IsNormalMediaPath(path)) return -1;
    std::string prefix = FindSortIndex(path);
    MediaData d;
    // The key decides the order: first the folder's letter, then the bytes of the path. With sound
    // as the second folder, "/data/userdata/sound/a.wav" becomes "B_/data/userdata/sound/a.wav".
    d.m_strSortKey = (prefix.empty() ? std::string("Z_") : prefix) + path;
    int position = 0;
    for (auto it = m_listData.begin(); it != m_listData.end(); ++it, ++position) {
        int order = it->m_strSortKey.compare(d.m_strSortKey);
        if (order == 0) return m_kind.listedAdd;
        // The first larger key marks the place, which holds only while the list is sorted. Adding
        // "A_/x/b" to "A_/x/a" and "A_/x/c" stops at the latter and returns 1.
        if (order > 0) {
            m_listData.insert(it, d);
            return position;
        }
    }
    m_listData.push_back(d);
    return position;
}

// Returns 0 when file and entry are gone, 1 when the delete is refused or the path is not listed,
// 2 when the file could not be removed, 3 when a listed path lies in no configured folder, and the
// kind's emptyDelete for an empty path.
int CMediaFileList::Remove(const std::string& path) {
    if (path.empty()) return m_kind.emptyDelete;
    // Before any folder match: "/data/userdata/sound/../../config/..." lies in
    // no media folder whatever its beginning says.
    if (!IsNormalMediaPath(path)) return 1;
    // Leaving here skips OnNotListed. Without the flag, a default that is not listed does reach
    // that hook.
    if (m_kind.defaultRefusedFirst && path == m_strDefault) return 1;
    auto entry = m_listData.begin();
    while (entry != m_listData.end() && entry->Path() != path) ++entry;
    if (entry == m_listData.end()) {
        OnNotListed();
        return 1;
    }
    const ConfigureItem* folder = FindConfigure(path);
    if (!folder) return 3;
    // A default listed in a writable folder is kept all the same.
    if (!folder->m_bCanWrite || path == m_strDefault) return 1;
    // The file goes first and the entry after it, so a failed delete leaves the entry in the list
    // along with its file.
    if (plat_fs::Remove(path.c_str()) != 0) {
        CU_WARN("Media list: cannot remove %s\n", path.c_str());
        return 2;
    }
    m_listData.erase(entry);
    // Called after the erase, so an override finds the list already without the entry.
    OnRemoved(path);
    return 0;
}

// Judges by the default path and the folder's write flag alone, without looking at the list or the
// disk. A path in no configured folder gives true here, while Remove answers 3 for it once listed.
bool CMediaFileList::CanRemove(const std::string& path) const {
    if (path == m_strDefault) return false;
    const ConfigureItem* folder = FindConfigure(path);
    return !folder || folder->m_bCanWrite;
}

bool CMediaFileList::Exist(const std::string& path) const {
    return FindByPath(path) && RIR_MiscHelper::pathFileExist(path.c_str());
}

std::string CMediaFileList::PathAt(int index) const {
    const MediaData* d = FindByIndex(index);
    return d ? d->Path() : std::string();
}

int CMediaFileList::AppendAll(std::list<std::string>* out) const {
    if (!out) return 0;
    // Entries already in the caller's list stay in front. The result is 1 even when there was
    // nothing to append.
    for (const MediaData& d : m_listData) out->push_back(d.Path());
    return 1;
}

const CMediaFileList::MediaData* CMediaFileList::FindByPath(const std::string& path) const {
    if (path.empty()) return nullptr;
    // Compares behind the two-character prefix without building a copy. Each key must be at least
    // two characters long, or compare would throw std::out_of_range; Add and LoadList see to that.
    for (const MediaData& d : m_listData)
        if (d.m_strSortKey.compare(2, std::string::npos, path) == 0) return &d;
    return nullptr;
}

const CMediaFileList::MediaData* CMediaFileList::FindByIndex(int index) const {
    if (index < 0) return nullptr;
    // The index is counted down to zero along the list, as std::list has no access by position.
    for (const MediaData& d : m_listData)
        if (index-- == 0) return &d;
    return nullptr;
}

const CMediaFileList::ConfigureItem* CMediaFileList::FindConfigure(const std::string& path) const {
    if (path.empty()) return nullptr;
    for (const ConfigureItem& c : m_configure.m_listItem) {
        std::string folder = "/" + c.m_strPath;
        // A plain comparison of the beginning, in file order, so the first of two nested folders
        // wins. The folder needs its closing "/" to match whole components: "/data/userdata/sound"
        // would also match "/data/userdata/sound2/a.wav".
        if (path.compare(0, folder.size(), folder) == 0) return &c;
    }
    return nullptr;
}

std::string CMediaFileList::FindSortIndex(const std::string& path) const {
    const ConfigureItem* c = FindConfigure(path);
    return c ? c->m_strSortIndex : std::string();
}

}  // namespace NS_CU
