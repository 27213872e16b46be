#include "LocalDirectoryForm.h"

#include <unordered_map>

#include "CommonUnits/common_units_api.h"

namespace NS_DIRECTORY {

void ToModelForm(LocalItemData& item) {
    CommonUnits_Hide2Real(item.m_strRing, PHFILE_RING);
    CommonUnits_Hide2Real(item.m_strPhoto, PHFILE_CONTACT_IMAGE);
    item.m_strNameIndex = CommonUnits_ToKeyString(item.m_strDisplayName);
}

namespace {
// Each distinct alias is resolved once; most contacts share one picture and a
// few rings, so the last alias is tried before the table.
struct Resolved {
    std::unordered_map<std::string, std::string> seen;
    const std::string* lastAlias = nullptr;
    const std::string* lastReal = nullptr;
};

void Resolve(std::string& path, PHFileType type, Resolved& r) {
    if (path.empty()) return;
    if (r.lastAlias && *r.lastAlias == path) {
        path = *r.lastReal;
        return;
    }
    auto it = r.seen.find(path);
    if (it == r.seen.end()) {
        std::string real = path;
        CommonUnits_Hide2Real(real, type);
        it = r.seen.emplace(path, std::move(real)).first;
    }
    r.lastAlias = &it->first;
    r.lastReal = &it->second;
    path = it->second;
}
}  // namespace

void ToModelForm(std::vector<LocalItemData>& items) {
    Resolved rings, photos;
    for (LocalItemData& item : items) {
        Resolve(item.m_strRing, PHFILE_RING, rings);
        Resolve(item.m_strPhoto, PHFILE_CONTACT_IMAGE, photos);
        item.m_strNameIndex = CommonUnits_ToKeyString(item.m_strDisplayName);
    }
}

void ToModelForm(LocalGroupData& group) { CommonUnits_Hide2Real(group.m_strRing, PHFILE_RING); }

LocalItemData ToFileForm(const LocalItemData& item) {
    LocalItemData copy = item;
    CommonUnits_Real2Hide(copy.m_strRing, PHFILE_RING);
    CommonUnits_Real2Hide(copy.m_strPhoto, PHFILE_CONTACT_IMAGE);
    return copy;
}

LocalGroupData ToFileForm(const LocalGroupData& group) {
    LocalGroupData copy = group;
    CommonUnits_Real2Hide(copy.m_strRing, PHFILE_RING);
    return copy;
}

}  // namespace NS_DIRECTORY
