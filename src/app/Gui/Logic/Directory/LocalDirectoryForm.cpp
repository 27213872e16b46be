#include "LocalDirectoryForm.h"

namespace NS_DIRECTORY {

void ToModelForm(LocalItemData& item) {
    CommonUnits_Hide2Real(item.m_strRing, PHFILE_RING);
    CommonUnits_Hide2Real(item.m_strPhoto, PHFILE_CONTACT_IMAGE);
    item.m_strNameIndex = CommonUnits_ToKeyString(item.m_strDisplayName);
}

const std::string& PathResolver::Real(std::string_view alias) {
    static const std::string kEmpty;
    if (alias.empty()) return kEmpty;
    if (m_last && m_last->first == alias) return m_last->second;
    auto it = m_seen.find(alias);
    if (it == m_seen.end()) {
        std::string real(alias);
        CommonUnits_Hide2Real(real, m_type);
        m_paths.emplace_back(std::string(alias), std::move(real));
        it = m_seen.emplace(m_paths.back().first, &m_paths.back()).first;
    }
    m_last = it->second;
    return m_last->second;
}

void ToModelForm(std::vector<LocalItemData>& items) {
    PathResolver rings(PHFILE_RING), photos(PHFILE_CONTACT_IMAGE);
    for (LocalItemData& item : items) {
        item.m_strRing = rings.Real(item.m_strRing);
        item.m_strPhoto = photos.Real(item.m_strPhoto);
        item.m_strNameIndex = CommonUnits_ToKeyString(item.m_strDisplayName);
    }
}

void ToModelForm(const LocalItemView& view, LocalItemData& out, PathResolver& rings, PathResolver& photos) {
    out.m_strDisplayName = view.m_strDisplayName;
    out.m_strOfficeNumber = view.m_strOfficeNumber;
    out.m_strMobileNumber = view.m_strMobileNumber;
    out.m_strOtherNumber = view.m_strOtherNumber;
    out.m_strRing = rings.Real(view.m_strRing);
    out.m_strPhoto = photos.Real(view.m_strPhoto);
    out.m_strNameIndex = CommonUnits_ToKeyString(out.m_strDisplayName);
    out.m_nLine = view.m_nLine;
    out.m_nSelectedPhoto = view.m_nSelectedPhoto;
    out.m_nGroupId = view.m_nGroupId;
    out.m_bFavorite = view.m_bFavorite;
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
