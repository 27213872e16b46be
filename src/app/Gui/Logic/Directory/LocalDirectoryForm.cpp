/*
 * Turns contact and group records from alias paths to real paths and back, touching just the ring,
 * the photo and, on the way in, the name index. Loading many records goes through one PathResolver
 * per path type, so a caller converting views hands the same two resolvers to each call. The way
 * back works on a copy and leaves its name index as it was.
 */
#include "LocalDirectoryForm.h"

namespace NS_DIRECTORY {

void ToModelForm(LocalItemData& item) {
    CommonUnits_Hide2Real(item.m_strRing, PHFILE_RING);
    CommonUnits_Hide2Real(item.m_strPhoto, PHFILE_CONTACT_IMAGE);
    item.m_strNameIndex = CommonUnits_ToKeyString(item.m_strDisplayName);
}

// For the aliases a, a, b, a the first call converts, the second is answered by m_last, b is
// converted, and the last a is found in m_seen. The reference returned stays good while the
// resolver lives.
const std::string& PathResolver::Real(std::string_view alias) {
    static const std::string kEmpty;
    if (alias.empty()) return kEmpty;
    if (m_last && m_last->first == alias) return m_last->second;
    auto it = m_seen.find(alias);
    if (it == m_seen.end()) {
        std::string real(alias);
        CommonUnits_Hide2Real(real, m_type);
        m_paths.emplace_back(std::string(alias), std::move(real));
        // The key must view the alias stored in m_paths, not the argument, whose text may be gone
        // or overwritten by the next call.
        it = m_seen.emplace(m_paths.back().first, &m_paths.back()).first;
    }
    m_last = it->second;
    return m_last->second;
}

void ToModelForm(std::vector<LocalItemData>& items) {
    PathResolver rings(PHFILE_RING), photos(PHFILE_CONTACT_IMAGE);
    for (LocalItemData& item : items) {
        // The argument views the very string being assigned, which works because Real returns its
        // own stored text.
        item.m_strRing = rings.Real(item.m_strRing);
        item.m_strPhoto = photos.Real(item.m_strPhoto);
        item.m_strNameIndex = CommonUnits_ToKeyString(item.m_strDisplayName);
    }
}

std::unique_ptr<LocalItemData> ToModelForm(const LocalItemView& view, PathResolver& rings, PathResolver& photos) {
    // Each text built in place, once.
    std::string name(view.m_strDisplayName);
    // Computed before name is moved into the record below, which would leave nothing to make a key
    // from.
    std::string key = CommonUnits_ToKeyString(name);
    // The values follow the field order of LocalItemData, so a field added or moved there must be
    // matched here.
    return std::unique_ptr<LocalItemData>(new LocalItemData{
        std::move(name), std::string(view.m_strOfficeNumber), std::string(view.m_strMobileNumber),
        std::string(view.m_strOtherNumber), rings.Real(view.m_strRing), photos.Real(view.m_strPhoto), std::move(key),
        view.m_nLine, view.m_nSelectedPhoto, view.m_nGroupId, view.m_bFavorite});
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
