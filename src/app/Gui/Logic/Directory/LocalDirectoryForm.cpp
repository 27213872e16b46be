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
void Resolve(std::string& path, PHFileType type, std::unordered_map<std::string, std::string>& seen) {
    if (path.empty()) return;
    auto it = seen.find(path);
    if (it != seen.end()) {
        path = it->second;
        return;
    }
    std::string alias = path;
    CommonUnits_Hide2Real(path, type);
    seen.emplace(std::move(alias), path);
}
}  // namespace

void ToModelForm(std::vector<LocalItemData>& items) {
    std::unordered_map<std::string, std::string> rings, photos;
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
